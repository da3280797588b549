// The display page cache and the expose pass.
#include "dscache.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dsborder.h"
#include "dscoords.h"
#include "dscursor.h"
#include "dsdraw.h"
#include "dsgob.h"
#include "dsmain.h"
#include "dsupdate.h"
#include "fmpage.h"
#include "fmmain.h"
#include "fmutils.h"
#include "kvfont.h"
#include "kvutils.h"
#include "ofruntime.h"
#include "wpapp.h"

namespace {

// Once read, this is -1 for no limit or a number from 4 to 1000, so 0 is free to mean unread.
int gCacheLimit = 0;  // 0: not read yet

// Each rect points back at the page that holds it, and the pages lie in one array that gets
// resized and shifted. After any such change the pointers must be set again, or they lead to the
// wrong slot or to freed memory.
void relink(DsDisplay* d) {
  for (int p = 0; p < d->dispPageCount; ++p)
    for (int r = 0; r < d->dispPages[p].numRects; ++r) d->dispPages[p].rects[r].page = &d->dispPages[p];
}

// Changes only the array, not what the pages own: a caller that shrinks it must already have
// cleaned the page that goes. The block may move, so page pointers taken before the call are stale
// after it.
void resize(WPX* wp, DsDisplay* d, int count) {
  if (count <= 0) {
    FmFree(wp, d->dispPages);
    d->dispPages = nullptr;
  } else {
    d->dispPages = static_cast<FmPage*>(FmResize(wp, d->dispPages, size_t(count) * sizeof(FmPage)));
    // Clears just the slots added at the end; when the array shrinks the loop does not run.
    for (int i = d->dispPageCount; i < count; ++i) d->dispPages[i] = {};
  }
  d->dispPageCount = std::max(count, 0);
  relink(d);
}

// Rectangles that merely touch do not meet: x = 0, w = 10 against ax = 10 fails on 10 > 10.
bool meetsRect(int x, int y, int w, int h, int ax, int ay, int aw, int ah) {
  return x + w > ax && x < ax + aw && y + h > ay && y < ay + ah;
}

bool touchesCursor(const DsDisplay* d, int x, int y, int w, int h) {
  if (!d->cursorPainted) return false;
  // The selected object's rectangle is kept in page pixels, so the view offset comes off it, and
  // it is widened by 3 pixels on every side. The cursor's rectangle below is compared as it
  // stands, in window pixels.
  if (d->objSelected) {
    const FmRectangle& s = d->objSelRect;
    return meetsRect(x, y, w, h, s.x - d->viewLeft - 3, s.y - d->viewTop - 3, s.width + 6, s.height + 6);
  }
  const FmRectangle& c = d->cursorRect;
  return meetsRect(x, y, w, h, c.x, c.y, c.width, c.height);
}

// Page top in pixels of a formatter page.
int fmTop(WPX* wp, const FmPage& p) { return DsMilsToPixY(wp, p.y); }

// Calls fn (gob) for every gob of the page's rects, frames of mode 2 first.
template <class Fn>
void eachGobInPaintOrder(FmPage* page, Fn fn) {
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < page->numRects; ++r) {
      FmRect& rect = page->rects[r];
      const bool early = FmRectKindOf(&rect) == FM_FRAME_RECT && (rect.flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT == 2;
      // The first pass takes the early rects and the second all the others, so each gob is visited
      // once and the early frames end up beneath the rest.
      if (early != (pass == 0)) continue;
      for (int u = 0; u < rect.numURects; ++u)
        for (int l = 0; l < rect.urects[u].numLines; ++l) {
          FmLine& line = rect.urects[u].lines[l];
          for (int g = 0; g < line.numGobs; ++g) fn(line.gobs[g]);
        }
    }
}

}  // namespace

