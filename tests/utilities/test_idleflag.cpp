// Whatever reaches the windows while a run, a processing or a save waits in one of its dialogs (a
// screen reader's "press", a menu shortcut, a timer, the other window) leaves what the work reads
// alone: the work ends as it would have, or, for "Arrêter", stops once it has control again.
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "replacetool/winspeca.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "utilities/controlset.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// One way in, fired while a dialog is up.
struct Action
{
    QString name;
    std::function<void()> fire;
};

void press(QAbstractButton* button)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(face && face->actionInterface()) << button->objectName().toStdString();
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

class AtWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString& name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Extra"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
        // Each dialog of a run: a line twice, equivalent lines, a model line twice, a folder the
        // file lacks, an entry without its folder.
        writeFile(path(u"model.ini"_s),
                  spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Gamma"_s), en(u"Gone"_s)}).toUtf8());
        writeFile(path(u"twice.ini"_s),
                  spack({en(u"Beta"_s), en(u"Alpha"_s), en(u"Beta"_s)}).toUtf8());
        writeFile(ini(), spack({en(u"Alpha"_s), en(u"Alpha"_s), en(u"Beta"_s), en(u"Gamma"_s),
                                dis(u"Gamma"_s), en(u"Extra"_s)})
                             .toUtf8());
        writeFile(path(u"Custom Scenery/other.ini"_s),
                  spack({en(u"Alpha"_s), en(u"Beta"_s), en(u"Own"_s)}).toUtf8());
        // A processing whose first output exists and whose second changes nothing.
        writeFile(path(u"notes.txt"_s), "colour and colour\n");
        writeFile(path(u"uk.txt"_s), "older output");
        for (const QString& name : {u"model.ini"_s, u"twice.ini"_s, u"notes.txt"_s, u"uk.txt"_s})
            test::ageFile(path(name));
        test::ageFile(ini());
        test::ageFile(path(u"Custom Scenery/other.ini"_s));

        main = &test::openMainWindow(dialogs, desktop);
        field(u"TextFieldMod1"_s)->setText(path(u"model.ini"_s));
        field(u"TextFieldSpack"_s)->setText(ini());
        main->findChild<QAbstractButton*>(u"SegButtSpecA"_s)->click();
        tool = test::toolWindow();
        ASSERT_TRUE(tool);
        tool->ActButtSource(GetFitemAbsPath(path(u"notes.txt"_s), false));
        tool->findChild<QLineEdit*>(u"TextFieldDest1"_s)->setText(u"uk.txt"_s);
        tool->findChild<QLineEdit*>(u"TextFieldDest2"_s)->setText(u"us.txt"_s);
        tool->findChild<QAbstractButton*>(u"PushButtAdd"_s)->click();
        QTreeWidgetItem* row = tool->list()->topLevelItem(0);
        row->setText(0, u"colour"_s);
        row->setText(1, u"color"_s);
        row->setText(2, u"colour"_s);
    }
    void TearDown() override { test::closeWindows(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString ini() const { return path(u"Custom Scenery/scenery_packs.ini"_s); }
    QLineEdit* field(const QString& name) const { return main->findChild<QLineEdit*>(name); }
    QAbstractButton* mainButton(const QString& name) const
    {
        return main->findChild<QAbstractButton*>(name);
    }

    // Every way in: each button of both windows clicked (as from a timer), the main ones also
    // pressed as a screen reader does, each menu item triggered, the popup moved, both windows
    // closed.
    QList<Action> actions()
    {
        QList<Action> all;
        QList<QAbstractButton*> buttons = main->findChildren<QAbstractButton*>();
        buttons << tool->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            // Qt's own (the menu bar's overflow button) are not the program's.
            if (!button->objectName().isEmpty() && !button->objectName().startsWith(u"qt_"))
                all << Action{u"click "_s + button->objectName(), [button] { button->click(); }};
        }
        for (QAbstractButton* button :
             {mainButton(u"BtnRun"_s), mainButton(u"BtnSave"_s), mainButton(u"SegButtSpecA"_s),
              tool->findChild<QAbstractButton*>(u"PushButtTrait"_s),
              tool->findChild<QAbstractButton*>(u"PushButtSource"_s)}) {
            all << Action{u"press "_s + button->objectName(), [button] {
                              press(button);
                              // The press is a click shown on screen for a moment.
                              QTest::qWait(150);
                          }};
        }
        for (const QString& name :
             {u"FichSelFichModel"_s, u"FichSelArchivDoss"_s, u"FichSelFichSpack"_s,
              u"FichSaveFile"_s, u"FileQuit"_s, u"EditUndo"_s, u"EditCut"_s, u"EditCopy"_s,
              u"EditPaste"_s, u"EditClear"_s, u"EditSelectAll"_s}) {
            QAction* item = test::menuItem(name);
            all << Action{u"menu "_s + name, [item] {
                              item->trigger();
                              QTest::qWait(1);
                          }};
        }
        all << Action{u"popup"_s, [this] {
                          auto* popup = main->findChild<QComboBox*>(u"PopMenuAff"_s);
                          popup->setCurrentIndex((popup->currentIndex() + 1) % 3);
                      }};
        all << Action{u"close main"_s, [this] { main->close(); }};
        all << Action{u"close tool"_s, [this] { tool->close(); }};
        return all;
    }

    // Runs `work`, firing `action` during the first dialog whose message begins with `dialog`;
    // returns whether it fired.
    bool during(const QString& dialog, const std::function<void()>& work, const Action& action)
    {
        bool fired = false;
        dialogs.onDialog = [&](const MessageBoxRequest& request) {
            if (fired || !request.message.startsWith(dialog))
                return;
            fired = true;
            action.fire();
        };
        work();
        dialogs.onDialog = nullptr;
        // The choices a press may leave, which no work reads once it has begun.
        qobject_cast<QAbstractButton*>(controlMember(main->centralWidget(), u"RdButtSrc"_s, 0))
            ->setChecked(true);
        main->findChild<QAbstractButton*>(u"ChBoxArchiv"_s)->setChecked(false);
        return fired;
    }

    void run()
    {
        mainButton(u"BtnRun"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return test::idle().isIdle(); }, 15'000));
    }
    void process() { tool->findChild<QAbstractButton*>(u"PushButtTrait"_s)->click(); }
    void save() { mainButton(u"BtnSave"_s)->click(); }

    // What the program is left with: nothing at work, idle, still open.
    void expectSettled(const QString& what)
    {
        EXPECT_FALSE(test::idle().atWork()) << what.toStdString();
        EXPECT_TRUE(test::idle().isIdle()) << what.toStdString();
        EXPECT_FALSE(test::state().DrapOkQuit) << what.toStdString();
        EXPECT_TRUE(main->isVisible()) << what.toStdString();
        EXPECT_TRUE(tool->isVisible()) << what.toStdString();
        EXPECT_EQ(tool->FichOrg ? tool->FichOrg->fsPath() : QString(), path(u"notes.txt"_s))
            << what.toStdString();
    }

    QTemporaryDir dir;
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* main = nullptr;
    WinSpecA* tool = nullptr;
};

