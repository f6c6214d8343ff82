#include "sevenzip.h"

#include <QFile>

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
// A one-file archive's header is a few hundred bytes; a larger one is left to the general reader.
constexpr quint64 MaxHeaderSize = 1 << 20;
constexpr quint64 MethodLzma = 0x030101;
constexpr quint64 MethodLzma2 = 0x21;

quint64 le(const char* bytes, int count)
{
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[i]);
    return value;
}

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
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= quint32(byte()) << (8 * i);
        return value;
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

    // The archive's end header, unpacked when it is packed itself; nullopt with `why` set when
    // there is none to read here.
    std::optional<QByteArray> endHeader(Layout& why)
    {
        why = Layout::Broken;
        const QByteArray signature = file.read(SignatureHeaderSize);
        if (signature.size() != SignatureHeaderSize
            || lzma_crc32(reinterpret_cast<const uint8_t*>(signature.constData() + 12), 20, 0)
                   != le(signature.constData() + 8, 4))
            return std::nullopt;
        const quint64 offset = le(signature.constData() + 12, 8);
        const quint64 size = le(signature.constData() + 20, 8);
        const quint64 room = quint64(file.size() - SignatureHeaderSize);
        if (size == 0 || offset > room || size > room - offset)
            return std::nullopt;
        if (size > MaxHeaderSize) {
            why = Layout::Other;
            return std::nullopt;
        }
        QByteArray header;
        if (file.seek(qint64(SignatureHeaderSize + offset)))
            header = file.read(qint64(size));
        if (quint64(header.size()) != size
            || lzma_crc32(reinterpret_cast<const uint8_t*>(header.constData()), size_t(size), 0)
                   != le(signature.constData() + 28, 4))
            return std::nullopt;
        if (header.startsWith(char(EncodedHeader))) {
            Cursor c(QByteArrayView(header).sliced(1));
            const std::optional<Stream> packed = readStreamsInfo(c);
            if (!packed || packed->unpackSize > MaxHeaderSize) {
                why = Layout::Other; // another method, or encrypted
                return std::nullopt;
            }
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
        Layout why = Layout::Other;
        const std::optional<QByteArray> header = endHeader(why);
        if (!header)
            return why;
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
