/*
 * Reads a pack's folder on disk and gathers what it holds: whether it is a library, its airports,
 * and the tiles and terrain of its base DSFs. `scanPack` first settles whether the folder can be
 * read at all, then goes down from the root to "Earth nav data" and to the DSFs in its subfolders.
 * Troubles below the root become notes and the scan goes on, so one bad file does not hide the
 * rest. DSF headers come from the cache when it has them, and are read and stored otherwise.
 */
#include "pack.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/dsf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// The entry of `dir` named `name` in any letter case.
std::optional<QFileInfo> childNamed(const QFileInfoList& entries, const QString& name)
{
    // The entry keeps its spelling on disk, so its path opens on a case-sensitive file system too.
    // If two entries differ only by case, the first in the list wins.
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

QFileInfoList entriesOf(const QString& folder, bool& listed)
{
    QDir dir(folder);
    // An unreadable folder and an empty one can both give an empty list, so readability is
    // reported apart.
    listed = dir.isReadable();
    // Hidden and System bring in entries Qt would leave out, such as sockets and broken links, so
    // that one named like a DSF gets a note instead of vanishing.
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

// library.txt begins with "A" or "I", a version, then "LIBRARY".
bool isLibraryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Keeps the first three lines that are not blank, within the first 4096 bytes. Trimming also
    // removes the "\r" of Windows line ends, so "I\r\n800\r\nLIBRARY\r\n" gives "I", "800" and
    // "LIBRARY", which passes.
    QList<QByteArray> lines;
    for (const QByteArray& line : file.read(4096).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
        if (lines.size() == 3)
            break;
    }
    return lines.size() == 3 && (lines.at(0) == "A" || lines.at(0) == "I") && !lines.at(1).isEmpty()
           && std::isdigit(quint8(lines.at(1).at(0)))
           && lines.at(2).toUpper().startsWith("LIBRARY");
}

} // namespace

