// The boxes of things: the geometry box (`extent`) by kind, and the drawing box
// (`bounds`) grown by line width, markers, arrowheads and shadows; both limited by an
// optional clip rectangle. Groups are computed bottom-up.
#include <algorithm>
#include <cstdlib>

#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "kvfont.h"

namespace {

// The box must already hold a real point. Started from zeros, it would be stretched to the origin.
void widen(Extent* box, Point p) {
  box->left = std::min(box->left, p.x);
  box->top = std::min(box->top, p.y);
  box->right = std::max(box->right, p.x);
  box->bottom = std::max(box->bottom, p.y);
}

// The first box replaces the target, so stale or zero values there do not leak into the union.
void merge(Extent* target, const Extent& e, bool replace) {
  if (replace)
    *target = e;
  else
    unionVector(nullptr, target, &e, target);
}

// The rectangle of a clip record: its first path's points 0 (left-top) and 2.
bool clipRect(const ClipPath* c, Extent* r) {
  // The corners are returned as stored, so left can exceed right for an outline drawn from the
  // other side; thingClipBox is the one that sorts them.
  if (!c || !c->paths || c->npaths < 1 || c->paths[0].npts < 3 || !c->paths[0].pts) return false;
  const Point a = c->paths[0].pts[0], b = c->paths[0].pts[2];
  *r = {a.x, a.y, b.x, b.y};
  return true;
}

// Boxes that do not meet come out inverted: 0..10 cut by 20..30 gives left 20 and right 10.
// Callers that care test with inside_clip first.
void cut(Extent* e, const Extent& c) {
  e->left = std::max(e->left, c.left);
  e->top = std::max(e->top, c.top);
  e->right = std::min(e->right, c.right);
  e->bottom = std::min(e->bottom, c.bottom);
}

// Looks at the first path alone. pointBox reads that path's point 0, so it may be called just
// after this test has passed.
bool hasPoints(const thing* t) { return t->paths && t->npaths > 0 && t->paths[0].npts > 0; }

// The box over the points of every path, seeded with the first point.
void pointBox(const thing* t, Extent* out) {
  const Point p0 = t->paths[0].pts[0];
  Extent e{p0.x, p0.y, p0.x, p0.y};
  for (int k = 0; k < t->npaths; k++)
    for (int i = 0; i < t->paths[k].npts; i++) widen(&e, t->paths[k].pts[i]);
  *out = e;
}

// Without points, `out` keeps what the caller put there; clippedUnion puts the stored extent in it
// beforehand.
void pathExtent(const thing* t, Extent* out) {
  if (!hasPoints(t)) return;
  pointBox(t, out);
  Extent c;
  if (clipRect(t->clip, &c)) cut(out, c);
}

bool storedFrame(const thing* t) {
  const auto* b = static_cast<const TextboxData*>(t->data);
  return b && b->bounder.npts >= 7 && b->bounder.pts;
}

// A text box is laid out once, and its frame stored. A text that cannot be measured
// (no font map, a face the map lacks) keeps the frame it was stored with: an empty
// frame would lose the text's place and its hits.
void layOutTextbox(GE* ge, thing* t) {
  Kvtext text;
  // A temporary text object is built from the thing for measuring and is freed again below; the
  // probe box itself is not used, just whether measuring gave an error.
  tInitTextEdit(ge, t, &text, 1, 0);
  int32_t probe[4];
  char* err = geGetTextBounder(&text, 0, -1, probe);
  if (err && storedFrame(t)) {
    // The stored frame stands in for the drawing box, with the shadow added on top.
    t->bounds = t->extent;
    expandShadowOffsets(ge, t, &t->bounds);
  } else {
    snapshotTextBounder(ge, &text, t);
  }
  if (err) freeErrString(err);
  dkvtext(&text);
  // Set after a failed measurement too, so expandTextbox does not try the layout again on each
  // call.
  t->flags[3] |= F3_TEXT_LAID_OUT;
}

// Points of the thing's own path win over the text frame. The result also goes into t->extent,
// because layOutTextbox falls back on that value when the text cannot be measured.
void textboxExtent(GE* ge, thing* t, Extent* out) {
  if (hasPoints(t)) {
    pointBox(t, out);
    t->extent = *out;
    return;
  }
  auto* b = static_cast<const TextboxData*>(t->data);
  if (!b) return;
  // A frame of 6 points or fewer counts as not laid out. The layout may still leave no points, so
  // the next line checks again.
  if (b->bounder.npts <= 6) layOutTextbox(ge, t);
  if (b->bounder.npts < 1 || !b->bounder.pts) return;
  const int n = std::min(b->bounder.npts, 7);
  Extent e{b->bounder.pts[0].x, b->bounder.pts[0].y, b->bounder.pts[0].x, b->bounder.pts[0].y};
  for (int i = 1; i < n; i++) widen(&e, b->bounder.pts[i]);
  *out = e;
  t->extent = *out;
}

// Step one of a path's drawing box: the control points, cut to a clip.
void controlPointBox(GE* ge, const thing* t, const Extent* e, Extent* out) {
  *out = *e;
  if (t->clip) {
    clipPathControlPoints(ge, t, out);
  } else if (t->paths) {
    for (int k = 0; k < t->npaths; k++)
      for (int i = 0; i < t->paths[k].nctl; i++) widen(out, t->paths[k].ctl[i]);
  }
}

// Reads the boxes stored in the members, so these must be up to date; clippedExtents sees to that
// by handling members first. A group with no members leaves `out` as it was.
void groupBox(const thing* t, Extent* out, bool bounds) {
  const auto* g = static_cast<const GroupData*>(t->data);
  if (!g) return;
  bool first = true;
  for (int i = 0; i < g->count; i++) {
    const thing* m = g->members[i];
    if (!m) continue;
    merge(out, bounds ? m->bounds : m->extent, first);
    first = false;
  }
}

// A segment walk over the thing's control points or points, each piece
// cut to the clip rectangle; every cut end widens the box.
void clippedWalk(GE* ge, const thing* t, Extent* box, bool points) {
  // The box must be seeded by the caller. Paths with fewer than 3 points add nothing to it.
  if (!t->paths) return;
  for (int k = 0; k < t->npaths; k++) {
    const path& p = t->paths[k];
    const int n = points ? p.npts : p.nctl;
    const Point* v = points ? p.pts : p.ctl;
    if (n < 3) continue;
    for (int i = 0; i + 1 < n; i++) {
      int x1 = v[i].x, y1 = v[i].y, x2 = v[i + 1].x, y2 = v[i + 1].y;
      // Works on copies of the two ends, so the path is not changed. Without a usable clip
      // rectangle the ends pass through as they are.
      intersect_edge_to_clip(ge, t->clip, &x1, &y1, &x2, &y2);
      widen(box, {x1, y1});
      widen(box, {x2, y2});
    }
  }
}

int32_t clampTo(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

// Sorts the corners: points 0 and 2 at (50, 10) and (20, 40) give left 20, top 10, right 50,
// bottom 40. On false, `box` is untouched.
bool thingClipBox(const thing* t, Extent* box) {
  Extent r;
  if (!t || !clipRect(t->clip, &r)) return false;
  *box = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
  return true;
}

// All three blocks are obtained before the old clip is touched, so a failed allocation leaves the
// thing with its former clip.
void setThingClipBox(GE* ge, thing* t, const Extent& box) {
  auto* clip = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
  if (!clip || !p || !pts) {
    gfree(ge, clip);
    gfree(ge, p);
    gfree(ge, pts);
    return;
  }
  // The order matters: clipRect takes corners 0 and 2 as left-top and right-bottom. The fifth
  // point closes the outline.
  const Point corners[5] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom},
                            {box.left, box.top}};
  std::copy(corners, corners + 5, pts);
  *p = {5, 0, pts, nullptr};
  *clip = {p, 1};
  if (t->clip) {
    for (int i = 0; i < t->clip->npaths; i++) gfree(ge, t->clip->paths[i].pts);
    gfree(ge, t->clip->paths);
    gfree(ge, t->clip);
  }
  t->clip = clip;
  // The stored boxes were cut to the old clip and have to be worked out anew.
  calcExtents(ge, t);
}

