# Shared by the scripts: the Debian packages the project needs and one configured build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What the programs need to build and run.
PACKAGES=(
  cmake ninja-build g++
  qt6-base-dev qt6-multimedia-dev libxkbcommon-dev qt6-translations-l10n libqt6svg6
  libarchive-dev liblzma-dev zlib1g-dev
  fonts-dejavu-core fonts-symbola ca-certificates libssl3
)
# And what the tests, the benchmark and the fuzz targets need besides.
TEST_PACKAGES=(
  "${PACKAGES[@]}"
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  clang-format dbus-daemon desktop-file-utils appstream man-db libarchive-tools
)

# One compile per core: Ninja's default (cores + 2) only makes them wait for each other and
# memory, which the sanitizers' links need.
JOBS="${KV_JOBS:-$(nproc)}"

# Installs what is missing (apt-get update only when something is).
install_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# configure DIR BUILD_TYPE [cmake arguments...]
configure() {
  local dir="$1" type="$2"
  shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
}

# build DIR [targets...]
build() {
  local dir="$1"
  shift
  if (($#)); then
    cmake --build "$dir" -j "$JOBS" --target "$@"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
}

# The sanitizer build (build-asan/): clang, AddressSanitizer and UndefinedBehaviorSanitizer on
# everything, any report fatal, and the fuzz targets beside the tests. Line tables only: reports
# still name files and lines, and debug information was a third of the compile time.
SANITIZER_BUILD="$ROOT/build-asan"
FUZZ_TARGETS=(fuzz_scenery fuzz_prefs fuzz_paths fuzz_lineindex fuzz_scan fuzz_libraries fuzz_memberpath fuzz_zipdirectory)
configure_sanitizer_build() {
  configure "$SANITIZER_BUILD" RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKV_SANITIZE=ON \
    -DKV_FUZZ=ON -DBUILD_TESTING=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
}

# run_fuzzers SECONDS: each fuzz target of the sanitizer build for SECONDS, JOBS at a time, from
# its seeds. Inputs that crash a target are kept in fuzz/artifacts/ and belong in a regular test
# once understood.
run_fuzzers() {
  local seconds="$1" logs
  logs="$(mktemp -d)"
  mkdir -p "$ROOT/fuzz/artifacts"
  export ROOT SANITIZER_BUILD seconds logs
  local status=0
  printf '%s\n' "${FUZZ_TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c '
    work="$(mktemp -d)"
    cp -r "$ROOT/fuzz/corpus/{}/." "$work/"
    if "$SANITIZER_BUILD/fuzz/{}" -max_total_time="$seconds" -print_final_stats=1 \
         -artifact_prefix="$ROOT/fuzz/artifacts/{}-" "$work" >"$logs/{}.log" 2>&1; then
      echo ok >"$logs/{}.status"
    fi
    rm -rf "$work"' || true
  for target in "${FUZZ_TARGETS[@]}"; do
    echo "== $target, ${seconds}s"
    tail -n 12 "$logs/$target.log"
    [[ -f $logs/$target.status ]] || { echo "$target failed" >&2; status=1; }
  done
  rm -rf "$logs"
  return $status
}
