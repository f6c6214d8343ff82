#pragma once

#include <functional>

namespace kv::bench {

// Prints the figures of "Proposer un modèle" and of the in-process check, from the times of their
// benchmarks (in seconds), each only when all its benchmarks ran.
void printScanFigures(const std::function<double(const char*)>& time,
                      const std::function<bool(const char*)>& ran);

} // namespace kv::bench
