// Coordinate and range texts of the spreadsheet window: column letters (A..ZZ), row
// numbers from 1, sheet letters with ":" and the two corners of a range joined by
// "..". The short forms leave out the sheet of the current window.
#pragma once

#include "ssx.h"

struct RRng;

extern "C" {

// Each writes its text into out (room for 40 bytes is enough; a sheet's own name is
// at most 1,025 characters) and returns its length.
int getcolstr(SSX* ctx, char* out, int col);
int getfullcolstr(SSX* ctx, char* out, int col);
int getrowstr(SSX* ctx, char* out, int row, int form);
int getfullrowstr(SSX* ctx, char* out, int row, int form);
int getplatestr(SSX* ctx, char* out, int sheet, int letters);
int getstrcord(SSX* ctx, char* out, const Coord* cell);
int getfullstrcord(SSX* ctx, char* out, const Coord* cell);
int getrngstr(SSX* ctx, char* out, const Rng* range);
int getfullrngstr(SSX* ctx, char* out, const Rng* range);
// A relative range seen from a cell, in the full form, with "$" before each absolute
// sheet, column and row; one end when both are the same cell with the same marks.
int getRfullrngstr(SSX* ctx, char* out, const RRng* range, const Coord* cell);
// A stored range reference resolved against a cell: the range it covers, in order.
void ssSplRngFromRef(SSX* ctx, Rng* out, const RRng* ref, const Coord* cell);
// A view's text: its sheet's prefix (the sheet's own name unless letters are asked
// for) and the view's name. Without a name the prefix loses its colon, unless
// showEmpty is set. out holds 1,097 bytes; the text is cut at 1,096.
int xgetviewstr(SSX* ctx, char* out, const ViewObj* view, int showEmpty, int lettersOnly);
// A sheet's own name into out: 1, or 0 when it has none.
int getPlateName(SSX* ctx, char* out, int sheet);
// Centres the text in a field of width blanks (the left pad rounded down); a text as
// wide as the field or wider stays as it is. The buffer holds width + 1 bytes.
void center(SSX* ctx, char* text, int width);
}
