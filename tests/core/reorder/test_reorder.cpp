/*
 * Tests the reordering of a user's scenery list by a model list, first on small written cases and
 * then against a step-by-step reference on generated ones. The fixture fills both inputs, runs the
 * reordering with a recorder in place of real dialogs, and reads back the result, the coloured
 * offsets and the events. The expected results follow two passes: lines known to the model are
 * placed in its order, then the user's remaining lines go in at their own line numbers and are
 * coloured. The generated cases give both implementations the same input and answers, then compare
 * texts, offsets and events.
 */
#include "core/reorder/checks.h"
#include "core/reorder/reorder.h"
#include "core/text/localisation.h"
#include "reference/reference_reorder.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::spack;

namespace {

const QString Header = u"I\n1000 version\nSCENERY\n"_s;

class CreerSpackTest : public ::testing::Test
{
protected:
    // Fills the two input texts only. Colour lists and recorded events stay as they were, so a
    // test can preset them, and must reset them between two calls. Without a folder, nothing on
    // disk is compared.
    void reorder(const QStringList& model, const QStringList& user, MaybeItem folder = std::nullopt)
    {
        texts.TextModel = spack(model);
        texts.TextSrcSpack = spack(user);
        CreerSpack(texts, folder, io);
    }

    // The result's lines after the header, without the final line feed.
    QStringList resultBody() const
    {
        // The final line feed leaves an empty last piece, which removeLast drops; mid(3) then
        // drops the three header lines. The check is an EXPECT because ASSERT returns without a
        // value, which a function with a result does not allow.
        QStringList lines = texts.TextDestSpack.split(u'\n');
        EXPECT_TRUE(texts.TextDestSpack.endsWith(u'\n'));
        lines.removeLast();
        return lines.mid(3);
    }

    // The whole lines that a colour list points at; each offset must be a line start.
    static QStringList linesAt(const QString& text, const OffsetList& offsets)
    {
        QStringList lines;
        for (const qint64 offset : offsets) {
            EXPECT_TRUE(offset == 0 || text.at(offset - 1) == u'\n') << "offset " << offset;
            // The last line may lack a line feed: indexOf then gives -1, and mid with a length of
            // -1 takes the rest.
            const qsizetype end = text.indexOf(u'\n', offset);
            lines << text.mid(offset, end < 0 ? -1 : end - offset);
        }
        return lines;
    }

    QStringList modelColoured() const { return linesAt(texts.TextModel, texts.CoulModSpack); }
    QStringList resultColoured() const { return linesAt(texts.TextDestSpack, texts.CoulDestSpack); }

