// Pages converted to pixels, positions on the screen and hit areas.
#include "dscoords.h"

#include <cmath>
#include <cstring>
#include <string>

#include "dsfonts.h"
#include "dshit.h"
#include "dsmain.h"
#include "fmline.h"
#include "fmutils.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpfldstruct.h"
#include "wptable.h"

// Returns the gob's display record, made or grown to hold at least runs sub-runs. Growing may move
// the block, so a record or run pointer taken before the call can be stale after it. numRuns is
// read here but not written: the caller stores the count once it has filled the runs, or the next
// call with the same runs resizes again.
DsGobExtra* DsGobExtraOf(WPX* wp, FmGob* gob, int runs) {
  auto* e = static_cast<DsGobExtra*>(gob->dsPtr);
  const int have = e ? e->numRuns : 0;
  if (e && runs <= have) return e;
  const size_t size = sizeof(DsGobExtra) + size_t(runs) * sizeof(DsSubRun);
  e = static_cast<DsGobExtra*>(e ? FmResize(wp, e, size) : FmAlloc(wp, size));
  // Only a first record is zeroed, since a resize has to keep what is already in the old one.
  if (!gob->dsPtr) {
    std::memset(e, 0, size);
    FmGobTakesBlocks(gob);
  }
  gob->dsPtr = e;
  return e;
}

// Converts a position to pixels, a half going up for values of zero or more. 100 mils at 300/4000
// are 7.5 pixels: t is 750 and (750 + 50) / 100 gives 8. den must not be 0.
int DsEdgeE(int mils, int num, int den) {
  const int64_t t = int64_t(100.0 * mils * num / den);
  return int((t + 50) / 100);
}

// The same rounding carried in floating point up to the one final cut, with no whole hundredths in
// between.
int DsEdgeF(int mils, int num, int den) { return int((100.0 * mils * num / den + 50) / 100); }

namespace {

struct Scales {
  int xn, xd, yn, yd;
};
Scales scales(const WPX* wp) {
  const DsDisplay* d = wp->display;
  // Without a display there is still a usable scale, so pages can be converted with no window.
  if (!d) return {300, 4000, 300, 4000};
  return {d->xScaleNum, d->xScaleDen, d->yScaleNum, d->yScaleDen};
}
// Cuts the fraction instead of rounding it: 100 mils at 300/4000 give 7 here and 8 from DsEdgeF.
// The 64-bit product keeps large positions from overflowing an int.
int plainX(const Scales& s, int m) { return int(int64_t(m) * s.xn / s.xd); }
int plainY(const Scales& s, int m) { return int(double(m) * s.yn / s.yd); }
// A box by its edges: abutting boxes stay abutting.
void boxF(const Scales& s, int32_t* x, int32_t* w) {
  // Both edges are computed before either value is overwritten. At 300/4000 a box at 100 of width
  // 100 becomes 8 .. 15, width 7, and its neighbour at 200 starts at 15; a width converted alone
  // would be 8 and overlap it by a pixel.
  const int a = DsEdgeF(*x, s.xn, s.xd), b = DsEdgeF(*x + *w, s.xn, s.xd);
  *x = a, *w = b - a;
}
void boxE(const Scales& s, int32_t* y, int32_t* h) {
  const int a = DsEdgeE(*y, s.yn, s.yd), b = DsEdgeE(*y + *h, s.yn, s.yd);
  *y = a, *h = b - a;
}

// Relies on the tab kinds being consecutive values from FM_LEFT_TAB to FM_DECIMAL_TAB.
bool isTab(int kind) { return kind >= FM_LEFT_TAB && kind <= FM_DECIMAL_TAB; }

// Gives the line's last text gob the width its text measures in the screen font and closes up the
// marks behind it. surplus is the extra room, in pixels, that the line's format characters offer.
// The gobs must already be in pixels.
void screenWidthOfLastRun(WPX* wp, FmLine* line, int surplus) {
  if (line->start.bead <= 0 || line->start.bead >= wp->numBeads) return;
  WpParaAttrs para{};
  WpResolveParaAttrs(wp, &para, WpFindVerySafeParaBeadOfPara(wp, line->start.bead));
  // Any non-zero justify value leaves the converted widths as they are.
  if ((para.paraFlags & WP_PF_JUSTIFY) >> 3) return;
  int c = line->numGobs - 1;
  while (c >= 0 && line->gobs[c].kind != FM_TEXT) --c;
  if (c < 0) return;
  FmGob& cand = line->gobs[c];
  if (!FmGobIsLastInLine(wp, &cand) || FmGobIsFieldChar(cand.kind) || !cand.text || !*cand.text) return;
  const int measured = DsWidthOfString(wp, cand.text, int(std::strlen(cand.text)), cand.attrDex);
  surplus += cand.width;
  // Text needing more than its own width plus the surplus keeps its converted width, as the marks
  // behind it could not make up the difference.
  if (measured > surplus) return;
  int x = cand.x, width = measured;
  for (int i = c + 1; i < line->numGobs; ++i) {
    FmGob& g = line->gobs[i];
    if (FmGobIsFormatChar(g.kind)) {
      g.x = x + width;
      bool more = false;
      // Looks ahead for a later format character, because only the last one may take up the
      // difference. With the text at 100, width 50 and measured 44, a single mark at 150 of width
      // 10 moves to 144 and grows to 16, so the line still ends at 160.
      for (int j = i + 1; j < line->numGobs && !more; ++j) more = FmGobIsFormatChar(line->gobs[j].kind);
      if (!more) g.width += cand.width - measured;
      x = g.x, width = g.width;
    } else if (FmGobIsFieldChar(g.kind)) {
      g.x = x + width;
      x = g.x, width = g.width;
    }
  }
  // Set after the loop, which still needs the old width to work out the difference.
  cand.width = measured;
  cand.displayMark = measured;
}

}  // namespace

