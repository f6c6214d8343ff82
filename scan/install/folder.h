#pragma once

#include "scan/install/dsfcache.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace kv::scan {

// A name as it can be shown on one line: line breaks as \n and \r, tabs as \t, other control
// characters and the bytes of `raw` that are not UTF-8 as \xNN.
QString escapedName(QByteArrayView raw);

// One folder of a pack, listed once. The kind of each entry comes from the listing itself where
// the system gives it, and the size and time of a file are looked up relative to the open folder:
// a scan of thousands of DSF files walks no full path per file.
class Folder
{
public:
    struct Item
    {
        QString name;
        enum class Kind { File, Folder, Other } kind = Kind::Other; // links followed
        // False for a name that is not UTF-8: `name` then shows it, its other bytes as \xNN, and
        // does not lead to the entry.
        bool decodable = true;
    };

    explicit Folder(const QString& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // False when the folder could not be listed (missing, not a folder, no permission).
    bool listed() const { return m_listed; }
    // Sorted by name.
    const QList<Item>& items() const { return m_items; }
    // The entry named `name` in any letter case.
    std::optional<Item> child(const QString& name) const;
    QString filePath(const QString& name) const;
    // The cache key of the file `name` of this folder, as DsfCache::keyOf gives it.
    std::optional<DsfCache::Key> keyOf(const QString& name) const;

private:
    QString m_path;
    bool m_listed = false;
    QList<Item> m_items;
    void* m_dir = nullptr; // the open folder (a DIR), on systems that have them
    int m_fd = -1;         // and its descriptor
};

} // namespace kv::scan