TEST_F(AtWorkTest, aRunEndsAsItWouldWhateverArrivesDuringItsDialogs)
{
    // Each dialog of a run, and the files that bring it: a line twice, equivalent lines and the
    // problem they leave; the folder check (folders the file lacks, entries without a folder); a
    // model line twice, which refuses the model.
    const QString other = u"Custom Scenery/other.ini"_s;
    const QString usual = u"Custom Scenery/scenery_packs.ini"_s;
    const struct
    {
        QString model;
        QString ini;
        QString dialog;
    } cases[] = {{u"model.ini"_s, usual, Localisation::Txt_ProbLignPresDxFois()},
                 {u"model.ini"_s, usual, Localisation::Txt_ProbLignEquiv()},
                 {u"model.ini"_s, usual, Localisation::Txt_ProblemCompInitFinal()},
                 {u"model.ini"_s, other, Localisation::Txt_DossDsDossPasDsScen()},
                 {u"twice.ini"_s, usual, Localisation::Txt_ScenPlusDuneFois()}};
    for (const auto& c : cases) {
        field(u"TextFieldMod1"_s)->setText(path(c.model));
        field(u"TextFieldSpack"_s)->setText(path(c.ini));
        dialogs.recorder.events.clear();
        run();
        const SceneryTexts expected = main->texts;
        const QStringList shown = dialogs.recorder.messages();
        ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& message) {
            return message.startsWith(c.dialog);
        })) << shown.join(u"\n|"_s).toStdString();

        for (const Action& action : actions()) {
            const QString what = action.name + u" during "_s + c.dialog;
            dialogs.recorder.events.clear();
            ASSERT_TRUE(during(
                c.dialog, [this] { run(); }, action))
                << what.toStdString();
            if (action.name.endsWith(u"BtnRun"_s)) {
                // Stopped once the dialogs were answered: no result, nothing freed before.
                EXPECT_TRUE(main->texts.TextModel.isEmpty()) << what.toStdString();
                EXPECT_TRUE(main->texts.TextDestSpack.isEmpty()) << what.toStdString();
            } else {
                EXPECT_EQ(main->texts.TextDestSpack, expected.TextDestSpack) << what.toStdString();
                EXPECT_EQ(main->texts.CoulDestSpack, expected.CoulDestSpack) << what.toStdString();
                EXPECT_EQ(main->textAreaText(), expected.TextDestSpack) << what.toStdString();
            }
            EXPECT_EQ(dialogs.recorder.messages(), shown) << what.toStdString();
            EXPECT_EQ(mainButton(u"BtnRun"_s)->text(), Localisation::Btn_Generer());
            expectSettled(what);
        }
    }
}

