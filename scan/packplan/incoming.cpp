/*
 * Turns the paths a user gives into a set of packs ready to be planned. Each source goes through
 * the same stages: its members are listed and their paths checked, the pack roots are found, then
 * sizes and file counts are summed per pack. Packs of an archive also get a listing of their files
 * and a partial copy in the preview folder, while packs of a folder are read where they stand.
 * Results go to one shared set, where a source finds its own packs from the index `first` on. A
 * failure is kept as text on the source or its packs, and the next source goes on.
 */
#include "incoming.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/packinstall/archivelisting.h"
#include "scan/packinstall/packroots.h"
#include "scan/packinstall/unpack.h"
#include "scan/packplan/preview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>
#include <vector>

namespace kv {

namespace {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

// What a source holds, whichever kind it is.
struct SourceListing
{
    // Index i here and index i in `sizes` speak of the same member, so the two lists must grow
    // together.
    QList<ArchiveMember> members;
    QList<qint64> sizes;
    QString error;
    QList<ZipEntry> zip; // a zip listed from its directory
};

// Gives a path as archive member bytes: slashes and UTF-8 on Windows, the file system's own bytes
// elsewhere, even where they are not valid UTF-8.
QByteArray nativeBytes(const fs::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native()).replace(u'\\', u'/').toUtf8();
#else
    return QByteArray(path.native().data(), qsizetype(path.native().size()));
#endif
}

MemberKind kindOf(fs::file_type type)
{
    switch (type) {
    case fs::file_type::regular:
        return MemberKind::File;
    case fs::file_type::directory:
        return MemberKind::Folder;
    case fs::file_type::symlink:
        return MemberKind::SymLink;
    case fs::file_type::block:
    case fs::file_type::character:
        return MemberKind::Device;
    case fs::file_type::fifo:
        return MemberKind::Fifo;
    case fs::file_type::socket:
        return MemberKind::Socket;
    default:
        return MemberKind::Other;
    }
}

// A folder's files as an archive's members: links are never followed, only named.
SourceListing listFolder(const QString& folder, const std::function<bool()>& cancelled)
{
    SourceListing listing;
    std::error_code error;
    const fs::path root(QFile::encodeName(folder).toStdString());
    // A failed step leaves the iterator at its end, so `error` is looked at again after the loop.
    // With no directory option set, a subfolder that may not be opened is such a failure, and the
    // source gets an error instead of a listing with holes.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
         !error && it != end; it.increment(error)) {
        if (cancelled && cancelled()) {
            listing.error = Localisation::Inst_ListeAnnulee();
            return listing;
        }
        // Asks about the entry itself: plain `status` would answer for a link's target, and the
        // link would pass as a file or folder.
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        ArchiveMember member;
        member.path = nativeBytes(it->path().lexically_relative(root));
        member.kind = kindOf(status.type());
        qint64 size = 0;
        if (member.kind == MemberKind::File)
            size = qint64(it->file_size(error));
        else if (member.kind == MemberKind::SymLink)
            member.linkTarget = nativeBytes(fs::read_symlink(it->path(), error));
        if (error)
            break;
        listing.members.append(member);
        listing.sizes.append(size);
    }
    if (error)
        listing.error = FillPlaceholders(
            Localisation::Inst_DossierIllisible(),
            {QDir::toNativeSeparators(folder), QString::fromStdString(error.message())});
    return listing;
}

// Adds `relative` and the folders above it to the pack's listing; `folders` holds those added.
void addToListing(scan::PackListing& listing, QSet<QString>& folders, const QString& relative,
                  bool folder)
{
    // Walks `relative` one slash at a time, adding each level under its parent, "" being the
    // pack's root. For "a/b/c.txt", a goes under "", b under "a" and c.txt under "a/b". A folder
    // may be met through its files before its own entry, or have no entry, so `folders` keeps it
    // from being added twice.
    QString parent;
    for (qsizetype from = 0;;) {
        const qsizetype slash = relative.indexOf(u'/', from);
        const bool last = slash < 0;
        const QString path = last ? relative : relative.left(slash);
        const bool isFolder = !last || folder;
        if (!isFolder || !folders.contains(path)) {
            if (isFolder)
                folders.insert(path);
            // A link counts as the file it names: the check only asks whether a name is there.
            listing[parent].append(
                {relative.mid(from, last ? -1 : slash - from),
                 isFolder ? scan::Folder::Item::Kind::Folder : scan::Folder::Item::Kind::File,
                 true});
        }
        if (last)
            return;
        parent = path;
        from = slash + 1;
    }
}

