// The display page cache (copies of the formatter's pages in pixels) and the
// expose pass that draws window areas from it.
#pragma once

#include "dsmain.h"
#include "fmtypes.h"

// The module's cache limit: 4 without the profile key "wpDsCacheSize", the key's
// value within 4 .. 1000, -1 (no limit) for a negative value. Read once.
int DsCacheLimit();
// Reads the limit again (the module start).
void DsReadCacheLimit();

void DsExpose(WPX* wp, int x, int y, int w, int h, const FmRectangle* target);
// The expose's autospell pass and marks, installed by a window's set-up (what
// draws without a window carries no spelling).
extern void (*DsAutospellPageHook)(WPX* wp, FmPage* page);
extern void (*DsDrawMisspellingHook)(WPX* wp, FmGob* gob, bool erase);
void DsExposePage(WPX* wp, FmPage* page, int x, int y, int w, int h);
void DsClearHilightsForExpose(WPX* wp, int x, int y, int w, int h);
void DsRedrawScreen(WPX* wp);
void DsClearScreen(WPX* wp);
void DsClearArea(WPX* wp, int x, int y, int w, int h);
void DsCopyArea(WPX* wp, int srcX, int srcY, int w, int h, int dstX, int dstY);
void DsFreePages(WPX* wp, int first);
bool DsPageClipsScreen(WPX* wp, const FmPage* page, FmRectangle* out);
// The desk around a page inside a window rectangle: grey, with the page's shadow.
void DsDrawWeeds(WPX* wp, const FmPage* page, int x, int y, int w, int h);

FmPage* DsPageFromCache(WPX* wp, const FmPage* fmPage);
FmPage* DsPageFromFmPage(WPX* wp, FmPage* fmPage);
FmPage* DsAddPageToCache(WPX* wp, const FmPage* converted);
FmPage* DsForcePageToCache(WPX* wp, int n);
void DsVerifyCache(WPX* wp);
void DsTossCache(WPX* wp);
bool DsPageNeedsCached(WPX* wp, const FmPage* page);
bool FmPageNeedsCached(WPX* wp, const FmPage* fmPage);
bool FmPageCanBeCached(WPX* wp, const FmPage* fmPage);
FmPage* DsAddPage(WPX* wp);
// A page in pixels copied into a cache record, with what the display keeps beside
// its gobs; the same for one line.
void DsCopyDisplayPage(WPX* wp, const FmPage* from, FmPage* to);
void DsCopyGobExtras(WPX* wp, const FmLine* from, FmLine* to);
void DsDiscardPage(WPX* wp, FmPage* page);
void DsRemovePage(WPX* wp, FmPage* page);
void DsSaveCache(WPX* wp);
void DsRestoreCache(WPX* wp);

// Calls fn (gob) for every gob of the page, in rect, urect and line order, until
// it returns true; true when it stopped.
template <class Fn>
bool DsEachGobOfPage(FmPage* page, Fn fn) {
  for (int r = 0; r < page->numRects; ++r)
    for (int u = 0; u < page->rects[r].numURects; ++u)
      for (int l = 0; l < page->rects[r].urects[u].numLines; ++l) {
        FmLine& line = page->rects[r].urects[u].lines[l];
        for (int g = 0; g < line.numGobs; ++g)
          if (fn(line.gobs[g])) return true;
      }
  return false;
}
// The same over every page of the instance's cache, in cache order.
template <class Fn>
void DsEachCachedGob(WPX* wp, Fn fn) {
  if (!wp->display) return;
  for (int p = 0; p < wp->display->dispPageCount; ++p)
    if (DsEachGobOfPage(&wp->display->dispPages[p], fn)) return;
}

