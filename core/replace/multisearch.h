#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

namespace kv {

// Finds many needles at once: every place where any of them occurs in a text, overlapping places
// included, with one rolling hash per needle length. Exact: a hash hit is compared in full.
class MultiSearch final
{
public:
    explicit MultiSearch(const QStringList& needles);

    // Calls found(needle index, position) for every occurrence of a needle that starts in
    // [from, to) of `text`, position by position for each needle length in turn.
    void find(QStringView text, qsizetype from, qsizetype to,
              const std::function<void(int, qsizetype)>& found) const;

    qsizetype longest() const { return m_longest; }

private:
    struct Length
    {
        qsizetype length = 0;
        quint64 topPower = 1; // the hash's base to the power length - 1, to roll a character out
        std::vector<quint64> filter;
        std::unordered_multimap<quint64, int> needles;
    };

    static constexpr int FilterBits = 1 << 16;

    QStringList m_needles;
    std::vector<Length> m_lengths;
    qsizetype m_longest = 0;
};

} // namespace kv
