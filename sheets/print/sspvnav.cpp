// Moving about an open print preview: pages and views, the fitted and the actual
// size, scrolling an actual-size page, the scroll bars' values and the status line.
#include "sspreview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "refstr.h"
#include "uisvc.h"
#include "verify.h"
#include "xlt.h"

namespace {

// The fitted page, saved while the page is shown at actual size (one per process).
struct ZoomSave {
  int32_t width, height, scale, left, top;
} zoomS;

std::string gStatus;

bool open(SSX* ctx) { return ctx->preview && ctx->preview->previewActive; }

// Null when curView is outside pageLists; pageCount turns that into 0, and then there is no next
// page to go to.
const PrintPageList* pagesOf(const PreviewState* pv) {
  if (pv->curView < 0 || size_t(pv->curView) >= pv->pageLists.size()) return nullptr;
  return pv->pageLists[size_t(pv->curView)].pages;
}
int pageCount(const PreviewState* pv) {
  const PrintPageList* l = pagesOf(pv);
  return l ? int(l->pages.size()) : 0;
}

// printClip holds left, top, width and height in area mils, so 16000 opens a clip of 1600 pixels
// each way.
void resetClip(PreviewState* pv) {
  const int32_t full[4] = {0, 0, 16000, 16000};
  std::memcpy(pv->printClip, full, sizeof full);
}

void whitePaper(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  clearPreviewBlock(ctx, pv->pageLeft, pv->pageTop, pv->pageShownWidth, pv->pageShownHeight, 1, 0);
}

// The clip is reset first because the window's drawing is cut to printClip, and a strip's clip
// left there would keep the rest of the page from being painted.
void redraw(SSX* ctx) {
  resetClip(ctx->preview);
  whitePaper(ctx);
  PreviewPage(ctx);
}

// The strip a scroll uncovered (pixels) is painted and drawn again.
void drawStrip(SSX* ctx, int32_t x, int32_t y, int32_t w, int32_t h) {
  PreviewState* pv = ctx->preview;
  // The strip comes in pixels but printClip is in mils. PreviewPage draws with this clip in force,
  // which holds the drawing to the strip, and the clip must be opened again afterwards for later
  // drawing.
  const int32_t clip[4] = {pvPixToMil(x), pvPixToMil(y), pvPixToMil(w), pvPixToMil(h)};
  std::memcpy(pv->printClip, clip, sizeof clip);
  clearPreviewBlock(ctx, x, y, w, h, 0, 0);
  PreviewPage(ctx);
  resetClip(pv);
}

}  // namespace

const std::string& ssPreviewStatusText() { return gStatus; }

void SSPreviewNextPage(SSX* ctx) {
  if (!open(ctx)) return;
  PreviewState* pv = ctx->preview;
  if (pv->curPage + 1 >= pageCount(pv)) return;
  ++pv->curPage;
  pv->request.firstPage = pv->request.lastPage = pv->curPage;
  redraw(ctx);
}

void SSPreviewPrevPage(SSX* ctx) {
  if (!open(ctx)) return;
  PreviewState* pv = ctx->preview;
  if (pv->curPage <= 0) {
    pv->curPage = 0;
    return;
  }
  --pv->curPage;
  pv->request.firstPage = pv->request.lastPage = pv->curPage;
  redraw(ctx);
}

void SSPreviewNextView(SSX* ctx) {
  if (!open(ctx)) return;
  PreviewState* pv = ctx->preview;
  if (pv->curView + 1 >= int32_t(pv->request.views.size())) return;
  ++pv->curView;
  // A page index belongs to its view, and the new view may have fewer pages, so a change of view
  // starts at page 0.
  pv->curPage = 0;
  redraw(ctx);
}

void SSPreviewPrevView(SSX* ctx) {
  if (!open(ctx)) return;
  PreviewState* pv = ctx->preview;
  if (pv->curView <= 0) return;
  --pv->curView;
  pv->curPage = 0;
  redraw(ctx);
}

void SSPreviewRepaintWindow(SSX* ctx) {
  if (open(ctx)) redraw(ctx);
}

void SSPreviewTrueZoomMode(SSX* ctx) {
  if (!open(ctx)) return;
  PreviewState* pv = ctx->preview;
  if (!pv->trueSize) {
    // The fitted values must be saved before the lines below overwrite them; the other branch has
    // no other source for them.
    zoomS = {pv->pageShownWidth, pv->pageShownHeight, pv->previewScale, pv->pageLeft, pv->pageTop};
    resetClip(pv);
    pv->trueSize = 1;
    pv->pageShownWidth = pv->paperWidth;
    pv->pageShownHeight = pv->paperHeight;
    pv->pageLeft = pv->pageTop = 0;
    pv->previewScale = 100;
    whitePaper(ctx);
  } else {
    clearPreviewBlock(ctx, 0, 0, pv->areaWidth, pv->areaHeight, 1, 1);
    pv->trueSize = 0;
    pv->pageShownWidth = zoomS.width;
    pv->pageShownHeight = zoomS.height;
    pv->previewScale = zoomS.scale;
    pv->pageLeft = zoomS.left;
    pv->pageTop = zoomS.top;
    resetClip(pv);
    whitePaper(ctx);
  }
  PreviewPage(ctx);
}

