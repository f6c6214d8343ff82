/*
 * Reads a zip's central directory into a list of members, and gives out the content of one member
 * at a time. readZipDirectory finds the end record in the file's tail, loads the directory whole
 * and walks its entries; whatever it does not handle makes it return nothing, and the caller then
 * turns to libarchive for the entire archive. readZipMember takes an entry of that list, finds its
 * data through the local header, and copies or inflates it block by block into a callback. Both
 * move the device's position, so the callback must not seek or read that device.
 */
#include "zipdirectory.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QIODevice>
#include <QUtf8StringView>

#include <zlib.h>

namespace kv {

namespace {

using namespace Qt::StringLiterals;

// The signatures are compared as little-endian numbers: 0x06054b50 stands in the file as the bytes
// 50 4b 05 06, which begin with "PK".
constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 End64Signature = 0x06064b50;
constexpr quint32 End64LocatorSignature = 0x07064b50;
constexpr quint32 EntrySignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
// The end record without its comment.
constexpr qint64 EndSize = 22;
// The comment's length is a two-byte field, so this is the longest there can be.
constexpr qint64 MaxComment = 0xFFFF;
// Far beyond the directory of any pack: a larger one is not read into memory.
constexpr qint64 MaxDirectory = 256ll * 1024 * 1024;

// Reads a little-endian number of up to 8 bytes: 50 4b gives 0x4b50. The cast to quint8 keeps
// bytes from 0x80 up from being sign-extended. The caller makes sure the bytes are there.
quint64 le(const char* at, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(at[i]);
    return value;
}

// Can give fewer bytes than asked, or none, so callers compare the size. A negative offset comes
// up in practice: the place of a zip64 locator in a tiny file, or a 64-bit field too large for
// qint64.
QByteArray readAt(QIODevice& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    return file.read(size);
}

struct End
{
    quint64 entries = 0;
    quint64 size = 0;
    quint64 offset = 0;
};

// Searches backwards from the last place an end record fits. The tail read is at most 22 + 65535 =
// 65557 bytes; in a file shorter than 22 bytes the loop does not run.
std::optional<End> findEnd(QIODevice& file)
{
    const qint64 fileSize = file.size();
    const qint64 tail = std::min(fileSize, EndSize + MaxComment);
    const QByteArray bytes = readAt(file, fileSize - tail, tail);
    if (bytes.size() != tail)
        return std::nullopt;
    for (qint64 at = tail - EndSize; at >= 0; --at) {
        const char* p = bytes.constData() + at;
        // The signature may also occur inside a comment, so the record must end exactly at the
        // file's end: with a comment of 5 bytes it starts 27 bytes before it.
        if (le(p, 4) != EndSignature || at + EndSize + qint64(le(p + 20, 2)) != tail)
            continue;
        if (le(p + 4, 2) != 0 || le(p + 6, 2) != 0)
            return std::nullopt; // an archive on several disks
        End end{le(p + 10, 2), le(p + 12, 4), le(p + 16, 4)};
        // A field at its maximum says that the real value is in the zip64 record.
        if (end.entries != 0xFFFF && end.size != 0xFFFFFFFF && end.offset != 0xFFFFFFFF)
            return end;
        // Zip64: the locator stands right before the end record.
        const qint64 locatorAt = fileSize - tail + at - 20;
        const QByteArray locator = readAt(file, locatorAt, 20);
        if (locator.size() != 20 || le(locator.constData(), 4) != End64LocatorSignature)
            return std::nullopt;
        // The locator holds the zip64 record's offset from the file's start; the 56 bytes are that
        // record's fixed part.
        const QByteArray end64 = readAt(file, qint64(le(locator.constData() + 8, 8)), 56);
        if (end64.size() != 56 || le(end64.constData(), 4) != End64Signature)
            return std::nullopt;
        const char* q = end64.constData();
        return End{le(q + 32, 8), le(q + 40, 8), le(q + 48, 8)};
    }
    return std::nullopt;
}

// The high byte of `madeBy` names the system whose attributes these are. Unix attributes
// 0x41ED0000 shift down to 0x41ED, octal 040755, a folder. A Unix mode of another type, or of
// none, falls through to the test on the name.
MemberKind kindOf(quint16 madeBy, quint32 external, const QByteArray& name)
{
    if (madeBy >> 8 == 3) { // Unix: the mode in the attributes' high half
        switch ((external >> 16) & 0170000) {
        case 0040000:
            return MemberKind::Folder;
        case 0120000:
            return MemberKind::SymLink;
        case 0020000:
        case 0060000:
            return MemberKind::Device;
        case 0010000:
            return MemberKind::Fifo;
        case 0140000:
            return MemberKind::Socket;
        default:
            break;
        }
    }
    // A final slash marks a folder whatever the system; 0x10 is the DOS attribute for one and is
    // read only when the system is DOS.
    if (name.endsWith('/') || (madeBy >> 8 == 0 && (external & 0x10) != 0))
        return MemberKind::Folder;
    return MemberKind::File;
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
}

// The zip format's code page for names not marked UTF-8 (IBM 437), from 0x80 up; Windows's own
// compressed folders write theirs so.
constexpr char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A name not marked UTF-8, as UTF-8: as it is when it reads as UTF-8 already (what tools on Linux
// and macOS write without the mark), else from IBM 437.
QByteArray unmarkedName(const QByteArray& name)
{
    // A name in IBM 437 that happens to be valid UTF-8 is taken as UTF-8. In any other, a byte
    // such as 0x82 is looked up at index 2, the table starting at 0x80.
    if (isAscii(name) || QUtf8StringView(name).isValidUtf8())
        return name;
    QString text;
    text.reserve(name.size());
    for (const char c : name)
        text.append(quint8(c) < 0x80 ? QChar(char16_t(c)) : QChar(Cp437High[quint8(c) - 0x80]));
    return text.toUtf8();
}

QString unreadable(const QByteArray& name)
{
    return FillPlaceholders(
        Localisation::Inst_ArchiveIllisible(),
        {QString::fromUtf8(name) + u" : "_s + Localisation::Inst_MembreAbime()});
}

} // namespace

// One entry that cannot be handled gives up the whole directory, so that the caller does not
// install from a partial list.
std::optional<QList<ZipEntry>> readZipDirectory(QIODevice& file)
{
    const std::optional<End> end = findEnd(file);
    const qint64 fileSize = file.size(); // asked once: a file's size is a system call each time
    if (!end || end->size > quint64(MaxDirectory) || end->offset + end->size > quint64(fileSize))
        return std::nullopt;
    const QByteArray directory = readAt(file, qint64(end->offset), qint64(end->size));
    if (directory.size() != qint64(end->size))
        return std::nullopt;
    QList<ZipEntry> entries;
    // The count is only a claim of the file, so the memory reserved for it is capped.
    entries.reserve(qsizetype(std::min<quint64>(end->entries, 1'000'000)));
    const char* p = directory.constData();
    const char* const stop = p + directory.size();
    // 46 bytes is an entry's fixed part. The walk ends at the first thing that is not an entry;
    // the count compared below tells whether it ended too soon.
    while (p + 46 <= stop && le(p, 4) == EntrySignature) {
        const quint16 madeBy = quint16(le(p + 4, 2));
        const quint16 flags = quint16(le(p + 8, 2));
        ZipEntry entry;
        entry.method = quint16(le(p + 10, 2));
        entry.packedSize = qint64(le(p + 20, 4));
        entry.size = qint64(le(p + 24, 4));
        const qint64 nameSize = qint64(le(p + 28, 2));
        const qint64 extraSize = qint64(le(p + 30, 2));
        const qint64 commentSize = qint64(le(p + 32, 2));
        const quint32 external = quint32(le(p + 38, 4));
        entry.headerOffset = qint64(le(p + 42, 4));
        // 0x41 is bits 0 and 6, the two marks of encryption. The lengths come from the file, so
        // the name and the extra fields must be shown to end inside the directory before they are
        // read.
        if (le(p + 34, 2) != 0 || (flags & 0x41) != 0 || p + 46 + nameSize + extraSize > stop)
            return std::nullopt; // another disk, or encrypted
        const QByteArray stored(p + 46, nameSize);
        // Bit 11 of the flags says that the name is UTF-8.
        const QByteArray name = (flags & 0x800) != 0 ? stored : unmarkedName(stored);
        // Each extra field is a two-byte id, a two-byte size and the data, so a field of size 16
        // moves on by 20 bytes.
        for (const char* x = p + 46 + nameSize; x + 4 <= p + 46 + nameSize + extraSize;) {
            const quint16 id = quint16(le(x, 2));
            const qint64 size = qint64(le(x + 2, 2));
            const char* field = x + 4;
            if (field + size > p + 46 + nameSize + extraSize)
                return std::nullopt;
            if (id == 0x7075)
                return std::nullopt; // a Unicode name beside the stored one
            if (id == 0x0001) {      // zip64: the values too large for the entry, in this order
                const char* v = field;
                // Only values at 0xFFFFFFFF in the entry are present in the field. When the sizes
                // fit and the offset alone does not, the first 8 bytes are the offset.
                const auto next = [&](qint64& value) {
                    if (value != 0xFFFFFFFF)
                        return true;
                    if (v + 8 > field + size)
                        return false;
                    value = qint64(le(v, 8));
                    v += 8;
                    return true;
                };
                if (!next(entry.size) || !next(entry.packedSize) || !next(entry.headerOffset))
                    return std::nullopt;
            }
            x = field + size;
        }
        entry.member.path = name;
        entry.member.kind = kindOf(madeBy, external, name);
        // A link's target is its content: libarchive reads it.
        if (entry.member.kind == MemberKind::SymLink || entry.size < 0 || entry.packedSize < 0
            || entry.headerOffset < 0 || entry.headerOffset >= fileSize)
            return std::nullopt;
        // A folder has no content to read, whatever sizes its entry gives.
        if (entry.member.kind != MemberKind::File)
            entry.size = entry.packedSize = 0;
        else if (entry.method != 0 && entry.method != 8)
            return std::nullopt; // bzip2, LZMA, zstd…: libarchive's

        entries.append(entry);
        p += 46 + nameSize + extraSize + commentSize;
    }
    if (quint64(entries.size()) != end->entries && end->entries != 0xFFFF)
        return std::nullopt;
    // Offsets that do not lead to a member's header (data before the archive, as in a
    // self-extracting one) are libarchive's to sort out.
    if (!entries.isEmpty()) {
        // Only the first entry is tried here; readZipMember tests the signature again for each
        // member it reads.
        const QByteArray local = readAt(file, entries.constFirst().headerOffset, 4);
        if (local.size() != 4 || le(local.constData(), 4) != LocalSignature)
            return std::nullopt;
    }
    return entries;
}

// An empty answer means that the member is whole or that `take` asked to stop, so the caller must
// remember its own reason. The bytes given to `take` hold only during the call, the buffer being
// reused.
QString readZipMember(QIODevice& file, const ZipEntry& entry,
                      const std::function<bool(QByteArrayView)>& take)
{
    const QByteArray local = readAt(file, entry.headerOffset, 30);
    if (local.size() != 30 || le(local.constData(), 4) != LocalSignature)
        return unreadable(entry.member.path);
    // The local header has its own name and extra lengths, and its extra fields may differ from
    // the directory's. An offset of 1000 with a name of 9 and 28 of extra puts the data at 1067.
    qint64 at = entry.headerOffset + 30 + qint64(le(local.constData() + 26, 2))
                + qint64(le(local.constData() + 28, 2));
    if (at + entry.packedSize > file.size() || !file.seek(at))
        return unreadable(entry.member.path);
    constexpr qint64 Block = 256 * 1024;
    qint64 left = entry.packedSize;
    qint64 written = 0;
    if (entry.method == 0) {
        // Stored data is the content itself, so the two sizes must agree.
        if (entry.packedSize != entry.size)
            return unreadable(entry.member.path);
        while (left > 0) {
            const QByteArray bytes = file.read(std::min(left, Block));
            // The file ended, or failed, before the announced size was read.
            if (bytes.isEmpty())
                return unreadable(entry.member.path);
            left -= bytes.size();
            if (!take(bytes))
                return {};
        }
        return {};
    }
    if (entry.method != 8)
        return unreadable(entry.member.path);
    z_stream stream{};
    // Negative window bits ask zlib for raw deflate, without the zlib header and trailer, which is
    // how a zip holds it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return unreadable(entry.member.path);
    QByteArray output(Block, Qt::Uninitialized);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        QByteArray input;
        // Reads stop at the member's packed size, so the next member's bytes are not fed to
        // inflate. With nothing left the input stays empty, and inflate gets a last call to
        // finish.
        if (left > 0) {
            input = file.read(std::min(left, Block));
            if (input.isEmpty())
                break;
            left -= input.size();
        }
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(input.size());
        // A full output buffer means there may be more from the same input. If the output ended
        // just there, the next call makes nothing and answers Z_BUF_ERROR, which is therefore not
        // taken as a failure.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            const qint64 made = output.size() - qint64(stream.avail_out);
            written += made;
            // Never more than the directory said: a lying size stops here.
            if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                || written > entry.size) {
                inflateEnd(&stream);
                return unreadable(entry.member.path);
            }
            if (made > 0 && !take(QByteArrayView(output.constData(), made))) {
                inflateEnd(&stream);
                return {};
            }
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
        // The packed data is used up without an end mark; without this the loop would turn
        // forever.
        if (input.isEmpty() && status != Z_STREAM_END)
            break;
    }
    inflateEnd(&stream);
    // The end mark alone is not enough: content shorter than the directory announced is refused
    // too.
    return status == Z_STREAM_END && written == entry.size ? QString()
                                                           : unreadable(entry.member.path);
}

} // namespace kv
