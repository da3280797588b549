// Row heights and wrapped text, measured with the host's printer metrics in mils.
#include "rowheight.h"

#include "docpos.h"

#include <algorithm>
#include <cstring>

#include "attrpool.h"
#include "entrysvc.h"
#include "movefix.h"
#include "objtable.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "sstextmetrics.h"
#include "startup.h"
#include "typeface.h"
#include "uisvc.h"
#include "viewspans.h"
#include "views.h"
#include "zarray.h"

namespace {

constexpr int kLimitPoints = 200;
constexpr int kDefaultRowHeight = 12;

// Rounds up, so the points never fall short of the measured height: 166 mils are 11.95 points and
// give 12, 167 mils are 12.02 and give 13.
int milsToPoints(long mils) { return int((mils * 72 + 999) / 1000); }

int standardHeight(SSX* ctx) { return ctx->stdRowHeight > 0 ? ctx->stdRowHeight : kDefaultRowHeight; }

const ViewObj* currentView(SSX* ctx) {
  return ctx->curWin ? static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view)) : nullptr;
}

// The row's own height in the current view, 0 when it has none.
int explicitHeight(SSX* ctx, int row) {
  const ViewObj* v = currentView(ctx);
  if (!v || !v->rowHeights) return 0;
  // The first entry for the row wins. Callers read 0 as no entry, so a stored height of 0 counts
  // as none too.
  for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i)
    if (const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i)); e && e->row == row)
      return e->height;
  return 0;
}

int colChars(SSX* ctx, int col) { return GetColWidth(ctx, col); }

const char* faceName(SSX* ctx, int face) {
  const char* name = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, face == 255 ? 0 : face);
  return name ? name : "Helvetica";
}

bool isBlank(unsigned char c) { return c == ' ' || c == 0xA0; }

void trimFront(std::string& t) {
  size_t n = 0;
  while (n < t.size() && isBlank(static_cast<unsigned char>(t[n]))) ++n;
  t.erase(0, n);
}

}  // namespace

int SSImgTxtFitWidth(const char* face, int size, int bold, int italic, const char* text, int length, long width,
                     int* breakAt) {
  *breakAt = 0;
  long used = 0;
  int fit = 0;
  for (; fit < length; ++fit) {
    // The character that takes the sum past the width is not counted, one that meets it exactly
    // is. With 100 mils a character and a width of 500, "ab cdefg" gives fit 5 and breakAt 2, the
    // index of the blank.
    used += ImgTextWidth(face, size, bold, italic, text + fit, 1);
    if (used > width) break;
    if (isBlank(static_cast<unsigned char>(text[fit]))) *breakAt = fit;
  }
  return fit;
}

int SSNonZoomImgTextHeight(SSX* ctx, const FontRecord* font) {
  const int size = font->size == 255 ? SS_GET_DEF_FSIZE(ctx) : font->size;
  return SSImgTextHeight(faceName(ctx, font->face), size, (font->style & 3) == 1, ((font->style >> 2) & 3) == 1, nullptr);
}

int getWrapTextHeight(SSX* ctx, const char* text, const FontRecord* font, int, int col, std::string* out) {
  const int size = font->size == 255 ? SS_GET_DEF_FSIZE(ctx) : font->size;
  const int bold = (font->style & 3) == 1, italic = ((font->style >> 2) & 3) == 1;
  const char* face = faceName(ctx, font->face);
  // Column width in screen pixels turned into mils, rounded up: 10 characters of 7 pixels are 70
  // pixels, at 75 per inch 934 mils.
  const long width = (long(colChars(ctx, col)) * ctx->charWidthUnit * 1000 + SS_SCREEN_DPI - 1) / SS_SCREEN_DPI;
  const long lineHeight = SSNonZoomImgTextHeight(ctx, font);
  const long limit = long(kLimitPoints) * 1000 / 72;
  std::string rest = text ? text : "";
  trimFront(rest);
  while (!rest.empty() && isBlank(static_cast<unsigned char>(rest.back()))) rest.pop_back();
  long total = 0;
  int lines = 0;
  // Measuring alone stops once the total reaches the limit, 2777 mils for 200 points; with out the
  // loop runs on, so that no text is lost.
  while (!rest.empty() && (out || total < limit)) {
    int breakAt = 0;
    const int fit = SSImgTxtFitWidth(face, size, bold, italic, rest.c_str(), int(rest.size()), width, &breakAt);
    // Not even one character fits. Going on would erase nothing and loop for ever, so the rest is
    // written unbroken, and the height is that of the lines so far, at least one line.
    if (fit == 0) {
      if (out) *out += rest;
      return milsToPoints(std::max(total, lineHeight));
    }
    ++lines;
    if (size_t(fit) < rest.size()) {
      // Breaks at the last blank that fitted, or inside the word when there is none. The blank
      // stays at the front of the rest, where trimFront removes it before the next line is
      // measured.
      const size_t end = size_t(breakAt > 0 ? breakAt : fit);
      if (out) *out += rest.substr(0, end) + "\n";
      rest.erase(0, end);
    } else {
      if (out) *out += rest;
      rest.clear();
    }
    trimFront(rest);
    total += lineHeight;
  }
  // A text on a single line answers the font size, which is also what GetMaxFontSize takes for an
  // unwrapped cell, so wrapping alone does not raise the row. Empty text has no lines and gives 0.
  return lines == 1 ? size : milsToPoints(total);
}

