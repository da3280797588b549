// A text box loaded into a Kvtext for layout, drawing or editing, and stored back
// afterwards: the TEXT children rebuilt from the attribute runs, the extents and the
// seven-point bounder recomputed from the laid-out text. Points 1 to 4 of the
// bounder are the frame, points 0, 5 and 6 mark the first baseline.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvt_text.h"
#include "cvtedit.h"
#include "gedoc.h"

namespace {

// A zoom of 0 counts as 1000, so the result can be divided by: 2000 gives 2.0 and 0 gives 1.0.
double per(int32_t zoom) { return (zoom ? zoom : 1000) / 1000.0; }

TextboxData* boxData(thing* t) { return static_cast<TextboxData*>(t->data); }

bool hasPaths(const thing* t) { return t->paths && t->npaths > 0; }

// The outline of a box's paths in view coordinates at zoom 1000: the text's own
// zoom applies to it as to every position of the text.
bool viewOutline(GE* ge, const thing* t, int view, TxOutline* out) {
  // pathCount is raised only at the end of each pass, so freeOutline touches no entry that was not
  // set. The caller has checked hasPaths, so npaths is above zero.
  out->pathCount = 0;
  out->paths = static_cast<path*>(gloc(ge, sizeof(path) * size_t(t->npaths)));
  if (!out->paths) return false;
  // The view origin already holds the scroll position: only the window's own corner
  // is added.
  const int64_t sx = view ? toCoord(ge->winRect[0] / per(ge->zoomX)) : 0;
  // The window corner is divided by the zoom because the text's zoom multiplies it back later.
  // With corner 40, zoom 2000 and view origin 100, a point at 110 becomes 110 - 100 + 20 = 30;
  // doubled that is 60, the value geDocToViewY gives.
  const int64_t sy = view ? toCoord(ge->winRect[1] / per(ge->zoomY)) : 0;
  const int32_t ox = view ? ge->viewX : 0, oy = view ? ge->viewY : 0;
  for (int k = 0; k < t->npaths; k++) {
    const path& p = t->paths[k];
    path& q = out->paths[k];
    q = {p.npts, p.nctl, nullptr, nullptr};
    if (p.npts > 0 && p.pts) q.pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(p.npts)));
    if (p.nctl > 0 && p.ctl) q.ctl = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(p.nctl)));
    // A failed allocation turns the path into an empty one, so the loops below do not write
    // through null.
    if (!q.pts) q.npts = 0;
    if (!q.ctl) q.nctl = 0;
    for (int i = 0; i < q.npts; i++)
      q.pts[i] = {int32_t(int64_t(p.pts[i].x) - ox + sx), int32_t(int64_t(p.pts[i].y) - oy + sy)};
    for (int i = 0; i < q.nctl; i++)
      q.ctl[i] = {int32_t(int64_t(p.ctl[i].x) - ox + sx), int32_t(int64_t(p.ctl[i].y) - oy + sy)};
    out->pathCount = k + 1;
  }
  return true;
}

// The laid-out frame of the text (x, y, width, height) at zoom 1000.
void measuredFrame(GE* ge, Kvtext* text, int32_t out[4]) {
  if (char* err = geGetTextBounder(text, 0, -1, out)) postSysErr(ge, err);
  kvtZoomBounder(text, out);
}

// The frame of a turned or sheared text: measured upright and unsheared.
void uprightFrame(GE* ge, Kvtext* text, const thing* box, int32_t out[4]) {
  // Angle and shear are cleared on a copy, so the caller's text keeps its own. Without a copy the
  // result is an empty frame at the fixed position, scaled back to zoom 1000.
  Kvtext* c = kvtCopy(text);
  if (!c) {
    Point f;
    kvtGetFixedPos(text, &f);
    out[0] = toCoord(f.x / per(text->zoomX));
    out[1] = toCoord(f.y / per(text->zoomY));
    out[2] = out[3] = 0;
    return;
  }
  kvtRemoveFieldWidth(c);
  geApplyAlignment(ge, c, box);
  geApplyLineHeight(ge, c, box);
  TextAttr plain{};
  kvtSetFieldTransform(c, &plain, TA_ANGLE_BIT | TA_SHEAR_BIT);
  kvtSetFieldWidth(c, static_cast<const TextboxData*>(box->data)->fieldWidth);
  measuredFrame(ge, c, out);
  dkvtext(c);
  txfree(c);
}

