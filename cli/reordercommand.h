#pragma once

#include "command.h"

namespace kv::cli {

// One press of the Run button without a window: writes the result on `out`, dialogs on `err`.
int runReorder(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
