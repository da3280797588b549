// Underline and strike-through rulings along a painted batch, and erasing ("lifting")
// what an edit changed: every old character that was deleted, moved or changed is
// erased from the screen before the new characters marked as changed are drawn;
// the area a grown field newly covers is painted in the lift colour.
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>

#include "fontlayer.h"
#include "imgpath.h"
#include "kvtdisplay.h"
#include "kvutils.h"

namespace {

// Draws rulings and erases the old image of edited text. liftOld walks the old characters, pairs
// the surviving ones with their new counterparts, and gathers those to be erased into ranges,
// which liftText and drawRuling then paint over. On the way it flags new characters as moved or in
// need of redrawing, so it has to run before the new text is drawn. Positions stay in mils and
// become pixels just before painting. The erasing calls share kvLiftGC, whose colour setLiftColor
// sets beforehand.
bool identity(const Sxrt& m) { return m.flags & kSxrtIdentity; }

Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// Empty and negative sizes are skipped, which lets extendFieldBounder pass strips that have no
// extent.
void fillRect(GdkDrawable* d, GdkGC* gc, int x, int y, int w, int h) {
  if (w > 0 && h > 0) kvFillRectangle(Dpy, d, gc, x, y, w, h);
}

// A vector through the run's transform, without its translation.
Point turned(const Sxrt& m, Point v) {
  Sxrt linear = m;
  linear.tx = linear.ty = 0;
  Point out;
  forwardSXRT(v.x, v.y, &out.x, &out.y, &linear);
  return out;
}

}  // namespace

