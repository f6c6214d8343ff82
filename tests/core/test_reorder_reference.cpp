// The fast reordering against the step-by-step reference, on thousands of generated cases rich in
// what makes the algorithm branch.
#include "core/reorder/checks.h"
#include "core/reorder/reorder.h"
#include "reference/reference_reorder.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Makes random scenery texts from one seeded engine. The tests use fixed seeds, so a failing round
// comes back on the next run with the same standard library. The helpers share m_random: one draw
// added or moved changes the cases after it.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Gives 0 to n - 1 and needs n to be at least 1, which is why userLines tests for an empty
    // model before it picks a line.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }

    // Mostly a few well-known names, so that lines meet again; sometimes one of many others.
    QString name()
    {
        static const QStringList pool = {
            u"Alpha"_s,     u"Beta"_s,          u"Gamma"_s,  u"Delta"_s,           u"Été"_s,
            u"KSEA Demo"_s, u"Ortho +48+002"_s, u"Zürich"_s, u"\U0001F6E9 Base"_s, u"x"_s};
        // 60 names in 100 are one of 400 tiles and the other 40 one of the ten in the pool, so a
        // given pool name turns up in 4 of 100 draws and a given tile in 0.15.
        if (chance(60))
            return u"Tile "_s + QString::number(below(400));
        return pool.at(below(int(pool.size())));
    }
    QString randomCase(QString text)
    {
        for (QChar& c : text) {
            // The halves of a surrogate pair have no case of their own and pass unchanged, so the
            // text stays valid UTF-16.
            if (chance(15))
                c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        return text;
    }
    QString entry()
    {
        // Cases 0 to 4 take one draw in 40 each; the other 35 give an ordinary entry. Case 4 puts
        // a tab and a second entry inside one line, which reads like two lines once lines are
        // joined by tabs, as in FastChecks.
        switch (below(40)) {
        case 0:
            return u"SCENERY_PACK *GLOBAL_AIRPORTS*"_s;
        case 1:
            return u"SCENERY_PACK D:/Other Scenery/"_s + name() + u'/';
        case 2:
            return u"# "_s + name();
        case 3:
            return chance(50) ? u"I"_s : u"SCENERY"_s;
        case 4:
            return u"SCENERY_PACK Custom Scenery/"_s + name()
                   + u"/sub/\tSCENERY_PACK Custom Scenery/"_s + name() + u'/';
        default:
            return (chance(60) ? u"SCENERY_PACK Custom Scenery/"_s
                               : u"SCENERY_PACK_DISABLED Custom Scenery/"_s)
                   + name() + u'/';
        }
    }
    // The space at the end of each prefix keeps the enabled one from matching a disabled line; 22
    // and 13 are the prefix lengths with that space. A line with neither prefix comes back
    // unchanged.
    QString counterpartOf(const QString& line)
    {
        if (line.startsWith(u"SCENERY_PACK_DISABLED "_s, Qt::CaseInsensitive))
            return u"SCENERY_PACK "_s + line.mid(22);
        if (line.startsWith(u"SCENERY_PACK "_s, Qt::CaseInsensitive))
            return u"SCENERY_PACK_DISABLED "_s + line.mid(13);
        return line;
    }
    QString header()
    {
        return chance(80) ? u"I\n1000 Version\nSCENERY"_s
                          : randomCase(u"I\n1000 version\nSCENERY"_s);
    }

    QStringList modelLines()
    {
        QStringList lines;
        const int n = below(14);
        for (int i = 0; i < n; ++i)
            lines << (chance(4) ? QString() : entry());
        // Adds trailing blank lines: none in 70 of 100 texts, one in 21, more in the other 9.
        while (chance(30))
            lines << QString();
        return lines;
    }
    QStringList userLines(const QStringList& model)
    {
        QStringList lines;
        const int n = below(18);
        for (int i = 0; i < n; ++i) {
            if (!model.isEmpty() && chance(60)) {
                QString line = model.at(below(int(model.size())));
                if (chance(25))
                    line = counterpartOf(line);
                // Blank lines taken from the model are mostly skipped, so the result can hold
                // fewer than n lines. The skip also passes over the duplicate step below.
                if (line.isEmpty() && chance(80))
                    continue;
                if (chance(20))
                    line = randomCase(line);
                lines << line;
            } else {
                lines << (chance(3) ? QString() : entry());
            }
            if (!lines.isEmpty() && chance(3))
                lines << lines.constLast(); // a duplicate
        }
        while (chance(30))
            lines << QString();
        return lines;
    }

private:
    std::mt19937 m_random;
};

struct Outcome
{
    SceneryTexts texts;
    test::Recorder io;
};

