#pragma once

#include "scan/dsf.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kv::scan {

// What the headers of DSF files said, by file: its path, size and modification time. A file that
// changed in any of them is read again. Kept as a text file in the program's data folder, never in
// the packs' folders; only headers read whole are kept.
class DsfCache
{
public:
    // `file` empty: kept in memory only.
    explicit DsfCache(QString file = {});

    // What tells a DSF file's versions apart: its size and modification time.
    struct Key
    {
        qint64 size = -1;
        qint64 modified = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // The key of the file at `path` now; nullopt when it is not there.
    static std::optional<Key> keyOf(const QString& path);

    // Reads the file; lines that cannot be right are skipped.
    void load();
    // The header of the DSF at `path` when it was read at `key`; the entry counts as used.
    std::optional<DsfHeader> find(const QString& path, const Key& key) const;
    void put(const QString& path, const Key& key, const DsfHeader& header);
    // Writes the entries used or put since loading, whole or not at all; the others (files no
    // longer installed) are dropped. Returns whether the file was written.
    bool save() const;

    qsizetype hits() const { return m_hits; }

    static inline const QString FileName = QStringLiteral("Cache DSF.txt");

private:
    struct Entry
    {
        Key key;
        bool overlay = false;
        bool terrainInPack = false;
        bool terrainFromLibrary = false;
        mutable bool used = false; // found or put since loading: kept by save()
    };
    QString m_file;
    QHash<QString, Entry> m_entries;
    mutable qsizetype m_hits = 0;
};

} // namespace kv::scan
