// A printed page, drawn in print coordinates (mils) mapped by the print scale.
#include "prtdraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "attrpool.h"
#include <cstdlib>

#include "colortab.h"
#include "entrysvc.h"
#include "funcs.h"
#include "kvprint.h"
#include "objgeom.h"
#include "objtable.h"
#include "prtborders.h"
#include "refstr.h"
#include "rowcol.h"
#include "shadeblk.h"
#include "ssbleed.h"
#include "ssobjprint.h"
#include "sspreview.h"
#include "sheetstore.h"

namespace {

PrintState& ps(SSX* ctx) { return *ctx->print; }

// The packed CMYK of a colour-table entry; false when the index has none.
bool cmykOf(SSX* ctx, int index, uint32_t* out) {
  // Indexes from 253 up are not looked up in the table, and the callers give 253 and 254 meanings
  // of their own. An entry of 10, 20, 30, 40 packs to 0x0A141E28, with the last part in the low
  // byte.
  const SSColorDef* d = index >= 0 && index < 253 ? SSGetColorFromIndex(ctx, index) : nullptr;
  *out = d ? uint32_t(d->cmyk[0]) << 24 | uint32_t(d->cmyk[1]) << 16 | uint32_t(d->cmyk[2]) << 8 | d->cmyk[3] : 0;
  return d != nullptr;
}

// The room for text in a column, counted in characters and not taken from the printed column
// width. A stored 255 means the view's default: with a default of 9 and a character width of 100
// the room is 900.
int32_t colRoom(SSX* ctx, int col) {
  const ViewObj* v = ps(ctx).prtView;
  const int chars = v->colWidths[col] == 255 ? v->defColWidth : v->colWidths[col];
  return chars * ps(ctx).prtCharWidth;
}

// The page's printed rows and columns: titles first, then the page's shown lines.
struct PageLines {
  // cols runs parallel to widths and rows to heights; the drawing code uses one index for both.
  std::vector<int> cols, rows;
  std::vector<int32_t> widths, heights;
};

void listLines(SSX* ctx, const PrintPage& page, PageLines* out) {
  const ViewObj* v = ps(ctx).prtView;
  for (int i = 0; i < v->nTitleCols; ++i) out->cols.push_back(v->titleCols[i]);
  for (int i = 0; i < v->nTitleRows; ++i) out->rows.push_back(v->titleRows[i]);
  // Spans are pairs of first and last shown line, and the page takes what overlaps its own range.
  // Spans 0-4 and 8-12 on a page from 3 to 9 give 3, 4, 8 and 9. A negative start adds nothing.
  auto walk = [&](bool isRow, int first, int last, std::vector<int>* list) {
    const int32_t* s = isRow ? ssViewRowSpans(v) : ssViewColSpans(v);
    const int n = isRow ? v->nRowSpans : v->nColSpans;
    for (int k = 0; k < n; ++k)
      for (int l = std::max<int>(first, s[2 * k]); l >= 0 && l <= s[2 * k + 1] && l <= last; ++l) list->push_back(l);
  };
  walk(false, page.firstCol, page.lastCol, &out->cols);
  walk(true, page.firstRow, page.lastRow, &out->rows);
  // Measured after both lists are complete, so titles and page lines get their sizes in list
  // order.
  for (int c : out->cols) out->widths.push_back(SSGetPrtColPixelWidth(ctx, v, c));
  for (int r : out->rows) out->heights.push_back(SSGetPrtRowPixelHeight(ctx, v, r));
}

// Sets id to 0 and returns null where the sheet has no cell.
const CellObj* cellAt(SSX* ctx, int col, int row, uint32_t* id) {
  *id = GetCell(ctx, col, row, ps(ctx).prtView->sheet);
  return *id ? CellPtr(ctx, *id) : nullptr;
}

// A cell of kind 204 exists but counts as empty, so a neighbour's text may run over it.
bool emptyCell(const CellObj* c) { return !c || c->kind == 204; }

// The column letters above the cells and the row numbers left of them, each in a box.
void drawHeaders(SSX* ctx, int32_t x0, int32_t y0, const PageLines& lines) {
  PrintState& p = ps(ctx);
  const FontRecord& font = p.prtDefFont;
  const int32_t width = std::max<int32_t>(p.prtScaleX * 10 / 100, p.prtThinLine);
  const int32_t* clip = ssPrtPageClip(ctx);
  auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ssPrtLine(ctx, MapPrtX(ctx, x1), MapPrtY(ctx, y1), MapPrtX(ctx, x2), MapPrtY(ctx, y2), width, 0, 255, clip);
  };
  // The corner box comes first; the column boxes then start right of it and the row boxes below
  // it.
  const int32_t right = x0 + p.prtRowHdrWidth - 1, bottom = y0 + p.prtColHdrHeight - 1;
  line(x0, y0, right, y0);
  line(right, y0, right, bottom);
  line(right, bottom, x0, bottom);
  line(x0, bottom, x0, y0);
  char label[64];
  int32_t x = x0 + p.prtRowHdrWidth;
  for (size_t i = 0; i < lines.cols.size(); ++i) {
    // The last box is cut at the printed area's right edge, while x still moves on by the full
    // width.
    const int32_t w = std::min(lines.widths[i], p.prtAreaRight - x);
    getcolstr(ctx, label, lines.cols[i]);
    // The box has no left line of its own: the box before it, or the corner box, has already drawn
    // that edge.
    line(x + 1, y0, x + w, y0);
    line(x + w, y0, x + w, bottom);
    line(x + w, bottom, x + 1, bottom);
    PTmFwrite(ctx, y0, x, w, 1, label, font, 253, 2, p.prtColHdrHeight, clip);
    x += lines.widths[i];
  }
  int32_t y = y0 + p.prtColHdrHeight;
  for (size_t i = 0; i < lines.rows.size(); ++i) {
    const int32_t h = lines.heights[i];
    getrowstr(ctx, label, lines.rows[i], 2);
    line(x0, y + 1, x0, y + h);
    line(x0, y + h, right, y + h);
    line(right, y + h, right, y + 1);
    PTmFwrite(ctx, y, x0, p.prtRowHdrWidth, 1, label, font, 253, 2, h, clip);
    y += h;
  }
  // The printed area now begins inside the headers. Later clipping, such as in centreAcross,
  // relies on these values, so the headers have to be drawn before the texts.
  p.prtAreaTop = y0 + p.prtColHdrHeight + 1;
  p.prtAreaLeft = x0 + p.prtRowHdrWidth + 1;
}

