/*
 * Checks the main window opened anew for each test: where its controls sit and how they move, what
 * is enabled while the program works, the menus, the coloured views and the help window. The
 * fixture brings the content to its design size, so places can be compared as plain pixel numbers.
 * Tests of the views write texts and line offsets into `window->texts`, have `AffArea` or the
 * pop-up show them, then read text and colours back from the area. Error messages and beeps are
 * read from the recorder of the fake dialogs. The idle flag is shared with the program, so a test
 * that takes it down has it up again before it ends.
 */
#include "app/app.h"
#include "app/winaide.h"
#include "core/text/localisation.h"
#include "kvversion.h"
#include "mainwindow/winmain.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::spack;

namespace {

// The window is built on the fixture's fakes and closed in `TearDown`, before those members are
// destroyed.
class WinMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both flags are lowered before the window opens, so that a test finding them raised knows
        // that the opening did it and not an earlier test.
        test::idle().setIdleQuietly(false);
        Fncts::AinitProg = false;
        window = &test::openMainWindow(dialogs, desktop);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The first opening fills the screen; the layout is checked at the design size.
        window->resize(window->size() - content()->size() + WinMain::DesignSize);
        // A resize may take effect only after the window system has answered, so the size is
        // polled rather than read at once.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return content()->size() == WinMain::DesignSize; }, 2000));
    }

    void TearDown() override { test::closeWindows(); }

    // Finds a control by type and object name. `ASSERT_NE` cannot be used in a function that
    // returns a value, so a missing control is reported here and null is handed back to the
    // caller.
    template <typename T = QWidget> T* control(const QString& name) const
    {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QWidget* content() const { return window->centralWidget(); }
    QPlainTextEdit* area() const { return control<QPlainTextEdit>(u"TextAreaAff"_s); }
    QComboBox* popup() const { return control<QComboBox>(u"PopMenuAff"_s); }

    // Reads the text colour from the character's format in the document, not from painted pixels,
    // so the result depends neither on fonts nor on scrolling.
    QColor colourAt(qsizetype position) const
    {
        QTextCursor cursor(area()->document());
        cursor.setPosition(int(position) + 1); // the format of the character before the cursor
        return cursor.charFormat().foreground().color();
    }

    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(WinMainTest, theWindowsCarryTheProgramsIcon)
{
    // Drawn from the SVG at any size a title bar, a task bar or a switcher asks for.
    for (const int size : {16, 32, 48, 256}) {
        const QImage image = window->windowIcon().pixmap(size).toImage();
        ASSERT_FALSE(image.isNull()) << size;
        // An icon made of fixed bitmaps is not enlarged by Qt and would come back smaller than
        // asked at the large sizes.
        EXPECT_EQ(image.width(), size);
        // Something is drawn, not a transparent square.
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0) << size;
    }
    // Linux desktops, those on Wayland above all, use this name to match a window with its desktop
    // entry and so with its icon.
    EXPECT_EQ(QGuiApplication::desktopFileName(), u"io.github.kestrolvandium.kestrolvandium"_s);
}

TEST_F(WinMainTest, controlsSitAtTheirDesignPlaces)
{
    struct Case
    {
        QString name;
        QRect design;
    };
    // Places are relative to the content widget, not to the window. Right edges line up: 630 + 110
    // for the button and 20 + 720 for the area both give 740, which leaves a margin of 20 in the
    // design width of 760.
    const Case cases[] = {
        {u"TextFieldMod1"_s, {158, 13, 460, 22}}, {u"BtnSelFichModel"_s, {630, 14, 110, 20}},
        {u"TextAreaAff"_s, {20, 174, 720, 296}},  {u"BtnRun"_s, {20, 142, 126, 20}},
        {u"PopMenuAff"_s, {158, 142, 126, 20}},   {u"StaticTextVersion"_s, {690, 480, 50, 16}},
        {u"SegButtSpecA"_s, {556, 476, 100, 24}}, {u"PushButtInitCherch"_s, {229, 475, 26, 20}},
    };
    ASSERT_EQ(content()->size(), WinMain::DesignSize);
    for (const Case& c : cases)
        EXPECT_EQ(control(c.name)->geometry(), c.design) << c.name.toStdString();
    // The two radio buttons form a set under one name, so the second is reached by its index,
    // counted from 0.
    EXPECT_EQ(controlMember(content(), u"RdButtSrc"_s, 1)->geometry(), QRect(20, 46, 126, 20));
}

