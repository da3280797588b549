/*
 * Finds the text that flows from a neighbouring cell into an empty one and works out which part of
 * it shows there. GetBleedOver calls GetLRBleedOver, which walks the row column by column to the
 * source cell, then measures the source's text against the distance walked. Both, like SSvisible,
 * take their view from one lookup, so widths and visibility belong to the same view. merge_attrs
 * stands apart and completes a font from defaults.
 */
#include "ssbleed.h"

#include <cstring>

#include "attrpool.h"
#include "entrysvc.h"
#include "rangeattrs.h"
#include "objtable.h"
#include "prtlayout.h"
#include "sheetstore.h"
#include "sspreview.h"
#include "viewspans.h"

namespace {

constexpr int kMaxRunChars = 1095;
constexpr size_t kMaxBleedText = 1093;

bool measuredForPrint(const SSX* ctx) {
  return ctx->print && ((ctx->printFlags & SS_PRINTING) || (ctx->preview && ctx->preview->previewDrawing));
}

const ViewObj* shownView(SSX* ctx) {
  if (measuredForPrint(ctx)) return ctx->print->prtView;
  return ctx->curWin ? static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view)) : nullptr;
}

int widthInChars(const ViewObj* v, int col) { return v->colWidths[col] == 255 ? v->defColWidth : v->colWidths[col]; }

const CellObj* cellAt(SSX* ctx, int col, int row, int sheet, uint32_t* id) {
  *id = GetCell(ctx, col, row, sheet);
  return *id ? CellPtr(ctx, *id) : nullptr;
}

bool blank(const CellObj* c) { return !c || c->kind == SS_KIND_BLANK; }

}  // namespace

int SSvisible(SSX* ctx, int col, int titleMode, int) {
  const ViewObj* v = shownView(ctx);
  if (!v) return 0;
  if (titleMode) {
    for (int i = 0; i < v->nTitleCols; ++i)
      if (v->titleCols[i] == col) return 1;
    return 0;
  }
  const int32_t* spans = ssViewColSpans(v);
  for (int i = 0; i < v->nColSpans; ++i)
    if (col >= spans[2 * i] && col <= spans[2 * i + 1]) return 1;
  return 0;
}

int GetLRBleedOver(SSX* ctx, int col, int sheet, int leftwards, int row, int* srcCol, int* width, int* count,
                   int titleMode, int requireEmpty) {
  *width = *count = 0;
  const ViewObj* v = shownView(ctx);
  if (!v) return 0;
  uint32_t id = 0;
  if (requireEmpty && !blank(cellAt(ctx, col, row, sheet, &id))) return 0;
  for (int c = col;;) {
    c += leftwards ? -1 : 1;
    if (c < 0 || c > SS_LAST_COL) return 0;
    const CellObj* cell = cellAt(ctx, c, row, sheet, &id);
    // Tested before visibility, so a wrapping cell stops the walk in a hidden column too; other
    // cells in hidden columns are passed over.
    if (!blank(cell) && HasWrapText(ctx, id)) return 0;
    if (!SSvisible(ctx, c, titleMode, sheet)) continue;
    *width += widthInChars(v, c);
    ++*count;
    if (*width > kMaxRunChars) return 0;
    // By now the source's own column is counted as well. When the answer is 0, width and count may
    // hold a partial sum.
    if (blank(cell)) continue;
    const int align = SS_GET_CELL_DISP_HALIGN_CP(ctx, cell);
    const bool runs = cell->kind == SS_KIND_TEXT || cell->kind == SS_KIND_FORM_TEXT || align == 5;
    if (!runs || SS_GET_CELL_VISIB_CP(ctx, cell)) return 0;
    if (align == 4 || align == (leftwards ? 2 : 1)) return 0;
    *srcCol = c;
    return 1;
  }
}

// Callers must go by the result: fields of out may already be set when it is 0.
int GetBleedOver(SSX* ctx, SSBleedIn* out, int col, int row, int titleMode, int leftwards) {
  *out = SSBleedIn{};
  const ViewObj* v = shownView(ctx);
  // Only the print measures exist here; the screen's cells are measured by its painter.
  if (!v || !measuredForPrint(ctx)) return 0;
  const int sheet = v->sheet;
  while (col < SS_LAST_COL && !SSvisible(ctx, col, titleMode, sheet)) ++col;
  if (!SSvisible(ctx, col, titleMode, sheet) && leftwards) return 0;
  int src = -1, chars = 0, count = 0;
  if (!GetLRBleedOver(ctx, col, sheet, leftwards, row, &src, &chars, &count, titleMode, 1)) return 0;
  uint32_t id = 0;
  const CellObj* cell = cellAt(ctx, src, row, sheet, &id);
  out->font = *SS_GET_CELL_FONT_INFO_CP(ctx, cell);
  const int align = SS_GET_CELL_DISP_HALIGN_CP(ctx, cell);
  out->align = align == 3 || align == 5 ? 1 : align == 2 ? 2 : 0;
  out->colour = SS_GET_CELL_COLOR_CP(ctx, cell);
  out->vAlign = SS_GET_CELL_VALIGN_CP(ctx, cell);
  out->srcCol = src;
  char buf[SS_DSP_BUFFER];
  NewDspStr(ctx, id, cell, -1, buf, 0);
  std::string text = buf;
  // A text of 1100 characters becomes 1093 plus three dots, 1096 in all.
  if (text.size() > kMaxBleedText) text = text.substr(0, kMaxBleedText) + "...";
  out->whole = text;
  const PrintState& p = *ctx->print;
  // The source column is included: two shown columns of 10 characters each, at 80 a character and
  // a margin of 20, give 20 * 80 + 20 * 2 = 1640.
  int32_t offset = chars * p.prtCharWidth + p.prtColMargin * count;
  if (align == 5) {
    out->part = text;
    out->offset = offset;
    return -1;
  }
  const int32_t textWidth = SSNonZoomImgTextWidth(ctx, out->font, text.c_str(), -1);
  // A centred text starts half its excess before its column, so that much more of it has passed by
  // here: a text of 1000 in a column of 600 adds 200.
  if (out->align == 1) offset = (textWidth - SSGetPrtColPixelWidth(ctx, v, src)) / 2 + offset;
  out->offset = offset;
  if (offset < 0) return 0;
  int breakAt = 0, fit = 0;
  int32_t width = 0;
  if (SSImgInqTxExtent16(ctx, text.c_str(), out->font, offset, &breakAt, &fit, &width) == 0) return 0;
  // The first fit characters lie before this column and the rest shows; an empty rest makes the
  // answer 0.
  out->part = text.substr(size_t(fit));
  return int(out->part.size());
}

void merge_attrs(SSX*, const FontRecord& font, const FontRecord& defaults, FontRecord* out) {
  FontRecord f = font;
  if (f.face == 255) f.face = defaults.face;
  if (f.size == 255 || f.size == 0) f.size = defaults.size;
  // Each style field is filled in by itself when all its bits are clear: style 0x04 with default
  // 0x11 gives 0x15.
  for (uint8_t mask : {uint8_t(0x03), uint8_t(0x0C), uint8_t(0x70)})
    if (!(f.style & mask)) f.style = uint8_t(f.style | (defaults.style & mask));
  *out = f;
}
