#!/usr/bin/env bash
# Installs what the tests need, checks the formatting, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzz targets included), runs the fuzz targets for a short while,
# then every test; any report fails the run.
#
# --quick, for the loop of a change: the formatting, then a build without sanitizers (in build/)
# and every test there; no fuzzing. The full run stays what CI runs.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
QUICK=0
if [[ "${1:-}" == "--quick" ]]; then
  QUICK=1
elif [[ $# -gt 0 ]]; then
  echo "usage: $0 [--quick]" >&2
  exit 64
fi
install_packages "${TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen

# The C++ sources, relative to the root, NUL-separated (the build folders left out).
source_files() {
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" ls-files -z '*.cpp' '*.h'
  else
    (cd "$ROOT" && find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
  fi
}

# Style is settled by the tool: any file that clang-format would change fails the run.
echo "== clang-format"
source_files | (cd "$ROOT" && xargs -0 clang-format --dry-run -Werror)
# A relative include would step around the layers' include roots.
if source_files | (cd "$ROOT" && xargs -0 grep -n '#include "\.\./'); then
  echo "relative includes above: include through the layer's folder instead" >&2
  exit 1
fi

if ((QUICK)); then
  configure "$ROOT/build" RelWithDebInfo -DBUILD_TESTING=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  build "$ROOT/build"
  exec ctest --test-dir "$ROOT/build" --output-on-failure --timeout 300 -j "$JOBS"
fi

configure_sanitizer_build
build "$SANITIZER_BUILD"
run_fuzzers "${KV_FUZZ_SECONDS:-20}"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$SANITIZER_BUILD" --output-on-failure --timeout 300 -j "$JOBS"
