// The EMF reader: header, record list, stock objects, attributes, the path
// bracket and the drawing records.
#include "mfemf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "cvtxform.h"
#include "gedoc.h"
#include "imgpng.h"
#include "imgread.h"
#include "mfmask.h"
#include "mlread.h"

namespace {

// Reads a whole metafile into a record list, then plays the list against a device context state to
// make document things. emfRead checks the header and the sizes, setUpColours registers the
// colours of the full list, and EMfProcessRecord then handles the records in order. Shapes inside
// a path bracket wait in r->path until a fill or stroke record sends them through replayPath.
// Pens, brushes and fonts sit in one table, stock slots first, and the state refers to them by
// slot number. EMFRead and emfReadForEscher make a group the paint list during the read and
// restore the old list afterwards.
constexpr float kEmfDefaultScale = 10.0f;

enum : uint32_t {
  EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5, EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETPIXELV = 15, EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44,
  EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47, EMR_CREATEPALETTE = 49, EMR_EXTFLOODFILL = 53, EMR_LINETO = 54,
  EMR_ARCTO = 55, EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
};

// kPathFlag is set between the begin and end of a path bracket and makes shapes wait. The other
// two are set by replayPath for the length of a replay; kFillFlag tells doPoly and drawFigures to
// keep the brush's fill.
constexpr uint32_t kPathFlag = 2, kFillFlag = 4, kStrokeFlag = 8;

// Parameter i, counted from the first word after the record's type and size: word(rec, 4) is at
// byte 24 of the record. A word past the end reads as 0, so handlers can ask for fields of a short
// record without a check of their own.
int32_t word(const EMfRecord& rec, size_t i) { return i < rec.words.size() ? int32_t(rec.words[i]) : 0; }

// The ranges cover the 32-bit poly records, 2 to 8, and their 16-bit forms, 85 to 91. Records that
// answer false, such as object selection or the window origin, take effect at once even inside a
// bracket, and so before the waiting shapes are replayed.
bool savedInPath(uint32_t type) {
  switch (type) {
    case EMR_LINETO: case EMR_MOVETOEX: case EMR_RECTANGLE: case EMR_ROUNDRECT: case EMR_ELLIPSE: case EMR_ARC:
    case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: case EMR_CLOSEFIGURE:
      return true;
    default: return (type >= EMR_POLYBEZIER && type <= EMR_POLYPOLYGON) || (type >= EMR_POLYBEZIER16 && type <= EMR_POLYPOLYGON16);
  }
}

int ex(const EMfReader* r, int64_t v) { return xgemils(&r->mf, v); }
int ey(const EMfReader* r, int64_t v) { return ygemils(&r->mf, v); }

// Null for an empty slot as well as for one past the table, so callers need a single test.
MfObject* slotObject(EMfReader* r, size_t slot) {
  return slot < r->mf.objects.size() ? r->mf.objects[slot].get() : nullptr;
}

// Builds the predefined object for a stock number, or null for a number without one here. Brush 5
// has style 1 and pen 8 has style 5, the Windows styles that draw nothing.
std::unique_ptr<MfObject> stockObject(uint32_t n) {
  auto o = std::make_unique<MfObject>();
  static constexpr uint32_t brushColours[5] = {0xFFFFFF, 0xC0C0C0, 0xA0A0A0, 0x808080, 0};
  if (n <= 4) {
    o->kind = kMfBrush;
    o->colour = brushColours[n];
  } else if (n == 5) {
    o->kind = kMfBrush;
    o->style = 1;
  } else if (n == 6 || n == 7) {
    o->kind = kMfPen;
    o->colour = n == 6 ? 0xFFFFFF : 0;
  } else if (n == 8) {
    o->kind = kMfPen;
    o->style = 5;
  } else if (n == 13) {
    o->kind = kMfFont;
    o->height = 8;
    o->face = "Helvetica";
  } else {
    return nullptr;
  }
  return o;
}

void putObject(EMfReader* r, uint32_t handle, std::unique_ptr<MfObject> o) {
  // File objects lie behind the stock slots: handle 3 goes to slot kEmfStockSlots + 3. Handles
  // with the top bit set name stock objects and cannot be overwritten, and a handle beyond the
  // table is dropped. An object already in the slot is destroyed by the move.
  const size_t slot = size_t(handle) + kEmfStockSlots;
  if (handle < 0x80000000u && slot < r->mf.objects.size()) r->mf.objects[slot] = std::move(o);
}

void selectObject(EMfReader* r, uint32_t handle) {
  size_t slot;
  if (handle & 0x80000000u) {
    // The low bits of a stock handle are the slot itself: 0x80000007 is slot 7, the black pen.
    slot = handle & 0x7FFFFFFF;
    if (slot >= kEmfStockSlots) return;
    // Stock objects are made at their first selection and then stay in the table. For an unknown
    // number the slot stays empty, and the test below keeps the current selection.
    if (!r->mf.objects[slot]) r->mf.objects[slot] = stockObject(uint32_t(slot));
  } else {
    slot = size_t(handle) + kEmfStockSlots;
  }
  const MfObject* o = slotObject(r, slot);
  if (!o) return;
  // The object's kind decides which selection changes, so selecting a palette leaves pen, brush
  // and font alone.
  if (o->kind == kMfPen) r->mf.cur->pen = int(slot);
  if (o->kind == kMfBrush || o->kind == kMfPatternBrush) r->mf.cur->brush = int(slot);
  if (o->kind == kMfFont) r->mf.cur->font = int(slot);
}

// Unpacks the font description behind the handle in word 0: five numbers in words 1 to 5, eight
// single bytes in words 6 and 7, and up to 32 16-bit characters of the face name from word 8.
std::unique_ptr<MfObject> fontObject(const EMfRecord& rec) {
  auto o = std::make_unique<MfObject>();
  o->kind = kMfFont;
  // The sign is dropped in double, because the absolute value of the smallest 32-bit integer does
  // not fit an int.
  o->height = MfSaturate(std::fabs(double(word(rec, 1))));
  o->fontWidth = word(rec, 2);
  o->escapement = word(rec, 3);
  o->orientation = word(rec, 4);
  o->weight = word(rec, 5);
  uint8_t* fields[8] = {&o->italic, &o->underline, &o->strikeOut, &o->charSet,
                        &o->outPrecision, &o->clipPrecision, &o->quality, &o->pitchAndFamily};
  // Four bytes a word, lowest first: i = 5 takes word 7 shifted right by 8 bits, the clip
  // precision.
  for (size_t i = 0; i < 8; i++) *fields[i] = uint8_t(uint32_t(word(rec, 6 + i / 4)) >> (8 * (i % 4)));
  for (size_t i = 0; i < 32; i++) {
    const uint32_t w = uint32_t(word(rec, 8 + i / 2));
    // Two characters share a word, low half first, and the low byte of a character is kept. A zero
    // there ends the name; without one it stops after 32.
    const uint8_t c = uint8_t(i % 2 ? w >> 16 : w);
    if (!c) break;
    o->face.push_back(char(c));
  }
  return o;
}

// Carries the selected brush and pen over to the conversion's current attributes. EMfProcessRecord
// runs it before every record, so anything a handler changes in those attributes, as fillOff does,
// lasts until the next call.
void EMfUpdateGEState(EMfReader* r, CvtState* cvt) {
  MfReader* m = &r->mf;
  ThingAttr& a = cvt->curAttrs;
  cvt->curCmap = 0;
  // A selection of -1 means none. It is raised to 0 just to make the index valid, and the pointer
  // found that way is set to null below.
  const MfObject* brush = slotObject(r, size_t(std::max(m->cur->brush, 0)));
  const MfObject* pen = slotObject(r, size_t(std::max(m->cur->pen, 0)));
  if (m->cur->brush < 0) brush = nullptr;
  if (m->cur->pen < 0) pen = nullptr;
  const bool opaque = m->cur->bkMode == 2;
  if (brush && brush->kind == kMfBrush) {
    taSet(a, TA_FILL_PAT, a.w[TA_FILL_PAT]);
    // A brush of style 1 has no colour of its own, so the previous foreground is left standing.
    taSet(a, TA_FILL_FG, brush->style != 1 ? MfGetColor(m, brush->colour) : a.w[TA_FILL_FG]);
    // Style 2 is a hatched brush: the gaps between its lines take the background colour in opaque
    // mode, which is bkMode 2.
    if (brush->style == 2 && opaque) taSet(a, TA_FILL_BG, MfGetColor(m, m->cur->bkColor));
    MfBrushFill(brush, a);
  } else if (brush) {
    MfOtherBrush(m, brush, a);
  }
  if (pen) {
    if (opaque) taSet(a, TA_LINE_BG, MfGetColor(m, m->cur->bkColor));
    taSet(a, TA_LINE_FG, MfGetColor(m, pen->colour));
    // The pen's width is scaled like any other size and then raised to at least 1, so a pen of
    // width 0 still has a line.
    const int width = std::abs(emfgemils(r, pen->width));
    MfPenLine(pen, brush, std::max(width, 1), a);
  }
}

// The colour a record brings to the colour table.
void recordColours(const EMfRecord& rec, std::vector<uint32_t>& out) {
  switch (rec.type) {
    case EMR_SETPIXELV: case EMR_CREATEBRUSHINDIRECT: case EMR_EXTFLOODFILL: out.push_back(uint32_t(word(rec, 2))); return;
    case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: out.push_back(uint32_t(word(rec, 0))); return;
    case EMR_CREATEPEN: out.push_back(uint32_t(word(rec, 4))); return;
    case EMR_EXTCREATEPEN: out.push_back(uint32_t(word(rec, 8))); return;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
      // Word 9 holds the planes and, in its high half, the bits a pixel of the bitmap header that
      // begins at word 6. A one-bit pattern brings the two palette entries in words 16 and 17.
      if ((uint32_t(word(rec, 9)) >> 16) == 1) {
        for (size_t i : {16, 17}) {
          const uint32_t q = uint32_t(word(rec, i));  // blue, green, red, reserved
          // Swaps red and blue into the reader's 0x00BBGGRR order: 0x00FF8000 becomes 0x000080FF.
          out.push_back((q & 0xFF) << 16 | (q & 0xFF00) | ((q >> 16) & 0xFF));
        }
        return;
      }
      out.push_back(0);
      return;
    // Records without a colour add black, which is already among the standard entries and is
    // dropped as a duplicate by setUpColours.
    default: out.push_back(0);
  }
}

// Fills the reader's colour table with 16 named standard colours and then the new ones found in
// the records, and loads them into colour map 0. It needs the complete record list, so it runs
// after reading and before playback.
void setUpColours(EMfReader* r, GE* ge, CvtState* cvt) {
  MfReader* m = &r->mf;
  mlKvColormap(ge);
  cvtSet(cvt, kSeenCmaps);
  m->colours.clear();
  static const MfColorEntry standard[16] = {
      {0x000000, "Black", -1},      {0x808080, "Dark gray", -1}, {0x800000, "Dark blue", -1},   {0xFF0000, "Blue", -1},
      {0x808000, "Dark cyan", -1},  {0xFFFF00, "Cyan", -1},      {0x008000, "Dark green", -1},  {0x00FF00, "Green", -1},
      {0x800080, "Dark magenta", -1}, {0xFF00FF, "Magenta", -1}, {0x000080, "Dark red", -1},    {0x0000FF, "Red", -1},
      {0x008080, "Dark yellow", -1}, {0x00FFFF, "Yellow", -1},   {0xC0C0C0, "Light gray", -1}, {0xFFFFFF, "White", -1}};
  m->colours.assign(standard, standard + 16);
  std::vector<uint32_t> found;
  for (const EMfRecord& rec : r->list) recordColours(rec, found);
  // The grey of stock brush 2, which a file can select without any record stating the colour.
  found.push_back(0xA0A0A0);
  int n = 0;
  for (uint32_t c : found) {
    if (std::any_of(m->colours.begin(), m->colours.end(), [&](const MfColorEntry& e) { return e.colour == c; }))
      continue;
    // The number goes up for new colours alone, so the names run Color0, Color1 and on without
    // gaps, however often a colour recurs.
    m->colours.push_back({c, "Color" + std::to_string(n++), -1});
  }
  for (MfColorEntry& e : m->colours)
    e.index = NoDupLoadRGBCmapEntryWithName(ge, cvt, 0, 0, int(e.colour & 0xFF), int((e.colour >> 8) & 0xFF),
                                            int((e.colour >> 16) & 0xFF), 0, e.name.c_str());
}

// The count points of a poly record from word first: pairs of words, or 16-bit
// pairs packed a word each; false when they do not fit the record.
bool polyPoints(const EMfReader* r, const EMfRecord& rec, size_t first, int64_t count, bool small,
                std::vector<Point>& out) {
  // Held in 64 bits, since twice a count near the 32-bit limit would overflow an int.
  const int64_t words = small ? count : 2 * count;
  // Tested before the resize, so a false count cannot ask for more points than the record has
  // words.
  if (count < 0 || int64_t(first) + words > int64_t(rec.words.size())) return false;
  out.resize(size_t(count));
  for (size_t i = 0; i < size_t(count); i++) {
    int x, y;
    if (small) {
      // The cast to int16_t restores the sign: a low half of 0xFFFE is -2, not 65534.
      x = int16_t(rec.words[first + i] & 0xFFFF);
      y = int16_t(rec.words[first + i] >> 16);
    } else {
      x = int32_t(rec.words[first + 2 * i]);
      y = int32_t(rec.words[first + 2 * i + 1]);
    }
    out[i] = {ex(r, x), ey(r, y)};
  }
  return true;
}

// Makes an outline without fill. It has to follow EMfUpdateGEState, which would put the brush's
// fill back.
void fillOff(CvtState* cvt) {
  taSet(cvt->curAttrs, TA_FILL_PAT, 0);
  taSet(cvt->curAttrs, TA_FILL_TYPE, 0);
}

int doPoly(EMfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  const bool small = rec.type >= EMR_POLYBEZIER16;
  // Maps the 16-bit types onto the 32-bit ones, so one set of comparisons serves both: 86 becomes
  // 3, a polygon.
  const uint32_t kind = small ? rec.type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : rec.type;
  std::vector<Point> pts;
  // Words 0 to 3 are the bounds and word 4 the count, so the points start at word 5.
  if (!polyPoints(r, rec, 5, word(rec, 4), small, pts) || pts.empty()) return 0;
  MfDcState* dc = r->mf.cur;
  // Curves and lines are open outlines, unless a filled path replays them: a shape
  // drawn as a path of curves (an ellipse) keeps the brush's fill.
  if (!(dc->flags & kFillFlag) && kind != EMR_POLYGON) fillOff(cvt);
  if (kind == EMR_POLYBEZIER || kind == EMR_POLYBEZIERTO) {
    std::vector<Point> nodes, controls;
    // Three points a curve, two controls and an end. Seven points of a POLYBEZIER make three nodes
    // and four controls; the TO form begins at the current point and needs six for the same. One
    // or two points left over are ignored.
    size_t at = 0;
    if (kind == EMR_POLYBEZIERTO) {
      nodes.push_back({dc->curX, dc->curY});
    } else {
      nodes.push_back(pts[0]);
      at = 1;
    }
    for (; at + 3 <= pts.size(); at += 3) {
      controls.push_back(pts[at]);
      controls.push_back(pts[at + 1]);
      nodes.push_back(pts[at + 2]);
    }
    if (kind == EMR_POLYBEZIERTO) dc->curX = nodes.back().x, dc->curY = nodes.back().y;
    // Without one complete curve there is a single node and nothing is drawn.
    if (nodes.size() < 2) return 0;
    CvtSpline(ge, cvt, int(nodes.size()), nodes.data(), int(controls.size()), controls.data());
    return 0;
  }
  CvtPoly(ge, cvt, pts.data(), int(pts.size()));
  return 0;
}

// Several outlines as one thing. The number of outlines is in word 4, their point counts start at
// word 6, and the points of all outlines follow in one run.
int doPolyPoly(EMfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  const bool small = rec.type >= EMR_POLYPOLYLINE16;
  const int64_t n = word(rec, 4);
  // The counts must fit the record before one vector an outline is made.
  if (n < 1 || 6 + n > int64_t(rec.words.size())) return 0;
  std::vector<std::vector<Point>> polys(static_cast<size_t>(n));
  size_t at = 6 + size_t(n);
  for (size_t i = 0; i < size_t(n); i++) {
    const int64_t count = word(rec, 6 + i);
    // One count that does not fit drops the whole record, so no part of it is drawn.
    if (!polyPoints(r, rec, at, count, small, polys[i])) return 0;
    // Steps over the outline just read: 5 points take 5 words in the 16-bit form and 10 in the
    // 32-bit form.
    at += size_t(small ? count : 2 * count);
  }
  return MfPolyPolygonThing(ge, cvt, polys) ? 0 : 1;
}

int doArc(EMfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  const int left = word(rec, 0), top = word(rec, 1), right = word(rec, 2), bottom = word(rec, 3);
  const int xs = word(rec, 4), ys = word(rec, 5), xe = word(rec, 6), ye = word(rec, 7);
  // The sum of two 32-bit edges can overflow an int, so the centre is worked out in 64 bits.
  const int cx = int((int64_t(left) + right) / 2), cy = int((int64_t(top) + bottom) / 2);
  const Point c{ex(r, cx), ey(r, cy)}, s{ex(r, xs), ey(r, ys)}, e{ex(r, xe), ey(r, ye)};
  const int width = std::abs(emfgemils(r, std::abs(int64_t(right) - left)));
  const int height = std::abs(emfgemils(r, std::abs(int64_t(bottom) - top), true));
  // EMR_ARCTO has no case of its own and is drawn as a plain arc.
  const int kind = rec.type == EMR_PIE ? kMfPie : rec.type == EMR_CHORD ? kMfChord : kMfArc;
  const int logical[6] = {cx, cy, xs, ys, xe, ye};
  MfArcThings(ge, cvt, kind, logical, c, s, e, width, height);
  return 0;
}

// EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW: the characters at their byte offset in the
// record (16-bit ones in the suite's set), bounded by the count and the record.
int EMfDoText(EMfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  const int64_t n = word(rec, 9), offset = word(rec, 10);
  const bool wide = rec.type == EMR_EXTTEXTOUTW;
  std::string text;
  const int64_t recordBytes = 8 + 4 * int64_t(rec.words.size());
  // Picks one byte out of the little-endian words: byte 5 is bits 8 to 15 of word 1.
  auto byteAt = [&](int64_t at) { return uint32_t(uint8_t(rec.words[size_t(at / 4)] >> (8 * (at % 4)))); };
  // A negative count gives an empty text, and a large one stops at 65536 characters.
  for (int64_t i = 0; i < n && i < 65536; i++) {
    // The offset in the file counts from the start of the record, while the words begin 8 bytes
    // later: offset 76 is byte 68 here, the start of word 17.
    const int64_t at = offset + (wide ? 2 * i : i) - 8;  // from the first parameter word
    // Stops at the record's end; a 16-bit character needs its second byte inside as well.
    if (offset < 8 || at + 8 + (wide ? 1 : 0) >= recordBytes) break;
    // A 16-bit character cut to its low byte made the euro sign the not sign and
    // the em dash a control character.
    text.push_back(wide ? MfSuiteCharOf(byteAt(at) | byteAt(at + 1) << 8) : char(byteAt(at)));
  }
  EMfDrawText(&r->mf, ge, cvt, word(rec, 7), word(rec, 8), 0, 0, int(text.size()), text.c_str(), nullptr);
  return 0;
}

// A figure of a path: its nodes and, between each two, two controls (a straight
// piece has its own ends as controls), so that the lines and curves of a figure
// make one outline, filled as one shape.
struct Figure {
  std::vector<Point> nodes, controls;
  // Decides in drawFigures whether the nodes go out as a spline or as a plain polygon, which
  // ignores the controls.
  bool curved = false;
  // Needs a node to start from, so it may not be called on an empty figure. It keeps the count of
  // controls at twice the nodes less two.
  void lineTo(Point p) {
    controls.push_back(nodes.back());
    controls.push_back(p);
    nodes.push_back(p);
  }
};

// The pieces of a path that continue from the current point (lines, lines and
// curves of a figure) into its figures; false for a record that draws on its own.
bool addToFigure(EMfReader* r, const EMfRecord& rec, std::vector<Figure>* figures) {
  MfDcState* dc = r->mf.cur;
  const Point here{dc->curX, dc->curY};
  // Gives the figure to continue, starting one at the current point when there is none or when a
  // close has left an empty one at the end.
  auto open = [&]() -> Figure& {
    if (figures->empty() || figures->back().nodes.empty()) figures->push_back(Figure{{here}, {}});
    return figures->back();
  };
  const bool small = rec.type == EMR_POLYLINETO16 || rec.type == EMR_POLYBEZIERTO16;
  std::vector<Point> pts;
  switch (rec.type) {
    case EMR_MOVETOEX:
      dc->curX = ex(r, word(rec, 0)), dc->curY = ey(r, word(rec, 1));
      // A move begins a new figure. Repeated moves leave figures of one node behind, which
      // drawFigures skips.
      figures->push_back(Figure{{{dc->curX, dc->curY}}, {}});
      return true;
    case EMR_LINETO: {
      const Point p{ex(r, word(rec, 0)), ey(r, word(rec, 1))};
      open().lineTo(p);
      dc->curX = p.x, dc->curY = p.y;
      return true;
    }
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: {
      // True although nothing was added: a record whose points do not fit is dropped here and not
      // passed on to be drawn on its own.
      if (!polyPoints(r, rec, 5, word(rec, 4), small, pts) || pts.empty()) return true;
      Figure& f = open();
      if (rec.type == EMR_POLYLINETO || rec.type == EMR_POLYLINETO16) {
        for (const Point& p : pts) f.lineTo(p);
      } else {
        for (size_t at = 0; at + 3 <= pts.size(); at += 3) {
          f.controls.push_back(pts[at]);
          f.controls.push_back(pts[at + 1]);
          f.nodes.push_back(pts[at + 2]);
          f.curved = true;
        }
      }
      // The last node is the start of whatever the path continues with.
      dc->curX = f.nodes.back().x, dc->curY = f.nodes.back().y;
      return true;
    }
    case EMR_CLOSEFIGURE:
      if (!figures->empty() && figures->back().nodes.size() > 1) {
        Figure& f = figures->back();
        const Point first = f.nodes.front();
        // The closing line returns to the first node, which also becomes the current point.
        f.lineTo(first);
        dc->curX = first.x, dc->curY = first.y;
        // The empty figure keeps a following line from being joined to the closed outline; open()
        // then starts a new figure at the current point.
        figures->push_back(Figure{});
      }
      return true;
    default: return false;
  }
}

void drawFigures(EMfReader* r, GE* ge, CvtState* cvt, std::vector<Figure>* figures) {
  for (const Figure& f : *figures) {
    // A single node is a move without a line and draws nothing.
    if (f.nodes.size() < 2) continue;
    // Refreshed for each figure, because fillOff below may have cleared the fill for the one
    // before.
    EMfUpdateGEState(r, cvt);
    if (!(r->mf.cur->flags & kFillFlag)) fillOff(cvt);
    thing* before = cvt->curPart;
    if (f.curved) CvtSpline(ge, cvt, int(f.nodes.size()), f.nodes.data(), int(f.controls.size()), f.controls.data());
    else CvtPoly(ge, cvt, f.nodes.data(), int(f.nodes.size()));
    // An unchanged curPart means that no new thing was made, and clipping it again would hit an
    // earlier shape.
    if (cvt->curPart != before) MfClipPart(&r->mf, ge, cvt->curPart, false);
  }
  figures->clear();
}

// Draws the waiting path. Lines and curves that continue from the current point are gathered into
// figures; other shapes go back through EMfProcessRecord. The first non-zero result stops the
// replay and is returned.
int replayPath(EMfReader* r, GE* ge, CvtState* cvt, uint32_t flags) {
  MfDcState* dc = r->mf.cur;
  dc->flags = int32_t(uint32_t(dc->flags) | flags);
  // With the path flag still set, EMfProcessRecord would store the records again instead of
  // drawing them.
  dc->flags &= ~int32_t(kPathFlag);
  // Moved out first, so the path is already empty while its records are played.
  std::vector<EMfRecord> saved = std::move(r->path);
  r->path.clear();
  int result = 0;
  std::vector<Figure> figures;
  for (const EMfRecord& rec : saved) {
    if (addToFigure(r, rec, &figures)) continue;
    // Figures gathered so far are drawn before a shape of its own, which keeps the painting order
    // of the file.
    drawFigures(r, ge, cvt, &figures);
    result = EMfProcessRecord(r, ge, cvt, rec);
    if (result) break;
  }
  if (!result) drawFigures(r, ge, cvt, &figures);
  r->mf.cur->flags &= ~int32_t(kFillFlag | kStrokeFlag);
  return result;
}

}  // namespace

