// The tables of sheetexp's two Excel writers: the Excel number-format text of a
// cell style's number-format code, and the operator, built-in function and add-in
// function tables the formula encoder looks names up in, with the argument
// handlers that adapt a suite call to the Excel function before it is encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace expo {

// The default number style the older writer's first pass found; 0 until set.
extern int XlsDefNumStyle;
// The Excel format text of a number-format code, for the active writer (the Excel 5
// writer when the target is an Excel 5 workbook).
std::string KvToXLSFormatString(int code);
// Appends the decimal part of d decimals (15: floating).
void DOZEROS(std::string& text, int d);

extern const char* const XlsOperators[21];
struct XlsFuncRow {
  const char* name;
  bool variable;  // the count goes into the token
  bool arrayArea; // area operands inside the call use the array class
};
constexpr int XLS_FUNC_ROWS = 368;
extern const XlsFuncRow XlsFuncTable[XLS_FUNC_ROWS];
constexpr int XLS_ADDINS = 39;
extern const char* const XlsAddInFn[XLS_ADDINS];

enum { XLSF_NONE = -1, XLSF_OPERATOR = 1, XLSF_BUILTIN = 2, XLSF_ADDIN = 3 };
// Area class of the last Excel 5 built-in found (11, or 0).
extern int XlsAreaClass;
// The name last looked up in vain (at most 31 characters).
extern char XlsMissingFunc[32];
// The add-in functions the current sheet's formulas use, by add-in number; none
// when the sheet has no list.
extern const std::vector<int>* XlsSheetAddIns;

// An argument handler: (call node, restart out) -> 0 or an error status.
typedef int (*XlsArgHandler)(uint16_t call, int16_t* restart);
struct XlsFuncFound {
  int kind = XLSF_NONE;
  int number = -1;
  int argc = 0;            // -1: variable
  int addin = 0;           // 1-based position in the sheet's add-in list
  XlsArgHandler handler = nullptr;
  bool shortened = false;  // found by a name without its "X": no handler, no volatile mark
};
// The lookup of a name: the number, with the rest in found.
int KvToXLSFunc(const char* name, XlsFuncFound* found);
// Whether the Excel 5 workbook writer finds the name among its functions, built-in
// or add-in, whatever the target.
bool XlsKnowsFunction(const char* name);

}  // namespace expo
