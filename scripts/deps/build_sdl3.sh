#!/usr/bin/env bash
# SDL3 for the host: the system's when present, else built once from the
# libsdl3 source package of Debian 13 into <root>/.deps/prefix.
set -euo pipefail
root="$1"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stamp="$stamps/sdl3"
[ -f "$stamp" ] && exit 0

if pkg-config --atleast-version=3.2.0 sdl3 2>/dev/null; then
  mkdir -p "$stamps" && echo "system $(pkg-config --modversion sdl3)" >"$stamp"
  exit 0
fi

# A release that packages SDL3 itself: install it from the machine's own sources.
if apt-cache policy libsdl3-dev 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "setup: installing libsdl3-dev"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libsdl3-dev
  mkdir -p "$stamps" && echo "system $(pkg-config --modversion sdl3)" >"$stamp"
  exit 0
fi

echo "setup: building SDL3 from Debian's libsdl3 source package (trixie)"
start=$SECONDS
src="$deps/src/sdl3"
build="$deps/build/sdl3"
deps_fetch_source libsdl3 trixie "$src"
version="$(cat "$src/.debian-version")"
rm -rf "$build"
cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_INSTALL_LIBDIR=lib \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF \
  -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
  -DSDL_INSTALL_DOCS=OFF -DSDL_INSTALL_CPACK=OFF -DSDL_UNINSTALL=OFF \
  -DSDL_VENDOR_INFO="Debian $version" \
  >"$deps/sdl3-configure.log" 2>&1 || deps_fail "$deps/sdl3-configure.log"
ninja -C "$build" -j "$jobs" >"$deps/sdl3-build.log" 2>&1 || deps_fail "$deps/sdl3-build.log"
ninja -C "$build" install >/dev/null
mkdir -p "$stamps" && echo "built $version" >"$stamp"
rm -rf "$build" "$src"
echo "setup: SDL3 $version built in $((SECONDS - start)) s"
