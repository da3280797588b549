// The CGM reader: elements framed from the file (short and long form, partitioned
// parameter lists), values decoded at the metafile's precisions and bounded by the
// element's parameter bytes, coordinates mapped from the VDC window into drawing
// units with y growing downwards, the element handlers, and the picture grouped,
// placed and, when the metafile gives no VDC extent, fitted to the page.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cgm.h"
#include "cvt_text.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "cmaps.h"
#include "cvtxform.h"
#include "gedoc.h"
#include "kvbytes.h"

namespace {

// How far a point or size of a metafile may reach, in the drawing's units: a
// centre and a turned radius, and their differences, stay numbers.
constexpr int64_t kCgmCoordLimit = int64_t(1) << 28;

constexpr double kRadPerTenth = 0.001745329251994;
constexpr double kPi = 3.14159265358979323846;

// Framing one element from a file; the parameters of all partitions in params.
struct Framer {
  FILE* f = nullptr;
  std::vector<uint8_t> params;
  CgmElement e{};

  bool read(void* to, size_t n) { return n == 0 || std::fread(to, 1, n, f) == n; }
  bool word(unsigned* w) {
    uint8_t b[2];
    if (!read(b, 2)) return false;
    *w = KvByteReader(b, sizeof b).be16();
    return true;
  }
  bool skipPad(size_t n) {
    uint8_t pad;
    return n % 2 == 0 || read(&pad, 1);
  }
  bool next() {
    e.offset = size_t(std::ftell(f));
    unsigned head;
    if (!word(&head)) return false;
    e.cls = int(head >> 12);
    e.id = int(head >> 5 & 0x7F);
    size_t n = head & 0x1F;
    params.clear();
    if (n < 31) {
      params.resize(n);
      if (!read(params.data(), n) || !skipPad(n)) return false;
    } else {
      unsigned lw;
      do {
        if (!word(&lw)) return false;
        const size_t part = lw & 0x7FFF, at = params.size();
        params.resize(at + part);
        if (!read(params.data() + at, part) || !skipPad(part)) return false;
      } while (lw & 0x8000);
    }
    e.length = params.size();
    return true;
  }
};

struct Reader;
using ValueFn = int (Reader::*)(int mode);

struct Reader {
  GE* ge = nullptr;
  CvtState* st = nullptr;
  Framer fr;
  // The parameters of the element being handled.
  KvByteReader args{nullptr, 0};
  // The state record.
  bool vdcExtentSeen = false;
  int clipVdc[4] = {};  // the clip rectangle's corners, once an element sets it
  bool clipSet = false, clipOn = true;
  // A metafile without COLOUR INDEX PRECISION has the standard's default: 8 bits.
  int vdcType = 0, intPrec = 16, vdcIntPrec = 0, colourPrec = 8, colourIndexPrec = 8;
  int colourExtent[6] = {};
  int colourMode = 0, lineWidthMode = 0, edgeWidthMode = 0;
  int scaledW = 32767, scaledH = 32767;
  // SCALING MODE metric: millimetres a VDC unit, 0 for abstract scaling.
  double metricMm = 0;
  double vdcW = 0, vdcH = 0;
  int lineType = 0, lineWidth = 1, lineColour = 1;
  int textColour = 0, charHeight = 0, hAlign = 0;
  int fillColour = 1, interior = 0, hatch = 0;
  int edgeType = 0, edgeWidth = 1, edgeColour = 1, edgeVisible = 0;
  int realPrec[3] = {0, 9, 23}, vdcRealPrec[3] = {0, 0, 0};
  int colourTableStart = 0;
  float orient[4] = {};
  std::vector<std::string> fonts;
  std::vector<bool> bold, italic;
  ValueFn realFn = &Reader::flt32, intFn = &Reader::int16v, coordFn = &Reader::int16v;
  int coordBytes = 2;
  // The window and the colour table map.
  int X1 = 0, Y1 = 0, X2 = 32767, Y2 = 32767;
  std::vector<int> cmapTable;
  Point pos{0, 0};

