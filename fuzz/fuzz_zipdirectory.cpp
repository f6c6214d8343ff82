// Any bytes as a zip: its directory is read or left to libarchive, never past the input, and each
// member read alone gives at most the size the directory declares.
#include "fuzz/fuzzcheck.h"
#include "scan/packinstall/zipdirectory.h"

#include <QBuffer>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const std::optional<QList<ZipEntry>> entries = readZipDirectory(file);
    if (!entries)
        return 0;
    for (const ZipEntry& entry : *entries) {
        REQUIRE(entry.headerOffset >= 0 && entry.headerOffset < bytes.size());
        REQUIRE(entry.size >= 0 && entry.packedSize >= 0);
        if (entry.member.kind != MemberKind::File)
            continue;
        QByteArray out;
        const QString why = readZipMember(file, entry, [&](QByteArrayView bytes) {
            out.append(bytes);
            return true;
        });
        REQUIRE(out.size() <= entry.size);
        REQUIRE(!why.isEmpty() || out.size() == entry.size);
    }
    return 0;
}
