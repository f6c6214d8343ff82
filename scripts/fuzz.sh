#!/usr/bin/env bash
# Builds the fuzz targets (in the sanitizer build, build-asan/) and runs each for SECONDS (default
# 60).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SECONDS_EACH="${1:-60}"
install_packages "${TEST_PACKAGES[@]}"
configure_sanitizer_build >/dev/null
build "$SANITIZER_BUILD" "${FUZZ_TARGETS[@]}"
run_fuzzers "$SECONDS_EACH"
