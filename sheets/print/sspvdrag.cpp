// The preview's margin lines and column boundaries dragged with the pointer, the
// conversion of a finished drag into a margin or a column width, the pointer's
// shapes, and the preview window's event handler (window events and scroll bars).
#include "sspreview.h"

#include <cstdlib>

#include "kvwindow.h"
#include "rowheight.h"
#include "verify.h"

// Turns pointer and scroll events of the preview window into dragged lines, new margins or column
// widths, and page moves. HandlePrintPreviewEvent drives it: a press picks a line through
// SSPreviewWhatDragged, motion moves it with SSPreviewUpdateDragging, and the release applies it
// in SSPreviewUpdate and lays the page out again. The low six bits of dragState say what is
// dragged and 0x40 that the button is held. This variable holds the line now on screen in pixels;
// it is both what must be erased and where the drag ends.
PreviewDragLine oldpoints{0, 0, 0, 0};

namespace {

// Only the entry points test this; the other functions use ctx->preview directly and rely on an
// open preview.
bool open(SSX* ctx) { return ctx->preview && ctx->preview->previewActive; }
// A line can be caught one pixel to either side: a line at 100 answers to 99, 100 and 101.
bool near(int a, int b) { return std::abs(a - b) <= 1; }

int32_t lineX(const PreviewState* pv, int i) { return pvMilToPix(pv->marginLines[i]); }

// Drawing is by inversion, so calling this twice with the same oldpoints removes the line. Each
// change of oldpoints during a drag therefore needs one call before and one after.
void drawDragLine(SSX* ctx) {
  const int16_t pts[4] = {oldpoints.x1, oldpoints.y1, oldpoints.x2, oldpoints.y2};
  SSPreviewDrawLine(ctx, 2, pts);
}

// The margin lines in pixels with the actual-size offset.
void marginLines(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  // marginLines 0 and 1 are the x of the left and right margins, 2 and 3 the y of the top and
  // bottom ones. At actual size the page's own offset is added to them.
  const int32_t ox = pv->trueSize ? pvMilToPix(pv->pageLeft) : 0, oy = pv->trueSize ? pvMilToPix(pv->pageTop) : 0;
  const int16_t top = int16_t(pvMilToPix(pv->pageTop)), bottom = int16_t(pvMilToPix(pv->pageTop + pv->pageShownHeight));
  const int16_t left = int16_t(pvMilToPix(pv->pageLeft)), right = int16_t(pvMilToPix(pv->pageLeft + pv->pageShownWidth));
  for (int i = 0; i < 2; ++i) {
    const int16_t x = int16_t(lineX(pv, i) + ox);
    const int16_t v[4] = {x, top, x, bottom};
    SSPreviewDrawLine(ctx, 2, v);
  }
  for (int i = 2; i < 4; ++i) {
    const int16_t y = int16_t(pvMilToPix(pv->marginLines[i]) + oy);
    const int16_t h[4] = {left, y, right, y};
    SSPreviewDrawLine(ctx, 2, h);
  }
}

}  // namespace

void SSPreviewShowMargins(SSX* ctx) {
  if (open(ctx)) marginLines(ctx);
}
// The lines are drawn inverted: drawing them again takes them away.
void SSPreviewHideMargins(SSX* ctx) {
  if (open(ctx)) marginLines(ctx);
}

int ssPreviewDragKind(const PreviewState* pv) {
  // Kinds are not in bit order: bit 1 is a column (6), bits 2 to 5 are the left, right, top and
  // bottom margins (1 to 4). The lowest set bit wins, and the held bit 0x40 is not looked at.
  static const int kinds[6] = {5, 6, 1, 2, 3, 4};
  for (int bit = 0; bit < 6; ++bit)
    if (pv->dragState & (1 << bit)) return kinds[bit];
  return -1;
}

int IsAnyColDragged(SSX* ctx, int x, int, int* index) {
  PreviewState* pv = ctx->preview;
  // Column boundaries can be caught only when this grid bit of the page setup is on. Of boundaries
  // closer than the catching distance, the first in the list is taken.
  if (!(ctx->doc->page.grid & 1)) return 0;
  for (size_t i = 0; i < pv->prvCols.size(); ++i)
    if (near(x, pv->prvCols[i].x)) {
      *index = int(i);
      return 1;
    }
  return 0;
}