  // --- values -------------------------------------------------------------------
  size_t left() const { return args.remaining(); }
  // Parameters an element cuts short read as zeros.
  int byte() { return args.atEnd() ? 0 : args.u8(); }
  // A signed big-endian value of n bytes.
  int64_t raw(int n) {
    const size_t have = std::min(size_t(n), args.remaining());
    const uint8_t* p = args.bytes(have);
    uint64_t v = 0;
    for (size_t i = 0; i < size_t(n); i++) v = v << 8 | (i < have ? p[i] : 0);
    const int bits = 8 * n;
    if (bits < 64 && (v >> (bits - 1) & 1)) v |= ~uint64_t(0) << bits;
    return int64_t(v);
  }
  int CgmCreateInt(int n) { return int(raw(n)); }
  // A value of the metafile in the drawing's units: a coordinate (mode 1 x, 2 y), a
  // size (3) or as it is (0). Coordinates and sizes are held to the drawing's range:
  // a tiny VDC extent would otherwise map a point past what its sums can hold.
  int map(int64_t v, int mode) {
    v = std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2);
    const int64_t dx = int64_t(X2) - X1, dy = int64_t(Y2) - Y1;
    const auto held = [](int64_t m) { return int(std::clamp<int64_t>(m, -kCgmCoordLimit, kCgmCoordLimit)); };
    switch (mode) {
      case 1: return dx ? held((v - X1) * scaledW / dx) : 0;
      case 2: return dy ? held(scaledH - (v - Y1) * scaledH / dy) : 0;
      case 3:
        if (dx > dy) return dx ? held(v * scaledW / dx) : 0;
        return dy ? held(v * scaledH / dy) : 0;
      default: return int(v);
    }
  }
  int int8v(int m) { return map(raw(1), m); }
  int int16v(int m) { return map(raw(2), m); }
  int int24v(int m) { return map(raw(3), m); }
  int int32v(int m) { return map(raw(4), m); }
  static int64_t truncReal(double d) {
    if (!(d > -1e15 && d < 1e15)) return 0;
    return int64_t(d);
  }
  int fix32(int m) {
    const int whole = int(raw(2));
    raw(2);
    return map(whole, m);
  }
  int fix64(int m) {
    const int64_t whole = raw(4);
    raw(4);
    return map(whole, m);
  }
  int flt32(int m) {
    const uint32_t u = uint32_t(raw(4));
    float f;
    std::memcpy(&f, &u, 4);
    return map(truncReal(f), m);
  }
  int flt64(int m) {
    const uint64_t u = uint64_t(raw(8));
    double d;
    std::memcpy(&d, &u, 8);
    return map(truncReal(d), m);
  }
  int coord(int m) { return (this->*coordFn)(m); }
  int integer() { return (this->*intFn)(0); }
  Point point() {
    const int x = coord(1);
    return {x, coord(2)};
  }

  static ValueFn intReader(int bits, ValueFn keep) {
    switch (bits) {
      case 8: return &Reader::int8v;
      case 16: return &Reader::int16v;
      case 24: return &Reader::int24v;
      case 32: return &Reader::int32v;
      default: return keep;
    }
  }
  static ValueFn realReader(const int p[3], ValueFn otherwise) {
    if (p[0] == 0 && p[1] == 9 && p[2] == 23) return &Reader::flt32;
    if (p[0] == 0 && p[1] == 12 && p[2] == 52) return &Reader::flt64;
    if (p[0] == 1 && p[1] == 16 && p[2] == 16) return &Reader::fix32;
    if (p[0] == 1 && p[1] == 32 && p[2] == 32) return &Reader::fix64;
    return otherwise;
  }
  static int bytesOf(ValueFn f) {
    if (f == &Reader::int8v) return 1;
    if (f == &Reader::int16v) return 2;
    if (f == &Reader::int24v) return 3;
    if (f == &Reader::flt64 || f == &Reader::fix64) return 8;
    return 4;
  }
  void setCoord(ValueFn f) {
    coordFn = f;
    coordBytes = bytesOf(f);
  }
  // The colour reader of a precision: 8, 24 or 32 bits, else 16.
  int colourValue(int bits) {
    const int n = bits == 8 ? 1 : bits == 24 ? 3 : bits == 32 ? 4 : 2;
    return int(raw(n));
  }
  // A direct colour component within the colour value extent, as 0 to 255; the
  // low 8 bits where the metafile gives no extent.
  int component(int v, int which) const {
    const int64_t low = colourExtent[which], high = colourExtent[which + 3];
    const int bits = 8 * colourBytes(colourPrec);
    const int64_t u = bits >= 32 ? int64_t(uint32_t(v)) : int64_t(v) & ((int64_t(1) << bits) - 1);
    if (high <= low) return int(u & 255);
    return int(std::clamp<int64_t>((u - low) * 255 / (high - low), 0, 255));
  }
  static int colourBytes(int bits) { return bits == 8 ? 1 : bits == 24 ? 3 : bits == 32 ? 4 : 2; }

  // --- attributes -----------------------------------------------------------------
  int mapColour() {
    if (colourMode == 0) {
      const unsigned i = unsigned((colourValue(colourIndexPrec) & 255) - colourTableStart);
      if (i < cmapTable.size()) return cmapTable[i];
      const int n = ge->cmapCount > 0 ? std::max(ge->cmaps[0].count, 1) : 1;
      return int(i % unsigned(n));
    }
    const int r = colourValue(colourPrec), g = colourValue(colourPrec), b = colourValue(colourPrec);
    return NoDupLoadRGBCmapEntry(ge, st, 0, 0, component(r, 0), component(g, 1), component(b, 2), 0);
  }
  static int styleOf(int type) {
    switch (type) {
      case 2: return 1;
      case 3: return 2;
      case 4: return 3;
      case 5: return 5;
      default: return 0;
    }
  }
  int width(int mode, bool limit) {
    const int v = coord(0);
    if (mode == 0) return v;
    const int s = scaledH < scaledW ? scaledW : scaledH;
    // A scaled width of the file's full range is far past an int: it is held to the
    // range the coordinates are held to.
    const double scaled = s / 1000.0 * v + 0.5;
    int w = int(std::clamp(scaled, double(INT32_MIN / 2), double(INT32_MAX / 2)));
    if (limit && w > s) w = s / 1000;
    return w;
  }
  int fillPattern() const {
    if (interior != 9) return interior;
    switch (hatch) {
      case 2: return 6;
      case 3: return 9;
      case 4: return 10;
      case 5: return 8;
      case 6: return 21;
      default: return 7;
    }
  }
  void attrs(bool edge) {
    ThingAttr& a = st->curAttrs;
    taSet(a, TA_FILL_FG, fillColour);
    taSet(a, TA_FILL_PAT, fillPattern());
    taSet(a, TA_FILL_TYPE, 0);
    if (!edge) {
      taSet(a, TA_LINE_FG, lineColour);
      taSet(a, TA_STYLE, lineType);
      taSet(a, TA_THICKNESS, lineWidth);
    } else {
      taSet(a, TA_LINE_FG, edgeColour);
      taSet(a, TA_STYLE, edgeType);
      taSet(a, TA_THICKNESS, edgeVisible ? edgeWidth : 0);
    }
  }
  void installFont(const std::string& name) {
    if (std::find(fonts.begin(), fonts.end(), name) != fonts.end()) return;
    fonts.push_back(name);
    italic.push_back(name.find("ital") != std::string::npos);
    bold.push_back(name.find("bold") != std::string::npos);
  }
  std::string string() {
    size_t n = size_t(byte());
    if (n == 255) {
      // A long string; one continued over further partitions is taken whole.
      const unsigned w = unsigned(raw(2)) & 0xFFFF;
      n = w & 0x8000 ? left() : w & 0x7FFF;
    }
    n = std::min(n, left());
    if (n == 0) return {};  // the parameters may be spent (and none may be held)
    return std::string(reinterpret_cast<const char*>(args.bytes(n)), n);
  }

