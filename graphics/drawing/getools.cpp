// The per-kind transform of things in drawing and apply mode. Points go to device
// units through the view, through the document's transform and, for a shadow copy,
// the shadow shift; apply mode takes them back and stores them.
#include "getools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtxform.h"
#include "gedevice.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gedrawhooks.h"
#include "sshape.h"

namespace {

constexpr uint8_t kRubberBand = 0x40;   // thingFlags: drawn in the system attributes
constexpr uint8_t kSegmentMode = 0x08;  // thingFlags: drawn segment by segment
constexpr uint8_t kShearMode = 0x10;    // modeFlags
constexpr uint8_t kModeReadOut = 0x04;  // modeFlags: a drag shows the size read-out
constexpr uint8_t kStateHiding = 0x01;  // stateFlags: erasing through a hide
constexpr uint8_t kReadOutShown = 0x04; // textBoxPrefs: read-outs while dragging
constexpr int kBezierSteps = 25;

int32_t toDevX(const GE* ge, int32_t x) { return int32_t((int64_t(x) - ge->viewX) * ge->zoomX / 1000 + ge->winRect[0]); }
int32_t toDevY(const GE* ge, int32_t y) { return int32_t((int64_t(y) - ge->viewY) * ge->zoomY / 1000 + ge->winRect[1]); }
int32_t toDocX(const GE* ge, int32_t d) {
  return int32_t((int64_t(d) - ge->winRect[0]) * 1000 / (ge->zoomX ? ge->zoomX : 1000) + ge->viewX);
}
int32_t toDocY(const GE* ge, int32_t d) {
  return int32_t((int64_t(d) - ge->winRect[1]) * 1000 / (ge->zoomY ? ge->zoomY : 1000) + ge->viewY);
}

// One axis: v - from scaled by num / den (rounded half away from zero) plus to.
void skale(int32_t* v, int32_t from, int32_t to, int32_t num, int32_t den) {
  int64_t r = int64_t(*v) - from;
  if (num != den && den != 0 && *v != from) r = int64_t(std::llround((long double)num * r / den));
  *v = int32_t(r + to);
}

// Transforms a point, stores it back in document units in apply mode, and gives the
// device point.
Point through(GE* ge, Point& p, int mode, int shift) {
  const Point d = geTransformPoint(ge, p, shift);
  if (mode == 1) p = {toDocX(ge, d.x), toDocY(ge, d.y)};
  return d;
}

// The attributes of a drawn thing: the system's for the rubber band, else its own.
void setAttrs(GE* ge, const thing* t, int flags) {
  if (flags & kRubberBand)
    gsetSysAttrs(ge);
  else
    gsetAttrs(ge, &t->attr, taIsSet(t->attr, TA_STYS), t->attr.w[TA_STYS]);
}

// The first path of a thing transformed into five device corners; false when it has none.
bool corners(GE* ge, thing* t, int mode, Point* out) {
  if (!t->paths || t->npaths < 1 || !t->paths[0].pts || t->paths[0].npts < 4) return false;
  path& p = t->paths[0];
  for (int k = 0; k < p.npts; k++) {
    const Point d = through(ge, p.pts[k], mode, ge->shadowShiftOn);
    if (k < 5) out[k] = d;
  }
  if (p.npts == 4) out[4] = out[0];
  return true;
}

// After an apply: the device path emptied and the extents recomputed.
void applied(GE* ge, thing* t) {
  gResetCounter(ge);
  calcExtents(ge, t);
}

// The device box of a document rectangle under the transform, ordered.
void transformedBox(GE* ge, const Extent& e, int32_t* box) {
  const Point a = geTransformPoint(ge, {e.left, e.top}, 0), b = geTransformPoint(ge, {e.right, e.bottom}, 0);
  box[0] = std::min(a.x, b.x), box[1] = std::min(a.y, b.y);
  box[2] = std::max(a.x, b.x), box[3] = std::max(a.y, b.y);
}

// A shape's text goes with the shape itself, not with its shadow or rubber band.
bool drawsChildText(const GE* ge, const thing* t, int flags) {
  return !(flags & kRubberBand) && !ge->shadowShiftOn && !(t->flags[1] & (kThingShadowPass | kThingEmbossPass));
}

}  // namespace

void skaleX(GE* ge, int32_t* v) {
  const GeTransform& x = ge->cvt.xform;
  if (x.flags & kXformX) skale(v, x.fromX, x.toX, x.scaleNumX, x.scaleDenX);
}