// Keeps a column at least one character plus the column margin wide. With 8 and 4 pixels and a
// left margin at 50, x must be above 62; if the previous boundary is at 120, x must also be at
// least 132. prvColDragged must already be set; the first column has no previous boundary to test.
int AllowColDragging(SSX* ctx, int x, int left, int right) {
  PreviewState* pv = ctx->preview;
  const PrintState* p = ctx->print;
  const int cw = pvMilToPix(p ? p->prtCharWidth : 0), ca = pvMilToPix(p ? p->prtColMargin : 0);
  if (x >= right || x <= left + cw + ca) return 0;
  const int i = pv->prvColDragged;
  if (i <= 0) return 1;
  return x >= pv->prvCols[size_t(i - 1)].x + cw + ca;
}

int SSPreviewWhatDragged(SSX* ctx, int x, int y) {
  PreviewState* pv = ctx->preview;
  int kind = -1;
  // Margins are tested before columns, so a margin wins where the two lie together. The bit set
  // here is what ssPreviewDragKind later reads back; with nothing near, neither dragState nor the
  // screen changes.
  if (near(x, lineX(pv, 0))) kind = 1, pv->dragState |= 1 << 2;
  else if (near(x, lineX(pv, 1))) kind = 2, pv->dragState |= 1 << 3;
  else if (near(y, pvMilToPix(pv->marginLines[2]))) kind = 3, pv->dragState |= 1 << 4;
  else if (near(y, pvMilToPix(pv->marginLines[3]))) kind = 4, pv->dragState |= 1 << 5;
  else {
    int index = 0;
    if (!IsAnyColDragged(ctx, x, y, &index)) return -1;
    pv->prvColDragged = int16_t(index);
    kind = 6;
    pv->dragState |= 1 << 1;
  }
  // Top and bottom margins drag a horizontal line across the page, the others a vertical one down
  // it. It is drawn at once, so that the first update has a line to erase.
  if (kind == 3 || kind == 4)
    oldpoints = {int16_t(pvMilToPix(pv->pageLeft)), int16_t(y), int16_t(pvMilToPix(pv->pageLeft + pv->pageShownWidth)),
                 int16_t(y)};
  else
    oldpoints = {int16_t(x), int16_t(pvMilToPix(pv->pageTop)), int16_t(x),
                 int16_t(pvMilToPix(pv->pageTop + pv->pageShownHeight))};
  drawDragLine(ctx);
  return kind;
}

// A margin must stay inside the page and more than 100 pixels from its opposite. With the right
// margin at 600, the left one follows up to 499. A position outside the limits is ignored and the
// line stays at the last allowed place, which is also what the release then applies.
void SSPreviewUpdateDragging(SSX* ctx, int kind, int x, int y) {
  PreviewState* pv = ctx->preview;
  const int left = pvMilToPix(pv->pageLeft), right = pvMilToPix(pv->pageLeft + pv->pageShownWidth);
  const int top = pvMilToPix(pv->pageTop), bottom = pvMilToPix(pv->pageTop + pv->pageShownHeight);
  const int l = lineX(pv, 0), r = lineX(pv, 1), t = pvMilToPix(pv->marginLines[2]), b = pvMilToPix(pv->marginLines[3]);
  bool follow = false;
  switch (kind) {
    case 1: follow = x > left && x < r - 100; break;
    case 2: follow = x < right && x > l + 100; break;
    case 3: follow = y > top && y < b - 100; break;
    case 4: follow = y < bottom && y > t + 100; break;
    case 6: follow = AllowColDragging(ctx, x, l, r) != 0; break;
    default: break;
  }
  if (!follow) return;
  // Erase, move, draw: the old line can only be removed while oldpoints still holds its place.
  drawDragLine(ctx);
  if (kind == 3 || kind == 4) oldpoints.y1 = oldpoints.y2 = int16_t(y);
  else oldpoints.x1 = oldpoints.x2 = int16_t(x);
  drawDragLine(ctx);
}

