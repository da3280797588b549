// Page formatting: a page's rects filled one after another, the page attributes
// its section gives, its flow area and columns, adding and dropping pages at the
// end of the page array.
#pragma once

#include "fmtypes.h"

int FmCleanAndFormatPage(WPX* wp, FmPage* page);
int FmFormatPage(WPX* wp, FmPage* page);
// 1, or 0 when the page needs full formatting.
int FmFormatPageRects(WPX* wp, FmPage* page);
void FmSetPageAttributes(WPX* wp, FmPage* page);
void FmSetPageType(WPX* wp, FmPage* page);
void FmSetPageFlowArea(WPX* wp, FmPage* page);
void FmSetPageSectionBead(WPX* wp, FmPage* page);
void FmSetUserPageNum(WPX* wp, FmPage* page);
void FmAddNewFlowRect(WPX* wp, FmPage* page);
void FmSplitRectForColumns(WPX* wp, FmRect* rect, int sectionBead);
// The page's header or footer rect from an ED_HDRFTR_START bead, formatted.
void FmAddNewHeaderRect(WPX* wp, FmPage* page, int bead);
void FmAddNewFooterRect(WPX* wp, FmPage* page, int bead);
FmPage* FmAddPage(WPX* wp);
void FmFreePages(WPX* wp, int first);
// Recomputes each page's y, the document's height and its widest page.
void FmLayOutPagesVertically(WPX* wp);