void skaleY(GE* ge, int32_t* v) {
  const GeTransform& x = ge->cvt.xform;
  if (x.flags & kXformY) skale(v, x.fromY, x.toY, x.scaleNumY, x.scaleDenY);
}

void shearer(GE* ge, int32_t* x, int32_t* y) {
  // The editor chooses shear or rotation by its mode; the codec's transform by its own field.
  const int32_t saved = ge->cvt.shearMode;
  ge->cvt.shearMode = (ge->modeFlags & kShearMode) != 0;
  int ix = *x, iy = *y;
  cvt_shearer(ge, &ix, &iy);
  *x = ix, *y = iy;
  ge->cvt.shearMode = saved;
}

Point geTransformPoint(GE* ge, Point p, int shift) {
  Point d{toDevX(ge, p.x), toDevY(ge, p.y)};
  skaleX(ge, &d.x);
  skaleY(ge, &d.y);
  shearer(ge, &d.x, &d.y);
  if (shift) d.x += ge->shadowShiftX, d.y += ge->shadowShiftY;
  return d;
}

void geScalePaths(GE* ge, int count, path* paths, int mode, int shift) {
  for (int i = 0; paths && i < count; i++) {
    path& p = paths[i];
    if (!p.pts || p.npts < 1) continue;
    // The first point takes the caller's shift, the others the document's.
    Point prev = through(ge, p.pts[0], mode, shift);
    const bool curved = p.nctl > 0 && p.ctl;
    if (!curved) gLine(ge, i, prev.x, prev.y, 0);
    int c = 0;
    for (int k = 1; k < p.npts; k++) {
      const Point end = through(ge, p.pts[k], mode, ge->shadowShiftOn);
      if (curved) {
        Point bezier[4] = {prev, prev, end, end};
        if (c < p.nctl) bezier[1] = through(ge, p.ctl[c++], mode, ge->shadowShiftOn);
        if (c < p.nctl) bezier[2] = through(ge, p.ctl[c++], mode, ge->shadowShiftOn);
        drawBezier(ge, i, kBezierSteps, 4, bezier, 0);
      } else {
        gLine(ge, i, end.x, end.y, 0);
      }
      prev = end;
    }
  }
}

ClipPath* geScaleClipMask(GE* ge, ClipPath* mask, int mode) {
  if (!ge->clipPaths) {
    ge->clipPaths = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
    if (!ge->clipPaths) return nullptr;
    *ge->clipPaths = {nullptr, 0};
  }
  if (!mask || !mask->paths || mask->npaths < 1) return ge->clipPaths;
  ClipPath* list = ge->clipPaths;
  auto* grown = static_cast<path*>(regloc(ge, list->paths, sizeof(path) * size_t(list->npaths + mask->npaths)));
  if (!grown) return list;
  list->paths = grown;
  for (int i = 0; i < mask->npaths; i++) {
    path& src = mask->paths[i];
    path& dst = list->paths[list->npaths++];
    dst = {0, 0, nullptr, nullptr};
    if (!src.pts || src.npts < 1) continue;
    dst.pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(src.npts)));
    if (!dst.pts) continue;
    for (int k = 0; k < src.npts; k++) dst.pts[k] = through(ge, src.pts[k], mode, 0);
    dst.npts = src.npts;
  }
  return list;
}

void scalePoly(GE* ge, thing* t, int flags, int mode) {
  if (!t->paths || t->npaths < 1) return;
  geScalePaths(ge, t->npaths, t->paths, mode, ge->shadowShiftOn);
  geScaleClipMask(ge, t->clip, mode);
  if (mode == 1) {
    applied(ge, t);
  } else {
    setAttrs(ge, t, flags);
    gDrawPath(ge, flags & kSegmentMode);
  }
  gResetClipPath(ge);
}

void scaleEll(GE* ge, thing* t, int flags, int mode) {
  Point c[5];
  const bool framed = corners(ge, t, mode, c);
  geScaleClipMask(ge, t->clip, mode);
  auto* e = static_cast<EllData*>(t->data);
  if (mode == 1) {
    applied(ge, t);
  } else if (framed && e) {
    setAttrs(ge, t, flags);
    if (e->sides != 0)
      gRPoly(ge, c, e->startAngle, e->sides);
    else
      gArc(ge, c, e->startAngle, e->endAngle, close_ell(ge, t));
  }
  gResetClipPath(ge);
  if (mode != 1 && framed && e && e->textBox && drawsChildText(ge, t, flags)) {
    // The text wraps at the width of the ellipse's text rectangle.
    Extent area;
    getTextPosForEllipse(ge, t, &area);
    int32_t box[4];
    transformedBox(ge, area, box);
    drawRectChildTextBox(ge, e->textBox, box);
  }
}

