#!/usr/bin/env python3
"""Writes isect.fods: named ranges used through Excel's intersection (a space,
LibreOffice's "!") and union (a comma inside parentheses, LibreOffice's "~"), one
formula a row in column G, its text in H."""
import sys
from xml.sax.saxutils import escape, quoteattr

data = [[1, 2, 3, 4, 5], [10, 20, 30, 40, 50], [100, 200, 300, 400, 500],
        [7, 8, 9, 10, 11], [13, 17, 19, 23, 29], [31, 37, 41, 43, 47]]
names = {"rect1": "$S.$B$2:.$D$5", "rect2": "$S.$C$3:.$E$6", "row3": "$S.$A$3:.$E$3",
         "colC": "$S.$C$1:.$C$6", "far": "$S.$A$6:.$B$6"}
# LibreOffice's formula (ODF) and Excel's text of the same formula.
formulas = [
    ("SUM(rect1!rect2)", "SUM(rect1 rect2)"),
    ("row3!colC", "row3 colC"),
    ("SUM([.B1:.C6]![.A2:.E2])", "SUM(B1:C6 A2:E2)"),
    ("SUM((rect1~rect2))", "SUM((rect1,rect2))"),
    ("COUNT((rect1~far))", "COUNT((rect1,far))"),
    ("MAX(([.A1:.A2]~[.E5:.E6]))", "MAX((A1:A2,E5:E6))"),
    ("SUM(rect1!far)", "SUM(rect1 far)"),
    ("SUM(((rect1!rect2)~[.A1]))", "SUM((rect1 rect2,A1))"),
    ("(row3!colC)*2", "(row3 colC)*2"),
    ("LARGE((rect1~rect2);2)", "LARGE((rect1,rect2),2)"),
    ("SUM(rect1!rect2!colC)", "SUM(rect1 rect2 colC)"),
    ("AVERAGE(((rect1~rect2)~[.A1:.A2]))", "AVERAGE((rect1,rect2,A1:A2))"),
    ("SUM([.$A$1:.$E$1]![.C1:.C6])", "SUM($A$1:$E$1 C1:C6)"),
    ("SUM((rect1~far)!row3)", "SUM((rect1,far) row3)"),
]

def cell(v):
    return '<table:table-cell office:value-type="float" office:value="%s"/>' % v

out = ['<?xml version="1.0" encoding="UTF-8"?>',
       '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
       'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" '
       'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">',
       '<office:body><office:spreadsheet><table:table table:name="S">']
for r in range(max(len(data), len(formulas))):
    row = [cell(v) for v in data[r]] if r < len(data) else ['<table:table-cell table:number-columns-repeated="5"/>']
    row.append('<table:table-cell/>')
    if r < len(formulas):
        f, text = formulas[r]
        row.append('<table:table-cell table:formula=%s/>' % quoteattr("of:=" + f))
        row.append('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(text))
    out.append('<table:table-row>%s</table:table-row>' % "".join(row))
out.append('</table:table><table:named-expressions>')
for n, a in names.items():
    out.append('<table:named-range table:name="%s" table:base-cell-address="$S.$A$1" '
               'table:cell-range-address="%s"/>' % (n, a))
out.append('</table:named-expressions></office:spreadsheet></office:body></office:document>')
open(sys.argv[1], "w").write("\n".join(out) + "\n")
