#!/usr/bin/python3
# Lists the records of a presentation's "PowerPoint Document" stream from their
# 8-byte headers, depth first: one line "depth type container|atom" per record.
import struct
import sys

import olefile


def walk(data, start, end, depth, out):
    pos = start
    while pos + 8 <= end:
        verinst, rtype, length = struct.unpack_from("<HHI", data, pos)
        body = pos + 8
        if body + length > end:
            break
        container = (verinst & 0xF) == 0xF and rtype != 3035
        out.append("%d %d %s" % (depth, rtype, "container" if container else "atom"))
        if container and depth < 64:
            walk(data, body, body + length, depth + 1, out)
        pos = body + length


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    data = ole.openstream("PowerPoint Document").read()
    start = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    verinst, rtype, length = struct.unpack_from("<HHI", data, start)
    out = []
    walk(data, start, start + 8 + length, 0, out)
    print("\n".join(out))


main()
