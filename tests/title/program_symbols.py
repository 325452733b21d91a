#!/usr/bin/env python3
"""Checks with nm that a program defines every recompiled function the
generated header declares (bank_BB_AAAA_MmXx) and the generated tables. Where
the program loads the game code as a shared library (the Test build), that
library is named after the header and counts as part of the program."""
import re
import subprocess
import sys


def main() -> int:
    if len(sys.argv) < 3:
        print("usage: program_symbols.py PROGRAM GAME_FUNCTIONS_H [SHARED_LIBRARY...]", file=sys.stderr)
        return 2
    program, header, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    declared = set(re.findall(r"^int32_t (bank_[0-9A-F]{2}_[0-9A-F]{4}_M[01]X[01])\(", open(header).read(), re.M))
    if not declared:
        print("program_symbols: %s declares no function" % header, file=sys.stderr)
        return 1
    defined = set()
    for binary in [program] + libraries:
        out = subprocess.run(["nm", "--defined-only", binary], check=True, capture_output=True, text=True).stdout
        defined |= {line.split()[-1] for line in out.splitlines() if line.split()}
    missing = sorted(declared - defined)
    for table in ("recomp_main_dispatch", "recomp_main_checks"):
        if table not in defined:
            missing.append(table)
    if missing:
        print("program_symbols: %s lacks %d of the generated symbols, e.g. %s" % (
            program, len(missing), ", ".join(missing[:5])), file=sys.stderr)
        return 1
    print("program_symbols: %s defines all %d recompiled functions" % (program, len(declared)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
