// Alignment, spreading and exact transforms. The reference (the union of the marked
// things, the primary thing, or each thing itself) and each thing's box are device
// units, so that one pass of the drag transform places every thing; sizes and
// products go through 64 bits.
#include "gealign.h"

#include <climits>
#include <cstdlib>

#include "chart.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gelayers.h"
#include "gedraw.h"
#include "geshapeedit.h"
#include "gemarks.h"
#include "getextedit.h"
#include "getools.h"
#include "xlt.h"

namespace {

constexpr int kMsgOneMarked = 23564, kMsgTooFew = 23565, kMsgNotScaled = 23580;
constexpr uint8_t kUserObject = 0x01;  // flags[0]

// The mark is read from the list member itself, so for a placeholder its own F0_SELECTED bit
// counts and not that of the part it holds. A null member is refused first.
bool movableMark(GE* ge, thing* t) { return t && (t->flags[0] & F0_SELECTED) && !tNotMovable(ge, t); }

thing* content(thing* t) {
  if (TemplateData* td = gePlaceholder(t); td && td->part) return td->part;
  return t;
}

// The sum is made in 64 bits, so two coordinates near the 32-bit limit don't wrap. The division
// cuts toward zero: -3 and 0 give -1.
int32_t mid(int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); }

// Zoom is in thousandths: with zoomX 2000, viewX 100 and winRect[0] 10, x 150 becomes 2 * 50 + 10
// = 110. The subtraction is 64-bit, and the fraction is cut toward zero.
int32_t devX(const GE* ge, int32_t x) { return int32_t(double(ge->zoomX) / 1000 * (int64_t(x) - ge->viewX) + ge->winRect[0]); }
int32_t devY(const GE* ge, int32_t y) { return int32_t(double(ge->zoomY) / 1000 * (int64_t(y) - ge->viewY) + ge->winRect[1]); }

GeTransform& xf(GE* ge) { return ge->cvt.xform; }

// From and to are equal after this, so an axis that an operation leaves alone isn't moved.
void resetMove(GE* ge) {
  GeTransform& x = xf(ge);
  x.fromX = x.fromY = x.toX = x.toY = 0;
}
// The denominators become 1, not 0, so an operation may set a numerator alone, as the flips do
// with -1.
void resetScale(GE* ge) {
  GeTransform& x = xf(ge);
  x.scaleNumX = x.scaleNumY = x.scaleDenX = x.scaleDenY = 1;
}

// Too few things for a spread or a placement: the message and no move.
bool tooFew(GE* ge, int needed) {
  if (ge->markCount >= needed) return false;
  statMsg(ge, ge->markCount == 1 ? kMsgOneMarked : kMsgTooFew, 1);
  return true;
}

int64_t width(const int32_t* r) { return int64_t(r[2]) - r[0]; }
int64_t height(const int32_t* r) { return int64_t(r[3]) - r[1]; }

int32_t clamp32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

}  // namespace

// An upper bound of INT32_MAX counts as unset and falls back to the lower one, so such a thing has
// its centre on that edge and size 0 in oSize. The result is in the units of the extent, not in
// device units as from oExtent.
int32_t oCenter(GE*, int horizontal, const thing* t) {
  const Extent& e = t->extent;
  const int32_t lo = horizontal ? e.left : e.top;
  int32_t hi = horizontal ? e.right : e.bottom;
  if (hi == INT32_MAX) hi = lo;
  return mid(lo, hi);
}

int32_t oSize(GE*, int horizontal, const thing* t) {
  const Extent& e = t->extent;
  const int32_t lo = horizontal ? e.left : e.top;
  int32_t hi = horizontal ? e.right : e.bottom;
  if (hi == INT32_MAX) hi = lo;
  return clamp32(horizontal ? std::llabs(int64_t(hi) - lo) : int64_t(hi) - lo);
}

void oExtent(GE* ge, thing* t, int32_t* r) {
  if ((t->kind == TEXTBOX || t->kind == STXTBOX) && t->npaths == 0)
    tGetTextRect(ge, t, r);
  else
    get_sticky_mouse_boundary(ge, t, r);
  // The corners are ordered before the conversion, so callers can take r[2] - r[0] as a width
  // without looking at how the thing was drawn.
  if (r[2] < r[0]) std::swap(r[0], r[2]);
  if (r[3] < r[1]) std::swap(r[1], r[3]);
  vectToVp(ge, r);
}