// Grid lines: the outer ones solid, the inner ones dotted unless the document's grid
// kind is 2. Without headers the grid's own top and left lines close it; the page's
// drawing area keeps 2 mils inside the outer lines.
void drawGridLines(SSX* ctx, bool withHeaders, int32_t x, int32_t y, const PageLines& lines) {
  PrintState& p = ps(ctx);
  const int32_t width = std::max<int32_t>(p.prtScaleX * 10 / 100, p.prtThinLine);
  // Line style for the inner lines: 0 is solid, 4 dotted.
  const int inner = ctx->doc->gridStyle == 2 ? 0 : 4;
  int32_t bottom = y;
  for (int32_t h : lines.heights) bottom += h;
  const int32_t* clip = ssPrtPageClip(ctx);
  auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int style) {
    ssPrtLine(ctx, MapPrtX(ctx, x0), MapPrtY(ctx, y0), MapPrtX(ctx, x1), MapPrtY(ctx, y1), width, style, 255, clip);
  };
  // Has to be read before prtAreaTop is moved further down in this function.
  const int32_t top = withHeaders ? y : p.prtAreaTop;
  if (!withHeaders) {
    line(x, top, x, bottom, 0);
    p.prtAreaLeft = x + 2;
  }
  int32_t right = x;
  for (int32_t w : lines.widths) right += w;
  // Columns that reach past the area are cut at its edge. With three columns of 100 from x = 0 and
  // an area ending at 249, inner lines stand at 100 and 200, the closing line at 249, and
  // prtAreaRight becomes 247.
  right = std::min(right, p.prtAreaRight);
  int32_t at = x;
  // Stops before the last column, whose right edge is the solid outer line.
  for (size_t i = 0; i + 1 < lines.widths.size(); ++i) {
    at += lines.widths[i];
    if (at < right) line(at, top, at, bottom, inner);
  }
  line(right, top, right, bottom, 0);
  p.prtAreaRight = right - 2;
  if (!withHeaders) {
    line(x, y, right, y, 0);
    p.prtAreaTop = y + 2;
  }
  at = y;
  for (size_t i = 0; i + 1 < lines.heights.size(); ++i) {
    at += lines.heights[i];
    line(x, at, right, at, inner);
  }
  line(x, bottom, right, bottom, 0);
  // The area now ends with the listed rows, not with the page height that DrawPage started from.
  // DrawPage later builds SSInsDispRect from it.
  p.prtAreaBottom = bottom - 2;
}

// The lines of a wrapped text in the room, cut at word breaks (or inside a word
// longer than the room); at most 201 lines.
std::vector<std::string> wrapLines(SSX* ctx, const std::string& text, const FontRecord& font, int32_t room) {
  // Text left over after this many lines is dropped.
  constexpr size_t kMaxLines = 201;
  std::vector<std::string> out;
  std::string rest = text;
  while (!rest.empty() && out.size() < kMaxLines) {
    int breakAt = 0, fit = 0;
    int32_t width = 0;
    const int r = SSImgInqTxExtent16(ctx, rest.c_str(), font, room, &breakAt, &fit, &width);
    if (r == 0) {
      out.push_back(rest);
      break;
    }
    // Result 2 cuts at a word break, other non-zero results at the number of characters that fit.
    // At least one character is taken, as a cut of 0 would leave rest unchanged and add empty
    // lines up to the limit.
    const size_t cut = size_t(std::max(1, r == 2 ? breakAt : fit));
    out.push_back(rest.substr(0, cut));
    // Blanks at the cut are dropped so that the next line does not start with them.
    size_t next = cut;
    while (next < rest.size() && rest[next] == ' ') ++next;
    rest.erase(0, next);
  }
  return out;
}

