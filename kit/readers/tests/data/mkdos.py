#!/usr/bin/env python3
# Writes the DOS word-processor documents of the readers' tests from the formats'
# layouts; each byte is explained beside it. Run here: python3 mkdos.py
import struct

def seq(kind, data):
    # WordStar extended sequence: 1D, a 16-bit length counted from the length
    # field to the sequence end, the type byte, its data.
    body = bytes([kind]) + data
    return b'\x1d' + struct.pack('<H', len(body) + 2) + body

def tab(width_twips, kind=b' '):
    # A tab sequence (offsets from the type byte): its width at offsets 2-3,
    # 180 a column; its kind at offset 4.
    return seq(0x09, b'\x00' + struct.pack('<H', width_twips) + kind)

def font(pitch, number):
    # A font sequence: the pitch value at offsets 3-4 (1800 / value characters
    # per inch), the font number at offset 7.
    return seq(0x02, b'\x00\x00' + struct.pack('<H', pitch) + b'\x00\x00' + bytes([number]))

def paranum(levels):
    # A paragraph number: the level count at offset 5, one byte per level at
    # offsets 6, 8, ...
    return seq(0x0D, b'\x00' * 4 + bytes([len(levels)]) + b''.join(bytes([v, 0]) for v in levels))

CRLF = b'\r\n'
SOFT = b'\x8d\n'

ws = (b'.MT 1i' + CRLF +            # top margin one inch: TMARGIN 1440
      b'.MB 3' + CRLF +             # bottom margin three lines (240 each)
      b'.HE Page #' + CRLF +        # a header with the page number
      b'hello' + SOFT + b'world' + CRLF +   # a soft return without a blank
      b'\x02Bold\x02 \x13under\x13 \x19it\x19 \x14up\x14' + CRLF +
      b'Merge &@& and &name here' + CRLF +  # MERGTYPE 1; an unclosed "&"
      b'     Five' + SOFT +                 # five blanks, then ten:
      b'          ten blanks' + CRLF +      # a hanging layout
      b'Note' + seq(0x03, b'The note.\x1d') + b' done' + CRLF +
      b'.PA' + CRLF +
      b'After page' + b'\xa0' + b'x' + CRLF +
      b'\x1a')
open('report.ws', 'wb').write(ws)

# Dot-command edge cases: .LM 10 gives 1296 and .LM 2 gives 0, .MT 3 alone 720,
# .LH 0 and .CW 0 are ignored, .CW 12 a pitch of 100, two columns, a tab
# sequence of two columns at a line start, a font sequence of pitch 150.
open('dots.ws', 'wb').write(b'.LM 10' + CRLF + b'.LM 2' + CRLF + b'.MT 3' + CRLF + b'.LH 0' + CRLF + b'.CW 0' + CRLF + b'.CW 12' + CRLF +
                            tab(360) + b'Tabbed' + font(120, 3) +
                            b' pica' + CRLF + paranum([0, 1]) + b' Numbered' + CRLF + b'.CO 2' + CRLF + b'Left' + CRLF + b'.CB' + CRLF + b'Right' + CRLF + b'\x1a')
# Refused: the first line end is a 0D without a line feed.
open('bare.ws', 'wb').write(b'one\rtwo\r\n')
# A sequence whose length runs past the end of the file.
open('cutseq.ws', 'wb').write(b'text' + CRLF + b'\x1d\xff\x7f\x02abc')

# PC-Write: a dot line .R:B turns bold on across line ends until .Q:B; two
# lines without a blank line between them are one paragraph (a soft return
# with a blank); a blank line ends it; a bold toggle 01 in text ends at the
# line end; .QQ ends every dot attribute; a header with "$$$"; a footnote from
# .DB to .DQ; .S 0 then .M 2 (ignored), .S 4 then .M 2 (720).
open('letter.pcw', 'wb').write(
    b'.H.Page $$$' + CRLF +
    b'.R:B' + CRLF + b'Dot bold one' + CRLF + b'dot bold two' + CRLF + CRLF +
    b'.Q:B' + CRLF + b'Plain \x01toggled' + CRLF + b'next line' + CRLF + CRLF +
    b'.R:U' + CRLF + b'.QQ' + CRLF + b'After all off' + CRLF + CRLF +
    b'.S0' + CRLF + b'.M2' + CRLF + b'.S4' + CRLF + b'.M2' + CRLF +
    b'.DB' + CRLF + b'Note text' + CRLF + b'.DQ' + CRLF + b'Body again' + CRLF)
