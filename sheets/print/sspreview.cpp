// The print preview's state, its pagination of every view of the request with the
// print machinery, the scale it shows a page at, and the drawing of the current page
// (headers, footers and the page) into the preview window.
#include "sspreview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hdrftr.h"
#include "imgtext.h"
#include "kvprint.h"
#include "shared.h"
#include "prtdraw.h"
#include "refparse.h"
#include "refstr.h"
#include "ssprinset.h"
#include "ssxinit.h"
#include "startup.h"
#include "views.h"
#include "xlt.h"

namespace {

// Needs ctx->print to exist already; SSPreview and PreviewPage both get it from
// AllocMemForPrintStruct before they call SSCalPreviewScaleFactor, which reads the state through
// here.
PrintState& ps(SSX* ctx) { return *ctx->print; }

void setError(SSX* ctx, const char* title, const std::string& text) {
  ssSetTaskText(ctx, &ctx->errorTitle, title);
  ssSetTaskText(ctx, &ctx->errorText, text.c_str());
}

// A width or height of 0 in the page setup falls back, each on its own, to the default paper, with
// the two defaults swapped for landscape. Sizes the document does give are used as they stand and
// are not swapped.
void paperOf(SSX* ctx, int landscape, int32_t* w, int32_t* h) {
  const SSPageSetup& p = ctx->doc->page;
  *w = p.width;
  *h = p.height;
  if (!landscape) {
    if (!*w) *w = SSPrintPageWidth;
    if (!*h) *h = SSPrintPageHeight;
  } else {
    if (!*w) *w = SSPrintPageHeight;
    if (!*h) *h = SSPrintPageWidth;
  }
}

// Overwrites these switches in the request with the document's, whatever the caller passed. Code
// that compares the old request.landscape with the new setup has to do so before this call.
void copyFromSetup(SSX* ctx, PreviewState* pv) {
  const SSPageSetup& p = ctx->doc->page;
  pv->previewMargins[0] = p.left;
  pv->previewMargins[1] = p.right;
  pv->previewMargins[2] = p.top;
  pv->previewMargins[3] = p.bottom;
  pv->request.landscape = (p.flags & PAGE_LANDSCAPE) ? 1 : 0;
  pv->request.centerHoriz = (p.flags & PAGE_HCENTRE) ? 1 : 0;
  pv->request.centerVert = (p.flags & PAGE_VCENTRE) ? 1 : 0;
  pv->request.printHeaders = (p.flags & PAGE_HEADERS) ? 1 : 0;
  pv->fitToPages = (p.flags & PAGE_FIT) ? 1 : 0;
}

void resetClip(PreviewState* pv) {
  const int32_t full[4] = {0, 0, 16000, 16000};
  std::memcpy(pv->printClip, full, sizeof full);
}

}  // namespace

PreviewState* ssPreview(SSX* ctx) { return ctx ? ctx->preview : nullptr; }

// Fits the paper into a box of 6000 by 8000 mils (8000 by 6000 for landscape) centred on 4250, the
// middle of the 8500 mil area. For portrait paper of 8500 by 11000 the ratios are 0.705 and 0.727,
// so the width decides: shown 6000 by 7764, left 1250, top 368. Both paper sizes must be above 0,
// since they divide.
void ssPreviewPageGeometry(PreviewState* pv, int landscape, int32_t w, int32_t h) {
  const double fitW = landscape ? 8000 : 6000, fitH = landscape ? 6000 : 8000;
  const double fx = fitW / w, fy = fitH / h;
  if (fx < fy) {
    pv->pageShownWidth = int32_t(fitW);
    pv->pageShownHeight = int32_t(fx * h);
  } else {
    pv->pageShownHeight = int32_t(fitH);
    pv->pageShownWidth = int32_t(fy * w);
  }
  // Cut to a whole percent, 70 in the example, so contents drawn at this scale can come out
  // slightly smaller than the shown page.
  pv->previewScale = int32_t(std::min(fx, fy) * 100);
  pv->pageLeft = 4250 - pv->pageShownWidth / 2;
  pv->pageTop = 4250 - pv->pageShownHeight / 2;
  pv->paperWidth = w;
  pv->paperHeight = h;
}

