// Moving the view over the document.
#include "dsscroll.h"

#include <algorithm>
#include <cstdio>

#include "dscache.h"
#include "dscoords.h"
#include "dscursor.h"
#include "dsfit.h"
#include "dshit.h"
#include "dsmain.h"
#include "dspointer.h"
#include "dswindow.h"
#include "fmlookup.h"
#include "fmmain.h"
#include "fmutils.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpselect.h"
#include "xlt.h"

namespace {

constexpr int kLineStep = 15, kColumnStep = 25;

int toPixY(WPX* wp, int mils) { return DsMilsToPixY(wp, mils); }

bool shown(const DsDisplay* d) { return d && d->ownDisplay && d->xWindow && !d->batch; }

// Moves one origin coordinate: what stays visible is copied, the band uncovered
// is erased and drawn.
void scroll(WPX* wp, bool vertical, int to, int updateBar) {
  DsDisplay* d = DsState(wp);
  int lo, hi;
  if (vertical) DsVerticalRange(wp, &lo, &hi);
  else DsHorizontalRange(wp, &lo, &hi);
  to = std::max(lo, std::min(to, hi));
  int32_t& origin = vertical ? d->viewTop : d->viewLeft;
  if (to != origin) {
    // The cursor is taken off before the origin changes, while it still stands where it was
    // painted.
    DsUnPaintCursor(wp);
    // With a 600-pixel window, going from 100 to 160 gives delta 60: rows 60 to 599 are copied to
    // row 0 and the 60 rows from 540 on are drawn. Going back copies rows 0 to 539 to row 60 and
    // draws the band at 0.
    const int delta = to - origin;
    origin = to;
    const int extent = vertical ? d->winHeight : d->winWidth;
    const int dist = std::abs(delta);
    if (shown(d)) {
      if (dist < extent) {
        const int src = std::max(delta, 0), dst = std::max(-delta, 0), len = extent - dist;
        if (vertical) DsCopyArea(wp, 0, src, d->winWidth, len, 0, dst);
        else DsCopyArea(wp, src, 0, len, d->winHeight, dst, 0);
      } else {
        d->scrollPending = false;
      }
      const int bandStart = delta > 0 ? extent - std::min(dist, extent) : 0, band = std::min(dist, extent);
      if (vertical) DsExpose(wp, 0, bandStart, d->winWidth, band, nullptr);
      else DsExpose(wp, bandStart, 0, band, d->winHeight, nullptr);
    }
    DsUpdatePointer(wp);
    wp->stickyX = -1;
  }
  // This runs even when the origin stayed the same, so scrolling to the present place still
  // refreshes the bar.
  if (updateBar) (vertical ? DsModifyVScroll : DsModifyHScroll)(wp);
}

// One flag for the whole program, not one per instance. DsScrollToLocation sets it when it cannot
// scroll yet; explicit scrolling clears it, so that no older request stays pending.
bool delayedScroll = false;

// The character before the cursor, where a bar shown at a line's end stands.
WpLoc beforeCursor(WPX* wp, WpLoc loc) {
  // Offset 5 becomes 4 in the same bead. From offset 0 the place moves to the end of the bead
  // before, but not past the flow's start; for text that is the last character, so a bead end of
  // 12 gives 11.
  if (--loc.offset >= 0) return loc;
  const int flow = WpStartOfFlow(wp, loc.bead);
  int prev = loc.bead - 1;
  if (prev <= flow) prev = flow;
  loc = {prev, edGenericBeadEnd(wp, prev)};
  if (prev >= 1 && WpClassOf(wp, prev) == ED_TEXT) loc.offset = std::max(0, edBeadEnd(wp, prev) - 1);
  return loc;
}

bool selectionVisible(WPX* wp) {
  if (!WpHaveSelection(wp)) return false;
  bool visible = false;
  // The result is also the callback's return value, to end the walk at the first visible gob; a
  // later one would overwrite it.
  DsEachCachedGob(wp, [&](FmGob& g) { return visible = DsGobHasSelectionOnScreen(wp, &g) != 0; });
  return visible;
}

// The cached page of the formatter page whose rows hold the document pixel row y.
FmPage* pageAtRow(WPX* wp, int y) {
  for (int i = 0; i < wp->numPages; ++i) {
    const FmPage& p = wp->pages[i];
    // The bottom row is excluded, so touching pages do not share a row. A row in the gap between
    // pages gives null.
    if (y >= toPixY(wp, p.y) && y < toPixY(wp, p.y + p.pageHeight)) return DsPageFromFmPage(wp, &wp->pages[i]);
  }
  return nullptr;
}

// A line's band: its top and height widened to cover its gobs.
void bandOf(const FmLine* l, int* top, int* height) {
  // The result is in the line's own units: mils for a formatter line, pixels for a cached one.
  // Callers must convert accordingly.
  int t = l->y, b = l->y + l->height;
  for (int g = 0; g < l->numGobs; ++g) {
    t = std::min(t, l->gobs[g].y);
    b = std::max(b, l->gobs[g].y + l->gobs[g].height);
  }
  *top = t, *height = b - t;
}

// Text shown on several pages: a header, a footer or a heading row.
bool repeatedText(WPX* wp, WpLoc loc) {
  const int flow = WpStartOfFlow(wp, loc.bead);
  if (flow >= 1 && flow < wp->numBeads && WpClassOf(wp, flow) == ED_HDRFTR_START) return true;
  // The nearest row start before the location decides; a paragraph bead met earlier, other than
  // the location's own, ends the search.
  for (int b = loc.bead; b > 0; --b) {
    const int cls = WpClassOf(wp, b);
    if (cls == ED_ROW_START) return WpBead<EdRowStartBead>(wp, b)->heading != 0;
    if (cls == ED_PARAGRAPH && b != loc.bead) break;
  }
  return false;
}

}  // namespace