// Converts the page in place from mils to pixels, with everything below it. A second call on the
// same page would scale it twice, so it has to be given values still in mils.
void DsConvertPageCoords(WPX* wp, FmPage* page) {
  const Scales s = scales(wp);
  page->bindingMargin = plainX(s, page->bindingMargin);
  page->leftMargin = plainX(s, page->leftMargin);
  page->rightMargin = plainX(s, page->rightMargin);
  page->pageWidth = plainX(s, page->pageWidth);
  page->topMargin = plainY(s, page->topMargin);
  page->bottomMargin = plainY(s, page->bottomMargin);
  boxE(s, &page->y, &page->pageHeight);
  boxF(s, &page->flowX, &page->flowWidth);
  boxE(s, &page->flowY, &page->flowHeight);
  // A false from a rect ends the page: the rects after it keep their values in mils.
  for (int r = 0; r < page->numRects; ++r)
    if (!DsConvertRectCoords(wp, &page->rects[r])) break;
}

bool DsConvertRectCoords(WPX* wp, FmRect* rect) {
  const Scales s = scales(wp);
  boxF(s, &rect->x, &rect->width);
  boxE(s, &rect->y, &rect->height);
  for (int u = 0; u < rect->numURects; ++u)
    if (!DsConvertURectCoords(wp, &rect->urects[u])) return false;
  return true;
}

// Returns false at the first line that starts at bead 0. That result passes up through the rect to
// the page, so nothing after that line is converted.
bool DsConvertURectCoords(WPX* wp, FmURect* urect) {
  const Scales s = scales(wp);
  boxF(s, &urect->x, &urect->width);
  boxE(s, &urect->y, &urect->height);
  for (int l = 0; l < urect->numLines; ++l) {
    if (urect->lines[l].start.bead == 0) return false;
    DsConvertLineCoords(wp, &urect->lines[l]);
  }
  return true;
}