  // --- primitives ------------------------------------------------------------------
  void line(int x1, int y1, int x2, int y2) {
    attrs(false);
    CvtLine(ge, st, x1, y1, x2, y2);
  }
  std::vector<Point> points(size_t n) {
    std::vector<Point> v;
    for (size_t i = 0; i < n; i++) v.push_back(point());
    return v;
  }
  void polyline(bool closed, bool disjoint) {
    const size_t n = fr.e.length / size_t(2 * coordBytes);
    if (n < 2) return;
    std::vector<Point> v = points(n);
    if (n == 2) {
      line(v[0].x, v[0].y, v[1].x, v[1].y);
      return;
    }
    if (disjoint) {
      for (size_t i = 0; i + 1 < n; i += 2) line(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y);
      return;
    }
    if (closed && (v.back().x != v.front().x || v.back().y != v.front().y)) v.push_back(v.front());
    attrs(closed);
    if (!closed) taSet(st->curAttrs, TA_FILL_PAT, 0);
    CvtPoly(ge, st, v.data(), int(v.size()));
  }
  void polygonSet() {
    const int intBytes = bytesOf(intFn);
    const size_t n = fr.e.length / size_t(2 * coordBytes + intBytes);
    std::vector<Point> v;
    for (size_t i = 0; i < n; i++) {
      v.push_back(point());
      integer();
    }
    if (v.size() < 2) return;
    attrs(true);
    CvtPoly(ge, st, v.data(), int(v.size()));
  }
  static double getAngle(double x0, double y0, double x1, double y1) {
    double a = x1 == x0 ? (y1 >= y0 ? kPi / 2 : -kPi / 2) : std::atan((y1 - y0) / (x1 - x0));
    if (x1 < x0) a += kPi;
    if (a < 0) a += 2 * kPi;
    return a;
  }
  static int rad2corvex(double angle) {
    const double t = angle / kRadPerTenth;
    double v = t - 900;
    if (v < 0) v = t + 2700;
    return int(3600 - v);
  }
  static void cvtAngles(int* start, int* end) {
    auto norm = [](int a) { return a < 0 ? a + 3600 : a >= 3600 ? a - 3600 : a; };
    auto b = [](int a) { return a <= 900 ? 900 - a : 4500 - a; };
    const int s = norm(*start), e = norm(*end);
    *start = b(e);
    *end = b(s);
    if (*end <= *start) *end += 3600;
  }
  void circle(Point c, int r, int start, int end, bool edge) {
    st->startAngle = start;
    st->endAngle = end;
    attrs(edge);
    CvtCircle(ge, st, c, r);
  }
  void closure(bool pie) {
    if (pie && st->curPart) {
      taSet(st->curPart->attr, TA_FILL_PAT, 0);
      taSet(st->curPart->attr, TA_FILL_TYPE, 5);
    }
  }
  void arc3(bool close) {
    const Point p1 = point(), p2 = point(), p3 = point();
    const int type = close ? int(raw(2)) : -1;
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    const double a = 2 * x1 - 2 * x2, b = 2 * y1 - 2 * y2, c = 2 * x2 - 2 * x3, d = 2 * y2 - 2 * y3;
    const double e = (x1 * x1 - x2 * x2) + (y1 * y1 - y2 * y2), f = (x2 * x2 - x3 * x3) + (y2 * y2 - y3 * y3);
    const double det = c * b - d * a;
    if ((p1.x == p2.x && p2.x == p3.x) || (p1.y == p2.y && p2.y == p3.y) || det == 0 || a == 0) {
      line(p1.x, p1.y, p3.x, p3.y);
      return;
    }
    const double cy = (e * c - f * a) / det, cx = (e - cy * b) / a;
    const double r = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
    if (!(r < 1e9)) return;
    int s = rad2corvex(getAngle(cx, cy, x1, y1)) - 900, en = rad2corvex(getAngle(cx, cy, x3, y3)) - 900;
    cvtAngles(&s, &en);
    circle({int(cx), int(cy)}, int(r), s, en, false);
    closure(type == 0);
  }
  int vectorAngle(int dx, int dy) { return int(getAngle(0, 0, dx, dy) / kRadPerTenth + 0.5); }
  void arcCentre(bool close) {
    const Point c = point();
    // The vectors are VDC values; y grows upwards in them.
    const int sx = coord(0), sy = coord(0), ex = coord(0), ey = coord(0);
    const int r = coord(3);
    const int type = close ? int(raw(2)) : -1;
    int s = vectorAngle(sx, sy), e = vectorAngle(ex, ey);
    cvtAngles(&s, &e);
    circle(c, r, s, e, false);
    closure(type == 0);
  }
  void rotate(thing* t, Point c, double angle) {
    if (!t || angle == 0 || t->npaths < 1 || !t->paths || t->paths[0].npts < 3) return;
    const double co = std::cos(angle), si = std::sin(angle);
    const int64_t ox = int64_t(ge->pageOriginX) + c.x, oy = int64_t(ge->pageOriginY) + c.y;
    path& p = t->paths[0];
    for (int i = 0; i < p.npts; i++) {
      const double dx = double(p.pts[i].x - ox), dy = double(p.pts[i].y - oy);
      p.pts[i].x = int32_t(ox + int64_t(dx * co + dy * si));
      p.pts[i].y = int32_t(int64_t(dy * co - dx * si) + oy);
    }
    t->extent = {p.pts[0].x, p.pts[0].y, p.pts[2].x, p.pts[2].y};
  }
  // A radius, held to the drawing's range like the points, so that a diameter and a
  // centre plus its radius are still numbers.
  static int dist(Point a, Point b) {
    return int(std::min(std::hypot(double(b.x) - a.x, double(b.y) - a.y), double(kCgmCoordLimit)));
  }
  static double turn(Point c, Point d) { return d.x == c.x ? 0 : std::atan(double(c.y - d.y) / double(d.x - c.x)); }
  void ellipse() {
    const Point c = point(), d1 = point(), d2 = point();
    const int r1 = dist(d1, c), r2 = dist(d2, c);
    attrs(true);
    thing* before = st->curPart;
    if (CvtEllipse(ge, st, c, std::max(2 * r1, 2 * r2), std::min(2 * r1, 2 * r2), 0, 3600) != 0 || st->curPart == before)
      return;
    rotate(st->curPart, c, turn(c, 2 * r2 < 2 * r1 ? d1 : d2));
    calcExtents(ge, st->curPart);
  }
  void ellipticalArc(bool close) {
    const Point c = point(), d1 = point(), d2 = point();
    const int sx = coord(0), sy = coord(0), ex = coord(0), ey = coord(0);
    if (close) raw(2);
    int s = vectorAngle(sx, sy), e = vectorAngle(ex, ey);
    cvtAngles(&s, &e);
    attrs(false);
    thing* before = st->curPart;
    if (CvtEllipse(ge, st, c, 2 * dist(d1, c), 2 * dist(d2, c), s, e) != 0 || st->curPart == before) return;
    rotate(st->curPart, c, turn(c, d1));
    if (!close) {
      thing* t = st->curPart;
      taSet(t->attr, TA_FILL_PAT, 0);
      taSet(t->attr, TA_FILL_TYPE, 0);
      taSet(t->attr, TA_FILL_FG, 0);
      taSet(t->attr, TA_FILL_BG, 0);
    }
  }
  int textAngle() const {
    const double ux = orient[0], uy = orient[1], bx = orient[2], by = orient[3];
    if (ux == 0 && bx == 0) return 0;
    const int base = bx <= 0 ? 90 : int(0.5 + 180 * std::atan(by / bx) / kPi);
    return ux > 0 ? base - int(0.5 + 180 * std::atan(uy / ux) / kPi) : base;
  }
  int text(int kind) {
    Point at = pos;
    if (kind == 4) {
      at = point();
    } else if (kind == 5) {
      coord(0);
      coord(0);
      at = point();
    }
    pos = at;
    raw(2);
    const std::string s = string();
    const int angle = textAngle();
    taSet(st->curAttrs, TA_SHR_ANG1, int(angle * 10000));
    ThingAttr a = st->curAttrs;
    CvtGetIndexToKvFonts(ge, st, "times");
    taSet(a, TA_SIZE, charHeight * 10000);
    taSet(a, TA_VER_JUST, 1);
    taSet(a, TA_HOR_JUST, hAlign == 2 ? 1 : hAlign == 3 ? 2 : 0);
    taSet(a, TA_ANGLE, 0);
    thing* t = s.empty() ? nullptr : CvtAttrText(ge, st, at, &a, int(s.size()), s.c_str(), 0, 0);
    if (!t) return kCgmShort;
    const int colour = textColour == 0 ? 1 : textColour;
    taSet(t->attr, TA_FILL_PAT, 1000);
    taSet(t->attr, TA_FILL_TYPE, 5);
    taSet(t->attr, TA_FILL_FG, colour);
    taSet(t->attr, TA_LINE_FG, textColour);
    taSet(t->attr, TA_SHR_ANG1, angle * 10000);
    if (t->kind == TEXTBOX && t->data) {
      auto* d = static_cast<TextboxData*>(t->data);
      for (int i = 0; i < d->childCount && d->children; i++) {
        if (!d->children[i]) continue;
        taSet(d->children[i]->attr, TA_FILL_PAT, 1000);
        taSet(d->children[i]->attr, TA_FILL_TYPE, 5);
        taSet(d->children[i]->attr, TA_FILL_FG, colour);
      }
    }
    return 0;
  }
  // The last cell array read, which the next one may continue.
  struct Band {
    thing* image = nullptr;
    Point p{}, q{}, r{};
    int nx = 0, tables = -1;
    bool above = false;                     // the rows run upwards
    std::vector<std::vector<uint8_t>> more;  // bands read since, not yet joined
  } band;
  int tablesRead = 0;  // colour tables read so far

