#!/usr/bin/env python3
"""An independent reader and writer of the .vkz archive format, with nothing but
struct and zlib, for testing the program's own archive class against.

Layout (little-endian): int16 1, int32 1, int16 N+8, int32 C, int32 U, int16 N,
N name bytes in Windows-1252, then C bytes of a zlib stream of the file.

    vkz_peer.py write ARCHIVE SOURCE LEVEL [NAME]   name defaults to SOURCE's file name
    vkz_peer.py read ARCHIVE TARGET                 TARGET ending in "/" is a folder
    vkz_peer.py header ARCHIVE                      prints C U N and the name (hex)

Exit status: 0 done, 3 damaged archive, 4 bad stored name, 2 usage.
"""
import os
import struct
import sys
import zlib

HEADER = struct.Struct("<hihiih")
# Bytes that Windows-1252 leaves unassigned stand for the control character of
# the same number, as Windows decodes them.
UNASSIGNED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def encode_name(name):
    out = bytearray()
    for ch in name:
        if ord(ch) in UNASSIGNED:
            out.append(ord(ch))
            continue
        try:
            out += ch.encode("cp1252")
        except UnicodeEncodeError:
            out += b"?"
    return bytes(out)


def decode_name(raw):
    return "".join(chr(b) if b in UNASSIGNED else bytes([b]).decode("cp1252") for b in raw)


def write(archive, source, level, name=None):
    with open(source, "rb") as f:
        data = f.read()
    if name is None:
        name = os.path.basename(source)
    raw_name = encode_name(name)
    packed = zlib.compress(data, level)
    with open(archive, "wb") as f:
        f.write(HEADER.pack(1, 1, len(raw_name) + 8, len(packed), len(data), len(raw_name)))
        f.write(raw_name)
        f.write(packed)
    return 0


def read_archive(archive):
    with open(archive, "rb") as f:
        blob = f.read()
    if len(blob) < HEADER.size:
        return None
    _, _, _, c, u, n = HEADER.unpack_from(blob)
    if c <= 0 or u < 0 or n < 0 or HEADER.size + n + c > len(blob):
        return None
    raw_name = blob[HEADER.size:HEADER.size + n]
    packed = blob[HEADER.size + n:HEADER.size + n + c]
    return c, u, raw_name, packed


def read(archive, target):
    parsed = read_archive(archive)
    if parsed is None:
        return 3
    _, u, raw_name, packed = parsed
    try:
        inflater = zlib.decompressobj()
        data = inflater.decompress(packed, round(u + u * 0.01 + 12))
        if not inflater.eof or inflater.unconsumed_tail:
            return 3
    except zlib.error:
        return 3
    if target.endswith("/"):
        name = decode_name(raw_name).replace("\\", "/").split("/")[-1]
        if name in ("", ".", "..") or "\0" in name:
            return 4
        target = target + name
    with open(target, "wb") as f:
        f.write(data)
    return 0


def header(archive):
    parsed = read_archive(archive)
    if parsed is None:
        return 3
    c, u, raw_name, _ = parsed
    print(c, u, len(raw_name), raw_name.hex())
    return 0


def main(argv):
    if len(argv) >= 5 and argv[1] == "write":
        return write(argv[2], argv[3], int(argv[4]), argv[5] if len(argv) > 5 else None)
    if len(argv) == 4 and argv[1] == "read":
        return read(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "header":
        return header(argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
