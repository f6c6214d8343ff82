/*
 * Unpacks one pack of an archive into a hidden folder beside its destination and renames that
 * folder once the pack is whole. unpackPack settles the size first, from the plan's listing when
 * the archive's stamp still matches or from a fresh listing, and hands Writer a bound in bytes.
 * Writer takes members from the zip directory when that can be read, else through libarchive, and
 * both ways end in the same writeMember. Errors travel upwards as texts, an empty one meaning
 * success. UnfinishedFolder holds a lock while it lives, by which removeUnfinished knows an
 * abandoned folder from one in use.
 */
#include "unpack.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/packinstall/archivelisting.h"
#include "scan/packinstall/zipdirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <stdio.h>
#endif

namespace kv {

namespace {

using namespace Qt::StringLiterals;

// Rounded up, so that 1 byte shows as 1 and 1048577 bytes as 2; 0 stays 0.
QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// The slash added to the root keeps "A/Bc" out of the root "A/B".
bool underRoot(const QString& path, const QString& root)
{
    return root.isEmpty() || path == root || path.startsWith(root + u'/');
}

// What to do with one member: nothing (another pack's), or write it at `relative`; else refused.
struct Placement
{
    bool inPack = false;
    // Empty for the pack's root itself, which writeMember turns into the target folder.
    QString relative;
    QString refusal;
};

// Checks a member twice: against the archive's top, then against the pack's root. With the root
// "A/B", "A/C/x.txt" passes the first check and is left out as another pack's, while "A/B/x.txt"
// goes on to the second and gets the relative path "x.txt".
Placement placementOf(const ArchiveMember& member, const QString& packRoot)
{
    Placement placement;
    // Any unsafe member refuses the archive, whichever pack it claims to be in.
    const MemberCheck anywhere = checkMember(member, QString());
    if (anywhere.refusal != MemberRefusal::None && anywhere.refusal != MemberRefusal::OutsidePack) {
        placement.refusal = memberRefusalText(anywhere.refusal);
        return placement;
    }
    const QString path = anywhere.relativePath;
    if (anywhere.refusal == MemberRefusal::OutsidePack || !underRoot(path, packRoot))
        return placement;
    // Needed for links: one in "A/B" pointing to "../C/x" stays inside the archive, yet leaves the
    // pack "A/B".
    const MemberCheck check = checkMember(member, packRoot);
    if (check.refusal != MemberRefusal::None) {
        placement.refusal = memberRefusalText(check.refusal);
        return placement;
    }
    placement.inPack = true;
    placement.relative = check.relativePath;
    return placement;
}

UnpackResult failed(const QString& why)
{
    UnpackResult result;
    result.error = why;
    return result;
}

// A link put off until the files are written.
struct Link
{
    QString path;   // in the temporary folder
    QString target; // a symbolic link's text, or a hard link's file in the temporary folder
    bool symbolic = true;
};

// Serves for one run: the byte count, the links and the known folders add up and are not reset.
// The request is held by reference and must outlive the writer.
class Writer
{
public:
    Writer(const UnpackRequest& request, const QString& into, qint64 bound)
        : m_request(request), m_into(into), m_bound(bound)
    {
    }

    // Every member of the pack written under `m_into`, links last so that no file is written
    // through one. A zip whose directory says everything is read as its listing read it.
    QString run()
    {
        if (QString why = writeMembers(); !why.isEmpty())
            return why;
        // A hard link is made by copying its target, so the regular files must exist by now.
        for (const Link& link : m_links) {
            if (QString why = makeLink(link); !why.isEmpty())
                return why;
        }
        return {};
    }

    qint64 written() const { return m_written; }

private:
    // A member's bytes given block after block to `take`, with the offset of each; "" at the end,
    // else why not.
    using Take = std::function<QString(qint64, QByteArrayView)>;
    using Blocks = std::function<QString(const Take&)>;

