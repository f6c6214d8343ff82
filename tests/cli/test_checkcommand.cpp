/*
 * Runs the `check` command on a small X-Plane folder made for each test, and compares its exit
 * code, JSON, French text and error output with what the packs in that folder must give. SetUp
 * writes the packs and the ini; a test may then replace a DSF, rewrite the ini or add a log, and
 * has to do so before the run that should see it. One test makes the same report again through the
 * scan functions, as a Qt JSON tree, and asks for equal bytes. The last one follows control
 * characters from a DSF and a log through to both output forms.
 */
#include "scan/formats/xplanelog.h"
#include "scan/install/installscan.h"
#include "scan/libcheck/findings.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/residue.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using kv::test::CliResult;
using kv::test::en;
using kv::test::runCli;
using kv::test::writeFile;

namespace {

// An airport whose DSF needs a library that is installed but disabled, and an object nobody has.
class CheckTest : public ::testing::Test, protected kv::test::XPlaneFolder
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a folder whose packs were not written.
        ASSERT_TRUE(kv::test::writeCheckPacks(dir.path(),
                                              {u"mrx/a.obj"_s, u"gone/b.obj"_s, u"gone/c.obj"_s}));
        // MisterX stays in the ini as a disabled line. That is what makes mrx/a.obj "disabled",
        // with a pack to enable, where the two gone/ objects are "missing".
        writeIni({en(u"Airport"_s), u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s});
    }
    // Relative arguments such as Ini, Log.txt or fifo resolve against the temporary folder, which
    // is why the tests can write a file with dir.filePath and then pass its bare name.
    CliResult run(const QStringList& args) const { return runCli(args, dir.path(), dir.path()); }
};

TEST_F(CheckTest, jsonGivesEachPacksFindingsAndTheExitSaysSomethingIsMissing)
{
    const CliResult result = run({u"check"_s, u"--ini"_s, Ini, u"--json"_s});
    // The exit codes these tests hold the command to: 0 when every name loads, 1 when there are
    // findings, 2 when the ini or the log cannot be used, 64 for wrong arguments. So 1 here is a
    // completed check, not a failure.
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    const QJsonArray packs = json.value(u"packs"_s).toArray();
    // The ini has two lines but the report has one entry: MisterX has no findings of its own and
    // is not listed.
    ASSERT_EQ(packs.size(), 1);
    EXPECT_EQ(packs.at(0)[u"line"_s].toString(), en(u"Airport"_s));
    const QJsonArray findings = packs.at(0)[u"findings"_s].toArray();
    ASSERT_EQ(findings.size(), 3);
    // The whole object is compared, so a key added, dropped or renamed fails here. `by` is the ini
    // line of the pack that exports the name, and `on_disk` is present but empty because the
    // letter case is not what is wrong.
    EXPECT_EQ(findings.at(0).toObject(),
              (QJsonObject{{u"path"_s, u"mrx/a.obj"_s},
                           {u"status"_s, u"disabled"_s},
                           {u"kind"_s, u"object"_s},
                           {u"dsf"_s, u"Earth nav data/+40+010/+47+011.dsf"_s},
                           {u"by"_s, u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s},
                           {u"scope"_s, u"library"_s},
                           {u"library"_s, u"MisterX"_s},
                           {u"on_disk"_s, QString()}}));
    // Nobody exports gone/b.obj, so `by` is empty, and the library's name can come only from the
    // path: its first folder, "gone".
    EXPECT_EQ(findings.at(1)[u"status"_s].toString(), u"missing"_s);
    EXPECT_EQ(findings.at(1)[u"by"_s].toString(), QString());
    EXPECT_EQ(findings.at(1)[u"scope"_s].toString(), u"library"_s);
    EXPECT_EQ(findings.at(1)[u"library"_s].toString(), u"gone"_s);
    // MisterX serves no enabled pack, yet it is not called unused, since it is disabled. The log
    // section is present and empty when no --log is given.
    EXPECT_TRUE(json.value(u"unused_libraries"_s).toArray().isEmpty());
    EXPECT_TRUE(json.value(u"log"_s).toArray().isEmpty());
}

