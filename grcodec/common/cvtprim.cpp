// Constructors of converted documents: things on the current paint list, their
// one path each in document coordinates, fonts and text runs, fill percentages,
// the transparent colour, markers and ellipse polygons (sines in steps of six
// degrees, in units of 1/16384).
#include "cvtprim.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtstream.h"
#include "cvt_text.h"
#include "cvtview.h"
#include "gedoc.h"
#include "xlt.h"

namespace {

// 16384 sin(6k degrees), k = 0 to 15.
constexpr int coeffs[16] = {0,     1713,  3406,  5063,  6664,  8192,  9630,  10963,
                            12176, 13255, 14189, 14968, 15582, 16026, 16294, 16384};

// One outline on a small grid centred on 0, with y growing downwards. Only the first count of the
// 25 places are used, and CvtMarker scales them. The longest outline needs all 25, so a longer one
// needs a bigger array.
struct Marker {
  int count;
  Point pts[25];
};

// Indexed by the marker attribute less one. Each outline repeats its first point as its last, and
// count includes that repeat, so the path closes by itself.
constexpr Marker markerShape[13] = {
    {5, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}}},
    {13, {{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1},
          {-1, -1}, {-1, -3}}},
    {11, {{0, -4}, {1, -1}, {4, -1}, {2, 1}, {3, 4}, {0, 2}, {-3, 4}, {-2, 1}, {-4, -1}, {-1, -1}, {0, -4}}},
    {9, {{1, -3}, {3, -1}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3}, {1, -3}}},
    {13, {{-3, -2}, {-2, -3}, {0, -1}, {2, -3}, {3, -2}, {1, 0}, {3, 2}, {2, 3}, {0, 1}, {-2, 3}, {-3, 2},
          {-1, 0}, {-3, -2}}},
    {5, {{-3, 0}, {0, -3}, {3, 0}, {0, 3}, {-3, 0}}},
    {4, {{-3, 3}, {3, 3}, {0, -3}, {-3, 3}}},
    {5, {{-4, -1}, {0, 2}, {3, -4}, {-1, 0}, {-4, -1}}},
    {4, {{-3, -3}, {3, -3}, {0, 3}, {-3, -3}}},
    {17, {{-4, -4}, {-1, -2}, {0, -4}, {1, -2}, {4, -4}, {2, -1}, {4, 0}, {2, 1}, {4, 4}, {1, 2}, {0, 4},
          {-1, 2}, {-4, 4}, {-2, 1}, {-4, 0}, {-2, -1}, {-4, -4}}},
    {25, {{-4, -2}, {-3, -4}, {-1, -2}, {-1, -4}, {1, -4}, {1, -2}, {3, -4}, {4, -2}, {2, -1},
          {4, -1},  {4, 1},   {2, 1},   {4, 2},   {3, 4},  {1, 2},  {1, 4},  {-1, 4}, {-1, 2},
          {-3, 4},  {-4, 2},  {-2, 1},  {-4, 1},  {-4, -1}, {-2, -1}, {-4, -2}}},
    {19, {{-3, -1}, {-2, -2}, {-1, -1}, {-1, -3}, {1, -3}, {1, -1}, {2, -2}, {3, -1}, {1, 0}, {3, 1},
          {2, 2},   {1, 1},   {1, 3},   {-1, 3},  {-1, 1}, {-2, 2}, {-3, 1}, {-1, 0}, {-3, -1}}},
    {21, {{-1, -1}, {-1, -2}, {-2, -3}, {2, -3}, {1, -2}, {1, -1}, {2, -1}, {3, -2}, {3, 2}, {2, 1}, {1, 1},
          {1, 2},   {2, 3},   {-2, 3},  {-1, 2}, {-1, 1}, {-2, 1}, {-3, 2}, {-3, -2}, {-2, -1}, {-1, -1}}},
};

// A fill pattern number and its share out of 1000, so 625 stands for 62.5 percent.
struct PatternPercent {
  int pattern;
  int percent;
};
// No pattern and no percentage occurs twice, so the table can be searched from either side and the
// nine pairs convert back and forth without loss.
constexpr PatternPercent kFillPercents[] = {{5, 1000}, {14, 875}, {4, 750}, {22, 625}, {3, 500},
                                            {11, 375}, {2, 250},  {13, 125}, {1, 0}};

// The offset that turns a caller's coordinates into stored ones. With the origin 60250 set by
// ResetGEstate, an x of 1000 is stored as 61250. Points read back from a thing already contain it
// and must not be moved again.
Point origin(GE* ge) { return {ge->pageOriginX, ge->pageOriginY}; }