namespace {

// Without a fitting rectangle, a logical unit is mapped to the device pixels of
// the window and viewport extents (scaled map modes) and a pixel to the size the
// header's frame gives it, so that the picture keeps its real size.
void deviceFactors(EMfReader* r) {
  // With a fitting rectangle the window extents alone set the factors, and without a usable pixel
  // size there is nothing to scale by.
  if (r->hasFit || r->pixelMilsX <= 0 || r->pixelMilsY <= 0) return;
  MfReader* m = &r->mf;
  const MfDcState* dc = m->cur;
  double x = 1, y = 1;
  // Modes 7 and 8 are the two scaled map modes. In any other mode, or with an extent of 0, a
  // logical unit counts as one pixel.
  if ((dc->mapMode == 7 || dc->mapMode == 8) && dc->winExtX && dc->winExtY && dc->vpExtX && dc->vpExtY) {
    x = std::fabs(double(dc->vpExtX) / dc->winExtX);
    y = std::fabs(double(dc->vpExtY) / dc->winExtY);
  }
  // Divided by the base because the size mapping multiplies by it again. A window of 1000 on a
  // viewport of 500 with 12-mil pixels gives 0.5 x 12 / 10 = 0.6, so 100 units measure 10 x 0.6 x
  // 100 = 600 mils, or 50 pixels.
  m->xFactor = float(x * r->pixelMilsX / m->base);
  m->yFactor = float(y * r->pixelMilsY / m->base);
}

}  // namespace

