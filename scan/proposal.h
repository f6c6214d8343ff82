#pragma once

#include "scan/install.h"
#include "scan/pack.h"
#include "scan/tierorder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

struct ProposalInput
{
    QString iniText;    // the user's scenery_packs.ini
    QString xplaneRoot; // the folder that holds "Custom Scenery"
    // A model whose order is kept for the packs it lists; the others go to the top of their tier.
    std::optional<QString> model;
    // Called after each pack with (packs done, packs in all); answers whether to stop.
    std::function<bool(qsizetype, qsizetype)> progress;
    // What earlier scans read of the DSF files, when given.
    DsfCache* cache = nullptr;
};

// Classifies every entry of the user's file, and every sub-folder of "Custom Scenery" it lacks,
// and orders them by tier, keeping the user's order inside each. Nothing is disabled, dropped or
// renamed. Nullopt when stopped by `progress`.
std::optional<Proposal> propose(const ProposalInput& input);
// The same on an install already read (see scanInstall).
Proposal proposeFor(const Install& install, const std::optional<QString>& model);

} // namespace kv::scan
