// Border geometry, corner joins, and border and shading drawing.
#include "dsborder.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "dscoords.h"
#include "dsdraw.h"
#include "dsmain.h"
#include "dspicdraw.h"
#include "kvfont.h"
#include "kvutils.h"
#include "wpborder.h"
#include "wpgeexp.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

bool vertical(int kind) { return kind == FM_LEFT_BRDR || kind == FM_RIGHT_BRDR; }

// The border line a gob stands for.
int sideOf(const FmGob* g) {
  // A moved border stands for the opposite line of its start bead's attributes: a flagged left gob
  // draws that bead's right line, a flagged top gob its bottom line. The right and bottom kinds
  // ignore the flag.
  const bool opposite = g->gobFlags & FM_GOB_MOVED_BORDER;
  switch (g->kind) {
    case FM_LEFT_BRDR: return opposite ? WP_BORDER_RIGHT : WP_BORDER_LEFT;
    case FM_RIGHT_BRDR: return WP_BORDER_RIGHT;
    case FM_TOP_BRDR: return opposite ? WP_BORDER_BOTTOM : WP_BORDER_TOP;
    case FM_BOTTOM_BRDR: return WP_BORDER_BOTTOM;
    default: return WP_BORDER_HORIZ;
  }
}

// A double border is two lines with a gap between them, each of the line's width, which is why its
// full size is reckoned as three widths throughout.
bool isDouble(const WpBorderLine& l) { return l.lineFlags & 1; }

// While a border goes into a graphics document its gob stands in mils, and so do
// its line widths: as stored, at least one pixel's worth.
bool gMilsTarget = false;

// Rounds up: at 300/4000 it is (4000 + 299) / 300 = 14 mils. A scale of zero falls back to the
// same 14.
int pixelMils(int num, int den) { return num > 0 ? (den + num - 1) / num : 14; }

// The scaling truncates, and the floor of one pixel keeps thin lines visible: at 300/4000, 40 mils
// give 3 pixels, while 10 mils would give 0 and become 1.
int widthPx(WPX* wp, int mils) {
  const DsDisplay* d = DsStateOf(wp);
  if (gMilsTarget) return std::max(mils, d ? pixelMils(d->xScaleNum, d->xScaleDen) : pixelMils(300, 4000));
  const int v = d ? mils * d->xScaleNum / d->xScaleDen : mils * 300 / 4000;
  return std::max(v, 1);
}
int thickPx(WPX* wp, int mils) {
  if (gMilsTarget) {
    const DsDisplay* d = DsStateOf(wp);
    return std::max(mils, d ? pixelMils(d->yScaleNum, d->yScaleDen) : pixelMils(300, 4000));
  }
  return std::max(DsMilsToPixY(wp, mils), 1);
}

struct Attrs {
  WpBorderAttrs a{};
  uint32_t mask = 0;
  bool ok = false;
  // A side exists only when its mask bit is set and its width is above zero; callers need both
  // before they make room for it.
  bool present(int side) const { return (mask & (1u << side)) && a.lines[side].width > 0; }
};

// A bead out of range and a failed lookup both come back with ok false and no bits in the mask for
// a bad index.
Attrs resolve(WPX* wp, int bead) {
  Attrs r;
  if (bead > 0 && bead < wp->numBeads) r.ok = WpResolveBorderAttrs(wp, &r.a, &r.mask, bead) != 0;
  return r;
}

// The start bead decides: a gob that starts at a cell's end follows the cell rules, any other the
// paragraph rules.
bool isCellBorder(WPX* wp, const FmGob* g) {
  const int b = g->start.bead;
  return b > 0 && b < wp->numBeads && wp->beads[b]->beadClass == ED_CELL_END;
}

// Runs from 0 for black to 765 for white. It serves only to break ties between equally thick
// lines.
int brightness(WPX* wp, const char* color) {
  const int32_t rgb = WpGetRGBOrBlackFromName(wp, color);
  return (rgb >> 16 & 255) + (rgb >> 8 & 255) + (rgb & 255);
}

// A neighbouring border gob with the line it stands for.
struct Side {
  const FmGob* gob = nullptr;
  WpBorderLine line{};
  explicit operator bool() const { return gob != nullptr; }
};

// The working state for one border gob: its resolved attributes, whether the cell rules apply, and
// the searches for the borders that meet it. The search works in the gobs' own coordinates, and
// the results are pixel amounts (mils for a graphics document) applied to the ends of the line.
struct Walk {
  WPX* wp;
  FmGob* g;
  Attrs at;
  bool cell;
  WpBorderLine own() const { return at.a.lines[sideOf(g)]; }
  bool same(const WpBorderLine& x, const WpBorderLine& y) const { return WpSameBorderStyle(wp, &x, &y); }
  int total(const WpBorderLine& x) const { return WpTotalLineThickness(wp, &x); }
  // The thicker line wins a crossing; at equal thickness the darker one does.
  bool beats(const WpBorderLine& x, const WpBorderLine& y) const {
    const int tx = total(x), ty = total(y);
    return tx > ty || (tx == ty && brightness(wp, x.color) < brightness(wp, y.color));
  }
  // Once set it stays set for this gob: the cell amounts computed afterwards are 0 and the outer
  // and inner steps report false, so borderLines stops there.
  bool failed = false;

  // The line a neighbour's gob stands for, from its own bead's attributes.
  Side side(const FmGob* n) {
    Side s;
    // Having no neighbour is an ordinary case and does not count as a failure.
    if (!n) return s;
    Attrs na = n->start.bead == g->start.bead ? at : resolve(wp, n->start.bead);
    if (!na.ok) {
      failed = true;
      return s;
    }
    s.gob = n;
    s.line = na.a.lines[sideOf(n)];
    return s;
  }