// The thing's one path: n points copied, moved by the origin (null points: none).
bool setOnePath(GE* ge, thing* t, const Point* pts, int n, const Point* ctl = nullptr, int m = 0) {
  // The path is hung on the thing before its arrays are allocated, and each count is set only once
  // its array is filled. After a failure the thing can therefore be disposed of whole, which is
  // what made() does when it is passed false.
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  if (!p) return false;
  *p = path{0, 0, nullptr, nullptr};
  t->paths = p;
  t->npaths = 1;
  const Point o = origin(ge);
  if (n > 0) {
    p->pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n)));
    if (!p->pts) return false;
    for (int i = 0; i < n; i++) p->pts[i] = {pts[i].x + o.x, pts[i].y + o.y};
    p->npts = n;
  }
  if (m > 0) {
    p->ctl = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(m)));
    if (!p->ctl) return false;
    for (int i = 0; i < m; i++) p->ctl[i] = {ctl[i].x + o.x, ctl[i].y + o.y};
    p->nctl = m;
  }
  return true;
}

// Extents in the order given, moved by the origin, and the five-point rectangle path.
bool setBox(GE* ge, thing* t, int x1, int y1, int x2, int y2) {
  // The corners are not sorted: a box drawn from right to left keeps left greater than right until
  // primFix swaps them.
  const Point o = origin(ge);
  t->extent = {x1 + o.x, y1 + o.y, x2 + o.x, y2 + o.y};
  const Point box[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  return setOnePath(ge, t, box, 5);
}

// Smallest box round n points. With no points the extent is left as it was, so the caller has to
// set it in that case.
void pointsBox(const Point* pts, int n, Extent* e) {
  if (n <= 0) return;
  e->left = e->right = pts[0].x;
  e->top = e->bottom = pts[0].y;
  for (int i = 1; i < n; i++) {
    e->left = std::min(e->left, pts[i].x);
    e->right = std::max(e->right, pts[i].x);
    e->top = std::min(e->top, pts[i].y);
    e->bottom = std::max(e->bottom, pts[i].y);
  }
}

// Common ending of the constructors. A null thing passes through as null, a thing whose
// construction failed is disposed of here, and a good one is appended to the paint list if asked
// for. Callers must not touch t after a null result. Only an added thing becomes curPart.
thing* made(GE* ge, CvtState* st, thing* t, bool ok, bool add) {
  if (!t) return nullptr;
  if (!ok) {
    disposeThing(ge, t, 1);
    return nullptr;
  }
  if (add) {
    cvtAddToPaintList(ge, t, -1);
    st->curPart = t;
  }
  return t;
}

// The minus-cosine and sine of a whole 6-degree step, k brought into 0..60 first.
void stepDirection(int k, int* minusCosine, int* sine) {
  // The table covers one quarter turn, and the other three mirror it or change its sign. Step 20,
  // which is 120 degrees, gives coeffs[5] = 8192 and coeffs[10] = 14189: right of the centre and
  // below it. One subtraction of 60 is enough for k up to 120, and step 60 gives the same
  // direction as step 0.
  if (k > 60) k -= 60;
  if (k <= 15) {
    *minusCosine = -coeffs[15 - k];
    *sine = coeffs[k];
  } else if (k <= 30) {
    *minusCosine = coeffs[k - 15];
    *sine = coeffs[30 - k];
  } else if (k <= 45) {
    *minusCosine = coeffs[45 - k];
    *sine = -coeffs[k - 30];
  } else {
    *minusCosine = -coeffs[k - 45];
    *sine = -coeffs[60 - k];
  }
}

// The point of step k on the ellipse.
Point stepPoint(int k, int cx, int cy, int rx, int ry) {
  // The shift by 14 takes out the factor 16384. The product is formed in int first, so a radius
  // has to stay below 131072.
  int mc, s;
  stepDirection(k, &mc, &s);
  return {cx + ((s * rx) >> 14), cy + ((mc * ry) >> 14)};
}

}  // namespace

// --- Things and the paint list -------------------------------------------------------

thing* CvtPrim(GE* ge, CvtState* st, int kind, int add) {
  thing* t = CvtPartGenesis2(ge, st, kind, &st->curAttrs);
  return made(ge, st, t, true, add != 0);
}

// Takes the document's default attributes instead of the state's, and leaves the paint list and
// curPart alone.
thing* makePrim(GE* ge, int kind) { return makeThing(ge, kind, &ge->defAttr); }

