// The display's pages: the copies of the formatter's pages that are on the screen,
// the window over them, and the redraw of a re-laid line. Until a device shows
// them, a page is on the screen when a caller puts it there, and each redraw is
// recorded.
#pragma once

#include <string>
#include <vector>

#include "fmtypes.h"

// Puts page number n of the instance on the screen or takes it off; a page on the
// screen keeps its contents when it is formatted, in the display's copy.
void FmPageOnScreen(WPX* wp, int n, bool on);
// The display's copy of page number n, or none.
FmPage* DsDisplayPage(WPX* wp, int n);
// The page numbers with display copies, in order.
std::vector<int> DsPagesOnScreen(WPX* wp);
// Called when the formatter has laid a page out: 1 when the page is on the screen
// (its copies, the layout's and the window's, are brought up to date), 0 when its
// contents may go (dsupdate).
int DsUpdate(WPX* wp, FmPage* page);
// The layout's screen copy of a page brought up to date: 1 when the page has one.
int DsUpdateScreenCopy(WPX* wp, FmPage* page);
// A page on the screen redrawn from the formatter's page: recorded as a redraw of
// bead -1 with the page number as its text.
void DsUpdatePage(WPX* wp, FmPage* page);
// Drops every copy of the instance.
void DsForgetPages(WPX* wp);

// The window over the stacked pages, in document mils: its scroll position and
// height. Until one is set, the window shows everything.
void DsSetWindow(WPX* wp, int scrollY, int height);
bool DsInWindow(WPX* wp, int top, int bottom);

// A re-laid line redrawn over its old form, on the window when the display shows
// the page; the texts of the new line's gobs are also recorded, joined, with the
// line's start bead.
struct DsLineRedraw {
  int startBead;
  std::string text;
};
void DsQuickUpdate(WPX* wp, const FmLine* before, const FmLine* after);
// A line taken off the screen.
void DsEraseLine(WPX* wp, const FmLine* line);
const std::vector<DsLineRedraw>& DsRecordedRedraws();
void DsClearRecordedRedraws();