void drawRectChildTextBox(GE* ge, thing* box, const int32_t* rect) {
  if (!box || !rect) return;
  const Extent r{toDocX(ge, rect[0]), toDocY(ge, rect[1]), toDocX(ge, rect[2]), toDocY(ge, rect[3])};
  set_sshape_text_extent(ge, box, &r);
  drawPart(ge, box, 1);
}

int scaleSShape(GE* ge, thing* t, int flags, int mode) {
  auto* r = static_cast<RectData*>(t->data);
  if (!r || (r->shape[kShapeType] == 0 && !r->textBox) || !t->paths || t->npaths < 1) return 0;
  auto* text = r->textBox ? static_cast<TextboxData*>(r->textBox->data) : nullptr;
  if (mode == 1) {
    // A shape that fits its text keeps the height the text gave it: it moves in y
    // but scales in x only.
    GeTransform& x = ge->cvt.xform;
    const int32_t savedNum = x.scaleNumY;
    if (text && r->shape[kShapeFitText]) x.scaleNumY = x.scaleDenY;
    geScalePaths(ge, 1, &t->paths[0], 1, 0);
    geScaleClipMask(ge, t->clip, 1);
    x.scaleNumY = savedNum;
    applied(ge, t);
    if (text) text->fieldWidth = int32_t(int64_t(t->extent.right) - t->extent.left);
    return 1;
  }
  uint8_t look = uint8_t(flags);
  ShapePath* sp = getAutoShapePath(ge, t, &look, 0);
  if (!sp) return 1;
  // A text box in a plain rectangle: the shape table has no outline for it, so the
  // rectangle's own is drawn.
  const bool own = sp->npaths < 1;
  geScalePaths(ge, own ? 1 : sp->npaths, own ? t->paths : sp->paths, 0, ge->shadowShiftOn);
  geScaleClipMask(ge, t->clip, 0);
  if (own && !(flags & kRubberBand)) {
    ThingAttr a = t->attr;
    a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_MARKER] = 0;
    gsetAttrs(ge, &a, taIsSet(a, TA_STYS), a.w[TA_STYS]);
  } else {
    setAttrs(ge, t, flags);
  }
  gDrawPath(ge, flags & kSegmentMode);
  gResetClipPath(ge);
  if (r->textBox && drawsChildText(ge, t, flags)) {
    int32_t box[4];
    transformedBox(ge, sp->text, box);
    drawRectChildTextBox(ge, r->textBox, box);
  }
  if (sp->npaths > 0) disposePaths(ge, sp->npaths, sp->paths);
  gfree(ge, sp);
  return 1;
}

void scaleRect(GE* ge, thing* t, int flags, int mode) {
  if (scaleSShape(ge, t, flags, mode)) return;
  auto* r = static_cast<RectData*>(t->data);
  Point c[5];
  const int32_t oldW = t->extent.right - t->extent.left, oldH = t->extent.bottom - t->extent.top;
  const bool framed = corners(ge, t, mode, c);
  geScaleClipMask(ge, t->clip, mode);
  if (mode == 1) {
    calcExtents(ge, t);
    // Rounded corners keep their share of the new size.
    if (r && r->radiusX && r->radiusY && oldW && oldH) {
      const int32_t w = t->extent.right - t->extent.left, h = t->extent.bottom - t->extent.top;
      r->radiusX = toCoord(double(w) / (double(oldW) / r->radiusX));
      r->radiusY = toCoord(double(h) / (double(oldH) / r->radiusY));
    }
    gResetCounter(ge);
  } else if (framed) {
    // A rectangle has no ends: arrows and markers are left out of its attributes.
    ThingAttr a = t->attr;
    a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_MARKER] = 0;
    if (flags & kRubberBand)
      gsetSysAttrs(ge);
    else
      gsetAttrs(ge, &a, taIsSet(a, TA_STYS), a.w[TA_STYS]);
    const int rx = r ? int(int64_t(ge->zoomX) * r->radiusX / 1000) : 0;
    const int ry = r ? int(int64_t(ge->zoomY) * r->radiusY / 1000) : 0;
    gRect(ge, c, rx, ry);
  }
  gResetClipPath(ge);
}

