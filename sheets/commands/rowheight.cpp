// Row heights and wrapped text, measured with the host's printer metrics in mils.
#include "rowheight.h"

#include <algorithm>

#include "attrpool.h"
#include "objtable.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "sstextmetrics.h"
#include "startup.h"
#include "typeface.h"
#include "zarray.h"

namespace {

// In points. It bounds only the measuring of wrapped text, which stops at 200 * 1000 / 72 = 2777
// mils.
constexpr int kLimitPoints = 200;
constexpr int kDefaultRowHeight = 12;

// Rounds up so that a row is not shorter than its text: 167 mils are 12.02 points and give 13.
int milsToPoints(long mils) { return int((mils * 72 + 999) / 1000); }

int standardHeight(SSX* ctx) { return ctx->stdRowHeight > 0 ? ctx->stdRowHeight : kDefaultRowHeight; }

const ViewObj* currentView(SSX* ctx) {
  return ctx->curWin ? static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view)) : nullptr;
}

// The row's own height in the current view, 0 when it has none.
int explicitHeight(SSX* ctx, int row) {
  const ViewObj* v = currentView(ctx);
  if (!v || !v->rowHeights) return 0;
  for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i)
    if (const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i)); e && e->row == row)
      return e->height;
  return 0;
}

// Without a view, or for a column outside the sheet, 10 characters are assumed. A stored width of
// 255 stands for the view's default.
int colChars(SSX* ctx, int col) {
  const ViewObj* v = currentView(ctx);
  if (!v || col < 0 || col > SS_LAST_COL) return 10;
  return v->colWidths[col] == 255 ? v->defColWidth : v->colWidths[col];
}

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

// Widths are summed character by character. With room for nine equal characters, "one two three"
// returns 9 and sets breakAt to 7.
int SSImgTxtFitWidth(const char* face, int size, int bold, int italic, const char* text, int length, long width,
                     int* breakAt) {
  *breakAt = 0;
  long used = 0;
  int fit = 0;
  for (; fit < length; ++fit) {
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
  // Characters to screen pixels to mils, rounded up: 10 characters of 7 pixels are 70 pixels,
  // giving 934 mils.
  const long width = (long(colChars(ctx, col)) * ctx->charWidthUnit * 1000 + SS_SCREEN_DPI - 1) / SS_SCREEN_DPI;
  const long lineHeight = SSNonZoomImgTextHeight(ctx, font);
  const long limit = long(kLimitPoints) * 1000 / 72;
  std::string rest = text ? text : "";
  trimFront(rest);
  while (!rest.empty() && isBlank(static_cast<unsigned char>(rest.back()))) rest.pop_back();
  long total = 0;
  int lines = 0;
  // With out the whole text is broken; without it the loop ends at the limit, as only the height
  // matters. Every pass that goes on removes at least one character, so the loop ends.
  while (!rest.empty() && (out || total < limit)) {
    int breakAt = 0;
    const int fit = SSImgTxtFitWidth(face, size, bold, italic, rest.c_str(), int(rest.size()), width, &breakAt);
    // Not even one character fits the column. The remainder goes out unbroken, and the height is
    // that of the lines so far, at least one line.
    if (fit == 0) {
      if (out) *out += rest;
      return milsToPoints(std::max(total, lineHeight));
    }
    ++lines;
    if (size_t(fit) < rest.size()) {
      // Breaks at the last blank, or inside the word when there is none. The front is already
      // trimmed, so a blank can't sit at index 0 and breakAt 0 is unambiguous.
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
  // A single line needs just the font size, like an unwrapped cell. Empty text has no lines and
  // gives 0.
  return lines == 1 ? size : milsToPoints(total);
}

// Cells decide when the row has a cell array; otherwise row and column formats do. The row's
// explicit height counts only when neither yields a size, and the standard height is the lower
// bound.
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
      // A text formula keeps its result's string id in value; the other text kinds use content.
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

// AutoResizeRows does not read this switch, so a caller that honours it must test it first.
int16_t SSAutoResizeRows = 1;

void AutoResizeRows(SSX* ctx, const Rng* r) {
  const ViewObj* v = currentView(ctx);
  if (!v || v->sheet < r->sheet1 || v->sheet > r->sheet2) return;
  const uint32_t viewId = ctx->curWin->view;
  const int last = std::min<int>(r->row2, ctx->doc->maxRow);
  for (int row = std::max(r->row1, 0); row <= last; ++row) {
    const RowHeightEntry* own = nullptr;
    for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i)
      if (const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i)); e->row == row) own = e;
    // Skips rows with a fixed height, and rows with neither an own height nor cells. A row with an
    // unfixed height but no cells is still measured, so it can shrink back.
    if ((own && own->flag) || (!own && !ssGetRowP(ctx, v->sheet, row))) continue;
    const int need = GetMaxFontSize(ctx, v->sheet, row);
    // Writing only on a difference spares rows already at the default height an entry of their
    // own.
    if (need != (own ? own->height : v->defRowHeight)) SSSetRowHeight(ctx, viewId, row, need, 0);
    // The view is fetched again after each row because SSSetRowHeight works on the same view
    // object through its id.
    v = currentView(ctx);
  }
}