void DsConvertLineCoords(WPX* wp, FmLine* line) {
  const Scales s = scales(wp);
  line->x = plainX(s, line->x);
  boxE(s, &line->y, &line->height);
  int surplus = 0;
  for (int i = 0; i < line->numGobs; ++i) {
    FmGob& g = line->gobs[i];
    // The values in mils are kept because the box conversions overwrite them, while the ascent,
    // heightUsed and the surplus are worked out from the originals.
    const int mx = g.x, my = g.y, mh = g.height;
    boxF(s, &g.x, &g.width);
    DsGobExtra* e = DsGobExtraOf(wp, &g);
    // heightUsed depends on the height alone, whereas g.height also depends on where the gob lies.
    // A gob at y 0 of height 100 gets height 8 but heightUsed 7 at 300/4000.
    e->heightUsed = plainY(s, mh);
    boxE(s, &g.y, &g.height);
    // The baseline is converted as an edge of its own, so gobs sharing a baseline in mils share a
    // pixel row. With y 100 and ascent 100 the result is 15 - 8 = 7; converting the ascent alone
    // would give 8 and a baseline one pixel lower.
    g.ascent = DsEdgeE(my + g.ascent, s.yn, s.yd) - DsEdgeE(my, s.yn, s.yd);
    // The leader is laid out from the gob's pixel box, so this has to follow the box conversions.
    // It stores a textOffset already in pixels, which must not be scaled again as in the other
    // branch.
    if (g.tabStop && g.tabStop->leader[0]) {
      DsFormatTabLeader(wp, &g);
    } else {
      e->textOffset = plainX(s, e->textOffset);
      // Counts what a format character has beyond 111 mils at its place. One at x 0 of 200 mils is
      // 15 pixels wide, 111 mils are 8, so 7 are added; a narrower one lowers the sum.
      if (FmGobIsFormatChar(g.kind)) surplus += g.width - (DsEdgeF(mx + 111, s.xn, s.xd) - DsEdgeF(mx, s.xn, s.xd));
    }
  }
  // A print keeps the widths the layout gave.
  if (!wp->printing) screenWidthOfLastRun(wp, line, surplus);
}

// Replaces the gob's text with as many leader characters as fit its width. The gob's x and width
// must be in pixels by now; they are turned back into mils for the layout.
void DsFormatTabLeader(WPX* wp, FmGob* gob) {
  if (!isTab(gob->kind) || !gob->tabStop || !gob->tabStop->leader[0] || gob->start.bead <= 0) return;
  if (gob->width < 1) {
    FmFreeGobText(wp, gob->text);
    gob->text = nullptr;
    return;
  }
  const char* leader = gob->tabStop->leader;
  const int n = int(strnlen(leader, sizeof gob->tabStop->leader));
  // A leader made only of underscores gets no text here, and what the gob holds stays.
  if (std::strspn(leader, "_") >= size_t(n)) return;
  // The leader is measured as it is drawn. A print, and image text (the WYSIWYG
  // view's), set each glyph at its printer width, as the layout set the line: in a
  // batch print there is no screen font at all. A screen font's glyphs are as wide
  // as the font says, in the pixels of the display's scale that the gob's own place
  // and width were converted with.
  const bool printerWidths = DsUseImgText(wp, gob->attrDex);
  // One width per leader character, so the leader array may hold no more than eight.
  int w[8], total = 0;
  for (int i = 0; i < n; ++i) {
    w[i] = printerWidths ? 0 : DsPixToMilsX(wp, DsWidthOfString(wp, leader + i, 1, gob->attrDex));
    // A glyph without a usable screen width takes the one of the bead's font, in mils.
    if (w[i] < 1) w[i] = FmBeadWCharsWidth(wp, leader + i, 1, gob->start.bead);
    total += w[i];
  }
  // total is a divisor below, and the loop could not advance with widths of zero.
  if (total < 1) return;
  const int start = DsPixToMilsX(wp, gob->x), width = DsPixToMilsX(wp, gob->width);
  // Glyphs sit on multiples of the pattern width counted from 0, not from the tab, so equal
  // leaders line up between lines. With start 1030, width 500 and one glyph of 100, first is 1000;
  // that place lies before the tab, and glyphs go to 1100, 1200, 1300 and 1400.
  const int first = start - start % total;
  std::string text;
  int offset = -1;
  for (int pos = first, i = 0; pos + w[i] < start + width; pos += w[i], i = (i + 1) % n)
    if (pos >= start) {
      // The gap up to the first glyph becomes the text offset. It stays -1, leaving textOffset
      // alone, when that glyph falls exactly on the start.
      if (text.empty() && pos != start) offset = DsMilsToPixX(wp, pos) - gob->x;
      text += leader[i];
    }
  FmFreeGobText(wp, gob->text);
  gob->text = text.empty() ? nullptr : FmStrdup(wp, text.c_str());
  if (offset >= 0) DsGobExtraOf(wp, gob)->textOffset = offset;
}

// ---------------------------------------------------------------------------
// Positions.