void AllocMemForPreviewStruct(SSX* ctx, int count) {
  PreviewState* pv = ctx->preview;
  // The old records own raw pointers, so they are released before assign overwrites them. The
  // request's views are kept, because SSPreview is about to paginate them.
  FreeAndNullPreviewStruct(ctx, int(pv->pageLists.size()), 0);
  pv->pageLists.assign(size_t(std::max(count, 0)), PreviewViewPages{});
  for (PreviewViewPages& r : pv->pageLists) {
    r.pages = new PrintPageList;
    r.spare = new int32_t[1]();
  }
}

// Frees what the first count records own but leaves the records in place with null pointers, so a
// second call finds nothing to delete. With freeList set, the request's view list goes too.
void FreeAndNullPreviewStruct(SSX* ctx, int count, int freeList) {
  PreviewState* pv = ctx->preview;
  if (!pv) return;
  if (freeList) {
    // Only a range preview's views are temporary ones made by SSReformatPreviewRange; other views
    // belong to the document and must not be deleted. This runs before the list that names them is
    // cleared.
    if (pv->rangePreview)
      for (const PrintViewEntry& e : pv->request.views) DelTempView(ctx, e.viewName.c_str(), e.sheet);
    pv->request.views.clear();
    pv->rangePreview = 0;
  }
  for (int i = 0; i < count && size_t(i) < pv->pageLists.size(); ++i) {
    PreviewViewPages& r = pv->pageLists[size_t(i)];
    if (r.pages)
      for (PrintPage& page : r.pages->pages) delete static_cast<PreviewPageInfo*>(page.previewInfo);
    delete r.pages;
    r.pages = nullptr;
    delete[] r.spare;
    r.spare = nullptr;
  }
}

// Note the order of the arguments: height comes before width. Callers set both scales to 100
// first, because a setup with neither fit nor a percentage from 1 to 500 leaves them untouched.
// Returns 0 when the scale is usable, 1 with the error texts set when it is too small.
int SSCalPreviewScaleFactor(SSX* ctx, int32_t* height, int32_t* width) {
  PrintState& p = ps(ctx);
  const SSPageSetup& setup = ctx->doc->page;
  if (setup.flags & PAGE_FIT) {
    ssSetZoomFactorAndSizes(ctx, setup.pagesWide, setup.pagesTall, width, height);
  } else if (setup.scaleByPercent && setup.scalePercent >= 1 && setup.scalePercent <= 500) {
    // The room for cells grows as the scale shrinks: at 50 percent a width of 6500 holds 13000
    // mils of unscaled cells, and pagination then works in unscaled sizes.
    p.prtScaleX = p.prtScaleY = setup.scalePercent;
    *width = int32_t(*width / (setup.scalePercent / 100.0));
    *height = int32_t(*height / (setup.scalePercent / 100.0));
  }
  if (p.prtScaleX > 9 && p.prtScaleY > 9) return 0;
  char line[200];
  std::snprintf(line, sizeof line, XLT("Scaling factor %d%% too small."), p.prtScaleX > 0 ? p.prtScaleX : 1);
  std::string text = line;
  text += "\n";
  text += XLT("Should be greater than 10%%.");
  // The first line went through snprintf, which turned its doubled percent sign into one. This
  // line is appended as plain text, so its pair is reduced by hand.
  text.replace(text.find("%%"), 2, 1, '%');
  text += "\n ";
  if (ctx->preview && ctx->preview->previewActive) text += XLT("Exiting print preview.");
  setError(ctx, XLT("Print To Fit failed for Preview"), text);
  return 1;
}

