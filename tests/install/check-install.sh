#!/usr/bin/env bash
# Installs a build into a throw-away prefix and checks that a desktop would find the programs: both
# binaries, the desktop file, the icon and the metainfo where the desktop looks, each valid, and the
# names inside them pointing at installed files; the manual pages render without a warning; the
# licence and the changelog are where Debian looks.
# Usage: check-install.sh BUILD_DIR [PREFIX]   (without PREFIX, a temporary one, removed afterwards)
set -euo pipefail

APP_ID=io.github.kestrolvandium.kestrolvandium

fail() {
  echo "check-install: $*" >&2
  exit 1
}

(($# >= 1)) || fail "usage: $0 BUILD_DIR [PREFIX]"
build=$1
[[ -f $build/cmake_install.cmake ]] || fail "$build is not a configured build directory"

for tool in cmake desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian: cmake, desktop-file-utils, appstream, man-db)"
done

if (($# >= 2)); then
  prefix=$2
  mkdir -p "$prefix"
else
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
fi

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install $build failed"

for bin in kestrolvandium kestrolvandium-cli; do
  [[ -f $prefix/bin/$bin && -x $prefix/bin/$bin ]] || fail "bin/$bin is missing or not executable"
done

desktop=$prefix/share/applications/$APP_ID.desktop
metainfo=$prefix/share/metainfo/$APP_ID.metainfo.xml
[[ -f $desktop ]] || fail "share/applications/$APP_ID.desktop is missing"
[[ -f $metainfo ]] || fail "share/metainfo/$APP_ID.metainfo.xml is missing"

# desktop-file-validate exits 0 on warnings: any warning or error it prints fails too.
if ! out=$(desktop-file-validate "$desktop" 2>&1) || grep -qiE 'error|warning' <<<"$out"; then
  fail "desktop-file-validate rejects $desktop:"$'\n'"$out"
fi
# Fails on warnings as well as errors; pedantic and info remarks pass.
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) \
  || fail "appstreamcli validate rejects $metainfo:"$'\n'"$out"

# The value of KEY in the [Desktop Entry] group.
entry() {
  awk -F= -v key="$1" '
    /^\[/ { group = $0; next }
    group == "[Desktop Entry]" && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$desktop"
}

icon=$(entry Icon)
[[ -n $icon ]] || fail "the desktop file has no Icon="
[[ $icon != */* ]] || fail "Icon=$icon is a path; a themed name lets the desktop pick the size"
[[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] \
  || fail "Icon=$icon but share/icons/hicolor/scalable/apps/$icon.svg is not installed"

exec_line=$(entry Exec)
program=${exec_line%% *}
[[ -n $program ]] || fail "the desktop file has no Exec="
[[ $program != */* ]] || fail "Exec=$exec_line gives a path; the installed name should be found on PATH"
[[ -x $prefix/bin/$program ]] || fail "Exec=$exec_line names $program, which is not in bin/"

# The metainfo must point back at this desktop file and name only installed programs.
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" \
  || fail "the metainfo's launchable is not $APP_ID.desktop"
while read -r binary; do
  [[ -x $prefix/bin/$binary ]] || fail "the metainfo provides $binary, which is not in bin/"
done < <(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")

# The manual pages, rendered as lintian renders them: any warning of groff or man fails.
for page in kestrolvandium kestrolvandium-cli; do
  file=$prefix/share/man/man1/$page.1.gz
  [[ -f $file ]] || fail "share/man/man1/$page.1.gz is missing"
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) \
    || fail "man cannot render $page.1.gz:"$'\n'"$out"
  [[ -z $out ]] || fail "man warns about $page.1.gz:"$'\n'"$out"
done

# The licence and the changelog, where Debian looks for them.
doc=$prefix/share/doc/kestrolvandium
grep -q '^License: GPL-3+$' "$doc/copyright" 2>/dev/null || fail "share/doc/kestrolvandium/copyright is missing or names no GPL-3+"
zcat "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q '^kestrolvandium (' \
  || fail "share/doc/kestrolvandium/changelog.gz is missing or not a Debian changelog"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" \
  || fail "the metainfo names no GPL-3.0-or-later project licence"

echo "check-install: $prefix holds a complete, valid desktop installation"
