#pragma once

#include "command.h"

namespace kv::cli {

// The result written over the user's file as "Sauv fichier" writes it, after the archive copy when
// one is asked for; with dryRun, the difference it would make is printed on `out` instead.
int runApply(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
