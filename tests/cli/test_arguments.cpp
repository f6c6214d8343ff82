/*
 * Checks how the command line tool reads its arguments: the spellings it accepts, the message and
 * short usage it gives for a bad line, its help and version texts, and a path that is not valid
 * UTF-8. The fixture makes the ini and the model identical, so a well-formed reorder succeeds and
 * differences come from the arguments alone. Tests go through run(), except the one that has to
 * pass a raw byte and starts the tool from a shell.
 */
#include "kvversion.h"
#include "support/clirun.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kv::test::CliResult;
using kv::test::en;
using kv::test::runCli;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// One pack, the user's file and a model of it; run in `dir`, HOME there too.
class ArgumentsTest : public ::testing::Test
{
protected:
    // With a single pack and the same text in both files, reorder has nothing to warn about and
    // exits with 0.
    void SetUp() override
    {
        writeFile(dir.filePath(u"Custom Scenery/A/library.txt"_s), "A\n800\nLIBRARY\n");
        const QByteArray text = (spack({en(u"A"_s)}) + u'\n').toUtf8();
        writeFile(dir.filePath(Ini), text);
        writeFile(dir.filePath(Model), text);
    }
    CliResult run(const QStringList& args) const { return runCli(args, dir.path(), dir.path()); }

    const QString Ini = u"Custom Scenery/scenery_packs.ini"_s;
    const QString Model = u"model.ini"_s;
    QTemporaryDir dir;
};

TEST_F(ArgumentsTest, optionsTakeTheirValueEitherWayInAnyOrderAroundTheCommand)
{
    // The plain spelling is the reference for the others. It must succeed and print something, or
    // spellings that all fail alike would pass as equal.
    const CliResult plain = run({u"reorder"_s, u"--model"_s, Model, u"--ini"_s, Ini});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_FALSE(plain.out.isEmpty());
    for (const QStringList& args : {
             QStringList{u"reorder"_s, u"--model="_s + Model, u"--ini="_s + Ini},
             QStringList{u"reorder"_s, u"--ini"_s, Ini, u"--model="_s + Model},
             QStringList{u"--ini"_s, Ini, u"reorder"_s, u"--model"_s, Model},
         }) {
        const CliResult same = run(args);
        EXPECT_EQ(same.exitCode, plain.exitCode) << args.join(u' ').toStdString();
        EXPECT_EQ(same.out, plain.out) << args.join(u' ').toStdString();
    }
}

TEST_F(ArgumentsTest, aBadCommandLineGetsItsMessageAndTheShortUsageWithExit64)
{
    const QString m = u"--model="_s + Model;
    const QString i = u"--ini="_s + Ini;
    // Where no known command is given, the usage looked for is the installs line. An unknown
    // option placed before the command, as in "-x reorder", is still reported against that
    // command, and a repeated option is refused even when both values are the same.
    const struct
    {
        QStringList args;
        QString message;
        QString usage; // the usage line shown
    } cases[] = {
        {{}, u"Commande manquante."_s, u"kestrolvandium-cli installs"_s},
        {{u"sort"_s}, u"Commande inconnue : « sort »."_s, u"kestrolvandium-cli installs"_s},
        {{u"reorder"_s, u"--model"_s},
         u"L'option --model attend une valeur."_s,
         u"kestrolvandium-cli reorder"_s},
        {{u"reorder"_s, m},
         u"Les options --model et --ini sont obligatoires."_s,
         u"kestrolvandium-cli reorder"_s},
        {{u"reorder"_s, m, i, u"--x"_s},
         u"Option inconnue pour reorder : « --x »."_s,
         u"kestrolvandium-cli reorder"_s},
        {{u"reorder"_s, m, i, u"extra"_s},
         u"Option inconnue pour reorder : « extra »."_s,
         u"kestrolvandium-cli reorder"_s},
        {{u"apply"_s, m, i, u"--json"_s},
         u"Option inconnue pour apply : « --json »."_s,
         u"kestrolvandium-cli apply"_s},
        {{u"installs"_s, u"--dry-run"_s},
         u"Option inconnue pour installs : « --dry-run »."_s,
         u"kestrolvandium-cli installs"_s},
        {{u"propose"_s}, u"L'option --ini est obligatoire."_s, u"kestrolvandium-cli propose"_s},
        // A file named twice is never silently one of the two: apply writes the --ini file.
        {{u"apply"_s, m, u"--ini"_s, u"A.ini"_s, u"--ini=B.ini"_s},
         u"L'option --ini est donnée deux fois : « A.ini » et « B.ini »."_s,
         u"kestrolvandium-cli apply"_s},
        {{u"reorder"_s, m, m, i},
         u"L'option --model est donnée deux fois : « "_s + Model + u" » et « "_s + Model + u" »."_s,
         u"kestrolvandium-cli reorder"_s},
        {{u"-x"_s, u"reorder"_s},
         u"Option inconnue pour reorder : « -x »."_s,
         u"kestrolvandium-cli reorder"_s},
    };
    for (const auto& c : cases) {
        const CliResult result = run(c.args);
        // Shows the arguments and the tool's own message with a failed check, as the loop alone
        // would not tell which case it was.
        SCOPED_TRACE(c.args.join(u' ').toStdString() + "\n" + result.err.toStdString());
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_TRUE(result.out.isEmpty());
        // The newline is part of the comparison, so the message has to be the whole first line and
        // not just its beginning.
        EXPECT_TRUE(result.err.startsWith(c.message + u'\n'));
        EXPECT_TRUE(result.err.contains(c.usage));
        EXPECT_TRUE(result.err.contains(u"--help"_s));
        // The short usage, not the whole help.
        EXPECT_FALSE(result.err.contains(u"Code de sortie"_s));
    }
}