// An underlined text padded with blanks so that its line spans the column: in front
// of a right-placed text, behind a left-placed one, around a centred one.
void padUnderlined(SSX* ctx, const FontRecord& font, int32_t room, int place, std::string* text) {
  // Added before measuring, so the width of this blank is already taken off the free room.
  if (place == 1 && !text->empty() && text->back() != ' ') *text += ' ';
  const int32_t blank = SSNonZoomImgTextWidth(ctx, font, " ", 1);
  const int32_t free = room - SSNonZoomImgTextWidth(ctx, font, text->c_str(), -1);
  constexpr int kManySpaces = 508;
  // A blank without width would divide by zero, and a text that fills its room needs no padding;
  // both give 0.
  const int n = blank > 0 && free > 0 ? std::min<int>(free / blank, kManySpaces) : 0;
  if (n <= 0) return;
  if (place == 2) {
    text->insert(0, size_t(n), ' ');
  } else if (place == 1) {
    // The front gets the larger share: 5 blanks are split into 3 and 2, and a single one goes in
    // front, where min keeps n / 2 + 1 from exceeding n.
    const int front = std::min(n / 2 + 1, n);
    *text = std::string(size_t(front), ' ') + *text + std::string(size_t(n - front), ' ');
  } else {
    text->append(size_t(n), ' ');
  }
}

// The horizontal alignment a sheet column shows in a row: its cell's, else the
// formatted empty cell's, else the document's default for texts.
int columnAlign(SSX* ctx, int col, int row) {
  // A cell decides by its own alignment even when it is empty, so an empty cell aligned 5 can
  // carry on a centred span in centreAcross.
  uint32_t id = 0;
  if (const CellObj* c = cellAt(ctx, col, row, &id)) return SS_GET_CELL_DISP_HALIGN_CP(ctx, c);
  const Coord at{row, int16_t(col), ps(ctx).prtView->sheet};
  const int dex = getEmptyCellDex(ctx, &at);
  return dex >= 0 ? SS_GET_HALIGN_DEX(ctx, dex) : ctx->doc->textAlign;
}

// Asks the sheet by column number, not the listed cells, so that centreAcross can look at columns
// that are not on this page.
bool sheetCellEmpty(SSX* ctx, int col, int row) {
  uint32_t id = 0;
  return emptyCell(cellAt(ctx, col, row, &id));
}

// A text centred across a selection: the span is the source column and the empty
// columns after it aligned the same way; a text wider than its span takes half the
// excess from the empty columns on each side. at is the listed column being drawn
// (the source, or the first column of a page the source lies left of).
void centreAcross(SSX* ctx, const PageLines& lines, size_t rowIndex, size_t at, int source,
                  const std::vector<int32_t>& lefts, int32_t y, BleedMap* bleed, const std::string& text,
                  const FontRecord& font, int colour, int vAlign) {
  PrintState& p = ps(ctx);
  const ViewObj* v = p.prtView;
  const int row = lines.rows[rowIndex];
  const int32_t rowHeight = lines.heights[rowIndex];
  const int32_t w = SSNonZoomImgTextWidth(ctx, font, text.c_str(), -1);
  int32_t span = colRoom(ctx, source);
  // The span ends at the first column that is filled or aligned otherwise; after is then the first
  // column outside it.
  int after = source + 1;
  for (; after <= SS_LAST_COL && sheetCellEmpty(ctx, after, row) && columnAlign(ctx, after, row) == 5; ++after)
    span += SSGetPrtColPixelWidth(ctx, v, after);
  // The source's text start, measured from the column being drawn.
  int32_t tx = lefts[at] + p.prtTextInset;
  // Goes back over the columns between the source and the listed column, so a text begun on
  // another page keeps its true position. When the source itself is being drawn, nothing is
  // subtracted.
  for (int c = source; c < lines.cols[at]; ++c) tx -= SSGetPrtColPixelWidth(ctx, v, c);
  // Negative shifts are meant: with a span of 300, a text of 200 starts 50 after tx and one of 500
  // starts 100 before it.
  const int32_t start = tx + (span - w) / 2;
  int32_t areaX = tx, areaWidth = span;
  if (w > span) {
    // Whole columns are added on each side until half the excess has room or a filled cell is met.
    // For an excess of 200, empty columns of 60 on the left give 120; a filled neighbour gives 0,
    // and the text is cut there.
    const int32_t half = (w - span) / 2;
    int32_t left = 0, right = 0;
    for (int c = source - 1; c >= 0 && left < half && sheetCellEmpty(ctx, c, row); --c)
      left += SSGetPrtColPixelWidth(ctx, v, c);
    for (int c = after; c <= SS_LAST_COL && right < half && sheetCellEmpty(ctx, c, row); ++c)
      right += SSGetPrtColPixelWidth(ctx, v, c);
    areaX = tx - left;
    areaWidth = left + span + right;
    if (areaX < p.prtAreaLeft) {
      // Cut at the printed area's left edge, still reaching the right extension's end.
      areaWidth -= p.prtAreaLeft - areaX;
      areaX = p.prtAreaLeft;
    }
  }
  const int32_t areaEnd = std::min(areaX + areaWidth, p.prtAreaRight);
  // Leaves before any cell is marked, so a text that does not show on this page takes no borders
  // away.
  if (start > areaEnd || start + w < areaX || areaEnd <= areaX) return;
  // The listed cells the text covers lose their inner borders.
  for (size_t k = 0; k < lines.cols.size(); ++k) {
    if (k == at) continue;
    // The side names where the text comes from: cells right of the drawn column get it from the
    // left, cells left of it from the right. SSCanDrawBorder then bars the edges in between.
    if (k > at && lefts[k] < areaEnd) bleed->cover(int(rowIndex), int(k), true);
    if (k < at && lefts[k] + lines.widths[k] > areaX) bleed->cover(int(rowIndex), int(k), false);
  }
  // Clips are x, y, width and height in mapped coordinates, so the position goes through MapPrtX
  // and MapPrtY and the size is only scaled.
  int32_t clip[4] = {MapPrtX(ctx, areaX), MapPrtY(ctx, y), (areaEnd - areaX) * p.prtScaleX / 100,
                     rowHeight * p.prtScaleY / 100};
  if (const int32_t* page = ssPrtPageClip(ctx)) getIntersectClip(clip, page);
  PTmFwrite(ctx, y + p.prtTextInset, start, w, 0, text.c_str(), font, colour, vAlign, rowHeight - p.prtTextInset,
            clip);
}