// Paginates each view of the request into the page list of the same index. Reads the paper size
// from the preview state, so ssPreviewPageGeometry must have run. Returns 0, or a failure code
// after freeing the page lists.
int SSPreview(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  PrintState& p = AllocMemForPrintStruct(ctx);
  PrintRequest& rq = pv->request;
  if (rq.deviceKind == 0) rq.deviceKind = int16_t(kvPrintDevice());
  p.prtDevNum = rq.deviceKind;
  SSgetMilPixInfo(ctx, p.prtDevNum, 0);
  const SSPageSetup& setup = ctx->doc->page;
  AllocMemForPreviewStruct(ctx, int(rq.views.size()));
  const int32_t savedScale = p.prtScaleX;
  p.prtScaleX = p.prtScaleY = 100;
  pv->previewDrawing = 1;
  pv->preparedView = -1;
  // Shared by the exits below. The print view is deleted even on success, which is why
  // preparedView is -1 and PreviewPage has to prepare a view again before it draws.
  auto done = [&](int rc) {
    if (p.prtViewId) ssDelPrintView(ctx, p.prtViewId);
    p.prtViewId = 0;
    p.prtView = nullptr;
    p.prtScaleX = p.prtScaleY = savedScale;
    pv->previewDrawing = 0;
    if (rc) FreeAndNullPreviewStruct(ctx, int(pv->pageLists.size()), 0);
    return rc;
  };
  int sequence = 0;
  for (size_t i = 0; i < rq.views.size(); ++i) {
    const PrintViewEntry& e = rq.views[i];
    if (p.prtViewId) ssDelPrintView(ctx, p.prtViewId);
    p.prtViewId = 0;
    if (const int rc = ssSetViewForPrint(ctx, e.viewName.c_str(), e.sheet)) return done(rc);
    PreviewViewPages& rec = pv->pageLists[i];
    // An entry that can't be set up is passed over with an empty page list; the remaining views
    // are still paginated.
    if (InsInitialize(ctx, p.prtView, e.sheet, p.prtDevNum, rq.font, rq.rangeText.c_str()) != 0) continue;
    // Must come before the formatting and the offsets below, which both depend on the heading
    // sizes.
    if (!rq.printHeaders) p.prtRowHdrWidth = p.prtColHdrHeight = 0;
    int32_t w = pv->paperWidth - setup.left - setup.right, h = pv->paperHeight - setup.top - setup.bottom;
    // The view before may have left its own fit or percentage scale here, so each view starts from
    // 100.
    p.prtScaleX = p.prtScaleY = 100;
    if (SSCalPreviewScaleFactor(ctx, &h, &w)) return done(1);
    if (!FormatSS(ctx, rec.pages, w, h)) {
      setError(ctx, XLT("Preview formatting failed"), XLT("Not enough space available"));
      return done(1);
    }
    // A page that continues is a further strip to the right under the same page number; any other
    // page starts a new row of pages. Pages with continues false, true, false get pageNo 1, 1, 2,
    // across 0, 1, 0 and, in the first view, sequence 1, 2, 3.
    int pageNo = 0, across = 0;
    int32_t acrossX = 0, rowY = 0;
    const PrintPage* prev = nullptr;
    for (PrintPage& page : rec.pages->pages) {
      if (page.continues) {
        ++across;
        // Headings, title columns and the inset repeat on each strip, so only the cells' share of
        // the width moves the origin. A strip 6500 wide with 500 of row headings and no titles or
        // inset puts the next one at 6000.
        if (prev) acrossX += prev->width - p.prtRowHdrWidth - p.prtTitleWidth - p.prtTextInset;
      } else {
        if (prev) rowY += prev->height - p.prtColHdrHeight - p.prtTitleHeight - p.prtTextInset;
        ++pageNo;
        across = 0;
        acrossX = 0;
      }
      prev = &page;
      auto* info = new PreviewPageInfo{};
      info->acrossX = acrossX;
      info->rowY = rowY;
      info->pageNo = pageNo;
      info->across = across;
      // Counts on through all views, whereas pageNo starts again at 1 in each.
      info->sequence = ++sequence;
      // With double-sided pages the even ones swap margins, so their contents start at the right
      // margin's width.
      info->originX = (setup.flags & PAGE_DOUBLE) && pageNo % 2 == 0 ? setup.right : setup.left;
      info->originY = setup.top;
      getNewOffsets(ctx, rq.centerVert, rq.centerHoriz, w, h, page, &info->originX, &info->originY);
      page.previewInfo = info;
    }
    // The print state is reused for the next view, so the heading sizes this pagination used are
    // kept for PreviewPage to put back.
    rec.rowHdrWidth = p.prtRowHdrWidth;
    rec.colHdrHeight = p.prtColHdrHeight;
  }
  return done(0);
}

