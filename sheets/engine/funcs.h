// The table of built-in functions, the function registry that formulas look names
// up in, and the engine's translatable vocabulary: operator and cell-state texts,
// reserved words and the character sets of the formula lexer and the name checks.
// The vocabulary is module-wide and switched to English around file reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ssx.h"

// ---- built-in functions ------------------------------------------------------------
constexpr int SS_BUILTINS = 193;
constexpr int SS_NAMED_BUILTINS = 162;
constexpr int BLT_RCALC = 162;        // the recalculation function
constexpr int BLT_MACRO = 163;        // every KEL macro called from a formula
// Functions with a workbook's meaning where the suite's own differ (MOD's sign, INT's
// rounding, 1-based text positions, DATE's rolling months, ISNA and ISERROR of any
// value, comparisons of texts without regard to case, COUNT and COUNTA over errors,
// ISBLANK of a formula's empty text, each kind of error constant).
// Foreign-format imports write them so that each argument is named once; they are in
// no function list, and the writers of those formats give them back
// under the foreign name.
constexpr int BLT_FIRST_HIDDEN = 164;
enum : int {
  BLT_XLDATE = 164, BLT_XLMOD = 165, BLT_XLINT = 166, BLT_XLFIND = 167, BLT_XLSEARCH = 168,
  BLT_XLISNA = 169, BLT_XLISERROR = 170,
  // The comparisons in the order of a workbook's operator codes: <, <=, =, >=, >, <>.
  BLT_XLLT = 171, BLT_XLLE = 172, BLT_XLEQ = 173, BLT_XLGE = 174, BLT_XLGT = 175, BLT_XLNE = 176,
  // TEXT by a workbook's picture, TIME with hours past 24, PROPER after any non-letter.
  BLT_XLTEXT = 177, BLT_XLTIME = 178, BLT_XLPROPER = 179,
  // AND and OR of any number of values, ranges included.
  BLT_XLAND = 180, BLT_XLOR = 181,
  // INDIRECT of a workbook's reference text (sheet names, A1 or R1C1).
  BLT_XLINDIRECT = 182,
  // PV, FV, PMT and NPER with the plain sums at rate 0.
  BLT_XLPV = 183, BLT_XLFV = 184, BLT_XLPMT = 185, BLT_XLNPER = 186,
  // SIGN, and TRUNC at the digits given.
  BLT_XLSIGN = 187, BLT_XLTRUNC = 188,
  // COUNT passing over errors and COUNTA counting them.
  BLT_XLCOUNT = 189, BLT_XLCOUNTA = 190,
  // ISBLANK true of an empty cell alone, and the error of a workbook's error code.
  BLT_XLISBLANK = 191, BLT_XLERR = 192,
};
extern const char* const hidden_func_names[SS_BUILTINS - BLT_FIRST_HIDDEN];

// Built-in numbers the compiler and the dependency walk treat specially.
enum : int {
  BLT_CVX_GRAPH = 0, BLT_PAYMT = 13, BLT_IPAYMT = 14, BLT_PPAYMT = 15, BLT_PVAL = 16,
  BLT_FVAL = 17, BLT_NPER = 18, BLT_IRATE = 19, BLT_DDB = 20, BLT_VDB = 21, BLT_PI = 37,
  BLT_RAND = 38, BLT_SUM = 49, BLT_TODAY = 65, BLT_NOW = 70, BLT_ISBLANK = 115,
  BLT_ISNA = 122, BLT_IF = 118, BLT_ISNUMBER = 116, BLT_ISSTRING = 117, BLT_ISERROR = 121, BLT_AND = 123, BLT_OFFSET = 132, BLT_PREDICT = 133, BLT_GOAL = 134,
  BLT_LINEARFIT = 139, BLT_LOGFIT = 140, BLT_TREND = 141, BLT_GROWTH = 142, BLT_SUMPRODUCT = 144,
  BLT_COLUMN = 146, BLT_ROW = 147, BLT_SHEET = 148, BLT_REFERENCE = 149,
  BLT_VLOOKUP = 124, BLT_HLOOKUP = 125, BLT_XVLOOKUP = 126, BLT_XHLOOKUP = 127, BLT_LOOKUP = 128,
  BLT_MATCH = 129, BLT_COLUMNS = 130, BLT_ROWS = 131, BLT_INDEX = 138,
  BLT_INDIRECT = 150, BLT_RTINSERT = 153, BLT_RTS = 154, BLT_MVGET = 157, BLT_MVPUT = 159,
};