TEST_F(WinMainTest, nothingIsClippedAtTheDesignSize)
{
    ASSERT_EQ(content()->size(), WinMain::DesignSize);
    // Direct children only: their geometry is in the content's own coordinates and can be compared
    // with its rectangle. Deeper widgets are placed relative to their own parents.
    for (const QWidget* child : content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        EXPECT_TRUE(content()->rect().contains(child->geometry()))
            << child->objectName().toStdString() << " at " << child->geometry().bottom();
    }
}

TEST_F(WinMainTest, resizingFollowsEachControlsLocks)
{
    window->resize(window->size() + QSize(100, 50));
    // The design width of 760 plus the 100 added above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content()->width() == 860; }, 2000));
    struct Case
    {
        QString name;
        QRect expected;
    };
    // Worked from the design places: `TextFieldMod1` keeps x 158 and widens from 460 to 560,
    // `BtnSelFichModel` keeps its width and moves from 630 to 730, and `TextAreaAff` grows both
    // ways from 720 x 296 to 820 x 346. `SegButtSpecA` keeps x 556 and only moves down, from 476
    // to 526.
    const Case cases[] = {
        // Stretched to the right, moved right, or left where they were.
        {u"TextFieldMod1"_s, {158, 13, 560, 22}},     {u"TextFieldMod2"_s, {158, 45, 560, 22}},
        {u"TextFieldArchiv"_s, {158, 77, 560, 22}},   {u"TextFieldSpack"_s, {158, 109, 560, 22}},
        {u"TextAreaAff"_s, {20, 174, 820, 346}},      {u"BtnSelFichModel"_s, {730, 14, 110, 20}},
        {u"BtnOuvUrlModel"_s, {730, 46, 110, 20}},    {u"BtnSelArchivDoss"_s, {730, 78, 110, 20}},
        {u"BtnSelFichSpack"_s, {730, 110, 110, 20}},  {u"BtnAffDoss"_s, {446, 142, 120, 20}},
        {u"BtnEnabDis"_s, {578, 142, 140, 20}},       {u"BtnSave"_s, {730, 142, 110, 20}},
        {u"StaticTextVersion"_s, {790, 530, 50, 16}}, {u"ChBoxArchiv"_s, {20, 78, 126, 20}},
        {u"LbSpack"_s, {20, 110, 126, 20}},           {u"BtnRun"_s, {20, 142, 126, 20}},
        {u"PopMenuAff"_s, {158, 142, 126, 20}},       {u"BtnAide"_s, {20, 525, 22, 20}},
        {u"TextFieldCherch"_s, {52, 525, 175, 22}},   {u"PushButtCherch"_s, {257, 525, 38, 20}},
        {u"SegButtSpecA"_s, {556, 526, 100, 24}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control(c.name)->geometry(), c.expected) << c.name.toStdString();
}

TEST_F(WinMainTest, theWindowCannotBeMadeSmallerThanItsMinimum)
{
    window->resize(300, 200);
    // There is no known final size to poll for, so a short fixed wait lets the resize settle
    // before the content is measured.
    QTest::qWait(50);
    EXPECT_GE(content()->width(), 720);
    EXPECT_GE(content()->height(), 400);
}

// Walks Qt's focus chain itself without sending keys, so it checks the order as built, whatever
// the platform does with the Tab key.
TEST_F(WinMainTest, tabOrderBeginsWithThePathFieldsAndTheTextArea)
{
    QWidget* w = control(u"TextFieldMod1"_s);
    QStringList order{w->objectName()};
    for (int i = 0; i < 6; ++i) {
        w = w->nextInFocusChain();
        // The chain also holds labels, containers and the inner parts of controls; those that Tab
        // cannot reach, or that are hidden, are passed over. The loop ends at the latest when it
        // comes round to a control that qualifies.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    EXPECT_EQ(order, (QStringList{u"TextFieldMod1"_s, u"TextFieldMod2"_s, u"TextFieldArchiv"_s,
                                  u"TextFieldSpack"_s, u"TextAreaAff"_s, u"BtnSelFichModel"_s,
                                  u"RdButtSrc"_s}));
}

