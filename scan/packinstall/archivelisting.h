#pragma once
// The members of an archive as its directory gives them, without unpacking any file: zip and
// 7-Zip read only their directory (a zip's is read without libarchive when it says everything;
// see readZipDirectory); a compressed tar is read through, since it has none.

#include "scan/packinstall/memberpath.h"
#include "scan/packinstall/zipdirectory.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct archive;
struct archive_entry;

namespace kv {

struct ArchiveListing
{
    QList<ArchiveMember> members;
    QList<qint64>
        sizes; // each member's unpacked size as the archive declares it (0 for folders and links)
    qint64 unpackedBytes = 0; // their sum
    bool sizesKnown = true;   // false when a file did not declare its size
    QString error;            // why the archive could not be listed whole; empty when it was
    // A zip listed from its directory alone: its entries, as the members, with where each is.
    QList<ZipEntry> zip;
};

struct ArchiveReaderFree
{
    void operator()(archive* reader) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReaderFree>;

// A reader of every format a pack comes in, opened on `path`; `error` says why it could not be.
ArchiveReader openArchive(const QString& path, QString& error);
// Why `reader` failed, in French.
QString archiveError(archive* reader);

// The member a libarchive header describes.
ArchiveMember memberOf(archive_entry* entry);

// Each member of the archive at `path` in turn, read by libarchive: `each` is given its header and
// may read its data (readMemberData); it answers nullopt to go on, or what to stop with ("" for a
// stop that is no failure). Returns that, or the archive's error, or "" at its end.
QString forEachMember(const QString& path,
                      const std::function<std::optional<QString>(archive*, archive_entry*)>& each);
// The current member's data, block after block, given to `take` with each block's offset until its
// end or until `take` answers false (the rest is never read); "" then, else the archive's error.
QString readMemberData(archive* reader, const std::function<bool(qint64, QByteArrayView)>& take);

// `cancelled` is asked between members.
ArchiveListing listArchive(const QString& path, const std::function<bool()>& cancelled = {});

} // namespace kv