int SSPreviewStart(SSX* ctx, const PrintRequest& request) {
  if (ctx->preview && ctx->preview->previewActive) {
    setError(ctx, XLT("Print Preview"), XLT("Print Preview already running"));
    return 1;
  }
  if (!ctx->preview) ctx->preview = new PreviewState;
  ssFreePrintStateHook = ssFreePrintState;
  PreviewState* pv = ctx->preview;
  const uint8_t flags = ctx->doc->page.flags;
  int32_t w = 0, h = 0;
  paperOf(ctx, (flags & PAGE_LANDSCAPE) != 0, &w, &h);
  ssPreviewPageGeometry(pv, (flags & PAGE_LANDSCAPE) != 0, w, h);
  pv->curPage = pv->curView = 0;
  // Set before pagination because SSCalPreviewScaleFactor looks at it to decide whether its error
  // text mentions leaving the preview.
  pv->previewActive = 1;
  pv->trueSize = 0;
  pv->marginsShown = 0;
  pv->dragState = 0;
  pv->request = request;
  pv->request.colorDevice = request.colorDevice ? 1 : 0;
  // Has to follow the copy of the request, which would otherwise undo the document's settings.
  copyFromSetup(ctx, pv);
  resetClip(pv);
  // There is no window yet and SSPreview has freed the page lists, so this takes less undoing than
  // a full SSPreviewExit.
  if (const int rc = SSPreview(ctx)) {
    pv->previewActive = 0;
    FreeAndNullPrintVariables(ctx);
    return rc;
  }
  const int rc = ssCreatePreviewWin(ctx, 8500, 8500);
  if (rc) {
    SSPreviewExit(ctx);
    return rc;
  }
  return 0;
}

int ssOpenPrintPreview(SSX* ctx, const PrintRequest& request) { return SSPreviewStart(ctx, request); }

void ssFreePrintState(SSX* ctx) {
  if (ctx->preview) {
    // Must run before the delete: PreviewState has no destructor that frees the pages its records
    // point to.
    SSPreviewExit(ctx);
    delete ctx->preview;
    ctx->preview = nullptr;
  }
  delete ctx->inset;
  ctx->inset = nullptr;
}

// Does nothing when no preview is active, so it may be called again. The PreviewState itself stays
// allocated for the next start; ssFreePrintState deletes it.
void SSPreviewExit(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  if (!pv || !pv->previewActive) return;
  ssDestroyPreviewWin(ctx);
  pv->previewActive = 0;
  // Frees through the records, so it has to come before the vector is cleared.
  FreeAndNullPreviewStruct(ctx, int(pv->pageLists.size()), 1);
  pv->pageLists.clear();
  if (ctx->print) {
    if (ctx->print->prtViewId) ssDelPrintView(ctx, ctx->print->prtViewId);
    ctx->print->prtViewId = 0;
    ctx->print->prtView = nullptr;
    FreeAndNullPrintVariables(ctx);
  }
  pv->preparedView = -1;
}

