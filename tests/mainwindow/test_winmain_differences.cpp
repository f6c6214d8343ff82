// The "Différences" row of the view popup: what a save of "Spack Après" changes, read-only.
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "support/clirun.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/controlset.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// Holds a scenery folder with four packs, a model file and an ini file, and a window set to read
// both. Each test writes the two files itself before it runs.
class DifferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkpath also creates Custom Scenery itself, which must exist before the ini can be
        // written into it.
        for (const QString& name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Own"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
        window = &test::openMainWindow(dialogs, desktop);
        field(u"TextFieldMod1"_s)->setText(modelPath());
        field(u"TextFieldSpack"_s)->setText(iniPath());
        // The model is a local file: no run here fetches anything.
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 0))
            ->setChecked(true);
    }
    // Closes the window while the fakes it was given are still alive.
    void TearDown() override { test::closeWindows(); }

    QString modelPath() const { return dir.filePath(u"model.ini"_s); }
    QString iniPath() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }
    QLineEdit* field(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    QComboBox* popup() const { return window->findChild<QComboBox*>(u"PopMenuAff"_s); }
    QPlainTextEdit* area() const { return window->findChild<QPlainTextEdit*>(u"TextAreaAff"_s); }
    // Clicks the button and lets the event loop turn until the run is over, so callers can read
    // the results on the next line.
    void run() const
    {
        window->findChild<QAbstractButton*>(u"BtnRun"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return test::idle().isIdle(); }, 15'000));
    }
    // The colour of the text at the start of the line that begins with `line`.
    QColor colourOfLine(const QString& line) const
    {
        for (QTextBlock block = area()->document()->begin(); block.isValid();
             block = block.next()) {
            if (block.text().startsWith(line)) {
                QTextCursor cursor(block);
                // charFormat() describes the character before the cursor, so the position must be
                // one past the start to read the line's first character.
                cursor.setPosition(block.position() + 1);
                return cursor.charFormat().foreground().color();
            }
        }
        // ADD_FAILURE is used because an ASSERT cannot return a colour. The invalid colour
        // returned next equals none of those expected, so the comparison fails too.
        ADD_FAILURE() << "no line " << line.toStdString();
        return {};
    }

    QTemporaryDir dir;
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(DifferencesTest, theViewIsWhatApplyDryRunPrints)
{
    // One ini and one model, as lists of entries; finalLineFeed says whether the ini on disk ends
    // with a line feed, which changes the expected output.
    struct Case
    {
        const char* name;
        QStringList ini;
        QStringList model;
        bool finalLineFeed;
    };
    const Case cases[] = {
        {"one pack moved up",
         {en(u"Beta"_s), en(u"Gamma"_s), en(u"Alpha"_s)},
         {en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)},
         true},
        {"states kept, a pack the model lacks stays",
         {dis(u"Gamma"_s), en(u"Own"_s), en(u"Alpha"_s), dis(u"Beta"_s)},
         {en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s)},
         true},
        {"no final line feed",
         {en(u"Beta"_s), en(u"Alpha"_s)},
         {en(u"Alpha"_s), en(u"Beta"_s)},
         false},
        {"already in order",
         {en(u"Alpha"_s), en(u"Beta"_s)},
         {en(u"Alpha"_s), en(u"Beta"_s)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(iniPath(), (spack(c.ini) + (c.finalLineFeed ? u"\n"_s : QString())).toUtf8());
        writeFile(modelPath(), spack(c.model).toUtf8());
        // The command line and the window work from the same two files. The dry run leaves them
        // alone, so running it first does not affect the window's result.
        const test::CliResult cli = test::runCli(
            {u"apply"_s, u"--model"_s, modelPath(), u"--ini"_s, iniPath(), u"--dry-run"_s});
        // The row is chosen before the run here, and the check after it shows that a run does not
        // switch the popup to another view.
        popup()->setCurrentIndex(int(DifferencesRow));
        run();
        ASSERT_EQ(popup()->currentIndex(), int(DifferencesRow));
        // The command's output is the reference, compared to the last character, so the two cannot
        // drift apart in headers, context or line endings.
        EXPECT_EQ(window->textAreaText(), QString::fromUtf8(cli.out)) << cli.err.toStdString();
        EXPECT_EQ(window->differencesText(), window->textAreaText());
        // With no differences both texts are empty, and the placeholder is what tells the user so.
        if (cli.out.isEmpty()) {
            EXPECT_EQ(area()->placeholderText(), Localisation::Txt_AucuneDifference());
        }
        // The file is as it was.
        EXPECT_EQ(readFile(iniPath()),
                  (spack(c.ini) + (c.finalLineFeed ? u"\n"_s : QString())).toUtf8());
    }
}

TEST_F(DifferencesTest, removedLinesAreRedAddedGreenHeadersPlainAndTheViewIsReadOnly)
{
    // Beta, Alpha becomes Alpha, Beta. Alpha stays as the common line, so Beta is removed above it
    // and added below, and the same entry appears once in each colour.
    writeFile(iniPath(), (spack({en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8());
    writeFile(modelPath(), spack({en(u"Alpha"_s), en(u"Beta"_s)}).toUtf8());
    run();
    popup()->setCurrentIndex(int(DifferencesRow));
    const QString shown = window->textAreaText();
    // Both headers name the ini, since the comparison is between that file and what a save would
    // put in its place.
    ASSERT_TRUE(shown.startsWith(u"--- "_s + iniPath() + u"\n+++ "_s + iniPath() + u'\n'))
        << shown.toStdString();
    // The headers begin with the same signs as changed lines, so the colouring has to tell them
    // apart before it looks at the first character.
    EXPECT_EQ(colourOfLine(u"--- "_s), QColor(0, 0, 0));
    EXPECT_EQ(colourOfLine(u"+++ "_s), QColor(0, 0, 0));
    EXPECT_EQ(colourOfLine(u"@@ "_s), QColor(0, 0, 0));
    EXPECT_EQ(colourOfLine(u"-SCENERY_PACK Custom Scenery/Beta/"_s), QColor(255, 0, 0));
    EXPECT_EQ(colourOfLine(u"+SCENERY_PACK Custom Scenery/Beta/"_s), QColor(0, 200, 0));
    // The leading space marks a context line, which keeps the plain colour.
    EXPECT_EQ(colourOfLine(u" SCENERY"_s), QColor(0, 0, 0));

    // Typing changes nothing; the toggle beeps; switching away stores nothing back.
    EXPECT_TRUE(area()->isReadOnly());
    area()->setFocus();
    QTest::keyClicks(area(), u"xyz"_s);
    EXPECT_EQ(window->textAreaText(), shown);
    // Beeps are compared with the count just before the click, so earlier ones do not matter.
    const int beeps = dialogs.recorder.beeps();
    window->findChild<QAbstractButton*>(u"BtnEnabDis"_s)->click();
    EXPECT_EQ(dialogs.recorder.beeps(), beeps + 1);
    // A copy taken before the switch: leaving another view may store the area's text, and here
    // that would overwrite a scenery text with the differences.
    const SceneryTexts before = window->texts;
    popup()->setCurrentIndex(int(View::After));
    EXPECT_FALSE(area()->isReadOnly());
    EXPECT_EQ(window->texts.TextDestSpack, before.TextDestSpack);
    EXPECT_EQ(window->texts.TextSrcSpack, before.TextSrcSpack);
    EXPECT_EQ(window->texts.TextModel, before.TextModel);
}

TEST_F(DifferencesTest, followsEditsOfTheResultAndIsNeverSaved)
{
    const QByteArray ini = (spack({en(u"Beta"_s), en(u"Alpha"_s)}) + u'\n').toUtf8();
    writeFile(iniPath(), ini);
    writeFile(modelPath(), spack({en(u"Alpha"_s), en(u"Beta"_s)}).toUtf8());
    // The run happens with the result in view, so its text is in the area and can be edited
    // straight away.
    popup()->setCurrentIndex(int(View::After));
    run();
    // An entry switched off in "Spack Après" shows in the differences.
    QTextCursor cursor(area()->document());
    // The caret is enough: with nothing selected the button acts on the line it stands in.
    cursor.setPosition(int(window->textAreaText().indexOf(u"SCENERY_PACK Custom Scenery/Beta"_s)));
    area()->setTextCursor(cursor);
    window->findChild<QAbstractButton*>(u"BtnEnabDis"_s)->click();
    popup()->setCurrentIndex(int(DifferencesRow));
    // The line added for Beta now carries the disabled form, so the view is worked out from the
    // edited result and not from what the run first produced.
    EXPECT_TRUE(window->textAreaText().contains(u"+SCENERY_PACK_DISABLED Custom Scenery/Beta/"_s))
        << window->textAreaText().toStdString();

    // "Sauv fichier" on it says why and writes nothing.
    window->findChild<QAbstractButton*>(u"BtnSave"_s)->click();
    ASSERT_FALSE(dialogs.recorder.messages().isEmpty());
    EXPECT_EQ(dialogs.recorder.messages().constLast(), Localisation::Txt_SauvDifferencesRefusee());
    // Both files are compared, because the refused save must not fall through to either of them.
    EXPECT_EQ(readFile(iniPath()), ini);
    EXPECT_EQ(readFile(modelPath()), spack({en(u"Alpha"_s), en(u"Beta"_s)}).toUtf8());
}

} // namespace
