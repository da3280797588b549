// The WMF reader core and its drawing records.
#include "mfwmf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgpng.h"
#include "imgread.h"
#include "mfmask.h"
#include "mlread.h"

namespace {

// Scale of one logical unit when the file has no placeable header or that header gives 0 units an
// inch. With a factor of 1, a length of 100 becomes 176.
constexpr float kMfDefaultScale = 1.7638f;

struct NamedColour {
  const char* name;
  uint32_t colour;
};
// Colours hold red in the low byte, then green, then blue, so 0x0000FF is red. MfSetUp enters
// these before the colours of the records, and a record using one of them shares its entry and
// name.
constexpr NamedColour kStandardColours[16] = {
    {"Black", 0x000000},      {"Dark gray", 0x808080},   {"Dark blue", 0x800000}, {"Blue", 0xFF0000},
    {"Dark cyan", 0x808000},  {"Cyan", 0xFFFF00},        {"Dark green", 0x008000}, {"Green", 0x00FF00},
    {"Dark magenta", 0x800080}, {"Magenta", 0xFF00FF},   {"Dark red", 0x000080},  {"Red", 0x0000FF},
    {"Dark yellow", 0x008080}, {"Yellow", 0x00FFFF},     {"Light gray", 0xC0C0C0}, {"White", 0xFFFFFF}};

// Parameter words the handler of a function reads (records with fewer are skipped).
int wordsNeeded(int function) {
  // These are minimum counts. Falling short skips the record and reading goes on, whereas a
  // handler that runs past the end raises KvByteError, which ends the reading with
  // kMfBadRecordSize. Functions left at 0 do their own checks or need no words.
  switch (function) {
    case 0x0102: case 0x0103: case 0x0104: case 0x0106: case 0x0107: case 0x0108: case 0x012E: case 0x020A:
    case 0x012D: case 0x01F0: case 0x00F0: return 1;
    case 0x0201: case 0x0209: case 0x020B: case 0x020C: case 0x020F: case 0x020D: case 0x020E: case 0x0211:
    case 0x0214: case 0x0213: return 2;
    case 0x0400: case 0x0412: case 0x0416: case 0x041B: case 0x0418: case 0x02FC: case 0x01FC: return 4;
    case 0x02FA: case 0x01FA: return 5;
    case 0x061C: return 6;
    case 0x0817: case 0x081A: case 0x0830: return 8;
    // Nine words are the 18 bytes in front of the face name, which may be empty.
    case 0x02FB: return 9;
    // Just the leading count is required here; the handlers check the points against the record's
    // length.
    case 0x0325: case 0x0324: case 0x0538: return 1;
    default: return 0;
  }
}

// A colour's two words, low word first.
uint32_t colourAt(const MfRecord& rec, size_t i) { return rec.reader().le32At(2 * i); }

// Maps a logical position, where xgemils alone maps a length. The subtraction is done in 64 bits,
// so an origin near the int limits cannot overflow it. The page origin is not included.
int mapX(const MfReader* r, int64_t x) { return xgemils(r, x - r->cur->winOrgX); }
int mapY(const MfReader* r, int64_t y) { return ygemils(r, y - r->cur->winOrgY); }

// The colour a record brings to the colour table, or false.
bool recordColour(const MfRecord& rec, uint32_t* colour) {
  // Index of the word where the colour starts. It has to agree with where processRecord reads the
  // colour, or MfGetColor would look for a value that was never entered.
  size_t at;
  switch (rec.function) {
    case 0x0209: case 0x0201: case 0x0419: case 0x041F: at = 0; break;
    case 0x02FC: case 0x01FC: at = 1; break;
    case 0x02FA: case 0x01FA: at = 3; break;
    default: return false;
  }
  // A colour takes two words; a shorter record brings none.
  if (rec.wordCount() < at + 2) return false;
  *colour = colourAt(rec, at);
  return true;
}

// The number is an index into r->objects, as kept in the drawing state, and not a handle slot of
// the file. A value of -1, for nothing selected, gives null. The reader keeps ownership.
MfObject* objectAt(MfReader* r, int slot) {
  return slot >= 0 && size_t(slot) < r->objects.size() ? r->objects[size_t(slot)].get() : nullptr;
}

// Records name an object by its slot, and a new object takes the lowest free one. With handles {0,
// -1, 2} and three objects made so far, slot 1 receives index 3. Filling slots in any other order
// would make later select and delete records hit the wrong objects. A full table gives kMfBadSlot,
// which ends the reading.
int createObject(MfReader* r, std::unique_ptr<MfObject> o) {
  for (int& h : r->handles)
    if (h < 0) {
      h = int(r->objects.size());
      r->objects.push_back(std::move(o));
      return 0;
    }
  return kMfBadSlot;
}

// The state stores the object's index and not its slot, so a selected pen or brush stays in use
// after its slot is deleted or filled again. Selecting a palette or region succeeds without
// changing the state.
int selectObject(MfReader* r, int slot) {
  if (slot < 0 || size_t(slot) >= r->handles.size()) return kMfBadSlot;
  const int id = r->handles[size_t(slot)];
  const MfObject* o = objectAt(r, id);
  if (!o) return kMfEmptySlot;
  if (o->kind == kMfPen) r->cur->pen = id;
  if (o->kind == kMfBrush || o->kind == kMfPatternBrush) r->cur->brush = id;
  if (o->kind == kMfFont) r->cur->font = id;
  return 0;
}

// Frees the slot for createObject but leaves the object in r->objects, because the current state
// or a saved one may still refer to its index. Deleting a free slot succeeds.
int deleteObject(MfReader* r, int slot) {
  if (slot < 0 || size_t(slot) >= r->handles.size()) return kMfBadSlot;
  r->handles[size_t(slot)] = -1;
  return 0;
}

// Used for open lines, which must not be filled. A selected brush gets its fill back when
// MfUpdateGEState runs before the next record.
void fillOff(CvtState* cvt) {
  taSet(cvt->curAttrs, TA_FILL_PAT, 0);
  taSet(cvt->curAttrs, TA_FILL_TYPE, 0);
}

void clipPart(MfReader* r, GE* ge, thing* t) { MfClipPart(r, ge, t, true); }

}  // namespace

