// Office-drawing conversion state and geometry: master units, anchors and group
// spaces, the free-form path of the next shape, and turning, mirroring, rescaling
// and re-attributing converted things.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cvtxform.h"
#include "escher.h"
#include "gedoc.h"

namespace {

// Keeps the state of an Office drawing while it is converted and changes the geometry of things
// already made. Anchors are clamped and stored; the first one after a group's child space is set
// also becomes that group's own anchor. Free-form points are moved to the page origin and held as
// one pending path, which the state owns until it is replaced or cleared. The turning, flipping,
// scaling and attribute functions work in place on a finished thing.
constexpr uint32_t kScaleX = 0x08, kScaleY = 0x10;

// The last counted entry of es->groups is the innermost group; callers must expect null when there
// is none.
EscherGroupRecord* innermostGroup(CvtState* st) {
  EscherState* es = st->escher.state;
  if (!es || es->groupCount <= 0 || !es->groups) return nullptr;
  return &es->groups[es->groupCount - 1];
}

int32_t trunc32(double v) { return toCoord(v); }

}  // namespace

int ppt_convert_coord(GE*, CvtState*, int32_t value) { return toCoord((long double)value / 576.0L * 1000.0L); }

// Takes 64 bits so that a caller can add two 32-bit coordinates first and have the true sum
// clamped.
int32_t escher_clamp_coord(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kEscherMaxCoord, kEscherMaxCoord)); }

void escher_add_origin(GE* ge, Extent* a) {
  const int64_t ox = ge->pageOriginX, oy = ge->pageOriginY;
  a->left = escher_clamp_coord(a->left + ox);
  a->right = escher_clamp_coord(a->right + ox);
  a->top = escher_clamp_coord(a->top + oy);
  a->bottom = escher_clamp_coord(a->bottom + oy);
}

void escher_set_anchor(GE*, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t flag) {
  CvtEscherFields& e = st->escher;
  e.anchor = {escher_clamp_coord(left), escher_clamp_coord(top), escher_clamp_coord(right), escher_clamp_coord(bottom)};
  e.flags |= kEscAnchorSet;
  e.flags = uint8_t((flag & 1) ? e.flags | kEscAnchorFlag : e.flags & ~kEscAnchorFlag);
  // The first anchor after escher_set_spgr_anchor is the group's own and goes into its record. The
  // pending bit stays on, so it is the recorded bit that keeps later anchors from overwriting it.
  if ((e.flags & kEscGroupAnchorPending) && !(e.flags & kEscGroupAnchorRecorded)) {
    e.flags |= kEscGroupAnchorRecorded;
    if (EscherGroupRecord* g = innermostGroup(st)) g->anchor = e.anchor;
  }
}

void escher_set_spgr_anchor(GE*, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (EscherGroupRecord* g = innermostGroup(st)) g->child = {left, top, right, bottom};
  // Arms the next escher_set_anchor to store its rectangle in the innermost group, so this call
  // must come first.
  st->escher.flags = uint8_t((st->escher.flags & ~kEscGroupAnchorRecorded) | kEscGroupAnchorPending);
}

namespace {

// The points at the document's origin, in a new array; null when there is no room.
Point* placed(GE* ge, const Point* points, int32_t count) {
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(count)));
  for (int32_t i = 0; pts && i < count; i++)
    pts[i] = {escher_clamp_coord(int64_t(points[i].x) + ge->pageOriginX),
              escher_clamp_coord(int64_t(points[i].y) + ge->pageOriginY)};
  return pts;
}

void pendPath(GE* ge, CvtState* st, const Point* points, int32_t count, const Point* controls, int32_t controlCount) {
  if (count <= 0 || !points) return;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  if (!p) return;
  // Both arrays are complete before the state is touched, so a failed allocation leaves the
  // earlier pending path as it was.
  Point* pts = placed(ge, points, count);
  Point* ctl = controlCount > 0 ? placed(ge, controls, controlCount) : nullptr;
  if (!pts || (controlCount > 0 && !ctl)) {
    gfree(ge, pts);
    gfree(ge, ctl);
    gfree(ge, p);
    return;
  }
  *p = path{count, controlCount > 0 ? controlCount : 0, pts, ctl};
  if (st->escher.pendingPath) disposePaths(ge, 1, st->escher.pendingPath);
  st->escher.pendingPath = p;
}

}  // namespace

void EscherAddShapePath(GE* ge, CvtState* st, const Point* points, int32_t count) {
  pendPath(ge, st, points, count, nullptr, 0);
}

