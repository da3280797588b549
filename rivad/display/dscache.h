// The display page cache (copies of the formatter's pages in pixels) and the
// expose pass that draws window areas from it.
#pragma once

#include "fmtypes.h"

// The module's cache limit: 4 without the profile key "wpDsCacheSize", the key's
// value within 4 .. 1000, -1 (no limit) for a negative value. Read once.
int DsCacheLimit();
// Reads the limit again (the module start).
void DsReadCacheLimit();

void DsExpose(WPX* wp, int x, int y, int w, int h, const FmRectangle* target);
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
void DsDiscardPage(WPX* wp, FmPage* page);
void DsRemovePage(WPX* wp, FmPage* page);
void DsSaveCache(WPX* wp);
void DsRestoreCache(WPX* wp);