// The clip is kept in logical units as left, top, width and height; here it becomes a left, top,
// right, bottom box on the page. The window origin is subtracted when windowOrigin is set.
void MfClipPart(MfReader* r, GE* ge, thing* t, bool windowOrigin) {
  const MfDcState* dc = r->cur;
  // Bit 0 of flags says that the clip is in force. A null thing is accepted, since madePart gives
  // null when a constructor made nothing.
  if (!(dc->flags & 1) || !t) return;
  const int64_t ox = windowOrigin ? dc->winOrgX : 0, oy = windowOrigin ? dc->winOrgY : 0;
  // Adding the page origin in double and then saturating keeps a far-off clip from overflowing an
  // int.
  const int x1 = MfSaturate(double(xgemils(r, dc->clip[0] - ox)) + ge->pageOriginX);
  const int y1 = MfSaturate(double(ygemils(r, dc->clip[1] - oy)) + ge->pageOriginY);
  const int x2 = MfSaturate(double(xgemils(r, int64_t(dc->clip[0]) + dc->clip[2] - ox)) + ge->pageOriginX);
  const int y2 = MfSaturate(double(ygemils(r, int64_t(dc->clip[1]) + dc->clip[3] - oy)) + ge->pageOriginY);
  setThingClipBox(ge, t, {x1, y1, x2, y2});
}

namespace {

// The thing made by the last constructor, when it made one.
thing* madePart(CvtState* cvt, thing* before) { return cvt->curPart != before ? cvt->curPart : nullptr; }

// The record stores bottom, right, top, left, hence the reversed indices.
void intersectClipRect(MfReader* r, const MfRecord& rec) {
  MfIntersectClip(r, rec.word(3), rec.word(2), rec.word(1), rec.word(0), true);
}

}  // namespace

// Narrows the clip of the current state and decides whether it is applied. As the clip belongs to
// the state, MfRestoreDC brings back the earlier one.
void MfIntersectClip(MfReader* r, int left, int top, int right, int bottom, bool zeroResets) {
  MfDcState* dc = r->cur;
  if (zeroResets && !bottom && !right && !top && !left) {
    dc->flags &= ~1;
    std::fill(dc->clip, dc->clip + 4, 0);
    return;
  }
  int64_t l = left, t = top, rt = right, b = bottom;
  // Four zeros mean that no clip has been set, so the new rectangle is taken as it is. Otherwise
  // the two are intersected: a clip from 10 to 110 cut with 50 to 200 leaves left 50 and width 60.
  if (dc->clip[0] || dc->clip[1] || dc->clip[2] || dc->clip[3]) {
    l = std::max<int64_t>(l, dc->clip[0]);
    rt = std::min<int64_t>(rt, int64_t(dc->clip[0]) + dc->clip[2]);
    t = std::max<int64_t>(t, dc->clip[1]);
    b = std::min<int64_t>(b, int64_t(dc->clip[1]) + dc->clip[3]);
  }
  const int clip[4] = {MfSaturate(double(l)), MfSaturate(double(t)), MfSaturate(double(rt - l)), MfSaturate(double(b - t))};
  std::copy(clip, clip + 4, dc->clip);
  const int window[4] = {dc->winOrgX, dc->winOrgY, dc->winExtX, dc->winExtY};
  // A clip equal to the window, or larger than it in either direction, is remembered for later
  // intersections but not applied. Absolute values are compared because window extents may be
  // negative.
  const bool differs = !std::equal(clip, clip + 4, window);
  if (differs && std::abs(int64_t(clip[3])) <= std::abs(int64_t(dc->winExtY)) &&
      std::abs(int64_t(clip[2])) <= std::abs(int64_t(dc->winExtX)))
    dc->flags |= 1;
  else
    dc->flags &= ~1;
}

