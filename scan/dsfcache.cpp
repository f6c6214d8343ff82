#include "dsfcache.h"

#include "core/files/wholefile.h"
#include "core/text/textpieces.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// Version 1 kept size and time only, version 2 no definitions; both were text files of another
// name. The bytes after the header are summed, so that a damaged file is never half-read.
constexpr QByteArrayView Header = "Kestrolvandium DSF cache 3\n";
// Some 30 bytes a name and 4 a reference: the tables of the largest installs, several times over.
constexpr qint64 MaxFileBytes = qint64(1) << 30;

quint64 checksum(QByteArrayView bytes)
{
    // FNV-1a over 8 bytes at a time: a damaged byte anywhere changes it.
    quint64 sum = 0xcbf29ce484222325ULL;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        sum = (sum ^ word) * 0x100000001b3ULL;
    }
    for (; i < bytes.size(); ++i)
        sum = (sum ^ quint8(bytes.at(i))) * 0x100000001b3ULL;
    return sum;
}

// Little-endian numbers and sized texts, written and read back; a read past the end or of a size
// that cannot be right fails every read after it.
class Writer
{
public:
    void number(quint64 value, int bytes = 8)
    {
        for (int i = 0; i < bytes; ++i)
            m_bytes += char(value >> (8 * i));
    }
    void text(QByteArrayView bytes)
    {
        number(quint64(bytes.size()), 4);
        m_bytes += bytes;
    }
    void numbers(std::span<const quint32> values)
    {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + qsizetype(values.size()) * 4);
        for (size_t i = 0; i < values.size(); ++i) {
            const quint32 v = values[i];
            char* to = m_bytes.data() + at + qsizetype(i) * 4;
            to[0] = char(v);
            to[1] = char(v >> 8);
            to[2] = char(v >> 16);
            to[3] = char(v >> 24);
        }
    }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    quint64 number(int bytes = 8)
    {
        if (!take(bytes))
            return 0;
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(m_bytes.at(m_at - bytes + i));
        return value;
    }
    QByteArrayView text()
    {
        const auto size = qsizetype(number(4));
        if (!take(size))
            return {};
        return m_bytes.sliced(m_at - size, size);
    }
    // `count` numbers, each below `below`.
    QList<quint32> numbers(qsizetype count, quint32 below)
    {
        if (count < 0 || count > (m_bytes.size() - m_at) / 4 || !take(count * 4))
            return {};
        QList<quint32> values(count);
        const auto* from = reinterpret_cast<const quint8*>(m_bytes.data() + m_at - count * 4);
        for (qsizetype i = 0; i < count; ++i, from += 4) {
            values[i] = quint32(from[0]) | quint32(from[1]) << 8 | quint32(from[2]) << 16
                        | quint32(from[3]) << 24;
            if (values[i] >= below)
                m_ok = false;
        }
        return values;
    }

private:
    bool take(qsizetype bytes)
    {
        if (!m_ok || bytes < 0 || bytes > m_bytes.size() - m_at) {
            m_ok = false;
            return false;
        }
        m_at += bytes;
        return true;
    }
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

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

DsfCache::DsfCache(QString file, qsizetype maxEntries, std::function<qint64()> now)
    : m_file(std::move(file)), m_maxEntries(maxEntries),
      m_now(now ? std::move(now) : [] { return QDateTime::currentSecsSinceEpoch(); })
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
    QFile file(m_file);
    if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    m_loaded = read(bytes);
    if (!m_loaded) {
        m_entries.clear();
        m_names = std::make_shared<NameTable>();
    }
}

bool DsfCache::read(QByteArrayView bytes)
{
    if (!bytes.startsWith(Header) || bytes.size() < Header.size() + 8)
        return false;
    const QByteArrayView body = bytes.sliced(Header.size() + 8);
    if (Reader(bytes.sliced(Header.size(), 8)).number() != checksum(body))
        return false;
    Reader in(body);
    // The names first, numbered as they come; then the entries.
    const quint64 nameCount = in.number(4);
    if (nameCount > quint64(body.size()) / 4)
        return false;
    std::vector<quint32> numbers(nameCount);
    for (quint64 i = 0; i < nameCount && in.ok(); ++i)
        numbers[i] = m_names->intern(in.text());
    const quint64 entryCount = in.number(4);
    for (quint64 e = 0; e < entryCount && in.ok(); ++e) {
        const QString path = QString::fromUtf8(in.text());
        Entry entry;
        entry.key.size = qint64(in.number());
        entry.key.modified = qint64(in.number());
        entry.key.changed = qint64(in.number());
        entry.key.device = in.number();
        entry.key.node = in.number();
        entry.lastUsed = qint64(in.number());
        const std::optional<DsfHeader::Status> status = statusOfLetter(QChar(char16_t(in.number(1))));
        const quint64 flags = in.number(1);
        entry.text = QString::fromUtf8(in.text());
        const std::optional<DsfHeader::Status> defnStatus =
            statusOfLetter(QChar(char16_t(in.number(1))));
        entry.names.reason = QString::fromUtf8(in.text());
        qsizetype end = 0;
        for (qsizetype& kindEnd : entry.names.ends) {
            kindEnd = qsizetype(in.number(4));
            if (kindEnd < end)
                return false;
            end = kindEnd;
        }
        entry.names.ids = in.numbers(end, quint32(nameCount));
        if (!in.ok() || !status || !defnStatus || path.isEmpty())
            return false;
        for (quint32& id : entry.names.ids)
            id = numbers[id];
        entry.status = *status;
        entry.overlay = flags & 1;
        entry.terrainInPack = flags & 2;
        entry.terrainFromLibrary = flags & 4;
        entry.names.status = *defnStatus;
        m_entries.insert(path, entry);
    }
    return in.ok() && in.atEnd();
}