TEST_F(CheckTest, theTextGroupsByPackStatusAndFamily)
{
    const CliResult result = run({u"check"_s, u"--ini"_s, Ini});
    EXPECT_EQ(result.exitCode, 1);
    const QString text = QString::fromUtf8(result.out);
    EXPECT_TRUE(text.startsWith(en(u"Airport"_s) + u'\n')) << text.toStdString();
    // Findings of one status and one library share a line: mrx/a.obj stands alone as disabled (1),
    // while gone/b.obj and gone/c.obj are joined as missing (2). The same numbers return in the
    // totals, 2 missing and 1 disabled, and the "1 of 2 packs" there counts the disabled MisterX
    // in the 2.
    EXPECT_TRUE(text.contains(u"\n  Activer « MisterX » (bibliothèque désactivée, 1) : mrx/a.obj\n"
                              u"      exporté par : SCENERY_PACK_DISABLED Custom Scenery/MisterX/\n"
                              u"  Installer la bibliothèque « gone » ou fichier absent du pack "
                              u"(manquant, 2) : gone/b.obj, gone/c.obj\n"_s))
        << text.toStdString();
    // The totals last, in the window's words.
    EXPECT_TRUE(
        text.endsWith(u"\n1 pack(s) sur 2 ont des noms qui ne se chargent pas : 2 "
                      u"manquant(s), 1 dans une bibliothèque désactivée, 0 dans la mauvaise "
                      u"casse.\n"_s))
        << text.toStdString();

    // Enabled, the library mends the pack; the missing objects are still said.
    writeIni({en(u"Airport"_s), en(u"MisterX"_s)});
    // Only the disappearance of mrx/a.obj is checked. The exit code would still be 1 at this
    // point, because the gone/ objects have no file yet.
    const CliResult mended = run({u"check"_s, u"--ini"_s, Ini});
    EXPECT_FALSE(QString::fromUtf8(mended.out).contains(u"mrx/a.obj"_s));
    // A name in a DSF may also be a path inside the pack itself, so files at Airport/gone/ satisfy
    // these names without any library called "gone". With MisterX enabled above, all three names
    // now load and the next run exits with 0.
    writeFile(pack(u"Airport/gone/b.obj"_s), "I\n800\nOBJ\n");
    writeFile(pack(u"Airport/gone/c.obj"_s), "I\n800\nOBJ\n");
    const CliResult clean = run({u"check"_s, u"--ini"_s, Ini});
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(clean.out).startsWith(u"Chaque nom"_s));

    // An ini that does not exist gives 2 and a message in the error output, so a caller can tell
    // "nothing was checked" from "something is missing".
    const CliResult unreadable = run({u"check"_s, u"--ini"_s, u"none.ini"_s});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_TRUE(unreadable.err.startsWith(u"Rien n'est vérifié : le fichier"_s));
    // Both are errors of usage: no ini given, then --ini together with --model. m.ini is never
    // written, so 64 instead of 2 shows that the pair of options is refused, not the file.
    EXPECT_EQ(run({u"check"_s}).exitCode, 64);
    EXPECT_EQ(run({u"check"_s, u"--ini"_s, Ini, u"--model"_s, u"m.ini"_s}).exitCode, 64);
}

TEST_F(CheckTest, aLogThatCannotBeReadOrIsNotXPlanesIsAnError)
{
    // The second line begins with something like a time, so a reader that took any leading clock
    // time for the mark of a log would accept this file.
    writeFile(dir.filePath(u"notes.txt"_s), "shopping list\n12:30 lunch\n");
    const struct
    {
        const char* log;
        // A part of the message expected in the error output, which tells an unreadable file from
        // one that is not a log.
        const char* said;
    } cases[] = {
        {"none.txt", "n'a pas pu être lu"},
        {"notes.txt", "n'est pas un journal d'X-Plane"},
#ifdef Q_OS_UNIX
        // Refused at once: opening it would wait for a writer.
        {"fifo", "n'a pas pu être lu"},
#endif
    };
#ifdef Q_OS_UNIX
    // The fifo must exist before the run. If it did not, its case would pass for the same reason
    // as none.txt and show nothing about waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"fifo"_s)).constData(), 0600), 0);
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        const CliResult result =
            run({u"check"_s, u"--ini"_s, Ini, u"--log"_s, QString::fromUtf8(c.log)});
        EXPECT_EQ(result.exitCode, 2);
        // The ini is good and has findings to report, so the empty output shows that a bad log
        // stops the whole report instead of being left out of it.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.said))) << result.err.toStdString();
    }
}

