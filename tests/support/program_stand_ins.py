#!/usr/bin/env python3
"""Checks that no test stand-in reaches the product.

The product's sources (every folder of the tree but tests/, build trees and
the dependency prefix) may declare weak symbols nowhere: the title's
link-time hooks are ordinary definitions declared in HOOKS_HEADER, the one
file allowed to mention weak linkage. Each program given is read with nm: it
must define no stand-in (console_seam_log, g_gl_stub_*) and no weak symbol
with C linkage. C++ inline functions and template instances are weak by
nature and carry mangled names (_Z...), so only unmangled weak symbols count,
apart from the C start-up files' own, the compiler's exception-handling
references (DW.ref.*) and copies of shared-library data (name@VERSION)."""
import os
import re
import subprocess
import sys

HOOKS_HEADER = os.path.join("runtime", "exec", "game_hooks.h")
SKIP_DIRS = {"tests", "build", ".deps", ".git"}
SOURCE_EXT = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inc", ".in")
WEAK_SOURCE = re.compile(r"__attribute__\s*\(\(\s*(__)?weak(__)?\b|#\s*pragma\s+weak\b|\[\[\s*gnu::weak\s*\]\]")
STAND_INS = re.compile(r"^(console_seam_log|console_seam_log_clear|g_gl_stub_\w+)$")
# Weak symbols of the C run-time start files every program carries.
START_FILES = {"data_start", "__data_start", "__dso_handle", "_IO_stdin_used"}


def weak_in_sources(root):
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        for name in files:
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(folder, name)
            if os.path.relpath(path, root) == HOOKS_HEADER:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if WEAK_SOURCE.search(line):
                        found.append("%s:%d: %s" % (os.path.relpath(path, root), number, line.strip()))
    return found


def toolchain_weak(name):
    return name.startswith(("_Z", "DW.ref.")) or "@" in name or name in START_FILES


def bad_symbols(program):
    out = subprocess.run(["nm", "--defined-only", program], check=True, capture_output=True, text=True).stdout
    bad = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        kind, name = parts[-2], parts[-1]
        if STAND_INS.match(name):
            bad.append("%s (stand-in)" % name)
        elif kind in ("W", "V", "w", "v") and not toolchain_weak(name):
            bad.append("%s (weak, type %s)" % (name, kind))
    return bad


def main() -> int:
    if len(sys.argv) < 2:
        print("usage: program_stand_ins.py SOURCE_ROOT [PROGRAM...]", file=sys.stderr)
        return 2
    root, programs = sys.argv[1], sys.argv[2:]
    failed = False
    for hit in weak_in_sources(root):
        print("program_stand_ins: weak symbol in product code: %s" % hit, file=sys.stderr)
        failed = True
    for program in programs:
        for symbol in bad_symbols(program):
            print("program_stand_ins: %s defines %s" % (program, symbol), file=sys.stderr)
            failed = True
    if failed:
        return 1
    print("program_stand_ins: no weak symbol in product code; %d program(s) without stand-ins" % len(programs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
