// The macro-call entry through which formulas call macro-language functions, the
// conversion of a range into nested macro-language arrays, and the cell-context
// built-ins ATTRS, CURRENT and PREVIOUS.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// Bit of a registry record's flags word: error cells inside range arguments reach
// the macro function as the NA or ERROR data value instead of being left out.
constexpr int32_t SS_FUNC_ERRORS_AS_DATA = 16;

// The cells of a range as the elements an operator takes: a blank cell (and an empty
// text) the blank sSPLNOTHING, an error cell sSPLNA or sSPLERROR, as the cell itself
// is to the operator.
constexpr int32_t SS_RANGE_AS_OPERAND = 32;

// The range's values as new nested arrays (sheets of rows of columns; one sheet gives
// rows of columns only). Blank cells and empty texts are null elements; error cells
// are null too unless flags holds SS_FUNC_ERRORS_AS_DATA or SS_RANGE_AS_OPERAND. The
// caller owns the value.
KelData ssGetRangeVals(SSX* ctx, const Rng* range, int flags);
KelData getRangeVals(SSX* ctx, const Rng* range);
// 1 when the row and column lie within the bounds (inclusive).
int CellInRange(SSX* ctx, int row, int col, int row1, int row2, int col1, int col2);

// The call of a macro function by name with the formula's arguments (algorithm of
// the macro-call entry); exposed for callers that know the name already.
double bltDoKelMacro(SSX* ctx, int16_t* status, int32_t* strResult, const char* name,
                     uintptr_t* arrayResult, int32_t flags);
// The remote-function entry points: the system has no remote functions.
int TotalNumRemoteFuncs();
void GetRemoteFuncStrs();
