// Macro data as a spreadsheet document: a number, a text, a list of values or a list
// of rows written as a small dump (header, fixed settings, the named range
// ".data_range." over the data, one line per cell) that the spreadsheet opens like
// any other document. The data documents' query (QueryDocToSS) is the link code's.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// 0, or 10252 plus the system error number (no file is left behind).
int KelDataToSSFile(SSX* ctx, KelData datum, const char* path);
// The datum of a KEL data file, written as above.
int KelDataToSS(SSX* ctx, const char* dataPath, const char* path);
// The datum a macro called by name with one text argument returns, written as above;
// a failed call's result is passed on and nothing is written.
int KelCallToSS(SSX* ctx, const char* macro, const char* path, const char* argument);
// With the numeric profile setting 5151 on, "." and "," trade places in the text.
void ConvertEuropeanStrToUSStr(SSX* ctx, char* text);
