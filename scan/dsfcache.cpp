#include "dsfcache.h"

#include "core/files/filestamp.h"
#include "core/files/textread.h"
#include "core/files/wholefile.h"

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

const QString Header = u"Kestrolvandium DSF cache 1"_s;

} // namespace

DsfCache::DsfCache(QString file) : m_file(std::move(file)) {}

std::optional<DsfCache::Key> DsfCache::keyOf(const QString& path)
{
    const std::optional<FileStamp> stamp = fileMetadata(path);
    if (!stamp)
        return std::nullopt;
    return Key{stamp->size, stamp->modified};
}

void DsfCache::load()
{
    if (m_file.isEmpty())
        return;
    const TextRead read = readTextFile(GetFitemAbsPath(m_file, false), qint64(64) * 1024 * 1024);
    const QStringList lines = read.text.split(u'\n');
    if (lines.isEmpty() || lines.constFirst() != Header)
        return;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // size, time, flags, path: the path last, so that it may hold anything but a line break.
        const QStringList fields = lines.at(i).split(u'\t');
        if (fields.size() < 4)
            continue;
        bool sizeOk = false;
        bool timeOk = false;
        Entry entry;
        entry.key = {fields.at(0).toLongLong(&sizeOk), fields.at(1).toLongLong(&timeOk)};
        const QString& flags = fields.at(2);
        const QString path = fields.mid(3).join(u'\t');
        if (!sizeOk || !timeOk || path.isEmpty())
            continue;
        entry.overlay = flags.contains(u'o');
        entry.terrainInPack = flags.contains(u'p');
        entry.terrainFromLibrary = flags.contains(u'l');
        m_entries.insert(path, entry);
    }
}

std::optional<DsfHeader> DsfCache::find(const QString& path, const Key& key) const
{
    const auto at = m_entries.constFind(path);
    if (at == m_entries.constEnd() || at->key != key)
        return std::nullopt;
    at->used = true;
    ++m_hits;
    DsfHeader header;
    header.status = DsfHeader::Status::Read;
    header.overlay = at->overlay;
    header.terrainInPack = at->terrainInPack;
    header.terrainFromLibrary = at->terrainFromLibrary;
    return header;
}

void DsfCache::put(const QString& path, const Key& key, const DsfHeader& header)
{
    if (header.status != DsfHeader::Status::Read || path.contains(u'\n'))
        return;
    m_entries.insert(path,
                     {key, header.overlay, header.terrainInPack, header.terrainFromLibrary, true});
}

bool DsfCache::save() const
{
    if (m_file.isEmpty())
        return false;
    QString text = Header + u'\n';
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!it->used)
            continue;
        QString flags;
        if (it->overlay)
            flags += u'o';
        if (it->terrainInPack)
            flags += u'p';
        if (it->terrainFromLibrary)
            flags += u'l';
        text += u"%1\t%2\t%3\t%4\n"_s.arg(it->key.size).arg(it->key.modified).arg(flags, it.key());
    }
    return bool(writeWholeFile(m_file, text.toUtf8()));
}

} // namespace kv::scan