// A size (a width, a height, a corner, a pen width) goes through the same window
// and viewport mapping as a position along its axis, so that a shape keeps its
// size in a metafile whose logical unit is not the reader's base unit.
int emfgemils(const EMfReader* r, int64_t v, bool vertical) {
  const float p = r->mf.base * (vertical ? r->mf.yFactor : r->mf.xFactor) * float(v);
  // The half goes away from zero: 12.6 becomes 13.1 and -12.6 becomes -13.1 before the conversion
  // to int.
  return MfSaturate(v >= 0 ? double(p) + 0.5 : double(p) - 0.5);
}

// Plays one record: refreshes the attributes, stores the record if it belongs to an open path, and
// otherwise changes the state or draws. 0 means go on; any other result makes replayPath stop
// early.
int EMfProcessRecord(EMfReader* r, GE* ge, CvtState* cvt, const EMfRecord& rec) {
  MfReader* m = &r->mf;
  EMfUpdateGEState(r, cvt);
  MfDcState* dc = m->cur;
  if ((dc->flags & kPathFlag) && savedInPath(rec.type)) {
    r->path.push_back(rec);
    return 0;
  }
  const int32_t w0 = word(rec, 0), w1 = word(rec, 1);
  switch (rec.type) {
    case EMR_SETWINDOWEXTEX:
      dc->winExtX = w0;
      dc->winExtY = w1;
      // Spreads the window over the fitting rectangle: a width of 4000 for 1000 units gives 4000 /
      // (10 x 1000) = 0.4, and 1000 units then measure 4000 again. An extent of 0 keeps the old
      // factor.
      if (r->hasFit && w0) m->xFactor = float(r->fit[2]) / (m->base * float(w0));
      if (r->hasFit && w1) m->yFactor = float(r->fit[3]) / (m->base * float(w1));
      deviceFactors(r);
      return 0;
    case EMR_SETWINDOWORGEX: dc->winOrgX = w0, dc->winOrgY = w1; return 0;
    case EMR_SETVIEWPORTEXTEX: dc->vpExtX = w0, dc->vpExtY = w1, deviceFactors(r); return 0;
    case EMR_SETVIEWPORTORGEX: dc->vpOrgX = w0, dc->vpOrgY = w1; return 0;
    case EMR_SETMAPMODE:
      // A mode outside the eight is refused and the current one stays, as a device
      // context does; taken, it made a logical unit a pixel, a picture many times
      // the header's frame.
      if (w0 >= 1 && w0 <= 8) dc->mapMode = w0, deviceFactors(r);
      return 0;
    case EMR_SETBKMODE: dc->bkMode = w0; return 0;
    case EMR_SETPOLYFILLMODE: dc->polyFillMode = w0; return 0;
    case EMR_SETROP2: dc->rop2 = w0; return 0;
    case EMR_SETSTRETCHBLTMODE: dc->stretchMode = w0; return 0;
    case EMR_SETTEXTALIGN: dc->textAlign = w0; return 0;
    case EMR_SETTEXTCOLOR: dc->textColor = uint32_t(w0); return 0;
    case EMR_SETBKCOLOR: dc->bkColor = uint32_t(w0); return 0;
    case EMR_SAVEDC: return MfSaveDC(m);
    case EMR_RESTOREDC: {
      const int restored = MfRestoreDC(m);
      // The restored state may have another map mode and other extents, so the factors that depend
      // on them are worked out anew.
      deviceFactors(r);
      return restored;
    }
    case EMR_MOVETOEX: dc->curX = ex(r, w0), dc->curY = ey(r, w1); return 0;
    case EMR_INTERSECTCLIPRECT: MfIntersectClip(m, w0, w1, word(rec, 2), word(rec, 3), false); return 0;
    case EMR_SELECTOBJECT: selectObject(r, uint32_t(w0)); return 0;
    case EMR_DELETEOBJECT:
      // Stock handles are left alone. If the deleted object is still selected, its slot number now
      // finds null and the attributes stay as they were.
      if (!(uint32_t(w0) & 0x80000000u) && size_t(w0) + kEmfStockSlots < m->objects.size())
        m->objects[size_t(w0) + kEmfStockSlots].reset();
      return 0;
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
      const bool ext = rec.type == EMR_EXTCREATEPEN;
      auto o = std::make_unique<MfObject>();
      o->kind = kMfPen;
      // The extended pen has four words about a bitmap between its handle and its style, and a
      // brush style before its colour, hence the other positions.
      o->style = word(rec, ext ? 5 : 1);
      o->width = word(rec, ext ? 6 : 2);
      o->colour = uint32_t(word(rec, ext ? 8 : 4));
      putObject(r, uint32_t(w0), std::move(o));
      return 0;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      auto o = std::make_unique<MfObject>();
      o->kind = kMfBrush;
      o->style = w1;
      o->colour = uint32_t(word(rec, 2));
      o->hatch = word(rec, 3);
      putObject(r, uint32_t(w0), std::move(o));
      return 0;
    }
    case EMR_CREATEPALETTE: {
      auto o = std::make_unique<MfObject>();
      o->kind = kMfPalette;
      putObject(r, uint32_t(w0), std::move(o));
      return 0;
    }
    case EMR_EXTCREATEFONTINDIRECTW: putObject(r, uint32_t(w0), fontObject(rec)); return 0;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
      // When no pattern comes back, the slot keeps what it had.
      if (auto o = EMfDIPattern(m, ge, cvt, rec)) putObject(r, uint32_t(w0), std::move(o));
      return 0;
    case 77:
    case 81: return EMfDIImage(m, ge, cvt, rec);
    case EMR_BEGINPATH: dc->flags |= kPathFlag; return 0;
    // Ends the collecting; the stored records stay until a fill or stroke record plays them.
    case EMR_ENDPATH: dc->flags &= ~int32_t(kPathFlag); return 0;
    case EMR_ABORTPATH:
      dc->flags &= ~int32_t(kPathFlag);
      r->path.clear();
      return 0;
    case EMR_FLATTENPATH:
    case EMR_WIDENPATH:
    case EMR_SELECTCLIPPATH: r->path.clear(); return 0;
    case EMR_FILLPATH: return replayPath(r, ge, cvt, kFillFlag);
    case EMR_STROKEPATH: return replayPath(r, ge, cvt, kStrokeFlag);
    case EMR_STROKEANDFILLPATH: return replayPath(r, ge, cvt, kFillFlag | kStrokeFlag);
    case EMR_LINETO: {
      const int x = ex(r, w0), y = ey(r, w1);
      // Remembered to tell whether CvtLine made a new thing that needs clipping.
      thing* before = cvt->curPart;
      CvtLine(ge, cvt, dc->curX, dc->curY, x, y);
      if (cvt->curPart != before) MfClipPart(m, ge, cvt->curPart, false);
      dc->curX = x;
      dc->curY = y;
      return 0;
    }
    case EMR_RECTANGLE: CvtRect(ge, cvt, ex(r, w0), ey(r, w1), ex(r, word(rec, 2)), ey(r, word(rec, 3))); return 0;
    case EMR_ROUNDRECT:
      CvtRoundRect(ge, cvt, ex(r, w0), ey(r, w1), ex(r, word(rec, 2)), ey(r, word(rec, 3)), emfgemils(r, word(rec, 4)),
                   emfgemils(r, word(rec, 5), true));
      return 0;
    case EMR_ELLIPSE: {
      const int left = w0, top = w1, right = word(rec, 2), bottom = word(rec, 3);
      CvtEllipse(ge, cvt, {ex(r, (int64_t(left) + right) / 2), ey(r, (int64_t(top) + bottom) / 2)},
                 emfgemils(r, std::abs(int64_t(right) - left)), emfgemils(r, std::abs(int64_t(bottom) - top), true), 0, 3600);
      return 0;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: return doArc(r, ge, cvt, rec);
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: return EMfDoText(r, ge, cvt, rec);
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: return doPolyPoly(r, ge, cvt, rec);
    default:
      if ((rec.type >= EMR_POLYBEZIER && rec.type <= EMR_POLYLINETO) ||
          (rec.type >= EMR_POLYBEZIER16 && rec.type <= EMR_POLYLINETO16))
        return doPoly(r, ge, cvt, rec);
      return 0;  // the ignored records
  }
}