    SceneryTexts texts;
    test::Recorder io;
};

TEST_F(CreerSpackTest, userEntriesTakeTheModelsOrder)
{
    reorder({en(u"A"_s), en(u"B"_s), en(u"C"_s)}, {en(u"C"_s), en(u"B"_s), en(u"A"_s)});
    EXPECT_EQ(texts.TextDestSpack,
              Header + en(u"A"_s) + u'\n' + en(u"B"_s) + u'\n' + en(u"C"_s) + u'\n');
    EXPECT_TRUE(texts.CoulModSpack.isEmpty());
    EXPECT_TRUE(texts.CoulDestSpack.isEmpty());
    EXPECT_TRUE(io.events.isEmpty());
}

TEST_F(CreerSpackTest, theUsersOnOffStateIsKeptAtTheModelsPlace)
{
    reorder({dis(u"A"_s), en(u"B"_s)}, {dis(u"B"_s), en(u"A"_s)});
    EXPECT_EQ(resultBody(), (QStringList{en(u"A"_s), dis(u"B"_s)}));
    EXPECT_TRUE(io.events.isEmpty());
}

TEST_F(CreerSpackTest, theModelsLettersWinWhenOnlyCaseDiffers)
{
    // The user has BETA enabled and the model has Beta disabled: the on/off state comes from the
    // user, the spelling from the model.
    reorder({en(u"Alpha"_s), dis(u"Beta"_s)},
            {u"scenery_pack custom scenery/BETA/"_s, en(u"ALPHA"_s)});
    EXPECT_EQ(resultBody(), (QStringList{en(u"Alpha"_s), en(u"Beta"_s)}));
    EXPECT_TRUE(io.events.isEmpty());
}

TEST_F(CreerSpackTest, aModelEntryTheUserLacksIsColouredInTheModel)
{
    reorder({en(u"A"_s), en(u"Missing"_s), en(u"B"_s)}, {en(u"B"_s), en(u"A"_s)});
    EXPECT_EQ(resultBody(), (QStringList{en(u"A"_s), en(u"B"_s)}));
    EXPECT_EQ(modelColoured(), QStringList{en(u"Missing"_s)});
    EXPECT_TRUE(texts.CoulDestSpack.isEmpty());
}

TEST_F(CreerSpackTest, anUnknownUserEntryKeepsItsLineNumberWhenTheResultIsLongEnough)
{
    // User line 5 is unknown to the model; the model pass already gives more than 5 lines.
    reorder({en(u"A"_s), en(u"B"_s), en(u"C"_s), en(u"D"_s)},
            {en(u"D"_s), en(u"C"_s), en(u"Own"_s), en(u"B"_s), en(u"A"_s)});
    EXPECT_EQ(resultBody(),
              (QStringList{en(u"A"_s), en(u"B"_s), en(u"Own"_s), en(u"C"_s), en(u"D"_s)}));
    EXPECT_EQ(resultColoured(), QStringList{en(u"Own"_s)});
    EXPECT_TRUE(io.events.isEmpty());
}

TEST_F(CreerSpackTest, unknownLinesBeyondTheResultGoToTheEndInTheirOrder)
{
    reorder({en(u"A"_s)}, {en(u"A"_s), u""_s, en(u"X"_s), en(u"Y"_s), u"# note"_s});
    EXPECT_EQ(resultBody(), (QStringList{en(u"A"_s), en(u"X"_s), en(u"Y"_s), u"# note"_s}));
    EXPECT_EQ(resultColoured(), (QStringList{en(u"X"_s), en(u"Y"_s), u"# note"_s}));
    // The user's blank line is not carried over, so the comparison warns.
    EXPECT_EQ(io.messages(), QStringList{Localisation::Txt_ProblemCompInitFinal()});
}

TEST_F(CreerSpackTest, aDuplicatedKnownLineWarnsThenSitsOnceAtItsFirstCopy)
{
    reorder({en(u"A"_s), en(u"B"_s), en(u"C"_s)}, {en(u"A"_s), en(u"B"_s), en(u"A"_s), en(u"C"_s)});
    EXPECT_EQ(resultBody(), (QStringList{en(u"A"_s), en(u"B"_s), en(u"C"_s)}));
    EXPECT_EQ(resultColoured(), QStringList{en(u"A"_s)});
    EXPECT_EQ(io.trace(),
              (QStringList{u"beep"_s, u"dialog:"_s + Localisation::Txt_ProbLignPresDxFois(),
                           u"beep"_s, u"dialog:"_s + Localisation::Txt_ProblemCompInitFinal()}));
    const MessageBoxRequest warning = io.dialogs().constFirst();
    EXPECT_EQ(warning.explanation, en(u"A"_s));
    EXPECT_EQ(warning.actionCaption, u"Ok"_s);
    EXPECT_TRUE(warning.cancelCaption.isEmpty());
    EXPECT_TRUE(warning.alternateCaption.isEmpty());
    EXPECT_EQ(warning.icon, IconNote);
}

TEST_F(CreerSpackTest, theAnswerToAWarningDecidesWhetherTheModelPlacesTheLine)
{
    struct Case
    {
        qint16 answer;
        QStringList body;
        qsizetype colouredLines;
    };
    // Answered with its button, the warning skips the model line and the user pass places the
    // first copy at its own line number, coloured; a dialog closed otherwise lets the model place
    // it.
    const Case cases[] = {{DialogAction, {en(u"B"_s), en(u"A"_s)}, 1},
                          {DialogClosed, {en(u"A"_s), en(u"B"_s)}, 0}};
    for (const Case& c : cases) {
        // Offsets left by the previous case would be reported as leftovers and its events would
        // mix with the new ones, so both start afresh.
        texts = SceneryTexts();
        io = test::Recorder();
        io.answers = {c.answer};
        reorder({en(u"A"_s), en(u"B"_s)}, {en(u"B"_s), en(u"A"_s), en(u"A"_s)});
        EXPECT_EQ(resultBody(), c.body) << c.answer;
        EXPECT_EQ(texts.CoulDestSpack.size(), c.colouredLines) << c.answer;
        EXPECT_EQ(io.messages(), (QStringList{Localisation::Txt_ProbLignPresDxFois(),
                                              Localisation::Txt_ProblemCompInitFinal()}));
    }
}

TEST_F(CreerSpackTest, aDuplicatedUnknownLineIsPlacedOnceWithoutDuplicateWarning)
{
    // The duplicate warning concerns lines that the model knows. X is unknown to it, so the lost
    // second copy shows only in the final comparison.
    reorder({en(u"A"_s)}, {en(u"A"_s), en(u"X"_s), en(u"X"_s)});
    EXPECT_EQ(resultBody(), (QStringList{en(u"A"_s), en(u"X"_s)}));
    EXPECT_EQ(resultColoured(), QStringList{en(u"X"_s)});
    EXPECT_EQ(io.messages(), QStringList{Localisation::Txt_ProblemCompInitFinal()});
}

TEST_F(CreerSpackTest, bothFormsOfAnEntryWarnAndStayAtTheirOwnLines)
{
    reorder({en(u"A"_s), en(u"B"_s), en(u"C"_s)},
            {en(u"C"_s), dis(u"A"_s), en(u"B"_s), en(u"A"_s)});
    ASSERT_EQ(io.messages(), QStringList{Localisation::Txt_ProbLignEquiv()});
    EXPECT_EQ(io.dialogs().constFirst().explanation, en(u"A"_s) + u'\n' + dis(u"A"_s));
    EXPECT_EQ(resultBody(), (QStringList{en(u"B"_s), dis(u"A"_s), en(u"C"_s), en(u"A"_s)}));
    EXPECT_EQ(resultColoured(), (QStringList{dis(u"A"_s), en(u"A"_s)}));
    EXPECT_EQ(io.beeps(), 1);
}

TEST_F(CreerSpackTest, blankLinesOfTheModelStayAndTheUsersDoNot)
{
    // The user has no blank line here, so the one kept from the model makes the lists differ and
    // the comparison warns.
    reorder({en(u"A"_s), u""_s, en(u"B"_s)}, {en(u"B"_s), en(u"A"_s)});
    EXPECT_EQ(resultBody(), (QStringList{en(u"A"_s), u""_s, en(u"B"_s)}));
    EXPECT_EQ(io.messages(), QStringList{Localisation::Txt_ProblemCompInitFinal()});
}

TEST_F(CreerSpackTest, aUserFileWithOnlyTheHeaderColoursEveryModelEntry)
{
    reorder({en(u"A"_s), u""_s, dis(u"B"_s)}, {});
    // The one line after the header is the model's blank, which is not coloured as missing.
    EXPECT_EQ(texts.TextDestSpack, Header + u'\n');
    EXPECT_EQ(modelColoured(), (QStringList{en(u"A"_s), dis(u"B"_s)}));
}

TEST_F(CreerSpackTest, trailingBlankLinesChangeNothing)
{
    reorder({en(u"A"_s), en(u"B"_s), u""_s, u""_s}, {en(u"B"_s), en(u"A"_s), u""_s});
    EXPECT_EQ(texts.TextDestSpack, Header + en(u"A"_s) + u'\n' + en(u"B"_s) + u'\n');
    EXPECT_TRUE(io.events.isEmpty());
}

TEST_F(CreerSpackTest, theResultAlwaysCarriesTheProgramsOwnHeader)
{
    texts.TextModel = u"i\n1000 VERSION\nscenery\n"_s + en(u"A"_s);
    texts.TextSrcSpack = u"I\n1000 Version\nSCENERY\n"_s + en(u"A"_s);
    CreerSpack(texts, std::nullopt, io);
    EXPECT_EQ(texts.TextDestSpack, Header + en(u"A"_s) + u'\n');
    EXPECT_TRUE(io.events.isEmpty());
}

TEST_F(CreerSpackTest, aModelNamingAFolderTwiceGivesNoResult)
{
    // An enabled and a disabled form count as the same folder named twice. The error text replaces
    // the whole result, and the model's colour list stays empty.
    reorder({en(u"A"_s), dis(u"A"_s), en(u"B"_s)}, {en(u"A"_s), en(u"B"_s)});
    EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
    EXPECT_EQ(io.trace(),
              (QStringList{u"beep"_s,
                           u"dialog:"_s + Localisation::Txt_ScenPlusDuneFois() + u"\n - A"_s}));
    EXPECT_TRUE(io.dialogs().constFirst().explanation.isEmpty());
    EXPECT_TRUE(texts.CoulModSpack.isEmpty());
}

TEST_F(CreerSpackTest, listsLeftFilledAreReportedAndEmptiedBeforeUse)
{
    // The reports give the last index, one less than the count: two offsets read 1, one offset
    // reads 0, and an empty list would read -1.
    texts.CoulModSpack = {7, 9};
    texts.CoulDestSpack = {5};
    reorder({en(u"A"_s), en(u"Gone"_s)}, {en(u"A"_s)});
    EXPECT_EQ(io.internalErrors(),
              (QStringList{u"Error ! Please contact the authors.\nRunSpack, It should be -1 :\n"
                           u"CoulModSpack.LastIndex = 1"_s,
                           u"Error ! Please contact the authors.\nRunSpack, It should be -1 :\n"
                           u"CoulDestSpack.LastIndex = 0"_s}));
    EXPECT_EQ(io.beeps(), 6); // three before each report
    EXPECT_EQ(modelColoured(), QStringList{en(u"Gone"_s)});
    EXPECT_TRUE(texts.CoulDestSpack.isEmpty());
}

TEST_F(CreerSpackTest, theFolderIsComparedOnceTheResultHoldsTheSameLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"A"_s));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Extra"_s));
    // Extra is only on disk and B only in the lists, so each is named in its own half of one
    // dialog; A is in both and is not mentioned.
    reorder({en(u"A"_s), en(u"B"_s)}, {en(u"B"_s), en(u"A"_s)}, GetFitemAbsPath(dir.path(), false));
    ASSERT_EQ(io.dialogs().size(), 1);
    EXPECT_EQ(io.messages().constFirst(),
              Localisation::Txt_DossDsDossPasDsScen() + u"\n - Extra\n \n"_s
                  + Localisation::Txt_ScenDsScenIniPasDsDoss() + u"\n - B"_s);
    EXPECT_EQ(io.beeps(), 1);
}

