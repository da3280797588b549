// The tables that drive the Excel filter, copied into each conversion's state, and
// the state's start values. Rows keep their positions: the record table is indexed
// by the reduced record number, the function table by Excel's function number and
// the token table by the token's base code.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "xlsstate.h"

// Each number is a position in the function table further down: 101 is the row that holds
// XHLOOKUP, 31 the one that holds MID. The two names agree for CHOOSE, MID and REPLACE and differ
// for the two lookups, so a search has to use the column of the side its name comes from. A row
// added here needs the same number as its function's row there.
const XlsPositionRow XlsPositions[XLS_POSITION_ROWS] = {
    {100, "CHOOSE", "CHOOSE", 1}, {101, "HLOOKUP", "XHLOOKUP", 3}, {102, "VLOOKUP", "XVLOOKUP", 3},
    {31, "MID", "MID", 2},        {119, "REPLACE", "REPLACE", 2}};

// Scans the five rows in order and gives a pointer into the constant table itself, so the caller
// neither frees nor changes it and may keep it past the conversion. Row 31 gives the MID entry,
// and row 32 (LENGTH) gives null.
const XlsPositionRow* XlsPositionOfRow(int row) {
  for (const XlsPositionRow& p : XlsPositions)
    if (p.row == row) return &p;
  // Null is the ordinary answer here, not an error: only 31, 100, 101, 102 and 119 are listed out
  // of the 368 function numbers, so a caller has to test the pointer before it reads a field.
  return nullptr;
}

// Looks a function up by the spreadsheet's own name. The comparison is exact in case, unlike the
// search by Excel's name below, so the caller must pass the name spelled as in the table. The name
// goes straight to strcmp and therefore must not be null.
const XlsPositionRow* XlsPositionOfSuite(const char* name) {
  for (const XlsPositionRow& p : XlsPositions)
    if (std::strcmp(p.suite, name) == 0) return &p;
  // Reached for a name without a row, and also for one that differs only in case, such as "choose"
  // for CHOOSE.
  return nullptr;
}

// The counterpart for a name as Excel spells it. Case is ignored, so "replace" and "REPLACE" find
// the same entry, the one XlsPositionOfRow gives for 119. A null name is not allowed here either.
const XlsPositionRow* XlsPositionOfExcel(const char* name) {
  for (const XlsPositionRow& p : XlsPositions)
    if (strcasecmp(p.excel, name) == 0) return &p;
  // An empty name ends up here as well, since no row has an empty name.
  return nullptr;
}

// NOW takes no arguments and is written without a count, as Excel stores it.
const XlsSameMeaningRow XlsSameMeaning[XLS_SAME_MEANING] = {
    {"XLDATE", 65, "DATE", false},       {"XLMOD", 39, "MOD", false},        {"XLINT", 25, "INT", false},
    {"XLFIND", 124, "FIND", false},      {"XLSEARCH", 82, "SEARCH", false},  {"XLISNA", 2, "ISNA", false},
    {"XLISERROR", 3, "ISERROR", false},  {"YEARABS", 69, "YEAR", false},     {"INT", 197, "TRUNC", false},
    {"ISERROR", 126, "ISERR", false},    {"XLTEXT", 48, "TEXT", false},      {"XLTIME", 66, "TIME", false},
    {"XLPROPER", 114, "PROPER", false},  {"XLAND", 36, "AND", false},        {"XLOR", 37, "OR", false},
    {"XLINDIRECT", 148, "INDIRECT", false}, {"XLPV", 56, "PV", false},      {"XLFV", 57, "FV", false},
    {"XLNPER", 58, "NPER", false},       {"XLPMT", 59, "PMT", false},        {"XLSIGN", 26, "SIGN", false},
    {"XLTRUNC", 197, "TRUNC", true},     {"XLCOUNT", 0, "COUNT", false},     {"XLCOUNTA", 169, "COUNTA", false},
    {"ISSTRING", 127, "ISTEXT", false},   {"LENGTH", 32, "LEN", false},       {"REPEAT", 30, "REPT", false},
    {"XLISBLANK", 129, "ISBLANK", false}};

// Finds the row for an Excel function name, with the call's argument count deciding between two
// rows of the same name. TRUNC is the one name listed twice: with one argument it gives the INT
// row, with two the XLTRUNC row, whose flag is true. A name listed once is found whatever the
// count is: DATE with three arguments still gives its row although the flag there is false. Null
// means that the name has no row.
const XlsSameMeaningRow* XlsSameMeaningOfExcel(const char* excel, int count) {
  // Holds the best match so far. It also tells the loop whether a match is the first one, which is
  // taken without looking at the count.
  const XlsSameMeaningRow* found = nullptr;
  // The whole table is walked even after a match, because a later row may fit the count better. A
  // second match replaces the first only when its flag equals "more than one argument". For TRUNC
  // with one argument the INT row comes first and stays, as XLTRUNC's true flag does not equal
  // false. Stopping at the first match would give INT for two arguments too and lose the digits
  // argument's row.
  for (const XlsSameMeaningRow& same : XlsSameMeaning)
    if (strcasecmp(same.excel, excel) == 0 && (!found || same.counted == (count > 1))) found = &same;
  // The pointer is to the constant table, so it outlives the call and must not be freed.
  return found;
}