void SSPreviewColDisplayUpdate(SSX* ctx, int32_t w) {
  PreviewState* pv = ctx->preview;
  const PrintState* p = ctx->print;
  if (!p || pv->prvColDragged < 0 || size_t(pv->prvColDragged) >= pv->prvCols.size()) return;
  const int col = pv->prvCols[size_t(pv->prvColDragged)].number;
  int32_t a = w, c = pvMilToPix(p->prtCharWidth);
  // At actual size both width and character width are taken in mils, otherwise both in pixels, so
  // the quotient is in characters either way.
  if (pv->trueSize) {
    a = pvPixToMil(w);
    c = p->prtCharWidth;
  }
  if (c <= 0) return;
  // The division is whole, so part of a character is dropped before the scale is undone: 100 over
  // 8 gives 12, and at a preview scale of 50% the column becomes 24 characters wide.
  const int chars = int((a / c) * 100.0 / pv->previewScale);
  const int sheet = pv->request.views[size_t(pv->curView)].sheet;
  SetColWidth(ctx, col, chars, sheet);
}

// Reads the result of a drag from oldpoints and the kind bits, so it must run before those bits
// are cleared. Without a margin or column kind it changes nothing and skips the new layout.
void SSPreviewUpdate(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  const int kind = ssPreviewDragKind(pv);
  SSPageSetup& setup = ctx->doc->page;
  const int left = pvMilToPix(pv->pageLeft), top = pvMilToPix(pv->pageTop);
  const int width = pvMilToPix(pv->pageShownWidth), height = pvMilToPix(pv->pageShownHeight);
  const int scale = pv->previewScale > 0 ? pv->previewScale : 100;
  switch (kind) {
    // A margin is the distance from its page edge to the line, with the preview scale undone: 500
    // mils on screen at 50% are stored as 1000.
    case 1: setup.left = pvPixToMil(oldpoints.x1 - left) * 100 / scale; break;
    case 2: setup.right = pvPixToMil(left + width - oldpoints.x1) * 100 / scale; break;
    case 3: setup.top = pvPixToMil(oldpoints.y1 - top) * 100 / scale; break;
    case 4: setup.bottom = pvPixToMil(top + height - oldpoints.y1) * 100 / scale; break;
    case 6: {
      const int i = pv->prvColDragged;
      // The width runs from the previous boundary, or from the left margin for the first column,
      // less the column margin that the layout puts between them.
      const int prev = i > 0 ? pv->prvCols[size_t(i - 1)].x : lineX(pv, 0);
      const int ca = pvMilToPix(ctx->print ? ctx->print->prtColMargin : 0);
      SSPreviewColDisplayUpdate(ctx, oldpoints.x1 - prev - ca);
      break;
    }
    default: return;
  }
  SSPreviewReformat(ctx, pv->curPage, 1);
}

// Clears the six kind bits and keeps 0x40 and 0x80.
void SSPreviewResetRowColMargin(SSX* ctx) { ctx->preview->dragState &= 0xC0; }

void SSPreviewChangePointer(SSX* ctx, int x, int y) {
  PreviewState* pv = ctx->preview;
  int index = 0, shape = 5;
  if (near(x, lineX(pv, 0)) || near(x, lineX(pv, 1))) shape = 11;
  else if (near(y, pvMilToPix(pv->marginLines[2])) || near(y, pvMilToPix(pv->marginLines[3]))) shape = 13;
  else if (IsAnyColDragged(ctx, x, y, &index)) shape = 11;
  // The drawing mark is raised while the cursor changes and put back to its earlier value, not to
  // 0, since it may already have been set.
  const int32_t saved = pv->previewDrawing;
  pv->previewDrawing = 1;
  // Motion events come in streams, so the cursor is defined only when the shape differs from the
  // last one. The shape is an index into names, and the three values it can take here all have an
  // entry.
  if (shape != pv->pointerShape) {
    pv->pointerShape = shape;
    static const char* const names[16] = {nullptr, nullptr, nullptr, nullptr, nullptr, "cross hair",
                                          nullptr, nullptr, nullptr, nullptr, nullptr, "left right ",
                                          nullptr, "up down", nullptr, nullptr};
    if (pv->previewWidget) KVDefineAppCursor(pv->previewWidget, ZXmBindCursor(names[shape]));
  }
  pv->previewDrawing = saved;
}

void SSPreviewRowColDragSpace(SSX* ctx, int count, int kind) {
  PreviewState* pv = ctx->preview;
  // Old entries are replaced with zeros, and a negative count gives an empty list. Kind 6 is
  // columns and 5 rows; others are reported as a fault.
  if (kind == 6) pv->prvCols.assign(size_t(std::max(count, 0)), PreviewCol{0, 0});
  else if (kind == 5) pv->prvRows.assign(size_t(std::max(count, 0)), PreviewCol{0, 0});
  else SSFault(ctx, __FILE__, __LINE__);
}