// A screen reader announces a field by its accessible name; without one the user would hear only
// the field's content.
TEST_F(WinMainTest, everyFieldIsNamedByTheCaptionOfItsRow)
{
    EXPECT_EQ(control(u"TextFieldMod1"_s)->accessibleName(), u"Fichier modèle"_s);
    EXPECT_EQ(control(u"TextFieldMod2"_s)->accessibleName(), u"Url modèle"_s);
    EXPECT_EQ(control(u"TextFieldArchiv"_s)->accessibleName(), u"Sauv anc Spack"_s);
    EXPECT_EQ(control(u"TextFieldSpack"_s)->accessibleName(), u"scenery_packs.ini"_s);
    EXPECT_EQ(control(u"TextFieldCherch"_s)->accessibleName(), u"Chercher"_s);
    // The buddy link ties the caption itself to its field, which the accessible name alone does
    // not show.
    EXPECT_EQ(control<QLabel>(u"LbSpack"_s)->buddy(), control(u"TextFieldSpack"_s));
}

TEST_F(WinMainTest, theEnablingRuleSwitchesControlsTheRunCaptionAndTheFileItems)
{
    App* app = &test::app();
    const QStringList switched = {
        u"TextFieldMod1"_s,    u"BtnSelFichModel"_s,   u"TextFieldMod2"_s,
        u"BtnOuvUrlModel"_s,   u"ChBoxArchiv"_s,       u"TextFieldArchiv"_s,
        u"BtnSelArchivDoss"_s, u"LbSpack"_s,           u"TextFieldSpack"_s,
        u"BtnSelFichSpack"_s,  u"PopMenuAff"_s,        u"BtnAffDoss"_s,
        u"BtnEnabDis"_s,       u"BtnSave"_s,           u"TextAreaAff"_s,
        u"BtnAide"_s,          u"TextFieldCherch"_s,   u"PushButtInitCherch"_s,
        u"PushButtCherch"_s,   u"StaticTextVersion"_s, u"SegButtSpecA"_s};
    // Menu items are actions and not child widgets of the content, so they are looked up through
    // the application.
    const QStringList fileItems = {u"FichSelFichModel"_s, u"FichSelArchivDoss"_s,
                                   u"FichSelFichSpack"_s, u"FichSaveFile"_s};
    // Busy comes first and idle last: this shows that the controls come back, and it leaves the
    // flag raised for what follows.
    for (const bool idle : {false, true}) {
        test::idle().setIdle(idle);
        for (const QString& name : switched)
            EXPECT_EQ(control(name)->isEnabled(), idle) << name.toStdString();
        EXPECT_EQ(controlMember(content(), u"RdButtSrc"_s, 0)->isEnabled(), idle);
        EXPECT_EQ(controlMember(content(), u"RdButtSrc"_s, 1)->isEnabled(), idle);
        auto* run = control<QAbstractButton>(u"BtnRun"_s);
        // The run button has to stay usable while the program works, because it is then the one
        // that stops the work; only its caption changes.
        EXPECT_TRUE(run->isEnabled());
        EXPECT_EQ(run->text(), idle ? u"Générer"_s : u"Arrêter"_s);
        for (const QString& item : fileItems)
            EXPECT_EQ(app->menuItem(item)->isEnabled(), idle) << item.toStdString();
        // Quitting stays possible in both states, and so does copying.
        EXPECT_TRUE(app->menuItem(u"FileQuit"_s)->isEnabled());
        // The hidden label pair is not in the rule.
        EXPECT_TRUE(controlMember(content(), u"LabBlockUI"_s, 0)->isEnabled());
        EXPECT_TRUE(app->menuItem(u"EditCopy"_s)->isEnabled());
    }
}