// Each stretch between neighbouring nodes has two controls, so 4 nodes need 6 controls. With fewer
// than two nodes, or no controls, the nodes become a plain path.
void EscherAddShapeCurve(GE* ge, CvtState* st, const Point* nodes, int32_t count, const Point* controls) {
  if (count < 2 || !controls) return pendPath(ge, st, nodes, count, nullptr, 0);
  pendPath(ge, st, nodes, count, controls, 2 * (count - 1));
}

// Nulling the pointers makes a second call harmless. Code that takes over a pending thing has to
// null its field, or the thing is disposed of here.
void escher_clear_pending(GE* ge, CvtState* st) {
  if (st->escher.pendingPath) disposePaths(ge, 1, st->escher.pendingPath);
  st->escher.pendingPath = nullptr;
  if (st->escher.pendingTextBox) disposeThing(ge, st->escher.pendingTextBox, 1);
  st->escher.pendingTextBox = nullptr;
  st->escher.flags &= uint8_t(~kEscTextBoxPending);
}

// c and s are the cosine and sine of the angle. At 90 degrees about (100, 100), the point (110,
// 100) has offset (10, 0), which becomes (0, 10), so the result is (100, 110).
Point escher_turn_point(const Point& p, int64_t cx, int64_t cy, double c, double s) {
  const double dx = double(p.x - cx), dy = double(p.y - cy);
  return {trunc32(double(cx) + double(trunc32(dx * c - dy * s))), trunc32(double(cy) + double(trunc32(dy * c + dx * s)))};
}

void pptRotateObject(GE* ge, CvtState*, thing* t, double degrees) {
  const double a = degrees * 0.017453292519943295;
  if (a == 0 || !t || t->npaths < 1 || !t->paths) return;
  // The turn is about the middle of the extent, so the extent must be up to date on entry.
  const int64_t cx = (int64_t(t->extent.left) + t->extent.right) / 2;
  const int64_t cy = (int64_t(t->extent.top) + t->extent.bottom) / 2;
  const double c = std::cos(a), s = std::sin(a);
  auto turn = [&](Point* pts, int n) {
    for (int i = 0; pts && i < n; i++) pts[i] = escher_turn_point(pts[i], cx, cy, c, s);
  };
  path& p = t->paths[0];
  turn(p.pts, p.npts);
  turn(p.ctl, p.nctl);
  calcExtents(ge, t);
}

// Turns the opposite way to escher_turn_point: at 90 degrees an offset of (10, 0) becomes (0,
// -10). The centre comes without the page origin, so that is added here.
void pptRotateEllipse(GE* ge, CvtState*, thing* t, const Point* centre, double radians) {
  if (radians == 0 || !t || t->npaths < 1 || !t->paths || !centre) return;
  const double cx = double(centre->x) + ge->pageOriginX, cy = double(centre->y) + ge->pageOriginY;
  const double c = std::cos(radians), s = std::sin(radians);
  path& p = t->paths[0];
  for (int i = 0; p.pts && i < p.npts; i++) {
    const double dx = p.pts[i].x - cx, dy = p.pts[i].y - cy;
    p.pts[i].x = trunc32(cx + trunc32(dx * c + dy * s));
    p.pts[i].y = trunc32(cy + trunc32(dy * c - dx * s));
  }
  if (p.pts && p.npts >= 3) t->extent = {p.pts[0].x, p.pts[0].y, p.pts[2].x, p.pts[2].y};
}

void escher_do_flip(GE* ge, CvtState* st, thing* t, const Point* centre) {
  EscherState* es = st->escher.state;
  if (!t || !centre || !es || !es->opt) return;
  const uint32_t flips = es->opt->flipBits;
  GeTransform& x = ge->cvt.xform;
  // The scale bits are on only while cvtUpdatePart carries this one thing through the transform.
  x.flags |= kScaleX | kScaleY;
  const int cx = cvtDevX(ge, escher_clamp_coord(int64_t(centre->x) + ge->pageOriginX));
  const int cy = cvtDevY(ge, escher_clamp_coord(int64_t(centre->y) + ge->pageOriginY));
  // A factor of -1 about a fixed point mirrors; with a factor of 1 the fixed point makes no
  // difference, so 0 will do.
  if (flips & kFlipH) {
    x.fromX = x.toX = cx;
    x.scaleNumX = -1;
  } else {
    x.fromX = x.toX = 0;
    x.scaleNumX = 1;
  }
  x.fromY = x.toY = cy;
  x.scaleNumY = (flips & kFlipV) ? -1 : 1;
  x.scaleDenX = x.scaleDenY = 1;
  cvtUpdatePart(ge, st, t, 0);
  x.flags &= ~(kScaleX | kScaleY);
}

