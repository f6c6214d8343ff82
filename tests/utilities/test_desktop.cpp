// Revealing an item through the freedesktop file manager, against fake file managers on a
// private D-Bus of the test's own.
#include "support/fixtures.h"
#include "utilities/desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

const QString FileManagerService = u"org.freedesktop.FileManager1"_s;
const QString FileManagerPath = u"/org/freedesktop/FileManager1"_s;

// A file manager that answers ShowItems, refuses it, or takes the call and never answers.
class FakeFileManager final : public QDBusVirtualObject
{
public:
    enum class Answer { Shows, Refuses, Silent };
    explicit FakeFileManager(Answer answer) : m_answer(answer) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False leaves the message unhandled, and QtDBus then answers the caller with an error
        // itself.
        if (message.member() != u"ShowItems")
            return false;
        // Recorded before the answer is chosen, so a refused or unanswered call counts as received
        // too. A call without arguments adds nothing, as value(0) is then an invalid variant.
        shown << message.arguments().value(0).toStringList();
        if (m_answer == Answer::Shows)
            connection.send(message.createReply());
        else if (m_answer == Answer::Refuses)
            connection.send(message.createErrorReply(QDBusError::Failed, u"no"_s));
        // Also true for Silent: the call counts as handled, so QtDBus sends no error for it and
        // the caller is left waiting until its own timeout.
        return true;
    }

    QStringList shown;

private:
    Answer m_answer;
};

// Records the folders that QDesktopServices was asked to open.
class OpenedUrls final : public QObject
{
    Q_OBJECT

public:
    // Qt keeps one handler per scheme for the whole process and calls it by its name, which is why
    // open() is a slot. The destructor removes it so that no URL reaches a dead object.
    OpenedUrls() { QDesktopServices::setUrlHandler(u"file"_s, this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(u"file"_s); }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// A message bus of the test's own, so that no real desktop is involved.
class PrivateBus
{
public:
    PrivateBus()
    {
        // --nofork keeps the daemon as this very child process, so that the destructor's kill()
        // reaches it. The address goes to standard output as one line; if none comes within ten
        // seconds, `address` stays empty and the test stops on it.
        m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (m_daemon.waitForReadyRead(10'000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt holds connections by name in a process-wide table. Without this, the next case would
        // ask for the same names and get connections to the bus that was just killed.
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QDBusConnection connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(address, name);
    }

    QString address;

private:
    QProcess m_daemon;
    QStringList m_names;
};

TEST(Reveal, theFileManagerIsAskedWithoutWaitingAndTheFolderOpenedWhenItFails)
{
    if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir dir;
    test::writeFile(dir.filePath(u"Custom Scenery/A/x"_s), "x");
    const FolderItem item = *GetFitemAbsPath(dir.filePath(u"Custom Scenery/A"_s), false);
    // The fallback opens the folder that contains the item, not the item itself, although the item
    // is a folder too.
    const QUrl folder = QUrl::fromLocalFile(dir.filePath(u"Custom Scenery"_s));

    struct Case
    {
        const char* fileManager;
        std::optional<FakeFileManager::Answer> answer; // none: no file manager on the bus
        bool folderOpened;
    };
    const Case cases[] = {
        {"shows the item", FakeFileManager::Answer::Shows, false},
        {"refuses", FakeFileManager::Answer::Refuses, true},
        {"never answers", FakeFileManager::Answer::Silent, true},
        {"none", std::nullopt, true},
    };
    for (const Case& c : cases) {
        PrivateBus bus;
        ASSERT_FALSE(bus.address.isEmpty());
        QDBusConnection server = bus.connect(u"kv-test-file-manager"_s);
        // In the "none" case the object is built but never registered, so the value chosen for it
        // has no effect.
        FakeFileManager fileManager(c.answer.value_or(FakeFileManager::Answer::Shows));
        if (c.answer) {
            ASSERT_TRUE(server.registerVirtualObject(FileManagerPath, &fileManager));
            ASSERT_TRUE(server.registerService(FileManagerService));
        }
        // The returned handle can be dropped: the connection stays open under its name, and
        // QtDesktop is given that name.
        bus.connect(u"kv-test-program"_s);
        OpenedUrls opened;
        QtDesktop desktop(u"kv-test-program"_s);

        QElapsedTimer clock;
        clock.start();
        desktop.revealInFolder(item);
        // The silent file manager is the telling case here: a blocking call would last until the
        // timeout.
        EXPECT_LT(clock.elapsed(), 250) << c.fileManager; // the window is not held up

        // A file manager that never answers is given up only at the timeout, so the wait has to
        // outlast it; two seconds are left for a slow machine.
        const qint64 bound = QtDesktop::RevealTimeoutMs + 2000;
        if (c.folderOpened) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, int(bound)))
                << c.fileManager;
            EXPECT_EQ(opened.urls, QList<QUrl>{folder}) << c.fileManager;
        } else {
            // That nothing is opened can only be seen by waiting past the timeout, when a late
            // fallback would have shown up.
            QTest::qWait(QtDesktop::RevealTimeoutMs + 300);
            EXPECT_TRUE(opened.urls.isEmpty()) << c.fileManager;
        }
        if (c.answer) {
            EXPECT_EQ(fileManager.shown, revealPlan(item, DesktopKind::Freedesktop).dbusItems)
                << c.fileManager;
        }
        // The fake is declared after the connection and the bus, so it is destroyed before them;
        // it is taken off the bus while it still exists.
        server.unregisterService(FileManagerService);
        server.unregisterObject(FileManagerPath);
    }
}

} // namespace

#include "test_desktop.moc"
