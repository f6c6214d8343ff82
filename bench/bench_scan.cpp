// "Proposer un modèle" and "Vérifier les bibliothèques" on a synthetic install: 500 packs, 5,000
// DSF files of 100 to 600 KB (about 1.75 GB), a fifth of them in 7-Zip archives, with DEFN tables
// of 50 to 3,000 names, a few airports and libraries.
#include "bench_scan.h"

#include "inputs.h"
#include "scan/formats/dsf.h"
#include "scan/install/dsfcache.h"
#include "scan/install/install.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/exporters.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "scan/proposal/proposal.h"
#include "scan/proposal/tilemap.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace kv::bench {
namespace {

constexpr int Packs = 500;
constexpr int DsfsPerPack = 10;

constexpr int LibraryPacks = 20; // one pack in 25 is a library of 200 objects
constexpr int ObjectsPerLibrary = 200;

// A DSF of `size` bytes whose geometry is half random, half repeated: about as compressible as
// real tiles. Its DEFN names 50 to 3,000 objects and polygons, most of the libraries' (some that
// nobody exports).
QByteArray dsf(bool overlay, qint64 size, std::mt19937& random)
{
    QByteArray geometry(std::max<qint64>(0, size - 128), Qt::Uninitialized);
    for (qsizetype i = 0; i < geometry.size(); ++i)
        geometry[i] = char(i % 2 == 0 ? random() : i % 251);
    test::DsfContent content{overlay, {u"terrain/a.ter"_s}, 0};
    const int names = 50 + int(random() % 2951);
    for (int n = 0; n < names; ++n) {
        const int library = int(random() % (LibraryPacks + 1));
        const int object = int(random() % ObjectsPerLibrary);
        (n % 4 == 0 ? content.polygons : content.objects)
            << u"lib%1/objects/thing_%2_%3.obj"_s.arg(library).arg(object).arg(n % 7);
    }
    return test::dsfBytes(content, geometry);
}

struct Install
{
    QTemporaryDir dir;
    QString ini;
    QStringList dsfs;
    QStringList sevenZip;
    qint64 bytes = 0;
};

// `Packs` packs of `DsfsPerPack` DSF files each, of `smallest` to `smallest + spread` bytes.
std::unique_ptr<Install> makeInstall(qint64 smallest, qint64 spread)
{
    auto made = std::make_unique<Install>();
    {
        Install& install = *made;
        std::mt19937 random(25);
        const QString custom = install.dir.filePath(u"Custom Scenery"_s);
        QString ini = u"I\n1000 version\nSCENERY\n\n"_s;
        for (int p = 0; p < Packs; ++p) {
            const QString name = u"Pack %1"_s.arg(p, 3, 10, QChar(u'0'));
            const QString nav = custom + u'/' + name + u"/Earth nav data/+40+000/"_s;
            QDir().mkpath(nav);
            const bool overlay = p % 3 == 0;
            for (int d = 0; d < DsfsPerPack; ++d) {
                const qint64 size = smallest + qint64(random() % spread);
                const QString path =
                    nav + u"+%1+%2.dsf"_s.arg(40 + d).arg(p % 180, 3, 10, QChar(u'0'));
                const QByteArray bytes = dsf(overlay, size, random);
                if ((p * DsfsPerPack + d) % 5 == 0) {
                    test::writeSevenZip(path, {{u"tile.dsf"_s, bytes}}, 1);
                    install.sevenZip << path;
                } else {
                    QFile file(path);
                    file.open(QIODevice::WriteOnly);
                    file.write(bytes);
                }
                install.dsfs << path;
                install.bytes += QFileInfo(path).size();
            }
            if (p % 25 == 0 && p / 25 < LibraryPacks) {
                QStringList exports;
                for (int o = 0; o < ObjectsPerLibrary; ++o)
                    for (int v = 0; v < 7; ++v)
                        exports << u"EXPORT lib%1/objects/thing_%2_%3.obj objects/t.obj"_s
                                       .arg(p / 25)
                                       .arg(o)
                                       .arg(v);
                QFile library(custom + u'/' + name + u"/library.txt"_s);
                library.open(QIODevice::WriteOnly);
                library.write(test::libraryTxt(exports));
            }
            if (p % 50 == 0) {
                QFile apt(custom + u'/' + name + u"/Earth nav data/apt.dat"_s);
                apt.open(QIODevice::WriteOnly);
                apt.write("I\n1200\n1 0 0 0 X" + QByteArray::number(p) + " x\n99\n");
            }
            ini += u"SCENERY_PACK Custom Scenery/%1/\n"_s.arg(name);
        }
        install.ini = ini;
        QFile file(custom + u"/scenery_packs.ini"_s);
        file.open(QIODevice::WriteOnly);
        file.write(ini.toUtf8());
    }
    return made;
}

const Install& install()
{
    static const std::unique_ptr<Install> made = makeInstall(100 * 1024, 500 * 1024);
    return *made;
}

// The same packs and files, 20 to 30 KB each.
const Install& smallInstall()
{
    static const std::unique_ptr<Install> made = makeInstall(20 * 1024, 10 * 1024);
    return *made;
}

// Peak memory of a command of the command line ("propose", "check") on an install, in KiB; in a
// data folder of its own, so with no cache.
double peakKiB(const QString& command, const Install& install)
{
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, data.path());
    return cliPeakKiB(
        {command, u"--ini"_s, install.dir.filePath(u"Custom Scenery/scenery_packs.ini"_s)},
        environment);
}

