/*
 * Tests editing in the main window's text area: switching entries on and off, searching, pasting
 * and typing line breaks. A test puts text into one of the window's stored texts, has it
 * displayed, sets a selection and presses a button by its object name. Results are read from both
 * the area and the stored text, which must agree after an edit, and from the sounds noted by the
 * fake dialogs. Held modifier keys come from the fake desktop, so the buttons can be clicked
 * normally.
 */
#include "mainwindow/winmain.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::spack;

namespace {

class EditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = &test::openMainWindow(dialogs, desktop);
        // Drops whatever was recorded while the window opened, so each test counts its own sounds
        // and beeps.
        dialogs.recorder.events.clear();
        area = window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    }
    void TearDown() override { test::closeWindows(); }
    // Sets the stored result and has the area redrawn from it, as the program does, so the two
    // start out equal.
    void show(const QString& text)
    {
        window->texts.TextDestSpack = text;
        window->AffArea();
    }
    // A length of 0 places a bare caret. Otherwise the second move keeps the anchor, which leaves
    // the caret at the end of the selection.
    void select(qsizetype start, qsizetype length)
    {
        QTextCursor cursor(area->document());
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
    }
    QString selected() const
    {
        // selectedText() separates lines with U+2029, which is turned into a line feed so that
        // selections compare with ordinary strings.
        return area->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    void press(const QString& name) { window->findChild<QAbstractButton*>(name)->click(); }
    void search(const QString& needle)
    {
        window->findChild<QLineEdit*>(u"TextFieldCherch"_s)->setText(needle);
        press(u"PushButtCherch"_s);
    }
    // Keeps the sounds in the order played. Beeps are a separate kind of event and are left out.
    QList<Sound> sounds() const
    {
        QList<Sound> result;
        for (const auto& event : dialogs.recorder.events) {
            if (event.kind == test::Recorder::Event::Kind::Sound)
                result << event.sound;
        }
        return result;
    }

    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
    QPlainTextEdit* area = nullptr;
};

TEST_F(EditTest, aGiantLineIsPastedAndSwitchedWithoutFreezingTheWindow)
{
    window->resize(900, 600);
    window->show();
    show(spack({en(u"A"_s)}) + u'\n');
    const QString giant = en(u"Giant "_s + QString(1'000'000, u'x'));
    QApplication::clipboard()->setText(giant);
    // The text ends with a line feed, so the paste lands on an empty last line and the giant entry
    // stands alone.
    area->moveCursor(QTextCursor::End);
    QElapsedTimer clock;
    clock.start();
    area->paste();
    // Pending events are handled inside the timing, so layout and repainting asked for by the
    // paste are counted too.
    QCoreApplication::processEvents();
    const qint64 pasted = clock.restart();

    // On the giant line, "Activer / Désactiver" switches it off.
    select(window->textAreaText().indexOf(u"SCENERY_PACK Custom Scenery/Giant"_s) + 5, 0);
    press(u"BtnEnabDis"_s);
    QCoreApplication::processEvents();
    const qint64 toggled = clock.elapsed();

    RecordProperty("paste_ms", int(pasted));
    RecordProperty("toggle_ms", int(toggled));
    // Each took from 17 s to over a minute, wrapped at word boundaries. The sanitizers' build
    // runs several times slower.
#ifdef KV_ASAN
    constexpr qint64 bound = 8000;
#else
    constexpr qint64 bound = 2000;
#endif
    EXPECT_LT(pasted, bound);
    EXPECT_LT(toggled, bound);
    const QString text = window->textAreaText();
    EXPECT_TRUE(text.contains(dis(u"Giant "_s + QString(1'000'000, u'x')))) << text.size();
    // The 1 is the line feed between the old text and the pasted line; the 9 is the length of
    // _DISABLED, added by the switch.
    EXPECT_EQ(text.size(), spack({en(u"A"_s)}).size() + 1 + giant.size() + 9);
}

TEST_F(EditTest, aPlainPressOnACaretSwitchesItsLineOffAndSelectsIt)
{
    const QString text = spack({en(u"A"_s), en(u"B"_s)}) + u'\n';
    show(text);
    // Twenty characters in is still within the entry, so the test shows that the caret may stand
    // anywhere on its line.
    select(text.indexOf(en(u"B"_s)) + 20, 0);
    press(u"BtnEnabDis"_s);
    EXPECT_EQ(window->texts.TextDestSpack, spack({en(u"A"_s), dis(u"B"_s)}) + u'\n');
    EXPECT_EQ(window->textAreaText(), window->texts.TextDestSpack);
    EXPECT_EQ(selected(), dis(u"B"_s));
}