// A text child that fills its rectangle's auto-shape takes the rectangle's corners.
void fitToShape(GE* ge, thing* box, thing* rect) {
  // The caller passes whatever it found, which may be null or a template; both leave here.
  if (!rect || rect->kind != RECTANGLE || !rect->data) return;
  if (static_cast<const RectData*>(rect->data)->shape[11] == 0) return;
  TextboxData* d = boxData(box);
  if (!hasPaths(rect) || rect->paths[0].npts < 4 || d->bounder.npts < 7) return;
  path& r = rect->paths[0];
  // Points 0 to 3 of the rectangle replace points 1 to 4 of the bounder, while the baseline points
  // stay as measured. tStoreTextFrame must therefore have run first.
  for (int i = 0; i < 4; i++) d->bounder.pts[i + 1] = r.pts[i];
  if (r.npts > 4) r.pts[4] = r.pts[0];
  calcExtents(ge, rect);
}

void widenPaintList(GE* ge, const thing* box) {
  thing* list = ge->paintList;
  if (!list) return;
  unionVector(ge, &list->extent, &box->extent, &list->extent);
  unionVector(ge, &list->bounds, &box->bounds, &list->bounds);
}

void freeOutline(GE* ge, TxOutline* o) {
  for (int k = 0; k < o->pathCount; k++) {
    gfree(ge, o->paths[k].pts);
    gfree(ge, o->paths[k].ctl);
  }
  gfree(ge, o->paths);
}

}  // namespace

// The seven points from the frame, turned and sheared with the box, with their
// smallest x and y at the box's top-left corner.
void tStoreTextFrame(GE* ge, thing* box, const int32_t frame[4]) {
  TextboxData* d = boxData(box);
  const int32_t w = frame[2], h = frame[3];
  // The frame's top is negative when it lies above the baseline, so its negation is the baseline's
  // distance from the top edge: top -12 and height 15 give b = 12. The inner max keeps the upper
  // limit from falling below the lower one, as std::clamp requires.
  const int32_t b = std::clamp(-frame[1], 0, std::max(h, 0));
  Point p[7] = {{0, b}, {0, 0}, {w, 0}, {w, h}, {0, h}, {0, b}, {w, b}};
  const int32_t angle = box->attr.w[TA_SHR_ANG1], shear = box->attr.w[TA_SHR_ANG0];
  if (angle || shear) {
    // Angles count 10000 to the degree, shear is in ten-thousandths. At 900000, s is -1 and c is
    // 0, so (x, y) becomes (y, -x). In an 80 by 15 frame the corner (80, 0) goes to (0, -80);
    // taking off the smallest y, -80, puts it at (0, 0) of a shape 15 wide and 80 high.
    const double a = angle * M_PI / 1800000.0, s = -std::sin(a), c = std::cos(a), sh = shear / 10000.0;
    for (Point& q : p) {
      const double x = q.x, y = q.y;
      q = {toCoord((c * sh - s) * y + c * x), toCoord((c + sh * s) * y + s * x)};
    }
    int32_t mx = p[0].x, my = p[0].y;
    for (const Point& q : p) mx = std::min(mx, q.x), my = std::min(my, q.y);
    for (Point& q : p) q = {int32_t(int64_t(q.x) - mx), int32_t(int64_t(q.y) - my)};
  }
  for (Point& q : p) q = {int32_t(int64_t(q.x) + box->extent.left), int32_t(int64_t(q.y) + box->extent.top)};
  // An array of seven or more points is reused, otherwise a new one replaces it. If that
  // allocation fails the count becomes 0, which fitToShape tests before writing.
  if (d->bounder.npts < 7 || !d->bounder.pts) {
    gfree(ge, d->bounder.pts);
    d->bounder.pts = static_cast<Point*>(gloc(ge, sizeof p));
  }
  gfree(ge, d->bounder.ctl);
  d->bounder.ctl = nullptr;
  d->bounder.nctl = 0;
  d->bounder.npts = d->bounder.pts ? 7 : 0;
  if (d->bounder.pts) std::memcpy(d->bounder.pts, p, sizeof p);
}

