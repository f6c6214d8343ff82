#include "wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#else
#include <QSaveFile>
#include <QTemporaryFile>

#include <filesystem>
#endif

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// The file a write lands in.
QString destinationOf(const QString& path, AtLink atLink)
{
    const QFileInfo info(path);
    if (atLink != AtLink::WriteTarget || !info.isSymLink())
        return path;
    // A link to a link is followed to its end; a dangling link names the file it would lead to.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

#ifdef Q_OS_UNIX

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A new name reaches the disk with its folder.
void flushFolderOf(const QByteArray& file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// What a write leaves beside the file while it works, ".<name>.<random>.<kind>": the new content
// before its rename, or the copy of the old content before an in-place write. Earlier versions
// named both ".tmp", so such a file may hold either.
constexpr QLatin1StringView NewContentKind(".new");
constexpr QLatin1StringView OldCopyKind(".old");
constexpr QLatin1StringView EarlierKind(".tmp");

// A new file beside `target` with a name of its own, locked for as long as it is open so that
// another write of the same file leaves it alone; the kernel applies the umask (and a default
// ACL) to `mode`, as for any new file. -1 when none can be made.
int createBeside(const QString& target, QLatin1StringView kind, mode_t mode, QByteArray& name)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName() + u'.'
                              + QString::number(QRandomGenerator::global()->generate(), 36) + kind);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Whether `name` is ".<file>.<random><kind>" for one of the kinds a write leaves.
bool isLeftoverOf(QStringView name, QStringView file, QLatin1StringView kind)
{
    if (!name.startsWith(u'.') || !name.endsWith(kind))
        return false;
    const QStringView rest = name.sliced(1);
    if (!rest.startsWith(file) || rest.size() <= file.size() + 1 || rest.at(file.size()) != u'.')
        return false;
    const QStringView random = rest.sliced(file.size() + 1).chopped(kind.size());
    return !random.isEmpty() && std::all_of(random.begin(), random.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

// Deals with what interrupted writes of `target` left beside it: new content that never got its
// name is removed; copies of an old content are kept and returned. Files another write still
// holds are left alone.
QStringList dealWithLeftovers(const QString& target)
{
    const QFileInfo info(target);
    const QString file = info.fileName();
    QStringList kept;
    bool removed = false;
    // No name filter: a file name may hold the filter's own wildcards.
    QDirIterator it(info.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        const bool newContent = isLeftoverOf(name, file, NewContentKind);
        if (!newContent && !isLeftoverOf(name, file, OldCopyKind)
            && !isLeftoverOf(name, file, EarlierKind))
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat found
        {
        };
        const bool abandoned = ::fstat(fd, &found) == 0 && S_ISREG(found.st_mode)
                               && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned && newContent)
            removed = ::unlink(encoded.constData()) == 0 || removed;
        else if (abandoned)
            kept << QDir::toNativeSeparators(path);
        ::close(fd);
    }
    if (removed)
        flushFolderOf(QFile::encodeName(target));
    kept.sort();
    return kept;
}

// A new file written whole and flushed, left open and locked; removed when not given its name.
class NewFile
{
public:
    NewFile(const QString& beside, QLatin1StringView kind, mode_t mode)
        : m_fd(createBeside(beside, kind, mode, m_name))
    {
    }
    ~NewFile() { discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool writeAndFlush(QByteArrayView bytes) { return writeAll(m_fd, bytes) && ::fsync(m_fd) == 0; }
    // Gives it the name `target`; it stays locked until it has it.
    bool moveTo(const QByteArray& target)
    {
        if (::rename(m_name.constData(), target.constData()) != 0)
            return false;
        m_name.clear();
        return ::close(std::exchange(m_fd, -1)) == 0;
    }
    // Keeps the file where it is (a copy that could not be put back).
    void keep() { m_name.clear(); }

private:
    void discard()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

    QByteArray m_name;
    int m_fd;
};

bool replaceContent(int fd, QByteArrayView bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes)
           && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
}

// The file keeps its identity (inode, owner, group, mode, attributes, every hard link): the new
// content is written over the old. A copy of the old content is flushed beside it first; should
// the write fail, the old content goes back and the copy goes away, and should that fail too, the
// copy stays for the user to find.
WriteResult writeInPlace(const QByteArray& target, QByteArrayView bytes,
                         const FileStamp* unchangedSince, QStringList keptCopies)
{
    WriteResult result;
    result.inPlace = true;
    result.keptCopies = std::move(keptCopies);
    if (unchangedSince && !stillAsRead(*unchangedSince)) {
        result.status = WriteResult::Status::Changed;
        return result;
    }
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return result;
    const std::optional<QByteArray> old = readAllFrom(fd);
    NewFile copy(QFile::decodeName(target), OldCopyKind, S_IRUSR | S_IWUSR);
    bool ok = old && copy.isOpen() && copy.writeAndFlush(*old);
    if (ok)
        flushFolderOf(target);
    if (ok && !replaceContent(fd, bytes)) {
        ok = false;
        if (!replaceContent(fd, *old))
            copy.keep();
    }
    if (::close(fd) == 0 && ok)
        result.status = WriteResult::Status::Written;
    return result;
}

#ifdef Q_OS_LINUX

// The names of a file's extended attributes; empty where the file system keeps none.
std::optional<QList<QByteArray>> attributeNames(const std::function<ssize_t(char*, size_t)>& list)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::make_optional(QList<QByteArray>()) : std::nullopt;
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t got = list(names.data(), size_t(names.size()));
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return std::nullopt;
        names.truncate(got);
        QList<QByteArray> result = names.split('\0');
        result.removeAll(QByteArray());
        return result;
    }
    return std::nullopt;
}

