// Coordinate and range texts of the spreadsheet window: column letters (A..ZZ), row
// numbers from 1, sheet letters with ":" and the two corners of a range joined by
// "..". The short forms leave out the sheet of the current window.
#pragma once

#include "ssx.h"

// Each writes its text into out (room for 40 bytes is enough) and returns its length.
int getcolstr(SSX* ctx, char* out, int col);
int getfullcolstr(SSX* ctx, char* out, int col);
int getrowstr(SSX* ctx, char* out, int row, int form);
int getfullrowstr(SSX* ctx, char* out, int row, int form);
int getplatestr(SSX* ctx, char* out, int sheet, int letters);
int getstrcord(SSX* ctx, char* out, const Coord* cell);
int getfullstrcord(SSX* ctx, char* out, const Coord* cell);
int getrngstr(SSX* ctx, char* out, const Rng* range);
int getfullrngstr(SSX* ctx, char* out, const Rng* range);