  // Gobs of a kind in a line.
  static const FmGob* find(const FmLine* line, int kind, const std::function<bool(const FmGob&)>& test) {
    if (!line) return nullptr;
    for (int i = 0; i < line->numGobs; ++i)
      if (line->gobs[i].kind == kind && test(line->gobs[i])) return &line->gobs[i];
    return nullptr;
  }
  const FmURect* urect() const { return g->line ? g->line->urect : nullptr; }
  const FmRect* rect() const { return urect() ? urect()->rect : nullptr; }
  static bool cellURect(const FmURect& u) {
    return FmURectIsCell(&u) || (u.numLines > 0 && FmLineKindOf(&u.lines[0]) == 1);
  }
  // The cell urect before or after this one in its row.
  const FmURect* neighbourCell(int step) const {
    const FmURect* u = urect();
    const FmRect* r = rect();
    if (!u || !r) return nullptr;
    // The index comes from pointer subtraction, so the urect must be an element of its rect's own
    // array. The test on y keeps the last cell of a row from taking the first cell of the next as
    // its neighbour.
    const int i = int(u - r->urects) + step;
    if (i < 0 || i >= r->numURects || !cellURect(r->urects[i]) || r->urects[i].y != u->y) return nullptr;
    return &r->urects[i];
  }
  static const FmLine* firstLine(const FmURect* u) { return u && u->numLines ? &u->lines[0] : nullptr; }
  // A gob of the kind in the rows above (up) or below, among cell urects that
  // overlap this one horizontally.
  const FmGob* inRow(bool up, int kind, const std::function<bool(const FmGob&)>& test) const {
    const FmURect* u = urect();
    const FmRect* r = rect();
    if (!u || !r) return nullptr;
    for (int i = 0; i < r->numURects; ++i) {
      const FmURect& o = r->urects[i];
      // Cells that merely touch do not overlap: with this cell at x 100 and 50 wide, one starting
      // at 150 is skipped.
      if (&o == u || !cellURect(o) || o.x + o.width <= u->x || o.x >= u->x + u->width) continue;
      // Only a cell whose edge meets this one exactly is taken: above, its lower edge equals this
      // top; below, its top equals this lower edge.
      if (up ? o.y + o.height != u->y : o.y != u->y + u->height) continue;
      for (int l = 0; l < o.numLines; ++l)
        if (const FmGob* f = find(&o.lines[l], kind, test)) return f;
    }
    return nullptr;
  }

  // Corner neighbours of a horizontal gob: the continuing border C and the verticals
  // above (A) and below (B); right: at its right corner.
  void corner(bool right, Side* c, Side* a, Side* b) {
    const int cx = right ? g->x + g->width : g->x;
    const int kind = g->kind;
    auto continues = [&](const FmGob& o) { return right ? o.x == cx : o.x + o.width == cx; };
    // The gob's own line is searched first, then the first line of the neighbouring cell, and last
    // the facing border of the row above or below. The continuing border has to begin or end
    // exactly at the corner.
    const FmGob* cont = find(g->line, kind, [&](const FmGob& o) { return &o != g && continues(o); });
    if (!cont) cont = find(firstLine(neighbourCell(right ? 1 : -1)), kind, continues);
    if (!cont && kind == FM_TOP_BRDR) cont = inRow(true, FM_BOTTOM_BRDR, continues);
    if (!cont && kind == FM_BOTTOM_BRDR) cont = inRow(false, FM_TOP_BRDR, continues);
    *c = side(cont);
    // Both ends are inclusive, so a vertical on either side of the corner is found.
    auto covers = [&](const FmGob& o) { return o.x <= cx && cx <= o.x + o.width; };
    const FmGob* same = find(g->line, right ? FM_RIGHT_BRDR : FM_LEFT_BRDR, covers);
    // When this cell has no vertical of its own at the corner, the neighbour's facing one stands
    // in: at the right corner, the left border of the next cell.
    if (!same) same = find(firstLine(neighbourCell(right ? 1 : -1)), right ? FM_LEFT_BRDR : FM_RIGHT_BRDR, covers);
    const bool top = kind == FM_TOP_BRDR;
    const FmGob* other = inRow(top, FM_LEFT_BRDR, covers);
    if (!other) other = inRow(top, FM_RIGHT_BRDR, covers);
    // The own row's vertical lies below a top border's corner, above a bottom one's.
    *a = side(top ? other : same);
    *b = side(top ? same : other);
  }

  // Ends of a vertical gob: the continuing vertical V and the horizontals meeting the
  // corner from the left (HL) and the right (HR); bottom: at its lower end.
  void ends(bool bottom, Side* v, Side* hl, Side* hr) {
    const int cx = g->x + g->width / 2;
    const int kind = bottom ? FM_BOTTOM_BRDR : FM_TOP_BRDR;
    // Each test wants the horizontal to reach the vertical's middle from its side. A border that
    // passes across the middle satisfies both.
    auto leftOf = [&](const FmGob& o) { return o.x < cx && o.x + o.width >= cx; };
    auto rightOf = [&](const FmGob& o) { return o.x <= cx && o.x + o.width > cx; };
    // For a left border the horizontal on the left belongs to the previous cell and the one on the
    // right to the gob's own line. A right border has it the other way round, with the next cell.
    const bool leftEdge = g->kind == FM_LEFT_BRDR;
    const FmGob* l = leftEdge ? find(firstLine(neighbourCell(-1)), kind, leftOf) : find(g->line, kind, leftOf);
    const FmGob* r = leftEdge ? find(g->line, kind, rightOf) : find(firstLine(neighbourCell(1)), kind, rightOf);
    *hl = side(l);
    *hr = side(r);
    auto along = [&](const FmGob& o) { return o.x <= cx && cx < o.x + std::max(o.width, 1); };
    // The continuing vertical is looked for in the row above for the top end and in the row below
    // for the bottom end.
    const FmGob* c = inRow(!bottom, FM_LEFT_BRDR, along);
    if (!c) c = inRow(!bottom, FM_RIGHT_BRDR, along);
    *v = side(c);
  }