std::optional<QByteArray> attributeValue(const std::function<ssize_t(void*, size_t)>& get)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = get(value.data(), size_t(value.size()));
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return std::nullopt;
        value.truncate(got);
        return value;
    }
    return std::nullopt;
}

// Gives the new file open as `to` exactly the extended attributes of the file `from`, its
// access-control list among them (system.posix_acl_access); false when one cannot be given or
// taken away.
bool copyAttributes(const QByteArray& from, int to)
{
    const auto fromNames = attributeNames(
        [&](char* list, size_t size) { return ::listxattr(from.constData(), list, size); });
    const auto toNames =
        attributeNames([&](char* list, size_t size) { return ::flistxattr(to, list, size); });
    if (!fromNames || !toNames)
        return false;
    for (const QByteArray& name : *fromNames) {
        const auto value = attributeValue([&](void* buffer, size_t size) {
            return ::getxattr(from.constData(), name.constData(), buffer, size);
        });
        if (!value)
            return false;
        const auto present = attributeValue([&](void* buffer, size_t size) {
            return ::fgetxattr(to, name.constData(), buffer, size);
        });
        if (present == value)
            continue;
        if (::fsetxattr(to, name.constData(), value->constData(), size_t(value->size()), 0) != 0)
            return false;
    }
    for (const QByteArray& name : *toNames) {
        // A default ACL of the folder, say, that the old file did not have.
        if (!fromNames->contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return false;
    }
    return true;
}

#else

bool copyAttributes(const QByteArray&, int)
{
    return true;
}

#endif

} // namespace

