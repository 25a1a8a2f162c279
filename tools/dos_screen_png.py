#!/usr/bin/env python3
"""Draws SWIRL.COM's SCREEN.RAW (64,000 palette indices, x + 320 y) with
PICTURE.PAL (256 colours of three 6-bit DAC values) as an indexed PNG, each
6-bit level v shown as the 8-bit (v << 2) | (v >> 4).

usage: dos_screen_png.py SCREEN.RAW PICTURE.PAL OUT.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 320, 200


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    screen_path, palette_path, out_path = sys.argv[1:]
    with open(screen_path, "rb") as f:
        screen = f.read()
    with open(palette_path, "rb") as f:
        dac = f.read()
    if len(screen) != WIDTH * HEIGHT or len(dac) != 768:
        sys.exit(f"{screen_path} must be {WIDTH * HEIGHT} bytes and {palette_path} 768")
    palette = bytes(((v & 63) << 2) | ((v & 63) >> 4) for v in dac)
    rows = b"".join(b"\0" + screen[y * WIDTH:(y + 1) * WIDTH] for y in range(HEIGHT))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 3, 0, 0, 0))
           + chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(out_path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
