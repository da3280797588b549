// The Windows metafile writer: the state records, then the things of the page in
// two passes (back shadows first), then the window records put in front and the
// header worked out from the whole record list.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgpng.h"
#include "imgraster.h"
#include "mfwrite.h"
#include "sshape.h"

namespace {

using mf::Record;

// Each code is stored as its record's type; emit writes it as the third word, after a two-word
// size that it works out from the body.
enum WmfFunction : uint32_t {
  kSetBkColor = 0x0201, kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetROP2 = 0x0104, kSetPolyFillMode = 0x0106,
  kSetTextColor = 0x0209, kSetTextAlign = 0x012E, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
  kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538, kRectangle = 0x041B, kRoundRect = 0x061C,
  kEllipse = 0x0418, kArc = 0x0817, kPie = 0x081A, kStretchDib = 0x0F43, kExtTextOut = 0x0A32,
  kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kCreateFont = 0x02FB, kDibPatternBrush = 0x0142,
  kSelectObject = 0x012D, kDeleteObject = 0x01F0,
};

// In turn these replace the page with the picture, xor the picture into the page, and clear the
// page wherever the source is white.
constexpr uint32_t kSrcCopy = 0xCC0020, kSrcInvert = 0x660046, kSrcErase = 0x220326;

// Coordinates go through x and y, which take off the page origin and add the shift that shadowCopy
// sets for one drawing. point, corners and the text code also widen box, from which emit takes the
// window when no rectangle is given. A new kind of drawing record has to widen it too, or its
// shape may fall outside the window.
struct Writer : mf::RecordList {
  Writer(GE* g, CvtState* s) : RecordList(g, s, 0) {}
  int64_t shiftX = 0, shiftY = 0;