namespace {

// The box is in document pixels. Touching is not enough: with viewLeft 100, a box from 60 to 100
// does not meet the window.
bool meets(const DsDisplay* d, int x, int y, int w, int h) {
  return x + w > d->viewLeft && x < d->viewLeft + d->winWidth && y + h > d->viewTop && y < d->viewTop + d->winHeight;
}

}  // namespace

void DsScreenPosOfGob(WPX* wp, const FmGob* gob, int* x, int* y) {
  const DsDisplay* d = DsStateOf(wp);
  const int vl = d ? d->viewLeft : 0, vt = d ? d->viewTop : 0;
  *x = gob->x - vl;
  *y = gob->y - vt;
}

// Border gobs and frame anchors do not count, and a line without other gobs yields its own x. The
// result is relative to the window.
int DsLeftScreenExtentOfLine(WPX* wp, const FmLine* line) {
  int left = line->x;
  for (int i = 0; i < line->numGobs; ++i) {
    const FmGob& g = line->gobs[i];
    if (!FmGobIsBorderKind(g.kind) && g.kind != FM_FRAME_ANCH) left = std::min(left, g.x);
  }
  return left - (wp->display ? wp->display->viewLeft : 0);
}

// Paragraph and line end marks are left out as well, so the extent stops at the content before
// them.
int DsRightScreenExtentOfLine(WPX* wp, const FmLine* line) {
  int right = line->x;
  for (int i = 0; i < line->numGobs; ++i) {
    const FmGob& g = line->gobs[i];
    if (g.kind != FM_PILCRO && !FmGobIsBorderKind(g.kind) && g.kind != FM_NEWLINE && g.kind != FM_FRAME_ANCH)
      right = std::max(right, g.x + g.width);
  }
  return right - (wp->display ? wp->display->viewLeft : 0);
}

bool DsPageOnScreen(WPX* wp, const FmPage* page) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) return false;
  // A page has no x here: it is taken to run from 0 to pageWidth.
  return page->pageWidth > d->viewLeft && d->viewLeft + d->winWidth >= 1 && page->y + page->pageHeight > d->viewTop &&
         page->y < d->viewTop + d->winHeight;
}

bool DsURectOnScreen(WPX* wp, const FmURect* u) {
  const DsDisplay* d = DsStateOf(wp);
  return d && meets(d, u->x, u->y, u->width, u->height);
}

bool DsLineOnScreen(WPX* wp, const FmLine* l) {
  const DsDisplay* d = DsStateOf(wp);
  // A line's width is taken from its urect; without one it counts as zero wide and is judged by
  // its x.
  return d && meets(d, l->x, l->y, l->urect ? l->urect->width : 0, l->height);
}

bool DsGobOnScreen(WPX* wp, const FmGob* g) {
  const DsDisplay* d = DsStateOf(wp);
  return d && meets(d, g->x, g->y, g->width, g->height);
}

// Takes a page still in mils, unlike DsPageOnScreen, which expects one already in pixels.
bool FmPageOnScreen(WPX* wp, const FmPage* page) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) return false;
  const int top = DsMilsToPixY(wp, page->y), bottom = DsMilsToPixY(wp, page->y + page->pageHeight);
  return DsMilsToPixX(wp, page->pageWidth) > d->viewLeft && bottom > d->viewTop && top < d->viewTop + d->winHeight;
}

void DsScreenToRectangle(WPX* wp, FmRectangle* out) {
  const DsDisplay* d = DsStateOf(wp);
  *out = {0, 0, d ? d->winWidth : 0, d ? d->winHeight : 0};
}

// The inverse of DsRectangleToWinCoords. Both leave the rectangle unchanged when there is no
// display state.
void DsRectangleToDocCoords(WPX* wp, FmRectangle* r) {
  if (const DsDisplay* d = DsStateOf(wp)) r->x += d->viewLeft, r->y += d->viewTop;
}

void DsRectangleToWinCoords(WPX* wp, FmRectangle* r) {
  if (const DsDisplay* d = DsStateOf(wp)) r->x -= d->viewLeft, r->y -= d->viewTop;
}

// ---------------------------------------------------------------------------
// Hit areas.

