// The run: read or fetch the model, read the user's file, check, reorder and show.
#include "winmain.h"

#include "core/localisation.h"
#include "core/modelfetch.h"
#include "core/run.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

void WinMain::BtnRun_Pressed()
{
    if (m_idle.isIdle()) {
        TextAreaAff->setFocus();
        m_idle.setIdle(false);
        TimerDebRun->start();
        return;
    }
    // Stop: a run still waiting for its timer or for the model URL is abandoned.
    TimerDebRun->stop();
    URLCnctLirePage->disconnectFetch();
    InitVars(texts, true, false);
    AffArea();
    m_idle.setIdle(true);
}

void WinMain::TimerDebRun_Action()
{
    InitVars(texts, true, true);
    if (RdButtSrc0->isChecked()) {
        texts.TextModel =
            readModelFile(TextFieldMod1->text(), PathContext::system(), &texts.ModelStamp);
        RunSuite();
    } else if (RdButtSrc1->isChecked()) {
        const QString url = TextFieldMod2->text();
        if (isHttpUrl(url)) {
            URLCnctLirePage->get(url);
            return;
        }
        m_dialogs.beep();
        m_dialogs.MyDialogBox({Localisation::Txt_UrlDoitCommencer(),
                               {},
                               Localisation::Btn_Ok(),
                               {},
                               {},
                               IconNote,
                               this});
        RunSuite();
    } else {
        BeepNbT(m_dialogs, 3);
        m_dialogs.internalError(InternalErrorHead + PlatformEol
                                + u"DefTxtSrcMod, Which RdButtSrc ?"_s);
        RunSuite();
    }
}

void WinMain::URLCnctLirePage_ContentReceived(const QString& /*url*/, int /*status*/,
                                              const QString& content)
{
    texts.TextModel = content;
    RunSuite();
}

void WinMain::URLCnctLirePage_Error(int number, const QString& message)
{
    texts.TextModel = fetchErrorText(number, message);
    RunSuite();
}

void WinMain::RunSuite()
{
    RunChecksAndReorder(texts, TextFieldSpack->text(), m_dialogs);
    AffArea();
    m_idle.setIdle(true);
}

} // namespace kv
