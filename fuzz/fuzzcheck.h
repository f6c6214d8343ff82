#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep: a failure names its line, then stops the run so that libFuzzer
// keeps the input.
#define REQUIRE(condition) ::kv::fuzz::require((condition), __LINE__)

namespace kv::fuzz {

inline void require(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "property at line %d does not hold\n", line);
        std::abort();
    }
}

} // namespace kv::fuzz