int tAddToPaintList(GE* ge, thing* t, int position) { return cvtAddToPaintList(ge, t, position); }

void cvt_remove_from_plist(GE* ge, int index) {
  if (ge->paintList && ge->paintList->data) removeFromGroup(ge, ge->paintList, index);
}

void CalcBounds(GE*, thing* t) {
  // Only these three kinds take their extent from their points. For other kinds, or without a
  // first path that has points, the extent stays as it is. Later paths are not looked at.
  if (t->kind != POLYLINE && t->kind != STROKE && t->kind != LINE) return;
  if (t->npaths < 1 || !t->paths || t->paths[0].npts < 1) return;
  pointsBox(t->paths[0].pts, t->paths[0].npts, &t->extent);
}

void primFix(GE* ge, thing* t, int kind) {
  Extent& e = t->extent;
  // Both directions are noted before anything is swapped, because the angles of an arc are
  // mirrored further down according to them.
  const bool swapX = e.right < e.left, swapY = e.bottom < e.top;
  if (swapX) std::swap(e.left, e.right);
  if (swapY) std::swap(e.top, e.bottom);
  if (kind != ELLIPSE || !t->data) return;
  auto* d = static_cast<EllData*>(t->data);
  // A full ellipse looks the same when mirrored, so its angles stay 0 and 3600.
  if (d->startAngle == 0 && d->endAngle == 3600) return;
  if (swapX) ellFlip(ge, &d->startAngle, &d->endAngle, 3600);
  if (swapY) ellFlip(ge, &d->startAngle, &d->endAngle, 1800);
}

// --- Shapes ----------------------------------------------------------------------------

int CvtLine(GE* ge, CvtState* st, int x1, int y1, int x2, int y2) {
  thing* t = CvtPartGenesis2(ge, st, LINE, &st->curAttrs);
  const Point o = origin(ge);
  const Point pts[2] = {{x1, y1}, {x2, y2}};
  const bool ok = t && setOnePath(ge, t, pts, 2);
  // The extent keeps the direction of the line, from first to second point, and is not sorted as
  // pointsBox would do.
  if (t) t->extent = {x1 + o.x, y1 + o.y, x2 + o.x, y2 + o.y};
  return made(ge, st, t, ok, true) ? 0 : 1;
}

// Makes the polyline without adding it to the paint list; CvtPoly does that afterwards.
thing* CvtCreatePoly(GE* ge, CvtState* st, const Point* points, int n) {
  thing* t = CvtPartGenesis2(ge, st, POLYLINE, &st->curAttrs);
  if (!t) return nullptr;
  const bool ok = setOnePath(ge, t, points, n);
  if (ok) {
    if (n > 0) {
      // The box is taken from the stored points, which already contain the origin, so nothing is
      // added here.
      pointsBox(t->paths[0].pts, n, &t->extent);
    } else {
      // With a count of zero the extent shrinks to the first point, so points must refer to at
      // least one point even then.
      const Point o = origin(ge);
      t->extent = {points[0].x + o.x, points[0].y + o.y, points[0].x + o.x, points[0].y + o.y};
    }
  }
  return made(ge, st, t, ok, false);
}

int CvtPoly(GE* ge, CvtState* st, const Point* points, int n) {
  thing* t = CvtCreatePoly(ge, st, points, n);
  // A null thing from the constructor comes back from made() as null and so becomes the result 1.
  // The other wrappers that end this way rely on the same thing.
  return made(ge, st, t, true, true) ? 0 : 1;
}

int CvtSpline(GE* ge, CvtState* st, int n, const Point* points, int m, const Point* controls) {
  thing* t = CvtPartGenesis2(ge, st, POLYLINE, &st->curAttrs);
  const bool ok = t && setOnePath(ge, t, points, n, controls, m);
  if (ok && n > 0) {
    // The control points count towards the box as well as the points on the curve, so the extent
    // can be larger than the visible curve but takes in every handle.
    std::vector<Point> all(t->paths[0].pts, t->paths[0].pts + n);
    if (m > 0) all.insert(all.end(), t->paths[0].ctl, t->paths[0].ctl + m);
    pointsBox(all.data(), int(all.size()), &t->extent);
  }
  return made(ge, st, t, ok, true) ? 0 : 1;
}