namespace {

// A picture whose records reach far past the header's frame (a damaged map mode or
// extent makes every unit a pixel) is scaled into the frame, keeping its shape:
// drawn as read it is a picture many times the frame's size, costly to make and
// not the picture the file holds.
void boundToFrame(GE* ge, CvtState* cvt, thing* group, double frameX, double frameY) {
  if (!group || frameX < 1 || frameY < 1) return;
  calcExtents(ge, group);
  const Extent e = group->extent;
  const double w = double(e.right) - e.left, h = double(e.bottom) - e.top;
  // Up to twice the frame in both directions is left as drawn.
  if (w <= 2 * frameX && h <= 2 * frameY) return;
  // The smaller ratio is used for both axes, which keeps the shape: 40000 x 15000 in a frame of
  // 4000 x 3000 gives 0.1 and 0.2, so the picture becomes 4000 x 1500 with its top left corner in
  // place.
  const double k = std::min(w > 0 ? frameX / w : 1.0, h > 0 ? frameY / h : 1.0);
  const Extent target{e.left, e.top, int32_t(e.left + std::lround(w * k)), int32_t(e.top + std::lround(h * k))};
  std::fprintf(stderr, "Warning: the picture is %.0f x %.0f mils, its frame %.0f x %.0f: scaled into the frame\n", w, h,
               frameX, frameY);
  cvtScaleObject(ge, cvt, group, &target, 0);
}

}  // namespace