// What other tools do: every DSF read whole, the 7-Zip ones decompressed whole.
qint64 decodeWhole(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(QByteArrayView(scan::SevenZipSignature, 6)))
        return bytes.size();
    archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    archive_read_open_memory(reader, bytes.constData(), size_t(bytes.size()));
    archive_entry* entry = nullptr;
    qint64 decoded = 0;
    if (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        QByteArray whole(archive_entry_size(entry), Qt::Uninitialized);
        const la_ssize_t got = archive_read_data(reader, whole.data(), size_t(whole.size()));
        decoded = got > 0 ? got : 0;
    }
    archive_read_free(reader);
    return decoded;
}

std::optional<scan::Proposal> proposeOnce(scan::DsfCache& cache)
{
    const Install& i = install();
    scan::Install read = scan::listInstall(i.ini, i.dir.path());
    if (!scan::readPacks(read, {}, &cache))
        return std::nullopt;
    // The residue serves only the warning of disabled libraries.
    if (scan::hasDisabledLibrary(read))
        scan::keepSlot(read, cache, scan::residueKeeper());
    scan::Proposal proposal = scan::proposeFor(read, std::nullopt);
    proposal.warnings << scan::neededLibraryWarnings(read);
    return proposal;
}

void BM_propose_first_scan(benchmark::State& state)
{
    (void)install(); // made before the timing
    for (auto _ : state) {
        scan::DsfCache cache; // no file, empty: every DSF is read
        benchmark::DoNotOptimize(proposeOnce(cache));
    }
}

void BM_full_decode(benchmark::State& state)
{
    (void)install();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& path : install().dsfs)
            bytes += decodeWhole(path);
        benchmark::DoNotOptimize(bytes);
    }
}

// Opening the map from a warm cache: the same reading of the packs, then the index by tile.
void BM_mapopen_cached(benchmark::State& state)
{
    static scan::DsfCache cache;
    const Install& i = install();
    const auto open = [&] {
        scan::Install read = scan::listInstall(i.ini, i.dir.path());
        (void)scan::readPacks(read, {}, &cache);
        return scan::mapOf(read);
    };
    (void)open(); // fills it
    for (auto _ : state)
        benchmark::DoNotOptimize(open());
}

void BM_propose_cached(benchmark::State& state)
{
    static scan::DsfCache cache;
    (void)proposeOnce(cache); // fills it
    for (auto _ : state)
        benchmark::DoNotOptimize(proposeOnce(cache));
}

// The first scan of the proposal and of the check, each with an empty data folder (no cache); then
// the check again with the cache the first one left.
QString benchIni()
{
    return install().dir.filePath(u"Custom Scenery/scenery_packs.ini"_s);
}

void BM_propose_install_first_scan(benchmark::State& state)
{
    (void)install();
    for (auto _ : state) {
        QTemporaryDir data;
        const scan::InstallScan scanned =
            scan::scanInstall({benchIni(), data.path(), {}, {}, scan::residueKeeper()});
        benchmark::DoNotOptimize(scan::proposeFor(*scanned.install, std::nullopt));
    }
}