// Draws the current page of the current view and returns 1, or 0 when nothing was drawn. Scales
// set here are put back on the way out, since the print state is shared.
int PreviewPage(SSX* ctx) {
  PreviewState* pv = ctx->preview;
  if (!pv || !pv->previewActive || pv->curView >= int32_t(pv->pageLists.size())) return 0;
  PrintState& p = AllocMemForPrintStruct(ctx);
  const int32_t savedX = p.prtScaleX, savedY = p.prtScaleY;
  PrintRequest& rq = pv->request;
  const SSPageSetup& setup = ctx->doc->page;
  if (rq.colorDevice == 0) p.prtClipFlags |= PRT_CLIP_MONO;
  else p.prtClipFlags &= uint8_t(~PRT_CLIP_MONO);
  const PrintViewEntry& entry = rq.views[size_t(pv->curView)];
  // A document that is fitted or scaled by percentage has its print view prepared anew for each
  // drawing.
  const bool stale = pv->deviceStale || (setup.flags & PAGE_FIT) || setup.scaleByPercent;
  if (pv->deviceStale) {
    if (rq.deviceKind == 0) rq.deviceKind = int16_t(kvPrintDevice());
    p.prtDevNum = rq.deviceKind;
    SSgetMilPixInfo(ctx, p.prtDevNum, 0);
    pv->deviceStale = 0;
  }
  // The page drawing reads the print view's layout, prepared once for the entry
  // shown (and again when the device or the scale may have changed it).
  if (stale || pv->preparedView != pv->curView || !p.prtView) {
    if (p.prtViewId) ssDelPrintView(ctx, p.prtViewId);
    p.prtViewId = 0;
    p.prtView = nullptr;
    // Reset before the steps that can fail, so that after a failure the next call prepares the
    // view again instead of using a half-made one.
    pv->preparedView = -1;
    if (ssSetViewForPrint(ctx, entry.viewName.c_str(), entry.sheet) != 0) return 0;
    if (InsInitialize(ctx, p.prtView, entry.sheet, p.prtDevNum, rq.font, rq.rangeText.c_str()) != 0) return 0;
    pv->preparedView = pv->curView;
  }
  const PreviewViewPages& rec = pv->pageLists[size_t(pv->curView)];
  // Preparing the view may set other heading sizes than those the pages were divided with; a 0
  // here means headings are not printed.
  p.prtRowHdrWidth = rec.rowHdrWidth;
  p.prtColHdrHeight = rec.colHdrHeight;
  TmAmSE = 0;
  pv->previewDrawing = 1;
  p.prtScaleX = p.prtScaleY = 100;
  int32_t w = pv->paperWidth - setup.left - setup.right, h = pv->paperHeight - setup.top - setup.bottom;
  // Status line and scroll bars are brought up to date only after a page was really drawn.
  auto finish = [&](int rc) {
    p.prtScaleX = savedX;
    p.prtScaleY = savedY;
    pv->previewDrawing = 0;
    if (rc) {
      SSPreviewStatusMessage(ctx);
      SSPreviewHorScroll(ctx);
      SSPreviewVertScroll(ctx);
    }
    return rc;
  };
  if (SSCalPreviewScaleFactor(ctx, &h, &w)) return finish(0);
  // Title rows and columns that leave no room for a line of cells are left out.
  ViewObj* v = p.prtView;
  int32_t run = 0;
  for (int i = 0; i < v->nTitleRows; ++i) {
    run += SSGetPrtRowPixelHeight(ctx, v, v->titleRows[i]);
    // Room for the largest row must remain below the titles. With h 1000, a largest row of 200 and
    // title rows of 300, two titles fit (600 + 200), the third does not (900 + 200), and the count
    // becomes 2.
    if (run + p.prtMaxRowHeight >= h) {
      v->nTitleRows = int16_t(i);
      break;
    }
  }
  run = 0;
  for (int i = 0; i < v->nTitleCols; ++i) {
    run += SSGetPrtColPixelWidth(ctx, v, v->titleCols[i]);
    if (run + p.prtMaxColWidth >= w) {
      v->nTitleCols = int16_t(i);
      break;
    }
  }
  // Measures the titles again, as the loops may have shortened their lists.
  GetTitleSizes(ctx);
  const int32_t pos[4] = {setup.left, pv->paperWidth - setup.right, setup.top, pv->paperHeight - setup.bottom};
  for (int i = 0; i < 4; ++i) {
    // At actual size the lines are plain paper positions. Otherwise they are scaled and moved by
    // the page's corner: a left margin of 1000 at 70 percent with pageLeft 1250 gives 1950.
    if (pv->trueSize) pv->marginLines[i] = int16_t(pos[i]);
    else pv->marginLines[i] = int16_t(int32_t(pv->previewScale / 100.0 * pos[i]) + (i < 2 ? pv->pageLeft : pv->pageTop));
  }
  if ((setup.flags & PAGE_FIT) || setup.scaleByPercent) {
    // Both scales apply: a document printed at 50 percent and previewed at 70 is drawn at 35.
    p.prtScaleX = int32_t(pv->previewScale * p.prtScaleX / 100);
    p.prtScaleY = int32_t(pv->previewScale * p.prtScaleY / 100);
  } else {
    p.prtScaleX = p.prtScaleY = pv->previewScale;
  }
  const PrintPageList* list = rec.pages;
  if (!list || list->pages.empty() || pv->curPage >= int32_t(list->pages.size())) return finish(0);
  // A copy, so the drawing works on its own page record and not on the stored one; previewInfo
  // still points to the record the list owns.
  PrintPage page = list->pages[size_t(pv->curPage)];
  const auto* info = static_cast<const PreviewPageInfo*>(page.previewInfo);
  if (pv->marginsShown) SSPreviewShowMargins(ctx);
  // Print coordinates map to the area with the page's corner at (pageLeft, pageTop).
  p.mapLeft = p.mapTop = 0;
  ssPreviewBeginDraw(ctx);
  const int32_t pageRows = list->pageRowsLess1 + 1;
  char sheetName[1100] = {};
  getplatestr(ctx, sheetName, entry.sheet, 0);
  const char* vname = v->name ? StrText(ctx, v->name) : nullptr;
  // A range preview runs on temporary views, so headers and footers get the range's text in place
  // of the view's name.
  const std::string viewText = pv->rangePreview ? rq.rangeText : vname ? vname : "";
  ssPreviewHeaderScale(ctx, pv->previewScale);
  DrawHdrsFtrs(ctx, ctx->doc->hdrsFtrs, setup, info->pageNo, pageRows, pv->paperWidth, pv->paperHeight,
               info->pageNo == pageRows, info->across, viewText.c_str(), sheetName, info->sequence);
  // Back to 100 before the cells, which already carry the preview scale in prtScaleX and
  // prtScaleY.
  ssPreviewHeaderScale(ctx, 100);
  DrawPage(ctx, info->originX, info->originY, &page, rq.printHeaders, info->acrossX, info->rowY);
  ssPreviewEndDraw(ctx);
  ++pv->drawCount;
  return finish(1);
}

