// The main window's preferences: its fields and the program state, to and from the file.
#include "winmain.h"

#include "core/files/prefsformat.h"
#include "core/files/xplaneinstalls.h"
#include "core/text/localisation.h"
#include "features/checkwindow/checkwindow.h"
#include "features/mapwindow/mapfeature.h"
#include "features/proposewindow/proposewindow.h"
#include "prefs/prefsfile.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"
#include "utilities/windowcheck.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QRadioButton>

namespace kv {

prefs::Settings WinMain::settingsOfWindow() const
{
    prefs::Settings s;
    s.window = geometry();
    s.sourceModel = RdButtSrc1->isChecked() ? 1 : RdButtSrc0->isChecked() ? 0 : -1;
    s.sourceFilePath = TextFieldMod1->text();
    s.sourceUrl = TextFieldMod2->text();
    s.archiveOldFile = ChBoxArchiv->isChecked();
    s.archiveFolderPath = TextFieldArchiv->text();
    s.sceneryPackPath = TextFieldSpack->text();
    s.wspecAheight = m_state.WspecAheight;
    s.pathSpecA = m_state.PathSpecA;
    s.tabSpecA = m_state.TabSpecA;
    s.reportWindow = m_propose->reportPlace();
    s.checkWindow = m_check->reportPlace();
    s.mapWindow = m_map->place();
    return s;
}

void WinMain::applySettings(const prefs::Settings& s)
{
    if (s.sourceModel == 1)
        RdButtSrc1->setChecked(true);
    else if (s.sourceModel == 0)
        RdButtSrc0->setChecked(true);
    TextFieldMod1->setText(s.sourceFilePath);
    TextFieldMod2->setText(s.sourceUrl);
    ChBoxArchiv->setChecked(s.archiveOldFile);
    TextFieldArchiv->setText(s.archiveFolderPath);
    TextFieldSpack->setText(s.sceneryPackPath);
    m_state.WspecAheight = s.wspecAheight;
    m_state.PathSpecA = s.pathSpecA;
    m_state.TabSpecA = s.tabSpecA;
    m_propose->setReportPlace(s.reportWindow);
    m_check->setReportPlace(s.checkWindow);
    m_map->setPlace(s.mapWindow);
    setGeometry(prefs::placement(s.window, minimumSizeHint(), m_desktop.availableScreenArea()));
}

void WinMain::PrefsCharger()
{
    const std::optional<QStringList> lines = PrefsLire(Fncts::DossAppData, m_dialogs);
    if (!lines)
        return;
    // No line at all: no file yet (an empty file still has one, empty, line).
    const bool firstStart = lines->isEmpty();
    CtrlFenetrOuv({this}, m_dialogs);

    // What the file does not set keeps the window's value; its place has no default but the
    // fallback place.
    prefs::Settings current = settingsOfWindow();
    current.window = prefs::Settings().window;
    const prefs::Read read = prefs::read(*lines, current);
    for (int i = 0; i < read.sourceModelOutOfRange; ++i)
        BeepNbT(m_dialogs, 3);
    applySettings(read.settings);

    // On a first start, the file of the newest X-Plane recorded on this machine, when there is one.
    if (firstStart && TextFieldSpack->text().isEmpty()) {
        if (const std::optional<QString> ini =
                xplane::sceneryIniOf(xplane::recordedInstalls(m_desktop.xplanePrefsFolder())))
            TextFieldSpack->setText(*ini);
    }
}

void WinMain::PrefsSauver()
{
    // The other copy's preferences stay as that copy leaves them.
    if (m_prefsOfAnotherCopy)
        return;
    PrefsEcrire(Fncts::DossAppData, settingsOfWindow(), m_dialogs);
}

void WinMain::lockPrefs()
{
    m_prefsOfAnotherCopy = false;
    m_prefsLockFailure.clear();
    if (!Fncts::DossAppData)
        return;
    const QString path = Fncts::DossAppData->child(prefs::LockName, false).fsPath();
    m_prefsLock = std::make_unique<QLockFile>(path);
    // A live copy's lock never goes stale with age; the lock of a copy that is gone (its process
    // has ended) is taken over at once.
    m_prefsLock->setStaleLockTime(0);
    if (m_prefsLock->tryLock(0))
        return;
    // Only a lock that names a live process is another copy: QLockFile has already taken over
    // those of processes that are gone. Anything else is said as what it is.
    const QLockFile::LockError error = m_prefsLock->error();
    qint64 pid = 0;
    QString host;
    QString application;
    const bool held =
        error == QLockFile::LockFailedError && m_prefsLock->getLockInfo(&pid, &host, &application);
    m_prefsLock.reset();
    if (held) {
        m_prefsOfAnotherCopy = true;
        return;
    }
    const QString why = QFileInfo(path).isDir()               ? Localisation::Txt_VerrouDossier()
                        : error == QLockFile::PermissionError ? Localisation::Txt_VerrouDroits()
                                                              : Localisation::Txt_VerrouIllisible();
    m_prefsLockFailure = FillPlaceholders(Localisation::Txt_VerrouImpossible(),
                                          {QDir::toNativeSeparators(path), why}, m_dialogs);
}

void WinMain::tellPrefsOfAnotherCopy()
{
    if (m_prefsOfAnotherCopy)
        m_dialogs.notify(Localisation::Txt_DejaOuvert(), IconCaution, this);
    else if (!m_prefsLockFailure.isEmpty())
        m_dialogs.notify(m_prefsLockFailure, IconCaution, this);
}

} // namespace kv
