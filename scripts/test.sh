#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages "${PACKAGES[@]}"
build_project "$ROOT/build" RelWithDebInfo
QT_QPA_PLATFORM=offscreen ctest --test-dir "$ROOT/build" --output-on-failure --timeout 300 -j2