namespace {

// Words 3 and 2 are the x numerator and denominator, words 1 and 0 those of y. The division is
// done in double: an extent of 200 scaled by 3/2 becomes 300, where integer division would leave
// 200.
void scaleExtent(int32_t* x, int32_t* y, const MfRecord& rec) {
  // A zero denominator leaves that extent as it is.
  if (rec.word(2)) *x = MfSaturate(double(rec.word(3)) / rec.word(2) * *x);
  if (rec.word(0)) *y = MfSaturate(double(rec.word(1)) / rec.word(0) * *y);
}

// With a fit rectangle, the factors are chosen so that the window's full extent maps to the fit's
// width and height. For base 2, extent 500 and width 1000 the factor is 1. The factor has no sign,
// since xgemils and ygemils apply the sign of the extent themselves. A zero extent keeps the
// earlier factor and avoids a division by zero.
void setWindowExt(MfReader* r, int x, int y) {
  r->cur->winExtX = x;
  r->cur->winExtY = y;
  if (!r->fit) return;
  if (x) r->xFactor = std::fabs(float(r->fit[2]) / (r->base * float(x)));
  if (y) r->yFactor = std::fabs(float(r->fit[3]) / (r->base * float(y)));
}

// The mapped points of count pairs from word first on; false when they do not fit.
bool mappedPoints(const MfReader* r, const MfRecord& rec, size_t first, int count, std::vector<Point>& out) {
  // Checked before the resize, so a damaged count cannot ask for more points than the record
  // holds.
  if (count < 0 || first + 2 * size_t(count) > rec.wordCount()) return false;
  out.resize(size_t(count));
  for (int i = 0; i < count; i++)
    out[size_t(i)] = {mapX(r, rec.word(first + 2 * size_t(i))), mapY(r, rec.word(first + 2 * size_t(i) + 1))};
  return true;
}

// Draws an open line through the points.
int wmfDoPolyline(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  fillOff(cvt);
  const int n = rec.word(0);
  std::vector<Point> pts;
  if (n <= 0 || !mappedPoints(r, rec, 1, n, pts)) return 0;
  // CvtPoly reports what it made through cvt->curPart, so the earlier value is kept for madePart
  // to compare.
  thing* before = cvt->curPart;
  CvtPoly(ge, cvt, pts.data(), n);
  clipPart(r, ge, madePart(cvt, before));
  return 0;
}

int wmfDoPolygon(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  const int n = rec.word(0);
  std::vector<Point> pts;
  if (n < 1 || !mappedPoints(r, rec, 1, n, pts)) return 0;
  // Closes the outline unless the last point repeats the first. The raw words are compared, so two
  // distinct points that map to the same place still count as different. For three points the last
  // pair is words 5 and 6.
  if (rec.word(1) != rec.word(size_t(2 * n - 1)) || rec.word(2) != rec.word(size_t(2 * n))) pts.push_back(pts[0]);
  thing* t = CvtCreatePoly(ge, cvt, pts.data(), int(pts.size()));
  if (!t) return 0;
  // A polygon without width or height is dropped. It is not in the paint list yet, so disposing of
  // it is enough.
  if (t->extent.right == t->extent.left || t->extent.bottom == t->extent.top) {
    disposeThing(ge, t, 1);
    return 0;
  }
  cvtAddToPaintList(ge, t, -1);
  cvt->curPart = t;
  clipPart(r, ge, t);
  return 0;
}

int wmfDoPolyPolygon(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  const int n = rec.word(0);
  if (n < 1) return 0;
  // The words are the number of outlines, the point count of each, and then the points of all
  // outlines in a row. The counts must fit before polys is read into.
  if (size_t(n) + 1 > rec.wordCount()) return 0;
  std::vector<std::vector<Point>> polys(static_cast<size_t>(n));
  size_t at = 1 + size_t(n);
  for (int i = 0; i < n; i++) {
    const int count = rec.word(1 + size_t(i));
    // One outline that does not fit drops the whole record. The check also refuses a negative
    // count, so the position below never moves backwards.
    if (!mappedPoints(r, rec, at, count, polys[size_t(i)])) return 0;
    at += 2 * size_t(count);
  }
  thing* t = MfPolyPolygonThing(ge, cvt, polys);
  // Unlike the short records above, which are skipped, this nonzero result stops the reading.
  if (!t) return 1;
  clipPart(r, ge, t);
  return 0;
}

// Arc, Pie and Chord.
int wmfDoArc(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  // The words run from the last argument to the first: end point, start point, then the bounding
  // box.
  const int ye = rec.word(0), xe = rec.word(1), ys = rec.word(2), xs = rec.word(3);
  const int bottom = rec.word(4), right = rec.word(5), top = rec.word(6), left = rec.word(7);
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  const Point c{mapX(r, cx), mapY(r, cy)}, s{mapX(r, xs), mapY(r, ys)}, e{mapX(r, xe), mapY(r, ye)};
  // Sizes are mapped as lengths, without the window origin, and made positive whatever the sign of
  // the extents.
  const int width = std::abs(xgemils(r, std::abs(right - left))), height = std::abs(ygemils(r, std::abs(bottom - top)));
  const int kind = rec.function == 0x0817 ? kMfArc : rec.function == 0x081A ? kMfPie : kMfChord;
  const int logical[6] = {cx, cy, xs, ys, xe, ye};
  MfArcThings(ge, cvt, kind, logical, c, s, e, width, height);
  return 0;
}

// Reads five words, then eight single bytes from byte 10, then the face name from byte 18.
std::unique_ptr<MfObject> fontObject(const MfRecord& rec) {
  auto o = std::make_unique<MfObject>();
  o->kind = kMfFont;
  o->height = rec.word(0);
  o->fontWidth = rec.word(1);
  o->escapement = rec.word(2);
  o->orientation = rec.word(3);
  o->weight = rec.word(4);
  const KvByteReader p = rec.reader();
  // The order of the pointers is the order of the bytes in the record; moving one would load the
  // wrong field.
  uint8_t* fields[8] = {&o->italic, &o->underline, &o->strikeOut, &o->charSet,
                        &o->outPrecision, &o->clipPrecision, &o->quality, &o->pitchAndFamily};
  for (size_t i = 0; i < 8; i++) *fields[i] = p.u8At(10 + i);
  // The face name stops at its NUL, the record's end and 64 bytes.
  for (size_t i = 18; i < p.size() && i < 18 + 64 && p.u8At(i); i++) o->face.push_back(char(p.u8At(i)));
  return o;
}

std::unique_ptr<MfObject> simpleObject(int kind) {
  auto o = std::make_unique<MfObject>();
  o->kind = kind;
  return o;
}

}  // namespace

int MfSaturate(double v) {
  // True only for NaN, which the clamp would pass on and whose conversion to int is undefined.
  if (!(v == v)) return 0;
  return int(std::clamp(v, -double(kMfLimit), double(kMfLimit)));
}

// Scales a logical length to page units, mirrored when the window extent is negative. Half a unit
// is added away from zero because the conversion to int truncates: 2.5 becomes 3 and -2.5 becomes
// -3. The origin is not subtracted here; mapX does that.
int xgemils(const MfReader* r, int64_t v) {
  if (r->cur && r->cur->winExtX < 0) v = -v;
  const float p = r->base * r->xFactor * float(v);
  return MfSaturate(v >= 0 ? double(p) + 0.5 : double(p) - 0.5);
}

