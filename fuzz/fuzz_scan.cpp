// The readers of installed packs: an apt.dat scanned whole and in pieces must give the same
// airports; a DSF start, raw or in a 7-Zip archive, gives a status and never asks for less than it
// has nor decodes past its bound.
#include "fuzz/fuzzcheck.h"
#include "scan/aptdat.h"
#include "scan/dsf.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <fuzzer/FuzzedDataProvider.h>

using namespace kv::scan;

namespace {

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
    if (bytes.startsWith(QByteArrayView(SevenZipSignature, 6))) {
        QTemporaryFile file;
        REQUIRE(file.open());
        REQUIRE(file.write(bytes) == bytes.size() && file.flush());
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
