#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <optional>

class QFile;

namespace kv {

// What a file was when it was read: which file, its size, its modification time and a digest of
// its bytes. Another program that rewrites the file, even to the same size within one clock tick,
// changes at least the digest.
struct FileStamp
{
    QString path;       // as read, links not resolved; empty: no file was read
    quint64 device = 0; // with `node`, which file the path led to
    quint64 node = 0;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch where the system keeps them
    // The status change time, in nanoseconds, where the system keeps one: it moves whenever the
    // file's content or metadata changes, and no program can set it back.
    qint64 changed = 0;
    QByteArray digest; // SHA-256 of the content

    bool isSet() const { return !path.isEmpty(); }
    // The same file with the same content; the status change time is left out, since a change of
    // mode or attributes alone does not change what was read.
    friend bool operator==(const FileStamp& a, const FileStamp& b)
    {
        return a.path == b.path && a.device == b.device && a.node == b.node && a.size == b.size
               && a.modified == b.modified && a.digest == b.digest;
    }
};

#ifdef Q_OS_UNIX
// The bytes behind an open descriptor from where it stands, at most maxBytes + 1 when
// maxBytes >= 0; nullopt on a read error.
std::optional<QByteArray> readAllFrom(int fd, qint64 maxBytes = -1);
// fileMetadata of the entry `name` of the open folder `folderFd`, looked up from there: no walk
// down a full path.
std::optional<FileStamp> fileMetadataAt(int folderFd, const QString& name);
#endif

// Opens `file` on `path` for reading when it is a regular file (links followed), never waiting:
// opening a FIFO would wait for a writer. False, and `file` closed, otherwise.
bool openRegularFile(QFile& file, const QString& path);

// The file's identity, size and modification time as `path` leads to it now (links followed),
// without the digest; nullopt when it is not there.
std::optional<FileStamp> fileMetadata(const QString& path);

QByteArray contentDigest(QByteArrayView bytes);

// Whether the file at stamp.path is still the file the stamp describes, content included. Reads
// the file again, up to one byte more than it held.
bool stillAsRead(const FileStamp& stamp);

// How long a file must have been left alone before it is taken as whole: a program writing it in
// pieces touches it far more often than this.
inline constexpr std::chrono::milliseconds SettleTime{100};

// A file read whole, with what it was.
struct StampedRead
{
    enum class Status {
        Read,
        Unreadable, // missing, not a file, or a read error
        TooLarge,   // more than the limit asked for; nothing kept
        Changing,   // another program changed it while it was read or a moment before
    } status = Status::Unreadable;
    QByteArray bytes;
    FileStamp stamp;
};

// Reads the regular file at `path` (links followed) whole. A file larger than maxBytes (when >= 0)
// is refused by its size before a byte is read. A file whose identity, size or modification time
// differ after the read, or which was modified less than `settle` ago and changes while this waits
// for it, is reported as changing: what was read may be half of someone else's write.
StampedRead readStamped(const QString& path, qint64 maxBytes = -1,
                        std::chrono::milliseconds settle = SettleTime);

} // namespace kv
