/*
 * Checks the X-Plane log reader twice over: parseXPlaneLog on bytes in memory and readXPlaneLog on
 * real files. One sample log, built with a chosen line end, feeds both the line-end test and the
 * bounds test, so their expected numbers rest on its content: two packages, and three distinct
 * missing paths in four failures. The tests on files cover what memory cannot show: a line end
 * split between two blocks, a bound in bytes, and paths that must be refused without blocking.
 */
#include "scan/formats/xplanelog.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::writeFile;

namespace {

// A log of X-Plane's shape: its start, the package list, then failures, each line ended by `eol`.
QByteArray logText(const QByteArray& eol)
{
    // The repeated a/1.obj must not give a second entry, and the last failure names a referring
    // file instead of a package. The G64 line, neither package nor failure, is the one the bounds
    // test swaps for an overlong line.
    const QList<QByteArray> lines = {
        "Log.txt for X-Plane 12.1.0",
        "0:00:01.000 I/SCN: I found the following scenery packages (prioritized in this order):",
        "0:00:01.000 I/SCN: Custom Scenery/Airport/",
        "0:00:01.000 I/SCN: Custom Scenery/Library/ (disabled)",
        "0:00:01.100 G64: something else",
        "0:00:02.000 E/SCN: Failed to find resource 'a/1.obj', referenced from scenery package "
        "'Custom Scenery/Airport/'.",
        "0:00:02.000 E/SCN: Failed to find resource 'a/2.obj', referenced from scenery package "
        "'Custom Scenery/Airport/'.",
        "0:00:02.000 E/SCN: Failed to find resource 'a/1.obj', referenced from scenery package "
        "'Custom Scenery/Airport/'.",
        "0:00:02.000 E/SCN: Failed to find resource 'a/3.obj', referenced from file "
        "'Custom Scenery/Airport/objects/x.agp'.",
    };
    // join puts eol between the lines only; the one added here ends the last line too.
    return lines.join(eol) + eol;
}

// Keeps the order of log.missing, so a comparison checks the order and the absence of repeats as
// well as the paths.
QStringList pathsOf(const XPlaneLog& log)
{
    QStringList paths;
    for (const XPlaneLog::Missing& missing : log.missing)
        paths << missing.path;
    return paths;
}

TEST(XPlaneLog, everyLineEndIsALineEnd)
{
    for (const QByteArray& eol : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        // In hex, as in 0d0a, because the raw bytes would not show in a failure message.
        SCOPED_TRACE(eol.toHex().toStdString());
        const XPlaneLog log = parseXPlaneLog(logText(eol));
        EXPECT_TRUE(log.isLog);
        EXPECT_EQ(pathsOf(log), (QStringList{u"a/1.obj"_s, u"a/2.obj"_s, u"a/3.obj"_s}));
        // Index 2 is a/3.obj, the second a/1.obj having made no entry. For a failure referenced
        // from a file, package holds that file's path.
        EXPECT_EQ(log.missing.at(2).package, u"Custom Scenery/Airport/objects/x.agp"_s);
        ASSERT_EQ(log.packages.size(), 2);
        EXPECT_EQ(log.packages.at(1).path, u"Custom Scenery/Library/"_s);
        // The "(disabled)" mark is taken off the path and shows only as this flag.
        EXPECT_FALSE(log.packages.at(1).enabled);
        EXPECT_TRUE(log.notes.isEmpty()) << log.notes.join(u'\n').toStdString();
    }
}

TEST(XPlaneLog, aCrLfCutBetweenTwoBlocksIsOneLineEnd)
{
    // The package list runs across the first block's end, its CR the block's last byte: an empty
    // line there would end the list.
    QByteArray text = "0:00:01.000 I/SCN: I found the following scenery packages:\r\n";
    const QByteArray package = "0:00:01.000 I/SCN: Custom Scenery/P/";
    int packages = 0;
    // Has to be the size of the blocks readXPlaneLog reads; with another size the CR and LF may
    // land in the same block and the test would prove nothing.
    const qsizetype block = 1024 * 1024;
    // Stops with room for more than one entry and at most two before the block's end, so the
    // padding computed below is never negative.
    while (text.size() + 2 * (package.size() + 2) < block) {
        text += package + "\r\n";
        ++packages;
    }
    // Pad the next entry so that its CR ends the block.
    text += package + QByteArray(block - 1 - text.size() - package.size(), ' ') + "\r\n";
    // block - 1 bytes come before the CR, which puts the LF first in the next block.
    ASSERT_EQ(text.at(block - 1), '\r');
    text += package + "\r\n";
    // The padded entry and the one after the split; the latter would be missing if the LF alone
    // were taken for an empty line.
    packages += 2;
    QTemporaryDir dir;
    writeFile(dir.filePath(u"Log.txt"_s), text);
    const XPlaneLog log = readXPlaneLog(dir.filePath(u"Log.txt"_s));
    EXPECT_TRUE(log.opened);
    EXPECT_EQ(log.packages.size(), packages);
}

TEST(XPlaneLog, readsWithinItsBoundsAndSaysWhatItLeft)
{
    XPlaneLogLimits limits;
    // Every line of the sample is shorter than this, so only the 1000-byte one is passed over. The
    // two bounds below are each one less than what the sample holds.
    limits.maxLine = 200;
    limits.maxMissing = 2;
    limits.maxPackages = 1;
    // A line over the bound is passed; the line after it is read.
    const QByteArray text =
        logText("\n").replace("0:00:01.100 G64: something else", QByteArray(1000, 'x'));
    const XPlaneLog log = parseXPlaneLog(text, limits);
    EXPECT_EQ(pathsOf(log), (QStringList{u"a/1.obj"_s, u"a/2.obj"_s}));
    EXPECT_EQ(log.packages.size(), 1);
    // One note for each bound: 3 - 2 = 1 missing resource, 2 - 1 = 1 package and one long line.
    // The filters below match the French text shown to the user.
    EXPECT_EQ(log.notes.size(), 3) << log.notes.join(u'\n').toStdString();
    EXPECT_EQ(log.notes.filter(u"encore 1 ressource"_s).size(), 1);
    EXPECT_EQ(log.notes.filter(u"encore 1 entrée"_s).size(), 1);
    EXPECT_EQ(log.notes.filter(u"1 ligne(s) de plus de 200 octets"_s).size(), 1);

    // No line end at all, far beyond the bound in bytes: read up to the bound, quickly.
    QTemporaryDir dir;
    writeFile(dir.filePath(u"Log.txt"_s), QByteArray(6 * 1024 * 1024, 'y'));
    limits.maxBytes = 2 * 1024 * 1024;
    QElapsedTimer timer;
    // Started after the 6 MiB are written, so that only the read is timed.
    timer.start();
    const XPlaneLog endless = readXPlaneLog(dir.filePath(u"Log.txt"_s), limits);
    EXPECT_LT(timer.elapsed(), 2'000);
    EXPECT_FALSE(endless.isLog);
    // The note gives the bound in MiB: 2 * 1024 * 1024 bytes reads as 2.
    EXPECT_EQ(endless.notes.filter(u"2 premiers Mio"_s).size(), 1)
        << endless.notes.join(u'\n').toStdString();
}

TEST(XPlaneLog, onlyARegularFileIsReadAndNothingWaits)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"notes.txt"_s), "shopping list\n12:30 lunch\n");
    // opened and isLog are separate answers: an ordinary text file is opened, but a time such as
    // 12:30 does not make it a log.
    const XPlaneLog notes = readXPlaneLog(dir.filePath(u"notes.txt"_s));
    EXPECT_TRUE(notes.opened);
    EXPECT_FALSE(notes.isLog);
    QStringList refused = {dir.path(), dir.filePath(u"none.txt"_s)};
#ifdef Q_OS_UNIX
    const QString fifo = dir.filePath(u"fifo"_s);
    // A plain open of a FIFO for reading waits for a writer, and none comes here: a reader that
    // did so would hang the test, not fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    refused << fifo;
#endif
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        const XPlaneLog log = readXPlaneLog(path);
        EXPECT_FALSE(log.opened);
        EXPECT_EQ(log.notes.size(), 1);
    }
}

} // namespace
