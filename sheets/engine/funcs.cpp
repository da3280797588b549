// The built-in function table, the process's function registry and the loading of
// the engine's vocabulary. Formulas store built-in numbers and registry handles; the
// printer turns a handle back into the function's name in the current language.
#include "funcs.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "biref.h"
#include "kvmsgcat.h"
#include "sheetstore.h"
#include "verify.h"
#include "xlt.h"

// The position in this table is the built-in's number, which formulas store, so a row that moves
// changes the meaning of formulas already compiled; ABS, for example, must stay 23. The second
// text is appended directly to the name for the function list, which is why it begins with its own
// parenthesis: "PV" gives "PV( pmt, rate, number )". A null text, as on row 0, keeps the function
// out of that list.
const FuncTableEntry func_table[SS_NAMED_BUILTINS] = {
    {"CVX_GRAPH", nullptr},  // 0
    {"PV", "( pmt, rate, number )"},  // 1
    {"FV", "( pmt, rate, term )"},  // 2
    {"NPV", "( discount rate, value )"},  // 3
    {"PMT", "( principal, rate, term )"},  // 4
    {"PMTDUE", "( principal, rate, term )"},  // 5
    {"IRR", "( rate, range )"},  // 6
    {"TERM", "( pmt, rate, fv )"},  // 7
    {"RATE", "( fv, pv, term )"},  // 8
    {"CTERM", "( rate, fv, pv )"},  // 9
    {"SLN", "( cost, salvage, life )"},  // 10
    {"SYD", "( cost, salvage, life, period )"},  // 11
    {"MIRR", "( frate, rrate, values )"},  // 12
    {"PAYMT", "( rate, nper, pv, fv, type )"},  // 13
    {"IPAYMT", "( rate, per, nper, pv, fv, type )"},  // 14
    {"PPAYMT", "( rate, per, nper, pv, fv, type )"},  // 15
    {"PVAL", "( rate, nper, pmt, fv, type )"},  // 16
    {"FVAL", "( rate, nper, pmt, pv, type )"},  // 17
    {"NPER", "( rate, pmt, pv, fv, type )"},  // 18
    {"IRATE", "( nper, pmt, pv, fv, type, guess)"},  // 19
    {"DDB", "( cost, salvage, life, period, factor)"},  // 20
    {"VDB", "(cost, salvage, life, start, end, factor, no_switch)"},  // 21
    {"POWER", "( value, power )"},  // 22
    {"ABS", "( n )"},  // 23
    {"ACOS", "( n )"},  // 24
    {"ASIN", "( n )"},  // 25
    {"ATAN", "( n )"},  // 26
    {"ATAN2", "( x , y )"},  // 27
    {"COS", "( n )"},  // 28
    {"EXP", "( power )"},  // 29
    {"INT", "( n )"},  // 30
    {"LN", "( n )"},  // 31
    {"LOG", "( n )"},  // 32
    {"MDETERM", "( range )"},  // 33
    {"MINVERSE", "( range )"},  // 34
    {"MMULT", "( range, range )"},  // 35
    {"MOD", "( dividend, divisor )"},  // 36
    {"PI", "( )"},  // 37
    {"RAND", "( )"},  // 38
    {"ROUND", "( n, places )"},  // 39
    {"SIN", "( n )"},  // 40
    {"SQRT", "( n )"},  // 41
    {"TAN", "( n )"},  // 42
    {"ATANH", "( n )"},  // 43
    {"ASINH", "( n )"},  // 44
    {"ACOSH", "( n )"},  // 45
    {"COSH", "( n )"},  // 46
    {"SINH", "( n )"},  // 47
    {"TANH", "( n )"},  // 48
    {"SUM", "( list )"},  // 49
    {"COUNT", "( list )"},  // 50
    {"COUNTA", "( list )"},  // 51
    {"AVG", "( list )"},  // 52
    {"MIN", "( list )"},  // 53
    {"MAX", "( list )"},  // 54
    {"VAR", "( list )"},  // 55
    {"STD", "( list )"},  // 56
    {"VARS", "( list )"},  // 57
    {"STDS", "( list )"},  // 58
    {"MEDIAN", "( n1, n2, n3... )"},  // 59
    {"DATE", "( year, month, day )"},  // 60
    {"DAY", "( value or DATE/TODAY )"},  // 61
    {"MONTH", "( value or DATE/TODAY )"},  // 62
    {"YEAR", "( value or DATE/TODAY )"},  // 63
    {"YEARABS", "( value or DATE/TODAY )"},  // 64
    {"TODAY", "( )"},  // 65
    {"TIME", "( hour, min, second )"},  // 66
    {"HOUR", "( value )"},  // 67
    {"MINUTE", "( value )"},  // 68
    {"SECOND", "( value )"},  // 69
    {"NOW", "( )"},  // 70
    {"ADDDAYS", "( date number, days)"},  // 71
    {"ADDHOURS", "(date number, hours)"},  // 72
    {"ADDMINUTES", "(date_number, minutes)"},  // 73
    {"ADDMONTHS", "(date_number, months)"},  // 74
    {"ADDSECONDS", "(date_number, seconds)"},  // 75
    {"ADDYEARS", "(date_number, years)"},  // 76
    {"EXACT", "( text1, text2 )"},  // 77
    {"FIND", "( find_text, within_text, start_num )"},  // 78
    {"LENGTH", "( text )"},  // 79
    {"UPPER", "( text )"},  // 80
    {"LOWER", "( text )"},  // 81
    {"LEFT", "( text, n )"},  // 82
    {"MID", "( text, start_num, n )"},  // 83
    {"RIGHT", "( text, n )"},  // 84
    {"TRIM", "( text )"},  // 85
    {"CHAR", "( n )"},  // 86
    {"CODE", "( text )"},  // 87
    {"PROPER", "( text )"},  // 88
    {"REPLACE", "( old, start, n, new )"},  // 89
    {"REPEAT", "( text, n )"},  // 90
    {"SEARCH", "( find, within, start_num )"},  // 91
    {"SUBSTITUTE", "( text, old, new, n )"},  // 92
    {"STRING", "(value, format, precision)"},  // 93
    {"VALUE", "( text )"},  // 94
    {"DSUM", "( input, offset, criterion )"},  // 95
    {"DCOUNT", "( input, offset, criterion )"},  // 96
    {"DAVG", "( input, offset, criterion )"},  // 97
    {"DMIN", "( input, offset, criterion )"},  // 98
    {"DMAX", "( input, offset, criterion )"},  // 99
    {"DSTD", "( input, offset, criterion )"},  // 100
    {"DSTDS", "( input, offset, criterion )"},  // 101
    {"DVAR", "( input, offset, criterion )"},  // 102
    {"DVARS", "( input, offset, criterion )"},  // 103
    {"DGET", "( input, offset, criterion )"},  // 104
    {"XDSUM", "( input, offset, criterion )"},  // 105
    {"XDCOUNT", "( input, offset, criterion )"},  // 106
    {"XDAVG", "( input, offset, criterion )"},  // 107
    {"XDMIN", "( input, offset, criterion )"},  // 108
    {"XDMAX", "( input, offset, criterion )"},  // 109
    {"XDSTD", "( input, offset, criterion )"},  // 110
    {"XDSTDS", "( input, offset, criterion )"},  // 111
    {"XDVAR", "( input, offset, criterion )"},  // 112
    {"XDVARS", "( input, offset, criterion )"},  // 113
    {"XDGET", "( input, offset, criterion )"},  // 114
    {"ISBLANK", "( cell reference )"},  // 115
    {"ISNUMBER", "( cell reference )"},  // 116
    {"ISSTRING", "( cell reference )"},  // 117
    {"IF", "( exp, true, false or null )"},  // 118
    {"TRUE", "( )"},  // 119
    {"FALSE", "( )"},  // 120
    {"ISERROR", "( cell reference )"},  // 121
    {"ISNA", "( cell reference )"},  // 122
    {"AND", "( value, value )"},  // 123
    {"VLOOKUP", "( lookup_value, table, offset, range_lookup )"},  // 124
    {"HLOOKUP", "( lookup_value, table, offset, range_lookup )"},  // 125
    {"XVLOOKUP", "( lookup_value, table, offset, range_lookup )"},  // 126
    {"XHLOOKUP", "( lookup_value, table, offset, range_lookup )"},  // 127
    {"LOOKUP", "( lookup_value, lookup_rngORvctr[, result_vctr] )"},  // 128
    {"MATCH", "( lookup_value, array, match_type )"},  // 129
    {"COLUMNS", "( array )"},  // 130
    {"ROWS", "( array )"},  // 131
    {"OFFSET", "( reference, rows, cols, height, width )"},  // 132
    {"PREDICT", "( predict, input, value )"},  // 133
    {"GOAL", "( target, value, input, [prec] )"},  // 134
    {"NA", "( )"},  // 135
    {"ERROR", "( )"},  // 136
    {"CHOOSE", "( position, list )"},  // 137
    {"INDEX", "( range, column, row )"},  // 138
    {"LINEARFIT", "( y_s, x_s, const, stats)"},  // 139
    {"LOGFIT", "( y_s, x_s, const, stats)"},  // 140
    {"TREND", "( y_s, x_s, x_new, const)"},  // 141
    {"GROWTH", "( y_s, x_s, x_new, const)"},  // 142
    {"PRODUCT", "( n1, n2, n3,... )"},  // 143
    {"SUMPRODUCT", "( range1, range2, [, range3, ...] )"},  // 144
    {"FACT", "( n )"},  // 145
    {"COLUMN", "(cell reference)"},  // 146
    {"ROW", "(cell reference)"},  // 147
    {"SHEET", "(cell reference)"},  // 148
    {"REFERENCE", "(range reference)"},  // 149
    {"INDIRECT", "(cell reference)"},  // 150
    {"TRANSPOSE", "(range reference or an array)"},  // 151
    {"SHAPER", "(array, col_wise)"},  // 152
    {"RTINSERT", "(insertion_string, gateway, servicename, recordname, fieldname1[, fieldnameN ...])"},  // 153
    {"RTS", "(mode, gateway, servicename, recordname, fieldname1[, fieldnameN ...])"},  // 154
    {"ATTRS", "(name, value, [, name2, value2...])"},  // 155
    {"CURRENT", "( )"},  // 156
    {"MVGET", "(\"MESSAGE_TYPE\",\"INSTRUMENT:FEED_NUMBER\")"},  // 157
    {"MVGETONCE", "(\"MESSAGE_TYPE\",\"INSTRUMENT:FEED_NUMBER\")"},  // 158
    {"MVPUT", "(\"MESSAGE_TYPE\",\"INSTRUMENT_STRING\", value1, value2, [,value3...])"},  // 159
    {"PREVIOUS", "( )"},  // 160
    {"ONTIME", "(start_time, interval)"},  // 161
};
// Rows run parallel to func_table for numbers 0 to 161, and to hidden_func_names from 164 on, so
// the tables must grow together. The name is null here and is filled in by getBlocks when it
// registers functions; rows 162 and 163 belong to neither name table and get none from it. The
// first number of a row agrees with the order of the names in ssInitCatgStrs: 1 for PV is
// Financial, 10 for SUM is Statistical. Rows with 12 have no category name there.
BuiltinEntry Zbuiltins[SS_BUILTINS] = {
    {nullptr, nullptr, 12, 0, 5, 0},  // 0 CVX_GRAPH
    {nullptr, nullptr, 1, 0, 1, 0},  // 1 PV
    {nullptr, nullptr, 1, 0, 1, 0},  // 2 FV
    {nullptr, nullptr, 1, 0, 1, 0},  // 3 NPV
    {nullptr, nullptr, 1, 0, 1, 0},  // 4 PMT
    {nullptr, nullptr, 1, 0, 1, 0},  // 5 PMTDUE
    {nullptr, nullptr, 1, 0, 1, 0},  // 6 IRR
    {nullptr, nullptr, 1, 0, 1, 0},  // 7 TERM
    {nullptr, nullptr, 1, 0, 1, 0},  // 8 RATE
    {nullptr, nullptr, 1, 0, 1, 0},  // 9 CTERM
    {nullptr, nullptr, 1, 0, 1, 0},  // 10 SLN
    {nullptr, nullptr, 1, 0, 1, 0},  // 11 SYD
    {nullptr, nullptr, 1, 0, 1, 0},  // 12 MIRR
    {nullptr, nullptr, 1, 0, 17, 0},  // 13 PAYMT
    {nullptr, nullptr, 1, 0, 17, 0},  // 14 IPAYMT
    {nullptr, nullptr, 1, 0, 17, 0},  // 15 PPAYMT
    {nullptr, nullptr, 1, 0, 17, 0},  // 16 PVAL
    {nullptr, nullptr, 1, 0, 17, 0},  // 17 FVAL
    {nullptr, nullptr, 1, 0, 17, 0},  // 18 NPER
    {nullptr, nullptr, 1, 0, 17, 0},  // 19 IRATE
    {nullptr, nullptr, 1, 0, 17, 0},  // 20 DDB
    {nullptr, nullptr, 1, 0, 17, 0},  // 21 VDB
    {nullptr, nullptr, 2, 0, 1, 0},  // 22 POWER
    {nullptr, nullptr, 2, 0, 1, 0},  // 23 ABS
    {nullptr, nullptr, 2, 0, 1, 0},  // 24 ACOS
    {nullptr, nullptr, 2, 0, 1, 0},  // 25 ASIN
    {nullptr, nullptr, 2, 0, 1, 0},  // 26 ATAN
    {nullptr, nullptr, 2, 0, 1, 0},  // 27 ATAN2
    {nullptr, nullptr, 2, 0, 1, 0},  // 28 COS
    {nullptr, nullptr, 2, 0, 1, 0},  // 29 EXP
    {nullptr, nullptr, 2, 0, 1, 0},  // 30 INT
    {nullptr, nullptr, 2, 0, 1, 0},  // 31 LN
    {nullptr, nullptr, 2, 0, 1, 0},  // 32 LOG
    {nullptr, nullptr, 2, 0, 3, 0},  // 33 MDETERM
    {nullptr, nullptr, 2, 0, 3, 0},  // 34 MINVERSE
    {nullptr, nullptr, 2, 0, 3, 0},  // 35 MMULT
    {nullptr, nullptr, 2, 0, 1, 0},  // 36 MOD
    {nullptr, nullptr, 2, 0, 1, 0},  // 37 PI
    {nullptr, nullptr, 2, 0, 1, 0},  // 38 RAND
    {nullptr, nullptr, 2, 0, 1, 0},  // 39 ROUND
    {nullptr, nullptr, 2, 0, 1, 0},  // 40 SIN
    {nullptr, nullptr, 2, 0, 1, 0},  // 41 SQRT
    {nullptr, nullptr, 2, 0, 1, 0},  // 42 TAN
    {nullptr, nullptr, 2, 0, 1, 0},  // 43 ATANH
    {nullptr, nullptr, 2, 0, 1, 0},  // 44 ASINH
    {nullptr, nullptr, 2, 0, 1, 0},  // 45 ACOSH
    {nullptr, nullptr, 2, 0, 1, 0},  // 46 COSH
    {nullptr, nullptr, 2, 0, 1, 0},  // 47 SINH
    {nullptr, nullptr, 2, 0, 1, 0},  // 48 TANH
    {nullptr, nullptr, 10, 0, 1, 0},  // 49 SUM
    {nullptr, nullptr, 10, 0, 1, 0},  // 50 COUNT
    {nullptr, nullptr, 10, 0, 1, 0},  // 51 COUNTA
    {nullptr, nullptr, 10, 0, 1, 0},  // 52 AVG
    {nullptr, nullptr, 10, 0, 1, 0},  // 53 MIN
    {nullptr, nullptr, 10, 0, 1, 0},  // 54 MAX
    {nullptr, nullptr, 10, 0, 1, 0},  // 55 VAR
    {nullptr, nullptr, 10, 0, 1, 0},  // 56 STD
    {nullptr, nullptr, 10, 0, 1, 0},  // 57 VARS
    {nullptr, nullptr, 10, 0, 1, 0},  // 58 STDS
    {nullptr, nullptr, 10, 0, 1, 0},  // 59 MEDIAN
    {nullptr, nullptr, 7, 0, 1, 0},  // 60 DATE
    {nullptr, nullptr, 7, 0, 1, 0},  // 61 DAY
    {nullptr, nullptr, 7, 0, 1, 0},  // 62 MONTH
    {nullptr, nullptr, 7, 0, 1, 0},  // 63 YEAR
    {nullptr, nullptr, 7, 0, 1, 0},  // 64 YEARABS
    {nullptr, nullptr, 7, 0, 1, 0},  // 65 TODAY
    {nullptr, nullptr, 7, 0, 1, 0},  // 66 TIME
    {nullptr, nullptr, 7, 0, 1, 0},  // 67 HOUR
    {nullptr, nullptr, 7, 0, 1, 0},  // 68 MINUTE
    {nullptr, nullptr, 7, 0, 1, 0},  // 69 SECOND
    {nullptr, nullptr, 7, 0, 1, 0},  // 70 NOW
    {nullptr, nullptr, 7, 0, 1, 0},  // 71 ADDDAYS
    {nullptr, nullptr, 7, 0, 1, 0},  // 72 ADDHOURS
    {nullptr, nullptr, 7, 0, 1, 0},  // 73 ADDMINUTES
    {nullptr, nullptr, 7, 0, 1, 0},  // 74 ADDMONTHS
    {nullptr, nullptr, 7, 0, 1, 0},  // 75 ADDSECONDS
    {nullptr, nullptr, 7, 0, 1, 0},  // 76 ADDYEARS
    {nullptr, nullptr, 5, 0, 2, 0},  // 77 EXACT
    {nullptr, nullptr, 5, 0, 2, 0},  // 78 FIND
    {nullptr, nullptr, 5, 0, 2, 0},  // 79 LENGTH
    {nullptr, nullptr, 5, 0, 2, 0},  // 80 UPPER
    {nullptr, nullptr, 5, 0, 2, 0},  // 81 LOWER
    {nullptr, nullptr, 5, 0, 2, 0},  // 82 LEFT
    {nullptr, nullptr, 5, 0, 2, 0},  // 83 MID
    {nullptr, nullptr, 5, 0, 2, 0},  // 84 RIGHT
    {nullptr, nullptr, 5, 0, 2, 0},  // 85 TRIM
    {nullptr, nullptr, 5, 0, 2, 0},  // 86 CHAR
    {nullptr, nullptr, 5, 0, 2, 0},  // 87 CODE
    {nullptr, nullptr, 5, 0, 2, 0},  // 88 PROPER
    {nullptr, nullptr, 5, 0, 2, 0},  // 89 REPLACE
    {nullptr, nullptr, 5, 0, 2, 0},  // 90 REPEAT
    {nullptr, nullptr, 5, 0, 2, 0},  // 91 SEARCH
    {nullptr, nullptr, 5, 0, 2, 0},  // 92 SUBSTITUTE
    {nullptr, nullptr, 5, 0, 2, 0},  // 93 STRING
    {nullptr, nullptr, 5, 0, 2, 0},  // 94 VALUE
    {nullptr, nullptr, 6, 0, 0, 0},  // 95 DSUM
    {nullptr, nullptr, 6, 0, 0, 0},  // 96 DCOUNT
    {nullptr, nullptr, 6, 0, 0, 0},  // 97 DAVG
    {nullptr, nullptr, 6, 0, 0, 0},  // 98 DMIN
    {nullptr, nullptr, 6, 0, 0, 0},  // 99 DMAX
    {nullptr, nullptr, 6, 0, 0, 0},  // 100 DSTD
    {nullptr, nullptr, 6, 0, 0, 0},  // 101 DSTDS
    {nullptr, nullptr, 6, 0, 0, 0},  // 102 DVAR
    {nullptr, nullptr, 6, 0, 0, 0},  // 103 DVARS
    {nullptr, nullptr, 6, 0, 0, 0},  // 104 DGET
    {nullptr, nullptr, 6, 0, 0, 0},  // 105 XDSUM
    {nullptr, nullptr, 6, 0, 0, 0},  // 106 XDCOUNT
    {nullptr, nullptr, 6, 0, 0, 0},  // 107 XDAVG
    {nullptr, nullptr, 6, 0, 0, 0},  // 108 XDMIN
    {nullptr, nullptr, 6, 0, 0, 0},  // 109 XDMAX
    {nullptr, nullptr, 6, 0, 0, 0},  // 110 XDSTD
    {nullptr, nullptr, 6, 0, 0, 0},  // 111 XDSTDS
    {nullptr, nullptr, 6, 0, 0, 0},  // 112 XDVAR
    {nullptr, nullptr, 6, 0, 0, 0},  // 113 XDVARS
    {nullptr, nullptr, 6, 0, 0, 0},  // 114 XDGET
    {nullptr, nullptr, 3, 0, 1, 0},  // 115 ISBLANK
    {nullptr, nullptr, 3, 0, 1, 0},  // 116 ISNUMBER
    {nullptr, nullptr, 3, 0, 1, 0},  // 117 ISSTRING
    {nullptr, nullptr, 3, 0, 1, 0},  // 118 IF
    {nullptr, nullptr, 3, 0, 1, 0},  // 119 TRUE
    {nullptr, nullptr, 3, 0, 1, 0},  // 120 FALSE
    {nullptr, nullptr, 3, 0, 1, 0},  // 121 ISERROR
    {nullptr, nullptr, 3, 0, 1, 0},  // 122 ISNA
    {nullptr, nullptr, 3, 0, 1, 0},  // 123 AND
    {nullptr, nullptr, 4, 0, 1, 0},  // 124 VLOOKUP
    {nullptr, nullptr, 4, 0, 1, 0},  // 125 HLOOKUP
    {nullptr, nullptr, 4, 0, 1, 0},  // 126 XVLOOKUP
    {nullptr, nullptr, 4, 0, 1, 0},  // 127 XHLOOKUP
    {nullptr, nullptr, 4, 0, 1, 0},  // 128 LOOKUP
    {nullptr, nullptr, 4, 0, 1, 0},  // 129 MATCH
    {nullptr, nullptr, 4, 0, 1, 0},  // 130 COLUMNS
    {nullptr, nullptr, 4, 0, 1, 0},  // 131 ROWS
    {nullptr, nullptr, 4, 0, 1, 0},  // 132 OFFSET
    {nullptr, nullptr, 10, 0, 1, 0},  // 133 PREDICT
    {nullptr, nullptr, 10, 0, 1, 0},  // 134 GOAL
    {nullptr, nullptr, 3, 0, 17, 0},  // 135 NA
    {nullptr, nullptr, 3, 0, 1, 0},  // 136 ERROR
    {nullptr, nullptr, 4, 0, 1, 0},  // 137 CHOOSE
    {nullptr, nullptr, 4, 0, 1, 0},  // 138 INDEX
    {nullptr, nullptr, 10, 0, 19, 0},  // 139 LINEARFIT
    {nullptr, nullptr, 10, 0, 19, 0},  // 140 LOGFIT
    {nullptr, nullptr, 10, 0, 19, 0},  // 141 TREND
    {nullptr, nullptr, 10, 0, 19, 0},  // 142 GROWTH
    {nullptr, nullptr, 2, 0, 17, 0},  // 143 PRODUCT
    {nullptr, nullptr, 10, 0, 17, 0},  // 144 SUMPRODUCT
    {nullptr, nullptr, 2, 0, 17, 0},  // 145 FACT
    {nullptr, nullptr, 4, 0, 17, 0},  // 146 COLUMN
    {nullptr, nullptr, 4, 0, 17, 0},  // 147 ROW
    {nullptr, nullptr, 4, 0, 17, 0},  // 148 SHEET
    {nullptr, nullptr, 4, 0, 17, 0},  // 149 REFERENCE
    {nullptr, nullptr, 4, 0, 17, 0},  // 150 INDIRECT
    {nullptr, nullptr, 4, 0, 19, 0},  // 151 TRANSPOSE
    {nullptr, nullptr, 12, 0, 19, 0},  // 152 SHAPER
    {nullptr, nullptr, 9, 0, 5, 0},  // 153 RTINSERT
    {nullptr, nullptr, 9, 0, 5, 0},  // 154 RTS
    {nullptr, nullptr, 9, 0, 5, 0},  // 155 ATTRS
    {nullptr, nullptr, 9, 0, 5, 0},  // 156 CURRENT
    {nullptr, nullptr, 9, 0, 5, 0},  // 157 MVGET
    {nullptr, nullptr, 9, 0, 5, 0},  // 158 MVGETONCE
    {nullptr, nullptr, 9, 0, 5, 0},  // 159 MVPUT
    {nullptr, nullptr, 9, 0, 5, 0},  // 160 PREVIOUS
    {nullptr, nullptr, 9, 0, 5, 0},  // 161 ONTIME
    {nullptr, nullptr, 12, 0, 6, 0},  // 162 
    {nullptr, nullptr, 12, 0, 4, 0},  // 163 
    {nullptr, nullptr, 12, 0, 1, 0},  // 164 XLDATE
    {nullptr, nullptr, 12, 0, 1, 0},  // 165 XLMOD
    {nullptr, nullptr, 12, 0, 1, 0},  // 166 XLINT
    {nullptr, nullptr, 12, 0, 2, 0},  // 167 XLFIND
    {nullptr, nullptr, 12, 0, 2, 0},  // 168 XLSEARCH
    {nullptr, nullptr, 12, 0, 1, 0},  // 169 XLISNA
    {nullptr, nullptr, 12, 0, 1, 0},  // 170 XLISERROR
    {nullptr, nullptr, 12, 0, 1, 0},  // 171 XLLT
    {nullptr, nullptr, 12, 0, 1, 0},  // 172 XLLE
    {nullptr, nullptr, 12, 0, 1, 0},  // 173 XLEQ
    {nullptr, nullptr, 12, 0, 1, 0},  // 174 XLGE
    {nullptr, nullptr, 12, 0, 1, 0},  // 175 XLGT
    {nullptr, nullptr, 12, 0, 1, 0},  // 176 XLNE
    {nullptr, nullptr, 12, 0, 2, 0},  // 177 XLTEXT
    {nullptr, nullptr, 12, 0, 1, 0},  // 178 XLTIME
    {nullptr, nullptr, 12, 0, 2, 0},  // 179 XLPROPER
    {nullptr, nullptr, 12, 0, 1, 0},  // 180 XLAND
    {nullptr, nullptr, 12, 0, 1, 0},  // 181 XLOR
    {nullptr, nullptr, 12, 0, 1, 0},  // 182 XLINDIRECT
    {nullptr, nullptr, 12, 0, 1, 0},  // 183 XLPV
    {nullptr, nullptr, 12, 0, 1, 0},  // 184 XLFV
    {nullptr, nullptr, 12, 0, 1, 0},  // 185 XLPMT
    {nullptr, nullptr, 12, 0, 1, 0},  // 186 XLNPER
    {nullptr, nullptr, 12, 0, 1, 0},  // 187 XLSIGN
    {nullptr, nullptr, 12, 0, 1, 0},  // 188 XLTRUNC
    {nullptr, nullptr, 12, 0, 1, 0},  // 189 XLCOUNT
    {nullptr, nullptr, 12, 0, 1, 0},  // 190 XLCOUNTA
    {nullptr, nullptr, 12, 0, 1, 0},  // 191 XLISBLANK
    {nullptr, nullptr, 12, 0, 1, 0},  // 192 XLERR
};
// Entry k names built-in BLT_FIRST_HIDDEN + k, so "XLDATE" is 164 and the last of the 29, "XLERR",
// is 192. Order and count must match the tail of Zbuiltins. These functions can be found by name
// in the registry, but getBlocks does not add them to the function list.
const char* const hidden_func_names[SS_BUILTINS - BLT_FIRST_HIDDEN] = {
    "XLDATE", "XLMOD", "XLINT", "XLFIND", "XLSEARCH", "XLISNA", "XLISERROR",
    "XLLT",   "XLLE",  "XLEQ",  "XLGE",   "XLGT",     "XLNE",   "XLTEXT", "XLTIME", "XLPROPER",
    "XLAND",  "XLOR",   "XLINDIRECT", "XLPV", "XLFV", "XLPMT", "XLNPER", "XLSIGN", "XLTRUNC",
    "XLCOUNT", "XLCOUNTA", "XLISBLANK", "XLERR"};