TEST_F(WinMainTest, theMenusHoldTheirItemsWithShortcuts)
{
    App* app = &test::app();
    struct Case
    {
        QString name;
        QString text;
        QString shortcut;
    };
    const Case cases[] = {
        {u"FichSelFichModel"_s, u"Selectionner fichier modèle"_s, u"Ctrl+Shift+O"_s},
        {u"FichSelArchivDoss"_s, u"Sélectionner dossier archives"_s, u"Ctrl+Alt+O"_s},
        {u"FichSelFichSpack"_s, u"Selectionner fichier scenery_packs"_s, u"Ctrl+O"_s},
        {u"FichSaveFile"_s, u"Sauv fichier"_s, u"Ctrl+S"_s},
        {u"FichProposerModele"_s, u"&Proposer un modèle\u2026"_s, u"Ctrl+Shift+P"_s},
        {u"FichVerifBibliotheques"_s, u"&Vérifier les bibliothèques\u2026"_s, u"Ctrl+Shift+L"_s},
        {u"FileQuit"_s, u"E&xit"_s, u""_s},
        {u"EditUndo"_s, u"&Undo"_s, u"Ctrl+Z"_s},
        {u"EditCut"_s, u"Couper"_s, u"Ctrl+X"_s},
        {u"EditCopy"_s, u"Copier"_s, u"Ctrl+C"_s},
        {u"EditPaste"_s, u"Coller"_s, u"Ctrl+V"_s},
        {u"EditClear"_s, u"Effacer"_s, u""_s},
        {u"EditSelectAll"_s, u"Tout sélectionner"_s, u"Ctrl+A"_s},
    };
    for (const Case& c : cases) {
        QAction* item = app->menuItem(c.name);
        // Asserted, as the lines below go through the pointer and a missing item would crash the
        // whole run.
        ASSERT_NE(item, nullptr) << c.name.toStdString();
        EXPECT_EQ(item->text(), c.text);
        // `toString` gives the portable form, "Ctrl+S" whatever the language or platform, and an
        // empty string for an item without a shortcut.
        EXPECT_EQ(item->shortcut().toString(), c.shortcut);
    }
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    // The access key is a marker ("&"), not a letter of the title.
    EXPECT_EQ(menus[0]->text(), u"&Fichier"_s);
    EXPECT_EQ(menus[1]->text(), u"&Édition"_s);
}

TEST_F(WinMainTest, theViewsAreColouredAtTheRecordedOffsets)
{
    const QString after = spack({en(u"A"_s), dis(u"Own"_s), en(u"B"_s)}) + u'\n';
    window->texts.TextDestSpack = after;
    const qsizetype ownLine = after.indexOf(dis(u"Own"_s));
    // Only the start of Own's line is recorded; the colouring has to find the end of the line by
    // itself.
    window->texts.CoulDestSpack = {ownLine};
    window->AffArea();
    ASSERT_EQ(window->textAreaText(), after);

    const QColor orange(255, 127, 0), red(255, 0, 0), green(0, 200, 0), black(0, 0, 0);
    const qsizetype a = after.indexOf(en(u"A"_s));
    EXPECT_EQ(colourAt(0), black); // the header
    EXPECT_EQ(colourAt(a), green); // "SCENERY_PACK " of A
    // An enabled prefix is 13 characters with its space, so `a` to `a + 12` are green and the path
    // starts at `a + 13`. A disabled prefix is 22 characters, which puts the last red one at
    // `ownLine + 21`.
    EXPECT_EQ(colourAt(a + 12), green);
    EXPECT_EQ(colourAt(a + 13), black); // the path after it
    EXPECT_EQ(colourAt(ownLine), red);  // the recorded line's prefix
    EXPECT_EQ(colourAt(ownLine + 21), red);
    EXPECT_EQ(colourAt(ownLine + 22), orange); // the rest of the recorded line
    EXPECT_EQ(colourAt(ownLine + dis(u"Own"_s).size() - 1), orange);
    // The line's length leads to its line feed; one more reaches B's line and 13 more pass B's
    // prefix. So this is the first character of B's path, which shows that the orange stops at the
    // end of the recorded line.
    EXPECT_EQ(colourAt(ownLine + dis(u"Own"_s).size() + 14), black);
    EXPECT_TRUE(dialogs.recorder.events.isEmpty());
    // The colouring must leave no trace in the user's cursor: the caret is at the top and nothing
    // is selected.
    EXPECT_EQ(area()->textCursor().position(), 0);
    EXPECT_FALSE(area()->textCursor().hasSelection());
}

