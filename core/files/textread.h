#pragma once

#include "core/files/filestamp.h"
#include "core/files/folderitem.h"

#include <QString>

// Text files read whole and bounded, as UTF-8: the model, the user's file, a "Spécial A" source.

namespace kv {

// The whole content of a text file as UTF-8, without a leading byte-order mark; "" when the file
// is missing, a folder, empty or unreadable, and also when it is not valid UTF-8: such a text would
// otherwise come back with replacement characters, which a save would then write over the file.
// Line endings are left as stored.
QString LireFichier(const MaybeItem& file);

// As LireFichier, but a file whose bytes are not UTF-8 gives NotUtf8Error, a file larger than
// MaxSceneryTextBytes gives TooLargeError without being read, and a file that changed while it was
// read gives ChangingError. `stamp`, when given, receives what the file was when read (unset when
// no text was read).
QString LireFichierSpack(const MaybeItem& file, FileStamp* stamp = nullptr);

// A text file as read: its text ("" when missing, a folder, empty or unreadable) and what the file
// was, or the fact that its bytes are not UTF-8, that it is larger than the limit asked for or
// that it changed while it was read (and then no text).
struct TextRead
{
    QString text;
    bool notUtf8 = false;
    bool tooLarge = false;
    bool changing = false;
    FileStamp stamp;
};
// maxBytes < 0: no limit.
TextRead readTextFile(const MaybeItem& file, qint64 maxBytes = -1);

// The model read from a path text; "" when the path does not lead to a readable file. `stamp`,
// when given, receives what the file was when read.
QString readModelFile(const QString& pathText, const PathContext& context = PathContext::system(),
                      FileStamp* stamp = nullptr);

// A scenery-pack file read for a feature that says why it cannot use one: the text with its line
// endings normalised when the file is a scenery-pack file, else the reason, in French, naming the
// file ("le fichier “…” est vide.").
struct SceneryFileRead
{
    QString text;
    FileStamp stamp;
    QString why; // "" when the text can be used
};
SceneryFileRead readSceneryFile(const QString& pathText,
                                const PathContext& context = PathContext::system());

} // namespace kv
