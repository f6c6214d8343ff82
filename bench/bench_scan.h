#pragma once

#include <functional>

namespace kv::bench {

// Prints the figures of "Proposer un modèle", from the times of its benchmarks (in seconds).
void printScanFigures(const std::function<double(const char*)>& time);

} // namespace kv::bench
