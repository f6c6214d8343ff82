#include "incoming.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/formats/dsf.h"
#include "scan/packinstall/archivelisting.h"
#include "scan/packinstall/packroots.h"
#include "scan/packinstall/unpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <archive.h>
#include <archive_entry.h>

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
    QList<ArchiveMember> members;
    QList<qint64> sizes;
    QString error;
    QList<ZipEntry> zip; // a zip listed from its directory
};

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
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
         !error && it != end; it.increment(error)) {
        if (cancelled && cancelled()) {
            listing.error = Localisation::Inst_ListeAnnulee();
            return listing;
        }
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

QString underRoot(const QString& path, const QString& root)
{
    if (root.isEmpty())
        return path;
    if (path == root)
        return QString();
    return path.startsWith(root + u'/') ? path.mid(root.size() + 1) : u"\x01"_s;
}

// The pack whose root holds `path` (roots never hold one another), with the path below it.
struct InPack
{
    qsizetype pack = -1;
    QString relative;
};

InPack packOf(const QString& path, const QList<IncomingPack>& packs, qsizetype first,
              qsizetype last)
{
    for (qsizetype i = first; i < last; ++i) {
        QString relative = underRoot(path, packs.at(i).packRoot);
        if (relative != u"\x01"_s)
            return {i, std::move(relative)};
    }
    return {};
}

// What the scan reads of a pack, by the path below its root: copied whole.
bool readByScan(const QString& relative)
{
    const QString folded = relative.toCaseFolded();
    if (folded == u"library.txt"_s || folded == u"earth nav data/apt.dat"_s)
        return true;
    if (!folded.startsWith(u"earth nav data/"_s) || !folded.endsWith(u".dsf"_s))
        return false;
    return folded.count(u'/') == 2;
}

// Adds `relative` and the folders above it to the pack's listing; `folders` holds those added.
void addToListing(scan::PackListing& listing, QSet<QString>& folders, const QString& relative,
                  bool folder)
{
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

// Where a member the scan reads is copied. Of a raw DSF only the start is kept, up to the end of
// HEAD and DEFN, which is all the scan reads of it; the file keeps its size, the rest a hole. A
// 7-Zip DSF is kept whole: its directory is at its end.
class PreviewFile
{
public:
    PreviewFile(const QString& path, qint64 size, bool dsf) : m_out(path), m_size(size), m_dsf(dsf)
    {
    }
    bool open() { return m_out.open(QIODevice::WriteOnly | QIODevice::NewOnly); }

    // False once it has what the scan reads, or cannot write.
    bool take(QByteArrayView bytes)
    {
        if (!m_dsf)
            return write(bytes);
        m_start.append(bytes);
        // Not a raw DSF (a 7-Zip one): written whole.
        if (m_start.size() >= 8 && !m_start.startsWith(QByteArrayView(scan::DsfCookie, 8))) {
            m_dsf = false;
            const bool ok = write(m_start);
            m_start.clear();
            return ok;
        }
        if (m_start.size() < std::max<qint64>(m_wanted, 8))
            return true;
        const scan::DsfHeader header = scan::parseDsfStart(m_start, m_size);
        if (header.status == scan::DsfHeader::Status::NeedMore
            && m_start.size() < scan::MaxDsfStartBytes) {
            m_wanted = header.wanted;
            return true;
        }
        // Enough: the rest of the file is left as a hole.
        m_ok = write(m_start) && (m_size < 0 || m_out.resize(m_size));
        m_start.clear();
        return false;
    }
    // Whether what was given is written.
    bool finish() { return write(m_start) && m_out.flush(); }

private:
    bool write(QByteArrayView bytes)
    {
        m_ok = m_ok && m_out.write(bytes.data(), bytes.size()) == bytes.size();
        return m_ok;
    }

    QFile m_out;
    qint64 m_size;
    bool m_dsf;
    QByteArray m_start;
    qint64 m_wanted = 0;
    bool m_ok = true;
};

bool isDsf(const QString& relative)
{
    return relative.endsWith(u".dsf"_s, Qt::CaseInsensitive);
}

QString cannotWrite(const QString& path)
{
    return FillPlaceholders(Localisation::Inst_EcritureImpossible(),
                            {QDir::toNativeSeparators(path)});
}

// Copies into the preview what the scan reads of the archive's packs [first, last).
class Preview
{
public:
    Preview(QList<IncomingPack>& packs, qsizetype first, qsizetype last,
            const std::function<bool()>& cancelled)
        : m_packs(packs), m_first(first), m_last(last), m_cancelled(cancelled)
    {
    }

    QString run(const QString& archivePath)
    {
        QString error;
        const ArchiveReader reader = openArchive(archivePath, error);
        if (!reader)
            return error;
        archive_entry* entry = nullptr;
        for (;;) {
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                return {};
            if (status < ARCHIVE_WARN)
                return archiveError(reader.get());
            if (m_cancelled && m_cancelled())
                return Localisation::Inst_ListeAnnulee();
            const qint64 size =
                archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : -1;
            if (QString why = copy(reader.get(), memberOf(entry), size); !why.isEmpty())
                return why;
        }
    }

private:
    QString copy(archive* reader, const ArchiveMember& member, qint64 size)
    {
        // The members were all accepted when listed; one that changed since is refused here.
        const MemberCheck check = checkMember(member, QString());
        if (check.refusal != MemberRefusal::None)
            return FillPlaceholders(
                Localisation::Inst_MembreRefuse(),
                {QString::fromUtf8(member.path), memberRefusalText(check.refusal)});
        const InPack in = packOf(check.relativePath, m_packs, m_first, m_last);
        if (in.pack < 0 || member.kind != MemberKind::File || !readByScan(in.relative))
            return {};
        const QString path = m_packs.at(in.pack).readFrom + u'/' + in.relative;
        if (!QDir().mkpath(QFileInfo(path).path()))
            return cannotWrite(path);
        PreviewFile out(path, size, isDsf(in.relative));
        if (!out.open())
            return {}; // a second member of that name: the first is what was listed
        const void* block = nullptr;
        size_t blockSize = 0;
        la_int64_t offset = 0;
        qint64 at = 0;
        for (;;) {
            const int status = archive_read_data_block(reader, &block, &blockSize, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status < ARCHIVE_WARN)
                return archiveError(reader);
            // A sparse member's holes come as gaps between blocks; a pack has none so large.
            if (offset < at || offset - at > scan::MaxDsfStartBytes)
                return FillPlaceholders(Localisation::Inst_ArchiveIllisible(),
                                        {QString::fromUtf8(member.path)});
            const QByteArray hole(qsizetype(offset - at), '\0');
            at = offset + la_int64_t(blockSize);
            if (!out.take(hole))
                break;
            if (!out.take(QByteArrayView(static_cast<const char*>(block), qsizetype(blockSize))))
                break;
        }
        return out.finish() ? QString() : cannotWrite(path);
    }

    QList<IncomingPack>& m_packs;
    qsizetype m_first;
    qsizetype m_last;
    const std::function<bool()>& m_cancelled;
};

// The same from a zip's directory: each member the scan reads is read on its own, the others never.
QString previewFromZip(const QString& archive, const QList<ZipEntry>& entries,
                       const QList<IncomingPack>& packs, qsizetype first,
                       const std::function<bool()>& cancelled)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return FillPlaceholders(Localisation::Inst_LectureImpossible(),
                                {QDir::toNativeSeparators(archive)});
    for (const ZipEntry& entry : entries) {
        if (cancelled && cancelled())
            return Localisation::Inst_ListeAnnulee();
        if (entry.member.kind != MemberKind::File)
            continue;
        const MemberCheck check = checkMember(entry.member, QString());
        if (check.refusal != MemberRefusal::None)
            continue; // refused with the source already
        const InPack in = packOf(check.relativePath, packs, first, packs.size());
        if (in.pack < 0 || !readByScan(in.relative))
            continue;
        const QString path = packs.at(in.pack).readFrom + u'/' + in.relative;
        if (!QDir().mkpath(QFileInfo(path).path()))
            return cannotWrite(path);
        PreviewFile out(path, entry.size, isDsf(in.relative));
        if (!out.open())
            continue; // a second member of that name: the first is what was listed
        if (QString why =
                readZipMember(file, entry, [&](QByteArrayView bytes) { return out.take(bytes); });
            !why.isEmpty())
            return why;
        if (!out.finish())
            return cannotWrite(path);
    }
    return {};
}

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
    QList<ListedMember> listed;
    QList<qint64> sizes;
    for (qsizetype i = 0; i < listing.members.size(); ++i) {
        const ArchiveMember& member = listing.members.at(i);
        const MemberCheck check = checkMember(member, QString());
        if (check.refusal != MemberRefusal::None) {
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
        pack.name = root.isEmpty() ? packNameOf(path, source.archive)
                                   : root.mid(root.lastIndexOf(u'/') + 1);
        pack.refusal = refusal;
        pack.listed.sizesKnown = sizesKnown;
        pack.listed.archive = stamp;
        if (pack.refusal.isEmpty()) {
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
    if (source.archive && unpacked > std::max<qint64>(source.archiveBytes, 1) * MaxUnpackRatio) {
        refusal = FillPlaceholders(Localisation::Inst_Bombe(), {QString::number(MaxUnpackRatio)});
        refuseAll(set.packs, first, refusal);
    }
    if (source.archive && refusal.isEmpty()) {
        std::vector<scan::PackListing> listings(size_t(set.packs.size() - first));
        std::vector<QSet<QString>> folders(listings.size());
        for (const ListedMember& member : listed) {
            const InPack in = packOf(member.path, set.packs, first, set.packs.size());
            if (in.pack >= 0 && !in.relative.isEmpty())
                addToListing(listings[size_t(in.pack - first)], folders[size_t(in.pack - first)],
                             in.relative, member.folder);
        }
        for (qsizetype i = first; i < set.packs.size(); ++i) {
            set.packs[i].readFrom = set.preview->path() + u'/' + QString::number(i);
            set.packs[i].listing =
                std::make_shared<const scan::PackListing>(std::move(listings[size_t(i - first)]));
        }
        // The copy holds what the scan reads: its room is checked before it is written.
        qint64 copied = 0;
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const InPack in = packOf(listed.at(i).path, set.packs, first, set.packs.size());
            if (in.pack >= 0 && readByScan(in.relative))
                copied += sizes.at(i);
        }
        const QStorageInfo disk(set.preview->path());
        QString why;
        if (!set.preview->isValid())
            why = cannotWrite(set.preview->path());
        else if (copied > std::max<qint64>(source.archiveBytes, 1) * MaxUnpackRatio)
            why = FillPlaceholders(Localisation::Inst_Bombe(), {QString::number(MaxUnpackRatio)});
        else if (disk.isValid() && disk.bytesAvailable() < copied + FreeSpaceMargin)
            why = FillPlaceholders(Localisation::Inst_ApercuSansPlace(),
                                   {QDir::toNativeSeparators(set.preview->path())});
        else if (!listing.zip.isEmpty())
            why = previewFromZip(path, listing.zip, set.packs, first, cancelled);
        else
            why = Preview(set.packs, first, set.packs.size(), cancelled).run(path);
        if (!why.isEmpty())
            refuseAll(set.packs, first, why);
    }
    set.sources.append(source);
}

} // namespace

QString packNameOf(const QString& source, bool archive)
{
    QString name = QFileInfo(source).fileName();
    if (name.isEmpty())
        name = QDir(source).dirName();
    if (!archive)
        return name;
    for (const QString& ending : {u".tar.gz"_s, u".tar.bz2"_s, u".tar.xz"_s, u".tar.zst"_s}) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return name.chopped(ending.size());
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

IncomingSet findIncoming(const QStringList& paths, const QString& previewParent,
                         const std::function<bool()>& cancelled)
{
    IncomingSet set;
    QDir().mkpath(previewParent);
    set.preview = std::make_shared<UnfinishedFolder>(previewParent, PreviewPrefix, QString());
    for (const QString& path : paths) {
        if (cancelled && cancelled())
            return {};
        addSource(set, path, cancelled);
    }
    if (cancelled && cancelled())
        return {};
    return set;
}

} // namespace kv
