// Equation drawing. The laid-out tree stays in mils: a whole equation is drawn from
// a temporary copy of its gobs converted to device units, so no zoom ever changes
// the layout.
#include "eqnd.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dsdraw.h"
#include "dsfonts.h"
#include "dsmain.h"
#include "wpattrs.h"
#include "wpnames.h"
#include "wpstyle.h"
#include "xlt.h"

namespace {

// The scales for one drawing: hn/hd and vn/vd turn mils into device units, xs and ys are the zoom
// in percent. The denominators and numerators both serve as divisors, so the fallbacks keep them
// above 0.
struct View {
  int64_t hn, hd, vn, vd;
  int xs, ys;
  explicit View(const WPX* wp) {
    // The display's own ratios and zoom, which its text and lines are drawn with
    // (and which printing sets for the printer), else the instance's.
    if (const DsDisplay* d = DsStateOf(wp)) {
      hn = d->xScaleNum, hd = d->xScaleDen, vn = d->yScaleNum, vd = d->yScaleDen;
      xs = d->zoomX, ys = d->zoomY;
      return;
    }
    // Missing values fall back to 96 device units per 1000 mils and a zoom of 100 percent.
    const int pix = wp->pixNum > 0 ? wp->pixNum : 96, mils = wp->milsNum > 0 ? wp->milsNum : 1000;
    hn = wp->dsXNum > 0 ? wp->dsXNum : pix;
    hd = wp->dsXDen > 0 ? wp->dsXDen : mils;
    vn = wp->dsYNum > 0 ? wp->dsYNum : pix;
    vd = wp->dsYDen > 0 ? wp->dsYDen : mils;
    xs = wp->imgTextXScale > 0 ? wp->imgTextXScale : 100;
    ys = wp->imgTextYScale > 0 ? wp->imgTextYScale : 100;
  }
};

// Rounds towards positive infinity for a positive b: 7 by 2 gives 4, and -7 by 2 gives -3.
int64_t ceilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// A device position in the text primitives' space.
int textX(const WPX* wp, const View& v, int x) {
  // Goes back from device units to mils and then applies the zoom, except when printing. At
  // 192/1000 and 200 percent, 192 becomes 1000 and then 2000.
  const int64_t t = ceilDiv(int64_t(x) * v.hd, v.hn);
  return int(wp->printing ? t : t * v.xs / 100);
}
int textY(const WPX* wp, const View& v, int y) {
  const int64_t t = ceilDiv(int64_t(y) * v.vd, v.vn);
  return int(wp->printing ? t : t * v.ys / 100);
}

const char* black(WPX* wp) { return WpColorName(wp, XLT("Black")); }

// A gob's attribute set: the font table's, or the document's top style's.
WpTextAttrs gobAttrs(WPX* wp, const FmGob* g) {
  // An index of 0 or one the table doesn't know falls through to the top style, and without that
  // to an empty attribute set.
  if (g->attrDex > 0)
    if (const WpTextAttrs* a = FmAttrsOfDex(wp, g->attrDex)) return *a;
  if (const int s = WpGetTopStyleBead(wp)) {
    const auto* rec = reinterpret_cast<const WpStyleRec*>(EdBeadAttrs(wp->beads[s]));
    if (rec) return rec->text.v;
  }
  return {};
}

// Draws the editor's help lines: the middle of the height, the box and the baseline. They appear
// in equation mode with boundaries shown.
void guides(WPX* wp, int x, int y, const FmGob* g) {
  if (!wp->eqnMode || !wp->showBoundaries) return;
  DsDrawFineLine(wp, x, y + g->height / 2, x + g->width, y + g->height / 2);
  eqnDrawFineBox(wp, x, y, x + g->width, y + g->height);
  DsDrawFineLine(wp, x, y + g->ascent, x + g->width, y + g->ascent);
}

void text(WPX* wp, const View& v, const WpTextAttrs& a, const char* s, int x, int y) {
  WpDrawImgText(wp, &a, s, textX(wp, v, x), textY(wp, v, y), nullptr);
}

void drawSymbol(WPX* wp, int x, int y, const FmGob* g) {
  guides(wp, x, y, g);
  if ((g->eqnCode & 0xFF) == EQN_SYM_SPACE) {
    // A space without width would be invisible, so the screen gets an upright mark of its height;
    // print doesn't.
    if (g->width == 0 && !wp->printing) eqnDrawFineBox(wp, x, y, x, y + g->height);
    return;
  }
  // Text is placed by its baseline, which lies ascent below the gob's top.
  if (g->text) text(wp, View(wp), gobAttrs(wp, g), g->text, x, y + g->ascent);
}

void drawSum(WPX* wp, int x, int y, const FmGob* g) {
  if (!g->text) return;
  guides(wp, x, y, g);
  text(wp, View(wp), gobAttrs(wp, g), g->text, x, y + g->ascent);
}

// Character codes of the parts a tall fence is built from. The ext part is repeated to fill gaps;
// a middle of 0 means the fence has none.
struct Pieces {
  unsigned char top, ext, bottom, middle;
};
// Returns false for a kind that can't be built, which drawFence then skips. Where one code stands
// in two places, as in 20 to 24, the extension also serves as one end.
bool fencePieces(int sub, Pieces* p) {
  switch (sub) {
    case 1: *p = {0xE6, 0xE7, 0xE8, 0}; return true;
    case 2: *p = {0xF6, 0xF7, 0xF8, 0}; return true;
    case 4: *p = {0xEC, 0xEF, 0xEE, 0xED}; return true;
    case 5: *p = {0xFC, 0xEF, 0xFE, 0xFD}; return true;
    case 7: *p = {0xE9, 0xEA, 0xEB, 0}; return true;
    case 8: *p = {0xF9, 0xFA, 0xFB, 0}; return true;
    case 10: case 13: *p = {0xE7, 0xE7, 0xE7, 0}; return true;
    case 11: case 14: *p = {0xF7, 0xF7, 0xF7, 0}; return true;
    case 20: *p = {0xEA, 0xEA, 0xEB, 0}; return true;
    case 21: *p = {0xFA, 0xFA, 0xFB, 0}; return true;
    case 23: *p = {0xE9, 0xEA, 0xEA, 0}; return true;
    case 24: *p = {0xF9, 0xFA, 0xFA, 0}; return true;
    default: return false;
  }
}

// Pieces of length len from start, each starting step after the one before, the
// last moved back so that it ends at end; fn takes each start.
template <class F>
void run(int start, int end, int len, int step, F&& fn) {
  // A step of 0 or less would keep the loop from ending.
  if (step <= 0) step = 1;
  for (int s = start;; s += step) {
    // With start 0, end 25, len 10 and step 8 the pieces start at 0, 8 and 15. The last overlaps
    // the one before instead of passing the end; a stretch shorter than len gets one piece.
    if (s + len >= end) {
      fn(end - len);
      return;
    }
    fn(s);
  }
}

void drawFence(WPX* wp, int x, int y, const FmGob* g) {
  guides(wp, x, y, g);
  const int sub = g->eqnCode & 0xFF;
  // These kinds are plain horizontal rules, with the gob's height as the thickness.
  if (sub >= 15 && sub <= 18) {
    eqnDrawHline(wp, x, y + g->ascent, g->width, g->height);
    return;
  }
  const View v(wp);
  const WpTextAttrs a = gobAttrs(wp, g);
  int asc = 0;
  const int f = FmFontHeight(wp, nullptr, g->attrDex, &asc);
  // The font height is turned into device units to be compared with the gob's height, which is in
  // them already.
  const int F = int(int64_t(f) * v.vn / v.vd);
  // Kinds 13 and 14 are drawn twice, the second a third of the width to the right: 0 and 10 for a
  // width of 30.
  const int times = sub == 13 || sub == 14 ? 2 : 1;
  for (int k = 0; k < times; ++k) {
    const int gx = x + k * (g->width / 3);
    // Up to twice the font height a single character does. With F at 20, a height of 40 is drawn
    // as text and 41 from pieces.
    if (2 * F >= g->height) {
      if (!g->text) continue;
      const int px = textX(wp, v, gx), py = textY(wp, v, y + g->ascent);
      // The scale passed falls as the size grows: 24 gives 7500 and 36 gives 5000.
      if (a.size > 18) WpDrawImgScaledText(wp, &a, g->text, 180000 / a.size, 0, 1, px, py, nullptr);
      else WpDrawImgText(wp, &a, g->text, px, py, nullptr);
      continue;
    }
    Pieces p;
    if (!fencePieces(sub, &p)) continue;
    const int X = textX(wp, v, gx), Y = textY(wp, v, y);
    const int H = textY(wp, v, g->height);
    // Neighbouring pieces overlap by a quarter of the font height, so no gap shows between them.
    const int q = f / 4;
    // Takes the top of a piece relative to the fence and adds the ascent to reach the baseline.
    auto piece = [&](unsigned char c, int at) {
      const char s[2] = {char(c), 0};
      WpDrawImgText(wp, &a, s, X, Y + at + asc, nullptr);
    };
    piece(p.top, 0);
    piece(p.bottom, H - f);
    if (p.middle) {
      piece(p.middle, H / 2 - f / 2);
      // Extensions are needed when the three fixed pieces leave room. With f 100 and H 400, top,
      // middle and bottom start at 0, 150 and 300, and one extension each goes to 75 and 225,
      // overlapping both neighbours by 25.
      if (3 * f - q < H) {
        run(f - q, H / 2 - f / 2 + q, f, f - q, [&](int s) { piece(p.ext, s); });
        run(H / 2 + f / 2 - q, H - f + q, f, f - q, [&](int s) { piece(p.ext, s); });
      }
    } else if (2 * f - q < H) {
      // With f 100 and H 300 the ends start at 0 and 200, and the extensions at 75 and 125.
      run(f - q, H - f + q, f, f - q, [&](int s) { piece(p.ext, s); });
    }
  }
}

void drawFraction(WPX* wp, int x, int y, const FmGob* g) {
  const int sub = g->eqnCode & 0xFF;
  // These two have a straight bar whose thickness is the gob's height; the others are slashes.
  if (sub == 0 || sub == 1) {
    eqnDrawHline(wp, x, y + g->ascent, g->width, g->height);
    return;
  }
  if (g->ascent == 0) return;
  int k1, k2;
  if (sub == 4) {
    k1 = eqnVertSlashWidth(g->ascent);
    k2 = eqnVertSlashWidth(g->height) - k1;
  } else {
    k1 = eqnSlashWidth(g->ascent);
    k2 = eqnSlashWidth(g->height - g->ascent);
  }
  // The slash leans to the right: it starts k1 right of x at the top and ends k2 left of x at the
  // bottom.
  DsDrawLine(wp, x + k1, y, x - k2, y + g->height, 1, black(wp));
}

void drawSqrt(WPX* wp, int x, int y, const FmGob* g) {
  if (g->ascent == 0) return;
  const View v(wp);
  auto D = [&](int m) { return int(int64_t(m) * v.hn / v.hd); };
  const int low = g->eqnCode & 0xFF;
  // The stroke is at least one unit thick. At 96/1000 both 4 and 6 mils come to 0 and are raised
  // to 1.
  const int t = std::max(1, low == 1 ? D(6) : D(4));
  if (low <= 2) {
    eqnDrawVline(wp, x + D(100) - t, y, t, g->height);
    DsDrawLine(wp, x + D(20), y + g->ascent, x + D(100) - t, y + g->height, 2 * t, black(wp));
  } else if (low == 33) {
    // The top rule begins where the upright stroke of the sign begins, so the two meet at the
    // corner, and it ends at the gob's right edge.
    eqnDrawHline(wp, x + D(100) - t, y, g->width - D(100) + t, g->height);
  }
}

void drawArrow(WPX* wp, int x, int y, const FmGob* g) {
  const View v(wp);
  const WpTextAttrs a = gobAttrs(wp, g);
  const int sub = g->eqnCode & 0xFF;
  const char ext[2] = {char(0xBE), 0}, la[2] = {char(0xAC), 0}, ra[2] = {char(0xAE), 0};
  // Kinds up to 2 have a head on the left, 3 to 5 on the right, and from 6 on both ends; an end
  // without a head gets the shaft piece.
  const char* left = sub <= 2 || sub >= 6 ? la : ext;
  const char* right = sub >= 3 ? ra : ext;
  const int e = FmWidthOfString(wp, ext, 1, g->attrDex) * v.xs / 100;
  const int q = e / 4;
  const int X = textX(wp, v, x), Wd = textX(wp, v, x + g->width) - X, base = textY(wp, v, y + g->ascent);
  WpDrawImgText(wp, &a, right, X + Wd - e, base, nullptr);
  WpDrawImgText(wp, &a, left, X, base, nullptr);
  // A shaft piece without width can't fill anything, and run would then place one at every unit.
  if (e <= 0) return;
  // The shaft overlaps the ends by a quarter piece. With e 100 and Wd 300 its pieces start 75 and
  // 125 from X.
  run(X + e - q, X + Wd - e + q, e, e - q, [&](int s) { WpDrawImgText(wp, &a, ext, s, base, nullptr); });
}

}  // namespace