// Indexed by token kind. getBlocks clears the whole array before filling it, so a kind without a
// text of its own reads as null and must be tested before it is printed.
const char* ZtkStrings[ZTK_STRS];
// Slots 1 to 13 hold the number style abbreviations, 14 is an empty text and 15 to 19 are the text
// alignment and protection marks. getBlocks never writes slot 0.
const char* ZstlStrings[20];
// Indexed by category number. ssInitCatgStrs fills slots 0 to 11, with 0 and 11 empty; slot 12
// stays null, and ssAddBuiltinFunc returns before it would index with 12.
const char* SSCatgStrs[13];
const char* ZsplFuncs[6];
// These point into nchunk, unlike ZsplFuncs, which keeps the translated pointers themselves. They
// are valid only until enterStr writes over that buffer again.
const char* ZrsvdNames[7];
// These starting values let the sets be used before a vocabulary is loaded; getBlocks then
// replaces them with their translations. NmBadChars311 differs from NmBadChars only in leaving out
// the colon.
const char *PrsDelim = " ;+*^/-),>#<=&}", *NotFuncStr = " \":;*^+-/,)>#<=$'!.&",
           *NmBadChars = "\"*^+-/,)>#<=(.$~!:;?&", *NmBadChars311 = "\"*^+-/,)>#<=(.$~!;?&",
           *VwBadChars = "@~|*\"{}?", *ScienceChar = "eE-+";