# Refused: the first line feed follows a byte that is not a carriage return.
open('unix.pcw', 'wb').write(b'one\ntwo\n')

# Volkswriter: a tab byte writes nothing; fonts 03 to 06; bold 12; 16 a soft
# hyphen; a centred header ("..HEAD  C") with "##"; a 14 0D hard end; bytes
# above 127 (code page characters); two 1A end the input.
open('memo.vw', 'wb').write(
    b'..HEAD  CPage ##' + CRLF +
    b'Tab\there \x12bold\x12 \x04font2' + CRLF + b'joined line' + CRLF + CRLF +
    b'Caf\x82 \x9b5 na\x8fve\x14\r' + b'After\x16hyphen' + CRLF + b'\x1a\x1a' + b'ignored')
open('none.vw', 'wb').write(b'no line ends at all')

# Sb: "!1:" underline on and "!1." off; "!x" is "!" and "x"; bytes with the
# high bit are enhanced text (bold by default); ".Y " a layout table; a header.
def hi(s):
    return bytes(b | 0x80 for b in s)
open('paper.sb', 'wb').write(
    b'.Y 90 110 0 0 1 1 65 2 1 0' + CRLF +
    b'.H Running head' + CRLF +
    b'Under !1:this!1. and !xclaim' + CRLF +
    b'Plain ' + hi(b'LOUD') + b' quiet' + CRLF)
open('nocr.sb', 'wb').write(b'x' * 2100 + b'\r\n')

# XyWrite: commands between AE and AF. LS 1. is a spacing of 360; CT 1,20,30
# defines columns at 1 (width 17) and 21 (width 27); FF "20" is a required
# space, FF "41" nothing; a footnote's text runs to the lone AF; bold and
# underline modes; bytes above 127.
def xy(cmd):
    return b'\xae' + cmd + b'\xaf'
open('paper.xy', 'wb').write(
    xy(b'LM 0') + xy(b'RM 65') + xy(b'LS 1.') + CRLF +
    b'The first paragraph.' + CRLF +
    b'Some ' + xy(b'MDBO') + b'bold' + xy(b'MDNM') + b' and ' + xy(b'MDUL') + b'underlined' + xy(b'MDNM') +
    b' words.' + CRLF +
    b'Hard\xff20space and\xff41 gone' + xy(b'FN') + b'A note.' + b'\xaf' + b' after.' + CRLF +
    xy(b'CT 1,20,30') + b'Left column.' + CRLF + xy(b'CO') + b'Right column.' + CRLF + xy(b'EC') +
    b'The end.' + CRLF +
    b'Caf\xff82 \x9b5' + CRLF)   # code 130 written through FF, 9B as it is
open('unix.xy', 'wb').write(b'one\ntwo\r\n')
# A letter both this reader and other XyWrite readers take alike: paragraphs,
# bold and underline modes, bytes above 127 as they are, and the DOS end-of-file
# mark 1A after the last line.
open('letter.xy', 'wb').write(
    xy(b'LM 0') + xy(b'RM 65') + CRLF +
    b'A plain first paragraph.' + CRLF +
    b'Then ' + xy(b'MDBO') + b'bold words' + xy(b'MDNM') + b' and ' + xy(b'MDUL') + b'underlined ones' +
    xy(b'MDNM') + b' in a line.' + CRLF +
    xy(b'MDBO') + b'All bold.' + xy(b'MDNM') + CRLF +
    b'Caf\x82 costs \x9b5.' + CRLF +
    b'The end.' + CRLF + b'\x1a')