// Draws the batch's lines in the run's colour or fill, or in the lift colour when erasing. Returns
// 1 after drawing and 0 when there was nothing to draw or the stencil could not be made.
int drawRuling(Kvtext* text, void* display, GdkDrawable* drawable, TxAttr* run, int first, int count, Point start,
               Point end, int lift) {
  if (count == 0 || !kvtRuled(run)) return 0;
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  unsigned long fg = 0, bg = 0, mask = ~0ul;
  if (lift) setLiftColor(text, kvLiftGC);
  else kvtSetFgBg(display, run, &fg, &bg, &mask);
  Point s, e;
  kvtAdjustRulingEndpoints(text, first, count, start, end, &s, &e);
  const int T = kvtUnderlineThickness(run);
  Point under{0, kvtUnderlinePos(run)}, thick{0, T}, strike{0, strikeThruOffset(run)};
  int width = T;
  if (!identity(run->zoomedXform)) {
    // The offsets are turned with the run, so the lines keep their distance from slanted or
    // rotated letters.
    under = turned(run->zoomedXform, under);
    thick = turned(run->zoomedXform, thick);
    strike = turned(run->zoomedXform, strike);
    float ys = 1.0f;
    extractYscale(&run->zoomedXform, &ys);
    width = int(T * ys);
  }
  const double pt = run->pointSize;
  under = {mToPix(under.x, pt, ScreenRes), mToPix(under.y, pt, ScreenRes)};
  thick = {mToPix(thick.x, pt, ScreenRes), mToPix(thick.y, pt, ScreenRes)};
  // The strike offset is converted as plain mils, while the underline values also scale with the
  // point size.
  strike = {milsToPix(strike.x, ScreenRes), milsToPix(strike.y, ScreenRes)};
  width = std::max(1, mToPix(width, pt, ScreenRes));

  GdkDrawable* target = d;
  GdkGC* gc = kvTextGC;
  GdkPixmap* stencil = nullptr;
  Point origin{0, 0};  // mils of the stencil's corner
  int stencilW = 0, stencilH = 0;
  if (lift) {
    gc = kvLiftGC;
  } else if (run->fill) {
    // The box takes in one neighbour on either side where there is one. With first 5, count 3 and
    // a length of 20, it covers characters 4 to 8.
    const int from = first > 0 ? first - 1 : first;
    const int to = first + count < text->length - 1 ? first + count + 1 : first + count;
    int32_t b[4];
    if (char* err = getOverallBounder(text, from, to - from, b)) {
      freeErrString(err);
      return 0;
    }
    stencilW = milsToPix(b[2], ScreenRes), stencilH = milsToPix(b[3], ScreenRes);
    if (stencilW < 1 || stencilH < 1) return 0;
    Point rel;
    getRelativeOffset(text, 0, from, &rel);
    const PerChar& f = text->perChars[from];
    origin = {text->pos.x + rel.x - f.spacing.x - f.penShift.x + b[0], text->pos.y + rel.y - f.spacing.y - f.penShift.y + b[1]};
    // The characters' ink may end above the rulings (an underline below letters
    // without descenders): the stencil reaches down to the lowest line drawn.
    int lowest = std::max(strike.y, under.y);
    if (run->underline & 2) lowest = std::max(lowest, under.y + 3 * thick.y);
    const int baseline = std::max(milsToPix(s.y - origin.y, ScreenRes), milsToPix(e.y - origin.y, ScreenRes));
    // With a baseline at pixel 20, a lowest offset of 4 and a width of 2, the stencil is at least
    // 27 high.
    stencilH = std::max(stencilH, baseline + lowest + width + 1);
    stencil = gdk_pixmap_new(nullptr, stencilW, stencilH, 1);
    if (!stencil) return 0;
    // A new pixmap has undefined contents, so it must be cleared before the lines are drawn into
    // it.
    gdk_draw_rectangle(stencil, static_cast<GdkGC*>(PixClearGC), TRUE, 0, 0, stencilW, stencilH);
    target = stencil;
    gc = static_cast<GdkGC*>(PixGC);
    s = minus(s, origin);
    e = minus(e, origin);
  } else {
    kvSetState(Dpy, gc, fg, 0, GDK_COPY, mask);
  }
  kvSetLineAttributes(Dpy, gc, width, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_ROUND);
  const Point ps{milsToPix(s.x, ScreenRes), milsToPix(s.y, ScreenRes)};
  const Point pe{milsToPix(e.x, ScreenRes), milsToPix(e.y, ScreenRes)};
  auto line = [&](Point o) { kvDrawLine(Dpy, target, gc, ps.x + o.x, ps.y + o.y, pe.x + o.x, pe.y + o.y); };
  if (run->runFlags & kRunStrikeThrough) line(strike);
  if (run->underline & 3) line(under);
  // Bit 2 adds a second line three thicknesses further along; the first is drawn for either bit,
  // so a value of 2 gives both.
  if (run->underline & 2) line({under.x + 3 * thick.x, under.y + 3 * thick.y});
  if (stencil) {
    kvtDrawText(text, d, milsToPix(origin.x, ScreenRes), milsToPix(origin.y, ScreenRes), stencilH, stencilW, stencil,
                run->fill);
    gdk_pixmap_unref(stencil);
  }
  return 1;
}

// --- Lifting ---------------------------------------------------------------------------

void setLiftColor(Kvtext* text, GdkGC* gc) {
  // A liftPixel of 0 counts as not set and falls back to the widget's white.
  if (gc) kvSetForeground(Dpy, gc, text->edit.liftPixel ? text->edit.liftPixel : WidgetWhitepixel);
}

// Decides whether an old character's image must be erased. Moved is set before the early returns,
// because liftOld uses it even when the answer is 0. Tabs, line breaks and overflowed characters
// left no ink to erase.
int needLift(const PerChar* o, PerChar* n, Point oldOrigin, Point newOrigin, int* moved) {
  const bool deleted = o->charFlags & kCharDeleted;
  *moved = !deleted && (oldOrigin.x != newOrigin.x || oldOrigin.y != newOrigin.y);
  if (o->ch == 9 || o->ch == 10 || o->ch == 13 || (o->lineFlags & kOverflow)) return 0;
  if (deleted) return 1;
  if (n && (n->charFlags & kAttrChanged)) return 1;
  return *moved;
}

void liftBullet(Kvtext* old, void*, GdkDrawable* drawable, TxAttr* run, GdkGC* gc, Point p) {
  int32_t r[4];
  kvtBulletRect(old, run, p, r);
  if (r[2] && r[3] && drawable)
    kvFillRectangle(Dpy, drawable, gc, milsToPix(r[0], ScreenRes), milsToPix(r[1], ScreenRes),
                    milsToPix(r[2], ScreenRes), milsToPix(r[3], ScreenRes));
}