// Each of these is a single byte, so loadChar keeps only the first byte of a translation.
char DollarChar = '$', GraphChar = '*', TooBigChar = '*', NoRangeChar = '?';
const char *TrueStr = "TRUE", *FalseStr = "FALSE", *NoStr = "N", *YesStr = "Y", *foreignComment = "!";
// These have no starting value: they are null until getBlocks has run once.
const char *ObsolStr, *ErrorStr, *NaStr, *PendStr, *CircStr, *DivZeroStr, *NumErrStr, *RefErrStr,
    *TypeErrStr, *UdefNameStr, *XArgsStr, *FailStr, *DbErr1Str, *DbErr2Str, *DbErr3Str;
const char *IdxGopen, *IdxGclosed, *IdxMrange, *IdxMcolumn, *IdxMrow, *IdxCcirc, *IdxCerror,
    *IdxCNA, *IdxCobs, *IdxCpend;
const char *ROW_TAIL, *PointWrd, *EditWrd, *GoalDflPrec, *IdxCommaSep, *NameInQuestion, *AllStr,
    *CurrentStr, *EmptyStr;
// Set only when getBlocks registers functions; a reload of the vocabulary without registration
// leaves them as they were.
const char *BltGraphStr, *BltPredictStr;
int SSLoadedStrings;
// Storage for the texts enterStr copies, packed one after another with their terminators. SSchks
// is the offset of the next free byte.
char nchunk[2560];
int SSchks;

