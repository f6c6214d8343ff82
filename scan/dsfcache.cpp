/*
 * Keeps what was read of DSF files between runs, so that a file whose size, times, device and node
 * are unchanged need not be read again. The state is spread over two files: a head with the
 * distinct names, the entries and the residues, and a file of bare name numbers that the entries
 * point into. load() checks and parses the head, and loadTables() brings in the numbers later,
 * until when an entry's names stay pending. find() and put() hold the mutex, while load(),
 * loadTables() and save() touch the entries without it. recordOf() turns a freshly parsed header
 * into the numbered form that put() stores.
 */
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
// name. Version 3 held the name tables too. The bytes after the header are summed, so that a
// damaged file is never half-read; so are the tables, in their own file.
constexpr QByteArrayView Header = "Kestrolvandium DSF cache 4\n";
// Some 30 bytes a name and 4 a reference: the tables of the largest installs, several times over.
constexpr qint64 MaxFileBytes = qint64(1) << 30;

// Little-endian numbers and sized texts, written and read back; a read past the end or of a size
// that cannot be right fails every read after it.
class Writer
{
public:
    // Writes the low `bytes` bytes of `value`, lowest first: number(300, 4) gives 2C 01 00 00.
    // Higher bytes are dropped without notice, so the width must fit the value and match the one
    // Reader uses for the same field.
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
    // Writes the numbers with no count before them: the caller has to write the count itself,
    // since Reader::numbers() is told how many to expect.
    void numbers(std::span<const quint32> values)
    {
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        m_bytes.append(reinterpret_cast<const char*>(values.data()), qsizetype(values.size()) * 4);
    }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads back what Writer wrote. Failure is sticky and failed reads give zero or empty values, so a
// caller can read several fields in a row and test ok() once before relying on them. The views it
// returns point into the buffer given, which must outlive them.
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
        // take() has already moved m_at past the field, so the bytes lie just before it; they are
        // gathered from the last, the highest, down to the first.
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(m_bytes.at(m_at - bytes + i));
        return value;
    }
    QByteArrayView text()
    {
        // When the size itself cannot be read, number() gives 0 and the take() below still fails,
        // because m_ok is already false.
        const auto size = qsizetype(number(4));
        if (!take(size))
            return {};
        return m_bytes.sliced(m_at - size, size);
    }
    // The next `count` bytes as they are.
    QByteArrayView bytes(qsizetype count)
    {
        if (!take(count))
            return {};
        return m_bytes.sliced(m_at - count, count);
    }
    // `count` numbers, each below `below`.
    QList<quint32> numbers(qsizetype count, quint32 below)
    {
        // Dividing what is left, rather than multiplying `count`, keeps a huge count read from a
        // damaged file from overflowing, and refuses it before any list is allocated.
        if (count < 0 || count > (m_bytes.size() - m_at) / 4) {
            m_ok = false;
            return {};
        }
        if (!take(count * 4))
            return {};
        // Stored little-endian, as the machines this runs on hold them.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        if (count == 0)
            return {};
        QList<quint32> values(count);
        std::memcpy(values.data(), m_bytes.data() + m_at - count * 4, size_t(count) * 4);
        // The values are returned even when one is out of range: only ok() tells the caller, which
        // must not use them as indexes before asking it.
        if (std::any_of(values.cbegin(), values.cend(), [&](quint32 v) { return v >= below; }))
            m_ok = false;
        return values;
    }

private:
    // The one place where the position moves. Comparing with the bytes left, instead of adding to
    // m_at first, cannot overflow, and a negative size is how a caller can force a failure.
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
    // NeedMore shares the letter of Unreadable, so it would come back as Unreadable; put() turns
    // it away before it can get here.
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

// The reverse of statusLetter(). An unknown letter gives nothing, which makes read() reject the
// whole head instead of inventing a status.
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

// Without a clock of the caller's, the system's is used. Either must count in seconds, as save()
// compares its result with a day of 24 * 3600.
DsfCache::DsfCache(QString file, qsizetype maxEntries, std::function<qint64()> now)
    : m_file(std::move(file)), m_maxEntries(maxEntries),
      m_now(now ? std::move(now) : [] { return QDateTime::currentSecsSinceEpoch(); })
{
}