std::optional<Tile> tileOfDsfName(const QString& fileName)
{
    // "+48+002.dsf": a signed latitude of two digits, a signed longitude of three.
    if (fileName.size() != 11 || !fileName.endsWith(u".dsf"_s, Qt::CaseInsensitive))
        return std::nullopt;
    // Reads a sign at `at` and the digits after it; the length checked above keeps each index in
    // range. For "-08+131.dsf", the call at 0 gives -8 and the call at 3 gives 131.
    const auto number = [&](qsizetype at, qsizetype digits) -> std::optional<int> {
        const QChar sign = fileName.at(at);
        if (sign != u'+' && sign != u'-')
            return std::nullopt;
        int value = 0;
        for (qsizetype i = at + 1; i <= at + digits; ++i) {
            // Compared as plain code units because `QChar::isDigit` would also accept the digits
            // of other scripts.
            const char16_t c = fileName.at(i).unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        return sign == u'-' ? -value : value;
    };
    const std::optional<int> latitude = number(0, 2);
    const std::optional<int> longitude = number(3, 3);
    if (!latitude || !longitude)
        return std::nullopt;
    return Tile{*latitude, *longitude};
}

PackFacts scanPack(const QString& folder, const std::function<bool()>& cancelled, DsfCache* cache)
{
    PackFacts facts;
    const QFileInfo info(folder);
    if (!info.exists()) {
        // `exists` follows links, so a link whose target is gone lands here and is told apart from
        // a folder that is not there.
        facts.place = info.isSymLink() ? PackFacts::Place::Unreadable : PackFacts::Place::Missing;
        return facts;
    }
    if (!info.isDir()) {
        facts.place = PackFacts::Place::NotAFolder;
        return facts;
    }
    bool listed = false;
    const QFileInfoList entries = entriesOf(folder, listed);
    if (!listed) {
        facts.place = PackFacts::Place::Unreadable;
        return facts;
    }
    facts.place = PackFacts::Place::Folder;
    const auto note = [&](const QString& file, const QString& what) {
        facts.notes << FillPlaceholders(Localisation::Scan_NoteFichier(),
                                        {QDir(folder).relativeFilePath(file), what});
    };

    if (const auto library = childNamed(entries, u"library.txt"_s); library && library->isFile()) {
        facts.library = isLibraryFile(library->filePath());
        if (!facts.library)
            note(library->filePath(), Localisation::Scan_LibSansEntete());
    }
    const auto nav = childNamed(entries, u"Earth nav data"_s);
    // Everything still to be gathered lies under this folder, so a pack without it is complete
    // here.
    if (!nav || !nav->isDir())
        return facts;
    bool navListed = false;
    const QFileInfoList navEntries = entriesOf(nav->filePath(), navListed);
    if (!navListed)
        note(nav->filePath(), Localisation::Scan_DossierIllisible());
    if (const auto apt = childNamed(navEntries, u"apt.dat"_s)) {
        if (apt->isFile()) {
            facts.hasAptDat = true;
            AptDatRead read = scanAptDat(apt->filePath());
            facts.airports = std::move(read.airports);
            if (!read.note.isEmpty())
                note(apt->filePath(), read.note);
        } else {
            note(apt->filePath(), Localisation::Scan_PasUnFichier());
        }
    }
    for (const QFileInfo& bucket : navEntries) {
        if (!bucket.isDir())
            continue;
        bool bucketListed = false;
        const QFileInfoList files = entriesOf(bucket.filePath(), bucketListed);
        if (!bucketListed)
            note(bucket.filePath(), Localisation::Scan_DossierIllisible());
        for (const QFileInfo& file : files) {
            if (!file.fileName().endsWith(u".dsf"_s, Qt::CaseInsensitive))
                continue;
            // Asked before each DSF, the costly part. The facts gathered so far are returned with
            // their tiles unsorted and perhaps repeated, since the sort comes after the loops.
            if (cancelled && cancelled())
                return facts;
            if (!file.isFile()) {
                note(file.filePath(), Localisation::Scan_PasUnFichier());
                continue;
            }
            // One look at the file's size and time serves the look-up and the new entry.
            const std::optional<DsfCache::Key> key =
                cache ? DsfCache::keyOf(file.filePath()) : std::nullopt;
            // Without a cache, or when no key could be made for the file, the header is read each
            // time and not stored.
            std::optional<DsfHeader> known =
                key ? cache->find(file.filePath(), *key) : std::nullopt;
            if (!known) {
                known = readDsfHeader(file.filePath());
                // Stored whatever its status, so a DSF that could not be read is also remembered
                // under this key.
                if (key)
                    cache->put(file.filePath(), *key, *known);
            }
            const DsfHeader& header = *known;
            // Added before the status is tested, so a DSF that failed counts as well.
            facts.decoded += header.decoded;
            if (header.status != DsfHeader::Status::Read) {
                note(file.filePath(), header.reason);
                continue;
            }
            // Overlays are only counted; terrain and tiles are taken from base DSFs alone.
            if (header.overlay) {
                ++facts.overlayDsfs;
                continue;
            }
            ++facts.baseDsfs;
            facts.terrainInPack |= header.terrainInPack;
            facts.terrainFromLibrary |= header.terrainFromLibrary;
            // A base DSF whose name gives no tile still counts in `baseDsfs`.
            if (const std::optional<Tile> tile = tileOfDsfName(file.fileName()))
                facts.baseTiles << *tile;
        }
    }
    // `std::unique` removes only equal neighbours, hence the sort first. "+48+002.dsf" in two
    // subfolders counts as two base DSFs but leaves one tile.
    std::sort(facts.baseTiles.begin(), facts.baseTiles.end());
    facts.baseTiles.erase(std::unique(facts.baseTiles.begin(), facts.baseTiles.end()),
                          facts.baseTiles.end());
    return facts;
}

} // namespace kv::scan
