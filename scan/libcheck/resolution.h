#pragma once

#include "scan/libcheck/exporters.h"
#include "scan/libcheck/libcheck.h"
#include "scan/libcheck/packfiles.h"

#include <QString>

#include <optional>

namespace kv::scan {

// How one name of a pack's DSFs resolves.
struct Resolution
{
    std::optional<RefStatus> status; // none: it loads as it is
    qint32 by = -1;                  // the exporting entry, for Disabled and Placeholder
    Scope scope = Scope::Library;
    QString onDisk; // Case: the name as the pack's files write it
};

// Resolves a name as X-Plane does, by the first rule that applies: exported by an enabled entry or
// X-Plane's own (EXPORT_BACKUP apart), found; a file of the pack in its exact letter case
// ("terrain_Water" is built in), found; exported by a disabled entry, Disabled; given by an
// EXPORT_BACKUP only, Placeholder; a file of the pack in another letter case, Case; a "lib/" path
// while X-Plane's own libraries are not there to look at (`defaultScenery` false), Unverified;
// else Missing. A missing name is the pack's own (Scope::Pack) when it names no library folder
// (missingFamily) or the pack has its first folder; whether a library exports under that folder
// is settled once every name is resolved. `text` learns its family once found missing.
Resolution resolve(NameText& text, const Exporters& exporters, PackFiles& files,
                   const FirstFolders& folders, bool defaultScenery);

} // namespace kv::scan