  // ---- cell rules ----
  int tX(const Side& s) const { return vertical(g->kind) ? thickPx(wp, s.line.width) : widthPx(wp, s.line.width); }

  // The amount that shortens a horizontal cell border at its left (right) corner.
  int cellX(bool right, bool inner) {
    // A positive result pulls the end in and a negative one pushes it out beyond the gob, as the
    // callers add it at the left and subtract it at the right. With no vertical at the corner the
    // end stays where it is.
    Side l, a, b;
    corner(right, &l, &a, &b);
    if (failed || (!a && !b)) return 0;
    const WpBorderLine s = own();
    const int h = g->height / 2;
    const bool top = g->kind == FM_TOP_BRDR;
    const bool topOnly = inner ? !top : top;  // the kind conditions of the same(L,S) rows
    auto ja = [&] { return (top != inner) ? h - tX(a) : -h; };
    auto jb = [&] { return (top != inner) ? -h : h - tX(b); };
    // Half the vertical gob's width is the distance from the corner to the vertical's middle.
    const int wa = a ? a.gob->width / 2 : 0, wb = b ? b.gob->width / 2 : 0;
    if (l && a && b) {
      // A plain crossing, each direction alike in itself. If all four match they join; otherwise
      // the line runs through with 0, unless the verticals beat it, when it stops short by wa.
      if (same(l.line, s) && same(a.line, b.line)) return same(l.line, a.line) ? h - tX(b) : beats(a.line, l.line) ? wa : 0;
      // The line goes on in the same style beyond the corner, so it runs through, except where it
      // also matches the vertical on the side this line has to turn towards.
      if (same(l.line, s)) {
        if (same(s, a.line)) return topOnly ? h - tX(a) : 0;
        if (same(s, b.line)) return !topOnly ? h - tX(b) : 0;
        return 0;
      }
      if (same(a.line, b.line)) return same(s, a.line) ? h - tX(a) : h;
      if (same(s, a.line)) return ja();
      if (same(s, b.line)) return jb();
      if (same(l.line, b.line)) return wb;
      if (same(l.line, a.line)) return wa;
      // No two of the four match. A line thinner than its continuation reaches beyond the corner,
      // any other stops short of it, and the distance is half the width of the thicker vertical,
      // with ties going to the lower one.
      if (total(s) < total(l.line)) return total(a.line) <= total(b.line) ? -wb : -wa;
      return total(a.line) <= total(b.line) ? wb : wa;
    }
    if (l && a) {
      if (same(l.line, s)) return topOnly && same(s, a.line) ? h - tX(a) : 0;
      if (same(s, a.line)) return ja();
      if (same(l.line, a.line)) return wa;
      return total(s) < total(l.line) ? -wa : wa;
    }
    if (l && b) {
      if (same(l.line, s)) return !topOnly && same(s, b.line) ? h - tX(b) : 0;
      if (same(s, b.line)) return jb();
      if (same(l.line, b.line)) return wb;
      return total(s) < total(l.line) ? -wb : wb;
    }
    if (a && b) {
      if (same(a.line, b.line)) return same(s, a.line) ? h - tX(a) : wa;
      if (same(s, a.line)) return ja();
      if (!same(s, b.line)) return total(a.line) < total(b.line) ? wa : wb;
      return jb();
    }
    // With a single unlike vertical and nothing continuing, the line runs on by half the
    // vertical's width: 3 pixels for a gob 6 wide.
    if (a) return same(s, a.line) ? ja() : -wa;
    return same(s, b.line) ? jb() : -wb;
  }

  // The amount that moves the top end of a vertical cell border down.
  int cellTop(bool inner) {
    Side v, hl, hr;
    ends(false, &v, &hl, &hr);
    // A positive result starts the line lower and a negative one higher. With no horizontal at
    // this end there is nothing to join.
    if (failed || (!hl && !hr)) return 0;
    const WpBorderLine s = own();
    const bool left = (g->kind == FM_LEFT_BRDR) != inner;  // the inner rules exchange the kinds
    const int wS = g->width, hL = hl ? hl.gob->height : 0, hR = hr ? hr.gob->height : 0;
    // A like horizontal shifts the end by the border's whole width on one edge and by a single
    // line's thickness on the other; which edge gets which depends on the side the horizontal
    // comes from.
    auto byL = [&] { return left ? wS : tX(hl); };  // same(S, HL)
    auto byR = [&] { return left ? tX(hr) : wS; };  // same(S, HR)
    // One horizontal and no vertical above make a plain table corner. If the styles differ, the
    // outer line starts at the gob's top and an inner one below the whole horizontal.
    if (!v && hr && !hl) return same(s, hr.line) ? byR() : inner ? hR : 0;
    if (!v && hl && !hr) return same(s, hl.line) ? byL() : inner ? hL : 0;
    if (!v) {
      if (same(hl.line, hr.line)) return hL;
      if (same(s, hl.line)) return byL();
      if (same(s, hr.line)) return byR();
      return total(hr.line) <= total(hl.line) ? hR : hL;
    }
    if (hr && !hl) {
      if (!same(v.line, s)) {
        if (same(s, hr.line)) return byR();
        if (same(v.line, hr.line)) return hR;
        // When vertical, continuation and horizontal all differ, a line thinner than the one above
        // reaches up by the horizontal's height, and any other starts below it.
        return total(s) < total(v.line) ? -hR : hR;
      }
      return !left && same(s, hr.line) ? wS : 0;
    }
    if (hl && !hr) {
      if (!same(v.line, s)) {
        if (same(s, hl.line)) return byL();
        if (same(v.line, hl.line)) return hL;
        return total(s) < total(v.line) ? -hL : hL;
      }
      return left && same(s, hl.line) ? wS : 0;
    }
    // From here all three neighbours are present. This branch is for a vertical whose style
    // changes at the crossing, and the first match in the order below decides.
    if (!same(v.line, s)) {
      if (same(hl.line, hr.line)) return hL;
      if (same(s, hl.line)) return byL();
      if (same(s, hr.line)) return byR();
      if (same(v.line, hr.line)) return hR;
      if (same(v.line, hl.line)) return hL;
      return total(hr.line) < total(hl.line) ? hR : hL;
    }
    if (!same(hl.line, hr.line)) {
      if (same(s, hl.line)) return left ? wS : 0;
      if (same(s, hr.line)) return !left ? wS : 0;
      return 0;
    }
    // Both directions run through. If all are alike the line starts one border width down;
    // otherwise it gives way to the horizontals only when they beat it.
    if (same(v.line, hl.line)) return wS;
    return beats(hl.line, v.line) ? hL : 0;
  }