void ssPreviewNoteCols(SSX* ctx, const int* cols, const int32_t* rights, int count) {
  PreviewState* pv = ctx->preview;
  // Does nothing unless a preview drawing is in progress, so column positions are recorded for the
  // preview alone.
  if (!pv || !pv->previewDrawing) return;
  SSPreviewRowColDragSpace(ctx, count, 6);
  // Positions are stored in window pixels, the unit of pointer events: a right edge at 1000 with
  // pageLeft 1250 becomes 225.
  for (int i = 0; i < count; ++i) pv->prvCols[size_t(i)] = {cols[i], pvMilToPix(rights[i] + pv->pageLeft)};
}

// Paints a rectangle white, or grey when asked, and returns 1; an empty one returns 0 and paints
// nothing.
int clearPreviewBlock(SSX* ctx, int32_t x, int32_t y, int32_t w, int32_t h, int inMils, int grey) {
  if (w == 0 || h == 0) return 0;
  PreviewState* pv = ctx->preview;
  if (!inMils) {
    x = pvPixToMil(x);
    y = pvPixToMil(y);
    w = pvPixToMil(w);
    h = pvPixToMil(h);
  }
  // Window drawing goes to the preview's work area while this flag is set. The old value is put
  // back because a page drawing may already be under way.
  const int32_t saved = pv->previewDrawing;
  pv->previewDrawing = 1;
  ssPreviewPaintArea(ctx, x, y, w, h, grey != 0);
  pv->previewDrawing = saved;
  return 1;
}

