// The command line's check ("kestrolvandium-cli check") timed as a process, report included, on
// installs whose DSFs name, besides the libraries' paths, files of their own pack. Each ratio's two
// sides run in turn in every repetition, and a ratio is the median of the repetitions' ratios.
#include "bench_check.h"

#include "inputs.h"
#include "samples.h"
#include "scan/formats/dsf.h"
#include "spawn.h"
#include "support/packbuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv::bench {
namespace {

constexpr int DsfsPerPack = 10;
constexpr int LibraryPacks = 20; // one pack in 25 among the first 500 is a library
constexpr int ObjectsPerLibrary = 200;
constexpr int OwnPercent = 20; // of the names drawn; about 15 % once each table holds a name once

// The files a pack's DSFs may name of their own: objects, facades, terrain, and a folder of the
// pack's own that no library exports. Every tenth is not on disk, every 25th is there under
// another letter case.
constexpr int OwnObjects = 300;
constexpr int OwnFacades = 100;
constexpr int OwnTerrains = 50;
constexpr int OwnLocal = 50;
constexpr int OwnFiles = OwnObjects + OwnFacades + OwnTerrains + OwnLocal;

enum class Kind { Object, Polygon, Terrain };

constexpr char AssetBytes[] = "I\n800\nOBJ\n";

struct Own
{
    QString name; // as the DSF writes it
    Kind kind;
};

Own ownName(int k, const QString& tag)
{
    if (k < OwnObjects) {
        return {k < 200 ? u"objects/building_%1.obj"_s.arg(k)
                        : u"objects/trees/tree_%1.obj"_s.arg(k),
                Kind::Object};
    }
    k -= OwnObjects;
    if (k < OwnFacades)
        return {u"facades/wall_%1.fac"_s.arg(k), Kind::Polygon};
    k -= OwnFacades;
    if (k < OwnTerrains)
        return {u"terrain/field_%1.ter"_s.arg(k), Kind::Terrain};
    k -= OwnTerrains;
    return {u"%1_local/props/prop_%2.obj"_s.arg(tag).arg(k), Kind::Object};
}

bool ownOnDisk(int k)
{
    return k % 10 != 9;
}
bool ownInOtherCase(int k)
{
    return k % 25 == 7;
}

// The name with its last component's first letter in upper case.
QString otherCase(const QString& name)
{
    QString other = name;
    const qsizetype slash = other.lastIndexOf(u'/') + 1;
    other[slash] = other.at(slash).toUpper();
    return other;
}

struct Made
{
    QStringList dsfs;
    qint64 sevenZip = 0;
    qint64 bytes = 0;
    qint64 names = 0;
    qint64 own = 0;
};

// A pack of its own seed, so that the first 500 packs of the large install are the 500 of the
// small one.
Made makePack(int p, const QString& custom, const QString& assets)
{
    Made made;
    std::mt19937 random(1000 + unsigned(p));
    const QString name = u"Pack %1"_s.arg(p, 4, 10, QChar(u'0'));
    const QString root = custom + u'/' + name;
    const QString tag = u"p%1"_s.arg(p, 4, 10, QChar(u'0'));
    const QString asset = assets + u'/' + tag;
    {
        QFile file(asset);
        file.open(QIODevice::WriteOnly);
        file.write(AssetBytes);
    }
    QList<Own> pool;
    for (int k = 0; k < OwnFiles; ++k) {
        pool << ownName(k, tag);
        if (!ownOnDisk(k))
            continue;
        const QString path =
            root + u'/' + (ownInOtherCase(k) ? otherCase(pool.last().name) : pool.last().name);
        QDir().mkpath(QFileInfo(path).path());
        // Hard links to one file of the pack's (a file holds 65,000 links at most): as many
        // entries as a real pack, at the disk cost of one.
        if (::link(QFile::encodeName(asset).constData(), QFile::encodeName(path).constData())
            != 0) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(AssetBytes);
        }
    }
    const QString nav = root + u"/Earth nav data/+40+000/"_s;
    QDir().mkpath(nav);
    const bool overlay = p % 3 == 0;
    for (int d = 0; d < DsfsPerPack; ++d) {
        test::DsfContent content{overlay, {}, 0};
        QSet<QString> seen;
        const int count = 50 + int(random() % 2951);
        for (int n = 0; n < count; ++n) {
            QString text;
            Kind kind = n % 4 == 0 ? Kind::Polygon : Kind::Object;
            const bool own = int(random() % 100) < OwnPercent;
            if (own) {
                const Own& o = pool.at(qsizetype(random() % OwnFiles));
                text = o.name;
                kind = o.kind;
            } else {
                // lib20 is nobody's: names of a library that is not installed.
                text = u"lib%1/objects/thing_%2_%3.obj"_s.arg(random() % (LibraryPacks + 1))
                           .arg(random() % ObjectsPerLibrary)
                           .arg(n % 7);
            }
            if (seen.contains(text))
                continue; // a table holds each name once
            seen.insert(text);
            ++made.names;
            made.own += own ? 1 : 0;
            (kind == Kind::Terrain  ? content.terrains
             : kind == Kind::Object ? content.objects
                                    : content.polygons)
                << text;
        }
        QByteArray geometry(8 * 1024 + qsizetype(random() % (16 * 1024)), Qt::Uninitialized);
        for (qsizetype i = 0; i < geometry.size(); ++i)
            geometry[i] = char(i % 2 == 0 ? random() : i % 251);
        const QByteArray bytes = test::dsfBytes(content, geometry);
        const QString path = nav + u"+%1+%2.dsf"_s.arg(40 + d).arg(p % 180, 3, 10, QChar(u'0'));
        if ((p * DsfsPerPack + d) % 5 == 0) {
            test::writeSevenZip(path, {{u"tile.dsf"_s, bytes}}, 1);
            ++made.sevenZip;
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        made.dsfs << path;
        made.bytes += QFileInfo(path).size();
    }
    if (p % 25 == 0 && p / 25 < LibraryPacks) {
        QStringList exports;
        for (int o = 0; o < ObjectsPerLibrary; ++o)
            for (int v = 0; v < 7; ++v)
                exports << u"EXPORT lib%1/objects/thing_%2_%3.obj objects/t.obj"_s.arg(p / 25)
                               .arg(o)
                               .arg(v);
        QFile library(root + u"/library.txt"_s);
        library.open(QIODevice::WriteOnly);
        library.write(test::libraryTxt(exports));
    }
    if (p % 50 == 0) {
        QFile apt(root + u"/Earth nav data/apt.dat"_s);
        apt.open(QIODevice::WriteOnly);
        apt.write("I\n1200\n1 0 0 0 X" + QByteArray::number(p) + " x\n99\n");
    }
    return made;
}

struct CheckInstall
{
    QTemporaryDir dir;
    int packs = 0;
    QString custom;
    QString ini;
    QStringList lines; // the ini's pack lines, all enabled
    Made made;

