/*
 * Runs the command-line program as a child process and checks its exit code, standard output and
 * standard error. The fixture tests work in a temporary directory: they write an ini, and a model
 * either as a file beside it or served from a local server by URL, then run the reorder command
 * over the two. The exit codes tell the outcomes apart: 0 for a plain result, 1 for a result that
 * comes with messages, 2 when no result could be made or written out, 64 for arguments that are
 * refused. The two files must be written before the run, since the child reads them itself.
 */
#include "core/net/modelfetch.h"
#include "support/clirun.h"
#include "support/fixtures.h"
#include "support/localhttpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include "support/floodserver.h"

#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;
using kv::test::CliResult;
using kv::test::dis;
using kv::test::en;
using kv::test::spack;
using kv::test::writeFile;

using kv::test::runCli;

namespace {

class CliTest : public ::testing::Test
{
protected:
    // The three folders match the entries Alpha, Beta and Gamma used below, so a run over just
    // those entries has nothing to report about folders and can end with 0. A fatal failure here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        for (const QString& name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
    }
    // Writes no final line feed, whereas writeIni adds one. The results expected below end with a
    // line feed, so they follow the ini's ending and not the model's.
    void writeModel(const QStringList& lines)
    {
        writeFile(dir.filePath(u"model.ini"_s), spack(lines).toUtf8());
    }
    void writeIni(const QStringList& lines)
    {
        writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s),
                  spack(lines).toUtf8() + '\n');
    }
    // The names are relative, so they depend on dir.path() being handed over as the directory to
    // run in. Further options such as --json go after the fixed ones.
    CliResult reorder(QStringList extra = {})
    {
        return runCli(QStringList{u"reorder"_s, u"--model"_s, u"model.ini"_s, u"--ini"_s,
                                  u"Custom Scenery/scenery_packs.ini"_s}
                          + extra,
                      dir.path());
    }

    QTemporaryDir dir;
};

TEST_F(CliTest, printsTheReorderedTextByteForByteFromRelativePaths)
{
    writeModel({en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)});
    // The order comes from the model and the state from the ini: Gamma, Beta, Alpha becomes Alpha,
    // Beta, Gamma, and Beta keeps its dis form although the model lists it as en.
    writeIni({en(u"Gamma"_s), dis(u"Beta"_s), en(u"Alpha"_s)});
    const CliResult result = reorder();
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out,
              (spack({en(u"Alpha"_s), dis(u"Beta"_s), en(u"Gamma"_s)}) + u'\n').toUtf8());
    EXPECT_TRUE(result.err.isEmpty());
}

TEST_F(CliTest, dialogsGoToStandardErrorAndExitWithOne)
{
    writeModel({en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)});
    // Alpha stands twice in the ini. The run still gives a result, with Alpha once, but the
    // message about the repeated line turns the exit code from 0 into 1.
    writeIni({en(u"Alpha"_s), en(u"Beta"_s), en(u"Alpha"_s), en(u"Gamma"_s)});
    const CliResult result = reorder();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              u"Problème, la ligne ci-dessous est présente plus d'une fois :\n"_s + en(u"Alpha"_s)
                  + u"\n\nIl y a eu un problème, veuillez comparer le fichier intial avec le "
                    u"fichier final.\n\n"_s);
    EXPECT_EQ(result.out,
              (spack({en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)}) + u'\n').toUtf8());
}

TEST_F(CliTest, aFailedRunExitsWithTwoAndPrintsNoResult)
{
    writeFile(dir.filePath(u"model.ini"_s), "<html>not a model</html>");
    writeIni({en(u"Alpha"_s)});
    const CliResult result = reorder();
    EXPECT_EQ(result.exitCode, 2);
    // Standard output stays empty on failure, so a caller that redirects it into a file does not
    // take an error text for a reordered ini.
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains(u"### Error ###  Content should begin with :"_s));

    // Neither file exists. The failure reported is the one for empty content, and the exit code is
    // again 2.
    const CliResult missing = runCli(
        {u"reorder"_s, u"--model"_s, u"nowhere.ini"_s, u"--ini"_s, u"nowhere.ini"_s}, dir.path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(u"### Error ###  empty"_s));

    // A file in another encoding is named as such, in the text output and in JSON.
    writeModel({en(u"Alpha"_s)});
    // The byte E9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, and the
    // slash after it cannot continue one, so decoding has to fail.
    writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s),
              "I\n1000 Version\nSCENERY\nSCENERY_PACK Custom Scenery/Caf\xE9/\n");
    const CliResult latin1 = reorder();
    EXPECT_EQ(latin1.exitCode, 2);
    EXPECT_TRUE(latin1.err.contains(u"### Error ###  not UTF-8 text"_s))
        << latin1.err.toStdString();
    // With --json the error text takes the place of the ini's text under "before" on standard
    // output, while the exit code stays 2.
    const CliResult json = reorder({u"--json"_s});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(QJsonDocument::fromJson(json.out).object().value(u"before"_s).toString(),
              u"### Error ###  not UTF-8 text"_s)
        << json.out.toStdString();
}

