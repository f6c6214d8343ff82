#include "sevenzip.h"

#include <QFile>
#include <QtEndian>

#include <lzma.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kv::scan {
namespace {

// Property ids of the 7-Zip header.
enum : quint64 {
    End = 0x00,
    Header = 0x01,
    ArchiveProperties = 0x02,
    AdditionalStreamsInfo = 0x03,
    MainStreamsInfo = 0x04,
    FilesInfo = 0x05,
    PackInfo = 0x06,
    UnpackInfo = 0x07,
    SubStreamsInfo = 0x08,
    Size = 0x09,
    Crc = 0x0A,
    Folder = 0x0B,
    CodersUnpackSize = 0x0C,
    NumUnpackStream = 0x0D,
    EncodedHeader = 0x17,
};

constexpr qint64 SignatureHeaderSize = 32;
// A one-file archive's header is a few hundred bytes; one over 1 MiB describes thousands of files.
constexpr quint64 MaxHeaderSize = 1 << 20;
constexpr quint64 MethodLzma = 0x030101;
constexpr quint64 MethodLzma2 = 0x21;

// Reads the header's bytes and numbers; any read past the end marks the cursor bad and gives 0.
class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    bool bad() const { return m_bad; }

    quint8 byte()
    {
        if (m_at >= m_bytes.size()) {
            m_bad = true;
            return 0;
        }
        return quint8(m_bytes.at(m_at++));
    }

    // 7-Zip's variable-length number: the leading one bits of the first byte count the bytes that
    // follow, the rest of the first byte gives the highest bits.
    quint64 number()
    {
        const quint8 first = byte();
        quint64 value = 0;
        quint8 mask = 0x80;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0)
                return value | quint64(first & (mask - 1)) << (8 * i);
            value |= quint64(byte()) << (8 * i);
            mask >>= 1;
        }
        return value;
    }

    quint32 le32()
    {
        const QByteArrayView bytes = take(4);
        return bytes.size() == 4 ? qFromLittleEndian<quint32>(bytes.data()) : 0;
    }

    QByteArrayView take(quint64 count)
    {
        if (count > quint64(m_bytes.size() - m_at)) {
            m_bad = true;
            m_at = m_bytes.size();
            return {};
        }
        const QByteArrayView taken = m_bytes.sliced(m_at, qsizetype(count));
        m_at += qsizetype(count);
        return taken;
    }

    // A bit field of `count` bits, high bit first; the number of bits set.
    quint64 bitsSet(quint64 count)
    {
        quint64 set = 0;
        for (const char c : take((count + 7) / 8))
            set += quint64(std::popcount(quint8(c)));
        return set;
    }

    // CRCs of `count` streams: "all defined", else a bit field, then four bytes per CRC.
    void skipDigests(quint64 count)
    {
        const quint64 defined = byte() != 0 ? count : bitsSet(count);
        take(defined * 4);
    }

    // The same, saying which are defined; `count` must be bounded by the caller, as it is
    // allocated.
    QList<bool> digests(quint64 count)
    {
        QList<bool> defined;
        if (byte() != 0) {
            defined.fill(true, qsizetype(count));
        } else {
            const QByteArrayView bits = take((count + 7) / 8);
            if (bad())
                return defined;
            for (quint64 i = 0; i < count; ++i)
                defined << ((quint8(bits.at(qsizetype(i / 8))) >> (7 - i % 8)) & 1);
        }
        take(4 * quint64(std::count(defined.cbegin(), defined.cend(), true)));
        return defined;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_bad = false;
};

// One packed stream and how it unpacks: the only shape decoded here.
struct Stream
{
    quint64 packPos = 0; // after the signature header
    quint64 packSize = 0;
    quint64 unpackSize = 0;
    lzma_vli filter = LZMA_VLI_UNKNOWN;
    QByteArray properties;
    std::optional<quint32> crc;
    quint64 folders = 0; // as the archive says; only 1 is decoded
    quint64 filesInFirstFolder = 1;
};