DsfCache::Key DsfCache::keyOf(const FileStamp& stamp)
{
    return Key{stamp.size, stamp.modified, stamp.changed, stamp.device, stamp.node};
}

// Gives nothing when the file's metadata cannot be had, in which case there is no key to look up
// or store under.
std::optional<DsfCache::Key> DsfCache::keyOf(const QString& path)
{
    const std::optional<FileStamp> stamp = fileMetadata(path);
    if (!stamp)
        return std::nullopt;
    return keyOf(*stamp);
}

// Leaves the cache empty when a check fails, with m_loaded false so that save() then writes both
// files whole. The tables are checked here for their size only; their sum waits for loadTables().
void DsfCache::load()
{
    if (m_file.isEmpty())
        return;
    QFile file;
    if (!openRegularFile(file, m_file) || file.size() > MaxFileBytes)
        return;
    const QFileInfo tablesFile(tablesPath());
    // The header, the head's sum and size; the head, then the tables' sum and count.
    const QByteArray start = file.read(Header.size() + 16);
    // A file shorter than the header gives an empty view here rather than a slice past its end;
    // the two reads then fail and sizes.ok() ends the load.
    Reader sizes(QByteArrayView(start).sliced(std::min<qsizetype>(start.size(), Header.size())));
    const quint64 headSum = sizes.number();
    const quint64 headSize = sizes.number();
    if (!start.startsWith(Header) || !sizes.ok()
        || headSize > quint64(file.size() - file.pos() - 16))
        return;
    const QByteArray head = file.read(qint64(headSize) + 16);
    if (head.size() != qint64(headSize) + 16
        || sumOf(QByteArrayView(head).first(qsizetype(headSize))) != headSum)
        return;
    // Then the sum and count of the tables the entries' names are in: their file must hold as many.
    Reader tables(QByteArrayView(head).sliced(qsizetype(headSize)));
    m_tablesSum = tables.number();
    m_tableCount = qint64(tables.number());
    // Nothing may follow the count, and bounding it first keeps the multiplication by 4 within
    // range. A count of 0 needs no tables file at all.
    if (!file.atEnd() || m_tableCount < 0 || m_tableCount > MaxFileBytes / 4
        || (m_tableCount > 0 && tablesFile.size() != m_tableCount * 4))
        return;
    m_tablesPending = m_tableCount > 0;
    // Comes after m_tableCount is set, because read() checks each entry's place in the tables
    // against it.
    m_loaded = read(QByteArrayView(head).first(qsizetype(headSize)));
    // read() may have stopped halfway, with names numbered and entries inserted, so all of it is
    // thrown away. The name table is replaced by a new one: a pointer to it taken before load() no
    // longer leads to the cache's own.
    if (!m_loaded) {
        m_entries.clear();
        m_residues.clear();
        m_names = std::make_shared<NameTable>();
        m_tablesPending = false;
    }
}

