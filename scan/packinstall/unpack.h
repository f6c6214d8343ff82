#pragma once
// Unpacking one pack of an archive into "Custom Scenery": every member checked before anything is
// written, the sizes bounded, the pack written in a hidden folder beside and renamed into place
// only once whole, so that a failure, a full disk or a kill leaves nothing under the pack's name.

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// What tells an archive file's versions apart.
struct ArchiveStamp
{
    qint64 size = -1;
    qint64 modified = 0; // ms since the epoch
    qint64 changed = 0;  // the status change time, which no program sets back
    static ArchiveStamp of(const QString& path);
    friend bool operator==(const ArchiveStamp&, const ArchiveStamp&) = default;
};

// The pack's share of an archive as a plan listed it.
struct ListedPack
{
    qint64 bytes = 0;
    bool sizesKnown = true;
    ArchiveStamp archive; // the archive when listed
};

struct UnpackRequest
{
    QString archive; // the archive's file
    QString
        packRoot; // the pack's folder in the archive ("" for its top), as findPackRoots gives it
    QString customScenery; // the folder the pack goes in
    QString name;          // the pack's folder there, which must not exist yet
    // Told the bytes written so far and their total; answers whether to stop.
    std::function<bool(qint64, qint64)> progress;
    // When the plan listed the archive and checked its members, and the file is unchanged since,
    // it is not listed again (a compressed tar is read through to be listed); each member is still
    // checked again as it is written.
    std::optional<ListedPack> listed;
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

// Why `bytes` cannot be written on the disk of `folder` with FreeSpaceMargin left free, in French;
// "" when they can (or when the disk cannot be asked).
QString noRoomFor(const QString& folder, qint64 bytes);
// The install's words for a file or folder it could not write.
QString cannotWriteText(const QString& path);

// A hidden folder being written, with a lock file beside it while this program writes it: what a
// kill leaves is told from what another run is writing at that moment. Removed with the object
// unless put in place.
class UnfinishedFolder
{
public:
    // In `parent`, named `prefix`, then `name`'s first characters; not valid when it cannot be
    // made.
    UnfinishedFolder(const QString& parent, const QString& prefix, const QString& name);
    UnfinishedFolder(const UnfinishedFolder&) = delete;
    UnfinishedFolder& operator=(const UnfinishedFolder&) = delete;

    bool isValid() const { return m_dir.isValid() && m_locked; }
    QString path() const { return m_dir.path(); }
    // Renames the whole folder to `finalPath`, never over anything there, not even an empty
    // folder made meanwhile; false when it could not.
    bool putInPlace(const QString& finalPath);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};

// The folders named `prefix`… in `parent` that a killed run left, removed (not those another run
// is writing); their names.
QStringList removeUnfinished(const QString& parent, const QString& prefix);

// The prefix of the folders packs are unpacked in.
inline constexpr char UnfinishedPrefix[] = ".kestrolvandium-install-";

// The folders an interrupted unpack left in `customScenery`, removed; their names.
inline QStringList removeUnfinishedUnpacks(const QString& customScenery)
{
    return removeUnfinished(customScenery, QLatin1String(UnfinishedPrefix));
}

} // namespace kv
