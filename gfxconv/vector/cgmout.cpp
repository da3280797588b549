// The CGM object output: line styles, fills and markers as CGM attributes sent
// only when they change, paths as POLYLINE or POLYGON with their arrowheads,
// rectangles, circles, arcs and ellipses, text lines, and images as cell arrays.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cgmgen.h"
#include "cgmout.h"
#include "cvt_text.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgpath.h"
#include "sshape.h"

namespace {

// Turns a tree of document things into calls on the generator in w->gen: cgmOutThing picks a
// routine by kind and calls itself for the members of a group. Shapes and lines get their
// attributes through cgmSetAttrs, text lines through cgmSetTxtAttrs. Both compare with the shared
// cache w->st->curAttrs, so code that sends an attribute directly must leave cache and generator
// in agreement. Points are moved by the writer's origin and flipped in y on the way out. For a
// document map of more than 256 colours cgmChooseTable has to run before drawing, because
// cgmTableIndex and cgmOutImage translate through the tableOf it fills.
constexpr int kLineTypes[7] = {1, 2, 3, 4, 3, 5, 2};
// Indexed by the marker word less one; the words 6 to 13 have no type of their own here and go out
// as type 2.
constexpr int kMarkerTypes[13] = {1, 2, 3, 4, 5, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr double kPi = 3.14159265358979323846;

// A style outside 0 to 6 becomes type 1, a solid line. Two pairs of styles share a type, so they
// cannot be told apart afterwards: 2 and 4 both give 3, 1 and 6 both give 2.
int lineType(int style) { return style >= 0 && style <= 6 ? kLineTypes[style] : 1; }

// The document point in VDC.
Point vdc(const CgmWriter* w, Point p) { return {p.x - w->ox, w->H - (p.y - w->oy)}; }

std::vector<Point> vdcAll(const CgmWriter* w, const Point* pts, int n) {
  std::vector<Point> out;
  for (int i = 0; i < n; i++) out.push_back(vdc(w, pts[i]));
  return out;
}

// A path's points, with its curves flattened.
std::vector<Point> flatPoints(GE* ge, const path& p) {
  // Without control points there is nothing to flatten and the points are copied as they are; a
  // negative count yields an empty list.
  if (p.nctl == 0 || !p.ctl) return std::vector<Point>(p.pts, p.pts + std::max(p.npts, 0));
  path pairs{};
  convertPath(ge, &p, &pairs);
  int count = 0;
  Point* flat = nullptr;
  convertPols(1, &pairs, &count, &flat);
  // The points are copied out before the buffers go. The flattened list is released with free, the
  // intermediate path with gfree, and the two must not be swapped.
  std::vector<Point> out(flat, flat + std::max(count, 0));
  std::free(flat);
  gfree(ge, pairs.pts);
  gfree(ge, pairs.ctl);
  return out;
}

struct Interior {
  int style, hatch;  // hatch 0: none sent
};

// The hatch numbers mirror the reader's fillPattern, so a hatch survives a round trip: pattern 9
// goes out as hatch 3 and is read back as 9. Patterns 12 and 21 share hatch 6, which reads back as
// 21. Pattern 0 is the empty interior, and a pattern not listed is drawn solid.
Interior interiorOf(int pattern) {
  switch (pattern) {
    case 0: return {4, 0};
    case 6: return {3, 2};
    case 7: return {3, 1};
    case 8: return {3, 5};
    case 9: return {3, 3};
    case 10: return {3, 4};
    case 12:
    case 21: return {3, 6};
    default: return {1, 0};
  }
}

// For a hatch the style is left pending and the index written at once, whatever mode says; mode
// applies only to the other interior styles.
void sendInterior(CgmGen* g, int pattern, int mode) {
  const Interior i = interiorOf(pattern);
  if (i.style == 3) {
    cggfis(g, kCgmModeRecord, 3);
    cgghix(g, kCgmModeWrite, i.hatch);
  } else {
    cggfis(g, mode, i.style);
  }
}

// A map entry's red, green and blue.
std::array<int, 3> rgbOf(const NamedColor& c) {
  // Black is added to each ink and the sum is cut off at full ink: cyan 100 with black 50 gives
  // red 105, cyan 200 with black 100 gives 0 rather than -45.
  auto level = [&](int v) { return std::max(0, 255 - (v + c.black)); };
  return {level(c.cyan), level(c.magenta), level(c.yellow)};
}

// Squared distance in RGB, enough for comparing and free of roots; 0 means the same colour.
int64_t distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  int64_t d = 0;
  for (int k = 0; k < 3; k++) d += int64_t(a[k] - b[k]) * (a[k] - b[k]);
  return d;
}

}  // namespace

