// The readers of installed packs: an apt.dat scanned whole and in pieces must give the same
// airports; a DSF start, raw or in a 7-Zip archive, gives a status and never asks for less than it
// has nor decodes past its bound, with the archive's CRCs as found and mended.
#include "fuzz/fuzzcheck.h"
#include "scan/formats/aptdat.h"
#include "scan/formats/dsf.h"
#include "scan/formats/sevenzip.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <fuzzer/FuzzedDataProvider.h>
#include <lzma.h>

using namespace kv::scan;

namespace {

quint64 le(const QByteArray& bytes, qsizetype at, int count)
{
    quint64 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

void putCrc(QByteArray& bytes, qsizetype at, QByteArrayView over)
{
    const quint32 crc =
        lzma_crc32(reinterpret_cast<const uint8_t*>(over.data()), size_t(over.size()), 0);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(crc >> (8 * i));
}

// Mutations rarely keep a 7-Zip archive's two CRCs right: mended, they reach its end header.
QByteArray withCrcsMended(QByteArray bytes)
{
    if (bytes.size() < 32)
        return bytes;
    const quint64 room = quint64(bytes.size() - 32);
    const quint64 offset = le(bytes, 12, 8);
    const quint64 size = le(bytes, 20, 8);
    if (offset <= room && size <= room - offset)
        putCrc(bytes, 28, QByteArrayView(bytes).sliced(32 + qsizetype(offset), qsizetype(size)));
    putCrc(bytes, 8, QByteArrayView(bytes).sliced(12, 20));
    return bytes;
}

void aptDat(const QByteArray& bytes, size_t piece)
{
    AptDatScanner whole;
    whole.feed(bytes);
    const QList<Airport> airports = whole.finish();
    AptDatScanner pieces;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(piece))
        pieces.feed(
            QByteArrayView(bytes).sliced(at, std::min<qsizetype>(piece, bytes.size() - at)));
    const QList<Airport> again = pieces.finish();
    REQUIRE(again.size() == airports.size());
    for (qsizetype i = 0; i < airports.size(); ++i) {
        const Airport& a = airports.at(i);
        REQUIRE(a.id == again.at(i).id && a.tile == again.at(i).tile);
        REQUIRE(!a.id.isEmpty() && !a.id.contains(' ') && !a.id.contains('\n'));
        REQUIRE(!a.tile
                || (a.tile->lat >= -90 && a.tile->lat <= 90 && a.tile->lon >= -180
                    && a.tile->lon <= 180));
    }
}

void dsf(const QByteArray& bytes)
{
    for (const qint64 size : {qint64(bytes.size()), qint64(-1)}) {
        const DsfHeader header = parseDsfStart(bytes, size);
        if (header.status == DsfHeader::Status::NeedMore)
            REQUIRE(header.wanted > bytes.size() && (size < 0 || header.wanted <= size));
        else if (header.status != DsfHeader::Status::Read)
            REQUIRE(!header.reason.isEmpty());
    }
    if (!bytes.startsWith(QByteArrayView(SevenZipSignature, 6)))
        return;
    // As found, through every reader; mended, through ours only (libarchive is not ours to
    // fuzz).
    for (const bool mended : {false, true}) {
        const QByteArray archive = mended ? withCrcsMended(bytes) : bytes;
        QTemporaryFile file;
        REQUIRE(file.open());
        REQUIRE(file.write(archive) == archive.size() && file.flush());
        SevenZipFile direct(file.fileName(), 4096);
        QByteArray start;
        if (direct.decodeTo(start, 1 << 20))
            REQUIRE(direct.layout() == SevenZipFile::Layout::OneFile && start.size() <= 4096
                    && start.size() <= direct.size());
        if (mended && direct.layout() == SevenZipFile::Layout::Other)
            continue;
        const DsfHeader header = readDsfHeader(file.fileName(), 64 * 1024);
        REQUIRE(header.decoded <= 64 * 1024);
        REQUIRE(header.status == DsfHeader::Status::Read || !header.reason.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool isAptDat = input.ConsumeBool();
    const size_t piece = input.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));
    if (isAptDat)
        aptDat(bytes, piece);
    else
        dsf(bytes);
    return 0;
}