TEST_F(CheckTest, theLogIsComparedWithTheCheckAndWithTheFile)
{
    // The log differs from the ini in both directions: it lists Other, which the ini lacks, and
    // does not list MisterX, which the ini has. It also names gone/b.obj twice, and never/z.obj
    // from an .agp file instead of a pack.
    writeFile(dir.filePath(u"Log.txt"_s),
              "0:00:01.000 I/SCN: I found the following scenery packages (prioritized in this "
              "order):\n"
              "0:00:01.000 I/SCN: Custom Scenery/Airport/\n"
              "0:00:01.000 I/SCN: Custom Scenery/Other/ (disabled)\n"
              "0:00:01.100 G64: something else\n"
              "0:00:02.000 E/SCN: Failed to find resource 'gone/b.obj', referenced from scenery "
              "package 'Custom Scenery/Airport/'.\n"
              "0:00:02.000 E/SCN: Failed to find resource 'never/z.obj', referenced from file "
              "'Custom Scenery/Airport/objects/x.agp'.\n"
              "0:00:02.000 E/SCN: Failed to find resource 'gone/b.obj', referenced from scenery "
              "package 'Custom Scenery/Airport/'.\n");
    const CliResult result =
        run({u"check"_s, u"--ini"_s, Ini, u"--log"_s, u"Log.txt"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 1);
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    // The repeated gone/b.obj gives one entry. It is among the check's findings, hence true;
    // never/z.obj is not, hence false. For a name referenced from a file, `package` holds that
    // file's path. gone/c.obj is a finding the log does not mention, and gets no entry here.
    EXPECT_EQ(json.value(u"log"_s).toArray(),
              (QJsonArray{QJsonObject{{u"path"_s, u"gone/b.obj"_s},
                                      {u"package"_s, u"Custom Scenery/Airport/"_s},
                                      {u"found_statically"_s, true}},
                          QJsonObject{{u"path"_s, u"never/z.obj"_s},
                                      {u"package"_s, u"Custom Scenery/Airport/objects/x.agp"_s},
                                      {u"found_statically"_s, false}}}));
    const QStringList warnings = [&] {
        QStringList all;
        for (const QJsonValue& v : json.value(u"warnings"_s).toArray())
            all << v.toString();
        return all;
    }();
    // The filter matches substrings, so this counts the warnings that mention the pack. One is
    // expected for each side of the difference: Other is in the log alone, MisterX in the ini
    // alone.
    EXPECT_EQ(warnings.filter(u"Custom Scenery/Other/"_s).size(), 1)
        << warnings.join(u'\n').toStdString();
    EXPECT_EQ(warnings.filter(u"Custom Scenery/MisterX/"_s).size(), 1);
}

// The document as a tree, built as the command once built it, from the same check made here.
QJsonDocument treeReport(const QString& iniPath, const QString& logPath)
{
    const kv::scan::InstallScan scanned =
        kv::scan::scanInstall({iniPath, QString(), {}, {}, kv::scan::residueKeeper()});
    EXPECT_TRUE(scanned.install);
    // An ASSERT needs a function that returns void, so the EXPECT records the failure and this
    // return keeps the code below from dereferencing an empty optional. The check below is handled
    // the same way.
    if (!scanned.install)
        return {};
    const std::optional<kv::scan::LibraryCheck> check =
        kv::scan::checkLibraries(*scanned.install, {});
    EXPECT_TRUE(check);
    if (!check)
        return {};
    QJsonArray packs;
    // Gathers the paths of every pack's findings in one set, so `found_statically` says whether
    // the check reported the name at all, not whether it did so for the package the log names.
    QSet<QString> found;
    for (const kv::scan::PackCheck& pack : check->packs) {
        QJsonArray findings;
        for (const kv::scan::Finding& f : pack.findings) {
            const QString path = check->pathOf(f);
            found.insert(path);
            // A finding is turned into text by what holds it: the check gives its path and
            // exporter, the pack its DSF and its name on disk.
            findings.append(
                QJsonObject{{u"path"_s, path},
                            {u"status"_s, kv::scan::refStatusKey(f.status)},
                            {u"kind"_s, kv::scan::refKindKey(f.kind)},
                            {u"dsf"_s, pack.dsfOf(f)},
                            {u"by"_s, check->byOf(f)},
                            {u"scope"_s, kv::scan::scopeKey(f.scope)},
                            {u"library"_s, kv::scan::groupOf(*check, pack, f, path).library},
                            {u"on_disk"_s, pack.onDiskOf(f)}});
        }
        packs.append(QJsonObject{{u"line"_s, pack.line}, {u"findings"_s, findings}});
    }
    const kv::scan::XPlaneLog log = kv::scan::readXPlaneLog(logPath);
    // Without the log's list of packages there is nothing to compare with the file.
    EXPECT_TRUE(log.isLog && log.packages.isEmpty());
    QJsonArray logFindings;
    for (const kv::scan::XPlaneLog::Missing& missing : log.missing)
        logFindings.append(QJsonObject{{u"path"_s, missing.path},
                                       {u"package"_s, missing.package},
                                       {u"found_statically"_s, found.contains(missing.path)}});
    // QJsonObject keeps its keys sorted, so the order written here has no effect, and the
    // command's streamed output has to come in sorted order to match. The warnings are an array,
    // where order does count: install, check, then log.
    return QJsonDocument(QJsonObject{
        {u"packs"_s, packs},
        {u"unused_libraries"_s, QJsonArray::fromStringList(check->unusedLibraries)},
        {u"log"_s, logFindings},
        {u"warnings"_s,
         QJsonArray::fromStringList(scanned.install->warnings + check->warnings + log.notes)}});
}

TEST_F(CheckTest, jsonIsWhatTheDocumentTreeWouldHaveGivenByteForByte)
{
    // Names that JSON escapes (a DSF with a control character is refused), letters beyond ASCII, a
    // name in the wrong case, a library nobody uses, a damaged DSF (a warning), and enough findings
    // to pass the writer's buffer.
    QStringList airport = {u"mrx/a.obj"_s, u"gone/\"quoted\" b.obj"_s, u"gone/back\\slash.obj"_s,
                           u"gone/t\u00e9l\u00e9ph\u00e9rique.obj"_s, u"gone/\U0001F6E9.obj"_s};
    // With the five names above this makes 405, and each must become a finding of the airport.
    for (int i = 0; i < 400; ++i)
        airport << u"many/object_"_s + QString::number(i) + u".obj"_s;
    ASSERT_TRUE(kv::test::writeCheckPacks(dir.path(), airport));
    kv::test::DsfContent quay;
    // gone/c.obj is also in the log below, which gives one log entry found by the check beside one
    // that is not.
    quay.objects = {u"objects/Crane.obj"_s, u"lib/x.obj"_s, u"gone/c.obj"_s};
    writeFile(pack(u"Quai \u00ab\u00dc\u00bb/Earth nav data/+40+010/+48+011.dsf"_s),
              kv::test::dsfBytes(quay));
    // The DSF says objects/Crane.obj and the file is crane.obj: the finding gets the status "case"
    // and `on_disk` holds the real spelling.
    writeFile(pack(u"Quai \u00ab\u00dc\u00bb/objects/crane.obj"_s), "I\n800\nOBJ\n");
    writeFile(pack(u"Unused/library.txt"_s), kv::test::LibraryTxt);
    writeFile(pack(u"Broken/Earth nav data/+40+010/+49+011.dsf"_s), "XPLNEDSF not really");
    // Airport and Quai come first because the packs are read below by position, 0 and 1. Broken
    // gives a warning and Unused an unused library, so neither adds to the two packs expected.
    writeIni({en(u"Airport"_s), en(u"Quai \u00ab\u00dc\u00bb"_s), en(u"Broken"_s), en(u"Unused"_s),
              u"SCENERY_PACK_DISABLED Custom Scenery/MisterX/"_s});
    // The list of loaded packages is left out on purpose: treeReport expects none, and does not
    // build the warnings that a comparison with the ini would add.
    writeFile(dir.filePath(u"Log.txt"_s),
              "0:00:02.000 E/SCN: Failed to find resource 'gone/c.obj', referenced from scenery "
              "package 'Custom Scenery/Quai \xc2\xab\xc3\x9c\xc2\xbb/'.\n"
              "0:00:02.000 E/SCN: Failed to find resource 'never/\"z\".obj', referenced from file "
              "'Custom Scenery/Airport/objects/x.agp'.\n");

    const CliResult result =
        run({u"check"_s, u"--ini"_s, Ini, u"--log"_s, u"Log.txt"_s, u"--json"_s});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QJsonDocument tree = treeReport(iniPath(), dir.filePath(u"Log.txt"_s));
    // Equal bytes are possible because no name here holds DEL, a C1 control or a line separator,
    // which the writer escapes and Qt leaves raw.
    EXPECT_EQ(result.out, tree.toJson(QJsonDocument::Indented));
    QJsonParseError error{};
    EXPECT_EQ(QJsonDocument::fromJson(result.out, &error), tree)
        << error.errorString().toStdString();

    // What the comparison stands on: every section of the document is there.
    const QJsonObject json = tree.object();
    const QJsonArray packs = json.value(u"packs"_s).toArray();
    ASSERT_EQ(packs.size(), 2) << result.out.toStdString();
    EXPECT_EQ(packs.at(0)[u"findings"_s].toArray().size(), airport.size());
    QStringList statuses;
    for (const QJsonValue& f : packs.at(1)[u"findings"_s].toArray())
        statuses << f[u"status"_s].toString() + u' ' + f[u"on_disk"_s].toString();
    EXPECT_TRUE(statuses.contains(u"case objects/crane.obj"_s))
        << statuses.join(u", "_s).toStdString();
    EXPECT_EQ(json.value(u"unused_libraries"_s).toArray().size(), 1);
    EXPECT_EQ(json.value(u"log"_s).toArray().size(), 2);
    EXPECT_FALSE(json.value(u"warnings"_s).toArray().isEmpty());
    // 1 << 17 is 131072 bytes. If the names were cut down until the document fitted in the
    // writer's buffer, handing it on in pieces would no longer be tested here.
    EXPECT_GT(result.out.size(), 1 << 17);
}

// Names read from a DSF or a log may hold controls (an escape sequence, U+0085, U+2028): the text
// shows them escaped, and the JSON holds them as \u escapes, read back as they were.
TEST_F(CheckTest, controlsInNamesReachTheOutputEscaped)
{
    kv::test::DsfContent content;
    content.objects = {u"gone/next\u0085line.obj"_s, u"gone/sep\u2028par.obj"_s};
    // Takes the place of the DSF written in SetUp, so the airport's findings are these two names.
    writeFile(pack(u"Airport/Earth nav data/+40+010/+47+011.dsf"_s), kv::test::dsfBytes(content));
    // The escape character comes through the log, since a DSF holding such a control is refused,
    // while U+0085 and U+2028 can come through the DSF.
    writeFile(dir.filePath(u"Log.txt"_s),
              "0:00:02.000 E/SCN: Failed to find resource 'red\x1b[31m.obj', referenced from "
              "scenery package 'Custom Scenery/Airport/'.\n");
    const CliResult text = run({u"check"_s, u"--ini"_s, Ini, u"--log"_s, u"Log.txt"_s});
    EXPECT_EQ(text.exitCode, 1) << text.err.toStdString();
    // The UTF-8 bytes of U+001B, U+0085 and U+2028. None may reach the output raw, or a terminal
    // could act on them.
    for (const char* raw : {"\x1b", "\xc2\x85", "\xe2\x80\xa8"})
        EXPECT_FALSE(text.out.contains(raw)) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("gone/next\\u0085line.obj")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("gone/sep\\u2028par.obj")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("red\\x1B[31m.obj")) << text.out.toStdString();

    const CliResult json =
        run({u"check"_s, u"--ini"_s, Ini, u"--log"_s, u"Log.txt"_s, u"--json"_s});
    for (const char* raw : {"\x1b", "\xc2\x85", "\xe2\x80\xa8"})
        EXPECT_FALSE(json.out.contains(raw));
    EXPECT_TRUE(json.out.contains("next\\u0085line")) << json.out.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(json.out).object();
    QStringList paths;
    for (const QJsonValue& finding :
         read.value(u"packs"_s).toArray().at(0)[u"findings"_s].toArray())
        paths << finding[u"path"_s].toString();
    // The escapes lose nothing: a JSON reader gets back the very characters that the DSF and the
    // log held.
    EXPECT_TRUE(paths.contains(u"gone/sep\u2028par.obj"_s));
    EXPECT_EQ(read.value(u"log"_s).toArray().at(0)[u"path"_s].toString(), u"red\x1b[31m.obj"_s);
}

} // namespace