TEST_F(AtWorkTest, aProcessingEndsAsItWouldWhateverArrivesDuringItsDialogs)
{
    process();
    QFile::remove(path(u"us.txt"_s));
    const QByteArray uk = readFile(path(u"uk.txt"_s));
    const QStringList shown = dialogs.recorder.messages();
    ASSERT_EQ(uk, QByteArray("color and color\n"));
    ASSERT_EQ(shown.size(), 3) << shown.join(u"\n|"_s).toStdString();

    const QStringList processingDialogs = {Localisation::Txt_NbTrouv(), shown.at(1).left(20),
                                           shown.at(2).left(20)};
    for (const QString& dialog : processingDialogs) {
        for (const Action& action : actions()) {
            const QString what = action.name + u" during "_s + dialog;
            writeFile(path(u"uk.txt"_s), "older output");
            test::ageFile(path(u"uk.txt"_s));
            QFile::remove(path(u"us.txt"_s));
            dialogs.recorder.events.clear();
            ASSERT_TRUE(during(
                dialog, [this] { process(); }, action))
                << what.toStdString();
            EXPECT_EQ(readFile(path(u"uk.txt"_s)), uk) << what.toStdString();
            EXPECT_EQ(dialogs.recorder.messages(), shown) << what.toStdString();
            EXPECT_EQ(tool->list()->topLevelItemCount(), 1) << what.toStdString();
            expectSettled(what);
        }
    }
}

TEST_F(AtWorkTest, aSaveWritesWhatItAskedAboutWhateverArrivesDuringItsDialog)
{
    run();
    const QString shown = main->textAreaText();
    for (const Action& action : actions()) {
        const QString what = action.name + u" during the save"_s;
        dialogs.recorder.events.clear();
        ASSERT_TRUE(during(
            Localisation::Txt_SurSauv().left(10), [this] { save(); }, action))
            << what.toStdString();
        EXPECT_EQ(QString::fromUtf8(readFile(ini())), shown) << what.toStdString();
        EXPECT_EQ(main->textAreaText(), shown) << what.toStdString();
        expectSettled(what);
    }
}

} // namespace
