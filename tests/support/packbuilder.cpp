/*
 * Builds the files that tests read, as bytes or on disk: DSF tiles, library.txt and airport texts,
 * and archives. DSF data is nested from the inside out, strings into tables and tables into atoms,
 * so that each length is known when its header is written. Archives come in two ways:
 * writeSevenZip and writeArchive leave the layout to libarchive, while sevenZipBytes and its
 * helpers assemble a 7z file by hand, using liblzma for compression and checksums, which gives
 * control over the coder and over whether the header is packed.
 */
#include "packbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <lzma.h>

using namespace Qt::StringLiterals;

namespace kv::test {

// Shifts rather than copies memory, so the low byte comes first on any host: 0x12345678 becomes 78
// 56 34 12.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

namespace {

// Ends each string with a NUL, the last one included: "a" and "bc" give five bytes. An empty list
// gives no bytes, so its atom is just a header.
QByteArray table(const QList<QByteArray>& strings)
{
    QByteArray bytes;
    for (const QByteArray& s : strings)
        bytes += s + '\0';
    return bytes;
}

} // namespace

// The id is put together with its first letter in the high byte and then written low byte first,
// so HEAD stands in the file as DAEH. The length counts the 8 header bytes too: an empty payload
// gives 8.
QByteArray atom(const char (&id)[5], const QByteArray& payload)
{
    const quint32 value = quint32(quint8(id[0])) << 24 | quint32(quint8(id[1])) << 16
                          | quint32(quint8(id[2])) << 8 | quint32(quint8(id[3]));
    return le32(value) + le32(quint32(8 + payload.size())) + payload;
}

// Geometry that is not empty replaces the filler altogether, and content.padding then has no
// effect.
QByteArray dsfBytes(const DsfContent& content, const QByteArray& geometry)
{
    // Keys and values alternate in one flat list, so anything added must come as a pair. The
    // bounds are fixed and do not follow the name the caller gives the file.
    QList<QByteArray> props = {"sim/west", "2", "sim/south", "48",
                               "sim/east", "3", "sim/north", "49"};
    if (content.overlay)
        props << "sim/overlay"
              << "1";
    props << "sim/creation_agent"
          << "kestrolvandium tests";
    const auto utf8 = [](const QStringList& names) {
        QList<QByteArray> bytes;
        for (const QString& name : names)
            bytes << name.toUtf8();
        return bytes;
    };
    QByteArray dsf = "XPLNEDSF" + le32(1);
    dsf += atom("HEAD", atom("PROP", table(props)));
    // All four tables are written even when empty, and a name's place in its list is its place in
    // the table.
    dsf += atom("DEFN", atom("TERT", table(utf8(content.terrains)))
                            + atom("OBJT", table(utf8(content.objects)))
                            + atom("POLY", table(utf8(content.polygons)))
                            + atom("NETW", table(utf8(content.networks))));
    dsf += atom("GEOD", geometry.isEmpty() ? QByteArray(content.padding, '\x5A') : geometry);
    dsf += atom("CMDS", {});
    dsf += QByteArray(16, '\x11'); // where the MD5 goes
    return dsf;
}

bool writeSevenZip(const QString& path, const QList<std::pair<QString, QByteArray>>& files,
                   int level, const QByteArray& method)
{
    archive* writer = archive_write_new();
    // The format is set first because the options are addressed to it, and both precede opening
    // the file. An empty method or a level of 0 leaves libarchive's own default in place.
    bool ok =
        archive_write_set_format_7zip(writer) == ARCHIVE_OK
        && (method.isEmpty()
            || archive_write_set_format_option(writer, "7zip", "compression", method.constData())
                   == ARCHIVE_OK)
        && (level == 0
            || archive_write_set_format_option(writer, "7zip", "compression-level",
                                               QByteArray::number(level).constData())
                   == ARCHIVE_OK)
        && archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (qsizetype i = 0; ok && i < files.size(); ++i) {
        const auto& [name, content] = files.at(i);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.toUtf8().constData());
        archive_entry_set_size(entry, content.size());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK
             && archive_write_data(writer, content.constData(), size_t(content.size()))
                    == content.size();
        archive_entry_free(entry);
    }
    // The close stands before ok in the expression so that it runs after a failure too. It also
    // writes the archive's closing headers, so its result counts.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits. The top byte is used because the low bits of such
        // a generator repeat quickly. Seed 1 gives the state 0x41C67EA6 and so the first byte
        // 0x41; the same seed gives the same bytes again.
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    return bytes;
}

