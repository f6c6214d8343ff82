/*
 * Lists an archive's members and streams their data, through libarchive or, for a zip whose
 * directory suffices, without it. `openArchive` prepares the thread's locale and the reader,
 * `forEachMember` drives the loop over headers, and its callback may call `memberOf` for a
 * description or `readMemberData` for the contents. Errors travel as text, where an empty string
 * means none. Entries and data blocks belong to the reader and hold until its next step, so
 * whatever must last has to be copied.
 */
#include "archivelisting.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#ifdef Q_OS_UNIX
#include <langinfo.h>
#include <locale.h>
#endif

namespace kv {

namespace {

MemberKind kindOf(archive_entry* entry)
{
    // Tested before the file type, because a hard link can carry the type of a regular file and
    // would pass for one.
    if (archive_entry_hardlink(entry) != nullptr)
        return MemberKind::HardLink;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return MemberKind::File;
    case AE_IFDIR:
        return MemberKind::Folder;
    case AE_IFLNK:
        return MemberKind::SymLink;
    case AE_IFCHR:
    case AE_IFBLK:
        return MemberKind::Device;
    case AE_IFIFO:
        return MemberKind::Fifo;
    case AE_IFSOCK:
        return MemberKind::Socket;
    default:
        return MemberKind::Other;
    }
}

// Names as UTF-8 where libarchive can give them so, else the archive's own bytes, which the
// member check then refuses when they are not UTF-8.
QByteArray nameOf(const char* utf8, const char* raw)
{
    // The copy is needed, as libarchive reuses the entry's strings for the next member. With
    // neither form of the name, the result is empty.
    return QByteArray(utf8 != nullptr ? utf8 : raw != nullptr ? raw : "");
}

// libarchive converts names through the thread's locale: under a locale that is not UTF-8 (LANG=C,
// or one not installed) a 7-Zip's names, stored as UTF-16, come back empty. The thread that reads
// an archive reads names in UTF-8, whatever the user's locale.
void readNamesAsUtf8()
{
#ifdef Q_OS_UNIX
    if (QByteArrayView(nl_langinfo(CODESET)) == "UTF-8")
        return;
    // Made once and never freed, since threads go on using it after this returns. If the system
    // has no such locale, the thread keeps its own.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    // Changes the calling thread only, and for good: its other locale categories become those of
    // the C locale. A reader should therefore be used on the thread that opened it.
    if (utf8 != locale_t(nullptr))
        uselocale(utf8);
#endif
}

} // namespace

void ArchiveReaderFree::operator()(archive* reader) const
{
    // Also closes the archive if it is still open, so no separate close is needed.
    archive_read_free(reader);
}

QString archiveError(archive* reader)
{
    // The usual refusal, said in the user's language; the others as libarchive words them.
    if (QByteArrayView(archive_error_string(reader)).startsWith("Unrecognized archive format"))
        return FillPlaceholders(Localisation::Inst_ArchiveIllisible(),
                                {Localisation::Inst_FormatInconnu()});
    // May be null when libarchive recorded no message. The text belongs to the reader, so it must
    // be read before the reader is freed.
    const char* why = archive_error_string(reader);
    return FillPlaceholders(Localisation::Inst_ArchiveIllisible(),
                            {why != nullptr ? QString::fromUtf8(why) : QString()});
}

ArchiveReader openArchive(const QString& path, QString& error)
{
    readNamesAsUtf8();
    ArchiveReader reader(archive_read_new());
    // All compression filters are accepted, which lets compressed tars open, but only the formats
    // named below are tried. RAR 5 has a reader of its own, apart from the older RAR.
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_zip_seekable(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024)
        != ARCHIVE_OK) {
        // The message must be taken before the reset, which frees the reader holding it.
        error = archiveError(reader.get());
        reader.reset();
    }
    return reader;
}

ArchiveMember memberOf(archive_entry* entry)
{
    ArchiveMember member;
    member.kind = kindOf(entry);
    member.path = nameOf(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
    // The target is filled for links only, and from the field that matches the kind; for other
    // members it stays empty.
    if (member.kind == MemberKind::HardLink)
        member.linkTarget =
            nameOf(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry));
    else if (member.kind == MemberKind::SymLink)
        member.linkTarget = nameOf(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
    return member;
}

QString forEachMember(const QString& path,
                      const std::function<std::optional<QString>(archive*, archive_entry*)>& each)
{
    QString error;
    const ArchiveReader reader = openArchive(path, error);
    if (!reader)
        return error;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return {};
        // libarchive's statuses fall as they get worse: a warning (-20) still gives a usable
        // entry, while a failure (-25) or a fatal error (-30) ends the walk.
        if (status < ARCHIVE_WARN)
            return archiveError(reader.get());
        // The callback may leave the member's data unread; libarchive skips it when asked for the
        // next header.
        if (std::optional<QString> stop = each(reader.get(), entry))
            return *stop;
    }
}

QString readMemberData(archive* reader, const std::function<bool(qint64, QByteArrayView)>& take)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return {};
        if (status < ARCHIVE_WARN)
            return archiveError(reader);
        // Offsets can jump over the holes of a sparse file, so `take` must place each block by its
        // offset rather than append it. Stopping gives the same empty string as reaching the end,
        // so a caller that needs the difference must keep it itself.
        if (!take(qint64(offset), QByteArrayView(static_cast<const char*>(block), qsizetype(size))))
            return {};
    }
}

ArchiveListing listArchive(const QString& path, const std::function<bool()>& cancelled)
{
    ArchiveListing listing;
    // `peek` leaves the position at the start for `readZipDirectory`. A file that does not begin
    // with "PK", or whose directory gives no result, goes on to libarchive below.
    if (QFile file(path); file.open(QIODevice::ReadOnly) && file.peek(2) == "PK") {
        if (std::optional<QList<ZipEntry>> zip = readZipDirectory(file)) {
            for (const ZipEntry& entry : *zip) {
                listing.members.append(entry.member);
                listing.sizes.append(entry.size);
                listing.unpackedBytes += entry.size;
            }
            // Moved only after the loop has copied the members and sizes out of it.
            listing.zip = std::move(*zip);
            return listing;
        }
    }
    listing.error =
        forEachMember(path, [&](archive*, archive_entry* entry) -> std::optional<QString> {
            // The cancellation text ends up in `listing.error`, beside the members listed so far.
            if (cancelled && cancelled())
                return Localisation::Inst_ListeAnnulee();
            const ArchiveMember member = memberOf(entry);
            qint64 size = 0;
            if (member.kind == MemberKind::File) {
                // A file without a declared size counts as 0, which makes the sum a lower bound. A
                // negative size is raised to 0 so that it cannot reduce the sum.
                if (archive_entry_size_is_set(entry) != 0)
                    size = std::max<qint64>(0, archive_entry_size(entry));
                else
                    listing.sizesKnown = false;
            }
            listing.members.append(member);
            // Appended for every member, folders and links included, so that `sizes` and `members`
            // share their indexes.
            listing.sizes.append(size);
            listing.unpackedBytes += size;
            return std::nullopt;
        });
    return listing;
}

} // namespace kv