    // The choice between the two readers is made before the first member is written, so falling
    // back to libarchive starts from an empty folder.
    QString writeMembers()
    {
        if (QFile zip(m_request.archive); zip.open(QIODevice::ReadOnly) && zip.peek(2) == "PK") {
            if (const std::optional<QList<ZipEntry>> entries = readZipDirectory(zip)) {
                for (const ZipEntry& entry : *entries) {
                    // readZipMember gives blocks in order but without offsets, so they are summed
                    // here: blocks of 100 and 50 bytes arrive at 0 and 100.
                    const auto blocks = [&](const Take& take) {
                        QString why;
                        qint64 at = 0;
                        const QString read = readZipMember(zip, entry, [&](QByteArrayView bytes) {
                            why = take(at, bytes);
                            at += bytes.size();
                            return why.isEmpty();
                        });
                        // A reader stopped by its callback answers with an empty text, so the
                        // reason kept in `why` must come first or the failure would pass for
                        // success.
                        return why.isEmpty() ? read : why;
                    };
                    if (QString why = writeMember(entry.member, blocks); !why.isEmpty())
                        return why;
                }
                return {};
            }
        }
        return forEachMember(m_request.archive, [&](archive* reader, archive_entry* entry) {
            const auto blocks = [&](const Take& take) {
                QString why;
                // Here the offsets come from the reader and may leave gaps, which writeFile
                // bridges by seeking.
                const QString read = readMemberData(reader, [&](qint64 at, QByteArrayView bytes) {
                    why = take(at, bytes);
                    return why.isEmpty();
                });
                return why.isEmpty() ? read : why;
            };
            // Read as the plan read it.
            QString why = writeMember(memberOf(entry), blocks);
            return why.isEmpty() ? std::nullopt : std::optional<QString>(why);
        });
    }

    // An empty answer means written, put off or not of this pack. `blocks` is called only for a
    // regular file of the pack; the other kinds need no content.
    QString writeMember(const ArchiveMember& member, const Blocks& blocks)
    {
        const Placement placement = placementOf(member, m_request.packRoot);
        if (!placement.refusal.isEmpty())
            return memberRefused(member, placement.refusal);
        if (!placement.inPack)
            return {};
        const QString path =
            placement.relative.isEmpty() ? m_into : m_into + u'/' + placement.relative;
        switch (member.kind) {
        case MemberKind::Folder:
            return madeFolder(path) ? QString() : cannotWrite(path);
        case MemberKind::File:
            return writeFile(path, blocks);
        case MemberKind::SymLink:
            // Kept as the archive has it: the target is relative to the link's own folder, so it
            // still holds after the final rename.
            m_links.append({path, QString::fromUtf8(member.linkTarget), true});
            return {};
        case MemberKind::HardLink: {
            // A hard link names its target from the archive's top; the check takes the pack's root
            // off. With the root "A/B", "A/B/a.txt" becomes "a.txt" under the temporary folder.
            const MemberCheck target =
                checkMember({member.linkTarget, MemberKind::File, {}}, m_request.packRoot);
            m_links.append({path, m_into + u'/' + target.relativePath, false});
            return {};
        }
        default:
            return memberRefused(member, memberRefusalText(MemberRefusal::SpecialFile));
        }
    }

    static QString memberRefused(const ArchiveMember& member, const QString& why)
    {
        return FillPlaceholders(Localisation::Inst_MembreRefuse(),
                                {QString::fromUtf8(member.path), why});
    }

    static QString cannotWrite(const QString& path) { return cannotWriteText(path); }

    // Each folder is made once: a pack has thousands of files in a few folders.
    bool madeFolder(const QString& path)
    {
        if (m_folders.contains(path))
            return true;
        // mkpath also makes the missing parents and succeeds on a folder already there, so a
        // folder listed after its own files is no error.
        if (!QDir().mkpath(path))
            return false;
        m_folders.insert(path);
        return true;
    }