// PackInfo, UnpackInfo and SubStreamsInfo, after their id; nullopt for what is not decoded here.
std::optional<Stream> readStreamsInfo(Cursor& c)
{
    Stream stream;
    quint64 packStreams = 0;
    quint64 id = c.number();
    if (id == PackInfo) {
        stream.packPos = c.number();
        packStreams = c.number();
        if (packStreams != 1)
            return std::nullopt;
        for (id = c.number(); id != End && !c.bad(); id = c.number()) {
            if (id == Size)
                stream.packSize = c.number();
            else if (id == Crc)
                c.skipDigests(packStreams);
            else
                return std::nullopt;
        }
        id = c.number();
    }
    if (id != UnpackInfo || c.number() != Folder)
        return std::nullopt;
    stream.folders = c.number();
    if (stream.folders != 1 || c.byte() != 0) // one folder, inline
        return std::nullopt;
    if (c.number() != 1) // one coder: no encryption, no filter before the compression
        return std::nullopt;
    const quint8 flags = c.byte();
    if ((flags & 0xC0) != 0)
        return std::nullopt;
    const quint64 method = [&] {
        quint64 value = 0;
        for (const char b : c.take(flags & 0x0F))
            value = value << 8 | quint8(b);
        return value;
    }();
    if ((flags & 0x10) != 0 && (c.number() != 1 || c.number() != 1))
        return std::nullopt;
    if ((flags & 0x20) != 0)
        stream.properties = c.take(c.number()).toByteArray();
    if (method == MethodLzma && stream.properties.size() == 5)
        stream.filter = LZMA_FILTER_LZMA1;
    else if (method == MethodLzma2 && stream.properties.size() == 1)
        stream.filter = LZMA_FILTER_LZMA2;
    else
        return std::nullopt;
    if (c.number() != CodersUnpackSize)
        return std::nullopt;
    stream.unpackSize = c.number();
    id = c.number();
    if (id == Crc) {
        if (c.byte() != 0 || c.bitsSet(1) == 1)
            stream.crc = c.le32();
        id = c.number();
    }
    if (id != End)
        return std::nullopt;
    id = c.number();
    if (id == SubStreamsInfo) {
        for (id = c.number(); id != End && !c.bad(); id = c.number()) {
            if (id == NumUnpackStream) {
                stream.filesInFirstFolder = c.number();
            } else if (id == Size) {
                if (stream.filesInFirstFolder > 1)
                    return stream; // several files: their sizes do not matter here
            } else if (id == Crc) {
                const bool known = stream.filesInFirstFolder == 1 && stream.crc;
                c.skipDigests(known ? 0 : stream.filesInFirstFolder);
            } else {
                return std::nullopt;
            }
        }
        id = c.number();
    }
    if (id != End || c.bad())
        return std::nullopt;
    return stream;
}

// The whole end header walked by its grammar, every count checked against the bytes that could
// describe what it counts, before a general reader sees it: such a reader allocates what a count
// says (an archive of 215 bytes that claimed 10^8 folders cost gigabytes).
class HeaderWalk
{
public:
    explicit HeaderWalk(QByteArrayView header) : m_cursor(header), m_size(header.size()) {}

    bool sound()
    {
        if (m_cursor.number() != Header)
            return false;
        quint64 id = m_cursor.number();
        if (id == ArchiveProperties) {
            for (quint64 type = m_cursor.number(); type != End && ok(); type = m_cursor.number())
                m_cursor.take(m_cursor.number());
            id = m_cursor.number();
        }
        if (id == AdditionalStreamsInfo) {
            streamsInfo();
            id = m_cursor.number();
        }
        if (id == MainStreamsInfo) {
            streamsInfo();
            id = m_cursor.number();
        }
        if (id == FilesInfo) {
            // Each file takes at least a bit of a bit field: more files than eight per byte left
            // cannot be described.
            count(m_cursor.number(), 8);
            for (quint64 type = m_cursor.number(); type != End && ok(); type = m_cursor.number())
                m_cursor.take(m_cursor.number());
            id = m_cursor.number();
        }
        return ok() && id == End;
    }

private:
    bool ok() const { return !m_cursor.bad() && !m_bad; }
    // A count of items of at least 1/perByte byte each, refused beyond what the header could hold.
    quint64 count(quint64 n, quint64 perByte = 1)
    {
        if (n > quint64(m_size) * perByte) {
            m_bad = true;
            return 0;
        }
        return n;
    }

