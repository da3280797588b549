#!/usr/bin/python3
"""Writes rotations.fodp: every shape kind the presentation filter draws, turned.

Slides 1 to 15: a yellow rectangle holding a red text and a picture of four
coloured quarters (red, blue / green, yellow), each turned by 0, 45, 90, 180 and
270 degrees (clockwise), plain, mirrored left to right and mirrored top to bottom.
Slides 16 to 18: grey boxes joined by connectors of each kind (bent, curved,
straight) that leave and reach their boxes on every side, so that LibreOffice
writes them turned by quarter turns and flipped. Slides 19 and 20: an ellipse and
a diamond holding a red text, turned by 90 and by 45 degrees.

  python3 rotations.py > rotations.fodp
"""
import base64, struct, zlib, math

def png():
    w, h = 80, 60
    rows = b''
    for y in range(h):
        row = b'\0'
        for x in range(w):
            top, left = y < h // 2, x < w // 2
            row += bytes({(1, 1): (255, 0, 0), (1, 0): (0, 0, 255), (0, 1): (0, 160, 0), (0, 0): (255, 220, 0)}[(top, left)])
        rows += row
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))

PIC = base64.b64encode(png()).decode()

def turned(cx, cy, w, h, degrees):
    # ODF turns counter-clockwise about the shape's corner: the corner goes where a
    # clockwise turn about the middle takes it.
    a = math.radians(degrees)
    dx, dy = -w / 2, -h / 2
    x = cx + dx * math.cos(a) - dy * math.sin(a)
    y = cy + dx * math.sin(a) + dy * math.cos(a)
    return 'draw:transform="rotate (%.6f) translate (%.4fin %.4fin)"' % (-a, x, y)

head = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles><draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/></office:styles>
<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="10in" fo:page-height="7.5in"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"/>
<style:style style:name="gY" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ffe699" draw:stroke="solid" svg:stroke-color="#806000" draw:textarea-horizontal-align="center" draw:textarea-vertical-align="middle" draw:auto-grow-height="false" draw:auto-grow-width="false"/><style:text-properties fo:color="#cc0000" fo:font-size="24pt" fo:font-weight="bold"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:color="#cc0000" fo:font-size="24pt" fo:font-weight="bold"/></style:style>
<style:style style:name="gP" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"/></style:style>
<style:style style:name="gPh" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none" style:mirror="horizontal"/></style:style>
<style:style style:name="gPv" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none" style:mirror="vertical"/></style:style>
<style:style style:name="gB" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#eeeeee" draw:stroke="solid" svg:stroke-color="#999999"/></style:style>
'''
colours = ['#0000cc', '#cc0000', '#008800', '#cc00cc', '#00aaaa', '#ff8800']
for i, c in enumerate(colours):
    head += ('<style:style style:name="c%d" style:family="graphic"><style:graphic-properties draw:stroke="solid" svg:stroke-color="%s" '
             'svg:stroke-width="0.04in" draw:marker-end="Arrow" draw:marker-end-width="0.2in"/></style:style>\n' % (i, c))
head += '''</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1" draw:style-name="dp1"/></office:master-styles>
<office:body><office:presentation>
'''
pages = []
for mirror in ('', 'h', 'v'):
    for degrees in (0, 45, 90, 180, 270):
        geo = {'': '', 'h': ' draw:mirror-horizontal="true"', 'v': ' draw:mirror-vertical="true"'}[mirror]
        rect = ('<draw:custom-shape draw:style-name="gY" %s svg:width="3in" svg:height="1in"><text:p><text:span text:style-name="T1">Turn%d</text:span></text:p>'
                '<draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="rectangle"%s '
                'draw:enhanced-path="M 0 0 L 21600 0 21600 21600 0 21600 0 0 Z N"/></draw:custom-shape>'
                % (turned(2.5, 3.75, 3, 1, degrees), degrees, geo))
        pic = ('<draw:frame draw:style-name="gP%s" %s svg:width="2.4in" svg:height="1.6in"><draw:image>'
               '<office:binary-data>%s</office:binary-data></draw:image></draw:frame>'
               % (mirror, turned(7.3, 3.75, 2.4, 1.6, degrees), PIC))
        pages.append(rect + pic)

def box(n, x, y):
    return ('<draw:rect draw:id="b%d" xml:id="b%d" draw:style-name="gB" svg:x="%.2fin" svg:y="%.2fin" svg:width="1.2in" '
            'svg:height="0.7in"/>' % (n, n, x, y))

# Glue points: 0 top, 1 right, 2 bottom, 3 left.
boxes = [(1, 0.5, 0.6), (2, 7.8, 1.2), (3, 1.0, 5.8), (4, 4.3, 3.4), (5, 8.2, 6.2)]
links = [(4, 0, 2, 3), (4, 2, 5, 3), (4, 3, 1, 2), (4, 1, 2, 2), (3, 0, 4, 3), (5, 0, 2, 2)]
for kind in ('standard', 'curve', 'lines'):
    body = ''.join(box(*b) for b in boxes)
    where = {n: (x, y) for n, x, y in boxes}
    def glue(n, g):
        x, y = where[n]
        return [(x + 0.6, y), (x + 1.2, y + 0.35), (x + 0.6, y + 0.7), (x, y + 0.35)][g]
    for i, (a, ga, b, gb) in enumerate(links):
        (x1, y1), (x2, y2) = glue(a, ga), glue(b, gb)
        body += ('<draw:connector draw:style-name="c%d" draw:type="%s" draw:start-shape="b%d" draw:start-glue-point="%d" '
                 'draw:end-shape="b%d" draw:end-glue-point="%d" svg:x1="%.2fin" svg:y1="%.2fin" svg:x2="%.2fin" svg:y2="%.2fin"/>'
                 % (i, kind, a, ga, b, gb, x1, y1, x2, y2))
    pages.append(body)

# Slides 19 and 20: an ellipse and a diamond holding a text, turned by 90 and by 45.
for degrees in (90, 45):
    body = ''
    for kind, cx in (('ellipse', 2.5), ('diamond', 7.3)):
        body += ('<draw:custom-shape draw:style-name="gY" %s svg:width="3.2in" svg:height="1.6in"><text:p>'
                 '<text:span text:style-name="T1">Turn%d</text:span></text:p><draw:enhanced-geometry '
                 'svg:viewBox="0 0 21600 21600" draw:type="%s"/></draw:custom-shape>'
                 % (turned(cx, 3.75, 3.2, 1.6, degrees), degrees, kind))
    pages.append(body)

out = head
for n, body in enumerate(pages):
    out += ('<draw:page draw:name="s%d" draw:master-page-name="Default" draw:style-name="dp1">%s</draw:page>\n' % (n + 1, body))
out += '</office:presentation></office:body></office:document>\n'
import sys
sys.stdout.write(out)
