#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages "${PACKAGES[@]}"
build_project "$ROOT/build" Release
exec "$ROOT/build/app/kestrolvandium" "$@"