  bool isLastThing(const thing* t) const {
    const auto* g = ge->paintList ? static_cast<const GroupData*>(ge->paintList->data) : nullptr;
    return t && g && g->count > 0 && g->members[g->count - 1] == t;
  }
  // A cell array that goes on where the last one ended, with its columns and its
  // colours, is more rows of the same picture (a writer may give a big picture in
  // bands of rows): they are joined, so that no seam can open between them.
  bool continuesBand(Point p, Point q, Point r, int nx) const {
    const Band& l = band;
    return isLastThing(l.image) && l.tables == tablesRead && nx == l.nx && r.y == p.y && r.x == q.x && l.r.y == l.p.y &&
           p.x == l.p.x && q.x == l.q.x && p.y == l.q.y && (p.y > q.y) == (l.p.y > l.q.y);
  }
  void cellArray() {
    const Point p = point(), q = point(), r = point();
    const int nx = integer(), ny = integer();
    int prec = integer();
    integer();
    if (nx < 1 || ny < 1 || size_t(nx) * size_t(ny) > left() + 1) return;
    if (prec == 0) prec = colourIndexPrec;
    const size_t b = size_t(std::max(prec / 8, 1));
    // The cells run in rows from P towards R, the rows from P towards Q: a P
    // below Q (the usual corner, the metafile's y growing upwards) makes the first
    // row the picture's bottom one.
    const bool bottomUp = p.y > q.y, rightToLeft = r.x < p.x;
    std::vector<uint8_t> cells(size_t(nx) * size_t(ny));
    bool zeroFirst = b > 1;
    for (size_t i = 0; zeroFirst && i < cells.size(); i++)
      if (args.u8AtOr(args.tell() + i * b, 0) != 0) zeroFirst = false;
    const size_t at = args.tell() + (zeroFirst ? 1 : 0);
    const size_t stride = size_t(nx) * b + (prec == 8 && nx % 2 ? 1 : 0);
    for (int y = 0; y < ny; y++) {
      const size_t row = size_t(bottomUp ? ny - 1 - y : y);
      for (int x = 0; x < nx; x++) {
        const size_t k = at + size_t(y) * stride + size_t(x) * b;
        const size_t column = size_t(rightToLeft ? nx - 1 - x : x);
        cells[row * size_t(nx) + column] = args.u8AtOr(k, 0);
      }
    }
    if (continuesBand(p, q, r, nx)) {
      band.q = q;
      band.above = bottomUp;
      band.more.push_back(std::move(cells));
      return;
    }
    joinBands();
    int w = std::abs(q.x - p.x), h = std::abs(q.y - p.y);
    if (w == 0) w = nx * 10;
    if (h == 0) h = ny * 10;
    st->imgWidth = nx;
    st->imgHeight = ny;
    st->imgDepth = 8;
    st->xRes = int(int64_t(nx) * 1000 / w);
    st->yRes = int(int64_t(ny) * 1000 / h);
    attrs(true);
    // A cell array has no edge: the edge attributes are those of filled areas.
    taSet(st->curAttrs, TA_THICKNESS, 0);
    thing* t = CvtImage(ge, st, std::min(p.x, q.x), std::min(p.y, q.y));
    if (!t) return;
    auto* im = static_cast<ImageData*>(t->data);
    for (int y = 0; y < ny; y++)
      std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), cells.data() + size_t(y) * size_t(nx), size_t(nx));
    band = Band{t, p, q, r, nx, tablesRead, bottomUp, {}};
    if (cmapTable.empty()) {
      CopyColorMap(ge, st, ge->cmapCount - 1);
      im->cmapNumber = ge->cmapCount - 1;
      return;
    }
    // The cells are colour indices: the picture's own map holds at entry v the
    // colour the metafile's colour table gave index v.
    const int map = MakeNewCmap(ge);
    if (map < 0) return;
    for (int v = 0; v < 256; v++) {
      const unsigned i = unsigned(v - colourTableStart);
      int r = 0, g = 0, bl = 0;
      if (i < cmapTable.size() && ge->cmapCount > 0 && cmapTable[i] >= 0 && cmapTable[i] < ge->cmaps[0].count)
        ExtractRGBCmapEntry(ge, st, 0, cmapTable[i], &r, &g, &bl);
      char name[24];
      std::snprintf(name, sizeof name, "Color %d", v);
      LoadRGBCmapEntry(ge, st, map, 0, r, g, bl, 0, name);
    }
    im->cmapNumber = map;
  }
  // The bands read since the picture (each in picture order, top row first) join
  // it: above it when the rows run upwards, below it otherwise, all at once so
  // that many bands cost one copy. The picture's size follows from its rows at its
  // own resolution, as one cell array of all the rows would give.
  void joinBands() {
    if (band.more.empty()) return;
    std::vector<std::vector<uint8_t>> more = std::move(band.more);
    band.more.clear();
    thing* t = band.image;
    auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
    if (!im || !im->pixels || im->depth != 8 || im->width != band.nx) return;
    const size_t rowBytes = size_t(im->rowBytes), nx = size_t(band.nx);
    int64_t height = im->height;
    for (const auto& m : more) height += int64_t(m.size() / nx);
    if (height > INT32_MAX / 2) return;
    auto* pixels = static_cast<uint8_t*>(gloc(ge, std::max<size_t>(size_t(height) * rowBytes, 1)));
    if (!pixels) return;
    std::memset(pixels, 0, size_t(height) * rowBytes);
    size_t row = 0;
    auto put = [&](const uint8_t* cells, size_t rows, size_t bytes) {
      for (size_t y = 0; y < rows; y++, row++) std::memcpy(pixels + row * rowBytes, cells + y * bytes, bytes);
    };
    if (band.above)
      for (auto m = more.rbegin(); m != more.rend(); ++m) put(m->data(), m->size() / nx, nx);
    put(im->pixels, size_t(im->height), rowBytes);
    if (!band.above)
      for (const auto& m : more) put(m.data(), m.size() / nx, nx);
    gfree(ge, im->pixels);
    im->pixels = pixels;
    im->height = int(height);
    if (mlCreateImgMask(ge, t, nullptr, 255) != 0) return;
    Extent& e = t->extent;
    const int xRes = std::max(1, int(int64_t(band.nx) * 1000 / std::max(1, std::abs(band.q.x - band.p.x))));
    const int64_t h = (height * 1000 + xRes - 1) / xRes;
    if (band.above) e.top = int32_t(int64_t(e.bottom) - h + 1);
    else e.bottom = int32_t(int64_t(e.top) + h - 1);
    if (im->corners.pts && im->corners.npts == 5) {
      const Point outline[5] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}, {e.left, e.top}};
      std::copy(outline, outline + 5, im->corners.pts);
    }
    calcExtents(ge, t);
  }
  void colourTable() {
    tablesRead++;
    colourTableStart = colourValue(colourIndexPrec) & 255;
    const int shift = colourExtent[3] >= 256 ? colourPrec - 8 : 0;
    const size_t cb = size_t(colourBytes(colourPrec));
    const size_t n = left() / (3 * cb);
    cmapTable.clear();
    for (size_t i = 0; i < n; i++) {
      const int r = colourValue(colourPrec), g = colourValue(colourPrec), b = colourValue(colourPrec);
      cmapTable.push_back(NoDupLoadRGBCmapEntry(ge, st, 0, shift, r, g, b, 0));
    }
  }
  // The VDC window's size in drawing units (mils): its real size under metric
  // scaling, so that a picture comes back as large as it was drawn; under abstract
  // scaling, or a real size the drawing cannot hold, the longer side becomes 7500.
  void scaleVdc() {
    const double w = vdcW, h = vdcH;
    if (w == 0 && h == 0) return;
    double k = metricMm > 0 ? metricMm / 0.0254 : 0;
    if (!(k > 0) || std::max(w, h) * k > kCgmCoordLimit) k = std::min(w ? 7500 / w : 1e300, h ? 7500 / h : 1e300);
    scaledW = int(w * k);
    scaledH = int(h * k);
  }
  void scalingMode() {
    const int mode = int(raw(2));
    double factor = 0;
    if (left() >= 8) {
      const uint64_t u = uint64_t(raw(8));
      std::memcpy(&factor, &u, 8);
    } else if (left() >= 4) {
      const uint32_t u = uint32_t(raw(4));
      float f;
      std::memcpy(&f, &u, 4);
      factor = f;
    }
    metricMm = mode == 1 && std::isfinite(factor) && factor > 0 ? factor : 0;
    if (vdcExtentSeen) scaleVdc();
  }
  // What an element draws is cut by a clip rectangle inside the VDC extent; one
  // that holds the extent clips nothing.
  void clipPart(thing* t) {
    if (!clipOn || !clipSet || !t) return;
    const int64_t lx = std::min(clipVdc[0], clipVdc[2]), hx = std::max(clipVdc[0], clipVdc[2]);
    const int64_t ly = std::min(clipVdc[1], clipVdc[3]), hy = std::max(clipVdc[1], clipVdc[3]);
    if (lx <= std::min(X1, X2) && hx >= std::max(X1, X2) && ly <= std::min(Y1, Y2) && hy >= std::max(Y1, Y2)) return;
    // Points are placed from the page's origin.
    const int xa = map(lx, 1) + ge->pageOriginX, xb = map(hx, 1) + ge->pageOriginX;
    const int ya = map(ly, 2) + ge->pageOriginY, yb = map(hy, 2) + ge->pageOriginY;
    setThingClipBox(ge, t, {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)});
  }
  void vdcExtent() {
    const int x1 = coord(0), y1 = coord(0), x2 = coord(0), y2 = coord(0);
    const double w = std::abs(double(x2) - x1), h = std::abs(double(y2) - y1);
    if (w == 0 && h == 0) return;
    vdcW = w, vdcH = h;
    scaleVdc();
    if (x1 != x2 && y1 != y2) {
      X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    }
    vdcExtentSeen = true;
  }
  void defaultsReplacement() {
    KvByteReader in(fr.params.data(), fr.params.size());
    if (in.remaining() < 2) return;
    const unsigned head = in.be16();
    std::vector<uint8_t> saved = fr.params;
    const CgmElement savedElement = fr.e;
    size_t start = 2, n = head & 0x1F;
    if (n == 31) {
      n = in.remaining() >= 2 ? in.be16() & 0x7FFF : 0;
      start = 4;
    }
    n = std::min(n, fr.params.size() > start ? fr.params.size() - start : 0);
    fr.params.assign(saved.begin() + long(start), saved.begin() + long(start + n));
    fr.e.cls = int(head >> 12);
    fr.e.id = int(head >> 5 & 0x7F);
    fr.e.length = n;
    if (!(fr.e.cls == 1 && fr.e.id == 12)) handle();
    fr.params = std::move(saved);
    fr.e = savedElement;
    // The element's parameters are spent.
    args = KvByteReader(fr.params.data(), fr.params.size());
    args.seek(args.size());
  }

  // --- the handlers -----------------------------------------------------------------
  int handle() {
    args = KvByteReader(fr.params.data(), fr.params.size());
    const int c = fr.e.cls, id = fr.e.id;
    if (c == 1) {
      switch (id) {
        case 3:
          vdcType = integer();
          setCoord(vdcType == 0 ? &Reader::int16v : &Reader::fix32);
          break;
        case 4:
          intPrec = integer();
          intFn = intReader(intPrec, intFn);
          break;
        case 5:
          for (int& v : realPrec) v = integer();
          realFn = realReader(realPrec, &Reader::flt32);
          break;
        case 7: colourPrec = integer(); break;
        case 8: colourIndexPrec = integer(); break;
        case 10:
          if (colourPrec == 8 || colourPrec == 16 || colourPrec == 24 || colourPrec == 32)
            for (int& v : colourExtent) {
              v = colourValue(colourPrec);
              if (colourBytes(colourPrec) < 4) v &= (1 << (8 * colourBytes(colourPrec))) - 1;
            }
          break;
        case 12: defaultsReplacement(); break;
        case 13:
          while (left() > 0) {
            std::string s = string();
            for (char& ch : s)
              if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
            installFont(s);
          }
          break;
        default: break;
      }
      return 0;
    }
    if (c == 2) {
      switch (id) {
        case 2: colourMode = int(raw(2)); break;
        case 3: lineWidthMode = int(raw(2)); break;
        case 5: edgeWidthMode = int(raw(2)); break;
        case 1: scalingMode(); break;
        case 6: vdcExtent(); break;
        default: break;
      }
      return 0;
    }
    if (c == 3) {
      if (id == 1) {
        vdcIntPrec = integer();
        if (vdcType == 0) setCoord(intReader(vdcIntPrec == 0 ? 16 : vdcIntPrec, coordFn));
      } else if (id == 2) {
        for (int& v : vdcRealPrec) v = integer();
        if (vdcType == 1) setCoord(realReader(vdcRealPrec, coordFn));
      } else if (id == 5) {
        for (int& v : clipVdc) v = coord(0);
        clipSet = true;
      } else if (id == 6) {
        clipOn = raw(2) != 0;
      }
      return 0;
    }
    if (c == 4) {
      switch (id) {
        case 1: polyline(false, false); break;
        case 2: polyline(false, true); break;
        case 4:
        case 5:
        case 6: return text(id);
        case 7: polyline(true, false); break;
        case 8: polygonSet(); break;
        case 9: cellArray(); break;
        case 11: {
          const Point a = point(), b = point();
          attrs(true);
          CvtRect(ge, st, a.x, a.y, b.x, b.y);
          break;
        }
        case 12: {
          const Point ce = point();
          circle(ce, coord(3), 0, 3600, true);
          break;
        }
        case 13: arc3(false); break;
        case 14: arc3(true); break;
        case 15: arcCentre(false); break;
        case 16: arcCentre(true); break;
        case 17: ellipse(); break;
        case 18: ellipticalArc(false); break;
        case 19: ellipticalArc(true); break;
        default: break;
      }
      return 0;
    }
    if (c == 5) {
      switch (id) {
        case 2: lineType = styleOf(integer()); break;
        case 3: lineWidth = width(lineWidthMode, true); break;
        case 4: lineColour = mapColour(); break;
        case 8: mapColour(); break;
        case 14: textColour = mapColour(); break;
        case 15:
          // Points from the capital height in drawing units (mils), a point's
          // capital being 8.6 mils high as the writer gives it; a lying height is
          // kept to a size a text can have.
          charHeight = int(std::clamp<int64_t>((int64_t(coord(3)) * 10 + 43) / 86, 0, 20000));
          break;
        case 16:
          for (float& v : orient) v = float(coord(0));
          break;
        case 18: hAlign = int(raw(2)); break;
        case 22: {
          const int s = int(raw(2));
          if (s == 0 || s == 4) interior = 0;
          else if (s == 1) interior = 5;
          else if (s == 2) interior = 3;
          else if (s == 3) interior = 9;
          break;
        }
        case 23: fillColour = mapColour(); break;
        case 24: hatch = integer(); break;
        case 27: edgeType = styleOf(integer()); break;
        case 28: edgeWidth = width(edgeWidthMode, false); break;
        case 29: edgeColour = mapColour(); break;
        case 30: edgeVisible = int(raw(2)); break;
        case 34: colourTable(); break;
        default: break;
      }
    }
    return 0;
  }

  // --- place and fit ------------------------------------------------------------------
  void placeAndFit(thing* group) {
    calcExtents(ge, group);
    shiftThing(ge, group, ge->pageOriginX - group->extent.left, ge->pageOriginY - group->extent.top);
    calcExtents(ge, group);
    const GePrintInfo& p = ge->printInfo;
    const int right = p.pageX + p.pageWidth - (p.margins[2] + 1), bottom = p.pageY + p.pageHeight - (p.margins[3] + 1);
    Extent a{}, b{};
    unionExtents(ge, group, &a, &b, 1);
    Extent box{};
    unionVector(ge, &a, &b, &box);
    if (box.right <= right && box.bottom <= bottom) return;
    const Extent& e = group->extent;
    const double w = double(e.right) - e.left + 1, h = double(e.bottom) - e.top + 1;
    const double k = std::min(5000 / w, 5000 / h);
    GeTransform& t = ge->cvt.xform;
    t.fromX = t.toX = cvtDevX(ge, e.left);
    t.fromY = t.toY = cvtDevY(ge, e.top);
    // The scale k as a fraction whose denominator is the size, or a part of it that
    // is still a number where the drawing spans more than that.
    const double denX = std::min(w, double(1 << 30)), denY = std::min(h, double(1 << 30));
    t.scaleNumX = int(denX * k);
    t.scaleDenX = int(denX);
    t.scaleNumY = int(denY * k);
    t.scaleDenY = int(denY);
    t.flags |= 0x08 | 0x10;
    cvtUpdatePart(ge, st, group, 0);
    t.flags &= ~uint32_t(0x08 | 0x10);
  }

  // The page's top-level things each get a tag list of one tag, "Obj" and the
  // thing's serial number.
  void slide(thing* pageGroup) {
    auto* d = pageGroup ? static_cast<GroupData*>(pageGroup->data) : nullptr;
    if (!d) return;
    mlFreeTags(ge);
    auto* tags = static_cast<GeTag*>(gloc(ge, sizeof(GeTag) * size_t(std::max(d->count, 1))));
    if (!tags) return;
    ge->tags = tags;
    for (int i = 0; i < d->count; i++) {
      thing* t = d->members[i];
      auto* texts = static_cast<char**>(gloc(ge, sizeof(char*) * 2));
      auto* name = static_cast<char*>(gloc(ge, 12));
      if (!t || !texts || !name) {
        gfree(ge, texts);
        gfree(ge, name);
        break;
      }
      std::snprintf(name, 12, "Obj %d", t->id);
      texts[0] = name;
      texts[1] = nullptr;
      tags[i].texts = texts;
      ge->tagCount = i + 1;
      taSet(t->attr, TA_TAG, i);
    }
  }

  int run() {
    if (!fr.next() || fr.e.cls != 0 || fr.e.id != 1) return kCgmNotCgm;
    mlKvColormap(ge);
    installFont("times");
    thing* page = ge->paintList;
    thing* group = CvtPartGenesis2(ge, st, GROUP, &ge->defAttr);
    if (!group) return kCgmShort;
    ge->paintList = group;
    int status = 0;
    while (!(fr.e.cls == 0 && fr.e.id == 5)) {
      if (!fr.next()) {
        status = kCgmShort;
        break;
      }
      if (!(fr.e.cls == 4 && fr.e.id == 9)) joinBands();
      thing* before = st->curPart;
      if (fr.e.cls <= 7 && fr.e.id <= 35 && (status = handle()) != 0) break;
      if (st->curPart != before) clipPart(st->curPart);
    }
    joinBands();
    ge->paintList = page;
    const auto* d = static_cast<const GroupData*>(group->data);
    if (!d || d->count == 0) {
      disposeThing(ge, group, 1);
      return status;
    }
    cvtAddToPaintList(ge, group, -1);
    slide(page);
    calcExtents(ge, group);
    if (!vdcExtentSeen) placeAndFit(group);
    if (page) calcExtents(ge, page);
    return status;
  }
};

}  // namespace

int cgmRead(GE* ge, CvtState* st) {
  FILE* f = st->fileName ? cvtGetFP(ge, st->fileName, "r") : nullptr;
  if (!f) return kCgmCannotOpen;
  st->file = f;
  int status;
  try {
    auto r = std::make_unique<Reader>();
    r->ge = ge;
    r->st = st;
    r->fr.f = f;
    status = r->run();
  } catch (const std::bad_alloc&) {
    status = kCgmShort;
  }
  if (f != stdin) std::fclose(f);
  st->file = nullptr;
  return status;
}

bool cgmListElements(const char* path, void (*each)(const CgmElement& e, const uint8_t* params, void* user),
                     void* user) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  Framer fr;
  fr.f = f;
  bool ok = true;
  while (true) {
    if (!fr.next()) {
      ok = std::feof(f) && std::ftell(f) == long(fr.e.offset);
      break;
    }
    each(fr.e, fr.params.data(), user);
    if (fr.e.cls == 0 && fr.e.id == 2) break;
  }
  std::fclose(f);
  return ok;
}