    void streamsInfo()
    {
        quint64 folders = 0;
        quint64 outStreams = 0;
        quint64 id = m_cursor.number();
        if (id == PackInfo) {
            m_cursor.number(); // where the packed streams begin
            const quint64 packStreams = count(m_cursor.number());
            for (id = m_cursor.number(); id != End && ok(); id = m_cursor.number()) {
                if (id == Size)
                    for (quint64 i = 0; i < packStreams && ok(); ++i)
                        m_cursor.number();
                else if (id == Crc)
                    m_cursor.skipDigests(packStreams);
                else
                    m_bad = true;
            }
            id = m_cursor.number();
        }
        if (id == UnpackInfo) {
            if (m_cursor.number() != Folder)
                m_bad = true;
            folders = count(m_cursor.number());
            if (m_cursor.byte() != 0) // the folders are inline
                m_bad = true;
            for (quint64 f = 0; f < folders && ok(); ++f)
                outStreams += folder();
            if (m_cursor.number() != CodersUnpackSize)
                m_bad = true;
            for (quint64 i = 0; i < outStreams && ok(); ++i)
                m_cursor.number();
            for (id = m_cursor.number(); id != End && ok(); id = m_cursor.number()) {
                if (id == Crc)
                    m_folderCrcs = m_cursor.digests(folders);
                else
                    m_bad = true;
            }
            id = m_cursor.number();
        }
        if (id == SubStreamsInfo) {
            // One file per folder unless said otherwise.
            QList<quint64> files(qsizetype(folders), 1);
            for (id = m_cursor.number(); id != End && ok(); id = m_cursor.number()) {
                if (id == NumUnpackStream) {
                    for (quint64& n : files)
                        n = ok() ? count(m_cursor.number(), 8) : 0;
                } else if (id == Size) {
                    for (const quint64 n : files)
                        for (quint64 i = 1; i < n && ok(); ++i)
                            m_cursor.number();
                } else if (id == Crc) {
                    // A CRC for each file, but the lone file of a folder whose CRC is known.
                    quint64 unknown = 0;
                    for (qsizetype f = 0; f < files.size(); ++f)
                        if (files.at(f) != 1 || !m_folderCrcs.value(f))
                            unknown += files.at(f);
                    m_cursor.skipDigests(count(unknown, 8));
                } else {
                    m_bad = true;
                }
            }
            id = m_cursor.number();
        }
        if (id != End)
            m_bad = true;
    }

    // One folder: its coders and their streams; returns the number of its output streams.
    quint64 folder()
    {
        // 7-Zip itself allows at most 64 coders in a folder, each of at most 64 streams.
        const quint64 coders = m_cursor.number();
        if (coders == 0 || coders > 64) {
            m_bad = true;
            return 0;
        }
        quint64 in = 0;
        quint64 out = 0;
        for (quint64 i = 0; i < coders && ok(); ++i) {
            const quint8 flags = m_cursor.byte();
            if ((flags & 0x80) != 0) {
                m_bad = true; // alternative methods: never written
                return 0;
            }
            m_cursor.take(flags & 0x0F);
            quint64 coderIn = 1;
            quint64 coderOut = 1;
            if ((flags & 0x10) != 0) {
                coderIn = m_cursor.number();
                coderOut = m_cursor.number();
                if (coderIn == 0 || coderIn > 64 || coderOut == 0 || coderOut > 64) {
                    m_bad = true;
                    return 0;
                }
            }
            if ((flags & 0x20) != 0)
                m_cursor.take(m_cursor.number());
            in += coderIn;
            out += coderOut;
        }
        const quint64 bindPairs = out - 1;
        for (quint64 i = 0; i < bindPairs && ok(); ++i) {
            m_cursor.number();
            m_cursor.number();
        }
        if (in < bindPairs) {
            m_bad = true;
            return 0;
        }
        if (in - bindPairs > 1)
            for (quint64 i = 0; i < in - bindPairs && ok(); ++i)
                m_cursor.number();
        return out;
    }