// Moves each side outward by dx or dy. The sums are made in 64 bits because coordinates near the
// int limit would overflow.
void vectModify(GE*, Extent* box, int dx, int dy) {
  box->left = int32_t(int64_t(box->left) - dx);
  box->top = int32_t(int64_t(box->top) - dy);
  box->right = int32_t(int64_t(box->right) + dx);
  box->bottom = int32_t(int64_t(box->bottom) + dy);
}

void unionVector(GE*, const Extent* a, const Extent* b, Extent* out) {
  // The result is built apart from `out`, so `out` may be the same box as `a` or `b`, as it is in
  // merge.
  const Extent r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  *out = r;
}

// Left and top belong to the clip, right and bottom do not: against a clip of 0..100, a box of
// 100..120 is outside and one of -20..0 touches. The box may be unsorted, the clip may not. No
// clip means inside.
int inside_clip(const Extent* clip, const Extent* b) {
  if (!clip) return 1;
  return std::min(b->top, b->bottom) < clip->bottom && std::max(b->top, b->bottom) >= clip->top &&
         std::min(b->left, b->right) < clip->right && std::max(b->left, b->right) >= clip->left;
}

void intersect_edge_to_clip(GE*, const ClipPath* clip, int* x1, int* y1, int* x2, int* y2) {
  Extent r;
  if (!clipRect(clip, &r)) return;
  const auto code = [&](int x, int y) {
    // One bit for each side the point lies beyond; 0 is inside, and a point off a corner has two
    // bits set.
    return (x < r.left ? 1 : 0) | (x > r.right ? 2 : 0) | (y < r.top ? 4 : 0) | (y > r.bottom ? 8 : 0);
  };
  // The original ends are kept, so the second end is cut on the same line even after the first has
  // moved.
  const double ax = *x1, ay = *y1, bx = *x2, by = *y2;
  // The crossing of the whole segment with a vertical or horizontal edge.
  const auto atX = [&](int x) { return ax == bx ? *y1 : toCoord(ay + (by - ay) / (bx - ax) * (x - ax)); };
  const auto atY = [&](int y) { return ay == by ? *x1 : toCoord(ax + (bx - ax) / (by - ay) * (y - ay)); };
  int* xs[2] = {x1, x2};
  int* ys[2] = {y1, y2};
  for (int e = 0; e < 2; e++) {
    // Each pass moves the end onto one edge. For a rectangle of 0..100 and a segment from (-50, 0)
    // to (50, 100), the first end goes to (0, 50). The limit of four passes stops a segment that
    // misses the rectangle from bouncing between edges.
    for (int pass = 0; pass < 4; pass++) {
      const int c = code(*xs[e], *ys[e]);
      if (!c) break;
      if (c & 1) {
        *ys[e] = atX(r.left);
        *xs[e] = r.left;
      } else if (c & 2) {
        *ys[e] = atX(r.right);
        *xs[e] = r.right;
      } else if (c & 4) {
        *xs[e] = atY(r.top);
        *ys[e] = r.top;
      } else {
        *xs[e] = atY(r.bottom);
        *ys[e] = r.bottom;
      }
    }
    // A segment that misses the rectangle still ends on it.
    *xs[e] = clampTo(*xs[e], r.left, r.right);
    *ys[e] = clampTo(*ys[e], r.top, r.bottom);
  }
}