void DsVerticalRange(WPX* wp, int* lowest, int* highest) {
  const DsDisplay* d = DsStateOf(wp);
  // The view may show one page gap above and below the document. A gap of 10, a document of 2000
  // pixels and a window of 600 give -10 to 1410; when everything fits, both ends are equal and the
  // view stays put.
  const int gap = toPixY(wp, wp->pageGap);
  *lowest = -gap;
  *highest = std::max(*lowest, toPixY(wp, wp->docHeight) + gap - (d ? d->winHeight : 0));
}

void DsHorizontalRange(WPX* wp, int* lowest, int* highest) {
  const DsDisplay* d = DsStateOf(wp);
  const int margin = d ? d->deskMarginX : 0;
  *lowest = -margin;
  *highest = std::max(*lowest, DsMilsToPixX(wp, wp->docWidth) + margin - (d ? d->winWidth : 0));
}

void DsScrollVertical(WPX* wp, int top, int updateBar) { scroll(wp, true, top, updateBar); }
void DsScrollHorizontal(WPX* wp, int left, int updateBar) { scroll(wp, false, left, updateBar); }

bool WpScrollEvent(WPX* wp, const WpScrollRequest* q) {
  DsDisplay* d = DsState(wp);
  int lo, hi;
  DsVerticalRange(wp, &lo, &hi);
  // Both new origins are worked out before either scroll, so an unknown horizontal action leaves
  // the vertical origin alone too.
  int y = d->viewTop;
  switch (q->vAction) {
    case 0: break;
    case 1: y = std::min(y + kLineStep, hi); break;
    case 2: y = std::max(y - kLineStep, lo); break;
    case 3: y = std::min(y + d->winHeight, hi); break;
    case 4: y = std::max(y - d->winHeight, lo); break;
    // The bar counts from 0 while the origin starts at minus the gap; the scroll itself clamps the
    // result.
    case 5: y = q->vPosition - toPixY(wp, wp->pageGap); break;
    default:
      // An internal error of the caller: reported, and this request ends here.
      std::fprintf(stderr, "%s\n", "WpVScrollValueChanged: Unknown callback reason");
      return false;
  }
  DsHorizontalRange(wp, &lo, &hi);
  int x = d->viewLeft;
  switch (q->hAction) {
    case 0: break;
    case 1: x = std::min(x + kColumnStep, hi); break;
    case 2: x = std::max(x - kColumnStep, lo); break;
    case 3: x = std::min(x + d->winWidth, hi); break;
    case 4: x = std::max(x - d->winWidth, lo); break;
    case 5: x = q->hPosition - d->deskMarginX; break;
    default:
      std::fprintf(stderr, "%s\n", "WpHScrollValueChanged: Unknown callback reason");
      return false;
  }
  DsScrollVertical(wp, y, 0);
  DsScrollHorizontal(wp, x, 0);
  DsSuppressDelayedScrolling(wp);
  return true;
}

