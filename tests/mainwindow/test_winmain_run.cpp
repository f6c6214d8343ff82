/*
 * Drives whole runs of the main window, from the click on the run button to the texts, line
 * offsets and dialogs they leave, and then the saving of the result. The fixture gives each test a
 * new scenery folder, a model file and a user file; the test changes what it needs and works
 * through the window's own controls, turning the event loop to let the run go on. SlowSourceTest
 * replaces the model source with one that ends on cancel alone, to try stopping and closing while
 * work is under way.
 */
#include "core/text/localisation.h"
#include "mainwindow/winmain.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fixtures.h"
#include "support/guiapp.h"
#include "support/localhttpserver.h"
#include "utilities/controlset.h"
#include "utilities/fncts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::dis;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// Expected start of a text that lacks the header. The tests append the text as it was read, so a
// file holding "model?" should show up as this block followed by "model?".
const QString Wrapped =
    u"### Error ###  Content should begin with :\nI\n1000 version\nSCENERY\n\n"_s
    + QString(89, u'*') + u'\n';

// Alpha and Beta are in both files and have folders; Gone is only in the model, Own only in the
// user's file, and neither has a folder. Beta is enabled in the model but disabled by the user, so
// a result shows whose order and whose state was taken.
class RunWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString& name : {u"Alpha"_s, u"Beta"_s})
            ASSERT_TRUE(QDir(dir.path()).mkpath(u"Custom Scenery/"_s + name));
        writeFile(modelPath(), spack({en(u"Alpha"_s), en(u"Beta"_s), en(u"Gone"_s)}).toUtf8());
        writeFile(iniPath(), spack({dis(u"Beta"_s), en(u"Alpha"_s), en(u"Own"_s)}).toUtf8() + '\n');
        window = &test::openMainWindow(dialogs, desktop);
        field(u"TextFieldMod1"_s)->setText(modelPath());
        field(u"TextFieldSpack"_s)->setText(iniPath());
    }

    // gtest calls this before the fixture's members are destroyed, so the window closes while the
    // fakes and the temporary folder still exist.
    void TearDown() override { test::closeWindows(); }

    QString modelPath() const { return dir.filePath(u"model.ini"_s); }
    QString iniPath() const { return dir.filePath(u"Custom Scenery/scenery_packs.ini"_s); }
    QLineEdit* field(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    QAbstractButton* runButton() const { return window->findChild<QAbstractButton*>(u"BtnRun"_s); }
    QComboBox* popup() const { return window->findChild<QComboBox*>(u"PopMenuAff"_s); }
    void useUrl(const QString& url)
    {
        qobject_cast<QRadioButton*>(controlMember(window->centralWidget(), u"RdButtSrc"_s, 1))
            ->setChecked(true);
        field(u"TextFieldMod2"_s)->setText(url);
    }
    // Presses "Générer" and waits for the run to end.
    void run()
    {
        // click() runs the window's handler before it returns, so the busy state can be checked
        // straight away.
        runButton()->click();
        EXPECT_FALSE(test::idle().isIdle());
        EXPECT_EQ(runButton()->text(), u"Arrêter"_s);
        // Turns the event loop until the run is over, for at most 15 s. On a timeout ASSERT_TRUE
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([] { return test::idle().isIdle(); }, 15'000));
        EXPECT_EQ(runButton()->text(), u"Générer"_s);
    }

    QTemporaryDir dir;
    test::FakeDialogs dialogs;
    test::FakeDesktop desktop;
    WinMain* window = nullptr;
};

TEST_F(RunWindowTest, aRunWithALocalModelShowsTheResultInTheSelectedView)
{
    run();
    // The model's order Alpha, Beta, Gone is kept with the user's states, so Beta turns disabled.
    // Gone drops out since the user lacks it, and Own, unknown to the model, goes to the end.
    const QString expected = spack({en(u"Alpha"_s), dis(u"Beta"_s), en(u"Own"_s)}) + u'\n';
    EXPECT_EQ(window->texts.TextDestSpack, expected);
    EXPECT_EQ(window->textAreaText(), expected);
    // Offsets are character positions: in the result for lines the model lacks, in the model text
    // for lines the user lacks.
    EXPECT_EQ(window->texts.CoulDestSpack, OffsetList{expected.indexOf(en(u"Own"_s))});
    EXPECT_EQ(window->texts.CoulModSpack,
              OffsetList{window->texts.TextModel.indexOf(en(u"Gone"_s))});
    EXPECT_EQ(popup()->currentIndex(), 2);
    // Own has no folder: the folder check reports it.
    EXPECT_EQ(dialogs.recorder.messages(),
              QStringList{Localisation::Txt_ScenDsScenIniPasDsDoss() + u"\n - Own"_s});
}

TEST_F(RunWindowTest, aRunDoesNotMoveThePopup)
{
    popup()->setCurrentIndex(1);
    run();
    EXPECT_EQ(popup()->currentIndex(), 1);
    EXPECT_EQ(window->textAreaText(),
              spack({dis(u"Beta"_s), en(u"Alpha"_s), en(u"Own"_s)}) + u'\n');
}

TEST_F(RunWindowTest, bothTextsWithoutHeaderEndIdleWithTheirErrors)
{
    writeFile(modelPath(), "model?");
    writeFile(iniPath(), "packs?");
    run();
    EXPECT_EQ(window->texts.TextModel, Wrapped + u"model?"_s);
    EXPECT_EQ(window->texts.TextSrcSpack, Wrapped + u"packs?"_s);
    EXPECT_EQ(window->textAreaText(), u"### Error ###"_s);
    EXPECT_EQ(dialogs.recorder.beeps(), 1);
    EXPECT_TRUE(dialogs.recorder.dialogs().isEmpty());
}

TEST_F(RunWindowTest, aUrlModelIsFetched)
{
    test::LocalHttpServer server;
    server.route(u"/model.ini"_s, {200, spack({en(u"Beta"_s), en(u"Alpha"_s)}).toUtf8()});
    server.route(u"/missing"_s, {404, "<html>Not Found</html>"});
    useUrl(server.url(u"/model.ini"_s));
    run();
    EXPECT_EQ(window->texts.TextDestSpack,
              spack({dis(u"Beta"_s), en(u"Alpha"_s), en(u"Own"_s)}) + u'\n');

    useUrl(server.url(u"/missing"_s));
    run();
    // The body of a 404 answer is treated like a local file without the header: it is wrapped, and
    // the result becomes the bare marker.
    EXPECT_EQ(window->texts.TextModel, Wrapped + u"<html>Not Found</html>"_s);
    EXPECT_EQ(window->texts.TextDestSpack, u"### Error ###"_s);

    useUrl(u"http://127.0.0.1:%1/m.ini"_s.arg(test::LocalHttpServer::closedPort()));
    run();
    EXPECT_TRUE(window->texts.TextModel.startsWith(Wrapped + u"### Error ###1 "_s));
    EXPECT_EQ(window->texts.TextDestSpack, u"### Error ###"_s);
}

// The leading space alone makes the address fail the check, as the rest does start with http.
TEST_F(RunWindowTest, aUrlWithoutHttpIsRefusedAndTheModelIsEmpty)
{
    // Refused before any fetch; a closed local port all the same, should the check ever let it by.
    useUrl(u" http://127.0.0.1:%1/m.ini"_s.arg(test::LocalHttpServer::closedPort()));
    run();
    ASSERT_FALSE(dialogs.recorder.messages().isEmpty());
    EXPECT_EQ(dialogs.recorder.messages().constFirst(), Localisation::Txt_UrlDoitCommencer());
    EXPECT_EQ(window->texts.TextModel, u"### Error ###  empty"_s);
    EXPECT_EQ(window->texts.TextDestSpack, u"### Error ###"_s);
}

TEST_F(RunWindowTest, stopDuringTheFetchReturnsToIdleAtOnce)
{
    run(); // a first run leaves texts behind
    test::LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, test::LocalHttpServer::Behaviour::Stall});
    useUrl(server.url(u"/stall"_s));
    runButton()->click();
    // Waits until the server has the request, so the next click stops a fetch in progress and not
    // a run that has yet to begin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 5'000));
    const QString userText = window->texts.TextSrcSpack;
    runButton()->click();
    // The event loop does not turn between the click and these checks: stopping has to clear the
    // model, the result and both offset lists within the click itself, and leave the user's text
    // alone.
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_EQ(runButton()->text(), u"Générer"_s);
    EXPECT_TRUE(window->texts.TextModel.isEmpty());
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());
    EXPECT_TRUE(window->texts.CoulModSpack.isEmpty());
    EXPECT_TRUE(window->texts.CoulDestSpack.isEmpty());
    EXPECT_EQ(window->texts.TextSrcSpack, userText);
    QTest::qWait(200); // nothing arrives later
    EXPECT_TRUE(window->texts.TextModel.isEmpty());
}