    Cursor m_cursor;
    qsizetype m_size;
    bool m_bad = false;
    QList<bool> m_folderCrcs;
};

struct FilterOptions
{
    lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    ~FilterOptions() { std::free(filters[0].options); }
};

} // namespace

struct SevenZipFile::State
{
    QFile file;
    Layout layout = Layout::Other;
    Stream stream;
    lzma_stream lzma = LZMA_STREAM_INIT;
    quint64 limit = 0;
    bool started = false; // the file's decoder
    quint64 packRead = 0;
    QByteArray input;

    ~State() { lzma_end(&lzma); }

    // The decoder for `s`, its dictionary no larger than the `upTo` bytes it will give.
    bool start(const Stream& s, quint64 upTo)
    {
        FilterOptions options;
        options.filters[0].id = s.filter;
        if (lzma_properties_decode(&options.filters[0], nullptr,
                                   reinterpret_cast<const uint8_t*>(s.properties.constData()),
                                   size_t(s.properties.size()))
            != LZMA_OK)
            return false;
        auto* lzmaOptions = static_cast<lzma_options_lzma*>(options.filters[0].options);
        // No match reaches further back than what was decoded: a dictionary of that size is enough.
        lzmaOptions->dict_size = quint32(
            std::max<quint64>(LZMA_DICT_SIZE_MIN, std::min<quint64>(upTo, lzmaOptions->dict_size)));
        lzma_end(&lzma);
        lzma = LZMA_STREAM_INIT;
        packRead = 0;
        input.clear();
        return lzma_raw_decoder(&lzma, options.filters) == LZMA_OK;
    }

    // Decodes `s` from its start until `data` holds `total` bytes or the packed bytes end; reads
    // no more packed bytes than `maxPacked`.
    bool decode(const Stream& s, QByteArray& data, quint64 total, quint64 maxPacked)
    {
        total = std::min(total, s.unpackSize);
        while (quint64(data.size()) < total) {
            if (lzma.avail_in == 0) {
                const quint64 chunk = std::min<quint64>(16 * 1024, s.packSize - packRead);
                if (chunk == 0)
                    return true; // the packed bytes ended first: the caller sees a short file
                if (packRead + chunk > maxPacked)
                    return false;
                if (!file.seek(qint64(SignatureHeaderSize + s.packPos + packRead)))
                    return false;
                input = file.read(qint64(chunk));
                if (input.isEmpty())
                    return true;
                packRead += quint64(input.size());
                lzma.next_in = reinterpret_cast<const uint8_t*>(input.constData());
                lzma.avail_in = size_t(input.size());
            }
            const qsizetype had = data.size();
            data.resize(qsizetype(total));
            lzma.next_out = reinterpret_cast<uint8_t*>(data.data() + had);
            lzma.avail_out = size_t(total - quint64(had));
            const lzma_ret result = lzma_code(&lzma, LZMA_RUN);
            data.resize(qsizetype(total - lzma.avail_out));
            if (result == LZMA_STREAM_END)
                return true;
            if (result != LZMA_OK)
                return false;
        }
        return true;
    }

