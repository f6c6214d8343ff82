#pragma once

#include "scan/install/install.h"
#include "scan/install/pack.h"
#include "scan/proposal/tierorder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::scan {

struct ProposedPack
{
    QString line; // the user's own line, or a new one for a folder the file lacks
    Tier tier = Tier::Unknown;
    QString evidence; // in French
    bool isNew = false;
    Placement placed = Placement::Tier;
};

struct Proposal
{
    QString model; // the header, then one line per pack
    QList<ProposedPack> packs;
    QStringList warnings; // in French
};

// Classifies every entry of the user's file, and every sub-folder of "Custom Scenery" it lacks, in
// an install already read (see scanInstall), and orders them by tier (see proposedOrder), keeping
// the order of `model` for the packs it lists. Nothing is disabled, dropped or renamed. The
// warnings of disabled libraries that enabled packs need are the check's (neededLibraryWarnings).
Proposal proposeFor(const Install& install, const std::optional<QString>& model);

// The tier of each entry of an install already read, in the file's order, as the proposal gives it.
QList<Tier> tiersOf(const Install& install);

} // namespace kv::scan