// A model source that works until it is cancelled, as a read on a hung network drive would.
class EndlessSource final : public ModelSource
{
public:
    explicit EndlessSource(std::shared_ptr<std::atomic_bool> stopped)
        : m_stopped(std::move(stopped))
    {
    }
    void start() override
    {
        // The work captures a copy of the shared pointer and not this, so it sets the flag without
        // touching the source object. The flag is set after the loop, so true means that the work
        // has seen the cancel and is about to return.
        m_worker.start(
            [stopped = m_stopped](const Worker::Control& control) {
                while (!control.cancelled())
                    QThread::msleep(2);
                stopped->store(true);
            },
            [this] { Q_EMIT finished(QString(), {}); });
    }
    void cancel() override { m_worker.cancel(); }

private:
    std::shared_ptr<std::atomic_bool> m_stopped;
    Worker m_worker;
};

class SlowSourceTest : public RunWindowTest
{
protected:
    // Starts a run whose source never ends by itself; the window is busy, the source at work.
    void startEndlessRun()
    {
        window->setSourceMaker([this](ModelKind kind, const QString& location) {
            EXPECT_EQ(kind, ModelKind::File);
            EXPECT_EQ(location, modelPath());
            ++made;
            return std::make_unique<EndlessSource>(stopped);
        });
        runButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return made == 1; }, 5'000));
        EXPECT_FALSE(test::idle().isIdle());
        EXPECT_FALSE(stopped->load());
    }

    // The test keeps its own share, so the flag can still be read once the source is destroyed.
    std::shared_ptr<std::atomic_bool> stopped = std::make_shared<std::atomic_bool>(false);
    int made = 0;
};

