// Cell borders on paper: each edge two cells share drawn once, the stronger line of
// the two; line ends fitted to the lines they meet; double lines as two lines with
// the gap between them drawn over; edges that overflowing text crosses left out.
#include "prtborders.h"

#include <algorithm>
#include <vector>

#include "attrpool.h"
#include "borders.h"
#include "colortab.h"
#include "kvprint.h"
#include "objtable.h"
#include "prtdraw.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "ssutil.h"

namespace {

// Border type of a double line. vDouble and hDouble draw it as two lines, 10 either side of the
// edge, with a gap line between them.
constexpr int kDouble = 5;

PrintState& ps(SSX* ctx) { return *ctx->print; }

int typeOf(uint16_t border) { return border & 0xFF; }
bool isDouble(uint16_t border) { return typeOf(border) == kDouble; }
int thickness(SSX* ctx, uint16_t border) { return border ? getBorderThickness(ctx, typeOf(border)) : 0; }

// Packs a side so that 0 can stand for no border: types 0 and 255 both give 0. Colour 255 becomes
// 253, so type 2 with colour 255 gives 0xFD02.
uint16_t valueOf(const BorderSide& side) {
  if (side.type == 0 || side.type == 255) return 0;
  return uint16_t((side.color == 255 ? 253 : side.color) << 8 | side.type);
}

// The attribute index that gives a place of the page its borders, 0 for none.
int borderIndexAt(SSX* ctx, int col, int row, int sheet) {
  const uint32_t id = GetCell(ctx, col, row, sheet);
  const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
  const Coord at{row, int16_t(col), int16_t(sheet)};
  const int index = cell ? cell->attr : getEmptyCellDex(ctx, &at);
  // Above 0 only when the attribute also has a border record, so callers test one number for both
  // questions.
  return index > 0 && SS_GET_CELL_BRDR_DEX(ctx, index) != 0 ? index : 0;
}

struct Edges {
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
};

// Holds references to the caller's vectors, so it must not outlive them. row has to be set before
// vDouble runs, which takes the line's length from heights[row].
struct BorderPass {
  SSX* ctx;
  const BleedMap& bleed;
  const std::vector<int32_t>& widths;
  const std::vector<int32_t>& heights;
  int row = 0;  // the listed row being drawn

  void vertical(int32_t x, int32_t y0, int32_t y1, int32_t width, uint16_t border) {
    SSDrawVertBorder(ctx, x, y0, y1, width, border);
  }
  void horizontal(int32_t x0, int32_t x1, int32_t y, int32_t width, uint16_t border) {
    SSDrawHorzBorder(ctx, x0, x1, y, width, border);
  }

  // The corner arguments are the horizontal edges that join on the left and right, at the top and
  // bottom. A line stops short of a double edge on its own side and runs past one that joins on
  // the other side alone. With y = 1000, leftTop double and rightTop not, the left line starts at
  // 1007 and the right one at 987.
  void vDouble(uint16_t border, uint16_t above, uint16_t leftTop, uint16_t leftBottom, uint16_t rightTop,
               uint16_t rightBottom, uint16_t below, int32_t x, int32_t y) {
    const int32_t h = heights[size_t(row)];
    int32_t start = isDouble(leftTop) ? y + 7 : isDouble(rightTop) ? y - 13 : SSAdjStartPos(ctx, y, thickness(ctx, leftTop));
    int32_t end = y + h + (isDouble(leftBottom) ? -13 : isDouble(rightBottom) ? 13 : 0);
    vertical(x - 10, start, end, 10, border);
    SSDrawSplLine(ctx, x, y - 3, x, y + h + 3, false);
    start = isDouble(rightTop) ? y + 7 : isDouble(leftTop) ? y - 13 : SSAdjStartPos(ctx, y, thickness(ctx, rightTop));
    end = y + h + (isDouble(rightBottom) ? -13 : isDouble(leftBottom) ? 13 : 0);
    vertical(x + 10, start, end, 10, border);
    // Closes the outer corner where a double line joins from one side alone. If the double line
    // above goes on, the cap would cut across its gap, so it is left out.
    if (!isDouble(above) && isDouble(leftTop) != isDouble(rightTop)) horizontal(x - 13, x + 13, y - 10, 10, border);
    if (!isDouble(below) && isDouble(leftBottom) != isDouble(rightBottom))
      horizontal(x - 13, x + 13, y + h + 10, 10, border);
  }