// Evaluation classes (low 4 bits of flags 3) and the empty-argument flag.
enum : uint8_t {
  BCLASS_DATABASE = 0, BCLASS_PLAIN = 1, BCLASS_STRING = 2, BCLASS_ARRAY = 3,
  BCLASS_MACRO = 4, BCLASS_REALTIME = 5, BCLASS_RCALC = 6,
  BFLAG_EMPTY_ARGS = 16,
};

// A built-in: (ctx, status, string-result flag, result style or, for 162 and 163, the
// token's handle words, array result, reference result, implied style) -> value.
using BltHandler = double (*)(SSX* ctx, int16_t* status, int32_t* strResult, uintptr_t* resultStyle,
                              uintptr_t* arrayResult, Rng** refResult, int32_t* impliedStyle);
struct BuiltinEntry {
  const char* name;     // the user's-language name, set when the built-ins are registered
  BltHandler handler;   // set by the call frame's owner
  uint8_t flags1;       // category in the low 4 bits
  uint8_t flags2;
  uint8_t flags3;       // evaluation class in the low 4 bits, BFLAG_EMPTY_ARGS
  uint8_t flags4;
};
extern BuiltinEntry Zbuiltins[SS_BUILTINS];

struct FuncTableEntry {
  const char* english;
  const char* help;     // the argument list in parentheses; null when none
};
extern const FuncTableEntry func_table[SS_NAMED_BUILTINS];

inline int BltClass(int n) { return Zbuiltins[n].flags3 & 0x0F; }
// SUMPRODUCT and the matrix and fitting functions take arrays: in a plain formula
// their arguments are computed element by element, as an array formula's are.
inline bool BltTakesArrays(int n) {
  return n == BLT_SUMPRODUCT || (n >= 0 && n < SS_BUILTINS && BltClass(n) == BCLASS_ARRAY);
}
// The arguments (counted from 0) that are a range or an array to the built-in: the
// lookups' tables and vectors, INDEX's and OFFSET's reference, ROWS' and COLUMNS'
// range, and every argument of a function that takes arrays. There a range of one
// cell stays a range; anywhere else it is the cell's value.
inline bool BltTakesRangeAt(int n, int arg) {
  switch (n) {
    case BLT_VLOOKUP: case BLT_HLOOKUP: case BLT_XVLOOKUP: case BLT_XHLOOKUP: case BLT_MATCH: return arg == 1;
    case BLT_LOOKUP: return arg == 1 || arg == 2;
    case BLT_INDEX: case BLT_OFFSET: case BLT_ROWS: case BLT_COLUMNS: return arg == 0;
    default: return BltTakesArrays(n);
  }
}
inline int BltCategory(int n) { return Zbuiltins[n].flags1 & 0x0F; }
// ISNUMBER, ISSTRING and ISERROR: tests of the kind of one value, to which a blank is
// an empty cell, not the number 0.
inline bool BltIsValueTest(int n) { return n == BLT_ISNUMBER || n == BLT_ISSTRING || n == BLT_ISERROR; }
// ISBLANK and ISNA: tests of one cell, given a range's cells one by one.
inline bool BltIsCellTest(int n) { return n == BLT_ISBLANK || n == BLT_ISNA || n == BLT_XLISBLANK; }
// The built-ins of single values that take a range or an array element by element
// in the arguments of a function that takes arrays, one call per element: the
// financial, mathematics, date and text functions, the tests of a value or a cell,
// AND of two values and the workbook's hidden ones of single values. Those that take
// ranges, or walk arrays themselves, are left out.
inline bool BltLiftsElements(int n) {
  if (n < 0 || n >= SS_BUILTINS) return false;
  switch (n) {
    case 23: case 24: case 25: case 26: case 28: case 29: case 30: case 31: case 32:   // ABS .. LOG
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48:   // SIN .. TANH
    case 143:                                                                          // PRODUCT
    case 3: case 6: case 12:                                                           // NPV, IRR, MIRR
    case BLT_XLMOD: case BLT_XLINT: case BLT_XLSIGN: case BLT_XLAND: case BLT_XLOR: case BLT_XLINDIRECT:
    case BLT_XLCOUNT: case BLT_XLCOUNTA:
      return false;
    default: break;
  }
  const int category = BltCategory(n), cls = BltClass(n);
  if (cls != BCLASS_PLAIN && cls != BCLASS_STRING) return false;
  if (n >= BLT_XLLT && n <= BLT_XLNE) return false;
  if (BltIsValueTest(n) || BltIsCellTest(n) || n == BLT_AND) return true;
  return category == 1 || category == 2 || category == 5 || category == 7 || n >= BLT_FIRST_HIDDEN;
}