    void writeIni(int disabled = -1) const
    {
        QStringList text = lines;
        if (disabled >= 0)
            text[disabled].replace(u"SCENERY_PACK "_s, u"SCENERY_PACK_DISABLED "_s);
        QFile file(ini);
        file.open(QIODevice::WriteOnly);
        file.write((u"I\n1000 version\nSCENERY\n\n"_s + text.join(u'\n') + u'\n').toUtf8());
        // Saved a few seconds before the check, as a pilot's toggle is: a file written a moment
        // ago is read only once it has settled, which is not the check's own cost.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                         QFileDevice::FileModificationTime);
    }
};

// Written on every core before any timing.
std::unique_ptr<CheckInstall> makeCheckInstall(int packs)
{
    auto install = std::make_unique<CheckInstall>();
    install->packs = packs;
    install->custom = install->dir.filePath(u"Custom Scenery"_s);
    install->ini = install->custom + u"/scenery_packs.ini"_s;
    QDir().mkpath(install->custom);
    const QString assets = install->dir.filePath(u"assets"_s);
    QDir().mkpath(assets);
    std::vector<Made> made(static_cast<size_t>(packs));
    std::atomic<int> next = 0;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
        workers.emplace_back([&] {
            for (int p = next++; p < packs; p = next++)
                made[size_t(p)] = makePack(p, install->custom, assets);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (int p = 0; p < packs; ++p) {
        const Made& m = made[size_t(p)];
        install->made.dsfs << m.dsfs;
        install->made.sevenZip += m.sevenZip;
        install->made.bytes += m.bytes;
        install->made.names += m.names;
        install->made.own += m.own;
        install->lines << u"SCENERY_PACK Custom Scenery/Pack %1/"_s.arg(p, 4, 10, QChar(u'0'));
    }
    install->writeIni();
    return install;
}

const CheckInstall& install500()
{
    static const std::unique_ptr<CheckInstall> made = makeCheckInstall(500);
    return *made;
}
const CheckInstall& install2000()
{
    static const std::unique_ptr<CheckInstall> made = makeCheckInstall(2000);
    return *made;
}

using bench::Outcome;

// Why a run failed, for the benchmark's error.
std::string failure(const char* what, const Outcome& outcome)
{
    return std::string(what) + ' ' + bench::howItEnded(outcome);
}

// The first failed run of an iteration, or "" when all succeeded.
std::string firstFailure(std::initializer_list<std::pair<const char*, const Outcome*>> runs)
{
    for (const auto& [what, outcome] : runs) {
        if (!outcome->ok)
            return failure(what, *outcome);
    }
    return {};
}

// Runs `args` with `data` as its data folder when given, its standard output drained through a
// pipe (counted) or sent to /dev/null. The check exits with 1 when it finds something missing, as
// here.
Outcome spawn(const QStringList& args, const QString& data, bool drain)
{
    bench::Spawn run{args, {}, drain, {}, 1};
    if (!data.isEmpty()) {
        // The older data root too, so that nothing is brought over from the user's.
        run.environment = {{"XDG_DATA_HOME", QFile::encodeName(data)},
                           {"XDG_CONFIG_HOME", QFile::encodeName(data)}};
    }
    return bench::spawn(run);
}

Outcome check(const CheckInstall& install, const QString& data, bool json)
{
    QStringList args{cliPath(), u"check"_s, u"--ini"_s, install.ini};
    if (json)
        args << u"--json"_s;
    return spawn(args, data, true);
}

// The same through kv-peakrss, whose last line is the check's peak memory in KiB.
Outcome checkPeak(const CheckInstall& install, const QString& data, bool json, double* kib)
{
    QStringList args{QString::fromUtf8(KV_PEAKRSS_PATH), cliPath(), u"check"_s, u"--ini"_s,
                     install.ini};
    if (json)
        args << u"--json"_s;
    Outcome outcome = spawn(args, data, true);
    const QList<QByteArray> lines = outcome.tail.trimmed().split('\n');
    bool number = false;
    *kib = lines.constLast().toDouble(&number);
    outcome.ok = outcome.ok && number;
    return outcome;
}

Outcome find(const CheckInstall& install)
{
    return spawn({u"find"_s, install.custom}, {}, false);
}

bench::Samples& samples()
{
    static bench::Samples all;
    return all;
}

constexpr quint32 atomId(const char (&id)[5])
{
    return quint32(quint8(id[0])) << 24 | quint32(quint8(id[1])) << 16 | quint32(quint8(id[2])) << 8
           | quint32(quint8(id[3]));
}

quint32 le32(const char* p)
{
    quint32 value = 0;
    std::memcpy(&value, p, 4);
    return qFromLittleEndian(value);
}

// Where DEFN ends in a DSF's first `bytes`: walks the top-level atoms after the 12-byte header by
// their 8-byte headers. 0 while more bytes are needed, -1 when there is no DEFN to reach.
qint64 defnEnd(const QByteArray& bytes)
{
    if (bytes.size() < 12)
        return 0;
    for (qint64 at = 12;;) {
        if (at + 8 > bytes.size())
            return 0;
        const quint32 id = le32(bytes.constData() + at);
        const quint32 size = le32(bytes.constData() + at + 4);
        if (size < 8)
            return -1;
        if (id == atomId("DEFN"))
            return at + size;
        at += size;
    }
}

// The least a check must read of one DSF: a raw one read by its atoms' headers, the atoms before
// DEFN skipped and DEFN read whole; a 7-Zip one decoded with libarchive, in 64 KiB steps, until
// DEFN's end is decoded. Returns the bytes read or decoded.
qint64 readToDefnEnd(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char head[12];
    qint64 total = pread(fd, head, sizeof head, 0);
    if (total == 12 && std::memcmp(head, scan::SevenZipSignature, 6) != 0) {
        for (qint64 at = 12;;) {
            char atom[8];
            if (pread(fd, atom, 8, at) != 8)
                break;
            total += 8;
            const quint32 size = le32(atom + 4);
            if (size < 8)
                break;
            if (le32(atom) == atomId("DEFN")) {
                std::vector<char> table(size - 8);
                total += pread(fd, table.data(), table.size(), at + 8);
                break;
            }
            at += size;
        }
        close(fd);
        return total;
    }
    close(fd);
    archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    archive_entry* entry = nullptr;
    QByteArray decoded;
    if (archive_read_open_filename(reader, name.constData(), 1 << 16) == ARCHIVE_OK
        && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        constexpr qsizetype Step = 1 << 16;
        for (;;) {
            const qint64 end = defnEnd(decoded);
            if (end < 0 || (end > 0 && decoded.size() >= end))
                break;
            const qsizetype had = decoded.size();
            decoded.resize(had + Step);
            const la_ssize_t got = archive_read_data(reader, decoded.data() + had, size_t(Step));
            decoded.resize(had + std::max<la_ssize_t>(got, 0));
            if (got <= 0)
                break;
        }
    }
    archive_read_free(reader);
    return decoded.size();
}

// Every DSF of the install, on every core as the check reads its packs.
qint64 readAllToDefnEnd(const CheckInstall& install)
{
    const QStringList& dsfs = install.made.dsfs;
    std::atomic<qsizetype> next = 0;
    std::atomic<qint64> total = 0;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
        workers.emplace_back([&] {
            for (qsizetype i = next++; i < dsfs.size(); i = next++)
                total += readToDefnEnd(dsfs.at(i));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return total;
}

// A data folder that one check filled: the cache then answers for every DSF.
QString warmData(QTemporaryDir& data, const CheckInstall& install)
{
    (void)check(install, data.path(), false);
    return data.path();
}

void BM_check_cli_cached_vs_find(benchmark::State& state)
{
    const CheckInstall& install = install500();
    static QTemporaryDir dir;
    static const QString data = warmData(dir, install);
    for (auto _ : state) {
        const Outcome text = check(install, data, false);
        const Outcome listed = find(install);
        const Outcome json = check(install, data, true);
        if (const std::string failed =
                firstFailure({{"check", &text}, {"find", &listed}, {"check --json", &json}});
            !failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
        samples().record({{"cached", text.seconds},
                          {"cached_find", listed.seconds},
                          {"cached_json", json.seconds},
                          {"text_bytes", double(text.bytes)},
                          {"json_bytes", double(json.bytes)}});
        state.SetIterationTime(text.seconds);
    }
}

void BM_check_cli_toggle_vs_find(benchmark::State& state)
{
    const CheckInstall& install = install500();
    static QTemporaryDir dir;
    static const QString data = warmData(dir, install);
    static int turn = 0;
    for (auto _ : state) {
        // Another pack off each time (never a library): each check sees the file changed.
        int pack = 0;
        do
            pack = (37 + 101 * turn++) % install.packs;
        while (pack % 25 == 0);
        install.writeIni(pack);
        const Outcome toggled = check(install, data, false);
        const Outcome listed = find(install);
        if (const std::string failed = firstFailure({{"check", &toggled}, {"find", &listed}});
            !failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
        samples().record({{"toggle", toggled.seconds}, {"toggle_find", listed.seconds}});
        state.SetIterationTime(toggled.seconds);
    }
    install.writeIni();
}

void BM_check_cli_first_vs_defn_read(benchmark::State& state)
{
    const CheckInstall& install = install500();
    for (auto _ : state) {
        const QTemporaryDir data; // empty: no cache
        const Outcome first = check(install, data.path(), false);
        const auto start = std::chrono::steady_clock::now();
        const qint64 read = readAllToDefnEnd(install);
        const double floor =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!first.ok) {
            state.SkipWithError(failure("check", first).c_str());
            break;
        }
        samples().record(
            {{"first", first.seconds}, {"defn_read", floor}, {"defn_bytes", double(read)}});
        state.SetIterationTime(first.seconds);
    }
}

// With the cache warm, so that the report, not the reading, makes the difference.
void BM_check_cli_json_rss(benchmark::State& state)
{
    const CheckInstall& install = install500();
    static QTemporaryDir dir;
    static const QString data = warmData(dir, install);
    for (auto _ : state) {
        double jsonKiB = 0;
        double textKiB = 0;
        const Outcome json = checkPeak(install, data, true, &jsonKiB);
        const Outcome text = checkPeak(install, data, false, &textKiB);
        if (const std::string failed = firstFailure({{"check --json", &json}, {"check", &text}});
            !failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
        samples().record({{"json_kib", jsonKiB}, {"text_kib", textKiB}});
        state.SetIterationTime(json.seconds);
    }
}

// First checks (empty data folders) of 500 and 2,000 packs, the 500 the first of the 2,000.
void BM_check_cli_growth_500_2000(benchmark::State& state)
{
    const CheckInstall& small = install500();
    const CheckInstall& large = install2000();
    for (auto _ : state) {
        double smallKiB = 0;
        double largeKiB = 0;
        Outcome s;
        Outcome l;
        {
            const QTemporaryDir data;
            s = checkPeak(small, data.path(), false, &smallKiB);
        }
        {
            const QTemporaryDir data;
            l = checkPeak(large, data.path(), false, &largeKiB);
        }
        if (const std::string failed =
                firstFailure({{"check of 500 packs", &s}, {"check of 2,000 packs", &l}});
            !failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
        samples().record({{"growth_500_s", s.seconds},
                          {"growth_2000_s", l.seconds},
                          {"growth_500_kib", smallKiB},
                          {"growth_2000_kib", largeKiB}});
        state.SetIterationTime(s.seconds + l.seconds);
    }
}

void describe(const char* label, const CheckInstall& install)
{
    std::printf("%s: %d packs, %lld DSF (%lld in 7-Zip), %.2f GB on disk, %lld names, %.1f %% "
                "of the pack's own\n",
                label, install.packs, qint64(install.made.dsfs.size()), install.made.sevenZip,
                double(install.made.bytes) / 1e9, install.made.names,
                100.0 * double(install.made.own) / double(std::max<qint64>(1, install.made.names)));
}

} // namespace

BENCHMARK(BM_check_cli_cached_vs_find)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_check_cli_toggle_vs_find)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_check_cli_first_vs_defn_read)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_check_cli_json_rss)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_check_cli_growth_500_2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void printCheckFigures()
{
    if (samples().measured("cached") || samples().measured("toggle") || samples().measured("first")
        || samples().measured("json_kib"))
        describe("check_cli_install", install500());
    if (samples().measured("cached")) {
        std::printf("check_cached_over_find: %.2f\n", samples().ratio("cached", "cached_find"));
        std::printf("check_cached_seconds: %.4f\n", samples().median("cached"));
        std::printf("check_cached_json_seconds: %.4f\n", samples().median("cached_json"));
        std::printf("check_cached_find_seconds: %.4f\n", samples().median("cached_find"));
        std::printf("check_report_bytes: %.0f text, %.0f JSON\n", samples().median("text_bytes"),
                    samples().median("json_bytes"));
    }
    if (samples().measured("toggle")) {
        std::printf("check_toggle_over_find: %.2f\n", samples().ratio("toggle", "toggle_find"));
        std::printf("check_toggle_seconds: %.4f\n", samples().median("toggle"));
        std::printf("check_toggle_find_seconds: %.4f\n", samples().median("toggle_find"));
    }
    if (samples().measured("first")) {
        std::printf("check_first_over_defn_read: %.2f\n", samples().ratio("first", "defn_read"));
        std::printf("check_first_seconds: %.3f\n", samples().median("first"));
        std::printf("check_defn_read_seconds: %.3f (%.0f MB read or decoded)\n",
                    samples().median("defn_read"), samples().median("defn_bytes") / 1e6);
    }
    if (samples().measured("json_kib")) {
        std::printf("check_json_rss_over_text: %.2f\n", samples().ratio("json_kib", "text_kib"));
        std::printf("check_json_peak_kib: %.0f (warm cache)\n", samples().median("json_kib"));
        std::printf("check_text_peak_kib: %.0f (warm cache)\n", samples().median("text_kib"));
    }
    if (samples().measured("growth_500_s")) {
        describe("check_growth_install", install2000());
        std::printf("check_growth_500_to_2000_time: %.2f\n",
                    samples().ratio("growth_2000_s", "growth_500_s"));
        std::printf("check_growth_500_to_2000_rss: %.2f\n",
                    samples().ratio("growth_2000_kib", "growth_500_kib"));
        std::printf("check_growth_seconds: %.3f with 500 packs, %.3f with 2,000\n",
                    samples().median("growth_500_s"), samples().median("growth_2000_s"));
        std::printf("check_growth_peak_kib: %.0f with 500 packs, %.0f with 2,000\n",
                    samples().median("growth_500_kib"), samples().median("growth_2000_kib"));
    }
}

} // namespace kv::bench