  // The amount that moves the bottom end of a vertical cell border down.
  int cellBottom(bool inner) {
    Side v, hl, hr;
    ends(true, &v, &hl, &hr);
    // The result is added to the lower end, so here a positive amount lengthens the line and a
    // negative one shortens it.
    if (failed || (!hl && !hr)) return 0;
    const WpBorderLine s = own();
    const bool left = (g->kind == FM_LEFT_BRDR) != inner;
    const int wS = g->width, hL = hl ? hl.gob->height : 0, hR = hr ? hr.gob->height : 0;
    if (!v && hr && !hl) return same(s, hr.line) && left ? wS - tX(hr) : 0;
    if (!v && hl && !hr) return same(s, hl.line) && !left ? wS - tX(hl) : 0;
    if (hl && hr) {
      if (v && same(s, v.line)) return 0;
      if (same(hl.line, hr.line)) return 0;
      if (same(s, hl.line)) return !left ? wS - tX(hl) : 0;
      if (same(s, hr.line)) return left ? wS - tX(hr) : 0;
      return 0;
    }
    // A continuing vertical is certain from here on, because the cases without one have returned
    // above; v.line may therefore be read without a test.
    if (hr) {
      if (same(s, v.line)) return 0;
      if (same(s, hr.line)) return left ? wS - tX(hr) : 0;
      if (same(v.line, hr.line)) return 0;
      // An outer line is left as it is when the horizontal belongs to another cell.
      if (!inner && hr.gob->line && g->line && hr.gob->line->urect != g->line->urect) return 0;
      // A line at least as thick as the one below ends above the horizontal; a thinner one is
      // drawn down through its height.
      return total(v.line) <= total(s) ? -hR : hR;
    }
    if (same(s, v.line)) return 0;
    if (same(s, hl.line)) return !left ? wS - tX(hl) : 0;
    if (same(v.line, hl.line)) return 0;
    return total(v.line) <= total(s) ? -hL : hL;
  }

  // ---- paragraph rules ----
  const FmGob* inLine(int kind) const { return find(g->line, kind, [](const FmGob&) { return true; }); }
  int sideWidth(int side) const {
    const WpBorderLine& l = at.a.lines[side];
    return widthPx(wp, l.width) * (isDouble(l) ? 3 : 1);
  }

  // Moves the two ends of the outer horizontal line; false means that it must not be drawn, either
  // because the span is empty or because a neighbour could not be resolved.
  bool outerX(int* x1, int* x2) {
    if (cell) {
      *x1 += cellX(false, false);
      *x2 -= cellX(true, false);
      return !failed;
    }
    if (*x1 > *x2) return false;
    // The shadow codes, as the tests here and in outerY use them: 1 is right and bottom, 2 left
    // and top, 3 left and bottom, 4 right and top. The line gives up the thickness of the side
    // border where the shadow lies.
    const int drop = at.a.dropShadow;
    if (at.present(WP_BORDER_LEFT) && (drop == 2 || drop == 3)) *x1 += sideWidth(WP_BORDER_LEFT);
    if (at.present(WP_BORDER_RIGHT) && (drop == 1 || drop == 4)) *x2 -= sideWidth(WP_BORDER_RIGHT);
    return true;
  }

  bool innerX(int* x1, int* x2) {
    const DsDisplay* d = DsStateOf(wp);
    // A cell's inner line starts afresh from the gob's edges in the window, because its joins
    // differ from the outer line's. A paragraph's goes on from the ends that outerX left.
    if (cell) {
      *x1 = g->x - (d ? d->viewLeft : 0);
      *x2 = *x1 + g->width - 1;
      *x1 += cellX(false, true);
      *x2 -= cellX(true, true);
      return !failed;
    }
    if (*x1 > *x2) return false;
    const WpBorderLine s = own();
    // Two widths are one line and one gap, which brings the end to the inner line of a double side
    // border. The step applies only if that side is double, of the same width, and has a gob in
    // this line.
    const int step = 2 * widthPx(wp, s.width);
    const WpBorderLine &l = at.a.lines[WP_BORDER_LEFT], &r = at.a.lines[WP_BORDER_RIGHT];
    if (at.present(WP_BORDER_LEFT) && isDouble(l) && l.width == s.width && inLine(FM_LEFT_BRDR)) *x1 += step;
    if (at.present(WP_BORDER_RIGHT) && isDouble(r) && r.width == s.width && inLine(FM_RIGHT_BRDR)) *x2 -= step;
    return true;
  }