thing** listMarked(GE* ge, int* count) {
  *count = 0;
  // An empty page or a failed allocation gives null with *count 0, so loops over the count don't
  // touch the list. The array has room for the whole page, as the number of matches isn't known
  // yet.
  GroupData* g = geMembers(ge->paintList);
  if (!g || g->count < 1) return nullptr;
  auto** list = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(g->count)));
  if (!list) return nullptr;
  for (int i = 0; i < g->count; i++)
    if (movableMark(ge, g->members[i])) list[(*count)++] = content(g->members[i]);
  return list;
}

thing** sortedList(GE* ge, int horizontal, int* count) {
  thing** list = listMarked(ge, count);
  // Each last unsorted slot takes the first greater centre before it until none is.
  for (int last = *count - 1; last > 0; last--)
    for (bool swapped = true; swapped;) {
      // A swap needs a strictly greater centre, and each one raises the centre in the last slot.
      // Equal centres therefore can't swap back and forth, and the loop ends.
      swapped = false;
      for (int j = 0; j < last; j++)
        if (oCenter(ge, horizontal, list[j]) > oCenter(ge, horizontal, list[last])) {
          std::swap(list[j], list[last]);
          swapped = true;
          break;
        }
    }
  return list;
}

int needs_scale_check(GE*, int code) { return code == kShrink || code == kGrow || code == kMoveBy || code == kScaleBy; }

int scaleCheck(GE* ge, const int32_t* r) {
  GeTransform& x = xf(ge);
  // The fraction is taken by reference, so a refused scale is replaced in the drag transform
  // itself. A size of 1000000000 at 3/1 would give 3000000000, above the 32-bit limit, and the
  // axis falls back to 1/1. A zero denominator is left as it is, which also avoids dividing by it.
  auto check = [](int64_t size, int32_t& num, int32_t& den) {
    if (den == 0) return;
    const long double scaled = (long double)std::llabs(size) * num / den;
    if (scaled > 2147483647.0L && num != den) num = den = 1;
  };
  check(width(r), x.scaleNumX, x.scaleDenX);
  check(height(r), x.scaleNumY, x.scaleDenY);
  return 1;
}

void alignPart(GE* ge, thing* t, int setFlags) {
  if (t->chartRef == 0) {
    // The thing is hidden where it stands, changed by updatePart and hidden again where it ends
    // up. F2_ERASED is cleared after each hidePart, so the bit from one step isn't still set in
    // the next.
    hidePart(ge, t);
    t->flags[2] &= uint8_t(~F2_ERASED);
    updatePart(ge, t, setFlags);
    hidePart(ge, t);
    t->flags[2] &= uint8_t(~F2_ERASED);
    return;
  }
  // For a part of a chart the whole chart object is hidden instead. The erase area from before the
  // update is kept aside, then joined to the new one, or put back alone when no chart is found.
  // chartRef counts from 1, with 0 for no chart, hence the - 1 in the lookup.
  const Extent saved = ge->eraseArea;
  updatePart(ge, t, setFlags);
  int page = 0;
  if (thing* chart = findChartObject(ge, t->chartRef - 1, &page)) {
    hidePart(ge, content(chart));
    unionVector(ge, &ge->eraseArea, &saved, &ge->eraseArea);
  } else {
    ge->eraseArea = saved;
  }
}