// Erases a batch by covering the union of its ink boxes. The x and y are the first character's
// place with its spacing and shift already applied, so these are added just for the characters
// after it.
void liftText(Kvtext* old, void* display, GdkDrawable* drawable, GdkGC* gc, TxAttr* run, int first, int count, int x,
              int y) {
  kvtTrimText(old, &first, &count);
  if (count <= 0) return;
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  const bool screenFont = run->runFlags & kRunScreenFont;
  int32_t u[4] = {0, 0, 0, 0};
  bool any = false;
  Point pen{x, y};
  for (int k = 0; k < count; k++) {
    const PerChar& r = old->perChars[first + k];
    int bx, by, bw, bh;
    if (!screenFont) {
      bx = milsToPix(pen.x + r.boxX, ScreenRes), by = milsToPix(pen.y + r.boxY, ScreenRes);
      bw = milsToPix(r.boxWidth, ScreenRes), bh = milsToPix(r.boxHeight, ScreenRes);
    } else {
      bx = kvtScreenInkLeft(&r, pen.x), by = milsToPix(pen.y, ScreenRes) + r.screenMetrics[1];
      bw = r.screenMetrics[2], bh = r.screenMetrics[3];
    }
    if (kvtRuled(run)) {
      int mx = kvtPixToMils(bx, ScreenRes), my = kvtPixToMils(by, ScreenRes);
      int mw = kvtPixToMils(bw, ScreenRes), mh = kvtPixToMils(bh, ScreenRes);
      // Ruled runs widen the box so that it takes in the lines as well.
      adjustRectForRuling(run, &r, &mx, &my, &mw, &mh);
      bx = milsToPix(mx, ScreenRes), by = milsToPix(my, ScreenRes), bw = milsToPix(mw, ScreenRes), bh = milsToPix(mh, ScreenRes);
    }
    if (bw > 0 && bh > 0) {
      const int32_t box[4] = {bx, by, bw, bh};
      if (any) unionRectangle(u, box, u);
      else std::memcpy(u, box, sizeof u);
      any = true;
    }
    pen = plus(pen, r.advanceVector);
    if (k + 1 < count) pen = plus(pen, plus(old->perChars[first + k + 1].spacing, old->perChars[first + k + 1].penShift));
  }
  if (!any) return;
  if (screenFont) {
    u[0]--, u[1]--, u[2] += 2, u[3] += 2;
  } else {
    // Letterforms are resampled: a long box may reach a few pixels further.
    if (u[2] > 30) u[0] -= 3, u[2] += 6;
    // A box 40 wide and 12 high grows to 46 in width and keeps its height.
    if (u[3] > 30) u[1] -= 3, u[3] += 6;
  }
  // With a saved background, the area is copied back from it. The pixmap's corner lies at
  // liftRect, so for a box at x 120 and a liftRect at 100 the source x is 20.
  if (old->edit.liftPixmap)
    kvCopyArea(Dpy, static_cast<GdkDrawable*>(old->edit.liftPixmap), d, gc, u[0] - old->edit.liftRect[0],
               u[1] - old->edit.liftRect[1], u[2], u[3], u[0], u[1]);
  else
    fillRect(d, kvLiftGC, u[0], u[1], u[2], u[3]);
}

namespace {

const Bullet* shownBullet(const TxAttr* run) {
  const Bullet* b = run && run->indent ? run->indent->bullet : nullptr;
  return b && b->showBullet ? b : nullptr;
}

}  // namespace

