#include "prefsfolder.h"

#include "core/files/prefsformat.h"
#include "utilities/desktop.h"
#include "utilities/fncts.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace kv {

QString prefsFolderName()
{
    return prefs::DataFolderName;
}

bool DefDossAppDataPref(const Desktop& desktop)
{
    const QString appDataPath = desktop.appDataRoot();
    // A new account may not have its data folder yet; the platform expects programs to make it.
    if (!appDataPath.isEmpty())
        QDir().mkpath(appDataPath);
    const MaybeItem appData = itemAtPath(appDataPath);
    if (!PasNil_Existe_Alias(appData, true)) {
        Fncts::DossAppData = std::nullopt;
        return false;
    }
    Fncts::DossAppData = appData->child(prefsFolderName(), false);
    if (!Fncts::DossAppData->exists()) {
        // Take over the folder of the older layout: moved here whole, or renamed where it is
        // when it cannot be moved (another file system).
        const MaybeItem oldPrefs = itemAtPath(desktop.platformPrefsRoot());
        if (PasNil_Existe_Alias(oldPrefs, true)) {
            const FolderItem old = oldPrefs->child(u"Kestrolvandium"_s, false);
            if (old.exists() && !QDir().rename(old.fsPath(), Fncts::DossAppData->fsPath()))
                QDir(oldPrefs->fsPath()).rename(old.name(), prefsFolderName());
        }
        // A data folder that cannot be written leaves the preferences folder unset; the window
        // then tells the user that it cannot start.
        if (!Fncts::DossAppData->exists())
            QDir().mkdir(Fncts::DossAppData->fsPath());
        if (!Fncts::DossAppData->exists())
            Fncts::DossAppData = std::nullopt;
    }
    return PasNil_Existe_Alias(Fncts::DossAppData, true);
}

} // namespace kv