int emfRead(GE* ge, CvtState* cvt, MfByteGetter getter, const int32_t* fit) {
  auto r = std::make_unique<EMfReader>();
  FILE* file = nullptr;
  if (!MfStartInput(ge, cvt, getter, &file)) return kMfNoInput;
  // Returns after this point and before playback go through done, so that an opened file is closed
  // and the context does not keep a pointer to it.
  auto done = [&](int result) {
    if (file) std::fclose(file);
    cvt->file = nullptr;
    return result;
  };
  MfReader* m = &r->mf;
  m->xFactor = m->yFactor = 1.0f;
  m->base = kEmfDefaultScale;
  taSet(cvt->curAttrs, TA_SHADOW_COLOR, 1);
  if (fit) {
    std::copy(fit, fit + 4, r->fit);
    r->hasFit = true;
  }
  // The bytes still to come, for testing stated sizes. A getter of unknown kind gives the largest
  // number, so tests against it do not refuse anything.
  const auto left = [&] { return file ? imgFileLeft(file) : getter == MfCvtByte ? imgMemoryLeft(cvt) : INT64_MAX; };
  MfInput source(ge, cvt, file);
  KvByteReader in = source.read(44);
  r->type = in.le32();
  r->headerSize = in.le32();
  int32_t box[8];  // bounds (device pixels), frame (0.01 mm)
  for (int32_t& w : box) w = in.sle32();
  // The bounds include their last pixel, hence the + 1; the frame is a plain difference.
  const int64_t pixelsX = int64_t(box[2]) - box[0] + 1, pixelsY = int64_t(box[3]) - box[1] + 1;
  int64_t frameX = int64_t(box[6]) - box[4], frameY = int64_t(box[7]) - box[5];
  if (pixelsX > 0 && pixelsY > 0 && frameX > 0 && frameY > 0) {
    // 2.54 hundredths of a millimetre make a mil: a frame of 25400 is 10000 mils, and over 1000
    // pixels that is 10 mils a pixel.
    r->pixelMilsX = double(frameX) / 2.54 / double(pixelsX);
    r->pixelMilsY = double(frameY) / 2.54 / double(pixelsY);
  }
  r->signature = in.le32();
  if (r->signature != kEmfSignature) return done(1);
  in = source.read(44);
  r->version = in.le32();
  r->fileSize = in.le32();
  r->records = in.le32();
  r->handles = in.le16();
  in.skip(2);
  const uint32_t descLength = in.le32(), descOffset = in.le32();
  in.skip(4);  // the palette entries
  const int32_t deviceX = in.sle32(), deviceY = in.sle32(), millimetresX = in.sle32(), millimetresY = in.sle32();
  // A frame and bounds that make a pixel of no device (past 10 to 5,000 a inch: one
  // damaged number of them) give way to the reference device's pixel, and the frame
  // to the bounds at that size: taken, they made a picture of hundreds of megabytes.
  const auto plausible = [](double mils) { return mils >= 0.2 && mils <= 100; };
  if (!(plausible(r->pixelMilsX) && plausible(r->pixelMilsY)) && deviceX > 0 && deviceY > 0 && millimetresX > 0 &&
      millimetresY > 0) {
    // Millimetres to mils, then divided by the pixels: 320 mm over 1280 pixels is about 9.84 mils
    // a pixel.
    const double milsX = millimetresX * 1000.0 / 25.4 / deviceX, milsY = millimetresY * 1000.0 / 25.4 / deviceY;
    if (plausible(milsX) && plausible(milsY)) {
      std::fprintf(stderr,
                   "Warning: the header's frame of %lld x %lld (0.01 mm) does not fit its bounds of %lld x %lld "
                   "pixels: the reference device's pixel size is taken\n",
                   static_cast<long long>(frameX), static_cast<long long>(frameY), static_cast<long long>(pixelsX),
                   static_cast<long long>(pixelsY));
      r->pixelMilsX = milsX;
      r->pixelMilsY = milsY;
      // The corrected frame is also what boundToFrame compares the finished picture with.
      if (pixelsX > 0 && pixelsY > 0) {
        frameX = std::llround(milsX * 2.54 * double(pixelsX));
        frameY = std::llround(milsY * 2.54 * double(pixelsY));
      }
    }
  }
  // The description, when the header holds one, follows the fixed fields.
  int64_t read = 88;
  if (descLength && descOffset) {
    // The length counts 16-bit characters, so it is doubled. It is tested before the loop, which
    // would otherwise run for as long as a false length says.
    if (2 * int64_t(descLength) > left()) return done(kMfBadRecordSize);
    for (int64_t i = 0; i < 2 * int64_t(descLength); i++) MfGetByte(ge, cvt, file);
    read += 2 * int64_t(descLength);
  }
  if (int64_t(r->headerSize) - read > left() || r->headerSize > r->fileSize) return done(kMfBadRecordSize);
  // Skips what a longer header holds: with 108 bytes stated and no description, 20 bytes go. A
  // stated size below what was read skips nothing.
  for (; read < int64_t(r->headerSize); read++) MfGetByte(ge, cvt, file);
  int64_t bytes = int64_t(r->fileSize) - int64_t(r->headerSize);
  int result = 0;
  // What the file still holds, counted down as records are read (no call a record).
  int64_t fileLeft = file ? imgFileLeft(file) : 0;
  while (bytes > 0) {
    EMfRecord rec;
    KvByteReader head = source.read(8);
    rec.type = head.le32();
    rec.size = head.le32();
    fileLeft -= 8;
    const int64_t input = file ? fileLeft : left();
    // The size includes the 8 bytes just read, so anything smaller is refused before the
    // subtraction below could wrap. It must also fit both the file size in the header and the
    // input that is left.
    if (rec.size <= 7 || int64_t(rec.size) > bytes || int64_t(rec.size) - 8 > input) {
      result = kMfBadRecordSize;
      break;
    }
    // This read reuses the source's buffer, so head may not be used any more; its two values are
    // already in rec.
    KvByteReader body = source.read(rec.size - 8);
    // Whole words are kept; one to three bytes at the end of an odd-sized record are read and
    // dropped.
    rec.words.resize((rec.size - 8) / 4);
    for (uint32_t& w : rec.words) w = body.le32();
    r->list.push_back(std::move(rec));
    bytes -= int64_t(r->list.back().size);
    fileLeft -= int64_t(r->list.back().size) - 8;
  }
  done(0);
  if (result) return result;
  std::memset(m->dc, 0, sizeof m->dc);
  m->cur = &m->dc[0];
  m->cur->bkColor = 0xFFFFFF;
  m->cur->polyFillMode = 1;
  m->cur->stretchMode = 1;
  // The memset left these at 0, which would be the first stock slot; -1 stands for nothing
  // selected.
  m->cur->font = m->cur->pen = m->cur->brush = -1;
  // Room for handles 0 to r->handles behind the stock slots. The table does not grow later, and
  // objects with higher handles are ignored.
  m->objects.resize(kEmfStockSlots + size_t(r->handles) + 1);
  // Must come before playback, since the attributes ask for colours from the first record on.
  setUpColours(r.get(), ge, cvt);
  deviceFactors(r.get());
  MfXorMask mask;
  for (const EMfRecord& rec : r->list) {
    // What a record draws is cut by the clip rectangle it is drawn in.
    thing* before = cvt->curPart;
    result = mask.record(m, ge, cvt, [&] { return EMfProcessRecord(r.get(), ge, cvt, rec); });
    if (cvt->curPart != before) MfClipPart(m, ge, cvt->curPart, false);
    if (result) break;
  }
  // Runs after a failed record too, so the mask is finished in either case.
  mask.finish(ge, cvt, ge->paintList);
  if (!result && !fit) boundToFrame(ge, cvt, ge->paintList, double(frameX) / 2.54, double(frameY) / 2.54);
  return result;
}

