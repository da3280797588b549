// Scaling and rotating converted objects through the document's transform record.
// Scaling and rotation switch their part of the record on, use it and switch it off
// again; origins, ratios and matrix entries stay behind with their last values.
#include "cvtxform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cvt_text.h"
#include "cvtedit.h"
#include "gedoc.h"
#include "kvtext.h"

namespace {

// Moves the points of things by taking them from document to device coordinates, applying the
// transform record there and taking them back. The entry functions fill in the record (a fixed
// point, then ratios or a cosine and sine), set the flag bits and walk the thing, going down into
// groups and templates. The point functions read nothing but that shared record, so it must be
// complete before a walk starts, and two transforms cannot overlap. Scaling ends by having each
// thing's extent calculated again.
constexpr uint32_t kRotate = 0x02, kScaleX = 0x08, kScaleY = 0x10;

// Toward zero, held to the 32-bit range (and 0 for no number).
int32_t trunc32(double v) {
  // Only a NaN differs from itself. Clamping would let it through, and converting it to an integer
  // is undefined.
  if (!(v == v)) return 0;
  return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// The trip through device units drops fractions even when no scaling is on: with rezX 100 and no
// offsets, 505 mils becomes 50 device units and comes back as 500.
void mapPoint(GE* ge, Point* p) {
  int x = cvtDevX(ge, p->x), y = cvtDevY(ge, p->y);
  cvtSkaleX(ge, nullptr, &x);
  cvtSkaleY(ge, nullptr, &y);
  p->x = cvtDocX(ge, x);
  p->y = cvtDocY(ge, y);
}

void rotatePoint(GE* ge, Point* p) {
  int x = cvtDevX(ge, p->x), y = cvtDevY(ge, p->y);
  cvt_shearer(ge, &x, &y);
  p->x = cvtDocX(ge, x);
  p->y = cvtDocY(ge, y);
}

// True when the pending angle is nearer to a quarter turn than to an upright position, so that
// width and height change places: 90 and 270 qualify, 30 and 180 do not. The angle is expected
// within 0 to 359; -90 would not match.
bool pendingTurn(const ShapeRotation* shape) {
  if (!shape || !(shape->flags & kRotationPending)) return false;
  const int a = shape->angle;
  return (a >= 45 && a <= 134) || (a >= 225 && a <= 314);
}

// The thing's outline at the head of its kind data, for text boxes and images.
path* headOutline(thing* t) {
  if (!t->data) return nullptr;
  if (t->kind == TEXTBOX || t->kind == STXTBOX) return &static_cast<TextboxData*>(t->data)->bounder;
  if (t->kind == IMAGE) return &static_cast<ImageData*>(t->data)->corners;
  return nullptr;
}

}  // namespace

int cvtDevX(GE* ge, int x) {
  const GeCodecFields& c = ge->cvt;
  return trunc32(c.rezX / 1000.0 * (double(x) - c.rezZeroX) + c.devOffX);
}
int cvtDevY(GE* ge, int y) {
  const GeCodecFields& c = ge->cvt;
  return trunc32(c.rezY / 1000.0 * (double(y) - c.rezZeroY) + c.devOffY);
}
int cvtDocX(GE* ge, int x) {
  const GeCodecFields& c = ge->cvt;
  // A resolution of zero has no inverse, so the coordinate passes through unchanged.
  return c.rezX ? trunc32(1000.0 / c.rezX * (double(x) - c.devOffX) + c.rezZeroX) : x;
}
int cvtDocY(GE* ge, int y) {
  const GeCodecFields& c = ge->cvt;
  return c.rezY ? trunc32(1000.0 / c.rezY * (double(y) - c.devOffY) + c.rezZeroY) : y;
}

// Turns about the from point and puts the result at the to point. With rotA 0, rotB 1, rotD 1 and
// both points at (100, 100), the point (110, 100) goes to (100, 90), which is anticlockwise
// because y grows downwards. rotD must not be zero. When shearMode is set there is no turn, and
// only one axis is sheared, x before y.
void cvt_shearer(GE* ge, int* x, int* y) {
  const GeTransform& t = ge->cvt.xform;
  if (!(t.flags & kRotate)) return;
  if (!ge->cvt.shearMode) {
    // Both distances are taken before either coordinate is written, since each result needs both.
    const double dx = double(*x) - t.fromX, dy = double(*y) - t.fromY;
    *x = trunc32((t.rotA * dx + t.rotB * dy) / t.rotD + 0.5 + t.toX);
    *y = trunc32((t.rotA * dy - t.rotB * dx) / t.rotD + 0.5 + t.toY);
  } else if (t.shearX != 0) {
    *x = trunc32(t.shearX * (double(*y) - t.shearRefY) + (double(t.toX) - t.fromX) + *x);
  } else if (t.shearY != 0) {
    *y = trunc32(t.shearY * (double(*x) - t.shearRefX) + (double(t.toY) - t.fromY) + *y);
  }
}

void ppt_shearer(GE* ge, int* x, int* y) { cvt_shearer(ge, x, y); }

namespace {

// One axis of the scaling; a zero denominator leaves the size as it is.
int skale(int v, int from, int to, int num, int den) {
  // Measured from the fixed point: 150 with from and to at 100 and a ratio of 200/100 gives 200.
  // The product is formed in doubles, so large sizes do not overflow.
  const double d = double(v) - from;
  if (num == den || d == 0 || den == 0) return trunc32(d + to);
  return trunc32(double(num) / double(den) * d + to);
}

}  // namespace

void cvtSkaleX(GE* ge, void*, int* x) {
  const GeTransform& t = ge->cvt.xform;
  if (t.flags & kScaleX) *x = skale(*x, t.fromX, t.toX, t.scaleNumX, t.scaleDenX);
}

void cvtSkaleY(GE* ge, void*, int* y) {
  const GeTransform& t = ge->cvt.xform;
  if (t.flags & kScaleY) *y = skale(*y, t.fromY, t.toY, t.scaleNumY, t.scaleDenY);
}

void cvtSubScalePoly(GE* ge, CvtState*, int count, path* paths) {
  for (int i = 0; paths && i < count; i++) {
    path& p = paths[i];
    if (p.npts < 1 || !p.pts) continue;
    for (int k = 0; k < p.npts; k++) mapPoint(ge, &p.pts[k]);
    // A path has two control points for each segment, so 5 points have at most 8; the smaller
    // count keeps the loop inside the array.
    const int controls = p.ctl ? std::min(p.nctl, 2 * (p.npts - 1)) : 0;
    for (int k = 0; k < controls; k++) mapPoint(ge, &p.ctl[k]);
  }
}

// With ownBox the ratio is taken against the path's own size, from point 0 to the opposite corner,
// point 2. The record's denominators are put back afterwards because the next member of a group is
// scaled with them.
void cvtScalePart(GE* ge, CvtState* st, path* paths, int count, int ownBox) {
  GeTransform& t = ge->cvt.xform;
  const int denX = t.scaleDenX, denY = t.scaleDenY;
  if (ownBox && paths && count > 0 && paths[0].npts >= 3) {
    t.scaleDenX = paths[0].pts[2].x - paths[0].pts[0].x;
    t.scaleDenY = paths[0].pts[2].y - paths[0].pts[0].y;
  }
  cvtSubScalePoly(ge, st, count, paths);
  t.scaleDenX = denX;
  t.scaleDenY = denY;
}

void cvtUpdatePart(GE* ge, CvtState* st, thing* t, int ownBox) {
  if (!t) return;
  // Sizes in 64 bits: a thing may span more than half the coordinate range.
  const int64_t oldW = int64_t(cvtDevX(ge, t->extent.right)) - cvtDevX(ge, t->extent.left);
  // The old size has to be measured before any point moves; the corner radii of a rectangle are
  // scaled by new over old, so 50 becomes 75 when the width goes from 200 to 300.
  const int64_t oldH = int64_t(cvtDevY(ge, t->extent.bottom)) - cvtDevY(ge, t->extent.top);
  auto pathsAndClip = [&] {
    cvtSubScalePoly(ge, st, t->npaths, t->paths);
    if (t->clip) cvtSubScalePoly(ge, st, t->clip->npaths, t->clip->paths);
  };
  switch (t->kind) {
    case POLYLINE:
    case STROKE:
    case LINE: pathsAndClip(); break;
    case RECTANGLE: {
      pathsAndClip();
      auto* d = static_cast<RectData*>(t->data);
      if (d && d->radiusX && d->radiusY) {
        // The extent still describes the old paths, so it is brought up to date before the new
        // size is read from it.
        calcExtents(ge, t);
        const int64_t newW = int64_t(cvtDevX(ge, t->extent.right)) - cvtDevX(ge, t->extent.left);
        const int64_t newH = int64_t(cvtDevY(ge, t->extent.bottom)) - cvtDevY(ge, t->extent.top);
        const auto scaled = [](int r, int64_t to, int64_t from) {
          return int(std::clamp(double(r) * double(to) / double(from), double(INT32_MIN), double(INT32_MAX)));
        };
        if (oldW) d->radiusX = scaled(d->radiusX, newW, oldW);
        if (oldH) d->radiusY = scaled(d->radiusY, newH, oldH);
      }
      break;
    }
    case ELLIPSE:
    case REGULAR_POLY: cvtSubScalePoly(ge, st, std::min(t->npaths, 1), t->paths); break;
    case IMAGE:
      if (t->data) cvtScalePart(ge, st, &static_cast<ImageData*>(t->data)->corners, 1, ownBox);
      break;
    case TEXTBOX: cvtScaleText(ge, st, t); break;
    case GROUP: {
      auto* g = static_cast<GroupData*>(t->data);
      // Members are mapped with the same fixed point, so their places relative to each other scale
      // along with them.
      for (int i = 0; g && i < g->count; i++) cvtUpdatePart(ge, st, g->members[i], ownBox);
      break;
    }
    case TEMPLATE:
      if (t->data) cvtUpdatePart(ge, st, static_cast<TemplateData*>(t->data)->part, ownBox);
      break;
    default: break;
  }
  calcExtents(ge, t);
}

void cvtScaleText(GE* ge, CvtState* st, thing* box) {
  auto* d = static_cast<TextboxData*>(box->data);
  if (!d || d->bounder.npts < 5 || !d->bounder.pts) return;
  // Points 1 to 4 of the bounder are the frame's corners.
  Point* c = d->bounder.pts;
  int w, h, w2, h2;
  double sine, cosine, shear;
  extractSizeAndAngle(ge, c[1], c[2], c[3], c[4], &w, &h, &sine, &cosine, &shear);
  if (w <= 0 || h <= 0) return;
  // The text's anchor is worked out from the old extent and mapped like a corner. It becomes an
  // offset again once the new extent is known.
  Point anchor{box->extent.left + d->textOffsetX, box->extent.top + d->textOffsetY};
  cvtSubScalePoly(ge, st, 1, &d->bounder);
  Extent e{c[1].x, c[1].y, c[1].x, c[1].y};
  for (int i = 2; i <= 4; i++) {
    e.left = std::min(e.left, c[i].x);
    e.top = std::min(e.top, c[i].y);
    e.right = std::max(e.right, c[i].x);
    e.bottom = std::max(e.bottom, c[i].y);
  }
  box->extent = e;
  mapPoint(ge, &anchor);
  d->textOffsetX = anchor.x - e.left;
  d->textOffsetY = anchor.y - e.top;
  extractSizeAndAngle(ge, c[1], c[2], c[3], c[4], &w2, &h2, &sine, &cosine, &shear);
  // Text without a template is stretched: an x scale of 1000 becomes 1500 when the frame goes from
  // 2000 to 3000 wide. Text with a template keeps its scales and gets a new field width instead,
  // but not one below 500.
  const bool templated = tGetTextTemplate(ge, box) != nullptr;
  int32_t* a = box->attr.w;
  if (!templated) {
    a[TA_FLD_XSCALE] = trunc32(double(a[TA_FLD_XSCALE]) * w2 / w);
    a[TA_FLD_YSCALE] = trunc32(double(a[TA_FLD_YSCALE]) * h2 / h);
  } else if (w2 != w && w2 >= 500) {
    d->fieldWidth = w2;
  }
  // The frame's turn in ten-thousandths of a degree, and its shear.
  int32_t turn = trunc32(std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 * 10000 / M_PI);
  // The arc cosine covers only 0 to 180 degrees, and the sign of the sine picks the other half:
  // cosine 0 with sine -1 gives 900000, turned into 2700000.
  if (std::asin(std::clamp(sine, -1.0, 1.0)) < 0) turn = 3600000 - turn;
  a[TA_SHR_ANG1] = turn;
  a[TA_SHR_ANG0] = trunc32(10000 * shear);
  Kvtext k{};
  tInitTextEdit(ge, box, &k, 0, 0);
  snapshotTextEdit(ge, &k, box, 0);
  if (templated && w2 != w) {
    // The offsets can be asked for only once the text is laid out, so a corrected width needs a
    // second layout. The first editor is ended before its variable is used again.
    int right = 0, left = 0;
    const int width = w2 + kvtGetOffsets(&k, 0, &right, &left);
    if (width >= 500) {
      d->fieldWidth = width;
      dkvtext(&k);
      k = Kvtext{};
      tInitTextEdit(ge, box, &k, 0, 0);
      snapshotTextEdit(ge, &k, box, 0);
    }
  }
  dkvtext(&k);
  calcExtents(ge, box);
}

// Only the size of the target counts, since from and to are both the thing's own top left corner,
// which stays put. The thing's size includes both edges: an extent from 100 to 299 counts as 200,
// so a target 400 wide doubles it.
void cvtScaleObject(GE* ge, CvtState* st, thing* t, const Extent* target, int ownBox) {
  GeTransform& x = ge->cvt.xform;
  x.fromX = x.toX = cvtDevX(ge, t->extent.left);
  x.fromY = x.toY = cvtDevY(ge, t->extent.top);
  x.flags |= kScaleX | kScaleY;
  x.scaleNumX = target->right - target->left;
  x.scaleNumY = target->bottom - target->top;
  x.scaleDenX = t->extent.right - t->extent.left + 1;
  x.scaleDenY = t->extent.bottom - t->extent.top + 1;
  cvtUpdatePart(ge, st, t, ownBox);
  x.flags &= ~(kScaleX | kScaleY);
  calcExtents(ge, t);
}

// The angle is in whole degrees, and each path turns about a pivot of its own.
void escher_rotate_path(GE* ge, ShapeRotation*, path* paths, int count, int angle) {
  if (!paths) return;
  GeTransform& x = ge->cvt.xform;
  const float t = float(angle * 10 * M_PI / 1800);
  x.rotA = std::cos(t);
  x.rotB = std::sin(t);
  x.rotD = 1;
  x.flags |= kRotate;
  for (int i = 0; i < count; i++) {
    path& p = paths[i];
    if (p.npts < 1 || !p.pts) continue;
    const Point& first = p.pts[0];
    const Point& second = p.pts[std::min(1, p.npts - 1)];
    const Point& last = p.pts[p.npts - 1];
    // The pivot must be set before the loop below, because first, second and last refer to the
    // very points that the loop changes.
    x.fromX = x.toX = (cvtDevX(ge, first.x) + cvtDevX(ge, second.x)) / 2;
    x.fromY = x.toY = (cvtDevY(ge, first.y) + cvtDevY(ge, last.y)) / 2;
    for (int k = 0; k < p.npts; k++) rotatePoint(ge, &p.pts[k]);
  }
  x.flags &= ~kRotate;
}

// Group members turn one by one about their own pivots, where escher_rotate_about turns them
// together about one centre. Extents are not calculated again here, so that is left to the caller.
void escher_rotate_obj(GE* ge, ShapeRotation* shape, thing* t, int angle) {
  if (!t) return;
  switch (t->kind) {
    case TEXTBOX:
    case IMAGE: escher_rotate_path(ge, shape, headOutline(t), 1, angle); break;
    case POLYLINE:
    case STROKE:
    case LINE:
    case RECTANGLE:
    case ELLIPSE:
    case REGULAR_POLY: escher_rotate_path(ge, shape, t->paths, t->npaths, angle); break;
    case GROUP: {
      auto* g = static_cast<GroupData*>(t->data);
      for (int i = 0; g && i < g->count; i++) escher_rotate_obj(ge, shape, g->members[i], angle);
      break;
    }
    case TEMPLATE:
      if (t->data) escher_rotate_obj(ge, shape, static_cast<TemplateData*>(t->data)->part, angle);
      break;
    default: break;
  }
}

namespace {

void rotateAll(GE* ge, thing* t) {
  if (!t) return;
  auto turn = [&](path* paths, int count) {
    for (int i = 0; paths && i < count; i++) {
      path& p = paths[i];
      for (int k = 0; p.pts && k < p.npts; k++) rotatePoint(ge, &p.pts[k]);
      // The inner max keeps a path without points from giving a negative count.
      const int controls = p.ctl ? std::min(p.nctl, 2 * std::max(p.npts - 1, 0)) : 0;
      for (int k = 0; k < controls; k++) rotatePoint(ge, &p.ctl[k]);
    }
  };
  switch (t->kind) {
    case TEXTBOX:
    case STXTBOX:
    case IMAGE: turn(headOutline(t), 1); break;
    case GROUP: {
      auto* g = static_cast<GroupData*>(t->data);
      for (int i = 0; g && i < g->count; i++) rotateAll(ge, g->members[i]);
      break;
    }
    case TEMPLATE:
      if (t->data) rotateAll(ge, static_cast<TemplateData*>(t->data)->part);
      break;
    default: turn(t->paths, t->npaths); break;
  }
  calcExtents(ge, t);
}

}  // namespace

// Whole turns return early, which also spares the points the rounding of a trip through device
// units. The turn happens only while shearMode is off, because cvt_shearer shears otherwise.
void escher_rotate_about(GE* ge, thing* t, int angle, const Point& centre) {
  if (!t || angle % 360 == 0) return;
  GeTransform& x = ge->cvt.xform;
  const float a = float(angle * 10 * M_PI / 1800);
  x.rotA = std::cos(a);
  x.rotB = std::sin(a);
  x.rotD = 1;
  x.fromX = x.toX = cvtDevX(ge, centre.x);
  x.fromY = x.toY = cvtDevY(ge, centre.y);
  x.flags |= kRotate;
  rotateAll(ge, t);
  x.flags &= ~kRotate;
}

// Uses up the pending turn: the flag and the angle are cleared, so a second call for the same
// shape changes nothing.
void pptAngleToPath(GE* ge, ShapeRotation* shape, path* p) {
  if (!shape || !(shape->flags & kRotationPending)) return;
  escher_rotate_path(ge, shape, p, 1, shape->angle);
  shape->flags &= ~kRotationPending;
  shape->angle = 0;
}

// Applies exactly a quarter turn, whatever the pending angle, and leaves the turn pending for
// pptAngleToPath. At 1000 device units to 1000 mils without offsets, the box (100, 100, 300, 200)
// has its centre at (200, 150) and becomes (150, 50, 250, 250). The turned corners are no longer
// top left and bottom right, hence the min and max.
void escher_rotate_extent(GE* ge, const ShapeRotation* shape, const Extent* in, Extent* out) {
  *out = *in;
  if (!pendingTurn(shape)) return;
  GeTransform& x = ge->cvt.xform;
  x.rotA = std::cos(float(M_PI / 2));
  x.rotB = std::sin(float(M_PI / 2));
  x.rotD = 1;
  x.flags |= kRotate;
  int x1 = cvtDevX(ge, in->left), y1 = cvtDevY(ge, in->top);
  int x2 = cvtDevX(ge, in->right), y2 = cvtDevY(ge, in->bottom);
  x.fromX = x.toX = (x1 + x2) / 2;
  x.fromY = x.toY = (y1 + y2) / 2;
  ppt_shearer(ge, &x1, &y1);
  ppt_shearer(ge, &x2, &y2);
  const int a = cvtDocX(ge, x1), b = cvtDocY(ge, y1), c = cvtDocX(ge, x2), d = cvtDocY(ge, y2);
  *out = {std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d)};
  x.flags &= ~kRotate;
}

// Gives a closed path of five points, clockwise from the top left, so that point 2 lies opposite
// point 0 as cvtScalePart expects. The path and its points are two separate blocks that pass to
// the caller; null means that one of them could not be had.
path* ppt_path_from_extents(GE* ge, const ShapeRotation* shape, const Extent* box) {
  Extent e;
  escher_rotate_extent(ge, shape, box, &e);
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  if (!p) return nullptr;
  *p = path{5, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * 5)), nullptr};
  if (!p->pts) {
    gfree(ge, p);
    return nullptr;
  }
  const int w = std::abs(e.right - e.left), h = std::abs(e.bottom - e.top);
  const Point pts[5] = {{e.left, e.top}, {e.left + w, e.top}, {e.left + w, e.top + h}, {e.left, e.top + h},
                        {e.left, e.top}};
  std::memcpy(p->pts, pts, sizeof pts);
  return p;
}
