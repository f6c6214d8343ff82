/*
 * Builds the list of an install's packs from the text of its ini file and the folders of Custom
 * Scenery, then reads what each pack holds on several threads through a DsfCache. The calls go in
 * order: listInstall makes the packs, readPacks fills their facts and the default libraries, and
 * completeNames, given the same cache, supplies the DSF names still pending. installFingerprint
 * hashes the lines, folders and file keys gathered by the first two, so it means something only
 * after readPacks has succeeded.
 */
#include "install.h"

#include "core/files/textread.h"
#include "core/text/lineindex.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "scan/install/folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

// Trailing separators go first, or the name would come out empty: "Custom Scenery/Alps/" gives
// "Alps". Without a separator lastIndexOf gives -1, and mid(0) keeps the whole text.
QString lastName(QString path)
{
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

} // namespace

bool isAbsolutePathText(const QString& path)
{
    // The drive form needs a separator after the colon: "D:/Alps" is absolute, while "D:" and
    // "D:Alps" are taken as relative.
    return path.startsWith(u'/') || path.startsWith(u'\\')
           || (path.size() > 2 && path.at(1) == u':'
               && (path.at(2) == u'\\' || path.at(2) == u'/'));
}

Install listInstall(const QString& iniText, const QString& xplaneRoot)
{
    Install install;
    install.iniText = normaliseLineEndings(iniText);
    install.xplaneRoot = xplaneRoot;
    const QString customScenery = QDir(xplaneRoot).filePath(u"Custom Scenery"_s);
    QSet<QString> listedFolders;
    for (const QString& line : splitLines(install.iniText)) {
        const EntryPrefix prefix = entryPrefixOf(line);
        if (prefix == EntryPrefix::None)
            continue;
        InstalledPack pack;
        pack.line = line;
        pack.path = line.mid(prefixLength(prefix));
        pack.enabled = prefix == EntryPrefix::Enabled;
        pack.name = lastName(pack.path);
        // The token stands for no folder of its own: pack.folder stays empty, and readPacks then
        // skips the scan.
        if (pack.path != GlobalAirportsToken) {
            const QString path = QDir::fromNativeSeparators(pack.path);
            pack.folder = isAbsolutePathText(pack.path) ? path : QDir(xplaneRoot).filePath(path);
            const QString inCustom = folderNameOf(line).toString();
            // Case-folded here and in the lookup below, so that a line naming "alps" keeps a
            // folder "Alps" from being added a second time.
            if (!inCustom.isEmpty())
                listedFolders.insert(inCustom.toCaseFolded());
        }
        install.packs << pack;
    }
    // Folders of Custom Scenery that the file lacks (hidden ones left out). One whose name cannot
    // be one line of the file, or is not UTF-8 (X-Plane's file is), is named in a warning.
    const Folder folders(customScenery);
    // When Custom Scenery cannot be listed there are no items, and only the packs of the file
    // remain.
    for (const Folder::Item& folder : folders.items()) {
        if (folder.kind != Folder::Item::Kind::Folder || folder.name.startsWith(u'.'))
            continue;
        if (!folder.decodable) {
            install.warnings << FillPlaceholders(Localisation::Scan_WarnNomNonUtf8(),
                                                 {folder.name});
            continue;
        }
        if (folder.name.contains(u'\n') || folder.name.contains(u'\r')) {
            install.warnings << FillPlaceholders(Localisation::Scan_WarnNomSurDeuxLignes(),
                                                 {escapedName(folder.name.toUtf8())});
            continue;
        }
        if (listedFolders.contains(folder.name.toCaseFolded()))
            continue;
        InstalledPack pack;
        pack.path = u"Custom Scenery/%1/"_s.arg(folder.name);
        pack.line = PrefixEnabled + pack.path;
        pack.name = folder.name;
        pack.folder = folders.filePath(folder.name);
        pack.isNew = true;
        install.packs << pack;
    }
    return install;
}