void SSPreviewScroll(SSX* ctx, char code) {
  // Distances are pixels, 30 for the first four codes and 10 for the digits. Left and right stand
  // in opposite order in the two groups: '&' is right and '\'' left, but '4' is left and '5'
  // right.
  switch (code) {
    case '$': SSPreviewScrollUp(ctx, 30); break;
    case '%': SSPreviewScrollDown(ctx, 30); break;
    case '&': SSPreviewScrollRight(ctx, 30); break;
    case '\'': SSPreviewScrollLeft(ctx, 30); break;
    case '2': SSPreviewScrollUp(ctx, 10); break;
    case '3': SSPreviewScrollDown(ctx, 10); break;
    case '4': SSPreviewScrollLeft(ctx, 10); break;
    case '5': SSPreviewScrollRight(ctx, 10); break;
    default: break;
  }
}

// Scrolling along one axis: back (left, up) brings the page's near edge toward the
// area's origin, no further than 0; on (right, down) moves it until its far edge
// meets the area's.
namespace {
void scrollAxis(SSX* ctx, bool vertical, bool back, int32_t d) {
  PreviewState* pv = ctx->preview;
  if (!open(ctx) || d <= 0) return;
  // A reference, so the assignments below move the page itself. The offset is in mils and is 0 or
  // negative once the page has been scrolled, while d, area and across are pixels.
  int32_t& offset = vertical ? pv->pageTop : pv->pageLeft;
  const int32_t shown = vertical ? pv->pageShownHeight : pv->pageShownWidth;
  const int32_t area = pvMilToPix(vertical ? pv->areaHeight : pv->areaWidth);
  const int32_t across = pvMilToPix(vertical ? pv->areaWidth : pv->areaHeight);
  int32_t strip = 0;
  if (back) {
    if (offset >= 0) return;
    const int32_t edge = pvMilToPix(offset);
    if (edge + d > 0) d = -edge;
    if (d <= 0) return;
    // Reaching the edge stores an exact 0, since adding converted pixels could leave a few mils
    // over, and the scroll bar code tests for 0.
    offset = d == -edge ? 0 : offset + pvPixToMil(d);
  } else {
    const int32_t far = pvMilToPix(offset + shown);
    // For a page 11000 mils long in an area of 6000, area is 600; at offset -4900 far is 610, so a
    // step of 30 becomes 10. A page that already ends inside the area gives a d of 0 or less and
    // stays put.
    if (far - d < area) d = far - area;
    if (d <= 0) return;
    offset -= pvPixToMil(d);
    strip = area - d;
  }
  const int32_t moved = back ? d : -d;
  // The offset is already updated here: the copy shifts the pixels that stay visible, then
  // drawStrip draws the page at its new corner into the gap, which lies at 0 going back and at
  // area - d going on.
  ssPreviewCopyArea(ctx, vertical ? 0 : moved, vertical ? moved : 0);
  if (vertical) drawStrip(ctx, 0, strip, across, d);
  else drawStrip(ctx, strip, 0, d, across);
  if (vertical) SSPreviewVertScroll(ctx);
  else SSPreviewHorScroll(ctx);
}
}  // namespace

void SSPreviewScrollLeft(SSX* ctx, int32_t d) { scrollAxis(ctx, false, true, d); }
void SSPreviewScrollRight(SSX* ctx, int32_t d) { scrollAxis(ctx, false, false, d); }
void SSPreviewScrollUp(SSX* ctx, int32_t d) { scrollAxis(ctx, true, true, d); }
void SSPreviewScrollDown(SSX* ctx, int32_t d) { scrollAxis(ctx, true, false, d); }

void SSPreviewHorScroll(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  if (!pv) return;
  PreviewDesc& d = pv->previewDesc;
  if (pv->trueSize && pv->pageShownWidth > 0) {
    d.hSize = int32_t(int64_t(pv->areaWidth) * 32767 / pv->pageShownWidth);
    // A value of 1 stands for the page at its left edge, and SSPreviewGetPage tests for it. Other
    // values use the scale that method reverses: with an area of 6000 mils, pageLeft -3000 gives
    // 16383.
    d.hValue = pv->pageLeft == 0 ? 1 : int32_t(int64_t(pv->pageLeft) * -32767 / pv->areaWidth);
  } else {
    d.hSize = 32766;
    d.hValue = 1;
  }
}

