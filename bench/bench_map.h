#pragma once

#include <functional>

namespace kv::bench {

// Prints the figures of the map's drawing ("map_frame_ms"…), each only when its benchmarks ran.
void printMapFigures(const std::function<double(const char*)>& time,
                     const std::function<bool(const char*)>& ran);

} // namespace kv::bench
