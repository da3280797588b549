#!/usr/bin/env python3
# Writes word6.doc: a plain (not compound) Word 6 file built by hand: FIB, the text
# at 0x400 (a tab, a line break, Latin-1 letters, a hidden run, a page break), a
# stylesheet without styles, the DOP, and one character and one paragraph FKP.
# word6() builds such a file for word6pic.py too.
import struct


def word6(text, run_start, run_end, grpprl, tail=b""):
    """The file of text whose one run from run_start to run_end (file positions)
    has the sprms grpprl; tail is placed at 0xC00."""
    fc_min = 0x400
    fc_end = fc_min + len(text)
    doc = bytearray(0xC00 + len(tail))
    def put16(at, v): struct.pack_into("<H", doc, at, v)
    def put32(at, v): struct.pack_into("<I", doc, at, v)

    put16(0x00, 0xA5DC); put16(0x02, 101); put16(0x04, 0x6027); put16(0x06, 0x409)
    put16(0x0C, 101)
    put32(0x18, fc_min); put32(0x1C, fc_end); put32(0x20, len(doc))
    put32(0x34, len(text))
    doc[fc_min:fc_end] = text
    doc[0xC00:] = tail

    def table(index, fc, data):
        doc[fc:fc + len(data)] = data
        put32(0x58 + 8 * index, fc); put32(0x58 + 8 * index + 4, len(data))

    stsh = struct.pack("<H", 14) + struct.pack("<7H", 0, 0x0A, 1, 0, 0, 0, 0)
    table(0, 0x600, stsh)
    table(1, 0x600, stsh)
    table(12, 0x640, struct.pack("<2I", fc_min, fc_end) + struct.pack("<H", 4))              # CHPX bin, page 4
    table(13, 0x660, struct.pack("<2I", fc_min, fc_end) + struct.pack("<H", 5))              # PAPX bin, page 5
    table(31, 0x680, bytes(0x38))                                                            # DOP
    put16(0x18A, 4); put16(0x18C, 5); put16(0x18E, 1); put16(0x190, 1)

    # Character FKP: three runs, the middle one with the sprms.
    chp = 0x800
    runs = [fc_min, run_start, run_end, fc_end]
    for i, fc in enumerate(runs): put32(chp + 4 * i, fc)
    doc[chp + 16:chp + 19] = bytes([0, 0xF8, 0])
    doc[chp + 0x1F0:chp + 0x1F1 + len(grpprl)] = bytes([len(grpprl)]) + grpprl
    doc[chp + 511] = 3

    # Paragraph FKP: one PAPX of style 0 a paragraph.
    pap = 0xA00
    ends = [fc_min]
    at = fc_min
    for para in text.split(b"\r")[:-1]:
        at += len(para) + 1
        ends.append(at)
    for i, fc in enumerate(ends): put32(pap + 4 * i, fc)
    count = len(ends) - 1
    for i in range(count): doc[pap + 4 * (count + 1) + 7 * i] = 0xF8
    doc[pap + 0x1F0:pap + 0x1F3] = bytes([1, 0, 0])
    doc[pap + 511] = count
    return doc


if __name__ == "__main__":
    text = (b"First paragraph\twith a tab.\r"
            b"Second with a line\x0bbreak and caf\xe9.\r"
            b"Shown SECRET text.\r"
            b"Before\x0cafter the page break.\r")
    hidden = 0x400 + text.index(b"SECRET")
    # The hidden run has sprmCFVanish (92) on.
    open("word6.doc", "wb").write(word6(text, hidden, hidden + len(b"SECRET "), bytes([92, 1])))
