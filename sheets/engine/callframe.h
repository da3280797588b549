// The call frame of the built-in functions: the evaluator has pushed a function's
// arguments above an sSPLFLAG slot of the value stack; CallBuiltin opens a frame, runs
// the built-in's handler and turns its status into the value left for the formula.
// A built-in reads its arguments with getArg/getArgWithStyle, one value (or event) at
// a time, after setting the cursor modes it needs in ctx->arg; it sets *status to the
// status of the argument that did not fit, or leaves ARG_OK, and returns a double.
#pragma once

#include <cstddef>
#include <cstdint>

#include "funcs.h"
#include "kvvalue.h"
#include "ssx.h"

// Argument statuses (16-bit). As a built-in's final status each one selects the
// formula's error value and the cell help's explanation.
enum : int16_t {
  ARG_END = 0,            // no more arguments; as final status: not enough arguments
  ARG_BADVALUE = 1,       // an argument value illegal or out of bounds
  ARG_PEND = 2,           // an operand in an error state
  ARG_NA = 3,             // an operand that is NA
  ARG_ERROR = 4,          // an error operand (circular cell, ERROR, circular value)
  ARG_CIRCULAR = 6,       // circular reference
  ARG_BLANK = 7,          // blank where a value is required (blank mode 2)
  ARG_TYPE = 8,           // an operand of a kind the function cannot use
  ARG_NUMERR = 9,         // the computation failed (domain, NaN, overflow)
  ARG_WRONGKIND = 10,     // a range or text where a number is needed, or the reverse
  ARG_DIVZERO = 11,       // division by zero (also an empty list to average)
  ARG_REF = 12,           // a reference or offset outside its range
  ARG_NOMACRO = 13,       // the called macro function does not exist
  ARG_TEXT = 14,          // a text: the value is the shared string's id
  ARG_ADDRESS = 15,       // a cell-reference argument (ctx->arg.rngRow/rngCol/rngSheet)
  ARG_OBSOLETE = 16,      // an obsolete operand
  ARG_TOOMANY = 17,       // too many arguments
  ARG_FAIL = 18,          // the function failed (FIND, SEARCH)
  ARG_DB_FIRST = 19,      // 19..35 database errors
  ARG_DB_LAST = 35,
  ARG_NUMBER = 36,        // a number; as final status: a number where a range was required
  ARG_RANGE_BEGIN = 37,   // a range or array begins (flatten 0); final: range for a value
  ARG_RANGE_END = 38,     // a range or array has ended (flatten 0); final: range too small
  ARG_OK = 39,            // success
  ARG_ARITH = 40,         // invalid arithmetic (floating-point trap)
  ARG_EXPLAINED = 41,     // success with an explained result (NA(), ERROR())
  ARG_ARRAY = 42,         // an array (expand arrays 0, first value 0): the handle's bits
  ARG_MACRO_FAILED = 43,  // the called macro function failed
};

// The call the evaluator makes once per function token. tokenInfo holds the token's
// two registry handle words, widened; the recalculation entry (162) and the macro-call
// entry (163) receive it in place of the result style. Null for other built-ins.
double CallBuiltin(SSX* ctx, int32_t* strResult, int func, BltHandler handler,
                   uintptr_t* tokenInfo, uintptr_t* resultStyle, KelData* arrayResult,
                   Rng** refResult, int32_t* impliedStyle);
// The status's error value and explanation kind (0 records nothing).
double ssArgStatusValue(int status, double handlerValue, int* explanation);

// ---- the argument cursor ---------------------------------------------------------
int getArg(SSX* ctx, double* value);
int getArgWithStyle(SSX* ctx, double* value, uintptr_t* style);
// Places the cursor at the first argument of the innermost frame. keepStrings 1 reads
// the arguments a second time and keeps the strings already made.
void InitArgDesc(SSX* ctx, int keepStrings);
// Skips the remaining arguments; the new next index.
int ssFastForward(SSX* ctx);
// The sheets, rows and columns of the range or array in hand; 0 when none.
int getArgDimensions(SSX* ctx, int* planes, int* rows, int* cols);
// The element at offsets from the first sheet, row and column of the range or array
// in hand: 7 empty, 36 number, 14 text (string id), 3 NA, 2 error, 4 other error
// state, 8 other kinds or nothing in hand.
int getArgItemFromArray(SSX* ctx, int plane, int row, int col, double* value);
// The first element of an array: 14 text, 36 number, else 42 with the handle's bits.
int getFirstValueFromArray(SSX* ctx, KelData array, double* value);
// One cell's value as an argument: -1 means skip it (blank mode 1 or 3).
int getArgCellValue(SSX* ctx, uint32_t cellId, double* value);
// Calculates an obsolete cell that an argument reads.
int ssArgCalcCell(SSX* ctx, uint32_t cellId, const Coord* argCell, uint32_t currentCell,
                  double* value, const Rng* range);
void getRngDimensions(SSX* ctx, const Rng* range, int* planes, int* rows, int* cols);
// The array brought to three levels and flattened plane by plane, row by row into a
// calculation-memory array of planes x rows x cols borrowed element handles (null
// where a row is short). Null when the value has no element.
KelData* ssDecomposeKelData(SSX* ctx, KelData array, int* planes, int* rows, int* cols);
// The array-formula word of the cell being calculated.
int ssCalcCidIsArrayForm(SSX* ctx);

// Reads a KEL array element as an argument value: 36 number, 14 text (a shared string
// made for this call), 16/3/4/2 special numbers, 7 missing (per blank mode; -1 skips),
// 8 other kinds.
int ssArgFromKelElement(SSX* ctx, KelData element, double* value);
// A shared string of the text that lives until the current built-in call returns.
uint32_t ssArgString(SSX* ctx, const char* text);

// ---- memory of one call ------------------------------------------------------------
void* ssCalcAlloc(SSX* ctx, size_t size);
void* ssCalcCalloc(SSX* ctx, size_t count, size_t size);
void* ssCalcRealloc(SSX* ctx, void* block, size_t size);
void* ssAddPtrToCalcMem(SSX* ctx, void* block);
void ssFreeArgStringsArray(SSX* ctx, uint32_t id);