// With zoom 2000, view origin 100 and window corner 40, x = 110 maps to 2 * 10 + 40 = 60.
// geViewToDocX undoes the steps in reverse: (60 - 40) / 2 + 100 = 110.
int32_t geDocToViewX(const GE* ge, int32_t x) {
  return toCoord(per(ge->zoomX) * (double(x) - ge->viewX) + ge->winRect[0]);
}
int32_t geDocToViewY(const GE* ge, int32_t y) {
  return toCoord(per(ge->zoomY) * (double(y) - ge->viewY) + ge->winRect[1]);
}
int32_t geViewToDocX(const GE* ge, int32_t x) {
  return toCoord((double(x) - ge->winRect[0]) / per(ge->zoomX) + ge->viewX);
}
int32_t geViewToDocY(const GE* ge, int32_t y) {
  return toCoord((double(y) - ge->winRect[1]) / per(ge->zoomY) + ge->viewY);
}

void cvtInitTextEdit(GE* ge, thing* box, Kvtext* text, int zoom, int directPixel, int view) {
  // Old contents are wiped without being released, so the text must not own anything yet.
  std::memset(text, 0, sizeof *text);
  tInitTextAttrs(ge, box, text, directPixel);
  // The zoom has to be set before tInitTextBounder, which scales the text offsets by it.
  if (zoom) kvtSetZoom(text, ge->zoomX ? ge->zoomX : 1000, ge->zoomY ? ge->zoomY : 1000);
  tInitTextBounder(ge, box, text, view);
}

void tInitTextEdit(GE* ge, thing* t, Kvtext* text, int zoom, int directPixel) {
  cvtInitTextEdit(ge, t, text, zoom, directPixel, 1);
}

void gInstantiateTxt(GE* ge, thing* t, Kvtext* text, int zoom, int directPixel, int view) {
  cvtInitTextEdit(ge, t, text, zoom, directPixel, view);
  // Storing right after loading writes the laid-out extents and bounder back to the box. With add
  // at 0 the box is not entered in the paint list and no undo step is made.
  snapshotTextEdit(ge, text, t, 0);
}

void tInitTextBounder(GE* ge, thing* box, Kvtext* text, int view) {
  const TextboxData* d = boxData(box);
  if (!d) return;
  if (!hasPaths(box)) {
    Point at{box->extent.left, box->extent.top};
    if (view) at = {geDocToViewX(ge, at.x), geDocToViewY(ge, at.y)};
    // The offset runs from the box's corner to the text position at zoom 1000, hence the scaling.
    // snapshotTextBounder stores it as the negated left of the frame, so unchanged text keeps its
    // corner: left 100 and offset 3 put the text at 103, and a frame starting at -3 leads back to
    // 100.
    at.x = toCoord(at.x + d->textOffsetX * per(text->zoomX));
    at.y = toCoord(at.y + d->textOffsetY * per(text->zoomY));
    kvtRemoveFieldWidth(text);
    setPos(text, at);
    geApplyAlignment(ge, text, box);
    geApplyBounder(ge, text, box, nullptr);
    geApplyLineHeight(ge, text, box);
    geApplyTabRulerInfo(ge, text, box);
    kvtSetFieldWidth(text, d->fieldWidth);
    geApplyFieldTransform(ge, text, box);
    return;
  }
  TxOutline outline{};
  if (viewOutline(ge, box, view, &outline)) geApplyBounder(ge, text, box, &outline);
  geApplyLineHeight(ge, text, box);
  geApplyFieldTransform(ge, text, box);
  geApplyAlignment(ge, text, box);
  freeOutline(ge, &outline);
}

