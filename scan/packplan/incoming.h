#pragma once
// The packs in what the user gives to install: archives and folders, each looked at once, and
// the archives' packs copied in part to a folder of the program's, where the scan reads them
// as it reads installed packs. Nothing is written in "Custom Scenery".

#include <QList>
#include <QString>
#include <QStringList>

#include "scan/install/pack.h"
#include "scan/packinstall/unpack.h"

#include <functional>
#include <memory>

namespace kv {

struct IncomingPack
{
    QString source; // the archive or folder given, as given
    bool fromArchive = false;
    QString packRoot; // its folder inside the source, "" for the source's top
    QString name;     // the folder it gets in "Custom Scenery", unless the user renames it
    qint64 bytes = 0; // its files' size, as the archive declares it
    qsizetype files = 0;
    // What the scan reads of it: the source's folder itself, or the copy of what tells its kind.
    QString readFrom;
    QString refusal; // why it cannot be installed, in French; "" when it can
    // An archive's pack as listed, so that unpacking it need not list the archive again.
    ListedPack listed;
    // An archive's pack: its files as listed, where the check looks its own files up.
    std::shared_ptr<const scan::PackListing> listing;
};

struct IncomingSource
{
    QString path;
    bool archive = false;
    qint64 archiveBytes = 0;
    QString error; // why nothing of it can be installed (unreadable, no pack in it), in French
    QStringList innerArchives; // archives inside it, outside every pack: listed, never opened
    QStringList strays;        // other files outside every pack: not installed
};

struct IncomingSet
{
    QList<IncomingSource> sources;
    QList<IncomingPack> packs; // in the order of the sources, each source's packs sorted
    // Where the archives' packs are read from; removed with the set.
    std::shared_ptr<UnfinishedFolder> preview;
};

// Every pack of `paths`. The archives' directories are read, and of their packs only the files
// the scan reads (apt.dat, library.txt, the DSFs) are copied under `previewParent`; the check
// finds the pack's other files in its listing. `cancelled` is asked between members; an empty
// set comes back when it says to stop.
IncomingSet findIncoming(const QStringList& paths, const QString& previewParent,
                         const std::function<bool()>& cancelled = {});

// The name a pack at the top of `source` gets: the archive's name without its extension, or the
// folder's own.
QString packNameOf(const QString& source, bool archive);

// The prefix of the preview folders; removeUnfinished takes out those a killed run left.
inline const QString PreviewPrefix = QStringLiteral("Aperçu installation");

} // namespace kv