    // The archive's end header, unpacked when it is packed itself; nullopt when it cannot be read
    // here, which makes the archive Broken.
    std::optional<QByteArray> endHeader()
    {
        const QByteArray signature = file.read(SignatureHeaderSize);
        if (signature.size() != SignatureHeaderSize
            || lzma_crc32(reinterpret_cast<const uint8_t*>(signature.constData() + 12), 20, 0)
                   != qFromLittleEndian<quint32>(signature.constData() + 8))
            return std::nullopt;
        const quint64 offset = qFromLittleEndian<quint64>(signature.constData() + 12);
        const quint64 size = qFromLittleEndian<quint64>(signature.constData() + 20);
        const quint64 room = quint64(file.size() - SignatureHeaderSize);
        // A header of over 1 MiB describes thousands of files, not a tile: it is not handed on,
        // since what a general reader allocates follows the counts inside.
        if (size == 0 || offset > room || size > room - offset || size > MaxHeaderSize)
            return std::nullopt;
        QByteArray header;
        if (file.seek(qint64(SignatureHeaderSize + offset)))
            header = file.read(qint64(size));
        if (quint64(header.size()) != size
            || lzma_crc32(reinterpret_cast<const uint8_t*>(header.constData()), size_t(size), 0)
                   != qFromLittleEndian<quint32>(signature.constData() + 28))
            return std::nullopt;
        if (header.startsWith(char(EncodedHeader))) {
            Cursor c(QByteArrayView(header).sliced(1));
            // Packed by another method, or encrypted: its counts cannot be checked here, so it is
            // not handed on either.
            const std::optional<Stream> packed = readStreamsInfo(c);
            if (!packed || packed->unpackSize > MaxHeaderSize)
                return std::nullopt;
            QByteArray unpacked;
            if (!start(*packed, packed->unpackSize)
                || !decode(*packed, unpacked, packed->unpackSize, MaxHeaderSize)
                || quint64(unpacked.size()) != packed->unpackSize
                || (packed->crc
                    && lzma_crc32(reinterpret_cast<const uint8_t*>(unpacked.constData()),
                                  size_t(unpacked.size()), 0)
                           != *packed->crc))
                return std::nullopt;
            header = unpacked;
        }
        return header;
    }

    Layout readLayout()
    {
        const std::optional<QByteArray> header = endHeader();
        if (!header || !HeaderWalk(*header).sound())
            return Layout::Broken;
        Cursor c(*header);
        if (c.number() != Header)
            return Layout::Other;
        quint64 id = c.number();
        if (id == ArchiveProperties) {
            for (quint64 type = c.number(); type != End && !c.bad(); type = c.number())
                c.take(c.number());
            id = c.number();
        }
        if (id == AdditionalStreamsInfo)
            return Layout::Other;
        std::optional<Stream> main;
        if (id == MainStreamsInfo) {
            main = readStreamsInfo(c);
            if (!main)
                return Layout::Other;
            if (main->filesInFirstFolder != 1)
                return main->filesInFirstFolder > 1 ? Layout::SeveralFiles : Layout::Other;
            id = c.number();
        }
        if (id != FilesInfo || c.bad())
            return Layout::Other;
        const quint64 files = c.number();
        if (files > 1)
            return Layout::SeveralFiles;
        if (files != 1 || !main)
            return Layout::Other;
        stream = *main;
        return Layout::OneFile;
    }
};

SevenZipFile::SevenZipFile(const QString& path, qint64 limit) : d(std::make_unique<State>())
{
    d->limit = quint64(std::max<qint64>(0, limit));
    d->file.setFileName(path);
    if (d->file.open(QIODevice::ReadOnly))
        d->layout = d->readLayout();
}

SevenZipFile::~SevenZipFile() = default;

SevenZipFile::Layout SevenZipFile::layout() const
{
    return d->layout;
}

qint64 SevenZipFile::size() const
{
    return d->layout == Layout::OneFile ? qint64(std::min<quint64>(d->stream.unpackSize, INT64_MAX))
                                        : -1;
}

bool SevenZipFile::decodeTo(QByteArray& data, qint64 total)
{
    if (d->layout != Layout::OneFile || total < 0)
        return false;
    if (!d->started) {
        data.clear();
        d->started = d->start(d->stream, d->limit);
        if (!d->started)
            return false;
    }
    // LZMA never packs data to much more than its size; a stream that asks for more lies.
    const quint64 maxPacked = 2 * d->limit + 64 * 1024;
    return d->decode(d->stream, data, std::min(quint64(total), d->limit), maxPacked);
}

} // namespace kv::scan
