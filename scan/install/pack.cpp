/*
 * Turns a pack's folder into PackFacts. scanPack lists the root, then has one PackReader fill the
 * facts in place: library.txt first, then apt.dat, then the DSFs of each folder below Earth nav
 * data. library.txt and DSF results come from the cache when a key matches, and are read and
 * learnt otherwise. A file that cannot be used becomes a note and the scan goes on; only
 * `cancelled` cuts it short. A pack without an Earth nav data folder is instead searched for
 * another pack nested inside it.
 */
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
    // Reads a sign at `at` and the `digits` characters after it. In "-07+011.dsf", number(0, 2)
    // takes "-07" and gives -7, and number(3, 3) takes "+011" and gives 11. The length check above
    // keeps every index inside the name.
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

LibraryExports readLibrary(const QString& path, const std::optional<DsfCache::Key>& key,
                           DsfCache* cache)
{
    // Without a key there is no telling one version of the file from another, so the cache is
    // neither asked nor taught.
    if (cache && key) {
        if (std::optional<LibraryExports> known = cache->findLibrary(path, *key))
            return std::move(*known);
    }
    LibraryExports read = readLibraryTxt(path);
    if (cache && key)
        cache->putLibrary(path, *key, read);
    return read;
}

namespace {

using Kind = Folder::Item::Kind;

// Reads a pack's files into `facts`, its notes each with the file they are about.
class PackReader
{
public:
    // The folder, the facts and `cancelled` are held by reference and must outlive the reader.
    // With a cache, its own name table is used, so that numbers in cached records and in newly
    // read ones mean the same names.
    PackReader(const QString& folder, PackFacts& facts, const std::function<bool()>& cancelled,
               DsfCache* cache)
        : m_folder(folder), m_facts(facts), m_cancelled(cancelled), m_cache(cache),
          m_names(cache ? cache->names() : std::make_shared<NameTable>())
    {
    }

    void note(const QString& file, const QString& what)
    {
        m_facts.notes << FillPlaceholders(Localisation::Scan_NoteFichier(),
                                          {QDir(m_folder).relativeFilePath(file), what});
    }

    void readLibrary(const Folder& root)
    {
        const auto library = root.child(u"library.txt"_s);
        if (!library)
            return;
        const QString path = root.filePath(library->name);
        if (library->kind != Kind::File) {
            // A FIFO, a device, a folder or a link to nothing: never opened, and said, as the
            // check would otherwise drop the pack's library without a word.
            LibraryExports none;
            none.notes << Localisation::Scan_PasUnFichier();
            m_facts.libraryExports = std::move(none);
        } else {
            m_facts.libraryExports = readLibrary(path, root, library->name);
        }
        if (m_cache)
            m_facts.libraryKey = root.keyOf(library->name);
        // Reached only when the root has a library.txt; otherwise `library` stays false and
        // `libraryExports` empty.
        m_facts.library = m_facts.libraryExports->header;
        // Without its header, a note says so.
        for (const QString& what : m_facts.libraryExports->notes)
            note(path, what);
    }

    void readAptDat(const Folder& nav)
    {
        const auto apt = nav.child(u"apt.dat"_s);
        if (!apt)
            return;
        const QString path = nav.filePath(apt->name);
        if (apt->kind != Kind::File)
            return note(path, Localisation::Scan_PasUnFichier());
        AptDatRead read = scanAptDat(path);
        m_facts.airports = std::move(read.airports);
        if (!read.note.isEmpty())
            note(path, read.note);
    }