  // The same fitting as vDouble turned on its side: the upper line looks at the double verticals
  // above the edge, the lower line at those below it.
  void hDouble(uint16_t border, uint16_t aboveLeft, uint16_t left, uint16_t belowLeft, uint16_t aboveRight,
               uint16_t right, uint16_t belowRight, int32_t x, int32_t y, int32_t w) {
    const int32_t from = SSAdjStartPos(ctx, x, thickness(ctx, belowLeft));
    int32_t start = isDouble(aboveLeft) ? x + 7 : isDouble(belowLeft) ? x - 13 : from;
    int32_t end = x + w + (isDouble(aboveRight) ? -13 : isDouble(belowRight) ? 13 : 0);
    horizontal(start, end, y - 10, 10, border);
    SSDrawSplLine(ctx, x - 3, y, x + w + 3, y, true);
    start = isDouble(belowLeft) ? x + 7 : isDouble(aboveLeft) ? x - 13 : from;
    end = x + w + 3 + (isDouble(belowRight) ? -13 : isDouble(aboveRight) ? 13 : 0);
    horizontal(start, end, y + 10, 10, border);
    if (!isDouble(left) && isDouble(aboveLeft) != isDouble(belowLeft)) vertical(x - 10, y - 13, y + 13, 10, border);
    if (right == 0 && isDouble(aboveRight) != isDouble(belowRight)) vertical(x + w + 10, y - 13, y + 13, 10, border);
  }

  // A horizontal line's end lengthened by the vertical line it meets there.
  int32_t lengthen(int32_t end, uint16_t meets) {
    const int t = typeOf(meets);
    // An end at 1000 moves to 1013 for type 3 and to 1003 for types 1 and 2. Other types, the
    // double line among them, leave it alone.
    if (t == 3) return end + 13;
    if (t == 1 || t == 2) return end + 3;
    return end;
  }
};

}  // namespace

int SSAdjStartPos(SSX*, int32_t pos, int thickness, int32_t* out) {
  // A start at 1000 becomes 983 for thickness 2 and 987 for thickness 3, so the line begins behind
  // the one it meets and leaves no notch in the corner. Other values, 0 included, keep the
  // position.
  const int32_t v = thickness == 2 ? pos - 17 : thickness == 3 ? pos - 13 : pos;
  if (out) *out = v;
  return v;
}
int32_t SSAdjStartPos(SSX* ctx, int32_t pos, int t) { return SSAdjStartPos(ctx, pos, t, nullptr); }

// An edge is barred by a mark on either of its sides. With marks 0, 2, 2, 0 the left edges of
// columns 1 and 2 are left out, while that of column 3 stays because the text ends before it.
// Columns outside the map count as unmarked.
int SSCanDrawBorder(SSX*, const BleedMap& bleed, int row, int col, int leftSide) {
  auto mark = [&](int c) { return c >= 0 && c < bleed.cols ? bleed.at(row, c) : 0; };
  const int own = mark(col);
  if (leftSide) return !(own == 2 || own == 4 || (col > 0 && (mark(col - 1) == 3 || mark(col - 1) == 4)));
  return !(own == 3 || own == 4 || mark(col + 1) == 2 || mark(col + 1) == 4);
}

namespace {

// A border line of print coordinates, its width scaled along the axis it crosses.
void borderLine(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t scale,
                uint16_t border) {
  const PrintState& p = ps(ctx);
  // Printing in one colour replaces the border's own colour by 253, which
  // SSPackedCMYKFromColorIndex turns into 255.
  const int colour = (p.prtClipFlags & PRT_CLIP_MONO) ? 253 : border >> 8;
  ssPrtLine(ctx, MapPrtX(ctx, x0), MapPrtY(ctx, y0), MapPrtX(ctx, x1), MapPrtY(ctx, y1),
            std::max<int32_t>(scale * width / 100, p.prtThinLine), typeOf(border) == 4 ? 2 : 0,
            SSPackedCMYKFromColorIndex(ctx, colour));
}

}  // namespace