void DsReadCacheLimit() {
  const char* v = UPbyName("wpDsCacheSize");
  if (!v || !*v) {
    gCacheLimit = 4;
    return;
  }
  const long n = std::strtol(v, nullptr, 10);
  // "-5" gives -1, "2" gives 4 and "5000" gives 1000. Text that is not a number reads as 0 and so
  // gives 4 too.
  gCacheLimit = n < 0 ? -1 : n < 4 ? 4 : n > 1000 ? 1000 : int(n);
}

int DsCacheLimit() {
  if (gCacheLimit == 0) DsReadCacheLimit();
  return gCacheLimit;
}

// ---------------------------------------------------------------------------
// Expose.

void DsExpose(WPX* wp, int x, int y, int w, int h, const FmRectangle* target) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  if (d->ownDisplay) {
    // The highlights go first, while the old pixels are still there. The clip set last also tells
    // DsExposePage to leave the clip and the cursor to this function.
    DsClearHilightsForExpose(wp, x, y, w, h);
    DsClearArea(wp, x, y, w, h);
    DsSetClip(wp, x, y, w, h);
  } else if (target) {
    // Origins are in mils and become pixels at 75 to the inch: 2000 mils is pixel 150. The target
    // is in the same container pixels as this rectangle, and without an overlap nothing is drawn.
    const FmRectangle self{d->originX * 75 / 1000, d->originY * 75 / 1000, d->winWidth, d->winHeight};
    FmRectangle cut;
    if (!FmClipRectangle(wp, &self, target, &cut)) return;
    // The true right and bottom edges in mils may lie past the last whole pixel.
    auto widen = [](int originMils, int sourceMils, int zoom, int endPixels) {
      // With origin 0, a window 100 pixels wide and zoom 100, the source is 1333 mils and want is
      // 1333.5. Pixel 100 is 1333 mils, so dm is 1 and the clip grows by one pixel. It never grows
      // by more than 2.
      const double want = originMils + double(sourceMils) * zoom / 100 + 0.5;
      const int dm = int(std::ceil(want - endPixels * 1000 / 75));
      return dm > 0 ? std::clamp(int(std::ceil(75.0 * dm / 1000)), 1, 2) : 0;
    };
    cut.width += widen(d->originX, d->winWidth * 4000 / 300, d->zoomX, cut.x + cut.width);
    cut.height += widen(d->originY, d->winHeight * 4000 / 300, d->zoomY, cut.y + cut.height);
    DsSetClip(wp, cut.x, cut.y, cut.width, cut.height);
    // The clip is in container pixels, but the page tests below use window pixels, so the origin
    // comes off again.
    x = cut.x - self.x, y = cut.y - self.y, w = cut.width, h = cut.height;
  }
  const int gapPixels = DsMilsToPixY(wp, wp->pageGap);
  for (int i = 0; i < wp->numPages; ++i) {
    FmPage& fm = wp->pages[i];
    int top = fmTop(wp, fm);
    if (i == 0) top -= gapPixels;
    // A page's band includes the gap below it, and the first page's also the gap above, so an
    // expose that hits only a gap still has a page to draw the desk there.
    const int bottom = DsMilsToPixY(wp, fm.y + fm.pageHeight + wp->pageGap);
    const int wtop = top - d->viewTop, wbottom = bottom - d->viewTop;
    if (!(y + h > wtop && y < wbottom)) continue;
    // Fetching a page can add to the cache and discard others, so the pointer is used at once and
    // not kept for the next turn. A page that cannot be formatted is skipped.
    if (FmPage* page = DsPageFromFmPage(wp, &fm)) DsExposePage(wp, page, x, y, w, h);
  }
  if (d->ownDisplay) {
    DsUnsetClip(wp);
    // The erase took a selection's marks off: they come back over the new ink.
    if (WpHaveSelection(wp) && !d->objSelected) DsDrawCursor(wp);
  }
}

