// "Installer des packs": reading and planning on the worker, the plan window, the install behind
// its progress, and the text shown with the new entries.
#include "installfeature.h"

#include "core/files/filestamp.h"
#include "core/files/folderitem.h"
#include "core/files/textread.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "core/userio/worker.h"
#include "features/installwindow/installprogress.h"
#include "features/installwindow/installtable.h"
#include "features/installwindow/installwindow.h"
#include "features/reportwindow/featurehost.h"
#include "features/reportwindow/scanprogress.h"
#include "scan/packplan/incoming.h"
#include "scan/packplan/installplan.h"
#include "scan/packplan/installrun.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace kv {

// What one plan window works on. Lecture_Done creates it, Replan_Done replaces its input and plan
// together, and closeSession or Installation_Done ends it.
struct InstallFeature::Session
{
    IncomingSet incoming;
    // The file as read, which "Spack Avant" shows after the install.
    QString fileText;
    FileStamp fileStamp;
    PlanInput input; // without its progress, which is the worker's
    InstallPlan plan;
    QStringList removed; // leftovers of an interrupted install, removed before reading
    QString replacedPacks;
};

// Carries the result from the work's thread to Lecture_Done. When `why` is set, the session was
// not filled.
struct InstallFeature::Reading
{
    Session session;
    QString why; // the file cannot be read
};

namespace {

// Where the archives' packs are copied in part to be read: the data folder, else the system's.
QString previewParentOf(const QString& dataFolder)
{
    return dataFolder.isEmpty() ? QDir::tempPath() : dataFolder;
}

// The "Custom Scenery" folder of a scenery_packs.ini that exists.
std::optional<QString> customSceneryOf(const QString& iniPath)
{
    const QFileInfo file(iniPath);
    // A relative path is refused because absolutePath() would resolve it against the current
    // directory and could name an unrelated folder.
    if (iniPath.isEmpty() || !file.isAbsolute() || !file.isFile())
        return std::nullopt;
    return file.absolutePath();
}

// Cleans two places: unfinished previews in the preview folder, then unfinished unpacks in "Custom
// Scenery". Only the second gives names to the caller; previews go without mention.
QStringList removeLeftoversOf(const QString& iniPath, const QString& dataFolder)
{
    removeUnfinished(previewParentOf(dataFolder), PreviewPrefix);
    const std::optional<QString> customScenery = customSceneryOf(iniPath);
    return customScenery ? removeUnfinishedUnpacks(*customScenery) : QStringList();
}

// `input` is a copy, so the callback added here never reaches the session's own input. That
// matters because it refers to `control`, which belongs to the running work.
InstallPlan planWith(const IncomingSet& incoming, PlanInput input, const Worker::Control& control)
{
    input.progress = [&](qsizetype done, qsizetype total) {
        control.report(done, total);
        return control.cancelled();
    };
    return planInstall(incoming, input);
}

} // namespace

InstallFeature::InstallFeature(FeatureHost& host) : m_host(host)
{
    // A plan stopped half-way leaves the window with the plan it showed.
    connect(&m_host.scans(), &ScanProgress::stopped, this, [this] {
        // The scans are shared with the first reading and with other features, so `stopped` may
        // concern any of them. The exchange tests the flag and clears it in one go: only a stopped
        // replan redraws the window, and only once.
        if (std::exchange(m_replanning, false))
            showPlan();
    });
}

InstallFeature::~InstallFeature()
{
    // closeSession clears m_window once it has scheduled the deletion, so a window is not deleted
    // twice here; deleting null does nothing.
    delete m_window;
}

InstallWindow* InstallFeature::window() const
{
    return m_window;
}

bool InstallFeature::busy() const
{
    const IdleFlag& idle = m_host.idle();
    return !idle.isIdle() || idle.atWork();
}

// Does the cleaning directly on the caller's thread, outside any reading, and speaks up only when
// an unfinished unpack was removed.
void InstallFeature::removeLeftovers()
{
    const QStringList removed = removeLeftoversOf(m_host.iniField(), m_host.dataFolder());
    if (removed.isEmpty())
        return;
    const IdleFlag::Work work(m_host.idle());
    m_host.dialogs().notify(
        FillPlaceholders(Localisation::Txt_InstallerRestesRetires(), {removed.join(u", "_s)}),
        IconNote, m_host.hostWindow());
}

void InstallFeature::ActInstallerPacks()
{
    if (busy())
        return;
    QList<FolderItem> chosen;
    {
        // The block ends before installPaths is called, because that method refuses while the idle
        // flag is at work.
        const IdleFlag::Work work(m_host.idle());
        chosen = m_host.dialogs().MyDialogLoadMany(
            m_lastFolder.isEmpty() ? MaybeItem() : itemAtPath(m_lastFolder),
            Localisation::Txt_InstallerChoisir(), Localisation::Txt_InstallerFiltre(),
            m_host.hostWindow());
    }
    if (chosen.isEmpty())
        return;
    QStringList paths;
    for (const FolderItem& item : std::as_const(chosen))
        paths << item.fsPath();
    // The next dialog starts in the folder of the first chosen file.
    m_lastFolder = QFileInfo(paths.constFirst()).absolutePath();
    installPaths(paths);
}

