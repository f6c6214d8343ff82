// The keys of the main window, sent as real key events: redo, the toggle's undo, the colour of
// typed text, the Tab order, the menus' keys.
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::spack;

namespace {

// The colour expected on the text of a line whose offset stands in `CoulDestSpack`; the line's
// prefix has a colour of its own.
const QColor Orange(255, 127, 0);
const QColor Plain(0, 0, 0);

// Each test gets a newly opened window with its own fakes. `TearDown` closes the window before the
// fixture's members are destroyed, so the fakes outlive it.
class KeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = &test::openMainWindow(dialogs, desktop);
        window->activateWindow();
        // `QApplication::focusWidget()` is null while no window of the program is active, and
        // `key` sends its events there. If the wait fails, the assertion keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        area = window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);
    }
    void TearDown() override { test::closeWindows(); }

    // `text` in the "after" view, the line of `coloured` orange.
    void show(const QString& text, const QString& coloured)
    {
        // `coloured` must occur in `text`: `indexOf` gives the start of its first occurrence, or
        // -1 when there is none. Offsets and text are both set before `AffArea`, which puts them
        // on the screen together.
        window->texts.CoulDestSpack = {text.indexOf(coloured)};
        window->texts.TextDestSpack = text;
        window->AffArea();
    }
    // Takes the focus as well as placing the caret, so that a following `key` reaches the area.
    void caretAt(qsizetype position)
    {
        area->setFocus();
        QTextCursor cursor(area->document());
        cursor.setPosition(int(position));
        area->setTextCursor(cursor);
    }
    // At a line feed the cursor lands on the start of the next line. There Qt gives the format of
    // the character after the cursor, so the answer is the colour of the next line's first
    // character.
    QColor colourAt(qsizetype position) const
    {
        QTextCursor cursor(area->document());
        cursor.setPosition(int(position) + 1); // the format of the character before
        return cursor.charFormat().foreground().color();
    }
    // Goes to whatever holds the focus, as a real keyboard would, so the caller has to set the
    // focus first.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
    QPlainTextEdit* area = nullptr;
};

TEST_F(KeysTest, controlYAndControlShiftZRedoInTheAreaAndTheFields)
{
    // Which of the two Qt binds to redo by itself depends on the platform; here both have to work
    // everywhere.
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } redoKeys[] = {
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    };
    auto* field = window->findChild<QLineEdit*>(u"TextFieldCherch"_s);
    for (const auto& redo : redoKeys) {
        SCOPED_TRACE(redo.name);
        // Every pass starts again from the same text. The caret at 1 stands between the x and the
        // line feed, so typing gives "xabc" and then the line feed.
        show(u"x\n"_s, u"x"_s);
        caretAt(1);
        QTest::keyClicks(area, u"abc"_s);
        const QString typed = area->toPlainText();
        ASSERT_EQ(typed, u"xabc\n"_s);
        key(Qt::Key_Z, Qt::ControlModifier);
        // Only asks that something was undone, not how many letters one step takes back. Without
        // this check an undo that did nothing would let the redo check below pass.
        ASSERT_NE(area->toPlainText(), typed);
        key(redo.key, redo.modifiers);
        EXPECT_EQ(area->toPlainText(), typed);

        field->clear();
        field->setFocus();
        // Typed rather than set with `setText`, which clears a line edit's undo history and would
        // leave nothing to undo.
        QTest::keyClicks(field, u"Own"_s);
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_NE(field->text(), u"Own"_s);
        key(redo.key, redo.modifiers);
        EXPECT_EQ(field->text(), u"Own"_s);
    }
}

