#!/usr/bin/env bash
# Dear ImGui (1.92.x) with its SDL3, OpenGL 3 and FreeType parts, built once
# from the imgui source package of Debian's development release into
# <root>/.deps/prefix (Debian 12 and 13 carry none that fits SDL 3.2).
set -euo pipefail
root="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"

# The stamp names the configuration: a tree set up before the project's
# configuration header existed builds ImGui once more.
stamp="$stamps/imgui-config1"
[ -f "$stamp" ] && exit 0

# Needs SDL3 first (a no-op when it is already there).
bash "$here/build_sdl3.sh" "$root"

echo "setup: building Dear ImGui from Debian's imgui source package (sid)"
start=$SECONDS
src="$deps/src/imgui"
build="$deps/build/imgui"
deps_fetch_source imgui sid "$src"
version="$(cat "$src/.debian-version")"
upstream="$(sed -n 's/^#define IMGUI_VERSION *"\([0-9.]*\).*"/\1/p' "$src/imgui.h")"
case "$upstream" in
  1.92.*) ;;
  *) echo "setup: expected ImGui 1.92.x, the source package has $version" >&2; exit 1 ;;
esac
rm -rf "$build"
cmake -S "$here/imgui" -B "$build" -G Ninja -Wno-dev \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" \
  -DIMGUI_SOURCE="$src" -DIMGUI_VERSION="$upstream" \
  >"$deps/imgui-configure.log" 2>&1 || deps_fail "$deps/imgui-configure.log"
ninja -C "$build" -j "$jobs" >"$deps/imgui-build.log" 2>&1 || deps_fail "$deps/imgui-build.log"
ninja -C "$build" install >/dev/null
mkdir -p "$stamps" && echo "built $version" >"$stamp"
rm -rf "$build" "$src"
echo "setup: Dear ImGui $version built in $((SECONDS - start)) s"
