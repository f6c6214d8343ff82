// The map of an install like the largest pilots have: 6,000 packs over 30,000 tiles, 40,000
// airports; one frame drawn at 1,920 × 1,080 with everything in view, against the land outlines
// alone.
#include "bench_map.h"

#include "mapdraw/mapdraw.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace kv::bench {
namespace {

constexpr int Packs = 6000;
constexpr int Tiles = 30000;
constexpr int Airports = 40000;
const QSize Frame(1920, 1080);

// Tiles spread over the land's latitudes, each with one to four packs of every kind; some with a
// conflict.
const scan::InstallMap& bigMap()
{
    static const scan::InstallMap map = [] {
        scan::InstallMap made;
        std::mt19937 random(43);
        QSet<std::pair<int, int>> used;
        const scan::Tier tiers[] = {scan::Tier::Ortho, scan::Tier::Mesh, scan::Tier::Overlay,
                                    scan::Tier::Airport};
        while (made.tiles.size() < Tiles) {
            const scan::Tile tile{int(random() % 140) - 60, int(random() % 360) - 180};
            if (used.contains({tile.lat, tile.lon}))
                continue;
            used.insert({tile.lat, tile.lon});
            scan::MapTile entry{tile, {}, std::nullopt};
            for (int u = 0, n = 1 + int(random() % 4); u < n; ++u) {
                const scan::Tier tier = tiers[random() % 4];
                const bool base = tier == scan::Tier::Ortho || tier == scan::Tier::Mesh;
                entry.uses.append(
                    {qsizetype(random() % Packs), random() % 10 != 0, base, tier, false});
            }
            entry.drawn = scan::drawnBase(entry.uses);
            if (random() % 8 == 0)
                made.conflicts.append({tile, scan::TileConflictKind::HiddenBase, {0, 1}, {}});
            made.tiles << entry;
        }
        std::sort(made.tiles.begin(), made.tiles.end(),
                  [](const auto& a, const auto& b) { return a.tile < b.tile; });
        for (int a = 0; a < Airports; ++a)
            made.airports.append(
                {"X" + QByteArray::number(a),
                 {},
                 {},
                 {double(random() % 14000) / 100 - 60, double(random() % 36000) / 100 - 180},
                 qsizetype(random() % Packs)});
        return made;
    }();
    return map;
}

void frame(benchmark::State& state, const scan::InstallMap* map)
{
    QImage image(Frame, QImage::Format_ARGB32_Premultiplied);
    const map::MapView view{QRectF(-180, -90, 360, 180), Frame};
    (void)map::landOutlines(); // read once, before any timing
    for (auto _ : state) {
        QPainter painter(&image);
        map::drawMap(painter, view, {map, nullptr, std::nullopt});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_map_frame(benchmark::State& state)
{
    frame(state, &bigMap());
}

void BM_map_outline_frame(benchmark::State& state)
{
    frame(state, nullptr);
}

} // namespace

BENCHMARK(BM_map_frame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_map_outline_frame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);

void printMapFigures(const std::function<double(const char*)>& time,
                     const std::function<bool(const char*)>& ran)
{
    if (ran("BM_map_frame")) {
        std::printf("map_install: %d packs, %d tiles, %d airports, %dx%d\n", Packs, Tiles, Airports,
                    Frame.width(), Frame.height());
        std::printf("map_frame_ms: %.1f\n", time("BM_map_frame") * 1000);
        // What a tile of the map holds: itself and its packs' uses (a list's block header too).
        qint64 bytes = 0;
        for (const scan::MapTile& tile : bigMap().tiles)
            bytes +=
                qint64(sizeof(scan::MapTile) + 16 + tile.uses.capacity() * sizeof(scan::TileUse));
        std::printf("map_bytes_per_tile: %.0f (%zu per pack on it)\n",
                    double(bytes) / double(bigMap().tiles.size()), sizeof(scan::TileUse));
    }
    if (ran("BM_map_frame") && ran("BM_map_outline_frame"))
        std::printf("map_over_outline_frame: %.2f\n",
                    time("BM_map_frame") / time("BM_map_outline_frame"));
}

} // namespace kv::bench