// ---- the function registry ---------------------------------------------------------
// One registry per process, as the host keeps it: every name (in the user's language
// and in English) maps to a function number and class; a handle (two 16-bit words,
// held in formula tokens) names the entry for printing and macro calls.
struct FuncInfo {
  int number;
  int cls;
  const char* name;      // user's-language name
  const char* english;
};
// Enters a function under both names; returns 1 and the handle, 0 when the registry
// is full.
int insertFuncIntoTable(SSX* ctx, const char* name, const char* english, int number, int cls,
                        int16_t handle[2], int builtin);
// Looks a name up (upper-cased already) by English name when english is set.
int ssGetFuncInfo(SSX* ctx, const char* name, int english, FuncInfo* out, int16_t handle[2]);
// The entry a handle names; 0 when none.
int getFuncInfoFromIndex(SSX* ctx, const int16_t handle[2], FuncInfo* out);

// The categorised function list the function dialog shows.
struct FuncListEntry {
  const char* category;
  const char* name;
  const char* english;
  const char* text;     // the name followed by its argument help
};
void ssAddFuncToFtable(SSX* ctx, const char* category, const char* name, const char* english,
                       const char* text, int flagA, int flagB);
int ssFuncListCount();
const FuncListEntry* ssFuncListEntry(int i);

// ---- vocabulary ----------------------------------------------------------------------
constexpr int ZTK_STRS = 39;
extern const char* ZtkStrings[ZTK_STRS];
extern const char* ZstlStrings[20];
extern const char* SSCatgStrs[13];
extern const char* ZsplFuncs[6];
extern const char* ZrsvdNames[7];
extern const char *PrsDelim, *NotFuncStr, *NmBadChars, *NmBadChars311, *VwBadChars, *ScienceChar;
extern char DollarChar, GraphChar, TooBigChar, NoRangeChar;
extern const char *TrueStr, *FalseStr, *NoStr, *YesStr, *foreignComment;
extern const char *ObsolStr, *ErrorStr, *NaStr, *PendStr, *CircStr, *DivZeroStr, *NumErrStr,
    *RefErrStr, *TypeErrStr, *UdefNameStr, *XArgsStr, *FailStr, *DbErr1Str, *DbErr2Str, *DbErr3Str;
extern const char *IdxGopen, *IdxGclosed, *IdxMrange, *IdxMcolumn, *IdxMrow, *IdxCcirc,
    *IdxCerror, *IdxCNA, *IdxCobs, *IdxCpend;
extern const char *ROW_TAIL, *PointWrd, *EditWrd, *GoalDflPrec, *IdxCommaSep, *NameInQuestion,
    *AllStr, *CurrentStr, *EmptyStr;
extern const char *BltGraphStr, *BltPredictStr;
extern int SSLoadedStrings;
extern char nchunk[2560];
extern int SSchks;

void getBlocks(SSX* ctx, int translate, int registerFunctions);
// The first spreadsheet task's load: getBlocks(1, 1) once per process.
void ssLoadVocabulary(SSX* ctx);
int func_id(SSX* ctx, const char* start, const char* end, int16_t handle[2]);
const char* ssInitCatgStrs(SSX* ctx);
void ssAddBuiltinFunc(SSX* ctx, const char* name, const char* english, const char* help, int category);
void SSgetRsvdNames(SSX* ctx, int translate);
const char* enterStr(SSX* ctx, const char* text);

// Message-catalogue texts: the host's status (0 when the catalogue holds the number).
// The text is cut to size - 1 bytes. strget reports a failed look-up as a
// consistency fault.
int Get_String(int number, char* out, size_t size);
int strget(SSX* ctx, char* out, size_t size, int number);

int SStoupper(int c);
int SSislower(int c);