  bool outerY(int* y1, int* y2) {
    if (cell) {
      *y1 += cellTop(false);
      *y2 += cellBottom(false);
      return !failed;
    }
    if (*y1 > *y2) return false;
    const WpBorderLine s = own();
    const int drop = at.a.dropShadow;
    // The room that a horizontal border takes from the vertical's end; 0 when the side is absent
    // or its gob is not in this line.
    auto move = [&](int side, int kind, bool shadowSide) {
      const FmGob* t = inLine(kind);
      if (!at.present(side) || !t) return 0;
      const WpBorderLine& tl = at.a.lines[sideOf(t)];
      const int th = thickPx(wp, tl.width);
      int m = th;
      if (shadowSide) m += isDouble(tl) ? 3 * th : th;
      if (isDouble(tl) && !(isDouble(s) && s.width == tl.width)) m += 2 * th;
      return m;
    };
    *y1 += move(WP_BORDER_TOP, FM_TOP_BRDR, drop == 2 || drop == 4);
    *y2 -= move(WP_BORDER_BOTTOM, FM_BOTTOM_BRDR, drop == 1 || drop == 3);
    return true;
  }

  bool innerY(int* y1, int* y2) {
    if (cell) {
      *y1 += cellTop(true);
      *y2 += cellBottom(true);
      return !failed;
    }
    if (*y1 > *y2) return false;
    const WpBorderLine s = own();
    const int step = 2 * thickPx(wp, s.width);
    // True when the horizontal is double and of the same width as this border, so that the two
    // inner lines can meet at the corner.
    auto doubled = [&](int side, int kind) {
      const FmGob* t = inLine(kind);
      if (!at.present(side) || !t) return false;
      const WpBorderLine& tl = at.a.lines[sideOf(t)];
      return isDouble(tl) && tl.width == s.width;
    };
    if (doubled(WP_BORDER_TOP, FM_TOP_BRDR)) *y1 += step;
    if (doubled(WP_BORDER_BOTTOM, FM_BOTTOM_BRDR)) *y2 -= step;
    return true;
  }

  // The shadow's upper end below the top border, and its left end past the left one.
  void rightShadow(int* y1) const {
    // The shadow begins below the full thickness of the top border, three widths if that is
    // double, which makes it look shifted down from the box.
    if (!at.present(WP_BORDER_TOP) || at.a.dropShadow != 1 || !g->line) return;
    for (int i = 0; i < g->line->numGobs; ++i)
      if (g->line->gobs[i].kind == FM_TOP_BRDR) {
        const WpBorderLine& l = at.a.lines[sideOf(&g->line->gobs[i])];
        *y1 += thickPx(wp, l.width) * (isDouble(l) ? 3 : 1);
      }
  }
  // The same shift sideways: the bottom shadow begins past the full width of the left border.
  void bottomShadow(int* x1) const {
    if (!at.present(WP_BORDER_LEFT) || at.a.dropShadow != 1 || !g->line) return;
    for (int i = 0; i < g->line->numGobs; ++i)
      if (g->line->gobs[i].kind == FM_LEFT_BRDR) {
        const WpBorderLine& l = at.a.lines[sideOf(&g->line->gobs[i])];
        *x1 += widthPx(wp, l.width) * (isDouble(l) ? 3 : 1);
      }
  }
};

// outer: the line along the gob's edge, whose ends the corner joins set (not a
// shadow, not a double line's inner one).
using Emit = std::function<void(int x1, int y1, int x2, int y2, int width, const char* color, bool outer)>;

// Every line of the gob at window position (x, y), in drawing order.
void borderLines(WPX* wp, FmGob* g, int x, int y, const Emit& emit) {
  // Lines go out in the order shadow, outer, inner. A return on failure leaves those already sent
  // in place, so a shadow may appear without its line.
  Walk w{wp, g, resolve(wp, g->start.bead), isCellBorder(wp, g)};
  if (!w.at.ok) return;
  const int W = g->width, H = g->height;
  const WpBorderLine line = w.own();
  const bool dbl = isDouble(line);
  const char* black = WpColorName(wp, XLT("Black"));
  // Only shadow code 1 has its shadow drawn here.
  const bool shadow = w.at.a.dropShadow == 1;
  switch (g->kind) {
    case FM_LEFT_BRDR: case FM_RIGHT_BRDR: {
      const int lw = widthPx(wp, line.width);
      int lx = g->kind == FM_LEFT_BRDR ? x : x + W - lw;
      if (g->kind == FM_RIGHT_BRDR && shadow) {
        const int sx = dbl ? lx - 2 * lw : lx;
        int y1 = y;
        w.rightShadow(&y1);
        emit(sx, y1, sx, y + H - 1, dbl ? 3 * lw : lw, black, false);
        lx = sx - lw;
      }
      int y1 = y, y2 = y + H - 1;
      if (!w.outerY(&y1, &y2)) return;
      emit(lx, y1, lx, y2, lw, line.color, true);
      if (!dbl) return;
      // The cell rules for the inner line count from the gob's full height, so the outer joins are
      // undone first. A paragraph border keeps them, and innerY adds to them.
      if (w.cell) y1 = y, y2 = y + H - 1;
      if (!w.innerY(&y1, &y2)) return;
      // The inner line lies two widths further in, leaving a gap as wide as the line.
      const int ix = g->kind == FM_LEFT_BRDR ? lx + 2 * lw : lx - 2 * lw;
      emit(ix, y1, ix, y2, lw, line.color, false);
      return;
    }
    case FM_TOP_BRDR: case FM_BOTTOM_BRDR: {
      const int t = thickPx(wp, line.width);
      int ly = g->kind == FM_TOP_BRDR ? y : y + H - t;
      if (g->kind == FM_BOTTOM_BRDR && shadow) {
        const int sy = dbl ? ly - 2 * t : ly;
        int x1 = x;
        w.bottomShadow(&x1);
        emit(x1, sy, x + W - 1, sy, dbl ? 3 * t : t, black, false);
        ly = sy - t;
      }
      int x1 = x, x2 = x + W - 1;
      if (!w.outerX(&x1, &x2)) return;
      emit(x1, ly, x2, ly, t, line.color, true);
      if (!dbl) return;
      // No reset is needed as for the verticals, since innerX sets a cell's ends anew itself.
      if (!w.innerX(&x1, &x2)) return;
      const int iy = g->kind == FM_TOP_BRDR ? ly + 2 * t : ly - 2 * t;
      emit(x1, iy, x2, iy, t, line.color, false);
      return;
    }
    case FM_HORIZ_BRDR: {
      // The line sits at the gob's lower edge, with a second one above it when double. It has no
      // corners to join, so its ends stay at the gob's own.
      const int t = thickPx(wp, line.width), ly = y + H - t;
      emit(x, ly, x + W - 1, ly, t, line.color, true);
      if (dbl) emit(x, ly - 2 * t, x + W - 1, ly - 2 * t, t, line.color, false);
      return;
    }
    default:
      return;
  }
}

}  // namespace

