// The enhanced metafile writer: the state records, the things of the page in
// drawing order, the end record, and the header worked out from the whole list
// (bounds, byte and record counts, handles) written before it.
#include <cstdlib>
#include <cstring>

#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "mfwrite.h"
#include "sshape.h"

namespace {

using mf::Record;

// These are the record numbers of the enhanced metafile format. Each goes out as the first 32-bit
// word of its record, so the values are fixed by the format and must not be renumbered.
enum EmfType : uint32_t {
  kHeader = 1, kPolyline = 4, kSetWindowExtEx = 9, kSetViewportExtEx = 11, kEof = 14, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20,
  kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kSelectObject = 37, kCreatePen = 38,
  kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kPie = 47,
  kStretchDiBits = 81, kExtCreateFont = 82, kExtTextOutA = 83, kPolygon16 = 86, kPolyPolygon16 = 91,
  kDibPatternBrush = 94,
};

// Collects the whole picture as records in memory. Nothing reaches the output until the list is
// complete, because the header needs totals and bounds that are known only then.
struct Writer : mf::RecordList {
  Writer(GE* g, CvtState* s) : RecordList(g, s, 1) {}
  // The cached state values, 0 at the start.
  int64_t bkColor = 0, textColor = 0, textAlign = 0, bkMode = 0;