# WordStar 2000: every code is 7F, a code byte, its data, 7F. The signature
# code 7F 20 "WS2"; a ruler (5B) whose left margin byte (offset 65 from the
# code byte) is 11 and right one 65, a left stop at 20 and a decimal one at 41;
# bold 05 around a word; 0D 0A ends a paragraph once; a header (42) with "&%&";
# a footnote (1A) to its closing 1A; merge names (4B) up to the letter K;
# justification "1b"; a block 46 skipped to its closing 46; the end (01).
def c2(code, data=b''):
    return b'\x7f' + bytes([code]) + data + b'\x7f'
ruler = c2(0x5B, b'\x00' * 64 + bytes([11, 65, 1, 20, 2, 41, 0xFF]) + b'[')
open('memo.ws2', 'wb').write(
    c2(0x20, b'WS2 document') + ruler +
    c2(0x42) + b'Page &%&\n' + c2(0x42) +
    b'Plain ' + c2(0x05) + b'bold' + c2(0x05) + b' word\r\n' +
    b'Note' + c2(0x1A) + b'The note.' + c2(0x1A) + b' after\n' +
    c2(0x4B, b'name,city') + c2(0x62, b'1b') + b'Merged\n' +
    c2(0x46) + b'hidden' + c2(0x46) + b'Shown\n' + c2(0x01) + b'gone\n')
open('ws3.ws2', 'wb').write(b'\x7f WS3' + b'\x7f' + b'text\n')

# Edge: 512-byte blocks. Block 0 carries the signature (bytes 64-67 equal
# 506-509); block 1 is the block table: four F0 bytes, one byte skipped, the
# first-level list (block 2) up to the next F0; block 2 lists the text block 3,
# ended by 0; block 3 holds the text, zeros at its end; block 4 is a format:
# six lines an inch at byte 11, spacing 4 (x 360 / 6 = 240) at 1, right margin
# 60 at 3, left 5 at 5, "J" at 9, pitch value 12 at 17, and a ruler from an FA
# at byte 60 with "*" at its tenth position. Text between q commands 4 and 5 is
# hidden; \gn\ ends a paragraph; q1 with byte 8 is bold.
def block(data):
    return data + b'\0' * (512 - len(data))
b0 = bytearray(512)
b0[64:68] = b'EDGE'
b0[506:510] = b'EDGE'
fmt = bytearray(512)
def at1(k, v):  # bytes counted from 1
    fmt[k - 1] = v
for k, v in ((1, 4), (3, 60), (5, 5), (7, 0), (9, ord('J')), (11, 6), (17, 12)):
    at1(k, v)
at1(60, 0xFA)
at1(70, ord('*'))
text = (b'\\q2\x00\x00\x04\x00q\\' + b'Edge text here.\\gn\\' +
        b'Shown \\q4q\\hidden words\\q5q\\again.\\gn\\' +
        b'Some \\q1\x00\x00\x08\x00q\\bold\\q1\x00\x00\x00\x00q\\ text.\\gn\\')
edge = (bytes(b0) + block(b'\xf0\xf0\xf0\xf0\x00\x02\x00\xf0') + block(b'\x03\x00\x00\x00') +
        block(text) + bytes(fmt))
open('notes.le', 'wb').write(edge)
b0[506] = 0
open('nosig.le', 'wb').write(bytes(b0) + edge[512:])

# Exec: the pair "A" 82 is bold and underlined, the next plain character ends
# both; 81 bold, 80 underline; a note started by AF FN ends at the next 0D;
# a soft line end 07; leading blanks give an indent.
open('letter.ex', 'wb').write(
    b'Plain A\x82B\x81C\x80 end' + b'\r\n' +
    b'     Five' + b'\x07' + b'          ten more' + b'\r\n' +
    b'Note here\xafFN note line\n' + b'The note.' + b'\r\n')
open('noend.ex', 'wb').write(b'text without any ending')

