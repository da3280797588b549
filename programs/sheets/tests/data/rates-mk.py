#!/usr/bin/python3
"""Writes rates.fods, counts.fods or builtins.fods (by the name given), one Excel formula a row in
column L of the sheet Data; a formula in braces is an array formula of one cell.
rates: Excel's annuities at rate 0 and at a rate, nested calls of them, comparisons of
ranges (case apart) inside SUMPRODUCT, SIGN and TRUNC. counts: COUNT and COUNTA over
error cells, and one-cell arrays over blanks, texts and LEN (IF without its else inside
SUM, AVERAGE, MIN, MAX and COUNT, ISNUMBER and ISTEXT over a range, LEN of a range and
of a range joined to a text, ISBLANK and SLN of a range, a range as IF's condition, a blank less and times a number).
builtins: a call of every Excel built-in the import translates (its own form, a hidden built-in, a
moved position or a changed order), beside others it takes as they stand, and texts holding ";".
LibreOffice converts it: soffice --headless --convert-to xls rates.fods"""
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

def builtins():
    cells = {'A1': 'abcabc', 'A2': 45351, 'A3': -3, 'A4': 2.5, 'A5': "o'neil-smith", 'A6': 'North', 'A7': 10,
             'A8': 20, 'A9': 30, 'A10': 0.05, 'A11': -1000, 'A12': 1200, 'A13': 'a;b', 'B1': 'north', 'B2': 5,
             'B3': 'x', 'B4': 7, 'B5': 'A7', 'B6': 'R8C1'}
    return cells, [
        'MID(A1,2,3)', 'SEARCH("C",A1,4)', 'FIND("c",A1,4)', 'IRR(A11:A12)', 'MIRR(A11:A12,0.1,0.12)',
        'INDEX(A7:B9,2,1)', 'INDEX(A7:A9,3)', 'DOLLAR(-1234.5)', 'DOLLAR(5,1)', 'OR(A7>15,A8>25)',
        'NOT(A7>5)', 'SUMPRODUCT(A7:A9,A7:A9)', 'LOG(8,2)', 'LOG(100)', 'TEXT(A2,"yyyy-mm-dd")',
        'DAY(A2)', 'MONTH(A2)', 'YEAR(A2)', 'INT(A3/2)', 'TRUNC(A3/2)', 'TRUNC(A4*1.111,2)',
        'AND(A7>5,A8>5)', 'IF(A7>50,"big")', 'ISERROR(NA())', 'MOD(A3,2)', 'SIGN(A3)',
        'CONCATENATE(A1,"-",A7)', 'DATE(2023,14,1)', 'DATE(2024,2,29)', 'ISNONTEXT(A1)', 'PV(0,10,-100)',
        'FV(A10,10,-100)', 'PMT(A10,10,1000)', 'NPER(0,-100,1000)', 'LEN(A7)', 'LEFT(A1)', 'RIGHT(A1,2)',
        'PROPER(A5)', 'TIME(25,30,0)', 'INDIRECT(B5)+INDIRECT(B6,FALSE())', 'ISNA(A3)',
        'CHOOSE(2,"a","b","c")', 'HLOOKUP(10,A7:B9,2,FALSE())', 'VLOOKUP(20,A7:B9,1,FALSE())',
        'REPLACE(A1,2,2,"XY")', 'COUNT(A1:A13)', 'COUNTA(A1:A13)', 'ISERR(1/0)', 'ISTEXT(A1)',
        'REPT("ab",3)', 'A6="north"', 'A6<>"NORTH"', 'B1<"z"', 'MATCH(20,A7:A9,0)', 'MATCH(25,A7:A9)',
        'FIND(";",A13)', '"p;q"&A13', 'ISBLANK(A14)', 'ISNUMBER(A7)', 'ROUND(A4*3.3,1)', 'EXACT(A6,"North")',
        'UPPER(A1)&LOWER(A6)', 'SUBSTITUTE(A1,"b","B")', 'TRIM("  a  b  ")', 'ABS(A3)+SQRT(16)',
        'MAX(A7:A9)-MIN(A7:A9)+AVERAGE(A7:A9)', 'MEDIAN(A7:A9)', 'STDEV(A7:A9)', 'NOW()>45000', 'TODAY()>45000',
        'VALUE("12.5")', 'CODE("A")&CHAR(66)', 'ROWS(A7:B9)*COLUMNS(A7:B9)', 'ROUNDUP(A4,0)+ROUNDDOWN(A4,0)',
        'WEEKDAY(A2)', 'HOUR(0.75)+MINUTE(0.75)+SECOND(0.75)', 'DAYS360(A2,A2+30)',
        'PRODUCT(A7:A8)', 'FACT(5)', 'SLN(1000,100,9)', 'SYD(1000,100,9,1)', 'DDB(1000,100,9,1)',
        'IPMT(A10,1,10,1000)', 'PPMT(A10,1,10,1000)', 'RATE(10,-100,800)', 'NPV(A10,A7:A9)', 'PI()*2',
    ]

path = sys.argv[1] if len(sys.argv) > 1 else 'rates.fods'
book = os.path.basename(path)
cells, formulas = counts() if book.startswith('counts') else builtins() if book.startswith('builtins') else rates()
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