TEST_F(ArgumentsTest, helpForTheToolOrOneCommandAndTheVersion)
{
    const CliResult version = run({u"--version"_s});
    EXPECT_EQ(version.exitCode, 0);
    // Compared in full: the version is one line with nothing before or after it.
    EXPECT_EQ(version.out, "kestrolvandium-cli " + QByteArray(kv::build::Version) + "\n");

    const CliResult whole = run({u"--help"_s});
    EXPECT_EQ(whole.exitCode, 0);
    // The trailing spaces belong to the search. They match the padded name in the list of
    // commands, where a bare "apply" could also be found in running text.
    for (const char* part : {"reorder   ", "apply     ", "propose   ", "installs  ", "--version",
                             "Code de sortie de apply", "64  arguments incorrects"})
        EXPECT_TRUE(whole.out.contains(part)) << part;

    // Help for one command must hold a text of its own and lack one that belongs to another.
    // "reorder   R" is the padded name and the first letter of its description. The option may
    // come before or after the command.
    const struct
    {
        QStringList args;
        const char* own;
        const char* other;
    } commands[] = {
        {{u"reorder"_s, u"--help"_s}, "reorder   R", "apply     C"},
        {{u"--help"_s, u"propose"_s}, "propose   P", "--archive"},
        {{u"apply"_s, u"-h"_s}, "--dry-run", "propose   P"},
        {{u"installs"_s, u"--help"_s}, "Code de sortie de installs", "--model"},
    };
    for (const auto& c : commands) {
        const CliResult help = run(c.args);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.contains(c.own));
        EXPECT_FALSE(help.out.contains(c.other));
        EXPECT_TRUE(help.out.contains("64  arguments incorrects"));
    }
}

#ifdef Q_OS_UNIX
TEST_F(ArgumentsTest, aPathThatIsNotUtf8IsRefusedWithAMessageThatSaysSo)
{
    // The shell's printf gives the raw byte 0xFF, which no QString argument can carry.
    QProcess process;
    // The environment is inherited here, so HOME is not the temporary folder as it is in run();
    // the refusal is expected at the arguments already.
    process.setWorkingDirectory(dir.path());
    // With sh -c, the first argument after the script becomes $0, here the tool's path. exec puts
    // the tool in the shell's place, so the exit code read below is its own. printf turns octal
    // 377 into the byte 0xFF, and the double quotes keep the path with its space in one argument.
    process.start(u"/bin/sh"_s, {u"-c"_s,
                                 u"exec \"$0\" reorder --model model.ini --ini \"$(printf "
                                 u"'Custom Scenery/\\377.ini')\""_s,
                                 QString::fromUtf8(KV_CLI_PATH)});
    // False if the shell did not start or the tool is still running after 60 seconds, so a hang
    // ends the test.
    ASSERT_TRUE(process.waitForFinished(60'000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 64) << err.toStdString();
    // The one unreadable byte shows up as one U+FFFD in the quoted path.
    EXPECT_TRUE(
        err.startsWith(u"La valeur de --ini n'est pas du texte UTF-8 (« Custom "
                       u"Scenery/\uFFFD.ini », les octets illisibles remplacés par \uFFFD)"_s))
        << err.toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}
#endif

} // namespace
