#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace kv {

class WinMain;

// An item of the "Fichier" menu that works on the main window. Each is enabled only while the
// program is idle, and its handler is refused with a beep while a work waits in a dialog.
struct FileMenuItem
{
    QString name;                 // the item's objectName
    QString (*text)(QStringView); // its caption, from the program's texts
    QString shortcut;             // empty for none
    void (*run)(WinMain& mainWindow);
};

// The items, in the menu's order; "Quitter" follows them, after a separator.
const QList<FileMenuItem>& fileMenuItems();

} // namespace kv