void DsGotoPage(WPX* wp, int n) {
  n = std::max(n, 0);
  // A page's position needs the formatter to have reached it, and the document may end sooner, so
  // n is limited only after this call.
  FmFormatToPageN(wp, n);
  if (wp->numPages < 1) return;
  n = std::min(n, wp->numPages - 1);
  if (wp->remoteClient) return;  // the client is told through its own notices
  DsScrollVertical(wp, toPixY(wp, wp->pages[n].y) - toPixY(wp, wp->pageGap), 1);
  DsSuppressDelayedScrolling(wp);
}

void DsFirstPage(WPX* wp) { DsGotoPage(wp, 0); }
void DsLastPage(WPX* wp) {
  FmFormatDoc(wp);
  DsGotoPage(wp, wp->numPages - 1);
}

void DsNextScreen(WPX* wp) {
  DsDisplay* d = DsState(wp);
  int lo, hi;
  DsVerticalRange(wp, &lo, &hi);
  int y = d->viewTop + d->winHeight;
  if (y > hi) {
    y = hi;
  } else {
    // A line the window's bottom cuts becomes the first line of the next screen.
    if (FmPage* page = pageAtRow(wp, y))
      DsEachGobOfPage(page, [&](FmGob& g) {
        // With the origin at 100 and a window of 600, y starts at 700; a gob covering rows 690 to
        // 709 moves it to 690. Later gobs are tested against the moved row.
        if (y >= g.y && y < g.y + g.height) y = g.y;
        return false;
      });
    // A gob taller than the window can start at or above the present top; going there would not
    // advance, so a full window step is taken.
    if (y <= d->viewTop) y = d->viewTop + d->winHeight;
  }
  DsScrollVertical(wp, y, 1);
  DsSuppressDelayedScrolling(wp);
}

void DsPrevScreen(WPX* wp) {
  DsDisplay* d = DsState(wp);
  int lo, hi;
  DsVerticalRange(wp, &lo, &hi);
  int t = d->viewTop - d->winHeight;
  if (t < lo) {
    t = lo;
  } else {
    const int row = d->viewTop - 1;
    // A line the window's top cuts ends whole at the bottom of the new screen.
    if (FmPage* page = pageAtRow(wp, row))
      DsEachGobOfPage(page, [&](FmGob& g) {
        // With the origin at 700 and a window of 600, row is 699. A gob at 690 of height 20 ends
        // at 710, so the new origin is 110 and the screen shows rows 110 to 709.
        if (row >= g.y && row < g.y + g.height) t = g.y + g.height - d->winHeight;
        return false;
      });
    if (t >= d->viewTop) t = d->viewTop - d->winHeight;
  }
  DsScrollVertical(wp, t, 1);
  DsSuppressDelayedScrolling(wp);
}

void DsScrollToLocInFormatterLine(WPX* wp, FmLine* fmLine, WpLoc loc) {
  if (!fmLine) return;
  DsDisplay* d = DsState(wp);
  int y = d->viewTop;
  bool stay = false;
  // One copy of repeated text in the window is enough, so the view does not jump to another page.
  // These cached lines are in pixels and are compared unconverted.
  if (repeatedText(wp, loc))
    for (int p = 0; p < d->dispPageCount && !stay; ++p)
      if (const FmLine* l = DsLineInPageFromLocation(wp, &d->dispPages[p], loc)) {
        int t, h;
        bandOf(l, &t, &h);
        stay = t + h > d->viewTop && t < d->viewTop + d->winHeight;
      }
  if (!stay) {
    int t, h;
    bandOf(fmLine, &t, &h);
    const int top = toPixY(wp, t), height = toPixY(wp, t + h) - top, bottom = top + height;
    const bool overlaps = bottom > d->viewTop && top < d->viewTop + d->winHeight;
    if (height >= d->winHeight && overlaps) {
      // A line taller than the window that shows in part stays where it is.
    } else if (top < d->viewTop || bottom > d->viewTop + d->winHeight) {
      // The line is centred: top 900 and height 20 in a window of 600 give 610. One taller than
      // the window shows its end: top 1000 and height 700 give 1050, then 1100.
      y = top + height / 2 - d->winHeight / 2;
      if (bottom >= y + d->winHeight) y = bottom - d->winHeight;
      int lo, hi;
      DsVerticalRange(wp, &lo, &hi);
      y = std::max(std::min(y, hi), lo);
    }
  }
  DsScrollVertical(wp, y, 1);
  const int x = DsScreenXInFmLineFromLocation(wp, fmLine, &loc);
  const int inch = DsMilsToPixX(wp, 1000);
  int left = d->viewLeft;
  // The place ends up an inch inside the edge it lay beyond. With an inch of 100 pixels, a window
  // of 800 and the origin at 0, x 850 gives 150, which puts it at column 700.
  if (x < 0) left = d->viewLeft + x - inch;
  else if (x >= d->winWidth) left = d->viewLeft + inch + (x - d->winWidth);
  int lo, hi;
  DsHorizontalRange(wp, &lo, &hi);
  left = std::max(std::min(left, hi), lo);
  if (left < 0) left = -d->deskMarginX;
  DsScrollHorizontal(wp, left, 1);
}

