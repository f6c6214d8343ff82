#pragma once

#include "command.h"

namespace kv::cli {

// The install by tile: each tile's packs, the airports, and what hides what, on `out`; notes on
// `err`.
int runMap(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
