#pragma once
// What the plan reads of an archive's packs, copied into each pack's preview folder before
// anything is installed: apt.dat, library.txt and the DSFs (a raw DSF only up to the end of its
// definitions, the rest a hole), nothing else. Shared by the listings of both kinds of archive.

#include "scan/packinstall/zipdirectory.h"
#include "scan/packplan/incoming.h"

#include <QList>
#include <QString>

#include <functional>

namespace kv {

// The pack of packs [first, last) whose root holds `path` (roots never hold one another), with the
// path below it; pack -1 for none.
struct InPack
{
    qsizetype pack = -1;
    QString relative;
};
InPack packOf(const QString& path, const QList<IncomingPack>& packs, qsizetype first,
              qsizetype last);

// Copies into each pack's `readFrom` what the scan reads of the archive's packs [first, end), the
// archive read by libarchive no further than the last of the `wanted` members the listing found
// there; "" when done, else why not, in French. `cancelled` is asked between members.
QString previewFromArchive(const QString& archive, const QList<IncomingPack>& packs,
                           qsizetype first, qsizetype wanted,
                           const std::function<bool()>& cancelled);
// The same from a zip's directory: each member the scan reads is read on its own, the others never.
QString previewFromZip(const QString& archive, const QList<ZipEntry>& entries,
                       const QList<IncomingPack>& packs, qsizetype first,
                       const std::function<bool()>& cancelled);

} // namespace kv
