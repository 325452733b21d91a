#!/usr/bin/env bash
# Set-up if needed, a release build, then the program with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_TESTS=OFF >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL (CMake's own variable) chooses the build jobs.
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
exe="$build/vornhollow"
if [ ! -x "$exe" ]; then
  echo "run: the program is not built yet (see README: what the system does not do yet)" >&2
  exit 1
fi
exec "$exe" "$@"
