// Moving the view over the document: scroll-bar actions, page up and page down
// that keep a cut line whole, going to a page, and bringing a location (the
// cursor, the line being typed into) into view. A move block-copies what stays
// visible and redraws only the uncovered band.
#pragma once

#include "fmtypes.h"

// The host's scroll request: horizontal and vertical actions (0 none, 1 a step
// forward, 2 a step back, 3 a window forward, 4 a window back, 5 to the position)
// and the two positions.
struct WpScrollRequest {
  int32_t hAction, vAction, hPosition, vPosition;
};
// Carries out a scroll request; false (nothing moved, the message shown) for an
// action it does not know.
bool WpScrollEvent(WPX* wp, const WpScrollRequest* request);

void DsGotoPage(WPX* wp, int page);
void DsFirstPage(WPX* wp);
void DsLastPage(WPX* wp);
void DsPrevScreen(WPX* wp);
void DsNextScreen(WPX* wp);
void DsScrollToCursor(WPX* wp);
void DsScrollToVisibleCursor(WPX* wp);
void DsScrollToLocation(WPX* wp, WpLoc loc);
void DsScrollToLocInFormatterLine(WPX* wp, FmLine* fmLine, WpLoc loc);
// Brings the line being quick-formatted into view (the hook the application's
// entry of the same name calls).
void DsScrollToQuickFormatLineNow(WPX* wp);
int DsGobHasSelectionOnScreen(WPX* wp, FmGob* gob);
void DsSuppressDelayedScrolling(WPX* wp);

// The scrollable ranges of the view origin, in document pixels.
void DsVerticalRange(WPX* wp, int* lowest, int* highest);
void DsHorizontalRange(WPX* wp, int* lowest, int* highest);
// Whether a scroll to a location waits for the formatter (a delayed request).
bool DsDelayedScrollPending(WPX* wp);