void scaleImage(GE* ge, thing* t, int flags, int mode) {
  auto* im = static_cast<ImageData*>(t->data);
  if (!im || !im->corners.pts || im->corners.npts < 4) return;
  const GeTransform& x = ge->cvt.xform;
  const bool rerender = mode == 1 && ((x.flags & kXformRotate) || (x.flags & kXformX && x.scaleNumX != x.scaleDenX) ||
                                      (x.flags & kXformY && x.scaleNumY != x.scaleDenY));
  Point c[5];
  for (int k = 0; k < im->corners.npts; k++) {
    const Point d = through(ge, im->corners.pts[k], mode, 0);
    if (k < 5) c[k] = d;
  }
  if (im->corners.npts == 4) c[4] = c[0];
  geScaleClipMask(ge, t->clip, mode);
  if (flags & kRubberBand) {
    gsetSysAttrs(ge);
    for (int k = 0; k < 5; k++) gLine(ge, 0, c[k].x, c[k].y, 0);
    gDrawPath(ge, 0);
  }
  if (mode == 1) {
    if (rerender) {
      Point* p = im->corners.pts;
      p[3] = {p[2].x + p[0].x - p[1].x, p[2].y + p[0].y - p[1].y};
      subScaleImage(ge, t);
    }
    applied(ge, t);
  } else if (!(flags & kRubberBand)) {
    if (ge->shell || (geDevice().recording && geDevice().recording())) {
      const GeImageRecord rec{im->width, im->height, im->depth, im->rowBytes, im->pixels};
      const cmap* map = im->cmapNumber >= 0 && im->cmapNumber < ge->cmapCount ? &ge->cmaps[im->cmapNumber] : nullptr;
      gImage(ge, im->pixels, &rec, im, map);
    }
    ThingAttr a = t->attr;
    a.w[TA_L_ARROW] = a.w[TA_R_ARROW] = a.w[TA_MARKER] = 0;
    a.w[TA_FILL_TYPE] = a.w[TA_FILL_PAT] = 0;
    gsetAttrs(ge, &a, taIsSet(a, TA_STYS), a.w[TA_STYS]);
    gRect(ge, c, 0, 0);
  }
  gResetClipPath(ge);
}

void scaleRegion(GE*, thing*, int, int) {}

namespace {

// The field angle of a text (1/10000 degree, 0 to 3600000 exclusive) from the sine and
// cosine of its baseline.
int32_t fieldAngle(double sine, double cosine) {
  const double c = std::clamp(cosine, -1.0, 1.0), s = std::clamp(sine, -1.0, 1.0);
  const int32_t a = int32_t(std::atan2(std::sqrt(1 - c * c), c) * 180 * 10000 / M_PI);
  const int32_t angle = std::atan2(s, std::sqrt(1 - s * s)) >= 0 ? a : 3600000 - a;
  return angle >= 3600000 ? 0 : angle;
}

void scaleWord(ThingAttr& a, int word, double factor) {
  if (a.w[word]) a.w[word] = int32_t(a.w[word] * factor);
}

// A free text follows its four corners: its origin keeps its place against them, its
// characters take the change of size (a placeholder's text its wrap width instead),
// and its angle and shear are those of the new corners.
void applyFreeText(GE* ge, thing* t, TextboxData* d) {
  Point* p = d->bounder.pts;
  Point origin{t->extent.left + d->textOffsetX, t->extent.top + d->textOffsetY};
  int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
  double sine, cosine, shear;
  extractSizeAndAngle(ge, p[1], p[2], p[3], p[4], &w0, &h0, &sine, &cosine, &shear);
  if (w0 < 1 || h0 < 1) return;
  for (int k = 0; k < d->bounder.npts; k++) through(ge, p[k], 1, 0);
  int32_t box[4] = {p[1].x, p[1].y, p[1].x, p[1].y};
  for (int k = 2; k <= 4; k++) bounds(ge, box, p[k].x, p[k].y);
  through(ge, origin, 1, 0);
  d->textOffsetX = origin.x - box[0];
  d->textOffsetY = origin.y - box[1];
  extractSizeAndAngle(ge, p[1], p[2], p[3], p[4], &w1, &h1, &sine, &cosine, &shear);
  const double fx = double(w1) / w0, fy = double(h1) / h0;
  const bool placeholder = t->flags[1] & F1_TEMPLATED;
  auto follow = [&](ThingAttr& a) {
    if (!placeholder) {
      scaleWord(a, TA_FLD_XSCALE, fx);
      scaleWord(a, TA_FLD_YSCALE, fy);
    }
    a.w[TA_SHR_ANG1] = fieldAngle(sine, cosine);
    a.w[TA_SHR_ANG0] = int32_t(shear * 10000);
  };
  follow(t->attr);
  for (int i = 0; i < d->childCount; i++)
    if (d->children[i]) follow(d->children[i]->attr);
  if (placeholder && w1 != w0 && w1 > 499) d->fieldWidth = w1;
}

}  // namespace

