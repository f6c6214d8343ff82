#include "pack.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/formats/dsf.h"
#include "scan/formats/library.h"
#include "scan/install/folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::scan {

std::optional<Tile> tileOfDsfName(const QString& fileName)
{
    // "+48+002.dsf": a signed latitude of two digits, a signed longitude of three.
    if (fileName.size() != 11 || !fileName.endsWith(u".dsf"_s, Qt::CaseInsensitive))
        return std::nullopt;
    const auto number = [&](qsizetype at, qsizetype digits) -> std::optional<int> {
        const QChar sign = fileName.at(at);
        if (sign != u'+' && sign != u'-')
            return std::nullopt;
        int value = 0;
        for (qsizetype i = at + 1; i <= at + digits; ++i) {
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
    const std::shared_ptr<NameTable> names = cache ? cache->names() : std::make_shared<NameTable>();
    const Folder root(folder);
    if (!root.listed()) {
        // Only now is it worth a second look to say why.
        const QFileInfo info(folder);
        if (!info.exists())
            facts.place =
                info.isSymLink() ? PackFacts::Place::Unreadable : PackFacts::Place::Missing;
        else
            facts.place =
                info.isDir() ? PackFacts::Place::Unreadable : PackFacts::Place::NotAFolder;
        return facts;
    }
    facts.place = PackFacts::Place::Folder;
    for (const Folder::Item& item : root.items())
        facts.rootNames << item.name;
    const auto note = [&](const QString& file, const QString& what) {
        facts.notes << FillPlaceholders(Localisation::Scan_NoteFichier(),
                                        {QDir(folder).relativeFilePath(file), what});
    };
    using Kind = Folder::Item::Kind;

    if (const auto library = root.child(u"library.txt"_s); library && library->kind == Kind::File) {
        const QString path = root.filePath(library->name);
        facts.libraryExports = readLibraryTxt(path);
        if (cache)
            facts.libraryKey = root.keyOf(library->name);
        facts.library = facts.libraryExports->header;
        // Without its header, a note says so.
        for (const QString& what : facts.libraryExports->notes)
            note(path, what);
    }
    const auto navItem = root.child(u"Earth nav data"_s);
    if (!navItem || navItem->kind != Kind::Folder)
        return facts;
    const Folder nav(root.filePath(navItem->name));
    if (!nav.listed())
        note(root.filePath(navItem->name), Localisation::Scan_DossierIllisible());
    if (const auto apt = nav.child(u"apt.dat"_s)) {
        const QString path = nav.filePath(apt->name);
        if (apt->kind == Kind::File) {
            AptDatRead read = scanAptDat(path);
            facts.airports = std::move(read.airports);
            if (!read.note.isEmpty())
                note(path, read.note);
        } else {
            note(path, Localisation::Scan_PasUnFichier());
        }
    }
    for (const Folder::Item& bucketItem : nav.items()) {
        if (bucketItem.kind != Kind::Folder)
            continue;
        const Folder bucket(nav.filePath(bucketItem.name));
        if (!bucket.listed())
            note(nav.filePath(bucketItem.name), Localisation::Scan_DossierIllisible());
        for (const Folder::Item& file : bucket.items()) {
            if (!file.name.endsWith(u".dsf"_s, Qt::CaseInsensitive))
                continue;
            if (cancelled && cancelled())
                return facts;
            const QString path = bucket.filePath(file.name);
            if (file.kind != Kind::File) {
                note(path, Localisation::Scan_PasUnFichier());
                continue;
            }
            // One look at the file's size and time serves the look-up and the new entry.
            const std::optional<DsfCache::Key> key = cache ? bucket.keyOf(file.name) : std::nullopt;
            std::optional<DsfRecord> known = key ? cache->find(path, *key) : std::nullopt;
            if (!known) {
                const DsfHeader read = readDsfHeader(path);
                facts.decoded += read.decoded;
                known = recordOf(read, *names);
                if (key)
                    cache->put(path, *key, *known);
            }
            const DsfHeader& header = known->header;
            const std::optional<Tile> tile = tileOfDsfName(file.name);
            facts.dsfs.append({navItem->name + u'/' + bucketItem.name + u'/' + file.name, path,
                               tile.has_value(), std::move(known->names), key});
            if (header.status != DsfHeader::Status::Read) {
                note(path, header.reason);
                continue;
            }
            if (!header.note.isEmpty())
                note(path, header.note);
            if (header.overlay) {
                ++facts.overlayDsfs;
                continue;
            }
            ++facts.baseDsfs;
            facts.terrainInPack |= header.terrainInPack;
            facts.terrainFromLibrary |= header.terrainFromLibrary;
            if (tile)
                facts.baseTiles << *tile;
        }
    }
    std::sort(facts.baseTiles.begin(), facts.baseTiles.end());
    facts.baseTiles.erase(std::unique(facts.baseTiles.begin(), facts.baseTiles.end()),
                          facts.baseTiles.end());
    return facts;
}

} // namespace kv::scan
