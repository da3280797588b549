// The display's date and time texts of serial numbers in the document's date and
// time format numbers (the precision of the date and time styles), with the grid's
// fallback text when a serial has none. Cells, STRING and the exports share them.
#pragma once

#include <cstddef>

#include "ssx.h"

// Date format numbers: 0 and 1 "mmmm d, yyyy", 2 "mmm d, yyyy", 3 "d mmm yy",
// 4 "mm/dd/yy", 5 "dd.mm.yy", 6 "yyyy-mm-dd", 7 "yy-mm-dd", 8 "yyyy mm dd",
// 9 "yy mm dd", 10 "yyyymmdd", 11 "yymmdd", 12 "dd/mm/yy", 13 "dd.mm.yyyy",
// 14 "mmm dd, yyyy", 15 "mmmm yyyy"; any other number is 4.
// Time format numbers: 0 "h:mm:ss AM/PM", 1 "h:mm AM/PM", 2 "h:mm:ss", 3 "h:mm"; any
// other number is 0. The time separator and the AM and PM texts are the document's.
//
// Both write at most size - 1 characters and a terminating zero and return non-zero
// on success. When the serial has no text (a date outside days 1..109939, a negative
// time) or the text does not fit, they return 0 and write the fallback: "########"
// on the screen, else the value as a general number, each followed by one blank.
int getDateStr(SSX* ctx, double serial, int format, char* out, size_t size, int notForScreen);
int getTimeStr(SSX* ctx, double serial, int format, char* out, size_t size, int notForScreen);
