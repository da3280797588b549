// Two scans of a document for the report of its contents: the functions its formulas
// call, and its cells counted by kind with the used area of each sheet.
#pragma once

#include "funcs.h"
#include "kvvalue.h"
#include "ssx.h"

// [built-in and add-in names or null, macro function names or null, their macro
// sources or null]; each list distinct and sorted without regard to case.
KelData ssScanFormulas(SSX* ctx);
// [total, other, text, blank, formula, real-time contributor formulas, other real-time
// formulas, formulas without real-time functions, per sheet [last column, last row,
// sheet] or null for a sheet without used cells]; null when a sheet has no row list.
KelData ssScanCellsInfo(SSX* ctx);
// Adds the function names of one compiled formula to the scan's lists.
void ssScanFormTokens(SSX* ctx, uint32_t formId);
void ssScanAddFormulaToList(SSX* ctx, const char* name, int external);
int ssScanFindEntryInList(SSX* ctx, const char* name, int external);
// The formatted blank places of a sheet's row formats: every non-zero item.
int ssNumBlankCellsInRows(SSX* ctx, const PlateInfo* sheet);
// The name a function is shown under: the user's-language name when the language is
// not English, else the English name.
const char* ssGetFuncName(SSX* ctx, const FuncInfo* info);
