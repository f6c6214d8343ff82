/*
 * Reads files together with a stamp of their identity, size, times and digest, and later tells
 * whether a file still matches its stamp. readOnce takes the bytes and the metadata, with one
 * version for Unix and one for other systems. readStamped then compares that metadata with a fresh
 * look at the path, waits if the file is recent or empty, and adds the digest last. stillAsRead
 * goes from the cheap metadata check to a full read.
 */
#include "filestamp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

#ifdef Q_OS_UNIX

qint64 nanoseconds(const timespec& t)
{
    // Widened before multiplying, so a 32-bit time_t cannot overflow; 1.5 seconds give
    // 1,500,000,000.
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStamp metadataOf(const QString& path, const struct stat& info)
{
    FileStamp stamp;
    stamp.path = path;
    stamp.device = quint64(info.st_dev);
    stamp.node = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
#if defined(Q_OS_DARWIN)
    stamp.modified = nanoseconds(info.st_mtimespec);
    stamp.changed = nanoseconds(info.st_ctimespec);
#else
    stamp.modified = nanoseconds(info.st_mtim);
    stamp.changed = nanoseconds(info.st_ctim);
#endif
    return stamp;
}

#endif

// Same file, size and modification time; the digest is not compared.
bool sameMetadata(const FileStamp& a, const FileStamp& b)
{
    // A file renamed over the old one has another node, so it shows even when size and time are
    // equal. Without inodes `device` stays 0 and the creation time does this work.
    return a.device == b.device && a.node == b.node && a.size == b.size && a.modified == b.modified;
}

} // namespace

QByteArray contentDigest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

#ifdef Q_OS_UNIX

// Starts at the descriptor's current offset and leaves it open; closing is up to the caller. The
// one byte beyond maxBytes lets readStamped tell a file at the limit from a larger one.
std::optional<QByteArray> readAllFrom(int fd, qint64 maxBytes)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        qint64 wanted = qint64(sizeof buffer);
        // With a limit of 100,000 the first read asks for up to 65,536 bytes and, if it gets them
        // all, the next for 34,465; then nothing is wanted and the loop ends.
        if (maxBytes >= 0)
            wanted = std::min(wanted, maxBytes + 1 - bytes.size());
        if (wanted <= 0)
            return bytes;
        const ssize_t n = ::read(fd, buffer, size_t(wanted));
        // A signal interrupted the call before it read anything, so it is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

std::optional<FileStamp> fileMetadata(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return metadataOf(path, info);
}

std::optional<FileStamp> fileMetadataAt(int folderFd, const QString& name)
{
    struct stat info
    {
    };
    // Flag 0 follows links, as stat does. The stamp's path is the bare `name`, not a full path.
    if (::fstatat(folderFd, QFile::encodeName(name).constData(), &info, 0) != 0)
        return std::nullopt;
    return metadataOf(name, info);
}

namespace {

// The file's bytes (at most maxBytes + 1) and what it was when opened; Unreadable or TooLarge when
// not read.
StampedRead readOnce(const QString& path, qint64 maxBytes)
{
    StampedRead result;
    const QByteArray name = QFile::encodeName(path);
    struct stat before
    {
    };
    // Checked before opening: opening a FIFO would wait for a writer.
    if (path.isEmpty() || ::stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return result;
    if (maxBytes >= 0 && before.st_size > maxBytes) {
        result.status = StampedRead::Status::TooLarge;
        return result;
    }
    // The path may have come to lead elsewhere since the stat. O_NONBLOCK keeps the open from
    // waiting if it is now a FIFO, and the fstat below checks what was really opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return result;
    struct stat opened
    {
    };
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode))
        bytes = readAllFrom(fd, maxBytes);
    ::close(fd);
    if (!bytes)
        return result;
    result.status = StampedRead::Status::Read;
    // Metadata taken before the first byte was read, so a write during the read makes it differ
    // from the later look.
    result.stamp = metadataOf(path, opened);
    result.bytes = std::move(*bytes);
    return result;
}

} // namespace

