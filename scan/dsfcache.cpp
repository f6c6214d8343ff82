#include "dsfcache.h"

#include "core/files/textread.h"
#include "core/files/wholefile.h"
#include "core/text/textpieces.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// Version 1 kept size and time only, and no failures: read as empty.
const QString Header = u"Kestrolvandium DSF cache 2"_s;
constexpr qint64 MaxFileBytes = qint64(64) * 1024 * 1024;

// One letter per status, then the flags of a header read.
QChar statusLetter(DsfHeader::Status status)
{
    switch (status) {
    case DsfHeader::Status::Read:
        return u'R';
    case DsfHeader::Status::NotDsf:
        return u'N';
    case DsfHeader::Status::Malformed:
        return u'M';
    case DsfHeader::Status::NeedMore:
    case DsfHeader::Status::Unreadable:
        break;
    }
    return u'U';
}

std::optional<DsfHeader::Status> statusOfLetter(QChar letter)
{
    switch (letter.unicode()) {
    case u'R':
        return DsfHeader::Status::Read;
    case u'N':
        return DsfHeader::Status::NotDsf;
    case u'M':
        return DsfHeader::Status::Malformed;
    case u'U':
        return DsfHeader::Status::Unreadable;
    default:
        return std::nullopt;
    }
}

} // namespace

DsfCache::DsfCache(QString file, qsizetype maxEntries)
    : m_file(std::move(file)), m_maxEntries(maxEntries)
{
}

DsfCache::Key DsfCache::keyOf(const FileStamp& stamp)
{
    return Key{stamp.size, stamp.modified, stamp.changed, stamp.device, stamp.node};
}

std::optional<DsfCache::Key> DsfCache::keyOf(const QString& path)
{
    const std::optional<FileStamp> stamp = fileMetadata(path);
    if (!stamp)
        return std::nullopt;
    return keyOf(*stamp);
}

void DsfCache::load()
{
    if (m_file.isEmpty())
        return;
    const TextRead read = readTextFile(GetFitemAbsPath(m_file, false), MaxFileBytes);
    const QStringList lines = read.text.split(u'\n');
    if (lines.isEmpty() || lines.constFirst() != Header)
        return;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // size, time, change time, device, node, last use, status and flags, text, path: the path
        // last, so that it may hold anything but a line break.
        const QStringList fields = lines.at(i).split(u'\t');
        if (fields.size() < 9)
            continue;
        bool ok[6] = {};
        Entry entry;
        entry.key = {fields.at(0).toLongLong(&ok[0]), fields.at(1).toLongLong(&ok[1]),
                     fields.at(2).toLongLong(&ok[2]), fields.at(3).toULongLong(&ok[3]),
                     fields.at(4).toULongLong(&ok[4])};
        entry.lastUsed = fields.at(5).toLongLong(&ok[5]);
        const QString& flags = fields.at(6);
        const std::optional<DsfHeader::Status> status =
            flags.isEmpty() ? std::nullopt : statusOfLetter(flags.at(0));
        const QString path = fields.mid(8).join(u'\t');
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || !status
            || path.isEmpty())
            continue;
        entry.status = *status;
        entry.overlay = flags.contains(u'o');
        entry.terrainInPack = flags.contains(u'p');
        entry.terrainFromLibrary = flags.contains(u'l');
        entry.text = fields.at(7);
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
    header.status = at->status;
    header.overlay = at->overlay;
    header.terrainInPack = at->terrainInPack;
    header.terrainFromLibrary = at->terrainFromLibrary;
    (at->status == DsfHeader::Status::Read ? header.note : header.reason) = at->text;
    return header;
}

void DsfCache::put(const QString& path, const Key& key, const DsfHeader& header)
{
    // NeedMore is never an outcome; a path that cannot be one line of the file is not kept.
    if (header.status == DsfHeader::Status::NeedMore || path.contains(u'\n')
        || path.contains(u'\r'))
        return;
    Entry entry;
    entry.key = key;
    entry.status = header.status;
    entry.overlay = header.overlay;
    entry.terrainInPack = header.terrainInPack;
    entry.terrainFromLibrary = header.terrainFromLibrary;
    entry.text = oneLine(header.status == DsfHeader::Status::Read ? header.note : header.reason);
    entry.used = true;
    m_entries.insert(path, entry);
}

bool DsfCache::save() const
{
    if (m_file.isEmpty())
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    struct Kept
    {
        const QString* path;
        const Entry* entry;
        qint64 lastUsed;
    };
    QList<Kept> kept;
    kept.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        kept.append({&it.key(), &it.value(), it->used ? now : it->lastUsed});
    // The most recently used first; beyond the bound, the others are dropped.
    if (kept.size() > m_maxEntries) {
        std::nth_element(kept.begin(), kept.begin() + m_maxEntries, kept.end(),
                         [](const Kept& a, const Kept& b) { return a.lastUsed > b.lastUsed; });
        kept.resize(m_maxEntries);
    }
    QString text = Header + u'\n';
    for (const Kept& k : kept) {
        const Entry& e = *k.entry;
        QString flags(statusLetter(e.status));
        if (e.overlay)
            flags += u'o';
        if (e.terrainInPack)
            flags += u'p';
        if (e.terrainFromLibrary)
            flags += u'l';
        for (const qint64 number : {e.key.size, e.key.modified, e.key.changed})
            text += QString::number(number) + u'\t';
        text += QString::number(e.key.device) + u'\t' + QString::number(e.key.node) + u'\t'
                + QString::number(k.lastUsed) + u'\t' + flags + u'\t' + e.text + u'\t' + *k.path
                + u'\n';
    }
    // The program's own file: a link put in its place is replaced, never written through.
    return bool(writeWholeFile(m_file, text.toUtf8(), AtLink::Replace));
}

} // namespace kv::scan
