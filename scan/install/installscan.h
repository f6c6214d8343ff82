#pragma once

#include "scan/install/install.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv::scan {

// A feature's share of what a scan keeps in the cache for the install (its slot): whether a slot
// kept there may still be used, and a new one made from the names of every DSF, once known.
struct SlotKeeper
{
    std::function<bool(const Install&, const InstallSlot&)> usable;
    std::function<InstallSlot(const Install&)> make;
};

struct InstallScanInput
{
    QString iniPath;    // the user's scenery_packs.ini, inside "Custom Scenery"
    QString dataFolder; // the program's data folder, where the DSF cache is kept; "" for none
    std::function<bool(qsizetype, qsizetype)> progress;
    // The entries to read instead of the file's (a text not saved yet); the file is still read,
    // for its place and its reason when it cannot be used.
    std::optional<QString> iniText;
    // The feature whose slot the scan keeps, when one does.
    std::optional<SlotKeeper> keeper;
};

struct InstallScan
{
    std::optional<Install> install; // nullopt when the file cannot be used, or when stopped
    QString why;                    // why the file cannot be used, in French
    // What a feature says when the file cannot be used: `text` with the reason in its placeholder;
    // "" when the install was read, or the scan stopped.
    QString refusal(const QString& text) const;
};

// The way in for every feature that reads the packs: reads the file (its reason, when it cannot be
// used), finds X-Plane's folder above "Custom Scenery" and lists the entries and the folders the
// file lacks, none read yet. Meant to run on a worker thread, as what follows.
InstallScan openInstall(const QString& iniPathText,
                        const std::optional<QString>& iniText = std::nullopt);
// The same, then every pack read (see readPacks) with the cache of the data folder, and the slot
// of `input.keeper` (see keepSlot), saved in the cache: what the proposal and the check work on.
InstallScan scanInstall(const InstallScanInput& input);

// Gives `install`, once read with `cache`, the slot the cache kept for it when nothing it depends
// on changed and `keeper` may use it; else the one `keeper` makes from the names of every DSF
// (those the cache had not read yet first), kept in the cache.
void keepSlot(Install& install, DsfCache& cache, const SlotKeeper& keeper);

} // namespace kv::scan