    // Every DSF of one folder of Earth nav data; false when told to stop.
    bool readBucket(const Folder& nav, const QString& navName, const QString& bucketName)
    {
        const Folder bucket(nav.filePath(bucketName));
        if (!bucket.listed())
            note(nav.filePath(bucketName), Localisation::Scan_DossierIllisible());
        for (const Folder::Item& file : bucket.items()) {
            if (!file.name.endsWith(u".dsf"_s, Qt::CaseInsensitive))
                continue;
            // Asked before each DSF, even one the cache will answer for. The false returned here
            // makes scanPack stop too, rather than go on to the next folder.
            if (m_cancelled && m_cancelled())
                return false;
            if (file.kind != Kind::File) {
                notAFile(bucket, navName + u'/' + bucketName + u'/' + file.name, file.name);
                continue;
            }
            readDsf(bucket, navName + u'/' + bucketName + u'/' + file.name, file.name);
        }
        return true;
    }

private:
    // A DSF that is a FIFO, a device, a folder or a link to nothing: never opened, noted, and kept
    // with that reason so that the check names it too.
    void notAFile(const Folder& bucket, const QString& relative, const QString& name)
    {
        const QString path = bucket.filePath(name);
        note(path, Localisation::Scan_PasUnFichier());
        DsfNames names;
        names.status = DsfStatus::Unreadable;
        names.reason = Localisation::Scan_PasUnFichier();
        // Listed among the DSFs but counted neither as overlay nor as base, and it gives no base
        // tile.
        m_facts.dsfs.append({relative, path, tileOfDsfName(name).has_value(), false,
                             std::move(names), m_cache ? bucket.keyOf(name) : std::nullopt});
    }

    void readDsf(const Folder& bucket, const QString& relative, const QString& name)
    {
        const QString path = bucket.filePath(name);
        // One look at the file's size and time serves the look-up and the new entry.
        const std::optional<DsfCache::Key> key = m_cache ? bucket.keyOf(name) : std::nullopt;
        std::optional<DsfRecord> known = key ? m_cache->find(path, *key) : std::nullopt;
        // Only a miss opens the file, so `decoded` grows by what this scan really read and a
        // cached DSF adds nothing to it.
        if (!known) {
            const DsfHeader read = readDsfHeader(path);
            m_facts.decoded += read.decoded;
            known = recordOf(read, *m_names);
            if (key)
                m_cache->put(path, *key, *known);
        }
        // A reference into `known`, still good after the move below, which takes only the record's
        // names and leaves its header alone.
        const DsfHeader& header = known->header;
        const std::optional<Tile> tile = tileOfDsfName(name);
        // Appended before the status is tested, so that a DSF that could not be read still appears
        // in the list, with its names' status.
        m_facts.dsfs.append({relative, path, tile.has_value(),
                             header.status == DsfHeader::Status::Read && header.overlay,
                             std::move(known->names), key});
        if (header.status != DsfHeader::Status::Read)
            return note(path, header.reason);
        if (!header.note.isEmpty())
            note(path, header.note);
        // An overlay adds to its own count only: the terrain flags and the base tiles describe
        // base DSFs alone.
        if (header.overlay) {
            ++m_facts.overlayDsfs;
            return;
        }
        ++m_facts.baseDsfs;
        m_facts.terrainInPack |= header.terrainInPack;
        m_facts.terrainFromLibrary |= header.terrainFromLibrary;
        // A base DSF whose name is not a tile's is still counted above, but has no tile to give.
        if (tile)
            m_facts.baseTiles << *tile;
    }

    // A library.txt as the cache knows it when it did not change, else read (and learnt).
    LibraryExports readLibrary(const QString& path, const Folder& folder, const QString& name)
    {
        // The `scan::` is needed: inside the class, the members of the same name hide the free
        // function.
        return scan::readLibrary(path, m_cache ? folder.keyOf(name) : std::nullopt, m_cache);
    }

