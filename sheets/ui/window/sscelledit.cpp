// The in-cell editor's place: it is drawn on the work area over the open cell, in the
// cell's font and colour, as wide as whole screen columns from the open cell's and no
// wider than the grid; what it covered is painted again when it moves or goes.
#include "sscelledit.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>

#include "attrpool.h"
#include "kvwindow.h"
#include "sheetstore.h"
#include "ssedline.h"
#include "ssgc.h"
#include "ssgrid.h"
#include "ssregions.h"
#include "ssunits.h"
#include "winlayout.h"

namespace {

// A rectangle of the work area in pixels, kept so that the editor's old place is still known after
// its fields change.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box boxOf(const SSEditLine* e) { return Box{e->originX, e->originY, e->width, e->height}; }

// The grid positions under a rectangle of the work area are painted again.
void repaintUnder(SSX* ctx, const Box& b) {
  // A width of 1 or less is a collapsed editor and a negative x one taken down: neither covers
  // anything.
  if (b.w <= 1 || b.h <= 0 || b.x < 0 || !ssGridDrawable(ctx)) return;
  const SSGridView& g = ssGridView(ctx);
  int first = -1, last = -1, firstCol = -1;
  for (int r = 0; r < int(g.rows.size()); ++r) {
    int x = 0, w = 0, y = 0, h = 0;
    CoordToXY(ctx, r, 0, &x, &w, &y, &h);
    // Both ends are exclusive: a box at y 100 of height 20 leaves a row starting at 120 alone.
    if (y < b.y + b.h && b.y < y + h) {
      if (first < 0) first = r;
      last = r;
    }
  }
  // The columns only decide whether the box touches the grid at all; the lines below are drawn
  // over their full width.
  for (int c = 0; c < int(g.cols.size()); ++c) {
    int x = 0, w = 0, y = 0, h = 0;
    CoordToXY(ctx, 0, c, &x, &w, &y, &h);
    if (x < b.x + b.w && b.x < x + w) {
      if (firstCol < 0) firstCol = c;
    }
  }
  if (first < 0 || firstCol < 0) return;
  // Text running in from the left is drawn from its own position: the line is
  // painted from its start.
  for (int r = first; r <= last; ++r) DisplayLine(ctx, r, 0, int(g.cols.size()), 1);
}

// The open cell's box in the work area; false when it is not on screen.
bool openCellBox(SSX* ctx, int* left, int* top, int* bottom, int* colIndex) {
  const SSWin* w = ctx->curWin;
  if (!w) return false;
  int right = 0, rowIndex = 0;
  return ssGetXYPosForRowCol(ctx, w->openCell.col, w->openCell.row, top, bottom, left, &right, colIndex, &rowIndex);
}

// Sets the origin only; when the open cell is off screen the old origin stays.
void place(SSX* ctx, SSEditLine* e) {
  int left = 0, top = 0, bottom = 0, ci = 0;
  if (!openCellBox(ctx, &left, &top, &bottom, &ci)) return;
  e->originX = left;
  // The line sits on the cell's bottom, but never above its top: in a cell from 100 to 119 a 16
  // pixel line starts at 104, a 30 pixel line at 100 and hangs over below.
  e->originY = std::max(top, bottom + 1 - e->lineHeight);
}

}  // namespace

// Text is measured in runs of ten bytes and the rest one by one: 23 bytes make two runs and three
// single widths.
int ssReqWidthForChars(SSX*, const SSEditLine* e, const char* text) {
  const int n = int(std::strlen(text));
  int w = 0, i = 0;
  for (; i + 10 <= n; i += 10) w += ssEditTextWidth(e, text + i, 10);
  for (; i < n; ++i) w += ssEditTextWidth(e, text + i, 1);
  return w;
}

// Sums the sizes before the index, gaps included. An index past the last column or row gives the
// whole extent and a size of 0.
int ssGetOpenCellLocInPix(SSX* ctx, int index, int* size, int column) {
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  int at = 0;
  if (column) {
    for (int i = 0; i < index && i < int(g.cols.size()); ++i) at += g.colWidths[size_t(i)] * s.charWidth + s.colGap;
    *size = index < int(g.cols.size()) ? g.colWidths[size_t(index)] * s.charWidth + s.colGap : 0;
  } else {
    for (int i = 0; i < index && i < int(g.rows.size()); ++i) at += SSypointtopix(ctx, g.rowHeights[size_t(i)]) + s.rowGap;
    *size = index < int(g.rows.size()) ? SSypointtopix(ctx, g.rowHeights[size_t(index)]) + s.rowGap : 0;
  }
  return at;
}