    QString writeFile(const QString& path, const Blocks& blocks)
    {
        // An archive need not list its folders, so the parent is made from the file's path.
        if (!madeFolder(path.left(path.lastIndexOf(u'/'))))
            return cannotWrite(path);
        QFile out(path);
        // NewOnly makes a second member of the same path fail the install instead of overwriting
        // the first.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return cannotWrite(path);
        const QString why = blocks([&](qint64 offset, QByteArrayView bytes) -> QString {
            // Sizes in headers can lie: the bytes are counted as they come.
            m_written += bytes.size();
            // The count runs over the whole pack, not this file: with a bound of 1000 and 900
            // bytes written, a block of 101 is refused before it reaches the disk.
            if (m_written > m_bound)
                return Localisation::Inst_TailleMentie();
            if (offset != out.pos() && !out.seek(offset))
                return cannotWrite(path);
            // A short write, as on a full disk, counts as a failure.
            if (out.write(bytes.data(), bytes.size()) != bytes.size())
                return cannotWrite(path);
            // Asked after each block, so a large file can be cancelled midway; the text then ends
            // the run like any other error.
            if (m_request.progress && m_request.progress(m_written, m_bound))
                return Localisation::Inst_Annulee();
            return {};
        });
        if (!why.isEmpty())
            return why;
        return out.flush() ? QString() : cannotWrite(path);
    }

    static QString makeLink(const Link& link)
    {
        // A folder that holds nothing but links may not exist yet.
        if (!QDir().mkpath(QFileInfo(link.path).path()))
            return cannotWrite(link.path);
        // A hard link becomes a file of its own. QFile::copy does not overwrite, so a path already
        // taken is an error.
        if (!link.symbolic)
            return QFile::copy(link.target, link.path) ? QString() : cannotWrite(link.path);
        std::error_code error;
        // The target need not exist for the link to be made, so the order among symbolic links
        // does not matter. With the error code passed, a failure is returned and not thrown.
        std::filesystem::create_symlink(link.target.toStdU16String(),
                                        QFile::encodeName(link.path).toStdString(), error);
        return error ? cannotWrite(link.path) : QString();
    }

    const UnpackRequest& m_request;
    QString m_into;
    qint64 m_bound;
    qint64 m_written = 0;
    // Filled by writeMember, used by run once every member has been through.
    QList<Link> m_links;
    QSet<QString> m_folders;
};

} // namespace

// Every step before putInPlace may return early: the final name has not been touched, and the
// temporary folder goes with its object.
UnpackResult unpackPack(const UnpackRequest& request)
{
    const QString finalPath = QDir(request.customScenery).filePath(request.name);
    // exists() follows links and answers false for a dangling one, hence the second test.
    if (QFileInfo(finalPath).exists() || QFileInfo(finalPath).isSymLink())
        return failed(FillPlaceholders(Localisation::Inst_DejaLa(), {request.name}));
    qint64 total = 0;
    bool sizesKnown = true;
    // An archive changed since the plan has another stamp and is listed and checked afresh.
    if (request.listed && request.listed->archive == ArchiveStamp::of(request.archive)) {
        total = request.listed->bytes;
        sizesKnown = request.listed->sizesKnown;
    } else {
        const ArchiveListing listing = listArchive(request.archive);
        if (!listing.error.isEmpty())
            return failed(listing.error);
        // Every member checked, and the pack's size known, before anything is written.
        for (qsizetype i = 0; i < listing.members.size(); ++i) {
            const Placement placement = placementOf(listing.members.at(i), request.packRoot);
            if (!placement.refusal.isEmpty())
                return failed(FillPlaceholders(
                    Localisation::Inst_MembreRefuse(),
                    {QString::fromUtf8(listing.members.at(i).path), placement.refusal}));
            // Sizes count for this pack only, though a refused member of any pack has already
            // ended the install above.
            if (placement.inPack)
                total += listing.sizes.at(i);
        }
        sizesKnown = listing.sizesKnown;
    }
    const qint64 archiveBytes = QFileInfo(request.archive).size();
    // An archive of 5 MB may unpack to 500 MB at most. The floor of 1 keeps the bound at 100 bytes
    // for an empty file.
    const qint64 ratioBound = std::max<qint64>(archiveBytes, 1) * MaxUnpackRatio;
    if (total > ratioBound)
        return failed(
            FillPlaceholders(Localisation::Inst_Bombe(), {QString::number(MaxUnpackRatio)}));
    if (QString why = noRoomFor(request.customScenery, total); !why.isEmpty())
        return failed(why);

    // Made inside the destination's own folder, so that the last step is a rename and not a copy.
    UnfinishedFolder into(request.customScenery, QLatin1String(UnfinishedPrefix), request.name);
    if (!into.isValid())
        return failed(cannotWriteText(request.customScenery));
    // A lying size stops at what was announced; an unknown one at the bomb's bound.
    Writer writer(request, into.path(), sizesKnown ? total : ratioBound);
    if (const QString why = writer.run(); !why.isEmpty())
        return failed(why);
    // The name may have been taken while the pack was being written; the rename then fails and the
    // pack is dropped.
    if (!into.putInPlace(finalPath))
        return failed(cannotWriteText(finalPath));
    UnpackResult result;
    result.ok = true;
    result.bytes = writer.written();
    return result;
}

QString noRoomFor(const QString& folder, qint64 bytes)
{
    const QStorageInfo disk(folder);
    // The margin comes on top: a pack of 100 MB needs 164 MB available.
    if (!disk.isValid() || disk.bytesAvailable() >= bytes + FreeSpaceMargin)
        return {};
    return FillPlaceholders(Localisation::Inst_PlaceManque(),
                            {megabytes(bytes), megabytes(disk.bytesAvailable())});
}

QString cannotWriteText(const QString& path)
{
    return FillPlaceholders(Localisation::Inst_EcritureImpossible(),
                            {QDir::toNativeSeparators(path)});
}

ArchiveStamp ArchiveStamp::of(const QString& path)
{
    const QFileInfo info(path);
    // The default stamp has size -1, which no existing file has.
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch(),
            info.metadataChangeTime().toMSecsSinceEpoch()};
}