    const QString& m_folder;
    PackFacts& m_facts;
    const std::function<bool()>& m_cancelled;
    DsfCache* m_cache;
    std::shared_ptr<NameTable> m_names;
};

bool holdsPackMarks(const Folder& folder)
{
    return std::any_of(folder.items().begin(), folder.items().end(), [](const Folder::Item& item) {
        return marksPack(item.name, item.kind == Folder::Item::Kind::Folder);
    });
}

// A pack unpacked with its folder inside a folder of the same or another name: only its one
// folder, and files X-Plane does not read, at the top.
QString nestedPackOf(const Folder& root)
{
    // Either name at the root rules out nesting, whatever its kind: a plain file called "Earth nav
    // data" brings scanPack here too, and the answer is then empty.
    if (root.child(u"Earth nav data"_s) || root.child(u"library.txt"_s))
        return {};
    const Folder::Item* only = nullptr;
    for (const Folder::Item& item : root.items()) {
        // Files are ignored, and so is the side folder macOS puts in its archives. With "Foo",
        // "__MACOSX" and "readme.txt" at the root, "Foo" is the only candidate.
        if (item.kind != Folder::Item::Kind::Folder
            || item.name.compare(u"__MACOSX"_s, Qt::CaseInsensitive) == 0)
            continue;
        // A second folder makes the choice ambiguous, and a name that cannot be decoded could not
        // be given back as text; both end the search with no answer.
        if (only != nullptr || !item.decodable)
            return {};
        only = &item;
    }
    if (only == nullptr || !holdsPackMarks(Folder(root.filePath(only->name))))
        return {};
    return only->name;
}

// Why a pack's folder could not be listed: only then is it worth a second look.
PackFacts::Place placeOfUnlisted(const QString& folder)
{
    const QFileInfo info(folder);
    // exists() follows links, so it is false for a link whose target is gone as well. Such a link
    // is there all the same, and counts as unreadable rather than missing.
    if (!info.exists())
        return info.isSymLink() ? PackFacts::Place::Unreadable : PackFacts::Place::Missing;
    return info.isDir() ? PackFacts::Place::Unreadable : PackFacts::Place::NotAFolder;
}

} // namespace

// The kind must fit the name: a file called "Earth nav data" or a folder called "library.txt"
// marks nothing.
bool marksPack(const QString& name, bool isFolder)
{
    return isFolder ? name.compare(u"Earth nav data"_s, Qt::CaseInsensitive) == 0
                    : name.compare(u"library.txt"_s, Qt::CaseInsensitive) == 0;
}

bool readByScan(const QString& relative)
{
    const QString folded = relative.toCaseFolded();
    if (folded == u"library.txt"_s || folded == u"earth nav data/apt.dat"_s)
        return true;
    // Two slashes mean exactly one folder in between: "earth nav data/+40+000/+48+002.dsf" passes,
    // while a DSF directly in "earth nav data" (one slash) or one folder deeper (three) does not.
    // This must stay in step with the folders scanPack walks.
    return folded.startsWith(u"earth nav data/"_s) && folded.endsWith(u".dsf"_s)
           && folded.count(u'/') == 2;
}

PackFacts scanPack(const QString& folder, const std::function<bool()>& cancelled, DsfCache* cache)
{
    PackFacts facts;
    const Folder root(folder);
    if (!root.listed()) {
        facts.place = placeOfUnlisted(folder);
        return facts;
    }
    facts.place = PackFacts::Place::Folder;
    facts.rootItems = root.items();
    PackReader reader(folder, facts, cancelled, cache);
    reader.readLibrary(root);
    const auto navItem = root.child(u"Earth nav data"_s);
    // A pack that is only a library also ends here, with its exports already read; nestedPackOf
    // then finds its library.txt and answers nothing.
    if (!navItem || navItem->kind != Kind::Folder) {
        facts.nestedPack = nestedPackOf(root);
        return facts;
    }
    const Folder nav(root.filePath(navItem->name));
    if (!nav.listed())
        reader.note(root.filePath(navItem->name), Localisation::Scan_DossierIllisible());
    reader.readAptDat(nav);
    for (const Folder::Item& bucket : nav.items()) {
        // When stopped, the facts come back partly filled, with baseTiles neither sorted nor rid
        // of repeats. Nothing in them says so: the caller has to know from its own `cancelled`.
        if (bucket.kind == Kind::Folder && !reader.readBucket(nav, navItem->name, bucket.name))
            return facts;
    }
    // std::unique drops only equal neighbours, so the sort has to come first. If two folders both
    // hold a base "+48+002.dsf", sorting brings the two tiles together and one remains, though
    // baseDsfs still counts both files.
    std::sort(facts.baseTiles.begin(), facts.baseTiles.end());
    facts.baseTiles.erase(std::unique(facts.baseTiles.begin(), facts.baseTiles.end()),
                          facts.baseTiles.end());
    return facts;
}

} // namespace kv::scan