TEST_F(WinMainTest, editsAreStoredIntoTheViewShownUntilThen)
{
    window->texts.TextModel = spack({en(u"M"_s)});
    window->texts.TextSrcSpack = spack({en(u"S"_s)});
    window->texts.TextDestSpack = spack({en(u"D"_s)}) + u'\n';
    // The pop-up stands at index 2 after opening, so this shows the "after" text; index 0 is the
    // model and 1 the source.
    window->AffArea();
    // The no-break space and the two closing line feeds are there on purpose. Qt's `toPlainText`
    // turns U+00A0 into an ordinary space, so a view stored through it would come back changed.
    area()->setPlainText(u"edited\u00A0after\n\n"_s);
    popup()->setCurrentIndex(1);
    EXPECT_EQ(window->texts.TextDestSpack, u"edited\u00A0after\n\n"_s);
    EXPECT_EQ(window->textAreaText(), spack({en(u"S"_s)}));
    // `MemPopMaff` holds the index of the view now shown, which tells the window where the next
    // edits belong.
    EXPECT_EQ(window->MemPopMaff, 1);
    popup()->setCurrentIndex(2);
    EXPECT_EQ(window->textAreaText(), u"edited\u00A0after\n\n"_s);
    // Leaving the source view stores it too; as nothing was edited there, it must come out
    // unchanged.
    EXPECT_EQ(window->texts.TextSrcSpack, spack({en(u"S"_s)}));
}

TEST_F(WinMainTest, anOffsetPastTheTextIsReportedAndTheOthersStillColoured)
{
    window->texts.TextModel = spack({en(u"A"_s), en(u"B"_s)});
    // The offset is that of A's line. The valid offset comes first in the list and 999 lies beyond
    // the end of the text.
    const qsizetype b = window->texts.TextModel.indexOf(en(u"A"_s));
    window->texts.CoulModSpack = {b, 999};
    popup()->setCurrentIndex(0);
    // 13 characters on, the prefix is passed and the line's own orange begins; the bad offset has
    // not stopped this line from being coloured.
    EXPECT_EQ(colourAt(b + 13), QColor(255, 127, 0));
    EXPECT_EQ(
        dialogs.recorder.internalErrors(),
        QStringList{u"Error ! Please contact the authors.\nAffArea :\njNbre = 999\nkNbre = 0"_s});
    EXPECT_EQ(dialogs.recorder.beeps(), 3);
}

TEST_F(WinMainTest, aLastLineWithoutALineFeedIsColouredAndSelectedWhole)
{
    // Without a closing line feed, a search for the end of the line finds nothing, so the end of
    // the text has to serve instead.
    window->texts.TextModel = spack({en(u"A"_s), en(u"Last"_s)}); // no line feed at the end
    const qsizetype last = window->texts.TextModel.indexOf(en(u"Last"_s));
    window->texts.CoulModSpack = {last};
    popup()->setCurrentIndex(0);
    EXPECT_TRUE(dialogs.recorder.events.isEmpty());
    const qsizetype end = window->textAreaText().size();
    EXPECT_EQ(colourAt(last + 13), QColor(255, 127, 0));
    // The very last character has to be orange too; an end taken one too early would leave it
    // black.
    EXPECT_EQ(colourAt(end - 1), QColor(255, 127, 0));
    // The caret position is 3 characters into the line, yet the start of the line is what comes
    // back, and the selection covers the line from end to end.
    EXPECT_EQ(window->SelLigneEnt(last + 3, end), last);
    EXPECT_EQ(area()->textCursor().selectedText(), en(u"Last"_s));
}

TEST_F(WinMainTest, anErrorTextIsShownInBlack)
{
    window->texts.TextDestSpack = u"### Error ###"_s;
    window->AffArea();
    EXPECT_EQ(colourAt(0), QColor(0, 0, 0));
    // The text has 13 characters, so 0 and 12 are its first and last.
    EXPECT_EQ(colourAt(12), QColor(0, 0, 0));
}

TEST_F(WinMainTest, selLigneEntSelectsTheLineUnderTheCaret)
{
    window->texts.TextDestSpack = u"I\n1000 version\nSCENERY\n"_s;
    window->AffArea();
    const QString text = window->textAreaText();
    // The second line takes up 2 to 13, with its line feed at 14. Position 8 lies inside it, so
    // its start, 2, is returned and the line feed is left out of the selection.
    EXPECT_EQ(window->SelLigneEnt(8, text.size()), 2);
    EXPECT_EQ(area()->textCursor().selectedText(), u"1000 version"_s);
    // Position 15 is the very start of the third line: it has to select that line and not the one
    // that ends just before it.
    EXPECT_EQ(window->SelLigneEnt(15, text.size()), 15);
    EXPECT_EQ(area()->textCursor().selectedText(), u"SCENERY"_s);
}