int ygemils(const MfReader* r, int64_t v) {
  if (r->cur && r->cur->winExtY < 0) v = -v;
  const float p = r->base * r->yFactor * float(v);
  return MfSaturate(v >= 0 ? double(p) + 0.5 : double(p) - 0.5);
}

// Finds the index that MfSetUp loaded for exactly this value. A colour missing from the table
// gives index 1 instead of an error.
int MfGetColor(const MfReader* r, uint32_t colour) {
  for (const MfColorEntry& e : r->colours)
    if (e.colour == colour) return e.index;
  return 1;
}

// Resets the reader and loads the colours. It needs r->records filled, because the colours of all
// records are entered before the first one is drawn.
void MfSetUp(MfReader* r, GE* ge, CvtState* cvt) {
  r->depth = 0;
  std::memset(r->dc, 0, sizeof r->dc);
  r->cur = &r->dc[0];
  r->cur->bkColor = 0xFFFFFF;
  r->cur->polyFillMode = 1;
  r->cur->stretchMode = 1;
  // Index 0 is a real object, so the zeros left by memset would not mean that nothing is selected.
  r->cur->font = r->cur->pen = r->cur->brush = -1;
  r->objects.clear();
  // The file header fixes the number of slots, and they all start free.
  r->handles.assign(size_t(std::max(r->objectCount, 0)), -1);
  mlKvColormap(ge);
  cvtSet(cvt, kSeenCmaps);
  r->colours.clear();
  for (const NamedColour& c : kStandardColours) r->colours.push_back({c.colour, c.name, -1});
  // New names count on from the size of the first colour map: with 20 entries there, the first
  // unlisted colour is "Color 20".
  const int base = ge->cmapCount > 0 ? ge->cmaps[0].count : 0;
  int added = 0;
  for (const MfRecord& rec : r->records) {
    uint32_t colour;
    // A record without a colour is treated as black, which is already in the table, so it adds
    // nothing.
    if (!recordColour(rec, &colour)) colour = 0;
    if (std::any_of(r->colours.begin(), r->colours.end(), [&](const MfColorEntry& e) { return e.colour == colour; }))
      continue;
    r->colours.push_back({colour, "Color " + std::to_string(base + added), -1});
    added++;
  }
  // Indices stay -1 until this loop. The low byte is passed as red: 0x000080 loads 128, 0, 0.
  for (MfColorEntry& e : r->colours)
    e.index = NoDupLoadRGBCmapEntryWithName(ge, cvt, 0, 0, int(e.colour & 0xFF), int((e.colour >> 8) & 0xFF),
                                            int((e.colour >> 16) & 0xFF), 0, e.name.c_str());
}

// Makes one thing with a path for each outline, adds it to the paint list and makes it the current
// part. Returns null when memory runs out, with nothing added.
thing* MfPolyPolygonThing(GE* ge, CvtState* cvt, const std::vector<std::vector<Point>>& polys) {
  thing* t = CvtPartGenesis2(ge, cvt, POLYLINE, &cvt->curAttrs);
  if (!t) return nullptr;
  const size_t n = polys.size();
  auto* paths = static_cast<path*>(gloc(ge, sizeof(path) * std::max<size_t>(n, 1)));
  if (!paths) {
    disposeThing(ge, t, 1);
    return nullptr;
  }
  // Cleared before the paths are attached, so that disposing after a failed allocation meets null
  // points and zero counts in the paths not yet filled.
  std::memset(paths, 0, sizeof(path) * n);
  t->paths = paths;
  t->npaths = int(n);
  // The box starts from the first point of any outline, so an empty first outline does not pull
  // the box to 0, 0.
  bool first = true;
  Extent box{};
  for (size_t i = 0; i < n; i++) {
    const auto& poly = polys[i];
    paths[i].npts = int(poly.size());
    paths[i].pts = static_cast<Point*>(gloc(ge, sizeof(Point) * std::max<size_t>(poly.size(), 1)));
    if (!paths[i].pts) {
      disposeThing(ge, t, 1);
      return nullptr;
    }
    for (size_t k = 0; k < poly.size(); k++) {
      const Point p = poly[k];
      paths[i].pts[k] = {p.x + ge->pageOriginX, p.y + ge->pageOriginY};
      if (first) box = {p.x, p.y, p.x, p.y};
      first = false;
      box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
    }
  }
  // The box was gathered without the page origin, while the stored points include it; adding it
  // here puts both in the same coordinates.
  t->extent = {box.left + ge->pageOriginX, box.top + ge->pageOriginY, box.right + ge->pageOriginX,
               box.bottom + ge->pageOriginY};
  cvtAddToPaintList(ge, t, -1);
  cvt->curPart = t;
  return t;
}

// Draws an arc as an ellipse section, plus the two radii of a pie or the closing line of a chord.
// The angles come from logical, which holds the centre, start and end as x, y pairs; the lines use
// the mapped points.
void MfArcThings(GE* ge, CvtState* cvt, int kind, const int logical[6], Point c, Point s, Point e, int width,
                 int height) {
  const int cx = logical[0], cy = logical[1];
  // The y difference is turned round because y grows downwards, so angles increase
  // counterclockwise: a start straight above the centre gives 90. The result is cut to whole
  // degrees.
  int start = int(std::atan2(double(cy) - logical[3], double(logical[2]) - cx) * 180.0 / M_PI);
  int end = int(std::atan2(double(cy) - logical[5], double(logical[4]) - cx) * 180.0 / M_PI);
  CvtAngles(&start, &end);
  if (kind == kMfArc) {
    // An open arc must not be filled; pies and chords keep the brush's fill.
    taSet(cvt->curAttrs, TA_FILL_PAT, 0);
    taSet(cvt->curAttrs, TA_FILL_TYPE, 0);
  }
  if (kind == kMfPie) {
    CvtLine(ge, cvt, c.x, c.y, e.x, e.y);
    CvtLine(ge, cvt, s.x, s.y, c.x, c.y);
  }
  if (kind == kMfChord) CvtLine(ge, cvt, s.x, s.y, e.x, e.y);
  CvtEllipse(ge, cvt, c, width, height, start, end);
}

