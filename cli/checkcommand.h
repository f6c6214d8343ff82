#pragma once

#include "command.h"

namespace kv::cli {

// Every name of every DSF of the enabled packs, resolved as X-Plane does: what is missing, in a
// disabled library, only a stand-in or in the wrong letter case, by pack, on `out` (French text or
// JSON); with --log, what X-Plane's Log.txt said beside it.
int runCheck(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