// Erases what the new text no longer shows in the same place. Failing to get displayable text or
// screen metrics ends the work early.
void liftOld(void* display, GdkDrawable* drawable, Kvtext* text) {
  if (!text || !text->oldText) return;
  Kvtext* old = text->oldText;
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  if (old->length == 0) {
    // Only a bullet can have been drawn.
    TxAttr* oldRun = old->runCount > 0 ? old->runs : nullptr;
    if (!shownBullet(oldRun)) return;
    const TxAttr* newRun = text->runCount > 0 ? text->runs : nullptr;
    const Bullet* nb = shownBullet(newRun);
    const int newY = text->pos.y + (text->length > 0 && text->perChars ? text->perChars[0].penShift.y : 0);
    // An unchanged bullet at the same position can stay on the screen.
    if (nb && !(nb->bulletFlags & 1) && text->pos.x == old->pos.x && newY == old->pos.y) return;
    liftBullet(old, display, d, oldRun, kvLiftGC, old->pos);
    return;
  }
  if (char* err = kvtDisplayableText(old)) {
    freeErrString(err);
    return;
  }
  setLiftColor(text, kvLiftGC);
  Point oldPen = old->pos;
  Point newPen;
  const PerChar& f0 = text->edit.editStart == 0 ? text->perChars[0] : old->perChars[0];
  newPen = plus(text->edit.editStart == 0 ? text->pos : old->pos, plus(f0.penShift, f0.spacing));
  // Old character 0 is paired from new character editStart on, so both walks begin at the edit's
  // restart point.
  int k = text->edit.editStart;
  const int len = text->length;
  PerChar* pc = text->perChars;
  // Pairs are found by counting: survivors numbers the old characters not deleted, seenNew the new
  // ones not inserted. From old "abc" without the b to new "aXc", the c is survivor 2; the walk
  // passes the inserted X and stops at new index 2.
  int seenNew = k < len && !(pc[k].charFlags & kCharInserted) ? 1 : 0;
  int survivors = 0, prevPartner = -1;
  int j = 0;
  for (int ri = 0; ri < old->runCount && j < old->length; ri++) {
    TxAttr* run = &old->runs[ri];
    if (run->count <= 0) continue;
    if (run->runFlags & kRunScreenFont) {
      if (!run->screenFontName) return;
      if (char* err = kvGetScreenMetrics(run->screenFontName, nullptr, &run->screenMetrics)) {
        freeErrString(err);
        return;
      }
    }
    const int runEnd = std::min(old->length, j + run->count);
    int rangeStart = -1;
    Point rangeOrigin{0, 0};
    Point prevOffset{0, 0};
    auto closeRange = [&](int upTo) {
      liftText(old, display, d, kvLiftGC, run, rangeStart, upTo - rangeStart, rangeOrigin.x, rangeOrigin.y);
      if (kvtRuled(run)) drawRuling(old, display, d, run, rangeStart, upTo - rangeStart, rangeOrigin, rangeOrigin, 1);
      rangeStart = -1;
    };
    for (int runFirst = j; j < runEnd; j++) {
      PerChar& o = old->perChars[j];
      oldPen = plus(oldPen, plus(o.spacing, o.penShift));
      const Point oldOrigin = plus(oldPen, o.offset);
      const bool deleted = o.charFlags & kCharDeleted;
      int partner = -1;
      if (!deleted) {
        survivors++;
        while (k < len && !(seenNew == survivors && !(pc[k].charFlags & kCharInserted))) {
          newPen = plus(newPen, pc[k].advanceVector);
          k++;
          if (k < len) {
            newPen = plus(newPen, plus(pc[k].spacing, pc[k].penShift));
            if (!(pc[k].charFlags & kCharInserted)) seenNew++;
          }
        }
        if (k < len) partner = k;
      }
      bool erase;
      if (deleted) {
        erase = !(o.lineFlags & kOverflow);
      } else if (partner >= 0 && (pc[partner].charFlags & kCharMoved)) {
        erase = true;
      } else {
        int moved = 0;
        // Without a partner the old origin is passed as the new one, so the character does not
        // count as moved.
        erase = needLift(&o, partner >= 0 ? &pc[partner] : nullptr, oldOrigin,
                         partner >= 0 ? plus(newPen, pc[partner].offset) : oldOrigin, &moved) != 0;
        if (moved && partner >= 0) pc[partner].charFlags |= kCharMoved;
      }
      // The erased box can reach into the character before, so its new counterpart is marked for
      // redrawing.
      if (erase && j > 0 && prevPartner >= 0) pc[prevPartner].charFlags |= kCharRedraw;
      if (kvtHasBullet(old, run, j > 0 ? &old->perChars[j - 1] : nullptr, j)) {
        // When the new text is empty and the old did not begin with a tab, deleting the character
        // does not by itself remove its bullet.
        const bool newEmptyAfterBullet = len == 0 && old->chars[0] != 9;
        const TxAttr* partnerRun = partner >= 0 ? kvtAttrAtPos(text, partner) : nullptr;
        const bool partnerHasBullet =
            partner >= 0 && kvtHasBullet(text, partnerRun, partner > 0 ? &pc[partner - 1] : nullptr, partner);
        const Bullet* pb = partnerRun && partnerRun->indent ? partnerRun->indent->bullet : nullptr;
        if ((deleted && !newEmptyAfterBullet) || (partner >= 0 && (pc[partner].charFlags & kCharMoved)) ||
            !partnerHasBullet || (pb && (pb->bulletFlags & 1)))
          liftBullet(old, display, d, run, kvLiftGC, oldPen);
      }
      // A range is erased from a single origin and liftText does not add offsets, so the range
      // must end where the offset changes or a character stays.
      if (rangeStart >= 0 && (j == runFirst || kvtHasOffset(&o, prevOffset) || !erase)) closeRange(j);
      if (erase && rangeStart < 0) {
        rangeStart = j;
        rangeOrigin = oldOrigin;
      }
      prevPartner = partner;
      prevOffset = o.offset;
      oldPen = plus(oldPen, o.advanceVector);
    }
    // An open range must be closed before the next run, since closeRange uses this run's font and
    // rulings.
    if (rangeStart >= 0) closeRange(j);
  }
}