// Texts of cells beyond the page's edges that run onto it: from the left into the
// first column after the titles, from the right (right-aligned texts) into the last.
void putEdgeBleeds(SSX* ctx, const PageLines& lines, size_t rowIndex, const std::vector<int32_t>& lefts,
                   const std::vector<const CellObj*>& cells, int32_t y, BleedMap* bleed) {
  PrintState& p = ps(ctx);
  const size_t n = lines.cols.size(), first = size_t(p.prtView->nTitleCols);
  // A page with nothing but title columns has no place where an outside text could enter.
  if (first >= n) return;
  const int row = lines.rows[rowIndex];
  const int32_t rowHeight = lines.heights[rowIndex];
  for (const bool fromLeft : {true, false}) {
    const size_t at = fromLeft ? first : n - 1;
    // A filled cell at the page's edge stops the text, just as it would on the sheet.
    if (!emptyCell(cells[at])) continue;
    SSBleedIn in;
    const int part = GetBleedOver(ctx, &in, lines.cols[at], row, 0, fromLeft ? 1 : 0);
    // A negative part is a text centred across columns. It is taken in the left pass alone, so the
    // right pass cannot draw it a second time.
    if (part == 0 || (part < 0 && !fromLeft)) continue;
    FontRecord font{};
    merge_attrs(ctx, in.font, p.prtDefFont, &font);
    if (part < 0) {
      centreAcross(ctx, lines, rowIndex, at, in.srcCol, lefts, y, bleed, in.whole, font, in.colour, in.vAlign);
      continue;
    }
    const int32_t textWidth = SSNonZoomImgTextWidth(ctx, font, in.whole.c_str(), -1);
    size_t lo = at, hi = at;
    int32_t x = 0;
    if (fromLeft) {
      // The text is placed where it would begin off the page, and the clip cuts it. With the
      // column at 500, an offset of 300 and an inset of 10 it starts at 210; at a width of 400 it
      // covers empty columns that begin before 610.
      x = lefts[at] - in.offset + (in.align == 1 ? 0 : p.prtTextInset);
      while (hi + 1 < n && emptyCell(cells[hi + 1]) && lefts[hi + 1] < x + textWidth) ++hi;
    } else {
      // The text ends at its source's right edge, the offset beyond this column's.
      x = lefts[at] + lines.widths[at] + in.offset - p.prtTextInset - textWidth;
      while (lo > first && emptyCell(cells[lo - 1]) && lefts[lo] > x) --lo;
    }
    // The entry column itself is marked too, since the text comes into it from outside. In putLine
    // the cell that owns the text stays unmarked.
    for (size_t k = lo; k <= hi; ++k) bleed->cover(int(rowIndex), int(k), fromLeft);
    const int32_t left = lefts[lo], right = std::min(lefts[hi] + lines.widths[hi] - 1, p.prtAreaRight);
    int32_t clip[4] = {MapPrtX(ctx, left), MapPrtY(ctx, y), (right - left + 1) * p.prtScaleX / 100,
                       rowHeight * p.prtScaleY / 100};
    if (const int32_t* page = ssPrtPageClip(ctx)) getIntersectClip(clip, page);
    PTmFwrite(ctx, y + p.prtTextInset, x, textWidth, 0, in.whole.c_str(), font, in.colour, in.vAlign,
              rowHeight - p.prtTextInset, clip);
  }
}

