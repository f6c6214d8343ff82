#pragma once

#include "scan/install.h"
#include "scan/pack.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::scan {

// The tiers of the proposed order, top to bottom.
enum class Tier {
    Pinned,         // under X-Plane's Resources/plugins: kept on top, in their order
    Airport,        // custom airports
    DefaultAirport, // X-Plane's own airport packs in Custom Scenery
    Landmarks,
    GlobalAirports,
    Overlay,
    Library,
    OrthoOverlay, // the overlays of an ortho set
    AirportMesh,  // a small base mesh on the tile of a custom airport of this install
    Ortho,        // base mesh with the pack's own terrain, or an empty streamed-ortho folder
    Mesh,         // base mesh of X-Plane's landclass terrain
    Unknown,      // nothing readable: keeps its place under the entry above it
};

// The tier's key, as JSON and the tests name it ("default_airport").
QString tierKey(Tier tier);
// Its French name.
QString tierName(Tier tier);

// What put a pack where it is in the proposed order.
enum class Placement {
    Model, // its place in the model given
    Tier,  // its tier
    Kept,  // nothing readable: kept under the entry above it in the user's file
};
// The placement's key, as JSON names it ("model", "tier", "kept").
QString placementKey(Placement placement);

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