TEST_F(CreerSpackTest, theFolderIsNotComparedAfterAFailedComparison)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Extra"_s));
    // The doubled A makes the final comparison fail. Extra has no entry, so it would be reported
    // if the folder were still looked at.
    reorder({en(u"A"_s)}, {en(u"A"_s), en(u"A"_s)}, GetFitemAbsPath(dir.path(), false));
    EXPECT_EQ(io.messages().constLast(), Localisation::Txt_ProblemCompInitFinal());
    for (const QString& message : io.messages())
        EXPECT_FALSE(message.startsWith(Localisation::Txt_DossDsDossPasDsScen()));
}

TEST_F(CreerSpackTest, offsetsCountCharactersNotBytes)
{
    // É and Ω are one QChar each but two bytes in UTF-8. Counted in bytes, the offset of Zürich
    // would be one too high and that of Nouveau two, and linesAt would find no line start there.
    reorder({en(u"Éte"_s), en(u"Zürich"_s), en(u"Ω"_s)},
            {en(u"Ω"_s), en(u"Éte"_s), en(u"Nouveau €"_s)});
    EXPECT_EQ(modelColoured(), QStringList{en(u"Zürich"_s)});
    EXPECT_EQ(resultColoured(), QStringList{en(u"Nouveau €"_s)});
}