// Parses the head in the order save() writes it; the two must change together, and Header with
// them. False means that the maps and the name table may be partly filled, which load() clears.
bool DsfCache::read(QByteArrayView head)
{
    Reader in(head);
    // The names first, each once, numbered as they come; then the entries and the residues.
    const quint64 nameCount = in.number(4);
    // A name takes at least the 4 bytes of its size, so a greater count cannot be true.
    if (nameCount > quint64(head.size()) / 4)
        return false;
    for (quint64 i = 0; i < nameCount && in.ok(); ++i) {
        // Each name must get its place in the list as its number, since all the numbers that
        // follow count on it. That needs an empty table at the start and no duplicate: a second
        // "a" at place 1 would come back as 0 and fail the load.
        if (m_names->intern(in.text()) != i)
            return false;
    }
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
        const std::optional<DsfHeader::Status> status =
            statusOfLetter(QChar(char16_t(in.number(1))));
        const quint64 flags = in.number(1);
        entry.text = QString::fromUtf8(in.text());
        const std::optional<DsfHeader::Status> defnStatus =
            statusOfLetter(QChar(char16_t(in.number(1))));
        entry.names.reason = QString::fromUtf8(in.text());
        qsizetype end = 0;
        // The ends are running totals over the kinds, so they may stay equal, for a kind without
        // names, but never go down. After the loop `end` is the entry's number of names.
        for (qsizetype& kindEnd : entry.names.ends) {
            kindEnd = qsizetype(in.number(4));
            if (kindEnd < end)
                return false;
            end = kindEnd;
        }
        entry.tableAt = qint64(in.number());
        // The entry's names must lie inside the tables. With 100 numbers in the tables and 6
        // names, a tableAt of 94 is the last one accepted.
        if (!in.ok() || !status || !defnStatus || path.isEmpty() || entry.tableAt < 0
            || entry.tableAt > m_tableCount - end)
            return false;
        entry.status = *status;
        entry.overlay = flags & 1;
        entry.terrainInPack = flags & 2;
        entry.terrainFromLibrary = flags & 4;
        entry.names.status = *defnStatus;
        // An entry without names has nothing to wait for, and loadTables() leaves it as it is.
        entry.names.pending = end > 0;
        m_entries.insert(path, entry);
    }
    const quint64 residueCount = in.number(4);
    for (quint64 r = 0; r < residueCount && in.ok(); ++r) {
        const QString iniPath = QString::fromUtf8(in.text());
        Residue kept;
        kept.fingerprint = in.text().toByteArray();
        kept.lastUsed = qint64(in.number());
        // Each entry's count of uses, then every use as three numbers: name, kind, DSF.
        const quint64 packCount = in.number(4);
        // A count beyond the head's size is cut down to that size, which is still more than the
        // bytes left can hold, so numbers() refuses it.
        const QList<quint32> counts =
            in.numbers(qsizetype(std::min<quint64>(packCount, quint64(head.size()))),
                       std::numeric_limits<quint32>::max());
        qsizetype total = 0;
        // Counts become running ends: 2, 0, 3 gives 2, 2, 5, the form NameResidue::of() reads.
        for (const quint32 count : counts)
            kept.residue.ends << (total += count);
        // Three numbers of 4 bytes a use: never more than the head holds.
        const QByteArrayView uses = in.bytes(total <= head.size() / 12 ? total * 12 : -1);
        if (!in.ok())
            return false;
        kept.residue.uses.reserve(total);
        for (qsizetype u = 0; u < total; ++u) {
            quint32 use[3];
            std::memcpy(use, uses.data() + u * 12, 12);
            // These numbers later serve as indexes into the names and kinds, so one out of range
            // rejects the load; the DSF index can only be checked for its sign here.
            if (use[0] >= nameCount || use[1] >= quint32(RefKinds) || qint32(use[2]) < 0)
                return false;
            kept.residue.uses.append({use[0], RefKind(use[1]), qint32(use[2])});
        }
        kept.residue.referenced = in.numbers(qsizetype(in.number(4)), quint32(nameCount));
        m_residues.insert(iniPath, kept);
    }
    // Bytes left over mean that the head was not laid out as expected, and count as a failure too.
    return in.ok() && in.atEnd();
}

// Reads the tables once, for all pending entries, which then share a single store. When the file
// is missing, has another size or sum, or holds a number without a name, those entries are dropped
// so that their DSFs are read again; entries with names of their own stay.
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
    // Names may have been added since load(), but numbers are not reused, so the larger bound
    // still covers what the file can rightly hold.
    const auto below = quint32(m_names->size());
    const bool ok =
        read
        && sumOf(QByteArrayView(reinterpret_cast<const char*>(store->data()), bytes)) == m_tablesSum
        && std::all_of(store->begin(), store->end(), [&](quint32 id) { return id < below; });
    // Cleared on failure as well: the file is not tried twice, and a later call returns true with
    // the pending entries already gone.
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
        // tableAt counts numbers, not bytes, from the start of the shared store.
        it->names.from = it->tableAt;
        it->names.pending = false;
        ++it;
    }
    return ok;
}