// Gives the fill of a brush that is not a plain one: a pattern brush sets its two colours and its
// pattern index, any other kind turns the fill off.
void MfOtherBrush(const MfReader* r, const MfObject* brush, ThingAttr& a) {
  if (brush->kind == kMfPatternBrush) {
    a.w[TA_FILL_FG] = MfGetColor(r, brush->fore);
    a.w[TA_FILL_BG] = MfGetColor(r, brush->back);
    a.w[TA_FILL_PAT] = brush->fillIndex;
    a.w[TA_FILL_TYPE] = 1;
  } else {
    a.w[TA_FILL_PAT] = 0;
    a.w[TA_FILL_TYPE] = 0;
  }
}

void MfBrushFill(const MfObject* brush, ThingAttr& a) {
  // Starting from the present fill means that an unlisted style or hatch leaves it unchanged.
  int value = a.w[TA_FILL_PAT], kind = a.w[TA_FILL_TYPE];
  static constexpr int hatchPatterns[8] = {7, 6, 10, 9, 8, 21, 10, 9};
  static constexpr int hatchPercent[10] = {1000, 125, 250, 250, 375, 500, 625, 750, 875, 0};
  if (brush->style == 0) {
    value = 1000, kind = 5;
  } else if (brush->style == 1 || (brush->style >= 3 && brush->style <= 6)) {
    value = 0, kind = 0;
  } else if (brush->style == 2) {
    // Hatches 0 to 7 pick a pattern number and 8 to 17 a value from the second table: hatch 9
    // gives 125 with type 5. Hatches 18 and 19 turn the fill off.
    const int h = brush->hatch;
    if (h >= 0 && h <= 7) value = hatchPatterns[h], kind = 0;
    if (h >= 8 && h <= 17) value = hatchPercent[h - 8], kind = 5;
    if (h == 18 || h == 19) value = 0, kind = 0;
  }
  taSet(a, TA_FILL_PAT, value);
  a.w[TA_FILL_TYPE] = kind;
}

// Sets the line attributes from a pen. With a null pen and a pattern brush it copies the fill
// attributes, so the fill has to be set first, as MfUpdateGEState does.
void MfPenLine(const MfObject* pen, const MfObject* brush, int width, ThingAttr& a) {
  taSet(a, TA_THICKNESS, width);
  int style = a.w[TA_STYLE];
  // The low four bits are the pen's style; an extended pen keeps its kind, ends and
  // joins above them. A pen that draws draws a solid line, also after a null pen.
  const int penStyle = pen->style & 0xF;
  if (penStyle != 5) {
    taSet(a, TA_LINE_PAT, 1000);
    a.w[TA_LINE_TYPE] = 5;
  }
  switch (penStyle) {
    // These styles draw a solid line. Styles without a case keep the line style set before.
    case 0: case 6: case 7: case 8: style = 0; break;
    case 1: style = 1; break;
    case 2: style = 2; break;
    case 3: style = 3; break;
    case 4: style = 5; break;
    case 5:
      if (brush && brush->kind == kMfPatternBrush) {
        a.w[TA_LINE_PAT] = a.w[TA_FILL_PAT];
        a.w[TA_LINE_TYPE] = a.w[TA_FILL_TYPE];
        a.w[TA_LINE_FG] = a.w[TA_FILL_FG];
        a.w[TA_LINE_BG] = a.w[TA_FILL_BG];
      } else {
        // No line at all, as the record says it: a width of 0 alone is the
        // documents' thinnest line, which the screen and the print draw.
        style = 0;
        a.w[TA_THICKNESS] = 0;
        taSet(a, TA_LINE_PAT, 0);
        a.w[TA_LINE_TYPE] = 0;
      }
      break;
    default: break;
  }
  taSet(a, TA_STYLE, style);
}

// Brings the drawing attributes in line with the current state before a record runs. This lets
// handlers change curAttrs freely, as fillOff does. With no brush or pen selected, the fill or
// line is left as it was, except for the background colours.
void MfUpdateGEState(MfReader* r, GE*, CvtState* cvt) {
  ThingAttr& a = cvt->curAttrs;
  cvt->curCmap = 0;
  const int back = MfGetColor(r, r->cur->bkColor);
  taSet(a, TA_FILL_BG, back);
  taSet(a, TA_LINE_BG, back);
  const MfObject* brush = objectAt(r, r->cur->brush);
  const MfObject* pen = objectAt(r, r->cur->pen);
  if (brush && brush->kind == kMfBrush) {
    taSet(a, TA_FILL_FG, MfGetColor(r, brush->colour));
    MfBrushFill(brush, a);
  } else if (brush) {
    MfOtherBrush(r, brush, a);
  }
  if (pen) {
    taSet(a, TA_LINE_FG, MfGetColor(r, pen->colour));
    // Widths that map below 15 become 1. At the default scale a pen of width 5 maps to 9 and is
    // drawn as 1, while width 10 maps to 18 and stays.
    const int width = std::abs(xgemils(r, pen->width));
    MfPenLine(pen, brush, width < 15 ? 1 : width, a);
  }
}

