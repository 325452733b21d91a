#!/usr/bin/env python3
"""Building one program that opens the launcher builds its fonts too: what
Ninja would run for the program alone includes the copies into the build
tree's assets/fonts.

    program_fonts_test.py <ninja> <build dir> <program>...
"""
import subprocess
import sys


def main():
    ninja, build, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = False
    for program in programs:
        commands = subprocess.run([ninja, "-C", build, "-t", "commands", program], check=True,
                                  capture_output=True, text=True, timeout=120).stdout
        if "assets/fonts/" not in commands:
            print(f"building {program} alone leaves assets/fonts out")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