// Colour plays no part, so borders that differ only in colour still join as one style.
bool WpSameBorderStyle(WPX*, const WpBorderLine* a, const WpBorderLine* b) {
  return isDouble(*a) == isDouble(*b) && a->width == b->width;
}

void DsDrawBorder(WPX* wp, int x, int y, FmGob* gob) {
  borderLines(wp, gob, x, y, [&](int x1, int y1, int x2, int y2, int width, const char* color, bool) {
    DsDrawLine(wp, x1, y1, x2, y2, width, color);
  });
}

void DsDrawBorderGE(WPX* wp, int x, int y, const FmGob* gob, WpGELineFn toGraphics, void* ctx) {
  // The guard resets gMilsTarget on the way out, also when the callback throws. Left set, it would
  // make the next drawing on the screen take mils for pixels.
  struct MilsTarget {
    MilsTarget() { gMilsTarget = true; }
    ~MilsTarget() { gMilsTarget = false; }
  } target;
  // borderLines takes a mutable gob but only reads it.
  auto* g = const_cast<FmGob*>(gob);
  borderLines(wp, g, x, y, [&](int x1, int y1, int x2, int y2, int width, const char* color, bool outer) {
    // A graphics line is stroked about its path: the path runs along the line's
    // middle, and an edge line's ends come in by half its width.
    const int half = width >> 1;
    // Equal x values mark a vertical line. One 20 wide at x 100 from y 0 to 500 becomes a path at
    // x 110 from 10 to 490, whose stroke covers the same edge again.
    if (x1 == x2) {
      x1 += half, x2 += half;
      if (outer) y1 += half, y2 -= half;
    } else {
      y1 += half, y2 += half;
      if (outer) x1 += half, x2 -= half;
    }
    toGraphics(ctx, x1, y1, x2, y2, width, color);
  });
}

namespace {
// Installs the hook while the program's static objects are set up, before any call can need it
// from this module; the comma expression is there only to give the constant a value.
[[maybe_unused]] const bool gBorderGEInstalled = (WpDrawBorderGEHook = DsDrawBorderGE, true);
}  // namespace

// Runs the same line computation as the drawing, but collects extents in place of painting. That
// is needed because joins with negative amounts reach outside the gob and would otherwise leave
// remains behind.
void DsBorderClearArea(WPX* wp, FmGob* gob, int* x, int* y, int* w, int* h) {
  const DsDisplay* d = DsStateOf(wp);
  const int vl = d ? d->viewLeft : 0, vt = d ? d->viewTop : 0;
  // Starting from the caller's area means that it can grow but not shrink. The lines arrive in
  // window coordinates, so the view's origin is added back to each.
  int left = *x, top = *y, right = *x + *w, bottom = *y + *h;
  borderLines(wp, gob, gob->x - vl, gob->y - vt, [&](int x1, int y1, int x2, int y2, int width, const char*, bool) {
    // A line covers its width to the right of a vertical end and below a horizontal one.
    const int xe = std::max(x1, x2) + (x1 == x2 ? width : 1), ye = std::max(y1, y2) + (x1 == x2 ? 1 : width);
    left = std::min(left, std::min(x1, x2) + vl);
    top = std::min(top, std::min(y1, y2) + vt);
    right = std::max(right, xe + vl);
    bottom = std::max(bottom, ye + vt);
  });
  *x = left, *y = top, *w = right - left, *h = bottom - top;
}

// ---------------------------------------------------------------------------
// Shading.

int DsFillTypeForTm(WPX*, int style) {
  // Type 5 marks a tint and is the one type DsDrawShadingFromAttrs treats apart; the rest go by
  // their pattern. Styles 19 to 21 map to 2 to 4, and an unknown style gives 0.
  if (style >= 0 && style <= 6) return 5;
  if (style >= 7 && style <= 18) return 0;
  if (style >= 19 && style <= 21) return style - 17;
  return style == 22 ? 1 : 0;
}

// What the number means depends on the type: for styles 0 to 6 it is a tint in thousandths of the
// foreground, so style 3 is 500; for the others it is a code that hatch looks up, so style 9 is 7.
// Style 18 and unknown ones give 0.
int DsFillPatternForTm(WPX*, int style) {
  static const int tints[] = {0, 125, 250, 500, 750, 875, 1000};
  if (style >= 0 && style <= 6) return tints[style];
  if (style >= 7 && style <= 11) return style - 2;
  if (style == 12) return 20;
  if (style == 13) return 11;
  if (style >= 14 && style <= 17) return style;
  return 0;
}