// Common entry for chosen and other given paths. One plan window at a time: a second request beeps
// while one is open. The host's values are read here, before the work starts, so that the work's
// thread uses copies.
void InstallFeature::installPaths(const QStringList& paths)
{
    if (busy() || m_window) {
        m_host.dialogs().beep();
        return;
    }
    if (paths.isEmpty())
        return;
    const QString iniPath = m_host.iniField();
    const QString data = m_host.dataFolder();
    // The packs are added to what X-Plane would load once the text shown is saved.
    const std::optional<QString> shown = m_host.heldSceneryText();
    auto read = std::make_shared<Reading>();
    m_host.scans().start(
        u"ProgressInstallLecture"_s, Localisation::Txt_InstallerTitre(),
        Localisation::Txt_InstallerLecture,
        [=](const Worker::Control& control) {
            // The file is read first: if that fails, nothing is removed and no archive is opened.
            const SceneryFileRead file = readSceneryFile(iniPath);
            if (!file.why.isEmpty()) {
                read->why = file.why;
                return;
            }
            Session& session = read->session;
            // Must come before findIncoming, which is given the same preview folder; cleaning
            // afterwards could take away the previews just made.
            session.removed = removeLeftoversOf(iniPath, data);
            session.fileText = file.text;
            session.fileStamp = file.stamp;
            QStringList absolute;
            for (const QString& path : paths)
                absolute << QFileInfo(path).absoluteFilePath();
            session.incoming =
                findIncoming(absolute, previewParentOf(data), [&] { return control.cancelled(); });
            // A cancelled search may be incomplete, so no plan is built on it.
            if (control.cancelled())
                return;
            session.input.iniPath = iniPath;
            // Empty when the window holds no scenery text.
            session.input.iniText = shown;
            session.input.dataFolder = data;
            session.replacedPacks = data.isEmpty() ? QString() : replacedPacksFolder(data);
            session.plan = planWith(session.incoming, session.input, control);
        },
        [this, read] { Lecture_Done(std::move(*read)); });
}

void InstallFeature::Lecture_Done(Reading read)
{
    IdleFlag& idle = m_host.idle();
    // A file that could not be read never got a plan, so its reason comes first; otherwise the
    // plan may have a reason of its own.
    const QString why = read.why.isEmpty() ? read.session.plan.why : read.why;
    if (!why.isEmpty()) {
        const IdleFlag::Work work(idle);
        m_host.dialogs().notify(FillPlaceholders(Localisation::Cli_InstIniIllisible(), {why}),
                                IconCaution, m_host.hostWindow());
    } else if (!read.session.plan.stopped) {
        // The session must be in place before the window opens, since showPlan does nothing
        // without one.
        m_session = std::make_unique<Session>(std::move(read.session));
        openWindow();
    }
    idle.setIdle(true);
}