void DsExposePage(WPX* wp, FmPage* page, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  // Called on its own, this function sets a clip, redraws the cursor and removes the clip. Under a
  // caller's clip it does none of these.
  const bool setHere = !d->clipSet;
  if (setHere) DsSetClip(wp, x, y, w, h);
  DsDrawWeeds(wp, page, x, y, w, h);
  if (DsAutospellPageHook) DsAutospellPageHook(wp, page);
  eachGobInPaintOrder(page, [&](FmGob& g) {
    int gx, gy, gw, gh;
    // The test uses the clear area and not the gob's box, because ink such as border lines can
    // reach outside the box.
    DsGetGobClearArea(wp, &g, &gx, &gy, &gw, &gh);
    if (gx + gw > x && gx < x + w && gy + gh > y && gy < y + h) {
      DsDrawGob(wp, &g);
      if (g.numMisspells > 0 && DsDrawMisspellingHook) DsDrawMisspellingHook(wp, &g, false);
    }
  });
  if (setHere) {
    DsDrawCursor(wp);
    DsUnsetClip(wp);
  }
  DsRepairBoundaries(wp, x, y, w, h);
}

// Both hooks may be null, and are tested before each call.
void (*DsAutospellPageHook)(WPX* wp, FmPage* page) = nullptr;
void (*DsDrawMisspellingHook)(WPX* wp, FmGob* gob, bool erase) = nullptr;

void DsClearHilightsForExpose(WPX* wp, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing || wp->remoteClient) return;
  bool inverse = false, asked = false;
  for (int p = 0; p < d->dispPageCount; ++p)
    eachGobInPaintOrder(&d->dispPages[p], [&](FmGob& g) {
      auto* e = static_cast<DsGobExtra*>(g.dsPtr);
      if (!e || e->highlightWidth == 0) return;
      int gx, gy, gw, gh;
      DsGetGobClearArea(wp, &g, &gx, &gy, &gw, &gh);
      if (!(gx + gw > x && gx < x + w && gy + gh > y && gy < y + h)) return;
      // The inverse clip is set once, at the first highlighted gob that meets the area, and serves
      // all pages. The flag asked, not the result, decides whether it is undone at the end.
      if (!asked) inverse = DsSetInverseClip(wp, x, y, w, h), asked = true;
      if (inverse && d->invertGC && d->xWindow) {
        int sx, sy;
        DsScreenPosOfGob(wp, &g, &sx, &sy);
        kvFillRectangle(Dpy, d->xWindow, d->invertGC, sx + e->highlightX, sy, e->highlightWidth, g.height);
      }
      // Zeroed even when nothing was filled, so the gob no longer counts as highlighted when it is
      // drawn again.
      e->highlightWidth = 0;
    });
  if (asked) DsUnsetInverseClip(wp);
}

void DsRedrawScreen(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  // An expose of the own window erases what it draws: the window is filled once.
  if (!d->ownDisplay) DsClearScreen(wp);
  DsExpose(wp, 0, 0, d->winWidth, d->winHeight, nullptr);
}

void DsClearScreen(WPX* wp) {
  if (DsDisplay* d = DsStateOf(wp)) DsClearArea(wp, 0, 0, d->winWidth, d->winHeight);
}

void DsClearArea(WPX* wp, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing || d->batch || wp->remoteClient || w < 1 || h < 1) return;
  if (!d->ownDisplay) {
    // The recorded call takes two corners, not a width and height: x = 10, w = 20 is stored as 10
    // and 30.
    DsRecordCall({DS_CLEAR_AREA, x, y, x + w, y + h, 0, nullptr, {}});
    return;
  }
  // The cursor must come off before the erase, while its painted state still matches the pixels.
  if (touchesCursor(d, x, y, w, h)) DsUnPaintCursor(wp);
  // The area is cut to the current clip by hand: with a clip of 0 to 100, an area at 90 that is 20
  // wide is filled for 10 pixels only.
  if (d->clipSet) {
    const FmRectangle a{x, y, w, h};
    FmRectangle cut;
    if (!FmClipRectangle(wp, &a, &d->clipRect, &cut) || cut.width < 1 || cut.height < 1) return;
    x = cut.x, y = cut.y, w = cut.width, h = cut.height;
  }
  if (d->xWindow && d->clearGC) kvFillRectangle(Dpy, d->xWindow, d->clearGC, x, y, w, h);
}

