#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>
#include <vector>

namespace kv::scan {

// Paths, each once, in the order added, held in one block of bytes: a library of millions of
// exports costs its bytes and four more a path, not an allocation each.
class PathSet
{
public:
    // Adds `path` unless it is there already; true when added.
    bool add(QByteArrayView path);
    // Drops what only adding needs.
    void finish();
    // Its parts, as a cache keeps them: the paths' bytes one after the other, and where each ends.
    const QByteArray& bytes() const { return m_bytes; }
    const QList<quint32>& ends() const { return m_ends; }
    // Nullopt when the parts do not fit together.
    static std::optional<PathSet> fromParts(QByteArray bytes, QList<quint32> ends);
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    QByteArrayView at(qsizetype i) const
    {
        const quint32 start = i == 0 ? 0 : m_ends.at(i - 1);
        return QByteArrayView(m_bytes.constData() + start, m_ends.at(i) - start);
    }

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QByteArrayView;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QByteArrayView;

        Iterator() = default;
        Iterator(const PathSet& set, qsizetype at) : m_set(&set), m_at(at) {}
        QByteArrayView operator*() const { return m_set->at(m_at); }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        const PathSet* m_set = nullptr;
        qsizetype m_at = 0;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    void grow();
    QByteArray m_bytes;
    QList<quint32> m_ends;        // where each path ends in m_bytes (shared by copies, as m_bytes)
    std::vector<quint32> m_slots; // while adding: open addressing, a path's index + 1
};

// What a library.txt exports: the virtual paths other packs may name.
struct LibraryExports
{
    bool header = false; // "A" or "I", a version, "LIBRARY": without it X-Plane reads nothing
    // Paths exported by EXPORT, EXPORT_EXTEND, EXPORT_EXCLUDE, the seasonal and ratio kinds, each
    // once, in file order; and those exported by EXPORT_BACKUP only as stand-ins. Their bytes as
    // written: DSF files name them byte for byte (nameText gives their text).
    PathSet paths;
    PathSet backups;
    QStringList notes; // in French
};

// Parses the text of a library.txt: CR LF or LF, blanks or tabs, a real path that may hold
// blanks. Lines of other kinds (PUBLIC, PRIVATE, DEPRECATED, REGION…, comments) export nothing and
// the exports after them still count; an export without a real path exports nothing. Bytes that
// are not UTF-8 do not stop the reading.
LibraryExports parseLibraryTxt(QByteArrayView bytes);

// Reads the library.txt at `path` in blocks, at most `maxBytes` of it (a note says when it was
// cut), never holding the whole file.
inline constexpr qint64 MaxLibraryTxtBytes = qint64(64) * 1024 * 1024;
LibraryExports readLibraryTxt(const QString& path, qint64 maxBytes = MaxLibraryTxtBytes);

} // namespace kv::scan
