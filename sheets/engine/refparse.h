// Reading location texts that are not formulas: cells, ranges, whole columns and
// rows, relative cells and ranges, sheet prefixes and location prompts; and the
// conversion between absolute ranges and ranges with per-part absolute flags.
#pragma once

#include <cstdint>

#include "ssx.h"

// A range with per-part absolute flags. Corner A is the first corner written.
struct RRng {
  int32_t rowA, rowB;
  int16_t colB, colA, sheetA;
  int16_t colAAbs, rowAAbs, sheetAAbs;
  int16_t sheetB;
  int16_t colBAbs, rowBAbs, sheetBAbs;
};

int IsPlatePrefix(SSX* ctx, const char* text, int* length, int* sheet);
int IsNamedPlate(SSX* ctx, const char* name, int* sheet);
int PrsViewPlate(SSX* ctx, const char* text, const char** viewName, int* sheet);
// The column that one or two letters at text give (locale classification), with the
// number of letters read; 0 letters when the text does not begin with a letter.
int ssColLetters(const char* text, int* col);

int ssPrsCell(SSX* ctx, const char* text, Rng* out, int defSheet);
int ssPrsRng(SSX* ctx, const char* text, Rng* out, int defSheet);
int ssPrsCols(SSX* ctx, const char* text, Rng* out, int defSheet);
int ssPrsRows(SSX* ctx, const char* text, Rng* out, int defSheet);
int ssPrsArea(SSX* ctx, const char* text, Rng* out, int defSheet);
int ssPrsRCell(SSX* ctx, const char* text, RRng* out, int defSheet);
int ssPrsRRng(SSX* ctx, const char* text, RRng* out, int defSheet);
int ssPrsRArea(SSX* ctx, const char* text, RRng* out, int defSheet);
// The same on the sheet of the window's current cell.
int PrsCell(SSX* ctx, const char* text, Rng* out);
int PrsRange(SSX* ctx, const char* text, Rng* out);
int PrsCols(SSX* ctx, const char* text, Rng* out);
int PrsRows(SSX* ctx, const char* text, Rng* out);
int PrsArea(SSX* ctx, const char* text, Rng* out);
int PrsRCell(SSX* ctx, const char* text, RRng* out);
int PrsRRange(SSX* ctx, const char* text, RRng* out);
int PrsRArea(SSX* ctx, const char* text, RRng* out);

// Location prompt statuses.
enum {
  PROMPT_OK = 0, PROMPT_NOTHING = 1, PROMPT_TOO_LONG = 2, PROMPT_EMPTY = 3, PROMPT_INVALID = 4,
};
constexpr int PROMPT_ITEM_MAX = 512;
int ReadPrompt(SSX* ctx, int kind, const char* text, Rng* out, const char** rest);
int Read1(SSX* ctx, int kind, const char* text, Rng* out);
int VfyPrompt(SSX* ctx, int kind, const char* text, int expected);
int IsDefPlateStr(SSX* ctx, const char* text);

struct NameObj;
int getRngFromNameP(SSX* ctx, const NameObj* name, Rng* out, const Coord* base);
int rngIsRelative(SSX* ctx, const RRng* r);
void RngToRRng(SSX* ctx, const Rng* in, RRng* out);
void RRngToRng(SSX* ctx, const RRng* in, Rng* out, const Coord* base);
