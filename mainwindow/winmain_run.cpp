// The run: read or fetch the model, read the user's file, check, reorder and show.
#include "winmain.h"

#include "core/reorder/run.h"
#include "core/text/localisation.h"
#include "features/reportwindow/scanprogress.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <array>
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
    // Stop: a run still waiting for its timer or for its model, or the reading of the packs for a
    // proposed model, is abandoned.
    if (m_scans->isBusy())
        return m_scans->stop();
    TimerDebRun->stop();
    if (m_source)
        m_source->cancel();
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
    // Which radio button takes its model from which field, as which kind of source.
    struct Choice
    {
        QRadioButton* button;
        QLineEdit* field;
        ModelKind kind;
    };
    const std::array choices = {Choice{RdButtSrc0, TextFieldMod1, ModelKind::File},
                                Choice{RdButtSrc1, TextFieldMod2, ModelKind::Url}};
    const auto chosen = std::find_if(choices.begin(), choices.end(),
                                     [](const Choice& c) { return c.button->isChecked(); });
    if (chosen == choices.end()) {
        m_dialogs.internalFault(u"DefTxtSrcMod, Which RdButtSrc ?"_s);
        RunSuite();
        return;
    }
    const QString location = chosen->field->text();
    if (chosen->kind == ModelKind::Url && !isHttpUrl(location)) {
        m_dialogs.notify(Localisation::Txt_UrlDoitCommencer(), IconNote, this);
        RunSuite();
        return;
    }
    endModelSource();
    m_source = m_makeSource(chosen->kind, location);
    onModelRead(*m_source, this, [this](const ModelRead& read) { ModelSource_Read(read); });
    m_source->start();
}

void WinMain::ModelSource_Read(const ModelRead& read)
{
    texts.TextModel = read.text;
    texts.ModelStamp = read.stamp;
    RunSuite();
}

void WinMain::endModelSource()
{
    if (!m_source)
        return;
    m_source->cancel();
    m_source.reset();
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