void scaleText(GE* ge, thing* t, int flags, int mode) {
  auto* d = static_cast<TextboxData*>(t->data);
  if (!d) return;
  if (t->paths && t->npaths > 0) {
    // A bounded text: its frame moves and the text flows anew inside it.
    geScalePaths(ge, t->npaths, t->paths, mode, ge->shadowShiftOn);
    geScaleClipMask(ge, t->clip, mode);
    if (mode == 1) {
      t->flags[3] &= uint8_t(~0x10);
    } else {
      setAttrs(ge, t, flags);
      gDrawPath(ge, 0);
    }
  } else if (d->bounder.pts && d->bounder.npts >= 5) {
    if (mode == 1) {
      applyFreeText(ge, t, d);
    } else {
      setAttrs(ge, t, flags);
      for (int k : {1, 2, 3, 4, 1}) {
        const Point c = geTransformPoint(ge, d->bounder.pts[k], 0);
        gLine(ge, 0, c.x, c.y, 0);
      }
      gDrawPath(ge, 0);
    }
  }
  gResetClipPath(ge);
  if (mode == 1) {
    applied(ge, t);
    // The text is not laid out again here: its drawing box is the moved frame's.
    if (!t->paths) t->bounds = t->extent;
  }
}

void scaleUDO(GE* ge, thing* t) {
  if (GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) updatePart(ge, g->members[i], 0);
  calcExtents(ge, t);
}

int scaleChildren() { return 0; }

void geScaleKind(GE* ge, thing* t, int flags, int mode) {
  switch (t->kind) {
    case TEXTBOX: scaleText(ge, t, flags, mode); break;
    case IMAGE: scaleImage(ge, t, flags, mode); break;
    case POLYLINE: case STROKE: case LINE: scalePoly(ge, t, flags, mode); break;
    case GROUP: if (mode == 1) scaleUDO(ge, t); break;
    case RECTANGLE: scaleRect(ge, t, flags, mode); break;
    case ELLIPSE: case REGULAR_POLY: scaleEll(ge, t, flags, mode); break;
    case INSET: scaleInset(ge, t, flags, mode); break;
    case TEMPLATE: scaleTemplate(ge, t, flags, mode); break;
    case REGION: scaleRegion(ge, t, flags, mode); break;
    default: break;  // plain texts and shape texts move with their holders
  }
}

namespace {

constexpr int kSlidePicture = 5;  // the placeholder kind of a notes page's slide picture

// The corners of a placeholder (device points, 0 and 2 opposite) narrowed to the
// largest box of the slide's proportions (the page less its margins) centred in it.
void fitToSlide(GE* ge, Point (&c)[5]) {
  const GePrintInfo& slide = ge->printInfo;
  const double W = slide.pageWidth - slide.margins[0] - slide.margins[2];
  const double H = slide.pageHeight - slide.margins[1] - slide.margins[3];
  const int32_t x0 = std::min(c[0].x, c[2].x), y0 = std::min(c[0].y, c[2].y);
  const int32_t w = std::abs(c[2].x - c[0].x) + 1, o = std::abs(c[2].y - c[0].y) + 1;
  if (W <= 0 || H <= 0) return;
  const double t = std::max(H / o, W / w);
  const int32_t f = int32_t(W / t), h = int32_t(H / t);
  const int32_t left = x0 + int32_t((w - f) * 0.5), top = y0 + int32_t((o - h) * 0.5);
  const Point fitted[5] = {{left, top}, {left + f - 1, top}, {left + f - 1, top + h - 1}, {left, top + h - 1}, {left, top}};
  std::copy(std::begin(fitted), std::end(fitted), c);
}

}  // namespace

