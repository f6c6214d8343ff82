/*
 * Runs the `install` command on archives made by each test and checks three things together: the
 * exit code, the bytes of scenery_packs.ini and the entries left in Custom Scenery. The fixture
 * starts with one installed airport, so a run that must change nothing has something to be
 * compared with. Beside plans, conflicts and normal installs, the tests break the unpacking off by
 * a limit on file size, a disk that is too small and a kill, and expect no half-written pack under
 * its final name.
 */
#include "scan/packinstall/unpack.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kv::test::CliResult;
using kv::test::en;
using kv::test::noise;
using kv::test::readFile;
using kv::test::runCli;
using kv::test::TestMember;
using kv::test::writeArchive;
using kv::test::writeFile;

namespace {

// A custom airport in the file; the program's data folder in the test's own HOME.
class InstallTest : public ::testing::Test, protected kv::test::XPlaneFolder
{
protected:
    void SetUp() override
    {
        writeFile(pack(u"My Airport/Earth nav data/apt.dat"_s),
                  kv::test::aptDat({{"KAAA", {40.5, -70.5}}}));
        writeIni({en(u"My Airport"_s)});
    }
    CliResult run(const QStringList& args, std::optional<qint64> sizeLimit = {}) const
    {
        // `sizeLimit` caps how far a file may grow during the run; left empty, no cap is asked
        // for.
        return runCli(args, dir.path(), dir.path(), sizeLimit);
    }
    QString archive(const QString& name, const QList<TestMember>& members) const
    {
        const QString path = dir.filePath(name);
        // The name's ending picks the format, zip or else tar. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value, so the path is returned even after a
        // failure.
        EXPECT_TRUE(writeArchive(path, name.endsWith(u".zip"_s) ? "zip" : "tar", members));
        return path;
    }
    QStringList held() const
    {
        // Hidden entries are included so that a leftover working folder would show up, and sorting
        // by name lets the tests compare whole lists.
        return QDir(dir.filePath(u"Custom Scenery"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

QList<TestMember> airport(const QByteArray& id, const QList<TestMember>& more = {})
{
    // A pack in a folder named after the airport, with `more` for further members. Two such lists
    // added together make one archive with two packs.
    return QList<TestMember>{{id + "/Earth nav data/apt.dat", kv::test::aptDat({{id, {41, -71}}})}}
           + more;
}

} // namespace

TEST_F(InstallTest, theExitCodeSaysWhatWasDone)
{
    // No installed library exports this object, so the pack that needs it is installed but the
    // exit code becomes 1.
    kv::test::DsfContent needsLibrary;
    needsLibrary.overlay = true;
    needsLibrary.objects = {u"opensceneryx/a.obj"_s};
    const QString plain = archive(u"KBBB.zip"_s, airport("KBBB"));
    const QString missing = archive(
        u"KCCC.zip"_s,
        airport("KCCC", {{"KCCC/Earth nav data/+40-080/+41-071.dsf", dsfBytes(needsLibrary)}}));
    // Its folder bears the name of the installed airport but brings a library, which the command
    // must refuse rather than mix the two.
    const QString conflicting =
        archive(u"clash.zip"_s, {{"My Airport/library.txt", kv::test::LibraryTxt}});
    const QByteArray before = readFile(iniPath());
    const struct
    {
        const char* what;
        QStringList args;
        int code;
        // Whether the ini's bytes must differ after the run.
        bool written;
    } cases[] = {
        {"no pack given", {u"install"_s, u"--ini"_s, Ini}, 64, false},
        {"a plan only", {u"install"_s, u"--ini"_s, Ini, u"--dry-run"_s, plain}, 0, false},
        {"a conflict", {u"install"_s, u"--ini"_s, Ini, conflicting}, 2, false},
        {"nothing in it", {u"install"_s, u"--ini"_s, Ini, dir.filePath(u"none.zip"_s)}, 2, false},
        {"installed", {u"install"_s, u"--ini"_s, Ini, plain}, 0, true},
        {"installed, a library missing", {u"install"_s, u"--ini"_s, Ini, missing}, 1, true},
    };
    // The cases share one folder and their order matters: the plan comes before the real install
    // of the same archive, and KCCC is placed after KBBB is already there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, because the last two change the file.
        const QByteArray was = readFile(iniPath());
        const CliResult result = run(c.args);
        EXPECT_EQ(result.exitCode, c.code) << result.err.toStdString();
        EXPECT_EQ(readFile(iniPath()) != was, c.written);
    }
    // Each newly installed airport goes above those already there, so the last one, KCCC, is on
    // top.
    EXPECT_EQ(
        readFile(iniPath()),
        (kv::test::spack({en(u"KCCC"_s), en(u"KBBB"_s), en(u"My Airport"_s)}) + u'\n').toUtf8());
    EXPECT_NE(readFile(iniPath()), before);
    // The refused archives and the plan left no folder, hidden ones included.
    EXPECT_EQ(held(), (QStringList{u"KBBB"_s, u"KCCC"_s, u"My Airport"_s, u"scenery_packs.ini"_s}));
}

TEST_F(InstallTest, theJsonPlanNamesEachPacksPlaceAndWritesNothing)
{
    const QString path = archive(u"two.zip"_s, airport("KBBB") + airport("KDDD"));
    const CliResult result =
        run({u"install"_s, u"--ini"_s, Ini, u"--dry-run"_s, u"--json"_s, path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    EXPECT_TRUE(json.value(u"dry_run"_s).toBool());
    EXPECT_FALSE(json.value(u"written"_s).toBool());
    const QJsonArray packs = json.value(u"packs"_s).toArray();
    ASSERT_EQ(packs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject pack = packs.at(i).toObject();
        EXPECT_EQ(pack.value(u"action"_s).toString(), u"new"_s);
        EXPECT_EQ(pack.value(u"tier"_s).toString(), u"airport"_s);
        EXPECT_EQ(pack.value(u"line_after"_s).toInt(), 4 + i);
        EXPECT_EQ(pack.value(u"above"_s).toString(), en(u"My Airport"_s));
    }
    EXPECT_EQ(held(), (QStringList{u"My Airport"_s, u"scenery_packs.ini"_s}));
}

TEST_F(InstallTest, aDiskThatFillsWhileUnpackingLeavesNoHalfPack)
{
    // The texture's 3,000,000 bytes are three times the limit set below. The archive is written by
    // the test itself, outside that limit.
    const QString path =
        archive(u"KEEE.zip"_s, airport("KEEE", {{"KEEE/textures/big.dds", noise(3'000'000)}}));
    const QByteArray before = readFile(iniPath());
    // No file may grow past 1 MB: the disk is full in the middle of the texture.
    const CliResult result = run({u"install"_s, u"--ini"_s, Ini, path}, 1'000'000);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(u"écriture impossible"_s)) << result.err.toStdString();
    EXPECT_EQ(readFile(iniPath()), before);
    EXPECT_EQ(held(), (QStringList{u"My Airport"_s, u"scenery_packs.ini"_s}));
}

#ifdef Q_OS_LINUX
TEST_F(InstallTest, aSmallDiskRefusesThePackBeforeAnythingIsWritten)
{
    // A tmpfs of 16 MiB holds the X-Plane folder; mounting one needs root's rights.
    const QString disk = dir.filePath(u"disk"_s);
    ASSERT_TRUE(QDir().mkpath(disk));
    // A nonzero result also covers a mount program that cannot be started, so the test is skipped
    // rather than failed.
    if (QProcess::execute(u"mount"_s,
                          {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=16m"_s, u"tmpfs"_s, disk})
        != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Set up only once the mount has worked, and run even when an ASSERT leaves the test early.
    // The disk must be unmounted before the fixture removes the temporary folder around it.
    const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {disk}); });
    writeFile(disk + u"/X-Plane/Custom Scenery/scenery_packs.ini"_s,
              "I\n1000 Version\nSCENERY\n\n");
    // The archive lies outside the small disk. Unpacked, its 4,000,000 bytes would fit in
    // 16,777,216, so the refusal shows that the command wants room to spare beyond the pack's own
    // size.
    const QString path =
        archive(u"KFFF.zip"_s, airport("KFFF", {{"KFFF/textures/big.dds", noise(4'000'000)}}));
    const CliResult result = run(
        {u"install"_s, u"--ini"_s, disk + u"/X-Plane/Custom Scenery/scenery_packs.ini"_s, path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.contains("pas assez de place")) << result.out.toStdString();
    EXPECT_EQ(QDir(disk + u"/X-Plane/Custom Scenery"_s)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"scenery_packs.ini"_s});
}
#endif

#ifdef Q_OS_UNIX
TEST_F(InstallTest, aKillWhileUnpackingLeavesNothingUnderThePacksNameAndTheNextRunRemovesIt)
{
    // Forty textures of 4 MB, 160 MB in all, give the test time to see the unpacking under way and
    // kill it.
    QList<TestMember> members = {{"Big/library.txt", kv::test::LibraryTxt}};
    for (int i = 0; i < 40; ++i)
        members.append({"Big/textures/" + QByteArray::number(i) + ".dds", noise(4'000'000, i)});
    const QString path = archive(u"Big.tar"_s, members);
    const QByteArray before = readFile(iniPath());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, dir.path());
    // XDG_DATA_HOME would take precedence over HOME, and the program would then use the data
    // folder of whoever runs the tests.
    environment.remove(u"XDG_DATA_HOME"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(QString::fromUtf8(KV_CLI_PATH), {u"install"_s, u"--ini"_s, Ini, path});
    ASSERT_TRUE(process.waitForStarted(10'000));
    const QDir scenery(dir.filePath(u"Custom Scenery"_s));
    const QString prefix = QLatin1String(kv::UnfinishedPrefix);
    // Killed once some textures are written, long before the last.
    const bool writing = QTest::qWaitFor(
        [&] {
            for (const QString& name :
                 scenery.entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden)) {
                // QDir::count includes "." and "..", so more than 4 means at least three textures.
                if (QDir(scenery.filePath(name + u"/textures"_s)).count() > 4)
                    return true;
            }
            // A process that has already ended also stops the wait, instead of using up the two
            // minutes; the state check below then tells the two outcomes apart.
            return process.state() == QProcess::NotRunning;
        },
        120'000);
    ASSERT_TRUE(writing);
    ASSERT_EQ(process.state(), QProcess::Running) << "the unpack ended before it could be killed";
    // On Unix this is SIGKILL, which the program cannot catch, so it has no chance to tidy up.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(10'000));
    EXPECT_FALSE(QFileInfo::exists(scenery.filePath(u"Big"_s)));
    EXPECT_EQ(readFile(iniPath()), before);
    const QStringList left = scenery.entryList({prefix + u"*"_s}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);

    // The next run names what it removes.
    const CliResult next = run({u"install"_s, u"--ini"_s, Ini, u"--dry-run"_s, path});
    // Even a dry run clears the remains of the killed one, although it installs nothing itself.
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(next.err.contains(u"Reste d'une installation interrompue retiré"_s)
                && next.err.contains(left.constFirst()))
        << next.err.toStdString();
    EXPECT_EQ(held(), (QStringList{u"My Airport"_s, u"scenery_packs.ini"_s}));
}
#endif