int Get_String(int number, char* out, size_t size) { return getStr(number, out, size); }

// Only the low 16 bits of the status count as a failure here; bits above them can be set without a
// fault being raised. The caller gets the whole status back.
int strget(SSX* ctx, char* out, size_t size, int number) {
  int status = Get_String(number, out, size);
  if (status & 0xFFFF) SSFault(ctx, __FILE__, __LINE__);
  return status;
}

// Folds one byte as Latin-1: lower-case letters lie 32 above their capitals. 247 is skipped
// because it is the division sign, and 223 and 255 stay as they are because their capitals are not
// in the set. Registry keys are built with this folding, so changing it changes which names count
// as equal.
int SStoupper(int c) {
  // A plain char may be signed, so an accented letter can arrive negative: -23 becomes 233, which
  // folds to 201. Without the mask it would miss the ranges below.
  c &= 0xFF;
  if ((c >= 'a' && c <= 'z') || (c >= 224 && c <= 246) || (c >= 248 && c <= 254)) return c - 32;
  return c;
}
// Defined through SStoupper so that the two cannot disagree: 223 and 255 are not lower case here,
// since folding leaves them unchanged.
int SSislower(int c) { return SStoupper(c) != (c & 0xFF); }

// ---- the function registry -----------------------------------------------------------