int CvtCircle(GE* ge, CvtState* st, Point centre, int radius) {
  thing* t = CvtPartGenesis2(ge, st, ELLIPSE, &st->curAttrs);
  const bool ok =
      t && setBox(ge, t, centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
  if (ok) {
    // The arc comes from the state, whose angles are 0 and 3600 after mlInit or ResetCvtState, a
    // full circle. A reader that wants an arc sets them before the call.
    auto* d = static_cast<EllData*>(t->data);
    d->startAngle = st->startAngle;
    d->endAngle = st->endAngle;
  }
  return made(ge, st, t, ok, true) ? 0 : 1;
}

thing* CvtCreateEllipse(GE* ge, CvtState* st, Point centre, int width, int height, int startAngle,
                        int endAngle) {
  thing* t = CvtPartGenesis2(ge, st, ELLIPSE, &st->curAttrs);
  if (!t) return nullptr;
  // Halving drops the remainder, so a width of 101 gives a half width of 50 and a box 100 wide
  // that is still symmetrical about the centre.
  const int hw = width / 2, hh = height / 2;
  const bool ok = setBox(ge, t, centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
  if (ok) {
    auto* d = static_cast<EllData*>(t->data);
    d->sides = 0;
    d->startAngle = startAngle;
    d->endAngle = endAngle;
  }
  return made(ge, st, t, ok, false);
}

int CvtEllipse(GE* ge, CvtState* st, Point centre, int width, int height, int startAngle, int endAngle) {
  thing* t = CvtCreateEllipse(ge, st, centre, width, height, startAngle, endAngle);
  return made(ge, st, t, true, true) ? 0 : 1;
}

// The plain rectangle, not yet on the paint list, so that CvtRoundRect can set the corner radii
// before it is added.
thing* CvtRectOrg(GE* ge, CvtState* st, int x1, int y1, int x2, int y2) {
  thing* t = CvtPartGenesis2(ge, st, RECTANGLE, &st->curAttrs);
  if (!t) return nullptr;
  return made(ge, st, t, setBox(ge, t, x1, y1, x2, y2), false);
}

int CvtRect(GE* ge, CvtState* st, int x1, int y1, int x2, int y2) {
  thing* t = CvtRectOrg(ge, st, x1, y1, x2, y2);
  return made(ge, st, t, true, true) ? 0 : 1;
}

int CvtRoundRect(GE* ge, CvtState* st, int x1, int y1, int x2, int y2, int rx, int ry) {
  thing* t = CvtRectOrg(ge, st, x1, y1, x2, y2);
  if (t) {
    auto* d = static_cast<RectData*>(t->data);
    d->radiusX = rx;
    d->radiusY = ry;
  }
  return made(ge, st, t, true, true) ? 0 : 1;
}

// Makes one polyline with a path for each point of t's first path, the marker outline being placed
// round that point. The result is on no paint list and belongs to the caller. The source points
// are in document coordinates already, so the origin is not added.
thing* CvtMarker(GE* ge, const thing* t) {
  if (!t->paths || t->npaths < 1) return nullptr;
  int thickness = t->attr.w[TA_THICKNESS];
  if (thickness > 1 && ge->cvt.rezX != 100) thickness--;
  // The size grows slowly with the line thickness. At thickness 28 and a rezX of 1000, 27 is used:
  // 0.075 * 27 is 2.025, cut to 2, which makes s 4. A grid unit is then 24 across and 28 down.
  const int s = std::max(int(0.075 * thickness), 0) + 2;
  // Marker numbers 1 to 13 choose the outlines, and anything outside that range falls back to the
  // nearest end.
  const Marker& shape = markerShape[std::clamp(t->attr.w[TA_MARKER] - 1, 0, 12)];
  const path& source = t->paths[0];
  thing* m = makeThing(ge, POLYLINE, &t->attr);
  if (!m) return nullptr;
  const int n = std::max(source.npts, 0);
  // Room for at least one path, so a source without points never asks for zero bytes.
  m->paths = static_cast<path*>(gloc(ge, sizeof(path) * size_t(std::max(n, 1))));
  if (!m->paths) {
    disposeThing(ge, m, 1);
    return nullptr;
  }
  for (int i = 0; i < n; i++) {
    path& p = m->paths[i];
    p = path{0, 0, nullptr, nullptr};
    // The count goes up as soon as the path is blanked and before its points are allocated, so
    // that disposing after a failure meets only initialised paths.
    m->npaths = i + 1;
    p.pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(shape.count)));
    if (!p.pts) {
      disposeThing(ge, m, 1);
      return nullptr;
    }
    p.npts = shape.count;
    const Point at = source.pts[i];
    // Filled from the last point to the first.
    for (int k = 0; k < shape.count; k++)
      p.pts[shape.count - 1 - k] = {6 * s * shape.pts[k].x + at.x, 7 * s * shape.pts[k].y + at.y};
  }
  int32_t* w = m->attr.w;
  // These words replace what was copied from the source, so a marker does not take over the line's
  // colours, fill pattern or thickness.
  w[TA_LINE_FG] = w[TA_FILL_FG] = 1;
  w[TA_LINE_BG] = w[TA_FILL_BG] = 2;
  w[TA_FILL_PAT] = 0;
  w[TA_THICKNESS] = 1;
  return m;
}

