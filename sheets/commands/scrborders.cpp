// Screen drawing of borders and shades. The edges of the rectangle are worked out
// first, each shared edge once from the two lines that meet there; then every edge
// is drawn knowing the lines at its two corners, which decide where it starts and
// ends and where double lines get their caps.
#include "scrborders.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <map>

#include "attrpool.h"
#include "borders.h"
#include "colortab.h"
#include "kvutils.h"
#include "objtable.h"
#include "rowcol.h"
#include "shadeblk.h"
#include "sheetstore.h"
#include "ssutil.h"

namespace {

// One grid per context, built on first use. The map holds plain pointers and does not own the
// grids.
std::map<const SSX*, SSScreenGrid*>& grids() {
  static std::map<const SSX*, SSScreenGrid*> g;
  return g;
}

const BorderRecord kNone{};

// Index 0 and a missing record both give the empty record, so callers can read sides and shade
// without a null check.
const BorderRecord& recordOf(SSX* ctx, int bdex) {
  const BorderRecord* b = bdex ? BorderAt(ctx, bdex) : nullptr;
  return b ? *b : kNone;
}

// A record with only a shade counts too, because the same grid index serves borders and shades.
bool hasAny(const BorderRecord& b) {
  for (const BorderSide& s : b.side)
    if (s.type) return true;
  return b.shade.pattern != 0;
}

int thickness(SSX* ctx, uint16_t v) { return getBorderThickness(ctx, getBstyle(v)); }

// The border index a visible cell has now: its cell's, else its empty-cell format's.
int currentDex(SSX* ctx, const SSScreenGrid& g, int r, int c, bool rowHasCells, bool rowFormatted) {
  const int row = g.rows[size_t(r)], col = g.cols[size_t(c)];
  // -1 means that no cell was found; a cell's own attribute, even 0, is kept and the formats are
  // not consulted.
  int attr = -1;
  if (rowHasCells)
    if (const uint32_t id = GetCell(ctx, col, row, g.sheet)) attr = CellPtr(ctx, id)->attr;
  if (attr < 0) {
    const PlateInfo* p = g.sheet < ctx->doc->nPlates ? &ctx->doc->plates[g.sheet] : nullptr;
    const bool colFormats = p && p->formats && p->formats->nCols > 0;
    // Without a row format or column formats an empty cell cannot have a border, so the costlier
    // lookup is skipped.
    if (!rowFormatted && !colFormats) return 0;
    const Coord at{row, int16_t(col), int16_t(g.sheet)};
    attr = getAttrDexForEmptyCell(ctx, &at, 0);
    if (!attr) return 0;
  }
  const int bdex = SS_GET_CELL_BRDR_DEX(ctx, attr);
  // A record without lines or shade is stored as 0, so it compares equal to having no record at
  // all.
  return hasAny(recordOf(ctx, bdex)) ? bdex : 0;
}

// Fills the grid entries of the rectangle from the cells and formats.
void fillGrid(SSX* ctx, SSScreenGrid& g, int r0, int c0, int nr, int nc) {
  const size_t width = g.cols.size();
  // Only the rectangle is refreshed below; entries outside it keep their values, or are 0 where
  // the vector has just grown.
  g.borderDex.resize(g.rows.size() * width);
  for (int r = r0; r < r0 + nr; ++r) {
    const int row = g.rows[size_t(r)];
    // Both row lookups are done once here and handed to currentDex for every column.
    const bool cells = ssGetRowP(ctx, g.sheet, row) != nullptr;
    const bool formatted = ssGetRowColFormat(ctx, g.sheet, row, 1) != nullptr;
    for (int c = c0; c < c0 + nc; ++c) g.borderDex[size_t(r) * width + size_t(c)] = uint16_t(currentDex(ctx, g, r, c, cells, formatted));
  }
}

// The grid entries of the rectangle and of the ring of cells around it, whose
// lines meet the rectangle's edges and corners.
void fillAround(SSX* ctx, SSScreenGrid& g, int r0, int c0, int nr, int nc) {
  // The ring is cut off at the grid's ends: rows 2 to 4 widen to 1 to 5, but rows 0 to 2 only to 0
  // to 3.
  const int wr0 = std::max(0, r0 - 1), wc0 = std::max(0, c0 - 1);
  fillGrid(ctx, g, wr0, wc0, std::min<int>(int(g.rows.size()), r0 + nr + 1) - wr0,
           std::min<int>(int(g.cols.size()), c0 + nc + 1) - wc0);
}

// Left and top pixels of a visible column and row.
int pixelX(const SSScreenGrid& g, int c) {
  // An index equal to the column count gives the right end of the last column. The step must match
  // ssColPixels, or borders and shades would drift apart.
  int x = g.x0;
  for (int i = 0; i < c && size_t(i) < g.colWidths.size(); ++i) x += g.colWidths[size_t(i)] * g.charWidth + g.colMargin;
  return x;
}
int pixelY(const SSScreenGrid& g, int r) {
  int y = g.y0;
  // Each row is rounded up before summing, as in ssRowPixels: 13 points at 96 pixels per inch are
  // 17.33 pixels and take 18.
  for (int i = 0; i < r && size_t(i) < g.rowHeights.size(); ++i)
    y += (g.rowHeights[size_t(i)] * g.pixelsPerInch + 71) / 72 + g.rowGap;
  return y;
}

// Clips the rectangle to the visible grid; false when nothing is left.
bool clipRect(const SSScreenGrid& g, int* r0, int* c0, int* nr, int* nc) {
  // The ends are computed before the starts are clamped, so a rectangle of 3 rows starting at -1
  // keeps rows 0 and 1 rather than gaining one.
  const int rEnd = std::min<int>(*r0 + *nr, int(g.rows.size())), cEnd = std::min<int>(*c0 + *nc, int(g.cols.size()));
  *r0 = std::max(0, *r0), *c0 = std::max(0, *c0);
  *nr = rEnd - *r0, *nc = cEnd - *c0;
  return *nr > 0 && *nc > 0;
}

// Color 253 takes the target's foreground, so drawLine leaves the context's color alone for it. A
// color without components is drawn black.
unsigned long pixelOf(SSX* ctx, const SSDrawTarget& t, int color) {
  if (color == 253) return t.fgPixel;
  int c, m, y, k;
  if (!SSGetColorComponents(ctx, color, &c, &m, &y, &k)) return KvBlackPixel();
  return SSPixelFromCMYK(ctx, c, m, y, k);
}

// Draws n one-pixel segments side by side, the first at the position - n / 2.
void drawLine(SSX* ctx, bool horizontal, int along0, int along1, int across, int width, uint16_t value) {
  const SSDrawTarget* t = ssDrawTarget(ctx);
  if (!t || getBstyle(value) == 0) return;
  const unsigned long pixel = pixelOf(ctx, *t, getBColor(value));
  // The graphics context is shared between draws and is expected to hold fgPixel on entry; the
  // color is put back at the end for the same reason.
  if (pixel != t->fgPixel) kvSetForeground(nullptr, t->gc, pixel);
  const bool dashed = IsDashedBorder(ctx, value) != 0;
  if (dashed) {
    // Dashes start from the line's origin in the window, so neighbours line up.
    gint8 dashes[2] = {2, 2};
    kvSetLineAttributes(nullptr, t->gc, 0, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
    // The pattern repeats every 4 pixels, so a line starting at 10 begins 2 pixels into it, in
    // step with one starting at 8 or 12.
    kvSetDashes(nullptr, t->gc, along0 % 4, dashes, 2);
  }
  // At least one segment is drawn. At position 10, width 1 covers 10, width 2 covers 9 and 10, and
  // width 3 covers 9 to 11.
  for (int i = 0; i < std::max(1, width); ++i) {
    const int at = across - width / 2 + i;
    if (horizontal) kvDrawLine(nullptr, t->drawable, t->gc, along0, at, along1, at);
    else kvDrawLine(nullptr, t->drawable, t->gc, at, along0, at, along1);
  }
  // Later lines rely on the context being solid, so the dash mode must not outlast this line.
  if (dashed) kvSetLineAttributes(nullptr, t->gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  if (pixel != t->fgPixel) kvSetForeground(nullptr, t->gc, t->fgPixel);
}

// The edges of a rectangle of visible cells: vertical edge e of row r lies left of
// column e, horizontal edge r of column c above row r; indexes count from the
// rectangle's first row and column, with one more edge at the far side and one
// ring of neighbours around for the corners.
struct Edges {
  int nr, nc;
  std::vector<uint16_t> v, h;   // (nr + 2) x (nc + 3) and (nr + 3) x (nc + 2)
  // Both vectors start zeroed, which means no line.
  Edges(int rows, int cols) : nr(rows), nc(cols), v(size_t(rows + 2) * size_t(cols + 3)), h(size_t(rows + 3) * size_t(cols + 2)) {}
  // Indexes are shifted by one so that -1 reaches the ring: in a 2 x 2 rectangle V(-1, -1) is
  // element 0 and V(0, 0) is element 6. V takes rows -1 to nr and edges -1 to nc + 1.
  uint16_t& V(int r, int e) { return v[size_t(r + 1) * size_t(nc + 3) + size_t(e + 1)]; }
  // Takes rows -1 to nr + 1 and columns -1 to nc; there is no range check.
  uint16_t& H(int r, int c) { return h[size_t(r + 1) * size_t(nc + 2) + size_t(c + 1)]; }
};

}  // namespace

// The grid stays the caller's and must outlive its registration; passing null removes it.
void ssSetScreenGrid(SSX* ctx, SSScreenGrid* grid) {
  if (grid) grids()[ctx] = grid;
  else grids().erase(ctx);
}

SSScreenGrid* ssScreenGrid(SSX* ctx) {
  auto it = grids().find(ctx);
  return it == grids().end() ? nullptr : it->second;
}

int ssColPixels(const SSScreenGrid& g, int width) { return width * g.charWidth + g.colMargin; }
int ssRowPixels(const SSScreenGrid& g, int height) { return (height * g.pixelsPerInch + 71) / 72 + g.rowGap; }

void AdjStartPos(SSX*, int position, int thick, int* out, int adjustment) {
  *out = thick == 2 || thick == 3 ? position + adjustment : position;
}

int CanDrawBorder(SSX* ctx, int r, int c, int left) {
  const SSScreenGrid* g = ssScreenGrid(ctx);
  if (!g) return 1;
  const size_t width = g->cols.size();
  // Columns outside the grid and cells beyond the overflow vector read as unmarked.
  auto mark = [&](int col) { return col >= 0 && size_t(col) < width && size_t(r) * width + size_t(col) < g->overflow.size() ? g->overflow[size_t(r) * width + size_t(col)] : 0; };
  const int own = mark(c);
  if (own == 0) return 1;
  // Mark 2 hides the cell's left edge, 3 its right edge and 4 both. For neighbours marked 3, 4, 2
  // the two inner edges vanish while the outer left and right edges remain.
  if (left) return own == 4 || own == 2 || mark(c - 1) == 4 || mark(c - 1) == 3 ? 0 : 1;
  return own == 3 || own == 4 || mark(c + 1) == 4 || mark(c + 1) == 2 ? 0 : 1;
}

void SSDrawHorzLine(SSX* ctx, int x0, int x1, int y, int width, uint16_t value) {
  drawLine(ctx, true, x0, x1, y, width, value);
}

void SSDrawVertLine(SSX* ctx, int x, int y0, int y1, int width, uint16_t value) {
  drawLine(ctx, false, y0, y1, x, width, value);
}

// Restores the foreground afterwards, which drawLine counts on.
void DrawSplLine(SSX* ctx, int x0, int y0, int x1, int y1) {
  const SSDrawTarget* t = ssDrawTarget(ctx);
  if (!t) return;
  kvSetForeground(nullptr, t->gc, t->bgPixel);
  kvDrawLine(nullptr, t->drawable, t->gc, x0, y0, x1, y1);
  kvSetForeground(nullptr, t->gc, t->fgPixel);
}

// The double line takes three pixel columns: a thin line at x - 1, the gap at x and a thin line at
// x + 1. Each thin line is fitted separately to the horizontal lines on its own side.
void DrawVSplLine(SSX* ctx, uint16_t value, uint16_t above, uint16_t topLeft, uint16_t bottomLeft, uint16_t topRight,
                  uint16_t bottomRight, uint16_t below, int x, int y, int height) {
  auto dbl = [ctx](uint16_t v) { return IsDblBorder(ctx, v) != 0; };
  // Keeps the high byte and sets the low byte to 1, so 0x0506 becomes 0x0501.
  const uint16_t thin = uint16_t((value & 0xFF00) | 1);
  int start;
  AdjStartPos(ctx, y, thickness(ctx, topLeft), &start, -1);
  // Where a double line leaves to the left, this line stops at that line's nearer half, y + 1 at
  // the top and y + height - 1 at the bottom, so the two gaps join.
  SSDrawVertLine(ctx, x - 1, dbl(topLeft) ? y + 1 : start, dbl(bottomLeft) ? y + height - 1 : y + height, 1, thin);
  DrawSplLine(ctx, x, y, x, y + height);
  AdjStartPos(ctx, y, thickness(ctx, topRight), &start, -1);
  SSDrawVertLine(ctx, x + 1, dbl(topRight) ? y + 1 : start, dbl(bottomRight) ? y + height - 1 : y + height, 1, thin);
  // If only one side meets a double line and none continues above, a short cap at y - 1 closes the
  // open corner. With both sides double, or neither, no cap is needed.
  if (!dbl(above) && dbl(topLeft) != dbl(topRight)) SSDrawHorzLine(ctx, x - 1, x + 1, y - 1, 1, thin);
  if (!dbl(below) && dbl(bottomLeft) != dbl(bottomRight)) SSDrawHorzLine(ctx, x - 1, x + 1, y + height + 1, 1, thin);
}

// The same construction turned: thin lines at y - 1 and y + 1 with the gap at y, and vertical caps
// at the left and right ends.
void DrawHSplLine(SSX* ctx, uint16_t value, uint16_t aboveLeft, uint16_t left, uint16_t belowLeft,
                  uint16_t aboveRight, uint16_t right, uint16_t belowRight, int x, int y, int width) {
  auto dbl = [ctx](uint16_t v) { return IsDblBorder(ctx, v) != 0; };
  const uint16_t thin = uint16_t((value & 0xFF00) | 1);
  int start;
  AdjStartPos(ctx, x, thickness(ctx, belowLeft), &start, -1);
  SSDrawHorzLine(ctx, dbl(aboveLeft) ? x + 1 : start, dbl(aboveRight) ? x + width - 1 : x + width, y - 1, 1, thin);
  DrawSplLine(ctx, x, y, x + width, y);
  SSDrawHorzLine(ctx, dbl(belowLeft) ? x + 1 : start, dbl(belowRight) ? x + width - 1 : x + width, y + 1, 1, thin);
  if (!dbl(left) && dbl(aboveLeft) != dbl(belowLeft)) SSDrawVertLine(ctx, x - 1, y - 1, y + 1, 1, thin);
  if (!dbl(right) && dbl(aboveRight) != dbl(belowRight)) SSDrawVertLine(ctx, x + width + 1, y - 1, y + 1, 1, thin);
}

// The size arrays are read from index 0 for the first cell of the clipped rectangle, so the
// rectangle should start inside the grid.
void DspCellBorders(SSX* ctx, int r0, int c0, int nr, int nc, const int* colWidths, const int* rowHeights,
                    int overflowCheck) {
  SSScreenGrid* gp = ssScreenGrid(ctx);
  if (!gp || !clipRect(*gp, &r0, &c0, &nr, &nc)) return;
  SSScreenGrid& g = *gp;
  // Outside a rebuild a grid of the right size is trusted as it stands, so changed cell borders
  // show only after the indexes are filled again.
  if (g.rebuilding || g.borderDex.size() != g.rows.size() * g.cols.size()) fillAround(ctx, g, r0, c0, nr, nc);
  const size_t width = g.cols.size();
  auto dexAt = [&](int r, int c) -> int {
    // Cells beyond the grid have no border, so the ring can be read without special cases at the
    // window's ends.
    if (r < 0 || c < 0 || size_t(r) >= g.rows.size() || size_t(c) >= width) return 0;
    return g.borderDex[size_t(r) * width + size_t(c)];
  };
  bool any = false;
  for (int r = r0; r < r0 + nr && !any; ++r)
    for (int c = c0; c < c0 + nc && !any; ++c) any = dexAt(r, c) != 0;
  // An empty rectangle ends here, except during a rebuild, when lines belonging to the cells next
  // to it must still be redrawn.
  if (!any && !g.rebuilding) return;
  // The rectangle's edges and one ring of neighbours for the corners.
  Edges e(nr, nc);
  // The sides of a record are 0 top, 1 bottom, 2 left and 3 right, as the two loops below use
  // them.
  auto side = [&](int r, int c, int which) { return ssPackBorder(recordOf(ctx, dexAt(r, c)).side[which]); };
  for (int r = -1; r <= nr; ++r)
    for (int k = -1; k <= nc + 1; ++k) {
      const int row = r0 + r, colRight = c0 + k;
      // Edge k is the left side of column k and the right side of column k - 1; GetOneFromTwo
      // settles which line is drawn when either is set.
      const uint16_t a = side(row, colRight, 2), b = side(row, colRight - 1, 3);
      e.V(r, k) = a || b ? GetOneFromTwo(ctx, a, b) : 0;
    }
  for (int r = -1; r <= nr + 1; ++r)
    for (int c = -1; c <= nc; ++c) {
      const int rowBelow = r0 + r, col = c0 + c;
      const uint16_t a = side(rowBelow, col, 0), b = side(rowBelow - 1, col, 1);
      e.H(r, c) = a || b ? GetOneFromTwo(ctx, a, b) : 0;
    }
  // Pixel positions of the edges: one pixel up and left of each cell.
  std::vector<int> xs(size_t(nc + 1)), ys(size_t(nr + 1));
  // With the first cell at pixel 0 and columns of 64 and 80 pixels, the edges lie at -1, 63 and
  // 143.
  xs[0] = pixelX(g, c0) - 1;
  for (int c = 0; c < nc; ++c) xs[size_t(c + 1)] = xs[size_t(c)] + ssColPixels(g, colWidths[c]);
  ys[0] = pixelY(g, r0) - 1;
  for (int r = 0; r < nr; ++r) ys[size_t(r + 1)] = ys[size_t(r)] + ssRowPixels(g, rowHeights[r]);
  auto dbl = [ctx](uint16_t v) { return IsDblBorder(ctx, v) != 0; };
  for (int r = 0; r < nr; ++r)
    for (int k = 0; k <= nc; ++k) {
      const uint16_t v = e.V(r, k);
      if (!v) continue;
      // The far edge has no cell to its right within the rectangle, so the last column is asked
      // about its right side instead. Only vertical edges are tested, since the marks concern text
      // running across columns.
      if (overflowCheck && !(k < nc ? CanDrawBorder(ctx, r0 + r, c0 + k, 1) : CanDrawBorder(ctx, r0 + r, c0 + k - 1, 0)))
        continue;
      const int x = xs[size_t(k)], y = ys[size_t(r)], h = ys[size_t(r + 1)] - y;
      if (dbl(v)) {
        DrawVSplLine(ctx, v, e.V(r - 1, k), e.H(r, k - 1), e.H(r + 1, k - 1), e.H(r, k), e.H(r + 1, k), e.V(r + 1, k), x, y, h);
        continue;
      }
      int start;
      // The thicker of the two horizontal lines meeting at the top decides the start.
      AdjStartPos(ctx, y, std::max(thickness(ctx, e.H(r, k - 1)), thickness(ctx, e.H(r, k))), &start, -1);
      const bool longer = thickness(ctx, e.H(r + 1, k - 1)) == 3 || thickness(ctx, e.H(r + 1, k)) == 3;
      SSDrawVertLine(ctx, x, start, y + h + (longer ? 1 : 0), thickness(ctx, v), v);
    }
  // Horizontal edges come after all vertical ones, so at a crossing their pixels are drawn on top.
  for (int r = 0; r <= nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const uint16_t v = e.H(r, c);
      if (!v) continue;
      const int x = xs[size_t(c)], y = ys[size_t(r)], w = xs[size_t(c + 1)] - x;
      if (dbl(v)) {
        // The neighbours go in as above left, left, below left, then above right, right, below
        // right. Vertical edge c meets the left end and edge c + 1 the right end.
        DrawHSplLine(ctx, v, e.V(r - 1, c), e.H(r, c - 1), e.V(r, c), e.V(r - 1, c + 1), e.H(r, c + 1), e.V(r, c + 1), x, y, w);
        continue;
      }
      int start;
      AdjStartPos(ctx, x, std::max(thickness(ctx, e.V(r, c)), thickness(ctx, e.V(r - 1, c))), &start, -1);
      const bool longer = thickness(ctx, e.V(r - 1, c + 1)) == 3 || thickness(ctx, e.V(r, c + 1)) == 3;
      SSDrawHorzLine(ctx, start, x + w + (longer ? 1 : 0), y, thickness(ctx, v), v);
    }
}

void DrawCellShades(SSX* ctx, int r0, int c0, int nr, int nc, const int* colWidths, const int* rowHeights) {
  SSScreenGrid* gp = ssScreenGrid(ctx);
  if (!gp || !clipRect(*gp, &r0, &c0, &nr, &nc)) return;
  SSScreenGrid& g = *gp;
  // Shades do not depend on neighbours, so only the rectangle itself is filled here, without the
  // ring that borders need.
  if (g.rebuilding || g.borderDex.size() != g.rows.size() * g.cols.size()) fillGrid(ctx, g, r0, c0, nr, nc);
  int y = pixelY(g, r0);
  for (int r = 0; r < nr; ++r) {
    const int h = ssRowPixels(g, rowHeights[r]);
    int x = pixelX(g, c0);
    for (int c = 0; c < nc; ++c) {
      const int w = ssColPixels(g, colWidths[c]);
      const int dex = g.borderDex[size_t(r0 + r) * g.cols.size() + size_t(c0 + c)];
      const BorderRecord& b = recordOf(ctx, dex);
      if (dex && b.shade.pattern) {
        const KvRect cell{x, y, w, h};
        shade_cell(ctx, &cell, &b.shade);
      }
      x += w;
    }
    y += h;
  }
  // Called once after the last cell, before the caller goes on to texts and borders.
  flush_shades(ctx);
}

// Paints in layers: clearing, shades, then borders. Grid lines, texts and objects are only noted
// in the request list at their place in that order.
void HandlePartialDisplay(SSX* ctx, const Rng* cells, int clear, int keepClip) {
  SSScreenGrid* gp = ssScreenGrid(ctx);
  const SSDrawTarget* t = ssDrawTarget(ctx);
  if (!gp || !t) return;
  SSScreenGrid& g = *gp;
  // The range holds inclusive indexes into the visible rows and columns, not sheet coordinates, so
  // rows 2 to 4 make 3 rows.
  int r0 = cells->row1, c0 = cells->col1, nr = cells->row2 - cells->row1 + 1, nc = cells->col2 - cells->col1 + 1;
  if (!clipRect(g, &r0, &c0, &nr, &nc)) return;
  // While this is set, DrawCellShades and DspCellBorders reread the indexes from the cells instead
  // of using the stored ones.
  g.rebuilding = true;
  // Leaves room for the outer halves of double lines. A block of 50 pixels starting at 100 has
  // edges at 99 and 149, whose double lines span 98 to 150, exactly x = 98 and width 53.
  const KvRect area{pixelX(g, c0) - 2, pixelY(g, r0) - 2, pixelX(g, c0 + nc) - pixelX(g, c0) + 3,
                    pixelY(g, r0 + nr) - pixelY(g, r0) + 3};
  // With keepClip the clip set earlier stays in force, and drawing is limited to that instead of
  // this area.
  if (!keepClip) g.clip = area;
  if (clear) {
    ClearBlock(ctx, t->drawable, t->gc, area.x, area.y, area.width, area.height);
    g.requests.push_back("clear " + std::to_string(area.x) + " " + std::to_string(area.y) + " " +
                         std::to_string(area.width) + " " + std::to_string(area.height));
  }
  const size_t width = g.cols.size();
  g.overflow.resize(g.rows.size() * width);
  g.borderDex.resize(g.rows.size() * width);
  // Old overflow marks in the damaged cells are dropped, so they cannot suppress borders in the
  // pass below.
  for (int r = r0; r < r0 + nr; ++r)
    for (int c = c0; c < c0 + nc; ++c) g.overflow[size_t(r) * width + size_t(c)] = 0;
  // The neighbours take part in the shared edges: the widened area is redrawn.
  int wr0 = std::max(0, r0 - 1), wc0 = std::max(0, c0 - 1);
  int wnr = std::min<int>(int(g.rows.size()), r0 + nr + 1) - wr0, wnc = std::min<int>(int(width), c0 + nc + 1) - wc0;
  for (int r = wr0; r < wr0 + wnr; ++r)
    for (int c = wc0; c < wc0 + wnc; ++c) g.borderDex[size_t(r) * width + size_t(c)] = 0;
  // The widened rectangle is drawn through this clip, so neighbours outside it are not painted
  // over.
  SSSetGCClip(ctx, t->gc, &g.clip);
  g.requests.push_back("grid " + std::to_string(wr0) + " " + std::to_string(wc0) + " " + std::to_string(wnr) + " " +
                       std::to_string(wnc));
  // The size pointers are moved to the first widened column and row, because the drawing functions
  // count from the start of the rectangle.
  DrawCellShades(ctx, wr0, wc0, wnr, wnc, g.colWidths.data() + wc0, g.rowHeights.data() + wr0);
  g.requests.push_back("texts " + std::to_string(r0) + " " + std::to_string(c0) + " " + std::to_string(nr) + " " +
                       std::to_string(nc));
  DspCellBorders(ctx, wr0, wc0, wnr, wnc, g.colWidths.data() + wc0, g.rowHeights.data() + wr0, 1);
  g.requests.push_back("objects " + std::to_string(area.x) + " " + std::to_string(area.y) + " " +
                       std::to_string(area.width) + " " + std::to_string(area.height));
  SSResetGCClip(ctx, t->gc);
  // Cleared only after the borders are drawn; from here on the indexes just filled serve as the
  // stored state.
  g.rebuilding = false;
}

// The range is in visible indexes, so a rectangle from getDamagedBordersRng can be passed straight
// in.
void RedrawPartScreen(SSX* ctx, const Rng* cells) { HandlePartialDisplay(ctx, cells, 1, 0); }

// Compares the borders the cells have now with the stored indexes but does not update them, so the
// same changes are reported again until the grid is refilled.
int getDamagedBordersRng(SSX* ctx, Rng* out) {
  SSScreenGrid* gp = ssScreenGrid(ctx);
  if (!gp) return 0;
  SSScreenGrid& g = *gp;
  const size_t width = g.cols.size();
  int count = 0;
  // Starts inside out, with minimums past the end and maximums at -1, so the first changed cell
  // sets all four bounds.
  Rng box{int32_t(g.rows.size()), -1, int16_t(width), int16_t(g.sheet), -1, int16_t(g.sheet)};
  for (size_t r = 0; r < g.rows.size(); ++r) {
    const bool cells = ssGetRowP(ctx, g.sheet, g.rows[r]) != nullptr;
    const bool formatted = ssGetRowColFormat(ctx, g.sheet, g.rows[r], 1) != nullptr;
    for (size_t c = 0; c < width; ++c) {
      const int now = currentDex(ctx, g, int(r), int(c), cells, formatted);
      // Entries the grid does not have yet count as 0, so in an unfilled grid each cell with a
      // border or shade is a change.
      const int was = r * width + c < g.borderDex.size() ? g.borderDex[r * width + c] : 0;
      if (now == was) continue;
      ++count;
      box.row1 = std::min<int32_t>(box.row1, int32_t(r));
      box.row2 = std::max<int32_t>(box.row2, int32_t(r));
      box.col1 = std::min<int16_t>(box.col1, int16_t(c));
      box.col2 = std::max<int16_t>(box.col2, int16_t(c));
    }
  }
  // The output range is left untouched when nothing changed, so the count must be checked before
  // using it.
  if (count && out) *out = box;
  return count;
}
