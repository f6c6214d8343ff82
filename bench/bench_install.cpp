// "kestrolvandium-cli install" timed as a process on one generated ortho pack, a zip of about 2 GB
// and 20,000 members, against bsdtar unpacking the same archive to the same disk. Each ratio's two
// sides run in turn in every repetition, each into a fresh Custom Scenery, and a ratio is the
// median of the repetitions' ratios. The page cache cannot be dropped without root: each benchmark
// runs both sides once unmeasured first, so that both then read an archive already in memory.
#include "bench_install.h"

#include "inputs.h"
#include "samples.h"
#include "spawn.h"
#include "support/packbuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace kv::bench {
namespace {

constexpr qint64 LargeBytes = 2'000'000'000;
constexpr qint64 SmallBytes = 500'000'000;
// Both archives, one unpacked copy at a time, and room for the install's own margin.
constexpr qint64 NeededFree = 8'000'000'000;

// Shaped like an Ortho4XP tile: a few DSFs, thousands of terrain files, textures for the bulk.
constexpr char PackName[] = "zOrtho4XP_+47+011";
constexpr const char* Folders[] = {"", "Earth nav data/", "Earth nav data/+40+010/", "terrain/",
                                   "textures/"};
constexpr int Members = 20'000;
constexpr int Dsfs = 4;
constexpr int Terrains = 12'000;
constexpr int Textures = Members - int(std::size(Folders)) - Dsfs - Terrains;
constexpr qsizetype DsfGeometry = 3 * 1024 * 1024;

// Incompressible bytes, quickly (xoshiro256**): random textures do not shrink in a zip, as real
// DDS hardly do.
class Noise
{
public:
    explicit Noise(quint64 seed)
    {
        for (quint64& s : state) {
            seed += 0x9E3779B97F4A7C15ULL;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            s = z ^ (z >> 31);
        }
    }
    quint64 next()
    {
        const quint64 result = rotl(state[1] * 5, 7) * 9;
        const quint64 t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotl(state[3], 45);
        return result;
    }
    void fill(char* data, size_t size)
    {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            const quint64 value = next();
            std::memcpy(data + i, &value, 8);
        }
        if (i < size) {
            const quint64 value = next();
            std::memcpy(data + i, &value, size - i);
        }
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    quint64 state[4] = {};
};

// A zip written member by member, the large ones in chunks so that no member is held whole.
class ZipWriter
{
public:
    explicit ZipWriter(const QString& path)
    {
        // Stored: random textures would not shrink, deflating them would only time the writer.
        ok = archive_write_set_format_zip(writer) == ARCHIVE_OK
             && archive_write_set_options(writer, "zip:compression=store") == ARCHIVE_OK
             && archive_write_open_filename(writer, QFile::encodeName(path).constData())
                    == ARCHIVE_OK;
    }
    ~ZipWriter() { archive_write_free(writer); }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void folder(const QByteArray& name) { header(name, AE_IFDIR, 0); }
    void file(const QByteArray& name, const QByteArray& bytes)
    {
        if (header(name, AE_IFREG, bytes.size()))
            write(bytes.constData(), size_t(bytes.size()));
    }
    // `size` bytes of noise starting with `head`.
    void noise(const QByteArray& name, qint64 size, const QByteArray& head, Noise& random)
    {
        if (!header(name, AE_IFREG, size))
            return;
        for (qint64 done = 0; ok && done < size;) {
            const size_t step = size_t(std::min<qint64>(qint64(chunk.size()), size - done));
            random.fill(chunk.data(), step);
            if (done == 0)
                std::memcpy(chunk.data(), head.constData(), std::min(step, size_t(head.size())));
            write(chunk.data(), step);
            done += qint64(step);
        }
    }
    bool close()
    {
        ok = archive_write_close(writer) == ARCHIVE_OK && ok;
        return ok;
    }
    QString error() const { return QString::fromLocal8Bit(archive_error_string(writer)); }

private:
    bool header(const QByteArray& name, unsigned type, qint64 size)
    {
        if (!ok)
            return false;
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, name.constData());
        archive_entry_set_filetype(entry, type);
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        archive_entry_set_size(entry, size);
        archive_entry_set_mtime(entry, 1'700'000'000, 0);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        archive_entry_free(entry);
        return ok;
    }
    void write(const char* data, size_t size)
    {
        ok = ok && archive_write_data(writer, data, size) == la_ssize_t(size);
    }

