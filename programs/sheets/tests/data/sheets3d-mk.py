#!/usr/bin/python3
"""Writes sheets3d.fods: a first sheet Data of formulas (column E) over the sheets Jan,
Feb and Mar: references to another sheet, a name of another sheet's cell (Rate) and
range (Amounts), a 3-D sum, a name of the first sheet (Local), lookups into the first
sheet and into another, CHOOSE, MATCH and INDEX. LibreOffice converts it:
soffice --headless --convert-to xls sheets3d.fods"""
import sys
from xml.sax.saxutils import escape

data = {'A1': 10, 'B1': 20, 'C1': 30, 'A3': 1, 'B3': 'one', 'A4': 2, 'B4': 'two', 'A5': 3, 'B5': 'three'}
formulas = [
    '[$Jan.A1]*2', 'SUM([$Jan.A1:.A3])', 'Rate*10', 'SUM(Amounts)', 'SUM([$Jan.B2:$Mar.B2])', 'SUM(Local)',
    'VLOOKUP(2;[.A3:.B5];2;0)', 'HLOOKUP(20;[.A1:.C1];1;0)', 'INDEX([.A3:.B5];3;2)', '[.A1]+[.C1]',
    'AVERAGE([$Feb.B1:.B3])', 'CHOOSE(2;"a";"b";"c")', 'MATCH(3;[.A3:.A5];0)', 'VLOOKUP(200;[$Jan.A1:.B3];2;0)',
    'SUM(Local)+[$Mar.B3]',
]
for i, f in enumerate(formulas): data['E%d' % (i + 1)] = '=' + f
sheets = {'Data': data,
          'Jan': {'A1': 100, 'A2': 200, 'A3': 300, 'A4': 0.5, 'B1': 1, 'B2': 2, 'B3': 3},
          'Feb': {'B1': 10, 'B2': 20, 'B3': 30},
          'Mar': {'B1': 100, 'B2': 200, 'B3': 300}}

def cell(v):
    if v is None: return '<table:table-cell/>'
    if isinstance(v, str) and v.startswith('='):
        return '<table:table-cell table:formula="%s"/>' % escape('of:' + v, {'"': '&quot;'})
    if isinstance(v, str): return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v
    return '<table:table-cell office:value-type="float" office:value="%s"/>' % v

tables = []
for name, cells in sheets.items():
    rows = max(int(k[1:]) for k in cells)
    body = ''.join('<table:table-row>%s</table:table-row>' % ''.join(cell(cells.get('%s%d' % (c, r))) for c in 'ABCDE')
                   for r in range(1, rows + 1))
    tables.append('<table:table table:name="%s">%s</table:table>' % (name, body))
names = ('<table:named-expressions>'
         '<table:named-range table:name="Rate" table:base-cell-address="$Jan.$A$1" table:cell-range-address="$Jan.$A$4"/>'
         '<table:named-range table:name="Amounts" table:base-cell-address="$Jan.$A$1" table:cell-range-address="$Jan.$B$1:.$B$3"/>'
         '<table:named-range table:name="Local" table:base-cell-address="$Data.$A$1" table:cell-range-address="$Data.$A$1:.$C$1"/>'
         '</table:named-expressions>')
open(sys.argv[1] if len(sys.argv) > 1 else 'sheets3d.fods', 'w').write(
    '<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
    'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>'
    '%s%s</office:spreadsheet></office:body></office:document>\n' % (''.join(tables), names))
