/*
 * Lists a folder once, in the constructor, and answers from that list afterwards. On Unix the
 * directory stream stays open for the object's life, since keyOf looks a file up relative to its
 * descriptor; elsewhere QDir gives the list and keyOf goes by the full path. A folder that cannot
 * be listed leaves m_listed false and no items. In the Unix listing, a name that is not UTF-8
 * passes through escapedName, so it can be shown but does not lead to the entry.
 */
#include "folder.h"

#include "core/files/filestamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

#ifdef Q_OS_UNIX

Folder::Item::Kind kindOf(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return Folder::Item::Kind::File;
    return S_ISDIR(info.st_mode) ? Folder::Item::Kind::Folder : Folder::Item::Kind::Other;
}

#endif

} // namespace

QString escapedName(QByteArrayView raw)
{
    QString shown;
    qsizetype i = 0;
    while (i < raw.size()) {
        const quint8 byte = quint8(raw.at(i));
        // The longest run of valid UTF-8 from here, up to the next control byte.
        qsizetype end = i;
        while (end < raw.size() && quint8(raw.at(end)) >= 0x20 && raw.at(end) != 0x7F)
            ++end;
        // Shortens the run until it is valid UTF-8. For the bytes a, FF, b the first round keeps
        // a; the second shrinks to nothing at FF, which is written as \xFF; the third keeps b.
        qsizetype valid = end;
        while (valid > i && !raw.sliced(i, valid - i).isValidUtf8())
            --valid;
        if (valid > i) {
            shown += QString::fromUtf8(raw.sliced(i, valid - i));
            i = valid;
            continue;
        }
        if (byte == '\n')
            shown += u"\\n";
        else if (byte == '\r')
            shown += u"\\r";
        else if (byte == '\t')
            shown += u"\\t";
        else
            shown += u"\\x"_s + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
        ++i;
    }
    return shown;
}

#ifdef Q_OS_UNIX

Folder::Folder(const QString& path) : m_path(path)
{
    // Kept open until the end: its descriptor serves fstatat.
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return;
    m_dir = dir;
    m_fd = ::dirfd(dir);
    m_listed = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QByteArrayView raw(name, qsizetype(std::strlen(name)));
        const bool decodable = raw.isValidUtf8();
        Item item{decodable ? QFile::decodeName(name) : escapedName(raw), Item::Kind::Other,
                  decodable};
        // d_type spares a stat for plain files and folders. Links, and entries whose type the file
        // system does not give, need fstatat; its flag 0 follows the link, and a broken link stays
        // Other.
        if (entry->d_type == DT_REG) {
            item.kind = Item::Kind::File;
        } else if (entry->d_type == DT_DIR) {
            item.kind = Item::Kind::Folder;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info
            {
            };
            if (::fstatat(m_fd, name, &info, 0) == 0)
                item.kind = kindOf(info);
        }
        m_items << item;
    }
    std::sort(m_items.begin(), m_items.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
}

Folder::~Folder()
{
    // closedir closes m_fd too, so the descriptor must not be closed separately.
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
}

std::optional<DsfCache::Key> Folder::keyOf(const QString& name) const
{
    const std::optional<FileStamp> stamp = m_fd < 0 ? std::nullopt : fileMetadataAt(m_fd, name);
    if (!stamp)
        return std::nullopt;
    return DsfCache::keyOf(*stamp);
}

#else

Folder::Folder(const QString& path) : m_path(path)
{
    const QDir dir(path);
    m_listed = dir.exists() && dir.isReadable();
    if (!m_listed)
        return;
    // Hidden and system entries are asked for so that, as in the Unix listing, only . and .. are
    // meant to be left out.
    for (const QFileInfo& info : dir.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const Item::Kind kind = info.isFile()  ? Item::Kind::File
                                : info.isDir() ? Item::Kind::Folder
                                               : Item::Kind::Other;
        m_items << Item{info.fileName(), kind};
    }
}

Folder::~Folder() = default;

std::optional<DsfCache::Key> Folder::keyOf(const QString& name) const
{
    return DsfCache::keyOf(filePath(name));
}

#endif

std::optional<Folder::Item> Folder::child(const QString& name) const
{
    // Where names differ only in case, the first in the list wins: on Unix Library.txt comes
    // before library.txt, as L (0x4C) sorts before l (0x6C).
    for (const Item& item : m_items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return std::nullopt;
}

QString Folder::filePath(const QString& name) const
{
    return m_path + u'/' + name;
}

} // namespace kv::scan