void clipPathControlPoints(GE* ge, const thing* t, Extent* box) { clippedWalk(ge, t, box, false); }

void clipPathExtent(GE* ge, const thing* t, Extent* box) {
  const ClipPath* c = t->clip;
  // The box starts at the clip's first corner, which therefore stays part of the result. Without a
  // clip outline it grows from the caller's values.
  if (c && c->paths && c->npaths > 0 && c->paths[0].npts > 0) {
    const Point p = c->paths[0].pts[0];
    *box = {p.x, p.y, p.x, p.y};
  }
  clippedWalk(ge, t, box, true);
}

// Kinds not listed, and things lacking the needed data, leave `out` alone, so it should hold a
// usable box on entry.
void tExtent(GE* ge, thing* t, Extent* out) {
  switch (t->kind) {
    case TEXTBOX:
    case STXTBOX: textboxExtent(ge, t, out); break;
    case IMAGE: {
      const auto* im = static_cast<const ImageData*>(t->data);
      if (!im || im->corners.npts < 1 || !im->corners.pts) break;
      const Point* c = im->corners.pts;
      Extent e{c[0].x, c[0].y, c[0].x, c[0].y};
      for (int i = 1; i < std::min(im->corners.npts, 4); i++) widen(&e, c[i]);
      *out = e;
      break;
    }
    case POLYLINE:
    case STROKE:
    case LINE:
    case RECTANGLE:
    case ELLIPSE:
    case REGULAR_POLY: pathExtent(t, out); break;
    case GROUP: groupBox(t, out, false); break;
    case INSET:
      if (t->data) *out = static_cast<const InsetData*>(t->data)->area;
      break;
    case TEMPLATE:
      if (t->data) *out = static_cast<const TemplateData*>(t->data)->area;
      break;
    default: break;
  }
}

