#include "dsfcache.h"

#include "core/files/wholefile.h"
#include "core/text/textpieces.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace cachefile {

// The two files, every number little-endian, every text its size (u32) then its bytes:
//
// "Cache DSF.bin":
//   Header
//   u64 sum of the head (sumOf), u64 size of the head
//   the head:
//     u32 count of names, then each name as a text, numbered from 0 as they come
//     u32 count of entries, then each entry (EntryLayout):
//       text path; u64 size, modification, status change, device, node; u64 last used;
//       u8 status letter; u8 flags (Flag*); text note or reason;
//       u8 the definitions' status letter; text their reason;
//       u32 where each kind's numbers end (RefKinds of them); u64 where they start in the tables
//     u32 count of slots, then each slot:
//       text ini path; text fingerprint; u64 last used; u32 count of names, u32 each; text bytes
//     u32 count of library.txt files, then each:
//       text path; u64 size, modification, status change, device, node; u64 last used;
//       u8 header (1) or not (0); u32 count of notes, each a text;
//       the exports, then the stand-ins: each a text of the paths' bytes, u32 count of ends, u32
//       each
//   u64 sum of the tables, u64 count of numbers in the tables
// "Cache DSF noms.bin", the tables: the entries' name numbers (u32), entry after entry.
//
// The sums make a damaged file read as empty, never half-read. Versions 1 and 2 were text files of
// another name; 3 held the tables in the head; 4 knew the check's residue, now a slot, and kept no
// library.txt.
constexpr QByteArrayView Header = "Kestrolvandium DSF cache 5\n";
constexpr quint8 FlagOverlay = 1;
constexpr quint8 FlagTerrainInPack = 2;
constexpr quint8 FlagTerrainFromLibrary = 4;
// Some 30 bytes a name and 4 a reference: the tables of the largest installs, several times over.
constexpr qint64 MaxFileBytes = qint64(1) << 30;

