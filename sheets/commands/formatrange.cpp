/*
 * Changes the default format held in attribute record 1, then brings the display up to date. The
 * new settings are gathered in one AttrSet that starts from the current default font, and are
 * written through a temporary cell whose attribute is 1. When neither size nor face changed,
 * marking the views for redisplay is enough. Otherwise the column font, character width and row
 * height are worked out again and the windows are checked, in several passes if one needs taller
 * rows.
 */
#include "formatrange.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "attrpool.h"
#include "colortab.h"
#include "objtable.h"
#include "rangegrid.h"
#include "rowcol.h"
#include "rowheight.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "sstextmetrics.h"
#include "typeface.h"
#include "uisvc.h"
#include "undo.h"
#include "views.h"
#include "winlayout.h"
#include "zarray.h"

namespace {

// The views of the document and of its windows.
std::vector<uint32_t> allViews(SSX* ctx) {
  // A window's view that is already in the document's list is not added twice.
  std::vector<uint32_t> out;
  const uint32_t list = ctx->doc->views;
  for (int i = 0, n = ArrayHdr(ctx, list) ? zSizeArray(ctx, list) : 0; i < n; ++i)
    out.push_back(zReadArray(ctx, list, nullptr, i, nullptr));
  for (int w = 0; w < ctx->nWins; ++w)
    if (std::find(out.begin(), out.end(), ctx->wins[w].view) == out.end()) out.push_back(ctx->wins[w].view);
  return out;
}

void redisplayAll(SSX* ctx) {
  for (uint32_t id : allViews(ctx))
    if (ObjType(ctx, id) == SS_TYPE_VIEW) static_cast<ViewObj*>(ObjPtr(ctx, id))->dispChanged = 1;
}

// Highest standard row height the re-layout grows to.
constexpr int kMaxRowHeight = 255;

}  // namespace

void SSSetDocAttrs(SSX* ctx, int bold, int italic, int underline, const char* face, const char* color, int size) {
  SSDoc* d = ctx->doc;
  const AttrRecord* def = AttrAt(ctx, 1);
  AttrSet set{};
  if (const FontRecord* f = def ? FontAt(ctx, def->font) : nullptr) set.font = *f;
  uint8_t& style = set.font.style;
  if (bold != -1) {
    // Bold takes bits 0-1 of the style byte, italic bits 2-3 and underline bits 4-6, so each is
    // cleared under its own mask: double underline on a bold font gives 0x01 | 0x20 = 0x21.
    style = uint8_t((style & ~0x03) | (bold ? 1 : 0));
    set.given |= ASET_FONT;
  }
  if (italic != -1) {
    style = uint8_t((style & ~0x0C) | ((italic ? 1 : 0) << 2));
    set.given |= ASET_FONT;
  }
  if (underline != -1) {
    if (underline >= 0 && underline <= 2) style = uint8_t((style & ~0x70) | (underline << 4));
    set.given |= ASET_FONT;
  }
  if (color && *color) {
    const int index = SSGetColorIndexFromName(ctx, color);
    // A colour name that is not found falls back to index 253.
    d->fgColor = index >= 0 ? index : 253;
    set.color = uint8_t(d->fgColor);
    set.given |= ASET_COLOR;
  } else {
    set.color = uint8_t(d->fgColor);
  }
  bool faceChanged = false, sizeChanged = false;
  if (face && *face) {
    TypefaceTable& t = d->faceTable;
    if (t.count == 0) {
      SSAddFontFace(ctx, &t, face);
    } else {
      faceChanged = !t.names[0] || std::strcmp(t.names[0], face) != 0;
      SSAddDefaultFontFace(ctx, &t, face);
    }
    set.font.face = 0;
    set.given |= ASET_FONT;
  }
  if (size >= 1 && size != d->pointSize) {
    d->pointSize = int16_t(std::min(size, kMaxRowHeight));
    ctx->stdRowHeight = d->pointSize;
    set.font.size = uint8_t(d->pointSize);
    set.given |= ASET_FONT;
    sizeChanged = true;
  }
  ssLoadFontPtr(ctx, &set.font, 1);
  CellObj defaultCell{};
  defaultCell.attr = 1;
  ssSetCellAllAttrs(ctx, &defaultCell, &set);
  d->modified = 1;
  if (!sizeChanged && !faceChanged) {
    if (set.given) redisplayAll(ctx);
    return;
  }
  SSSetColFont(ctx);
  if (ctx->stdRowHeight <= 0) ctx->stdRowHeight = d->pointSize;
  // The text of "0" in the default face and size sets the character width unit.
  if (const char* name = SSGetFontNameFromIndex(ctx, &d->faceTable, 0)) {
    // The width comes in thousandths of an inch and is rounded up to whole pixels: at 96 dots per
    // inch, 70 gives (6720 + 999) / 1000 = 7.
    const long mils = ImgTextWidth(name, d->pointSize, (style & 3) == 1, ((style >> 2) & 3) == 1, "0", 1);
    if (mils > 0) ctx->charWidthUnit = int16_t(std::max<long>(1, (mils * SS_SCREEN_DPI + 999) / 1000));
  }
  // The row height is shared by the windows, so growth in one restarts the pass for all: a
  // standard height of 12 gives a unit of 16, and one growth makes them 14 and 18. The limit of
  // 255 ends the loop.
  for (int again = 1; again;) {
    again = 0;
    ctx->rowHeightUnit = int16_t(std::max<int>(ctx->stdRowHeight, 10) + 4);
    for (uint32_t id : allViews(ctx)) {
      if (ObjType(ctx, id) != SS_TYPE_VIEW) continue;
      auto* v = static_cast<ViewObj*>(ObjPtr(ctx, id));
      if (v->dispFlags & VIEW_F_HEIGHTS) v->defRowHeight = ctx->stdRowHeight;
      if (v->dispFlags & VIEW_F_WIDTHS) v->defColWidth = ctx->docColWidth;
      v->dispChanged = 1;
    }
    if (ctx->noDisplay) break;
    SSWin* const current = ctx->curWin;
    for (int w = 0; w < ctx->nWins && !again; ++w) {
      ctx->curWin = &ctx->wins[w];
      if (GorchWindow(ctx) && ctx->stdRowHeight + 2 <= kMaxRowHeight) {
        ctx->stdRowHeight = int16_t(ctx->stdRowHeight + 2);
        bellmsg(ctx, 27699);
        again = 1;
      } else {
        VfyWindow(ctx);
      }
    }
    // Restored before a new pass too, since the window checks run with curWin set to the window at
    // hand.
    ctx->curWin = current;
  }
}
