#!/usr/bin/python3
# Lists the Office-drawing shapes of a Word or PowerPoint binary file, written from
# the published record layout: every shape container (record type 0xF004) found in
# the drawing streams, with its shape record, its anchor and the 6-byte entries of
# its primary property table. One line a record:
#   SHAPE <type> <flags>
#   ANCHOR <child|client> <left> <top> <right> <bottom>
#   OPT <id word> <value>
#   END
import struct
import sys

import olefile

SP_CONTAINER, FSP, FOPT, CHILD_ANCHOR, CLIENT_ANCHOR = 0xF004, 0xF00A, 0xF00B, 0xF00F, 0xF010


def header(data, at):
    if at + 8 > len(data):
        return None
    ver_inst, kind, length = struct.unpack_from('<HHI', data, at)
    return ver_inst & 0xF, ver_inst >> 4, kind, length


def children(data, start, end):
    """The atoms of a container from start to end, or None when they do not tile it."""
    out = []
    at = start
    while at < end:
        h = header(data, at)
        if not h or at + 8 + h[3] > end:
            return None
        out.append((h, at + 8))
        at += 8 + h[3]
    return out if at == end else None


def shapes(data):
    at = 0
    while True:
        at = data.find(struct.pack('<H', SP_CONTAINER), at + 1)
        if at < 2:
            return
        h = header(data, at - 2)
        if not h or h[0] != 0xF or h[2] != SP_CONTAINER:
            continue
        start = at - 2 + 8
        kids = children(data, start, start + h[3])
        if not kids or not any(k[0][2] == FSP and k[0][3] == 8 for k in kids):
            continue
        yield kids


def describe(data, kids, out):
    for (ver, inst, kind, length), at in kids:
        if kind == FSP:
            _, flags = struct.unpack_from('<II', data, at)
            out.append('SHAPE %d %d' % (inst, flags))
        elif kind == CHILD_ANCHOR and length == 16:
            out.append('ANCHOR child %d %d %d %d' % struct.unpack_from('<iiii', data, at))
        elif kind == CLIENT_ANCHOR and length in (8, 16):
            top, left, right, bottom = struct.unpack_from('<hhhh' if length == 8 else '<iiii', data, at)
            out.append('ANCHOR client %d %d %d %d' % (left, top, right, bottom))
        elif kind == FOPT:
            for n in range(min(inst, length // 6)):
                word, value = struct.unpack_from('<HI', data, at + 6 * n)
                out.append('OPT %d %d' % (word, value))
    out.append('END')


def main(path):
    ole = olefile.OleFileIO(path)
    out = []
    for name in ('PowerPoint Document', '1Table', '0Table'):
        if ole.exists(name):
            data = ole.openstream(name).read()
            for kids in shapes(data):
                describe(data, kids, out)
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