void CvtAngles(int* start, int* end) {
  // Corrects by one turn only, so the angles given have to lie between -360 and 719.
  auto normal = [](int a) { return a < 0 ? a + 360 : a > 359 ? a - 360 : a; };
  auto clockwise = [](int a) { return a <= 90 ? 90 - a : 450 - a; };
  // Reversing the direction of turning also swaps the two ends. From 0 to 90 becomes a = 90 and b
  // = 0, giving 0 to 900. From 90 to 0 becomes 900 to 3600, the added turn keeping the end behind
  // the start. Equal angles give a whole turn.
  const int a = clockwise(normal(*start)), b = clockwise(normal(*end));
  *start = 10 * b;
  *end = 10 * a + (a <= b ? 3600 : 0);
}

// --- Fonts, text, fills and colours -----------------------------------------------------

int GetKvFontSize(GE*, int points) {
  // Goes to one of eight fixed sizes: 17 becomes 18, and anything above 30 becomes 36.
  if (points <= 7) return 6;
  if (points <= 9) return 8;
  if (points <= 11) return 10;
  if (points <= 13) return 12;
  if (points <= 16) return 14;
  if (points <= 21) return 18;
  if (points <= 30) return 24;
  return 36;
}

thing* CvtAddText(GE* ge, CvtState* st, thing* textBox, const char* font, int size, int bold, int italic, int n,
                  const char* text) {
  auto* box = static_cast<TextboxData*>(textBox->data);
  if (!box || n < 0) return nullptr;
  // The list of children grows by one place. It may move, so the box takes the new pointer at
  // once, but childCount rises only when the run is ready; a failure in between leaves the box
  // with its old children.
  auto* runs = static_cast<thing**>(regloc(ge, box->children, sizeof(thing*) * size_t(box->childCount + 1)));
  if (!runs) return nullptr;
  box->children = runs;
  thing* run = makeThing(ge, TEXT, &textBox->attr);
  if (!run) return nullptr;
  auto* data = static_cast<TextData*>(run->data);
  data->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(n + 1)));
  if (!data->chars) {
    disposeThing(ge, run, 1);
    return nullptr;
  }
  // One place more than n and all of it zero, so the characters always end in a zero.
  std::memset(data->chars, 0, sizeof(uint16_t) * size_t(n + 1));
  // The cast to an unsigned byte keeps codes above 127 positive: 0xE9 becomes 233 and not a
  // sign-extended value.
  for (int i = 0; i < n && text[i]; i++) data->chars[i] = uint8_t(text[i]);
  data->length = n;
  runs[box->childCount++] = run;
  int32_t* cur = st->curAttrs.w;
  CvtGetIndexToKvFonts(ge, st, font);
  // Size is kept multiplied by the field's vertical scale. Size 17 at the usual scale of 10000
  // gives 18 * 10000 = 180000, the value that cvtInitAttrs starts with.
  cur[TA_SIZE] = GetKvFontSize(ge, size) * cur[TA_FLD_YSCALE];
  cur[TA_BOLD] = bold;
  cur[TA_ITALICS] = italic;
  // The state is changed first and then copied, so the size, bold and italic set here stay current
  // for later things. The two fill words below are set in the run alone.
  run->attr = st->curAttrs;
  run->attr.w[TA_FILL_PAT] = 1000;
  run->attr.w[TA_FILL_TYPE] = 5;
  calcExtents(ge, run);
  return run;
}

int CvtGetPercentFill(GE*, int pattern) {
  for (const PatternPercent& p : kFillPercents)
    if (p.pattern == pattern) return p.percent;
  // A number that is not in the table comes back unchanged.
  return pattern;
}

int CvtGetPatnFromPercent(void*, int percent) {
  for (const PatternPercent& p : kFillPercents)
    if (p.percent == percent) return p.pattern;
  // Only exact shares are found, with no rounding: 500 gives pattern 3, but 400 gives 1, the
  // pattern for 0.
  return 1;
}