void scaleTemplate(GE* ge, thing* t, int flags, int mode) {
  TemplateData* td = gePlaceholder(t);
  if (!td) return;
  const Extent& a = td->area;
  Point frame[5] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom}, {a.left, a.top}};
  Point c[5];
  for (int k = 0; k < 5; k++) c[k] = through(ge, frame[k], mode, 0);
  geScaleClipMask(ge, t->clip, mode);
  if (mode == 1) {
    td->area = {toDocX(ge, std::min(c[0].x, c[2].x)), toDocY(ge, std::min(c[0].y, c[2].y)),
                toDocX(ge, std::max(c[0].x, c[2].x)), toDocY(ge, std::max(c[0].y, c[2].y))};
    applied(ge, t);
  } else if (flags & kRubberBand) {
    gsetSysAttrs(ge);
    gRect(ge, c, 0, 0);
  } else if ((ge->drawMode & kGeDrawShow) && td->placeholderKind != kSlidePicture) {
    // A show draws what placeholders hold, never their frames.
  } else {
    if (td->placeholderKind == kSlidePicture) {
      // A notes page's slide picture: the slide the notes belong to, drawn into the
      // largest box of the slide's proportions centred in the placeholder, framed.
      fitToSlide(ge, c);
      thing slide{};
      InsetData page{};
      page.index = ge->curPage;
      slide.kind = INSET;
      slide.data = &page;
      const int32_t box[4] = {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                              std::max(c[0].y, c[2].y)};
      if (const GeInsetPainters& p = geInsetPainters(); p.miniature) p.miniature(ge, &slide, box);
    }
    // The placeholder's frame: a plain outline, no fill, arrows or marker.
    ThingAttr at = t->attr;
    at.w[TA_LINE_TYPE] = 1;
    at.w[TA_FILL_TYPE] = at.w[TA_FILL_PAT] = 0;
    at.w[TA_L_ARROW] = at.w[TA_R_ARROW] = at.w[TA_MARKER] = 0;
    gsetAttrs(ge, &at, 0, 0);
    gRect(ge, c, 0, 0);
  }
  gResetClipPath(ge);
}

void scaleSimple(GE* ge, thing* t, int kind) {
  int32_t* v[4][2] = {{&t->extent.left, &t->extent.top},
                      {&t->extent.right, &t->extent.bottom},
                      {&t->bounds.left, &t->bounds.top},
                      {&t->bounds.right, &t->bounds.bottom}};
  for (auto& p : v) {
    if (ge->cvt.xform.flags & kXformRotate) {
      shearer(ge, p[0], p[1]);
    } else {
      skaleX(ge, p[0]);
      skaleY(ge, p[1]);
    }
  }
  if ((ge->modeFlags & kModeReadOut) && !(ge->stateFlags & kStateHiding) && (ge->textBoxPrefs & kReadOutShown)) {
    const int32_t r[4] = {t->extent.left, t->extent.top, t->extent.right, t->extent.bottom};
    geDrawingHooks().doReadOut(ge, 2, 1, r);
  }
  if (kind == 6) return;
  primFix(ge, t, kind);
  if (t->bounds.right < t->bounds.left) std::swap(t->bounds.left, t->bounds.right);
  if (t->bounds.bottom < t->bounds.top) std::swap(t->bounds.top, t->bounds.bottom);
}

GeInsetPainters& geInsetPainters() {
  static GeInsetPainters painters{};
  return painters;
}