namespace {

// Both names are stored folded to upper case. number is a built-in number, or BLT_MACRO for a name
// first met in a formula.
struct RegEntry {
  std::string name, english;
  int number, cls;
};
// An entry's position in entries is its handle, so entries are only appended, never removed or
// reordered. Formulas that hold a handle depend on this.
struct Registry {
  std::deque<RegEntry> entries;   // addresses stay put as entries are added
  // The keys are views of the strings inside entries and own no text. They stay valid because a
  // deque does not move its elements when it grows at the end; in a vector, short strings would
  // move with their entries and leave the keys dangling.
  std::unordered_map<std::string_view, int> byName, byEnglish;
  std::vector<FuncListEntry> list;
  // Owns the texts that list points at. A deque is needed for the same reason as for entries: the
  // character pointers must survive later additions.
  std::deque<std::string> listTexts;
};
// Created on first use, so registering a function does not depend on the order in which static
// objects of different source files are initialised.
Registry& registry() {
  static Registry r;
  return r;
}

// Used for both names of an entry, so the keys are upper case. ssGetFuncInfo compares exactly and
// does no folding itself.
std::string upper(const char* s) {
  std::string u(s);
  for (char& c : u) c = char(SStoupper(c));
  return u;
}

// Splits an index into its low 16 bits and the 15 bits above them. Index 70000 gives 4464 and 1.
// Index 40000 gives -25536 and 0, because the low half no longer fits a signed word;
// getFuncInfoFromIndex undoes that. The 0x7FFF mask keeps the second word from going negative.
void toHandle(int index, int16_t handle[2]) {
  handle[0] = int16_t(index & 0xFFFF);
  handle[1] = int16_t((index >> 16) & 0x7FFF);
}

}  // namespace

