#!/usr/bin/env bash
# Builds the programs in Release and makes the Debian package of them, then shows what it holds and
# what lintian thinks of it. KV_LINTIAN_STRICT=1 makes lintian's errors fail the run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# CPack works out the package's dependencies with dpkg-shlibdeps (dpkg-dev), on the files that
# `file` says are programs.
install_packages "${PACKAGES[@]}" dpkg-dev file lintian

BUILD="$ROOT/build-package"
configure "$BUILD" Release -DBUILD_TESTING=OFF
build "$BUILD"

# A package left by an earlier run would be taken for this one.
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB --config CPackConfig.cmake)

debs=("$BUILD"/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  echo "expected one .deb in $BUILD, found: ${debs[*]}" >&2
  exit 1
fi
deb="${debs[0]}"

echo "== dpkg-deb --info"
dpkg-deb --info "$deb"
echo "== dpkg-deb --contents"
dpkg-deb --contents "$deb"

# By default lintian's errors and warnings are shown, not fatal; KV_LINTIAN_STRICT=1 makes them fail
# the run. It exits 2 for such findings, 1 when it could not run.
if command -v lintian >/dev/null; then
  echo "== lintian"
  lintian_status=0
  lintian --fail-on error,warning "$deb" || lintian_status=$?
  case $lintian_status in
    0) ;;
    2) echo "lintian reported errors or warnings (above)" >&2 ;;
    *) echo "lintian could not check the package (exit $lintian_status)" >&2 ;;
  esac
  if ((lintian_status != 0)) && [[ ${KV_LINTIAN_STRICT:-0} == 1 ]]; then
    exit 1
  fi
else
  echo "lintian is not installed: the package was not checked" >&2
fi

echo "Package: $deb"
