# Makes drawings-flipped.doc: drawings.doc with its group of a rectangle and an
# ellipse flipped left to right (the group shape's horizontal flip flag):
#   python3 flipped.py
import shutil
import struct

import olefile

shutil.copy("drawings.doc", "drawings-flipped.doc")
ole = olefile.OleFileIO("drawings-flipped.doc", write_mode=True)
word = ole.openstream("WordDocument").read()
name = "1Table" if word[0x0B] & 2 else "0Table"
table = bytearray(ole.openstream(name).read())
# The shape records (type 0xF00A, 8 bytes: identifier, flags); the group's own
# shape is the one flagged a group that is no child.
at = 0
while (at := table.find(b"\x0a\xf0\x08\x00\x00\x00", at + 1)) > 0:
    flags = struct.unpack_from("<I", table, at + 10)[0]
    if flags & 7 == 1:
        struct.pack_into("<I", table, at + 10, flags | 0x40)
ole.write_stream(name, bytes(table))
ole.close()
