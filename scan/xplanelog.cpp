/*
 * Reads a scenery log in one pass and collects the packs it lists and the resources it reports
 * missing. Each line is tried in turn as an entry of the package list, as the heading that starts
 * such a list, and as a missing resource. The flag inList carries the list's state from line to
 * line. The helpers look at a single line and say whether it fits, so the main loop knows when to
 * try the next form.
 */
#include "xplanelog.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// The text between the quotes that follow `marker` in `line`, if any.
std::optional<QString> quotedAfter(const QString& line, const QString& marker)
{
    // The marker includes the opening quote, so "resource 'a.obj'" gives a.obj. Without a closing
    // quote, as on a line cut short, the result is nullopt rather than part of a path.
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
    // The final slash tells a pack from other lines, so the suffix has to go first: "Custom
    // Scenery/A/ (disabled)" becomes "Custom Scenery/A/" with enabled false.
    if (!line.endsWith(u'/') || line.isEmpty())
        return std::nullopt;
    package.path = line;
    return package;
}

// Whether a line has the form of X-Plane's log: its first line, or a time and a category
// ("0:00:01.000 I/SCN: …").
bool isXPlaneLine(QStringView line)
{
    if (line.startsWith(u"Log.txt for X-Plane"))
        return true;
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < line.size() && line.at(i).isDigit())
            ++i;
        return i > start;
    };
    const auto is = [&](QChar c) { return i < line.size() && line.at(i++) == c; };
    // Each step moves i forward and && stops at the first mismatch; the bound on i + 1 covers both
    // reads of the category.
    return digits() && is(u':') && digits() && is(u':') && digits() && is(u'.') && digits()
           && is(u' ') && i + 1 < line.size() && line.at(i).isLetter() && line.at(i + 1) == u'/';
}

} // namespace

XPlaneLog readXPlaneLog(const QString& path, qint64 maxBytes, qint64 maxLine)
{
    XPlaneLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log.notes << FillPlaceholders(Localisation::Scan_JournalIllisible(), {path});
        return log;
    }
    log.opened = true;
    const QString failed = u"Failed to find resource '"_s;
    const QString fromPackage = u"referenced from scenery package '"_s;
    const QString fromFile = u"referenced from file '"_s;
    const QString listStart = u"I found the following scenery packages"_s;
    QSet<std::pair<QString, QString>> seen;
    bool inList = false;
    qint64 read = 0;
    while (!file.atEnd()) {
        if (read >= maxBytes) {
            log.notes << FillPlaceholders(Localisation::Scan_JournalCoupe(),
                                          {QString::number(maxBytes / (1024 * 1024))});
            break;
        }
        QByteArray bytes = file.readLine(maxLine);
        read += bytes.size();
        // The rest of a line longer than the bound is skipped.
        while (!bytes.endsWith('\n') && !file.atEnd()) {
            const QByteArray rest = file.readLine(maxLine);
            read += rest.size();
            // An empty read ends the loop too, since a failing read would otherwise repeat
            // forever.
            if (rest.endsWith('\n') || rest.isEmpty())
                break;
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        log.isLog = log.isLog || isXPlaneLine(line);
        if (inList) {
            if (const std::optional<XPlaneLog::Package> package = packageLine(line)) {
                log.packages << *package;
                continue;
            }
            // The line that ends the list is not dropped: it may itself start another list or
            // report a missing resource.
            inList = false;
        }
        if (line.contains(listStart)) {
            inList = true;
            log.packages.clear(); // the last start of X-Plane counts
            continue;
        }
        const std::optional<QString> resource = quotedAfter(line, failed);
        if (!resource)
            continue;
        std::optional<QString> package = quotedAfter(line, fromPackage);
        if (!package)
            package = quotedAfter(line, fromFile);
        // Two packs lacking the same resource give two entries, the same pack twice gives one;
        // with no source named, the second half is empty.
        const std::pair<QString, QString> key{*resource, package.value_or(QString())};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        log.missing.append({key.first, key.second});
    }
    return log;
}

} // namespace kv::scan