# PFS:Write: the 1024-byte header: page length 66 lines, top and bottom 6,
# margins 10 and 70; a header line "Report *5*" (centred, the page number)
# and a second "At *@t*" (the time); the signature "W" at 641 and "C" at 646;
# justified. Text from 1025: "*" is a character, 0D then a blank ends a
# paragraph, a 0D after "-" is a soft return without a blank, enhanced
# characters (80 | c, then attribute 02 bold), 0E the end.
h = bytearray(1025)
struct.pack_into('<HHHxxxxHH', h, 0, 66, 6, 6, 10, 70)
def line(at, text):
    h[at] = len(text) + 1
    h[at + 1:at + 1 + len(text)] = text
line(328, b'Report *5*')
line(402, b'At *@t*')
h[641] = ord('W'); h[646] = ord('C')
h[822] = 0
h[824] = 1
h[826] = 1
body = (b'A star * here\r' + b'second line\r next para\r \r hy-\rphen ' +
        bytes([0x80 | ord('B'), 2, 0x80 | ord('o'), 2]) + b' plain\x0e' + b'after the end')
open('report.pfs', 'wb').write(bytes(h) + body)
h[646] = ord('X')
open('nosig.pfs', 'wb').write(bytes(h) + body)

# PFS:Professional Write: the same document header with "TYP" at 641; a
# first header line of 73 characters, so that its end marker (one past the
# length byte's count) falls on the second line's length byte, and a second
# line "Page *1*" (the page number); header attributes 02 (bold). The text
# from 1025: each line is preceded by its line-type byte (01 the line ends its
# paragraph, 00 it runs on, 03 it ends its paragraph and is double spaced; the
# byte at 1024 is not read and the first line ends its paragraph). A blank
# between two type bytes is an empty line; leading blanks indent; "*jy n*"
# switches justification off; "*1*" in the body is a merge field, "*JOIN
# NAME.DOC*" a file name without its keyword; 07 05 01 0A 46 a margin record
# (10 and 70); enhanced characters C2 02 (B bold), E9 04 (i italic), 82 42
# (the high byte kept, bold); "*NEWPAGE*" a page break; "**" stays text; 0E
# ends the text.
h = bytearray(1025)
struct.pack_into('<HHHxxxxHH', h, 0, 66, 6, 6, 10, 70)
def pline(at, text):
    h[at] = len(text)
    h[at + 1:at + 1 + len(text)] = text
first = b'Long first header line ' + b'.' * 50
assert len(first) == 73 and 328 + 1 + 73 == 402
pline(328, first)
pline(402, b'Page *1*')
h[641:644] = b'TYP'
h[822] = 0
h[826] = 1
h[828] = 0x02
h[1024] = 0x01
body = (b'Title' + b'\x00' + b'A paragraph that' + b'\x01' + b'runs on.' + b'\x01' + b' ' + b'\x01' +
        b'   Indented' + b'\x01' +
        b'*jy n*Plain *1* field *JOIN NAME.DOC*' + b'\x07\x05\x01\x0a\x46' + b'tab\there' + b'\x00' +
        b'hy-' + b'\x01' + b'phen ' + bytes([0xC2, 0x02, 0xE9, 0x04, 0x82, 0x42]) + b' *NEWPAGE*' + b'\x01' +
        b'Stars ** stay' + b'\x03' + b'Spaced line' + b'\x0e' + b'after the end')
open('letter.pfp', 'wb').write(bytes(h) + body)
h[643] = ord('X')
open('nosig.pfp', 'wb').write(bytes(h) + body)

# Q&A Write: "TBWP"; the text's offset at 27 and its length in three bytes at
# 31; the line table from 38, 11 bytes an entry (byte 4 not 0: present; bytes
# 6-7: the text's offset less 38), footer lines first. The settings block
# behind the text: page width 8500 (x 1.44: 12240), margins 1000 (1440),
# page length 0 (15840), pitch byte 1 (ten), justified, one footer line of two.
def qadoc(body, lines, settings):
    head = bytearray(200)
    head[0:4] = b'TBWP'
    region = b''.join(lines)
    text_at = 200 + len(region)
    struct.pack_into('<H', head, 27, text_at)
    head[31:34] = struct.pack('<I', len(body))[:3]
    at = 200
    for k, l in enumerate(lines + [b'']):
        e = 38 + 11 * k
        head[e + 4] = 1 if l else 0
        struct.pack_into('<H', head, e + 6, at - 38)
        at += len(l)
    return bytes(head) + region + body + settings