// Enters a function under its local and English names and hands back its handle. Returns 1 both
// for a new entry and for a name already present, in which case number and cls are ignored and the
// handle is that of the earlier entry. It returns 0 only when the registry is full, and the handle
// is then untouched.
int insertFuncIntoTable(SSX*, const char* name, const char* english, int number, int cls,
                        int16_t handle[2], int) {
  Registry& r = registry();
  std::string un = upper(name), ue = upper(english);
  // A name entered again keeps its first entry (macros stay macros, built-ins built-ins).
  auto found = r.byName.find(un);
  if (found != r.byName.end()) {
    toHandle(found->second, handle);
    return 1;
  }
  // Keeps the index within an int and within the 31 bits a handle can carry.
  if (r.entries.size() >= 0x7FFFFFFF) return 0;
  int index = int(r.entries.size());
  r.entries.push_back(RegEntry{un, ue, number, cls});
  // The keys must view the stored strings and not the locals un and ue, which end with this call,
  // so the entry is pushed first and then read back.
  const RegEntry& e = r.entries.back();
  r.byName.emplace(e.name, index);
  // emplace does nothing when the English name is already taken. A second local name for the same
  // English one therefore gets its own handle and is found through byName, while a lookup by
  // English name still reaches the first entry.
  r.byEnglish.emplace(e.english, index);
  toHandle(index, handle);
  return 1;
}

namespace {
// Hands out pointers into the registry's own strings, without copying. They stay good because
// entries are neither moved nor removed; callers must not free them.
void fillInfo(const RegEntry& e, FuncInfo* out) {
  out->number = e.number;
  out->cls = e.cls;
  out->name = e.name.c_str();
  out->english = e.english.c_str();
}
}  // namespace

// Looks a name up in the English map when english is nonzero, otherwise in the map of local names.
// The name must already be in upper case, as func_id makes it. On a miss it returns 0 and leaves
// out and handle as they were.
int ssGetFuncInfo(SSX*, const char* name, int english, FuncInfo* out, int16_t handle[2]) {
  Registry& r = registry();
  auto& map = english ? r.byEnglish : r.byName;
  auto found = map.find(std::string_view(name));
  if (found == map.end()) return 0;
  fillInfo(r.entries[size_t(found->second)], out);
  toHandle(found->second, handle);
  return 1;
}

// The reverse of toHandle, used to get from a stored handle back to a name. A handle beyond the
// last entry, or one whose second word is negative, returns 0 and leaves out unchanged.
int getFuncInfoFromIndex(SSX*, const int16_t handle[2], FuncInfo* out) {
  Registry& r = registry();
  // The low word goes through uint16_t first, or its sign would spread into the upper bits: -25536
  // must read as 40000. The sum is made in 64 bits so that a negative second word gives a negative
  // index, which the next line turns away.
  int64_t index = int64_t(uint16_t(handle[0])) | (int64_t(handle[1]) << 16);
  if (index < 0 || size_t(index) >= r.entries.size()) return 0;
  fillInfo(r.entries[size_t(index)], out);
  return 1;
}

// Adds a line to the function list, which is kept apart from the registry and plays no part in
// resolving names. A function whose English name is already listed is ignored, with case counting
// in the comparison. name, english and text are copied, but category is kept as a pointer and must
// outlive the list.
void ssAddFuncToFtable(SSX*, const char* category, const char* name, const char* english,
                       const char* text, int, int) {
  Registry& r = registry();
  for (const FuncListEntry& e : r.list)
    if (std::strcmp(e.english, english) == 0) return;
  r.listTexts.emplace_back(name);
  const char* n = r.listTexts.back().c_str();
  r.listTexts.emplace_back(english);
  const char* en = r.listTexts.back().c_str();
  r.listTexts.emplace_back(text);
  r.list.push_back(FuncListEntry{category, n, en, r.listTexts.back().c_str()});
}

int ssFuncListCount() { return int(registry().list.size()); }
// Returns null outside 0 to ssFuncListCount() - 1. The result points into a vector, so a later
// ssAddFuncToFtable may invalidate it; the name, English and help texts it refers to stay in
// place.
const FuncListEntry* ssFuncListEntry(int i) {
  Registry& r = registry();
  return i >= 0 && size_t(i) < r.list.size() ? &r.list[size_t(i)] : nullptr;
}

// ---- vocabulary ------------------------------------------------------------------------

const char* enterStr(SSX*, const char* text) {
  // The count includes the terminator. With SSchks at 2550, a text of 20 characters needs 21 bytes
  // but only 10 are left, so the check below cuts it to 9 characters and a terminator.
  size_t n = std::strlen(text) + 1;
  // The buffer holds the seven reserved words many times over; a text that would not
  // fit (a translation gone wrong) is cut rather than written past the end.
  if (SSchks + n > sizeof nchunk) n = SSchks < int(sizeof nchunk) ? sizeof nchunk - size_t(SSchks) : 0;
  // With no byte left there is not even room for a terminator, so a constant empty text is
  // returned and the buffer is not touched.
  if (n == 0) return "";
  char* at = nchunk + SSchks;
  // Copies one byte less than the count and writes the terminator separately, because a text that
  // was cut has none at that place.
  std::memcpy(at, text, n - 1);
  at[n - 1] = '\0';
  SSchks += int(n);
  return at;
}

// Refills ZrsvdNames through enterStr, beginning at the current SSchks. In English the seven names
// take 32 bytes with their terminators, out of the 2,560 in nchunk.
void SSgetRsvdNames(SSX* ctx, int translate) {
  static const char* const english[7] = {"ERR", "TRUE", "FALSE", "PI", "ERROR", "NA", "RAND"};
  for (int i = 0; i < 7; ++i)
    ZrsvdNames[i] = enterStr(ctx, translate ? XLT2("SS function", english[i]) : english[i]);
}