TEST_F(EditTest, colouredLinesStayOnTheirLinesAfterAToggle)
{
    const QString text = spack({en(u"A"_s), en(u"Own"_s)}) + u'\n';
    // Coloured lines are kept as the offset of their first character. Switching A off lengthens
    // the text ahead of Own by 9, so this offset has to move by 9 as well.
    window->texts.CoulDestSpack = {text.indexOf(en(u"Own"_s))};
    show(text);
    select(text.indexOf(en(u"A"_s)), en(u"A"_s).size());
    press(u"BtnEnabDis"_s);
    const QString after = window->textAreaText();
    ASSERT_TRUE(after.contains(dis(u"A"_s)));
    ASSERT_EQ(window->texts.CoulDestSpack.size(), 1);
    EXPECT_EQ(after.mid(window->texts.CoulDestSpack.constFirst()), en(u"Own"_s) + u'\n');
    QTextCursor cursor(area->document());
    // One past the O, since the format reported is that of the character before the cursor.
    cursor.setPosition(int(after.indexOf(u"Own"_s)) + 1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 127, 0));
}

TEST_F(EditTest, shiftSwitchesOnControlSwitchesOffInTheViewShown)
{
    const QString text = spack({en(u"A"_s), dis(u"B"_s), en(u"C"_s)}) + u'\n';
    window->texts.TextModel = text;
    // Index 0 shows the model, so the button must edit TextModel and leave the result text empty.
    window->findChild<QComboBox*>(u"PopMenuAff"_s)->setCurrentIndex(0);
    const qsizetype start = text.indexOf(en(u"A"_s));
    const qsizetype length = text.indexOf(en(u"C"_s)) + en(u"C"_s).size() - start;

    desktop.modifiers = Qt::ShiftModifier;
    select(start, length);
    press(u"BtnEnabDis"_s);
    // Shift sets a state and does not flip it: A and C were on and stay on, and only B changes.
    EXPECT_EQ(window->texts.TextModel, spack({en(u"A"_s), en(u"B"_s), en(u"C"_s)}) + u'\n');
    // The selection is laid again over the changed lines at their new lengths, which lets the next
    // press act on the same three.
    EXPECT_EQ(selected(), en(u"A"_s) + u'\n' + en(u"B"_s) + u'\n' + en(u"C"_s));

    desktop.modifiers = Qt::ControlModifier;
    press(u"BtnEnabDis"_s); // the selection still covers the three lines
    EXPECT_EQ(window->texts.TextModel, spack({dis(u"A"_s), dis(u"B"_s), dis(u"C"_s)}) + u'\n');
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());
}

TEST_F(EditTest, searchStepsThroughOccurrencesAndWraps)
{
    show(u"alpha beta\nbeta gamma\nBETA\n"_s);
    select(0, 0);
    QList<qsizetype> hits;
    for (int i = 0; i < 4; ++i) {
        search(u"beta"_s);
        hits << area->textCursor().selectionStart();
        EXPECT_EQ(selected().toLower(), u"beta"_s);
    }
    // The first line is 11 characters with its line feed, so the hits are at 6, 11 and 22. The
    // fourth search wraps to 6, and BETA shows that case is ignored.
    EXPECT_EQ(hits, (QList<qsizetype>{6, 11, 22, 6}));
    EXPECT_EQ(sounds(), QList<Sound>(4, Sound::Agrafeuse_t));
}

TEST_F(EditTest, searchAnswersWithItsSounds)
{
    show(u"one x two\n"_s);
    select(0, 0);
    search(u"X"_s);
    search(u"x"_s); // the only occurrence, already selected
    search(u"zz"_s);
    // Found, found again at the same place, and not found each have their own sound.
    EXPECT_EQ(sounds(), (QList<Sound>{Sound::Agrafeuse_t, Sound::Whit, Sound::Glass_t}));
    // The failed search also drops the selection and puts the caret back at the start.
    EXPECT_FALSE(area->textCursor().hasSelection());
    EXPECT_EQ(area->textCursor().position(), 0);

    search(QString());
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    test::idle().setIdleQuietly(false);
    // Called directly and not through the button, so that the handler's own test for a busy
    // program is what is checked.
    window->PushButtCherch_Pressed(); // busy: nothing at all
    EXPECT_EQ(sounds().size(), 3);
    // The idle state is reached through a shared accessor that other tests wait on, so it is set
    // back before going on.
    test::idle().setIdleQuietly(true);

    press(u"PushButtInitCherch"_s);
    EXPECT_TRUE(window->findChild<QLineEdit*>(u"TextFieldCherch"_s)->text().isEmpty());
}

TEST_F(EditTest, aMatchFarDownShowsOnTheSixthVisibleLineEvenPastSixteenBits)
{
    QStringList lines;
    for (int i = 0; i < 4000; ++i)
        lines << u"SCENERY_PACK Custom Scenery/Tile %1/"_s.arg(i, 5, 10, QChar(u'0'));
    lines[3500] = u"SCENERY_PACK Custom Scenery/Target/"_s;
    const QString text = lines.join(u'\n') + u'\n';
    ASSERT_GT(text.indexOf(u"Target"_s), 32767);
    show(text);
    select(0, 0);
    search(u"target"_s);
    EXPECT_EQ(area->textCursor().selectionStart(), text.indexOf(u"Target"_s));
    EXPECT_EQ(area->cursorForPosition(QPoint(2, 2)).blockNumber(), 3495);
    search(u"target"_s);
    EXPECT_EQ(sounds().constLast(), Sound::Whit);
}

} // namespace