void SetToTransparent(GE* ge, CvtState*, ThingAttr* attr, int keyword) {
  mlKvColormap(ge);
  if (ge->cmapCount < 1) return;
  // An entry flagged transparent in the first colour map is used again, and one is added only when
  // there is none, so repeated calls do not fill the map.
  int index = -1;
  const cmap& map = ge->cmaps[0];
  for (int i = 0; i < map.count && index < 0; i++)
    if (map.entries[i].key & kColorTransparent) index = i;
  if (index < 0) index = mlLoadCmapEntry(ge, 0, XLT("Transparent"), 0, 0, 0, 0, 0, 1);
  // This test comes after the map has been dealt with, so the transparent entry exists even when
  // the keyword is out of range and attr stays unchanged.
  if (keyword < 0 || keyword >= kTokCount || index < 0) return;
  struct Target {
    const char* keyword;
    int word;
  };
  // Four colour words, each with a long and a short spelling. Any other keyword leaves attr as it
  // is.
  static constexpr Target targets[] = {
      {"BACKGROUND_COLOR", TA_FILL_BG},     {"BACK_COLOR", TA_FILL_BG},
      {"FOREGROUND_COLOR", TA_FILL_FG},     {"FORE_COLOR", TA_FILL_FG},
      {"LINE_BACKGROUND_COLOR", TA_LINE_BG}, {"LINE_BACK_COLOR", TA_LINE_BG},
      {"LINE_FOREGROUND_COLOR", TA_LINE_FG}, {"LINE_FORE_COLOR", TA_LINE_FG},
  };
  for (const Target& t : targets)
    if (std::strcmp(tok[keyword], t.keyword) == 0) attr->w[t.word] = index;
}

// --- Ellipse polygons ------------------------------------------------------------------

int KvEndArc(int angle, int* minusCosine, int* sine, int* step) {
  // q is the angle in hundredths of a 6-degree step. For 450, which is 45 degrees, q is 750: step
  // 7 and 50 hundredths. The sine is then 10963 + 1213 * 50 / 100 = 11569, on the straight line
  // between steps 7 and 8. The result is 1 when the angle falls exactly on a step, else 0.
  const int q = angle * 10 / 6;
  const int k = q / 100, f = q % 100;
  *step = k;
  stepDirection(k, minusCosine, sine);
  if (f == 0) return 1;
  int nextMc, nextS;
  stepDirection(k + 1, &nextMc, &nextS);
  *minusCosine += (nextMc - *minusCosine) * f / 100;
  *sine += (nextS - *sine) * f / 100;
  return 0;
}

int ellipse(const int box[4], int startAngle, int extent, Point* points) {
  // The centre is worked out from the signed halves before they are made positive, so a box with
  // negative width or height still has its centre in the right place.
  int rx = box[2] >> 1, ry = box[3] >> 1;
  const int cx = box[0] + rx, cy = box[1] + ry;
  rx = std::abs(rx);
  ry = std::abs(ry);
  const int smaller = std::min(rx, ry);
  // Small ellipses skip steps: a smaller radius of 10 takes every fourth step, and from 31 upwards
  // every step is used. A radius of zero is kept out of the division.
  const int increment = smaller == 0 ? 31 : 30 / smaller + 1;
  int n = 0;
  int first, last;
  Point end{};
  const bool full = extent > 3599;
  if (full) {
    first = 0;
    last = 59;
    points[n++] = {cx, cy - ry};
  } else {
    int mc, s;
    KvEndArc(startAngle, &mc, &s, &first);
    // An arc becomes a pie slice: the centre, the start point, the whole steps between, the end
    // point and the centre again.
    points[n++] = {cx, cy};
    points[n++] = {cx + ((s * rx) >> 14), cy + ((mc * ry) >> 14)};
    // When the end lies exactly on a step, that step is left out of the loop, as the end point is
    // written separately. From 0 over 900 with radius 100, last goes from 15 to 14 and 18 points
    // result.
    if (KvEndArc(startAngle + extent, &mc, &s, &last)) last--;
    end = {cx + ((s * rx) >> 14), cy + ((mc * ry) >> 14)};
  }
  // The limit keeps two places free for the end point and the closing point, so no more than 63
  // are written.
  for (int k = first + increment; k <= last && n < kEllipseMaxPoints - 2; k += increment)
    points[n++] = stepPoint(k, cx, cy, rx, ry);
  if (!full) points[n++] = end;
  points[n] = points[0];
  return n + 1;
}