// With columns of 71 pixels and a need of 150 the sums run 71, 142, 213, and 213 is returned. The
// sum must exceed the need, so an exact fit takes one more column.
int ssEditLineGetMaxPixWidth(SSX* ctx, const SSEditLine*, int need, int colIndex) {
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  int sum = 0;
  for (int c = std::max(0, colIndex); c < int(g.cols.size()); ++c) {
    sum += g.colWidths[size_t(c)] * s.charWidth + s.colGap;
    if (sum > need) return sum;
  }
  return sum - 1;  // the columns ran out: without the last grid line
}

// Works for the in-cell editor alone and returns 0 when nothing was recomputed. Callers that want
// a fresh width pass a usable width of 0 and set the width to 1 first.
int ssUpdateEditLineWidth(SSX* ctx, SSEditLine* e, const char* text, int usableWidth, int) {
  if (!(e->flags & EDIT_F_INCELL)) return 0;
  const int t = ssReqWidthForChars(ctx, e, text);
  if (t < usableWidth && e->width > 1) return 0;
  int left = 0, top = 0, bottom = 0, ci = 0;
  if (!openCellBox(ctx, &left, &top, &bottom, &ci)) return 0;
  const Box old = boxOf(e);
  const int room = ssGridView(ctx).workWidth - left;
  // Near the right edge the editor takes all that is left: with 100 pixels of room and a text of
  // 95, the width is 100 and the text ends at 95.
  if (room < t + 10) {
    e->width = room;
    e->textRight = room - 5;
  } else {
    e->width = ssEditLineGetMaxPixWidth(ctx, e, t + 20, ci) - 1;
    e->textRight = e->width - 1;
  }
  // Only the strip given up on the right is painted again; a wider editor uncovers nothing.
  if (e->width < old.w) repaintUnder(ctx, Box{e->originX + e->width, old.y, old.w - e->width, old.h});
  return 1;
}

