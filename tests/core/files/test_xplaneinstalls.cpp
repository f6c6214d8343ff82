/*
 * Drives the reading of X-Plane's install lists against real files in a temporary folder. The
 * fixture lays installations and x-plane_install_N.txt lists side by side; its tests then call
 * recordedInstalls on the preferences folder and check the entries and, in some, the notes on
 * skipped input. sceneryIniOf picks one ini from such a result, while versionNamed needs no files
 * and is tested on its own.
 */
#include "core/files/xplaneinstalls.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using namespace kv::xplane;
using kv::test::writeFile;

namespace {

// A preferences folder and installations beside it, as X-Plane leaves them.
class RecordedInstalls : public ::testing::Test
{
protected:
    // Returns the native path without a trailing slash, so it compares directly with
    // Install::folder. With withIni false the folder exists but holds no ini, the case iniExists
    // must tell apart.
    QString install(const QString& name, bool withIni = true)
    {
        const QString folder = root.filePath(name);
        if (withIni)
            writeFile(folder + u"/Custom Scenery/scenery_packs.ini"_s,
                      "I\n1000 Version\nSCENERY\n");
        else
            QDir().mkpath(folder);
        return QDir::toNativeSeparators(folder);
    }
    void record(int version, const QString& text)
    {
        writeFile(prefs() + u"/x-plane_install_%1.txt"_s.arg(version), text.toUtf8());
    }
    // Only names the folder, which does not exist until record() or a test makes it;
    // nothingRecordedGivesNothing relies on that for its first check.
    QString prefs() const { return root.filePath(u"prefs"_s); }

    QTemporaryDir root;
};

TEST_F(RecordedInstalls, listsNewestVersionFirstEachInItsFilesOrder)
{
    const QString xp12 = install(u"X-Plane 12"_s);
    const QString xp12beta = install(u"X-Plane 12 beta"_s);
    const QString xp11 = install(u"X-Plane 11"_s);
    const QString gone = root.filePath(u"Removed X-Plane 11"_s);
    const QString bare = install(u"X-Plane 10"_s, false);
    // CR LF, blank lines, a trailing slash, the same folder twice.
    record(11, gone + u"\r\n\r\n"_s + xp11 + u"/\r\n"_s + xp11 + u"\r\n"_s);
    record(12, xp12beta + u"\n"_s + xp12 + u"\n"_s);
    record(10, bare);

    const QList<Install> found = recordedInstalls(prefs());

    // Two entries come from list 12, two from list 11 (gone, and xp11 once although written with
    // and without a slash) and one from list 10. Another count must stop the test here, because
    // the loop indexes expected by the size of found.
    ASSERT_EQ(found.size(), 5);
    const struct
    {
        int version;
        QString folder;
        bool iniExists;
    } expected[] = {{12, xp12beta, true},
                    {12, xp12, true},
                    {11, QDir::toNativeSeparators(gone), false},
                    {11, xp11, true},
                    {10, bare, false}};
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found.at(i).version, expected[i].version) << i;
        EXPECT_EQ(found.at(i).folder, expected[i].folder) << i;
        EXPECT_EQ(found.at(i).iniExists, expected[i].iniExists) << i;
        EXPECT_EQ(
            found.at(i).sceneryIni,
            QDir::toNativeSeparators(expected[i].folder + u"/Custom Scenery/scenery_packs.ini"_s))
            << i;
    }

    // Without a version the first entry that has an ini wins; for 10 the only entry has none, so
    // there is no result.
    EXPECT_EQ(sceneryIniOf(found), found.at(0).sceneryIni);
    EXPECT_EQ(sceneryIniOf(found, 11), found.at(3).sceneryIni); // the stale entry is passed over
    EXPECT_EQ(sceneryIniOf(found, 10), std::nullopt);
}

TEST_F(RecordedInstalls, nothingRecordedGivesNothing)
{
    EXPECT_TRUE(recordedInstalls(prefs()).isEmpty()); // no folder
    QDir().mkpath(prefs());
    EXPECT_TRUE(recordedInstalls(prefs()).isEmpty()); // no files
    record(12, u"\n  \n"_s);
    EXPECT_TRUE(recordedInstalls(prefs()).isEmpty());
    EXPECT_TRUE(recordedInstalls(QString()).isEmpty());
    EXPECT_EQ(sceneryIniOf({}), std::nullopt);
}

TEST_F(RecordedInstalls, aLineThatIsNoAbsolutePathIsSkippedWithANote)
{
    const QString xp12 = install(u"X-Plane 12"_s);
    record(12, u"X-Plane 12\n"_s + xp12 + u"/../X-Plane 12\nbad\u0000name\n"_s + xp12);
    QStringList notes;

    const QList<Install> found = recordedInstalls(prefs(), &notes);

    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).folder, xp12);
    const QString list = QDir::toNativeSeparators(prefs() + u"/x-plane_install_12.txt"_s);
    EXPECT_EQ(
        notes,
        (QStringList{u"Ligne 1 de « %1 » ignorée : ce n'est pas un chemin absolu."_s.arg(list),
                     u"Ligne 3 de « %1 » ignorée : elle contient un caractère nul."_s.arg(list)}));
}

TEST_F(RecordedInstalls, aListOverTheCapIsReportedNotTakenForNone)
{
    const QString xp11 = install(u"X-Plane 11"_s);
    // Comes first because it also creates the preferences folder, which QFile::open would not do.
    record(11, xp11);
    QFile huge(prefs() + u"/x-plane_install_12.txt"_s);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(MaxListBytes + 1));
    huge.close();
    QStringList notes;

    const QList<Install> found = recordedInstalls(prefs(), &notes);

    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).version, 11);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.at(0).contains(u"dépasse 1 Mio"_s)) << notes.at(0).toStdString();
}

TEST_F(RecordedInstalls, aLongListIsReadInLinearTime)
{
    // 40,000 different folders, then the cap's worth of short lines that repeat.
    QString text;
    for (int i = 0; i < 40'000; ++i)
        text += u"/gone/X-Plane %1\n"_s.arg(i);
    record(12, text);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(recordedInstalls(prefs()).size(), 40'000);
    RecordProperty("forty_thousand_ms", int(clock.elapsed()));
    // Read line against line, they took 6 s, and 82 s near the cap; the bounds allow for the
    // sanitizers.
    EXPECT_LT(clock.elapsed(), 2000);

    QString repeated;
    // Each turn adds 9 characters, and size + 8 < MaxListBytes means that size + 9 still fits the
    // cap. The numbers run 00000, 00009, 00018 and so on; 9 and 50,000 share no factor, so a path
    // first returns after 50,000 lines.
    while (repeated.size() + 8 < MaxListBytes)
        repeated += u"/x/%1\n"_s.arg(repeated.size() % 50'000, 5, 10, QChar(u'0'));
    record(12, repeated);
    clock.restart();
    EXPECT_FALSE(recordedInstalls(prefs()).isEmpty());
    RecordProperty("near_the_cap_ms", int(clock.elapsed()));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(VersionNamed, acceptsTheThreeNamesInAnyCase)
{
    EXPECT_EQ(versionNamed(u"xp12"_s), 12);
    EXPECT_EQ(versionNamed(u"XP11"_s), 11);
    EXPECT_EQ(versionNamed(u"xp10"_s), 10);
    // The whole text has to match: neither a trailing blank nor a leading ./ is trimmed away.
    for (const QString& other : {u"xp9"_s, u"xp"_s, u"12"_s, u"xp12 "_s, u"./xp12"_s, QString()})
        EXPECT_EQ(versionNamed(other), std::nullopt) << other.toStdString();
}

} // namespace
