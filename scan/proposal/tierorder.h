#pragma once

#include <QList>
#include <QString>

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

// A pack as the proposed order sees it.
struct OrderItem
{
    Tier tier = Tier::Unknown;
    bool isNew = false;       // a folder the user's file lacks
    qsizetype modelLine = -1; // its line in the model; -1 when the model does not list it
};

struct OrderPlace
{
    qsizetype item = 0; // index in the items given
    Placement placed = Placement::Tier;
};

// The proposed order of `items`, given in the user's file's order (the folders it lacks last).
// The packs the model lists keep the model's order. Each other pack goes directly above the first
// entry of its own tier that the model lists, else above the first listed entry of a lower tier,
// else at the end; never above a listed entry of a higher tier; several in one place go by
// tier, the file's new folders first, then in the file's order. An unknown entry the model lacks
// follows the entry above it in the user's file wherever that goes (on top when it has none), and
// unknown entries never draw a pack to them. Without a model (no item listed) this is the order by
// tier, keeping the user's order inside each.
QList<OrderPlace> proposedOrder(const QList<OrderItem>& items);

} // namespace kv::scan