// Font sizes in points serve directly as heights. Stored cells decide, or the row's format when
// there are none; the row's own height is used when these yield no size, and the standard height
// is the floor. Wrapped texts are measured against the current window's column widths, whichever
// sheet is passed.
int GetMaxFontSize(SSX* ctx, int sheet, int row) {
  int need = 0;
  if (const zArrayHdr* h = ssGetRowP(ctx, sheet, row)) {
    const uint32_t* cells = ArrayIds(const_cast<zArrayHdr*>(h));
    for (int col = 0; col < std::min<int>(h->count, SS_LAST_COL + 1); ++col) {
      const CellObj* c = cells[col] ? CellPtr(ctx, cells[col]) : nullptr;
      if (!c) continue;
      need = std::max(need, SS_GET_CELL_FSIZE_CP(ctx, c));
      const bool text = (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2) || c->kind == SS_KIND_FORM_TEXT;
      if (!text || SS_GET_CELL_WRAP_TEXT_CP(ctx, c) != 1) continue;
      // A formula keeps the string id of its text in value, the other text kinds in content.
      const char* t = c->kind == SS_KIND_FORM_TEXT ? StrText(ctx, uint32_t(c->value)) : StrText(ctx, c->content);
      if (t) need = std::max(need, getWrapTextHeight(ctx, t, SS_GET_CELL_FONT_INFO_CP(ctx, c), 0, col, nullptr));
    }
    if (need <= 0) need = explicitHeight(ctx, row);
  } else {
    if (const RowColFormat* e = ssGetRowColFormat(ctx, sheet, row, 1)) {
      for (int col = 0; col < e->listCount; ++col)
        if (e->list[col] > 1) need = std::max(need, SS_GET_FSIZE_DEX(ctx, e->list[col]));
      if (e->attr >= 2) need = std::max(need, SS_GET_FSIZE_DEX(ctx, e->attr));
    }
    if (need <= 0) need = explicitHeight(ctx, row);
  }
  return std::max(need, standardHeight(ctx));
}

int16_t SSAutoResizeRows = 1;

void AutoResizeRows(SSX* ctx, const Rng* r) {
  const ViewObj* v = currentView(ctx);
  if (!SSAutoResizeRows || !v || v->sheet < r->sheet1 || v->sheet > r->sheet2) return;
  const uint32_t viewId = ctx->curWin->view;
  const int last = std::min<int>(r->row2, ctx->doc->maxRow);
  for (int row = std::max(r->row1, 0); row <= last; ++row) {
    const RowHeightEntry* own = nullptr;
    for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i)
      if (const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i)); e->row == row) own = e;
    // Passes over rows whose entry has its flag set and rows with neither an entry nor cells. For
    // an entry without cells or formats GetMaxFontSize hands back the stored height: 20 stays 20
    // with a standard of 12.
    if ((own && own->flag) || (!own && !ssGetRowP(ctx, v->sheet, row))) continue;
    const int need = GetMaxFontSize(ctx, v->sheet, row);
    // Compared with the height in force, so a row that already fits the view's default gets no
    // entry of its own.
    if (need != (own ? own->height : v->defRowHeight)) SSSetRowHeight(ctx, viewId, row, need, 0);
    v = currentView(ctx);
  }
}

namespace {

ViewObj* viewAt(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}

}  // namespace

int GetColWidth(SSX* ctx, int col) {
  const ViewObj* v = currentView(ctx);
  if (!v || col < 0 || col > SS_LAST_COL) return 10;
  return v->colWidths[col] == 255 ? v->defColWidth : v->colWidths[col];
}

// A width of 255 is accepted and puts the column back on its view's default. The answer 0 covers
// refused arguments as well as views that had the width already.
int SetColWidth(SSX* ctx, int col, int width, int sheet) {
  if (col < 0 || col > SS_LAST_COL || width < 1 || width > 255) return 0;
  int changed = 0;
  for (uint32_t id : ssDocViews(ctx)) {
    ViewObj* v = viewAt(ctx, id);
    if (!v || v->sheet != sheet || !(v->dispFlags & VIEW_F_WIDTHS) || v->colWidths[col] == width) continue;
    v->colWidths[col] = uint8_t(width);
    v->dispChanged = 1;
    ssSizesChanged(ctx, id, col, false);
    ++changed;
  }
  return changed;
}