int EMFRead(GE* ge, CvtState* cvt) {
  thing* saved = ge->paintList;
  thing* group = CvtPartGenesis2(ge, cvt, GROUP, &ge->defAttr);
  if (!group) return kMfNoMemory;
  // Things made during the read land in the group, because it stands in for the paint list until
  // the read returns.
  ge->paintList = group;
  const int result = emfRead(ge, cvt, nullptr, nullptr);
  ge->paintList = saved;
  // A group with members is kept even when the result reports a failure, so the shapes made before
  // a bad record remain; an empty group is disposed of.
  if (MfGroupMembers(group) > 0) {
    cvtAddToPaintList(ge, group, -1);
    MfMoveGroupTo(ge, group, ge->pageOriginX, ge->pageOriginY, false);
    cvt->curPart = group;
  } else {
    disposeThing(ge, group, 1);
    cvt->curPart = nullptr;
  }
  return result;
}

int emfReadForEscher(GE* ge, CvtState* cvt, const uint8_t* data, int length, int inputSize, int placed) {
  // Goes in as the expected size, with a negative one taken as 0, and comes back as the inflated
  // length.
  size_t size = size_t(std::max(inputSize, 0));
  uint8_t* inflated = data && length > 0 ? do_zlib_uncompress(ge, data, size_t(length), &size) : nullptr;
  if (!inflated) return 1;
  char* name = cvt->fileName;
  cvt->fileName = nullptr;
  thing* saved = ge->paintList;
  thing* group = makeThing(ge, GROUP, &ge->defAttr);
  int result = kMfNoMemory;
  if (group) {
    ge->paintList = group;
    // The picture rectangle is given by its edges, while the fit wants left, top, width and
    // height.
    const int32_t fit[4] = {cvt->picRect[0], cvt->picRect[1], cvt->picRect[2] - cvt->picRect[0],
                            cvt->picRect[3] - cvt->picRect[1]};
    try {
      // A picture that inflates to nothing ends here: a stream of no size is read
      // up to a zero byte, which nothing puts after it.
      if (size == 0) throw CvtEndOfInput{};
      cvtInitInputStream(ge, cvt, reinterpret_cast<const char*>(inflated));
      cvt->inSize = int(size);
      result = emfRead(ge, cvt, MfCvtByte, placed ? fit : nullptr);
    } catch (const CvtEndOfInput&) {
      result = 1;
    }
    ge->paintList = saved;
    // Unlike EMFRead, this keeps the group only after full success; a partly read picture is
    // disposed of.
    if (result == 0 && MfGroupMembers(group) > 0) {
      cvtAddToPaintList(ge, group, -1);
      cvt->curPart = group;
      if (placed) MfMoveGroupTo(ge, group, cvt->picRect[0] + ge->pageOriginX, cvt->picRect[1] + ge->pageOriginY, false);
    } else {
      disposeThing(ge, group, 1);
    }
  }
  cvt->fileName = name;
  gfree(ge, inflated);
  return result;
}