// Copies the whole state one level up and works on the copy, so the entry below keeps the values
// to return to. At the limit no entry is written and the error ends the reading.
int MfSaveDC(MfReader* r) {
  if (++r->depth >= kMfDcDepth) return kMfDcStackLimit;
  r->dc[r->depth] = *r->cur;
  r->cur = &r->dc[r->depth];
  return 0;
}

// Goes back exactly one level; the record's parameter is not passed in. Changes made since the
// save are left behind in the upper entry. Restoring more often than saving is an error.
int MfRestoreDC(MfReader* r) {
  if (--r->depth < 0) return kMfDcStackLimit;
  r->cur = &r->dc[r->depth];
  return 0;
}

namespace {

// Carries out one record. State records change *dc, object records fill or free slots, and drawing
// records add things to the paint list. Any nonzero result makes wmfRead stop.
int processRecord(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  if (cvt->verbose) std::fputs(MfTrace(rec).c_str(), stdout);
  // Has to come before the switch, since the drawing calls below take pen and brush from curAttrs.
  MfUpdateGEState(r, ge, cvt);
  r->lastFunction = rec.function;
  if (rec.wordCount() < size_t(wordsNeeded(rec.function))) return 0;
  MfDcState* dc = r->cur;
  // Read for every function; those that take them hold them.
  const int w0 = rec.wordOr(0), w1 = rec.wordOr(1);
  switch (rec.function) {
    case 0x001E: return MfSaveDC(r);
    case 0x0127: return MfRestoreDC(r);
    case 0x0521:
    case 0x0A32:
    case 0x062F: return wmfDoText(r, ge, cvt, rec);
    case 0x0102: dc->bkMode = w0; return 0;
    case 0x0103: dc->mapMode = w0; return 0;
    case 0x0104: dc->rop2 = w0; return 0;
    case 0x0106: dc->polyFillMode = w0; return 0;
    case 0x0107: dc->stretchMode = w0; return 0;
    case 0x0108: dc->charExtra = w0; return 0;
    case 0x012E: dc->textAlign = w0; return 0;
    case 0x020A: dc->textJustification = w0; return 0;
    case 0x0201: dc->bkColor = colourAt(rec, 0); return 0;
    case 0x0209: dc->textColor = colourAt(rec, 0); return 0;
    case 0x020B:
      // The origin is set in mapping modes 7 and 8 alone; in other modes the record has no effect.
      if (dc->mapMode == 7 || dc->mapMode == 8) dc->winOrgX = w1, dc->winOrgY = w0;
      return 0;
    case 0x020C: setWindowExt(r, w1, w0); return 0;
    case 0x020F:
      dc->winOrgX = MfSaturate(double(dc->winOrgX) + w1), dc->winOrgY = MfSaturate(double(dc->winOrgY) + w0);
      return 0;
    case 0x0400: scaleExtent(&dc->winExtX, &dc->winExtY, rec); return 0;
    // The viewport is stored, but mapX and mapY do not use it.
    case 0x020D: dc->vpOrgX = w1, dc->vpOrgY = w0; return 0;
    case 0x020E: dc->vpExtX = w1, dc->vpExtY = w0; return 0;
    case 0x0211:
      dc->vpOrgX = MfSaturate(double(dc->vpOrgX) + w1), dc->vpOrgY = MfSaturate(double(dc->vpOrgY) + w0);
      return 0;
    case 0x0412: scaleExtent(&dc->vpExtX, &dc->vpExtY, rec); return 0;
    // The position is kept already mapped, so later window changes do not move it. wmfDoText
    // divides by the scale to get back to logical units.
    case 0x0214: dc->curX = mapX(r, w1), dc->curY = mapY(r, w0); return 0;
    case 0x0416: intersectClipRect(r, rec); return 0;
    case 0x02FA:
    case 0x01FA: {
      auto o = simpleObject(kMfPen);
      o->style = w0;
      // Word 1 is the pen's width; word 2 is passed over, and the colour starts at word 3.
      o->width = w1;
      o->colour = colourAt(rec, 3);
      return createObject(r, std::move(o));
    }
    case 0x02FC:
    case 0x01FC: {
      auto o = simpleObject(kMfBrush);
      o->style = w0;
      o->colour = colourAt(rec, 1);
      o->hatch = rec.word(3);
      return createObject(r, std::move(o));
    }
    case 0x0142: {
      auto o = MfDIPattern(r, ge, cvt, rec);
      return o ? createObject(r, std::move(o)) : kMfNoMemory;
    }
    case 0x0F43:
    case 0x0B41: return MfDIImage(r, ge, cvt, rec);
    case 0x01F9: {
      // A plain brush with hatch 17 stands for this pattern; it also takes the slot that the file
      // expects to be filled.
      auto o = simpleObject(kMfBrush);
      o->hatch = 17;
      return createObject(r, std::move(o));
    }
    case 0x02FB: return createObject(r, fontObject(rec));
    // Palettes and regions are not drawn with, but they must occupy a slot, or the objects created
    // after them would get the wrong numbers.
    case 0x00F7: return createObject(r, simpleObject(kMfPalette));
    case 0x06FF: return createObject(r, simpleObject(kMfRegion));
    case 0x012D: return selectObject(r, w0);
    case 0x01F0:
    case 0x00F0: return deleteObject(r, w0);
    case 0x0213: {
      const int x = mapX(r, w1), y = mapY(r, w0);
      thing* before = cvt->curPart;
      CvtLine(ge, cvt, dc->curX, dc->curY, x, y);
      clipPart(r, ge, madePart(cvt, before));
      // The position moves on even when CvtLine made no thing, so the next line starts at the
      // right place.
      dc->curX = x;
      dc->curY = y;
      return 0;
    }
    case 0x041B:
    case 0x061C: {
      // A rounded rectangle has its corner height and width in words 0 and 1, which moves the box
      // two words further on.
      const size_t k = rec.function == 0x061C ? 2 : 0;
      const int bottom = mapY(r, rec.word(k)), right = mapX(r, rec.word(k + 1));
      const int top = mapY(r, rec.word(k + 2)), left = mapX(r, rec.word(k + 3));
      thing* before = cvt->curPart;
      if (k)
        CvtRoundRect(ge, cvt, left, top, right, bottom, std::abs(xgemils(r, w1)), std::abs(ygemils(r, w0)));
      else
        CvtRect(ge, cvt, left, top, right, bottom);
      clipPart(r, ge, madePart(cvt, before));
      return 0;
    }
    case 0x0418: {
      const int bottom = w0, right = w1, top = rec.word(2), left = rec.word(3);
      // The centre is halved in logical units and then mapped, while width and height are mapped
      // as lengths.
      const Point c{mapX(r, (left + right) / 2), mapY(r, (top + bottom) / 2)};
      CvtEllipse(ge, cvt, c, std::abs(xgemils(r, std::abs(right - left))), std::abs(ygemils(r, std::abs(bottom - top))),
                 0, 3600);
      return 0;
    }
    case 0x0817:
    case 0x081A:
    case 0x0830: return wmfDoArc(r, ge, cvt, rec);
    case 0x0325: return wmfDoPolyline(r, ge, cvt, rec);
    case 0x0324: return wmfDoPolygon(r, ge, cvt, rec);
    case 0x0538: return wmfDoPolyPolygon(r, ge, cvt, rec);
    default: return 0;  // the ignored functions
  }
}

}  // namespace

