#!/usr/bin/env bash
# Installs what the program needs, builds the two programs (nothing else) and starts the window.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages "${PACKAGES[@]}"
configure "$ROOT/build" Release -DBUILD_TESTING=OFF -DKV_WERROR=OFF
build "$ROOT/build" kestrolvandium kestrolvandium-cli
exec "$ROOT/build/app/kestrolvandium" "$@"
