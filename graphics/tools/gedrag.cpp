// The drag transform and the boxes of a drag. Motions are device units: a box of W
// device units dragged m further on its larger edge scales by (W + m) / W about its
// smaller edge; a move shifts by m. Sizes and products are worked out in 64 bits.
#include "gedrag.h"

#include <climits>
#include <cstdlib>

#include "gedevice.h"
#include "gedoc.h"
#include "gelayers.h"
#include "geclicks.h"
#include "getools.h"
#include "gemarks.h"
#include "gehit.h"
#include "xlt.h"

namespace {

constexpr uint8_t kSlowDrag = 0x20, kConstrain = 0x10;  // aidFlags
constexpr uint8_t kDragSetMoves = 0x08;                 // downFlags
constexpr uint8_t kChartThing = 0x01;                   // flags[0]

// Saturates rather than wraps, so a huge motion or size ends at the 32-bit limit with its sign
// intact.
int32_t clamp32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// One axis of calcScale; the numerator the constrain step takes (0 for a move or no
// scaling on the axis).
int64_t scaleAxis(GE* ge, int32_t zoom, int32_t motion, int h, int lowBit, int highBit, uint32_t flag,
                  int32_t devLow, int32_t devHigh, int32_t size, int32_t& from, int32_t& to, int32_t& num,
                  int32_t& den) {
  GeTransform& x = ge->cvt.xform;
  x.flags |= flag;
  // The pointer's motion is in document units and zoom is in thousandths: at zoom 2000 a motion of
  // 30 gives m = 60 device units. A slow drag then divides that by 6, leaving 10.
  int64_t m = int64_t(double(zoom) / 1000 * motion);
  if (ge->aidFlags & kSlowDrag) m /= 6;
  const bool low = h & lowBit, high = h & highBit;
  // Both edge bits on one axis mean a move: the scale stays 1/1 and from 0 to m carries the shift.
  // The 0 returned keeps the constrain step away from it.
  if (low && high) {
    to = clamp32(m), from = 0, num = den = 1;
    return 0;
  }
  // Dragging the low edge fixes the high one, so from and to are both devHigh. Moving right
  // shrinks the box: size 100 with m = 20 gives 80/100, and m = 120 gives -20/100, a mirrored box.
  if (low) {
    from = to = devHigh, den = size, num = clamp32(int64_t(size) - m);
    return num;
  }
  if (high) {
    from = to = devLow, den = size, num = clamp32(int64_t(size) + m);
    return num;
  }
  // The handle has no bit on this axis, so the flag set at the top is taken back and the transform
  // leaves the axis alone.
  x.flags &= ~flag;
  from = to = 0;
  return 0;
}

// The position is what the undo list is given along with the thing; -1 means the thing is not on
// the page's list.
int paintIndex(GE* ge, const thing* t) {
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] == t) return i;
  return -1;
}

bool rotating(const GE* ge) { return ge->cvt.xform.flags & kXformRotate; }

}  // namespace

void calcScale(GE* ge, const int32_t* box) {
  GeTransform& x = ge->cvt.xform;
  int32_t dev[4] = {box[0], box[1], box[2], box[3]};
  vectToVp(ge, dev);
  const int h = ge->downHandle;
  // The denominators are the box sizes held since the press, not sizes measured from box, which
  // supplies the fixed edges only.
  const int32_t w = ge->downBoxSize[0], hh = ge->downBoxSize[1];
  const int64_t nx = scaleAxis(ge, ge->zoomX, ge->dragPoint.x - ge->dragStart.x, h, kHandleLeft, kHandleRight, kXformX,
                               dev[0], dev[2], w, x.fromX, x.toX, x.scaleNumX, x.scaleDenX);
  const int64_t ny = scaleAxis(ge, ge->zoomY, ge->dragPoint.y - ge->dragStart.y, h, kHandleTop, kHandleBottom,
                               kXformY, dev[1], dev[3], hh, x.fromY, x.toY, x.scaleNumY, x.scaleDenY);
  // Proportions matter only when both axes scale; the zero tests on the sizes also guard the
  // divisions below.
  if (!(ge->aidFlags & kConstrain) || nx == 0 || ny == 0 || w == 0 || hh == 0) return;
  // The box keeps its proportions; the axis with the larger new size leads.
  if (std::llabs(nx) < std::llabs(ny)) {
    const int64_t v = std::llabs(ny) * w / hh;
    x.scaleNumX = clamp32(nx < 0 ? -v : v);
  } else {
    // With a box of 200 by 100 and new sizes 220 and 105, v = 220 * 100 / 200 = 110, so both axes
    // scale by 1.1. The sign of the replaced numerator is kept, so a mirrored axis stays mirrored.
    const int64_t v = std::llabs(nx) * hh / w;
    x.scaleNumY = clamp32(ny < 0 ? -v : v);
  }
}

void scaleObject(GE* ge, thing* t) { geScaleKind(ge, t, 0, 1); }