// The cells of one printed row.
void putLine(SSX* ctx, const PageLines& lines, size_t rowIndex, int32_t cellX, int32_t y, BleedMap* bleed) {
  // Takes the texts from outside the page first, then the row's cells from left to right. Both
  // mark in bleed the cells they cover; the borders are drawn later from those marks.
  PrintState& p = ps(ctx);
  const int row = lines.rows[rowIndex];
  const int32_t rowHeight = lines.heights[rowIndex];
  const size_t n = lines.cols.size();
  std::vector<int32_t> lefts(n);
  for (size_t c = 0, x = size_t(cellX); c < n; x += size_t(lines.widths[c]), ++c) lefts[c] = int32_t(x);
  std::vector<uint32_t> ids(n);
  std::vector<const CellObj*> cells(n);
  // Fetched once for the row, as the overflow loops look repeatedly at neighbouring cells.
  for (size_t c = 0; c < n; ++c) cells[c] = cellAt(ctx, lines.cols[c], row, &ids[c]);
  const int32_t areaRight = p.prtAreaRight;
  putEdgeBleeds(ctx, lines, rowIndex, lefts, cells, y, bleed);
  for (size_t c = 0; c < n; ++c) {
    const CellObj* cell = cells[c];
    if (emptyCell(cell)) continue;
    const int col = lines.cols[c];
    char buf[SS_DSP_BUFFER];
    NewDspStr(ctx, ids[c], cell, -1, buf, 0);
    std::string text = buf;
    if (text.empty()) continue;
    FontRecord font{};
    merge_attrs(ctx, *SS_GET_CELL_FONT_INFO_CP(ctx, cell), p.prtDefFont, &font);
    const int colour = SS_GET_CELL_COLOR_CP(ctx, cell);
    const int vAlign = SS_GET_CELL_VALIGN_CP(ctx, cell);
    int align = SS_GET_CELL_DISP_HALIGN_CP(ctx, cell);
    // Kinds 201 and 101 are texts and may overflow into neighbours. Other kinds stay in their
    // column and show the value-too-big character when too wide.
    const bool isText = cell->kind == 201 || cell->kind == 101;
    if (align == 5) {
      centreAcross(ctx, lines, rowIndex, c, col, lefts, y, bleed, text, font, colour, vAlign);
      continue;
    }
    const int32_t room = colRoom(ctx, col);
    const int32_t tx = lefts[c] + p.prtTextInset, ty = y + p.prtTextInset;
    // Place is 0 for left, 1 for centred, 2 for right, the values PTmFwrite takes. Alignment 0
    // sets texts left and other values right.
    const int place = align == 2 ? 2 : align == 3 ? 1 : align == 0 && !isText ? 2 : 0;
    std::string first, rest;
    int32_t width = 0;
    // Texts that fit are finished here. Alignment 4 always ends here too and shows just the first
    // part of the split, so it never wraps or overflows.
    if (SSImgSplitString16(ctx, text.c_str(), room, font, &first, &rest, &width) == 0 || align == 4) {
      std::string shown = align == 4 ? first : text;
      if (align != 4 && ssPrtFont(ctx, font).underline) padUnderlined(ctx, font, room, place, &shown);
      // A font taller than its row is cut at the row; an inset's page clip holds too.
      int32_t rowClip[4] = {0, MapPrtY(ctx, ty), 32000, rowHeight * p.prtScaleY / 100};
      const int32_t* clip = ssPrtPageClip(ctx);
      if (SSNonZoomImgTextHeight(ctx, font, nullptr, nullptr) > rowHeight) {
        if (clip) getIntersectClip(rowClip, clip);
        clip = rowClip;
      }
      PTmFwrite(ctx, ty, tx, room, place, shown.c_str(), font, colour, vAlign, rowHeight - p.prtTextInset, clip);
      continue;
    }
    if (!isText) {
      // A number too wide shows the value-too-big character in its last places.
      while (!first.empty()) {
        // The last two characters are replaced and, if the result is still too wide, one is
        // dropped. Writing T for TooBigChar, 12345 becomes 123TT, then 123T, then 12TT. The loop
        // ends at a fit or with an empty text.
        const size_t keep = first.size() >= 2 ? first.size() - 2 : 0;
        first = first.substr(0, keep) + std::string(first.size() - keep, TooBigChar);
        if (SSImgSplitString16(ctx, first.c_str(), room, font, nullptr, nullptr, &width) == 0) break;
        first.pop_back();
      }
      PTmFwrite(ctx, ty, tx, room, place, first.c_str(), font, colour, vAlign, rowHeight - p.prtTextInset, nullptr);
      continue;
    }
    if (SS_GET_CELL_WRAP_TEXT_CP(ctx, cell) == 1) {
      int32_t ascent = 0;
      const int32_t lineHeight = SSNonZoomImgTextHeight(ctx, font, &ascent, nullptr);
      int32_t ly = ty;
      int32_t clip[4] = {MapPrtX(ctx, lefts[c]), MapPrtY(ctx, y), lines.widths[c] * p.prtScaleX / 100,
                         rowHeight * p.prtScaleY / 100};
      if (const int32_t* page = ssPrtPageClip(ctx)) getIntersectClip(clip, page);
      for (const std::string& line : wrapLines(ctx, text, font, room)) {
        // Vertical placement 1 puts each line at the top of its own strip, so the lines stack down
        // from the top of the cell. The clip cuts those that pass the row's end.
        PTmFwrite(ctx, ly, tx, room, place, line.c_str(), font, colour, 1, lineHeight, clip);
        ly += lineHeight;
      }
      continue;
    }
    // Overflow into the empty neighbours on the side the alignment points to.
    size_t lo = c, hi = c;
    const int32_t textWidth = SSNonZoomImgTextWidth(ctx, font, text.c_str(), -1);
    // With tx = 10, a width of 250 and empty columns starting at 100, 200 and 300, the text takes
    // the first two: 90 and 190 are less than 250, 290 is not.
    if (place != 2)
      while (hi + 1 < n && emptyCell(cells[hi + 1]) && lefts[hi + 1] - tx < textWidth) ++hi;
    if (place != 0)
      while (lo > 0 && emptyCell(cells[lo - 1]) && lefts[c] + lines.widths[c] - lefts[lo - 1] < textWidth) --lo;
    // The cell that owns the text stays unmarked. Its border towards the covered cells still goes,
    // because SSCanDrawBorder looks at the marks on both sides of an edge.
    for (size_t k = c + 1; k <= hi; ++k) bleed->cover(int(rowIndex), int(k), true);
    for (size_t k = lo; k < c; ++k) bleed->cover(int(rowIndex), int(k), false);
    int32_t left = lefts[lo], right = std::min(lefts[hi] + lines.widths[hi] - 1, areaRight);
    if (place == 0 && hi + 1 == n) right = areaRight;  // the text runs on to the page's edge
    int32_t clip[4] = {MapPrtX(ctx, left), MapPrtY(ctx, y), (right - left + 1) * p.prtScaleX / 100,
                       rowHeight * p.prtScaleY / 100};
    if (const int32_t* page = ssPrtPageClip(ctx)) getIntersectClip(clip, page);
    // The position is worked out here for all three places. PTmFwrite gets the text's own width as
    // its box, so no free room is left and it does not move the text again.
    int32_t x = tx;
    if (place == 2) x = lefts[c] + lines.widths[c] - p.prtTextInset - textWidth;
    if (place == 1) x = lefts[c] + lines.widths[c] / 2 - textWidth / 2;
    PTmFwrite(ctx, ty, x, textWidth, 0, text.c_str(), font, colour, vAlign, rowHeight - p.prtTextInset, clip);
  }
}

}  // namespace

