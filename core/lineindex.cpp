/*
 * Numbers the lines of a list so that lines differing only in case share one id, using an
 * open-addressed hash table built once in the constructor. Both find() overloads go through
 * lookup(), which walks the table from the slot the hash names. The split overload works because
 * hashing two parts in turn gives the same value as hashing them joined.
 */
#include "lineindex.h"

#include <QChar>

namespace kv {
namespace {

// FNV-1a over folded code points; a surrogate pair is folded as the code point it makes, as the
// case-insensitive comparison does.
void hashInto(size_t& hash, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t code = text[i].unicode();
        // An unpaired surrogate fails this test and is hashed as it stands, so malformed text
        // still gets a hash.
        if (QChar::isHighSurrogate(code) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        hash ^= QChar::toCaseFolded(code);
        hash *= 1099511628211ULL;
    }
}

} // namespace

size_t foldedHash(QStringView first, QStringView second)
{
    size_t hash = 1469598103934665603ULL;
    hashInto(hash, first);
    hashInto(hash, second);
    return hash;
}

bool equalsIgnoringCase(QStringView whole, const SplitText& parts)
{
    if (whole.size() != parts.size())
        return false;
    // The cut counts UTF-16 units; with an ASCII prefix it cannot fall inside a surrogate pair of
    // a matching text.
    const qsizetype cut = parts.prefix.size();
    return whole.left(cut).compare(parts.prefix, Qt::CaseInsensitive) == 0
           && whole.mid(cut).compare(parts.rest, Qt::CaseInsensitive) == 0;
}

// Keeps a reference to `lines`, not a copy: the list and the text its views point to must outlive
// the index and stay unchanged.
LineIndex::LineIndex(const QList<QStringView>& lines) : m_lines(lines)
{
    // A power of two at least twice the line count: 8 lines get 16 slots, 9 get 32. The mask then
    // replaces a modulo, and there is always an empty slot to end a probe.
    size_t capacity = 16;
    while (capacity < size_t(lines.size()) * 2)
        capacity <<= 1;
    m_slots.resize(capacity);
    m_mask = capacity - 1;
    m_ids.resize(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const size_t hash = foldedHash(line);
        size_t at = hash & m_mask;
        while (true) {
            Slot& slot = m_slots[at];
            if (slot.first < 0) {
                slot = {hash, i, 1};
                m_ids[size_t(i)] = i;
                break;
            }
            // The hash is compared first to spare most text comparisons; equal hashes alone prove
            // nothing. For "A", "b", "a" the ids become 0, 1, 0 and the count for "A" is 2.
            if (slot.hash == hash && lines.at(slot.first).compare(line, Qt::CaseInsensitive) == 0) {
                ++slot.count;
                m_ids[size_t(i)] = slot.first;
                break;
            }
            at = (at + 1) & m_mask;
        }
    }
}

template <typename Equal>
const LineIndex::Slot* LineIndex::lookup(size_t hash, Equal&& equal) const
{
    // Has no bound of its own: it ends at a match or at an empty slot, and must step exactly as
    // the constructor does.
    for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (slot.first < 0)
            return nullptr;
        if (slot.hash == hash && equal(m_lines.at(slot.first)))
            return &slot;
    }
}

LineIndex::Entry LineIndex::find(QStringView line) const
{
    const Slot* slot = lookup(foldedHash(line), [&](QStringView candidate) {
        return candidate.compare(line, Qt::CaseInsensitive) == 0;
    });
    return slot ? Entry{slot->first, slot->count} : Entry{};
}

LineIndex::Entry LineIndex::find(const SplitText& text) const
{
    const Slot* slot = lookup(foldedHash(text.prefix, text.rest),
                              [&](QStringView candidate) { return equalsIgnoringCase(candidate, text); });
    return slot ? Entry{slot->first, slot->count} : Entry{};
}

} // namespace kv