void DsAdjustShadingXY(WPX* wp, const FmGob* gob, const WpBorderAttrs* attrs, uint32_t mask, int* x1, int* x2,
                       int* y1, int* y2) {
  if (!gob->line) return;
  int room[4] = {0, 0, 0, 0};  // left, right, top, bottom
  Attrs own;
  own.a = *attrs, own.mask = mask, own.ok = true;
  const bool cellLine = FmLineKindOf(gob->line) == 1;
  for (int i = 0; i < gob->line->numGobs; ++i) {
    const FmGob& b = gob->line->gobs[i];
    if (b.kind < FM_LEFT_BRDR || b.kind > FM_HORIZ_BRDR) continue;
    // A moved border takes its line from its own start bead, the others from the attributes passed
    // in. If the bead cannot be resolved, that border takes no room.
    Attrs at = (b.gobFlags & FM_GOB_MOVED_BORDER) ? resolve(wp, b.start.bead) : own;
    if (!at.ok) continue;
    const WpBorderLine& l = at.a.lines[sideOf(&b)];
    const int m = isDouble(l) ? 3 : 1, drop = at.a.dropShadow;
    const int wpx = widthPx(wp, l.width), tpx = thickPx(wp, l.width);
    int side = -1, r = 0;
    switch (b.kind) {
      case FM_LEFT_BRDR: side = 0, r = wpx * m + ((drop == 2 || drop == 3) ? wpx * m : 0); break;
      case FM_RIGHT_BRDR: side = 1, r = wpx * m + ((drop == 1 || drop == 4) ? wpx * m : 0); break;
      case FM_TOP_BRDR: side = 2, r = tpx * m + ((drop == 2 || drop == 4) ? tpx * m : 0); break;
      case FM_BOTTOM_BRDR:
        // In a cell's line the bottom and horizontal borders take no room, so the shading runs
        // down to the gob's lower edge.
        if (!cellLine) side = 3, r = tpx * m + ((drop == 1 || drop == 3) ? tpx * m : 0);
        break;
      case FM_HORIZ_BRDR:
        if (!cellLine) side = 3, r = tpx * m;
        break;
    }
    // Several gobs may stand for the same side; the widest one sets the room, they do not add up.
    if (side >= 0) room[side] = std::max(room[side], r);
  }
  *x1 += room[0], *x2 -= room[1], *y1 += room[2], *y2 -= room[3];
}

namespace {

// An 8x8 hatch of the toolkit's pattern codes: one bit per pixel, rows top down.
const unsigned char* hatch(int pattern) {
  static const unsigned char kHatches[][8] = {
      {0xFF, 0, 0, 0, 0xFF, 0, 0, 0},                          // 5 horizontal
      {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},        // 6 vertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},        // 7 falling diagonal
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},        // 8 rising diagonal
      {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},        // 9 cross
      {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},                    // 11 dots
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},        // 14 checks
      {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},                    // 15 wide horizontal
      {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},        // 16 wide vertical
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},        // 17 dense diagonal
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},        // 20 diagonal cross
  };
  // Each code stands at the same index as its rows in kHatches, so an entry has to be added to or
  // removed from both tables at once. A code not listed gives null.
  static const int kCodes[] = {5, 6, 7, 8, 9, 11, 14, 15, 16, 17, 20};
  for (size_t i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i)
    if (kCodes[i] == pattern) return kHatches[i];
  return nullptr;
}

// Plain copying without a mask on the spare context for as long as it lives: once
// the cursor has been drawn it leaves its exclusive-or and mask there, which would
// let a fill through only where the cursor's bar stands. The cursor's state is put
// back afterwards.
class PlainFill {
 public:
  // The spare context must exist; both users test it before they construct this.
  explicit PlainFill(DsDisplay* d) : d_(d) {
    gdk_gc_set_function(d_->spareGC1, GDK_COPY);
    gdk_gc_set_clip_mask(d_->spareGC1, nullptr);
  }
  ~PlainFill() {
    // The cursor's state is put back only if the cursor has a mask and a shape height; before that
    // the plain state simply stays.
    if (d_->cursorMask && d_->cursorShapeHeight) {
      gdk_gc_set_function(d_->spareGC1, GDK_XOR);
      gdk_gc_set_clip_mask(d_->spareGC1, GDK_DRAWABLE(d_->cursorMask));
    }
  }
  PlainFill(const PlainFill&) = delete;
  PlainFill& operator=(const PlainFill&) = delete;

 private:
  DsDisplay* d_;
};

// Mixes one channel, chosen by the shift (16, 8 or 0), with the tint in thousandths: black on
// white at 250 gives 255 * 750 / 1000 = 191.
int mix(int fg, int bg, int tint, int shift) {
  const int f = fg >> shift & 255, b = bg >> shift & 255;
  return (f * tint + b * (1000 - tint)) / 1000;
}

}  // namespace

