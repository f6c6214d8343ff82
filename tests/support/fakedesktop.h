#pragma once

#include "utilities/desktop.h"

#include <QStringList>
#include <QTemporaryDir>

namespace kv::test {

// A desktop of a chosen size whose data folders are temporary, whose keyboard the test holds, and
// whose browser and file manager only record what they were asked.
class FakeDesktop final : public Desktop
{
public:
    FakeDesktop()
        : appData(home.filePath(QStringLiteral("data"))),
          prefsRoot(home.filePath(QStringLiteral("config"))),
          xplanePrefs(home.filePath(QStringLiteral("x-plane"))),
          documents(home.filePath(QStringLiteral("Documents")))
    {
    }

    QSize mainScreenSize() const override { return screen; }
    QRect availableScreenArea() const override
    {
        return available.isValid() ? available : QRect(QPoint(0, 0), screen);
    }
    Qt::KeyboardModifiers keyboardModifiers() const override { return modifiers; }
    bool openWebUrl(const QString& url) override
    {
        const bool web = isWebUrl(QUrl(url, QUrl::StrictMode));
        if (web)
            opened << url;
        return web;
    }
    QString appDataRoot() const override { return appData; }
    QString platformPrefsRoot() const override { return prefsRoot; }
    QString xplanePrefsFolder() const override { return xplanePrefs; }
    QString documentsFolder() const override { return documents; }
    void revealInFolder(const FolderItem& item) override { revealed << item.fsPath(); }
    void openFolder(const FolderItem& folder) override
    {
        revealed << QStringLiteral("open:") + folder.fsPath();
    }

    QTemporaryDir home;
    QString appData;
    QString prefsRoot;
    QString xplanePrefs;
    QString documents;
    QSize screen{1920, 1080};
    QRect available; // the whole screen when not set
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QStringList opened;
    QStringList revealed;
};

} // namespace kv::test