qs = bytearray(351)
struct.pack_into('<HHHHHH', qs, 4, 8500, 1000, 1000, 0, 1000, 1000)
qs[28] = 1
qs[281] = 1
qs[339] = 1
qs[341] = 2
FF = lambda code, *args: bytes([0xFF, code, *args])
qa_body = (b'Plain ' + FF(0x80) + b'bold' + FF(0x90) + b' and ' + FF(0x81) + b'under' + FF(0x91) + b' at *@T*' +
           FF(0x01) +
           b'*JOIN letter.doc* *LS 2* *name* ** stars * here #1' + FF(0x01) +
           FF(0x21, 0, 0) + b'Indented' + FF(0x01) +
           FF(0x41) + b'Centred' + FF(0x01) +
           b'*jy n*' + FF(0x85) + b'it' + FF(0x95) + FF(0x86) + b'struck' + FF(0x96) + FF(0x89) + b'font' +
           FF(0x98) + FF(0x83) + b'up' + FF(0x93) + FF(0x01) +
           FF(0x40) + b'A long paragraph of words that runs on past the right margin so that the reader'
           b' breaks it with a soft return.' + FF(0x01))
open('memo.qa', 'wb').write(qadoc(qa_body, [b'Page ## end' + FF(0x01), b'*@D* Report' + FF(0x01)], bytes(qs)))
# A left margin of 150 (x 1.728: 259 twips) is written as 0; pitch byte 2 (twelve:
# 8500 x 1.728 = 14688); no header or footer lines.
qs2 = bytearray(qs)
struct.pack_into('<H', qs2, 6, 150)
qs2[28] = 2
qs2[339] = qs2[341] = 0
open('narrow.qa', 'wb').write(qadoc(b'Narrow' + FF(0x01), [], bytes(qs2)))
# Refused: another signature; cut: the settings block lies past the end.
open('nosig.qa', 'wb').write(b'TBWX' + qadoc(qa_body, [], bytes(qs))[4:])
open('short.qa', 'wb').write(qadoc(qa_body, [], bytes(qs))[:-100])

# OfficeWriter: the settings block (byte 487 not "e": footnotes); the header
# area at 512: a format line (B3, spacing "1", layout "L", a ruler whose 10 at
# column 10 sets a stop at 11, ended by 11) and "Page # on &da" up to DE; the
# footer area at 1024 holds only its format line and DE (no footer). The body
# at 1536: a format line of spacing "2" (480); bold 13, underline FE, a tab 10;
# 04 centres the line just written; a note B8 "1" whose text is the first
# note of the note area; pitch AE toggled; a decimal tab 1E; C1 a page break;
# a format line of layout "N" with two ruler columns, DF a column break, a
# plain format line ending them; DE the end. The note area in the last block:
# D0, then B8 "1" and the note up to DE.
def owblock(data):
    assert len(data) <= 512
    return data + b'\0' * (512 - len(data))
def ruler(cols, stop=None):
    r = bytearray(b'-' * cols)
    if stop:
        r[stop - 2] = 0x10
    return bytes(r) + b'\x11'
ow = bytearray(owblock(b'settings'))
ow += owblock(b'\xb31L' + ruler(60, 11) + b'Page # on &da\xde')
ow += owblock(b'\xb31L' + ruler(60) + b'\xde')
body = (b'\xb32L' + ruler(60, 11) +
        b'Plain \x13bold\x13 \xfeunder\xfe tab\x10after\r' +
        b'Centred line\x04' +
        b'Note here\xb81 done\r' +
        b'Pitch \xaesmall\xae back\r' +
        b'Total\x1e12.50\r' +
        b'\xc1' +
        b'\xb31N[' + b'-' * 18 + b']-[' + b'-' * 18 + b']\x11' + b'Left col\r\xdfRight col\r' +
        b'\xb31L' + ruler(60) + b'The end.\r\xde' + b'after the end')