namespace {

// Adds typing at the end of the text and saving to a temporary file, to follow a line break from
// the keyboard or clipboard to the bytes on disk.
class LineBreakTest : public EditTest
{
protected:
    // With an empty string it just moves the caret to the end.
    void typeAtEnd(const QString& keys, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTextCursor cursor = area->textCursor();
        cursor.movePosition(QTextCursor::End);
        area->setTextCursor(cursor);
        QTest::keyClicks(area, keys, modifiers);
    }
    void saveAs(const QString& path)
    {
        window->findChild<QLineEdit*>(u"TextFieldSpack"_s)->setText(path);
        press(u"BtnSave"_s);
    }
    QTemporaryDir dir;
};

TEST_F(LineBreakTest, shiftReturnBreaksTheLineAsTheSavedFileWillHaveIt)
{
    show(spack({en(u"A"_s)}));
    area->setFocus();
    typeAtEnd(QString());
    // By default Qt inserts U+2028 for this key, which breaks the line on screen but stays within
    // one block. Code that works by block would then take two entries for one line.
    QTest::keyClick(area, Qt::Key_Return, Qt::ShiftModifier);
    typeAtEnd(en(u"B"_s));
    QTest::keyClick(area, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    typeAtEnd(en(u"C"_s));
    const QString typed = spack({en(u"A"_s), en(u"B"_s), en(u"C"_s)});
    EXPECT_EQ(window->textAreaText(), typed);
    EXPECT_EQ(area->document()->blockCount(), 6); // every line is a line of the document

    // The toggle with the caret on the second entry switches that one.
    select(typed.indexOf(en(u"B"_s)) + 20, 0);
    press(u"BtnEnabDis"_s);
    EXPECT_EQ(window->texts.TextDestSpack, spack({en(u"A"_s), dis(u"B"_s), en(u"C"_s)}));

    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    saveAs(path);
    EXPECT_EQ(QString::fromUtf8(test::readFile(path)),
              spack({en(u"A"_s), dis(u"B"_s), en(u"C"_s)}));
}

TEST_F(LineBreakTest, pastedOrShownSeparatorsComeBackAsLineFeeds)
{
    // The separator sits in the stored text here, so this covers reading the area back and not the
    // keyboard.
    show(spack({en(u"A"_s)}) + u"\u2028"_s + en(u"B"_s));
    EXPECT_EQ(window->textAreaText(), spack({en(u"A"_s), en(u"B"_s)}));

    // Both separators are used, because the paste must turn either one into a line feed.
    QGuiApplication::clipboard()->setText(u"\u2028"_s + en(u"C"_s) + u"\u2029"_s + en(u"D"_s));
    area->setFocus();
    typeAtEnd(QString());
    area->paste();
    const QString expected = spack({en(u"A"_s), en(u"B"_s), en(u"C"_s), en(u"D"_s)});
    EXPECT_EQ(window->textAreaText(), expected);

    const QString path = dir.filePath(u"scenery_packs.ini"_s);
    saveAs(path);
    const QByteArray saved = test::readFile(path);
    EXPECT_EQ(QString::fromUtf8(saved), expected);
    // The file is searched as raw bytes, so a separator that merely looks like a line break cannot
    // pass.
    EXPECT_FALSE(saved.contains("\xE2\x80\xA8")); // U+2028 in UTF-8
    EXPECT_FALSE(saved.contains("\xE2\x80\xA9"));
}

TEST_F(LineBreakTest, pastingAnEmptyClipboardDoesNothing)
{
    show(spack({en(u"A"_s)}));
    const QString before = window->textAreaText();
    area->setFocus();
    QApplication::setActiveWindow(window);
    // Six ways cover all pairings: the remainder by 2 picks the kind of empty clipboard, and the
    // half picks the route. Way 3, for instance, is data without formats pasted from the menu.
    for (int way = 0; way < 6; ++way) {
        // Emptied, or owned by nobody: X11 then hands out data with no format at all.
        if (way % 2 == 0)
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setMimeData(new QMimeData);
        if (way / 2 == 0)
            QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        else if (way / 2 == 1)
            test::menuItem(u"EditPaste"_s)->trigger();
        else
            area->paste();
        EXPECT_EQ(window->textAreaText(), before) << way;
    }
    // Text on the clipboard still goes in.
    QGuiApplication::clipboard()->setText(u"x"_s);
    // One more character than before shows that the handling of an empty clipboard has not blocked
    // ordinary pasting.
    area->paste();
    EXPECT_EQ(window->textAreaText().size(), before.size() + 1);
}

} // namespace