// Paginates again after a change of setup, range or margins and shows the given page, or the last
// one if there are now fewer. A failure closes the preview and returns its code.
int SSPreviewReformat(SSX* ctx, int page, int freePages) {
  PreviewState* pv = ctx->preview;
  if (!pv || !pv->previewActive) return 0;
  if (freePages) FreeAndNullPreviewStruct(ctx, int(pv->pageLists.size()), 0);
  if (pv->trueSize) {
    clearPreviewBlock(ctx, pv->pageLeft, pv->pageTop, pv->pageShownWidth, pv->pageShownHeight, 1, 1);
    SSPreviewTrueZoomMode(ctx);   // back to the fitted page
  } else {
    clearPreviewBlock(ctx, 0, 0, pv->areaWidth, pv->areaHeight, 1, 1);
  }
  const int landscape = (ctx->doc->page.flags & PAGE_LANDSCAPE) ? 1 : 0;
  int32_t w = 0, h = 0;
  paperOf(ctx, landscape, &w, &h);
  // Compared before copyFromSetup, which replaces request.landscape with the new value. Unchanged
  // paper keeps its geometry.
  if (landscape != pv->request.landscape || w != pv->paperWidth || h != pv->paperHeight)
    ssPreviewPageGeometry(pv, landscape, w, h);
  copyFromSetup(ctx, pv);
  resetClip(pv);
  if (const int rc = SSPreview(ctx)) {
    SSPreviewExit(ctx);
    return rc;
  }
  clearPreviewBlock(ctx, pv->pageLeft, pv->pageTop, pv->pageShownWidth, pv->pageShownHeight, 1, 0);
  if (pv->curView >= int32_t(pv->pageLists.size())) pv->curView = 0;
  const PrintPageList* list = pv->pageLists.empty() ? nullptr : pv->pageLists[size_t(pv->curView)].pages;
  const int last = list ? std::max<int>(int(list->pages.size()) - 1, 0) : 0;
  pv->curPage = std::min(page, last);
  PreviewPage(ctx);
  return 0;
}

// Replaces the request's views with one temporary view per sheet of the range. Nothing is
// paginated or drawn here; SSKelPreviewCode follows with SSPreviewReformat.
int SSReformatPreviewRange(SSX* ctx, const char* rangeText) {
  PreviewState* pv = ctx->preview;
  if (!pv || !pv->previewActive || !rangeText || !*rangeText) return 1;
  Rng r{};
  // Parsed before anything is released, so a range that can't be read leaves the current preview
  // as it was.
  if (Read1(ctx, 0, rangeText, &r) != 0) {
    ssSetTaskText(ctx, &ctx->errorTitle, "");
    ssSetTaskText(ctx, &ctx->errorText, "");
    return 20576;
  }
  FreeAndNullPreviewStruct(ctx, int(pv->pageLists.size()), 1);
  std::vector<PrintViewEntry> views;
  for (int sheet = r.sheet1; sheet <= r.sheet2; ++sheet) {
    Rng one = r;
    one.sheet1 = one.sheet2 = int16_t(sheet);
    char name[1100] = {};
    // A sheet for which no view could be made is left out and the others go on.
    if (PrintRange(ctx, &one, rangeText, 1, name, 1, sheet) < 0) continue;
    views.push_back({name, sheet});
  }
  pv->request.views = views;
  pv->request.rangeText = rangeText;
  // Set after the old views are gone, as freeing them clears it; it marks the new ones for
  // deletion later.
  pv->rangePreview = 1;
  return 0;
}

// Codes 3 and 9 test for an open preview here: without one, 3 answers 1 and 9 does nothing.
// Unknown codes answer 0.
int SSKelPreviewCode(SSX* ctx, int code, const PrintRequest* request, const char* rangeText) {
  PreviewState* pv = ctx->preview;
  const bool open = pv && pv->previewActive;
  switch (code) {
    case 1: return request ? SSPreviewStart(ctx, *request) : 1;
    case 2: SSPreviewExit(ctx); return 0;
    case 3:
      if (!open) return 1;
      if (rangeText && *rangeText)
        if (const int rc = SSReformatPreviewRange(ctx, rangeText)) return rc;
      // Without a range text this just paginates the present views again, staying on the current
      // page where it still exists.
      return SSPreviewReformat(ctx, pv->curPage, 0);
    case 4: SSPreviewNextPage(ctx); return 0;
    case 5: SSPreviewPrevPage(ctx); return 0;
    case 6: SSPreviewNextView(ctx); return 0;
    case 7: SSPreviewPrevView(ctx); return 0;
    case 8: SSPreviewTrueZoomMode(ctx); return 0;
    case 9:
      if (!open) return 0;
      pv->marginsShown = int16_t(!pv->marginsShown);
      if (pv->marginsShown) SSPreviewShowMargins(ctx);
      else SSPreviewHideMargins(ctx);
      return 0;
    case 10: SSPreviewRepaintWindow(ctx); return 0;
    default: return 0;
  }
}
