#pragma once

#include "scan/formats/library.h"
#include "scan/install/dsfcache.h"
#include "scan/install/pack.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kv::scan {

// An entry of the user's scenery_packs.ini, or a sub-folder of "Custom Scenery" the file lacks,
// with what its folder holds.
struct InstalledPack
{
    QString line; // the user's own line, or a new one for a folder the file lacks
    QString path; // after the prefix
    bool enabled = true;
    bool isNew = false;
    QString folder; // the pack's folder on disk; empty for the global airports token
    QString name;   // the folder's own name
    PackFacts facts;
};

// An installation as a scan finds it: the packs in the file's order, then the folders it lacks.
struct Install
{
    QString iniPath;    // the file read, when read from one
    QString iniText;    // line endings normalised
    QString xplaneRoot; // the folder that holds "Custom Scenery"
    QList<InstalledPack> packs;
    // The table the packs' DSF names are numbered in, once they are read.
    std::shared_ptr<const NameTable> names;
    // X-Plane's own libraries, Resources/default scenery/*/library.txt, read with the packs.
    bool defaultScenery = false; // that folder is there
    struct DefaultLibrary
    {
        QString path;
        LibraryExports exports;
        std::optional<DsfCache::Key> key;
    };
    QList<DefaultLibrary> defaultLibraries;
    // What a feature kept of this very install at an earlier scan, when nothing it depends on
    // changed since, or made at this one (see SlotKeeper).
    std::optional<InstallSlot> slot;
    // Folders left out because their names cannot be lines of the file, in French.
    QStringList warnings;
};

// The token X-Plane 12 writes for its global airports.
inline const QString GlobalAirportsToken = QStringLiteral("*GLOBAL_AIRPORTS*");

// Whether an entry's path is written from a root ("/…", "\\…", "C:\\…") rather than from X-Plane's
// folder.
bool isAbsolutePathText(const QString& path);

// The entries of `iniText` and the folders of `xplaneRoot`/Custom Scenery it lacks, not yet read.
Install listInstall(const QString& iniText, const QString& xplaneRoot);
// Reads every pack's folder. `progress` is called after each pack with (packs done, packs in all)
// and answers whether to stop; returns false when stopped. `cache`, when given, answers for the
// DSF files that did not change, learns the others and numbers their names.
bool readPacks(Install& install, const std::function<bool(qsizetype, qsizetype)>& progress,
               DsfCache* cache);

// Gives every DSF the names a cache answered for without reading them yet (DsfNames::pending),
// reading again the DSFs whose names the cache could not give.
void completeNames(Install& install, DsfCache& cache);

// What a feature's slot depends on, as a text that changes whenever any of it does: the file's
// text, every entry's place, state and library.txt, every DSF's key, X-Plane's libraries. Empty
// when some file has no key to tell its versions apart.
QByteArray installFingerprint(const Install& install);

// The file of DSF results in the program's data folder (`dataFolder`).
QString dsfCachePath(const QString& dataFolder);

} // namespace kv::scan
