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

#include <utility>

using namespace Qt::StringLiterals;

namespace kv {

void WinMain::BtnRun_Pressed()
{
    if (m_idle.atWork()) {
        // "Arrêter" while a run's dialog waits: the run stops once it has control again, so that
        // nothing it reads is freed under it. Anything else at work refuses it.
        if (m_inRun)
            m_stopAfterRun = true;
        else
            m_dialogs.beep();
        return;
    }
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
    if (m_idle.atWork()) {
        // Armed by a stray start while another work waits: the run starts after it.
        TimerDebRun->start();
        return;
    }
    const RunScope scope(*this);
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
        m_dialogs.notify(Localisation::Txt_UrlDoitCommencer(), IconNote, this);
        RunSuite();
    } else {
        m_dialogs.internalFault(u"DefTxtSrcMod, Which RdButtSrc ?"_s);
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
    {
        const RunScope scope(*this);
        RunChecksAndReorder(texts, TextFieldSpack->text(), m_dialogs);
    }
    if (std::exchange(m_stopAfterRun, false))
        InitVars(texts, true, false);
    AffArea();
    m_idle.setIdle(true);
}

WinMain::RunScope::RunScope(WinMain& window)
    : m_window(window), m_work(window.m_idle), m_outer(window.m_inRun)
{
    m_window.m_inRun = true;
}

WinMain::RunScope::~RunScope()
{
    m_window.m_inRun = m_outer;
}

} // namespace kv