TEST_F(SlowSourceTest, theWindowStaysResponsiveAndStopEndsTheSourceWithinASecond)
{
    startEndlessRun();
    // The window's event loop turns while the source works: a 10 ms timer keeps firing.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
    timer.start(10);
    QTest::qWait(300);
    // 300 ms has room for about 30 ticks of 10 ms; asking for 10 allows for a slow machine but not
    // for a blocked event loop.
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(runButton()->text(), u"Arrêter"_s);

    QElapsedTimer clock;
    clock.start();
    runButton()->click();
    EXPECT_TRUE(test::idle().isIdle());
    EXPECT_EQ(runButton()->text(), u"Générer"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped->load(); }, 1'000));
    EXPECT_LT(clock.elapsed(), 1'000);
    QTest::qWait(50); // nothing arrives later
    EXPECT_TRUE(window->texts.TextModel.isEmpty());
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());

    // The next run makes a source of its own and carries on as usual.
    window->setSourceMaker([this](ModelKind kind, const QString& location) {
        EXPECT_EQ(kind, ModelKind::File);
        ++made;
        return std::make_unique<FileModelSource>(location);
    });
    run();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(window->texts.TextDestSpack,
              spack({en(u"Alpha"_s), dis(u"Beta"_s), en(u"Own"_s)}) + u'\n');
}

