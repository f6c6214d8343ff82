/*
 * Connects the windows to the real desktop: screens, keyboard, standard folders, browser and file
 * manager. Showing an item takes two steps: a plan is computed from the item and the desktop kind
 * without side effects, then carried out by a detached process on Windows or a D-Bus call
 * elsewhere. Web addresses are checked before they reach the browser.
 */
#include "desktop.h"

#include "core/files/prefsformat.h"
#include "core/files/xplaneinstalls.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#endif

using namespace Qt::StringLiterals;

namespace kv {

RevealPlan revealPlan(const FolderItem& item, DesktopKind kind)
{
    RevealPlan plan;
    const MaybeItem parent = item.parent();
    // An item without a parent serves as its own fallback folder.
    plan.fallbackFolder = parent ? parent->fsPath() : item.fsPath();
    if (kind == DesktopKind::Windows) {
        plan.program = u"explorer.exe"_s;
        // For C:\Data\a.ini the text is /select,"C:\Data\a.ini", with native backslashes and the
        // quotes around the path only.
        plan.nativeArguments = u"/select,\""_s + QDir::toNativeSeparators(item.fsPath()) + u'"';
    } else {
        plan.dbusItems = {QUrl::fromLocalFile(item.fsPath()).toString(QUrl::FullyEncoded)};
    }
    return plan;
}

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QtDesktop& QtDesktop::instance()
{
    static QtDesktop desktop;
    return desktop;
}

QSize QtDesktop::mainScreenSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

QRect QtDesktop::availableScreenArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

Qt::KeyboardModifiers QtDesktop::keyboardModifiers() const
{
    // The asynchronous state, with the last event's state for platforms that cannot ask for it.
    return QGuiApplication::queryKeyboardModifiers() | QGuiApplication::keyboardModifiers();
}

bool QtDesktop::openWebUrl(const QString& url)
{
    // Strict parsing makes a malformed address invalid instead of repairing it. A bare
    // "example.com" parses, but has no scheme and is refused by the check below.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isWebUrl(parsed))
        return false;
    return QDesktopServices::openUrl(parsed);
}

QString QtDesktop::appDataRoot() const
{
    return prefs::systemDataRoot();
}

QString QtDesktop::xplanePrefsFolder() const
{
    return xplane::defaultPrefsFolder();
}

QString QtDesktop::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString QtDesktop::platformPrefsRoot() const
{
    return prefs::systemOlderDataRoot();
}

void QtDesktop::revealInFolder(const FolderItem& item)
{
#ifdef Q_OS_WIN
    const RevealPlan plan = revealPlan(item, DesktopKind::Windows);
    QProcess process;
    process.setProgram(plan.program);
    // Native arguments bypass Qt's own quoting, which would otherwise alter the quotes already
    // placed in the plan.
    process.setNativeArguments(plan.nativeArguments);
    process.startDetached();
#else
    const RevealPlan plan = revealPlan(item, DesktopKind::Freedesktop);
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // ShowItems takes a list of URIs and then a startup id string, so both arguments are needed to
    // match its signature.
    call << plan.dbusItems << QString();
    // A named connection must already have been opened under that name: this constructor looks it
    // up and does not connect.
    const QDBusConnection bus = m_dbusConnection.isEmpty() ? QDBusConnection::sessionBus()
                                                           : QDBusConnection(m_dbusConnection);
    // A file manager that owns the name but does not answer must not freeze the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, RevealTimeoutMs),
                                                QCoreApplication::instance());
    // The reply arrives after this function has returned, so the lambda holds its own copy of the
    // path.
    const QString fallback = plan.fallbackFolder;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, fallback] {
        // A timeout is reported as an error as well, so a refusal and a silence both lead to the
        // fallback folder.
        if (watcher->isError())
            QDesktopServices::openUrl(QUrl::fromLocalFile(fallback));
        // The watcher belongs to the application object, so without this each call would leave one
        // behind until exit.
        watcher->deleteLater();
    });
#endif
}

void QtDesktop::openFolder(const FolderItem& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder.fsPath()));
}

} // namespace kv
