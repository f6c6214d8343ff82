#pragma once

#include "command.h"

namespace kv::cli {

// A model proposed from what the installed packs contain, on `out`; warnings on `err`.
int runPropose(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
