#pragma once

#include "core/files/folderitem.h"
#include "core/userio/userio.h"

class QWidget;

namespace kv {

class IdleFlag;

// Every modal prompt of the windows: the core's message dialogs, beeps, sounds and internal-error
// messages, plus the open-file and select-folder dialogs. Windows are given one; tests give them a
// fake that answers without showing anything.
class GuiDialogs : public UserIO
{
public:
    // The chosen file, or nil when the user cancelled.
    virtual MaybeItem MyDialogLoad(const MaybeItem& initial, const QString& title,
                                   const QString& filter, QWidget* window) = 0;
    // The chosen files, several at once, or none when the user cancelled. Where no dialog for
    // several is given, the one of MyDialogLoad.
    virtual QList<FolderItem> MyDialogLoadMany(const MaybeItem& initial, const QString& title,
                                               const QString& filter, QWidget* window);
    // The chosen folder, or nil when the user cancelled.
    virtual MaybeItem MyDialogFolder(const MaybeItem& initial, const QString& title,
                                     QWidget* window) = 0;
    // Where to save a file, starting from `initial` (a file that may not exist yet), or nil when
    // the user cancelled. Nothing is asked about a file already there: the caller does.
    virtual MaybeItem MyDialogSave(const FolderItem& initial, const QString& title,
                                   const QString& filter, QWidget* window) = 0;
};

// The real thing, with Qt's dialogs.
class QtDialogs final : public GuiDialogs
{
public:
    // `idle` is held down while a dialog is up. A dialog brings the window it belongs to to the
    // front; one that names no window leaves the windows as they are.
    explicit QtDialogs(IdleFlag& idle) : m_idle(idle) {}

    qint16 MyDialogBox(const MessageBoxRequest& request) override;
    void beep() override;
    void internalError(const QString& text) override;
    void playSound(Sound sound, bool wait) override;

    MaybeItem MyDialogLoad(const MaybeItem& initial, const QString& title, const QString& filter,
                           QWidget* window) override;
    QList<FolderItem> MyDialogLoadMany(const MaybeItem& initial, const QString& title,
                                       const QString& filter, QWidget* window) override;
    MaybeItem MyDialogFolder(const MaybeItem& initial, const QString& title,
                             QWidget* window) override;
    MaybeItem MyDialogSave(const FolderItem& initial, const QString& title, const QString& filter,
                           QWidget* window) override;

private:
    // The files picked in an open dialog (one or several, as `mode` says); none when cancelled.
    QStringList chosenFiles(const MaybeItem& initial, const QString& title, const QString& filter,
                            QWidget* window, int mode);

    IdleFlag& m_idle;
};

// Copies a text to the clipboard, replacing what it held.
void PressPapTxt(const QString& text);

} // namespace kv
