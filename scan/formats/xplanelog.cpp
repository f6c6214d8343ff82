#include "xplanelog.h"

#include "core/files/filestamp.h"
#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QFile>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// The text between the quotes that follow `marker` in `line`, if any.
std::optional<QString> quotedAfter(const QString& line, const QString& marker)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + marker.size();
    const qsizetype to = line.indexOf(u'\'', from);
    if (to < 0)
        return std::nullopt;
    return line.mid(from, to - from);
}

// A line of the package list, without its time stamp and "I/SCN: " tag, or nullopt for a line
// that ends the list.
std::optional<XPlaneLog::Package> packageLine(QString line)
{
    const qsizetype tag = line.indexOf(u"I/SCN: "_s);
    if (tag >= 0)
        line = line.mid(tag + 7);
    line = line.trimmed();
    XPlaneLog::Package package;
    if (line.endsWith(u"(disabled)"_s)) {
        package.enabled = false;
        line = line.chopped(10).trimmed();
    }
    if (!line.endsWith(u'/') || line.isEmpty())
        return std::nullopt;
    package.path = line;
    return package;
}

// Whether a line has the form of X-Plane's log: its first line, or a time and a category
// ("0:00:01.000 I/SCN: …").
bool isXPlaneLine(QByteArrayView line)
{
    if (line.startsWith("Log.txt for X-Plane"))
        return true;
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < line.size() && line.at(i) >= '0' && line.at(i) <= '9')
            ++i;
        return i > start;
    };
    const auto is = [&](char c) { return i < line.size() && line.at(i++) == c; };
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return digits() && is(':') && digits() && is(':') && digits() && is('.') && digits() && is(' ')
           && i + 1 < line.size() && letter(line.at(i)) && line.at(i + 1) == '/';
}

// Whether a line may be one of the package list, as packageLine would say, from its bytes.
bool mayBePackageLine(QByteArrayView line)
{
    line = line.trimmed();
    if (line.endsWith("(disabled)"))
        line = line.chopped(10).trimmed();
    return line.endsWith('/');
}

// The log's lines, fed block by block: a line is cut at LF, CR LF or CR, one longer than the
// bound is skipped whole, and only the lines that name scenery are made into text.
class LogParser
{
public:
    explicit LogParser(const XPlaneLogLimits& limits) : m_limits(limits) { m_log.opened = true; }

    void feed(QByteArrayView block)
    {
        qsizetype start = 0;
        if (m_afterCR && !block.isEmpty() && block.front() == '\n')
            start = 1; // the LF of a CR LF cut between two blocks
        m_afterCR = false;
        while (start < block.size()) {
            qsizetype end = start;
            while (end < block.size() && block.at(end) != '\n' && block.at(end) != '\r')
                ++end;
            append(block.sliced(start, end - start));
            if (end == block.size())
                return; // the line goes on in the next block
            endLine();
            if (block.at(end) == '\r') {
                if (end + 1 == block.size())
                    m_afterCR = true;
                else if (block.at(end + 1) == '\n')
                    ++end;
            }
            start = end + 1;
        }
    }

    XPlaneLog finish(bool cut)
    {
        endLine();
        if (cut)
            m_log.notes << FillPlaceholders(Localisation::Scan_JournalCoupe(),
                                            {QString::number(m_limits.maxBytes / (1024 * 1024))});
        if (m_longLines > 0)
            m_log.notes << FillPlaceholders(
                Localisation::Scan_JournalLignesLongues(),
                {QString::number(m_longLines), QString::number(m_limits.maxLine)});
        if (m_moreMissing > 0)
            m_log.notes << FillPlaceholders(Localisation::Scan_JournalAutresManquants(),
                                            {QString::number(m_moreMissing)});
        if (m_morePackages > 0)
            m_log.notes << FillPlaceholders(Localisation::Scan_JournalAutresPacks(),
                                            {QString::number(m_morePackages)});
        return std::move(m_log);
    }

private:
    void append(QByteArrayView part)
    {
        if (m_skipping)
            return;
        if (m_line.size() + part.size() > m_limits.maxLine) {
            m_skipping = true;
            m_line.clear();
            return;
        }
        m_line.append(part);
    }

    void endLine()
    {
        if (m_skipping) {
            ++m_longLines;
            m_skipping = false;
        } else {
            handle(m_line);
        }
        m_line.clear();
    }

    void handle(QByteArrayView bytes)
    {
        m_log.isLog = m_log.isLog || isXPlaneLine(bytes);
        if (m_inList) {
            if (m_log.packages.size() >= m_limits.maxPackages) {
                // Past the bound, only counted: no text is made of them.
                if (mayBePackageLine(bytes)) {
                    ++m_morePackages;
                    return;
                }
            } else if (const std::optional<XPlaneLog::Package> package =
                           packageLine(QString::fromUtf8(bytes))) {
                m_log.packages << *package;
                return;
            }
            m_inList = false;
        }
        if (bytes.contains("I found the following scenery packages")) {
            m_inList = true;
            m_log.packages.clear(); // the last start of X-Plane counts
            m_morePackages = 0;
            return;
        }
        if (!bytes.contains("Failed to find resource '"))
            return;
        const QString line = QString::fromUtf8(bytes).trimmed();
        const std::optional<QString> resource = quotedAfter(line, u"Failed to find resource '"_s);
        if (!resource)
            return;
        std::optional<QString> package = quotedAfter(line, u"referenced from scenery package '"_s);
        if (!package)
            package = quotedAfter(line, u"referenced from file '"_s);
        std::pair<QString, QString> key{*resource, package.value_or(QString())};
        if (m_seen.contains(key))
            return;
        if (m_log.missing.size() >= m_limits.maxMissing) {
            ++m_moreMissing;
            return;
        }
        m_log.missing.append({key.first, key.second});
        m_seen.insert(std::move(key));
    }

    const XPlaneLogLimits& m_limits;
    XPlaneLog m_log;
    QByteArray m_line;
    bool m_skipping = false; // in a line longer than the bound
    bool m_afterCR = false;
    bool m_inList = false;
    QSet<std::pair<QString, QString>> m_seen;
    qsizetype m_longLines = 0;
    qsizetype m_moreMissing = 0;
    qsizetype m_morePackages = 0;
};

} // namespace

XPlaneLog readXPlaneLog(const QString& path, const XPlaneLogLimits& limits)
{
    QFile file;
    if (!openRegularFile(file, path)) {
        XPlaneLog log;
        log.notes << FillPlaceholders(Localisation::Scan_JournalIllisible(), {path});
        return log;
    }
    LogParser parser(limits);
    constexpr qint64 BlockSize = 1024 * 1024;
    QByteArray block(BlockSize, Qt::Uninitialized);
    qint64 read = 0;
    bool cut = false;
    for (;;) {
        const qint64 wanted = std::min(BlockSize, limits.maxBytes - read);
        if (wanted <= 0) {
            char probe = 0;
            cut = file.read(&probe, 1) > 0;
            break;
        }
        const qint64 got = file.read(block.data(), wanted);
        if (got <= 0)
            break;
        read += got;
        parser.feed(QByteArrayView(block.constData(), got));
    }
    return parser.finish(cut);
}

XPlaneLog parseXPlaneLog(QByteArrayView bytes, const XPlaneLogLimits& limits)
{
    LogParser parser(limits);
    const bool cut = bytes.size() > limits.maxBytes;
    parser.feed(cut ? bytes.first(limits.maxBytes) : bytes);
    return parser.finish(cut);
}

} // namespace kv::scan