// kind says what event points to, 2 a window event and 3 a scroll event, and the cast relies on
// it.
void HandlePrintPreviewEvent(SSX* ctx, const void* event, int kind) {
  if (!open(ctx) || !event) return;
  PreviewState* pv = ctx->preview;
  if (kind == 2) {
    const auto* e = static_cast<const KvXEvent*>(event);
    const int x = e->x, y = e->y;
    switch (e->type) {
      case KV_EV_EXPOSE: {
        if (e->button != 0) return;   // more exposures follow: the last one repaints
        int32_t saved[4];
        // At actual size the clip is widened for the repaint and restored after PreviewPage, so
        // later drawing keeps its own clip. The whole area is cleared first, then the page on top
        // of it, then the content is drawn.
        std::copy(pv->printClip, pv->printClip + 4, saved);
        if (pv->trueSize) {
          const int32_t full[4] = {0, 0, 16000, 16000};
          std::copy(full, full + 4, pv->printClip);
        }
        clearPreviewBlock(ctx, 0, 0, pv->areaWidth, pv->areaHeight, 1, 1);
        clearPreviewBlock(ctx, pv->pageLeft, pv->pageTop, pv->pageShownWidth, pv->pageShownHeight, 1, 0);
        PreviewPage(ctx);
        if (pv->trueSize) std::copy(saved, saved + 4, pv->printClip);
        return;
      }
      case KV_EV_MOTION:
        if (!pv->marginsShown) return;
        // With the button held, motion moves the dragged line; otherwise it only updates the
        // pointer's shape.
        if ((pv->dragState & 0x40) && ssPreviewDragKind(pv) > 0) SSPreviewUpdateDragging(ctx, ssPreviewDragKind(pv), x, y);
        else SSPreviewChangePointer(ctx, x, y);
        return;
      case KV_EV_BUTTON_PRESS: {
        // A press during a drag is ignored, since a second kind bit and a new oldpoints would
        // leave the first line on screen.
        if (!pv->marginsShown || (pv->dragState & 0x40)) return;
        const int k = SSPreviewWhatDragged(ctx, x, y);
        if (k > 0) {
          pv->dragState |= 0x40;
          SSPreviewUpdateDragging(ctx, k, x, y);
        }
        return;
      }
      case KV_EV_BUTTON_RELEASE:
        if (!pv->marginsShown || !(pv->dragState & 0x40)) return;
        // The update comes first because it still needs the kind bits that the reset removes.
        SSPreviewUpdate(ctx);
        pv->dragState &= uint8_t(~0x40);
        SSPreviewResetRowColMargin(ctx);
        return;
      default: return;
    }
  }
  if (kind != 3) return;
  const auto* s = static_cast<const PreviewScrollEvent*>(event);
  // A reason outside the scroll bar's codes is reported and ignored.
  switch (s->vReason) {
    case 0: break;
    case 1: if (pv->trueSize) SSPreviewScroll(ctx, '3'); break;
    case 2: if (pv->trueSize) SSPreviewScroll(ctx, '2'); break;
    // Reasons 3 and 4 scroll at actual size but turn the page otherwise; 1 and 2 then do nothing.
    // The horizontal bar below never turns pages.
    case 3: if (pv->trueSize) SSPreviewScroll(ctx, '%'); else SSPreviewNextPage(ctx); break;
    case 4: if (pv->trueSize) SSPreviewScroll(ctx, '$'); else SSPreviewPrevPage(ctx); break;
    case 5: SSPreviewGetPage(ctx, 0); break;
    default: SSFault(ctx, __FILE__, __LINE__); break;
  }
  // One event can carry both reasons, and the vertical one is handled first.
  switch (s->hReason) {
    case 0: break;
    case 1: if (pv->trueSize) SSPreviewScroll(ctx, '5'); break;
    case 2: if (pv->trueSize) SSPreviewScroll(ctx, '4'); break;
    case 3: if (pv->trueSize) SSPreviewScroll(ctx, '&'); break;
    case 4: if (pv->trueSize) SSPreviewScroll(ctx, '\''); break;
    case 5: SSPreviewGetPage(ctx, 1); break;
    default: SSFault(ctx, __FILE__, __LINE__); break;
  }
}

// A constant answer: the argument is not looked at, so callers get 0 whether or not a preview is
// open.
int CheckForPreviewWindow(const void*) { return 0; }
int IsPreviewWriteOk() { return 1; }