TEST_F(KeysTest, aToggleIsOneStepThatControlZTakesBackWithItsColours)
{
    const QString text = spack({en(u"A"_s), en(u"B"_s), en(u"Own"_s)}) + u'\n';
    show(text, en(u"Own"_s));
    QTextCursor cursor(area->document());
    // The selection runs from the start of A's line to the start of Own's line, so it covers A and
    // B and stops short of the coloured line.
    cursor.setPosition(int(text.indexOf(en(u"A"_s))));
    cursor.setPosition(int(text.indexOf(en(u"Own"_s))), QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    area->setFocus();
    window->findChild<QAbstractButton*>(u"BtnEnabDis"_s)->click();
    const QString toggled = area->toPlainText();
    ASSERT_TRUE(toggled.contains(dis(u"A"_s)) && toggled.contains(dis(u"B"_s)));
    // Each disabled prefix is 9 characters longer than the enabled one (22 against 13), so the two
    // toggled lines push Own 18 characters further on. The orange has to move with it.
    EXPECT_EQ(colourAt(toggled.indexOf(u"Own"_s)), Orange);
    // Coloured as a new showing of the same text would colour it (a disabled prefix has its own).
    QList<QColor> colours;
    // Kept position by position, to be compared at the end with a fresh showing of the same text.
    for (qsizetype i = 0; i < toggled.size(); ++i)
        colours << colourAt(i);
    EXPECT_NE(colourAt(toggled.indexOf(dis(u"A"_s))), colourAt(toggled.indexOf(en(u"Own"_s))));

    area->setFocus();
    // A single Ctrl+Z has to bring back both lines and the colours; a toggle made of several undo
    // steps would leave the text half changed here.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area->toPlainText(), text);
    EXPECT_EQ(colourAt(text.indexOf(u"Own"_s)), Orange);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(area->toPlainText(), toggled);

    // Shows the text anew without setting `texts` first, so what appears is what the window itself
    // kept of the toggle. The text must be equal before the colours can be compared by position.
    window->AffArea();
    ASSERT_EQ(area->toPlainText(), toggled);
    for (qsizetype i = 0; i < toggled.size(); ++i)
        EXPECT_EQ(colourAt(i), colours.at(i)) << i;
}

TEST_F(KeysTest, typedAndPastedTextTakesThePlainColourInAColouredLine)
{
    const QString text = en(u"Own"_s) + u'\n' + en(u"B"_s) + u'\n';
    show(text, en(u"Own"_s));
    // The first line feed is the end of the orange line. Text inserted there would by Qt's default
    // take the format of the character before it, which is orange.
    const qsizetype end = text.indexOf(u'\n');
    caretAt(end);
    QTest::keyClicks(area, u"xy"_s);
    QApplication::clipboard()->setText(u"zz"_s);
    key(Qt::Key_V, Qt::ControlModifier);
    const QString after = area->toPlainText();
    // The typed "xy" and the pasted "zz" fill the positions `end` to `end + 3`, the four that the
    // loop checks.
    ASSERT_EQ(after.mid(end, 4), u"xyzz"_s);
    for (qsizetype i = end; i < end + 4; ++i)
        EXPECT_EQ(colourAt(i), Plain) << i;
    EXPECT_EQ(colourAt(end - 1), Orange); // the line's own text keeps its colour
}

TEST_F(KeysTest, tabWalksTheControlsInTheLayoutsOrder)
{
    window->findChild<QLineEdit*>(u"TextFieldMod1"_s)->setFocus();
    QStringList walked;
    // The bound only ends a walk that never comes back to its first control; the expected round
    // has 20 stops.
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QString name = focus->objectName();
        // The digit tells the state of the radio button reached: 0 when checked, 1 when not. The
        // expected "RdButtSrc0" thus also says that Tab lands on the checked one.
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && name == u"RdButtSrc")
            name += QString::number(button->isChecked() ? 0 : 1);
        if (!walked.isEmpty() && name == walked.constFirst())
            break;
        walked << name;
        // The area is one of the stops, so the walk can only go on if Tab leaves it instead of
        // typing a tab character.
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(walked, (QStringList{
                          u"TextFieldMod1"_s,   u"TextFieldMod2"_s,
                          u"TextFieldArchiv"_s, u"TextFieldSpack"_s,
                          u"TextAreaAff"_s,     u"BtnSelFichModel"_s,
                          u"RdButtSrc0"_s,      u"BtnOuvUrlModel"_s,
                          u"BtnSelFichSpack"_s, u"PopMenuAff"_s,
                          u"BtnRun"_s,          u"BtnSelArchivDoss"_s,
                          u"BtnSave"_s,         u"ChBoxArchiv"_s,
                          u"BtnAide"_s,         u"BtnEnabDis"_s,
                          u"BtnAffDoss"_s,      u"TextFieldCherch"_s,
                          u"PushButtCherch"_s,  u"PushButtInitCherch"_s,
                      }));
}

} // namespace

