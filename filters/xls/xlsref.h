// Cell, range, column, row and sheet-view references as the spreadsheet dump writes
// them ("A:B2", "$A$1..$C$9", "A-C", "3-7", "B:"), read into one range record that
// the dump readers and the formula writers share.
#pragma once

#include <cstdint>

// One corner of a reference: 0-based column, row and sheet (-1 when the text named
// no sheet), and 1 for each coordinate written with "$".
struct RangeCorner {
  int16_t col = 0, row = 0, sheet = 0;
  int16_t colAbs = 0, rowAbs = 0, sheetAbs = 0;
};
struct RangeRecord {
  RangeCorner first, last;
};

// A cell: an optional sheet prefix (optional "$", sheet letters, ":" or "!"), an
// optional "$", column letters, an optional "$" and a row of at least 1; the whole
// text. Both corners get the cell. 1 on success, else 0.
int filtPrsCell(const char* text, RangeRecord* out);
// Two cells joined by ".." (the dots within the first eleven characters); the first
// corner gets the smaller and the last the larger column, row and sheet. 1 or 0.
int filtPrsRange(const char* text, RangeRecord* out);
// Column letters "A" to "ZZ" (any case), optionally after sheet letters and ":",
// optionally followed by "-" or "." and a second group; rows become -1. 1 or 0.
int filtPrsCols(const char* text, RangeRecord* out);
// A row or a row range (1 to 32,767, optionally after sheet letters and ":"), the
// smaller first, 0-based; columns become -1 and 701. 1 or 0.
int filtPrsRows(const char* text, RangeRecord* out);
// One or two upper-case sheet letters followed by ":" into the sheet of both
// corners. 1 or 0.
int filtPrsSheetView(const char* text, RangeRecord* out);
