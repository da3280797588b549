# Workbooks of one bar series each, for LibreOffice Calc to draw (see README).
import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
sets = {"calc-bars-0-97": [12, 45, 97, 60], "calc-bars-0-7": [2, 7, 5, 3]}
for name, values in sets.items():
    wb = Workbook()
    ws = wb.active
    for i, v in enumerate(values, 1):
        ws.cell(row=i, column=1, value="Q%d" % i)
        ws.cell(row=i, column=2, value=v)
    ch = BarChart()
    ch.add_data(Reference(ws, min_col=2, min_row=1, max_row=len(values)))
    ch.set_categories(Reference(ws, min_col=1, min_row=1, max_row=len(values)))
    ch.width, ch.height = 16, 10
    ch.legend = None
    ws.add_chart(ch, "D2")
    wb.save(name + ".xlsx")
