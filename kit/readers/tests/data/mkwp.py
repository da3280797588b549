#!/usr/bin/env python3
"""Builds the WordPerfect 5.1, 5.0 and 4.2 documents of the readers' tests from
the file format: the 16-byte header, the index blocks of the prefix packets, the
font table and name pool, and the document's text and codes. Run from this
folder: python3 mkwp.py (it rewrites every *.wp5 and *.wp here)."""
import struct


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


# Codes of the document area.
HRT, SRT = b'\x0a', b'\x0d'


def attr_on(n):
    return bytes([0xC3, n, 0xC3])


def attr_off(n):
    return bytes([0xC4, n, 0xC4])


BOLD, ITALIC, UNDERLINE, DUNDER, STRIKE, SUPER = 12, 8, 14, 11, 13, 5


def bold(t):
    return attr_on(BOLD) + t + attr_off(BOLD)


def italic(t):
    return attr_on(ITALIC) + t + attr_off(ITALIC)


def underline(t):
    return attr_on(UNDERLINE) + t + attr_off(UNDERLINE)


def var(code, sub, data):
    """A variable-length code: code, subcode, length, data, length, subcode, code."""
    n = len(data) + 4
    return bytes([code, sub]) + u16(n) + data + u16(n) + bytes([sub, code])


def fixed(code, body):
    """A fixed-length code: code, body, code."""
    return bytes([code]) + body + bytes([code])


def ext_char(c, charset):
    return fixed(0xC0, bytes([c, charset]))


def tab(kind_flags, pos, col):
    # C1: flags (code + 1), two bytes, the position (code + 4), the column (code + 6).
    return fixed(0xC1, bytes([kind_flags, 0, 0]) + u16(pos) + bytes([col, 0]))


def indent(pos, both=False):
    # C2: flags, ..., 16-bit left indent at code + 6.
    return fixed(0xC2, bytes([1 if both else 0, 0, 0, 0, 0]) + u16(pos) + bytes([0, 0]))