  int32_t x(int64_t v) const { return mf::scale(v + shiftX - ge->pageOriginX); }
  int32_t y(int64_t v) const { return mf::scale(v + shiftY - ge->pageOriginY); }
  void colour(uint32_t fn, uint32_t c) { add(fn).u32(c); }
  void word(uint32_t fn, int v) { add(fn).u16(v); }
  // A point in metafile units, taken into the window.
  void point(Record& r, const Point& p) {
    const int32_t px = x(p.x), py = y(p.y);
    box.add(px, py);
    r.u16(px);
    r.u16(py);
  }
  void corners(Record& r, const Extent& e) {
    const int32_t l = x(e.left), t = y(e.top), rt = x(e.right), b = y(e.bottom);
    cover(l, t, rt, b);
    // Metafile records hold their arguments last to first, so the box goes out as bottom, right,
    // top, left. Arguments that follow the box in the drawing call, such as corner radii or arc
    // ends, must already be in the record.
    for (int32_t v : {b, rt, t, l}) r.u16(v);
  }
};

void selectObject(Writer* w, int slot) { w->word(kSelectObject, slot); }
void deleteObject(Writer* w, int slot) { w->word(kDeleteObject, slot); }

void usePen(Writer* w, const mf::Pen& p) {
  // The Obj holds the same values as the create record. A property added to one must be added to
  // the other, or two different pens would look alike to the object table. The same holds for the
  // brushes and fonts below.
  mf::Obj o{mf::kPen, {p.style, p.width, p.colour}, {}};
  w->objects.use(
      o,
      [&](int) {
        Record& r = w->add(kCreatePen);
        r.u16(p.style);
        // The record stores the width as a point of which playback uses only the x part; the
        // second word fills the y part.
        r.u16(p.width);
        r.u16(p.width);
        r.u32(p.colour);
      },
      [&](int s) { selectObject(w, s); }, [&](int s) { deleteObject(w, s); });
}

void useBrush(Writer* w, int style, uint32_t colour, int hatch) {
  mf::Obj o{mf::kBrush, {style, colour, hatch}, {}};
  w->objects.use(
      o,
      [&](int) {
        Record& r = w->add(kCreateBrush);
        r.u16(style);
        r.u32(colour);
        r.u16(hatch);
      },
      [&](int s) { selectObject(w, s); }, [&](int s) { deleteObject(w, s); });
}

void usePatternBrush(Writer* w, const thing* t) {
  mf::Dib dib;
  if (!mf::patternDib(w->ge, w->st, t, &dib)) {
    // Without a pattern bitmap the thing gets a hollow brush, so it is not filled with whatever
    // brush an earlier thing left selected.
    useBrush(w, 1, 0, 0);
    return;
  }
  const ThingAttr& a = t->attr;
  // The pattern is identified by fill type, pattern number and its first two colours instead of by
  // its bits; a one-colour bitmap counts as having 0 for the second.
  mf::Obj o{mf::kBrush, {5, a.w[TA_FILL_TYPE], a.w[TA_FILL_PAT], dib.colours[0], dib.colours.size() > 1 ? dib.colours[1] : 0}, {}};
  w->objects.use(
      o,
      [&](int) {
        Record& r = w->add(kDibPatternBrush);
        r.u16(5);
        r.u16(0);
        r.bytes(dib.info());
        r.bytes(dib.bits());
      },
      [&](int s) { selectObject(w, s); }, [&](int s) { deleteObject(w, s); });
}

void useFont(Writer* w, const char* face, int points, int angle, int bold, int italic, int underline, int strike) {
  // Points become thousandths of an inch, cut to a whole number, and then metafile units: 12
  // points give 12000 / 72 = 166 before scaling. The minus sign asks for a character height
  // instead of a cell height.
  const int height = -mf::scale(int64_t(points) * 1000 / 72);
  mf::Obj o{mf::kFont, {height, angle, bold, italic, underline, strike}, face ? face : ""};
  w->objects.use(
      o,
      [&](int) {
        Record& r = w->add(kCreateFont);
        r.u16(height);
        r.u16(0);
        // The angle is written once for the line of text and once for its letters, so both turn
        // together.
        r.u16(angle);
        r.u16(angle);
        r.u16(bold ? 700 : 400);
        // Two byte fields share this word, italic in the low byte and underline in the high one:
        // both set give 0x0101.
        r.u16((italic ? 1 : 0) | (underline ? 1 : 0) << 8);
        r.u16(strike ? 1 : 0);
        r.u16(0);
        r.u16(0);
        std::vector<uint8_t> name(o.face.begin(), o.face.end());
        // The name needs its closing zero and an even length, because emit counts record sizes in
        // words. "Times" becomes 6 bytes as it is, while a six-letter name becomes 7 and is padded
        // to 8.
        name.push_back(0);
        if (name.size() % 2) name.push_back(0);
        r.bytes(name);
      },
      [&](int s) { selectObject(w, s); }, [&](int s) { deleteObject(w, s); });
}

// Fill comes before line, and both set the same background and text colours, so where both apply
// the line's colours are the ones left in force. Callers that draw with another pen or brush in
// between call this again to get the thing's own back.
void setThingAttrs(Writer* w, const thing* t) {
  const ThingAttr& a = t->attr;
  if (mf::hasFill(t)) {
    if (taIsSet(a, TA_FILL_BG)) w->colour(kSetBkColor, mf::entryColor(w->ge, 0, a.w[TA_FILL_BG]));
    if (taIsSet(a, TA_FILL_FG)) w->colour(kSetTextColor, mf::entryColor(w->ge, 0, a.w[TA_FILL_FG]));
    const mf::Brush b = mf::brushFor(w->ge, t, false, true);
    if (b.form == mf::Brush::kHollow) useBrush(w, 1, 0, 0);
    else if (b.form == mf::Brush::kSolid) useBrush(w, 0, b.colour, 0);
    else usePatternBrush(w, t);
  }
  if (mf::hasLine(t)) {
    if (taIsSet(a, TA_LINE_BG)) w->colour(kSetBkColor, mf::entryColor(w->ge, 0, a.w[TA_LINE_BG]));
    if (taIsSet(a, TA_LINE_FG)) w->colour(kSetTextColor, mf::entryColor(w->ge, 0, a.w[TA_LINE_FG]));
    usePen(w, mf::penFor(w->ge, t, 2));
  }
}

// Asks brushFor with the same arguments as setThingAttrs, so the answer matches the brush that was
// selected there. Keep the two calls alike.
bool brushHollow(Writer* w, const thing* t) {
  return !mf::hasFill(t) || mf::brushFor(w->ge, t, false, true).form == mf::Brush::kHollow;
}

void poly(Writer* w, uint32_t fn, const std::vector<Point>& pts) {
  if (pts.empty()) return;
  Record& r = w->add(fn);
  r.u16(int(pts.size()));
  for (const Point& p : pts) w->point(r, p);
}

// Arrow heads use the pen and brush already selected for the thing. The marker brings its own
// attributes and replaces them, so it has to come last. CvtMarker hands over a thing that is
// disposed of here.
void arrowsAndMarkers(Writer* w, const thing* t) {
  const auto heads = mf::arrowHeads(w->ge, t);
  for (const auto& h : heads) poly(w, kPolygon, h);
  if (t->attr.w[TA_MARKER] <= 0) return;
  thing* m = CvtMarker(w->ge, t);
  if (!m) return;
  setThingAttrs(w, m);
  for (int i = 0; m->paths && i < m->npaths; i++) poly(w, kPolygon, mf::flatPoints(w->ge, m->paths[i]));
  disposeThing(w->ge, m, 1);
}

void polyline(Writer* w, const thing* t) {
  if (!t->paths || t->npaths < 1) return;
  if (t->npaths == 1) {
    const std::vector<Point> pts = mf::flatPoints(w->ge, t->paths[0]);
    if (pts.empty()) return;
    // A path that ends exactly on its first point is closed and can be filled and outlined by one
    // polygon record.
    const bool closed = pts.front().x == pts.back().x && pts.front().y == pts.back().y;
    if (closed) {
      poly(w, kPolygon, pts);
    } else if (!brushHollow(w, t)) {
      // A polygon record closes its figure, so with the thing's own pen it would draw an edge that
      // the open path does not have. The fill is therefore laid down under a substitute pen, then
      // the thing's pen is brought back and the open outline drawn over it.
      usePen(w, mf::Pen{5, 0, 0});
      poly(w, kPolygon, pts);
      setThingAttrs(w, t);
      poly(w, kPolyline, pts);
    } else {
      poly(w, kPolyline, pts);
    }
  } else {
    // All paths are flattened first because the record wants every point count ahead of the first
    // point. Two paths of 4 and 3 points give the words 2, 4, 3 and then seven points.
    std::vector<std::vector<Point>> all;
    for (int i = 0; i < t->npaths; i++) all.push_back(mf::flatPoints(w->ge, t->paths[i]));
    Record& r = w->add(kPolyPolygon);
    r.u16(int(all.size()));
    for (const auto& p : all) r.u16(int(p.size()));
    for (const auto& p : all)
      for (const Point& q : p) w->point(r, q);
  }
  arrowsAndMarkers(w, t);
}

void asPolygon(Writer* w, const thing* t) {
  drawAsPolygon(w->ge, t, [w](const thing* copy) { polyline(w, copy); });
}

// Tests whether the frame's first side is level and the side from point 0 to point 3 is vertical.
// A thing without four frame points counts as upright.
bool upright(const thing* t) {
  if (!t->paths || t->npaths < 1 || t->paths[0].npts < 4) return true;
  const Point* p = t->paths[0].pts;
  return p[0].y == p[1].y && p[0].x == p[3].x;
}

void ellipseThing(Writer* w, const thing* t) {
  const auto* d = static_cast<const EllData*>(t->data);
  if (!d) return;
  // Angles are in tenths of a degree, so a full turn may start anywhere: 900 to 4500 is full just
  // as 0 to 3600 is.
  const bool full = d->endAngle == d->startAngle + 3600 || (d->startAngle == 0 && d->endAngle == 3600);
  // An ellipse record knows only an upright box, so a turned full ellipse goes out as a polygon,
  // as does a shape with a number of sides. That route ends in polyline, which adds the arrow
  // heads itself; hence the return.
  if (d->sides > 0 || (full && !upright(t))) {
    asPolygon(w, t);
    return;
  }
  if (full) {
    w->corners(w->add(kEllipse), t->extent);
  } else {
    Point start{}, end{};
    if (mf::arcEnds(w->ge, t, &start, &end)) {
      Record& r = w->add(close_ell(w->ge, t) ? kPie : kArc);
      // The ends follow the box in the drawing call and so precede it here, end before start and y
      // before x. They do not widen the window; corners does that with the full extent.
      r.u16(w->y(end.y));
      r.u16(w->x(end.x));
      r.u16(w->y(start.y));
      r.u16(w->x(start.x));
      w->corners(r, t->extent);
    }
  }
  const auto heads = mf::arrowHeads(w->ge, t);
  for (const auto& h : heads) poly(w, kPolygon, h);
}

void stretchDib(Writer* w, const thing* t, const mf::Dib& dib, uint32_t rop) {
  Record& r = w->add(kStretchDib);
  r.u32(rop);
  r.u16(0);
  r.u16(dib.height);
  r.u16(dib.width);
  r.u16(0);
  r.u16(0);
  const Extent& e = t->extent;
  const int32_t l = w->x(e.left), tp = w->y(e.top), rt = w->x(e.right), b = w->y(e.bottom);
  w->cover(l, tp, rt, b);
  // A mirrored picture starts at its far side and runs back by a negative size.
  bool acrossX, acrossY;
  imageMirrors(static_cast<const ImageData*>(t->data), &acrossX, &acrossY);
  // With left 100 and right 300, a picture mirrored across x is written with width -200 and x 300,
  // a plain one with width 200 and x 100. The window was widened above with the unswapped edges.
  r.u16(acrossY ? tp - b : b - tp);
  r.u16(acrossX ? l - rt : rt - l);
  r.u16(acrossY ? b : tp);
  r.u16(acrossX ? rt : l);
  r.bytes(dib.info());
  r.bytes(dib.bits());
}

// The opaque pixels white, the transparent ones black.
mf::Dib maskOf(GE* ge, const thing* t, const mf::Dib& image) {
  mf::Dib m;
  m.width = image.width;
  m.height = image.height;
  m.depth = 1;
  m.colours = {0xFFFFFF, 0};
  // A one-bit picture already has one bit for each pixel, so its rows serve as the mask with the
  // invert flag set.
  if (image.depth == 1) {
    m.rows = image.rows;
    m.rowBytes = image.rowBytes;
    m.invert = true;
    return m;
  }
  const auto* im = static_cast<const ImageData*>(t->data);
  // Eight pixels to a byte, rounded up: a width of 10 takes 2 bytes. The rows start as zeros,
  // which means opaque, and only transparent pixels set a bit.
  m.rowBytes = (image.width + 7) / 8;
  m.rows.assign(size_t(m.rowBytes) * size_t(m.height), 0);
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) {
      bool transparent = false;
      // Each picture byte is read as a colour map index. That holds because hasTransparency lets
      // only pictures of depth 1 and 8 through, and depth 1 has already returned.
      mf::entryColor(ge, im->cmapNumber, image.rows[size_t(y) * size_t(image.rowBytes) + size_t(x)], &transparent);
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (transparent) m.rows[size_t(y) * size_t(m.rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
  return m;
}

bool hasTransparency(GE* ge, const thing* t, const mf::Dib& dib) {
  const auto* im = static_cast<const ImageData*>(t->data);
  bool transparent = false;
  if (dib.depth == 1) {
    // The two colours of a one-bit picture come from the thing's fill attributes, not from the
    // picture's own colour map.
    mf::entryColor(ge, 0, t->attr.w[TA_FILL_FG], &transparent);
    bool back = false;
    mf::entryColor(ge, 0, t->attr.w[TA_FILL_BG], &back);
    return transparent || back;
  }
  if (dib.depth != 8) return false;
  // One transparent entry in the palette is enough, whether or not a pixel uses it. At worst an
  // opaque picture is drawn in three steps with the same result.
  for (size_t i = 0; i < dib.colours.size(); i++) {
    mf::entryColor(ge, im->cmapNumber, int(i), &transparent);
    if (transparent) return true;
  }
  return false;
}

bool imageTransformed(const thing* t) {
  const auto* im = static_cast<const ImageData*>(t->data);
  if (!im || im->corners.npts < 4 || !im->corners.pts) return false;
  const Point* p = im->corners.pts;
  return p[0].y != p[1].y || p[0].x != p[3].x;
}

void image(Writer* w, const thing* t) {
  if (imageTransformed(t)) {
    // A turned or skewed picture cannot be expressed by a stretch record, so it is redrawn as a
    // new upright thing, whose own extent places it. That thing belongs to this method and is
    // disposed of after drawing.
    thing* flat = digitizeDrawingObject(w->ge, w->st, const_cast<thing*>(t), nullptr, 0);
    if (!flat) return;
    mf::Dib dib;
    if (mf::imageDib(w->ge, flat, &dib)) stretchDib(w, flat, dib, kSrcCopy);
    disposeThing(w->ge, flat, 1);
    return;
  }
  mf::Dib dib;
  if (!mf::imageDib(w->ge, t, &dib)) return;
  if (hasTransparency(w->ge, t, dib)) {
    // Xor, erase, xor leaves the page showing through transparent pixels. Take page 0x0F and
    // picture 0x3C: the first step gives 0x33. Where the mask is white it becomes 0 and the last
    // step gives 0x3C, the picture; where the mask is black it stays 0x33 and the last step gives
    // back 0x0F, the page.
    stretchDib(w, t, dib, kSrcInvert);
    stretchDib(w, t, maskOf(w->ge, t, dib), kSrcErase);
    stretchDib(w, t, dib, kSrcInvert);
  } else {
    stretchDib(w, t, dib, kSrcCopy);
  }
  w->corners(w->add(kRectangle), t->extent);
}

const char* faceOf(GE* ge, int index) {
  // An index out of range or an empty font entry yields Times, so the result is never null.
  return index >= 0 && index < ge->fontCount && ge->fonts && ge->fonts[index] ? ge->fonts[index] : "Times";
}

// One string of a run at the pen position: colour, font, baseline alignment, text.
void textString(Writer* w, const thing* box, const thing* run, const std::vector<uint8_t>& chars, int64_t px,
                int64_t py) {
  const ThingAttr& a = run->attr;
  const int64_t p = a.w[TA_SIZE] / 10000;
  // Scales are in ten-thousandths, and 0 counts as unset, meaning full size.
  const int64_t vertical = box->attr.w[TA_FLD_YSCALE] ? box->attr.w[TA_FLD_YSCALE] : 10000;
  const int64_t horizontal = box->attr.w[TA_FLD_XSCALE] ? box->attr.w[TA_FLD_XSCALE] : 10000;
  const int64_t widthFactor = a.w[TA_SCALE] ? a.w[TA_SCALE] : 10000;
  // A font has one size here, so the smaller of the two scales wins, and adding 5000 rounds to the
  // nearest whole. Size 120000 is 12 points; with a vertical scale of 10000 and a horizontal one
  // of 5000, s is 5000 and the text is written at 6 points.
  const int64_t s = std::min(vertical, (widthFactor * horizontal + 5000) / 10000);
  const int points = int((p * s + 5000) / 10000);
  w->colour(kSetTextColor, mf::entryColor(w->ge, 0, a.w[TA_FILL_FG]));
  useFont(w, faceOf(w->ge, a.w[TA_FONT]), points, mf::textAngle(box, a), a.w[TA_BOLD],
          a.w[TA_ITALICS], a.w[TA_UNDERLINE], a.w[TA_THRU]);
  w->word(kSetTextAlign, 24);
  Record& r = w->add(kExtTextOut);
  const int32_t x = w->x(px), y = w->y(py);
  r.u16(y);
  r.u16(x);
  r.u16(int(chars.size()));
  // With no options set the record has no clipping rectangle, and the characters follow at once.
  r.u16(0);
  std::vector<uint8_t> text = chars;
  // Only the body is padded to whole words; the count above keeps the true length, so three
  // characters go out as count 3 and 4 bytes.
  if (text.size() % 2) text.push_back(0);
  r.bytes(text);
  // The text's extent counts for the window though it is not written.
  const int32_t height = mf::scale(int64_t(points) * 1000 / 72);
  w->box.add(x, y - height);
  // Text width is estimated at half the font size for each character, as in textBox, with a
  // quarter of the height allowed below the baseline.
  w->box.add(x + mf::scale(int64_t(chars.size()) * points * 1000 / 144), y + height / 4);
}

// placed: a shape's text, whose left is where its alignment puts it already.
void textBox(Writer* w, const thing* t, bool placed = false) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  if (!box) return;
  // A free text's offset reaches from its top to its first baseline; a framed
  // text starts at its frame's corner, the top of its first line.
  int64_t px = int64_t(t->extent.left) + box->textOffsetX;
  int64_t lineTop = int64_t(t->extent.top) + box->textOffsetY;
  bool fromBaseline = true;
  if (t->npaths > 0 && box->bounder.npts > 0 && box->bounder.pts) {
    px = box->bounder.pts[0].x;
    lineTop = box->bounder.pts[0].y;
    fromBaseline = false;
  }
  const int64_t left = px;
  int64_t lineHeight = 0;
  bool first = true;
  for (int i = 0; i < box->childCount; i++) {
    const thing* run = box->children[i];
    if (!run || run->kind != TEXT || !run->data) continue;
    const auto* text = static_cast<const TextData*>(run->data);
    const int64_t em = int64_t(run->attr.w[TA_SIZE]) / 10000 * 1000 / 72;
    // The first run with text sets the height of the first line; after a break it is the run that
    // holds the break.
    if (lineHeight == 0) lineHeight = em;
    std::vector<uint8_t> chars;
    // Writes the characters gathered so far and moves the pen on by their estimated width. It runs
    // at each line break and at the end of each run, since one string can have only one run's
    // attributes; the next run then continues on the same line.
    auto flush = [&]() {
      if (chars.empty()) return;
      int64_t x = px;
      const int64_t width = int64_t(chars.size()) * em / 2;
      if (first && t->npaths == 0 && !placed) {
        // With right edge 1000, pen at 200 and width 300 the room is 500: centring moves the
        // string by 250, right alignment by 500. Text wider than the box is not moved.
        const int64_t room = int64_t(t->extent.right) - (px + width);
        const int just = t->attr.w[TA_HOR_JUST];
        if (room > 0 && just == 1) x += room / 2;
        else if (room > 0 && just == 2) x += room;
      }
      first = false;
      // lineTop is already a baseline for free text. For framed text it is the top of the line, so
      // one font height is added.
      textString(w, t, run, chars, x, fromBaseline ? lineTop : lineTop + em);
      px += width;
      chars.clear();
    };
    for (int c = 0; c < text->length; c++) {
      const uint16_t ch = text->chars[c];
      if (ch == '\n' || ch == '\r') {
        // The pending text must go out before the pen moves, or it would land on the next line.
        // Lines advance by 1.2 times the line height: 166 gives 199.
        flush();
        px = left;
        lineTop += lineHeight * 12 / 10;
        lineHeight = em;
        continue;
      }
      chars.push_back(uint8_t(ch & 0xFF));
    }
    flush();
  }
}

void drawThing(Writer* w, const thing* t);

// The clip belongs to the returned object, so callers keep it in a named local for as long as they
// draw. It is made while the shift is zero, which means a shadow is clipped by the thing's
// unshifted clip.
mf::ClipScope clipOf(Writer* w, const thing* t) {
  return mf::ClipScope(*w, t, false, [w](int64_t v) { return w->x(v); }, [w](int64_t v) { return w->y(v); });
}

// The drawn things of a group or template, each within the clip of every group
// that holds it: a group's clip stays in force while its members are drawn, and
// a member's own clip is intersected with it.
void members(Writer* w, const thing* t, const std::function<void(const thing*)>& each) {
  if (t->kind == GROUP) {
    const mf::ClipScope clip = clipOf(w, t);
    const auto* g = static_cast<const GroupData*>(t->data);
    for (int i = 0; g && i < g->count; i++)
      if (g->members[i]) members(w, g->members[i], each);
    return;
  }
  if (t->kind == TEMPLATE) {
    const mf::ClipScope clip = clipOf(w, t);
    const auto* d = static_cast<const TemplateData*>(t->data);
    if (d && d->part) members(w, d->part, each);
    return;
  }
  // A single thing is passed on without its own clip being set; the callbacks in buildRecords do
  // that themselves.
  each(t);
}

void drawThing(Writer* w, const thing* t) {
  // Text boxes are left out because textString sets colour and font for each string.
  if (t->kind != TEXTBOX) setThingAttrs(w, t);
  switch (t->kind) {
    case LINE:
      if (t->paths && t->npaths > 0 && t->paths[0].npts >= 2)
        poly(w, kPolyline, {t->paths[0].pts[0], t->paths[0].pts[1]});
      arrowsAndMarkers(w, t);
      break;
    case RECTANGLE: {
      const auto* d = static_cast<const RectData*>(t->data);
      if (drawnByShapeOutline(t)) {
        asPolygon(w, t);  // an auto-shape or a shape with a text: its outline
      } else if (!d || (d->radiusX == 0 && d->radiusY == 0)) {
        w->corners(w->add(kRectangle), t->extent);
      } else {
        Record& r = w->add(kRoundRect);
        // Corner sizes are lengths, not positions, so they are scaled without the page origin or
        // the shift.
        r.u16(mf::scale(d->radiusY));
        r.u16(mf::scale(d->radiusX));
        w->corners(r, t->extent);
      }
      break;
    }
    case POLYLINE: polyline(w, t); break;
    case STROKE: asPolygon(w, t); break;
    case ELLIPSE:
    case REGULAR_POLY: ellipseThing(w, t); break;
    case IMAGE: image(w, t); break;
    case TEXTBOX: textBox(w, t); break;
    default: break;
  }
}

// A copy of the thing in one colour, drawn shifted.
void shadowCopy(Writer* w, const thing* t, int colour, int64_t dx, int64_t dy, bool solid) {
  thing* copy = tCopy(w->ge, t, 1, 0, 1, 0);
  if (!copy) return;
  ThingAttr& a = copy->attr;
  // Read before the colours are replaced, as the answer depends on the old background. A
  // see-through background is kept, so the shadow has the same gaps as the thing.
  const bool seeThrough = cvtRGBseeThru(w->ge, 0, a.w[TA_FILL_BG]) != 0;
  taSet(a, TA_FILL_FG, colour);
  taSet(a, TA_LINE_FG, colour);
  if (!seeThrough) {
    taSet(a, TA_FILL_BG, colour);
    taSet(a, TA_LINE_BG, colour);
  }
  if (solid) {
    taSet(a, TA_FILL_TYPE, 5);
    taSet(a, TA_FILL_PAT, 1000);
  }
  if (t->kind != TEXTBOX) {
    w->shiftX = dx;
    w->shiftY = dy;
  }
  drawThing(w, copy);
  // The shift acts on every coordinate the writer converts, so it must be back at zero before the
  // next thing is drawn.
  w->shiftX = w->shiftY = 0;
  disposeThing(w->ge, copy, 1);
}

void shadows(Writer* w, const thing* t, bool solid) {
  const ThingAttr& a = t->attr;
  const int colour = a.w[TA_SHADOW_COLOR];
  const int64_t dx = a.w[TA_SHADOW_X], dy = a.w[TA_SHADOW_Y];
  shadowCopy(w, t, colour, dx, dy, solid);
  // An embossed thing gets a second copy on the opposite side, in a washed-out form of the shadow
  // colour.
  if (isEmbossed(w->ge, t, 1) || isEmbossed(w->ge, t, 2)) {
    NamedColor washed{};
    grWashoutColor(w->ge, 0, colour, &washed);
    // Starts as the shadow colour so that the index is defined even if no temporary colour is
    // stored in it.
    int index = colour;
    grGetTempColor(w->ge, washed.cyan, washed.magenta, washed.yellow, washed.black, 0, washed.key, &index);
    shadowCopy(w, t, index, -dx, -dy, solid);
  }
}

void buildRecords(Writer* w) {
  w->word(kSetMapMode, 8);
  w->colour(kSetBkColor, 0xFFFFFF);
  w->colour(kSetTextColor, 0);
  w->word(kSetTextAlign, 0);
  w->word(kSetROP2, 13);
  w->word(kSetPolyFillMode, 1);
  w->word(kSetBkMode, 1);
  if (thing* page = w->ge->paintList) {
    // Back shadows get a pass of their own so that none falls on a thing drawn earlier. Local
    // shadows are drawn in the second pass just before their thing, and so do cover the things
    // beneath it.
    members(w, page, [&](const thing* t) {
      if (!isBackShadowed(w->ge, t)) return;
      const mf::ClipScope clip = clipOf(w, t);
      shadows(w, t, false);
    });
    members(w, page, [&](const thing* t) {
      const mf::ClipScope clip = clipOf(w, t);
      if (isLocalShadowed(w->ge, t)) shadows(w, t, true);
      drawThing(w, t);
      // A shape's text over the shape, not over its shadows, where the window places it.
      if (thing* text = placeShapeText(w->ge, const_cast<thing*>(t))) textBox(w, text, true);
    });
  }
  // An empty record of type 0 ends the metafile; it must stay last.
  w->add(0);
}

// rect is left, top, width and height in metafile units: {100, 50, 400, 300} ends at 500 and 350.
// Without it the window is the collected box plus 16 units at the right and bottom, which is why
// this runs after all records are built.
void emit(mf::ByteOut& out, const Writer& w, const int32_t* rect, bool placeable) {
  int64_t left, top, right, bottom;
  if (rect) {
    left = rect[0], top = rect[1], right = int64_t(rect[0]) + rect[2], bottom = int64_t(rect[1]) + rect[3];
  } else {
    left = w.box.left, top = w.box.top, right = w.box.right + 16, bottom = w.box.bottom + 16;
  }
  Record org{kSetWindowOrg, {}}, ext{kSetWindowExt, {}};
  org.u16(int(top));
  org.u16(int(left));
  ext.u16(int(rect ? rect[3] : bottom - top + 1));
  ext.u16(int(rect ? rect[2] : right - left + 1));
  std::vector<const Record*> all{&org, &ext};
  for (const Record& r : w.records) all.push_back(&r);
  int64_t words = 9;
  uint32_t largest = 0;
  for (const Record* r : all) {
    // Sizes count words: two for the size, one for the type, then the body. A select record with
    // its one argument is 4 words, the end record 3. The total starts at 9 for the file header.
    const uint32_t size = uint32_t(3 + r->body.size() / 2);
    words += size;
    largest = std::max(largest, size);
  }
  if (placeable) {
    // Ten words and a checksum that is their xor, 22 bytes in all. wmfWriteToBufferForEscher
    // relies on this length and on the box starting at byte 6.
    const uint16_t head[10] = {0xCDD7, 0x9AC6, 0, uint16_t(left), uint16_t(top), uint16_t(right), uint16_t(bottom),
                               576, 0, 0};
    uint16_t sum = 0;
    for (uint16_t v : head) {
      out.u16(v);
      sum ^= v;
    }
    out.u16(sum);
  }
  out.u16(1);
  out.u16(9);
  out.u16(0x0300);
  out.u32(words);
  // The number of object slots that playback has to set aside.
  out.u16(w.objects.size());
  out.u32(largest);
  out.u16(0);
  for (const Record* r : all) {
    out.u32(int64_t(3 + r->body.size() / 2));
    out.u16(int(r->type));
    for (uint8_t b : r->body) out.put(b);
  }
}

}  // namespace

// On success the caller owns the block in out and releases it with gfree. On failure out is null
// and length 0, and a failed allocation while building gives the same status as a failed final
// block.
int wmfWriteToBuffer(GE* ge, CvtState* st, const int32_t* rect, bool placeable, uint8_t** out, int* length,
                     bool hex) {
  *out = nullptr;
  *length = 0;
  Writer w(ge, st);
  try {
    buildRecords(&w);
    mf::ByteOut bytes(hex, 40);
    emit(bytes, w, rect, placeable);
    auto* block = static_cast<uint8_t*>(gloc(ge, bytes.bytes.size()));
    if (!block) return kWmfNoMemory;
    std::memcpy(block, bytes.bytes.data(), bytes.bytes.size());
    *out = block;
    *length = int(bytes.bytes.size());
  } catch (const std::bad_alloc&) {
    return kWmfNoMemory;
  }
  return 0;
}

int wmfWrite(GE* ge, CvtState* st, const int32_t* rect, bool placeable, bool hex) {
  uint8_t* data = nullptr;
  int length = 0;
  // The metafile is complete in memory before the file is opened, because "w+" empties an existing
  // file; a failed build leaves that file as it was.
  if (const int status = wmfWriteToBuffer(ge, st, rect, placeable, &data, &length, hex)) return status;
  FILE* f = cvtGetFP(ge, st->fileName, "w+");
  int status = 0;
  if (!f) {
    status = kWmfCannotOpen;
  } else {
    if (std::fwrite(data, 1, size_t(length), f) != size_t(length)) status = kWmfCannotOpen;
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write. Standard output stays open for its other users.
    if (f != stdout && std::fclose(f) != 0) status = kWmfCannotOpen;
  }
  gfree(ge, data);
  return status;
}

int WMFWrite(GE* ge, CvtState* st, bool placeable, bool hex) { return wmfWrite(ge, st, nullptr, placeable, hex); }

int wmfWriteToBufferForEscher(GE* ge, CvtState* st, int page, uint8_t** data, int* plainLength, int* storedLength,
                              int* compressed, int32_t box[4]) {
  thing* const savedList = ge->paintList;
  const int savedPage = ge->curPage;
  // A page number out of range, such as -1, leaves the current paint list in use.
  if (page >= 0 && page < ge->pageCount) {
    ge->curPage = page;
    ge->paintList = &ge->pages[page].group;
  }
  uint8_t* plain = nullptr;
  int length = 0;
  const int status = wmfWriteToBuffer(ge, st, nullptr, true, &plain, &length);
  // Restored before the status is looked at, so a failed conversion also leaves the document on
  // its old page.
  ge->paintList = savedList;
  ge->curPage = savedPage;
  if (status) return status;
  // The placeable header gives the box and is not part of the stored metafile.
  for (int i = 0; i < 4; i++) box[i] = int16_t(plain[6 + 2 * i] | plain[7 + 2 * i] << 8);
  // Source and target overlap, which memcpy would not allow.
  std::memmove(plain, plain + 22, size_t(length - 22));
  length -= 22;
  size_t size = size_t(length);
  uint8_t* deflated = do_zlib_compress(ge, plain, size_t(length), &size);
  *plainLength = length;
  // Exactly one block is handed to the caller: the compressed one, after the plain one is
  // released, or the plain one itself if compression gave nothing.
  if (deflated) {
    gfree(ge, plain);
    *data = deflated;
    *compressed = 1;
    *storedLength = int(size);
  } else {
    *data = plain;
    *compressed = 0;
    *storedLength = length;
  }
  return 0;
}
