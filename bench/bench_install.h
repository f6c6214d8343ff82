#pragma once

namespace kv::bench {

// Prints the figures of "kestrolvandium-cli install" on a generated ortho pack, each only when its
// benchmark ran, a skipped one with why; then removes the archives it wrote.
void printInstallFigures();

} // namespace kv::bench
