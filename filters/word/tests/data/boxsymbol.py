# Makes boxsymbol.doc from boxends.doc: the run of the last box's anchor takes
# the two characters after it, which become symbol characters (0x28, each an
# alpha of the Symbol face) in bold, so that one special run holds an anchor and
# then symbols.
#   python3 boxsymbol.py   (python3-olefile; beside boxends.doc)
import shutil
import struct

import olefile

shutil.copy('boxends.doc', 'boxsymbol.doc')
ole = olefile.OleFileIO('boxsymbol.doc', write_mode=True)
word = bytearray(ole.openstream('WordDocument').read())
table = ole.openstream('1Table' if word[0x0B] & 2 else '0Table').read()
fc, lcb = struct.unpack_from('<II', word, 154 + 8 * 12)  # the character FKPs' bin table
assert lcb == 12, 'one character FKP'
page_at = struct.unpack_from('<I', table, fc + 8)[0] * 512
page = word[page_at:page_at + 512]
crun = page[511]
fcs = list(struct.unpack_from('<%dI' % (crun + 1), page, 0))
rgb = 4 * (crun + 1)
anchor = bytes.fromhex('036a00000000550801')
bold = bytes.fromhex('350801')
run = max(r for r in range(crun - 1) if fcs[r + 1] - fcs[r] == 2 and page[2 * page[rgb + r]:][1:10] == anchor)
assert page[2 * page[rgb + run + 1]:][1:4] == bold and fcs[run + 2] - fcs[run + 1] > 4
at = fcs[run + 1]
assert word[at:at + 4] == 'ab'.encode('utf-16le')
word[at:at + 4] = b'\x28\x00\x28\x00'
# The anchor's run, now bold symbols of font 1 (Symbol): an alpha for each
# 0x28 of the run.
grpprl = anchor + bold + bytes.fromhex('096a') + struct.pack('<HH', 1, 0xF061)
chpx = bytes([len(grpprl)]) + grpprl
low = min(2 * page[rgb + r] for r in range(crun) if page[rgb + r])
where = (low - len(chpx)) & ~1
assert where > rgb + crun and not any(page[where:low])
page[where:where + len(chpx)] = chpx
page[rgb + run] = where // 2
struct.pack_into('<I', page, 4 * (run + 1), at + 4)
word[page_at:page_at + 512] = page
ole.write_stream('WordDocument', bytes(word))
ole.close()