// Falls back to 255, full in the last of the four parts, for index 253 and for any index without
// an entry.
uint32_t SSPackedCMYKFromColorIndex(SSX* ctx, int index) {
  uint32_t c = 0;
  if (index == 253 || !cmykOf(ctx, index, &c)) return 255;
  return c;
}

// While this is set, lines, fills and texts go to it and not to the print device; null selects the
// device. The drawing functions read it at each call and do not own it.
PrtWindowSink* ssPrtWindowSink = nullptr;

// Works in place on x, y, width and height. Without an overlap the clip becomes all zeros, so
// callers pass a copy of their own and not the page clip.
void getIntersectClip(int32_t* clip, const int32_t* rect) {
  SSRect out{0, 0, 0, 0};
  if (!RectsIntersect(SSRect{clip[0], clip[1], clip[2], clip[3]}, SSRect{rect[0], rect[1], rect[2], rect[3]}, &out))
    out = SSRect{0, 0, 0, 0};
  clip[0] = out.x;
  clip[1] = out.y;
  clip[2] = out.width;
  clip[3] = out.height;
}

// Null means that no page clip holds. Otherwise the pointer leads into the print state itself and
// follows its changes.
const int32_t* ssPrtPageClip(SSX* ctx) {
  const PrintState& p = ps(ctx);
  return (p.prtClipFlags & PRT_CLIP_PAGE_VALID) ? p.prtPageClip : nullptr;
}

void ssPrtLine(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int style, uint32_t cmyk,
               const int32_t* clip) {
  if (clip) {
    // Printed lines run level or upright: keep the stretch inside the clip.
    const int32_t left = clip[0], top = clip[1], right = clip[0] + clip[2], bottom = clip[1] + clip[3];
    // Cuts the stretch but keeps its direction: 300 to 100 inside 150 to 250 becomes 250 to 150.
    // Returns false when nothing is left.
    auto cut = [](int32_t* a, int32_t* b, int32_t lo, int32_t hi) {
      const bool up = *a <= *b;
      int32_t from = std::max(std::min(*a, *b), lo), to = std::min(std::max(*a, *b), hi);
      if (from > to) return false;
      *a = up ? from : to;
      *b = up ? to : from;
      return true;
    };
    // A line exactly on the clip's border is still drawn. A slanted line matches neither case and
    // goes out uncut.
    if (y0 == y1) {
      if (y0 < top || y0 > bottom || !cut(&x0, &x1, left, right)) return;
    } else if (x0 == x1) {
      if (x0 < left || x0 > right || !cut(&y0, &y1, top, bottom)) return;
    }
  }
  if (ssPrtWindowSink) return ssPrtWindowSink->line(x0, y0, x1, y1, width, style, cmyk);
  KvPrintLine(ps(ctx).prtDevice, x0, y0, x1, y1, width, style, cmyk);
}