void DsCopyArea(WPX* wp, int srcX, int srcY, int w, int h, int dstX, int dstY) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || d->batch || wp->printing || wp->remoteClient || !d->xWindow) return;
  // A cursor in the source would be copied along, and one in the destination overwritten, so
  // either case takes it off first.
  if (touchesCursor(d, srcX, srcY, w, h) || touchesCursor(d, dstX, dstY, w, h)) DsUnPaintCursor(wp);
  static GdkGC* copyGC = nullptr;
  if (!copyGC) {
    GdkGCValues v{};
    v.foreground.pixel = guint32(d->FGpixel);
    v.background.pixel = guint32(d->BGpixel);
    // Asks for expose events for the parts of the destination whose source was covered and could
    // not be copied. The context is made once and shared by later calls.
    v.graphics_exposures = TRUE;
    copyGC = kvCreateGC(Dpy, d->xWindow, 0, 0, 0,
                        GdkGCValuesMask(GDK_GC_FOREGROUND | GDK_GC_BACKGROUND | GDK_GC_EXPOSURES), &v);
  }
  kvCopyArea(Dpy, d->xWindow, d->xWindow, copyGC, srcX, srcY, w, h, dstX, dstY);
}

// Gives the part of the window that belongs to the page, desk included: out to both window sides,
// down to the next page's top or, for the last page, the window's bottom, and for the first page
// up to the window's top. Returns false when none of it shows.
bool DsPageClipsScreen(WPX* wp, const FmPage* page, FmRectangle* out) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return false;
  FmRectangle band{-d->viewLeft, page->y - d->viewTop, page->pageWidth, page->pageHeight};
  if (band.x + band.width < d->winWidth) band.width = d->winWidth - band.x;
  // With viewLeft = -50 and a window 800 wide, the band starts at 50 and was widened to 750; here
  // it becomes 0 and 800.
  if (band.x > 0) band.width += band.x, band.x = 0;
  const int n = page->pageNum;
  if (n >= wp->numPages - 1) {
    if (band.y + band.height < d->winHeight) band.height = d->winHeight - band.y;
  } else if (n >= 0) {
    band.height = fmTop(wp, wp->pages[n + 1]) - fmTop(wp, wp->pages[n]);
  }
  if (n == 0 && band.y > 0) band.height += band.y, band.y = 0;
  const FmRectangle window{0, 0, d->winWidth, d->winHeight};
  return FmClipRectangle(wp, &band, &window, out) != 0;
}

void DsFreePages(WPX* wp, int first) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  int newLast = -1;
  // Page numbers are collected, not pointers, because each removal shifts the array and each
  // expose may resize it.
  std::vector<int> gone;
  for (int i = 0; i < d->dispPageCount; ++i) {
    const int n = d->dispPages[i].pageNum;
    if (n >= first) gone.push_back(n);
    if (n == first - 1) newLast = n;
  }
  // Only the copies there now: an expose may bring back a page that still exists.
  for (int n : gone) {
    FmPage* page = nullptr;
    for (int i = 0; i < d->dispPageCount && !page; ++i)
      if (d->dispPages[i].pageNum == n) page = &d->dispPages[i];
    // An expose for an earlier number may have discarded this page already.
    if (!page) continue;
    FmRectangle band;
    // The band is worked out while the page still has its position and size. The expose comes
    // after the removal, so that it cannot find the old copy in the cache.
    const bool visible = DsPageClipsScreen(wp, page, &band);
    if (visible) DsClearArea(wp, band.x, band.y, band.width, band.height);
    FmCleanPage(wp, page);
    DsRemovePage(wp, page);
    if (visible) DsExpose(wp, band.x, band.y, band.width, band.height, nullptr);
  }
  if (gone.empty() || newLast < 0) return;
  for (int i = 0; i < d->dispPageCount; ++i)
    if (d->dispPages[i].pageNum == newLast) {
      FmRectangle band;
      FmPage* page = &d->dispPages[i];
      if (!DsPageClipsScreen(wp, page, &band)) return;
      // The last page kept now has no page after it, so the desk is drawn from its bottom edge to
      // the end of the window.
      const int bottom = page->y + page->pageHeight - d->viewTop;
      DsDrawWeeds(wp, page, 0, bottom, d->winWidth, d->winHeight - bottom);
      return;
    }
}

