// The readers of the library check: a DSF's definition tables, a library.txt and X-Plane's log. A
// DSF start gives a status, never asks for less than it has, and what it reads names only UTF-8
// text without control bytes; a library.txt read whole or cut at any line gives exports of the
// whole one; a log keeps no more than its bounds, and reads the same whatever ends its lines.
#include "fuzz/fuzzcheck.h"
#include "scan/formats/dsf.h"
#include "scan/formats/library.h"
#include "scan/formats/xplanelog.h"

#include <QByteArray>
#include <QStringDecoder>

#include <fuzzer/FuzzedDataProvider.h>

using namespace kv::scan;

namespace {

void definitions(const QByteArray& bytes)
{
    // The reader the scan uses: the header and its definitions in one pass.
    const DsfHeader header = parseDsfStart(bytes, bytes.size());
    if (header.status == DsfHeader::Status::NeedMore) {
        REQUIRE(header.wanted > bytes.size());
        return;
    }
    if (header.status != DsfHeader::Status::Read) {
        REQUIRE(!header.reason.isEmpty());
        return;
    }
    const DsfDefinitions& d = header.definitions;
    if (d.status != DsfHeader::Status::Read) {
        REQUIRE(!d.reason.isEmpty());
        return;
    }
    REQUIRE(d.end <= bytes.size());
    for (int kind = 0; kind < RefKinds; ++kind) {
        // What is taken for UTF-8 is UTF-8 to Qt too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)decoder.decode(d.tables[size_t(kind)]);
        REQUIRE(!decoder.hasError());
        for (const QString& name : d.names(RefKind(kind))) {
            REQUIRE(!name.isEmpty());
            for (const QChar c : name)
                REQUIRE(c.unicode() >= 0x20 && c.unicode() != 0x7F);
        }
    }
    // The file cut at the end of DEFN reads the same tables while it still holds HEAD.
    const DsfHeader cut = parseDsfStart(QByteArrayView(bytes).first(d.end), -1);
    REQUIRE(cut.status != DsfHeader::Status::Read || cut.definitions.tables == d.tables);
}

void library(const QByteArray& bytes, size_t cutAt)
{
    const LibraryExports whole = parseLibraryTxt(bytes);
    for (const PathSet* paths : {&whole.paths, &whole.backups}) {
        for (const QByteArrayView path : *paths)
            REQUIRE(!path.isEmpty());
    }
    REQUIRE(whole.header || (whole.paths.isEmpty() && whole.backups.isEmpty()));
    // Cut after a line: what it exports is a beginning of what the whole exports.
    const qsizetype line = bytes.lastIndexOf('\n', qsizetype(cutAt % (size_t(bytes.size()) + 1)));
    if (line < 0)
        return;
    const LibraryExports start = parseLibraryTxt(QByteArrayView(bytes).first(line + 1));
    REQUIRE(start.paths.size() <= whole.paths.size());
    for (qsizetype i = 0; i < start.paths.size(); ++i)
        REQUIRE(start.paths.at(i) == whole.paths.at(i));
}

// Small bounds, so that the inputs a fuzzer makes reach them.
void log(const QByteArray& bytes)
{
    XPlaneLogLimits limits;
    limits.maxLine = 512;
    limits.maxMissing = 16;
    limits.maxPackages = 16;
    const XPlaneLog read = parseXPlaneLog(bytes, limits);
    REQUIRE(read.missing.size() <= limits.maxMissing);
    REQUIRE(read.packages.size() <= limits.maxPackages);
    // CR LF and CR end lines as LF does.
    QByteArray lineFeeds = bytes;
    lineFeeds.replace("\r\n", "\n").replace('\r', '\n');
    const XPlaneLog same = parseXPlaneLog(lineFeeds, limits);
    REQUIRE(same.missing.size() == read.missing.size());
    for (qsizetype i = 0; i < read.missing.size(); ++i)
        REQUIRE(same.missing.at(i).path == read.missing.at(i).path);
    REQUIRE(same.packages.size() == read.packages.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The last byte chooses: 0 a library.txt, 1 a DSF, 2 a log (the seeds' own).
    const int kind = input.ConsumeIntegralInRange(0, 2);
    const size_t cutAt = input.ConsumeIntegral<size_t>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));
    if (kind == 1)
        definitions(bytes);
    else if (kind == 0)
        library(bytes, cutAt);
    else
        log(bytes);
    return 0;
}