std::optional<DsfRecord> DsfCache::find(const QString& path, const Key& key) const
{
    const auto at = m_entries.constFind(path);
    if (at == m_entries.constEnd() || at->key != key)
        return std::nullopt;
    at->used = true;
    ++m_hits;
    DsfRecord record;
    DsfHeader& header = record.header;
    header.status = at->status;
    header.overlay = at->overlay;
    header.terrainInPack = at->terrainInPack;
    header.terrainFromLibrary = at->terrainFromLibrary;
    (at->status == DsfHeader::Status::Read ? header.note : header.reason) = at->text;
    record.names = at->names;
    return record;
}

void DsfCache::put(const QString& path, const Key& key, const DsfRecord& record)
{
    const DsfHeader& header = record.header;
    // NeedMore is never an outcome.
    if (header.status == DsfHeader::Status::NeedMore
        || record.names.status == DsfHeader::Status::NeedMore)
        return;
    Entry entry;
    entry.key = key;
    entry.status = header.status;
    entry.overlay = header.overlay;
    entry.terrainInPack = header.terrainInPack;
    entry.terrainFromLibrary = header.terrainFromLibrary;
    entry.text = oneLine(header.status == DsfHeader::Status::Read ? header.note : header.reason);
    entry.names = record.names;
    entry.used = true;
    m_entries.insert(path, entry);
    m_changed = true;
}

bool DsfCache::save() const
{
    if (m_file.isEmpty())
        return false;
    const qint64 now = m_now();
    constexpr qint64 Day = 24 * 3600;
    if (m_loaded && !m_changed && m_entries.size() <= m_maxEntries
        && std::none_of(m_entries.cbegin(), m_entries.cend(),
                        [&](const Entry& e) { return e.used && e.lastUsed < now - Day; }))
        return true;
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
    // Only the names of the entries kept, renumbered in the order met.
    constexpr quint32 Unused = std::numeric_limits<quint32>::max();
    std::vector<quint32> renumbered(size_t(m_names->size()), Unused);
    std::vector<quint32> written;
    for (const Kept& k : kept) {
        for (const quint32 id : k.entry->names.ids) {
            if (renumbered[id] == Unused) {
                renumbered[id] = quint32(written.size());
                written.push_back(id);
            }
        }
    }
    Writer out;
    out.number(written.size(), 4);
    for (const quint32 id : written)
        out.text(m_names->name(id));
    out.number(quint64(kept.size()), 4);
    std::vector<quint32> ids;
    for (const Kept& k : kept) {
        const Entry& e = *k.entry;
        out.text(k.path->toUtf8());
        for (const qint64 number : {e.key.size, e.key.modified, e.key.changed})
            out.number(quint64(number));
        out.number(e.key.device);
        out.number(e.key.node);
        out.number(quint64(k.lastUsed));
        out.number(statusLetter(e.status).unicode(), 1);
        out.number((e.overlay ? 1 : 0) | (e.terrainInPack ? 2 : 0) | (e.terrainFromLibrary ? 4 : 0),
                   1);
        out.text(e.text.toUtf8());
        out.number(statusLetter(e.names.status).unicode(), 1);
        out.text(e.names.reason.toUtf8());
        for (const qsizetype end : e.names.ends)
            out.number(quint64(end), 4);
        ids.resize(size_t(e.names.ids.size()));
        std::transform(e.names.ids.begin(), e.names.ids.end(), ids.begin(),
                       [&](quint32 id) { return renumbered[id]; });
        out.numbers(ids);
    }
    Writer file;
    file.bytes() = Header.toByteArray();
    file.number(checksum(out.bytes()));
    file.bytes() += out.bytes();
    // The program's own file: a link put in its place is replaced, never written through.
    if (!writeWholeFile(m_file, file.bytes(), AtLink::Replace))
        return false;
    QFile::remove(QFileInfo(m_file).dir().filePath(OldFileName));
    return true;
}

std::span<const quint32> DsfNames::of(RefKind kind) const
{
    const auto k = size_t(kind);
    const qsizetype from = k == 0 ? 0 : ends[k - 1];
    return std::span<const quint32>(ids.constData() + from, size_t(ends[k] - from));
}

DsfNames numberedNames(const DsfDefinitions& definitions, NameTable& names)
{
    DsfNames numbered;
    numbered.status = definitions.status;
    numbered.reason = definitions.reason;
    if (definitions.status != DsfStatus::Read)
        return numbered;
    for (int kind = 0; kind < RefKinds; ++kind) {
        definitions.forEachName(RefKind(kind),
                                [&](QByteArrayView name) { numbered.ids << names.intern(name); });
        numbered.ends[size_t(kind)] = numbered.ids.size();
    }
    return numbered;
}

DsfRecord recordOf(DsfHeader header, NameTable& names)
{
    DsfRecord record;
    record.names = numberedNames(header.definitions, names);
    if (header.status != DsfStatus::Read) {
        // Without a header there are no tables to use either.
        record.names.status = header.status;
        record.names.reason = header.reason;
        record.names.ids.clear();
        record.names.ends = {};
    }
    header.definitions = DsfDefinitions();
    record.header = std::move(header);
    return record;
}

} // namespace kv::scan
