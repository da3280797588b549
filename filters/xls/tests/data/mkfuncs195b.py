#!/usr/bin/env python3
"""Writes the flat ODS workbook funcs195b.fods: one case a row, A an input, B the
formula, C the formula as text (Excel's spelling)."""
import re
import sys
from xml.sax.saxutils import escape, quoteattr

ROWS = [
    ("-3", "INT(A1)"), ("7", "MOD(A2,-3)"), ("-2.5", "SIGN(A3)"), ("2.5", "ODD(A4)"),
    ("3.2", "EVEN(A5)"), ("42", "LEFT(A6,1)"), ("0", "FIXED(1234.567,1)"),
    (None, "COUNTBLANK(A1:A9)"), (None, "OR(A2<0,A3>0,A1=-3)"),
    (None, "AND(A1<0,A2>0,A4>2,A5>3)"), (None, "TRUNC(A3)"), (None, "DATE(2024,3,0)"),
    (None, 'TEXT(DATE(2024,3,5),"dd/mm/yy")'), (None, "ISERROR(NA())"),
    (None, 'CONCATENATE(A6,"-",A2)'), (None, 'TEXT(-3.14159,"00.00")'), (None, "LOG(100)"),
]


def odf(formula):
    # A1 references become [.A1], ranges [.A1:.A9], separators ";".
    out = re.sub(r"([A-Z]+[0-9]+):([A-Z]+[0-9]+)", r"[.\1:.\2]", formula)
    out = re.sub(r"(?<![.A-Z])([A-Z][0-9]+)(?![0-9(:\]])", r"[.\1]", out)
    return "of:=" + out.replace(",", ";")


def main(path):
    head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
            ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
            ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
            ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'
            ' office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
            '<office:body><office:spreadsheet><table:table table:name="R">\n')
    rows = []
    for value, formula in ROWS:
        a = ('<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>'
             % (value, value)) if value is not None else "<table:table-cell/>"
        rows.append("<table:table-row>%s<table:table-cell table:formula=%s/>"
                    '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                    "</table:table-row>\n" % (a, quoteattr(odf(formula)), escape(formula)))
    with open(path, "w") as f:
        f.write(head + "".join(rows) + "</table:table></office:spreadsheet></office:body></office:document>\n")


main(sys.argv[1] if len(sys.argv) > 1 else "funcs195b.fods")
