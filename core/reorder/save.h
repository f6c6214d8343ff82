#pragma once

#include "core/files/folderitem.h"
#include "core/files/wholefile.h"
#include "core/reorder/reorder.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class UserIO;

// Writes `text` as UTF-8 into `file`, whole or not at all (see writeWholeFile). With
// `unchangedSince`, nothing is written if the file is no longer what that stamp describes.
WriteResult saveText(const FolderItem& file, const QString& text,
                     const FileStamp* unchangedSince = nullptr);
// The same without a stamp: true on failure (false on success), without a message of its own.
bool SauvFichier(const FolderItem& file, const QString& text);

// The archive name of a file saved at `when`: "scenery_packs.ini" at 14:07:09 on 5 March 2024
// gives "scenery_packs_2024-03-05_14'07'09.ini".
QString archiveName(const QString& fileName, const QDateTime& when);

// Copies `file` into `folder` under its archive name for `when`, flushed to disk with its name.
// Never replaces an existing file: a second save within the same second keeps the first copy (and
// fails). Returns whether the copy was made.
bool archiveCopy(const FolderItem& file, const FolderItem& folder, const QDateTime& when);

// What a front end says when a save meets a problem: go on (true) or stop, writing nothing. The
// window asks the user; the command line refuses.
struct SavePolicy
{
    // The archive copy could not be made: write all the same?
    std::function<bool()> writeWithoutArchive;
    // The file changed since it was read: replace it all the same?
    std::function<bool()> replaceChangedFile;
};

// What a save did.
struct SaveSteps
{
    enum class Archive { NotAsked, Made, Failed } archive = Archive::NotAsked;
    QString archivePath; // the copy, when made
    // The policy said no at one of its questions: nothing was written.
    enum class Stop { No, AtArchive, AtChange } stopped = Stop::No;
    WriteResult written; // the last write tried (Failed when none was)
};

// The save sequence, for the window and the command line alike: the archive copy of the file as
// it is (into `archiveFolder` when given, under its name for `when`), then the whole-file write of
// `text`, which is refused when the file is no longer what `readAs` describes (see
// writeWholeFile). At each problem `policy` decides whether to go on.
SaveSteps saveWithArchive(const FolderItem& file, const QString& text, const FileStamp* readAs,
                          const MaybeItem& archiveFolder, const QDateTime& when,
                          const SavePolicy& policy);

// What the save works on: the view shown and the paths and choices of the window.
struct SaveRequest
{
    std::function<QString()> currentText;   // the text on screen, read when needed
    std::optional<View> view = View::After; // the view shown; nullopt for a row that is none
    bool differencesShown = false;          // the differences row: nothing to save
    QString viewCaption;
    QString modelPath;
    QString spackPath;
    bool archive = false;
    QString archivePath;
    QDateTime now;
    // What the model file and the user's file were when the run read them: a file that changed
    // since is replaced only if the user says so. Updated to what was written.
    FileStamp* modelStamp = nullptr;
    FileStamp* spackStamp = nullptr;
};

enum class SaveOutcome { Cancelled, NoDestination, Refused, Saved, SavedWithArchive, WriteFailed };

// The whole save: checks, questions and warnings in their order, the archive copy before the
// write, then the write and the success sound. A file that changed on disk since the run read it
// is replaced only after the user says so; copies of an old content that an interrupted earlier
// save left beside the file are named to the user.
SaveOutcome ActSaveFile(const SaveRequest& request, UserIO& io,
                        const PathContext& context = PathContext::system());

} // namespace kv
