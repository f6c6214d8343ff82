// Opening of the main window and its small controls.
#include "winmain.h"

#include "app/app.h"
#include "app/winaide.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace kv {

void WinMain::Event_Opening()
{
    if (App* app = App::instance())
        app->DrapOkQuit = false;
    StaticTextVersion->setText(u"v."_s + App::ShortVersion());
    OnStxtVersion = false;
    InitVars(texts, true, true);
    Fncts::AinitProg = true;
    Fncts::DrapMenu = true;
    if (App* app = App::instance())
        app->EnableMenuBoutons();
    MemPopMaff = PopMenuAff->currentIndex();
    TextAreaAff->setFocus();
}

void WinMain::BtnAide_Pressed()
{
    WinAide aide(m_dialogs);
    aide.move(frameGeometry().center() - aide.rect().center());
    aide.showModal();
}

} // namespace kv
