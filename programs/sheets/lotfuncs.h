// The function table of the two-dimensional Lotus worksheets, opcodes 31 to 122:
// name, argument count (-1: a count byte follows in the byte code) and support mark
// (1 the spreadsheet has the function, 0 it does not). The DIF reader checks
// SuperCalc formulas against it.
#pragma once

struct LotFuncDef {
  const char* name;
  int args;
  int supported;
};

constexpr int LOT_FIRST_FUNCTION = 31;
constexpr LotFuncDef FNDEFWK1[] = {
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
    {"DSUM", 3, 1},  // 91
    {"DAVG", 3, 1},  // 92
    {"DCOUNT", 3, 1},  // 93
    {"DMIN", 3, 1},  // 94
    {"DMAX", 3, 1},  // 95
    {"DVAR", 3, 1},  // 96
    {"DSTD", 3, 1},  // 97
    {"INDEX", 3, 1},  // 98
    {"COLS", 1, 0},  // 99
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
    {"@@", 1, 0},  // 115
    {"RATE", 3, 1},  // 116
    {"TERM", 3, 1},  // 117
    {"CTERM", 3, 1},  // 118
    {"SLN", 3, 1},  // 119
    {"SYD", 4, 1},  // 120
    {"DDB", 4, 1},  // 121
    {"TODAY", 0, 1},  // 122
};
