/*
 * Turns a scenery_packs.ini and the folder tree around it into a list of packs, then fills each
 * with what its folder holds. Listing and reading are separate steps: openInstall loads the text
 * and derives X-Plane's folder, listInstall builds the entries without reading any pack, and
 * readPacks scans them one after another through a DSF cache. scanInstall chains these and wraps
 * the reading between the cache's load and save. Failure and stopping both leave the install
 * empty, and only failure gives a reason.
 */
#include "install.h"

#include "core/files/textread.h"
#include "core/text/lineindex.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"
#include "scan/folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

QString lastName(QString path)
{
    // Entries usually end in a separator, which would leave an empty name: "Custom Scenery/Foo/"
    // becomes "Custom Scenery/Foo", then "Foo". Without any separator the search gives -1, so
    // mid(0) keeps the whole text.
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

} // namespace

bool isAbsolutePathText(const QString& path)
{
    // The drive form needs a separator after the colon: "C:/x" is absolute, while "C:x" and a bare
    // "C:" count as relative to X-Plane's folder.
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
        // The token names no directory, so its folder stays empty and readPacks passes over it.
        if (pack.path != GlobalAirportsToken) {
            const QString path = QDir::fromNativeSeparators(pack.path);
            pack.folder = isAbsolutePathText(pack.path) ? path : QDir(xplaneRoot).filePath(path);
            const QString inCustom = folderNameOf(line).toString();
            if (!inCustom.isEmpty())
                listedFolders.insert(inCustom.toCaseFolded());
        }
        install.packs << pack;
    }
    // Folders of Custom Scenery that the file lacks (hidden ones left out). One whose name cannot
    // be one line of the file, or is not UTF-8 (X-Plane's file is), is named in a warning.
    const Folder folders(customScenery);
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
        // Both sides are case-folded, so an entry for "foo" also covers a folder "Foo"; disabled
        // entries count as listed too.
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
    DsfCache inMemory;
    if (!cache)
        cache = &inMemory;
    // Shared ownership keeps the table alive after a local cache is gone, so the packs' name
    // numbers can still be resolved.
    install.names = cache->names();
    const qsizetype total = install.packs.size();
    for (qsizetype i = 0; i < total; ++i) {
        InstalledPack& pack = install.packs[i];
        // Progress is also asked during a pack, with the count still at i. Once it answers true it
        // must keep doing so, since the loop itself stops only on the call after the pack.
        if (!pack.folder.isEmpty())
            pack.facts = scanPack(
                pack.folder, [&] { return progress && progress(i, total); }, cache);
        if (progress && progress(i + 1, total))
            return false;
    }
    return true;
}

QString dsfCachePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(DsfCache::FileName);
}

InstallScan openInstall(const QString& iniPathText)
{
    InstallScan scan;
    SceneryFileRead ini = readSceneryFile(iniPathText);
    if (!ini.why.isEmpty()) {
        scan.why = std::move(ini.why);
        return scan;
    }
    // The file lives in "Custom Scenery", inside the X-Plane folder.
    const QString iniPath = ini.stamp.path.isEmpty() ? iniPathText : ini.stamp.path;
    // Two steps up: "/X/Custom Scenery/scenery_packs.ini" gives "/X/Custom Scenery", then "/X".
    const QString root = QFileInfo(QFileInfo(iniPath).absolutePath()).absolutePath();
    scan.install = listInstall(ini.text, root);
    scan.install->iniPath = iniPath;
    return scan;
}

InstallScan scanInstall(const InstallScanInput& input)
{
    InstallScan scan = openInstall(input.iniPath);
    if (!scan.install)
        return scan;
    DsfCache cache(input.dataFolder.isEmpty() ? QString() : dsfCachePath(input.dataFolder));
    // Must come before readPacks takes the name table, because a damaged cache makes load()
    // replace that table. With an empty file name, load and save do nothing.
    cache.load();
    // A stopped scan returns no install and an empty reason, and skips the save, so results
    // learned so far are dropped.
    if (!readPacks(*scan.install, input.progress, &cache)) {
        scan.install.reset();
        return scan;
    }
    cache.save();
    return scan;
}

} // namespace kv::scan
