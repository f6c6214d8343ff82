#pragma once

#include "filestamp.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kv {

// What a write does when the name is a symbolic link, or a file with other names.
enum class AtLink {
    WriteTarget, // the file the link leads to gets the content, as an editor does
    Replace,     // the link itself gives way to a file
    // The program's own files: a symbolic link, or a file that other names share (a hard link),
    // gives way to a new file; nothing outside is ever written through them.
    ReplaceAny,
};

struct WriteResult
{
    enum class Status {
        Written,
        Failed,   // nothing changed (or the old content was put back)
        ReadOnly, // the file has no write permission for anyone: refused, root included
        Changed,  // another program changed the file since it was read: nothing written
    } status = Status::Failed;
    // Written over the old file in place rather than replacing it whole (see writeWholeFile).
    bool inPlace = false;
    // Copies of an old content that an interrupted earlier write of this file left beside it. They
    // are kept for the user, who is told where they are.
    QStringList keptCopies;
    // What the file is now, when written; its digest left empty for the program's own files
    // (AtLink::ReplaceAny), which nothing compares with what they were.
    FileStamp stamp;

    explicit operator bool() const { return status == Status::Written; }
};

// Makes `bytes` the whole content of the file at `path`, or leaves the old file as it was.
//
// Atomic path: the content goes to a new file beside the old one, flushed to disk, which then
// takes the old one's name in one rename; the folder is flushed after. A replaced file keeps its
// mode, owner, group, extended attributes and access-control list; a new file gets its mode from
// the umask. A crash leaves the old file or the new one, never a mix.
//
// In-place path, not atomic: a file that another name shares (a hard link), or whose owner, group
// or attributes this user cannot give a new file, is written over instead, so that every name
// keeps seeing the one file (never with ReplaceAny: the new file is then this user's). A copy of
// the old content is flushed beside it first; a failed write puts the old content back, and a crash
// can leave the file part-written, with the copy beside it.
//
// Each write first looks for what an interrupted earlier write of the same file left: its unnamed
// new content is removed, its copy of the old content is kept and listed in keptCopies.
//
// A file with no write permission for anyone is refused, root included; so is one this user may
// not write. With `unchangedSince`, the file must still be what that stamp describes, content
// included, at the moment it is replaced: otherwise nothing is written (Changed).
WriteResult writeWholeFile(const QString& path, QByteArrayView bytes,
                           AtLink atLink = AtLink::WriteTarget,
                           const FileStamp* unchangedSince = nullptr);

// Copies the file `from` to a new file `to`, never over an existing one, and flushes the copy and
// its folder. Returns whether the copy was made; a failed copy leaves nothing at `to`.
bool copyToNewFile(const QString& from, const QString& to);

} // namespace kv