// Columns holding 255 follow the new default; those with a width of their own keep it. Views of
// all sheets are covered.
void GlblColWidth(SSX* ctx, int width) {
  for (uint32_t id : ssDocViews(ctx))
    if (ViewObj* v = viewAt(ctx, id); v && (v->dispFlags & VIEW_F_WIDTHS)) {
      v->defColWidth = int16_t(width);
      v->dispChanged = 1;
    }
}

int IncColWidth(SSX* ctx, int change) {
  if (!ctx->curWin) return 0;
  const Coord at = ctx->curWin->openCell;
  const int width = GetColWidth(ctx, at.col) + change;
  // 255 is refused here although SetColWidth takes it: widening 254 by 1 would otherwise switch
  // the column to the default width.
  if (width < 1 || width > 254) {
    bellmsg(ctx, 20498);
    return 0;
  }
  SetColWidth(ctx, at.col, width, at.sheet);
  return 1;
}

int SetRowHeight(SSX* ctx, int row, int height, int sheet, int mode) {
  int changed = 0;
  const uint32_t own = ctx->curWin ? ctx->curWin->view : 0;
  for (uint32_t id : ssDocViews(ctx)) {
    const ViewObj* v = viewAt(ctx, id);
    // The current window's view takes part even without VIEW_F_HEIGHTS, provided it shows the
    // sheet.
    if (!v || v->sheet != sheet || (id != own && !(v->dispFlags & VIEW_F_HEIGHTS))) continue;
    changed += SSSetRowHeight(ctx, id, row, height, mode) ? 1 : 0;
  }
  return changed;
}

int ssChangeAllRowHeights(SSX* ctx, int sheet, uint32_t viewId, int standard) {
  int changed = 0;
  for (uint32_t id : ssDocViews(ctx)) {
    ViewObj* v = viewAt(ctx, id);
    if (!v || v->sheet != sheet || (id != viewId && !(v->dispFlags & VIEW_F_HEIGHTS))) continue;
    // Removed from the end, so the indexes still to come stay valid; the view is then looked up
    // again before its fields are written.
    for (int i = zSizeArray(ctx, v->rowHeights) - 1; i >= 0; --i) RmvElement(ctx, v->rowHeights, i);
    v = viewAt(ctx, id);
    v->defRowHeight = int16_t(standard);
    v->dispChanged = 1;
    ++changed;
  }
  return changed;
}

int GetRowHeight(SSX* ctx, int row) {
  if (const int own = explicitHeight(ctx, row)) return own;
  const ViewObj* v = currentView(ctx);
  return v && v->defRowHeight > 0 ? v->defRowHeight : standardHeight(ctx);
}

int GetStandardHeight(SSX* ctx, int row, int sheet) {
  return std::max(GetMaxFontSize(ctx, sheet, row), int(SS_GET_DEF_FSIZE(ctx)));
}

namespace {

struct BestWidth {
  int col;
  int current;
  int widest;
};

int cellWidthInChars(SSX* ctx, uint32_t cellId, const Coord*, void* data) {
  auto* best = static_cast<BestWidth*>(data);
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return 1;
  char text[SS_DSP_BUFFER + 1] = "";
  NewDspStr(ctx, cellId, c, best->current, text, 1);
  const FontRecord* font = SS_GET_CELL_FONT_INFO_CP(ctx, c);
  const int size = font->size == 255 ? SS_GET_DEF_FSIZE(ctx) : font->size;
  const long mils = ImgTextWidth(faceName(ctx, font->face), size, (font->style & 3) == 1,
                                 ((font->style >> 2) & 3) == 1, text, int(std::strlen(text)));
  // Mils to characters of the screen's character width, rounded up.
  const long unit = long(std::max<int>(ctx->charWidthUnit, 1)) * 1000;
  // With 7 pixels a character, 500 mils are 37.5 pixels and make 6 characters, 7 with the spare
  // one added below. The unit is at least 1000, so a zero charWidthUnit cannot cause a division by
  // zero.
  int chars = int((mils * SS_SCREEN_DPI + unit - 1) / unit);
  if (SS_GET_CELL_WRAP_TEXT_CP(ctx, c) == 1) chars = std::min(chars, best->current);
  else ++chars;
  best->widest = std::max(best->widest, chars);
  return 1;
}

}  // namespace

int GetBestColWidth(SSX* ctx, int col, int sheet) {
  BestWidth best{col, GetColWidth(ctx, col), -1};
  const Rng column{0, std::max<int>(ctx->doc->maxRow, 0), int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)};
  RngAction(ctx, &column, cellWidthInChars, &best);
  // A cell with empty text still counts 1 through the spare character, a wrapping one 0; when
  // nothing exceeds 0 the current width is kept. The ceiling of 254 leaves 255 free as the default
  // mark.
  if (best.widest >= 1) return std::min(best.widest, 254);
  return std::min(best.current, 254);
}