ow += body
ow += b'\0' * (-len(ow) % 512)
ow += owblock(b'\xd0\xb81The note text.\xde')
open('report.ow', 'wb').write(bytes(ow))
# Without the note area the note stays empty and the body goes on after it.
open('noarea.ow', 'wb').write(bytes(ow[:-512]))
ow[512] = ow[1024] = 0x20
open('nob3.ow', 'wb').write(bytes(ow))

# DCA revisable-form text: structured fields, each a 16-bit big-endian length
# counting itself, a class and a type byte, a flag byte and its parameters;
# text in EBCDIC (code page 500) with control sequences 2B, class, a count
# that counts itself and what follows, type, parameters.
def e(s):
    return s.encode('cp500')
def sf(cls, typ, params=b''):
    return struct.pack('>H', 5 + len(params)) + bytes([cls, typ, 0]) + params
def ctl(cls, typ, params=b''):
    return bytes([0x2B, cls, 2 + len(params), typ]) + params
def be(*v):
    return b''.join(struct.pack('>H', x) for x in v)
# Page parameters, DCA offsets: width at 9, depth at 11, top margin at 13
# (less one line of 1440 / lines per inch), bottom margin at 17.
dca_page = sf(0xE5, 0x07, b'\0' * 4 + be(12240, 15840, 1680, 0, 14400))
# Line parameters from 7: font 26, spacing 144 (pitch 100), margins 1440 and
# 10800 at 16 and 18, density 240 (six lines an inch) at 20, two half lines
# at 22, justification 1 (left) at 28.
def dca_line(just=1):
    p = bytearray(23)
    p[0:2] = be(26); p[2:4] = be(144); p[9:11] = be(1440); p[11:13] = be(10800); p[13:15] = be(240)
    p[15] = 2; p[21] = just
    return sf(0xE6, 0x01, b'\0\0' + bytes(p))
# Tab parameters from 7: a left stop at 10, a centre stop at 30, a right one
# given at 51 (a stop at 50).
dca_tabs = sf(0xE6, 0x02, b'\0\0' + bytes([0, 0, 10, 3, 0, 30, 4, 0, 51]))
master = dca_page + dca_line() + dca_tabs
dca_text = (
    e('Plain text') + b'\x06' +
    ctl(0xD1, 0x8A) + e('Bold') + ctl(0xD1, 0x8E) + e(' ') +
    ctl(0xD4, 0x72, bytes([0, 1, 0, 1, 0x60, 0x40])) + e('over') + ctl(0xD4, 0x76) + b'\x06' +
    # the symbols set: 81 alpha, 85 epsilon, A5 a plain v, 5B dotmath; back
    # to the multilingual set: 5B dollar
    ctl(0xD1, 0x01, bytes([1, 0x54, 1, 3])) + bytes([0x81, 0x85, 0xA5, 0x5B]) +
    ctl(0xD1, 0x01, bytes([0, 0x67, 1, 0])) + bytes([0x5B]) + b'\x06' +
    e('under') + b'\x23' + e(' next') + b'\x06' +        # word underscore
    e('one') + b'\x15' + e('two') + b'\x15\x15' + e('three') + b'\x06' +
    e('hy-') + b'\x15' + e('phen') + b'\x06' +           # no blank after "-"
    b'\x05' + e('left') + b'\x05' + e('12') + b'\x06' +  # left stop 10, centre 30
    b'\x05' + e('x' * 80) + b'\x06' +                     # too wide: no tab
    e('Note') + ctl(0xD9, 0x85) + e(' and ') + ctl(0xD9, 0x82, bytes([6, 7]) + e('NAME')) + b'\x06' +
    ctl(0xD4, 0x0F, bytes([1])) + e('Centred') + b'\x06' +
    e('Page ') + ctl(0xD4, 0x47) + b'\x0c' + e('Soft page') + b'\x06' + b'\x3a' + e('Hard page') + b'\x06' +
    # every small letter, capital and digit in runs longer than sixteen bytes
    e('The quick brown fox jumps over the lazy dog.') + b'\x06' +
    e('PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 0123456789') + b'\x06')
