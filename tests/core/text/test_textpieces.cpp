#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

TEST(FracTexte, givesEachPieceBetweenPlaceholders)
{
    test::Recorder io;
    const QString text = u"A\u00BF%B\u00BF%C"_s;
    EXPECT_EQ(FracTexte(text, 1, io), u"A"_s);
    EXPECT_EQ(FracTexte(text, 2, io), u"B"_s);
    EXPECT_EQ(FracTexte(text, 3, io), u"C"_s);
    EXPECT_EQ(FracTexte(u"\u00BF%tail"_s, 1, io), u""_s);
    EXPECT_TRUE(io.events.isEmpty());

    const QString save = Localisation::Txt_SurSauv();
    EXPECT_EQ(FracTexte(save, 1, io), u"Êtes-vous sûr de vouloir enregistrer \u201C"_s);
    EXPECT_EQ(FracTexte(save, 2, io), u"\u201D comme \u201C"_s);
    EXPECT_EQ(FracTexte(save, 3, io), u"\u201D ?"_s);
    EXPECT_TRUE(io.events.isEmpty());
}

TEST(FracTexte, anOutOfRangePieceReportsAnInternalErrorAndGivesNothing)
{
    for (const qint16 piece : {qint16(3), qint16(0), qint16(-1)}) {
        test::Recorder io;
        const QString text = u"A\u00BF%B"_s;
        EXPECT_EQ(FracTexte(text, piece, io), u""_s);
        ASSERT_EQ(io.internalErrors().size(), 1);
        EXPECT_EQ(io.internalErrors().constFirst(),
                  u"Error ! Please contact the authors.\nFracTexte. Partie = "_s
                      + QString::number(piece) + u"\n \n"_s + text);
        EXPECT_EQ(io.beeps(), 0);
    }
}

TEST(FillPlaceholders, putsValuesBetweenThePieces)
{
    test::Recorder io;
    EXPECT_EQ(
        FillPlaceholders(Localisation::Txt_SurSauv(), {u"a.ini"_s, u"b.ini"_s}, io),
        u"Êtes-vous sûr de vouloir enregistrer \u201Ca.ini\u201D comme \u201Cb.ini\u201D ?"_s);
    EXPECT_EQ(FillPlaceholders(Localisation::Txt_NomExiste(), {u"x.txt"_s}, io),
              u"Un fichier nommé \u201Cx.txt\u201D existe déjà."_s);
    EXPECT_TRUE(io.events.isEmpty());
}

TEST(FillPlaceholders, withNoOneToTellAnUnfilledPlaceholderIsEmptyAndAnExtraValueDropped)
{
    const QString two = u"A\u00BF%B\u00BF%C"_s;
    const struct
    {
        QStringList values;
        QString filled;
    } cases[] = {
        {{u"1"_s, u"2"_s}, u"A1B2C"_s},
        {{u"1"_s}, u"A1BC"_s},
        {{u"1"_s, u"2"_s, u"3"_s}, u"A1B2C"_s},
        {{}, u"ABC"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillPlaceholders(two, c.values), c.filled) << c.values.join(u',').toStdString();
        // Where the counts agree, both forms give the same text.
        if (c.values.size() == 2) {
            test::Recorder io;
            EXPECT_EQ(FillPlaceholders(two, c.values, io), c.filled);
        }
    }
    EXPECT_EQ(FillPlaceholders(u"none"_s, {u"x"_s}), u"none"_s);
}

TEST(OneLine, everyLineOrTabBreakBecomesASpaceAndNothingElseChanges)
{
    const QString breaks = u"\t\n\r\v\f\u0085\u2028\u2029"_s;
    for (const QChar c : breaks) {
        const QString cell = u"a"_s + c + u"b"_s;
        EXPECT_EQ(oneLine(cell), u"a b"_s) << "U+" << std::hex << int(c.unicode());
    }
    // Other controls and spaces are the user's own.
    const QString kept = u"a\u0000b\u001Fc\u00A0d\u200Be e"_s;
    EXPECT_EQ(oneLine(kept), kept);
}

TEST(MenuLabEt, escapesAndUnescapesAmpersandsLeftToRight)
{
    EXPECT_EQ(MenuLabEt(u"A&B"_s, true), u"A&&B"_s);
    EXPECT_EQ(MenuLabEt(u"A&&&B"_s, false), u"A&&B"_s);
    EXPECT_EQ(MenuLabEt(u"A&&B"_s, false), u"A&B"_s);
    EXPECT_EQ(MenuLabEt(u"none"_s, true), u"none"_s);
}

} // namespace