void expandShadowOffsets(GE* ge, const thing* t, Extent* box) {
  if (!tShadowed(ge, t)) return;
  const int dx = t->attr.w[TA_SHADOW_X], dy = t->attr.w[TA_SHADOW_Y];
  // An embossed thing is drawn on both sides, so the box grows all round; a plain shadow moves one
  // side per axis. Offsets of -30 and 20 lower left by 30 and raise bottom by 20.
  if (tEmbossed(ge, t, 1) || tEmbossed(ge, t, 2)) {
    // The absolute value is taken in 64 bits and then limited, as negating the lowest int would
    // overflow.
    vectModify(ge, box, int(std::min<int64_t>(std::llabs(dx), INT32_MAX)), int(std::min<int64_t>(std::llabs(dy), INT32_MAX)));
    return;
  }
  if (dx < 0) box->left = int32_t(int64_t(box->left) + dx);
  if (dx > 0) box->right = int32_t(int64_t(box->right) + dx);
  if (dy < 0) box->top = int32_t(int64_t(box->top) + dy);
  if (dy > 0) box->bottom = int32_t(int64_t(box->bottom) + dy);
}

void expandTextboxBounder(GE* ge, Kvtext* text, const thing* t, const Extent* e, Extent* out) {
  if (hasPoints(t)) {
    controlPointBox(ge, t, e, out);
  } else {
    int32_t b[4];
    if (char* err = geGetTextBounder(text, 0, -1, b)) freeErrString(err);
    // b[2] and b[3] serve as width and height; if either is 0 the geometry box is used instead.
    if (b[2] != 0 && b[3] != 0) {
      Point p;
      kvtGetPos(text, &p);
      b[0] = int32_t(int64_t(b[0]) + p.x);
      b[1] = int32_t(int64_t(b[1]) + p.y);
      kvtZoomBounder(text, b);
      // Zoom is in thousandths, and 0 counts as 1000, which also avoids dividing by zero below.
      const double zx = (ge->zoomX ? ge->zoomX : 1000) / 1000.0, zy = (ge->zoomY ? ge->zoomY : 1000) / 1000.0;
      // Turns a zoomed window position back into a document one. With zoom 2000, b[0] 300, window
      // left 100 and viewX 50: (600 - 100) / 2 + 50 = 300.
      const int32_t x = toCoord((zx * b[0] - ge->winRect[0]) / zx + ge->viewX);
      const int32_t y = toCoord((zy * b[1] - ge->winRect[1]) / zy + ge->viewY);
      *out = {x, y, int32_t(int64_t(x) + b[2]), int32_t(int64_t(y) + b[3])};
    } else {
      *out = *e;
    }
  }
  expandShadowOffsets(ge, t, out);
}

void expandTextbox(GE* ge, thing* t, const Extent* e, Extent* out) {
  if (ge->docKind == 2 && ge->presView == 5) {
    *out = t->bounds;
    return;
  }
  // The text being edited is measured from the live edit state, since its stored bounds may be
  // behind. It is matched by id, not by address.
  if (const thing* active = geGetActiveText(ge); active && active->id == t->id) {
    expandTextboxBounder(ge, &ge->textEdit, t, e, out);
    return;
  }
  if (!(t->flags[3] & F3_TEXT_LAID_OUT)) layOutTextbox(ge, t);
  *out = t->bounds;
}