// Gives nothing for an unknown path and also for names still pending, so loadTables() has to come
// first for entries taken from the file.
std::optional<DsfNames> DsfCache::namesOf(const QString& path) const
{
    const auto at = m_entries.constFind(path);
    if (at == m_entries.constEnd() || at->names.pending)
        return std::nullopt;
    return at->names;
}

std::optional<NameResidue> DsfCache::residue(const QString& iniPath,
                                             const QByteArray& fingerprint) const
{
    const auto at = m_residues.constFind(iniPath);
    if (at == m_residues.constEnd() || at->fingerprint != fingerprint)
        return std::nullopt;
    // Marks the residue as used even in a const call; save() turns the mark into the current time,
    // which decides what is kept.
    at->used = true;
    return at->residue;
}

void DsfCache::putResidue(const QString& iniPath, const QByteArray& fingerprint,
                          const NameResidue& residue)
{
    // The time of 0 is never what gets written, as `used` makes save() take the current one. Only
    // m_changed is set: a residue alone does not need new tables, because save() then writes every
    // name, new ones included, under its present number.
    m_residues.insert(iniPath, {fingerprint, residue, 0, true});
    m_changed = true;
}

// A path whose key differs in any part counts as unknown. The names in the record may still be
// pending, so their status and reason can be used at once but the names themselves only after
// loadTables().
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

// Replaces any entry of the same path. Names still pending are refused, since their numbers are
// not in memory and save() could not write them into new tables.
void DsfCache::put(const QString& path, const Key& key, const DsfRecord& record)
{
    const DsfHeader& header = record.header;
    // NeedMore is never an outcome.
    if (header.status == DsfHeader::Status::NeedMore
        || record.names.status == DsfHeader::Status::NeedMore || record.names.pending)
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
    // The new entry has no place in the tables file yet, so this flag is what makes save() build
    // new tables and give it one.
    m_entriesChanged = true;
}