namespace {

bool inside(int px, int py, int x, int y, int w, int h, int grow) {
  // Both ends are exclusive: x 10 and width 5 accept 11 .. 14 with grow 0, and 8 .. 17 with grow
  // 3. With grow 0 the common edge of two abutting boxes belongs to neither.
  return px > x - grow && px < x + w + grow && py > y - grow && py < y + h + grow;
}

bool rectCounts(WPX* wp, const FmRect& r, bool flowOnly, bool frameRule) {
  const int kind = FmRectKindOf(&r);
  if (flowOnly && kind != FM_FLOW_RECT) return false;
  // Under frameRule a frame whose wrap value is 2 counts only while WpCursorInFrame reports its
  // bead, so otherwise a click reaches what lies beneath it.
  if (frameRule && kind == FM_FRAME_RECT && (r.flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT == 2) {
    if (r.bead <= 0 || r.start.bead <= 0) return false;
    return WpCursorInFrame(wp, r.bead) != 0;
  }
  return true;
}

// Calls fn (page, rect) over the cached pages' rects until it returns true.
template <class Fn>
void eachRect(WPX* wp, Fn fn) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  for (int p = 0; p < d->dispPageCount; ++p) {
    FmPage& page = d->dispPages[p];
    for (int r = 0; r < page.numRects; ++r)
      if (fn(page, page.rects[r])) return;
  }
}

// x and y are window positions. Where areas overlap, the first rect in cache order wins. The
// result points into the cached page and lasts no longer than that page's record.
FmRect* rectAt(WPX* wp, int x, int y, int grow, bool flowOnly, bool frameRule) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) return nullptr;
  const int px = x + d->viewLeft, py = y + d->viewTop;
  FmRect* hit = nullptr;
  eachRect(wp, [&](FmPage&, FmRect& r) {
    if (!rectCounts(wp, r, flowOnly, frameRule) || !inside(px, py, r.x, r.y, r.width, r.height, grow))
      return false;
    hit = &r;
    return true;
  });
  return hit;
}

FmURect* urectAt(WPX* wp, int x, int y, int grow, bool flowOnly, bool frameRule, bool cellsOnly) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) return nullptr;
  const int px = x + d->viewLeft, py = y + d->viewTop;
  FmURect* hit = nullptr;
  eachRect(wp, [&](FmPage&, FmRect& r) {
    if (!rectCounts(wp, r, flowOnly, frameRule)) return false;
    for (int u = 0; u < r.numURects; ++u) {
      FmURect& ur = r.urects[u];
      // Skipped urects do not end the search, so a cell in a later rect can still be found.
      if (cellsOnly && !FmURectIsCell(&ur)) continue;
      if (inside(px, py, ur.x, ur.y, ur.width, ur.height, grow)) {
        hit = &ur;
        return true;
      }
    }
    return false;
  });
  return hit;
}

}  // namespace

FmRect* DsRectFromXY(WPX* wp, int x, int y, bool flowOnly, bool frameRule) {
  return rectAt(wp, x, y, 0, flowOnly, frameRule);
}
FmURect* DsURectFromXY(WPX* wp, int x, int y, bool flowOnly, bool frameRule) {
  return urectAt(wp, x, y, 0, flowOnly, frameRule, false);
}
FmRect* DsRectFromSensitiveXY(WPX* wp, int x, int y) {
  const DsDisplay* d = DsStateOf(wp);
  return d ? rectAt(wp, x, y, d->sensitivity, false, false) : nullptr;
}
FmURect* DsCellURectFromSensitiveXY(WPX* wp, int x, int y) {
  const DsDisplay* d = DsStateOf(wp);
  return d ? urectAt(wp, x, y, d->sensitivity, false, false, true) : nullptr;
}

// Besides the grown urects, this accepts a band along a frame's border while an object is
// selected, so that the frame can be picked by its edge. Such a hit yields the frame's last urect;
// a frame without urects has none to give.
FmURect* DsURectFromSensitiveXY(WPX* wp, int x, int y) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) return nullptr;
  const int s = d->sensitivity, px = x + d->viewLeft, py = y + d->viewTop;
  FmURect* hit = nullptr;
  eachRect(wp, [&](FmPage&, FmRect& r) {
    FmURect* last = nullptr;
    for (int u = 0; u < r.numURects; ++u) {
      FmURect& ur = r.urects[u];
      last = &ur;
      if (inside(px, py, ur.x, ur.y, ur.width, ur.height, s)) {
        hit = &ur;
        return true;
      }
    }
    if (!d->objSelected || FmRectKindOf(&r) != FM_FRAME_RECT || !last) return false;
    const int left = r.x, right = r.x + r.width, top = r.y, bottom = top + r.height, b = 2 * s;
    const bool alongY = py > top - b && py < bottom + b, alongX = px > left - b && px < right + b;
    // Each edge is tested on both sides, and only along the frame's own length plus the band. With
    // sensitivity 3 and a right edge at 200, px from 195 to 205 hits.
    if ((std::abs(px - right) < b && alongY) || (std::abs(py - bottom) < b && alongX) ||
        (std::abs(px - left) < b && alongY) || (std::abs(py - top) < b && alongX)) {
      hit = last;
      return true;
    }
    return false;
  });
  return hit;
}