namespace {

TEST_F(KeysTest, altLettersAndF10OpenTheMenusWithoutTypingAndControlShiftPProposes)
{
    QMenuBar* bar = window->menuBar();
    auto* file = bar->findChild<QMenu*>(u"FileMenu"_s);
    auto* edit = bar->findChild<QMenu*>(u"EditMenu"_s);
    ASSERT_TRUE(file && edit);
    show(spack({en(u"A"_s)}), en(u"A"_s));
    caretAt(0);
    const QString before = window->textAreaText();
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QMenu* opened;
    };
    const Case cases[] = {
        {"Alt+F", Qt::Key_F, Qt::AltModifier, file},
        {"Alt+E", Qt::Key_E, Qt::AltModifier, edit},
        {"F10", Qt::Key_F10, Qt::NoModifier, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caretAt(0);
        QTest::keyClick(area, c.key, c.modifiers);
        // The menu may open only after more events have been handled, so its visibility is polled
        // for up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.opened->isVisible(); }, 2'000));
        c.opened->close();
        // Takes the highlight off the menu bar as well, so that the next case does not start with
        // a menu still active.
        bar->setActiveAction(nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.opened->isVisible(); }, 2'000));
        EXPECT_EQ(window->textAreaText(), before) << "nothing typed";
    }
    // Plain letters still type.
    caretAt(0);
    // Shows that the area does take letters; otherwise the unchanged text above would prove
    // nothing about Alt.
    QTest::keyClick(area, Qt::Key_F);
    EXPECT_EQ(window->textAreaText(), u'f' + before);

    // Ctrl+Shift+P: "Proposer un modèle…" (here without a scenery_packs.ini, which it says).
    window->findChild<QLineEdit*>(u"TextFieldSpack"_s)->clear();
    // Emptied so that the single message counted below can only come from Ctrl+Shift+P.
    dialogs.recorder.events.clear();
    QTest::keyClick(area, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // Idle alone is not enough, since the program is also idle before the work begins; the message
    // shows that it ran.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::idle().isIdle() && !dialogs.recorder.messages().isEmpty(); }, 15'000));
    ASSERT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_TRUE(
        dialogs.recorder.messages().constFirst().startsWith(u"Aucun modèle n'est proposé"_s));
}

TEST_F(KeysTest, theEmptyAreaSaysHowToBeginUntilAModelIsChosen)
{
    // A first start: nothing chosen, nothing shown yet.
    test::closeWindows();
    // Read straight after opening, without a call to `AffArea`: the hint has to be there from the
    // start.
    WinMain& fresh = test::openMainWindow(dialogs, desktop);
    EXPECT_EQ(fresh.findChild<QPlainTextEdit*>(u"TextAreaAff"_s)->placeholderText(),
              Localisation::Txt_PremierPas());
    test::closeWindows();
    // Closing leaves `window` and `area` pointing at the old window, so both are assigned again
    // before they are used.
    window = &test::openMainWindow(dialogs, desktop);
    area = window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s);

    window->findChild<QLineEdit*>(u"TextFieldMod1"_s)->clear();
    // The default address in the second field does not count as a chosen model, so the hint stays.
    window->findChild<QLineEdit*>(u"TextFieldMod2"_s)->setText(WinMain::DefaultModelUrl);
    window->AffArea();
    EXPECT_TRUE(area->toPlainText().isEmpty());
    EXPECT_EQ(area->placeholderText(), Localisation::Txt_PremierPas());
    EXPECT_TRUE(area->placeholderText().contains(u"Fichier \u203A Proposer un modèle\u2026"_s));
    // Gone once a model is chosen, and it is never part of the text.
    window->findChild<QLineEdit*>(u"TextFieldMod1"_s)->setText(u"/models/m.ini"_s);
    EXPECT_TRUE(area->placeholderText().isEmpty());
    window->findChild<QLineEdit*>(u"TextFieldMod1"_s)->clear();
    EXPECT_EQ(area->placeholderText(), Localisation::Txt_PremierPas());
    window->findChild<QLineEdit*>(u"TextFieldMod2"_s)->setText(u"http://127.0.0.1:9/m.ini"_s);
    EXPECT_TRUE(area->placeholderText().isEmpty());
    EXPECT_TRUE(window->textAreaText().isEmpty());
}

} // namespace
