// The built-ins that read and write cells and ranges, the document's structured
// comments, dates and the module's switches, with the shared reading of a range
// given as a macro value.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// A range value (a text, or an array of 2, 3, 4 or 6 numbers) as a range: 1 when it
// lies within the sheet limits, else 0. An array of another size fails the macro.
int ssKelGetRngFromDataPtr(SSX* ctx, KelData value, Rng* out);
// A negative first column, row or sheet becomes 0.
void ssVfyRange(SSX* ctx, Rng* range);

// Cell information: the value alone with valueOnly set, else the cell record array.
KelData GiveCellToKel(SSX* ctx, KelData cell, KelData valueOnly);
// [cell or area, value, update display, ignore protection] -> null.
KelData SSKelPutCell(SSX* ctx, KelData args);
// The first cell's value of a range value, and a range's values as nested arrays.
KelData SSKelGetCellData(SSX* ctx, KelData range);
KelData SSKelGetRangeData(SSX* ctx, KelData range);
// [column, row, sheet]: the cell and what depends on it need calculation.
KelData SSKelMakeCellObs(SSX* ctx, KelData cell);
// Calculates a range, first marking it obsolete when the flag is set.
KelData SSKelRangeCalc(SSX* ctx, KelData text, KelData flag);
// Sets (or with an empty text removes) a structured comment; reads one.
KelData SSKelSetStructuredComment(SSX* ctx, KelData name, KelData text);
KelData SSKelGetStructuredComment(SSX* ctx, KelData name);
// [date text] -> [date number, format code], [-1, 0] when it is no date.
KelData SSGetDateNum(SSX* ctx, KelData args);
// The document check's result, its report written to "zzss.verify".
KelData SSKelVerifySS(SSX* ctx);
// The statistics of the document: mode 1 cell counts, 2 formulas, else null.
KelData SSKelGetDocInfo(SSX* ctx, KelData mode);

// Named ranges: [kind 0 all, 1 local, 2 linked] -> the sorted names, null for none;
// [name] -> [name, range] or, for a linked name, [name, range, document, document
// range, use linked attributes]; the linked documents, and renaming one.
KelData SSKelListNames(SSX* ctx, KelData args);
KelData SSKelNameInfo(SSX* ctx, KelData args);
// 1 when the document has a live name that is no named expression: kind 1 of a
// range of its own, 2 linked to another document, 3 either.
int ssHasNames(SSX* ctx, int kind);
KelData SSKelGetRef(SSX* ctx);
KelData SSKelSetRef(SSX* ctx, KelData args);
// 1 when any part of the range text is relative, 0 when none is, null for no range.
KelData SSKelIsRngAbs(SSX* ctx, KelData text);
// -1 when the open cell is a callback cell or a formula other than the simple kinds.
KelData SSKelIsHelpCell(SSX* ctx);
// [result of the array-formula check]; a failed check fails the macro.
KelData SSKelVfyArrFormulas(SSX* ctx);

// Enters the text into the cell of the cell text under the open undo step, the
// cursor put back afterwards; 0, or 20580 when the cell text does not parse.
int SSKelDoPutCell(SSX* ctx, const char* cell, const char* text, int stay);
// [range or cell, formula, no repaint] -> null: the formula entered as an array.
KelData SSKelPutArrayFormula(SSX* ctx, KelData args);
// [cell, text, cell type] -> null: the text entered, the cell given a file type.
KelData SSKelCellFile(SSX* ctx, KelData args);
// The status array of the current window and document, and the default typeface.
KelData GiveStatusToKel(SSX* ctx);
KelData SSKelFontFace(SSX* ctx);

// The real-time links reset now, or with delay set when ssVfyLiveFeedEnable runs.
KelData ssResetRtLink(SSX* ctx, KelData text, KelData delay);
KelData ssVfyLiveFeedEnable(SSX* ctx);
// Code 1315: while real-time input cells are not contributed on their own (the
// document's option), each cell of the contributor list is made new and obsolete
// with its dependents and the document recalculated, contributing them again.
KelData SSKelUpdtRTICells(SSX* ctx);
// Removes the empty cells that hold nothing but the default attributes and every
// cell beyond the last non-blank row and column (range-functions sub-code 32).
KelData SSKelDeleteEmptyCells(SSX* ctx);
// Writes the attribute table, the row and column formats and one line per cell (its
// attribute text, its place and ";" for a formula or ":") to the named file
// (range-functions sub-code 31).
KelData SSKelDebugDumpAttrs(SSX* ctx, KelData name);
// The last row and column of the sheets holding any cell, and holding a cell that
// is not blank (the sheet in each corner is the last such sheet); -1 for none.
void ssLocalComputeBounds(SSX* ctx, int firstSheet, int lastSheet, Coord* any, Coord* nonBlank);
// Both corners' columns, rows and sheets cut to the document's used area.
void ssVfyRangeBounds(SSX* ctx, Rng* range);
// Appends ":A1" to a bare sheet text: 0, or 1 when the text holds a ":" already.
int ssAddCellToSheetString(SSX* ctx, char* text, size_t size);
// [date number, format code] -> [date text]; a number above 109939 gives "".
KelData SSGetDateStr(SSX* ctx, KelData args);
// "Categories": the function categories; "All": every function name; another text:
// the functions of that category; null for an argument that is no text.
KelData SSKelBuiltinNames(SSX* ctx, KelData which);
// The dialogs' memory of the document as its 16-element array, and setting its
// numbers from one (its texts stay).
KelData SSGetGlobals(SSX* ctx);
// The last cell stored (a typed entry or a macro's store) as the macro surface keeps
// it: coordinates, kind, value, texts and format at the time. Non-zero when the cell
// is protected; a cell id of 0 keeps only the coordinates.
int SSStoreLastCell(SSX* ctx, uint32_t cellId, const Coord* at);
KelData SSLastCell(SSX* ctx);                 // 1045
// The default text of a dialog field of the kind, from the selection or the cursor.
void LoadOneDefault(SSX* ctx, char* out, int kind, int size);
KelData KelSSGetState(SSX* ctx, KelData args);  // 1004
// [style, precision, two words, alignment code]: the document's default number format
// and alignment, changed in the default record itself.
KelData KelSSSetGlobalNumText(SSX* ctx, KelData args);  // 1023
KelData SSSetGlobals(SSX* ctx, KelData values);