void eqnDrawHline(WPX* wp, int x, int y, int length, int thickness) {
  // A thickness of 0 asks for a hairline that grows with the zoom: 1 at 100 percent, 2 at 250.
  if (thickness == 0) thickness = View(wp).ys / 100;
  // y is the rule's top edge while the line is drawn along its middle: thickness 4 at y 10 runs at
  // 12.
  DsDrawLine(wp, x, y + thickness / 2, x + length, y + thickness / 2, thickness, black(wp));
}

void eqnDrawVline(WPX* wp, int x, int y, int thickness, int length) {
  if (thickness == 0) thickness = View(wp).ys / 100;
  DsDrawLine(wp, x + thickness / 2, y, x + thickness / 2, y + length, thickness, black(wp));
}

void eqnDrawFineBox(WPX* wp, int x1, int y1, int x2, int y2) {
  // The far edges move in by one so the lines lie inside the box. A box without width or height is
  // left as it is, which lets drawSymbol use one as an upright mark.
  if (x2 > x1 && y2 > y1) {
    --x2;
    --y2;
  }
  DsDrawFineLine(wp, x1, y1, x2, y1);
  DsDrawFineLine(wp, x2, y1, x2, y2);
  DsDrawFineLine(wp, x1, y2, x2, y2);
  DsDrawFineLine(wp, x1, y1, x1, y2);
}