TEST(View, eachPopupRowMeansItsTextItsColoursAndTheFileItWasReadFrom)
{
    SceneryTexts texts{u"m"_s, u"s"_s, u"d"_s, {1}, {2}, {}, {}};
    texts.ModelStamp.path = u"/model.ini"_s;
    texts.SourceStamp.path = u"/scenery_packs.ini"_s;
    const struct
    {
        qint64 row;
        View view;
        QString text;
        // Compared by address: a view must hand out the list inside texts, not a copy. The user's
        // own text has no colour list.
        OffsetList* colours;
        // The result has no stamp of its own; its view gives the stamp of the user's file.
        QString stampPath;
    } cases[] = {
        {0, View::Model, u"m"_s, &texts.CoulModSpack, u"/model.ini"_s},
        {1, View::Before, u"s"_s, nullptr, u"/scenery_packs.ini"_s},
        {2, View::After, u"d"_s, &texts.CoulDestSpack, u"/scenery_packs.ini"_s},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(viewOfRow(c.row), c.view) << c.row;
        EXPECT_EQ(textOf(texts, c.view), c.text) << c.row;
        EXPECT_EQ(coloursOf(texts, c.view), c.colours) << c.row;
        EXPECT_EQ(stampOf(texts, c.view).path, c.stampPath) << c.row;
    }
    for (const qint64 row : {-1, 3, 1000})
        EXPECT_EQ(viewOfRow(row), std::nullopt) << row;
    // textOf gives a reference to the stored text, so an edit made through a view changes texts
    // itself.
    textOf(texts, View::Before) = u"edited"_s;
    EXPECT_EQ(texts.TextSrcSpack, u"edited"_s);
}