TEST_F(SlowSourceTest, closingTheWindowEndsTheSourceAndWaitsForIt)
{
    startEndlessRun();
    QElapsedTimer clock;
    clock.start();
    test::closeWindows();
    // No wait comes before this check, so the flag must be set by the time closeWindows() returns.
    // TearDown calls closeWindows() a second time, which therefore has to accept windows that are
    // already closed.
    EXPECT_TRUE(stopped->load());
    EXPECT_LT(clock.elapsed(), 1'000);
}

TEST_F(RunWindowTest, stopBeforeTheTimerFiresCancelsTheRun)
{
    runButton()->click();
    // The event loop does not turn between the two clicks, so a timer started by the first cannot
    // fire before the second; the wait below gives a leftover one the chance to show itself.
    runButton()->click();
    EXPECT_TRUE(test::idle().isIdle());
    QTest::qWait(100);
    EXPECT_TRUE(window->texts.TextModel.isEmpty());
    EXPECT_TRUE(window->texts.TextDestSpack.isEmpty());
}

TEST_F(RunWindowTest, savingTheResultArchivesTheOldFileUnderItsTimeStamp)
{
    run();
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Archives"_s));
    window->findChild<QCheckBox*>(u"ChBoxArchiv"_s)->setChecked(true);
    field(u"TextFieldArchiv"_s)->setText(dir.filePath(u"Archives"_s));
    // A fixed clock makes the archive name predictable: 14:07:09 on 5 March 2024 becomes
    // 2024-03-05_14'07'09.
    window->setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    const QByteArray before = readFile(iniPath());
    // Drops the folder report about Own that the run produced, so the count below covers the save
    // alone.
    dialogs.recorder.events.clear();

    window->findChild<QAbstractButton*>(u"BtnSave"_s)->click();

    EXPECT_EQ(readFile(iniPath()), window->textAreaText().toUtf8());
    EXPECT_EQ(readFile(dir.filePath(u"Archives/scenery_packs_2024-03-05_14'07'09.ini"_s)), before);
    ASSERT_EQ(dialogs.recorder.messages().size(), 1);
    EXPECT_TRUE(dialogs.recorder.messages().constFirst().contains(u"\u201CSpack Après\u201D"_s));
}

TEST_F(RunWindowTest, savingOverAFileChangedSinceTheRunAsksFirst)
{
    run();
    writeFile(iniPath(), spack({en(u"Beta"_s)}).toUtf8() + '\n'); // X-Plane, meanwhile
    dialogs.recorder.events.clear();
    dialogs.recorder.answers = {1, 2}; // confirm the save, cancel at the question

    window->findChild<QAbstractButton*>(u"BtnSave"_s)->click();

    ASSERT_EQ(dialogs.recorder.messages().size(), 2);
    EXPECT_TRUE(dialogs.recorder.messages().at(1).startsWith(u"Le fichier \u201C"_s + iniPath()));
    EXPECT_EQ(readFile(iniPath()), spack({en(u"Beta"_s)}).toUtf8() + '\n');

    // The model view is the model file's, read by the same run.
    popup()->setCurrentIndex(0);
    // The text area still holds the model as the run read it, so the file on disk now differs and
    // the save has to ask again. With 1 as both answers it goes through and overwrites the newer
    // content.
    writeFile(modelPath(), spack({en(u"Gone"_s)}).toUtf8());
    dialogs.recorder.events.clear();
    dialogs.recorder.answers = {1, 1};
    window->findChild<QAbstractButton*>(u"BtnSave"_s)->click();
    ASSERT_EQ(dialogs.recorder.messages().size(), 2);
    EXPECT_TRUE(dialogs.recorder.messages().at(1).startsWith(u"Le fichier \u201C"_s + modelPath()));
    EXPECT_EQ(readFile(modelPath()), window->textAreaText().toUtf8());
}

} // namespace
