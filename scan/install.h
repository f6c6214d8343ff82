#pragma once

#include "scan/dsfcache.h"
#include "scan/pack.h"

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

// The file of DSF results in the program's data folder (`dataFolder`).
QString dsfCachePath(const QString& dataFolder);

struct InstallScanInput
{
    QString iniPath;    // the user's scenery_packs.ini, inside "Custom Scenery"
    QString dataFolder; // the program's data folder, where the DSF cache is kept; "" for none
    std::function<bool(qsizetype, qsizetype)> progress;
};

struct InstallScan
{
    std::optional<Install> install; // nullopt when the file cannot be used, or when stopped
    QString why;                    // why the file cannot be used, in French
};

// The way in for every feature that reads the packs: reads the file (its reason, when it cannot be
// used), finds X-Plane's folder above "Custom Scenery" and lists the entries and the folders the
// file lacks, none read yet. Meant to run on a worker thread, as what follows.
InstallScan openInstall(const QString& iniPathText);
// The same, then every pack read (see readPacks) with the cache of the data folder, which is saved:
// what the proposal works on.
InstallScan scanInstall(const InstallScanInput& input);

} // namespace kv::scan