bool writeArchive(const QString& path, const QByteArray& format, const QList<TestMember>& members)
{
    archive* writer = archive_write_new();
    bool ok = true;
    // A format name that matches none of the branches ends in the last one and gives a gzipped
    // tar.
    if (format == "zip" || format == "zipstore")
        ok = archive_write_set_format_zip(writer) == ARCHIVE_OK
             && (format == "zip"
                 || archive_write_set_options(writer, "zip:compression=store") == ARCHIVE_OK);
    else if (format == "7zip")
        ok = archive_write_set_format_7zip(writer) == ARCHIVE_OK;
    else if (format == "tar")
        ok = archive_write_set_format_pax_restricted(writer) == ARCHIVE_OK;
    else
        ok = archive_write_set_format_pax_restricted(writer) == ARCHIVE_OK
             && archive_write_add_filter_gzip(writer) == ARCHIVE_OK;
    ok = ok
         && archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const TestMember& member : members) {
        if (!ok)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, member.path.constData());
        archive_entry_set_perm(entry, 0644);
        // Stays 0 for every kind but File: a link's content is its target, not data to store.
        qsizetype dataSize = 0;
        switch (member.kind) {
        case TestMember::Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            dataSize = member.content.size();
            break;
        case TestMember::Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case TestMember::Kind::SymLink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_copy_symlink(entry, member.content.constData());
            break;
        case TestMember::Kind::HardLink:
            // libarchive tells a hard link by its target, not by a file type of its own.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_copy_hardlink(entry, member.content.constData());
            break;
        case TestMember::Kind::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_entry_set_size(entry, dataSize);
        // ARCHIVE_WARN is negative like the failure codes but nearer to zero, so this accepts an
        // entry written with a warning and refuses a failed one.
        ok = archive_write_header(writer, entry) >= ARCHIVE_WARN
             && (dataSize == 0
                 || archive_write_data(writer, member.content.constData(), size_t(dataSize))
                        == dataSize);
        archive_entry_free(entry);
    }
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