  // Page coordinates lose the page origin first and are scaled to logical units afterwards. Sizes
  // and radii go straight to mf::scale, since an origin must not be taken off a length.
  int32_t x(int64_t v) const { return mf::scale(v - ge->pageOriginX); }
  int32_t y(int64_t v) const { return mf::scale(v - ge->pageOriginY); }
  void value(uint32_t type, int64_t v) { add(type).u32(v); }
  // Writes a state record only on a change. As the caches start at 0, the opening calls in
  // emfWrite write a record for background colour 0xFFFFFF and background mode 1, but none for
  // text colour 0 or alignment 0. A state that has a cache must be set through here, or later
  // calls would skip a record that is needed.
  void cached(uint32_t type, int64_t* cache, int64_t v) {
    if (*cache == v) return;
    *cache = v;
    value(type, v);
  }
  // A box, counted in the bounds.
  void rect(Record& r, int64_t l, int64_t t, int64_t rt, int64_t b) {
    // The same four numbers widen the header's box and open the record's body. A caller must
    // therefore call this before it writes other fields.
    cover(l, t, rt, b);
    for (int64_t v : {l, t, rt, b}) r.u32(v);
  }
  void extent(Record& r, const Extent& e) { rect(r, x(e.left), y(e.top), x(e.right), y(e.bottom)); }
};

// The object is identified by style, width and colour. The list is handed three callbacks, to
// create it in a slot, to select it and to delete it, so slot numbers are decided by the list and
// not here.
void usePen(Writer* w, const mf::Pen& p) {
  mf::Obj o{mf::kPen, {p.style, p.width, p.colour}, {}};
  w->objects.use(
      o,
      [&](int slot) {
        Record& r = w->add(kCreatePen);
        r.u32(slot);
        r.u32(p.style);
        r.u32(p.width);
        // A pen's width is stored as a point; this is its y half, which the format does not use.
        r.u32(0);
        r.u32(p.colour);
      },
      [&](int s) { w->value(kSelectObject, s); }, [&](int s) { w->value(kDeleteObject, s); });
}

// Style 0 is a solid brush and style 1 a hollow one, for which the colour has no effect. The last
// field written is the hatch, 0 for both.
void useBrush(Writer* w, int style, uint32_t colour) {
  mf::Obj o{mf::kBrush, {style, colour, 0}, {}};
  w->objects.use(
      o,
      [&](int slot) {
        Record& r = w->add(kCreateBrush);
        r.u32(slot);
        r.u32(style);
        r.u32(colour);
        r.u32(0);
      },
      [&](int s) { w->value(kSelectObject, s); }, [&](int s) { w->value(kDeleteObject, s); });
}

// Reads the cached text and background colours, so penAndBrush must have set the fill's colours
// before it calls this. A pattern that gives no bitmap falls back to a hollow brush.
void usePatternBrush(Writer* w, const thing* t) {
  mf::Dib dib;
  if (!mf::patternDib(w->ge, w->st, t, &dib)) {
    useBrush(w, 1, 0);
    return;
  }
  const int kind = t->attr.w[TA_FILL_TYPE], id = t->attr.w[TA_FILL_PAT];
  // The flag keeps equal pattern numbers of different fill types apart in the key: number 5
  // becomes 0x4005 for type 1 and 0x8005 otherwise.
  const int hatch = kind == 1 ? (id | 0x4000) : (id | 0x8000);
  // The two colours are part of the key, so the same pattern in other colours counts as another
  // brush.
  mf::Obj o{mf::kBrush, {3, w->textColor, hatch, w->bkColor}, {}};
  w->objects.use(
      o,
      [&](int slot) {
        const std::vector<uint8_t> info = dib.info(), bits = dib.bits();
        Record& r = w->add(kDibPatternBrush);
        r.u32(slot);
        r.u32(0);
        // Offset of the bitmap header from the start of the record: 8 bytes of type and size plus
        // these six words make 32. With 48 bytes of header, the bits would start at 80. A field
        // added before them moves both offsets.
        r.u32(32);
        r.u32(int64_t(info.size()));
        r.u32(32 + int64_t(info.size()));
        r.u32(int64_t(bits.size()));
        r.bytes(info);
        r.bytes(bits);
      },
      [&](int s) { w->value(kSelectObject, s); }, [&](int s) { w->value(kDeleteObject, s); });
}

// The fill comes before the line because both set the same two cached colours: the pattern brush
// must be made while they hold the fill's values, and the line's values then replace them.
void penAndBrush(Writer* w, const thing* t) {
  const ThingAttr& a = t->attr;
  if (mf::hasFill(t)) {
    if (taIsSet(a, TA_FILL_BG)) w->cached(kSetBkColor, &w->bkColor, mf::entryColor(w->ge, 0, a.w[TA_FILL_BG]));
    if (taIsSet(a, TA_FILL_FG)) w->cached(kSetTextColor, &w->textColor, mf::entryColor(w->ge, 0, a.w[TA_FILL_FG]));
    const mf::Brush b = mf::brushFor(w->ge, t, true, false);
    if (b.form == mf::Brush::kHollow) useBrush(w, 1, 0);
    else if (b.form == mf::Brush::kSolid) useBrush(w, 0, b.colour);
    else usePatternBrush(w, t);
  }
  if (mf::hasLine(t)) {
    if (taIsSet(a, TA_LINE_BG)) w->cached(kSetBkColor, &w->bkColor, mf::entryColor(w->ge, 0, a.w[TA_LINE_BG]));
    if (taIsSet(a, TA_LINE_FG)) w->cached(kSetTextColor, &w->textColor, mf::entryColor(w->ge, 0, a.w[TA_LINE_FG]));
    usePen(w, mf::penFor(w->ge, t, 14));
  }
}

// An empty list writes no record. The bounds stand before the points in the record, so the points
// are gone through twice; bounds take 32 bits a value, points 16.
void polygon16(Writer* w, const std::vector<Point>& pts) {
  if (pts.empty()) return;
  Record& r = w->add(kPolygon16);
  mf::Box b;
  for (const Point& p : pts) b.add(w->x(p.x), w->y(p.y));
  w->rect(r, b.left, b.top, b.right, b.bottom);
  r.u32(int64_t(pts.size()));
  for (const Point& p : pts) {
    r.u16(w->x(p.x));
    r.u16(w->y(p.y));
  }
}

// The outline of one arrowhead of the given kind at the tip of ref, for a line of the
// given width (mils); empty when the direction has no length.
std::vector<Point> arrowHead(int kind, const ArrowRef& ref, int width) {
  // Widths up to 1 are taken as they are, larger ones at 75 thousandths of width - 1: a width of
  // 41 gives 40 * 75 / 1000 = 3. A negative width becomes 0 on the next line.
  int64_t unit = width <= 1 ? width : int64_t(width - 1) * 75 / 1000;
  if (unit < 0) unit = 0;
  const int64_t length = mf::scale(3 * unit) + 180;
  // Must stay ahead of the divisions by ref.len below.
  if (ref.len == 0) return {};
  // (a, b) is the line's direction stretched to the head's length, and (bx, by) is the base, that
  // far behind the tip. With dx 100, dy 0, len 100 and length 180, a is 180 and b is 0.
  const int64_t a = length * ref.dx / ref.len, b = length * ref.dy / ref.len;
  const int64_t ex = ref.x, ey = ref.y, bx = ex - a, by = ey - b;
  auto pt = [](int64_t x, int64_t y) { return Point{int32_t(x), int32_t(y)}; };
  const bool wide = kind == 2 || kind == 4 || kind == 7 || kind == 8;
  const double f = wide ? 0.3125 : 0.25;
  // (-q, p) and (q, -p) are at right angles to the line and reach its two sides. For a = 180, p is
  // 45 on a narrow head and 56 on a wide one.
  const int64_t p = int64_t(f * double(a)), q = int64_t(f * double(b));
  // Three quarters of the half width, used to move points from the base towards the tip. The shift
  // matters for negative values: 3 * -45 = -135 gives -34, where a division by 4 would give -33.
  const int64_t r = (3 * p) >> 2, t = (3 * q) >> 2;  // rounded down
  const Point w1 = pt(bx - q, by + p), w2 = pt(bx + q, by - p), e = pt(ex, ey);
  // t1 and t2 form a bar across the tip; back is the notch cut into the base.
  const Point t1 = pt(ex - q, ey + p), t2 = pt(ex + q, ey - p), back = pt(bx + r, by + t);
  switch (kind) {
    // Each outline repeats its first point at the end. Kinds 1 to 4 are a triangle, plain or
    // notched; 5 to 8 add the bar at the tip.
    case 1: case 3: return {w1, e, w2, w1};
    case 2: case 4: return {w1, e, w2, back, w1};
    case 5: case 6: return {w1, e, t1, t2, e, w2, w1};
    case 7: case 8: return {w1, e, t1, t2, e, w2, back, w1};
    case 9: case 10: {
      // A band with a notched end: for a = 180 and b = 0 its sides run from 33 to 213 past the
      // base, so it reaches 33 beyond the tip, while the middle of its front edge stays on the
      // tip.
      const Point base = pt(bx, by), l = pt(bx + r - q, by + p + t), rt = pt(bx + q + r, by + t - p);
      return {base, l, pt(l.x + ex - bx, l.y + ey - by), e, pt(rt.x + ex - bx, rt.y + ey - by), rt, base};
    }
    case 11: case 12: {
      // An eight-cornered dot filling the front half of the head. (cx, cy) is the middle of its
      // near side, not its centre: for a = 180 and b = 0 it runs from cx to cx + 90, the tip, and
      // 45 to either side.
      const int64_t cx = bx + a / 2, cy = by + b / 2;
      const int64_t a2 = a / 2, a4 = a2 / 2, a8 = a2 / 4, a38 = 3 * a2 / 4;
      const int64_t b2 = b / 2, b4 = b2 / 2, b8 = b2 / 4, b38 = 3 * b2 / 4;
      const Point first = pt(cx + b8, cy - a8);
      return {first,
              pt(cx + a8 + b4, cy + b8 - a4),
              pt(cx + a38 + b4, cy + b38 - a4),
              pt(cx + a2 + b8, cy + b2 - a8),
              pt(cx + a2 - b8, cy + b2 + a8),
              pt(cx + a38 - b4, cy + b38 + a4),
              pt(cx + a8 - b4, cy + b8 + a4),
              pt(cx - b8, cy + a8),
              first};
    }
    // An unknown kind gives no points, and arrows then skips that end.
    default: return {};
  }
}

// Each arrowhead in a pen of width 1 and a brush of colour-map entry 1 (kinds 1, 2,
// 6, 8, 10, 12) or 0; the attributes are changed in place.
void arrows(Writer* w, thing* t) {
  if (!t->paths || t->npaths < 1) return;
  // Read before the loop, since drawing the first head sets the thickness to 1 and the second head
  // would otherwise be sized by that.
  const int width = t->attr.w[TA_THICKNESS];
  for (int end = 0; end < 2; end++) {
    ArrowRef ref{};
    const int kind = end ? gCalcArrow2(w->ge, &t->paths[0], t, &ref) : gCalcArrow1(w->ge, &t->paths[0], t, &ref);
    const std::vector<Point> head = kind ? arrowHead(kind, ref, width) : std::vector<Point>{};
    if (head.empty()) continue;
    ThingAttr& a = t->attr;
    const bool filled = kind == 1 || kind == 2 || kind == 6 || kind == 8 || kind == 10 || kind == 12;
    taSet(a, TA_STYLE, 0);
    taSet(a, TA_THICKNESS, 1);
    taSet(a, TA_FILL_TYPE, 0);
    taSet(a, TA_FILL_PAT, 4);
    taSet(a, TA_FILL_FG, filled ? 1 : 0);
    penAndBrush(w, t);
    polygon16(w, head);
  }
}

// The marker thing is made for this call and disposed of at its end. It sets its own pen and
// brush, which stay selected afterwards.
void markers(Writer* w, const thing* t) {
  if (t->attr.w[TA_MARKER] <= 0) return;
  thing* m = CvtMarker(w->ge, t);
  if (!m) return;
  penAndBrush(w, m);
  for (int i = 0; m->paths && i < m->npaths; i++) polygon16(w, mf::flatPoints(w->ge, m->paths[i]));
  disposeThing(w->ge, m, 1);
}

// Arrowheads change the attributes: they are drawn from a copy.
void arrowsOf(Writer* w, const thing* t) {
  if (!t->attr.w[TA_L_ARROW] && !t->attr.w[TA_R_ARROW]) return;
  thing* copy = tCopy(w->ge, t, 1, 0, 1, 0);
  if (!copy) return;
  // An ellipse has to be turned into a path first, because arrows does nothing for a thing without
  // paths.
  if (copy->kind == ELLIPSE) thingToPoly(w->ge, copy);
  arrows(w, copy);
  disposeThing(w->ge, copy, 1);
}

// Expects the thing's pen and brush to be selected already. Arrowheads and markers come last
// because they select their own and would change the look of the body.
void polyline(Writer* w, const thing* t) {
  if (!t->paths || t->npaths < 1) return;
  if (t->npaths == 1) {
    polygon16(w, mf::flatPoints(w->ge, t->paths[0]));
  } else {
    // All paths go into one record so that they are filled together: under the alternate fill mode
    // set in emfWrite, a path inside another leaves a hole. Separate polygons would paint over
    // each other.
    std::vector<std::vector<Point>> all;
    mf::Box b;
    size_t total = 0;
    for (int i = 0; i < t->npaths; i++) {
      all.push_back(mf::flatPoints(w->ge, t->paths[i]));
      for (const Point& p : all.back()) b.add(w->x(p.x), w->y(p.y));
      total += all.back().size();
    }
    Record& r = w->add(kPolyPolygon16);
    w->rect(r, b.left, b.top, b.right, b.bottom);
    // Number of paths, total of points, the count of each path, then all points in a row. Paths of
    // 5 and 4 points write 2, 9, 5, 4 and nine points.
    r.u32(int64_t(all.size()));
    r.u32(int64_t(total));
    for (const auto& p : all) r.u32(int64_t(p.size()));
    for (const auto& p : all)
      for (const Point& q : p) {
        r.u16(w->x(q.x));
        r.u16(w->y(q.y));
      }
  }
  arrowsOf(w, t);
  markers(w, t);
}

// The copy goes through polyline, which also draws arrowheads and markers. Callers must not add
// them again, which is why ellipse returns straight after this call.
void asPolygon(Writer* w, const thing* t) {
  drawAsPolygon(w->ge, t, [w](const thing* copy) { polyline(w, copy); });
}

// Only the first two points of the first path are drawn. With fewer than two there is no line
// record, yet arrowheads and markers are still tried.
void line(Writer* w, const thing* t) {
  if (t->paths && t->npaths > 0 && t->paths[0].npts >= 2) {
    const Point a = t->paths[0].pts[0], b = t->paths[0].pts[1];
    Record& r = w->add(kPolyline);
    // A polyline's own bounds do not widen the header's.
    const int32_t x1 = w->x(a.x), y1 = w->y(a.y), x2 = w->x(b.x), y2 = w->y(b.y);
    r.u32(std::min(x1, x2));
    r.u32(std::min(y1, y2));
    r.u32(std::max(x1, x2));
    r.u32(std::max(y1, y2));
    r.u32(2);
    for (int32_t v : {x1, y1, x2, y2}) r.u32(v);
  }
  arrowsOf(w, t);
  markers(w, t);
}

void ellipse(Writer* w, const thing* t) {
  const auto* d = static_cast<const EllData*>(t->data);
  if (!d) return;
  // A regular polygon is drawn whatever its angles: they only turn it.
  if (d->sides != 0) {
    asPolygon(w, t);
    return;
  }
  // Angles are in tenths of a degree, so a full turn is a difference of exactly 3600, such as 900
  // to 4500. Anything else is drawn as a part, between the two end points found by arcEnds; if
  // that fails, no body is written.
  if (d->endAngle != d->startAngle + 3600) {
    Point start{}, end{};
    if (mf::arcEnds(w->ge, t, &start, &end)) {
      // A part with a fill is closed through the centre as a pie; one without stays an open arc.
      const bool pie = (t->attr.set[0] & 0x03) == 0x03 && (t->attr.w[TA_FILL_PAT] || t->attr.w[TA_FILL_TYPE]);
      Record& r = w->add(pie ? kPie : kArc);
      w->extent(r, t->extent);
      r.u32(w->x(start.x));
      r.u32(w->y(start.y));
      r.u32(w->x(end.x));
      r.u32(w->y(end.y));
    }
  } else {
    w->extent(w->add(kEllipse), t->extent);
  }
  arrowsOf(w, t);
}

void rectangle(Writer* w, const thing* t) {
  const auto* d = static_cast<const RectData*>(t->data);
  if (drawnByShapeOutline(t)) {
    asPolygon(w, t);  // an auto-shape or a shape with a text: its outline
    return;
  }
  // Missing data counts as square corners. One radius other than 0 is enough for the rounded
  // record.
  if (!d || (d->radiusX == 0 && d->radiusY == 0)) {
    w->extent(w->add(kRectangle), t->extent);
    return;
  }
  Record& r = w->add(kRoundRect);
  w->extent(r, t->extent);
  r.u32(mf::scale(d->radiusX));
  r.u32(mf::scale(d->radiusY));
}

void picture(Writer* w, const thing* t) {
  mf::Dib dib;
  if (!mf::imageDib(w->ge, t, &dib)) return;
  const std::vector<uint8_t> info = dib.info(), bits = dib.bits();
  const Extent& e = t->extent;
  // The size is scaled from the extent's own width and height, not taken as the difference of two
  // scaled corners, so rounding does not make it vary with the place on the page.
  const int32_t l = w->x(e.left), tp = w->y(e.top), width = mf::scale(int64_t(e.right) - e.left),
                height = mf::scale(int64_t(e.bottom) - e.top);
  Record& r = w->add(kStretchDiBits);
  w->rect(r, l, tp, int64_t(l) + width, int64_t(tp) + height);
  // A mirrored picture starts at its far side and runs back by a negative size.
  bool acrossX, acrossY;
  imageMirrors(static_cast<const ImageData*>(t->data), &acrossX, &acrossY);
  // With l = 100 and width = 50, a picture mirrored across starts at 150 with a width of -50 and
  // still covers 100 to 150. The bounds above are therefore the same in both cases.
  const int64_t x = acrossX ? int64_t(l) + width : l, y = acrossY ? int64_t(tp) + height : tp;
  for (int64_t v : {x, y, int64_t(0), int64_t(0), int64_t(dib.width), int64_t(dib.height)}) r.u32(v);
  // Offset of the bitmap header: 8 bytes of type and size plus 18 words make 80. It must follow
  // any change to the fields.
  r.u32(80);
  r.u32(int64_t(info.size()));
  r.u32(80 + int64_t(info.size()));
  r.u32(int64_t(bits.size()));
  r.u32(0);
  r.u32(0x00CC0020);
  r.u32(acrossX ? -int64_t(width) : width);
  r.u32(acrossY ? -int64_t(height) : height);
  r.bytes(info);
  r.bytes(bits);
}

// An index out of range, a missing font table and an empty entry all give the fallback face, so
// the result is never null.
const char* faceOf(GE* ge, int index) {
  return index >= 0 && index < ge->fontCount && ge->fonts && ge->fonts[index] ? ge->fonts[index] : "Times";
}

// The text lines of a text box, each at its own baseline, in the font of its first run.
void textBox(Writer* w, const thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  if (!box) return;
  const thing* first = nullptr;
  // Starts with one empty line so that lines.back() is valid before the first character.
  std::vector<std::pair<const thing*, std::vector<uint8_t>>> lines(1);
  for (int i = 0; i < box->childCount; i++) {
    const thing* run = box->children[i];
    if (!run || run->kind != TEXT || !run->data) continue;
    if (!first) first = run;
    if (!lines.back().first) lines.back().first = run;
    const auto* text = static_cast<const TextData*>(run->data);
    for (int c = 0; c < text->length; c++) {
      // Each break character ends a line by itself. The new line takes the run holding the break
      // as its own, and that run gives the line's colour.
      if (text->chars[c] == '\n' || text->chars[c] == '\r') {
        lines.push_back({run, {}});
        continue;
      }
      lines.back().second.push_back(uint8_t(text->chars[c] & 0xFF));
    }
  }
  if (!first) return;
  const ThingAttr& fa = first->attr;
  const int64_t scale = t->attr.w[TA_FLD_YSCALE] ? t->attr.w[TA_FLD_YSCALE] : 10000;
  const int64_t ratio = fa.w[TA_SCALE] ? fa.w[TA_SCALE] : 10000;
  // Scales count in ten-thousandths and 0 stands for 10000. A size of 120000 with both scales at
  // 10000 gives 120000 after the first step and 12 points after the last; h * 1000 / 72 then makes
  // that 166 thousandths of an inch.
  const int64_t h = ((int64_t(fa.w[TA_SIZE]) * scale + 5000) / 10000 * (ratio / 10000) + 5000) / 10000;
  const int angle = mf::textAngle(t, fa);
  // A free text's offset reaches from its top to its first baseline; a framed
  // text's first baseline is a line below its frame's top.
  const int64_t x = int64_t(t->extent.left) + box->textOffsetX;
  int64_t y = int64_t(t->extent.top) + box->textOffsetY - (t->npaths > 0 ? 0 : h * 1000 / 72);
  const int just = t->attr.w[TA_HOR_JUST];
  for (const auto& [run, chars] : lines) {
    // The step comes before the test for an empty line, so blank lines keep their height.
    y += h * 1000 / 72;
    if (chars.empty()) continue;
    w->cached(kSetTextColor, &w->textColor, mf::entryColor(w->ge, 0, (run ? run : first)->attr.w[TA_FILL_FG]));
    // In a font record a negative height asks for the height of the characters rather than of the
    // whole line cell.
    const int32_t height = -mf::scale(h * 1000 / 72);
    mf::Obj o{mf::kFont, {height, angle, fa.w[TA_BOLD], fa.w[TA_ITALICS]}, faceOf(w->ge, fa.w[TA_FONT])};
    w->objects.use(
        o,
        [&](int slot) {
          Record& r = w->add(kExtCreateFont);
          r.u32(slot);
          for (int64_t v : {int64_t(height), int64_t(0), int64_t(angle), int64_t(angle),
                            int64_t(fa.w[TA_BOLD] ? 700 : 400)})
            r.u32(v);
          // The italic flag and seven zero bytes fill the font's eight single-byte fields. The
          // face name follows as 32 words, cut at 31 characters so that a zero always ends it.
          r.body.push_back(fa.w[TA_ITALICS] ? 1 : 0);
          for (int i = 0; i < 7; i++) r.body.push_back(0);
          for (int i = 0; i < 32; i++) {
            const int c = i < 31 && i < int(o.face.size()) ? int(int8_t(o.face[size_t(i)])) : 0;
            r.u16(c);
          }
        },
        [&](int s) { w->value(kSelectObject, s); }, [&](int s) { w->value(kDeleteObject, s); });
    // 24 places the text by its baseline, which is what y holds.
    w->cached(kSetTextAlign, &w->textAlign, 24);
    int64_t left = w->x(x), top = w->y(y);
    // The real width is not measured here; the bounds assume a third of the letter height for each
    // character plus one height. Twelve characters at 12 points count as 5 heights, or 833
    // thousandths of an inch.
    const int64_t width = mf::scale((int64_t(chars.size()) / 3 + 1) * h * 1000 / 72), tall = mf::scale(h * 1000 / 72);
    int64_t right, bottom;
    if (box->fieldWidth != 0) {
      left = w->x(t->extent.left), top = w->y(t->extent.top);
      right = w->x(t->extent.right), bottom = w->y(t->extent.bottom);
    } else {
      // Justification moves only the estimated bounds: 2 ends them at x and 1 centres them on it.
      // The text's own reference point, written below, stays at x.
      if (just == 2) left -= width;
      else if (just == 1) left -= width / 2;
      if (box->vertPlacement) top -= tall;
      right = left + width;
      bottom = top + tall;
    }
    Record& r = w->add(kExtTextOutA);
    w->rect(r, left, top, right, bottom);
    r.u32(1);  // graphics mode: compatible
    r.u32(0);  // no scales of its own
    r.u32(0);
    r.u32(w->x(x));
    r.u32(w->y(y));
    r.u32(int64_t(chars.size()));
    // Offset of the characters: 8 bytes of type and size plus 17 words make 76.
    r.u32(76);
    r.u32(0);
    for (int64_t v : {left, top, right, bottom}) r.u32(v);
    r.u32(0);
    // Records must be a multiple of 4 bytes long. Five characters bring the body to 73 bytes,
    // padded to 76; the count written above stays 5, so the padding is not drawn.
    r.bytes(chars);
    while (r.body.size() % 4) r.body.push_back(0);
  }
}

void object(Writer* w, const thing* t) {
  // Lives until the function returns, so it spans a group's members and the shape's text as well
  // as the thing itself.
  const mf::ClipScope clip(*w, t, true, [w](int64_t v) { return w->x(v); }, [w](int64_t v) { return w->y(v); });
  switch (t->kind) {
    case GROUP: {
      const auto* g = static_cast<const GroupData*>(t->data);
      for (int i = 0; g && i < g->count; i++)
        if (g->members[i]) object(w, g->members[i]);
      break;
    }
    case TEXTBOX: textBox(w, t); break;
    case IMAGE: picture(w, t); break;
    case TEXT: penAndBrush(w, t); break;
    case POLYLINE: penAndBrush(w, t); polyline(w, t); break;
    case STROKE: penAndBrush(w, t); asPolygon(w, t); break;
    case LINE: penAndBrush(w, t); line(w, t); break;
    case RECTANGLE: penAndBrush(w, t); rectangle(w, t); break;
    case ELLIPSE:
    case REGULAR_POLY: penAndBrush(w, t); ellipse(w, t); break;
    default: break;
  }
  // A shape's text over the shape, where the window places it.
  if (thing* text = placeShapeText(w->ge, const_cast<thing*>(t))) textBox(w, text);
}

Record header(const Writer& w) {
  // 104 is the size of the header built below, with its type and size words and the description.
  // Changing the description's length changes this number too.
  int64_t bytes = 104;
  for (const Record& r : w.records) bytes += 8 + int64_t(r.body.size());
  Record h{kHeader, {}};
  const mf::Box& b = w.box;
  // The bounds in pixels of the reference device, the frame in hundredths of a
  // millimetre, as readers size the picture by them.
  for (int64_t v : {b.left, b.top, b.right, b.bottom}) h.u32(v * 96 / 576);
  for (int64_t v : {b.left, b.top, b.right, b.bottom}) h.u32(v * 2540 / 576);
  h.u32(0x464D4520);
  h.u32(0x00010000);
  h.u32(bytes);
  // The added one is the header itself, which is not in the list. The end record must already be
  // there, or both totals would fall short.
  h.u32(int64_t(w.records.size()) + 1);
  h.u16(w.objects.size());
  h.u16(0);
  // Seven characters of description, the closing zero included, at offset 88. The second zero word
  // below only pads the record to a multiple of 4.
  h.u32(7);
  h.u32(88);
  h.u32(0);
  // The reference device in pixels and then in millimetres: 640 pixels at 96 to the inch are 169
  // mm, matching the ratio used for bounds and extents.
  for (int64_t v : {640, 480, 169, 127}) h.u32(v);
  for (char c : std::string("Corvex")) h.u16(c);
  h.u16(0);
  h.u16(0);
  return h;
}

}  // namespace

