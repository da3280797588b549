// The cell data built-ins: values written in bulk (by cell text, by name, into
// real-time rows, or into a range from a nested array), a range's values read back as
// one flat array, series fills, goal seek, what-if tables, find and replace, and the
// cell being calculated.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// Stores one KEL value at the cell (null as N/A, a string as a text, a number, a
// binary value as N/A or an error); an array at depth 0 spreads down the rows, at
// depth 1 along the columns, and is ignored deeper.
void putKelDatumToCell(SSX* ctx, KelData value, const Coord* cell, int depth);

// Code 1216: mode 1 {cell text, value}, 2 {name, value, column offset}, 3
// {subscription row, values, columns} entries.
KelData SSKelPutData(SSX* ctx, KelData mode, KelData entries);
// Code 1254: [target text, values, keep, ignore protection, go there].
KelData SSKelPutRange(SSX* ctx, const KelData* args);
// Code 1183: [range list, as text] -> the values of every cell, null where empty.
KelData SSKelGetRangeVectorVals(SSX* ctx, KelData args);
// Code 1117: [range list, start, step, stop, skip protection check].
KelData SSKelFillRange(SSX* ctx, KelData args);
// Code 1118: [formula cell, changing cell, target, precision].
KelData SSKelGoalSeek(SSX* ctx, KelData args);
// Code 1119: [28 one input or 29 two inputs, table range, cell, cell, cell].
KelData SSKelProjectionTable(SSX* ctx, KelData args);
// Code 1167: [mode, search, replacement, case, whole cell, not row order, limit to
// range, range text, displayed].
KelData SSKelFindReplace(SSX* ctx, KelData args);

// The range of the cell being calculated: an array formula's whole range, another
// cell's own; nothing is written when no cell is there.
void ssCalcGetCellRange(SSX* ctx, int* col1, int* row1, int* sheet1, int* col2, int* row2, int* sheet2);
// The same for the host's function calls; 0 with the outputs untouched outside a
// spreadsheet task. A null context is the calling task's own.
extern "C" int KelSSCalcGetCellRange(SSX* ctx, int* col1, int* row1, int* sheet1, int* col2, int* row2,
                                     int* sheet2);
// Codes 1270 and 1271.
KelData SSKelGetCalcCell(SSX* ctx);
KelData SSKelGetCalcCellRange(SSX* ctx);