void BM_check_first_scan(benchmark::State& state)
{
    (void)install();
    for (auto _ : state) {
        QTemporaryDir data;
        const scan::InstallScan scanned =
            scan::scanInstall({benchIni(), data.path(), {}, {}, scan::residueKeeper()});
        benchmark::DoNotOptimize(scan::checkLibraries(*scanned.install, {}));
    }
}

// Again with the data folder the first check left: its cache answers for every DSF.
void BM_check_cached(benchmark::State& state)
{
    static QTemporaryDir data;
    (void)scan::scanInstall({benchIni(), data.path(), {}, {}, scan::residueKeeper()});
    for (auto _ : state) {
        const scan::InstallScan scanned =
            scan::scanInstall({benchIni(), data.path(), {}, {}, scan::residueKeeper()});
        benchmark::DoNotOptimize(scan::checkLibraries(*scanned.install, {}));
    }
}

void BM_walk(benchmark::State& state)
{
    (void)install();
    for (auto _ : state) {
        qint64 files = 0;
        QDirIterator it(install().dir.filePath(u"Custom Scenery"_s),
                        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files += it.fileInfo().isFile() ? 1 : 0;
        }
        benchmark::DoNotOptimize(files);
    }
}

} // namespace

BENCHMARK(BM_propose_first_scan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_full_decode)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_propose_cached)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_mapopen_cached)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_walk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_propose_install_first_scan)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_check_first_scan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_check_cached)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void printScanFigures(const std::function<double(const char*)>& time,
                      const std::function<bool(const char*)>& ran)
{
    const bool proposed = ran("BM_propose_first_scan");
    const bool checked = ran("BM_check_first_scan");
    if (proposed) {
        std::printf("propose_install: %d packs, %lld DSF (%lld in 7-Zip), %.2f GB on disk\n", Packs,
                    qint64(install().dsfs.size()), qint64(install().sevenZip.size()),
                    double(install().bytes) / 1e9);
    }
    if (proposed && ran("BM_full_decode")) {
        std::printf("propose_over_full_decode: %.3f\n",
                    time("BM_propose_first_scan") / time("BM_full_decode"));
    }
    if (ran("BM_propose_cached") && ran("BM_walk"))
        std::printf("propose_cached_over_walk: %.2f\n",
                    time("BM_propose_cached") / time("BM_walk"));
    if (ran("BM_mapopen_cached") && ran("BM_propose_cached"))
        std::printf("map_open_over_propose_cached: %.2f\n",
                    time("BM_mapopen_cached") / time("BM_propose_cached"));
    if (proposed) {
        qint64 most = 0;
        for (const QString& path : install().sevenZip)
            most = std::max(most, scan::readDsfHeader(path).decoded);
        std::printf("propose_7zip_bytes_decoded_max: %lld\n", most);
        const double large = peakKiB(u"propose"_s, install());
        const double small = peakKiB(u"propose"_s, smallInstall());
        std::printf(
            "propose_peak_rss_kib: %.0f with DSF of 20-30 KB, %.0f with DSF of 100-600 KB\n", small,
            large);
        std::printf("propose_peak_rss_large_over_small: %.2f\n", large / small);
    }
    if (checked && ran("BM_propose_install_first_scan")) {
        std::printf("check_over_propose_first_scan: %.2f\n",
                    time("BM_check_first_scan") / time("BM_propose_install_first_scan"));
    }
    if (ran("BM_check_cached") && ran("BM_walk"))
        std::printf("check_cached_over_walk: %.2f\n", time("BM_check_cached") / time("BM_walk"));
    if (!checked)
        return;
    // A 7-Zip DSF's definitions are decoded up to the end of DEFN and no further.
    qint64 over = 0;
    for (const QString& path : install().sevenZip) {
        const scan::DsfHeader d = scan::readDsfHeader(path);
        over = std::max(over, d.decoded - d.definitions.end);
    }
    std::printf("check_7zip_bytes_decoded_past_defn_max: %lld\n", over);
    const double checkLarge = peakKiB(u"check"_s, install());
    const double checkSmall = peakKiB(u"check"_s, smallInstall());
    std::printf("check_peak_rss_kib: %.0f with DSF of 20-30 KB, %.0f with DSF of 100-600 KB\n",
                checkSmall, checkLarge);
    std::printf("check_peak_rss_large_over_small: %.2f\n", checkLarge / checkSmall);
}

} // namespace kv::bench
