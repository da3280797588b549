#!/usr/bin/env python3
# Writes word6pic.doc: a plain Word 6 file built by hand like word6.doc, whose
# second paragraph holds a picture character (sprmCFSpec and sprmCPicLocation)
# whose PIC (58-byte header, mm 8) in the document stream holds the memory
# metafile of pictures-wmf.wmf (its 22-byte placeable header left off), shown
# 2 x 1 inches.
import struct

from word6 import word6

wmf = open("pictures-wmf.wmf", "rb").read()
assert struct.unpack_from("<I", wmf, 0)[0] == 0x9AC6CDD7
metafile = wmf[22:]
text = (b"Before the picture.\r"
        b"A picture \x01 inline.\r"
        b"After the picture.\r")
pic_char = 0x400 + text.index(b"\x01")
pic = bytearray(58)
struct.pack_into("<IHHHHH", pic, 0, 58 + len(metafile), 58, 8, 0, 0, 0)
struct.pack_into("<hhHH", pic, 28, 2880, 1440, 1000, 1000)
# sprmCFSpec (117) and sprmCPicLocation (68: a length byte, the PIC's place 0xC00).
grpprl = bytes([117, 1, 68, 4]) + struct.pack("<I", 0xC00)
open("word6pic.doc", "wb").write(word6(text, pic_char, pic_char + 1, grpprl, bytes(pic) + metafile))
