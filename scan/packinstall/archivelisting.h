#pragma once
// The members of an archive as its directory gives them, without unpacking any file: zip and
// 7-Zip read only their directory; a compressed tar is read through, since it has none.

#include "scan/packinstall/memberpath.h"

#include <QList>
#include <QString>

#include <functional>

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
};

// The member a libarchive header describes.
ArchiveMember memberOf(archive_entry* entry);

// `cancelled` is asked between members.
ArchiveListing listArchive(const QString& path, const std::function<bool()>& cancelled = {});

} // namespace kv