TEST_F(WinMainTest, eachWindowCarriesTheHiddenLabelPair)
{
    // The null entry stands for the help window, which is built only when the loop reaches it and
    // is destroyed at the end of that pass.
    for (QWidget* holder : {content(), static_cast<QWidget*>(nullptr)}) {
        std::unique_ptr<WinAide> aide;
        if (!holder) {
            aide = std::make_unique<WinAide>(dialogs, test::idle());
            holder = aide.get();
        }
        EXPECT_EQ(controlCount(holder, u"LabBlockUI"_s), 2);
        auto* first = qobject_cast<QLabel*>(controlMember(holder, u"LabBlockUI"_s, 0));
        auto* second = qobject_cast<QLabel*>(controlMember(holder, u"LabBlockUI"_s, 1));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->objectName(), u"LabBlockUI"_s);
        // Members of a set are told apart by their object names: the first has the bare name, the
        // second has its index added.
        EXPECT_EQ(second->objectName(), u"LabBlockUI1"_s);
        for (QLabel* label : {first, second}) {
            EXPECT_TRUE(label->isHidden());
            EXPECT_EQ(label->text(), u" "_s);
            EXPECT_EQ(label->geometry(), QRect(0, 0, 16, 16));
        }
        if (aide)
            test::idle().setIdleQuietly(true); // the help window took the flag down when it opened
    }
    EXPECT_TRUE(dialogs.recorder.internalErrors().isEmpty());
}

TEST_F(WinMainTest, theHelpWindowClosesOnlyThroughItsButton)
{
    ASSERT_TRUE(test::idle().isIdle());
    bool sawDrapMenuDown = false;
    int step = 0;
    QTimer poll;
    poll.setInterval(20);
    // The help window is modal, and the click that opens it returns only when it has closed. The
    // checks therefore run from a timer, inside the window's own event loop.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        // Until the help window is the active modal one the cast gives null, and the tick does
        // nothing.
        auto* aide = qobject_cast<WinAide*>(QApplication::activeModalWidget());
        if (!aide)
            return;
        if (step == 0) {
            sawDrapMenuDown = !test::idle().isIdle();
            aide->close();                         // refused with a beep
            QTest::keyClick(aide, Qt::Key_Escape); // refused with a beep
            // The next step waits for a later tick, so that a close merely put off would have had
            // time to happen before the window is checked again.
            ++step;
        } else if (step == 1) {
            EXPECT_TRUE(aide->isVisible());
            EXPECT_FALSE(test::idle().isIdle());
            aide->findChild<QAbstractButton*>(u"BoutonOk"_s)->click();
            ++step;
        }
    });
    poll.start();
    control<QAbstractButton>(u"BtnAide"_s)->click();
    poll.stop();
    // Both steps ran: the window was found, refused to close, and then closed through its button.
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(sawDrapMenuDown);
    EXPECT_TRUE(test::idle().isIdle());
    // One beep for the refused `close` and one for Escape; closing through the button makes none.
    EXPECT_EQ(dialogs.recorder.beeps(), 2);
}

TEST_F(WinMainTest, theWindowListCountsOpenWindows)
{
    App* app = &test::app();
    EXPECT_EQ(app->Fnct_NbFenetrs(), 1);
    EXPECT_EQ(app->Fnct_FenetrNo(0), window);
    // Shown without running it as a modal window, so the test goes on while both windows are open.
    WinAide aide(dialogs, test::idle());
    aide.show();
    // The first help whole, then the features added since.
    const QString help = aide.findChild<QPlainTextEdit*>(u"TexteInfo"_s)->toPlainText();
    EXPECT_TRUE(help.startsWith(Localisation::Infos_Texte()));
    // Searched only in what follows the first text, so a mention inside that first text would not
    // count.
    for (const QString& feature : {u"Proposer un modèle"_s, u"Vérifier les bibliothèques"_s,
                                   u"Différences"_s, u"kestrolvandium-cli"_s})
        EXPECT_TRUE(help.mid(Localisation::Infos_Texte().size()).contains(feature))
            << feature.toStdString();
    EXPECT_EQ(app->Fnct_NbFenetrs(), 2);
    // Windows are numbered from 0: with two open, 2 is the first number past the end and gives
    // null.
    EXPECT_EQ(app->Fnct_FenetrNo(2), nullptr);
    // The help window took the idle flag down and is still open here, so the test raises it again
    // by hand.
    test::idle().setIdleQuietly(true);
}