// ---------------------------------------------------------------------------
// The desk.

void DsDrawWeeds(WPX* wp, const FmPage* page, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || DsNoWeeds(wp)) return;
  // The page's edges in window pixels. R and B are the first column and row outside the page,
  // while xr and yb are the last ones inside the area.
  const int L = -d->viewLeft, R = page->pageWidth - d->viewLeft, T = page->y - d->viewTop, B = T + page->pageHeight;
  const int xr = x + w - 1, yb = y + h - 1;
  auto shade = [&](int x1, int y1, int x2, int y2) {
    // A strip one pixel wide or high is stretched to two: 10 to 10 becomes 10 to 11.
    DsDrawWeedShading(wp, x1, y1, std::max(x2, x1 + (x2 == x1 ? 1 : 0)), std::max(y2, y1 + (y2 == y1 ? 1 : 0)));
  };
  const unsigned long black = WpPixelFromCMYK(wp, 0, 0, 0, 255);
  if (x + w > R && y + h > T && y < B) {
    shade(std::max(R, x), std::max(T, y), xr, std::min(B - 1, yb));
    // The page's shadow takes columns R to R + 2 and starts 3 rows below the top. It is drawn
    // after the grey, which would otherwise cover it.
    if (R + 2 >= x && T + 3 < y + h) DsDrawLinePixelScreen(wp, R, std::max(T + 3, y), R, std::min(B - 1, yb), 3, black);
  }
  if (d->viewLeft < 0 && x + w >= 1 && x < L - 1 && y + h > T && y < B)
    shade(x, std::max(T, y), std::min(L - 1, xr), std::min(B - 1, yb));
  if (page->pageNum == 0) {
    const int gap = DsMilsToPixY(wp, wp->pageGap);
    if (y + h > T - gap && y < T) shade(x, std::max(T - gap, y), xr, std::min(T - 1, yb));
  }
  const int n = page->pageNum;
  const int N = n >= 0 && n + 1 < wp->numPages ? fmTop(wp, wp->pages[n + 1]) - d->viewTop : d->winHeight;
  if (y + h > B && y < N) {
    // Down to the row above the next page: its first row is the page's own.
    shade(x, std::max(B, y), xr, std::min(N - 1, yb));
    // The bottom shadow starts 3 columns in from the left and runs to R + 2, so it closes the
    // corner with the right one.
    if (B + 2 >= y && R + 2 >= x && L + 3 < x + w)
      DsDrawLinePixelScreen(wp, std::max(L + 3, x), B, std::min(R + 2, xr), B, 3, black);
  }
}

// ---------------------------------------------------------------------------
// The cache.

FmPage* DsPageFromCache(WPX* wp, const FmPage* fmPage) {
  // Copies are matched by page number alone, so a copy whose page has changed is still found until
  // it is discarded.
  DsDisplay* d = DsStateOf(wp);
  if (!d || !fmPage) return nullptr;
  for (int i = 0; i < d->dispPageCount; ++i)
    if (d->dispPages[i].pageNum == fmPage->pageNum) return &d->dispPages[i];
  return nullptr;
}