void SSPreviewVertScroll(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  if (!pv) return;
  PreviewDesc& d = pv->previewDesc;
  if (pv->trueSize && pv->pageShownHeight > 0) {
    d.vSize = int32_t(int64_t(pv->areaHeight) * 32767 / pv->pageShownHeight);
    d.vValue = pv->pageTop == 0 ? 1 : int32_t(int64_t(pv->pageTop) * -32767 / pv->areaHeight);
  } else {
    // For a fitted page the bar chooses pages: 4 pages give a size of 8191, and curPage 2 the
    // value 16382. At least 1 is used so that a view without pages doesn't divide by zero.
    const int n = std::max(pageCount(pv), 1);
    d.vSize = 32767 / n;
    d.vValue = pv->curPage * d.vSize;
  }
}

void SSPreviewGetPage(SSX* ctx, int horizontal) {
  if (!open(ctx)) return;
  PreviewState* pv = ctx->preview;
  const PreviewDesc& d = pv->previewDesc;
  if (!pv->trueSize) {
    if (horizontal) return;
    const int n = std::max(pageCount(pv), 1);
    const int size = std::max(32767 / n, 1);
    // Rounding leaves a remainder at the end of the bar: with 4 pages 32767 / 8191 is 4, which is
    // cut to index 3, the last page.
    const int page = std::min(d.vValue / size, n - 1);
    pv->curPage = std::max(page, 0);
    whitePaper(ctx);
    PreviewPage(ctx);
    return;
  }
  if (horizontal) {
    if (d.hValue == 1) return SSPreviewScrollLeft(ctx, -pvMilToPix(pv->pageLeft));
    const int32_t c = int32_t(int64_t(d.hValue) * pv->areaWidth / 32767) + pv->pageLeft;
    if (c >= 0) SSPreviewScrollRight(ctx, pvMilToPix(c));
    else SSPreviewScrollLeft(ctx, pvMilToPix(-c));
  } else {
    if (d.vValue == 1) return SSPreviewScrollUp(ctx, -pvMilToPix(pv->pageTop));
    const int32_t c = int32_t(int64_t(d.vValue) * pv->areaHeight / 32767) + pv->pageTop;
    if (c >= 0) SSPreviewScrollDown(ctx, pvMilToPix(c));
    else SSPreviewScrollUp(ctx, pvMilToPix(-c));
  }
}

std::string getcurpagestr(int pageNo, int across) {
  std::string s = std::to_string(pageNo);
  if (across <= 0) return s;
  // Letters run from 1 for A to 26 for Z, then in pairs: 27 is AA and 52 is AZ, so page 3 at
  // across 28 reads 3AB.
  if (across <= 26) return s + char('A' + across - 1);
  s += char('A' + (across - 1) / 26 - 1);
  s += char('A' + (across - 1) % 26);
  return s;
}

std::string formPreviewStatusString(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  const char* format = pv->trueSize
                           ? "View %d of %d          View: %s                     Page %s of %s           Zoom"
                           : "View %d of %d          View: %s                     Page %s of %s ";
  std::string label, page = "1";
  int rows = 1;
  if (pv->curView >= 0 && size_t(pv->curView) < pv->request.views.size()) {
    const PrintViewEntry& e = pv->request.views[size_t(pv->curView)];
    char buf[1100] = {};
    getplatestr(ctx, buf, e.sheet, 1);
    label = buf + e.viewName;
  }
  if (const PrintPageList* l = pagesOf(pv)) {
    // The total counts rows of pages only, as the page's letters give its place across: 2 rows of
    // 3 pages read "of 2", not "of 6".
    rows = l->pageRowsLess1 + 1;
    if (pv->curPage >= 0 && size_t(pv->curPage) < l->pages.size())
      if (const auto* info = static_cast<const PreviewPageInfo*>(l->pages[size_t(pv->curPage)].previewInfo))
        page = getcurpagestr(info->pageNo, info->across);
  }
  char text[2400];
  std::snprintf(text, sizeof text, XLT(format), pv->curView + 1, int(pv->request.views.size()), label.c_str(),
                page.c_str(), std::to_string(rows).c_str());
  return text;
}

void SSPreviewStatusMessage(SSX* ctx) {
  gStatus = formPreviewStatusString(ctx);
  // Showing the text also sets the scroll bars from previewDesc, so changed bar values reach the
  // window here.
  ssPreviewShowStatus(ctx, gStatus.c_str());
}