// A handler that reads past its record's words is a record of the wrong size.
int MfProcessRecord(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  try {
    return processRecord(r, ge, cvt, rec);
  } catch (const KvByteError&) {
    return kMfBadRecordSize;
  }
}

// Opens the named file, if there is one, and chooses the byte source. The caller closes *file.
// False means there is neither a getter nor an open file.
bool MfStartInput(GE* ge, CvtState* cvt, MfByteGetter getter, FILE** file) {
  *file = nullptr;
  if (cvt->fileName && *cvt->fileName) {
    *file = cvtGetFP(ge, cvt->fileName, "r");
    cvt->file = *file;
  }
  if (!getter && !*file) return false;
  // MfGetByte is shared by the readers, so it is set at every start. A getter given by the caller
  // wins over the file.
  MfGetByte = getter ? getter : MfReadByte;
  return true;
}

// Reads the header and then all records into memory before any is carried out, because MfSetUp
// needs the colours of the whole file. Things go to ge->paintList, which the caller must have
// pointed at a group. Returns 0 or the first error; things drawn before a failing record stay in
// the group.
int wmfRead(GE* ge, CvtState* cvt, MfByteGetter getter, const int32_t* fit, int flag) {
  auto r = std::make_unique<MfReader>();
  FILE* file = nullptr;
  if (!MfStartInput(ge, cvt, getter, &file)) return kMfNoInput;
  r->xFactor = r->yFactor = 1.0f;
  r->base = kMfDefaultScale;
  r->placeableKey = -1;
  MfInput source(ge, cvt, file);
  const uint32_t first = source.read(4).le32();
  // The first four bytes are either the placeable key or already the start of the plain header, so
  // they are kept and taken apart in the else branch.
  if (first == kMfPlaceableKey) {
    r->placeableKey = kMfPlaceableKey;
    // 18 bytes finish the placeable header, and the other 4 are the type and header size of the
    // plain header after it.
    KvByteReader in = source.read(22);
    r->handle = in.sle16();
    r->left = in.sle16();
    r->top = in.sle16();
    r->right = in.sle16();
    r->bottom = in.sle16();
    // A word (the units of an inch, 1440 or 2540 as a rule): read as a signed
    // number, a damaged high byte made a negative unit and a picture of hundreds of
    // megabytes.
    r->unitsPerInch = in.le16();
    r->reserved = in.le32();
    r->checksum = in.sle16();
    // Thousandths of an inch in one logical unit: 1440 units an inch give about 0.694. Zero keeps
    // the default scale and avoids the division.
    if (r->unitsPerInch != 0) r->base = float(1000.0 / r->unitsPerInch);
    r->type = in.sle16();
    r->headerSize = in.sle16();
  } else {
    // For example, 0x00090001 gives type 1 and a header of 9 words.
    r->type = int(first & 0xFF);
    r->headerSize = int(first >> 16);
  }
  taSet(cvt->curAttrs, TA_SHADOW_COLOR, 1);
  r->fit = fit;
  r->flag = flag;
  KvByteReader in = source.read(14);
  r->version = in.sle16();
  r->fileSize = in.le32();
  r->objectCount = in.le16();
  r->largestRecord = in.le32();
  r->members = in.sle16();
  int result = 0;
  // Words that remain for records after the header. Signed 64 bits let a header larger than the
  // stated file size come out negative, which ends the loop at once.
  int64_t left = int64_t(r->fileSize) - r->headerSize;
  // What the file still holds, counted down as records are read (no call a record).
  int64_t fileLeft = file ? imgFileLeft(file) : 0;
  while (left >= 1) {
    const uint32_t size = source.read(4).le32();
    fileLeft -= 4;
    // The record must fit the words the header leaves and what the input still holds.
    const int64_t input = file ? fileLeft / 2 : getter == MfCvtByte ? imgMemoryLeft(cvt) / 2 : left;
    // Three words hold just the size and function, so a smaller size is impossible. The two size
    // words are already read, hence size - 2 against the input. Checking before the read keeps a
    // damaged size from asking for a huge buffer. Such an error draws nothing, as the records are
    // run only when result is 0.
    if (size < 3 || int64_t(size) > left || int64_t(size) - 2 > input) {
      result = kMfBadRecordSize;
      break;
    }
    MfRecord rec;
    rec.size = size;
    // For size 5 this reads 6 bytes: 2 of function and 4 of parameters.
    KvByteReader body = source.read(2 * (size_t(size) - 2));
    rec.function = body.le16();
    const size_t n = 2 * (size_t(size) - 3);
    const uint8_t* params = body.bytes(n);
    rec.params.assign(params, params + n);
    r->records.push_back(std::move(rec));
    left -= size;
    // Together with the 4 bytes taken off above, this makes the record's full 2 * size bytes.
    fileLeft -= 2 * int64_t(size) - 4;
  }
  if (result == 0) {
    MfSetUp(r.get(), ge, cvt);
    MfXorMask mask;
    for (const MfRecord& rec : r->records) {
      // The record runs inside the mask, which compares the group before and after it to learn
      // which members the record drew.
      result = mask.record(r.get(), ge, cvt, [&] { return MfProcessRecord(r.get(), ge, cvt, rec); });
      if (result) break;
    }
    // Also runs after a failed record, while the paint list is still the group that was drawn
    // into.
    mask.finish(ge, cvt, ge->paintList);
  }
  if (file) {
    std::fclose(file);
    cvt->file = nullptr;
  }
  return result;
}