// Flattens each event to a line, so that one string comparison covers kind, order, wording and
// answers. Ticks are left out, so the two versions may differ in timing.
QString describe(const test::Recorder& io)
{
    QString text;
    for (const auto& e : io.events) {
        text += QString::number(int(e.kind)) + u'|' + e.dialog.message + u'|' + e.dialog.explanation
                + u'|' + e.dialog.actionCaption + u'|' + e.dialog.cancelCaption + u'|'
                + QString::number(e.dialog.icon) + u'|' + QString::number(e.answer) + u'|' + e.text
                + u'\n';
    }
    return text;
}

TEST(FastReorder, matchesTheStepByStepReferenceOnGeneratedCases)
{
    QTemporaryDir dir;
    // The folder beta differs in case from the generated Beta, and Extra matches no generated
    // name, so the folder check meets both situations.
    for (const QString& name : {u"Alpha"_s, u"beta"_s, u"Zürich"_s, u"Extra"_s})
        ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    const MaybeItem folder = GetFitemAbsPath(dir.path(), false);

    Generator random(20261213);
    int withDialogs = 0;
    int withFolderReport = 0;
    for (int round = 0; round < 6000; ++round) {
        const QStringList model = random.modelLines();
        const QStringList user = random.userLines(model);
        SceneryTexts input;
        input.TextModel =
            random.header() + (model.isEmpty() ? QString() : u'\n' + model.join(u'\n'));
        input.TextSrcSpack =
            random.header() + (user.isEmpty() ? QString() : u'\n' + user.join(u'\n'));
        // Now and then the two lists start out filled, which shows whether both versions treat old
        // content alike.
        if (random.chance(3))
            input.CoulModSpack = {1, 2};
        if (random.chance(3))
            input.CoulDestSpack = {7};
        QList<qint16> answers;
        // 70 answers in 100 are 1 outright and the rest are spread evenly over 0 to 3, so 1 comes
        // up in 77.5 of 100.
        for (int i = 0; i < 8; ++i)
            answers << qint16(random.chance(70) ? 1 : random.below(4));
        const bool withFolder = random.chance(40);

        // Both sides get copies of the same input and the same answers. The round's random draws
        // are finished by now, so the code under test cannot shift later rounds.
        Outcome fast{input, {}};
        Outcome reference{input, {}};
        fast.io.answers = answers;
        reference.io.answers = answers;
        CreerSpack(fast.texts, withFolder ? folder : std::nullopt, fast.io);
        reference::CreerSpack(reference.texts, withFolder ? folder : std::nullopt, reference.io);

        const std::string context = "round " + std::to_string(round) + "\nmodel:\n"
                                    + input.TextModel.toStdString() + "\nuser:\n"
                                    + input.TextSrcSpack.toStdString();
        ASSERT_EQ(fast.texts.TextDestSpack, reference.texts.TextDestSpack) << context;
        ASSERT_EQ(fast.texts.CoulModSpack, reference.texts.CoulModSpack) << context;
        ASSERT_EQ(fast.texts.CoulDestSpack, reference.texts.CoulDestSpack) << context;
        ASSERT_EQ(describe(fast.io), describe(reference.io)) << context;
        withDialogs += reference.io.dialogs().isEmpty() ? 0 : 1;
        // Counts messages, not rounds. Reading the reference alone is enough, since its events
        // have just been found equal to the fast version's.
        for (const QString& message : reference.io.messages())
            withFolderReport += message.contains(u"Custom Scenery\u201D"_s) ? 1 : 0;
    }
    // The generator must reach both the quiet and the troubled paths.
    EXPECT_GT(withDialogs, 1000);
    EXPECT_LT(withDialogs, 5500);
    EXPECT_GT(withFolderReport, 100);
}

TEST(FastChecks, matchTheReferenceOnTabJoinedLines)
{
    QTemporaryDir dir;
    // ALPHA2 starts with the same letters as Alpha but is never generated, so a check that
    // compared only beginnings would differ from one that compares whole names.
    for (const QString& name : {u"Alpha"_s, u"ALPHA2"_s, u"Beta"_s, u"Été"_s})
        ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    const MaybeItem folder = GetFitemAbsPath(dir.path(), false);
    Generator random(7);
    for (int round = 0; round < 2000; ++round) {
        QStringList lines;
        const int n = random.below(12);
        for (int i = 0; i < n; ++i)
            lines << random.randomCase(random.entry());
        const QString joined = lines.join(u'\t');
        ASSERT_EQ(TestModelScen(joined), reference::TestModelScen(joined)) << joined.toStdString();
        ASSERT_EQ(TestFolderScen(joined, folder), reference::TestFolderScen(joined, folder))
            << joined.toStdString();
    }
}

} // namespace
