#pragma once

#include "scan/install/install.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace kv::scan {

class NameTable;

// Who exports a name, by kind of export: the first entry in the file's order (its index in the
// install's packs), DefaultSceneryEntry for X-Plane's own, NoEntry for none. One look-up per name
// answers every rule.
constexpr qint32 NoEntry = -2;
constexpr qint32 DefaultSceneryEntry = -1;
struct Exporters
{
    qint32 enabled = NoEntry; // any export but EXPORT_BACKUP of an enabled entry or default
    qint32 backup = NoEntry;  // EXPORT_BACKUP of an enabled entry or default
    qint32 disabled = NoEntry;
    bool enabledLibrary = false; // exported by an enabled entry: counts for the unused rule
};

// What an entry's library.txt exports, when X-Plane reads it as a library; null otherwise.
const LibraryExports* libraryOf(const InstalledPack& pack);

// Who exports what, by name number in `names`: enabled entries in the file's order, then X-Plane's
// default scenery. A path no DSF names has no number and needs none. `ofEnabled` false: only the
// exports of disabled entries and the stand-ins (EXPORT_BACKUP) are looked up, which is all a kept
// residue leaves to resolve.
std::vector<Exporters> exportersOf(const Install& install, const NameTable& names,
                                   bool ofEnabled = true);

// Who exports anything under each library family of `families` (case-folded, see libraryFamily):
// the entries in the file's order, DefaultSceneryEntry for X-Plane's own.
QHash<QString, QList<qint32>> exportersUnder(const Install& install, const QSet<QString>& families);

// The library family a path belongs to, as a pilot looks for it: its first element, or its first
// two under X-Plane's "lib/".
QString libraryFamily(const QString& path);

// The usual name of a well-known library, from its family ("opensceneryx": "OpenSceneryX"); empty
// for one the program does not know.
QString knownLibraryName(const QString& family);

// Whether an entry of `install` is a disabled library: only then can a finding be "disabled".
bool hasDisabledLibrary(const Install& install);

} // namespace kv::scan
