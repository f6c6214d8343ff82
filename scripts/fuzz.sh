#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60). Inputs that crash a
# target are kept in fuzz/artifacts/ and belong in a regular test once understood.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SECONDS_EACH="${1:-60}"
install_packages "${PACKAGES[@]}"
cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON >/dev/null
cmake --build "$ROOT/build-fuzz" --target fuzz_scenery fuzz_prefs fuzz_paths fuzz_lineindex fuzz_scan
mkdir -p "$ROOT/fuzz/artifacts"
status=0
for target in fuzz_scenery fuzz_prefs fuzz_paths fuzz_lineindex fuzz_scan; do
  work="$(mktemp -d)"
  cp -r "$ROOT/fuzz/corpus/$target/." "$work/"
  echo "== $target, ${SECONDS_EACH}s"
  if ! "$ROOT/build-fuzz/fuzz/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
       -artifact_prefix="$ROOT/fuzz/artifacts/$target-" "$work" 2>&1 | tail -n 12; then
    status=1
  fi
  rm -rf "$work"
done
exit $status
