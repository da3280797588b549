#!/usr/bin/env python3
"""Writes the Gnumeric XML workbook of the filter's formula tests: function calls
with their argument translations, references to another sheet and over sheets, a
workbook name, a relative name, a column of one relative formula filled down (a shared formula when
LibreOffice saves it) and a sum over it; a second sheet with column widths, row
heights, hidden rows and columns, frozen panes and a page break.
Usage: mkfuncs.py <out.gnumeric>"""
import gzip
import sys

cells = {0: [], 1: []}


def cell(sheet, row, col, value, kind=None):
    attr = f' ValueType="{kind}"' if kind else ''
    value = value.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    cells[sheet].append(f'<gnm:Cell Row="{row}" Col="{col}"{attr}>{value}</gnm:Cell>')


# Sheet One: data in A1:C5, formulas in E.
data = [(1, 10, "apple"), (2, 20, "pear"), (3, 30, "plum"), (4, 40, "fig"), (5, -150, "kiwi")]
for r, (a, b, c) in enumerate(data):
    cell(0, r, 0, str(a), 40)
    cell(0, r, 1, str(b), 40)
    cell(0, r, 2, c, 60)
formulas = [
    "=SUM(A1:A5)", "=AVERAGE(A1:B5)", "=IF(A2>1,B2,B3)", "=VLOOKUP(3,A1:B5,2,FALSE)", "=INDEX(A1:B5,2,2)",
    "=LEN(MID(C2,2,3))", "=CHOOSE(2,A1,A2,A3)", "=IRR(B1:B5,0.1)", "=SUMPRODUCT(A1:A5,B1:B5)",
    "=IF(OR(A1>3,A2>1),1,0)", "=Two!A1*2", "=SUM(One:Two!A1)", "=SUM(rates)", "=MAX(A1:A5)-MIN(B1:B5)",
    "=ROUND(AVERAGE(B1:B5)/3,2)", "=INDEX(A1:A5,4)", "=COUNT(A1:C5)", "=ABS(B5)+SQRT(A4)",
    "=FIND(\"l\",C3)", "=IF(NOT(A1>3),5,6)", "=SUM(E23:E27)",
]
for i, f in enumerate(formulas):
    cell(0, i, 4, f)
for r in range(22, 27):
    cell(0, r, 4, f"=A{r - 21}*B{r - 21}+1")
# A relative name used down column D: the cell two to the left of its user.
for r in range(3):
    cell(0, r, 3, "=left+1")
# Sheet Two.
cell(1, 0, 0, "7", 40)
cell(1, 1, 0, "=One!B2+A1", None)

names = ('<gnm:Names><gnm:Name><name>rates</name><value>One!$A$1:$A$3</value>'
         '<position>A1</position></gnm:Name><gnm:Name><name>left</name><value>One!B1</value>'
         '<position>D1</position></gnm:Name></gnm:Names>')
# Sheet Two's layout: a wide, a narrow and a hidden column, a tall and a hidden row,
# two frozen rows and one frozen column, and a page break below row 10.
layout = {1: ('<gnm:Cols DefaultSizePts="48"><gnm:ColInfo No="1" Unit="120"/><gnm:ColInfo No="2" Unit="20"/>'
              '<gnm:ColInfo No="3" Unit="48" Hidden="1"/></gnm:Cols>'
              '<gnm:Rows DefaultSizePts="12.75"><gnm:RowInfo No="4" Unit="30"/>'
              '<gnm:RowInfo No="6" Unit="12.75" Hidden="1"/></gnm:Rows>',
              '<gnm:SheetLayout TopLeft="B3"><gnm:FreezePanes FrozenTopLeft="A1" UnfrozenTopLeft="B3"/>'
              '</gnm:SheetLayout>',
              '<gnm:PrintInformation><gnm:hPageBreaks count="1"><gnm:break pos="10" type="manual"/>'
              '</gnm:hPageBreaks></gnm:PrintInformation>')}
sheets = []
for n, name in enumerate(["One", "Two"]):
    sizes, panes, printing = layout.get(n, ('', '', ''))
    sheets.append(f'<gnm:Sheet><gnm:Name>{name}</gnm:Name><gnm:MaxCol>8</gnm:MaxCol><gnm:MaxRow>40</gnm:MaxRow>'
                  f'{printing}{sizes}<gnm:Cells>{"".join(cells[n])}</gnm:Cells>{panes}</gnm:Sheet>')
xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
       '<gnm:SheetNameIndex><gnm:SheetName>One</gnm:SheetName><gnm:SheetName>Two</gnm:SheetName>'
       '</gnm:SheetNameIndex>' + names + '<gnm:Sheets>' + ''.join(sheets) + '</gnm:Sheets></gnm:Workbook>\n')
with gzip.open(sys.argv[1], 'wt', encoding='utf-8') as f:
    f.write(xml)
