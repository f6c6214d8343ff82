#pragma once

#include "command.h"

namespace kv::cli {

// The X-Plane installations recorded on this machine, newest version first.
int runInstalls(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
