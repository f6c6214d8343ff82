#pragma once

#include "scan/formats/aptdat.h"
#include "scan/formats/library.h"
#include "scan/install/dsfcache.h"
#include "scan/install/folder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kv::scan {

// A pack's files by folder ("" for its root, "objects/trees" below it), as an archive lists them:
// for a pack not unpacked yet, its own files are looked up there instead of on disk.
using PackListing = QHash<QString, QList<Folder::Item>>;

// What a pack folder holds, as far as its place in the load order goes.
struct PackFacts
{
    enum class Place { Folder, Missing, NotAFolder, Unreadable } place = Place::Missing;
    QList<Airport> airports;
    bool library = false;                         // library.txt at the root, with its header
    std::optional<LibraryExports> libraryExports; // what that library.txt exports
    std::optional<DsfCache::Key> libraryKey;      // that file's key, when a cache was given
    int overlayDsfs = 0;
    int baseDsfs = 0;
    QList<Tile> baseTiles; // sorted, each once
    bool terrainInPack = false;
    bool terrainFromLibrary = false;
    // What could not be read, in French, each with the file it is about.
    QStringList notes;
    qint64 decoded = 0; // bytes of DSF read or decompressed
    // Every DSF file of Earth nav data/*/ with the names its definitions use, numbered in the
    // cache's table (see scanPack).
    struct Dsf
    {
        QString path;         // relative to the pack
        QString file;         // its whole path, as the cache knows it
        bool tile = true;     // named as a tile ("+47+011.dsf"): else X-Plane never loads it
        bool overlay = false; // read, and its header says sim/overlay
        DsfNames names;
        std::optional<DsfCache::Key> key; // when a cache was given
    };
    QList<Dsf> dsfs;
    QList<Folder::Item> rootItems; // what the pack's folder holds, as listed
    // The pack's files when they are not on disk yet (see PackListing); null for a folder.
    std::shared_ptr<const PackListing> listing;
    // The one folder inside that is itself a pack, when the pack's folder holds nothing else
    // X-Plane reads (no Earth nav data, no library.txt): X-Plane then sees nothing of it.
    QString nestedPack;
};

// Whether an item named `name` makes the folder holding it a pack X-Plane reads: a folder
// "Earth nav data" or a file "library.txt", in any letter case.
bool marksPack(const QString& name, bool isFolder);

// Whether scanPack reads the file at `relative` below a pack's folder ("Earth nav data/apt.dat",
// "library.txt", "Earth nav data/<folder>/<name>.dsf", in any letter case): all a pack not yet
// unpacked needs of its files for its facts.
bool readByScan(const QString& relative);

// Reads the pack folder at `folder`: Earth nav data/apt.dat, every Earth nav data/*/*.dsf (any
// letter case: its header and definitions) and library.txt. Nothing is written. `cancelled` is
// asked between files; `cache`, when given, answers for the DSF files that did not change and
// learns the others, and numbers the names (else a table of the pack's own does).
PackFacts scanPack(const QString& folder, const std::function<bool()>& cancelled = {},
                   DsfCache* cache = nullptr);

// The library.txt at `path`: what `cache` kept of it when it is unchanged since (its `key`), else
// read and kept there.
LibraryExports readLibrary(const QString& path, const std::optional<DsfCache::Key>& key,
                           DsfCache* cache);

// The tile a DSF file name gives ("+48+002.dsf"), if it is one.
std::optional<Tile> tileOfDsfName(const QString& fileName);

} // namespace kv::scan
