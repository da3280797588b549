// Sections on the page: a section break met in a column ends it, starts the next
// column or page, or balances the section's columns and lets the next section go
// on below them on the same page.
#pragma once

#include "fmtypes.h"

// Reacts to the section break met at the end of the column rect.
void FmNewSection(WPX* wp, FmRect* rect);
// The next section's flow rects below the page's flow, when it goes on on this page;
// the first of them, or none.
FmRect* FmAddRectsForNewSection(WPX* wp, FmPage* page);
// The columns first..last (one row of the page's flow rects) share their material
// evenly.
void FmBalanceColumns(WPX* wp, FmRect* first, FmRect* last);
void FmIncreaseColumnHeight(WPX* wp, FmRect* first, FmRect* last, const FmRect* reference);
void FmDecreaseColumnHeight(WPX* wp, FmRect* first, FmRect* last, const FmRect* reference);
void FmSetColumnHeights(WPX* wp, FmRect* first, FmRect* last, int height);
void FmSetBalancingMode(WPX* wp, FmRect* first, FmRect* last, int on);
void FmCleanColumnRects(WPX* wp, FmRect* first, FmRect* last);
void FmSkipEmptyColumns(WPX* wp, FmRect* first, FmRect* last);
void FmCompressColumns(WPX* wp, FmRect* first, FmRect* last);
void FmCompressRect(WPX* wp, FmRect* rect);
int FmMinimumHeightNeeded(WPX* wp, FmPage* page, int first, int last);
int FmGetRectAvailHeight(WPX* wp, const FmRect* rect);
int FmGetRectMaterialHeight(WPX* wp, const FmRect* rect);
int FmGetRectUsedHeight(WPX* wp, const FmRect* rect);
