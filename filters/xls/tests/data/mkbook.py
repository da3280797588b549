#!/usr/bin/env python3
"""Writes the Gnumeric XML workbook the filter's tests convert: two sheets with
numbers, small integers, many strings, booleans, errors, dates, number formats,
fonts, colours, borders, a protected sheet and arithmetic formulas.
Usage: mkbook.py <out.gnumeric> [string count]"""
import gzip
import sys

out = sys.argv[1]
strings = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
cells = []


def cell(sheet, row, col, value, kind=None):
    attr = f' ValueType="{kind}"' if kind else ''
    cells.append((sheet, f'<gnm:Cell Row="{row}" Col="{col}"{attr}>{value}</gnm:Cell>'))


# Sheet One: values of every kind in columns A to E, formulas in column G.
cell(0, 0, 0, "1.5", 40)
cell(0, 0, 1, "42", 30)
cell(0, 0, 2, "-7", 30)
cell(0, 0, 3, "TRUE", 20)
cell(0, 0, 4, "#DIV/0!", 50)
cell(0, 1, 0, "43831", 40)         # a date
cell(0, 1, 1, "line one&#10;line two", 60)
cell(0, 1, 2, "0.25", 40)          # a percentage
cell(0, 1, 3, "FALSE", 20)
cell(0, 1, 4, "#N/A", 50)
cell(0, 2, 0, "0.5", 40)           # a time
cell(0, 2, 1, "1234.5678", 40)     # currency
cell(0, 2, 2, "123456789012", 40)
cell(0, 2, 3, "caf&#233; &amp; cr&#232;me", 60)
cell(0, 2, 4, "-0.001", 40)
formulas = ["=A1*2+B1", "=B1-C1", "=(A1+B1)/4", "=B1^2", "=-A1", "=C2%", "=A1&amp;\"x\"",
            "=B1&gt;A1", "=A2+1", "=A3*24", "=$B$1*2", "=B1-B1*2"]
for i, f in enumerate(formulas):
    cell(0, i, 6, f)
for i in range(strings):
    cell(0, 4 + i, 5, f"string number {i} of the shared table", 60)
# Sheet Two, protected: a few cells and a formula.
cell(1, 0, 0, "7", 40)
cell(1, 0, 1, "=A1*3")
cell(1, 1, 0, "two", 60)


def styles(sheet):
    if sheet == 1:
        return ''
    regions = [
        (0, 0, 'HAlign="GNM_HALIGN_RIGHT" Format="0.00" Fore="0:0:0" Back="FFFF:FFFF:0" Shade="1"',
         '<gnm:Font Unit="12" Bold="1" Italic="1" Underline="0" StrikeThrough="0" Color="FFFF:0:0">Serif</gnm:Font>'
         '<gnm:StyleBorder><gnm:Top Style="1" Color="0:0:0"/><gnm:Bottom Style="2" Color="0:0:FFFF"/></gnm:StyleBorder>'),
        (1, 0, 'Format="yyyy-mm-dd"', ''),
        (1, 2, 'Format="0%"', ''),
        (2, 0, 'Format="h:mm:ss"', ''),
        (2, 1, 'Format="$#,##0.00_);($#,##0.00)" HAlign="GNM_HALIGN_CENTER"', ''),
        (2, 2, 'Format="0.00E+00"', ''),
        (8, 6, 'Format="yyyy-mm-dd"', ''),
        (2, 3, 'WrapText="1"', '<gnm:Font Unit="14" Underline="1">Sans</gnm:Font>'),
    ]
    out = []
    for row, col, attrs, inner in regions:
        font = inner if 'gnm:Font' in inner else '<gnm:Font Unit="10">Sans</gnm:Font>' + inner
        out.append(f'<gnm:StyleRegion startCol="{col}" startRow="{row}" endCol="{col}" endRow="{row}">'
                   f'<gnm:Style {attrs}>{font}</gnm:Style></gnm:StyleRegion>')
    return '<gnm:Styles>' + ''.join(out) + '</gnm:Styles>'


sheets = []
for n, name in enumerate(["One", "Two"]):
    prot = ' Protected="1"' if n == 1 else ''
    body = ''.join(c for s, c in cells if s == n)
    sheets.append(f'<gnm:Sheet{prot}><gnm:Name>{name}</gnm:Name><gnm:MaxCol>8</gnm:MaxCol>'
                  f'<gnm:MaxRow>{strings + 8}</gnm:MaxRow>{styles(n)}<gnm:Cells>{body}</gnm:Cells></gnm:Sheet>')
xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
       '<gnm:SheetNameIndex><gnm:SheetName>One</gnm:SheetName><gnm:SheetName>Two</gnm:SheetName>'
       '</gnm:SheetNameIndex><gnm:Sheets>' + ''.join(sheets) + '</gnm:Sheets></gnm:Workbook>\n')
with gzip.open(out, 'wt', encoding='utf-8') as f:
    f.write(xml)