void cgmChooseTable(CgmWriter* w) {
  w->table.clear();
  w->tableOf.clear();
  w->tableOff = 0;
  const GE* ge = w->ge;
  // A map that fits a table leaves tableOf empty, which cgmTableIndex and cgmOutImage read as "use
  // the index unchanged". Past this test there are at least 257 entries, so choosing entries 0 and
  // 1 below is within range.
  if (ge->cmapCount <= 0 || ge->cmaps[0].count <= 256) return;
  const int n = ge->cmaps[0].count;
  std::vector<std::array<int, 3>> rgb(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) rgb[size_t(i)] = rgbOf(ge->cmaps[0].entries[i]);
  // For each entry, the distance to its nearest chosen colour so far. It starts at the maximum so
  // that the first choice claims every entry.
  std::vector<int64_t> away(size_t(n), INT64_MAX);
  w->tableOf.assign(size_t(n), 0);
  // Adds an entry to the table and moves to it every colour that is nearer to it than to its
  // present place. With black and then white chosen, a grey of 128 is 49152 from black and 48387
  // from white, so it moves to white's place. The comparison is strict, so on a tie the earlier
  // place stays.
  auto choose = [&](int entry) {
    const int place = int(w->table.size());
    w->table.push_back(entry);
    for (int i = 0; i < n; i++)
      if (const int64_t d = distance(rgb[size_t(i)], rgb[size_t(entry)]); d < away[size_t(i)]) {
        away[size_t(i)] = d;
        w->tableOf[size_t(i)] = place;
      }
  };
  // Entries 0 and 1 come first so that their places are 0 and 1 as well; cgmOutArrowHead sends
  // these two numbers as colours without translating them.
  choose(0);
  choose(1);
  while (w->table.size() < 256) {
    const auto far = std::max_element(away.begin(), away.end());
    // When even the farthest colour is at distance 0, each colour of the map is in the table
    // exactly, and the table stays shorter than 256.
    if (*far == 0) break;
    choose(int(far - away.begin()));
  }
  for (int i = 0; i < n; i++) {
    const auto& a = rgb[size_t(i)];
    const auto& b = rgb[size_t(w->table[size_t(w->tableOf[size_t(i)])])];
    // Records the largest difference in a single component, not the squared distance used for
    // choosing.
    for (int k = 0; k < 3; k++) w->tableOff = std::max(w->tableOff, std::abs(a[k] - b[k]));
  }
}

int cgmTableIndex(CgmWriter* w, int index) {
  // An index outside tableOf is returned as it is, which covers negative values and maps small
  // enough to need no table.
  if (index < 0 || size_t(index) >= w->tableOf.size()) return index;
  const int place = w->tableOf[size_t(index)];
  const NamedColor* e = w->ge->cmaps[0].entries;
  // Colours are compared, not entry numbers: a duplicate of a table colour is reproduced exactly
  // and does not count as a nearest use.
  if (rgbOf(e[w->table[size_t(place)]]) != rgbOf(e[index])) w->nearestUses++;
  return place;
}