// Paints the area a field has gained, in pixels. Without a damage rectangle the text's whole box
// is filled with a pixel to spare around it; without a new rectangle the damage area itself is
// filled.
void extendFieldBounder(Kvtext* text, void* display, GdkDrawable* drawable, const int32_t* rect) {
  if (!text || text->length == 0) return;
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  setLiftColor(text, kvLiftGC);
  const int32_t* D = text->edit.damageRect;
  if (D[2] == 0) {
    int32_t r[4] = {};
    if (char* err = getOverallBounder(text, 0, -1, r)) {
      freeErrString(err);
      return;
    }
    const int x = milsToPix(r[0] + text->pos.x, ScreenRes), y = milsToPix(r[1] + text->pos.y, ScreenRes);
    const int w = milsToPix(r[2], ScreenRes), h = milsToPix(r[3], ScreenRes);
    if (w != 0) fillRect(d, kvLiftGC, x - 1, y - 1, w + 2, h + 2);
    return;
  }
  if (!rect) {
    fillRect(d, kvLiftGC, D[0], D[1], D[2], D[3]);
    return;
  }
  int32_t U[4];
  // The union less the old area is painted as up to four strips that do not overlap. Going from
  // 10, 10, 100, 50 to 10, 10, 120, 70 gives a right strip at 110, 10 of 20 by 70 and a lower one
  // at 10, 60 of 100 by 20.
  unionRectangle(D, rect, U);
  const int dRight = D[0] + D[2], dBottom = D[1] + D[3], uRight = U[0] + U[2], uBottom = U[1] + U[3];
  const bool above = U[1] < D[1] && U[2] > 0;
  if (above) fillRect(d, kvLiftGC, U[0], U[1], U[2], D[1] - U[1]);
  const int rightTop = above ? D[1] : U[1];
  const bool right = uRight - dRight > 0 && uBottom - rightTop > 0;
  if (right) fillRect(d, kvLiftGC, dRight, rightTop, uRight - dRight, uBottom - rightTop);
  const int belowWidth = right ? dRight - U[0] : U[2];
  const bool below = belowWidth > 0 && uBottom - dBottom > 0;
  if (below) fillRect(d, kvLiftGC, U[0], dBottom, belowWidth, uBottom - dBottom);
  const int leftTop = above ? D[1] : U[1], leftBottom = below ? dBottom : uBottom;
  fillRect(d, kvLiftGC, U[0], leftTop, D[0] - U[0], leftBottom - leftTop);
}