// Numbers and sized texts, written and read back; a read past the end or of a size that cannot be
// right fails every read after it.
class Writer
{
public:
    template <class Int> void number(Int value)
    {
        const Int little = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
    }
    void text(QByteArrayView bytes)
    {
        number(quint32(bytes.size()));
        m_bytes += bytes;
    }
    void numbers(std::span<const quint32> values)
    {
        number(quint32(values.size()));
        for (const quint32 value : values)
            number(value);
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
    template <class Int> Int number()
    {
        if (!take(sizeof(Int)))
            return 0;
        return qFromLittleEndian<Int>(m_bytes.data() + m_at - qsizetype(sizeof(Int)));
    }
    QByteArrayView text() { return bytes(qsizetype(number<quint32>())); }
    // The next `count` bytes as they are.
    QByteArrayView bytes(qsizetype count)
    {
        if (!take(count))
            return {};
        return m_bytes.sliced(m_at - count, count);
    }
    // A count, then as many numbers, each below `below`.
    std::vector<quint32> numbers(quint32 below)
    {
        const auto count = qsizetype(number<quint32>());
        const QByteArrayView bytes = this->bytes(count <= remaining() / 4 ? count * 4 : -1);
        std::vector<quint32> values(size_t(bytes.size() / 4));
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = qFromLittleEndian<quint32>(bytes.data() + i * 4);
            m_ok &= values[i] < below;
        }
        return values;
    }
    qsizetype remaining() const { return m_bytes.size() - m_at; }

private:
    bool take(qsizetype bytes)
    {
        if (!m_ok || bytes < 0 || bytes > remaining()) {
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

} // namespace cachefile

using cachefile::FlagOverlay;
using cachefile::FlagTerrainFromLibrary;
using cachefile::FlagTerrainInPack;
using cachefile::Header;
using cachefile::MaxFileBytes;
using cachefile::Reader;
using cachefile::Writer;

namespace {

// One letter per outcome; NeedMore is never one.
constexpr std::pair<DsfStatus, char> StatusLetters[] = {
    {DsfStatus::Read, 'R'},
    {DsfStatus::NotDsf, 'N'},
    {DsfStatus::Malformed, 'M'},
    {DsfStatus::Unreadable, 'U'},
};

quint8 letterOf(DsfStatus status)
{
    for (const auto& [known, letter] : StatusLetters) {
        if (known == status)
            return quint8(letter);
    }
    return quint8('U');
}

std::optional<DsfStatus> statusOf(quint8 letter)
{
    for (const auto& [status, known] : StatusLetters) {
        if (quint8(known) == letter)
            return status;
    }
    return std::nullopt;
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
    QFile file;
    if (!openRegularFile(file, m_file) || file.size() > MaxFileBytes)
        return;
    // The header, the head's sum and size; the head, then the tables' sum and count.
    const QByteArray start = file.read(Header.size() + 16);
    Reader sizes(QByteArrayView(start).sliced(std::min<qsizetype>(start.size(), Header.size())));
    const auto headSum = sizes.number<quint64>();
    const auto headSize = sizes.number<quint64>();
    if (!start.startsWith(Header) || !sizes.ok()
        || headSize > quint64(file.size() - file.pos() - 16))
        return;
    const QByteArray head = file.read(qint64(headSize) + 16);
    if (head.size() != qint64(headSize) + 16
        || sumOf(QByteArrayView(head).first(qsizetype(headSize))) != headSum)
        return;
    // Then the sum and count of the tables the entries' names are in: their file must hold as many.
    Reader tables(QByteArrayView(head).sliced(qsizetype(headSize)));
    m_tablesSum = tables.number<quint64>();
    m_tableCount = qint64(tables.number<quint64>());
    if (!file.atEnd() || m_tableCount < 0 || m_tableCount > MaxFileBytes / 4
        || (m_tableCount > 0 && QFileInfo(tablesPath()).size() != m_tableCount * 4))
        return;
    m_tablesPending = m_tableCount > 0;
    m_loaded = read(QByteArrayView(head).first(qsizetype(headSize)));
    if (!m_loaded) {
        m_entries.clear();
        m_slots.clear();
        m_libraries.clear();
        m_names = std::make_shared<NameTable>();
        m_tablesPending = false;
    }
}

bool DsfCache::readEntry(Reader& in)
{
    const QString path = QString::fromUtf8(in.text());
    Entry entry;
    entry.key.size = in.number<qint64>();
    entry.key.modified = in.number<qint64>();
    entry.key.changed = in.number<qint64>();
    entry.key.device = in.number<quint64>();
    entry.key.node = in.number<quint64>();
    entry.lastUsed = in.number<qint64>();
    const std::optional<DsfStatus> status = statusOf(in.number<quint8>());
    const auto flags = in.number<quint8>();
    entry.text = QString::fromUtf8(in.text());
    const std::optional<DsfStatus> defnStatus = statusOf(in.number<quint8>());
    entry.names.reason = QString::fromUtf8(in.text());
    qsizetype end = 0;
    for (qsizetype& kindEnd : entry.names.ends) {
        kindEnd = qsizetype(in.number<quint32>());
        if (kindEnd < end)
            return false;
        end = kindEnd;
    }
    entry.tableAt = in.number<qint64>();
    if (!in.ok() || !status || !defnStatus || path.isEmpty() || entry.tableAt < 0
        || entry.tableAt > m_tableCount - end)
        return false;
    entry.status = *status;
    entry.overlay = flags & FlagOverlay;
    entry.terrainInPack = flags & FlagTerrainInPack;
    entry.terrainFromLibrary = flags & FlagTerrainFromLibrary;
    entry.names.status = *defnStatus;
    entry.names.pending = end > 0;
    m_entries.insert(path, entry);
    return true;
}

bool DsfCache::readLibrary(Reader& in)
{
    const QString path = QString::fromUtf8(in.text());
    Library library;
    library.key.size = in.number<qint64>();
    library.key.modified = in.number<qint64>();
    library.key.changed = in.number<qint64>();
    library.key.device = in.number<quint64>();
    library.key.node = in.number<quint64>();
    library.lastUsed = in.number<qint64>();
    library.exports.header = in.number<quint8>() == 1;
    const auto notes = in.number<quint32>();
    for (quint32 n = 0; n < notes && in.ok(); ++n)
        library.exports.notes << QString::fromUtf8(in.text());
    for (PathSet* paths : {&library.exports.paths, &library.exports.backups}) {
        QByteArray bytes = in.text().toByteArray();
        const std::vector<quint32> ends = in.numbers(std::numeric_limits<quint32>::max());
        std::optional<PathSet> read =
            PathSet::fromParts(std::move(bytes), QList<quint32>(ends.begin(), ends.end()));
        if (!read || !in.ok())
            return false;
        *paths = std::move(*read);
    }
    if (!in.ok() || path.isEmpty())
        return false;
    m_libraries.insert(path, library);
    return true;
}

bool DsfCache::read(QByteArrayView head)
{
    Reader in(head);
    // The names first, each once, numbered as they come; then the entries and the slots.
    const auto nameCount = in.number<quint32>();
    if (nameCount > quint64(head.size()) / 4)
        return false;
    for (quint32 i = 0; i < nameCount && in.ok(); ++i) {
        if (m_names->intern(in.text()) != i)
            return false;
    }
    const auto entryCount = in.number<quint32>();
    for (quint32 e = 0; e < entryCount && in.ok(); ++e) {
        if (!readEntry(in))
            return false;
    }
    const auto slotCount = in.number<quint32>();
    for (quint32 k = 0; k < slotCount && in.ok(); ++k) {
        const QString iniPath = QString::fromUtf8(in.text());
        Slot kept;
        kept.fingerprint = in.text().toByteArray();
        kept.lastUsed = in.number<qint64>();
        kept.slot.names = in.numbers(nameCount);
        kept.slot.bytes = in.text().toByteArray();
        m_slots.insert(iniPath, kept);
    }
    const auto libraryCount = in.number<quint32>();
    for (quint32 l = 0; l < libraryCount && in.ok(); ++l) {
        if (!readLibrary(in))
            return false;
    }
    return in.ok() && in.atEnd();
}

bool DsfCache::loadTables()
{
    if (!m_tablesPending)
        return true;
    // Read straight into the numbers' place: the file holds them little-endian, as the
    // machines this runs on do.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    auto store = std::make_shared<std::vector<quint32>>(size_t(m_tableCount));
    QFile file;
    const qint64 bytes = m_tableCount * 4;
    const bool read = openRegularFile(file, tablesPath()) && file.size() == bytes
                      && file.read(reinterpret_cast<char*>(store->data()), bytes) == bytes;
    const auto below = quint32(m_names->size());
    const bool ok =
        read
        && sumOf(QByteArrayView(reinterpret_cast<const char*>(store->data()), bytes)) == m_tablesSum
        && std::all_of(store->begin(), store->end(), [&](quint32 id) { return id < below; });
    m_tablesPending = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->names.pending) {
            ++it;
            continue;
        }
        if (!ok) {
            it = m_entries.erase(it);
            m_entriesChanged = true;
            continue;
        }
        it->names.store = store;
        it->names.from = it->tableAt;
        it->names.pending = false;
        ++it;
    }
    return ok;
}

std::optional<DsfNames> DsfCache::namesOf(const QString& path) const
{
    const auto at = m_entries.constFind(path);
    if (at == m_entries.constEnd() || at->names.pending)
        return std::nullopt;
    return at->names;
}

std::optional<InstallSlot> DsfCache::slot(const QString& iniPath,
                                          const QByteArray& fingerprint) const
{
    const auto at = m_slots.constFind(iniPath);
    if (at == m_slots.constEnd() || at->fingerprint != fingerprint)
        return std::nullopt;
    at->used = true;
    return at->slot;
}

void DsfCache::putSlot(const QString& iniPath, const QByteArray& fingerprint, InstallSlot slot)
{
    m_slots.insert(iniPath, {fingerprint, std::move(slot), 0, true});
    m_changed = true;
}

std::optional<LibraryExports> DsfCache::findLibrary(const QString& path, const Key& key) const
{
    const std::lock_guard lock(m_mutex);
    const auto at = m_libraries.constFind(path);
    if (at == m_libraries.constEnd() || at->key != key)
        return std::nullopt;
    at->used = true;
    return at->exports;
}

void DsfCache::keepOut(const QString& folder)
{
    m_keptOut = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

void DsfCache::putLibrary(const QString& path, const Key& key, const LibraryExports& exports)
{
    if (!m_keptOut.isEmpty() && path.startsWith(m_keptOut))
        return;
    const std::lock_guard lock(m_mutex);
    m_libraries.insert(path, {key, exports, 0, true});
    m_changed = true;
}

std::optional<DsfRecord> DsfCache::find(const QString& path, const Key& key) const
{
    const std::lock_guard lock(m_mutex);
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
        || record.names.status == DsfHeader::Status::NeedMore || record.names.pending)
        return;
    if (!m_keptOut.isEmpty() && path.startsWith(m_keptOut))
        return;
    const std::lock_guard lock(m_mutex);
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
    m_entriesChanged = true;
}

namespace {

// What a save keeps, most recently used first, with the time of use it writes.
template <class Value> struct Kept
{
    const QString* key;
    const Value* value;
    qint64 lastUsed;
};

// The values of `all` with the time of use they will be written with, the most recent `bound`.
template <class Value>
QList<Kept<Value>> mostRecent(const QHash<QString, Value>& all, qsizetype bound, qint64 now)
{
    QList<Kept<Value>> kept;
    kept.reserve(all.size());
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        kept.append({&it.key(), &it.value(), it->used ? now : it->lastUsed});
    const auto recent = [](const auto& a, const auto& b) { return a.lastUsed > b.lastUsed; };
    if (kept.size() > bound) {
        std::nth_element(kept.begin(), kept.begin() + bound, kept.end(), recent);
        kept.resize(bound);
    }
    std::sort(kept.begin(), kept.end(), recent);
    return kept;
}

} // namespace

namespace cachefile {

// The numbers the names are written with: with new tables, only the names of what is kept,
// renumbered in the order met; else every name keeps its number.
class Numbering
{
public:
    Numbering(const NameTable& names, bool renumber)
        : m_names(names), m_renumber(renumber),
          m_renumbered(renumber ? size_t(names.size()) : 0, Unused)
    {
    }
    bool renumbers() const { return m_renumber; }
    quint32 operator()(quint32 id)
    {
        if (!m_renumber)
            return id;
        if (m_renumbered[id] == Unused) {
            m_renumbered[id] = quint32(m_written.size());
            m_written.push_back(id);
        }
        return m_renumbered[id];
    }
    // The names in the order of their numbers.
    void writeNames(Writer& out) const
    {
        if (!m_renumber) {
            out.number(quint32(m_names.size()));
            for (quint32 id = 0; id < quint32(m_names.size()); ++id)
                out.text(m_names.name(id));
            return;
        }
        out.number(quint32(m_written.size()));
        for (const quint32 id : m_written)
            out.text(m_names.name(id));
    }

private:
    static constexpr quint32 Unused = std::numeric_limits<quint32>::max();
    const NameTable& m_names;
    bool m_renumber;
    std::vector<quint32> m_renumbered;
    std::vector<quint32> m_written;
};

} // namespace cachefile

using cachefile::Numbering;

void DsfCache::writeEntry(Writer& out, const QString& path, const Entry& e, qint64 lastUsed,
                          Numbering& number, std::vector<quint32>& tables) const
{
    out.text(path.toUtf8());
    out.number(e.key.size);
    out.number(e.key.modified);
    out.number(e.key.changed);
    out.number(e.key.device);
    out.number(e.key.node);
    out.number(lastUsed);
    out.number(letterOf(e.status));
    out.number(quint8((e.overlay ? FlagOverlay : 0) | (e.terrainInPack ? FlagTerrainInPack : 0)
                      | (e.terrainFromLibrary ? FlagTerrainFromLibrary : 0)));
    out.text(e.text.toUtf8());
    out.number(letterOf(e.names.status));
    out.text(e.names.reason.toUtf8());
    for (const qsizetype end : e.names.ends)
        out.number(quint32(end));
    if (!number.renumbers()) {
        out.number(e.tableAt);
        return;
    }
    out.number(qint64(tables.size()));
    for (const quint32 id : e.names.all())
        tables.push_back(number(id));
}

void DsfCache::writeSlot(Writer& out, const QString& iniPath, const Slot& slot, qint64 lastUsed,
                         Numbering& number)
{
    out.text(iniPath.toUtf8());
    out.text(slot.fingerprint);
    out.number(lastUsed);
    std::vector<quint32> names;
    names.reserve(slot.slot.names.size());
    for (const quint32 id : slot.slot.names)
        names.push_back(number(id));
    out.numbers(names);
    out.text(slot.slot.bytes);
}

void DsfCache::writeLibrary(Writer& out, const QString& path, const Library& library,
                            qint64 lastUsed)
{
    out.text(path.toUtf8());
    out.number(library.key.size);
    out.number(library.key.modified);
    out.number(library.key.changed);
    out.number(library.key.device);
    out.number(library.key.node);
    out.number(lastUsed);
    out.number(quint8(library.exports.header ? 1 : 0));
    out.number(quint32(library.exports.notes.size()));
    for (const QString& note : library.exports.notes)
        out.text(note.toUtf8());
    for (const PathSet* paths : {&library.exports.paths, &library.exports.backups}) {
        out.text(paths->bytes());
        out.numbers(
            std::span<const quint32>(paths->ends().constData(), size_t(paths->ends().size())));
    }
}

bool DsfCache::upToDate(qint64 now) const
{
    constexpr qint64 Day = 24 * 3600;
    const auto stale = [&](const auto& e) { return e.used && e.lastUsed < now - Day; };
    return m_loaded && !m_changed && m_entries.size() <= m_maxEntries
           && std::none_of(m_entries.cbegin(), m_entries.cend(), stale)
           && std::none_of(m_slots.cbegin(), m_slots.cend(), stale)
           && std::none_of(m_libraries.cbegin(), m_libraries.cend(), stale);
}

bool DsfCache::save()
{
    if (m_file.isEmpty())
        return false;
    const qint64 now = m_now();
    // Nothing new, and every use recent enough for the order of use.
    if (upToDate(now))
        return true;
    // The tables are written again only when entries came, went or changed; else their file
    // stays as it is and only the rest is written (the order of use, the slots).
    const bool newTables = !m_loaded || m_entriesChanged || m_entries.size() > m_maxEntries;
    if (newTables)
        loadTables(); // every entry is written with its names: those not read yet are read first

    // Choosing what to keep.
    const QList<Kept<Entry>> entries = mostRecent(m_entries, m_maxEntries, now);
    const QList<Kept<Slot>> slots = mostRecent(m_slots, MaxSlots, now);
    const QList<Kept<Library>> libraries = mostRecent(m_libraries, MaxLibraries, now);
    // Numbering and encoding: the entries and slots first, so that the names they use are
    // numbered before the names are written.
    Numbering number(*m_names, newTables);
    std::vector<quint32> tables;
    Writer body;
    body.number(quint32(entries.size()));
    for (const Kept<Entry>& kept : entries)
        writeEntry(body, *kept.key, *kept.value, kept.lastUsed, number, tables);
    body.number(quint32(slots.size()));
    for (const Kept<Slot>& kept : slots)
        writeSlot(body, *kept.key, *kept.value, kept.lastUsed, number);
    // The file: the header, the head's sum and size, the head (the names, the entries and slots,
    // the libraries), put together once; the sum is taken over the head where it lies.
    Writer names;
    number.writeNames(names);
    qsizetype librariesSize = 4;
    for (const Kept<Library>& kept : libraries) {
        for (const PathSet* paths : {&kept.value->exports.paths, &kept.value->exports.backups})
            librariesSize += paths->bytes().size() + paths->ends().size() * 4 + 8;
        librariesSize += 256;
    }
    Writer file;
    file.bytes().reserve(Header.size() + 32 + names.bytes().size() + body.bytes().size()
                         + librariesSize);
    file.bytes() += Header;
    file.number(quint64(0)); // the head's sum and size, below
    file.number(quint64(0));
    file.bytes() += names.bytes();
    names.bytes() = QByteArray();
    file.bytes() += body.bytes();
    body.bytes() = QByteArray();
    // The libraries last, straight into the file: they name no numbered name, and are the most
    // bytes of a head that holds a large one.
    file.number(quint32(libraries.size()));
    for (const Kept<Library>& kept : libraries)
        writeLibrary(file, *kept.key, *kept.value, kept.lastUsed);
    const qsizetype headSize = file.bytes().size() - Header.size() - 16;
    qToLittleEndian(quint64(headSize), file.bytes().data() + Header.size() + 8);
    const quint64 headSum =
        sumOf(QByteArrayView(file.bytes()).sliced(Header.size() + 16, headSize));
    qToLittleEndian(headSum, file.bytes().data() + Header.size());
    const QByteArrayView tablesBytes(reinterpret_cast<const char*>(tables.data()),
                                     qsizetype(tables.size() * 4));
    file.number(newTables ? sumOf(tablesBytes) : m_tablesSum);
    file.number(quint64(newTables ? qint64(tables.size()) : m_tableCount));

    // Writing: the program's own files, so a link put in their place, symbolic or hard, is
    // replaced, never written through. The tables first: a head that names other tables (a save
    // cut short between the two) finds their sum different and has its DSFs read again.
    if (newTables && !writeWholeFile(tablesPath(), tablesBytes, AtLink::ReplaceAny))
        return false;
    if (!writeWholeFile(m_file, file.bytes(), AtLink::ReplaceAny))
        return false;
    QFile::remove(QFileInfo(m_file).dir().filePath(OldFileName));
    return true;
}

QString DsfCache::tablesPath() const
{
    return QFileInfo(m_file).dir().filePath(TablesFileName);
}

quint64 DsfCache::sumOf(QByteArrayView bytes)
{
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

std::span<const quint32> DsfNames::of(RefKind kind) const
{
    if (!store)
        return {};
    const auto k = size_t(kind);
    const qsizetype start = from + (k == 0 ? 0 : ends[k - 1]);
    return std::span<const quint32>(store->data() + start, size_t(from + ends[k] - start));
}

std::span<const quint32> DsfNames::all() const
{
    if (!store)
        return {};
    return std::span<const quint32>(store->data() + from, size_t(ends.back()));
}

namespace {

// Which names a thread has kept in the kind of table it is numbering, by number: a mark per name,
// the table's own, so that asking costs an index, never a set.
class Distinct
{
public:
    void begin()
    {
        if (++m_mark == 0)
            reset();
    }
    // Whether `id` is met for the first time since begin().
    bool first(quint32 id)
    {
        if (id >= m_marks.size())
            m_marks.resize(std::max<size_t>(size_t(id) + 1, m_marks.size() * 2), 0);
        if (m_marks[id] == m_mark)
            return false;
        m_marks[id] = m_mark;
        return true;
    }

private:
    void reset()
    {
        std::fill(m_marks.begin(), m_marks.end(), 0);
        m_mark = 1;
    }
    std::vector<quint32> m_marks;
    quint32 m_mark = 0;
};

} // namespace

DsfNames numberedNames(const DsfDefinitions& definitions, NameTable& names)
{
    DsfNames numbered;
    numbered.status = definitions.status;
    numbered.reason = definitions.reason;
    if (definitions.status != DsfStatus::Read)
        return numbered;
    // Numbered a bounded chunk at a time and kept once per table: a table that names one thing
    // millions of times costs a pass over its bytes, not a number per repeat.
    constexpr size_t Chunk = 4096;
    thread_local Distinct distinct;
    auto ids = std::make_shared<std::vector<quint32>>();
    std::vector<NameTable::Hashed> hashed;
    std::vector<quint32> chunk;
    hashed.reserve(Chunk);
    const auto number = [&] {
        chunk.resize(hashed.size());
        names.internShared(hashed, chunk);
        for (const quint32 id : chunk) {
            if (distinct.first(id))
                ids->push_back(id);
        }
        hashed.clear();
    };
    for (int kind = 0; kind < RefKinds; ++kind) {
        distinct.begin();
        definitions.forEachName(RefKind(kind), [&](QByteArrayView name) {
            hashed.push_back({name, NameTable::hashOf(name)});
            if (hashed.size() == Chunk)
                number();
        });
        number();
        numbered.ends[size_t(kind)] = qsizetype(ids->size());
    }
    ids->shrink_to_fit();
    numbered.store = std::move(ids);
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
        record.names.store.reset();
        record.names.ends = {};
    }
    header.definitions = DsfDefinitions();
    record.header = std::move(header);
    return record;
}

} // namespace kv::scan