bool readPacks(Install& install, const std::function<bool(qsizetype, qsizetype)>& progress,
               DsfCache* cache)
{
    // Every pack's names in one table, even without a cache to keep them.
    std::optional<DsfCache> inMemory;
    if (!cache)
        cache = &inMemory.emplace();
    // Shared ownership: the table outlives the in-memory cache, which is destroyed when this
    // function returns.
    install.names = cache->names();
    // The packs are shared out between this thread and helpers, one at a time, so that decoding
    // and reading use every core; progress is told from this thread alone.
    const qsizetype total = install.packs.size();
    // next hands each index to one thread only, so no two threads fill the facts of the same pack.
    std::atomic<qsizetype> next = 0;
    std::atomic<qsizetype> done = 0;
    std::atomic<bool> stop = false;
    // Once told to stop, never asked again.
    const auto stopped = [&] {
        // Testing stop first is what keeps progress from being called again after it has answered
        // true. Helpers get a plain read of stop instead of this function.
        if (!stop && progress && progress(done, total))
            stop = true;
        return stop.load();
    };
    const auto work = [&](const std::function<bool()>& cancelled) {
        for (qsizetype i = next++; i < total && !stop; i = next++) {
            InstalledPack& pack = install.packs[i];
            if (!pack.folder.isEmpty())
                pack.facts = scanPack(pack.folder, cancelled, cache);
            ++done;
            if (cancelled())
                break;
        }
    };
    std::vector<std::thread> helpers;
    const int cores = int(std::thread::hardware_concurrency());
    // This thread counts as one of at most four: 8 cores and 10 packs give 3 helpers, 2 packs give
    // 1. hardware_concurrency may return 0, and then this thread does all the work.
    for (int h = 1; h < std::min(cores, 4) && h < total; ++h)
        helpers.emplace_back(work, [&] { return stop.load(); });
    work(stopped);
    // The helpers use this function's locals by reference, so they must be joined before any
    // return.
    for (std::thread& helper : helpers)
        helper.join();
    // Unless already stopped, progress is asked once more, now with every pack counted. On false,
    // the facts may be filled for some packs only.
    if (stop || stopped())
        return false;
    // Done after the join, on one thread, so the warnings follow the order of the packs.
    for (const InstalledPack& pack : install.packs) {
        if (!pack.facts.nestedPack.isEmpty())
            install.warnings << FillPlaceholders(
                Localisation::Scan_WarnDossierDeTrop(),
                {pack.name, pack.name + u'/' + pack.facts.nestedPack, pack.name});
    }
    const QString defaults = QDir(install.xplaneRoot).filePath(u"Resources/default scenery"_s);
    install.defaultScenery = QFileInfo(defaults).isDir();
    // Cleared so that reading the same install again does not list its libraries twice.
    install.defaultLibraries.clear();
    if (install.defaultScenery) {
        const Folder folder(defaults);
        for (const Folder::Item& item : folder.items()) {
            if (item.kind != Folder::Item::Kind::Folder)
                continue;
            const Folder library(folder.filePath(item.name));
            const auto file = library.child(u"library.txt"_s);
            if (!file || file->kind != Folder::Item::Kind::File)
                continue;
            // child ignores letter case, so the path is built from the name as it is on disk.
            const QString path = library.filePath(file->name);
            // The key is taken before the text is read: a change made in between leaves an older
            // key beside the exports, which then no longer matches the file.
            const std::optional<DsfCache::Key> key = library.keyOf(file->name);
            install.defaultLibraries.append({path, readLibrary(path, key, cache), key});
        }
    }
    return true;
}

// Replaces the pending names left by readPacks. The cache must be the one given to readPacks, as
// the numbers only have meaning in its name table, which install.names shares.
void completeNames(Install& install, DsfCache& cache)
{
    const bool loaded = cache.loadTables();
    for (InstalledPack& pack : install.packs) {
        for (PackFacts::Dsf& dsf : pack.facts.dsfs) {
            if (!dsf.names.pending)
                continue;
            std::optional<DsfNames> names = loaded ? cache.namesOf(dsf.file) : std::nullopt;
            if (!names) {
                // The cache's tables were damaged: read again.
                DsfRecord record = recordOf(readDsfHeader(dsf.file), *cache.names());
                // A DSF without a key cannot be kept in the cache, but its names still go to the
                // install. put comes before the move below, which empties the record's names.
                if (dsf.key)
                    cache.put(dsf.file, *dsf.key, record);
                names = std::move(record.names);
            }
            dsf.names = std::move(*names);
        }
    }
}

QByteArray installFingerprint(const Install& install)
{
    // BLAKE2b: a cryptographic hash three times as fast here as SHA-256, over thousands of paths.
    // The texts go in as the program holds them (UTF-16, after their length): the fingerprint
    // never leaves this machine.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    // Once a key is missing this stays false and the result is an empty array, since a file
    // without a key could change unnoticed.
    bool keyed = true;
    const auto add = [&](QStringView text) {
        // The length keeps neighbouring texts apart: "ab" then "c" would otherwise hash like "a"
        // then "bc". It counts UTF-16 units of two bytes, so "abc" adds 3 and then 6 bytes.
        const qint64 size = text.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), size * 2));
    };
    const auto addKey = [&](const std::optional<DsfCache::Key>& key) {
        keyed &= key.has_value();
        if (key) {
            const quint64 fields[] = {quint64(key->size), quint64(key->modified),
                                      quint64(key->changed), key->device, key->node};
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(fields), sizeof fields));
        }
    };
    // Changing this text changes every fingerprint, so slots kept under the former one no longer
    // match.
    add(u"slot 1");
    add(install.iniText);
    add(install.xplaneRoot);
    for (const InstalledPack& pack : install.packs) {
        add(pack.line);
        add(pack.folder);
        add(pack.isNew ? u"new" : u"listed");
        const PackFacts& facts = pack.facts;
        add(QString::number(int(facts.place)));
        add(facts.libraryExports ? u"library" : u"");
        // Asked only for packs with library exports; for the others, an absent key would
        // needlessly void the fingerprint.
        if (facts.libraryExports)
            addKey(facts.libraryKey);
        // The count marks where this pack's DSFs end and the next pack begins.
        add(QString::number(facts.dsfs.size()));
        for (const PackFacts::Dsf& dsf : facts.dsfs) {
            add(dsf.path);
            addKey(dsf.key);
        }
    }
    add(install.defaultScenery ? u"default scenery" : u"");
    for (const Install::DefaultLibrary& library : install.defaultLibraries) {
        add(library.path);
        addKey(library.key);
    }
    return keyed ? hash.result() : QByteArray();
}

QString dsfCachePath(const QString& dataFolder)
{
    // Only joins the two names; nothing is created or checked on disk.
    return QDir(dataFolder).filePath(DsfCache::FileName);
}

} // namespace kv::scan
