// Footnotes at the foot of the page: one rect per note stacked upwards from the
// flow area's bottom below a separator, the flow cut above them, a note that does
// not fit continued on the next page below the continuation separator.
#pragma once

#include "fmtypes.h"

void FmAddNewFootnoteRect(WPX* wp, FmPage* page, int field);
void FmAlignFootnotesFromTop(WPX* wp, FmPage* page, int y);
void FmAlignFootnotesFromBottom(WPX* wp, FmPage* page, int bottom);
void FmAdjustFlowGeometries(WPX* wp, FmPage* page);
// 1 when the page's last footnote still has its reference on the page (or
// continues one from the page before).
int FmLastFootnoteOnPage(WPX* wp, FmPage* page);
void FmDestroyLastFootnoteRect(WPX* wp, FmPage* page);
void FmVfyFootnoteBars(WPX* wp, FmPage* page);
int FmFootnoteBarNeeded(WPX* wp, FmPage* page);
// Continuation rects for the notes the page before left unfinished.
void FmAddContinuedFootnotes(WPX* wp, FmPage* page);
// The first queued note whose reference is on the page gets its rect: 1 when one did.
int FmPlaceQueuedFootnote(WPX* wp, FmPage* page);

// End-of-document notes, set after the flow's last line below their separator and
// run on into the next columns and pages.
int FmGetNextEndDocFootnote(WPX* wp, FmPage* page);
int FmAddNewEndDocFootnoteRect(WPX* wp, FmPage* page, FmRect* after, int note);
void FmManageEndDocFootnotes(WPX* wp, FmPage* page, int lastRect);
int FmPageNeedsEndDocFootnoteBar(WPX* wp, FmPage* page);
// The page's end-of-document notes and their separator taken away (they are set
// again after the flow).
void FmRemoveEndDocFootnotes(WPX* wp, FmPage* page);
