#pragma once

#include <QString>

namespace kv {

class Desktop;

// The maker's reverse-domain identifier at the head of the preferences folder's name.
inline const QString MakerIdentifier = QStringLiteral("org.kestrolvandium");

// "org.kestrolvandium.Kestrolvandium Datas"
QString prefsFolderName();

// Finds, takes over from the older layout, or creates the preferences folder, and sets
// Fncts::DossAppData to it (nil on failure). Returns whether the folder is there.
bool DefDossAppDataPref(const Desktop& desktop);

} // namespace kv
