#pragma once

#include "core/files/filestamp.h"
#include "scan/formats/dsf.h"
#include "scan/formats/library.h"
#include "scan/formats/nametable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace kv::scan {

namespace cachefile {
class Numbering;
class Reader;
class Writer;
} // namespace cachefile

// The names a DSF's definitions use, by their numbers in a NameTable, table after table.
struct DsfNames
{
    DsfStatus status = DsfStatus::Unreadable; // Read when X-Plane can use the tables
    QString reason;                           // why not, in French
    // The numbers, table after table, from `from` in `store`: a cache's tables are read into one
    // store that the DSFs share.
    std::shared_ptr<const std::vector<quint32>> store;
    qsizetype from = 0;
    std::array<qsizetype, RefKinds> ends = {}; // where each kind's numbers end, from `from`
    // Answered by a cache whose tables are not read yet (DsfCache::loadTables): no store yet.
    bool pending = false;

    // The numbers of the names of `kind`, and of every kind.
    std::span<const quint32> of(RefKind kind) const;
    std::span<const quint32> all() const;
};
// Numbers the names of `definitions` in `names`.
DsfNames numberedNames(const DsfDefinitions& definitions, NameTable& names);

// What a scan keeps of a DSF: what its header says (its definitions left empty) and the names its
// definitions use.
struct DsfRecord
{
    DsfHeader header;
    DsfNames names;
};
// The record of what was read of a DSF.
DsfRecord recordOf(DsfHeader header, NameTable& names);

// What a feature above keeps of one install between scans, opaque here: its own bytes, and the
// names they stand for by number in the cache's table, which the cache renumbers with the table.
struct InstallSlot
{
    QByteArray bytes;
    std::vector<quint32> names;
    friend bool operator==(const InstallSlot&, const InstallSlot&) = default;
};

// What the headers and definitions of DSF files said, and what library.txt files export, by file:
// its path and what the system says of the file (its identity, size, modification and status
// change times). A file that changed in any of them is read again. Each install keeps one slot a
// feature fills. Every outcome is kept, a failure with its reason. Kept as two binary
// files in the program's data folder, never in the packs' folders, with the entries of every
// install scanned, the least recently used dropped first beyond a bound; each name is written
// once, and the numbers of the DSFs' names (most of the bytes) in a file of their own.
class DsfCache
{
public:
    // More DSF files than the largest installs hold, several times over.
    static constexpr qsizetype DefaultMaxEntries = 200'000;

    // `file` empty: kept in memory only. `now` gives the seconds since the epoch that mark the
    // entries used.
    explicit DsfCache(QString file = {}, qsizetype maxEntries = DefaultMaxEntries,
                      std::function<qint64()> now = {});

    // What tells a DSF file's versions apart. The status change time moves with any write or
    // rename, and no program sets it back: a file replaced by another of the same size whose
    // modification time was restored is still told apart.
    struct Key
    {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        quint64 device = 0;
        quint64 node = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    static Key keyOf(const FileStamp& stamp);
    // The key of the file at `path` now; nullopt when it is not there.
    static std::optional<Key> keyOf(const QString& path);

    // Reads the file, but for the DSFs' name tables, read when first needed (loadTables). A file
    // of an older layout, or one that is damaged anywhere, is read as empty: never half-read.
    void load();
    // Reads the name tables of the entries loaded. False when they are damaged: the entries that
    // needed them are forgotten, and their DSFs must be read again.
    bool loadTables();
    // The names of the DSF at `path`, once its tables are read.
    std::optional<DsfNames> namesOf(const QString& path) const;