// The thickness of a level line extends down the page, so it takes the vertical scale;
// SSDrawVertBorder takes the horizontal one.
void SSDrawHorzBorder(SSX* ctx, int32_t x0, int32_t x1, int32_t y, int32_t width, uint16_t border) {
  borderLine(ctx, x0, y, x1, y, width, ps(ctx).prtScaleY, border);
}

void SSDrawVertBorder(SSX* ctx, int32_t x, int32_t y0, int32_t y1, int32_t width, uint16_t border) {
  borderLine(ctx, x, y0, x, y1, width, ps(ctx).prtScaleX, border);
}

void SSDrawSplLine(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool horizontal) {
  const PrintState& p = ps(ctx);
  const int32_t w = std::max<int32_t>((horizontal ? p.prtScaleY : p.prtScaleX) * 10 / 100, p.prtThinLine);
  // The gap between the two lines of a double border: the paper's colour.
  ssPrtLine(ctx, MapPrtX(ctx, x0), MapPrtY(ctx, y0), MapPrtX(ctx, x1), MapPrtY(ctx, y1), w, 0, 0);
}

// Goes through the cells row by row and leaves a shared edge to the later cell: a right edge waits
// in pendingRight, a bottom edge in previous. The later cell merges it with its own through
// GetOneFromTwo. An edge with no bordered cell after it is drawn at once. A cell therefore depends
// on those before it, and the order of the loops must stay.
void SSDrawCellBorders(SSX* ctx, const int* rows, const std::vector<int32_t>& rowHeights, const int* cols,
                       const std::vector<int32_t>& colWidths, const BleedMap& bleed, int32_t x0, int32_t y0) {
  const int numRows = int(rowHeights.size()), numCols = int(colWidths.size());
  const int sheet = ps(ctx).prtView->sheet;
  // Looked up for the whole page beforehand, because a cell needs to know whether its right and
  // lower neighbours have a record before it decides who draws an edge.
  std::vector<int> index(size_t(numRows) * size_t(numCols));
  for (int i = 0; i < numRows; ++i)
    for (int j = 0; j < numCols; ++j) index[size_t(i * numCols + j)] = borderIndexAt(ctx, cols[j], rows[i], sheet);
  auto sides = [&](int i, int j) {
    Edges e;
    const int k = index[size_t(i * numCols + j)];
    if (!k) return e;
    const BorderSide* s = SS_GET_CELL_BORDERS_DEX(ctx, k);
    if (!s) return e;
    // The record holds its sides in the order top, bottom, left, right, unlike Edges.
    e.top = valueOf(s[0]);
    e.bottom = valueOf(s[1]);
    e.left = valueOf(s[2]);
    e.right = valueOf(s[3]);
    return e;
  };
  BorderPass pass{ctx, bleed, colWidths, rowHeights};
  // One row of memory is enough: previous tells the row below which lines end at its corners and
  // which bottom edges it still has to draw.
  std::vector<Edges> previous(static_cast<size_t>(numCols)), current(static_cast<size_t>(numCols));
  int32_t y = y0;
  for (int i = 0; i < numRows; ++i) {
    pass.row = i;
    const int32_t h = rowHeights[size_t(i)];
    uint16_t pendingRight = 0, topCarry = 0, bottomCarry = 0;
    int32_t x = x0;
    for (int j = 0; j < numCols; ++j) {
      const int32_t w = colWidths[size_t(j)];
      current[size_t(j)] = Edges{};
      const bool hasRecord = index[size_t(i * numCols + j)] != 0;
      const Edges above = i > 0 ? previous[size_t(j)] : Edges{};
      // The carries are cleared so that the next bordered cell does not fit its lines to a cell
      // further left, across the gap.
      if (!hasRecord && !above.bottom && !pendingRight) {
        bottomCarry = 0;
        topCarry = 0;
        x += w;
        continue;
      }
      const Edges own = sides(i, j);
      const bool rightHasRecord = j + 1 < numCols && index[size_t(i * numCols + j + 1)] != 0;
      const bool belowHasRecord = i + 1 < numRows && index[size_t((i + 1) * numCols + j)] != 0;
      // Left edge.
      uint16_t left = 0;
      if (own.left || pendingRight) {
        left = GetOneFromTwo(ctx, own.left, pendingRight);
        const bool allowed = SSCanDrawBorder(ctx, bleed, i, j, 1);
        if (!allowed) {
          // A left-out edge counts as no line from here on, so the top edge and the next row are
          // not fitted to something that was never drawn.
          left = 0;
        } else if (isDouble(left)) {
          // topCarry and bottomCarry are the left neighbour's edges, own.top and own.bottom this
          // cell's: the four arms of the two corners.
          pass.vDouble(left, above.left, topCarry, bottomCarry, own.top, own.bottom, 0, x, y);
        } else {
          const int32_t start = topCarry ? SSAdjStartPos(ctx, y, thickness(ctx, topCarry)) : y;
          pass.vertical(typeOf(left) == 2 ? x - 7 : x, start, y + h, 10 * thickness(ctx, left), left);
        }
        if (hasRecord) {
          current[size_t(j)].left = left;
          // The shared edge is also the neighbour's right edge. Storing the merged line there lets
          // the next row see it as above.right.
          if (j > 0) current[size_t(j - 1)].right = left;
        }
      }
      // Top edge.
      uint16_t top = 0;
      // Overflow marks are not asked here, since text running sideways crosses upright edges only.
      if (above.bottom || own.top) {
        top = GetOneFromTwo(ctx, above.bottom, own.top);
        if (isDouble(top)) {
          pass.hDouble(top, above.left, topCarry, left, above.right, 0, own.right, x, y, w);
        } else {
          // Above and below the corner the vertical lines can differ, so the start is fitted to
          // the thicker one.
          const int32_t start =
              SSAdjStartPos(ctx, x, std::max(thickness(ctx, left), thickness(ctx, above.left)));
          pass.horizontal(start, pass.lengthen(x + w, above.right), typeOf(top) == 2 ? y - 7 : y,
                          10 * thickness(ctx, top), top);
        }
      }
      topCarry = top;
      current[size_t(j)].top = top;
      // Right edge.
      uint16_t right = own.right;
      // The next cell merges this edge with its own left one if it has a record; otherwise nobody
      // else would draw it, and the else branch does.
      if (rightHasRecord || !own.right) {
        pendingRight = own.right;
      } else {
        if (!SSCanDrawBorder(ctx, bleed, i, j, 0)) {
          right = 0;
        } else if (isDouble(right)) {
          pass.vDouble(right, above.right, top, own.bottom, 0, 0, 0, x + w, y);
        } else {
          const int32_t start = top ? SSAdjStartPos(ctx, y, thickness(ctx, top)) : y;
          pass.vertical(typeOf(right) == 2 ? x + w - 7 : x + w, start, y + h, 10 * thickness(ctx, right), right);
        }
        pendingRight = 0;
      }
      // Bottom edge: here only when the row below will not combine it with its top.
      if (own.bottom && !belowHasRecord) {
        if (isDouble(own.bottom)) {
          // Nothing lies below this edge that could join it, so the arguments for the lower side
          // are 0.
          pass.hDouble(own.bottom, left, bottomCarry, 0, right, 0, 0, x, y + h, w);
        } else {
          pass.horizontal(SSAdjStartPos(ctx, x, thickness(ctx, left)), pass.lengthen(x + w, right),
                          typeOf(own.bottom) == 2 ? y + h - 7 : y + h, 10 * thickness(ctx, own.bottom), own.bottom);
        }
      }
      bottomCarry = own.bottom;
      // The next row draws a bottom edge it combines with its own top.
      current[size_t(j)].bottom = belowHasRecord ? own.bottom : 0;
      // Provisional when the right neighbour has a record: that cell overwrites it with the merged
      // line.
      current[size_t(j)].right = right;
      x += w;
    }
    y += h;
    previous = current;
  }
}
