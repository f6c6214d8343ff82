#pragma once
// A zip archive's central directory read on its own: the members of a zip of tens of thousands of
// files in a few reads, where a reader walking the archive would visit every member's header; and
// one stored or deflated member read without the others. Names not marked UTF-8 are read as UTF-8
// when they are, else as the format's code page, IBM 437. What it cannot tell for sure (symbolic
// links, encryption, other compressions, several disks) it leaves to libarchive.

#include "scan/packinstall/memberpath.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace kv {

struct ZipEntry
{
    ArchiveMember member;
    quint16 method = 0; // 0 stored, 8 deflated; others are read by libarchive
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 headerOffset = 0; // of the member's local header
};

// The entries of the zip `file` (open, seekable), in the directory's order; nullopt when it is not
// a zip whose directory alone says everything the listing needs, each file stored or deflated.
std::optional<QList<ZipEntry>> readZipDirectory(QIODevice& file);

// Gives the member's bytes to `take`, block after block, never more than its declared size, until
// the last or until `take` answers false (it has what it wants); "" then, else why not, in French.
QString readZipMember(QIODevice& file, const ZipEntry& entry,
                      const std::function<bool(QByteArrayView)>& take);

} // namespace kv