namespace {

// Copies what the display keeps beside each gob (the layout's copy leaves it out).
void copyGobExtras(WPX* wp, const FmPage* from, FmPage* to) {
  // The inner counts come from the source alone, so the target must already be a copy of it with
  // the same layout.
  for (int r = 0; r < from->numRects && r < to->numRects; ++r)
    for (int u = 0; u < from->rects[r].numURects; ++u)
      for (int l = 0; l < from->rects[r].urects[u].numLines; ++l)
        DsCopyGobExtras(wp, &from->rects[r].urects[u].lines[l], &to->rects[r].urects[u].lines[l]);
}

// A converted copy of a formatter page in a scratch record.
bool convertedCopy(WPX* wp, FmPage* fmPage, FmPage* scratch) {
  // The rects must exist before they can be copied. On failure the scratch record is left unset
  // and must not be cleaned; on success the caller has to clean it.
  if (!FmFormatPageRects(wp, fmPage)) return false;
  *scratch = {};
  FmCopyPage(wp, fmPage, scratch);
  // Only the copy is converted, so the formatter's page keeps its own coordinates.
  DsConvertPageCoords(wp, scratch);
  return true;
}

}  // namespace

void DsCopyGobExtras(WPX* wp, const FmLine* a, FmLine* b) {
  for (int g = 0; g < a->numGobs && g < b->numGobs; ++g) {
    auto* e = static_cast<const DsGobExtra*>(a->gobs[g].dsPtr);
    if (!e) continue;
    DsGobExtra* c = DsGobExtraOf(wp, &b->gobs[g], e->numRuns);
    // The record has variable length, with its runs right behind it: room for numRuns is requested
    // first, then header and runs are copied in one block.
    std::memcpy(c, e, sizeof(DsGobExtra) + size_t(e->numRuns) * sizeof(DsSubRun));
    b->gobs[g].gobFlags |= a->gobs[g].gobFlags & (DS_GOB_CLEAR_VALID | DS_GOB_FIT_DECIDED);
  }
}

void DsCopyDisplayPage(WPX* wp, const FmPage* from, FmPage* to) {
  FmCopyPage(wp, from, to);
  copyGobExtras(wp, from, to);
  relink(DsState(wp));
}

FmPage* DsPageFromFmPage(WPX* wp, FmPage* fmPage) {
  // The result belongs to the cache and holds only until pages are next added or removed.
  if (FmPage* cached = DsPageFromCache(wp, fmPage)) return cached;
  FmPage scratch;
  if (!convertedCopy(wp, fmPage, &scratch)) return nullptr;
  FmPage* page = DsAddPageToCache(wp, &scratch);
  FmCleanPage(wp, &scratch);
  return page;
}

FmPage* DsAddPageToCache(WPX* wp, const FmPage* converted) {
  if (!converted) return nullptr;
  // Discarding comes before adding, so the new page cannot be the one thrown out. It stops at the
  // limit: with a limit of 4 and 4 pages cached nothing goes, and the cache then holds 5. The page
  // passed in must not lie in the cache itself, since the array may move here.
  DsVerifyCache(wp);
  FmPage* page = DsAddPage(wp);
  FmCopyPage(wp, converted, page);
  copyGobExtras(wp, converted, page);
  relink(DsState(wp));
  return page;
}

FmPage* DsForcePageToCache(WPX* wp, int n) {
  // Formatting can change the number of pages, so n is checked only afterwards. Unlike
  // DsPageFromFmPage, this path discards nothing to make room.
  FmFormatToPageN(wp, n);
  if (n < 0 || n >= wp->numPages) return nullptr;
  if (FmPage* cached = DsPageFromCache(wp, &wp->pages[n])) return cached;
  FmPage scratch;
  if (!convertedCopy(wp, &wp->pages[n], &scratch)) return nullptr;
  FmPage* page = DsAddPage(wp);
  FmCopyPage(wp, &scratch, page);
  copyGobExtras(wp, &scratch, page);
  relink(DsState(wp));
  FmCleanPage(wp, &scratch);
  return page;
}

void DsVerifyCache(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  const int limit = DsCacheLimit();
  if (!d || d->buttonDown || limit == -1) return;
  // A discard moves the next page into slot i, so i advances only past a page that is kept. Pages
  // that are needed stay even if the count remains above the limit.
  for (int i = 0; i < d->dispPageCount && d->dispPageCount > limit;) {
    if (DsPageNeedsCached(wp, &d->dispPages[i]))
      ++i;
    else
      DsDiscardPage(wp, &d->dispPages[i]);
  }
}

