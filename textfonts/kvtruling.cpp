// Where rulings sit: the strike-through offset of a run, the ends of a batch's
// ruling (without the spaces alignment hung out of the line), and the box of a ruled
// character widened to take its rulings in.
#include <algorithm>

#include "fontlayer.h"
#include "imgpath.h"
#include "kvtdisplay.h"

namespace {

bool identity(const Sxrt& m) { return m.flags & kSxrtIdentity; }
Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

bool kvtRuled(const TxAttr* run) { return run->underline || (run->runFlags & kRunStrikeThrough); }
// Zero stands for unset here and in the thickness below, so a run cannot ask for an underline at
// position 0 or of no thickness.
int kvtUnderlinePos(const TxAttr* run) { return run->underlinePos ? run->underlinePos : 150; }
int kvtUnderlineThickness(const TxAttr* run) { return run->underlineThickness ? run->underlineThickness : 50; }

int strikeThruOffset(const TxAttr* run) {
  // A run without target metrics counts as having an x-height of 0 and ends up with the offset of
  // -1.
  const int x = run->targetMetrics ? run->targetMetrics->xHeight : 0;
  // Half the x-height, negated because up is negative: a scaled x-height of 10 gives -5. The
  // result is never 0.
  const int off = -qRound(emToMils(x, run->size) * 0.5);
  return off == 0 ? -1 : off;
}

void kvtAdjustRulingEndpoints(Kvtext* text, int first, int count, Point start, Point end, Point* startOut,
                              Point* endOut) {
  *startOut = start;
  *endOut = end;
  // With no characters, first may lie past the last record, so nothing is read from perChars.
  if (count == 0) return;
  const PerChar* pc = text->perChars;
  const PerChar& f = pc[first];
  if (f.lineFlags & kLineStart) {
    // Spaces that alignment hung out of the line carry no ruling.
    for (int k = first; k < first + count && (pc[k].lineFlags & kSpaceSkipped); k++)
      *startOut = plus(*startOut, plus(pc[k].advanceVector, pc[k].spacing));
  } else if (f.penShift.x || f.penShift.y) {
    *startOut = minus(*startOut, f.penShift);
  } else if (first != 0) {
    *startOut = minus(*startOut, f.spacing);
  }
  // The matching step at the other end: hung spaces are taken off the end point from the last
  // character backwards, stopping at the first one that is not skipped.
  for (int k = first + count - 1; k >= first && (pc[k].lineFlags & kSpaceSkipped); k--)
    *endOut = minus(*endOut, plus(pc[k].spacing, pc[k].advanceVector));
}

int adjustRectForRuling(const TxAttr* run, const PerChar* rec, int* x, int* y, int* width, int* height) {
  if (!kvtRuled(run)) return 0;
  const int T = kvtUnderlineThickness(run);
  // E is the lower edge of the underline. With the defaults it is 50 + 150 = 200, and bit 2 of
  // underline adds three thicknesses for 350.
  int E = T + kvtUnderlinePos(run);
  if (run->underline & 2) E += 3 * T;
  const int S = strikeThruOffset(run) - emToMils(T, run->size);
  const bool plain = identity(run->zoomedXform);
  // The ink box in the glyph's own upright frame, and the advance along it.
  int bx, by, bw, bh, adv;
  if (plain) {
    bx = rec->boxX + rec->offset.x, by = rec->boxY + rec->offset.y, bw = rec->boxWidth, bh = rec->boxHeight;
    adv = rec->advance;
  } else {
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (int k = 0; k < 4; k++) {
      int ux, uy;
      reverseSXRT(rec->corners[2 * k] + rec->offset.x, rec->corners[2 * k + 1] + rec->offset.y, &ux, &uy,
                  &run->zoomedXform);
      minX = std::min(minX, ux), maxX = std::max(maxX, ux), minY = std::min(minY, uy), maxY = std::max(maxY, uy);
    }
    bx = minX, by = minY, bw = maxX - minX, bh = maxY - minY;
    int ay;
    reverseSXRT(rec->advanceVector.x, rec->advanceVector.y, &adv, &ay, &run->zoomedXform);
  }
  // The untouched box is kept because the caller's rectangle is changed only by the differences,
  // which preserves whatever position it already has.
  const int ox = bx, oy = by, ow = bw, oh = bh;
  // The top is raised to one unit above the ruling while the bottom stays put. With S = -6 and by
  // = -4, d is 2, so by becomes -7 and bh grows by 3.
  if ((run->runFlags & kRunStrikeThrough) && by - S > 0) {
    const int d = by - S;
    by -= d + 1;
    bh += d + 1;
  }
  if (run->underline) {
    const int d = emToMils(E, run->size) - (by + bh);
    if (d > 0) bh += d + 1;
  }
  // The ruling spans the whole advance, so the box must reach from 0 to adv. With bx = 2, bw = 5
  // and adv = 10, bw becomes 8, then 10 as bx drops to 0.
  if (adv - (bx + bw) > 0) bw += adv - (bx + bw);
  if (bx > 0) {
    bw += bx;
    bx = 0;
  }
  if (plain) {
    *x += bx - ox, *y += by - oy, *width += bw - ow, *height += bh - oh;
    return 1;
  }
  // Both boxes turned forward again; the rectangle follows their bounding boxes.
  auto bounds = [&](int x0, int y0, int w0, int h0, int out[4]) {
    const Point c[4] = {{x0, y0}, {x0 + w0, y0}, {x0 + w0, y0 + h0}, {x0, y0 + h0}};
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (const Point& p : c) {
      int fx, fy;
      forwardSXRT(p.x, p.y, &fx, &fy, &run->zoomedXform);
      minX = std::min(minX, fx), maxX = std::max(maxX, fx), minY = std::min(minY, fy), maxY = std::max(maxY, fy);
    }
    out[0] = minX, out[1] = minY, out[2] = maxX - minX, out[3] = maxY - minY;
  };
  int before[4], after[4];
  bounds(ox, oy, ow, oh, before);
  bounds(bx, by, bw, bh, after);
  *x += after[0] - before[0], *y += after[1] - before[1];
  *width += after[2] - before[2], *height += after[3] - before[3];
  return 1;
}
