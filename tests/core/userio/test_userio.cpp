/*
 * Exercises the user-facing calls against a recorder that logs beeps, dialogs and internal errors
 * with their tick and answers dialogs from a prepared list. Messages and questions are checked
 * through the order of that log, while beeping and pausing are checked through the tick counter.
 * The text functions cut a string at its placeholders and join values back in. Given a reporter,
 * they log an internal error for a piece that does not exist, so an empty log is part of the
 * expected result for good input.
 */
#include "core/text/localisation.h"
#include "core/userio/userio.h"
#include "support/recorder.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

TEST(UserIO, everyMessageBeepsFirstAndAQuestionIsTrueForItsActionOnly)
{
    test::Recorder io;
    // Answers are used up in order, one per dialog: the three questions get action, cancel and
    // alternate, and the last two both count as no.
    io.answers = {DialogAction, DialogAction, DialogCancel,
                  DialogAlternate}; // notify takes the first
    QObject window;

    io.notify(QStringLiteral("Dit"), IconCaution, &window, QStringLiteral("pourquoi"));
    EXPECT_TRUE(io.confirm(QStringLiteral("Oui ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    EXPECT_FALSE(
        io.confirm(QStringLiteral("Encore ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    EXPECT_FALSE(io.confirm(QStringLiteral("Et ?"), QStringLiteral("Oui"), QStringLiteral("Non")));
    io.internalFault(QStringLiteral("Where"));

    // The trace fixes the order as well as the content: one beep ahead of each dialog, but three
    // ahead of the internal fault.
    EXPECT_EQ(io.trace(),
              (QStringList{QStringLiteral("beep"), QStringLiteral("dialog:Dit"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Oui ?"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Encore ?"),
                           QStringLiteral("beep"), QStringLiteral("dialog:Et ?"),
                           QStringLiteral("beep"), QStringLiteral("beep"), QStringLiteral("beep"),
                           QStringLiteral("internal:") + InternalErrorHead + PlatformEol
                               + QStringLiteral("Where")}));
    // A plain message has a default action caption and an empty cancel caption; the explanation,
    // icon and window must arrive as given.
    const MessageBoxRequest told = io.dialogs().at(0);
    EXPECT_EQ(told.actionCaption, QStringLiteral("Ok"));
    EXPECT_TRUE(told.cancelCaption.isEmpty());
    EXPECT_EQ(told.explanation, QStringLiteral("pourquoi"));
    EXPECT_EQ(told.icon, IconCaution);
    EXPECT_EQ(told.window, &window);
    const MessageBoxRequest asked = io.dialogs().at(1);
    EXPECT_EQ(asked.actionCaption, QStringLiteral("Oui"));
    EXPECT_EQ(asked.cancelCaption, QStringLiteral("Non"));
}

TEST(BeepNbT, beepsNTimesTenTicksApart)
{
    test::Recorder io;
    io.fakeClock.set(500);
    BeepNbT(io, 3);
    ASSERT_EQ(io.beeps(), 3);
    // The events hold nothing but the three beeps here, so their ticks can be read by position.
    const qint64 first = io.events.at(0).tick;
    const qint64 second = io.events.at(1).tick;
    const qint64 third = io.events.at(2).tick;
    EXPECT_GE(second - first, 10);
    EXPECT_GE(third - second, 10);
    // Two gaps of 10 make 20; the other 4 ticks allow for the counter moving on while it is read.
    EXPECT_LE(third - first, 24); // no longer than asked, give or take the reads

    // Zero and negative counts must not enter the loop at all; qint16 matches the signed range a
    // caller can pass.
    for (const qint16 n : {qint16(0), qint16(-2)}) {
        test::Recorder silent;
        BeepNbT(silent, n);
        EXPECT_EQ(silent.beeps(), 0);
    }
    test::Recorder once;
    BeepNbT(once, 1);
    EXPECT_EQ(once.beeps(), 1);
}

TEST(Pause, waitsUntilTheCounterHasAdvancedByTheGivenTicks)
{
    test::FakeTickClock clock;
    clock.set(1000);
    clock.autoStep = 3;
    Pause(clock, 10);
    // Reads at 1000 (start), 1003, 1006, 1009, 1012: stops at the first read 10 or more past.
    EXPECT_EQ(clock.ticks(), 1015);
}

TEST(SystemTickClock, advancesSixtyTimesASecond)
{
    const SystemTickClock clock;
    const qint64 before = clock.ticks();
    Pause(clock, 6);
    const qint64 after = clock.ticks();
    // The pause itself guarantees the lower bound. The upper one leaves room for a busy machine
    // but still stays under a second's worth of ticks.
    EXPECT_GE(after - before, 6);
    EXPECT_LT(after - before, 60);
}

TEST(FracTexte, givesEachPieceBetweenPlaceholders)
{
    test::Recorder io;
    const QString text = u"A\u00BF%B\u00BF%C"_s;
    // Pieces are numbered from 1, so two placeholders give pieces 1 to 3.
    EXPECT_EQ(FracTexte(text, 1, io), u"A"_s);
    EXPECT_EQ(FracTexte(text, 2, io), u"B"_s);
    EXPECT_EQ(FracTexte(text, 3, io), u"C"_s);
    // A placeholder at the very start makes piece 1 empty. That is a valid result, so nothing may
    // be reported for it.
    EXPECT_EQ(FracTexte(u"\u00BF%tail"_s, 1, io), u""_s);
    EXPECT_TRUE(io.events.isEmpty());

    const QString save = Localisation::Txt_SurSauv();
    // The quotation marks belong to the pieces, which lets a caller put the bare file name between
    // them.
    EXPECT_EQ(FracTexte(save, 1, io), u"Êtes-vous sûr de vouloir enregistrer \u201C"_s);
    EXPECT_EQ(FracTexte(save, 2, io), u"\u201D comme \u201C"_s);
    EXPECT_EQ(FracTexte(save, 3, io), u"\u201D ?"_s);
    EXPECT_TRUE(io.events.isEmpty());
}

TEST(FracTexte, anOutOfRangePieceReportsAnInternalErrorAndGivesNothing)
{
    // The text has two pieces, so 3 is the first number past the end, and 0 and -1 lie before the
    // start.
    for (const qint16 piece : {qint16(3), qint16(0), qint16(-1)}) {
        test::Recorder io;
        const QString text = u"A\u00BF%B"_s;
        EXPECT_EQ(FracTexte(text, piece, io), u""_s);
        ASSERT_EQ(io.internalErrors().size(), 1);
        EXPECT_EQ(io.internalErrors().constFirst(),
                  u"Error ! Please contact the authors.\nFracTexte. Partie = "_s
                      + QString::number(piece) + u"\n \n"_s + text);
        // The error is recorded without the three beeps that internalFault gives.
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

TEST(FillPlaceholders, whereTheCountsAgreeBothFormsGiveTheSameText)
{
    const QString two = u"A\u00BF%B\u00BF%C"_s;
    const QStringList values = {u"1"_s, u"2"_s};
    test::Recorder io;
    // The form without a reporter differs only when the counts disagree, so it can stand in for
    // this one here.
    EXPECT_EQ(FillPlaceholders(two, values, io), FillPlaceholders(two, values));
    EXPECT_EQ(FillPlaceholders(two, values, io), u"A1B2C"_s);
    EXPECT_TRUE(io.events.isEmpty());
}

} // namespace
