#!/usr/bin/env bash
# Installs what the tests need, runs the fuzz targets for a short while, then builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test; any report fails the run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages "${PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen

bash "$ROOT/scripts/fuzz.sh" "${KV_FUZZ_SECONDS:-20}"

cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
cmake --build "$ROOT/build-asan"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ROOT/build-asan" --output-on-failure --timeout 300 -j2