void expandPath(GE* ge, const thing* t, const Extent* e, Extent* out) {
  controlPointBox(ge, t, e, out);
  const int width = t->attr.w[TA_THICKNESS];
  int mw = 0, mh = 0;
  if (t->attr.w[TA_MARKER] != 0) {
    // With a thickness of 100 the marker size is 30, giving 192 by 224. Odd sizes are then rounded
    // up to even.
    mrkrSize(ge, toCoord(width * 4.0 * 75 / 1000), &mw, &mh);
    mw += mw & 1;
    mh += mh & 1;
  }
  // Half the line width, rounded up: 4 gives 2 and 5 gives 3.
  const int h = width / 2 + (width % 2 != 0);
  vectModify(ge, out, std::max(h, mw), std::max(h, mh));
  if (hasPoints(t)) {  // arrow boxes are seeded at the path's end points
    Extent a = *out, b = *out;
    gGetArrowSize(ge, t, &a, &b);
    // The arrow boxes cover bare outlines, so they need the line width added on their own before
    // joining the box.
    vectModify(ge, &a, h, h);
    vectModify(ge, &b, h, h);
    unionVector(ge, out, &a, out);
    unionVector(ge, out, &b, out);
  }
  // Comes last, so that the shadow of line, markers and arrowheads together is covered.
  expandShadowOffsets(ge, t, out);
}

void expand_t(GE* ge, thing* t, const Extent* e, Extent* out) {
  switch (t->kind) {
    case TEXTBOX:
    case STXTBOX: expandTextbox(ge, t, e, out); break;
    case IMAGE:
    case POLYLINE:
    case STROKE:
    case LINE:
    case RECTANGLE:
    case ELLIPSE:
    case REGULAR_POLY: expandPath(ge, t, e, out); break;
    case GROUP: groupBox(t, out, true); break;
    case INSET:
    case TEMPLATE:
    case REGION: *out = *e; break;
    default: break;
  }
}

// Both boxes are worked out in locals first, since the targets may be the thing's own extent and
// bounds. Returns whether the thing touches the clip; if not, the targets are unchanged.
int clippedUnion(GE* ge, thing* t, const Extent* clip, Extent* extentTarget, Extent* boundsTarget, int replace) {
  Extent e = t->extent;
  tExtent(ge, t, &e);
  int touches = inside_clip(clip, &e);
  Extent b = t->bounds;
  if (boundsTarget) {
    expand_t(ge, t, &e, &b);
    // A thing whose geometry lies outside the clip can still reach into it with its line width,
    // arrowheads or shadow.
    if (!touches) touches = inside_clip(clip, &b);
  }
  if (extentTarget && touches) {
    if (clip) cut(&e, *clip);
    merge(extentTarget, e, replace);
  }
  if (boundsTarget && touches) {
    if (clip) cut(&b, *clip);
    merge(boundsTarget, b, replace);
  }
  return touches;
}

void unionExtents(GE* ge, thing* t, Extent* extentTarget, Extent* boundsTarget, int replace) {
  clippedUnion(ge, t, nullptr, extentTarget, boundsTarget, replace);
}

int clippedExtents(GE* ge, thing* t, const Extent* clip) {
  if (!t) return 0;
  // A single thing replaces its own boxes with the new ones.
  if (t->kind != GROUP) return clippedUnion(ge, t, clip, &t->extent, &t->bounds, 1);
  auto* g = static_cast<GroupData*>(t->data);
  if (!g) return 0;
  bool first = true;
  for (int i = 0; i < g->count; i++) {
    thing* m = g->members[i];
    // The member is brought up to date before it is merged, as groupBox reads stored boxes.
    // Members that miss the clip are left out.
    if (!m || !clippedExtents(ge, m, clip)) continue;
    clippedUnion(ge, m, clip, &t->extent, &t->bounds, first);
    first = false;
  }
  // True if at least one member touched the clip; otherwise the group keeps its old boxes.
  return !first;
}

void calcExtents(GE* ge, thing* t) { clippedExtents(ge, t, nullptr); }

// In an unmirrored image, corner 1 lies right of corner 0 and corner 3 below it. Corner 0 at x =
// 200 and corner 1 at x = 50 means mirrored in x. Fewer than four corners count as unmirrored.
void imageMirrors(const ImageData* im, bool* acrossX, bool* acrossY) {
  *acrossX = *acrossY = false;
  if (!im || !im->corners.pts || im->corners.npts < 4) return;
  const Point* p = im->corners.pts;
  *acrossX = p[1].x < p[0].x;
  *acrossY = p[3].y < p[0].y;
}