// ---------------------------------------------------------------------------
// Locations.

namespace {

// Without atEnd the end is exclusive, so a place where one line ends and the next starts belongs
// to the next. With atEnd both hold it, and the callers' first match picks the earlier.
bool holds(WPX* wp, WpLoc start, WpLoc end, WpLoc loc, bool atEnd) {
  return WpLocLessOrEqualToLoc(wp, start, loc) &&
         (atEnd ? WpLocLessOrEqualToLoc(wp, loc, end) : WpLocLessThanLoc(wp, loc, end));
}

FmLine* lineIn(WPX* wp, FmURect& u, WpLoc loc, bool atEnd) {
  for (int l = 0; l < u.numLines; ++l)
    if (holds(wp, u.lines[l].start, u.lines[l].end, loc, atEnd)) return &u.lines[l];
  return nullptr;
}

}  // namespace

FmURect* DsURectFromLocation(WPX* wp, WpLoc loc) {
  if (loc.bead <= 0) return nullptr;
  FmURect* hit = nullptr;
  eachRect(wp, [&](FmPage&, FmRect& r) {
    for (int u = 0; u < r.numURects && !hit; ++u)
      if (holds(wp, r.urects[u].start, r.urects[u].end, loc, false)) hit = &r.urects[u];
    return hit != nullptr;
  });
  return hit;
}

FmRect* DsRectFromLocation(WPX* wp, WpLoc loc) {
  FmURect* u = DsURectFromLocation(wp, loc);
  return u ? u->rect : nullptr;
}

// The first flow urect holding the location decides: if none of its lines holds it, the result is
// null and no other urect is tried.
FmLine* DsLineInFlowFromLocation(WPX* wp, WpLoc loc) {
  if (loc.bead <= 0) return nullptr;
  FmLine* hit = nullptr;
  eachRect(wp, [&](FmPage&, FmRect& r) {
    if (FmRectKindOf(&r) != FM_FLOW_RECT) return false;
    for (int u = 0; u < r.numURects; ++u)
      if (holds(wp, r.urects[u].start, r.urects[u].end, loc, false)) {
        hit = lineIn(wp, r.urects[u], loc, false);
        return true;
      }
    return false;
  });
  return hit;
}

FmLine* DsLineInDocFromLocation(WPX* wp, WpLoc loc, bool atEnd, const FmPage* page) {
  if (loc.bead <= 0) return nullptr;
  FmLine* hit = nullptr;
  eachRect(wp, [&](FmPage& p, FmRect& r) {
    // Pages are compared by address, so page must be the cache's own record; a copy matches
    // nothing. Null searches all cached pages.
    if (page && &p != page) return false;
    for (int u = 0; u < r.numURects && !hit; ++u)
      if (holds(wp, r.urects[u].start, r.urects[u].end, loc, atEnd)) hit = lineIn(wp, r.urects[u], loc, atEnd);
    return hit != nullptr;
  });
  return hit;
}

FmLine* DsLineInPageFromLocation(WPX* wp, const FmPage* page, WpLoc loc) {
  // A null page is turned away here, since passing it on would widen the search to every page.
  if (!page || !page->numRects) return nullptr;
  return DsLineInDocFromLocation(wp, loc, false, page);
}

