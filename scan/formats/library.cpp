#include "library.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QFile>
#include <QSet>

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

LibraryExports parseLibraryTxt(QByteArrayView bytes)
{
    LibraryExports result;
    // Views into `bytes`: a path met again costs no copy.
    QSet<QByteArrayView> seen;
    QSet<QByteArrayView> seenBackup;
    int headerLine = 0; // header lines met so far
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        const QByteArrayView line = trimmed(bytes.sliced(start, end - start));
        start = end + 1;
        if (line.isEmpty())
            continue;
        if (headerLine < 3) {
            // "A" or "I", a version, "LIBRARY", as the first three lines that hold anything.
            const bool good =
                (headerLine == 0 && (line == "A" || line == "I"))
                || (headerLine == 1 && !line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
                || (headerLine == 2
                    && line.first(std::min<qsizetype>(7, line.size())).toByteArray().toUpper()
                           == "LIBRARY");
            if (!good) {
                result.notes << Localisation::Scan_LibSansEntete();
                return result;
            }
            result.header = ++headerLine == 3;
            continue;
        }
        qsizetype at = 0;
        const QByteArrayView keyword = word(line, at);
        const auto kind = std::find_if(std::begin(ExportKinds), std::end(ExportKinds),
                                       [&](const ExportKind& k) { return k.keyword == keyword; });
        if (kind == std::end(ExportKinds))
            continue;
        for (int i = 0; i < kind->leadingWords; ++i)
            word(line, at);
        const QByteArrayView virtualPath = word(line, at);
        const QByteArrayView realPath = trimmed(line.sliced(at));
        if (virtualPath.isEmpty() || realPath.isEmpty())
            continue;
        QSet<QByteArrayView>& set = kind->backup ? seenBackup : seen;
        const qsizetype known = set.size();
        set.insert(virtualPath);
        if (set.size() == known)
            continue;
        (kind->backup ? result.backups : result.paths) << virtualPath.toByteArray();
    }
    if (!result.header && result.notes.isEmpty())
        result.notes << Localisation::Scan_LibSansEntete();
    return result;
}

LibraryExports readLibraryTxt(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LibraryExports none;
        none.notes << Localisation::Scan_FichierIllisible();
        return none;
    }
    // No more room than the file holds: a read of `maxBytes` would first reserve all of it.
    QByteArray bytes = file.read(std::min(maxBytes, file.size()));
    const bool cut = file.size() > maxBytes;
    if (cut) {
        // Only whole lines count.
        const qsizetype lastLine = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(std::max<qsizetype>(0, lastLine));
    }
    LibraryExports exports = parseLibraryTxt(bytes);
    if (cut)
        exports.notes << FillPlaceholders(Localisation::Scan_LibCoupee(),
                                          {QString::number(maxBytes / (1024 * 1024))});
    return exports;
}

} // namespace kv::scan