void true_align(GE* ge, int code) {
  if (code <= kSameHeight && ge->markCount == 1) {
    statMsg(ge, kMsgOneMarked, 1);
    return;
  }
  GeTransform& x = xf(ge);
  // The caller's values stay where the operation needs them: a move for kMoveBy, a scale for
  // kScaleBy, and the whole transform for kRotateBy. Whatever else an earlier drag left there is
  // reset.
  if (code != kRotateBy) {
    if (code != kMoveBy) resetMove(ge);
    if (code != kScaleBy) resetScale(ge);
  }
  int count = 0;
  thing** list = listMarked(ge, &count);
  int32_t ref[4] = {0, 0, 0, 0};
  bool haveRef = false;
  // For edges and middles the reference is the union of the boxes. It is complete before the first
  // thing moves, so moving one thing doesn't shift the target of the next.
  if (code <= kAlignBottom) {
    for (int i = 0; i < count; i++) {
      int32_t e[4];
      oExtent(ge, list[i], e);
      if (!haveRef) {
        for (int k = 0; k < 4; k++) ref[k] = e[k];
      } else {
        ref[0] = std::min(ref[0], e[0]), ref[1] = std::min(ref[1], e[1]);
        ref[2] = std::max(ref[2], e[2]), ref[3] = std::max(ref[3], e[3]);
      }
      haveRef = true;
    }
  } else if (code <= kSameHeight && ge->primaryThing) {
    // The primary thing is compared by its content, because the list holds a placeholder's part.
    // If it isn't among the marked movable things, haveRef stays false and the loop below passes
    // over same width and same height.
    thing* primary = content(ge->primaryThing);
    for (int i = 0; i < count; i++)
      if (list[i] == primary) oExtent(ge, primary, ref), haveRef = true;
  }
  const int32_t refX = mid(ref[0], ref[2]), refY = mid(ref[1], ref[3]);
  int skipped = 0, notScaled = 0;
  for (int i = 0; i < count; i++) {
    thing* t = list[i];
    int32_t e[4];
    oExtent(ge, t, e);
    const int32_t cx = mid(e[0], e[2]), cy = mid(e[1], e[3]);
    const int32_t w = clamp32(width(e)), h = clamp32(height(e));
    // From and to are the same point, so a scale works about the centre of the thing without
    // moving it.
    auto centre = [&] { x.fromX = x.toX = cx, x.fromY = x.toY = cy; };
    // A text also takes the justification of the edge it is aligned to: 0 left, 1 centre, 2 right.
    auto justify = [&](int j) {
      if (t->kind == TEXT) taSet(t->attr, TA_HOR_JUST, j);
    };
    if ((code == kSameWidth || code == kSameHeight) && !haveRef) continue;
    switch (code) {
      case kAlignLeft: justify(0), x.fromX = e[0], x.toX = ref[0]; break;
      case kAlignCentre: justify(1), x.fromX = cx, x.toX = refX; break;
      case kAlignRight: justify(2), x.fromX = e[2], x.toX = ref[2]; break;
      case kAlignTop: x.fromY = e[1], x.toY = ref[1]; break;
      case kAlignMiddle: x.fromY = cy, x.toY = refY; break;
      case kAlignBottom: x.fromY = e[3], x.toY = ref[3]; break;
      case kSameWidth:
        x.scaleNumX = clamp32(width(ref)), x.scaleDenX = w, x.fromX = e[0];
        // The new left edge keeps the centre in place. A box from 100 to 200 with a reference 60
        // wide gets 100 + (100 - 60) / 2 = 120, so it spans 120 to 180 and its centre stays at
        // 150.
        x.toX = clamp32(e[0] + (int64_t(e[2]) + ref[0] - e[0] - ref[2]) / 2);
        break;
      case kSameHeight:
        x.scaleNumY = clamp32(height(ref)), x.scaleDenY = h, x.fromY = e[1];
        x.toY = clamp32(e[1] + (int64_t(e[3]) + ref[1] - e[1] - ref[3]) / 2);
        break;
      case kWidthToHeight: centre(), x.scaleNumX = h, x.scaleDenX = w; break;
      case kHeightToWidth: centre(), x.scaleNumY = w, x.scaleDenY = h; break;
      case kFlipX: x.fromX = x.toX = cx, x.scaleNumX = -1; break;
      case kFlipY: x.fromY = x.toY = cy, x.scaleNumY = -1; break;
      case kShrink:
        centre(), x.scaleDenX = w, x.scaleDenY = h;
        // If either side is under 10 units, both axes keep their size. Otherwise a side of 90 gets
        // 81/90.
        if (w < 10 || h < 10)
          x.scaleNumX = w, x.scaleNumY = h;
        else
          x.scaleNumX = clamp32(9 * int64_t(w) / 10), x.scaleNumY = clamp32(9 * int64_t(h) / 10);
        break;
      case kGrow:
        centre(), x.scaleDenX = w, x.scaleDenY = h;
        // The integer division leaves small sides alone: 8 gives 80 / 9 = 8, while 9 gives 10 and
        // 90 gives 100.
        x.scaleNumX = clamp32(10 * int64_t(w) / 9), x.scaleNumY = clamp32(10 * int64_t(h) / 9);
        break;
      case kMoveBy: break;
      case kScaleBy: centre(); break;
      case kRotateBy:
        if (t->flags[0] & kUserObject)
          skipped++;
        else
          centre();
        break;
      default: break;
    }
    if (skipped) continue;
    if (needs_scale_check(ge, code)) scaleCheck(ge, e);
    // A zero numerator would flatten a side that has a size, for instance when kWidthToHeight
    // meets a thing of height 0. Such a thing is counted for the message and not changed.
    if (code != kRotateBy && ((w != 0 && x.scaleNumX == 0) || (h != 0 && x.scaleNumY == 0))) {
      notScaled++;
      continue;
    }
    alignPart(ge, t, code != kRotateBy);
  }
  gfree(ge, list);
  if (notScaled) statMsg(ge, kMsgNotScaled, 0);
  if (code == kRotateBy && skipped) textMsg(ge, XLT("!Can't rotate chart objects."));
}