#ifdef Q_OS_UNIX
// A full disk, a size limit and a closed output, as POSIX makes them.
TEST_F(CliTest, aResultThatCannotBeWrittenWhollyFailsWithTwo)
{
    QStringList entries;
    // The names alone come to 328,890 bytes (20,000 times 12 characters plus 88,890 digits), well
    // past the 204,800 bytes that the limited case below allows. With fewer entries that case
    // could fit and would no longer fail.
    for (int i = 0; i < 20'000; ++i)
        entries << en(u"Pack number "_s + QString::number(i));
    writeModel(entries);
    writeIni(entries);
    const QStringList args = {u"reorder"_s, u"--model"_s, u"model.ini"_s, u"--ini"_s,
                              u"Custom Scenery/scenery_packs.ini"_s};
    const QString cli = QString::fromUtf8(KV_CLI_PATH);
    const QString cut = dir.filePath(u"cut.ini"_s);
    struct Case
    {
        const char* output;
        QString program;
        QStringList arguments;
        QString outputFile;
        rlim_t sizeLimit;
    };
    // In the shell case the first word after the script becomes $0, here the program, and the rest
    // become "$@". The >&- closes descriptor 1, and exec replaces the shell, so the exit code and
    // the error text read below are the program's own.
    const Case cases[] = {
        {"a full disk", cli, args, u"/dev/full"_s, RLIM_INFINITY},
        {"the help on a full disk", cli, {u"--help"_s}, u"/dev/full"_s, RLIM_INFINITY},
        {"a file that may not grow past 200 KiB", cli, args, cut, 200 * 1024},
        {"standard output closed", u"/bin/sh"_s,
         QStringList{u"-c"_s, u"exec \"$0\" \"$@\" >&-"_s, cli} + args, QString(), RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // Without a file, standard output stays as QProcess sets it up, which is what the shell
        // case needs as it closes the descriptor itself.
        if (!c.outputFile.isEmpty())
            process.setStandardOutputFile(c.outputFile);
        // A child inherits the file size limit when it is started, so both the start and the wait
        // for it belong inside the callback.
        kv::test::withFileSizeLimit(c.sizeLimit, [&] {
            process.start(c.program, c.arguments);
            return process.waitForStarted(10'000);
        });
        ASSERT_TRUE(process.waitForFinished(60'000)) << c.output;
        // Writing past a file size limit raises SIGXFSZ, which ends a process by default. A normal
        // exit shows that the program outlives the signal and reports the failed write itself.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.output;
        EXPECT_EQ(process.exitCode(), 2) << c.output;
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                        .contains(u"Écriture impossible sur la sortie standard"_s))
            << c.output;
    }
    // Unlimited, the same command writes the whole result and succeeds.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // The file is truncated when opened, so what the limited run left in it does not count towards
    // the size checked below.
    process.setStandardOutputFile(cut);
    process.start(cli, args);
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 1); // a result, with the folder report (no such folders here)
    EXPECT_GT(QFileInfo(cut).size(), 200 * 1024);
}
#endif

#ifdef Q_OS_UNIX
// The flooding server sends with blocking POSIX calls.
TEST_F(CliTest, anEndlessModelIsStoppedAtTheCapInBoundedMemory)
{
    writeIni({en(u"Alpha"_s)});
    // Sent as fast as the system takes it, from a thread of its own: a client that buffered what it
    // has not yet read would hold gigabytes before it noticed the cap.
    kv::test::FloodServer server(kv::test::FloodServer::Flood::ChunkedBody);
    // The mark is the fetcher's own default cap, so the server notes when it has sent as much as
    // the client may accept.
    server.setMark(kv::ModelFetcher::DefaultMaxBodyBytes);
    const CliResult result = runCli({u"reorder"_s, u"--model"_s, server.url(), u"--ini"_s,
                                     u"Custom Scenery/scenery_packs.ini"_s},
                                    dir.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(u"larger than"_s)) << result.err.toStdString();
    // closedMs() is negative until the client has closed the connection. The server may notice
    // that a little after the command has ended, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closedMs() >= 0; }, 5'000));
    // A negative value means the mark was not reached, and the difference taken next would then
    // mean nothing.
    ASSERT_GE(server.markReachedMs(), 0);
    EXPECT_LT(server.closedMs() - server.markReachedMs(), 1000);
    // The largest child so far, this one. The sanitizers' shadow memory and quarantine more than
    // double what a program holds.
#ifdef KV_ASAN
    constexpr long LimitKiB = 500 * 1024;
#else
    constexpr long LimitKiB = 200 * 1024;
#endif
    rusage usage{};
    // RUSAGE_CHILDREN covers children that have ended and been waited for, so it must be read
    // after runCli has returned. ru_maxrss is the largest single child, not a sum.
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, LimitKiB) << "KiB";
    RecordProperty("cli_peak_rss_kib", std::to_string(usage.ru_maxrss));
    RecordProperty("ms_from_cap_to_close",
                   std::to_string(server.closedMs() - server.markReachedMs()));
}
#endif

#ifdef Q_OS_UNIX
// The flooding server sends with blocking POSIX calls.
TEST_F(CliTest, aFloodOfHeadersOrInterimAnswersCannotHoldTheCommandPastTenSeconds)
{
    writeIni({en(u"Alpha"_s)});
    using Flood = kv::test::FloodServer::Flood;
    for (const Flood flood : {Flood::Headers, Flood::Continue}) {
        // A fresh server for each kind of flood, so the second round does not meet a connection or
        // a count left by the first.
        kv::test::FloodServer server(flood);
        QElapsedTimer clock;
        clock.start();
        const CliResult result = runCli({u"reorder"_s, u"--model"_s, server.url(), u"--ini"_s,
                                         u"Custom Scenery/scenery_packs.ini"_s},
                                        dir.path());
        // Ten seconds is the bound under test; the extra second leaves room for starting and
        // ending the process.
        EXPECT_LT(clock.elapsed(), 11'000) << int(flood);
        EXPECT_EQ(result.exitCode, 2) << int(flood);
        EXPECT_FALSE(result.err.isEmpty()) << int(flood);
    }
}
#endif

TEST_F(CliTest, aServerThatNeverAnswersCannotHoldTheCommandPastTenSeconds)
{
    writeIni({en(u"Alpha"_s)});
    kv::test::LocalHttpServer server;
    server.route(u"/headers"_s, {200, {}, kv::test::LocalHttpServer::Behaviour::EndlessHeaders});
    server.route(u"/continue"_s, {200, {}, kv::test::LocalHttpServer::Behaviour::ContinueFlood});
    server.route(u"/stall"_s, {200, {}, kv::test::LocalHttpServer::Behaviour::Stall});
    // All three at once: each is bounded on its own.
    std::vector<std::unique_ptr<QProcess>> processes;
    // Started before the first process, so the time covers all three. Run side by side they fit in
    // about ten seconds; one after the other they would need about thirty.
    QElapsedTimer clock;
    clock.start();
    for (const QString& path : {u"/headers"_s, u"/continue"_s, u"/stall"_s}) {
        // QProcess can be neither copied nor moved, so the vector holds pointers. It is declared
        // after the server and therefore destroyed first, which ends children still running after
        // a failed assertion.
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setWorkingDirectory(dir.path());
        process->start(QString::fromUtf8(KV_CLI_PATH),
                       {u"reorder"_s, u"--model"_s, server.url(path), u"--ini"_s,
                        u"Custom Scenery/scenery_packs.ini"_s});
        ASSERT_TRUE(process->waitForStarted(10'000));
    }
    // qWaitFor keeps the event loop turning, through which QProcess learns that a child has ended.
    // Its 20 seconds exceed the bound checked next, so a child that is merely late fails on the
    // time measured.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(processes.begin(), processes.end(),
                               [](const auto& p) { return p->state() == QProcess::NotRunning; });
        },
        20'000));
    EXPECT_LT(clock.elapsed(), 11'000);
    for (const auto& process : processes) {
        EXPECT_EQ(process->exitCode(), 2);
        EXPECT_TRUE(process->readAllStandardError().contains("timed out"));
    }
}

TEST_F(CliTest, jsonGivesTheThreeTextsOffsetsInCodePointsAndMessages)
{
    // An emoji (two UTF-16 units, one code point) before the coloured lines.
    writeModel({en(u"Alpha \U0001F6E9"_s), en(u"Beta"_s), en(u"Gone"_s)});
    // Gamma is unknown to the model and stays in the result, after the entries the model orders.
    // Gone is in the model but not in the ini, and is reported rather than inserted.
    writeIni({en(u"Beta"_s), en(u"Alpha \U0001F6E9"_s), en(u"Gamma"_s)});
    const CliResult result = reorder({u"--json"_s});
    EXPECT_EQ(result.exitCode, 1); // the folder check reports "Gone"-free folders vs lines
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    const QString after = json.value(u"after"_s).toString();
    EXPECT_EQ(after, spack({en(u"Alpha \U0001F6E9"_s), en(u"Beta"_s), en(u"Gamma"_s)}) + u'\n');
    EXPECT_EQ(json.value(u"before"_s).toString(),
              spack({en(u"Beta"_s), en(u"Alpha \U0001F6E9"_s), en(u"Gamma"_s)}) + u'\n');
    EXPECT_EQ(json.value(u"model"_s).toString(),
              spack({en(u"Alpha \U0001F6E9"_s), en(u"Beta"_s), en(u"Gone"_s)}));

    // Counts the code points before the line. The emoji is two UTF-16 units, so a line that
    // indexOf finds at unit 60 after one emoji is at offset 59. The line must be present: for -1,
    // left() returns the whole text.
    const auto codePointOffset = [](const QString& text, const QString& line) {
        const qsizetype units = text.indexOf(line);
        return text.left(units).toUcs4().size();
    };
    const QJsonArray added = json.value(u"afterAdded"_s).toArray();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).toInteger(), codePointOffset(after, en(u"Gamma"_s)));
    const QJsonArray missing = json.value(u"modelMissing"_s).toArray();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.at(0).toInteger(),
              codePointOffset(json.value(u"model"_s).toString(), en(u"Gone"_s)));
    // Makes sure the sample can tell the two ways of counting apart: with the emoji ahead of Gone,
    // an offset in UTF-16 units would differ by one.
    EXPECT_NE(missing.at(0).toInteger(), json.value(u"model"_s).toString().indexOf(en(u"Gone"_s)));

    const QJsonArray messages = json.value(u"messages"_s).toArray();
    ASSERT_EQ(messages.size(), 1);
    // The fixture has a folder Alpha but none whose name carries the emoji, so this entry is
    // listed as one without its folder.
    EXPECT_TRUE(messages.at(0)
                    .toObject()
                    .value(u"message"_s)
                    .toString()
                    .contains(u"\n - Alpha \U0001F6E9"_s));
    EXPECT_EQ(messages.at(0).toObject().value(u"explanation"_s).toString(), u""_s);
}

TEST_F(CliTest, aUrlModelIsFetched)
{
    kv::test::LocalHttpServer server;
    server.route(u"/model.ini"_s,
                 {200, spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Gamma"_s)}).toUtf8()});
    server.route(u"/page"_s, {404, "<html>404</html>"});
    writeIni({en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)});

    // No directory is passed to run in here, so the ini is named by its absolute path.
    const CliResult good =
        runCli({u"reorder"_s, u"--model"_s, server.url(u"/model.ini"_s), u"--ini"_s,
                dir.filePath(u"Custom Scenery/scenery_packs.ini"_s)});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_EQ(good.out, (spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Gamma"_s)}) + u'\n').toUtf8());

    const CliResult notFound =
        runCli({u"reorder"_s, u"--model"_s, server.url(u"/page"_s), u"--ini"_s,
                dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), u"--json"_s});
    EXPECT_EQ(notFound.exitCode, 2);
    // The body of the 404 answer is kept and shown after a line of 89 asterisks. The text ahead of
    // that line is left open by comparing the end alone.
    EXPECT_TRUE(QJsonDocument::fromJson(notFound.out)
                    .object()
                    .value(u"model"_s)
                    .toString()
                    .endsWith(QString(89, u'*') + u"\n<html>404</html>"_s));

    // Nothing answers on this port. A number follows the error marker directly, unlike the content
    // errors above, which have two spaces there.
    const CliResult refused =
        runCli({u"reorder"_s, u"--model"_s,
                u"http://127.0.0.1:%1/m.ini"_s.arg(kv::test::LocalHttpServer::closedPort()),
                u"--ini"_s, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), u"--json"_s});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(QJsonDocument::fromJson(refused.out)
                    .object()
                    .value(u"model"_s)
                    .toString()
                    .contains(u"### Error ###1 "_s));
}

TEST(CliUsage, helpIsFrenchAndBadArgumentsAreRefused)
{
    const CliResult help = runCli({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(help.out).contains(u"Réordonne un fichier scenery_packs.ini"_s));

    // In turn: no command, an unknown command, no --ini, --ini without a value, and an unknown
    // option. Files that cannot be read give 2, so 64 shows that the arguments are refused before
    // that matters.
    for (const QStringList& args :
         {QStringList{}, QStringList{u"sort"_s},
          QStringList{u"reorder"_s, u"--model"_s, u"m.ini"_s},
          QStringList{u"reorder"_s, u"--ini"_s},
          QStringList{u"reorder"_s, u"--model"_s, u"m"_s, u"--ini"_s, u"i"_s, u"--x"_s}}) {
        const CliResult bad = runCli(args);
        EXPECT_EQ(bad.exitCode, 64) << args.join(u' ').toStdString();
        EXPECT_TRUE(bad.out.isEmpty());
        EXPECT_TRUE(bad.err.contains(u"Usage"_s));
    }
}

} // namespace
