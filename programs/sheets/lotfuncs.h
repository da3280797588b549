// The function tables of the Lotus worksheets, indexed by opcode minus 31: name,
// argument count (-1: a count byte follows in the byte code) and support mark (1 the
// spreadsheet has the function, 0 it does not, -1 special). Opcodes without an
// entry have no name. The DIF reader checks SuperCalc formulas against the
// two-dimensional table.
#pragma once

#include <array>

// Maps function names to opcodes and back for both Lotus generations. A row's position is its
// opcode, so inserting or dropping a row shifts the opcode of those after it. The two-dimensional
// table is built at compile time from the first 92 rows of the three-dimensional one, so a change
// to a shared row reaches both unless MakeWK1Table overrides that row. The WK1 writer searches the
// tables by name, takes just the rows whose support mark is 1, and uses the argument count to
// refuse a call or to decide on a count byte.
struct LotFuncDef {
  const char* name;
  int args;
  int supported;
};

// The opcode of row 0, NA. The writer adds it to a row's index, so ABS at index 2 becomes opcode
// 33.
constexpr int LOT_FIRST_FUNCTION = 31;

// Three-dimensional files, opcodes 31 to 215.
constexpr LotFuncDef FNDEFWK3[] = {
    {"NA", 0, 1},  // 31
    {"ERROR", 0, 1},  // 32
    {"ABS", 1, 1},  // 33
    {"INT", 1, 1},  // 34
    {"SQRT", 1, 1},  // 35
    {"LOG", 1, 1},  // 36
    {"LN", 1, 1},  // 37
    {"PI", 0, 1},  // 38
    {"SIN", 1, 1},  // 39
    {"COS", 1, 1},  // 40
    {"TAN", 1, 1},  // 41
    {"ATAN2", 2, 1},  // 42
    {"ATAN", 1, 1},  // 43
    {"ASIN", 1, 1},  // 44
    {"ACOS", 1, 1},  // 45
    {"EXP", 1, 1},  // 46
    {"MOD", 2, 1},  // 47
    {"CHOOSE", -1, 1},  // 48
    {"ISNA", 1, 1},  // 49
    {"ISERROR", 1, 1},  // 50
    {"FALSE", 0, 1},  // 51
    {"TRUE", 0, 1},  // 52
    {"RAND", 0, 1},  // 53
    {"DATE", 3, 1},  // 54
    {"NOW", 0, 1},  // 55
    {"PMT", 3, 1},  // 56
    {"PV", 3, 1},  // 57
    {"FV", 3, 1},  // 58
    {"IF", 3, 1},  // 59
    {"DAY", 1, 1},  // 60
    {"MONTH", 1, 1},  // 61
    {"YEAR", 1, 1},  // 62
    {"ROUND", 2, 1},  // 63
    {"TIME", 3, 1},  // 64
    {"HOUR", 1, 1},  // 65
    {"MINUTE", 1, 1},  // 66
    {"SECOND", 1, 1},  // 67
    {"ISNUMBER", 1, 1},  // 68
    {"ISSTRING", 1, 1},  // 69
    {"LENGTH", 1, 1},  // 70
    {"VALUE", 1, 1},  // 71
    {"STRING", 2, 1},  // 72
    {"MID", 3, 1},  // 73
    {"CHAR", 1, 1},  // 74
    {"CODE", 1, 1},  // 75
    {"FIND", 3, 1},  // 76
    {"DATEVALUE", 1, 1},  // 77
    {"TIMEVALUE", 1, 1},  // 78
    {"CELLPOINTER", 1, 0},  // 79
    {"SUM", -1, 1},  // 80
    {"AVG", -1, 1},  // 81
    {"COUNT", -1, 1},  // 82
    {"MIN", -1, 1},  // 83
    {"MAX", -1, 1},  // 84
    {"VLOOKUP", 3, 1},  // 85
    {"NPV", 2, 1},  // 86
    {"VAR", -1, 1},  // 87
    {"STD", -1, 1},  // 88
    {"IRR", 2, 1},  // 89
    {"HLOOKUP", 3, 1},  // 90
    {"DSUM", -1, 1},  // 91
    {"DAVG", -1, 1},  // 92
    {"DCOUNT", -1, 1},  // 93
    {"DMIN", -1, 1},  // 94
    {"DMAX", -1, 1},  // 95
    {"DVAR", -1, 1},  // 96
    {"DSTD", -1, 1},  // 97
    {"INDEX", -1, 1},  // 98
    {"COLUMN", 1, 1},  // 99
    {"ROWS", 1, 0},  // 100
    {"REPEAT", 2, 1},  // 101
    {"UPPER", 1, 1},  // 102
    {"LOWER", 1, 1},  // 103
    {"LEFT", 2, 1},  // 104
    {"RIGHT", 2, 1},  // 105
    {"REPLACE", 4, 1},  // 106
    {"PROPER", 1, 1},  // 107
    {"CELL", 2, 0},  // 108
    {"TRIM", 1, 1},  // 109
    {"CLEAN", 1, 0},  // 110
    {"S", 1, 0},  // 111
    {"N", 1, 0},  // 112
    {"EXACT", 2, 1},  // 113
    {"CALL", 1, 0},  // 114
    {"INDIRECT", 1, 1},  // 115
    {"RATE", 3, 1},  // 116
    {"TERM", 3, 1},  // 117
    {"CTERM", 3, 1},  // 118
    {"SLN", 3, 1},  // 119
    {"SYD", 4, 1},  // 120
    {"DDB", 4, 1},  // 121
    {"SPL", 0, -1},  // 122
    {"SHEETS", 1, 0},  // 123
    {"INFO", 1, 0},  // 124
    {"SUMPRODUCT", -1, 0},  // 125
    {"ISRANGE", 1, 0},  // 126
    {"DGET", -1, 1},  // 127
    {"DQUERY", -1, 0},  // 128
    {"COORD", 4, 0},  // 129
    {nullptr, 0, 0},  // 130
    {"TODAY", 0, 1},  // 131
    {"VDB", -1, 1},  // 132
    {"DVARS", -1, 1},  // 133
    {"DSTDS", -1, 1},  // 134
    {"VARS", -1, 1},  // 135
    {"STDS", -1, 1},  // 136
    {"DAYS360", 2, 1},  // 137
    {nullptr, 0, 0},  // 138
    {"ISAPP", -1, 0},  // 139
    {"ISAAF", -1, 0},  // 140
    {"WEEKDAY", 1, 1},  // 141
    {"DATEDIF", 3, 0},  // 142
    {"RANK", -1, 0},  // 143
    {"NUMBERSTRING", 2, 0},  // 144
    {"DATESTRING", 1, 0},  // 145
    {"DECIMAL", 1, 0},  // 146
    {"HEX", 1, 0},  // 147
    {"DB", 4, 0},  // 148
    {"PMTI", 4, 0},  // 149
    {"SPI", 4, 0},  // 150
    {"FULLP", 1, 0},  // 151
    {"HALFP", 1, 0},  // 152
    {"PUREAVG", -1, 0},  // 153
    {"PURECOUNT", -1, 0},  // 154
    {"PUREMAX", -1, 0},  // 155
    {"PUREMIN", -1, 0},  // 156
    {"PURESTD", -1, 0},  // 157
    {"PUREVAR", -1, 0},  // 158
    {"PURESTDS", -1, 0},  // 159
    {"PUREVARS", -1, 0},  // 160
    {"PMT2", 3, 0},  // 161
    {"PV2", 3, 0},  // 162
    {"FV2", 3, 0},  // 163
    {"TERM2", 3, 0},  // 164
    {nullptr, 0, 0},  // 165
    {nullptr, 0, 0},  // 166
    {nullptr, 0, 0},  // 167
    {nullptr, 0, 0},  // 168
    {nullptr, 0, 0},  // 169
    {nullptr, 0, 0},  // 170
    {nullptr, 0, 0},  // 171
    {nullptr, 0, 0},  // 172
    {nullptr, 0, 0},  // 173
    {nullptr, 0, 0},  // 174
    {nullptr, 0, 0},  // 175
    {nullptr, 0, 0},  // 176
    {nullptr, 0, 0},  // 177
    {nullptr, 0, 0},  // 178
    {nullptr, 0, 0},  // 179
    {nullptr, 0, 0},  // 180
    {nullptr, 0, 0},  // 181
    {nullptr, 0, 0},  // 182
    {nullptr, 0, 0},  // 183
    {nullptr, 0, 0},  // 184
    {nullptr, 0, 0},  // 185
    {nullptr, 0, 0},  // 186
    {nullptr, 0, 0},  // 187
    {nullptr, 0, 0},  // 188
    {nullptr, 0, 0},  // 189
    {nullptr, 0, 0},  // 190
    {nullptr, 0, 0},  // 191
    {nullptr, 0, 0},  // 192
    {nullptr, 0, 0},  // 193
    {nullptr, 0, 0},  // 194
    {nullptr, 0, 0},  // 195
    {nullptr, 0, 0},  // 196
    {nullptr, 0, 0},  // 197
    {nullptr, 0, 0},  // 198
    {nullptr, 0, 0},  // 199
    {nullptr, 0, 0},  // 200
    {nullptr, 0, 0},  // 201
    {nullptr, 0, 0},  // 202
    {nullptr, 0, 0},  // 203
    {nullptr, 0, 0},  // 204
    {nullptr, 0, 0},  // 205
    {nullptr, 0, 0},  // 206
    {nullptr, 0, 0},  // 207
    {nullptr, 0, 0},  // 208
    {nullptr, 0, 0},  // 209
    {nullptr, 0, 0},  // 210
    {nullptr, 0, 0},  // 211
    {nullptr, 0, 0},  // 212
    {nullptr, 0, 0},  // 213
    {"DAYS360", -1, 1},  // 214
    {nullptr, 0, 0},  // 215
};