// Packs before `first` belong to earlier sources and are left alone; a pack that already has a
// reason keeps it.
void refuseAll(QList<IncomingPack>& packs, qsizetype first, const QString& why)
{
    for (qsizetype i = first; i < packs.size(); ++i) {
        if (packs[i].refusal.isEmpty())
            packs[i].refusal = why;
    }
}

// The packs of one source, added to `set`.
void addSource(IncomingSet& set, const QString& path, const std::function<bool()>& cancelled)
{
    IncomingSource source;
    source.path = path;
    const QFileInfo info(path);
    source.archive = !info.isDir();
    SourceListing listing;
    ArchiveStamp stamp;
    bool sizesKnown = true;
    if (!info.exists()) {
        listing.error =
            FillPlaceholders(Localisation::Inst_SourceAbsente(), {QDir::toNativeSeparators(path)});
    } else if (source.archive) {
        source.archiveBytes = info.size();
        stamp = ArchiveStamp::of(path);
        ArchiveListing archive = listArchive(path, cancelled);
        sizesKnown = archive.sizesKnown;
        listing = {std::move(archive.members), std::move(archive.sizes), archive.error,
                   std::move(archive.zip)};
    } else {
        listing = listFolder(path, cancelled);
    }
    if (!listing.error.isEmpty()) {
        source.error = listing.error;
        set.sources.append(source);
        return;
    }
    // Every member's path checked first: any unsafe one refuses the whole source.
    QString refusal;
    // Filled together with `sizes`: a refused or empty path is left out of both, so an index here
    // need not match one in `listing`.
    QList<ListedMember> listed;
    QList<qint64> sizes;
    for (qsizetype i = 0; i < listing.members.size(); ++i) {
        const ArchiveMember& member = listing.members.at(i);
        const MemberCheck check = checkMember(member, QString());
        if (check.refusal != MemberRefusal::None) {
            // The first refused member is the one named. The loop goes on, so the roots are still
            // found and their packs shown with the refusal.
            if (refusal.isEmpty())
                refusal = FillPlaceholders(
                    Localisation::Inst_MembreRefuse(),
                    {QString::fromUtf8(member.path), memberRefusalText(check.refusal)});
            continue;
        }
        if (check.relativePath.isEmpty())
            continue;
        listed.append({check.relativePath, member.kind == MemberKind::Folder});
        sizes.append(listing.sizes.at(i));
    }
    const PackLayout layout = findPackRoots(listed);
    source.innerArchives = layout.innerArchives;
    source.strays = layout.strays;
    if (layout.packRoots.isEmpty()) {
        // A refused member is reported before the lack of packs, as leaving it out may be why no
        // root was found.
        source.error = refusal.isEmpty() ? FillPlaceholders(Localisation::Inst_AucunPack(),
                                                            {QDir::toNativeSeparators(path)})
                                         : refusal;
        set.sources.append(source);
        return;
    }
    const qsizetype first = set.packs.size();
    for (const QString& root : layout.packRoots) {
        IncomingPack pack;
        pack.source = path;
        pack.fromArchive = source.archive;
        pack.packRoot = root;
        // "A/B" gives "B"; a root without a slash gives itself, as lastIndexOf answers -1 and the
        // cut starts at 0.
        pack.name = root.isEmpty() ? packNameOf(path, source.archive)
                                   : root.mid(root.lastIndexOf(u'/') + 1);
        pack.refusal = refusal;
        pack.listed.sizesKnown = sizesKnown;
        pack.listed.archive = stamp;
        if (pack.refusal.isEmpty()) {
            // A name made from the source's file name was not among the members checked above, so
            // it is checked here as a folder of its own.
            const MemberCheck name =
                checkMember({pack.name.toUtf8(), MemberKind::Folder, {}}, QString());
            if (name.refusal != MemberRefusal::None || pack.name.startsWith(u'.'))
                pack.refusal = FillPlaceholders(Localisation::Inst_NomDePackRefuse(),
                                                {pack.name, name.refusal != MemberRefusal::None
                                                                ? memberRefusalText(name.refusal)
                                                                : Localisation::Inst_NomCache()});
        }
        pack.readFrom = source.archive ? QString() : QDir(path).filePath(root);
        set.packs.append(pack);
    }
    // Counts strays as well as the packs' files, since the ratio below is about the whole archive.
    qint64 unpacked = 0;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (listed.at(i).folder)
            continue;
        unpacked += sizes.at(i);
        const InPack in = packOf(listed.at(i).path, set.packs, first, set.packs.size());
        if (in.pack >= 0) {
            set.packs[in.pack].bytes += sizes.at(i);
            set.packs[in.pack].listed.bytes += sizes.at(i);
            ++set.packs[in.pack].files;
        }
    }
    // Bounds the declared size by a multiple of the archive's own, the floor of 1 byte keeping the
    // limit above zero for an empty file. A refusal set here also skips the preview copy below.
    if (source.archive && unpacked > std::max<qint64>(source.archiveBytes, 1) * MaxUnpackRatio) {
        refusal = FillPlaceholders(Localisation::Inst_Bombe(), {QString::number(MaxUnpackRatio)});
        refuseAll(set.packs, first, refusal);
    }
    if (source.archive && refusal.isEmpty()) {
        // One listing per pack, at the pack's index less `first`: after 4 packs from earlier
        // sources, pack 5 uses slot 1.
        std::vector<scan::PackListing> listings(size_t(set.packs.size() - first));
        std::vector<QSet<QString>> folders(listings.size());
        for (const ListedMember& member : listed) {
            const InPack in = packOf(member.path, set.packs, first, set.packs.size());
            // An empty `relative` is the pack's own folder, the root of the listing, which needs
            // no item.
            if (in.pack >= 0 && !in.relative.isEmpty())
                addToListing(listings[size_t(in.pack - first)], folders[size_t(in.pack - first)],
                             in.relative, member.folder);
        }
        for (qsizetype i = first; i < set.packs.size(); ++i) {
            // The subfolder is the pack's index in the whole set, not its name, so packs of the
            // same name from two sources do not share a folder.
            set.packs[i].readFrom = set.preview->path() + u'/' + QString::number(i);
            set.packs[i].listing =
                std::make_shared<const scan::PackListing>(std::move(listings[size_t(i - first)]));
        }
        // The copy holds what the scan reads: its room is checked before it is written.
        qint64 copied = 0;
        qsizetype wanted = 0;
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const InPack in = packOf(listed.at(i).path, set.packs, first, set.packs.size());
            if (in.pack >= 0 && !listed.at(i).folder && scan::readByScan(in.relative)) {
                copied += sizes.at(i);
                ++wanted;
            }
        }
        const QStorageInfo disk(set.preview->path());
        // Holds the first reason that stops the copy. The tests stand before the copying calls in
        // one chain, so nothing is copied when one of them fails.
        QString why;
        if (!set.preview->isValid())
            why = cannotWriteText(set.preview->path());
        else if (copied > std::max<qint64>(source.archiveBytes, 1) * MaxUnpackRatio)
            why = FillPlaceholders(Localisation::Inst_Bombe(), {QString::number(MaxUnpackRatio)});
        else if (disk.isValid() && disk.bytesAvailable() < copied + FreeSpaceMargin)
            why = FillPlaceholders(Localisation::Inst_ApercuSansPlace(),
                                   {QDir::toNativeSeparators(set.preview->path())});
        else if (!listing.zip.isEmpty())
            why = previewFromZip(path, listing.zip, set.packs, first, cancelled);
        else
            why = previewFromArchive(path, set.packs, first, wanted, cancelled);
        // A failed copy refuses the source's packs together, as a scan of what was copied could
        // misjudge them.
        if (!why.isEmpty())
            refuseAll(set.packs, first, why);
    }
    set.sources.append(source);
}

} // namespace

