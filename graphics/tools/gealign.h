// Alignment, spreading and exact transforms of the marked things: each operation
// loads the drag transform with a move and a scale in device units and applies it to
// one thing at a time, as a drag would.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// Operation codes: align edges and middles 0 to 5, the primary thing's width and
// height 6 and 7, square 8 and 9, flips 10 and 11, shrink and grow 12 and 13, spread
// 14 to 17, side by side and stacked 18 and 19, the caller's move, scale and
// rotation 20 to 22.
enum GeAlignOp : int {
  kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignTop = 3, kAlignMiddle = 4, kAlignBottom = 5,
  kSameWidth = 6, kSameHeight = 7, kWidthToHeight = 8, kHeightToWidth = 9, kFlipX = 10, kFlipY = 11,
  kShrink = 12, kGrow = 13, kSpreadX = 14, kSpreadY = 15, kGapsX = 16, kGapsY = 17, kSideBySide = 18,
  kStacked = 19, kMoveBy = 20, kScaleBy = 21, kRotateBy = 22,
};

void new_align(GE* ge, int code, int withUndo, int redraw);
void true_align(GE* ge, int code);
void spread(GE* ge, int code);
void adjacent(GE* ge, int code);
void alignPart(GE* ge, thing* t, int setFlags);
// The marked movable things in paint order (a placeholder by its content), owned by
// the caller (gfree); sortedList orders them by centre along an axis.
thing** listMarked(GE* ge, int* count);
thing** sortedList(GE* ge, int horizontal, int* count);
int32_t oCenter(GE* ge, int horizontal, const thing* t);
int32_t oSize(GE* ge, int horizontal, const thing* t);
// A thing's box in device units, corners ordered: x0, y0, x1, y1.
void oExtent(GE* ge, thing* t, int32_t* rect);
int needs_scale_check(GE* ge, int code);
int scaleCheck(GE* ge, const int32_t* rect);
