// "Proposer un modèle": the packs read on a worker thread, the model saved where the user says,
// then made the model of a run.
#include "winmain.h"

#include "core/files/filetypes.h"
#include "core/files/textread.h"
#include "core/files/wholefile.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "scan/proposal.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Each pack with its tier and evidence, then the warnings.
QString reportOf(const scan::Proposal& proposal)
{
    QStringList lines;
    if (!proposal.warnings.isEmpty()) {
        lines << Localisation::Txt_ProposerAvertissements();
        for (const QString& warning : proposal.warnings)
            lines << u" - "_s + warning;
        lines << QString();
    }
    lines << Localisation::Txt_ProposerPacks();
    for (const scan::ProposedPack& pack : proposal.packs)
        lines << u"%1 \u2014 %2 \u2014 %3"_s.arg(scan::tierName(pack.tier), pack.line,
                                                 pack.evidence);
    return lines.join(PlatformEol);
}

} // namespace

void WinMain::ActProposerModele()
{
    if (!m_idle.isIdle() || m_idle.atWork())
        return;
    const MaybeItem iniFile = GetFitemAbsPath(TextFieldSpack->text(), false);
    QString ini = LireFichierSpack(iniFile);
    if (!iniFile || !checkSceneryText(ini)) {
        m_dialogs.notify(Localisation::Txt_ProposerIniIlisible(), IconCaution, this, ini);
        return;
    }
    // The model of the window, when it is a readable file, keeps its order.
    std::optional<QString> model;
    QString modelPath;
    if (RdButtSrc0->isChecked() && !TextFieldMod1->text().isEmpty()) {
        QString text = readModelFile(TextFieldMod1->text());
        if (checkSceneryText(text)) {
            model = std::move(text);
            modelPath = TextFieldMod1->text();
        }
    }
    // The file lives in "Custom Scenery", inside the X-Plane folder.
    const QString root = QFileInfo(QFileInfo(iniFile->fsPath()).absolutePath()).absolutePath();
    const QString cacheFile =
        Fncts::DossAppData ? scan::dsfCachePath(Fncts::DossAppData->fsPath()) : QString();

    m_idle.setIdle(false);
    auto* progress = new QProgressDialog(this);
    progress->setObjectName(u"ProgressProposer"_s);
    progress->setWindowTitle(Localisation::Txt_ProposerTitre());
    progress->setLabelText(FillPlaceholders(Localisation::Txt_ProposerLecture(), {u"0"_s, u"…"_s}));
    progress->setCancelButtonText(Localisation::Btn_Annuler());
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->setRange(0, 0);
    connect(m_scanWorker, &Worker::progress, progress, [progress](qint64 done, qint64 total) {
        progress->setMaximum(int(total));
        progress->setValue(int(done));
        progress->setLabelText(FillPlaceholders(Localisation::Txt_ProposerLecture(),
                                                {QString::number(done), QString::number(total)}));
    });
    m_scanProgress = progress;
    connect(progress, &QProgressDialog::canceled, this, [this] { stopProposer(); });
    auto result = std::make_shared<std::optional<scan::Proposal>>();
    m_scanWorker->start(
        [=](const Worker::Control& control) {
            scan::DsfCache cache(cacheFile);
            cache.load();
            *result = scan::propose({ini, root, model,
                                     [&](qsizetype done, qsizetype total) {
                                         control.report(done, total);
                                         return control.cancelled();
                                     },
                                     &cache});
            if (*result)
                cache.save();
        },
        [this, progress, result, modelPath] {
            // Hidden at once: the dialogs that follow run their own event loops.
            progress->hide();
            progress->deleteLater();
            ProposerModele_Done(std::move(*result), modelPath);
        });
    progress->show();
}

void WinMain::stopProposer()
{
    m_scanWorker->cancel();
    if (m_scanProgress) {
        m_scanProgress->hide();
        m_scanProgress->deleteLater();
    }
    m_idle.setIdle(true);
}

void WinMain::ProposerModele_Done(std::optional<scan::Proposal> proposal, const QString& modelPath)
{
    {
        const IdleFlag::Work work(m_idle);
        if (!proposal)
            return m_idle.setIdle(true);
        const FolderItem initial =
            Fncts::DossAppData
                ? Fncts::DossAppData->child(Localisation::Txt_ProposerNomFichier(), false)
                : RetDossCetApp().child(Localisation::Txt_ProposerNomFichier(), false);
        const MaybeItem target = m_dialogs.MyDialogSave(
            initial, Localisation::Txt_ProposerEnregistrer(), dialogFilter(TextPlain()), this);
        if (!target)
            return m_idle.setIdle(true);
        const QString path = AbsPath_f(*target, false);
        if (!writeWholeFile(target->fsPath(), proposal->model.toUtf8())) {
            m_dialogs.notify(
                FillPlaceholders(Localisation::Txt_ProposerEcritureImposs(), {path}, m_dialogs),
                IconCaution, this);
            return m_idle.setIdle(true);
        }
        TextFieldMod1->setText(path);
        RdButtSrc0->setChecked(true);
        QString message = FillPlaceholders(Localisation::Txt_ProposerRapport(),
                                           {QString::number(proposal->packs.size()),
                                            QString::number(proposal->warnings.size()), path},
                                           m_dialogs);
        if (!modelPath.isEmpty())
            message += PlatformEol + PlatformEol
                       + FillPlaceholders(Localisation::Txt_ProposerDapresModele(), {modelPath},
                                          m_dialogs);
        m_dialogs.notify(message, IconNote, this, reportOf(*proposal));
    }
    m_idle.setIdle(true);
    // The run shows the differences, coloured as always, before anything is saved.
    BtnRun_Pressed();
}

} // namespace kv
