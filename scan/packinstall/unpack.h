#pragma once
// Unpacking one pack of an archive into "Custom Scenery": every member checked before anything is
// written, the sizes bounded, the pack written in a hidden folder beside and renamed into place
// only once whole, so that a failure, a full disk or a kill leaves nothing under the pack's name.

#include <QString>

#include <functional>

namespace kv {

struct UnpackRequest
{
    QString archive; // the archive's file
    QString
        packRoot; // the pack's folder in the archive ("" for its top), as findPackRoots gives it
    QString customScenery; // the folder the pack goes in
    QString name;          // the pack's folder there, which must not exist yet
    // Told the bytes written so far and their total; answers whether to stop.
    std::function<bool(qint64, qint64)> progress;
};

struct UnpackResult
{
    bool ok = false;
    QString error; // why nothing was installed, in French, naming the member when one is refused
    qint64 bytes = 0;
};

// Past this ratio of unpacked bytes to the archive's own size, the archive is taken for a bomb.
inline constexpr qint64 MaxUnpackRatio = 100;
// Room left free on the disk beyond the pack's size.
inline constexpr qint64 FreeSpaceMargin = 64ll * 1024 * 1024;

UnpackResult unpackPack(const UnpackRequest& request);

// The hidden folders an interrupted unpack left in `customScenery`, removed; their names.
QStringList removeUnfinishedUnpacks(const QString& customScenery);

// The prefix of those folders.
inline constexpr char UnfinishedPrefix[] = ".kestrolvandium-install-";

} // namespace kv
