// Borders and shades of cells: which of two lines meeting on a shared edge is drawn,
// the lines and shade a range has in common, and the pieces into which a range is cut
// so that its outline and its inside can take different lines.
#pragma once

#include <cstdint>

#include "ssx.h"

// Packed border values while drawing: the colour in the high byte, the line type
// (0 none, 1 thin, 2 medium, 3 thick, 4 dashed, 5 double) in the low byte.
inline uint16_t ssPackBorder(const BorderSide& s) { return uint16_t(s.color << 8 | s.type); }
inline int getBstyle(uint16_t packed) { return packed & 0xFF; }
inline int getBColor(uint16_t packed) { return packed >> 8; }
// The precedence of a line type: thin 1, dashed 2, medium 3, thick 4, double 5.
int getBprec(int type);
// The brightness of a colour index: the largest RGB component of its CMYK value, 0
// for an index without a table entry.
int SSBrightnessFromColor(SSX* ctx, int color);
// The one of two packed lines meeting on an edge that is drawn: of equal types the
// brighter colour, else the higher precedence; b on ties.
uint16_t GetOneFromTwo(SSX* ctx, uint16_t a, uint16_t b);
BorderSide GetOneFromTwoBorders(SSX* ctx, const BorderSide& p, const BorderSide& q);
int IsDblBorder(SSX* ctx, uint16_t packed);
int IsDashedBorder(SSX* ctx, uint16_t packed);

// Not-given values: pattern and line type 255, the rest zero.
void initShades(SSX* ctx, ShadeRecord* shade);
void initLineType(SSX* ctx, BorderSide* line);
void initBorders(SSX* ctx, BorderSide sides[4]);

// By cell id (0: no cell).
const ShadeRecord* getShades(SSX* ctx, uint32_t cellId);
int IsShaded(SSX* ctx, uint32_t cellId);
int HasBorders(SSX* ctx, uint32_t cellId);
void setBorders(SSX* ctx, uint32_t cellId, const BorderSide sides[4]);
void setShades(SSX* ctx, uint32_t cellId, const ShadeRecord* shade);
int HasBordersShadesOnScreen(SSX* ctx);
int HasBordersShadesInRng(SSX* ctx, const Rng* range);
// The borders and shade of an attribute index.
const BorderRecord* ssBordersOfDex(SSX* ctx, int index);

// For each side the type and colour every position of the ranges shares, 255 where
// they differ; the shade's pattern and colours likewise. A default colour (253 for a
// line or a shade's foreground, 254 for its background) is reported as the number
// of colour-table entries.
void GetRangeBorders(SSX* ctx, const Rng* ranges, int count, BorderSide* top, BorderSide* bottom, BorderSide* left,
                     BorderSide* right, ShadeRecord* shade);
void GetRangeShades(SSX* ctx, const Rng* ranges, int count, ShadeRecord* shade);

// A range cut for an outline: up to three row bands times three column bands, each
// with the given lines and, where it touches the range's edge, the outline.
struct BorderPieces {
  int count;
  Rng ranges[9];
  AttrSet sets[9];
};
BorderPieces ssKelBreakUpRangesForBorders(SSX* ctx, const Rng* range, const AttrSet* set, const BorderSide& outline,
                                          const BorderSide& top, const BorderSide& bottom, const BorderSide& left,
                                          const BorderSide& right, const ShadeRecord& shade);
// The same along one direction for a whole-row or whole-column range.
BorderPieces ssRangesForRowColBorders(SSX* ctx, const Rng* range, const AttrSet* set, const BorderSide& outline,
                                      const BorderSide& top, const BorderSide& bottom, const BorderSide& left,
                                      const BorderSide& right, const ShadeRecord& shade);