bool DsfCache::save()
{
    if (m_file.isEmpty())
        return false;
    const qint64 now = m_now();
    constexpr qint64 Day = 24 * 3600;
    // A use is enough to rewrite the files only when the time on record is over a day old: an
    // entry used again after 2 hours causes no write, one used again after 25 hours does.
    const auto stale = [&](const auto& e) { return e.used && e.lastUsed < now - Day; };
    if (m_loaded && !m_changed && m_entries.size() <= m_maxEntries
        && std::none_of(m_entries.cbegin(), m_entries.cend(), stale)
        && std::none_of(m_residues.cbegin(), m_residues.cend(), stale))
        return true;
    // The tables are written again only when entries came, went or changed; else their file
    // stays as it is and only the rest is written (the order of use, the residues).
    const bool newTables = !m_loaded || m_entriesChanged || m_entries.size() > m_maxEntries;
    if (newTables)
        loadTables(); // every entry is written with its names: those not read yet are read first
    // Holds pointers into m_entries, so they are taken only after loadTables(), which may erase
    // entries, and the map must not change until the writing is done.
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
    const auto recent = [](const auto& a, const auto& b) { return a.lastUsed > b.lastUsed; };
    if (kept.size() > m_maxEntries) {
        // Puts the m_maxEntries most recent in front, in no particular order among themselves,
        // which is enough to cut the rest and cheaper than a full sort.
        std::nth_element(kept.begin(), kept.begin() + m_maxEntries, kept.end(), recent);
        kept.resize(m_maxEntries);
    }
    struct KeptResidue
    {
        const QString* iniPath;
        const Residue* residue;
        qint64 lastUsed;
    };
    QList<KeptResidue> residues;
    for (auto it = m_residues.cbegin(); it != m_residues.cend(); ++it)
        residues.append({&it.key(), &it.value(), it->used ? now : it->lastUsed});
    std::sort(residues.begin(), residues.end(), recent);
    if (residues.size() > MaxResidues)
        residues.resize(MaxResidues);

    // With new tables, only the names of what is kept, renumbered in the order met; else every
    // name keeps its number, as the tables in their file give it.
    constexpr quint32 Unused = std::numeric_limits<quint32>::max();
    std::vector<quint32> renumbered(newTables ? size_t(m_names->size()) : 0, Unused);
    std::vector<quint32> written;
    // With new tables, ids 7, 3, 7 become 0, 1, 0 and `written` holds 7, 3: the names to write, in
    // the order of their new numbers. Every id put in the file has to go through here, or it would
    // point to another name when read back.
    const auto number = [&](quint32 id) {
        if (!newTables)
            return id;
        if (renumbered[id] == Unused) {
            renumbered[id] = quint32(written.size());
            written.push_back(id);
        }
        return renumbered[id];
    };
    std::vector<quint32> tables;
    Writer head;
    // Kept apart from the head because the names come first in the file, while which names there
    // are, and in what order, is known only once all entries and residues have been numbered.
    Writer entries;
    entries.number(quint64(kept.size()), 4);
    for (const Kept& k : kept) {
        const Entry& e = *k.entry;
        entries.text(k.path->toUtf8());
        for (const qint64 n : {e.key.size, e.key.modified, e.key.changed})
            entries.number(quint64(n));
        entries.number(e.key.device);
        entries.number(e.key.node);
        entries.number(quint64(k.lastUsed));
        entries.number(statusLetter(e.status).unicode(), 1);
        entries.number(
            (e.overlay ? 1 : 0) | (e.terrainInPack ? 2 : 0) | (e.terrainFromLibrary ? 4 : 0), 1);
        entries.text(e.text.toUtf8());
        entries.number(statusLetter(e.names.status).unicode(), 1);
        entries.text(e.names.reason.toUtf8());
        for (const qsizetype end : e.names.ends)
            entries.number(quint64(end), 4);
        if (!newTables) {
            // No entry was added or replaced since load() in this case, so the place read from the
            // file still holds and pending names need not be read.
            entries.number(quint64(e.tableAt));
            continue;
        }
        // The entry's names start where the tables have got to: after a first entry of 5 names,
        // the second one is at 5.
        entries.number(tables.size());
        for (const quint32 id : e.names.all())
            tables.push_back(number(id));
    }
    entries.number(quint64(residues.size()), 4);
    for (const KeptResidue& k : residues) {
        const NameResidue& r = k.residue->residue;
        entries.text(k.iniPath->toUtf8());
        entries.text(k.residue->fingerprint);
        entries.number(quint64(k.lastUsed));
        entries.number(quint64(r.ends.size()), 4);
        std::vector<quint32> numbers;
        // Ends go back to counts, the reverse of what read() does: 2, 2, 5 is written as 2, 0, 3.
        for (qsizetype p = 0; p < r.ends.size(); ++p)
            numbers.push_back(quint32(r.ends.at(p) - (p == 0 ? 0 : r.ends.at(p - 1))));
        entries.numbers(numbers);
        numbers.clear();
        for (const NameResidue::Use& use : r.uses) {
            numbers.push_back(number(use.id));
            numbers.push_back(quint32(use.kind));
            numbers.push_back(quint32(use.dsf));
        }
        entries.numbers(numbers);
        std::vector<quint32> referenced;
        for (const quint32 id : r.referenced)
            referenced.push_back(number(id));
        entries.number(referenced.size(), 4);
        entries.numbers(referenced);
    }
    if (newTables) {
        head.number(written.size(), 4);
        for (const quint32 id : written)
            head.text(m_names->name(id));
    } else {
        // Unused names are written as well, since leaving one out would shift the numbers after
        // it, which the tables file keeps using.
        head.number(quint64(m_names->size()), 4);
        for (quint32 id = 0; id < quint32(m_names->size()); ++id)
            head.text(m_names->name(id));
    }
    head.bytes() += entries.bytes();

    const QByteArrayView newTablesBytes(reinterpret_cast<const char*>(tables.data()),
                                        qsizetype(tables.size() * 4));
    Writer file;
    file.bytes().reserve(Header.size() + 32 + head.bytes().size());
    file.bytes() += Header;
    file.number(sumOf(head.bytes()));
    file.number(quint64(head.bytes().size()));
    file.bytes() += head.bytes();
    // When the tables file stays, the sum and count read from the old head are repeated, so that
    // the new head still matches it.
    file.number(newTables ? sumOf(newTablesBytes) : m_tablesSum);
    file.number(quint64(newTables ? qint64(tables.size()) : m_tableCount));
    // The program's own files: a link put in their place, symbolic or hard, is replaced, never
    // written through. The
    // tables first: a head that names other tables (a save cut short between the two) finds
    // their sum different and has its DSFs read again.
    if (newTables && !writeWholeFile(tablesPath(), newTablesBytes, AtLink::ReplaceAny))
        return false;
    if (!writeWholeFile(m_file, file.bytes(), AtLink::ReplaceAny))
        return false;
    // Last, so that the file of the old name goes only once the new ones are in place.
    QFile::remove(QFileInfo(m_file).dir().filePath(OldFileName));
    return true;
}