QString packNameOf(const QString& source, bool archive)
{
    QString name = QFileInfo(source).fileName();
    // A path ending in a slash has no file name: "Packs/Alps/" gives "Alps" through QDir.
    if (name.isEmpty())
        name = QDir(source).dirName();
    if (!archive)
        return name;
    // Double endings go first: cutting "Alps.tar.gz" at its last dot would leave "Alps.tar".
    for (const QString& ending : {u".tar.gz"_s, u".tar.bz2"_s, u".tar.xz"_s, u".tar.zst"_s}) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return name.chopped(ending.size());
    }
    // "Alps.v2.zip" gives "Alps.v2". A dot in first place does not start an extension, as cutting
    // there would leave no name.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

IncomingSet findIncoming(const QStringList& paths, const QString& previewParent,
                         const std::function<bool()>& cancelled)
{
    IncomingSet set;
    QDir().mkpath(previewParent);
    // Made before the sources are looked at, as addSource puts its path in the packs. Copies of
    // the set share the folder, so one must be kept until the packs have been read.
    set.preview = std::make_shared<UnfinishedFolder>(previewParent, PreviewPrefix, QString());
    for (const QString& path : paths) {
        if (cancelled && cancelled())
            return {};
        addSource(set, path, cancelled);
    }
    // Asked again, since a stop during the last source comes back as that source's error and must
    // not pass for a result.
    if (cancelled && cancelled())
        return {};
    return set;
}

} // namespace kv