void ppt_apply_angle_to_text(GE* ge, CvtState* st, thing* t, int32_t degrees) {
  if (!t) return;
  // The angle runs the other way round, in ten-thousandths: 90 gives 270 * 10000 = 2700000, and 0
  // gives 3600000, not 0. Unsigned arithmetic lets an extreme angle wrap without signed overflow.
  const int32_t angle = int32_t(uint32_t(int64_t(360) - degrees) * 10000u);
  switch (t->kind) {
    case TEXTBOX: taSet(t->attr, TA_ANGLE, angle); break;
    case RECTANGLE:
      if (auto* d = static_cast<RectData*>(t->data); d && d->textBox) taSet(d->textBox->attr, TA_ANGLE, angle);
      break;
    case GROUP:
      if (auto* g = static_cast<GroupData*>(t->data))
        for (int i = 0; i < g->count; i++) ppt_apply_angle_to_text(ge, st, g->members[i], degrees);
      break;
    default: break;
  }
}

void oleScaleObject(GE* ge, CvtState* st, thing* t, const Extent* rect, int flag) {
  cvtScaleObject(ge, st, t, rect, flag);
}

void escher_place_into(GE* ge, CvtState* st, thing* t, const Extent& target, int flag) {
  if (!t || target.right <= target.left || target.bottom <= target.top) return;
  oleScaleObject(ge, st, t, &target, flag);
  // The shift is measured from the extent that scaling leaves, so it has to come second.
  shiftThing(ge, t, int32_t(int64_t(target.left) - t->extent.left), int32_t(int64_t(target.top) - t->extent.top));
  calcExtents(ge, t);
}

// Replaces the whole record, not single attributes, and gives a text box's direct children the
// same one. Group members are not visited.
void pptUpdateAttrs(GE*, CvtState*, thing* t, const ThingAttr* attr) {
  if (!t || !attr) return;
  const ThingAttr a = *attr;  // the source may be the thing's own record
  t->attr = a;
  if (t->kind == TEXTBOX)
    if (auto* d = static_cast<TextboxData*>(t->data))
      for (int i = 0; d->children && i < d->childCount; i++)
        if (d->children[i]) d->children[i]->attr = a;
}

// The box is four corners as x, y pairs. Each quadrant of the angle measures from its own corner,
// 3, 0, 1 and 2 in turn, and the result is the distance from that corner to the point.
int getArcPoint(GE*, const int32_t box[8], double a, Point* point) {
  const int64_t x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3], x2 = box[4], y2 = box[5], x3 = box[6],
                y3 = box[7];
  const double w = double(llabs(x0 - x1)), h = double(llabs(y1 - y2));
  auto t = [](double degrees) { return std::tan(degrees * M_PI / 180); };
  int64_t px, py, cx, cy;
  if (a >= 0 && a < 90) {
    if (a <= 45) px = x0 + trunc32(t(a) * h), py = y0;
    else px = x1, py = y1 + trunc32(t(90 - a) * w);
    cx = x3, cy = y3;
  } else if (a >= 90 && a < 180) {
    // With corners (0, 0), (100, 0), (100, 100) and (0, 100), an angle of 120 goes tan(30) * 100,
    // about 57, down from corner 1: a point near (100, 57), about 115 from corner 0.
    if (a <= 135) px = x1, py = y1 + trunc32(t(a - 90) * w);
    else px = x3 + trunc32(t(180 - a) * h), py = y3;
    cx = x0, cy = y0;
  } else if (a >= 180 && a < 270) {
    if (a <= 225) px = x2 - trunc32(t(a - 180) * h), py = y2;
    else px = x0, py = y0 + trunc32(t(270 - a) * w);
    cx = x1, cy = y1;
  } else if (a >= 270 && a < 360) {
    if (a <= 315) px = x3, py = y3 - trunc32(t(a - 270) * w);
    else px = x1 - trunc32(t(360 - a) * h), py = y1;
    cx = x2, cy = y2;
  } else {
    // Angles below 0 or from 360 up are not wrapped, and the point is left unwritten.
    return 0;
  }
  point->x = int32_t(px);
  point->y = int32_t(py);
  const double dx = double(px - cx), dy = double(py - cy);
  return trunc32(std::sqrt(dx * dx + dy * dy));
}