QString DsfCache::tablesPath() const
{
    return QFileInfo(m_file).dir().filePath(TablesFileName);
}

// An FNV-1a hash taken over words of 8 bytes, with the bytes left over taken singly: 20 bytes make
// two words and four single steps. It differs from the usual bytewise result, and any change to it
// makes the files already written fail their check.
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

// The uses of one entry, from the end of the one before it to its own end: with ends 2, 2, 5,
// entry 1 has none and entry 2 has uses 2 to 4. An index out of range gives an empty span. The
// span points into `uses` and does not outlive it.
std::span<const NameResidue::Use> NameResidue::of(qsizetype entry) const
{
    if (entry < 0 || entry >= ends.size())
        return {};
    const qsizetype from = entry == 0 ? 0 : ends.at(entry - 1);
    return std::span<const Use>(uses.constData() + from, size_t(ends.at(entry) - from));
}

// With `from` 10 and ends 3, 5, 5, 6, Object starts at 13 and has 2 names, and Polygon has none.
// Names not loaded have no store and give an empty span, as a DSF without names does: `pending`
// tells them apart.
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

// Replaces each name by its number in `names`, kind after kind. A repeated name gets the same
// number but keeps its own place, so an index in a DSF's table still finds its name.
DsfNames numberedNames(const DsfDefinitions& definitions, NameTable& names)
{
    DsfNames numbered;
    numbered.status = definitions.status;
    numbered.reason = definitions.reason;
    if (definitions.status != DsfStatus::Read)
        return numbered;
    // Hashed first, so that the lock other readers wait on is held for the look-ups alone.
    struct Hashed
    {
        // A view into the definitions' own tables, good for as long as `definitions` is.
        QByteArrayView name;
        size_t hash;
    };
    std::vector<Hashed> hashed;
    for (int kind = 0; kind < RefKinds; ++kind) {
        definitions.forEachName(RefKind(kind), [&](QByteArrayView name) {
            hashed.push_back({name, NameTable::hashOf(name)});
        });
        // The total so far, not the count of this kind, as DsfNames::of() expects.
        numbered.ends[size_t(kind)] = qsizetype(hashed.size());
    }
    auto ids = std::make_shared<std::vector<quint32>>(hashed.size());
    {
        const std::lock_guard lock(names.mutex());
        for (size_t i = 0; i < hashed.size(); ++i)
            (*ids)[i] = names.intern(hashed[i].name, hashed[i].hash);
    }
    numbered.store = std::move(ids);
    return numbered;
}

DsfRecord recordOf(DsfHeader header, NameTable& names)
{
    DsfRecord record;
    record.names = numberedNames(header.definitions, names);
    // The definitions may have been read although the header was not; their numbers are dropped
    // and both parts then give the same status and reason.
    if (header.status != DsfStatus::Read) {
        // Without a header there are no tables to use either.
        record.names.status = header.status;
        record.names.reason = header.reason;
        record.names.store.reset();
        record.names.ends = {};
    }
    // The raw tables are no longer needed once numbered, so they are emptied before the header
    // moves into the record; this must come after numberedNames(), which reads them.
    header.definitions = DsfDefinitions();
    record.header = std::move(header);
    return record;
}

} // namespace kv::scan