// Moves the group so that the top left corner of its box lands on x, y. The extents are worked out
// first, because members were added since they were last set. With outer, the bounds are taken
// into the box as well as the extent.
void MfMoveGroupTo(GE* ge, thing* group, int x, int y, bool outer) {
  calcExtents(ge, group);
  Extent box = group->extent;
  if (outer) unionVector(ge, &group->extent, &group->bounds, &box);
  shiftThing(ge, group, x - box.left, y - box.top);
}

// A group without data has no members yet.
int MfGroupMembers(const thing* group) { return group->data ? static_cast<const GroupData*>(group->data)->count : 0; }

namespace {

void moveGroupTo(GE* ge, thing* group, int x, int y) { MfMoveGroupTo(ge, group, x, y, true); }
int members(const thing* group) { return MfGroupMembers(group); }

}  // namespace

// Reads the file named in cvt into a new group. The paint list points at the group during the
// reading so that the things land in it, and is put back before the group itself is added.
int WMFRead(GE* ge, CvtState* cvt) {
  thing* saved = ge->paintList;
  thing* group = CvtPartGenesis2(ge, cvt, GROUP, &ge->defAttr);
  if (!group) return kMfNoMemory;
  ge->paintList = group;
  const int result = wmfRead(ge, cvt, nullptr, nullptr, 0);
  ge->paintList = saved;
  // The members decide, not the result: a picture that broke off is kept as far as it was drawn,
  // and the error is still returned.
  if (members(group) > 0) {
    cvtAddToPaintList(ge, group, -1);
    moveGroupTo(ge, group, ge->pageOriginX, ge->pageOriginY);
    cvt->curPart = group;
  } else {
    disposeThing(ge, group, 1);
    cvt->curPart = nullptr;
  }
  return result;
}

// Reads a metafile from memory, inflating it first when compressed; inputSize is then the size
// expected after inflating, otherwise length is used. The caller's data is not freed, just the
// inflated copy. Returns 0 on success and 1 for unusable data.
int wmfReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int compressed, int inputSize,
                     int placed) {
  uint8_t* inflated = nullptr;
  size_t size = size_t(std::max(inputSize, 0));
  if (compressed && data && length > 0) {
    inflated = do_zlib_uncompress(ge, data, size_t(length), &size);
    if (!inflated) return 1;
    data = inflated;
  } else if (!compressed) {
    size = size_t(std::max(length, 0));
  }
  // Also catches compressed input without data. The size is limited here before it is narrowed to
  // int for inSize.
  if (!data || size == 0 || size > size_t(kImgMaxBytes)) {
    gfree(ge, inflated);
    return 1;
  }
  // With a name set, MfStartInput would open that file and wmfRead would measure records against
  // it instead of the buffer. The name is put back on both ways out.
  char* name = cvt->fileName;
  cvt->fileName = nullptr;
  thing* saved = ge->paintList;
  thing* group = makeThing(ge, GROUP, &ge->defAttr);
  if (!group) {
    cvt->fileName = name;
    gfree(ge, inflated);
    return kMfNoMemory;
  }
  ge->paintList = group;
  // The picture starts from the default attributes, not from those of the text or shapes around
  // it.
  cvt->curAttrs = ge->defAttr;
  int result;
  try {
    cvtInitInputStream(ge, cvt, reinterpret_cast<const char*>(data));
    cvt->inSize = int(size);
    result = wmfRead(ge, cvt, MfCvtByte, nullptr, placed);
  } catch (const CvtEndOfInput&) {
    result = -1;
  }
  ge->paintList = saved;
  // Stricter than WMFRead: a picture that failed partway is discarded with its group.
  if (result == 0 && members(group) > 0) {
    cvtAddToPaintList(ge, group, -1);
    // A placed picture goes to the corner given by picRect, others to the page origin.
    if (placed)
      moveGroupTo(ge, group, cvt->picRect[0] + ge->pageOriginX, cvt->picRect[1] + ge->pageOriginY);
    else
      moveGroupTo(ge, group, ge->pageOriginX, ge->pageOriginY);
    cvt->curPart = group;
  } else {
    if (result == 0) cvt->curPart = nullptr;
    disposeThing(ge, group, 1);
  }
  cvt->fileName = name;
  gfree(ge, inflated);
  return result == -1 ? 1 : result;
}