char* geGetTextBounder(Kvtext* text, int start, int count, int32_t box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0;
  if (char* err = getOverallBounder(text, start, count, box)) return err;
  Point now;
  kvtGetPos(text, &now);
  // The frame is moved by the gap between text->pos and the position kvtGetPos reports: with 50
  // and 48, a left of -3 becomes -1.
  box[0] = int32_t(int64_t(box[0]) + text->pos.x - now.x);
  box[1] = int32_t(int64_t(box[1]) + text->pos.y - now.y);
  return nullptr;
}

void geZoomTextBounder(GE*, Kvtext* text, int32_t box[4]) {
  int zx, zy;
  kvtGetZoom(text, &zx, &zy);
  if (zx == 1000 && zy == 1000) return;
  const double kx = per(zx), ky = per(zy);
  box[0] = toCoord(box[0] / kx);
  box[2] = toCoord(box[2] / kx);
  box[1] = toCoord(box[1] / ky);
  box[3] = toCoord(box[3] / ky);
}

void snapshotTextBounder(GE* ge, Kvtext* text, thing* box) {
  TextboxData* d = boxData(box);
  if (!d) return;
  if (!hasPaths(box)) {
    thing* related = nullptr;
    // A templated child takes the field width of the template's part, which has to happen before
    // the text is measured. Any other text child looks up its parent, for fitToShape below.
    if ((box->flags[3] & F3_TEXT_CHILD) && (box->flags[1] & F1_TEMPLATED)) {
      related = tGetTextTemplate(ge, box);
      if (related && related->kind == TEMPLATE && related->data)
        if (const thing* part = static_cast<const TemplateData*>(related->data)->part;
            part && part->data && (part->kind == TEXTBOX || part->kind == STXTBOX))
          kvtSetFieldWidth(text, static_cast<const TextboxData*>(part->data)->fieldWidth);
    } else if (box->flags[3] & F3_TEXT_CHILD) {
      related = tGetTextParent(ge, box);
    }
    int32_t b[4];
    measuredFrame(ge, text, b);
    Point p;
    kvtGetPos(text, &p);
    // The frame is relative to the text position and already at zoom 1000, so only the position
    // goes through the view conversion.
    box->extent.left = int32_t(int64_t(geViewToDocX(ge, p.x)) + b[0]);
    box->extent.top = int32_t(int64_t(geViewToDocY(ge, p.y)) + b[1]);
    box->extent.right = int32_t(int64_t(box->extent.left) + b[2]);
    box->extent.bottom = int32_t(int64_t(box->extent.top) + b[3]);
    d->textOffsetX = kvtHeld(-int64_t(b[0]));
    d->textOffsetY = kvtHeld(-int64_t(b[1]));
    Point f;
    kvtGetFixedPos(text, &f);
    d->fixedX = geViewToDocX(ge, f.x);
    d->fixedY = geViewToDocY(ge, f.y);
    int32_t frame[4] = {b[0], b[1], b[2], b[3]};
    // For turned or sheared text b encloses the turned shape, but tStoreTextFrame does the turning
    // itself and so needs the upright frame. It also starts from the box's left and top, which is
    // why the extents are set before it.
    if (box->attr.w[TA_SHR_ANG1] || box->attr.w[TA_SHR_ANG0]) uprightFrame(ge, text, box, frame);
    tStoreTextFrame(ge, box, frame);
    kvtGetFieldWidth(text, &d->fieldWidth);
    fitToShape(ge, box, related);
  }
  expandTextboxBounder(ge, text, box, &box->extent, &box->bounds);
  widenPaintList(ge, box);
}