// The name is cut so the whole stays within 255 bytes: with the install prefix, 24 bytes, then at
// most 64 × 3 for the name, 7 for the random ending and 5 for ".lock" make 228.
UnfinishedFolder::UnfinishedFolder(const QString& parent, const QString& prefix,
                                   const QString& name)
    : m_dir(QDir(parent).filePath(prefix + name.left(64) + u"-XXXXXX"_s))
{
    if (!m_dir.isValid())
        return;
    // The lock lies beside the folder, not in it, so the rename does not carry it into the pack.
    m_lock = std::make_unique<QLockFile>(m_dir.path() + u".lock"_s);
    m_locked = m_lock->tryLock(0);
}

bool UnfinishedFolder::putInPlace(const QString& finalPath)
{
    if (!isValid())
        return false;
#ifdef __linux__
    // rename() would replace an empty folder made at that instant, and its owner's files with it.
    const QByteArray from = QFile::encodeName(m_dir.path());
    const QByteArray to = QFile::encodeName(finalPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        return false;
#else
    if (QFileInfo(finalPath).exists() || QFileInfo(finalPath).isSymLink()
        || !QDir().rename(m_dir.path(), finalPath))
        return false;
#endif
    // Only after a successful rename: until then the destructor must still remove the folder.
    m_dir.setAutoRemove(false);
    // A temporary folder is its owner's alone; a pack is read by whoever runs X-Plane.
    QFile::setPermissions(finalPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::ExeOther);
    return true;
}

QStringList removeUnfinished(const QString& parent, const QString& prefix)
{
    QStringList removed;
    const QDir folder(parent);
    // The install prefix starts with a dot, so Hidden is needed to see these folders at all.
    // Symbolic links are left alone.
    const QStringList left = folder.entryList(
        {prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : left) {
        // Another run holds the lock of the folder it writes; a dead one's lock is stale.
        QLockFile lock(folder.filePath(name) + u".lock"_s);
        if (!lock.tryLock(0))
            continue;
        // A folder that could not be removed whole is not reported, and is tried again at the next
        // call.
        if (QDir(folder.filePath(name)).removeRecursively())
            removed << name;
    }
    return removed;
}

} // namespace kv