// Finds the smallest start and largest end among the flow gobs in the window's height. Only the
// vertical position is tested, so text scrolled off sideways counts too. out is empty when the
// result is false.
bool DsRangeOfScreen(WPX* wp, WpRange* out) {
  *out = {};
  const DsDisplay* d = DsStateOf(wp);
  if (!d || d->winWidth <= 0) return false;
  bool any = false;
  eachRect(wp, [&](FmPage&, FmRect& r) {
    if (FmRectKindOf(&r) != FM_FLOW_RECT) return false;
    for (int u = 0; u < r.numURects; ++u)
      for (int l = 0; l < r.urects[u].numLines; ++l) {
        const FmLine& line = r.urects[u].lines[l];
        for (int i = 0; i < line.numGobs; ++i) {
          const FmGob& g = line.gobs[i];
          if (FmGobIsBorderKind(g.kind) || g.kind == FM_FRAME_ANCH) continue;
          const int top = g.y - d->viewTop;
          if (top >= d->winHeight || top + g.height <= 0) continue;
          // The first gob sets both ends; comparing locations afterwards means the gobs need not
          // come in document order.
          if (!any || WpLocLessThanLoc(wp, g.start, out->start)) out->start = g.start;
          if (!any || WpLocLessThanLoc(wp, out->end, g.end)) out->end = g.end;
          any = true;
        }
      }
    return false;
  });
  return any;
}

// Returns a bead, not a line: the given one, or the first visible place behind the protected
// fields around it.
int DsBestLineForFrameInField(WPX* wp, int bead) {
  if (bead <= 0 || bead >= wp->numBeads) return bead;
  // From a field's end bead the search starts one visible bead earlier, which puts it before that
  // end.
  int at = bead, probe = WpClassOf(wp, bead) == ED_FIELD_END ? WpPrevVisibleBead(wp, bead) : bead;
  // A frame anchored inside a protected field could never be moved out by the user:
  // each protected field around the place is stepped over, the outer ones after.
  for (int guard = 0; probe > 0 && guard < wp->numBeads; ++guard) {
    const int field = WpGetFieldStart(wp, probe, true);
    if (!field) break;
    // An editable field does not move the place; the search only goes on outwards from its start.
    if (WpBead<EdFieldStartBead>(wp, field)->fieldFlags & ED_FLD_EDITABLE) {
      probe = field;
      continue;
    }
    const int end = EdSearchForFieldEnd(wp, field);
    const int next = end > 0 ? WpNextVisibleBead(wp, end) : 0;
    // With nothing visible behind the field, the last place found stands.
    if (next <= 0) break;
    at = probe = next;
  }
  return at;
}

// Finds the line a frame dropped at x, y is anchored to: the start of the paragraph nearest the
// point, moved out of protected fields, section beads and table rows. bead only has to lie inside
// the flow. The result is null when no cached page shows that place.
FmLine* DsBestLineForFrame(WPX* wp, int x, int y, int bead) {
  if (bead <= wp->flowStart || bead >= wp->flowEnd) return nullptr;
  int16_t past = 0;
  const FmGob* g = DsGetNearestGobFromXY(wp, x, y, true, &past);
  if (!g || !g->line) return nullptr;
  int candidate = 0;
  const int first = g->line->start.bead;
  if (const int p = EdTrySearchBackForVisibleBead(wp, first, ED_PARAGRAPH, wp->flowStart, 0)) {
    int frameFirst = 0, frameLast = 0;
    // If the paragraph bead found lies in a frame, the step starts from the frame's last bead, so
    // the candidate is not inside that frame.
    const int next = WpNextVisibleBead(wp, EdGetFrameBounds(wp, p, &frameFirst, &frameLast) ? frameLast : p);
    if (next > 0) candidate = DsBestLineForFrameInField(wp, next);
  }
  // No paragraph before the point means the flow's first visible bead.
  if (candidate <= 0) candidate = WpNextVisibleBead(wp, wp->flowStart);
  if (candidate <= 0) return nullptr;
  // Section beads are passed over; if nothing else follows, the candidate stays where it was.
  for (int b = candidate; b > 0 && b < wp->flowEnd; b = WpNextVisibleBead(wp, b))
    if (WpClassOf(wp, b) != ED_SECTION) {
      candidate = b;
      break;
    }
  // Inside a table row the anchor moves to the row's first bead, so the frame is not tied to a
  // place within a cell.
  if (WpBeadInRow(wp, candidate)) {
    int rowFirst = 0, rowLast = 0;
    WpFindBeadsOfRow(wp, candidate, &rowFirst, &rowLast);
    if (rowFirst > 0) candidate = rowFirst;
  }
  return DsLineInFlowFromLocation(wp, {candidate, 0});
}