int ssSetInCellEditFont(SSX* ctx, SSEditLine* e, const Coord* cell) {
  const uint32_t id = GetCell(ctx, cell->col, cell->row, cell->sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  // An empty cell has no record and takes attribute 1, which also stands in when the cell's own
  // attribute is not found.
  const AttrRecord* a = AttrAt(ctx, c ? c->attr : 1);
  if (!a) a = AttrAt(ctx, 1);
  const FontRecord* f = a ? FontAt(ctx, a->font) : nullptr;
  GdkFont* font = ssGridFont(ctx, f);
  // A missing font is a failure only with an open display; without one the line height falls back
  // to 16 below.
  if (!font && KvDisplayIsOpen()) return 0;
  e->textFont = font;
  e->lineHeight = e->height = font ? font->ascent + font->descent : 16;
  // Colour 253 means the document's foreground; an index outside 0 to 252 is then asked for as -1.
  const int color = a && a->color != 253 ? a->color : (ctx->doc ? ctx->doc->fgColor : 253);
  e->textColor = KvDisplayIsOpen() ? SSGetFgPixel(ctx, color >= 0 && color < 253 ? color : -1) : 0;
  const int underline = f ? (f->style >> 4) & 7 : 0;
  // The underline goes into bits 3 to 5, and kinds other than 1 and 2 become none: style 0x20
  // gives kind 2, stored as 0x10.
  e->flags = uint8_t((e->flags & ~0x38) | ((underline == 1 || underline == 2 ? underline : 0) << 3));
  e->addrWidth = ssEditTextWidth(e, "ZZZ:ZZZ99999", 12);
  return 1;
}

// Copies the edit line's text and builds the box around it. The font comes first because the width
// is measured with it, and the lines are counted once the width is known.
void SSInCellEditUp(SSX* ctx) {
  SSEditLine* e = ssInCellEditor(ctx);
  SSEditLine* line = ssEditLine(ctx);
  if (!e || !ctx->curWin) return;
  std::memcpy(e->text, line->text, sizeof e->text);
  if (!ssSetInCellEditFont(ctx, e, &ctx->curWin->openCell)) return;
  e->width = 1;
  e->textRight = -4;
  place(ctx, e);
  ssUpdateEditLineWidth(ctx, e, e->text, 0, 1);
  // An editor too narrow to use stays hidden, with the text already copied.
  if (e->width < e->minWidth || e->width <= 1) {
    e->flags |= EDIT_F_HIDDEN;
    return;
  }
  e->flags &= uint8_t(~EDIT_F_HIDDEN);
  e->lines = getStrHeightInLines(e, e->text);
  UpdateLineInfo(e);
  e->cursor = line->cursor;
  // Several lines get two extra pixels: three lines of 16 make 50.
  e->height = e->lines * e->lineHeight + (e->lines > 1 ? 2 : 0);
  place(ctx, e);
  RegenEditLine(ctx, e);
}

void SSInCellEditDown(SSX* ctx) {
  SSEditLine* e = ssInCellEditor(ctx);
  if (!e) return;
  // The box must be saved before the fields collapse, or there would be nothing to repaint. A
  // second call finds width 1 and paints nothing.
  const Box old = boxOf(e);
  e->flags |= EDIT_F_HIDDEN;
  e->width = e->height = 1;
  e->originX = -1;
  e->originY = 0;
  repaintUnder(ctx, old);
}

// Only records the wish to hide or show; ssRepositionEditWindow turns it into the hidden flag.
void ssResetInCellEdit(SSX* ctx, int) {
  SSEditLine* e = ssInCellEditor(ctx);
  if (!e || !ssEditing(ctx)) return;
  if (ssCellVisibleInWindow(ctx, ctx->curWin, &ctx->curWin->openCell)) e->flags &= uint8_t(~EDIT_F_HIDE_REQ);
  else e->flags |= EDIT_F_HIDE_REQ;
}

int ssRepositionEditWindow(SSX* ctx, int w) {
  SSEditLine* e = ssInCellEditor(ctx);
  if (!e || !ssEditing(ctx) || !(e->flags & EDIT_F_SHOWN)) return 0;
  ssResetInCellEdit(ctx, w);
  const Box old = boxOf(e);
  const bool wasHidden = e->flags & EDIT_F_HIDDEN;
  int left = 0, top = 0, bottom = 0, ci = 0;
  const SSGridView& g = ssGridView(ctx);
  // The cell's top left corner decides: a cell cut off at the right still counts as in the grid.
  // The corner is compared only after openCellBox has filled it in.
  const bool inGrid = !(e->flags & EDIT_F_HIDE_REQ) && openCellBox(ctx, &left, &top, &bottom, &ci) &&
                      left >= g.gridLeft && top >= g.gridTop && left < g.workWidth && top < g.workHeight;
  if (!inGrid) {
    e->flags |= EDIT_F_HIDDEN;
    return wasHidden ? 0 : 1;
  }
  place(ctx, e);
  e->width = 1;
  ssUpdateEditLineWidth(ctx, e, e->text, 0, 1);
  e->lines = getStrHeightInLines(e, e->text);
  e->height = e->lines * e->lineHeight + (e->lines > 1 ? 2 : 0);
  UpdateLineInfo(e);
  if (e->width < e->minWidth) {
    e->flags |= EDIT_F_HIDDEN;
    return wasHidden ? 0 : 1;
  }
  e->flags &= uint8_t(~EDIT_F_HIDDEN);
  const Box now = boxOf(e);
  // An editor that was hidden counts as changed even if it comes back to the same box.
  return wasHidden || now.x != old.x || now.y != old.y || now.w != old.w || now.h != old.h;
}

void ssSetEditMappedInfo(SSX* ctx, int editLineShown, int inCellEnabled) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  SSEditLine* line = ssEditLine(ctx);
  SSEditLine* cell = ssInCellEditor(ctx);
  w->showEditLine = int16_t(editLineShown != 0);
  w->showInCellEditLine = int16_t(inCellEnabled != 0);
  if (editLineShown) line->flags |= EDIT_F_SHOWN;
  else line->flags &= uint8_t(~EDIT_F_SHOWN);
  if (inCellEnabled) {
    cell->flags |= EDIT_F_SHOWN;
    cell->moreFlags &= uint16_t(~8u);
    if (ssEditing(ctx)) SSInCellEditUp(ctx);
  } else {
    cell->flags &= uint8_t(~EDIT_F_SHOWN);
    SSInCellEditDown(ctx);
  }
  // With neither place left to type in, the edit itself is ended.
  if (!editLineShown && !inCellEnabled) EditOff(ctx);
  ssGridView(ctx).editTop = int16_t(ssEditLineStripHeight(ctx));
  SSInvalidateLayout(ctx);
}