void spread(GE* ge, int code) {
  if (tooFew(ge, 3)) return;
  const bool horizontal = code == kSpreadX || code == kGapsX;
  const bool gaps = code == kGapsX || code == kGapsY;
  int n = 0;
  thing** list = sortedList(ge, horizontal, &n);
  if (n < 1) {
    gfree(ge, list);
    return;
  }
  int64_t first = oCenter(ge, horizontal, list[0]);
  int64_t span = oCenter(ge, horizontal, list[n - 1]) - first;
  // For equal gaps, first becomes the leading edge of the first thing and span the free room
  // between things. Boxes at 0-10, 20-40 and 90-100 have centres 5, 30 and 95: span is 90 - (5 + 5
  // + 20) = 60, so each gap is 30.
  if (gaps) {
    first -= oSize(ge, horizontal, list[0]) / 2;
    int64_t taken = oSize(ge, horizontal, list[0]) / 2 + (n > 1 ? oSize(ge, horizontal, list[n - 1]) / 2 : 0);
    for (int k = 1; k < n - 1; k++) taken += oSize(ge, horizontal, list[k]);
    span -= taken;
  }
  resetScale(ge);
  resetMove(ge);
  GeTransform& x = xf(ge);
  const int64_t parts = ge->markCount - 1;
  for (int k = 0; k < n; k++) {
    thing* t = list[k];
    int64_t target = (k * span) / (parts ? parts : 1) + first;
    // The target is a centre, so half the thing's own size is added, and first then grows by its
    // full size for the things after it. In the example above the middle thing gets 30 + 10 + 10 =
    // 50 and spans 40 to 60.
    if (gaps) {
      target += oSize(ge, horizontal, t) / 2;
      first += oSize(ge, horizontal, t);
    }
    const int32_t c = oCenter(ge, horizontal, t);
    // Centres and targets are still in extent units here; both go through the same conversion, so
    // the transform gets a move in device units.
    if (horizontal)
      x.fromX = devX(ge, c), x.toX = devX(ge, clamp32(target));
    else
      x.fromY = devY(ge, c), x.toY = devY(ge, clamp32(target));
    alignPart(ge, t, 1);
  }
  gfree(ge, list);
}

void adjacent(GE* ge, int code) {
  if (tooFew(ge, 2)) return;
  const bool horizontal = code == kSideBySide;
  resetScale(ge);
  resetMove(ge);
  int n = 0;
  thing** list = sortedList(ge, horizontal, &n);
  GeTransform& x = xf(ge);
  int32_t e[4];
  if (n > 0) oExtent(ge, list[0], e);
  int32_t dest = horizontal ? e[2] : e[3];
  for (int k = 1; k < n; k++) {
    oExtent(ge, list[k], e);
    if (horizontal)
      x.fromX = e[0], x.toX = dest;
    else
      x.fromY = e[1], x.toY = dest;
    alignPart(ge, list[k], 1);
    // The box is measured again after the move, so the next thing is put against the edge this one
    // really has. The first thing in the list stays where it is.
    oExtent(ge, list[k], e);
    dest = horizontal ? e[2] : e[3];
  }
  gfree(ge, list);
}

void new_align(GE* ge, int code, int withUndo, int redraw) {
  // The edited box is noted before terminateTextEdit, because it has to be marked once the editing
  // has ended.
  thing* edited = ge->activeText;
  terminateTextEdit(ge);
  if (edited) {
    markPrim(ge, 0, 15);
    markPart(ge, edited, 1, 1);
  }
  if (withUndo) {
    ge->stateFlags |= kStateDeferred;
    setUndo(ge, 4, 1);
    // The copies are made before the first transform, so that the undo list holds the old state.
    // The list member is copied with its index in the paint list, so a placeholder goes in whole
    // and not by its content.
    GroupData* g = geMembers(ge->paintList);
    for (int i = 0; g && i < g->count; i++)
      if (movableMark(ge, g->members[i])) copyThingToUndoList(ge, i, g->members[i]);
  }
  if (code >= kSpreadX && code <= kGapsY) {
    // With too few marked things nothing moves and no message appears; the message of tooFew is
    // for callers that use spread or adjacent directly.
    if (ge->markCount > 2) spread(ge, code);
  } else if (code == kSideBySide || code == kStacked) {
    if (ge->markCount > 1) adjacent(ge, code);
  } else {
    true_align(ge, code);
  }
  if (redraw) doPicture(ge, 0);
}
