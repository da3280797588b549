#!/usr/bin/python3
"""Writes rates.fods or counts.fods (by the name given), one Excel formula a row in
column L of the sheet Data; a formula in braces is an array formula of one cell.
rates: Excel's annuities at rate 0 and at a rate, nested calls of them, comparisons of
ranges (case apart) inside SUMPRODUCT, SIGN and TRUNC. counts: COUNT and COUNTA over
error cells, and one-cell arrays over blanks, texts and LEN (IF without its else inside
SUM, AVERAGE, MIN, MAX and COUNT, ISNUMBER and ISTEXT over a range, LEN of a range and
of a range joined to a text, ISBLANK and SLN of a range, a range as IF's condition, a blank less and times a number). LibreOffice converts it: soffice --headless --convert-to xls rates.fods"""
import os, re, sys
from xml.sax.saxutils import escape

def rates():
    cells = {'A1': 0, 'A2': 0.05, 'A3': 10, 'A4': -100, 'A5': 1000, 'A6': 50}
    for i, (b, c, d) in enumerate([('x', 1, 'y'), ('X', 2, 'Y'), ('z', 3, 'y'), ('x', 4, 'n'), ('Z', 5, 'Y'), ('x', 6, 'y')]):
        cells['B%d' % (i + 1)], cells['C%d' % (i + 1)], cells['D%d' % (i + 1)] = b, c, d
    return cells, [
        'PV(A1,A3,A4)', 'PV(A2,A3,A4,A6,1)', 'FV(A1,A3,A4)', 'FV(A2,A3,A4,A5,1)',
        'PMT(A1,A3,A5)', 'PMT(A2,A3,A5,A6)', 'NPER(A1,A4,A5)', 'NPER(A2,A4,A5,A6)',
        'PV(A1,NPER(A1,PMT(A1,A3,A5),A5),PMT(A1,A3,A5))',
        'SUMPRODUCT((B1:B6="X")*C1:C6)', 'SUMPRODUCT(((B1:B6="x")=(D1:D6="Y"))*1)',
        'SIGN(SIGN(A4)-SIGN(A5))', 'TRUNC(PV(A2,A3,A4),A1+2)',
    ]

def counts():
    cells = {'A1': 10, 'A3': 'abc', 'A4': 20, 'A5': '12', 'A6': 5, 'D1': 'pear', 'D2': 'fig', 'D3': 'kiwi',
             'E1': '=1/0', 'E2': 5, 'E3': 'text', 'E4': '=NA()', 'F1': 100, 'F2': 200}
    return cells, [
        'COUNT(E1:E3)', 'COUNTA(E1:E3)', 'COUNT(E1:E4)', 'COUNTA(E1:E4)', 'COUNT(A1:A6,E1:E3)', 'COUNTA(A1:A6)',
        '{SUM(IF(ISNUMBER(A1:A6),A1:A6))', '{AVERAGE(IF(A1:A6>0,A1:A6))', '{SUM(LEN(D1:D3))', '{MAX(LEN(D1:D3))',
        '{MIN(IF(A1:A6>0,A1:A6))', '{SUM(IF(ISNUMBER(A1:A6),1,0))', '{SUM(IF(ISTEXT(A1:A6),1,0))',
        '{COUNT(IF(A1:A6>0,A1:A6))', '{SUM(LEN(A1:A6&"x"))', '{MAX(IF(A1:A6<0,A1:A6))',
        '{AVERAGE(IF(ISNUMBER(A1:A6),A1:A6*2))', '{SUM(IF(ISBLANK(A1:A6),1,0))', '{SUM(SLN(F1:F2,0,2))',
        '{SUM(IF(A1:A2,1,0))', '{SUM(A1:A2-15)', '{SUM(A1:A2*3)',
    ]

path = sys.argv[1] if len(sys.argv) > 1 else 'rates.fods'
cells, formulas = counts() if os.path.basename(path).startswith('counts') else rates()
for i, f in enumerate(formulas): cells['L%d' % (i + 1)] = f if f.startswith('{') else '=' + f

def odf(f):
    f = re.sub(r'([A-Z]+[0-9]+):([A-Z]+[0-9]+)', r'[.\1:.\2]', f)
    f = re.sub(r'(?<![.:A-Z])([A-Z]+[0-9]+)(?![(\]])', r'[.\1]', f)
    return 'of:=' + f.replace(',', ';')

rows = []
for r in range(1, len(formulas) + 1):
    row = []
    for c in 'ABCDEFGHIJKL':
        v = cells.get('%s%d' % (c, r))
        if v is None: row.append('<table:table-cell/>')
        elif isinstance(v, str) and v[:1] in '={':
            matrix = ' table:number-matrix-columns-spanned="1" table:number-matrix-rows-spanned="1"' if v[0] == '{' else ''
            row.append('<table:table-cell%s table:formula="%s"/>' % (matrix, escape(odf(v[1:]), {'"': '&quot;'})))
        elif isinstance(v, str): row.append('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v)
        else: row.append('<table:table-cell office:value-type="float" office:value="%s"/>' % v)
    rows.append('<table:table-row>%s</table:table-row>' % ''.join(row))
open(path, 'w').write(
    '<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
    'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>'
    '<table:calculation-settings table:case-sensitive="false"/>'
    '<table:table table:name="Data">%s</table:table></office:spreadsheet></office:body></office:document>\n' % ''.join(rows))