void scaleInset(GE* ge, thing* t, int flags, int mode) {
  auto* in = static_cast<InsetData*>(t->data);
  if (!in) return;
  const int self = (in->flags >> 6) & 7;
  // A fold control keeps its size and place whatever the transform; a bullet
  // moves and scales but never turns.
  GeTransform& x = ge->cvt.xform;
  const uint32_t saved = x.flags;
  if (self == 6) x.flags &= ~kXformAny;
  if (self == 5) x.flags &= ~kXformRotate;
  const Extent a = in->area;
  Point frame[5] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom}, {a.left, a.top}};
  Point c[5];
  for (int k = 0; k < 5; k++) c[k] = through(ge, frame[k], 0, ge->shadowShiftOn);
  geScaleClipMask(ge, t->clip, mode);
  x.flags = saved;
  int32_t box[4] = {c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) bounds(ge, box, p.x, p.y);
  if (mode == 1) {
    if (self != 3 && self != 6)
      in->area = {toDocX(ge, box[0]), toDocY(ge, box[1]), toDocX(ge, box[2]), toDocY(ge, box[3])};
    applied(ge, t);
    gResetClipPath(ge);
    return;
  }
  const bool band = flags & kRubberBand;
  const GeInsetPainters& p = geInsetPainters();
  if (band && (self == 4 || self == 5)) {
    // Dragged outline markers show where they would go: a line across the window
    // for a slide icon, an eighth of it for a bullet.
    gsetSysAttrs(ge);
    gLine(ge, 0, ge->winRect[0], box[1], 0);
    gLine(ge, 0, self == 4 ? ge->winRect[2] : ge->winRect[2] / 8, box[1], 0);
    gLine(ge, 0, 0, 0, 2);
    gResetClipPath(ge);
    return;
  }
  int drawn = 0;
  if (!band) {
    switch (self) {
      case 3:
        if (p.miniature && in->index >= 0 && in->index < ge->pageCount) drawn = p.miniature(ge, t, box);
        break;
      case 4: drawn = p.slideIcon ? p.slideIcon(ge, t, box) : 0; break;
      case 5: drawn = p.bullet ? p.bullet(ge, t, box) : 0; break;
      case 6: drawn = p.foldControl ? p.foldControl(ge, t, box) : 0; break;
      default: drawn = p.otherInset ? p.otherInset(ge, t, box) : 0; break;
    }
  }
  if (!drawn) {
    if (band)
      gsetSysAttrs(ge);
    else
      setAttrs(ge, t, flags);
    for (const Point& q : c) gLine(ge, 0, q.x, q.y, 0);
    gLine(ge, 0, 0, 0, 2);
  }
  gResetClipPath(ge);
}

void bounds(GE*, int32_t* rect, int32_t x, int32_t y) {
  rect[0] = std::min(rect[0], x), rect[1] = std::min(rect[1], y);
  rect[2] = std::max(rect[2], x), rect[3] = std::max(rect[3], y);
}

// What object drawing asks of the tools.

int tClipped(GE* ge, const thing* copy, int withShadow) {
  Extent box = copy->bounds;
  if (withShadow) expandShadowOffsets(ge, copy, &box);
  const int32_t* w = ge->workRect;
  return box.right < w[0] || box.left > w[2] || box.bottom < w[1] || box.top > w[3];
}


void updatePart(GE* ge, thing* t, int setFlags) {
  if (!t) return;
  GeTransform& x = ge->cvt.xform;
  if (setFlags) {
    x.flags = x.scaleDenX ? x.flags | kXformX : x.flags & ~kXformX;
    x.flags = x.scaleDenY ? x.flags | kXformY : x.flags & ~kXformY;
  }
  thing* target = t;
  if (TemplateData* td = gePlaceholder(t))
    if (td->part) target = td->part;
  // Things are scaled at 100 %, where device units are document units; a group that
  // is not a chart scales its members at the zoom.
  const bool plainGroup = target->kind == GROUP && target->chartRef == 0;
  const bool rezoom = !plainGroup && ge->zoomX != 1000 && ge->zoomY != 1000;
  const int32_t savedZoomX = ge->zoomX, savedZoomY = ge->zoomY;
  const int32_t saved[4] = {x.fromX, x.toX, x.fromY, x.toY};
  if (rezoom) {
    x.fromX = int32_t(int64_t(x.fromX) * 1000 / ge->zoomX), x.toX = int32_t(int64_t(x.toX) * 1000 / ge->zoomX);
    x.fromY = int32_t(int64_t(x.fromY) * 1000 / ge->zoomY), x.toY = int32_t(int64_t(x.toY) * 1000 / ge->zoomY);
    ge->zoomX = ge->zoomY = 1000;
  }
  if (target->chartRef != 0)
    scaleChart(ge, target, 0, 1);
  else
    geScaleKind(ge, target, 0, 1);
  if (setFlags) x.flags &= ~(kXformX | kXformY);
  if (rezoom) {
    ge->zoomX = savedZoomX, ge->zoomY = savedZoomY;
    x.fromX = saved[0], x.toX = saved[1], x.fromY = saved[2], x.toY = saved[3];
  }
}