dca = (sf(0xE1, 0x03) + struct.pack('>H', 5 + len(master)) + b'\xe2\x01\x00' + master +
       sf(0xE5, 0x01, b'\0\x01\xe0') +                   # a margin placement, stepped over
       sf(0xE1, 0x04, bytes([0xF0] * 6)) +                # the document body
       sf(0xE8, 0x01, e('Running head') + b'\x06') +
       sf(0xE8, 0x07, dca_text) +
       sf(0xE1, 0x06) + sf(0xE8, 0x07, e('after the end') + b'\x06'))
open('memo.rft', 'wb').write(dca)
# Refused: no document body after the master format.
open('nobody.rft', 'wb').write(sf(0xE1, 0x03) + struct.pack('>H', 5 + len(master)) + b'\xe2\x01\x00' + master)

# DisplayWrite: 512-byte blocks. The header block: 80 00 00 09, byte 83 FF (no
# continuation), byte 85 the entry count + 3, from 110 one 7-byte entry: the
# text unit's first block 2 and its length in bytes. Block 1 holds E2 01 00
# and the master format with DisplayWrite's offsets (page: width at 5, depth
# at 7, top at 9, bottom at 13; line from 5: font 86 (pitch 120), spacing
# 120, margins at 14 and 16, density at 18, spacing byte at 20,
# justification at 25: 4, justified). Block 2 (after its 2-byte header) is
# the text unit: a text field and the end of the document.
dw_page = sf(0xE5, 0x07, be(12240, 15840, 1680, 0, 14400))
def dw_line(just):
    p = bytearray(21)
    p[0:2] = be(86); p[2:4] = be(120); p[9:11] = be(1440); p[11:13] = be(10080); p[13:15] = be(240)
    p[15] = 2; p[20] = just
    return sf(0xE6, 0x01, bytes(p))
dw_tabs = sf(0xE6, 0x02, bytes([0, 0, 10]))
dw_text = (e('Plain words for the check') + b'\x06' +
           e('Hello from DisplayWrite') + b'\x06' +
           bytes([0x5B]) + e(' and ') + ctl(0xD1, 0x01, bytes([1, 0x54, 1, 3])) + bytes([0x81]) +
           ctl(0xD1, 0x01, bytes([0, 0x67, 1, 0])) + b'\x06' +
           ctl(0xD4, 0x72, bytes([0, 0, 0x60])) + e('struck') + ctl(0xD4, 0x76) + b'\x06' +
           e('Note') + ctl(0xD9, 0x85) + e(' ignored') + b'\x06' +
           e('Another plain paragraph') + b'\x06')
unit = b'\x00\x00' + sf(0xE8, 0x07, dw_text) + sf(0xE1, 0x06)
hb = bytearray(512)
hb[0:4] = b'\x80\x00\x00\x09'
hb[83] = 0xFF
hb[85] = 3 + 1
hb[110:114] = be(2, len(unit))
b1 = bytearray(512)
b1[2:5] = b'\xe2\x01\x00'
m = dw_page + dw_line(4) + dw_tabs
b1[5:5 + len(m)] = m
dw = bytes(hb) + bytes(b1) + unit + b'\0' * (-len(unit) % 512)
open('memo.dw', 'wb').write(dw)
open('sig8.dw', 'wb').write(b'\x80\x00\x00\x08' + dw[4:])
# Cut: the DCA body's text field runs past the end; the DisplayWrite text
# unit's block is missing.
open('cut.rft', 'wb').write(dca[:len(dca) - 80])
open('cut.dw', 'wb').write(dw[:1024 + 100])

