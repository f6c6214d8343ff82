#pragma once

#include <QByteArrayView>
#include <QString>

namespace kv {

// What a write does when the name is a symbolic link.
enum class AtLink {
    WriteTarget, // the file the link leads to gets the content, as an editor does
    Replace,     // the link itself gives way to a file
};

// Makes `bytes` the whole content of the file at `path`, or leaves the old file as it was: the
// content goes to a new file beside it, flushed to disk, which then takes the old one's place.
// A replaced file keeps its mode, owner and group; a new file gets its mode from the umask. A file
// that another name shares (a hard link), or whose owner or group this user cannot give a new
// file, is written in place instead, after a copy of its old content is on disk beside it, so that
// every name keeps seeing the one file; a failure then puts the old content back. A file this
// user may not write (read-only, say) is refused. Returns whether the content was written.
bool writeWholeFile(const QString& path, QByteArrayView bytes, AtLink atLink = AtLink::WriteTarget);

} // namespace kv
