// The formula evaluator: computes one formula cell by walking its compiled tokens over
// the document's value stack, fetching (and first computing) the cells it reads,
// calling the built-ins through the call frame, detecting circles and storing the
// result as a value, a text or an error state.
#pragma once

#include <cstdint>

#include "calcvalue.h"
#include "kvvalue.h"
#include "ssx.h"

// Deepest nesting of computations before CalcCell restarts from the far end.
extern int32_t SSCalcDepth;
// Rank of each number style when built-ins raise the implied style.
extern int SSCalcStylePrecs[17];
void SSSetCalcDepth();
void ssInitCalcStylePrecs();

// 1 done, 2 the recursion limit was reached below this cell, 3 interrupted.
int ComputeCell(SSX* ctx, uint32_t cellId, int col, int row, int sheet);
int ssCalcIsInterruptable(SSX* ctx);
int forceCalc(SSX* ctx, uint32_t cellId);

// The value of the cell at the coordinate as an item, computed first when needed.
int ssCalcHandleCell(SSX* ctx, uint32_t formCell, const Coord* at, int byRef, CalcItem* out,
                     int emptyAsMarker);
int ssRecalcSubFormula(SSX* ctx, uint32_t formId, uint32_t cellId, const Coord* at, int byRef,
                       CalcItem* out, int emptyAsMarker);

// The value access of the built-ins and the macro interface.
enum : uint8_t { CV_NUMBER = 1, CV_TEXT = 2, CV_ERROR = 4, CV_BLANK = 8 };
struct CellValue {
  double value;
  uint32_t cell;
  uint32_t str;
  const char* text;
  int32_t error;
  uint8_t flags;
};
// 36 with a value, else an argument status.
int ssGetCellValue(SSX* ctx, uint32_t formCell, int col, int row, int sheet, CellValue* out,
                   int calculate);

int ssGetCalcNum(SSX* ctx, uint32_t strId, double* value);
int ssCalcStrToNum(SSX* ctx, const char* text, double* value);
// Writes the number in the general style, 15 digits; the buffer holds 1,096 bytes.
int ssCalcGetStr(SSX* ctx, double value, char* buffer);
void ssCalcGetIfCondition(SSX* ctx, CalcItem* out);
void ssAddDexToCalcList(SSX* ctx, int position);
int ssSetCalcNumStyle(SSX* ctx, uint32_t cellId, int numStyle, int precision);
void fixCellFormulaStyles();
// Pops the IF-position list down to and including its innermost -1 entry.
void ssPopIfPositions(SSX* ctx);
