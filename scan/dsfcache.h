#pragma once

#include "core/files/filestamp.h"
#include "scan/dsf.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kv::scan {

// What the headers of DSF files said, by file: its path and what the system says of the file (its
// identity, size, modification and status change times). A file that changed in any of them is
// read again. Every outcome is kept, a failure with its reason. Kept as a text file in the
// program's data folder, never in the packs' folders, with the entries of every install scanned,
// the least recently used dropped first beyond a bound.
class DsfCache
{
public:
    // About 40 MB of cache file with paths of 150 characters: more DSF files than the largest
    // installs hold, several times over.
    static constexpr qsizetype DefaultMaxEntries = 200'000;

    // `file` empty: kept in memory only.
    explicit DsfCache(QString file = {}, qsizetype maxEntries = DefaultMaxEntries);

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

    // Reads the file; lines that cannot be right are skipped, and a file of an older layout is
    // read as empty.
    void load();
    // The header of the DSF at `path` when it was read at `key` (its `decoded` is 0: nothing was
    // read); the entry counts as used.
    std::optional<DsfHeader> find(const QString& path, const Key& key) const;
    void put(const QString& path, const Key& key, const DsfHeader& header);
    // Writes every entry, those used or put since loading first, at most the bound, whole or not at
    // all; a link in the file's place is replaced, never written through. Returns whether the file
    // was written.
    bool save() const;

    qsizetype hits() const { return m_hits; }
    qsizetype size() const { return m_entries.size(); }

    static inline const QString FileName = QStringLiteral("Cache DSF.txt");

private:
    struct Entry
    {
        Key key;
        DsfHeader::Status status = DsfHeader::Status::Read;
        bool overlay = false;
        bool terrainInPack = false;
        bool terrainFromLibrary = false;
        QString text;              // the reason of a failure, or the note of a header read
        qint64 lastUsed = 0;       // seconds since the epoch of the last scan that used it
        mutable bool used = false; // found or put since loading
    };
    QString m_file;
    qsizetype m_maxEntries;
    QHash<QString, Entry> m_entries;
    mutable qsizetype m_hits = 0;
};

} // namespace kv::scan
