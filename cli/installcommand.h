#pragma once

#include "command.h"

namespace kv::cli {

// Downloaded packs (archives or folders) put in "Custom Scenery": the plan on `out` (French text
// or JSON), then, unless --dry-run, each pack unpacked whole into place and the file written
// with their entries, each on top of its own tier.
int runInstall(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