int emfWrite(GE* ge, CvtState* st, const EmfByteWriter& writer) {
  FILE* f = nullptr;
  if (st->fileName && *st->fileName) {
    f = cvtGetFP(ge, st->fileName, "w");
    if (!f) return 1;
  }
  if (!writer && !f) return 1;
  Writer w(ge, st);
  // Mode 8 lets the window and viewport extents set the scale freely, so it has to come before
  // them.
  w.value(kSetMapMode, 8);
  // Logical units are 1/576 inch; the reference device has 96 pixels to the inch.
  // The extents, in that ratio, are set once the picture's size is known.
  const size_t window = w.records.size();
  w.add(kSetWindowExtEx);
  w.add(kSetViewportExtEx);
  w.cached(kSetBkColor, &w.bkColor, 0xFFFFFF);
  w.cached(kSetTextColor, &w.textColor, 0);
  w.cached(kSetTextAlign, &w.textAlign, 0);
  w.value(kSetRop2, 13);
  w.value(kSetPolyFillMode, 1);
  w.cached(kSetBkMode, &w.bkMode, 1);
  if (ge->paintList) object(&w, ge->paintList);
  // Readers take a clip rectangle larger than the window for none, so the window
  // holds the picture and every clip.
  const int64_t span = std::max({w.box.right - w.box.left, w.box.bottom - w.box.top, w.clipSpan, int64_t(0)});
  // Both extents grow by the same whole factor, so the ratio of 576 to 96 holds. A span of 1000
  // gives 2, hence 1152 and 192; an empty page gives 1. The upper limit keeps 576 * times within a
  // signed 32-bit value.
  const int64_t times = std::min<int64_t>(span / 576 + 1, 0x7FFFFFFF / 576);
  for (size_t i : {window, window + 1}) {
    const int64_t v = (i == window ? 576 : 96) * times;
    w.records[i].u32(v);
    w.records[i].u32(v);
  }
  Record& eof = w.add(kEof);
  eof.u32(0);
  eof.u32(0);
  // The end record repeats its own size as its last word: 8 bytes plus three words are 20.
  eof.u32(20);
  const Record head = header(w);
  mf::ByteOut out(!writer, 80);
  auto record = [&](const Record& r) {
    out.u32(r.type);
    out.u32(8 + int64_t(r.body.size()));
    for (uint8_t b : r.body) out.put(b);
  };
  record(head);
  for (const Record& r : w.records) record(r);
  // The byte writer is also given the file, which is null when no file name is set.
  if (writer) {
    for (uint8_t b : out.bytes) writer(b, f);
  } else {
    // Cleared so that an old error is not reported; a short write that sets none counts as EIO.
    // The value is saved because closing the file may change it.
    errno = 0;
    if (std::fwrite(out.bytes.data(), 1, out.bytes.size(), f) != out.bytes.size()) {
      const int err = errno ? errno : EIO;
      cvtEndOutput(f);
      errno = err;
      return 1;
    }
  }
  return f ? cvtEndOutput(f) : 0;
}

// Passes a byte writer, so the path with a single fwrite is not taken. Without a file name f is
// null, and the bytes are dropped.
int EMFWrite(GE* ge, CvtState* st) {
  return emfWrite(ge, st, [](int byte, FILE* f) {
    if (f) std::fputc(byte, f);
  });
}