def font_change(index, font_id, size_half_points=0):
    # D1 01: 16-bit size at offset 4 (halved), space width at 6, font number at
    # offset 28, font identifier at 29-30.
    data = bytearray(27 + 4)  # offsets 3.. of the data
    struct.pack_into('<H', data, 1, size_half_points)  # offset 4
    struct.pack_into('<H', data, 3, 100)               # offset 6: space width
    data[25] = index                                   # offset 28
    struct.pack_into('<H', data, 26, font_id)          # offsets 29 and 30
    struct.pack_into('<H', data, 28, size_half_points // 2)  # offset 31: the size in fiftieths
    return var(0xD1, 0x01, bytes(data))


def note(endnote, text, number=1):
    # D6 00/01: flags (offset 3), number (4-5), footnote: pages count at 6, then
    # 2 x (count + 1) + 9 bytes; endnote: 4 bytes.
    if endnote:
        head = bytes([0]) + u16(number) + bytes(4)
    else:
        head = bytes([0]) + u16(number) + bytes([0]) + bytes(2) + bytes(9)
    return var(0xD6, 1 if endnote else 0, head + text)


def header_footer(sub, occurrence, text):
    # D5: 7 bytes, the occurrence byte (offset 10), 10 bytes, the text.
    return var(0xD5, sub, bytes(7) + bytes([occurrence]) + bytes(10) + text)


def para_number(level, text=b''):
    # D8 01: level at offset 3; the number's text from S + 21.
    return var(0xD8, 0x01, bytes([level]) + bytes(16) + text)


def justification(j):
    return var(0xD0, 0x06, bytes([0, j]) + bytes(2))


def margins(left, right_from_edge):
    return var(0xD0, 0x01, bytes(4) + u16(left) + u16(right_from_edge))


def style_on(num, name, content_marker=b''):
    # DB 00: style number at offset 12, the name from offset 15 (L - 17 bytes).
    return var(0xDB, 0x00, bytes(9) + bytes([num]) + bytes(2) + name + b'\0')


def style_off():
    return var(0xDB, 0x03, bytes(4))


def font_record(name_offset, font_id, size):
    r = bytearray(86)
    struct.pack_into('<H', r, 18, name_offset)
    struct.pack_into('<H', r, 21, font_id)
    struct.pack_into('<H', r, 47, size // 2)  # in fiftieths of a point
    return bytes(r)


def box_options(typ, flags, shading, border, label):
    # D2 05 + type: numbering flags at offset 65, shading 66, border word 67-68,
    # the label template from offset 87 (20 characters).
    data = bytearray(104 + 4)
    data[65 - 3] = flags
    data[66 - 3] = shading
    struct.pack_into('<H', data, 67 - 3, border)
    lab = label.encode()[:20]
    data[87 - 3:87 - 3 + len(lab)] = lab
    return var(0xD2, 0x05 + typ, bytes(data))


def box_number(typ, first, second=0):
    return var(0xD3, 0x0C + typ, bytes(2) + u16(first << 5 | second))


def box(typ, width, height, caption=b'', text=b'', image=-1, anchor=0, align=0, number=1 << 5):
    # DA + type: the 121-byte head as the kit's writer lays it out, the caption,
    # the box text, the closing bytes.
    h = bytearray(121)
    h[0] = 0xDA
    h[1] = typ
    struct.pack_into('<H', h, 2, 121 + len(caption) + len(text))
    struct.pack_into('<H', h, 4, number)
    h[6] = anchor
    h[7] = align
    struct.pack_into('<HH', h, 8, width, height)
    struct.pack_into('<HH', h, 38, width, height)   # the picture's extent
    struct.pack_into('<HH', h, 44, 100, 100)        # scale percentages
    h[52] = 0x22 if image >= 0 else 0x00            # content: an image
    struct.pack_into('<H', h, 113, max(image, 0))
    if caption:
        struct.pack_into('<H', h, 115, 240)
        struct.pack_into('<H', h, 119, len(caption))
    n = struct.unpack_from('<H', h, 2)[0]
    return bytes(h) + caption + text + u16(n) + bytes([typ, 0xDA])


def wpg_record(typ, data):
    if len(data) < 0xFF:
        return bytes([typ, len(data)]) + data
    return bytes([typ, 0xFF]) + u16(len(data)) + data


def wpg_file(records):
    """A WPG 1 picture: the file header, the start record, records, the end."""
    head = b'\xffWPC' + u32(16) + bytes([1, 22, 1, 0]) + bytes(4)
    return head + wpg_record(15, bytes([1, 0]) + u16(1200) + u16(1200)) + records + wpg_record(16, b'')


def wp5(body, fonts=(), minor=1, with_table=True, encrypted=False, images=()):
    """A WordPerfect 5 document: header, one index block (font table 15 and name
    pool 7 when fonts are given), the document area."""
    pool = b''
    records = b''
    for i, (name, size) in enumerate(fonts):
        records += font_record(len(pool), 0x100 + i, size)
        pool += name.encode() + b'\0'
    packets = []
    if fonts:
        if with_table:
            packets.append((15, records))
        packets.append((7, pool))
    if images:
        packets.append((8, u16(len(images)) + b''.join(u32(len(i)) for i in images) + b''.join(images)))
    entries = len(packets) + 1
    index_len = 10 * entries
    data_at = 16 + index_len
    index = b'\xfb\xff' + u16(entries) + u16(index_len) + u32(0)
    blobs = b''
    for typ, blob in packets:
        index += u16(typ) + u32(len(blob)) + u32(data_at + len(blobs))
        blobs += blob
    doc_ptr = data_at + len(blobs)
    head = b'\xffWPC' + u32(doc_ptr) + bytes([1, 10, 0, minor]) + (b'\x12\x34' if encrypted else u16(0)) + u16(0)
    return head + index + blobs + body


# WordPerfect 4.2: a byte stream of text and codes without a header.
def wp42_attr(on_code, off_code, t):
    return bytes([on_code]) + t + bytes([off_code])


DOCS = {}

DOCS['letter.wp5'] = wp5(
    b'Dear friend,' + HRT + HRT +
    b'This letter has ' + bold(b'bold') + b', ' + italic(b'italic') + b' and ' + underline(b'underlined') +
    b' words.' + HRT +
    font_change(1, 0x101, 1200) + b'Set in the second font.' + HRT +
    font_change(0, 0x100, 1200) + b'Back in the first one, and a soft' + SRT + b'return.' + HRT +
    b'With a note' + note(False, b'The note text.') + b' after it.' + HRT,
    fonts=[('Times New Roman', 1200), ('Helvetica Bold', 1200)])

DOCS['v50.wp5'] = wp5(
    b'Version five point zero.' + HRT + bold(b'Strong') + b' start.' + HRT,
    fonts=[('Courier 10cpi', 1200)], minor=0, with_table=False)

DOCS['encrypted.wp5'] = wp5(b'Secret.' + HRT, encrypted=True)

DOCS['spaces.wp5'] = wp5(
    b'    Four spaces after a hard return.' + HRT +
    b'Two  spaces mid-line.' + HRT +
    b'Trailing spaces   ' + HRT)

DOCS['chars.wp5'] = wp5(
    b'Caf' + ext_char(0x29, 1) + b' ' + ext_char(0x02, 8) + b' ' + ext_char(5, 0) + b' ' + ext_char(5, 9) + HRT)

DOCS['numbers.wp5'] = wp5(
    para_number(0) + b'First.' + HRT + para_number(2) + b'Deep.' + HRT + para_number(1) + b'Middle.' + HRT)

DOCS['notes.wp5'] = wp5(
    header_footer(0, 0, b'Head text') + b'Body' + note(True, b'End text.', 1) + b' and' +
    note(False, b'Foot text.', 2) + b'.' + HRT +
    header_footer(2, 0, b'\0Empty'))

DOCS['styles.wp5'] = wp5(
    style_on(1, b'Quote') + b'Styled' + style_off() + b' text.' + HRT +
    style_on(1, b'Quote') + b'Again' + style_off() + HRT)

DOCS['just.wp5'] = wp5(justification(4) + b'Right.' + HRT + justification(1) + b'Full.' + HRT)

DOCS['memo.wp'] = (b'Memo' + bytes([0x0A]) + bytes([0x9D]) + b'Bold' + bytes([0x9C]) + b' and ' +
                   bytes([0x94]) + b'under' + bytes([0x95]) + bytes([0x0A]))

# Tables, laid out as the kit's WordPerfect 5 writer lays them out.
def table_def(widths, header_rows=0, shading=0):
    n = len(widths)
    first = bytearray(24)
    struct.pack_into('<H', first, 2, n)
    second = bytearray(24)
    second[0] = 0x44
    second[1] = shading
    struct.pack_into('<H', second, 2, n)
    struct.pack_into('<H', second, 16, header_rows)
    data = bytes(first) + bytes(5 * n) + bytes(second) + b''.join(u16(w) for w in widths) + bytes(2 * n) + \
        bytes([0x20] * n) + u16(0)
    return var(0xD2, 0x0B, data)


def table_row(words, height=0):
    n = len(words)
    return var(0xDC, 0x01, bytes(3) + bytes([(2 * n) | 0x80]) + bytes(2 * n) + bytes([3]) + u16(height) +
               bytes([(2 * n) | 0x80]) + b''.join(u16(w) for w in words) + u16(0))


def table_cell(column, span=1, rows=1, flags=0, align=0, covered=False):
    return var(0xDC, 0x00, bytes([flags, column, span | (0x80 if covered else 0), rows]) + bytes(6) +
               bytes([align]) + u16(0))


def table_end(n):
    return var(0xDC, 0x02, bytes([0]) + u16(0) + bytes([(2 * n) | 0x80]) + bytes(2 * n) + bytes([0]) + bytes(5) +
               bytes([n]))


SINGLE, DOUBLE = 1, 2
# Row 1: a cell spanning all three columns; rows 2 and 3 joined by a two-row cell
# in column 1; an 85 percent shading on the table and single rules next to
# double ones.
DOCS['tables.wp5'] = wp5(
    b'Before' + HRT +
    table_def([2400, 2400, 2400], shading=85) +
    table_row([SINGLE | SINGLE << 3 | SINGLE << 8 | SINGLE << 11] * 3) +
    table_cell(0, span=3) + b'Wide' + table_cell(1, covered=True) + table_cell(2, covered=True) +
    table_row([DOUBLE | DOUBLE << 3 | DOUBLE << 11 | 1 << 14, SINGLE | SINGLE << 3, SINGLE | SINGLE << 3]) +
    table_cell(0, rows=2) + b'Tall' + table_cell(1) + b'B2' + table_cell(2) + b'C2' +
    table_row([SINGLE] * 3) +
    table_cell(0, covered=True) + table_cell(1) + b'B3' + table_cell(2) + b'C3' +
    table_end(3) + b'After' + HRT)

# A figure box of a WPG picture (a rectangle and an 8 x 2 1-bit bitmap, not
# inverted) captioned from the template "Figure 1" with number 3, and a text box.
PICTURE = wpg_file(
    wpg_record(7, u16(100) + u16(100) + u16(600) + u16(400)) +
    wpg_record(11, u16(8) + u16(2) + u16(1) + u16(75) + u16(75) + bytes([0x81, 0xF0, 0x81, 0x0F])))
DOCS['boxes.wp5'] = wp5(
    box_options(0, 0x01, 0, 0x1111, 'Figure 1') +
    b'Picture' + box(0, 1200, 1200, caption=bytes([0x8E]), image=0, number=3 << 5) + HRT +
    b'Text' + box(2, 3000, 600, text=b'Inside the box.' + HRT) + HRT,
    images=[PICTURE])
DOCS['picture.wpg'] = PICTURE
# The same document whose bitmap claims 32767 x 2050 pixels of 8 bits, its four
# bytes of data two repeats of a row that the data never gives.
DOCS['bitmap-repeats.wp5'] = DOCS['boxes.wp5'].replace(
    bytes([11, 14]) + u16(8) + u16(2) + u16(1), bytes([11, 14]) + u16(32767) + u16(2050) + u16(8)).replace(
    bytes([0x81, 0xF0, 0x81, 0x0F]), bytes([0x00, 0xFF, 0x00, 0xFF]))
# A table whose cell holds a table, and a text box whose text holds a text box:
# the reader converts neither inner one (each is noted as left out).
DOCS['intable.wp5'] = wp5(
    b'Before' + HRT +
    table_def([2400, 2400]) + table_row([SINGLE] * 2) +
    table_cell(0) + b'Outer' + table_def([1200]) + table_row([SINGLE]) + table_cell(0) + b'Inner' + table_end(1) +
    table_cell(1) + b'Next' + table_end(2) + b'After' + HRT)
DOCS['inbox.wp5'] = wp5(
    b'Text' + box(2, 3000, 600, text=b'Outside.' + box(2, 2000, 400, text=b'Within.' + HRT) + HRT) + HRT +
    b'After' + HRT)
# A caption label of two levels, "1-2": the hyphen is the second level's prefix.
DOCS['label2.wp5'] = wp5(
    box_options(3, 0x05, 0, 0, '1-2') +
    b'User' + box(3, 1200, 600, caption=bytes([0x8E]), number=2 << 5 | 4) + HRT)

# Font names that lose their style words and groups; a 5.1 file with a name
# pool but no font table; margin releases at the first column and mid-line.
DOCS['fontnames.wp5'] = wp5(
    font_change(0, 0x100, 1200) + b'One' + HRT + font_change(1, 0x101, 1200) + b'Two' + HRT +
    font_change(2, 0x102, 1200) + b'Three' + HRT,
    fonts=[('Times New Roman Bold Italic', 1200), ('Swiss 721 (W1)', 1200), ('Helvetica Bold', 1200)])
DOCS['notable.wp5'] = wp5(font_change(1, 0x101, 1200) + b'Pool only.' + HRT,
                          fonts=[('Courier', 1200), ('Helvetica', 1200)], with_table=False)
DOCS['release.wp5'] = wp5(
    tab(0x80, 0, 8) + b'Out' + HRT + b'Text' + tab(0x80, 0, 12) + b'back' + HRT)

# Bad input: a WordPerfect 6 header, a cut document, bytes of no format, and a
# document whose index claims packets and a document area beyond the file.
DOCS['wp6.wpd'] = b'\xffWPC' + u32(16) + bytes([1, 10, 2, 0]) + bytes(4) + b'Six.'
DOCS['truncated.wp5'] = DOCS['letter.wp5'][:200]
DOCS['cut.wp5'] = DOCS['letter.wp5'][:-30]
DOCS['noise.bin'] = bytes((i * 7919 + 13) % 251 for i in range(600))
DOCS['absurd.wp5'] = (b'\xffWPC' + u32(0x7FFFFFF0) + bytes([1, 10, 0, 1]) + bytes(4) + b'\xfb\xff' + u16(3) +
                      u16(30) + u32(16) + u16(15) + u32(0x7FFFFFFF) + u32(40) + u16(7) + u32(0xFFFF) + u32(0xFFFFFFF0))

def wp42_fixed(code, body):
    """A 4.2 multi-byte code: the code byte, its body, the code byte again."""
    return bytes([code]) + body + bytes([code])


def tab_bitmap(columns, size):
    m = bytearray(size)
    for c in columns:
        m[c // 8] |= 0x80 >> (c % 8)
    return bytes(m)


# Pitch 12 then margins at columns 12 and 70; a superscript over one character;
# a tab set whose third stop is decimal; extended tabs from 160 every 10; a date
# whose format holds only ':'.
DOCS['codes.wp'] = (
    wp42_fixed(0xCB, bytes([0, 0, 12, 3])) + wp42_fixed(0xC0, bytes([0, 0, 12, 70])) +
    b'Pitch' + bytes([0xBC]) + b'2' + b' up.' + b'\x0a' +
    wp42_fixed(0xF1, bytes(52) + tab_bitmap([10, 20, 30], 32) + bytes([0x00, 0x30]) + bytes(18)) +
    wp42_fixed(0xD6, bytes([0, 0, 160, 10])) + b'Tabs set.' + b'\x0a')
DOCS['date.wp'] = b'Time ' + wp42_fixed(0xEB, b':' + bytes(29)) + b'\x0a'

if __name__ == '__main__':
    for name, data in DOCS.items():
        with open(name, 'wb') as f:
            f.write(data)
