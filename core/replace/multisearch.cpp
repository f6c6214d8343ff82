/*
 * Searches a text for many needles in one sweep per distinct needle length. The constructor groups
 * the needles by length and stores their hashes; find slides a window over the text and asks a bit
 * filter first, then the hash table, then the characters themselves. Characters are compared
 * exactly, so a caller that wants to ignore case must fold both sides beforehand.
 */
#include "multisearch.h"

namespace kv {
namespace {

// The rolling hash: a polynomial in the characters, modulo 2^64.
constexpr quint64 Base = 0x100000001B3ULL;

quint64 hashOf(QStringView text)
{
    quint64 h = 0;
    for (const QChar c : text)
        h = h * Base + c.unicode();
    return h;
}

} // namespace

MultiSearch::MultiSearch(const QStringList& needles) : m_needles(needles)
{
    for (int i = 0; i < needles.size(); ++i) {
        const QString& needle = needles.at(i);
        // An empty needle is never reported, but it keeps its index, so the numbers passed to
        // `found` match the caller's list.
        if (needle.isEmpty())
            continue;
        auto length = std::find_if(m_lengths.begin(), m_lengths.end(),
                                   [&](const Length& l) { return l.length == needle.size(); });
        if (length == m_lengths.end()) {
            Length added;
            added.length = needle.size();
            // Length 1 leaves the power at 1; length 3 gives Base squared, the weight of the
            // window's first character.
            for (qsizetype k = 1; k < added.length; ++k)
                added.topPower *= Base;
            added.filter.assign(FilterBits / 64, 0);
            m_lengths.push_back(std::move(added));
            length = m_lengths.end() - 1;
        }
        const quint64 h = hashOf(needle);
        // As 64 divides FilterBits, h % 64 is the bit within the chosen word: h = 70000 gives
        // 4464, so word 69 and bit 48.
        length->filter[(h % FilterBits) / 64] |= quint64(1) << (h % 64);
        // Equal needles are stored separately, and each index is reported.
        length->needles.emplace(h, i);
        m_longest = std::max(m_longest, needle.size());
    }
}

void MultiSearch::find(QStringView text, qsizetype from, qsizetype to,
                       const std::function<void(int, qsizetype)>& found) const
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    const char16_t* chars = text.utf16();
    for (const Length& l : m_lengths) {
        // `last` is one past the final start: 10 characters and length 3 give 8. `to` limits
        // starts only, so a match may reach beyond it. A text shorter than the needle is skipped.
        const qsizetype last = std::min(to, text.size() - l.length + 1);
        if (from >= last)
            continue;
        quint64 h = hashOf(text.sliced(from, l.length));
        for (qsizetype p = from;; ++p) {
            if (l.filter[(h % FilterBits) / 64] & (quint64(1) << (h % 64))) {
                const auto [first, end] = l.needles.equal_range(h);
                for (auto it = first; it != end; ++it) {
                    if (text.sliced(p, l.length) == QStringView(m_needles.at(it->second)))
                        found(it->second, p);
                }
            }
            // Leaving before the roll matters, since at the text's last start chars[p + l.length]
            // would lie past the end.
            if (p + 1 >= last)
                break;
            // From "ab" to "bc": 97 * Base + 98 loses 97 * Base, is multiplied by Base and gains
            // 99, which is the hash of "bc". Unsigned wrap-around keeps this exact.
            h = (h - chars[p] * l.topPower) * Base + chars[p + l.length];
        }
    }
}

} // namespace kv
