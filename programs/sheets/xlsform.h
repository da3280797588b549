// The Excel formula encoder of sheetexp's two Excel writers: a dump formula's tree
// walked into BIFF parsed-expression tokens, with the walk's status telling why a
// formula cannot be written as one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xlsref.h"

namespace expo {

// Why a formula was not encoded.
enum { XLS_OK = 0, XLS_FUNC_ERROR = 1, XLS_BAD_ARGS = 2, XLS_UNSUPPORTED = 3 };
extern const char* const XlsFailureText[4];

// The Excel 5 writer's view of the sheet being written: its number and the sorted
// numbers of the sheets its formulas refer to (none: no list).
extern int XlsCurrentSheet;
extern const std::vector<int>* XlsRefSheets;

// Token bytes of one formula, at most.
constexpr int XLS_TOKENS = 2048;

// Writes the token of an operand of LOToutoprnd's kind code at out (room for 260
// bytes): the bytes written. Any other code is written as one byte.
int XLSOpCode(uint8_t* out, int code, const RangeRecord& ref, double number, const char* text);
bool XLSIsVolatile(int function);
// The tokens of the formula after its first "+" or "=" into tokens (XLS_TOKENS
// bytes): their length, or -1 when no "+" or "=" comes before the end or a newline.
int XLScopyexpr(const char* formula, uint8_t* tokens, int* status, bool* isVolatile);

}  // namespace expo

namespace expo {

// Writes a formula cell for either writer: FORMULA (or ARRAY when array is given,
// older writer only) with the tokens of the formula, followed by STRING for a text
// result (kind 2); a formula that cannot be encoded becomes a label of its text and
// the reason. copied: the formula is a shared one copied from (baseRow, baseCol).
int KvToXLSFormula(int row, int col, const char* formula, double value, int xf, const char* stringValue,
                   const RangeRecord* array, int resultKind, bool copied, int baseRow, int baseCol);
// The error code (36 #NUM!, 42 #N/A) of a dump value that a workbook keeps as an
// error, 0 for any other; textRoute: the value has a date, time or text style,
// where a pending or circular result counts as an error and an obsolete one not.
int XlsErrorCode(const std::string& T, bool textRoute);
// The error code of a formula's last value: as XlsErrorCode, and the evaluator's
// division by zero, type, reference, name and number errors as #DIV/0!, #VALUE!,
// #REF!, #NAME? and #NUM!.
int XlsResultErrorCode(const std::string& T, bool textRoute);

}  // namespace expo