void DsDrawShadingFromAttrs(WPX* wp, int x1, int y1, int x2, int y2, int style, const char* fg, const char* bg) {
  DsDisplay* d = DsStateOf(wp);
  // The corners are inclusive, so x1 equal to x2 is still one pixel wide and only a reversed box
  // is refused.
  if (!d || (d->batch && !wp->printing) || x2 < x1 || y2 < y1) return;
  const int type = DsFillTypeForTm(wp, style), pattern = DsFillPatternForTm(wp, style);
  if (style == 18 || style == 22) return;
  const int32_t f = WpGetRGBFromName(wp, fg), b = WpGetRGBFromName(wp, bg);
  // A colour name that is not found comes back negative and becomes black for the foreground and
  // white for the background.
  const int fgRgb = f < 0 ? 0 : f, bgRgb = b < 0 ? 0xFFFFFF : b;
  // When there is no window to paint on, or while printing, the shading is recorded with its style
  // and colour names, not as pixels.
  if (!d->ownDisplay || wp->printing || !d->xWindow) {
    DsDrawCall c{DS_CLEAR_AREA, x1, y1, x2, y2, style, fg, {}};
    c.color2 = bg;
    DsRecordCall(wp, c);
    return;
  }
  auto pixel = [&](int rgb) {
    return WpPixelFromCMYK(wp, 255 - (rgb >> 16 & 255), 255 - (rgb >> 8 & 255), 255 - (rgb & 255), 0);
  };
  GdkGC* gc = d->spareGC1;
  if (!gc) return;
  // Lives until the function returns, so the cursor's state comes back on each path below, and
  // only after the fill.
  PlainFill plain(d);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (type == 5) {
    const int rgb = mix(fgRgb, bgRgb, pattern, 16) << 16 | mix(fgRgb, bgRgb, pattern, 8) << 8 | mix(fgRgb, bgRgb, pattern, 0);
    kvSetForeground(Dpy, gc, pixel(rgb));
    kvFillRectangle(Dpy, d->xWindow, gc, x1, y1, w, h);
    return;
  }
  // A pattern without a hatch paints nothing; styles 19 to 21, with pattern 0, end here.
  const unsigned char* bits = hatch(pattern);
  if (!bits) return;
  // GDK's bitmaps run the low bit first: reverse each row.
  char rows[8];
  for (int i = 0; i < 8; ++i) {
    unsigned char v = bits[i], r = 0;
    // Bit k moves to bit 7 - k, so 0x11 becomes 0x88.
    for (int k = 0; k < 8; ++k) r = uint8_t(r << 1 | (v >> k & 1));
    rows[i] = char(r);
  }
  GdkPixmap* stipple = gdk_bitmap_create_from_data(d->xWindow, rows, 8, 8);
  kvSetForeground(Dpy, gc, pixel(fgRgb));
  kvSetBackground(Dpy, gc, pixel(bgRgb));
  kvSetStipple(Dpy, gc, stipple);
  // Opaque stippling paints the set bits in the foreground and the clear ones in the background,
  // so the whole box is covered. The origin at the window's corner lines up the hatches of
  // adjoining boxes.
  kvSetFillStyle(Dpy, gc, GDK_OPAQUE_STIPPLED);
  kvSetTSOrigin(Dpy, gc, 0, 0);
  kvFillRectangle(Dpy, d->xWindow, gc, x1, y1, w, h);
  // PlainFill restores only the function and the mask, so the fill style has to be put back here,
  // or later users of the shared context would draw hatched.
  kvSetFillStyle(Dpy, gc, GDK_SOLID);
  g_object_unref(stipple);
}

void DsDrawWeedShading(WPX* wp, int x1, int y1, int x2, int y2) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->xWindow || !d->spareGC1) return;
  PlainFill plain(d);
  // Black at 127 of 255 with no other ink, a middle grey.
  kvSetForeground(Dpy, d->spareGC1, WpPixelFromCMYK(wp, 0, 0, 0, 127));
  kvFillRectangle(Dpy, d->xWindow, d->spareGC1, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

namespace {

// The shading's rectangle from (x, y), narrowed by the borders' room; false when
// the gob has no attributes to shade with or is a picture shading.
bool shadingBox(WPX* wp, const FmGob* gob, int x, int y, Attrs* at, int* x1, int* y1, int* x2, int* y2) {
  if (gob->start.bead <= 0) return false;
  *at = resolve(wp, gob->start.bead);
  if (!at->ok || at->a.shadingStyle == 22) return false;
  *x1 = x, *x2 = x + gob->width - 1, *y1 = y, *y2 = y + gob->height - 1;
  DsAdjustShadingXY(wp, gob, &at->a, at->mask, x1, x2, y1, y2);
  return true;
}

}  // namespace

void DsDrawShading(WPX* wp, int x, int y, FmGob* gob) {
  // Picture shading is tried first. Style 22 without a picture name falls through to shadingBox,
  // which refuses that style, so nothing is drawn.
  if (gob->start.bead > 0) {
    const Attrs picture = resolve(wp, gob->start.bead);
    if (picture.ok && picture.a.shadingStyle == 22 && picture.a.fillName && *picture.a.fillName) {
      DsDrawCellShadingBitmap(wp, x, y, gob);
      return;
    }
  }
  Attrs at;
  int x1, y1, x2, y2;
  if (shadingBox(wp, gob, x, y, &at, &x1, &y1, &x2, &y2))
    DsDrawShadingFromAttrs(wp, x1, y1, x2, y2, at.a.shadingStyle, at.a.fgColor, at.a.bgColor);
}

// Works in the gob's own coordinates, not the window's. When there is no box to shade, the
// caller's area is left untouched.
void DsShadingClearArea(WPX* wp, FmGob* gob, int* x, int* y, int* w, int* h) {
  Attrs at;
  int x1, y1, x2, y2;
  if (shadingBox(wp, gob, gob->x, gob->y, &at, &x1, &y1, &x2, &y2))
    *x = x1, *y = y1, *w = x2 - x1 + 1, *h = y2 - y1 + 1;
}

void DsDrawEntryFieldShading(WPX* wp, FmGob* gob) {
  const DsDisplay* d = DsStateOf(wp);
  // Style 18 is one that DsDrawShadingFromAttrs does not paint, so the work is skipped early.
  // Unlike DsDrawShading, this covers the whole gob without making room for borders.
  if (!d || d->fieldCodes || wp->printing || d->entryShading.style == 18) return;
  int x, y;
  DsScreenPosOfGob(wp, gob, &x, &y);
  const auto& s = d->entryShading;
  DsDrawShadingFromAttrs(wp, x, y, x + gob->width - 1, y + gob->height - 1, s.style, s.foreground.c_str(),
                         s.background.c_str());
}
