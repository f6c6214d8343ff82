#pragma once

#include <QList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <vector>

namespace kv {

// The sign of QStringView::compare(a, b, Qt::CaseInsensitive), with a quick path for ASCII.
int compareIgnoringCase(QStringView a, QStringView b);
inline bool lessIgnoringCase(QStringView a, QStringView b)
{
    return compareIgnoringCase(a, b) < 0;
}
// compareIgnoringCase(a, b) == 0, quicker still when the two are identical.
bool equalIgnoringCase(QStringView a, QStringView b);
// QStringView::startsWith(prefix, Qt::CaseInsensitive) for an ASCII prefix, quickly.
bool startsWithIgnoringCase(QStringView text, QStringView asciiPrefix);

// The text with every code point replaced by its simple case folding, as the case-insensitive
// comparison sees it (a surrogate pair folded as the code point it makes). Folding keeps the
// length, so positions carry over; `out` holds text.size() units.
void foldCase(QStringView text, char16_t* out);
QString foldedCase(QStringView text);

// Hash of a text as the case-insensitive comparison sees it: code points case-folded, so texts
// that compare equal ignoring case hash alike.
quint64 foldedHash(QStringView text);

// A line as the look-ups see it: the entry prefix it begins with (ignoring case) and the rest, so
// that an entry and its counterpart share the work of hashing the rest.
enum class EntryPrefix : unsigned char { None, Enabled, Disabled };
// The entry prefix a line begins with, ignoring case, and its length.
EntryPrefix entryPrefixOf(QStringView line);
qsizetype prefixLength(EntryPrefix prefix);

struct LineKey
{
    EntryPrefix prefix = EntryPrefix::None;
    QStringView rest;
    quint64 restHash = 0;

    static LineKey of(QStringView line);
    // The same entry in the other on/off state; a line that is no entry has none.
    LineKey counterpart() const;
    // The prefix (in the program's own letters) and rest of the line it stands for.
    QStringView prefixText() const;
};

// Every distinct line (ignoring case) of a list, with the index of its first occurrence, which
// serves as the line's id, and how many times it occurs. Look-ups take constant time.
class LineIndex final
{
public:
    // The lines must outlive the index.
    explicit LineIndex(const QList<QStringView>& lines);

    struct Entry
    {
        qsizetype first = -1; // -1: not in the list
        qsizetype count = 0;
        friend bool operator==(Entry, Entry) = default;
    };
    Entry find(const LineKey& key) const;
    Entry find(QStringView line) const { return find(LineKey::of(line)); }
    // Starts bringing the key's slot into the cache for a look-up soon after (a hint: compilers
    // without the built-in skip it).
    void prefetch([[maybe_unused]] const LineKey& key) const
    {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&m_slots[key.restHash & m_mask]);
#endif
    }
    // The line and its counterpart, in one look-up (an entry and its counterpart share a slot).
    std::pair<Entry, Entry> findWithCounterpart(const LineKey& key) const;
    // The id (first index) of the line at `index`.
    qsizetype idOf(qsizetype index) const
    {
        return m_ids[size_t(index)];
    }
    // How many lines have the id `id`.
    qsizetype countOf(qsizetype id) const
    {
        return m_counts[size_t(id)];
    }

private:
    // Lines with case-insensitively equal rests share a slot, one first index per prefix.
    struct Slot
    {
        const char16_t* rest = nullptr;
        qint32 restSize = -1; // -1: a free slot (an empty rest may have no data pointer)
        bool isFree() const { return restSize < 0; }
        quint32 check = 0; // the high bits of the rest's hash, to skip most comparisons
        std::array<qint32, 3> first{-1, -1, -1};
        bool holds(const LineKey& key, quint32 keyCheck) const;
    };
    const Slot* slotFor(const LineKey& key) const;
    Entry entryOf(const Slot* slot, EntryPrefix prefix) const;

    std::vector<Slot> m_slots;
    std::vector<qsizetype> m_ids;
    std::vector<qsizetype> m_counts;
    size_t m_mask = 0;
};

} // namespace kv
