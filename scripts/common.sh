# Shared by run.sh and test.sh: the Debian packages the project needs and one configured build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  cmake ninja-build g++
  qt6-base-dev qt6-multimedia-dev libxkbcommon-dev qt6-translations-l10n libqt6svg6
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev libarchive-dev liblzma-dev
  fonts-dejavu-core fonts-symbola ca-certificates libssl3
)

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

# build_project DIR BUILD_TYPE
build_project() {
  cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="$2"
  cmake --build "$1"
}
