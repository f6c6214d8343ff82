#pragma once

#include "folderitem.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kv {

class UserIO;

// Writes `text` as UTF-8 into `file`, whole or not at all: the new content goes to a temporary file
// in the same folder that then replaces the old one, so a failed write leaves the old file as it
// was. Returns true on failure (false on success), without a message of its own.
bool SauvFichier(const FolderItem& file, const QString& text);

// The archive name of a file saved at `when`: "scenery_packs.ini" at 14:07:09 on 5 March 2024
// gives "scenery_packs_2024-03-05_14'07'09.ini".
QString archiveName(const QString& fileName, const QDateTime& when);

// Copies `file` into `folder` under its archive name for `when`. Never replaces an existing file:
// a second save within the same second keeps the first copy (and fails). Returns whether the copy
// was made.
bool archiveCopy(const FolderItem& file, const FolderItem& folder, const QDateTime& when);

// What the save works on: the view shown and the paths and choices of the window.
struct SaveRequest
{
    std::function<QString()> currentText; // the text on screen, read when needed
    qint64 viewRow = 2;                   // 0 model, 1 before, 2 after
    QString viewCaption;
    QString modelPath;
    QString spackPath;
    bool archive = false;
    QString archivePath;
    QDateTime now;
};

enum class SaveOutcome { Cancelled, NoDestination, Saved, SavedWithArchive, WriteFailed };

// The whole save: checks, questions and warnings in their order, the archive copy before the
// write, then the write and the success sound.
SaveOutcome ActSaveFile(const SaveRequest& request, UserIO& io,
                        const PathContext& context = PathContext::system());

} // namespace kv
