#include "wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
    if (atLink == AtLink::Replace || !info.isSymLink())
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

// A new file beside `target` with a name of its own; the kernel applies the umask (and a default
// ACL) to `mode`, as for any new file. -1 when none can be made.
int createBeside(const QString& target, mode_t mode, QByteArray& name)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName() + u'.'
                                 + QString::number(QRandomGenerator::global()->generate(), 36)
                                 + u".tmp"_s);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A new file written whole and flushed, left open; false (and nothing left behind) when not.
class NewFile
{
public:
    NewFile(const QString& beside, mode_t mode) : m_fd(createBeside(beside, mode, m_name)) {}
    ~NewFile() { discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }
    bool writeAndFlush(QByteArrayView bytes) { return writeAll(m_fd, bytes) && ::fsync(m_fd) == 0; }
    // Closes it and gives it the name `target`.
    bool moveTo(const QByteArray& target)
    {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 || ::rename(m_name.constData(), target.constData()) != 0) {
            ::unlink(m_name.constData());
            return false;
        }
        m_name.clear();
        return true;
    }
    // Keeps the file where it is (a copy that could not be put back).
    void keep() { m_name.clear(); }

private:
    void discard()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }

    QByteArray m_name;
    int m_fd;
};

bool replaceContent(int fd, QByteArrayView bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes)
           && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
}

// The file keeps its identity (inode, owner, group, mode, every hard link): the new content is
// written over the old. A copy of the old content is flushed beside it first; should the write
// fail, the old content goes back and the copy goes away, and should that fail too, the copy
// stays for the user to find.
bool writeInPlace(const QByteArray& target, QByteArrayView bytes)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray old;
    bool ok = true;
    for (char buffer[65536];;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        old.append(buffer, n);
    }
    NewFile copy(QFile::decodeName(target), S_IRUSR | S_IWUSR);
    ok = ok && copy.isOpen() && copy.writeAndFlush(old);
    if (ok && !replaceContent(fd, bytes)) {
        ok = false;
        if (!replaceContent(fd, old))
            copy.keep();
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

bool writeWholeFile(const QString& path, QByteArrayView bytes, AtLink atLink)
{
    const QByteArray target = QFile::encodeName(destinationOf(path, atLink));
    struct stat old
    {
    };
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    const bool replacesLink = exists && S_ISLNK(old.st_mode);
    if (exists && !replacesLink) {
        if (!S_ISREG(old.st_mode) || ::access(target.constData(), W_OK) != 0)
            return false;
        if (old.st_nlink > 1)
            return writeInPlace(target, bytes);
    }

    const bool keepsAttributes = exists && !replacesLink;
    NewFile file(QFile::decodeName(target), keepsAttributes ? S_IRUSR | S_IWUSR : 0666);
    if (!file.isOpen())
        return false;
    // Owner, group and mode are set before any content is there to be read.
    if (keepsAttributes) {
        if (::fchown(file.fd(), old.st_uid, old.st_gid) != 0)
            return writeInPlace(target, bytes);
        if (::fchmod(file.fd(), old.st_mode & 07777) != 0)
            return false;
    }
    if (!file.writeAndFlush(bytes) || !file.moveTo(target))
        return false;
    // The new name itself reaches the disk with the folder.
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

#else

} // namespace

bool writeWholeFile(const QString& path, QByteArrayView bytes, AtLink atLink)
{
    const QString target = destinationOf(path, atLink);
    const QFileInfo old(target);
    if (atLink == AtLink::WriteTarget || !old.isSymLink()) {
        QSaveFile out(target);
        return out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
               && out.write(bytes.data(), bytes.size()) == bytes.size() && out.commit();
    }
    // QSaveFile would follow the link.
    QTemporaryFile temp(old.absolutePath() + u"/.kestrolvandium-XXXXXX"_s);
    if (!temp.open() || temp.write(bytes.data(), bytes.size()) != bytes.size() || !temp.flush())
        return false;
    temp.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return false;
    temp.setAutoRemove(false);
    return true;
}

#endif

} // namespace kv