    archive* writer = archive_write_new();
    bool ok = false;
    std::vector<char> chunk = std::vector<char>(size_t(1) << 20);
};

QByteArray textureName(int t)
{
    return QByteArray::number(88'000 + 16 * (t / 100)) + '_'
           + QByteArray::number(68'000 + 16 * (t % 100)) + "_BI17";
}

// One terrain per texture, and a sea variant for the first ones, as Ortho4XP writes them.
QByteArray terrainName(int i)
{
    return textureName(i % Textures) + (i < Textures ? "" : "_sea") + ".ter";
}

QByteArray terrainText(int i)
{
    return "A\n800\nTERRAIN\n\nLOAD_CENTER 47.50000 11.50000 2000 4096\nBASE_TEX_NOWRAP "
           "../textures/"
           + textureName(i % Textures) + ".dds\nNO_ALPHA\n";
}

struct Archive
{
    QString path;
    qint64 fileSize = 0; // the archive's own
    qint64 bytes = 0;    // of its files, unpacked
    int files = 0;
    int members = 0;
    double seconds = 0; // to write it
    QString error;
};

// The pack's files total `total` bytes, the textures taking what the DSFs and terrains leave.
Archive writeOrtho(const QString& path, qint64 total, quint64 seed)
{
    Archive made;
    made.path = path;
    const auto start = std::chrono::steady_clock::now();
    Noise random(seed);
    ZipWriter zip(path);
    const QByteArray root = QByteArray(PackName) + '/';
    for (const char* folder : Folders) {
        zip.folder(root + folder);
        ++made.members;
    }
    // Each DSF's definitions name its share of the pack's terrains; its geometry is noise.
    for (int d = 0; d < Dsfs; ++d) {
        test::DsfContent content;
        for (int t = d; t < Terrains; t += Dsfs)
            content.terrains << u"terrain/"_s + QString::fromLatin1(terrainName(t));
        QByteArray geometry(DsfGeometry, Qt::Uninitialized);
        random.fill(geometry.data(), size_t(geometry.size()));
        const QByteArray bytes = test::dsfBytes(content, geometry);
        zip.file(root + "Earth nav data/+40+010/"
                     + QString::asprintf("%+03d%+04d.dsf", 47 + d / 2, 11 + d % 2).toLatin1(),
                 bytes);
        made.bytes += bytes.size();
    }
    for (int t = 0; t < Terrains; ++t) {
        const QByteArray text = terrainText(t);
        zip.file(root + "terrain/" + terrainName(t), text);
        made.bytes += text.size();
    }
    // Sizes from half to one and a half of the mean, in pairs that add up to twice the mean.
    const qint64 mean = std::max<qint64>(256, (total - made.bytes) / Textures);
    const qint64 rest = std::max<qint64>(0, total - made.bytes - mean * Textures);
    QByteArray dds = "DDS " + test::le32(124);
    qint64 swing = 0;
    for (int t = 0; t < Textures; ++t) {
        if (t % 2 == 0)
            swing = qint64(random.next() % quint64(mean)) - mean / 2;
        const qint64 size = mean + (t % 2 == 0 ? swing : -swing) + (t == Textures - 1 ? rest : 0);
        zip.noise(root + "textures/" + textureName(t) + ".dds", size, dds, random);
        made.bytes += size;
    }
    made.files = Dsfs + Terrains + Textures;
    made.members += made.files;
    if (!zip.close()) {
        made.error = u"writing %1 failed: %2"_s.arg(path, zip.error());
        QFile::remove(path);
    }
    made.fileSize = QFileInfo(path).size();
    made.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return made;
}

constexpr char OwnerFile[] = "/owner.pid";

// What a run that was killed left (its owner gone), gigabytes that nothing else would remove.
void removeAbandoned(const QString& base)
{
    const QStringList names =
        QDir(base).entryList({u"kv-bench-install-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString folder = base + u'/' + name;
        QFile owner(folder + QLatin1StringView(OwnerFile));
        if (!owner.open(QIODevice::ReadOnly))
            continue;
        const pid_t pid = pid_t(owner.readAll().trimmed().toLongLong());
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            QDir(folder).removeRecursively();
    }
}

// The temporary folder of the run, on the first disk with room enough.
std::unique_ptr<QTemporaryDir> roomyFolder(QString* error)
{
    QStringList seen;
    for (const QString& base : {QDir::tempPath(), QString::fromUtf8(KV_BENCH_BUILD_DIR)}) {
        removeAbandoned(base);
        const qint64 free = QStorageInfo(base).bytesAvailable();
        if (free >= NeededFree) {
            auto dir = std::make_unique<QTemporaryDir>(base + u"/kv-bench-install-XXXXXX"_s);
            QFile owner(dir->path() + QLatin1StringView(OwnerFile));
            if (dir->isValid() && owner.open(QIODevice::WriteOnly)
                && owner.write(QByteArray::number(qint64(getpid()))) > 0)
                return dir;
        }
        seen << u"%1 GB free in %2"_s.arg(double(free) / 1e9, 0, 'f', 1).arg(base);
    }
    *error = u"needs %1 GB free, %2"_s.arg(NeededFree / 1'000'000'000).arg(seen.join(u", "_s));
    return nullptr;
}

struct Setup
{
    std::unique_ptr<QTemporaryDir> root;
    QString error; // why nothing can be measured
    Archive large;
    Archive small;
    int runs = 0;
};

std::unique_ptr<Setup>& setupSlot()
{
    static std::unique_ptr<Setup> setup;
    return setup;
}

// The folder and the 2 GB archive, made on first use.
Setup& setup()
{
    std::unique_ptr<Setup>& s = setupSlot();
    if (!s) {
        s = std::make_unique<Setup>();
        s->root = roomyFolder(&s->error);
        if (s->root) {
            s->large = writeOrtho(s->root->filePath(u"ortho-2g.zip"_s), LargeBytes, 1);
            s->error = s->large.error;
        }
    }
    return *s;
}

// The 0.5 GB one, of the same members, only for the memory figure.
const Archive& smallArchive(Setup& s)
{
    if (s.small.path.isEmpty())
        s.small = writeOrtho(s.root->filePath(u"ortho-500m.zip"_s), SmallBytes, 2);
    return s.small;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
           && file.write(bytes) == bytes.size();
}

// A fresh X-Plane folder with a few small packs and their scenery_packs.ini, and a home of its own
// for the command's data folders; removed, with whatever was unpacked in it, with the object.
class XPlane
{
public:
    explicit XPlane(Setup& s)
        : root(s.root->filePath(u"run-%1"_s.arg(s.runs++))),
          custom(root + u"/X-Plane 12/Custom Scenery"_s), ini(custom + u"/scenery_packs.ini"_s),
          home(root + u"/home"_s)
    {
        test::DsfContent ortho{false, {u"terrain/a.ter"_s}, 4096};
        const std::pair<QString, QByteArray> files[] = {
            {u"LOWI Innsbruck Airport/Earth nav data/apt.dat"_s,
             test::aptDat({{"LOWI", {47.260278, 11.343889}}})},
            {u"Alpine Library/library.txt"_s,
             test::libraryTxt({u"EXPORT alpine/objects/hut.obj objects/hut.obj"_s})},
            {u"Alpine Library/objects/hut.obj"_s, "I\n800\nOBJ\n"},
            {u"zOrtho4XP_+46+011/Earth nav data/+40+010/+46+011.dsf"_s, test::dsfBytes(ortho)},
            {u"zOrtho4XP_+46+011/terrain/a.ter"_s, terrainText(0)},
        };
        for (const auto& [relative, bytes] : files)
            ok = writeFile(custom + u'/' + relative, bytes) && ok;
        iniBytes = "I\n1000 Version\nSCENERY\n\n"
                   "SCENERY_PACK Custom Scenery/LOWI Innsbruck Airport/\n"
                   "SCENERY_PACK *GLOBAL_AIRPORTS*\n"
                   "SCENERY_PACK Custom Scenery/Alpine Library/\n"
                   "SCENERY_PACK Custom Scenery/zOrtho4XP_+46+011/\n";
        ok = writeFile(ini, iniBytes) && ok;
        // A file written a moment ago is read again after a pause, in case its writer is not
        // done; a pilot's file is older than that.
        if (QFile file(ini); file.open(QIODevice::ReadWrite))
            ok = file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime)
                 && ok;
        for (const QString& folder : {u"/.local/share"_s, u"/.config"_s, u"/.cache"_s})
            ok = QDir().mkpath(home + folder) && ok;
        packs = folders();
    }
    ~XPlane() { QDir(root).removeRecursively(); }
    XPlane(const XPlane&) = delete;
    XPlane& operator=(const XPlane&) = delete;

    QStringList folders() const
    {
        return QDir(custom).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList added() const
    {
        QStringList found;
        for (const QString& name : folders())
            if (!packs.contains(name))
                found << name;
        return found;
    }
    QByteArray currentIni() const
    {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QString root;
    const QString custom;
    const QString ini;
    const QString home;
    QByteArray iniBytes;
    QStringList packs; // Custom Scenery's folders before anything ran
    bool ok = true;
};

using bench::Outcome;

// Runs `args` with the X-Plane folder's home as HOME and XDG folders, so that the user's own data
// folder is never touched, its standard output drained through a pipe, its errors to a file of the
// run's. Exits up to `worstExit` succeed.
Outcome spawn(const QStringList& args, const XPlane& xp, int worstExit)
{
    const QByteArray home = QFile::encodeName(xp.home);
    return bench::spawn({args,
                         {{"HOME", home},
                          {"XDG_DATA_HOME", home + "/.local/share"},
                          {"XDG_CONFIG_HOME", home + "/.config"},
                          {"XDG_CACHE_HOME", home + "/.cache"}},
                         true,
                         xp.root + u"/stderr.txt"_s,
                         worstExit});
}

QString failure(const QString& what, const Outcome& outcome, const XPlane& xp)
{
    QString text = what + u' ' + QString::fromStdString(bench::howItEnded(outcome));
    QFile errors(xp.root + u"/stderr.txt"_s);
    QByteArray said = errors.open(QIODevice::ReadOnly) ? errors.readAll().trimmed() : QByteArray();
    if (said.isEmpty())
        said = outcome.tail.trimmed();
    if (!said.isEmpty())
        text += u": "_s + QString::fromUtf8(said.left(said.indexOf('\n'))).left(200);
    return text;
}

struct Tree
{
    qint64 files = 0;
    qint64 bytes = 0;
};

Tree countTree(const QString& path)
{
    Tree tree;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++tree.files;
        tree.bytes += it.fileInfo().size();
    }
    return tree;
}

QString checkTree(const QString& what, const QString& path, const Archive& archive)
{
    const Tree tree = countTree(path);
    if (tree.files == archive.files && tree.bytes == archive.bytes)
        return {};
    return u"%1 wrote %2 files of %3 bytes, not %4 of %5"_s.arg(what)
        .arg(tree.files)
        .arg(tree.bytes)
        .arg(archive.files)
        .arg(archive.bytes);
}

enum class Side { Plan, Install, Bsdtar };

QString bsdtarPath()
{
    return QStandardPaths::findExecutable(u"bsdtar"_s);
}

// Ensures nothing another run left waiting to be written is flushed while this one is timed.
void settleDisk(const QString& path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

// One side into a fresh X-Plane folder, what it wrote checked and removed. `problem` tells why the
// run does not count; `kib`, when given, receives the install's peak memory.
Outcome runSide(Setup& s, Side side, const Archive& archive, QString* problem,
                double* kib = nullptr)
{
    const XPlane xp(s);
    if (!xp.ok) {
        *problem = u"could not write the X-Plane folder in "_s + xp.root;
        return {};
    }
    QStringList args;
    QString what;
    if (side == Side::Bsdtar) {
        args = {bsdtarPath(), u"-xf"_s, archive.path, u"-C"_s, xp.custom};
        what = u"bsdtar -xf"_s;
    } else {
        if (kib)
            args << QString::fromUtf8(KV_PEAKRSS_PATH);
        args << cliPath() << u"install"_s << u"--ini"_s << xp.ini;
        if (side == Side::Plan)
            args << u"--dry-run"_s;
        args << archive.path;
        what = side == Side::Plan ? u"install --dry-run"_s : u"install"_s;
    }
    settleDisk(xp.root);
    // The install exits with 1 when it installed with findings.
    Outcome outcome = spawn(args, xp, side == Side::Bsdtar ? 0 : 1);
    if (outcome.ok && kib) {
        bool number = false;
        *kib = outcome.tail.trimmed().split('\n').constLast().toDouble(&number);
        outcome.ok = number;
    }
    if (!outcome.ok) {
        *problem = failure(what, outcome, xp);
        return outcome;
    }
    const QStringList added = xp.added();
    if (side == Side::Plan) {
        if (!outcome.head.contains(PackName))
            *problem =
                what + u" did not name "_s + QString::fromLatin1(PackName) + u" in its plan"_s;
        else if (!added.isEmpty())
            *problem = what + u" wrote "_s + added.join(u", "_s) + u" in Custom Scenery"_s;
        else if (xp.currentIni() != xp.iniBytes)
            *problem = what + u" changed scenery_packs.ini"_s;
    } else if (side == Side::Bsdtar) {
        *problem = checkTree(what, xp.custom + u'/' + QString::fromLatin1(PackName), archive);
    } else if (added.size() != 1) {
        *problem = u"%1 left %2 new folders in Custom Scenery, not one: %3"_s.arg(what)
                       .arg(added.size())
                       .arg(added.join(u", "_s));
    } else {
        *problem = checkTree(what, xp.custom + u'/' + added.first(), archive);
        const QString line = u"Custom Scenery/"_s + added.first() + u'/';
        if (problem->isEmpty() && !QString::fromUtf8(xp.currentIni()).contains(line))
            *problem = what + u" did not write "_s + line + u" in scenery_packs.ini"_s;
    }
    return outcome;
}

bench::Samples& samples()
{
    static bench::Samples all;
    return all;
}

// Why a figure was not measured, by figure.
std::map<std::string, QString>& skipped()
{
    static std::map<std::string, QString> reasons;
    return reasons;
}

void skip(benchmark::State& state, const char* figure, const QString& why)
{
    skipped()[figure] = why;
    state.SkipWithError(why.toStdString().c_str());
}

// Whether `figure` can be measured at all; else it is skipped with why.
bool ready(benchmark::State& state, const char* figure, bool needsBsdtar)
{
    QString why;
    if (needsBsdtar && bsdtarPath().isEmpty())
        why = u"bsdtar not found on PATH (Debian's libarchive-tools)"_s;
    else
        why = setup().error;
    if (why.isEmpty())
        return true;
    skip(state, figure, why);
    return false;
}

// Our side and bsdtar's, once each unmeasured so that both read a warm archive, then in turn.
void ratioAgainstBsdtar(benchmark::State& state, const char* figure, Side ours, const char* oursKey,
                        const char* bsdtarKey, QString& warmProblem, bool& warmed)
{
    if (!ready(state, figure, true))
        return;
    Setup& s = setup();
    if (!warmed) {
        warmed = true;
        (void)runSide(s, ours, s.large, &warmProblem);
        if (warmProblem.isEmpty())
            (void)runSide(s, Side::Bsdtar, s.large, &warmProblem);
    }
    if (!warmProblem.isEmpty()) {
        skip(state, figure, warmProblem);
        return;
    }
    for (auto _ : state) {
        QString problem;
        const Outcome mine = runSide(s, ours, s.large, &problem);
        Outcome theirs;
        if (problem.isEmpty())
            theirs = runSide(s, Side::Bsdtar, s.large, &problem);
        if (!problem.isEmpty()) {
            skip(state, figure, problem);
            break;
        }
        samples().record({{oursKey, mine.seconds}, {bsdtarKey, theirs.seconds}});
        state.SetIterationTime(mine.seconds);
    }
}

void BM_install_plan_vs_bsdtar(benchmark::State& state)
{
    static QString warmProblem;
    static bool warmed = false;
    ratioAgainstBsdtar(state, "install_plan_over_bsdtar", Side::Plan, "plan_s", "plan_bsdtar_s",
                       warmProblem, warmed);
}

void BM_install_unpack_vs_bsdtar(benchmark::State& state)
{
    static QString warmProblem;
    static bool warmed = false;
    ratioAgainstBsdtar(state, "install_unpack_speed_over_bsdtar", Side::Install, "unpack_s",
                       "unpack_bsdtar_s", warmProblem, warmed);
}

// Peak memory does not hang on the page cache: no unmeasured run first.
void BM_install_rss_2g_500m(benchmark::State& state)
{
    constexpr const char* Figure = "install_rss_2g_over_500m";
    if (!ready(state, Figure, false))
        return;
    Setup& s = setup();
    const Archive& small = smallArchive(s);
    if (!small.error.isEmpty()) {
        skip(state, Figure, small.error);
        return;
    }
    for (auto _ : state) {
        QString problem;
        double largeKiB = 0;
        double smallKiB = 0;
        const Outcome large = runSide(s, Side::Install, s.large, &problem, &largeKiB);
        if (problem.isEmpty())
            (void)runSide(s, Side::Install, small, &problem, &smallKiB);
        if (!problem.isEmpty()) {
            skip(state, Figure, problem);
            break;
        }
        samples().record({{"rss_2g_kib", largeKiB}, {"rss_500m_kib", smallKiB}});
        state.SetIterationTime(large.seconds);
    }
}

void describe(const char* label, const Archive& archive)
{
    std::printf("%s: zip (stored) of %d members, %d files of %.2f GB (%d DSF, %d terrains, %d "
                "textures), %.2f GB on disk, written in %.1f s\n",
                label, archive.members, archive.files, double(archive.bytes) / 1e9, Dsfs, Terrains,
                Textures, double(archive.fileSize) / 1e9, archive.seconds);
}

// The figure's line when it was skipped.
void printSkipped(const char* figure)
{
    const auto found = skipped().find(figure);
    if (found != skipped().end())
        std::printf("%s: skipped, %s\n", figure, found->second.toUtf8().constData());
}

} // namespace

BENCHMARK(BM_install_plan_vs_bsdtar)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_install_unpack_vs_bsdtar)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_install_rss_2g_500m)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void printInstallFigures()
{
    if (const std::unique_ptr<Setup>& s = setupSlot(); s && s->error.isEmpty()) {
        describe("install_archive_2g", s->large);
        if (!s->small.path.isEmpty() && s->small.error.isEmpty())
            describe("install_archive_500m", s->small);
    }
    if (samples().measured("plan_s")) {
        std::printf("install_plan_over_bsdtar: %.4f\n", samples().ratio("plan_s", "plan_bsdtar_s"));
        std::printf("install_plan_seconds: %.3f\n", samples().median("plan_s"));
        std::printf("install_plan_bsdtar_seconds: %.3f\n", samples().median("plan_bsdtar_s"));
    } else {
        printSkipped("install_plan_over_bsdtar");
    }
    if (samples().measured("unpack_s")) {
        const double bytes = double(setup().large.bytes);
        std::printf("install_unpack_speed_over_bsdtar: %.2f\n",
                    samples().ratio("unpack_bsdtar_s", "unpack_s"));
        std::printf("install_unpack_seconds: %.3f (%.0f MB/s)\n", samples().median("unpack_s"),
                    bytes / 1e6 / samples().median("unpack_s"));
        std::printf("install_unpack_bsdtar_seconds: %.3f (%.0f MB/s)\n",
                    samples().median("unpack_bsdtar_s"),
                    bytes / 1e6 / samples().median("unpack_bsdtar_s"));
    } else {
        printSkipped("install_unpack_speed_over_bsdtar");
    }
    if (samples().measured("rss_2g_kib")) {
        std::printf("install_rss_2g_over_500m: %.2f\n",
                    samples().ratio("rss_2g_kib", "rss_500m_kib"));
        std::printf("install_peak_kib: %.0f with 2 GB, %.0f with 0.5 GB\n",
                    samples().median("rss_2g_kib"), samples().median("rss_500m_kib"));
    } else {
        printSkipped("install_rss_2g_over_500m");
    }
    // The archives and whatever a run left go now, not at exit.
    setupSlot().reset();
}

} // namespace kv::bench