// Applies the transform already in cvt.xform, so calcScale or another setter must run first. With
// all zero only t is changed; otherwise t is ignored and the things carrying F0_SAVED_MARK are.
void updateAll(GE* ge, thing* t, int all) {
  if (!all) {
    if (t && rotating(ge) && (t->flags[0] & kChartThing)) {
      textMsg(ge, XLT2("BG = Charts", "!Can't rotate chart objects"));
    } else if (t && !tNotMovable(ge, t)) {
      // The undo copy has to come before updatePart, which changes the thing itself.
      copyThingToUndoList(ge, paintIndex(ge, t), t);
      updatePart(ge, t, 0);
    }
    return;
  }
  if (!(ge->downFlags & kDragSetMoves)) {
    textMsg(ge, XLT2("Scaling graphic objects", "!No objects to translate"));
    return;
  }
  GroupData* g = geMembers(ge->paintList);
  bool skipped = false;
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    if (!m || !(m->flags[0] & F0_SAVED_MARK) || tNotMovable(ge, m)) continue;
    if (rotating(ge) && (m->flags[0] & kChartThing)) {
      skipped = true;
      continue;
    }
    copyThingToUndoList(ge, i, m);
    updatePart(ge, m, 0);
  }
  // Reported once after the loop, however many chart things were passed over; the others have been
  // rotated by then.
  if (skipped) textMsg(ge, XLT2("BG = Charts", "!Can't rotate BG objects"));
}

thing* getOutlineBox(GE* ge, thing* group, int markedOnly) {
  thing* r = makeThing(ge, RECTANGLE, &ge->sysAttr);
  if (!r) return nullptr;
  GroupData* g = geMembers(group);
  bool first = true;
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    if (!m || (markedOnly && !(m->flags[0] & F0_SELECTED))) continue;
    unionExtents(ge, m, &r->extent, &r->bounds, first);
    first = false;
  }
  // No member counted: the box collapses to a point at the page origin instead of keeping whatever
  // makeThing left there.
  if (first) r->extent = r->bounds = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX, ge->pageOriginY};
  if (auto* d = static_cast<RectData*>(r->data)) d->radiusX = d->radiusY = 0;
  const Extent& e = r->extent;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
  if (p && pts) {
    const Point c[5] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}, {e.left, e.top}};
    for (int k = 0; k < 5; k++) pts[k] = c[k];
    *p = {5, 0, pts, nullptr};
    r->paths = p;
    r->npaths = 1;
  } else {
    // Without memory for both blocks the rectangle is still returned, with its extent set but no
    // path, so callers must not count on paths.
    gfree(ge, p);
    gfree(ge, pts);
  }
  r->flags[0] |= F0_OUTLINE;
  return r;
}

void tGetScaleExtent(GE*, thing* t, Extent* out) {
  // A filled placeholder is measured by its content, and a text box without a frame path by its
  // bounds.
  if (t->kind == TEMPLATE)
    if (TemplateData* td = gePlaceholder(t); td && td->part) t = td->part;
  *out = (t->kind == TEXTBOX && t->npaths == 0) ? t->bounds : t->extent;
}

int setBbox(GE* ge) {
  int32_t saved[4];
  // workRect is put back after the loop, so the measuring leaves it as it was at entry.
  for (int i = 0; i < 4; i++) saved[i] = ge->workRect[i];
  const int32_t all[4] = {0, 0, INT32_MAX, INT32_MAX};
  GroupData* g = geMembers(ge->paintList);
  Extent box{0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}, unused{};
  bool first = true;
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    // Tested against the quadrant from 0 up, so a thing lying wholly at negative coordinates does
    // not stretch the box.
    if (!m || tHidden(ge, m) || tClipped(ge, all, m, 0)) continue;
    thing* counted = m;
    if (TemplateData* td = gePlaceholder(m); td && td->part) counted = td->part;
    unionExtents(ge, counted, &box, &unused, first);
    first = false;
  }
  for (int i = 0; i < 4; i++) ge->workRect[i] = saved[i];
  // Widened by a pixel on each side, in document units.
  const int32_t px = int32_t(1000.0 / (ge->zoomX ? ge->zoomX : 1000) * ge->pixelSizeX);
  const int32_t py = int32_t(1000.0 / (ge->zoomY ? ge->zoomY : 1000) * ge->pixelSizeY);
  int32_t c[4] = {box.left, box.top, box.right, box.bottom};
  // An edge at exactly 0 is not widened, nor is a far edge at exactly 0xFFFF. The rest move by the
  // pixel: at zoom 500 and a pixel size of 3, px is 6.
  if (c[0] != 0) c[0] = clamp32(int64_t(c[0]) - px);
  if (c[1] != 0) c[1] = clamp32(int64_t(c[1]) - py);
  if (c[2] != 0xFFFF) c[2] = clamp32(int64_t(c[2]) + px);
  if (c[3] != 0xFFFF) c[3] = clamp32(int64_t(c[3]) + py);
  bool changed = false;
  for (int i = 0; i < 4; i++) {
    // The last boxes are only read here. A difference is therefore reported on each call until
    // lastContentBox is brought up to date elsewhere.
    changed |= c[i] != ge->lastContentBox[i];
    ge->contentBox[i] = c[i];
  }
  if (ge->shell && (ge->taskFlags & kGeMainGraphic)) {
    int32_t w = 0, h = 0;
    grInqWindowSize(ge, &w, &h);
    const int32_t win[4] = {0, 0, w, h};
    for (int i = 0; i < 4; i++) {
      changed |= win[i] != ge->lastWindowBox[i];
      ge->windowBox[i] = win[i];
    }
  } else if (ge->viewRectGiven) {
    // A given view rectangle is taken over without being compared, so it does not by itself report
    // a change.
    for (int i = 0; i < 4; i++) ge->windowBox[i] = ge->viewRect[i];
  }
  return changed || ge->libCount > 0;
}