void EqnDrawGob(WPX* wp, int x, int y, const FmGob* gob) {
  // This code is compared whole, before it is split: below, the high byte chooses the kind of gob
  // and the low byte its variant.
  if (gob->eqnCode == EQN_CODE_WHOLE) {
    eqnDrawBeadGobs(wp, x, y, gob->start.bead);
    return;
  }
  switch ((gob->eqnCode >> 8) & 0xFF) {
    case 0:
      if ((gob->eqnCode & 0xFF) == EQN_CODE_EMPTY) eqnDrawFineBox(wp, x, y, x + gob->width, y + gob->height);
      break;
    case EQN_SYMBOL: drawSymbol(wp, x, y, gob); break;
    case EQN_FENCE: drawFence(wp, x, y, gob); break;
    case EQN_FRACTION: drawFraction(wp, x, y, gob); break;
    case EQN_ROOT: drawSqrt(wp, x, y, gob); break;
    case EQN_LARGEOP: drawSum(wp, x, y, gob); break;
    case EQN_ARROW: drawArrow(wp, x, y, gob); break;
    default: break;
  }
}

void eqnDrawBeadGobs(WPX* wp, int x, int y, int bead) {
  EdEquationBead* e = EqnBeadAt(wp, bead);
  // An equation without a bead or a tree, or whose first line has no gobs, draws nothing.
  if (!e || !e->tree || !e->tree->numGobs) return;
  std::vector<FmGob> copies;
  for (const EqnLine* l = e->tree; l; l = l->next) copies.insert(copies.end(), l->gobs, l->gobs + l->numGobs);
  const View v(wp);
  // Scales in hundredths and rounds to the nearest unit: 100 mils at 96/1000 are 9.6 and become
  // 10.
  auto X = [&](int m) { return int(std::trunc((100.0 * m * double(v.hn) / double(v.hd) + 50) / 100)); };
  auto Y = [&](int m) { return int((int64_t(std::trunc(100.0 * m * double(v.vn) / double(v.vd))) + 50) / 100); };
  for (FmGob& g : copies) {
    const int gx = X(g.x), gy = Y(g.y);
    // Sizes are differences of rounded edges, so gobs that touch in mils still touch on the
    // device. At 96/1000 a gob at 100 with width 50 runs from 10 to 14, width 4; rounding the
    // width alone would give 5 and cover the next gob.
    g.width = X(g.x + g.width) - gx;
    g.height = Y(g.y + g.height) - gy;
    g.ascent = Y(g.y + g.ascent) - gy;
    // The position is overwritten last, since the sizes above are worked out from the mils in x
    // and y.
    g.x = gx;
    g.y = gy;
    EqnDrawGob(wp, x + gx, y + gy, &g);
  }
}