void InstallFeature::openWindow()
{
    m_window = new InstallWindow(m_host.hostWindow());
    connect(m_window, &InstallWindow::renameAsked, this, &InstallFeature::renamePack);
    connect(m_window, &InstallWindow::skipAsked, this, &InstallFeature::skipPack);
    connect(m_window, &InstallWindow::enableNeededAsked, this, &InstallFeature::enableNeeded);
    connect(m_window, &InstallWindow::installAsked, this, &InstallFeature::install);
    // Hidden while the packs are written, where only assistive technology could still reach it.
    connect(m_window, &QDialog::rejected, this, [this] {
        // Closing the window normally drops the session. During the install it must stay, because
        // Installation_Done needs its file text, stamp and plan.
        if (!m_writing)
            closeSession();
    });
    m_window->setGeometry(InstallWindow::placement(m_host.hostWindow()->frameGeometry(),
                                                   m_host.desktop().availableScreenArea()));
    // Filled before it is shown, so that the window does not appear empty.
    showPlan();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Draws the window from the session alone. Calling it again therefore also undoes a choice made in
// the window that the session did not take over.
void InstallFeature::showPlan()
{
    if (!m_session || !m_window)
        return;
    m_window->showPlan(m_session->plan,
                       installNotes(m_session->incoming, m_session->plan, m_session->removed),
                       m_session->replacedPacks);
}

void InstallFeature::renamePack(qsizetype row, const QString& name)
{
    if (!m_session || row < 0 || row >= m_session->incoming.packs.size())
        return;
    // The change goes into a copy; the session keeps its input until Replan_Done has a usable plan
    // for the new one.
    PlanInput input = m_session->input;
    // Only real changes are kept: renaming pack "A" to "B" stores an entry for its row, and typing
    // "A" again removes it.
    if (name == m_session->incoming.packs.at(row).name)
        input.renamed.remove(row);
    else
        input.renamed.insert(row, name);
    replan(input);
}

// `skipped` holds the row numbers left out of the install; as with a rename, the session changes
// only once the new plan is accepted.
void InstallFeature::skipPack(qsizetype row, bool skip)
{
    if (!m_session)
        return;
    PlanInput input = m_session->input;
    if (skip)
        input.skipped.insert(row);
    else
        input.skipped.remove(row);
    replan(input);
}

void InstallFeature::enableNeeded(bool enable)
{
    if (!m_session)
        return;
    PlanInput input = m_session->input;
    input.enableNeeded = enable;
    replan(input);
}

// Plans again for `input` without reading the archives again: the packs found at first are reused.
// When busy, the window is redrawn so that it shows the plan still in force and not the refused
// choice.
void InstallFeature::replan(const PlanInput& input)
{
    if (busy()) {
        m_host.dialogs().beep();
        return showPlan();
    }
    const IncomingSet incoming = m_session->incoming;
    auto plan = std::make_shared<InstallPlan>();
    // Raised before the start, so that a stop at any moment finds it. The normal end lowers it
    // below, and the `stopped` handler does so otherwise.
    m_replanning = true;
    m_host.scans().start(
        u"ProgressInstallPlan"_s, Localisation::Txt_InstallerTitre(),
        Localisation::Txt_InstallerLecture,
        [=](const Worker::Control& control) { *plan = planWith(incoming, input, control); },
        [this, plan, input] {
            m_replanning = false;
            Replan_Done(input, std::move(*plan));
        });
}

void InstallFeature::Replan_Done(const PlanInput& input, InstallPlan plan)
{
    IdleFlag& idle = m_host.idle();
    // Input and plan change together or not at all, so the window never pairs new choices with an
    // old plan.
    if (m_session && plan.why.isEmpty() && !plan.stopped) {
        m_session->input = input;
        m_session->plan = std::move(plan);
    } else if (!plan.why.isEmpty()) {
        const IdleFlag::Work work(idle);
        m_host.dialogs().notify(FillPlaceholders(Localisation::Cli_InstIniIllisible(), {plan.why}),
                                IconCaution, m_window);
    }
    // Runs for a refused plan too, which puts the former choices back on screen.
    showPlan();
    idle.setIdle(true);
}

// Needs an open session, no other work and at least one pack to install; otherwise it only beeps.
void InstallFeature::install()
{
    if (!m_session || busy() || m_session->plan.installing() == 0) {
        m_host.dialogs().beep();
        return;
    }
    m_window->hide();
    m_writing = true;
    // This work runs behind its own progress window and not through the host's scans, so the flag
    // is lowered here and raised again by Installation_Done.
    m_host.idle().setIdle(false);
    auto* progress = new InstallProgress(m_host.hostWindow());
    // The install works on copies of the plan and input, apart from the session. The time is taken
    // once, so the whole run shares one.
    const InstallPlan plan = m_session->plan;
    const InstallRunInput input{m_session->replacedPacks, QDateTime::currentDateTime(), {}};
    auto run = std::make_shared<InstallRun>();
    progress->start(
        [plan, input, run](const InstallProgress::Progress& report) {
            // The captured input is constant inside this function, so the progress callback goes
            // into a copy.
            InstallRunInput reported = input;
            reported.progress = report;
            *run = runInstall(plan, reported);
        },
        [this, progress, run] {
            // Deleted later, not at once, because this function is the progress window's own end
            // callback.
            progress->deleteLater();
            Installation_Done(*run);
        });
}

void InstallFeature::Installation_Done(const InstallRun& run)
{
    IdleFlag& idle = m_host.idle();
    m_writing = false;
    // Taken out first because closeSession resets m_session, while the text, stamp and plan are
    // still needed below.
    const std::unique_ptr<Session> session = std::move(m_session);
    closeSession();
    if (!session)
        return idle.setIdle(true);
    // The text with the new entries is shown only after a run that was not cancelled and installed
    // at least one pack. If some packs failed and others did not, it is still shown, and the
    // message below gets the caution icon.
    if (!run.cancelled && run.installed() > 0)
        m_host.showInstalled(session->fileText, session->fileStamp, run.text);
    {
        const IdleFlag::Work work(idle);
        m_host.dialogs().notify(installOutcome(session->plan, run),
                                run.cancelled || run.failed() > 0 ? IconCaution : IconNote,
                                m_host.hostWindow());
    }
    idle.setIdle(true);
}

// Can be called with no session or no window. The window is deleted later because the call may
// come from its own `rejected` signal, but the pointer is cleared at once so that installPaths can
// accept new files.
void InstallFeature::closeSession()
{
    m_session.reset();
    if (m_window)
        m_window->deleteLater();
    m_window.clear();
}

// Gives the local paths of a drop, in their order, and skips other URLs; null or data without URLs
// gives an empty list. Paths are tidied: "/tmp/a/../b" becomes "/tmp/b".
QStringList droppedPaths(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    return paths;
}

} // namespace kv