WriteResult writeWholeFile(const QString& path, QByteArrayView bytes, AtLink atLink,
                           const FileStamp* unchangedSince)
{
    const QString destination = destinationOf(path, atLink);
    const QByteArray target = QFile::encodeName(destination);
    WriteResult result;
    struct stat old
    {
    };
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return result;
    const bool replacesLink = exists && S_ISLNK(old.st_mode);
    if (exists && !replacesLink) {
        if (!S_ISREG(old.st_mode))
            return result;
        // Read-only for everyone is the user's own "do not touch", which root respects too.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            result.status = WriteResult::Status::ReadOnly;
            return result;
        }
        if (::access(target.constData(), W_OK) != 0)
            return result;
    }
    if (unchangedSince && !(exists && !replacesLink)) {
        result.status = WriteResult::Status::Changed;
        return result;
    }
    result.keptCopies = dealWithLeftovers(destination);
    const auto written = [&](WriteResult done) {
        if (done) {
            if (std::optional<FileStamp> now = fileMetadata(path)) {
                done.stamp = std::move(*now);
                // The program's own files are never compared with what they were: no digest.
                if (atLink != AtLink::ReplaceAny)
                    done.stamp.digest = contentDigest(bytes);
            }
        }
        return done;
    };
    const bool ownFile = atLink == AtLink::ReplaceAny;
    if (exists && !replacesLink && old.st_nlink > 1 && !ownFile)
        return written(writeInPlace(target, bytes, unchangedSince, result.keptCopies));

    const bool keepsAttributes = exists && !replacesLink;
    NewFile file(destination, NewContentKind, keepsAttributes ? S_IRUSR | S_IWUSR : 0666);
    if (!file.isOpen())
        return result;
    // Owner, group, attributes and mode are set before any content is there to be read; what
    // cannot be given to a new file keeps the old one, written in place (the program's own file
    // is this user's new file then).
    if (keepsAttributes) {
        const bool given =
            ::fchown(file.fd(), old.st_uid, old.st_gid) == 0 && copyAttributes(target, file.fd());
        if (!given && !ownFile)
            return written(writeInPlace(target, bytes, unchangedSince, result.keptCopies));
        if (::fchmod(file.fd(), old.st_mode & 07777) != 0)
            return result;
    }
    if (!file.writeAndFlush(bytes))
        return result;
    // Checked as late as can be: between this and the rename, only a write that begins and ends
    // within the same instant goes unseen.
    if (unchangedSince && !stillAsRead(*unchangedSince)) {
        result.status = WriteResult::Status::Changed;
        return result;
    }
    if (!file.moveTo(target))
        return result;
    flushFolderOf(target);
    result.status = WriteResult::Status::Written;
    return written(std::move(result));
}

bool copyToNewFile(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat source
    {
    };
    std::optional<QByteArray> bytes;
    if (::fstat(in, &source) == 0 && S_ISREG(source.st_mode))
        bytes = readAllFrom(in);
    ::close(in);
    if (!bytes)
        return false;
    const QByteArray name = QFile::encodeName(to);
    const int out =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0)
        return false;
    const bool ok =
        ::fchmod(out, source.st_mode & 0777) == 0 && writeAll(out, *bytes) && ::fsync(out) == 0;
    if (::close(out) != 0 || !ok) {
        ::unlink(name.constData());
        return false;
    }
    flushFolderOf(name);
    return true;
}

#else

} // namespace

WriteResult writeWholeFile(const QString& path, QByteArrayView bytes, AtLink atLink,
                           const FileStamp* unchangedSince)
{
    WriteResult result;
    const QString target = destinationOf(path, atLink);
    const QFileInfo old(target);
    const bool replacesLink = atLink != AtLink::WriteTarget && old.isSymLink();
    if (old.exists() && !replacesLink) {
        constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteUser
                                  | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!(old.permissions() & anyWrite)) {
            result.status = WriteResult::Status::ReadOnly;
            return result;
        }
    }
    const auto changed = [&] {
        return unchangedSince && (replacesLink || !stillAsRead(*unchangedSince));
    };
    if (!replacesLink) {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            || out.write(bytes.data(), bytes.size()) != bytes.size())
            return result;
        if (changed()) {
            result.status = WriteResult::Status::Changed;
            return result;
        }
        if (!out.commit())
            return result;
    } else {
        // QSaveFile would follow the link.
        QTemporaryFile temp(old.absolutePath() + u"/.kestrolvandium-XXXXXX"_s);
        if (!temp.open() || temp.write(bytes.data(), bytes.size()) != bytes.size() || !temp.flush())
            return result;
        temp.close();
        if (changed()) {
            result.status = WriteResult::Status::Changed;
            return result;
        }
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temp.fileName().toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), error);
        if (error)
            return result;
        temp.setAutoRemove(false);
    }
    result.status = WriteResult::Status::Written;
    if (std::optional<FileStamp> now = fileMetadata(path)) {
        result.stamp = std::move(*now);
        if (atLink != AtLink::ReplaceAny)
            result.stamp.digest = contentDigest(bytes);
    }
    return result;
}

bool copyToNewFile(const QString& from, const QString& to)
{
    // QFile::copy never replaces an existing file.
    return QFile::copy(from, to);
}

#endif

} // namespace kv
