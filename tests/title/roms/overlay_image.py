#!/usr/bin/env python3
"""Lays the bytes of an overlay image that are not $FF over a base image of
the same size; refuses when one of them would replace a byte of the base
that is not $FF (the overlay must use only the base's unused space)."""
import sys


def main() -> int:
    if len(sys.argv) != 4:
        print("usage: overlay_image.py BASE OVERLAY OUT", file=sys.stderr)
        return 2
    base = bytearray(open(sys.argv[1], "rb").read())
    over = open(sys.argv[2], "rb").read()
    if len(over) != len(base):
        print("overlay_image: %s is %d bytes, %s %d" % (sys.argv[2], len(over), sys.argv[1], len(base)),
              file=sys.stderr)
        return 1
    for i, b in enumerate(over):
        if b == 0xFF:
            continue
        if base[i] != 0xFF:
            print("overlay_image: offset $%06X is used by the base image" % i, file=sys.stderr)
            return 1
        base[i] = b
    open(sys.argv[3], "wb").write(base)
    return 0


if __name__ == "__main__":
    sys.exit(main())
