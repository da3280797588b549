// The formatter driver: the layout is set up when a document is read, pages that
// need it are formatted on demand or one per idle step, and changed beads turn
// into dirty pages, rects, urects and lines.
#pragma once

#include "fmtypes.h"

void FmInit(WPX* wp);
int FmPageNeedsReformat(WPX* wp, FmPage* page, int checkLines);
void FmFormatDoc(WPX* wp);
int FmFormatToPageN(WPX* wp, int n);
void FmDoBackGroundWork(WPX* wp);
void WpResetTextAttrs(WPX* wp, int first, int last);
void FmInvalidateRectsBasedOnDirty(WPX* wp);
int FmInvalidatePage(WPX* wp, FmPage* page, int first, int last, int* cont);
int FmInvalidatePageA(WPX* wp, FmPage* page, int first, int last, int* cont);
int FmInvalidatePageB(WPX* wp, FmPage* page, int first, int last, int* cont);
int FmInvalidatePageC(WPX* wp, FmPage* page, int first, int last, int* cont);
int FmInvalidatePageE(WPX* wp, FmPage* page, int first, int last, int* cont);
int FmTestAndDirty(WPX* wp, int first, int last, WpLoc start, WpLoc end);
void FmInvalidatePrevPageIfNecessary(WPX* wp, FmPage* page);
void FmEditListsAndCaches(WPX* wp, int first, int last);
