#pragma once

#include "core/files/folderitem.h"

#include <QStringList>

#include <optional>

namespace kv {

namespace prefs {
struct Settings;
}
class UserIO;

// The lines of the preferences file in `folder`: none when there is no folder or no file yet,
// nullopt when the file is there but cannot be read (reported as an internal error).
std::optional<QStringList> PrefsLire(const MaybeItem& folder, UserIO& io);

// Writes the preferences file into `folder`, whole or not at all: a failed write is reported and
// keeps the previous file. Nothing is written when the folder is not there.
void PrefsEcrire(const MaybeItem& folder, const prefs::Settings& settings, UserIO& io);

} // namespace kv
