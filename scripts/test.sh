#!/usr/bin/env bash
# Set-up if needed, a sanitizer test build, then every test (display tests under Xvfb).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Test >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL (CMake's own variable) chooses the build jobs,
# CTEST_PARALLEL_LEVEL (CTest's own) the tests run side by side.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --build "$build" -j "$jobs"
# The fuzz targets share one clang tree: built here with every job at once
# rather than one by one inside the test run, which only finds them built.
if command -v clang >/dev/null && [ -s "$build/fuzz_targets.txt" ]; then
  cmake -DSRC="$root" -DBIN="$build/fuzz" -DTARGETS="$(cat "$build/fuzz_targets.txt")" \
    -DJOBS="$jobs" -P "$root/cmake/FuzzRun.cmake"
fi
# memcheck runs a host-test of its own, unsanitized, in a small tree
# (host-test alone): built here with every job too.
if command -v valgrind >/dev/null; then
  cmake -DSRC="$root" -DBIN="$build/memcheck" -DJOBS="$jobs" -P "$root/cmake/MemcheckTree.cmake"
fi
cd "$build"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# One ctest run, so its closing line counts every test; "gl" tests need the
# display, which never resets between clients (a reset drops the connection
# of a test that opens SDL twice in a row).
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure --no-tests=error -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
