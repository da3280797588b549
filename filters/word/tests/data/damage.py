# Makes the damaged copies of attrs.doc among these seeds (the same length streams
# with counts that do not fit their tables):
#   cd fuzz/corpus/w6read && python3 ../../../filters/word/tests/data/damage.py ../../../filters/word/tests/data/attrs.doc
import shutil
import struct
import sys

import olefile


def variant(src, name, change):
    shutil.copy(src, name)
    ole = olefile.OleFileIO(name, write_mode=True)
    word = bytearray(ole.openstream("WordDocument").read())
    table_name = "1Table" if word[0x0B] & 2 else "0Table"
    table = bytearray(ole.openstream(table_name).read())
    change(word, table)
    ole.write_stream("WordDocument", bytes(word))
    ole.write_stream(table_name, bytes(table))
    ole.close()


def fc(word, n):
    return struct.unpack_from("<I", word, 0x9A + 8 * n)[0]


def styles(word, table):
    at = fc(word, 1) + 2
    table[at] = table[at + 1] = 0xFF


def fonts(word, table):
    at = fc(word, 15)
    table[at] = table[at + 1] = 0xFF


def sections(word, table):
    word[0x9A + 8 * 6 + 4] += 1


def row_definition(word, table):
    at = word.find(b"\x08\xd6")
    if at > 0:
        word[at + 4] = 200


src = sys.argv[1]
variant(src, "attrs-styles.doc", styles)
variant(src, "attrs-fonts.doc", fonts)
variant(src, "attrs-sections.doc", sections)
variant(src, "attrs-rowdef.doc", row_definition)