#else

namespace {

// Without inode numbers, the creation time stands for the file's identity.
FileStamp metadataOf(const QString& path, const QFileInfo& info)
{
    FileStamp stamp;
    stamp.path = path;
    stamp.node = quint64(info.birthTime().toMSecsSinceEpoch());
    stamp.size = info.size();
    // Milliseconds scaled to nanoseconds, so the arithmetic in readStamped is the same on all
    // systems.
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
    return stamp;
}

} // namespace

std::optional<FileStamp> fileMetadata(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return metadataOf(path, info);
}

namespace {

StampedRead readOnce(const QString& path, qint64 maxBytes)
{
    StampedRead result;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return result;
    if (maxBytes >= 0 && info.size() > maxBytes) {
        result.status = StampedRead::Status::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    // A failed read can return part of the data or none; only the error state tells that from the
    // end of the file.
    if (file.error() != QFileDevice::NoError)
        return result;
    result.status = StampedRead::Status::Read;
    result.stamp = metadataOf(path, info);
    return result;
}

} // namespace

#endif

StampedRead readStamped(const QString& path, qint64 maxBytes, std::chrono::milliseconds settle)
{
    StampedRead result = readOnce(path, maxBytes);
    if (result.status != StampedRead::Status::Read)
        return result;
    // The file grew past the limit after its size was checked, and the extra byte shows it.
    if (maxBytes >= 0 && result.bytes.size() > maxBytes) {
        result.bytes.clear();
        result.status = StampedRead::Status::TooLarge;
        return result;
    }
    // A copy, because `changing` empties the stamp in `result`.
    const FileStamp atOpen = result.stamp;
    const auto changing = [&result] {
        result.bytes.clear();
        result.stamp = {};
        result.status = StampedRead::Status::Changing;
        return result;
    };
    std::optional<FileStamp> after = fileMetadata(path);
    // The byte count is compared too: a read that ended early or ran into appended data does not
    // match the size at opening.
    if (!after || !sameMetadata(atOpen, *after) || atOpen.size != result.bytes.size())
        return changing();
    // Written a moment ago: whoever wrote it may not be done. An empty file may be one that was
    // truncated this very moment: its new size shows a little before its new time.
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - atOpen.modified / 1'000'000;
    if (age < settle.count() || result.bytes.isEmpty()) {
        // Waits out the rest of the settle time: 30 ms old with 100 ms to settle waits 70. A
        // modification time in the future is held to the full 100, and an old empty file waits 1
        // ms.
        QThread::msleep(ulong(
            std::clamp<qint64>(settle.count() - age, 1, std::max<qint64>(settle.count(), 1))));
        after = fileMetadata(path);
        if (!after || !sameMetadata(atOpen, *after))
            return changing();
    }
    // Set only on a read that passed every check, so no other result carries a digest.
    result.stamp.digest = contentDigest(result.bytes);
    return result;
}

// A stamp from fileMetadata has no digest and therefore never passes; it takes one from
// readStamped.
bool stillAsRead(const FileStamp& stamp)
{
    if (!stamp.isSet())
        return false;
    // Most changes show here without reading the content.
    const std::optional<FileStamp> now = fileMetadata(stamp.path);
    if (!now || !sameMetadata(*now, stamp))
        return false;
    // No wait here: the stamp was taken from a settled file, and any write since shows.
    const StampedRead again = readStamped(stamp.path, stamp.size, std::chrono::milliseconds(0));
    return again.status == StampedRead::Status::Read && again.stamp == stamp;
}

bool openRegularFile(QFile& file, const QString& path)
{
    // `file` may still be open on something else, and an open QFile refuses to be opened again.
    file.close();
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    // The descriptor passes to `file` only when its open succeeds; AutoCloseHandle then closes it
    // along with the file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
#endif
}

} // namespace kv