// Runs its body once per process and asks for translations regardless of the translate argument
// getBlocks was given, so a later reload does not change the category names. The return value is
// slot 11, an empty text.
const char* ssInitCatgStrs(SSX*) {
  static int loaded;
  if (!loaded) {
    static const char* const names[11] = {"",       "Financial", "Math",     "Logical",
                                          "Lookup", "String",    "Database", "DateTime",
                                          "Special", "Real Time", "Statistical"};
    for (int i = 1; i <= 10; ++i) SSCatgStrs[i] = XLT2("SS Function Category", names[i]);
    SSCatgStrs[0] = "";
    SSCatgStrs[11] = "";
    loaded = 1;
  }
  return SSCatgStrs[11];
}

// Adds a built-in to the function list, unless it has no argument help or its category is 11 or
// 12. The category is used directly as an index into SSCatgStrs, so it must not lie outside that
// array.
void ssAddBuiltinFunc(SSX* ctx, const char* name, const char* english, const char* help, int category) {
  if (category == 11 || category == 12 || !help) return;
  // The category pointer is stored in the list as it is now, so the names must be loaded before
  // the first function is added.
  ssInitCatgStrs(ctx);
  // For ABS with "( n )" the listed text is "ABS( n )". It is a temporary, which is fine because
  // ssAddFuncToFtable copies it.
  std::string text = std::string(name) + help;
  ssAddFuncToFtable(ctx, SSCatgStrs[category], name, english, text.c_str(), 1, 1);
}

namespace {

// One row of the table in getBlocks: the address of a global text pointer and what to load into
// it. The rows let a single loop fill globals that are otherwise unrelated.
struct VocabText {
  const char** slot;
  const char* english;
  const char* context;   // null: plain XLT
};

// Takes the first byte of the translation, or of the English text when the translation is empty,
// so the slot never becomes a null character that would end a text early.
void loadChar(char* slot, const char* english, const char* context, int translate) {
  const char* t = translate ? XLT2(context, english) : english;
  *slot = t[0] ? t[0] : english[0];
}

}  // namespace

// Loads the operators, styles, state words and character sets into their globals, and with
// registerFunctions set also enters the built-ins. With translate zero the words are the English
// ones, though the plain XLT sets and the function names are still looked up. It may run again:
// the globals are overwritten, while names already in the registry or the list keep their first
// entry.
void getBlocks(SSX* ctx, int translate, int registerFunctions) {
  // Without translation this returns its own argument, and the globals keep that pointer. Only
  // texts that live as long as the program, such as literals, may be passed as english.
  auto tr = [&](const char* context, const char* english) {
    return translate ? XLT2(context, english) : english;
  };
  static const char* const styleAbbr[13][2] = {
      {"B", "Boolean"}, {"G", "General"},  {"F", "Fixed"},   {"S", "Science"},
      {"C", "Currency"}, {"CO", "Comma"},  {"P", "Percent"}, {"D", "Date"},
      {"GR", "Graph"},  {"T", "Time"},     {"DN", "Default Number Style"},
      {"X", "user-def style x"}, {"Y", "user-def style y"}};
  // Static, so the context texts are composed on the first call only and their characters stay in
  // place afterwards. The first one is "SS nb fmt abbr for Boolean".
  static std::string contexts[13];
  for (int i = 0; i < 13; ++i) {
    if (contexts[i].empty()) contexts[i] = std::string("SS nb fmt abbr for ") + styleAbbr[i][1];
    // Shifted by one: "B" goes to slot 1 and "Y" to slot 13.
    ZstlStrings[i + 1] = tr(contexts[i].c_str(), styleAbbr[i][0]);
  }
  ZstlStrings[14] = "";
  ZstlStrings[15] = tr("SS abbr for left-just text", "'");
  ZstlStrings[16] = tr("SS abbr for right-just text", "\"");
  ZstlStrings[17] = tr("SS abbr for centered text", "^");
  ZstlStrings[18] = tr("SS abbr for repeated text", "\\");
  ZstlStrings[19] = tr("SS abbr for protected cell", "P");

  // Pairs a token kind with its text. Different kinds may share a text, as 3 and 8 do with "-" and
  // 30 and 31 with "ERR", so the kind cannot be recovered from the text alone.
  static const struct { int kind; const char* text; } ops[] = {
      {2, "+"}, {3, "-"}, {4, "*"}, {5, "/"}, {6, "("}, {7, ")"}, {8, "-"}, {14, ","},
      {16, "="}, {17, ">"}, {18, ">="}, {19, "<"}, {20, "<="}, {21, "<>"}, {22, "#AND#"},
      {23, "#OR#"}, {24, "#NOT#"}, {25, "^"}, {29, "#XOR#"}, {30, "ERR"}, {31, "ERR"},
      {34, "&"}, {35, "REF"}};
  // Clearing comes first so that the kinds missing from ops are null and not left over from an
  // earlier load.
  for (const char*& s : ZtkStrings) s = nullptr;
  for (const auto& op : ops) ZtkStrings[op.kind] = tr("SS operator", op.text);
  // Kind 11 is a single blank and is set outside the table, which keeps it from being translated.
  ZtkStrings[11] = " ";

  loadChar(&DollarChar, "$", "SS currency char", translate);
  loadChar(&GraphChar, "*", "SS graph char", translate);
  loadChar(&TooBigChar, "*", "SS value-too-big char", translate);
  loadChar(&NoRangeChar, "?", "SS char for undefined range name", translate);
  TrueStr = tr("SS value true", "TRUE");
  FalseStr = tr("SS value false", "FALSE");
  NoStr = tr("SS value no", "N");
  YesStr = tr("SS value yes", "Y");
  foreignComment = tr("SS comment char - translate as '!'", "!");

  // The address of each global is taken here and written by the loop below, so adding a word needs
  // a row here and a definition of its pointer. ScienceChar is loaded here too and so obeys
  // translate, unlike the character sets further down.
  const VocabText texts[] = {
      {&ObsolStr, "OBSOLETE", "SS cell state"}, {&ErrorStr, "ERROR", "SS cell state"},
      {&NaStr, "NA", "SS cell state"}, {&PendStr, "PENDING", "SS cell state"},
      {&CircStr, "CIRCULAR", "SS cell state"}, {&DivZeroStr, "ERR#DIV/0", "SS cell state"},
      {&NumErrStr, "ERR#NUM", "SS cell state"}, {&RefErrStr, "ERR#REF", "SS cell state"},
      {&TypeErrStr, "ERR#TYPE", "SS cell state"}, {&UdefNameStr, "ERR#NAME", "SS cell state"},
      {&XArgsStr, "ERR#ARGS", "SS cell state"}, {&FailStr, "ERR#FAIL", "SS cell state"},
      {&DbErr1Str, "ERR#DB1", "SS cell state"}, {&DbErr2Str, "ERR#DB2", "SS cell state"},
      {&DbErr3Str, "ERR#DB3", "SS cell state"},
      {&IdxGopen, "Open", "SS graph state"}, {&IdxGclosed, "Closed", "SS graph state"},
      {&IdxMrange, "Range", "SS graph state"}, {&IdxMcolumn, "Column", "SS graph state"},
      {&IdxMrow, "Row", "SS graph state"}, {&IdxCcirc, "Circular", "SS graph state"},
      {&IdxCerror, "Error", "SS graph state"}, {&IdxCNA, "NA", "SS graph state"},
      {&IdxCobs, "Obsolete", "SS graph state"}, {&IdxCpend, "Pending", "SS graph state"},
      {&ROW_TAIL, ": ", "SS chars after row descriptor"}, {&PointWrd, "Point", "SS mode"},
      {&EditWrd, "Edit ", "SS mode"}, {&GoalDflPrec, ".01", "SS default precision"},
      {&IdxCommaSep, ", ", "SS general index separator char"},
      {&SpanStr, "-", "SS continuance index separator char"},
      {&NameInQuestion, "??", "SS string for unknown name"},
      {&AllStr, "All", "SS View name - must match S0ALL in strfl0.sor"},
      {&CurrentStr, "Current", "SS View name - must match S0CURRENT in strfl0.sor"},
      {&EmptyStr, "'empty'", "SS word for empty cell"},
      {&ScienceChar, "eE-+", "SS chars for scientific notation"},
  };
  for (const VocabText& v : texts) *v.slot = tr(v.context, v.english);

  // The same words as the reserved names without "ERR", which is the first of those. The index
  // into ZsplFuncs is therefore one less than into ZrsvdNames: "PI" is 2 here and 3 there.
  static const char* const spl[6] = {"TRUE", "FALSE", "PI", "ERROR", "NA", "RAND"};
  for (int i = 0; i < 6; ++i) ZsplFuncs[i] = tr("SS function", spl[i]);
  SSgetRsvdNames(ctx, translate);

  // The character sets always pass through the plain translation.
  PrsDelim = XLT(" ;+*^/-),>#<=&}");
  NotFuncStr = XLT(" \":;*^+-/,)>#<=$'!.&");
  NmBadChars = XLT("\"*^+-/,)>#<=(.$~!:;?&");
  NmBadChars311 = XLT("\"*^+-/,)>#<=(.$~!;?&");
  VwBadChars = XLT("@~|*\"{}?");
  // The context receives a pointer to the set and not a copy, so this has to come after NmBadChars
  // has been replaced.
  if (ctx) ctx->badNameChars = NmBadChars;

  if (registerFunctions) {
    // Handles count registry entries and are not built-in numbers. When these 162 names are
    // distinct and go into an empty registry, their handles equal their numbers, but XLDATE,
    // number 164, then gets index 162 because 162 and 163 are skipped.
    for (int i = 0; i < SS_NAMED_BUILTINS; ++i) {
      const char* name = XLT2("SS function", func_table[i].english);
      // A null help is passed on as null, which ssAddBuiltinFunc reads as "do not list".
      const char* help = func_table[i].help ? XLT2("SS function arguments", func_table[i].help) : nullptr;
      Zbuiltins[i].name = name;
      if (i == BLT_CVX_GRAPH) BltGraphStr = name;
      if (i == BLT_PREDICT) BltPredictStr = name;
      // The handle is not needed here; func_id fetches it again when a formula uses the name.
      int16_t scratch[2];
      insertFuncIntoTable(ctx, name, func_table[i].english, i, BltClass(i), scratch, 1);
      ssAddBuiltinFunc(ctx, name, func_table[i].english, help, BltCategory(i));
    }
    // The hidden ones keep their names in every language: files carry them.
    for (int i = BLT_FIRST_HIDDEN; i < SS_BUILTINS; ++i) {
      const char* name = hidden_func_names[i - BLT_FIRST_HIDDEN];
      Zbuiltins[i].name = name;
      int16_t scratch[2];
      insertFuncIntoTable(ctx, name, name, i, BltClass(i), scratch, 1);
    }
  }
  // The next enterStr starts again at the front of nchunk, so reloading does not use up the
  // buffer. The names just loaded stay readable through ZrsvdNames until that next call overwrites
  // them.
  SSchks = 0;
}

