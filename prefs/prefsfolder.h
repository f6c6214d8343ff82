#pragma once

#include <QString>

namespace kv {

class Desktop;

// "org.kestrolvandium.Kestrolvandium Datas" (prefs::DataFolderName)
QString prefsFolderName();

// Finds, takes over from the older layout, or creates the preferences folder, and sets
// Fncts::DossAppData to it (nil on failure). Returns whether the folder is there.
bool DefDossAppDataPref(const Desktop& desktop);

} // namespace kv
