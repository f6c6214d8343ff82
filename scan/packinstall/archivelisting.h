#pragma once
// The members of an archive as its directory gives them, without unpacking any file: zip and
// 7-Zip read only their directory (a zip's is read without libarchive when it says everything;
// see readZipDirectory); a compressed tar is read through, since it has none.

#include "scan/packinstall/memberpath.h"
#include "scan/packinstall/zipdirectory.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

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

// `cancelled` is asked between members.
ArchiveListing listArchive(const QString& path, const std::function<bool()>& cancelled = {});

} // namespace kv