// Does its work once per process, whichever context comes first. The built-ins are entered before
// the add-ins, and since the first entry of a name wins, an add-in cannot take over a built-in's
// name.
void ssLoadVocabulary(SSX* ctx) {
  if (SSLoadedStrings) return;
  getBlocks(ctx, 1, 1);
  ssInstallAddinFuncs(ctx);   // the add-ins join the registry the first context set up
  SSLoadedStrings = 1;
}

// Turns the name between start and end, which needs no terminator, into a built-in number,
// BLT_MACRO or -1, and sets handle to its registry entry. "@sum" becomes "SUM" and gives 49. A
// name not found is entered as a macro, so the formula still has a handle from which it can be
// printed. Callers should test the result before using handle, because -1 can come back with
// handle untouched, zero or filled.
int func_id(SSX* ctx, const char* start, const char* end, int16_t handle[2]) {
  // Drops one leading "@" at most. The test of start against end comes first so that an empty
  // range is not read.
  if (start < end && *start == '@') ++start;
  char name[1024];
  // A longer name fits no registry entry and is turned away.
  if (end - start >= int(sizeof name)) return -1;
  int n = 0;
  // The registry's keys are upper case and the lookup is exact, so without this folding "Sum"
  // would be entered as a new macro.
  for (const char* p = start; p < end; ++p) name[n++] = char(SStoupper(*p));
  name[n] = '\0';
  handle[0] = handle[1] = 0;
  FuncInfo info;
  // With fileFlag set the name is taken as English, otherwise as a name in the current language.
  if (!ssGetFuncInfo(ctx, name, ctx->fileFlag, &info, handle)) {
    // The same text serves as local and English name, since a macro has no translation.
    if (!insertFuncIntoTable(ctx, name, name, BLT_MACRO, BCLASS_MACRO, handle, 0)) return -1;
    return BLT_MACRO;
  }
  if (info.cls == BCLASS_MACRO) return BLT_MACRO;
  // The number is an index into Zbuiltins, so one outside the table is reported and refused here
  // and not passed on.
  if (info.number < 0 || info.number >= SS_BUILTINS) {
    SSFault(ctx, __FILE__, __LINE__);
    return -1;
  }
  // The graph function is accepted only while the sheet being parsed is SS_CHART_SHEET. Elsewhere
  // it is refused although it is in the registry, and handle has already been set by then.
  if (info.number == BLT_CVX_GRAPH && ctx->parseSheet != SS_CHART_SHEET) return -1;
  return info.number;
}