namespace {

// 7-Zip's variable-length number: leading one bits in the first byte count the bytes after it.
QByteArray number(quint64 value)
{
    quint8 first = 0;
    quint8 mask = 0x80;
    int extra = 0;
    for (; extra < 8; ++extra) {
        // With `extra` bytes to follow, 7 * (extra + 1) bits are available. 300 does not fit in 7,
        // so the first byte becomes 0x80, then takes 300 >> 8 = 1, and the result is 81 2C. From
        // 2^56 up the loop runs out, giving FF and eight full bytes.
        if (value < (quint64(1) << (7 * (extra + 1)))) {
            first |= quint8(value >> (8 * extra));
            break;
        }
        first |= mask;
        mask >>= 1;
    }
    QByteArray bytes(1, char(first));
    for (int i = 0; i < extra; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

// Keeps the low `count` bytes and drops the rest: le(0x1234, 2) gives 34 12.
QByteArray le(quint64 value, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

quint32 crc(const QByteArray& bytes)
{
    return lzma_crc32(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0);
}

struct Packed
{
    QByteArray bytes;
    QByteArray coder; // the folder's one coder: flags, method id, properties
};

// `content` packed raw, with the coder that tells how to unpack it.
Packed pack(const QByteArray& content, bool lzma2)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    // The second element ends the list, since liblzma is given no count.
    lzma_filter filters[2] = {{lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    Packed packed;
    // Leaves room for data that does not shrink, plus a reserve for short input: 1000 bytes get
    // 2524. If the output still does not fit, the encoder fails and an empty Packed is returned.
    packed.bytes.resize(content.size() + content.size() / 2 + 1024);
    size_t written = 0;
    if (lzma_raw_buffer_encode(
            filters, nullptr, reinterpret_cast<const uint8_t*>(content.constData()),
            size_t(content.size()), reinterpret_cast<uint8_t*>(packed.bytes.data()), &written,
            size_t(packed.bytes.size()))
        != LZMA_OK)
        return {};
    packed.bytes.resize(qsizetype(written));
    uint32_t size = 0;
    lzma_properties_size(&size, &filters[0]);
    QByteArray properties(qsizetype(size), '\0');
    lzma_properties_encode(&filters[0], reinterpret_cast<uint8_t*>(properties.data()));
    const QByteArray method = lzma2 ? QByteArray("\x21", 1) : QByteArray("\x03\x01\x01", 3);
    // The low bits hold the length of the method id, and 0x20 says that properties follow, so
    // LZMA2 starts with 21 and LZMA with 23. The raw stream has no header of its own, so a reader
    // can learn the properties only from here.
    packed.coder = char(0x20 | method.size()) + method + number(quint64(size)) + properties;
    return packed;
}

// PackInfo and UnpackInfo of one packed stream at `packPos` (after the signature header).
QByteArray streamsInfo(quint64 packPos, const Packed& packed, const QByteArray& content)
{
    // Zero bytes are added as QByteArray(n, '\0') because a NUL inside a plain literal would end
    // it early. The size after the position is that of the packed bytes; the later size and the
    // checksum are those of the unpacked content.
    return "\x06" + number(packPos) + number(1) + "\x09" + number(quint64(packed.bytes.size()))
           + QByteArray(1, '\0') + "\x07\x0B" + number(1) + QByteArray(1, '\0') + number(1)
           + packed.coder + "\x0C" + number(quint64(content.size())) + "\x0A\x01"
           + le(crc(content), 4) + QByteArray(2, '\0');
}

} // namespace

QByteArray sevenZipBytes(const QString& name, const QByteArray& content, SevenZipShape shape)
{
    const Packed file = pack(content, shape.lzma2);
    QByteArray names(1, '\0'); // not external
    // Each UTF-16 unit goes low byte first, and a zero unit ends the name. The size written below
    // includes the leading flag byte, so the name "a" counts 5.
    for (const QChar c : name)
        names += le(c.unicode(), 2);
    names += QByteArray(2, '\0');
    QByteArray header = "\x01\x04" + streamsInfo(0, file, content) + "\x05" + number(1) + "\x11"
                        + number(quint64(names.size())) + names + QByteArray(2, '\0');
    QByteArray body = file.bytes;
    if (shape.packedHeader) {
        // The header is packed with LZMA whatever shape.lzma2 says. Its packed bytes go behind the
        // file's, so body.size() must be read before the append. The new header then only
        // describes where the real one lies and how to unpack it.
        const Packed packedHeader = pack(header, false);
        header = "\x17" + streamsInfo(quint64(body.size()), packedHeader, header);
        body += packedHeader.bytes;
    }
    return sevenZipAround(body, header);
}

QByteArray sevenZipAround(const QByteArray& body, const QByteArray& endHeader)
{
    // The end header's position is counted from the end of the 32 bytes in front (8 signature, 4
    // checksum, these 20): a 100-byte body puts it at file offset 132. Both checksums are computed
    // from the bytes given, so even an end header with odd contents matches its own.
    const QByteArray next =
        le(quint64(body.size()), 8) + le(quint64(endHeader.size()), 8) + le(crc(endHeader), 4);
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + le(crc(next), 4) + next + body + endHeader;
}

// Makes the encoder in the unnamed namespace available to callers, so that they can write an end
// header by hand and pass it to sevenZipAround.
QByteArray sevenZipNumber(quint64 value)
{
    return number(value);
}

QByteArray libraryTxt(const QStringList& lines)
{
    return "A\n800\nLIBRARY\n\n" + lines.join(u'\n').toUtf8() + '\n';
}

// Stops at the first folder or file that cannot be written and leaves the earlier ones in place.
// No scenery_packs.ini is among the files.
bool writeCheckPacks(const QString& root, const QStringList& objects)
{
    DsfContent airport;
    airport.objects = objects;
    const std::pair<QString, QByteArray> files[] = {
        {u"Custom Scenery/Airport/Earth nav data/+40+010/+47+011.dsf"_s, dsfBytes(airport)},
        {u"Custom Scenery/MisterX/library.txt"_s,
         libraryTxt({u"EXPORT mrx/a.obj objects/a.obj"_s})},
        {u"Resources/default scenery/lib/library.txt"_s, libraryTxt({u"EXPORT lib/x.obj x.obj"_s})},
    };
    for (const auto& [relative, bytes] : files) {
        const QString path = QDir(root).filePath(relative);
        QFile file(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
            || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

QByteArray aptDat(const QList<std::pair<QByteArray, std::pair<double, double>>>& airports)
{
    QByteArray text = "I\n1200 Version - data cycle 2024.01\n\n";
    // The pair holds latitude first, then longitude. Fixed notation with six decimals keeps
    // exponents out of the text: 47.5 becomes 47.500000.
    for (const auto& [id, place] : airports) {
        text += "1      433 1 0 " + id + " Test airport " + id + "\n";
        text += "1302 icao_code " + id + "\n";
        text += "1302 datum_lat " + QByteArray::number(place.first, 'f', 6) + "\n";
        text += "1302 datum_lon " + QByteArray::number(place.second, 'f', 6) + "\n";
    }
    // Written after the loop, so an empty list still gives a header and this closing row.
    text += "99\n";
    return text;
}

} // namespace kv::test
