#!/usr/bin/python3
"""Reads a PowerPoint 97 file with olefile and prints what a test compares: the
streams, the class ID, the property sets, and the walk from Current User through
the UserEditAtom and the persist directory to each persisted container. With a
second argument, the JPEG pictures of the Pictures stream are written to files
named by it."""
import struct
import sys

import olefile


def records(data, start, end):
    at = start
    while at + 8 <= end:
        vi, rtype, length = struct.unpack_from("<HHI", data, at)
        yield at, vi & 0xF, vi >> 4, rtype, length
        at += 8 + length


def main(path, out):
    ole = olefile.OleFileIO(path)
    names = sorted("/".join(e) for e in ole.listdir())
    print("streams: " + ", ".join(n.replace("\x05", "\\x05") for n in names))
    clsid = ole.root.clsid
    print("clsid: " + clsid)
    meta = ole.get_metadata()
    title = meta.title.decode("latin-1") if meta.title else ""
    print("title: " + title)
    ds = ole.getproperties("\x05DocumentSummaryInformation")
    print("slides: %d" % ds.get(7, -1))
    doc = ole.openstream("PowerPoint Document").read()
    cu = ole.openstream("Current User").read()
    _, _, _, cu_type, cu_len = next(records(cu, 0, len(cu)))
    size, token, edit = struct.unpack_from("<III", cu, 8)
    assert cu_type == 4086 and size == 20 and token == 0xE391C05F, "bad current user"
    vi, rtype, length = struct.unpack_from("<HHI", doc, edit)
    assert rtype == 4085, "offsetToCurrentEdit does not reach the UserEditAtom"
    (last_slide, _, _, _, _, dir_offset, doc_ref, seed) = struct.unpack_from("<IHBBIIII", doc, edit + 8)
    vi, rtype, length = struct.unpack_from("<HHI", doc, dir_offset)
    assert rtype == 6002, "offsetPersistDirectory does not reach the persist directory"
    at, end = dir_offset + 8, dir_offset + 8 + length
    kinds = []
    runs = 0
    while at < end:
        word, = struct.unpack_from("<I", doc, at)
        count, first = word >> 20, word & 0xFFFFF
        runs += 1
        at += 4
        for i in range(count):
            off, = struct.unpack_from("<I", doc, at)
            at += 4
            kinds.append(struct.unpack_from("<HHI", doc, off)[1])
    print("persist: " + " ".join(str(k) for k in kinds))
    print("persist runs: %d, seed: %d, last slide: %d" % (runs, seed, last_slide))
    def walk(start, end):
        for at, ver, inst, rtype, length in records(doc, start, end):
            if rtype == 0xF001:
                bses = []
                for a, _, bi, t, ln in records(doc, at + 8, at + 8 + length):
                    size, cref, offset = struct.unpack_from("<III", doc, a + 8 + 20)
                    bses.append("%d:%d" % (bi, cref))
                print("blip store %d: %s" % (inst, " ".join(bses)))
            elif ver == 0xF:
                walk(at + 8, at + 8 + length)
    walk(0, len(doc))
    if ole.exists("Pictures"):
        pic = ole.openstream("Pictures").read()
        blips = ["%X@%d" % (t, a) for a, _, _, t, _ in records(pic, 0, len(pic))]
        print("pictures: " + " ".join(blips))
        if out:
            # Each JPEG blip's picture, behind its header, its identifier and tag.
            for n, (a, _, _, t, ln) in enumerate(records(pic, 0, len(pic))):
                if t == 0xF01D:
                    with open("%s-%d.jpg" % (out, n), "wb") as f:
                        f.write(pic[a + 8 + 17:a + 8 + ln])


main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