TEST_F(WinMainTest, openingShowsTheVersionAndMakesTheProgramIdle)
{
    EXPECT_EQ(control<QLabel>(u"StaticTextVersion"_s)->text(),
              u"v."_s + QString::fromLatin1(build::Version));
    // `SetUp` lowered this flag and `AinitProg` before opening, so finding them raised shows that
    // the opening set them.
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_TRUE(Fncts::AinitProg);
    EXPECT_EQ(window->MemPopMaff, 2);
    EXPECT_EQ(popup()->currentText(), u"Spack Après"_s);
    // The three views, then their differences.
    EXPECT_EQ(popup()->count(), 4);
    EXPECT_EQ(popup()->itemText(3), u"Différences"_s);
}

TEST_F(WinMainTest, qtsOwnDialogsAndMenusSpeakFrench)
{
    // Leaves the bare caption: the access key marker goes, and so does the shortcut that Qt puts
    // after a tab. "&Copier", a tab and "Ctrl+C" become "Copier".
    const auto captions = [](const QList<QAction*>& actions) {
        QStringList texts;
        for (const QAction* action : actions)
            texts << action->text().remove(u'&').section(u'\t', 0, 0);
        return texts;
    };
    auto* field = control<QLineEdit>(u"TextFieldMod1"_s);
    // Qt hands this menu over to the caller, so the pointer has to delete it.
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    const QStringList items = captions(menu->actions());
    EXPECT_TRUE(items.contains(u"Copier"_s)) << items.join(u", "_s).toStdString();
    EXPECT_TRUE(items.contains(u"Tout sélectionner"_s)) << items.join(u", "_s).toStdString();

    QFileDialog dialog(window, u"Choisir"_s);
    // A native dialog is drawn by the system and would have no Qt buttons to read captions from.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons << button->text().remove(u'&');
    EXPECT_TRUE(buttons.contains(u"Ouvrir"_s)) << buttons.join(u", "_s).toStdString();
    EXPECT_TRUE(buttons.contains(u"Annuler"_s)) << buttons.join(u", "_s).toStdString();
}

TEST_F(WinMainTest, busyControlsTakeTheStylesDisabledLook)
{
    // What the application's style gives to this kind of widget, without the colours set on the
    // control itself.
    const QPalette style = QApplication::palette(area());
    // If the style's disabled background were white as well, the checks below could not tell a
    // busy field from an idle one.
    ASSERT_NE(style.color(QPalette::Disabled, QPalette::Base), QColor(Qt::white));
    for (const QString& name : {u"TextFieldMod1"_s, u"TextFieldSpack"_s, u"TextAreaAff"_s}) {
        QWidget* field = control(name);
        // White is meant for the enabled state only. Setting it for all the palette's states at
        // once would keep a disabled field white.
        EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(field->palette().color(QPalette::Disabled, QPalette::Base),
                  style.color(QPalette::Disabled, QPalette::Base))
            << name.toStdString();
        EXPECT_EQ(field->palette().color(QPalette::Disabled, QPalette::Text),
                  style.color(QPalette::Disabled, QPalette::Text))
            << name.toStdString();
    }
    // What is painted: a busy field is no longer white.
    test::idle().setIdle(false);
    // Rendered to an image, because a style sheet or the style could still paint something other
    // than what the palette says. The pixel at the centre stands for the background.
    const QImage busy = control(u"TextFieldSpack"_s)->grab().toImage();
    EXPECT_NE(busy.pixelColor(busy.width() / 2, busy.height() / 2), QColor(Qt::white));
    // Raised again for the second picture, which also leaves the program idle at the end of the
    // test.
    test::idle().setIdle(true);
    const QImage idle = control(u"TextFieldSpack"_s)->grab().toImage();
    EXPECT_EQ(idle.pixelColor(idle.width() / 2, idle.height() / 2), QColor(Qt::white));
}

} // namespace
