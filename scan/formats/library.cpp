#include "library.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The next blank-separated word of `line` from `at`, which moves past it.
QByteArrayView word(QByteArrayView line, qsizetype& at)
{
    while (at < line.size() && isBlank(line.at(at)))
        ++at;
    const qsizetype start = at;
    while (at < line.size() && !isBlank(line.at(at)))
        ++at;
    return line.sliced(start, at - start);
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (isBlank(text.at(from)) || text.at(from) == '\r'))
        ++from;
    while (to > from && (isBlank(text.at(to - 1)) || text.at(to - 1) == '\r'))
        --to;
    return text.sliced(from, to - from);
}

// How many words come before the virtual path of each export kind.
struct ExportKind
{
    QByteArrayView keyword;
    int leadingWords; // seasons, or a ratio
    bool backup;
};
constexpr ExportKind ExportKinds[] = {
    {"EXPORT", 0, false},
    {"EXPORT_EXTEND", 0, false},
    {"EXPORT_EXCLUDE", 0, false},
    {"EXPORT_BACKUP", 0, true},
    {"EXPORT_SEASON", 1, false},
    {"EXPORT_EXTEND_SEASON", 1, false},
    {"EXPORT_EXCLUDE_SEASON", 1, false},
    {"EXPORT_RATIO", 1, false},
};

} // namespace

bool PathSet::add(QByteArrayView path)
{
    if (m_slots.empty())
        m_slots.assign(64, 0);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = qHash(path) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            m_bytes += path;
            m_ends.push_back(quint32(m_bytes.size()));
            m_slots[slot] = quint32(m_ends.size());
            // At most half full, so that a probe stays short.
            if (size_t(m_ends.size()) * 2 > m_slots.size())
                grow();
            return true;
        }
        if (at(m_slots[slot] - 1) == path)
            return false;
    }
}

void PathSet::grow()
{
    std::vector<quint32> slots(m_slots.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (qsizetype i = 0; i < size(); ++i) {
        size_t slot = qHash(at(i)) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = quint32(i + 1);
    }
    m_slots = std::move(slots);
}

void PathSet::finish()
{
    m_slots = {};
    m_bytes.squeeze();
    m_ends.squeeze();
}

std::optional<PathSet> PathSet::fromParts(QByteArray bytes, QList<quint32> ends)
{
    quint32 previous = 0;
    for (const quint32 end : ends) {
        if (end < previous)
            return std::nullopt;
        previous = end;
    }
    if (qsizetype(previous) != bytes.size())
        return std::nullopt;
    PathSet set;
    set.m_bytes = std::move(bytes);
    set.m_ends = std::move(ends);
    return set;
}

namespace {

// The lines of a library.txt, given one at a time, as they export.
class LibraryParser
{
public:
    // False once the header is found wanting: nothing after it counts.
    bool line(QByteArrayView raw)
    {
        const QByteArrayView line = trimmed(raw);
        if (line.isEmpty())
            return true;
        if (m_headerLine < 3)
            return headerLine(line);
        qsizetype at = 0;
        const QByteArrayView keyword = word(line, at);
        const auto kind = std::find_if(std::begin(ExportKinds), std::end(ExportKinds),
                                       [&](const ExportKind& k) { return k.keyword == keyword; });
        if (kind == std::end(ExportKinds))
            return true;
        for (int i = 0; i < kind->leadingWords; ++i)
            word(line, at);
        const QByteArrayView virtualPath = word(line, at);
        const QByteArrayView realPath = trimmed(line.sliced(at));
        if (!virtualPath.isEmpty() && !realPath.isEmpty())
            (kind->backup ? m_result.backups : m_result.paths).add(virtualPath);
        return true;
    }
    LibraryExports finish()
    {
        if (!m_result.header && m_result.notes.isEmpty())
            m_result.notes << Localisation::Scan_LibSansEntete();
        m_result.paths.finish();
        m_result.backups.finish();
        return std::move(m_result);
    }

private:
    // "A" or "I", a version, "LIBRARY", as the first three lines that hold anything.
    bool headerLine(QByteArrayView line)
    {
        const bool good =
            (m_headerLine == 0 && (line == "A" || line == "I"))
            || (m_headerLine == 1 && !line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
            || (m_headerLine == 2
                && line.first(std::min<qsizetype>(7, line.size())).toByteArray().toUpper()
                       == "LIBRARY");
        if (!good) {
            m_result.notes << Localisation::Scan_LibSansEntete();
            return false;
        }
        m_result.header = ++m_headerLine == 3;
        return true;
    }

    LibraryExports m_result;
    int m_headerLine = 0; // header lines met so far
};

// Calls `line` with each line of `bytes` (ended by LF, CR or CR LF), the last one too when
// `whole`; returns where the lines given end (what is left is the start of a line to come).
template <class Line> qsizetype forEachLine(QByteArrayView bytes, bool whole, Line line)
{
    qsizetype start = 0;
    for (qsizetype end = 0; end < bytes.size(); ++end) {
        if (bytes.at(end) != '\n' && bytes.at(end) != '\r')
            continue;
        if (!line(bytes.sliced(start, end - start)))
            return -1;
        start = end + 1;
    }
    if (whole && start < bytes.size()) {
        if (!line(bytes.sliced(start)))
            return -1;
        start = bytes.size();
    }
    return start;
}

} // namespace

LibraryExports parseLibraryTxt(QByteArrayView bytes)
{
    LibraryParser parser;
    forEachLine(bytes, true, [&](QByteArrayView line) { return parser.line(line); });
    return parser.finish();
}

LibraryExports readLibraryTxt(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LibraryExports none;
        none.notes << Localisation::Scan_FichierIllisible();
        return none;
    }
    LibraryParser parser;
    // A line longer than this is no export X-Plane reads: skipped, never held.
    constexpr qsizetype MaxLine = 64 * 1024;
    constexpr qint64 Block = 1 << 20;
    QByteArray pending; // the start of a line a block cut
    bool skipping = false;
    bool stopped = false;
    qint64 read = 0;
    while (read < maxBytes && !stopped) {
        QByteArray block = file.read(std::min(Block, maxBytes - read));
        if (block.isEmpty())
            break;
        read += block.size();
        QByteArrayView rest(block);
        if (skipping) {
            const auto end = std::find_if(rest.begin(), rest.end(),
                                          [](char c) { return c == '\n' || c == '\r'; });
            if (end == rest.end())
                continue;
            skipping = false;
            rest = rest.sliced(end - rest.begin() + 1);
        }
        pending += rest;
        const qsizetype used =
            forEachLine(pending, false, [&](QByteArrayView line) { return parser.line(line); });
        stopped = used < 0;
        pending.remove(0, std::max<qsizetype>(used, 0));
        if (pending.size() > MaxLine) {
            pending.clear();
            skipping = true;
        }
    }
    const bool cut = !stopped && read >= maxBytes && !file.atEnd();
    // Only whole lines count: a file cut at the bound loses its last, partial one.
    if (!cut && !stopped && !skipping)
        forEachLine(pending, true, [&](QByteArrayView line) { return parser.line(line); });
    LibraryExports exports = parser.finish();
    if (cut)
        exports.notes << FillPlaceholders(Localisation::Scan_LibCoupee(),
                                          {QString::number(maxBytes / (1024 * 1024))});
    return exports;
}

} // namespace kv::scan