TEST(InitVars, clearsWhatItIsAskedToAndAlwaysTheResult)
{
    FileStamp modelStamp;
    modelStamp.path = u"/model.ini"_s;
    FileStamp sourceStamp;
    sourceStamp.path = u"/scenery_packs.ini"_s;
    const SceneryTexts full{u"m"_s, u"s"_s, u"d"_s, {1}, {2}, modelStamp, sourceStamp};
    // The first flag clears the model's text, colours and stamp, the second the user's text and
    // stamp; the result goes even when both are false. Each call starts from a new copy of full,
    // so an earlier call cannot hide what a later one fails to clear.
    SceneryTexts texts = full;
    InitVars(texts, false, false);
    EXPECT_EQ(texts.TextModel, u"m"_s);
    EXPECT_EQ(texts.CoulModSpack, OffsetList{1});
    EXPECT_EQ(texts.TextSrcSpack, u"s"_s);
    EXPECT_TRUE(texts.TextDestSpack.isEmpty());
    EXPECT_TRUE(texts.CoulDestSpack.isEmpty());
    EXPECT_EQ(texts.ModelStamp, modelStamp);
    EXPECT_EQ(texts.SourceStamp, sourceStamp);

    texts = full;
    InitVars(texts, true, false);
    EXPECT_TRUE(texts.TextModel.isEmpty());
    EXPECT_TRUE(texts.CoulModSpack.isEmpty());
    EXPECT_FALSE(texts.ModelStamp.isSet());
    EXPECT_EQ(texts.TextSrcSpack, u"s"_s);
    EXPECT_EQ(texts.SourceStamp, sourceStamp);

    texts = full;
    InitVars(texts, false, true);
    EXPECT_TRUE(texts.TextSrcSpack.isEmpty());
    EXPECT_FALSE(texts.SourceStamp.isSet());
    EXPECT_EQ(texts.TextModel, u"m"_s);
    EXPECT_EQ(texts.ModelStamp, modelStamp);
}

// The fast reordering against the step-by-step reference, on thousands of generated cases rich in
// what makes the algorithm branch.

class Generator
{
public:
    // The seed fixes the sequence within one build only: the standard leaves open how
    // uniform_int_distribution maps the engine's numbers, so another standard library may give
    // other cases.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Gives 0 to n - 1. n must be at least 1, so a caller that picks from a list first checks that
    // it is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }

    // Mostly a few well-known names, so that lines meet again; sometimes one of many others.
    QString name()
    {
        static const QStringList pool = {
            u"Alpha"_s,     u"Beta"_s,          u"Gamma"_s,  u"Delta"_s,           u"Été"_s,
            u"KSEA Demo"_s, u"Ortho +48+002"_s, u"Zürich"_s, u"\U0001F6E9 Base"_s, u"x"_s};
        // Sixty draws in a hundred give one of 400 tile names, the other forty one of the ten in
        // the pool. A given pool name thus comes up in about 4 draws of 100, a given tile in 0.15.
        if (chance(60))
            return u"Tile "_s + QString::number(below(400));
        return pool.at(below(int(pool.size())));
    }
    // Changes its own copy, flipping about 15 letters in 100. One QChar replaces one QChar, so the
    // length stays the same.
    QString randomCase(QString text)
    {
        for (QChar& c : text) {
            if (chance(15))
                c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        return text;
    }
    QString entry()
    {
        // Five of the 40 values give a rare form, one chance in 40 each; the other 35 give a plain
        // entry, enabled six times in ten.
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
            // The tab inside this line is the character that the check test below puts between
            // joined lines, so there the line reads as two entries.
            return u"SCENERY_PACK Custom Scenery/"_s + name()
                   + u"/sub/\tSCENERY_PACK Custom Scenery/"_s + name() + u'/';
        default:
            return (chance(60) ? u"SCENERY_PACK Custom Scenery/"_s
                               : u"SCENERY_PACK_DISABLED Custom Scenery/"_s)
                   + name() + u'/';
        }
    }
    // Swaps the enabled and disabled forms. 22 and 13 are the prefix lengths with their space, and
    // that space keeps the short prefix from matching a disabled line. A line with neither prefix
    // comes back unchanged.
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
        while (chance(30))
            lines << QString();
        return lines;
    }
    // Takes about 60 lines in 100 from the model, some with the on/off state or letter case
    // changed, so the two lists share entries in a different order. Up to 17 draws are made, but
    // skipped blanks, doubled lines and blanks added at the end change the final count.
    QStringList userLines(const QStringList& model)
    {
        QStringList lines;
        const int n = below(18);
        for (int i = 0; i < n; ++i) {
            if (!model.isEmpty() && chance(60)) {
                QString line = model.at(below(int(model.size())));
                if (chance(25))
                    line = counterpartOf(line);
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

// Writes the events in their order into one string, so a single comparison covers kind, wording,
// captions, icon and answer, and a mismatch prints in readable form.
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
    // beta differs from the pool's Beta only in case, and Extra is a name that the generator never
    // makes, so it is a folder without an entry.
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
        // Leftover offsets in a few rounds bring the reports about filled lists into the
        // comparison.
        if (random.chance(3))
            input.CoulModSpack = {1, 2};
        if (random.chance(3))
            input.CoulDestSpack = {7};
        QList<qint16> answers;
        for (int i = 0; i < 8; ++i)
            answers << qint16(random.chance(70) ? 1 : random.below(4));
        const bool withFolder = random.chance(40);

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
        for (const QString& message : reference.io.messages())
            withFolderReport += message.contains(u"Custom Scenery\u201D"_s) ? 1 : 0;
    }
    // The generator must reach both the quiet and the troubled paths.
    EXPECT_GT(withDialogs, 1000);
    // With fewer than 5500 of 6000 rounds showing a dialog, more than 500 must run without one.
    EXPECT_LT(withDialogs, 5500);
    EXPECT_GT(withFolderReport, 100);
}

TEST(FastChecks, matchTheReferenceOnTabJoinedLines)
{
    QTemporaryDir dir;
    for (const QString& name : {u"Alpha"_s, u"ALPHA2"_s, u"Beta"_s, u"Été"_s})
        ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    const MaybeItem folder = GetFitemAbsPath(dir.path(), false);
    Generator random(7);
    for (int round = 0; round < 2000; ++round) {
        QStringList lines;
        const int n = random.below(12);
        for (int i = 0; i < n; ++i)
            lines << random.randomCase(random.entry());
        // Both checks take their entries as one tab-joined string. n can be 0, which tries the
        // empty string too.
        const QString joined = lines.join(u'\t');
        ASSERT_EQ(TestModelScen(joined), reference::TestModelScen(joined)) << joined.toStdString();
        ASSERT_EQ(TestFolderScen(joined, folder), reference::TestFolderScen(joined, folder))
            << joined.toStdString();
    }
}

} // namespace
