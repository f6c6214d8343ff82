#pragma once

namespace kv::bench {

// Prints the figures of the command line's check ("check_cached_over_find"…), each only when its
// benchmark ran.
void printCheckFigures();

} // namespace kv::bench