void snapshotSaveAttrs(GE* ge, Kvtext* text, thing* box, const uint16_t* chars, int count) {
  TextboxData* d = boxData(box);
  if (!d) return;
  geUpdateDefAttrFromTextAtts(ge, text, box);
  if (count <= 0) {
    for (int i = 0; i < d->childCount; i++) disposeThing(ge, d->children[i], 1);
    gfree(ge, d->children);
    d->children = nullptr;
    d->childCount = 0;
    return;
  }
  TextAttr* runs = nullptr;
  int n = 0;
  if (!getTextAttrs(text, 0, -1, &runs, &n) || !runs) return;
  for (int i = n; i < d->childCount; i++) {
    disposeThing(ge, d->children[i], 1);
    // The slot is nulled so that, if regloc fails below, the array holds no pointer to a disposed
    // child.
    d->children[i] = nullptr;
  }
  if (n != d->childCount) {
    auto* kids = static_cast<thing**>(regloc(ge, d->children, sizeof(thing*) * size_t(n)));
    if (!kids) {
      freeTextAttrs(runs, n);
      return;
    }
    // New slots start null; the loop below makes a child for a null slot and reuses the others.
    for (int i = d->childCount; i < n; i++) kids[i] = nullptr;
    d->children = kids;
    d->childCount = n;
  }
  int at = 0;
  int32_t spaceBefore = 0, advance = text->lineHeight;
  for (int i = 0; i < n; i++) {
    thing*& c = d->children[i];
    if (!c) c = makeThing(ge, TEXT, &box->attr);
    if (!c) continue;
    c->attr.w[TA_HOR_JUST] = box->attr.w[TA_HOR_JUST];
    geUpdateAttrFromTextAtts(ge, &c->attr, &runs[i]);
    auto* td = static_cast<TextData*>(c->data);
    // Runs take consecutive stretches of the characters, each cut to what is left: with 10
    // characters, runs of 6 and 7 store 6 and 4.
    const int len = std::clamp(runs[i].count, 0, count - at);
    auto* s = static_cast<uint16_t*>(regloc(ge, td->chars, sizeof(uint16_t) * size_t(len + 1)));
    if (s) {
      if (len) std::memcpy(s, chars + at, sizeof(uint16_t) * size_t(len));
      s[len] = 0;
      td->chars = s;
      td->length = len;
    }
    at += len;
    // The first run sets the space before, later ones can only raise it. The advance starts from
    // the text's line height: 12 with runs of 10 and 14 gives 14.
    spaceBefore = i == 0 ? c->attr.w[TA_VSPACE0] : std::max(spaceBefore, c->attr.w[TA_VSPACE0]);
    advance = std::max(advance, c->attr.w[TA_VSPACE2]);
  }
  box->attr.w[TA_VSPACE0] = spaceBefore;
  box->attr.w[TA_VSPACE2] = advance;
  freeTextAttrs(runs, n);
}

// Returns 0 without a box and 1 after storing, except that with add set, a box already in the
// paint list returns what inPaintList reports and makes no undo step.
int snapshotTextEdit(GE* ge, Kvtext* text, thing* box, int add) {
  if (!box) return 0;
  uint16_t* chars = nullptr;
  int count = 0;
  getText(text, &chars, &count);
  if (count > 0 || hasPaths(box)) snapshotSaveAttrs(ge, text, box, chars, count);
  txfree(chars);
  // The bounder comes after the attributes because uprightFrame lays out its copy from the box,
  // which snapshotSaveAttrs may just have changed.
  snapshotTextBounder(ge, text, box);
  box->flags[2] &= uint8_t(~F2_ERASED);
  if (!add) return 1;
  if (int in = inPaintList(ge, box)) return in;
  setUndo(ge, kUndoAppend, 1);
  incrementUndoCounter(ge);
  tAddToPaintList(ge, box, -1, 0);
  return 1;
}