    // The slot of the install whose scenery_packs.ini is `iniPath`, when it was kept with this
    // fingerprint of everything it depends on (the entry counts as used).
    std::optional<InstallSlot> slot(const QString& iniPath, const QByteArray& fingerprint) const;
    void putSlot(const QString& iniPath, const QByteArray& fingerprint, InstallSlot slot);
    // The record of the DSF at `path` when it was read at `key` (its `decoded` is 0: nothing was
    // read); the entry counts as used.
    // Both may be called by several threads at once.
    std::optional<DsfRecord> find(const QString& path, const Key& key) const;
    void put(const QString& path, const Key& key, const DsfRecord& record);
    // What the library.txt at `path` exported when it was read at `key` (the entry counts as used),
    // and what it exports now. Both may be called by several threads at once.
    std::optional<LibraryExports> findLibrary(const QString& path, const Key& key) const;
    void putLibrary(const QString& path, const Key& key, const LibraryExports& exports);
    // Files under `folder` are never learnt: a folder of the program's own, removed once read
    // (the copy of an archive's packs the install's plan reads), would only crowd out the packs.
    void keepOut(const QString& folder);
    // The table the records' names are numbered in.
    const std::shared_ptr<NameTable>& names() const { return m_names; }
    // Writes every entry, those used or put since loading first, at most the bound, each file whole
    // or not at all; a link in a file's place is replaced, never written through. The tables'
    // file is written only when entries were put, forgotten or dropped. Nothing is written when
    // nothing was put and every entry used was marked so within the last day, which is all the
    // order of use needs. Returns whether the files hold the entries.
    bool save();

    qsizetype hits() const { return m_hits; }
    qsizetype size() const { return m_entries.size(); }

    // The sum the file holds of each of its parts (FNV-1a over 8 bytes at a time): a part whose
    // sum does not match is not read.
    static quint64 sumOf(QByteArrayView bytes);

    static inline const QString FileName = QStringLiteral("Cache DSF.bin");
    // Beside it, the numbers of the names of the entries' DSFs: most of the bytes, written again
    // only when entries change.
    static inline const QString TablesFileName = QStringLiteral("Cache DSF noms.bin");
    // The text file of the earlier layout, removed once the new one is written.
    static inline const QString OldFileName = QStringLiteral("Cache DSF.txt");

private:
    struct Entry
    {
        Key key;
        DsfHeader::Status status = DsfHeader::Status::Read;
        bool overlay = false;
        bool terrainInPack = false;
        bool terrainFromLibrary = false;
        QString text; // the reason of a failure, or the note of a header read
        DsfNames names;
        qint64 tableAt = 0;        // where its names are in the tables' file
        qint64 lastUsed = 0;       // seconds since the epoch of the last scan that used it
        mutable bool used = false; // found or put since loading
    };
    struct Library
    {
        Key key;
        LibraryExports exports;
        qint64 lastUsed = 0;
        mutable bool used = false;
    };
    struct Slot
    {
        QByteArray fingerprint;
        InstallSlot slot;
        qint64 lastUsed = 0;
        mutable bool used = false;
    };
    bool read(QByteArrayView bytes);
    bool readEntry(cachefile::Reader& in);
    bool readLibrary(cachefile::Reader& in);
    // Whether a save would write nothing new.
    bool upToDate(qint64 now) const;
    void writeEntry(cachefile::Writer& out, const QString& path, const Entry& entry,
                    qint64 lastUsed, cachefile::Numbering& number,
                    std::vector<quint32>& tables) const;
    static void writeSlot(cachefile::Writer& out, const QString& iniPath, const Slot& slot,
                          qint64 lastUsed, cachefile::Numbering& number);
    static void writeLibrary(cachefile::Writer& out, const QString& path, const Library& library,
                             qint64 lastUsed);

    // The installs whose slot is kept, the least recently used dropped first beyond.
    static constexpr qsizetype MaxSlots = 8;
    // The library.txt files kept, the least recently used dropped first beyond.
    static constexpr qsizetype MaxLibraries = 2'000;
    QString m_file;
    QString m_keptOut; // with its final '/'; empty for none
    qsizetype m_maxEntries;
    std::function<qint64()> m_now;
    QHash<QString, Entry> m_entries;
    QHash<QString, Slot> m_slots;
    QHash<QString, Library> m_libraries;
    QString tablesPath() const;
    bool m_loaded = false;         // the file was read
    bool m_changed = false;        // an entry or a slot was put since loading
    bool m_entriesChanged = false; // an entry was put or forgotten since loading
    bool m_tablesPending = false;  // the tables' file is not read yet
    qint64 m_tableCount = 0;       // as the file says
    quint64 m_tablesSum = 0;
    std::shared_ptr<NameTable> m_names = std::make_shared<NameTable>();
    mutable qsizetype m_hits = 0;
    mutable std::mutex m_mutex; // over m_entries and m_hits, while packs are read in parallel
};

} // namespace kv::scan