namespace {

// Whether page n must stay cached, given whether it is on the screen itself.
bool needsCached(WPX* wp, int n, bool onScreen) {
  // A remote client that is not printing keeps all its pages. Otherwise the visible pages, the
  // first and last, and the direct neighbours of a visible page stay.
  if ((wp->remoteClient && !wp->printing) || onScreen) return true;
  if (n == 0 || n == wp->numPages - 1) return true;
  if (n > 0 && n - 1 < wp->numPages && FmPageOnScreen(wp, &wp->pages[n - 1])) return true;
  return n >= 0 && n + 1 < wp->numPages && FmPageOnScreen(wp, &wp->pages[n + 1]);
}

}  // namespace

bool FmPageNeedsCached(WPX* wp, const FmPage* fmPage) {
  return needsCached(wp, fmPage->pageNum, FmPageOnScreen(wp, fmPage));
}

bool DsPageNeedsCached(WPX* wp, const FmPage* page) {
  return needsCached(wp, page->pageNum, DsPageOnScreen(wp, page));
}

// True when there is no limit or no display, when there is room left, or when the page has to be
// kept anyway.
bool FmPageCanBeCached(WPX* wp, const FmPage* fmPage) {
  const DsDisplay* d = DsStateOf(wp);
  const int limit = DsCacheLimit();
  return limit == -1 || !d || d->dispPageCount < limit || FmPageNeedsCached(wp, fmPage);
}

FmPage* DsAddPage(WPX* wp) {
  DsDisplay* d = DsState(wp);
  // The new slot comes zeroed and without rects, so the caller must relink once it has filled the
  // page.
  resize(wp, d, d->dispPageCount + 1);
  FmPage* page = &d->dispPages[d->dispPageCount - 1];
  page->status |= FM_PAGE_DISPLAYCOPY;
  return page;
}

void DsDiscardPage(WPX* wp, FmPage* page) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  // Drops the formatter's rects for the page too; convertedCopy has them formatted again when the
  // page is next wanted.
  if ((d->ownDisplay || wp->printing) && page->pageNum >= 0 && page->pageNum < wp->numPages)
    FmCleanAllRects(wp, &wp->pages[page->pageNum]);
  FmCleanPage(wp, page);
  DsRemovePage(wp, page);
}

void DsRemovePage(WPX* wp, FmPage* page) {
  DsDisplay* d = DsStateOf(wp);
  const int i = int(page - d->dispPages);
  if (i < 0 || i >= d->dispPageCount) return;
  // Closes the gap without freeing anything, so the page must be cleaned beforehand. The last slot
  // is then a duplicate, which the resize cuts off.
  std::memmove(page, page + 1, size_t(d->dispPageCount - i - 1) * sizeof(FmPage));
  resize(wp, d, d->dispPageCount - 1);
}

void DsTossCache(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  while (d->dispPageCount > 0) DsDiscardPage(wp, &d->dispPages[0]);
}

// The saved cache lives in the instance: two instances printing one after the
// other (or a merge print beside another print) each get their own pages back.
void DsSaveCache(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  // A second save before a restore does nothing; it would otherwise overwrite the only pointer to
  // the first saved pages.
  if (!d || d->cacheSaved) return;
  d->cacheSaved = true;
  d->savedPages = d->dispPages;
  d->savedPageCount = d->dispPageCount;
  d->dispPages = nullptr;
  d->dispPageCount = 0;
}

void DsRestoreCache(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->cacheSaved) return;
  // Pages cached since the save are cleaned directly and not through DsDiscardPage, so the
  // formatter's rects stay as they are.
  for (int i = 0; i < d->dispPageCount; ++i) FmCleanPage(wp, &d->dispPages[i]);
  FmFree(wp, d->dispPages);
  d->dispPages = d->savedPages;
  d->dispPageCount = d->savedPageCount;
  relink(d);
  d->cacheSaved = false;
  d->savedPages = nullptr;
  d->savedPageCount = 0;
}
