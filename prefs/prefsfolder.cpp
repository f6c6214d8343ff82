#include "prefsfolder.h"

#include "core/files/prefsformat.h"
#include "utilities/desktop.h"
#include "utilities/fncts.h"

namespace kv {

QString prefsFolderName()
{
    return prefs::DataFolderName;
}

bool DefDossAppDataPref(const Desktop& desktop)
{
    // A data folder that cannot be made leaves the preferences folder unset; the window then tells
    // the user that it cannot start.
    const QString folder =
        prefs::ensureDataFolder(desktop.appDataRoot(), desktop.platformPrefsRoot());
    Fncts::DossAppData = folder.isEmpty() ? MaybeItem() : itemAtPath(folder);
    return PasNil_Existe_Alias(Fncts::DossAppData, true);
}

} // namespace kv
