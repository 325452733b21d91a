#!/usr/bin/env python3
"""Write the internal checksum and its complement into a LoROM or HiROM image."""
import sys


def main() -> int:
    if len(sys.argv) != 3 or sys.argv[1] not in ("lorom", "hirom"):
        print("usage: snes_checksum.py lorom|hirom IMAGE", file=sys.stderr)
        return 2
    path = sys.argv[2]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    base = 0x7FC0 if sys.argv[1] == "lorom" else 0xFFC0
    if len(data) < base + 0x40:
        print(f"snes_checksum: {path}: image too small", file=sys.stderr)
        return 1
    # The sum is taken with complement $FFFF and checksum $0000 in place,
    # which is what the final pair contributes too (their bytes sum to $1FE).
    data[base + 0x1C:base + 0x20] = b"\xff\xff\x00\x00"
    total = sum(data) & 0xFFFF
    data[base + 0x1C:base + 0x20] = bytes(
        [(~total) & 0xFF, ((~total) >> 8) & 0xFF, total & 0xFF, total >> 8])
    with open(path, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