// Two-dimensional files, opcodes 31 to 122: the three-dimensional entries, but that
// the database functions and INDEX take 3 arguments, 99 is COLS, 115 is "@@" and
// 122 is TODAY.
constexpr std::array<LotFuncDef, 92> MakeWK1Table() {
  // Initialised at once, since before C++20 a constexpr function may not hold an uninitialised
  // variable.
  std::array<LotFuncDef, 92> t{};
  // Rows 0 to 91 are opcodes 31 to 122. The copy has to come before the overrides below, or it
  // would undo them. The source table needs at least 92 rows, as an index past its end does not
  // compile here.
  for (size_t i = 0; i < t.size(); ++i) t[i] = FNDEFWK3[i];
  // These rows carry -1 in the source table, meaning that a count byte follows. With 3 the writer
  // emits no such byte and refuses a call with any other count, so DSUM with three arguments ends
  // in the bare opcode 91.
  for (int op = 91; op <= 98; ++op) t[size_t(op - 31)].args = 3;
  // Index 68. Mark 0 hides the row from the writer's search, and the COLUMN row it replaces is
  // gone too, so neither name gets a two-dimensional opcode.
  t[99 - 31] = {"COLS", 1, 0};
  // Index 84 held INDIRECT with mark 1, so a lookup of INDIRECT in this table finds nothing.
  t[115 - 31] = {"@@", 1, 0};
  // Index 91, the last row the array of 92 has. It replaces the row marked -1, which the
  // three-dimensional encoder uses for add-in calls. The WK1 encoder turns TODAY into INT(NOW())
  // before it looks up a name and so does not reach this row.
  t[122 - 31] = {"TODAY", 0, 1};
  return t;
}
// Computed by the compiler, so no start-up order matters. A namespace-scope constexpr has internal
// linkage, which lets several sources include this definition.
constexpr std::array<LotFuncDef, 92> FNDEFWK1 = MakeWK1Table();