namespace {

void cgmSetAttrs(CgmWriter* w, const thing* t) {
  CgmGen* g = w->gen;
  ThingAttr& cache = w->st->curAttrs;
  const int32_t* a = t->attr.w;
  // Tests and updates the cache in one step, so a call that returns true must be followed by
  // sending the attribute. The cache holds the document's own words, not table indices or CGM
  // types.
  auto changed = [&](int word) {
    if (cache.w[word] == a[word]) return false;
    cache.w[word] = a[word];
    return true;
  };
  // One line colour serves edges, lines and markers, as the thickness below serves line width,
  // edge width and marker size, because any of these primitives may come next.
  if (changed(TA_LINE_FG)) {
    const int line = cgmTableIndex(w, a[TA_LINE_FG]);
    cggecl(g, kCgmModeRecord, line);
    cgglcl(g, kCgmModeRecord, line);
    cggmcl(g, kCgmModeRecord, line);
  }
  if (changed(TA_STYLE)) {
    cgglty(g, kCgmModeRecord, lineType(a[TA_STYLE]));
    cggety(g, kCgmModeRecord, lineType(a[TA_STYLE]));
  }
  if (changed(TA_THICKNESS)) {
    const float width = float(a[TA_THICKNESS]);
    cgglwd(g, kCgmModeRecord, width);
    cggewd(g, kCgmModeRecord, width);
    cggmsz(g, kCgmModeRecord, width);
  }
  if (changed(TA_FILL_FG)) cggfcl(g, kCgmModeWrite, cgmTableIndex(w, a[TA_FILL_FG]));
  if (changed(TA_FILL_PAT)) sendInterior(g, a[TA_FILL_PAT], kCgmModeWrite);
  // The range test stands before changed, so a thing without a marker leaves the cached marker
  // word alone and the table is never read out of bounds.
  if (a[TA_MARKER] >= 1 && a[TA_MARKER] <= 13 && changed(TA_MARKER))
    cggmty(g, kCgmModeRecord, kMarkerTypes[a[TA_MARKER] - 1]);
}

// The end of the first path an arrowhead sits on: the end point and the vector
// from the first candidate far enough from it.
struct ArrowEnd {
  Point e;
  int dx, dy, len;
};

// Looks inward from the chosen end for a point more than about 70 units away (squared distance
// over 5000), since a nearer one gives an unsteady direction. On a curve the adjoining control
// point is tried first, as it gives the tangent. For points at x 0, 50 and 100 the start skips 50
// (2500) and takes 100 (10000), giving dx -100, which points out of the line. False means that no
// point is far enough, and no arrowhead is drawn.
bool cgmArrowEnd(GE* ge, const path& p, bool start, ArrowEnd* out) {
  if (p.npts < 2 || !p.pts) return false;
  const Point e = start ? p.pts[0] : p.pts[p.npts - 1];
  std::vector<Point> candidates;
  if (p.nctl > 0 && p.ctl) candidates.push_back(start ? p.ctl[0] : p.ctl[p.nctl - 1]);
  for (int i = 1; i < p.npts; i++) candidates.push_back(start ? p.pts[i] : p.pts[p.npts - 1 - i]);
  for (const Point& c : candidates) {
    const int64_t dx = int64_t(e.x) - c.x, dy = int64_t(c.y) - e.y;
    if (dx * dx + dy * dy > 5000) {
      *out = {e, int(dx), int(dy), pythag(ge, int(dx), int(dy))};
      return true;
    }
  }
  return false;
}

void cgmOutArrowHead(CgmWriter* w, thing* t, const ArrowEnd& end, int size, int style) {
  if (end.len == 0) return;
  CgmGen* g = w->gen;
  ThingAttr& cache = w->st->curAttrs;
  // Scales the direction to the arrow's length; y counts upwards here, unlike in the document. T
  // is the tip, at the path's end, and B the middle of the base, one arrow length back along the
  // line.
  const int ux = int(int64_t(size) * end.dx / end.len), uy = int(int64_t(size) * end.dy / end.len);
  const Point e{end.e.x - w->ox, end.e.y - w->oy};
  const Point T{e.x, w->H - e.y}, B{e.x - ux, w->H - (e.y + uy)};
  const int savedStyle = t->attr.w[TA_STYLE], savedCacheStyle = cache.w[TA_STYLE];
  const int savedColour = t->attr.w[TA_FILL_FG], savedPattern = t->attr.w[TA_FILL_PAT];
  // Thing and cache are both set to 1 so that cgmSetAttrs sees no change of style. It would
  // otherwise send lineType(1), a dashed line, over the solid type 1 recorded just below.
  t->attr.w[TA_STYLE] = cache.w[TA_STYLE] = 1;
  cgglty(g, kCgmModeRecord, 1);
  cggety(g, kCgmModeRecord, 1);
  const bool filled = style == 0 || style == 1 || style == 5 || style == 7 || style == 9 || style == 11;
  const int colour = filled ? 1 : 0;
  // Pattern 5 falls to the default of interiorOf, a solid interior, so an unfilled head is a solid
  // area in colour 0 and covers the line beneath it.
  t->attr.w[TA_FILL_PAT] = 5;
  t->attr.w[TA_FILL_FG] = colour;
  cgmSetAttrs(w, t);
  cggfcl(g, kCgmModeRecord, colour);
  if (style <= 11) {
    const bool wide = style == 1 || style == 3 || style == 6 || style == 7;
    const double f = wide ? 0.3125 : 0.25;
    // The vector (-a, b) is perpendicular to the arrow and gives half the base's width; b3 and a3
    // are three quarters of that length along the arrow, for the notch in the base. For ux 183 and
    // uy 0 a narrow head has b 45 and b3 33, a wide one b 57 and b3 42.
    const int a = int(f * uy), b = int(f * ux);
    const int a3 = int(std::floor(3.0 * a / 4)), b3 = int(std::floor(3.0 * b / 4));
    std::vector<Point> v;
    const Point first{B.x - a, B.y + b}, last{B.x + a, B.y - b};
    switch (style) {
      case 0:
      case 2: v = {first, T, last, first}; break;
      case 1:
      case 3: v = {first, T, last, {B.x + b3, B.y + a3}, first}; break;
      case 4:
      case 5: v = {first, T, {T.x - a, T.y - b}, {T.x + a, T.y + b}, T, last, first}; break;
      case 6:
      case 7: v = {first, T, {T.x - a, T.y - b}, {T.x + a, T.y + b}, T, last, {B.x + b3, B.y + a3}, first}; break;
      case 8:
      case 9: {
        const Point v1{B.x - a + b3, B.y + b + a3}, v5{B.x + a + b3, B.y - b + a3};
        const Point d{T.x - B.x, T.y - B.y};
        v = {B, v1, {v1.x + d.x, v1.y + d.y}, T, {v5.x + d.x, v5.y + d.y}, v5, B};
        break;
      }
      default: {
        // An eight-cornered outline over the front half of the arrow, from the midpoint c to the
        // tip, standing in for a disc. With ux 180 and uy 0 it is 90 long and 90 wide, and its
        // last point repeats the first.
        const int q = ux / 2, p = uy / 2;
        const Point c{B.x + q, B.y + p};
        const int p4 = p / 4, q4 = q / 4, p2 = p / 2, q2 = q / 2, p34 = 3 * p / 4, q34 = 3 * q / 4;
        v = {{c.x + p4, c.y - q4},           {c.x + q4 + p2, c.y + p4 - q2}, {c.x + q34 + p2, c.y + p34 - q2},
             {c.x + q + p4, c.y + p - q4},   {c.x + q - p4, c.y + p + q4},   {c.x + q34 - p2, c.y + p34 + q2},
             {c.x + q4 - p2, c.y + p4 + q2}, {c.x - p4, c.y + q4},           {c.x + p4, c.y - q4}};
        break;
      }
    }
    cggfar(g, v.data(), int(v.size()));
  }
  // Puts the thing's words back and makes the cache match what is recorded in the generator below,
  // so the next shape sends only real changes. The interior style alone is enough for a hatched
  // thing: the solid head sent no hatch index, so the earlier one still stands.
  t->attr.w[TA_STYLE] = savedStyle;
  cache.w[TA_STYLE] = savedCacheStyle;
  t->attr.w[TA_FILL_FG] = cache.w[TA_FILL_FG] = savedColour;
  t->attr.w[TA_FILL_PAT] = cache.w[TA_FILL_PAT] = savedPattern;
  cgglty(g, kCgmModeRecord, lineType(savedStyle));
  cggety(g, kCgmModeRecord, lineType(savedStyle));
  cggfcl(g, kCgmModeRecord, cgmTableIndex(w, savedColour));
  cggfis(g, kCgmModeRecord, interiorOf(savedPattern).style);
}

// The arrowhead size of a line width: 180 and three times the width's share.
int arrowSize(int width) {
  // The division truncates: a width of 101 gives 7 and a size of 201, a width of 1 gives 183.
  int d = width <= 1 ? width : int(int64_t(width - 1) * 75 / 1000);
  if (d < 0) d = 0;
  return 3 * d + 180;
}

void cgmOutArrows(CgmWriter* w, thing* t) {
  if (t->npaths < 1 || !t->paths) return;
  // The ends are worked out before any head is drawn. The arrow words count from 1, with 0 for
  // none, while cgmOutArrowHead counts its styles from 0.
  const int size = arrowSize(t->attr.w[TA_THICKNESS]);
  const int startKind = t->attr.w[TA_L_ARROW], endKind = t->attr.w[TA_R_ARROW];
  ArrowEnd s{}, e{};
  const bool hasStart = startKind != 0 && cgmArrowEnd(w->ge, t->paths[0], true, &s);
  const bool hasEnd = endKind != 0 && cgmArrowEnd(w->ge, t->paths[0], false, &e);
  if (hasStart) cgmOutArrowHead(w, t, s, size, startKind - 1);
  if (hasEnd) cgmOutArrowHead(w, t, e, size, endKind - 1);
}

void cgmOutPoints(CgmWriter* w, const thing* t, const std::vector<Point>& pts) {
  if (pts.empty()) return;
  // Closed means that the first and last points are equal; such a path becomes a filled polygon,
  // any other a polyline without interior.
  const bool closed = pts.front().x == pts.back().x && pts.front().y == pts.back().y;
  cgmSetAttrs(w, t);
  const std::vector<Point> v = vdcAll(w, pts.data(), int(pts.size()));
  if (closed) cggfar(w->gen, v.data(), int(v.size()));
  else cggpln(w->gen, v.data(), int(v.size()));
}

void cgmOutPaths(CgmWriter* w, thing* t) {
  for (int i = 0; t->paths && i < t->npaths; i++) {
    const path& p = t->paths[i];
    if (p.nctl > 0 && p.ctl && t->attr.w[TA_MARKER] > 0) {
      const std::vector<Point> m = vdcAll(w, p.ctl, p.nctl);
      cggpmk(w->gen, m.data(), int(m.size()));
    }
    cgmOutPoints(w, t, flatPoints(w->ge, p));
  }
  // The arrow kinds decide: the flag bits once tested here mark other things.
  cgmOutArrows(w, t);
}

// A shape written as the polylines of the outline the window draws. The outline is
// taken from the shape itself, so that a shape carrying a text (which no polyline
// can hold) is drawn as well.
void cgmOutPolyFromThing(CgmWriter* w, const thing* t) {
  // The callback sends the attributes of t, not those of the outline thing it is handed.
  drawAsPolygon(w->ge, t, [w, t](const thing* poly) {
    for (int i = 0; poly->paths && i < poly->npaths; i++) cgmOutPoints(w, t, flatPoints(w->ge, poly->paths[i]));
  });
}

void cgmOutRect(CgmWriter* w, thing* t) {
  cgmSetAttrs(w, t);
  const auto* d = static_cast<const RectData*>(t->data);
  if (drawnByShapeOutline(t)) {
    cgmOutPolyFromThing(w, t);  // an auto-shape or a shape with a text: its outline
    return;
  }
  // Only a plain box with square corners can be a RECTANGLE element; rounded corners go out as the
  // shape's outline further down.
  if (!d || (d->radiusX == 0 && d->radiusY == 0)) {
    const Extent& e = t->extent;
    cggrct(w->gen, vdc(w, {e.left, e.top}), vdc(w, {e.right, e.bottom}));
    if (t->attr.w[TA_MARKER] != 0) {
      const Point m[4] = {vdc(w, {e.left, e.top}), vdc(w, {e.right, e.bottom}), vdc(w, {e.left, e.bottom}),
                          vdc(w, {e.right, e.top})};
      cggpmk(w->gen, m, 4);
    }
    return;
  }
  if (t->npaths > 0) cgmOutPolyFromThing(w, t);
}

// The VDC vector from a circle's centre to the point at a drawing angle.
Point arcVector(int angle, int r) {
  int p = 0, q = 0, step = 0;
  KvEndArc(angle, &p, &q, &step);
  // KvEndArc's values are in units of 1/16384, so q 8192 with radius 100 gives x 50. The y part is
  // negated because VDC grows upwards.
  return {int(std::floor(double(q) * r / 16384)), -int(std::floor(double(p) * r / 16384))};
}

void cgmOutEllipse(CgmWriter* w, thing* t) {
  const Extent& e = t->extent;
  // Sides are taken in 64 bits, so that extreme extents do not overflow, and as absolute values,
  // so that swapped corners do no harm.
  const int64_t width = std::llabs(int64_t(e.right) - e.left), height = std::llabs(int64_t(e.bottom) - e.top);
  const auto* d = static_cast<const EllData*>(t->data);
  if (!d) return;
  cgmSetAttrs(w, t);
  // A regular polygon in a square box is no circle.
  if (d->sides < 1 && height - 1 <= width && width <= height + 1) {
    const int64_t cx = e.left + ((int64_t(e.right) - e.left) >> 1), cy = e.top + ((int64_t(e.bottom) - e.top) >> 1);
    const Point c = vdc(w, {int32_t(cx), int32_t(cy)});
    const int r = int(std::llabs((int64_t(e.right) - e.left) >> 1));
    // Angles are in tenths of a degree, so a difference of 3600 is a full turn and needs no arc.
    if (d->startAngle == d->endAngle - 3600) {
      cggcir(w->gen, c, r);
    } else {
      // Counter-clockwise in the metafile: from the drawing's end angle to its start.
      cggcct(w->gen, c, arcVector(d->endAngle, r), arcVector(d->startAngle, r), r);
    }
    return;
  }
  if (d->sides < 1) {
    cgmOutPolyFromThing(w, t);
    return;
  }
  // A regular polygon: its corners come from getEllPath in a path this function owns, and both
  // arrays are released at the end.
  path outline{};
  getEllPath(w->ge, t, &outline);
  const std::vector<Point> v = vdcAll(w, outline.pts, outline.npts);
  cggfar(w->gen, v.data(), int(v.size()));
  if (t->attr.w[TA_MARKER] > 0) cggpmk(w->gen, v.data(), int(v.size()));
  gfree(w->ge, outline.pts);
  gfree(w->ge, outline.ctl);
}

const thing* firstRun(const thing* line) {
  const auto* d = static_cast<const TextboxData*>(line->data);
  return d && d->childCount > 0 && d->children ? d->children[0] : nullptr;
}

void cgmSetTxtAttrs(CgmWriter* w, const thing* line) {
  CgmGen* g = w->gen;
  ThingAttr& cache = w->st->curAttrs;
  const thing* run = firstRun(line);
  // Font, scale and size come from the line's first run, or from the line itself when it has none;
  // colour and angle are read from the line in either case.
  const int32_t* a = run ? run->attr.w : line->attr.w;
  auto changed = [&](int word, int32_t value) {
    if (cache.w[word] == value) return false;
    cache.w[word] = value;
    return true;
  };
  // An unset scale counts as 10000, which also keeps the divisions below from dividing by zero.
  const int scale = a[TA_SCALE] != 0 ? a[TA_SCALE] : 10000;
  if (changed(TA_FONT, a[TA_FONT])) {
    w->txt.font = a[TA_FONT];
    cggtfo(g, kCgmModeRecord, a[TA_FONT]);
  }
  if (changed(TA_SCALE, scale)) {
    w->txt.expansion = float(scale / 10000);
    cggcxp(g, kCgmModeRecord, w->txt.expansion);
  }
  // The text colour is kept apart from the fill colour the cache's word stands for:
  // a shape after a text must still send its fill when the text's colour is its own.
  if (w->txt.colour != line->attr.w[TA_FILL_FG]) {
    w->txt.colour = line->attr.w[TA_FILL_FG];
    cggtcl(g, kCgmModeRecord, cgmTableIndex(w, w->txt.colour));
  }
  if (changed(TA_SIZE, a[TA_SIZE])) {
    // A size of 120000 at scale 10000 is 12 points and gives a height of 103. The reader's (103 *
    // 10 + 43) / 86 brings that back to 12 when one VDC unit is one drawing unit.
    w->txt.height = int(double(a[TA_SIZE] / scale) * 8.6);
    cggchh(g, kCgmModeRecord, w->txt.height);
  }
  // Left and base alignment suit the start points that cgmOutTextLine computes. They are recorded
  // for every line, and the generator drops them when nothing has changed.
  cggtpa(g, kCgmModeRecord, 0);
  cggtal(g, kCgmModeRecord, 1, 4, 0.0f, 0.0f);
  // The text's angle; a text read from a metafile carries its turn as the
  // rotation of its shear pair instead.
  const int32_t angle = line->attr.w[TA_ANGLE] != 0 ? line->attr.w[TA_ANGLE] : line->attr.w[TA_SHR_ANG1];
  if (changed(TA_ANGLE, angle)) {
    const double deg = double(angle / scale);
    auto c = [](double d) { return int(1000 * std::cos(d * kPi / 180)); };
    auto s = [](double d) { return int(1000 * std::sin(d * kPi / 180)); };
    // The up vector is the base vector turned by 90 degrees, both 1000 long: at 0 degrees up is
    // (0, 1000) and base (1000, 0), at 90 degrees up is (-1000, 0) and base (0, 1000).
    cggcov(g, kCgmModeRecord, c(deg + 90), s(deg + 90), c(deg), s(deg));
  }
}

std::string narrow(GE* ge, const std::vector<uint16_t>& chars) {
  std::vector<uint16_t> z(chars);
  z.push_back(0);
  // Allows four bytes for each character and some to spare, then cuts the string at the terminator
  // the conversion wrote.
  std::string out(chars.size() * 4 + 8, '\0');
  CvtWStrToMb(ge, z.data(), out.data());
  out.resize(std::strlen(out.c_str()));
  return out;
}

void cgmOutTextLine(CgmWriter* w, const thing* line) {
  const auto* d = static_cast<const TextboxData*>(line->data);
  if (!d || d->childCount < 1 || !d->children) return;
  cgmSetTxtAttrs(w, line);
  const Extent& e = line->extent;
  // A line with paths of its own is wrapped here by estimate, each character taken to be as wide
  // as expansion times height. A box 1000 wide with height 103 takes 9 to a row. The first row
  // lies 100 below the top, the next ones 200 apart, and rows at or below the bottom edge are left
  // out.
  if (line->npaths > 0) {
    const thing* run = d->children[0];
    const auto* text = run && run->data ? static_cast<const TextData*>(run->data) : nullptr;
    if (!text || text->length < 1) return;
    const std::string s = narrow(w->ge, std::vector<uint16_t>(text->chars, text->chars + text->length));
    const int piece = int(w->txt.expansion * float(w->txt.height));
    const size_t per = piece < 1 ? s.size() : size_t(std::max<int64_t>(1, (int64_t(e.right) - e.left) / piece));
    Point at{e.left - w->ox, w->H - (e.top - w->oy) - 100};
    for (size_t i = 0; i < s.size() && at.y > w->H - (e.bottom - w->oy); i += per, at.y -= 200) {
      const std::string part = s.substr(i, per);
      cggtxt(w->gen, at, kCgmFinalText, part.data(), int(part.size()));
    }
    return;
  }
  std::vector<uint16_t> chars;
  for (int r = 0; r < d->childCount; r++) {
    const thing* run = d->children[r];
    const auto* text = run && run->kind == TEXT && run->data ? static_cast<const TextData*>(run->data) : nullptr;
    for (int i = 0; text && i < text->length; i++) chars.push_back(text->chars[i] & 0xFF);
  }
  if (chars.empty()) return;
  const std::string s = narrow(w->ge, chars);
  if (s.empty()) return;
  const Point corner = vdc(w, {e.left, e.top});
  // The vertical offset is subtracted because VDC grows upwards; the sums are made in 64 bits
  // before kvtHeld turns them into coordinates.
  const Point at{kvtHeld(int64_t(corner.x) + d->textOffsetX), kvtHeld(int64_t(corner.y) - d->textOffsetY)};
  cggtxt(w->gen, at, kCgmFinalText, s.data(), int(s.size()));
}

void cgmOutTextBoxStrings(CgmWriter* w, thing*& slot) {
  // The line breaker's result takes the slot, so only the slot may be used from here on: a group
  // is written member by member, a single box as one line.
  slot = cvtInsertNewLines(w->ge, slot);
  if (!slot) return;
  if (slot->kind == GROUP) {
    const auto* g = static_cast<const GroupData*>(slot->data);
    for (int i = 0; g && i < g->count; i++)
      if (g->members[i]) cgmOutTextLine(w, g->members[i]);
  } else {
    cgmOutTextLine(w, slot);
  }
}

void cgmOutImage(CgmWriter* w, const thing* t) {
  const auto* im = static_cast<const ImageData*>(t->data);
  if (!im || !im->pixels || im->width < 1 || im->height < 1) return;
  // A one-bit picture goes out as the cells of its two colours.
  if (im->depth == 1) {
    thing* eight = cvtMonoTo8BitColor(w->ge, nullptr, const_cast<thing*>(t), nullptr);
    // Without this test a conversion that handed back the same thing would recurse without end and
    // dispose of the caller's picture.
    if (!eight || eight == t) return;
    eight->extent = t->extent;
    cgmOutImage(w, eight);
    disposeThing(w->ge, eight, 1);
    return;
  }
  // From here on each pixel is one byte, a colour index; other depths write nothing.
  if (im->depth != 8) return;
  // A picture of its own colour map sets the table to it for its cells and back to
  // the page's after them; one of the document's map takes the page's table.
  const bool ownMap = im->cmapNumber > 0 && im->cmapNumber < w->ge->cmapCount;
  if (ownMap) cgmWriteColorTable(w, im->cmapNumber);
  const int nx = im->width, ny = im->height;
  std::vector<int32_t> indices;
  indices.reserve(size_t(nx) * size_t(ny));
  // The bottom row goes first, because P is the picture's lower corner. Rows are found by
  // rowBytes, which may be larger than the width.
  for (int y = ny - 1; y >= 0; y--)
    for (int x = 0; x < nx; x++) {
      const int pixel = im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)];
      // Pixels of the document map go through tableOf, like other colours; those of the picture's
      // own map already match the table just written.
      indices.push_back(ownMap || size_t(pixel) >= w->tableOf.size() ? pixel : w->tableOf[size_t(pixel)]);
    }
  // The cells run from P (the first cell of the bottom row) along R and up to Q: a
  // mirrored picture has them start at its far side.
  const Extent& e = t->extent;
  bool acrossX, acrossY;
  imageMirrors(im, &acrossX, &acrossY);
  // Mirroring moves the corners, not the cells: mirrored across x, P lies on the right edge and
  // the rows run leftwards.
  const int32_t first = acrossX ? e.right : e.left, last = acrossX ? e.left : e.right;
  const int32_t bottom = acrossY ? e.top : e.bottom, top = acrossY ? e.bottom : e.top;
  const Point p{first - w->ox, w->H - (bottom - w->oy)}, q{last - w->ox, w->H - (top - w->oy)},
      r{last - w->ox, w->H - (bottom - w->oy)};
  cggcar(w->gen, indices.data(), p, q, r, nx, ny);
  if (ownMap) cgmWriteColorTable(w, 0);
}

