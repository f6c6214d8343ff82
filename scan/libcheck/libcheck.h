#pragma once

#include "scan/formats/dsf.h"
#include "scan/formats/nametable.h"
#include "scan/install/install.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kv::scan {

// How a name of a DSF resolves when it does not simply load.
enum class RefStatus : quint8 {
    Missing,     // neither exported nor in the pack
    Disabled,    // exported by a disabled entry: enabling it mends the pack
    Placeholder, // exported only as EXPORT_BACKUP: X-Plane shows a stand-in
    Case,        // in the pack under another letter case: loads on Windows and macOS only
    Unverified,  // a "lib/" path while X-Plane's own libraries are not there to look at
};
// Their keys, as JSON names them ("missing", "object"…), and their French names.
QString refStatusKey(RefStatus status);
QString refKindKey(RefKind kind);
QString refStatusName(RefStatus status);

// Who can mend a finding: the pack's author, who shipped it without the file, or a library.
enum class Scope : quint8 {
    Library,
    Pack,
};
// Their keys, as JSON names them ("library", "pack").
QString scopeKey(Scope scope);

// A name of a pack's DSFs that does not simply load, held as numbers: an install may have
// hundreds of thousands, and their texts are made only when shown (LibraryCheck::pathOf, byOf,
// PackCheck::dsfOf).
struct Finding
{
    quint32 name = 0; // the name's number in the check's `names`
    qint32 dsf = 0;   // a DSF of the pack that uses it: its index in the pack's `dsfs`
    qint32 by = -1;   // the exporting entry (disabled, placeholder), by index in `lines`; -1: none
                      // or X-Plane's default scenery
    RefStatus status = RefStatus::Missing;
    RefKind kind = RefKind::Object;
    Scope scope = Scope::Library;
};

struct PackCheck
{
    QString line;     // the entry's line as written
    QString name;     // its folder's name
    QStringList dsfs; // its DSFs, relative to the pack, numbered as the findings number them
    QList<Finding> findings;
    // For the names found in another letter case: the name as the pack's files write it.
    QHash<quint32, QString> onDisk;
    // The DSF a finding names, relative to the pack.
    QString dsfOf(const Finding& finding) const { return dsfs.value(finding.dsf); }
    QString onDiskOf(const Finding& finding) const { return onDisk.value(finding.name); }
};

struct LibraryCheck
{
    QList<PackCheck> packs; // those with findings, in the file's order
    // Enabled libraries none of whose exports any enabled pack uses.
    QStringList unusedLibraries;
    QStringList warnings;        // in French: damaged DSFs, unreadable library.txt files, notes
    bool defaultScenery = false; // X-Plane's Resources/default scenery was there to read
    // What the findings' numbers stand for: the names of the install's DSFs, the lines of its
    // entries in the file's order.
    std::shared_ptr<const NameTable> names;
    QStringList lines;
    QStringList packNames; // the entries' folder names, as `lines`
    // For each library family of a missing name (case-folded, see libraryFamily): the entries
    // that export anything under it, DefaultSceneryEntry for X-Plane's own.
    QHash<QString, QList<qint32>> familyExporters;

    // A finding's path, and the line of the entry that exports it ("" for none or for X-Plane's
    // default scenery).
    QString pathOf(const Finding& finding) const;
    QString byOf(const Finding& finding) const { return lines.value(finding.by); }
};

// Resolves every name of every DSF of every enabled entry of `install`, once read (readPacks, with
// its residue or every name), as X-Plane does: first the exports of enabled entries and of
// X-Plane's default scenery (EXPORT_BACKUP apart), then the pack's own file with its exact letter
// case ("terrain_Water" is built in), then the exports of disabled entries, then EXPORT_BACKUP,
// then the pack's file in another letter case; a "lib/" path without X-Plane's default scenery to
// look at is unverified; else missing. A local path that climbs out of its pack ("..") or is
// absolute is never looked for on disk. Nullopt when `progress` (packs done, packs in all) says
// to stop. `findings`: every finding, or only those a disabled library would mend (what the
// proposal warns of, without looking at the packs' files for the others).
enum class Findings { All, Disabled };
std::optional<LibraryCheck>
checkLibraries(const Install& install, const std::function<bool(qsizetype, qsizetype)>& progress,
               Findings findings = Findings::All);

// The warnings of the proposal for the disabled libraries that enabled packs need (its order keeps
// every entry's state), from the names of `install` once read with the residue's slot.
QStringList neededLibraryWarnings(const Install& install);

} // namespace kv::scan