void DsScrollToLocation(WPX* wp, WpLoc loc) {
  FmInvalidateRectsBasedOnDirty(wp);
  FmLine* line = FmQuickLineFromLocation(wp, loc);
  const DsDisplay* d = DsStateOf(wp);
  // While the mouse button is down, or when no line is found, the request is only remembered.
  if (line && !(d && d->buttonDown)) {
    delayedScroll = false;
    DsScrollToLocInFormatterLine(wp, line, loc);
  } else {
    delayedScroll = true;
  }
}

bool DsDelayedScrollPending(WPX*) { return delayedScroll; }
void DsSuppressDelayedScrolling(WPX*) { delayedScroll = false; }

void DsScrollToCursor(WPX* wp) {
  // The bar stands at a line's end here, so the character before it picks the line to show. The
  // selection test below is skipped in this case.
  if (wp->eolRequest == 1 || wp->eolRequest == 3) {
    DsScrollToLocation(wp, beforeCursor(wp, wp->selStart));
    return;
  }
  if (selectionVisible(wp)) return;
  DsScrollToLocation(wp, wp->selStart);
}

void DsScrollToVisibleCursor(WPX* wp) {
  DsDisplay* d = DsState(wp);
  WpLoc loc{};
  int16_t past = 0;
  if (!DsGetGobAndLocationFromXY(wp, &loc, d->cursorSpot[0], d->cursorSpot[1], &past)) loc = wp->selStart;
  if (wp->eolRequest == 1 || wp->eolRequest == 3) loc = beforeCursor(wp, loc);
  if (selectionVisible(wp)) return;
  DsScrollToLocation(wp, loc);
}

int DsGobHasSelectionOnScreen(WPX* wp, FmGob* g) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d || !g->start.bead || !WpCursorInRange(wp, g->start, g->end)) return 0;
  const int wy = g->y - d->viewTop;
  if (wy >= d->winHeight || wy + g->height <= 0) return 0;
  // Gives the pixels from the gob's left edge to a selection end. In a text gob starting at offset
  // 10, an end at 13 measures 3 characters. When the end lies in another bead, a selection start
  // gives 0 and a selection end the full width.
  auto charsTo = [&](WpLoc at, bool fromEnd) {
    if (g->kind == FM_TEXT && g->text && at.bead == g->start.bead) {
      const int n = std::clamp(at.offset - g->start.offset, 0, g->end.offset - g->start.offset);
      return DsGobCharsWidth(wp, g, 0, n);
    }
    if (g->kind == FM_EQN && !fromEnd) return DsLocBefore(g->start, at) ? g->width : 0;
    return fromEnd ? g->width : 0;
  };
  const int left = g->x + (DsLocBefore(g->start, wp->selStart) ? charsTo(wp->selStart, false) : 0);
  const int right = g->x + (DsLocBefore(wp->selEnd, g->end) ? charsTo(wp->selEnd, true) : g->width);
  return left < d->viewLeft + d->winWidth && right >= d->viewLeft;
}

void DsScrollToQuickFormatLineNow(WPX* wp) {
  // The line the quick formatter re-laid, in the formatter's pages.
  if (FmLine* line = FmQuickLineFromLocation(wp, wp->selStart)) DsScrollToLocInFormatterLine(wp, line, wp->selStart);
}
