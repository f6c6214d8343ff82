#pragma once

#include "core/files/folderitem.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kv {

// How an item is shown in the file manager: on Windows explorer.exe with its select switch and the
// path as one quoted argument; elsewhere the freedesktop file-manager D-Bus call, or opening the
// containing folder when no file manager answers it. No command interpreter ever sees the path.
struct RevealPlan
{
    QString program;         // "explorer.exe" on Windows, empty otherwise
    QString nativeArguments; // the argument text handed to explorer.exe as is
    QStringList dbusItems;   // file URLs for org.freedesktop.FileManager1.ShowItems
    QString fallbackFolder;  // opened when the D-Bus call fails
};

enum class DesktopKind { Windows, Freedesktop };
RevealPlan revealPlan(const FolderItem& item, DesktopKind kind);

// Only web addresses are opened in the browser: a typed "file:" or any other scheme could start a
// program.
bool isWebUrl(const QUrl& url);

// Everything the windows ask of the desktop, so that tests can stand in for it.
class Desktop : public Revealer
{
public:
    virtual QSize mainScreenSize() const = 0;
    // The part of the main screen that windows may use (without task bars and docks), in desktop
    // coordinates.
    virtual QRect availableScreenArea() const = 0;
    // Shift and Control as they are at this moment.
    virtual Qt::KeyboardModifiers keyboardModifiers() const = 0;
    // Opens an http(s) address in the default browser; false (and nothing opened) otherwise.
    virtual bool openWebUrl(const QString& url) = 0;
    // The user's application-data folder and the platform's preferences folder.
    virtual QString appDataRoot() const = 0;
    virtual QString platformPrefsRoot() const = 0;
    // Where X-Plane records its installations.
    virtual QString xplanePrefsFolder() const = 0;
    // The user's documents folder, where files the program makes for them are offered first.
    virtual QString documentsFolder() const = 0;
};

class QtDesktop final : public Desktop
{
public:
    static QtDesktop& instance();

    // How long reveal waits for the file manager before it opens the folder instead.
    static constexpr int RevealTimeoutMs = 1500;

    // `dbusConnection` names the D-Bus connection that reveal asks the file manager on; empty
    // means the session bus.
    explicit QtDesktop(QString dbusConnection = QString())
        : m_dbusConnection(std::move(dbusConnection))
    {
    }

    QSize mainScreenSize() const override;
    QRect availableScreenArea() const override;
    Qt::KeyboardModifiers keyboardModifiers() const override;
    bool openWebUrl(const QString& url) override;
    QString appDataRoot() const override;
    QString platformPrefsRoot() const override;
    QString xplanePrefsFolder() const override;
    QString documentsFolder() const override;
    // Never waits: the file manager is asked without blocking, and the folder is opened instead
    // when it declines or has not answered within RevealTimeoutMs.
    void revealInFolder(const FolderItem& item) override;
    void openFolder(const FolderItem& folder) override;

private:
    QString m_dbusConnection;
};

} // namespace kv