namespace {

// The position of a row is its function number, and the number after each row only helps the
// reader: a row put in or left out shifts every later function. One row too many does not compile,
// but one too few does, leaving the last row with a null name. Rows with an empty name keep the
// place of a number without a function. Names repeat (LOG at 23 and 109, ISERROR at 3 and 126, INT
// at 25 and 197), so a name does not lead back to a single number. The translators stay null here
// and are set in each conversion's copy.
const XlsFnDef kFunctions[XLS_FUNCTION_ROWS] = {
    {"XLCOUNT", -1, -1, 1, nullptr},  // 0
    {"IF", -1, -1, 1, nullptr},  // 1
    {"ISNA", 1, 0, 1, nullptr},  // 2
    {"ISERROR", 1, 0, 1, nullptr},  // 3
    {"SUM", -1, -1, 1, nullptr},  // 4
    {"AVG", -1, -1, 1, nullptr},  // 5
    {"MIN", -1, -1, 1, nullptr},  // 6
    {"MAX", -1, -1, 1, nullptr},  // 7
    {"ROW", -1, -1, 1, nullptr},  // 8
    {"COLUMN", -1, -1, 1, nullptr},  // 9
    {"NA", 0, 0, 1, nullptr},  // 10
    {"NPV", -1, -1, 1, nullptr},  // 11
    {"STDS", -1, -1, 1, nullptr},  // 12
    {"DOLLAR", -1, -1, 1, nullptr},  // 13
    {"FIXED", 3, 0, 0, nullptr},  // 14
    {"SIN", 1, 0, 1, nullptr},  // 15
    {"COS", 1, 0, 1, nullptr},  // 16
    {"TAN", 1, 0, 1, nullptr},  // 17
    {"ATAN", 1, 0, 1, nullptr},  // 18
    {"PI", 0, 0, 1, nullptr},  // 19
    {"SQRT", 1, 0, 1, nullptr},  // 20
    {"EXP", 1, 0, 1, nullptr},  // 21
    {"LN", 1, 0, 1, nullptr},  // 22
    {"LOG", 1, 0, 1, nullptr},  // 23
    {"ABS", 1, 0, 1, nullptr},  // 24
    {"INT", 1, 0, 1, nullptr},  // 25
    {"SIGN", 1, 0, 0, nullptr},  // 26
    {"ROUND", 2, 0, 1, nullptr},  // 27
    {"LOOKUP", -1, -1, 1, nullptr},  // 28
    {"INDEX", -1, -1, 1, nullptr},  // 29
    {"REPEAT", 2, 0, 1, nullptr},  // 30
    {"MID", 3, 0, 1, nullptr},  // 31
    {"LENGTH", 1, 0, 1, nullptr},  // 32
    {"VALUE", 1, 0, 1, nullptr},  // 33
    {"TRUE", 0, 0, 1, nullptr},  // 34
    {"FALSE", 0, 0, 1, nullptr},  // 35
    {"AND", -1, -1, 1, nullptr},  // 36
    {"OR", -1, -1, 1, nullptr},  // 37
    {"NOT", 1, 0, 1, nullptr},  // 38
    {"MOD", 2, 0, 1, nullptr},  // 39
    {"XDCOUNT", 3, 0, 1, nullptr},  // 40
    {"XDSUM", 3, 0, 1, nullptr},  // 41
    {"XDAVG", 3, 0, 1, nullptr},  // 42
    {"XDMIN", 3, 0, 1, nullptr},  // 43
    {"XDMAX", 3, 0, 1, nullptr},  // 44
    {"XDSTDS", 3, 0, 1, nullptr},  // 45
    {"VARS", -1, -1, 1, nullptr},  // 46
    {"XDVARS", 3, 0, 1, nullptr},  // 47
    {"STRING", 2, 0, 1, nullptr},  // 48
    {"LINEARFIT", -1, -1, 1, nullptr},  // 49
    {"TREND", -1, -1, 1, nullptr},  // 50
    {"LOGFIT", -1, -1, 1, nullptr},  // 51
    {"GROWTH", -1, -1, 1, nullptr},  // 52
    {"GOTO", 1, 0, 0, nullptr},  // 53
    {"HALT", -1, -1, 0, nullptr},  // 54
    {"RETURN", -1, -1, 0, nullptr},  // 55
    {"PVAL", -1, -1, 1, nullptr},  // 56
    {"FVAL", -1, -1, 1, nullptr},  // 57
    {"NPER", -1, -1, 1, nullptr},  // 58
    {"PAYMT", -1, -1, 1, nullptr},  // 59
    {"IRATE", -1, -1, 1, nullptr},  // 60
    {"MIRR", 3, 0, 1, nullptr},  // 61
    {"IRR", -1, -1, 1, nullptr},  // 62
    {"RAND", 0, 0, 1, nullptr},  // 63
    {"MATCH", -1, -1, 1, nullptr},  // 64
    {"DATE", 3, 0, 1, nullptr},  // 65
    {"TIME", 3, 0, 1, nullptr},  // 66
    {"DAY", 1, 0, 1, nullptr},  // 67
    {"MONTH", 1, 0, 1, nullptr},  // 68
    {"YEARABS", 1, 0, 1, nullptr},  // 69
    {"WEEKDAY", -1, -1, 1, nullptr},  // 70
    {"HOUR", 1, 0, 1, nullptr},  // 71
    {"MINUTE", 1, 0, 1, nullptr},  // 72
    {"SECOND", 1, 0, 1, nullptr},  // 73
    {"NOW", -1, -1, 1, nullptr},  // 74
    {"AREAS", 1, 0, 0, nullptr},  // 75
    {"ROWS", 1, 0, 1, nullptr},  // 76
    {"COLUMNS", 1, 0, 1, nullptr},  // 77
    {"OFFSET", -1, -1, 1, nullptr},  // 78
    {"ABSREF", 2, 0, 0, nullptr},  // 79
    {"RELREF", 2, 0, 0, nullptr},  // 80
    {"ARGUMENT", -1, -1, 0, nullptr},  // 81
    {"SEARCH", -1, -1, 1, nullptr},  // 82
    {"TRANSPOSE", 1, 0, 1, nullptr},  // 83
    {"ERROR", -1, -1, 1, nullptr},  // 84
    {"STEP", 0, 0, 0, nullptr},  // 85
    {"TYPE", 1, 0, 0, nullptr},  // 86
    {"ECHO", -1, -1, 0, nullptr},  // 87
    {"SET_NAME", -1, -1, 0, nullptr},  // 88
    {"CALLER", 0, 0, 0, nullptr},  // 89
    {"DEREF", 1, 0, 0, nullptr},  // 90
    {"WINDOWS", -1, -1, 0, nullptr},  // 91
    {"SERIES", -1, -1, 0, nullptr},  // 92
    {"DOCUMENTS", -1, -1, 0, nullptr},  // 93
    {"ACTIVE_CELL", 0, 0, 0, nullptr},  // 94
    {"SELECTION", 0, 0, 0, nullptr},  // 95
    {"RESULT", -1, -1, 0, nullptr},  // 96
    {"ATAN2", 2, 0, 1, nullptr},  // 97
    {"ASIN", 1, 0, 1, nullptr},  // 98
    {"ACOS", 1, 0, 1, nullptr},  // 99
    {"CHOOSE", -1, -1, 1, nullptr},  // 100
    {"XHLOOKUP", -1, -1, 1, nullptr},  // 101
    {"XVLOOKUP", -1, -1, 1, nullptr},  // 102
    {"LINKS", -1, -1, 0, nullptr},  // 103
    {"INPUT", -1, -1, 0, nullptr},  // 104
    {"ISREF", 1, 0, 0, nullptr},  // 105
    {"GET_FORMULA", 1, 0, 0, nullptr},  // 106
    {"GET_NAME", 1, 0, 0, nullptr},  // 107
    {"SET_VALUE", -1, -1, 0, nullptr},  // 108
    {"LOG", 1, 0, 1, nullptr},  // 109
    {"EXEC", -1, -1, 0, nullptr},  // 110
    {"CHAR", 1, 0, 1, nullptr},  // 111
    {"LOWER", 1, 0, 1, nullptr},  // 112
    {"UPPER", 1, 0, 1, nullptr},  // 113
    {"PROPER", 1, 0, 1, nullptr},  // 114
    {"LEFT", -1, -1, 1, nullptr},  // 115
    {"RIGHT", -1, -1, 1, nullptr},  // 116
    {"EXACT", 2, 0, 1, nullptr},  // 117
    {"TRIM", 1, 0, 1, nullptr},  // 118
    {"REPLACE", 4, 0, 1, nullptr},  // 119
    {"SUBSTITUTE", -1, -1, 1, nullptr},  // 120
    {"CODE", 1, 0, 1, nullptr},  // 121
    {"NAMES", -1, -1, 0, nullptr},  // 122
    {"DIRECTORY", -1, -1, 0, nullptr},  // 123
    {"FIND", -1, -1, 1, nullptr},  // 124
    {"CELL", -1, -1, 0, nullptr},  // 125
    {"ISERROR", 1, 0, 1, nullptr},  // 126
    {"ISSTRING", 1, 0, 1, nullptr},  // 127
    {"ISNUMBER", 1, 0, 1, nullptr},  // 128
    {"ISBLANK", 1, 0, 1, nullptr},  // 129
    {"T", 1, 0, 0, nullptr},  // 130
    {"N", 1, 0, 0, nullptr},  // 131
    {"FOPEN", -1, -1, 0, nullptr},  // 132
    {"FCLOSE", 1, 0, 0, nullptr},  // 133
    {"FSIZE", 1, 0, 0, nullptr},  // 134
    {"FREADLN", 1, 0, 0, nullptr},  // 135
    {"FREAD", 2, 0, 0, nullptr},  // 136
    {"FWRITELN", 2, 0, 0, nullptr},  // 137
    {"FWRITE", 2, 0, 0, nullptr},  // 138
    {"FPOS", -1, -1, 0, nullptr},  // 139
    {"DATEVALUE", 1, 0, 1, nullptr},  // 140
    {"TIMEVALUE", 1, 0, 1, nullptr},  // 141
    {"SLN", 3, 0, 1, nullptr},  // 142
    {"SYD", 4, 0, 1, nullptr},  // 143
    {"DDB", -1, -1, 1, nullptr},  // 144
    {"GET_DEF", -1, -1, 0, nullptr},  // 145
    {"REFTEXT", -1, -1, 0, nullptr},  // 146
    {"TEXTREF", -1, -1, 0, nullptr},  // 147
    {"INDIRECT", -1, -1, 1, nullptr},  // 148
    {"REGISTER", -1, -1, 0, nullptr},  // 149
    {"CALL", -1, -1, 0, nullptr},  // 150
    {"ADD_BAR", -1, -1, 0, nullptr},  // 151
    {"ADD_MENU", -1, -1, 0, nullptr},  // 152
    {"ADD_COMMAND", -1, -1, 0, nullptr},  // 153
    {"ENABLE_COMMAND", -1, -1, 0, nullptr},  // 154
    {"CHECK_COMMAND", 4, 0, 0, nullptr},  // 155
    {"RENAME_COMMAND", 4, 0, 0, nullptr},  // 156
    {"SHOW_BAR", -1, -1, 0, nullptr},  // 157
    {"DELETE_MENU", 2, 0, 0, nullptr},  // 158
    {"DELETE_COMMAND", 3, 0, 0, nullptr},  // 159
    {"GET_CHART_ITEM", -1, -1, 0, nullptr},  // 160
    {"DIALOG_BOX", 1, 0, 0, nullptr},  // 161
    {"CLEAN", 1, 0, 0, nullptr},  // 162
    {"MDETERM", 1, 0, 1, nullptr},  // 163
    {"MINVERSE", 1, 0, 1, nullptr},  // 164
    {"MMULT", 2, 0, 1, nullptr},  // 165
    {"FILES", -1, -1, 0, nullptr},  // 166
    {"IPAYMT", -1, -1, 1, nullptr},  // 167
    {"PPAYMT", -1, -1, 1, nullptr},  // 168
    {"XLCOUNTA", -1, -1, 1, nullptr},  // 169
    {"CANCEL_KEY", -1, -1, 0, nullptr},  // 170
    {"FOR", -1, -1, 0, nullptr},  // 171
    {"WHILE", 1, 0, 0, nullptr},  // 172
    {"BREAK", 0, 0, 0, nullptr},  // 173
    {"NEXT", 0, 0, 0, nullptr},  // 174
    {"INITIATE", 2, 0, 0, nullptr},  // 175
    {"REQUEST", 2, 0, 0, nullptr},  // 176
    {"POKE", -1, -1, 0, nullptr},  // 177
    {"EXECUTE", 2, 0, 0, nullptr},  // 178
    {"TERMINATE", 1, 0, 0, nullptr},  // 179
    {"RESTART", -1, -1, 0, nullptr},  // 180
    {"HELP", -1, -1, 0, nullptr},  // 181
    {"GET_BAR", 3, 0, 0, nullptr},  // 182
    {"PRODUCT", -1, -1, 1, nullptr},  // 183
    {"FACT", 1, 0, 1, nullptr},  // 184
    {"GET_CELL", -1, -1, 0, nullptr},  // 185
    {"GET_WORKSPACE", 1, 0, 0, nullptr},  // 186
    {"GET_WINDOW", -1, -1, 0, nullptr},  // 187
    {"GET_DOCUMENT", -1, -1, 0, nullptr},  // 188
    {"DPRODUCT", 3, 0, 0, nullptr},  // 189
    {"ISNUMBER", 1, 0, 1, nullptr},  // 190
    {"GET_NOTE", -1, -1, 0, nullptr},  // 191
    {"NOTE", -1, -1, 0, nullptr},  // 192
    {"STD", -1, -1, 1, nullptr},  // 193
    {"VAR", -1, -1, 1, nullptr},  // 194
    {"XDSTD", 3, 0, 1, nullptr},  // 195
    {"XDVAR", 3, 0, 1, nullptr},  // 196
    {"INT", 1, 0, 1, nullptr},  // 197
    {"ISLOGICAL", 1, 0, 0, nullptr},  // 198
    {"XDCOUNT", 3, 0, 1, nullptr},  // 199
    {"DELETE_BAR", 1, 0, 0, nullptr},  // 200
    {"UNREGISTER", 1, 0, 0, nullptr},  // 201
    {"", 0, 0, 0, nullptr},  // 202
    {"", 0, 0, 0, nullptr},  // 203
    {"DOLLAR", -1, -1, 1, nullptr},  // 204
    {"FINDB", 0, 0, 0, nullptr},  // 205
    {"SEARCHB", 0, 0, 0, nullptr},  // 206
    {"REPLACEB", 0, 0, 0, nullptr},  // 207
    {"LEFTB", 0, 0, 0, nullptr},  // 208
    {"RIGHTB", 0, 0, 0, nullptr},  // 209
    {"MIDB", 0, 0, 0, nullptr},  // 210
    {"LENB", 0, 0, 0, nullptr},  // 211
    {"ROUNDUP", 2, 0, 1, nullptr},  // 212
    {"ROUNDDOWN", 2, 0, 1, nullptr},  // 213
    {"ASC", 0, 0, 0, nullptr},  // 214
    {"JIS", 0, 0, 0, nullptr},  // 215
    {"RANK", -1, -1, 12, nullptr},  // 216
    {"", 0, 0, 0, nullptr},  // 217
    {"", 0, 0, 0, nullptr},  // 218
    {"ADDRESS", -1, -1, 0, nullptr},  // 219
    {"DAYS360", -1, -1, 1, nullptr},  // 220
    {"TODAY", 0, 0, 1, nullptr},  // 221
    {"VDB", -1, -1, 1, nullptr},  // 222
    {"ELSE", 0, 0, 0, nullptr},  // 223
    {"ELSE_IF", 1, 0, 0, nullptr},  // 224
    {"END_IF", 0, 0, 0, nullptr},  // 225
    {"FOR_CELL", -1, -1, 0, nullptr},  // 226
    {"MEDIAN", -1, -1, 1, nullptr},  // 227
    {"SUMPRODUCT", -1, -1, 1, nullptr},  // 228
    {"SINH", 1, 0, 1, nullptr},  // 229
    {"COSH", 1, 0, 1, nullptr},  // 230
    {"TANH", 1, 0, 1, nullptr},  // 231
    {"ASINH", 1, 0, 1, nullptr},  // 232
    {"ACOSH", 1, 0, 1, nullptr},  // 233
    {"ATANH", 1, 0, 1, nullptr},  // 234
    {"XDGET", 3, 0, 1, nullptr},  // 235
    {"CREATE_OBJECT", -1, -1, 0, nullptr},  // 236
    {"VOLATILE", -1, -1, 0, nullptr},  // 237
    {"LAST_ERROR", -1, -1, 0, nullptr},  // 238
    {"CUSTOM_UNDO", -1, -1, 0, nullptr},  // 239
    {"CUSTOM_REPEAT", -1, -1, 0, nullptr},  // 240
    {"FORMULA_CONVERT", -1, -1, 0, nullptr},  // 241
    {"GET_LINK_INFO", -1, -1, 0, nullptr},  // 242
    {"TEXT_BOX", -1, -1, 0, nullptr},  // 243
    {"INFO", 1, 0, 0, nullptr},  // 244
    {"GROUP", 0, 0, 0, nullptr},  // 245
    {"GET_OBJECT", -1, -1, 0, nullptr},  // 246
    {"DB", -1, -1, 1, nullptr},  // 247
    {"PAUSE", -1, -1, 0, nullptr},  // 248
    {"", 0, 0, 0, nullptr},  // 249
    {"ALLOC_COUNT", 0, 0, 0, nullptr},  // 250
    {"RESUME", -1, -1, 0, nullptr},  // 251
    {"FREQUENCY", 2, 0, 1, nullptr},  // 252
    {"ADD_TOOLBAR", -1, -1, 0, nullptr},  // 253
    {"DELETE_TOOLBAR", 1, 0, 0, nullptr},  // 254
    {"", -1, -1, 0, nullptr},  // 255
    {"RESET_TOOLBAR", 1, 0, 0, nullptr},  // 256
    {"EVALUATE", 1, 0, 0, nullptr},  // 257
    {"GET_TOOLBAR", -1, -1, 0, nullptr},  // 258
    {"GET_TOOL", 3, 0, 0, nullptr},  // 259
    {"SPELLING_CHECK", -1, -1, 0, nullptr},  // 260
    {"ERROR_TYPE", 1, 0, 0, nullptr},  // 261
    {"APP_TITLE", -1, -1, 0, nullptr},  // 262
    {"WINDOW_TITLE", -1, -1, 0, nullptr},  // 263
    {"SAVE_TOOLBAR", -1, -1, 0, nullptr},  // 264
    {"ENABLE_TOOL", -1, -1, 0, nullptr},  // 265
    {"PRESS_TOOL", -1, -1, 0, nullptr},  // 266
    {"REGISTER_ID", -1, -1, 0, nullptr},  // 267
    {"GET_WORKBOOK", -1, -1, 0, nullptr},  // 268
    {"AVEDEV", -1, -1, 11, nullptr},  // 269
    {"BETADIST", -1, -1, 11, nullptr},  // 270
    {"GAMMALN", 1, 0, 11, nullptr},  // 271
    {"BETAINV", -1, -1, 11, nullptr},  // 272
    {"BINOMDIST", 4, 0, 11, nullptr},  // 273
    {"CHIDIST", 2, 0, 11, nullptr},  // 274
    {"CHIINV", 2, 0, 11, nullptr},  // 275
    {"COMBIN", 2, 0, 0, nullptr},  // 276
    {"CONFIDENCE", 3, 0, 11, nullptr},  // 277
    {"CRITBINOM", 3, 0, 11, nullptr},  // 278
    {"EVEN", 1, 0, 0, nullptr},  // 279
    {"EXPONDIST", 3, 0, 11, nullptr},  // 280
    {"FDIST", 3, 0, 11, nullptr},  // 281
    {"FINV", 3, 0, 11, nullptr},  // 282
    {"FISHER", 1, 0, 11, nullptr},  // 283
    {"FISHERINV", 1, 0, 11, nullptr},  // 284
    {"FLOOR", 2, 0, 1, nullptr},  // 285
    {"GAMMADIST", 4, 0, 11, nullptr},  // 286
    {"GAMMAINV", 3, 0, 11, nullptr},  // 287
    {"CEILING", 2, 0, 1, nullptr},  // 288
    {"HYPGEOMDIST", 4, 0, 11, nullptr},  // 289
    {"LOGNORMDIST", 3, 0, 11, nullptr},  // 290
    {"LOGINV", 3, 0, 11, nullptr},  // 291
    {"NEGBINOMDIST", 3, 0, 11, nullptr},  // 292
    {"NORMDIST", 4, 0, 11, nullptr},  // 293
    {"NORMSDIST", 1, 0, 11, nullptr},  // 294
    {"NORMINV", 3, 0, 11, nullptr},  // 295
    {"NORMSINV", 1, 0, 11, nullptr},  // 296
    {"STANDARDIZE", 3, 0, 11, nullptr},  // 297
    {"ODD", 1, 0, 0, nullptr},  // 298
    {"PERMUT", 2, 0, 11, nullptr},  // 299
    {"POISSON", 3, 0, 11, nullptr},  // 300
    {"TDIST", 3, 0, 11, nullptr},  // 301
    {"WEIBULL", 4, 0, 11, nullptr},  // 302
    {"SUMXMY2", 2, 0, 0, nullptr},  // 303
    {"SUMX2MY2", 2, 0, 0, nullptr},  // 304
    {"SUMX2PY2", 2, 0, 0, nullptr},  // 305
    {"CHITEST", 2, 0, 11, nullptr},  // 306
    {"CORREL", 2, 0, 11, nullptr},  // 307
    {"COVAR", 2, 0, 11, nullptr},  // 308
    {"FORECAST", 3, 0, 11, nullptr},  // 309
    {"FTEST", 2, 0, 11, nullptr},  // 310
    {"INTERCEPT", 2, 0, 11, nullptr},  // 311
    {"PEARSON", 2, 0, 11, nullptr},  // 312
    {"RSQ", 2, 0, 11, nullptr},  // 313
    {"STEYX", 2, 0, 11, nullptr},  // 314
    {"SLOPE", 2, 0, 11, nullptr},  // 315
    {"TTEST", 4, 0, 11, nullptr},  // 316
    {"PROB", -1, -1, 11, nullptr},  // 317
    {"DEVSQ", -1, -1, 11, nullptr},  // 318
    {"GEOMEAN", -1, -1, 11, nullptr},  // 319
    {"HARMEAN", -1, -1, 11, nullptr},  // 320
    {"SUMSQ", -1, -1, 0, nullptr},  // 321
    {"KURT", -1, -1, 11, nullptr},  // 322
    {"SKEW", -1, -1, 11, nullptr},  // 323
    {"ZTEST", -1, -1, 11, nullptr},  // 324
    {"LARGE", 2, 0, 11, nullptr},  // 325
    {"SMALL", 2, 0, 11, nullptr},  // 326
    {"QUARTILE", 2, 0, 11, nullptr},  // 327
    {"PERCENTILE", 2, 0, 11, nullptr},  // 328
    {"PERCENTRANK", -1, -1, 11, nullptr},  // 329
    {"MODE", -1, -1, 11, nullptr},  // 330
    {"TRIMMEAN", 2, 0, 11, nullptr},  // 331
    {"TINV", 2, 0, 11, nullptr},  // 332
    {"", 0, 0, 0, nullptr},  // 333
    {"MOVIECOMMAND", -1, -1, 0, nullptr},  // 334
    {"GETMOVIE", -1, -1, 0, nullptr},  // 335
    {"CONCATENATE", -1, -1, 0, nullptr},  // 336
    {"POWER", 2, 0, 1, nullptr},  // 337
    {"PIVOTADDDATA", -1, -1, 0, nullptr},  // 338
    {"GETPIVOTTABLE", -1, -1, 0, nullptr},  // 339
    {"GETPIVOTFIELD", -1, -1, 0, nullptr},  // 340
    {"GETPIVOTITEM", -1, -1, 0, nullptr},  // 341
    {"RADIANS", 1, 0, 0, nullptr},  // 342
    {"DEGREES", 1, 0, 0, nullptr},  // 343
    {"SUBTOTAL", 2, 0, 0, nullptr},  // 344
    {"SUMIF", -1, -1, 0, nullptr},  // 345
    {"COUNTIF", 2, 0, 0, nullptr},  // 346
    {"COUNTBLANK", 1, 0, 0, nullptr},  // 347
    {"SCENARIOGET", -1, -1, 0, nullptr},  // 348
    {"OPTIONSLISTSGET", -1, -1, 0, nullptr},  // 349
    {"ISPMT", -1, -1, 0, nullptr},  // 350
    {"DATEDIF", -1, -1, 0, nullptr},  // 351
    {"DATESTRING", -1, -1, 0, nullptr},  // 352
    {"NUMBERSTRING", -1, -1, 0, nullptr},  // 353
    {"ROMAN", -1, -1, 0, nullptr},  // 354
    {"OPENDIALOG", -1, -1, 0, nullptr},  // 355
    {"SAVEDIALOG", -1, -1, 0, nullptr},  // 356
    {"VIEWGET", -1, -1, 0, nullptr},  // 357
    {"GETPIVOTDATA", -1, -1, 0, nullptr},  // 358
    {"HYPERLINK", -1, -1, 0, nullptr},  // 359
    {"PHONETIC", -1, -1, 0, nullptr},  // 360
    {"AVERAGEA", -1, -1, 0, nullptr},  // 361
    {"MAX", -1, -1, 1, nullptr},  // 362
    {"MIN", -1, -1, 1, nullptr},  // 363
    {"STD", -1, -1, 1, nullptr},  // 364
    {"VAR", -1, -1, 1, nullptr},  // 365
    {"STDS", -1, -1, 1, nullptr},  // 366
    {"VARS", -1, -1, 1, nullptr},  // 367
};

// Lengths count the bytes after the token byte. A BIFF8 reference has 4 (two for the row, two for
// the column), an area twice that, and their 3-D forms two more for the sheet index, so 6 and 10.
// BIFF5 packs the column into one byte, hence 3 and 6. Only codes below 0x40 carry lengths: the
// rows of the value and array classes from 0x40 on hold zeros, so a token such as 0x44 (ptgREFV)
// must first be brought to its base code 0x24 to get its 3 or 4.
const XlsPtgLen kPtgLengths[XLS_PTG_ROWS] = {
    {"unused", 0, 0},
    {"ptgEXP", 4, 4},
    {"ptgTBL", 4, 4},
    {"ptgADD", 0, 0},
    {"ptgSUB", 0, 0},
    {"ptgMUL", 0, 0},
    {"ptgDIV", 0, 0},
    {"ptgPOWER", 0, 0},
    {"ptgCONCAT", 0, 0},
    {"ptgLT", 0, 0},
    {"ptgLE", 0, 0},
    {"ptgEQ", 0, 0},
    {"ptgGE", 0, 0},
    {"ptgGT", 0, 0},
    {"ptgNE", 0, 0},
    {"ptgISECT", 0, 0},
    {"ptgUNION", 0, 0},
    {"ptgRANGE", 0, 0},
    {"ptgUPLUS", 0, 0},
    {"ptgUMINUS", 0, 0},
    {"ptgPERCENT", 0, 0},
    {"ptgPAREN", 0, 0},
    {"ptgMISSARG", 0, 0},
    {"ptgSTR", -1, -1},
    {"ptgUNKNOWN", 5, 5},
    {"ptgATTR", 3, 3},
    {"ptgSHEET", 10, 0},
    {"ptgENDSHEET", 4, 0},
    {"ptgERR", 1, 1},
    {"ptgBOOL", 1, 1},
    {"ptgINT", 2, 2},
    {"ptgNUM", 8, 8},
    {"ptgARRAY", 7, 7},
    {"ptgFUNC", 2, 2},
    {"ptgFUNCVAR", 3, 3},
    {"ptgNAME", 14, 4},
    {"ptgREF", 3, 4},
    {"ptgAREA", 6, 8},
    {"ptgMEMAREA", -1, -1},
    {"ptgMEMERR", 7, 7},
    {"ptgMEMNOMEM", 6, 6},
    {"ptgMEMFUNC", 2, 2},
    {"ptgREFERR", 3, 4},
    {"ptgAREAERR", 6, 8},
    {"ptgREFN", 3, 4},
    {"ptgAREAN", 6, 8},
    {"ptgMEMAREAN", 2, 2},
    {"ptgMEMNOMEMN", 2, 2},
    {"unused", 2, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"ptgNAMEX", 24, 6},
    {"ptgREF3D", 17, 6},
    {"ptgAREA3D", 20, 10},
    {"ptgREFERR3D", 17, 6},
    {"ptgAREAERR3D", 20, 10},
    {"unused", 0, 0},
    {"unused", 2, 0},
    {"ptgARRAYV", 0, 0},
    {"ptgFUNCV", 0, 0},
    {"ptgFUNCVARV", 0, 0},
    {"ptgNAMEV", 0, 0},
    {"ptgREFV", 0, 0},
    {"ptgAREAV", 0, 0},
    {"ptgMEMAREAV", 0, 0},
    {"ptgMEMERRV", 0, 0},
    {"ptgMEMNOMEMV", 0, 0},
    {"ptgMEMFUNCV", 0, 0},
    {"ptgREFERRV", 0, 0},
    {"ptgAREAERRV", 0, 0},
    {"ptgREFNV", 0, 0},
    {"ptgAREANV", 0, 0},
    {"ptgMEMAREANV", 0, 0},
    {"ptgMEMNOMEMNV", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"ptgFUNCCEV", 0, 0},
    {"ptgNAMEXV", 0, 0},
    {"ptgREF3DV", 0, 0},
    {"ptgAREA3DV", 0, 0},
    {"ptgREFERR3DV", 0, 0},
    {"ptgAREAERR3DV", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"ptgARRAYA", 0, 0},
    {"ptgFUNCA", 0, 0},
    {"ptgFUNCVARA", 0, 0},
    {"ptgNAMEA", 0, 0},
    {"ptgREFA", 0, 0},
    {"ptgAREAA", 0, 0},
    {"ptgMEMAREAA", 0, 0},
    {"ptgMEMERRA", 0, 0},
    {"ptgMEMNOMEMA", 0, 0},
    {"ptgMEMFUNCA", 0, 0},
    {"ptgREFERRA", 0, 0},
    {"ptgAREAERRA", 0, 0},
    {"ptgREFNA", 0, 0},
    {"ptgAREANA", 0, 0},
    {"ptgMEMAREANA", 0, 0},
    {"ptgMEMNOMEMNA", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"unused", 0, 0},
    {"ptgFUNCCEA", 0, 0},
    {"ptgNAMEXA", 0, 0},
    {"ptgREF3DA", 0, 0},
    {"ptgAREA3DA", 0, 0},
    {"ptgREFERR3DA", 0, 0},
    {"ptgAREAERR3DA", 0, 0},
};

// Some of these names are also rows of the function table, among them DATEVALUE (140), DAYS360
// (220), WEEKDAY (70), DB (247), FLOOR (285) and CEILING (288). Being listed here therefore does
// not mean that Excel has no built-in function number for the name. The order of the names has no
// effect, as the list is searched from front to back for equality.
const char* const kAddIns[] = {
    "COUPDAYBS", "COUPDAYS",  "COUPDAYSNC", "COUPNCD",    "COUPNUM",    "COUPPCD",   "EFFECT",
    "PRICE",     "PRICEDISC", "PRICEMAT",   "RECEIVED",   "TBILLEQ",    "TBILLPRICE", "TBILLYIELD",
    "YIELD",     "DATEVALUE", "DAYS360",    "DURATION",   "EDATE",      "EOMONTH",   "MDURATION",
    "NETWORKDAYS", "TIMEVALUE", "WEEKDAY",  "WORKDAY",    "YEARFRAC",   "YIELDDISC", "ACCRINT",
    "ACCRINTM",  "CUMIPMT",   "CUMPRINC",   "DB",         "DISC",       "DOLLARDE",  "DOLLARFR",
    "FVSCHEDULE", "INTRATE",  "NOMINAL",    "ODDFPRICE",  "ODDFYIELD",  "ODDLPRICE", "ODDLYIELD",
    "XIRR",      "XNPV",      "YIELDMAT",   "ROUNDDOWN",  "ROUNDUP",    "FLOOR",     "CEILING",
};

// Indexed by Excel's horizontal alignment code. Excel counts centre as 2 and right as 3, and the
// two change places here. Codes 5 to 7 become 0, the same as general alignment, so the original
// code cannot be recovered from the result.
const int kAlign[8] = {0, 1, 3, 2, 4, 0, 0, 0};
// Indexed by Excel's fill pattern code, 0 to 18. Several codes share a result: 5 and 11 both give
// 10, and 9, 10 and 16 all give 14, so the table works in one direction only. Code 0 gives 1, not
// 0, which keeps it apart from the 0 that the lookup returns for a code outside the table.
const int kPattern[19] = {1, 8, 5, 7, 4, 10, 9, 13, 12, 14, 14, 10, 9, 13, 12, 11, 14, 3, 2};
// Excel's styles 14 and 15 (slanted dash-dot and the unused code) draw as the
// thick line the other heavy styles give.
const int kLineStyle[16] = {0, 1, 2, 4, 4, 3, 5, 1, 4, 4, 4, 4, 4, 4, 4, 4};

// Fills rows by their reduced record number, so the order of the lines is free, and a number
// assigned twice keeps the later row. The caller must supply XLS_RECORD_ROWS rows already set to
// their defaults, because numbers not named here are left as they are. The three handlers stand in
// the order BIFF8, BIFF5, BIFF3/4; swapping two of them compiles without complaint, as they have
// the same type.
void fillRecordTable(XLSRecInfo* t) {
  // The number is what is left after the version bit is removed: DIMENSIONS is stored as 0x200 and
  // lands on row 0. BIFF8 needs a handler of its own because its row numbers take four bytes in
  // this record, where the older formats use two.
  t[0x000] = {"DIMENSIONS", "Processing Worksheet Settings...", xls_8_DIMENSIONS, xls_DIMENSIONS, xls_DIMENSIONS};
  t[0x001] = {"BLANK", "Processing Cells...", xls_BLANK, xls_BLANK, xls_BLANK};
  t[0x003] = {"NUMBER", "Processing Cells...", xls_NUMBER, xls_NUMBER, xls_NUMBER};
  t[0x004] = {"LABEL", "Processing Cells...", xls_LABEL, xls_LABEL, xls_LABEL};
  t[0x005] = {"BOOLERR", "Processing Cells...", xls_BOOLERR, xls_BOOLERR, xls_BOOLERR};
  // BIFF5 and BIFF8 share a handler because the fixed part before the tokens is laid out alike.
  // BIFF3 and BIFF4 lack four bytes before the token length, which therefore stands at offset 16
  // instead of 20, so they need the other one.
  t[0x006] = {"FORMULA", "Processing Cells...", xls_5_FORMULA, xls_5_FORMULA, xls_FORMULA};
  // The text in this record is the result of the formula before it and is fetched by
  // XLSGetFormulaString for that cell. A handler that wrote a cell from this row would have no row
  // or column to put it in, as the record holds only the text.
  t[0x007] = {"STRING", "Processing Cells...", xls_Ignored, xls_Ignored, xls_Ignored};
  t[0x008] = {"ROW", nullptr, xls_ROW, xls_ROW, xls_ROW};
  // Unlike most rows with handlers, this one has none for BIFF3 and BIFF4, while the EOF row below
  // has a separate one for them. Code that takes a handler from the table has to allow for a null
  // in one column beside valid ones in the others.
  t[0x009] = {"BOF", "Processing Worksheet Settings...", xls_8_BOF, xls_5_BOF, nullptr};
  t[0x00A] = {"EOF", nullptr, xls_5_EOF, xls_5_EOF, xls_EOF};
  t[0x00C] = {"CALCCOUNT", "Processing Worksheet Settings...", xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x00D] = {"CALCMODE", "Processing Worksheet Settings...", xls_CALCMODE, xls_CALCMODE, xls_CALCMODE};
  t[0x00E] = {"PRECISION", "Processing Worksheet Settings...", xls_Ignored, xls_Ignored, xls_Ignored};
  t[0x011] = {"ITERATION", "Processing Worksheet Settings...", xls_Ignored, xls_Ignored, xls_Ignored};
  t[0x012] = {"PROTECT", "Processing Worksheet Settings...", xls_PROTECT, xls_PROTECT, xls_PROTECT};
  t[0x013] = {"PASSWORD", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x014] = {"HEADER", "Processing Header...", xls_HEADER, xls_HEADER, xls_HEADER};
  t[0x015] = {"FOOTER", "Processing Footer...", xls_FOOTER, xls_FOOTER, xls_FOOTER};
  t[0x016] = {"EXTERNCOUNT", nullptr, xls_EXTERNCOUNT, xls_EXTERNCOUNT, xls_EXTERNCOUNT};
  // The same number means different things by version. In BIFF8 it is one table of entries, each
  // with a book and its first and last sheet, while in the older formats each record names one
  // sheet or document. The BIFF8 entries refer to the books that SUPBOOK records give, so the two
  // handlers have to agree on the numbering.
  t[0x017] = {"EXTERNSHEET", nullptr, xls_8_EXTERNSHEET, xls_EXTERNSHEET, xls_EXTERNSHEET};
  t[0x018] = {"NAME", "Processing Named Range/Formula...", xls_8_NAME, xls_5_NAME, nullptr};
  t[0x019] = {"WINDOWPROTECT", "Processing Worksheet Settings...", xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x01A] = {"VERTICALPAGEBREAKS", "Processing Page Setup...", xls_VERTICALPAGEBREAKS, xls_VERTICALPAGEBREAKS, xls_VERTICALPAGEBREAKS};
  t[0x01B] = {"HORIZONTALPAGEBREAKS", "Processing Page Setup...", xls_HORIZONTALPAGEBREAKS, xls_HORIZONTALPAGEBREAKS, xls_HORIZONTALPAGEBREAKS};
  t[0x01C] = {"NOTE/COMMENT", nullptr, xls_Nothing, nullptr, nullptr};
  t[0x01D] = {"SELECTION", nullptr, xls_SELECTION, xls_SELECTION, xls_SELECTION};
  // Three handlers, since the number format's text is stored differently: BIFF8 has a Unicode
  // string, BIFF5 a byte string after an explicit index, and BIFF3 and BIFF4 do not give the index
  // that the later formats do.
  t[0x01E] = {"FORMAT", "Processing Formatting...", xls_8_FMT, xls_5_FMT, xls_FMT};
  t[0x022] = {"1904", nullptr, xls_1904, xls_1904, xls_1904};
  t[0x023] = {"EXTERNNAME", "Processing Named Range/Formula...", xls_8_EXTERNNAME, xls_EXTERNNAME, xls_EXTERNNAME};
  t[0x025] = {"DEFAULTROWHEIGHT", "Processing Worksheet Settings...", xls_DEFAULTROWHEIGHT, xls_DEFAULTROWHEIGHT, xls_DEFAULTROWHEIGHT};
  t[0x026] = {"LEFTMARGIN", "Processing Page Setup...", xls_LEFTMARGIN, xls_LEFTMARGIN, xls_LEFTMARGIN};
  t[0x027] = {"RIGHTMARGIN", "Processing Page Setup...", xls_RIGHTMARGIN, xls_RIGHTMARGIN, xls_RIGHTMARGIN};
  t[0x028] = {"TOPMARGIN", "Processing Page Setup...", xls_TOPMARGIN, xls_TOPMARGIN, xls_TOPMARGIN};
  t[0x029] = {"BOTTOMMARGIN", "Processing Page Setup...", xls_BOTTOMMARGIN, xls_BOTTOMMARGIN, xls_BOTTOMMARGIN};
  t[0x02A] = {"PRINTHEADERS", "Processing Page Setup...", xls_PRINTHEADERS, xls_PRINTHEADERS, xls_PRINTHEADERS};
  t[0x02B] = {"PRINTGRIDLINES", "Processing Page Setup...", xls_PRINTGRIDLINES, xls_PRINTGRIDLINES, xls_PRINTGRIDLINES};
  t[0x02F] = {"FILEPASS", "Password Found...", xls_FILEPASSWORD, xls_FILEPASSWORD, xls_FILEPASSWORD};
  t[0x031] = {"FONT", "Processing Fonts...", xls_8_FONT, xls_5_FONT, nullptr};
  t[0x03D] = {"WINDOW1", "Processing Worksheet Settings...", xls_WINDOW1, xls_WINDOW1, xls_WINDOW1};
  t[0x03E] = {"WINDOW2", nullptr, xls_WINDOW2, xls_WINDOW2, xls_WINDOW2};
  t[0x041] = {"PANE", nullptr, xls_PANE, xls_PANE, xls_PANE};
  t[0x042] = {"CODEPAGE", "Processing Worksheet Settings...", nullptr, nullptr, nullptr};
  // The XF record of BIFF3 and BIFF4, stored as 0x243 and 0x443, reduces to this row. BIFF5 and
  // BIFF8 moved cell formats to 0xE0, which has its own row further down, so a change to the
  // handling of cell formats usually has to look at both.
  t[0x043] = {"XF_4", "Processing Formatting...", nullptr, nullptr, xls_XF};
  t[0x055] = {"DEFCOLWIDTH", nullptr, xls_DEFCOLWIDTH, xls_DEFCOLWIDTH, xls_DEFCOLWIDTH};
  t[0x056] = {"BUILTINFMTCOUNT", nullptr, nullptr, nullptr, nullptr};
  t[0x05B] = {"FILESHARING", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  // For BIFF8 this works together with the MSODRAWING row: the drawing arrives first and waits in
  // the state's pendingDrawing until the OBJ record tells what kind of object it is. Handling the
  // two out of order would pair an object with the wrong drawing.
  t[0x05D] = {"OBJ", "Processing Embedded Object...", xls_8_OBJ, xls_5_OBJ, nullptr};
  t[0x060] = {"TEMPLATE", nullptr, xls_TEMPLATE, xls_TEMPLATE, xls_TEMPLATE};
  t[0x07D] = {"COLINFO", "Processing Formatting...", xls_COLINFO, xls_COLINFO, xls_COLINFO};
  t[0x07E] = {"RK", "Processing Cells...", xls_5_RK, xls_5_RK, nullptr};
  t[0x07F] = {"IMDATA", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x081] = {"WSBOOL", "Processing Worksheet Settings...", xls_WSBOOL, xls_WSBOOL, xls_WSBOOL};
  t[0x083] = {"HCENTER", "Processing Page Setup...", xls_HCENTER, xls_HCENTER, xls_HCENTER};
  t[0x084] = {"VCENTER", "Processing Page Setup...", xls_VCENTER, xls_VCENTER, xls_VCENTER};
  t[0x085] = {"BOUNDSHEET", "Processing Worksheet Settings...", xls_8_BOUNDSHEET, xls_5_BOUNDSHEET, nullptr};
  t[0x087] = {"ADDIN", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x08C] = {"COUNTRY", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x092] = {"PALETTE", nullptr, xls_PALETTE, xls_PALETTE, xls_PALETTE};
  t[0x093] = {"STYLE", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x099] = {"STANDARDWIDTH", "Processing Worksheet Settings...", xls_STANDARDWIDTH, xls_STANDARDWIDTH, xls_STANDARDWIDTH};
  t[0x0A0] = {"SCL", "Processing Worksheet Settings...", xls_SCL, xls_SCL, xls_SCL};
  t[0x0A1] = {"SETUP", "Processing Page Setup...", xls_SETUP, xls_SETUP, xls_SETUP};
  t[0x0AB] = {"GCW", nullptr, xls_Nothing, xls_Nothing, xls_Nothing};
  t[0x0BD] = {"MULRK", "Processing Cells...", xls_5_MULRK, xls_5_MULRK, nullptr};
  t[0x0BE] = {"MULBLANK", "Processing Cells...", xls_5_MULBLANK, xls_5_MULBLANK, nullptr};
  // A rich string begins with the same fields as LABEL (row, column, format, text) and only adds
  // its formatting runs after the text, so the LABEL handler can read it.
  t[0x0D6] = {"RSTRING", "Processing Cells...", xls_LABEL, xls_LABEL, nullptr};
  t[0x0DE] = {"OLESIZE", nullptr, xls_OLESIZE, xls_OLESIZE, xls_OLESIZE};
  t[0x0E0] = {"XF", "Processing Formatting...", xls_8_XF, xls_5_XF, nullptr};
  t[0x0E5] = {"MERGEDCELLS", nullptr, xls_8_MERGEDCELLS, nullptr, nullptr};
  t[0x0EB] = {"MSODRAWINGGROUP", "Processing Embedded Object...", xls_8_MSODRAWINGGROUP, nullptr, nullptr};
  t[0x0EC] = {"MSODRAWING", "Processing Embedded Object...", xls_8_MSODRAWING, nullptr, nullptr};
  t[0x0ED] = {"MSODRAWINGSELECTION", "Processing Embedded Object...", xls_Nothing, nullptr, nullptr};
  // Fills the state's string list, which cells refer to by index through LABELSST. The table must
  // therefore have been read before the first such cell; in a BIFF8 workbook it stands in the
  // globals, ahead of the sheets.
  t[0x0FC] = {"SST", "Processing Shared String Table...", xls_8_SST, nullptr, nullptr};
  t[0x0FD] = {"LABELSST", "Processing Cells...", xls_8_LABELSST, nullptr, nullptr};
  // Gives the books that BIFF8's EXTERNSHEET entries point at. Each record also opens a new list
  // of external names, as those are counted separately for each book, from 1.
  t[0x1AE] = {"SUPBOOK", nullptr, xls_8_SUPBOOK, nullptr, nullptr};
  // From here to the end the rows have a name but no handler for any version. They differ from a
  // number not listed at all only in the name, and in three cases (ARRAY, GRIDSET, SHRFMLA) in a
  // progress text.
  t[0x00B] = {"INDEX", nullptr, nullptr, nullptr, nullptr};
  t[0x00F] = {"REFMODE", nullptr, nullptr, nullptr, nullptr};
  t[0x010] = {"DELTA", nullptr, nullptr, nullptr, nullptr};
  // No handler, because the formula is not taken from the table's dispatch: when the anchor cell's
  // formula is walked, its token handler reads ahead to the record after the cell and puts the
  // stream back. The same holds for TABLE and SHRFMLA below.
  t[0x021] = {"ARRAY", "Processing Cells...", nullptr, nullptr, nullptr};
  t[0x036] = {"TABLE", nullptr, nullptr, nullptr, nullptr};
  // A CONTINUE record has no meaning of its own, since its bytes belong to the record before it.
  // The state's pieceEnds keeps where the pieces of a joined body end, which matters to strings
  // that cross such a border.
  t[0x03C] = {"CONTINUE", nullptr, nullptr, nullptr, nullptr};
  t[0x040] = {"BACKUP", nullptr, nullptr, nullptr, nullptr};
  t[0x04D] = {"PLS", nullptr, nullptr, nullptr, nullptr};
  t[0x050] = {"DCON", nullptr, nullptr, nullptr, nullptr};
  t[0x051] = {"DCONREF", nullptr, nullptr, nullptr, nullptr};
  t[0x052] = {"DCONNAME", nullptr, nullptr, nullptr, nullptr};
  t[0x059] = {"XCT", nullptr, nullptr, nullptr, nullptr};
  t[0x05A] = {"CRN", nullptr, nullptr, nullptr, nullptr};
  t[0x05C] = {"WRITEACCESS", nullptr, nullptr, nullptr, nullptr};
  t[0x05E] = {"UNCALCED", nullptr, nullptr, nullptr, nullptr};
  t[0x05F] = {"SAVERECALC", nullptr, nullptr, nullptr, nullptr};
  t[0x061] = {"INTL", nullptr, nullptr, nullptr, nullptr};
  t[0x063] = {"OBJPROTECT", nullptr, nullptr, nullptr, nullptr};
  t[0x080] = {"GUTS", nullptr, nullptr, nullptr, nullptr};
  t[0x082] = {"GRIDSET", "Processing Page Setup...", nullptr, nullptr, nullptr};
  t[0x086] = {"WRITEPROT", nullptr, nullptr, nullptr, nullptr};
  t[0x088] = {"EDG", nullptr, nullptr, nullptr, nullptr};
  t[0x089] = {"PUB", nullptr, nullptr, nullptr, nullptr};
  t[0x08B] = {"LH", nullptr, nullptr, nullptr, nullptr};
  t[0x08D] = {"HIDEOBJ", nullptr, nullptr, nullptr, nullptr};
  t[0x090] = {"SORT", nullptr, nullptr, nullptr, nullptr};
  t[0x091] = {"SUB", nullptr, nullptr, nullptr, nullptr};
  t[0x094] = {"LHRECORD", nullptr, nullptr, nullptr, nullptr};
  t[0x095] = {"LHNGRAPH", nullptr, nullptr, nullptr, nullptr};
  t[0x096] = {"SOUND", nullptr, nullptr, nullptr, nullptr};
  t[0x097] = {"SYNC", nullptr, nullptr, nullptr, nullptr};
  t[0x098] = {"LPR", nullptr, nullptr, nullptr, nullptr};
  t[0x09A] = {"FNGROUPNAME", nullptr, nullptr, nullptr, nullptr};
  t[0x09B] = {"FILTERMODE", nullptr, nullptr, nullptr, nullptr};
  t[0x09C] = {"FNGROUPCNT", nullptr, nullptr, nullptr, nullptr};
  t[0x09D] = {"AUTOFILTERINFO", nullptr, nullptr, nullptr, nullptr};
  t[0x09E] = {"AUTOFILTER", nullptr, nullptr, nullptr, nullptr};
  t[0x0A2] = {"FNPROTO", nullptr, nullptr, nullptr, nullptr};
  t[0x0A9] = {"COORDLIST", nullptr, nullptr, nullptr, nullptr};
  t[0x0AE] = {"SCENMAN", nullptr, nullptr, nullptr, nullptr};
  t[0x0AF] = {"SCENARIO", nullptr, nullptr, nullptr, nullptr};
  t[0x0B0] = {"SXVIEW", nullptr, nullptr, nullptr, nullptr};
  t[0x0B1] = {"SXVD", nullptr, nullptr, nullptr, nullptr};
  t[0x0B2] = {"SXVI", nullptr, nullptr, nullptr, nullptr};
  t[0x0B4] = {"SXIVD", nullptr, nullptr, nullptr, nullptr};
  t[0x0B5] = {"SXLI", nullptr, nullptr, nullptr, nullptr};
  t[0x0B6] = {"SXPI", nullptr, nullptr, nullptr, nullptr};
  t[0x0B8] = {"DOCROUTE", nullptr, nullptr, nullptr, nullptr};
  t[0x0B9] = {"RECIPNAME", nullptr, nullptr, nullptr, nullptr};
  t[0x0BC] = {"SHRFMLA", "Processing Cells...", nullptr, nullptr, nullptr};
  t[0x0C1] = {"MMS", nullptr, nullptr, nullptr, nullptr};
  t[0x0C2] = {"ADDMENU", nullptr, nullptr, nullptr, nullptr};
  t[0x0C3] = {"DELMENU", nullptr, nullptr, nullptr, nullptr};
  t[0x0C5] = {"SXDI", nullptr, nullptr, nullptr, nullptr};
  t[0x0C6] = {"SXDB", nullptr, nullptr, nullptr, nullptr};
  t[0x0CD] = {"SXSTRING", nullptr, nullptr, nullptr, nullptr};
  t[0x0D0] = {"SXTBL", nullptr, nullptr, nullptr, nullptr};
  t[0x0D1] = {"SXTBRGIITM", nullptr, nullptr, nullptr, nullptr};
  t[0x0D2] = {"SXTBPG", nullptr, nullptr, nullptr, nullptr};
  t[0x0D3] = {"OBPROJ", nullptr, nullptr, nullptr, nullptr};
  t[0x0D5] = {"SXIDSTM", nullptr, nullptr, nullptr, nullptr};
  t[0x0D7] = {"DBCELL", nullptr, nullptr, nullptr, nullptr};
  t[0x0DA] = {"BOOKBOOL", nullptr, nullptr, nullptr, nullptr};
  t[0x0DC] = {"SXEXT/PRAMQUERY", nullptr, nullptr, nullptr, nullptr};
  t[0x0DD] = {"SCENPROTECT", nullptr, nullptr, nullptr, nullptr};
  t[0x0DF] = {"UDDESC", nullptr, nullptr, nullptr, nullptr};
  t[0x0E1] = {"INTERFACEHDR", nullptr, nullptr, nullptr, nullptr};
  t[0x0E2] = {"INTERFACEEND", nullptr, nullptr, nullptr, nullptr};
  t[0x0E3] = {"SXVS", nullptr, nullptr, nullptr, nullptr};
  t[0x0EA] = {"TABIDCONF", nullptr, nullptr, nullptr, nullptr};
  t[0x0F0] = {"SXRULE", nullptr, nullptr, nullptr, nullptr};
  t[0x0F1] = {"SXEX", nullptr, nullptr, nullptr, nullptr};
  t[0x0F2] = {"SXFILT", nullptr, nullptr, nullptr, nullptr};
  t[0x0F6] = {"SXNAME", nullptr, nullptr, nullptr, nullptr};
  t[0x0F7] = {"SXSELECT", nullptr, nullptr, nullptr, nullptr};
  t[0x0F8] = {"SXPAIR", nullptr, nullptr, nullptr, nullptr};
  t[0x0F9] = {"SXFMLA", nullptr, nullptr, nullptr, nullptr};
  t[0x0FB] = {"SXFORMAT", nullptr, nullptr, nullptr, nullptr};
  t[0x0FF] = {"EXTSST", nullptr, nullptr, nullptr, nullptr};
  t[0x100] = {"SXVDEX", nullptr, nullptr, nullptr, nullptr};
  t[0x103] = {"SXFORMULA", nullptr, nullptr, nullptr, nullptr};
  t[0x122] = {"SXDBEX", nullptr, nullptr, nullptr, nullptr};
  t[0x13D] = {"TABID", nullptr, nullptr, nullptr, nullptr};
  t[0x160] = {"USESELFS", nullptr, nullptr, nullptr, nullptr};
  t[0x161] = {"DSF", nullptr, nullptr, nullptr, nullptr};
  t[0x162] = {"XL5MODIFY", nullptr, nullptr, nullptr, nullptr};
  t[0x1A5] = {"FILESHARING2", nullptr, nullptr, nullptr, nullptr};
  t[0x1A9] = {"USERBVIEW", nullptr, nullptr, nullptr, nullptr};
  t[0x1AA] = {"USERSVIEWBEGIN", nullptr, nullptr, nullptr, nullptr};
  t[0x1AB] = {"USERSVIEWEND", nullptr, nullptr, nullptr, nullptr};
  t[0x1AD] = {"QSI", nullptr, nullptr, nullptr, nullptr};
  t[0x1AF] = {"PROT4REV", nullptr, nullptr, nullptr, nullptr};
  t[0x1B0] = {"CONDFMT", nullptr, nullptr, nullptr, nullptr};
  t[0x1B1] = {"CF", nullptr, nullptr, nullptr, nullptr};
  t[0x1B2] = {"DVAL", nullptr, nullptr, nullptr, nullptr};
  t[0x1B5] = {"DCONBIN", nullptr, nullptr, nullptr, nullptr};
  t[0x1B6] = {"TXO", nullptr, nullptr, nullptr, nullptr};
  t[0x1B7] = {"REFRESHALL", nullptr, nullptr, nullptr, nullptr};
  t[0x1B8] = {"HLINK", nullptr, nullptr, nullptr, nullptr};
  t[0x1BB] = {"SXFDBTYPE", nullptr, nullptr, nullptr, nullptr};
  t[0x1BC] = {"PROT4REVPASS", nullptr, nullptr, nullptr, nullptr};
  // The highest number in use, 446. The table has 448 rows, so its last valid index is 447; a
  // record with a larger reduced number needs XLS_RECORD_ROWS raised first, or the assignment
  // writes past the vector's storage.
  t[0x1BE] = {"DV", nullptr, nullptr, nullptr, nullptr};
}

}  // namespace

// Tells whether the function table has a supported row for a name in the spreadsheet's spelling,
// ignoring case: "AVG" gives true and "AVERAGE" false, as the table uses the former. Any non-zero
// support value counts, so RANK with 12 passes like SUM with 1, while CELL with 0 does not. It
// reads the constant table and not a conversion's copy, so it works without a state. The name must
// not be null.
bool XlsImportComputes(const char* name) {
  // Rows without support and rows with an empty name are passed over before the comparison, so an
  // empty name cannot match the place-holding rows. The search goes on after an unsupported row of
  // the same name, because one supported row is enough.
  for (const XlsFnDef& f : kFunctions)
    if (f.support && f.name && *f.name && strcasecmp(f.name, name) == 0) return true;
  return false;
}

// Sets a chosen group of fields to the same values that their declarations give, so on a new state
// it changes nothing. It is not a full reset: sheet names, fonts, cell formats, defined names and
// the other lists stay as they are, which is why a used state cannot be made ready for another
// workbook with this call alone. The result is 0 in every case.
int init_globals(XlsFilterState* st) {
  // The value lies below every valid index, so code that indexes by sheet must wait until a sheet
  // has been entered.
  st->sheet = -1;
  st->zoom = 100;
  st->formulaId = 500;
  st->codePage = 437;
  st->defaultRowHeight = 12;
  st->builtinFormats = 23;
  st->gridLines = 1;
  st->firstXF = 1;
  st->externSheetPresent = 1;
  st->windowWidth = 9630;
  st->windowHeight = 4690;
  st->arrayKind = 0;
  st->doubleByteWarned = 0;
  st->streamSize = 1;
  st->lastProgress.clear();
  return 0;
}

// Assigns a freshly made PageSetup, so the defaults stand only in the struct and a field added
// there with a start value is reset without a change here. Lengths are in thousandths of an inch:
// 8500 by 11000 is a sheet of 8.5 by 11 inches, and the side margins of 750 are three quarters of
// an inch. Header and footer lines and the print titles are kept elsewhere in the state and are
// not touched.
void InitPageSetup(XlsFilterState* st) {
  st->page = XlsFilterState::PageSetup{};
  // The print area lies outside the PageSetup struct, so the assignment above does not reach it;
  // without this line a former area would remain beside default settings.
  st->printArea.clear();
}

// Builds the record table, the typeface list and the page defaults. The function and token tables
// are not made here but by Init_FNDEFXLS and Init_PTG_LEN, and all three have to run before
// records are dispatched and formulas walked.
void XLSInitStructs(XlsFilterState* st) {
  // This must come before the fill: it gives the vector its full size, which the fill relies on
  // when it writes by index, and it puts "unused" with null handlers into the rows that the fill
  // does not name.
  st->records.assign(XLS_RECORD_ROWS, XLSRecInfo{});
  fillRecordTable(st->records.data());
  // Leaves exactly one typeface in the list whatever was there before. It takes index 0, so the
  // next one appended gets index 1.
  st->typefaces.assign(1, "Avant Garde");
  InitPageSetup(st);
}

// Copies the constant rows into the state, replacing an earlier copy. Pointers to rows of the old
// copy may dangle afterwards, while rows obtained through FNDEFXLS_LOOKUP are copies and stay
// good.
void Init_FNDEFXLS(XlsFilterState* st) {
  st->functions.assign(kFunctions, kFunctions + XLS_FUNCTION_ROWS);
  // Has to follow the copy: it needs the rows in place to set their translators, and a copy made
  // after it would put the nulls of the constant table back.
  XlsAttachTranslators(&st->functions);
}
// Must run before the first PTG_LEN call, which indexes this vector without looking at its size.
void Init_PTG_LEN(XlsFilterState* st) { st->ptgLengths.assign(kPtgLengths, kPtgLengths + XLS_PTG_ROWS); }

// Copies the row of a function number out and returns 0, or 1 for a number outside the table: with
// 368 rows, 367 is the last that succeeds. A 0 does not mean that the function can be translated,
// since place-holding rows such as 202 are found too, so the caller still has to look at the
// support field. The row pointer must not be null.
int FNDEFXLS_LOOKUP(int number, XlsFnDef* row, XlsFilterState* st) {
  // The limit is the size of the state's copy, so before Init_FNDEFXLS has run every number is
  // refused and no empty vector is indexed.
  if (number < 0 || size_t(number) >= st->functions.size()) {
    *row = XlsFnDef{"", 0, 0, 0, nullptr};
    // The row has been filled with an empty name and support 0 by now, so a caller that ignores
    // the result reads an unsupported function and not leftover values.
    return 1;
  }
  *row = st->functions[size_t(number)];
  // The copy includes the translator pointer, which is null for a function without one, so it has
  // to be tested before it is called.
  return 0;
}

// Gives the operand lengths of a token for both format families. Code 0x25 (ptgAREA) gives 6 and
// 8, and 0x17 (ptgSTR) gives -1 for both, as a string's length is known only to its handler. A
// caller must test for -1 before it adds the length to a position.
void PTG_LEN(int code, int16_t* len5, int16_t* len8, XlsFilterState* st) {
  // A code outside 0 to 125 is read as row 0 and so yields zero lengths, the same as an operator
  // such as ptgADD. The lengths alone therefore do not reveal an unknown token. The check is
  // against the constant and not the vector's size, which is why the table must be loaded first.
  const XlsPtgLen& r = st->ptgLengths[size_t(code >= 0 && code < XLS_PTG_ROWS ? code : 0)];
  // Either pointer may be null, so a caller that deals with one format family can ask for that
  // length alone.
  if (len5) *len5 = r.len5;
  if (len8) *len8 = r.len8;
}

// Answers 1 or 0 by exact comparison, so "EDATE" is found and "edate" is not; a name in mixed case
// has to go through strtoupr first. Null is accepted and gives 0.
int XlsIsKvAddIn(const char* name) {
  for (const char* a : kAddIns)
    if (name && std::strcmp(a, name) == 0) return 1;
  return 0;
}

// The range check matters because the code comes from the workbook: anything outside 0 to 7 is
// treated as general alignment instead of reading past the table.
int XLSToKvAlign(int code) { return code >= 0 && code < 8 ? kAlign[code] : 0; }
// A code outside 0 to 18 gives 0, a value that no entry of the table holds, so the caller can tell
// an unknown pattern from code 0, which gives 1.
int XlsToKvPatternMap(int code) { return code >= 0 && code < 19 ? kPattern[code] : 0; }
// BIFF8 uses the same pattern codes as the formats before it, so a change to kPattern takes effect
// for both.
int Xls_8_ToKvPatternMap(int code) { return XlsToKvPatternMap(code); }
// Codes outside 0 to 15 give 0, the same as code 0, so an unknown style draws no line. Results are
// shared here too: 7 gives 1 like code 1, and 3, 4 and 8 to 15 all give 4, which leaves only 0, 2,
// 5 and 6 with a result of their own.
int XlsToKvLineStyleMap(int code) { return code >= 0 && code < 16 ? kLineStyle[code] : 0; }

// Changes the text in place and keeps its length, so it needs a writable, zero-terminated buffer
// and not a string literal; an empty text is left as it is. It works byte by byte under the
// current C locale, so letters stored in several bytes are not converted as a whole.
void strtoupr(char* text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, and bytes from 0x80 up are negative where char is signed.
  for (; *text; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}
