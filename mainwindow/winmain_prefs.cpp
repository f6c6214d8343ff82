// The main window's preferences: its fields and the program state, to and from the file.
#include "winmain.h"

#include "core/files/prefsformat.h"
#include "core/files/xplaneinstalls.h"
#include "core/text/localisation.h"
#include "prefs/prefsfile.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/fncts.h"
#include "utilities/windowcheck.h"

#include <QCheckBox>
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
    if (!Fncts::DossAppData)
        return;
    m_prefsLock =
        std::make_unique<QLockFile>(Fncts::DossAppData->child(prefs::LockName, false).fsPath());
    // A live copy's lock never goes stale with age; the lock of a copy that is gone (its process
    // has ended) is taken over at once.
    m_prefsLock->setStaleLockTime(0);
    if (m_prefsLock->tryLock(0))
        return;
    m_prefsLock.reset();
    m_prefsOfAnotherCopy = true;
}

void WinMain::tellPrefsOfAnotherCopy()
{
    if (!m_prefsOfAnotherCopy)
        return;
    m_dialogs.notify(Localisation::Txt_DejaOuvert(), IconCaution, this);
}

} // namespace kv
