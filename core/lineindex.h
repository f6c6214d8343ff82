#pragma once

#include <QList>
#include <QStringView>

#include <vector>

namespace kv {

// Hash of a text as the case-insensitive comparison sees it: code points case-folded, so texts
// that compare equal ignoring case hash alike. `parts` are hashed as one text.
size_t foldedHash(QStringView first, QStringView second = {});

// A text given in two parts (a prefix and the rest), so that a counterpart can be looked up without
// being built.
struct SplitText
{
    QStringView prefix;
    QStringView rest;
    qsizetype size() const { return prefix.size() + rest.size(); }
};

// Whether `whole` equals the two parts put together, ignoring case. The prefix must be ASCII.
bool equalsIgnoringCase(QStringView whole, const SplitText& parts);

// Every distinct line (ignoring case) of a list, with the index of its first occurrence, which
// serves as the line's id, and how many times it occurs. Look-ups take constant time.
class LineIndex final
{
public:
    explicit LineIndex(const QList<QStringView>& lines);

    struct Entry
    {
        qsizetype first = -1; // -1: not in the list
        qsizetype count = 0;
    };
    Entry find(QStringView line) const;
    Entry find(const SplitText& text) const;
    // The id (first index) of the line at `index`.
    qsizetype idOf(qsizetype index) const { return m_ids[size_t(index)]; }

private:
    struct Slot
    {
        size_t hash = 0;
        qsizetype first = -1;
        qsizetype count = 0;
    };
    template <typename Equal>
    const Slot* lookup(size_t hash, Equal&& equal) const;

    const QList<QStringView>& m_lines;
    std::vector<Slot> m_slots;
    std::vector<qsizetype> m_ids;
    size_t m_mask = 0;
};

} // namespace kv
