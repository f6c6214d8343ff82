/*
 * Decides how one name used by a pack's DSFs resolves, going from exports to the pack's own files
 * and back to the weaker exports. The result without a status means the name loads.
 */
#include "resolution.h"

using namespace Qt::StringLiterals;

namespace kv::scan {

Resolution resolve(NameText& text, const Exporters& exporters, PackFiles& files,
                   const FirstFolders& folders, bool defaultScenery)
{
    static const QString BuiltInWater = u"terrain_Water"_s;
    const QString& name = text.name;
    // Answered before the pack's files are consulted, which spares the look-up for names already
    // found.
    if (exporters.enabled != NoEntry || name == BuiltInWater)
        return {};
    const bool mayHold = files.mayHold(text, folders);
    Resolution resolution;
    const PackFiles::Found found =
        mayHold ? files.find(name, &resolution.onDisk) : PackFiles::Found::No;
    if (found == PackFiles::Found::Exact)
        return {};
    if (exporters.disabled != NoEntry) {
        resolution.status = RefStatus::Disabled;
        resolution.by = exporters.disabled;
    } else if (exporters.backup != NoEntry) {
        resolution.status = RefStatus::Placeholder;
        resolution.by = exporters.backup;
    } else if (found == PackFiles::Found::OtherCase) {
        // This branch returns early to keep `onDisk`; the others fall through to the line that
        // clears it, since a disabled or backup export can win over a file in another case.
        resolution.status = RefStatus::Case;
        resolution.scope = Scope::Pack;
        return resolution;
    } else if (name.startsWith(u"lib/"_s) && !defaultScenery) {
        resolution.status = RefStatus::Unverified;
    } else {
        resolution.status = RefStatus::Missing;
        // Kept in `text`, so the same name missing from another pack does not have its family
        // worked out again.
        if (!text.family)
            text.family = missingFamily(name);
        const bool packHasFolder = text.folder >= 0 && mayHold;
        resolution.scope = text.family->isEmpty() || packHasFolder ? Scope::Pack : Scope::Library;
    }
    resolution.onDisk.clear();
    return resolution;
}

} // namespace kv::scan