// A shape's text over the shape, where the window places it; its lines are split in
// a copy, so that the shape keeps its own text box.
void cgmOutShapeText(CgmWriter* w, thing* t) {
  thing* text = placeShapeText(w->ge, t);
  thing* copy = text ? tCopy(w->ge, text, 1, 0, 1, 0) : nullptr;
  if (!copy) return;
  // The call may put another thing into copy, and it is that one which is disposed of below.
  cgmOutTextBoxStrings(w, copy);
  disposeThing(w->ge, copy, 1);
}

}  // namespace

void cgmOutThing(CgmWriter* w, thing*& slot) {
  thing* t = slot;
  if (!t) return;
  // A thing with a clip rectangle is drawn within it and the clip in force.
  Extent c;
  int was[4];
  std::copy(w->clip, w->clip + 4, was);
  const bool clipped = thingClipBox(t, &c);
  if (clipped) {
    // The flip in y makes the document's left and bottom the lower VDC corner. The box is then
    // intersected with the clip in force, so nested clips only shrink: 0 to 100 inside 50 to 200
    // leaves 50 to 100.
    const Point lo = vdc(w, {c.left, c.bottom}), hi = vdc(w, {c.right, c.top});
    const int box[4] = {std::max(lo.x, was[0]), std::max(lo.y, was[1]), std::min(hi.x, was[2]), std::min(hi.y, was[3])};
    std::copy(box, box + 4, w->clip);
    cggclr(w->gen, kCgmModeWrite, box[0], box[1], box[2], box[3]);
  }
  switch (t->kind) {
    // The text box may be replaced in its slot here, so nothing after the switch reads t.
    case TEXTBOX: cgmOutTextBoxStrings(w, slot); break;
    case IMAGE: cgmOutImage(w, t); break;
    case POLYLINE:
    case STROKE:
    case LINE: cgmOutPaths(w, t); break;
    case GROUP: {
      auto* g = static_cast<GroupData*>(t->data);
      // Members are passed as slots, so that a text box inside a group can be replaced in place.
      // Each member restores the clip it changed before the next one is drawn.
      for (int i = 0; g && i < g->count; i++) cgmOutThing(w, g->members[i]);
      break;
    }
    case RECTANGLE:
      cgmOutRect(w, t);
      cgmOutShapeText(w, t);
      break;
    case ELLIPSE:
    case REGULAR_POLY:
      cgmOutEllipse(w, t);
      cgmOutShapeText(w, t);
      break;
    default: break;
  }
  if (clipped) {
    // The saved clip is put back in the writer and written to the metafile too, or the things that
    // follow would stay cut to this box.
    std::copy(was, was + 4, w->clip);
    cggclr(w->gen, kCgmModeWrite, was[0], was[1], was[2], was[3]);
  }
}