# Samna: 512-byte blocks. Block 0: 1A "S", byte 2 0 (no second index), the
# version 3 at byte 4, from byte 6 the block index: blocks 1 to 3, whose data
# the reader joins. Records: F5, type, a 16-bit length; a record ends at its
# start + length + 3. The format table (03) with entry 1 at 160: top and
# bottom 8 (x 180), six lines an inch, pitch 80 (/ 8 x 10: 100), page length
# 88 (/ 8 x 1440: 15840), width 68 (x 180: 12240), margins "L" 10 and "R" 75,
# a left stop "T" 15 and a decimal one "N" 30 (columns 6 and 21 from the
# margin); a header index (08) of one header and a footnote index (07) of two
# notes, positions {block, offset} with position = block x 512 + offset + 6.
# The text records from the next block: lines (01: format number at 4, line
# type 2 at 17, the text's length at 18, the text from 20, then the attribute
# list: {bits, run length}, 6 bytes for a footnote reference numbering the
# stored note), an empty line (type 0, byte 18 = 11), the end (FF); then the
# header's and the notes' streams, each ended by FD or FE.
def samrec(typ, body):
    return b'\xf5' + bytes([typ]) + struct.pack('<H', len(body) + 1) + body
def samline(text, attrs, fmt=0, bits=b'\0' * 6):
    r = bytearray(14)
    r[0] = fmt
    r[2:8] = bits
    r[13] = 2
    return samrec(0x01, bytes(r) + struct.pack('<H', len(text)) + text + attrs)
def samempty():
    return samrec(0x01, bytes(14) + b'\x0b\0')
def run(bits, n):
    return bytes([bits, n])
def noteref(n):
    return bytes([n // 32, 1, n % 32, 0, 0, 0])
def sampos(data_at):
    blk, off = data_at // 512, data_at % 512 - 6
    assert off >= 0
    return struct.pack('<HH', blk + 1, off)
entry = bytes([10, 0, 8, 0, 8, 0, 6, 0, 80, 0, 88, 0, 68, 0]) + b'L\x0aR\x4bT\x0fN\x1e'
fmt = samrec(0x03, b'\0' * 156 + entry)
body = (samline(b'Plain text line', run(0, 15), fmt=1) +
        samline(b'continues here', run(0, 14)) +
        samline(b' New para with bold', run(0, 15) + run(64, 4)) +
        samempty() +
        samline(b'Note here\x9f.', run(0, 9) + noteref(1) + run(0, 1)) +
        samline(b'Again\x9f', run(0, 5) + noteref(2)) +
        samline(b' a-b hy-', run(0, 8)) +
        samline(b'phen', run(0, 4)) +
        samline(b' Shown (hidden) text', run(0, 7) + run(1, 8) + run(0, 5)) +
        samline(b' a\x1atab', run(0, 6)) +
        samrec(0xFF, b'\0'))
streams = [samline(b'Head line', run(0, 9)) + samrec(0xFD, b'\0'),
           samline(b'First note.', run(0, 11)) + samrec(0xFE, b'\0'),
           samline(b'Second note.', run(0, 12)) + samrec(0xFE, b'\0')]
data2 = bytearray(b'\0' * 16)
at = []
for s_ in streams:
    at.append(1024 + len(data2))
    data2 += s_
hidx = samrec(0x08, bytes([1, 0]) + sampos(at[0]) + b'\0' * 4)
fidx = samrec(0x07, sampos(at[1]) + sampos(at[2]))[:2] + struct.pack('<H', 8) + sampos(at[1]) + sampos(at[2])
blk1 = fmt + b'\0' * 4 + hidx + fidx
assert len(blk1) <= 512 and len(body) <= 512 and len(data2) <= 512
b0 = bytearray(512)
b0[0:2] = b'\x1aS'
b0[4] = 3
struct.pack_into('<HHH', b0, 6, 1, 2, 3)
sam = bytes(b0) + blk1 + b'\0' * (512 - len(blk1)) + body + b'\0' * (512 - len(body)) + bytes(data2) + b'\0' * (512 - len(data2))
open('memo.sam', 'wb').write(sam)
open('odd.sam', 'wb').write(sam[:1000])            # cut: not a multiple of 512
open('noend.sam', 'wb').write(sam[:1024] + body[:-5] + b'\0' * (512 - len(body) + 5) + sam[1536:])