void ssShadeFill(int pattern, int* fillType, int* fillPattern) {
  static const int8_t kTypes[24] = {0, 5, 1, 5, 5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 1};
  static const int16_t kPatterns[24] = {0, 0, 0, 125, 250, 500, 750, 875, 1000, 5, 6, 7,
                                        8, 9, 20, 11, 14, 15, 16, 17, 0, 0, 0, 0};
  // The check keeps the index inside both tables; a pattern outside 1 to 23 gives type 0 and
  // pattern 0.
  const bool known = pattern >= 1 && pattern <= 23;
  *fillType = known ? kTypes[pattern] : 0;
  *fillPattern = known ? kPatterns[pattern] : 0;
}

void ssPrtFillRect(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int pattern, int fg, int bg) {
  int type = 0, fill = 0;
  ssShadeFill(pattern, &type, &fill);
  uint32_t fore = 255, back = 0;
  // Index 253 counts as a given colour although the table is not asked for it; cmykOf would refuse
  // it and set fore to 0.
  const bool foreGiven = fg == 253 || cmykOf(ctx, fg, &fore);
  if (fg == 253) fore = 255;
  // 254 stands for no background: back stays 0 and is passed on as not given.
  const bool backGiven = bg != 254 && cmykOf(ctx, bg, &back);
  if (ssPrtWindowSink) return ssPrtWindowSink->fill(x0, y0, x1, y1, type, fill, fore, foreGiven, back, backGiven);
  // Both corners belong to the rectangle, hence the 1 added: 10 to 19 is 10 wide.
  const int32_t clip[4] = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  KvPrintFill(ps(ctx).prtDevice, x0, y0, x1, y1, type, fill, fore, foreGiven, back, backGiven, clip);
}

void drawImgText(SSX* ctx, const char* text, int scaleX, int scaleY, int32_t x, int32_t y, const char* face,
                 int pointSize, int bold, int italic, int colour, int underline, int, const int32_t* clip) {
  if (ssPrtWindowSink)
    return ssPrtWindowSink->text(text, x, y, face, pointSize, scaleX, scaleY, bold, italic,
                                 SSPackedCMYKFromColorIndex(ctx, colour), clip);
  const bool even = scaleX == scaleY;
  // With equal scales the scale goes into the size: 10 points at 50 give 50000. With unequal ones
  // the size stays unscaled, 100000 here, and the two scales passed beside it make the difference.
  const int32_t size = even ? pointSize * scaleX * 100 : pointSize * 10000;
  // Bit 1 wins over bit 2 when both are set; bit 4 is passed on separately.
  const int line = (underline & 1) ? 1 : (underline & 2) ? 2 : 0;
  // A returned message belongs to the caller. It is freed without being reported, and the page
  // goes on.
  if (char* err = KvPrintText(ps(ctx).prtDevice, text, x, y, face, size, scaleX * 100, scaleY * 100, bold, italic,
                              SSPackedCMYKFromColorIndex(ctx, colour), line, (underline & 4) != 0, clip))
    std::free(err);
}

void SSDrawImgText(SSX* ctx, const FontRecord& font, int scaleX, int scaleY, const char* text, int32_t x, int32_t y,
                   int colour, const int32_t* clip) {
  const PrtFont f = ssPrtFont(ctx, font);
  drawImgText(ctx, text, scaleX, scaleY, x, y, f.face, f.size, f.bold, f.italic, colour, f.underline, 0, clip);
}

// Takes y before x, and both are print coordinates that are mapped only at the end. A text wider
// than its box is not moved and starts at x whatever its placement.
void PTmFwrite(SSX* ctx, int32_t y, int32_t x, int32_t boxWidth, int hAlign, const char* text,
               const FontRecord& font, int colour, int vAlign, int32_t boxHeight, const int32_t* clip) {
  int32_t ascent = 0, descent = 0;
  const int32_t w = SSNonZoomImgTextWidth(ctx, font, text, -1);
  const int32_t h = SSNonZoomImgTextHeight(ctx, font, &ascent, &descent);
  const int32_t free = boxWidth - w;
  if (hAlign == 2 && free > 0) x += free;
  if (hAlign == 1 && free > 0) x += free / 2;
  // Turns the box into a baseline. For a box of 200 and a text 120 high with ascent 90 and descent
  // 30, the baseline lies 85 below y for placement 1, 125 for 2 and 165 for the rest.
  if (vAlign == 1) y += ascent - 5;
  else if (vAlign == 2) y += ascent + (boxHeight - h) / 2 - 5;
  else y += boxHeight - descent - 5;
  SSDrawImgText(ctx, font, ps(ctx).prtScaleX, ps(ctx).prtScaleY, text, MapPrtX(ctx, x), MapPrtY(ctx, y), colour, clip);
}

void printPreviewShadeBlock(SSX* ctx, int32_t x, int32_t w, int32_t y, int32_t h, int pattern, int fg, int bg) {
  // In one colour, foreground 253 and background 254 keep the pattern and drop both the cell's
  // colours.
  if (ps(ctx).prtClipFlags & PRT_CLIP_MONO) {
    fg = 253;
    bg = 254;
  }
  ssPrtFillRect(ctx, MapPrtX(ctx, x), MapPrtY(ctx, y), MapPrtX(ctx, x + w - 1), MapPrtY(ctx, y + h), pattern, fg, bg);
}

void SSDrawCellShades(SSX* ctx, const int* rows, const int32_t* rowHeights, int numRows, const int* cols,
                      const int32_t* colWidths, int numCols, int32_t x0, int32_t y0) {
  const int sheet = ps(ctx).prtView->sheet;
  int32_t y = y0 + 6;
  for (int r = 0; r < numRows; ++r) {
    int32_t x = x0;
    for (int c = 0; c < numCols; ++c) {
      const uint32_t id = GetCell(ctx, cols[c], rows[r], sheet);
      const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
      // A place without a cell takes the shade of its row or column format.
      const Coord at{rows[r], int16_t(cols[c]), int16_t(sheet)};
      const int empty = cell ? 0 : getEmptyCellDex(ctx, &at);
      const ShadeRecord* s = cell ? SS_GET_CELL_SHADES_CP(ctx, cell) : empty > 0 ? SS_GET_CELL_SHADES_DEX(ctx, empty) : nullptr;
      // Patterns 0 and 255 both mean that there is no shade.
      if (s && s->pattern != 0 && s->pattern != 255) shade_cell(ctx, x, y, colWidths[c], rowHeights[r], *s, true);
      x += colWidths[c];
    }
    y += rowHeights[r];
  }
  // Shades that shade_cell may still hold have to go out now, before DrawPage puts texts and
  // borders over them.
  flush_shades(ctx);
}

// The order matters: headers and grid lines first settle the printed area, shades go under the
// texts, the texts fill the overflow marks that the borders read, and the graphic objects come
// last, over the cells.
int DrawPage(SSX* ctx, int32_t x0, int32_t y0, PrintPage* page, int withHeaders, int32_t, int32_t) {
  PrintState& p = ps(ctx);
  PageLines lines;
  listLines(ctx, *page, &lines);
  p.prtAreaLeft = x0;
  p.prtAreaTop = y0;
  p.prtAreaBottom = y0 + page->height - 1;
  // Set from the full page width, before the header sizes are taken off page below.
  p.prtAreaRight = x0 + page->width - 1;
  int32_t cellX = x0, cellY = y0;
  if (withHeaders) {
    drawHeaders(ctx, x0, y0, lines);
    cellX += p.prtRowHdrWidth;
    cellY += p.prtColHdrHeight;
    // Changes the caller's page: after the call its width and height are those of the cell area
    // without headers.
    page->width -= p.prtRowHdrWidth;
    page->height -= p.prtColHdrHeight;
  }
  if (ctx->doc->page.grid & 1) drawGridLines(ctx, withHeaders != 0, cellX, cellY, lines);
  SSDrawCellShades(ctx, lines.rows.data(), lines.heights.data(), int(lines.rows.size()), lines.cols.data(),
                   lines.widths.data(), int(lines.cols.size()), cellX, cellY);
  // Starts with no marks and must be filled by putLine for all rows before SSDrawCellBorders reads
  // it.
  BleedMap bleed(int(lines.rows.size()), int(lines.cols.size()));
  int32_t y = cellY;
  for (size_t i = 0; i < lines.rows.size(); ++i) {
    putLine(ctx, lines, i, cellX, y, &bleed);
    y += lines.heights[i];
  }
  SSDrawCellBorders(ctx, lines.rows.data(), lines.heights, lines.cols.data(), lines.widths, bleed, cellX, cellY);
  if (ctx->preview && ctx->preview->previewDrawing) {
    // The preview's column boundaries follow the grid lines drawn.
    std::vector<int32_t> rights;
    int32_t at = cellX;
    // at is advanced inside the call, so what is stored is the right edge of each column. Columns
    // of 100 and 50 from cellX give cellX + 100 and cellX + 150, both mapped.
    for (int32_t w : lines.widths) rights.push_back(MapPrtX(ctx, at += w));
    if (ctx->doc->page.grid & 1) ssPreviewNoteCols(ctx, lines.cols.data(), rights.data(), int(rights.size()));
  }
  // Position and size of the cell area in mapped coordinates. It uses the area's right and bottom
  // after drawGridLines has drawn them in, so it has to follow that call.
  SSInsDispRect[0] = MapPrtX(ctx, cellX);
  SSInsDispRect[1] = MapPrtY(ctx, cellY);
  SSInsDispRect[2] = MapPrtX(ctx, p.prtAreaRight) - SSInsDispRect[0];
  SSInsDispRect[3] = MapPrtY(ctx, p.prtAreaBottom) - SSInsDispRect[1];
  ssLayoutObjPrintRects(ctx, p.prtView->sheet);
  PrintAllGraphicObjs(ctx, p.prtView->sheet, 0, page->x, page->y, cellX, cellY);
  return 1;
}
