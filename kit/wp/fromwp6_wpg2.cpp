// fromwp6: the WPG 2 pictures embedded in image boxes. The picture is fitted
// into its box (a first walk finds its extent), then its records become VIF
// graphic objects: polylines, splines, curves, rectangles, arcs and ellipses
// with the pen and brush attributes in force. A picture that the box only
// links to is named in the text.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "wpg2.h"

namespace {

// Indexed by the style number of a pen style record. Numbers of 16 and above are not looked up and
// leave the style in force.
constexpr uint8_t kLineStyleMap[16] = {8, 10, 9, 18, 19, 23, 23, 23, 20, 22, 22, 22, 21, 22, 21, 21};
// The other three are exact multiples of this shortened kPi, so arc, which divides by the same
// kPi, gets 90, 180, 270 and 360 degrees but for floating-point rounding.
constexpr double kPi = 3.14159265, kTwoPi = 6.2831853, kHalfPi = 1.570796325, kThreeHalfPi = 4.712388975;

// The one picture state shared by both walks, the attribute records and the drawing functions.
Wp6GraphicsBox& G() { return wpg2; }

// A variable-length count: a byte below 0xFF, else a word, else two words.
long readCount(Wp6Stretch& in) { return wpg2rec::DecodeCount(in.u8(), [&in] { return long(in.u16()); }); }
// The fraction word comes before the signed whole word. The result is cut towards zero, not
// rounded down: fraction 0x8000 with whole -2 is -1.5 and gives -1.
int32_t fixedInt(Wp6Stretch& in) {
  int fraction = in.u16();
  int whole = in.s16();
  return int32_t(std::trunc(whole + fraction / 65536.0));
}
// The same four bytes as fixedInt with the fraction kept, for angles and matrix terms.
double fixedValue(Wp6Stretch& in) {
  int fraction = in.u16();
  return in.s16() + fraction / 65536.0;
}
// The start record sets wpgPrecision, so it must be read before any coordinate: nonzero means four
// bytes a coordinate, zero means two. A wrong value would shift every later field of the record.
int32_t signedCoord(Wp6Stretch& in) { return G().wpgPrecision ? fixedInt(in) : in.s16(); }
// Differs from signedCoord only for two-byte values, where 0xFFFF is 65535 and not -1.
int32_t unsignedCoord(Wp6Stretch& in) { return G().wpgPrecision ? fixedInt(in) : in.u16(); }
Wp6Point readPoint(Wp6Stretch& in) {
  Wp6Point p;
  p.x = signedCoord(in);
  p.y = signedCoord(in);
  return p;
}

// Reads the variable head that precedes an object's own fields. Its length depends on the flag
// word, so each object handler must call it first and in full. The results stay in the shared
// state and hold until the next object's call.
void characterization(Wp6Stretch& in) {
  Wp6GraphicsBox& g = G();
  uint32_t f = uint32_t(in.u16());
  g.hasMatrix = 0;
  g.rotAngle = 0;
  if (f & wpg2rec::kLocked) in.skip(4);
  // The id is one word, or two when the top bit of the first is set. It is read only to keep the
  // position right.
  if (f & wpg2rec::kObjectId && (in.u16() & 0x8000)) in.u16();
  // The object's own transformation: x' = sx x + kx y + tx, y' = ky x + sy y + ty;
  // fields not given keep the identity's values.
  double sx = 1, sy = 1, kx = 0, ky = 0, tx = 0, ty = 0;
  // With the rotate flag the angle and all four matrix terms come together, so the scale and skew
  // flags are not consulted. Reading those fields again would run into the translation.
  if (f & wpg2rec::kRotate) {
    g.rotAngle = fixedValue(in);
    sx = fixedValue(in), sy = fixedValue(in);
    kx = fixedValue(in), ky = fixedValue(in);
  } else {
    if (f & wpg2rec::kScale) sx = fixedValue(in), sy = fixedValue(in);
    if (f & wpg2rec::kSkew) kx = fixedValue(in), ky = fixedValue(in);
  }
  if (f & wpg2rec::kTranslate) {
    for (double* t : {&tx, &ty}) {
      // Each translation takes six bytes: a fraction word, then a 32-bit whole with its low word
      // first. The words 0x8000, 5, 0 give 5.5.
      int fraction = in.u16();
      uint32_t low = uint32_t(in.u16());
      int32_t whole = int32_t(low | uint32_t(in.u16()) << 16);
      *t = whole + fraction / 65536.0;
    }
  }
  if (f & wpg2rec::kTaper) in.skip(8);  // taper: a perspective the stream cannot carry
  // Taper counts as a matrix here although its values are skipped; the terms then stay at whatever
  // the other flags gave.
  if (f & (wpg2rec::kRotate | wpg2rec::kScale | wpg2rec::kSkew | wpg2rec::kTranslate | wpg2rec::kTaper)) g.hasMatrix = 1;
  Wp6GraphicsState& t = wp6Graphic;
  // A matrix whose fields ran past the end of the stretch is not applied, as its terms may be only
  // partly read.
  t.transform = g.hasMatrix && !in.over;
  // The cross terms change places: b takes ky and c takes kx, so x' = a x + c y + e and y' = b x +
  // d y + f.
  t.a = sx, t.b = ky, t.c = kx, t.d = sy, t.e = tx, t.f = ty;
  g.filled = (f & wpg2rec::kFilled) != 0;
  // The values are 1 and 2, not a truth value: arc tests for 1 to see a clockwise arc.
  g.arcClockwise = f & wpg2rec::kClockwise ? 1 : 2;
  g.closed = (f & wpg2rec::kClosed) != 0;
  g.framed = (f & wpg2rec::kFramed) != 0;
  g.windingRule = f & wpg2rec::kWindingRule ? 2 : 1;
}

void writePoint(Wp6Point p) { Iwp6sWriteVectorPoint(p.x, p.y); }
// A size in the picture's units as the stream's graphic units.
void writeSize(int64_t w, int64_t h) {
  // The signs are dropped before and after the conversion, so callers may subtract corners in
  // either order.
  Wp6Point p{int32_t(std::llabs(w)), int32_t(std::llabs(h))};
  Iwp6sTranslateVectorPoint(&p, 0);
  Iwp6sPutSgnXYControl(GRSIZE, std::abs(p.x), std::abs(p.y));
}

// Reads four components in all cases, so the position is right even when the caller wants no
// fourth value. Only the low 24 bits of the colour change; its top byte is kept. mono and fourth
// may be null.
void readColour(Wp6Stretch& in, bool wide, uint8_t* mono, uint32_t* colour, uint32_t* fourth) {
  int r, g, b, a;
  if (wide) {
    // Dividing by 257 brings 16-bit components to 8 bits exactly at both ends: 65535 gives 255 and
    // 0 gives 0. The fourth component is left unscaled.
    r = in.u16() / 257, g = in.u16() / 257, b = in.u16() / 257, a = in.u16();
  } else {
    r = in.u8(), g = in.u8(), b = in.u8(), a = in.u8();
  }
  *colour = (*colour & 0xFF000000u) | (Iwp6bColour(0, r, g, b) & 0xFFFFFF);
  if (mono) *mono = uint8_t(Iwp6sGetMonochrome(r, g, b, 0));
  if (fourth) *fourth = uint32_t(a);
}

// Bit 1 of the mask resets the brush, bit 2 the pen. Colours become black on white, with their top
// bytes kept.
void initAttrib(int mask) {
  Wp6GraphicsBox& g = G();
  if (mask & 1) {
    g.brushPattern = 17, g.brushMono = 17, g.brushExtPattern = 0;
    g.brushFore = g.brushFore & 0xFF000000u;
    g.brushBack = (g.brushBack & 0xFF000000u) | 0xFFFFFF;
  }
  if (mask & 2) {
    g.penMono = 17, g.penPattern = 17, g.penExtPattern = 0, g.lineStyle = 8;
    g.penColour = g.penColour & 0xFF000000u;
    g.penBack = (g.penBack & 0xFF000000u) | 0xFFFFFF;
    // A width already set survives the reset; only 0 is raised, so that a line has some thickness.
    if (g.penWidth == 0) g.penWidth = 1;
  }
}

// Pen and brush records; true when the type is one of them.
bool attribute(Wp6Stretch& in, int type) {
  Wp6GraphicsBox& g = G();
  switch (type) {
    case wpg2rec::kPenColour8: case wpg2rec::kPenColour16: readColour(in, type == wpg2rec::kPenColour16, &g.penMono, &g.penColour, &g.penAlpha); return true;
    case wpg2rec::kPenBack8: case wpg2rec::kPenBack16: readColour(in, type == wpg2rec::kPenBack16, nullptr, &g.penBack, nullptr); return true;
    case wpg2rec::kPenStyle: {
      int i = in.u16();
      if (i < 16) g.lineStyle = kLineStyleMap[i];
      return true;
    }
    case wpg2rec::kPenPattern: {
      int i = in.u16();
      // Both pattern values come from the same index and change together; an index of 32 or more
      // leaves both as they were.
      if (i < 32) g.penPattern = uint8_t(Iwp6gaGetVifPattern(i)), g.penExtPattern = uint8_t(Iwp6gaGetVifExtPattern(i));
      return true;
    }
    case wpg2rec::kPenSize: case wpg2rec::kPenSize32: {
      int64_t w = type == wpg2rec::kPenSize ? in.u16() : fixedInt(in);
      // penScale is in thousandths, so dividing by 2000 gives half the scaled size: 100 at scale
      // 1000 becomes 50. A size of 1 would become 0 and is raised to 1.
      g.penWidth = int32_t(std::max<int64_t>(1, w * g.penScale / 2000));
      return true;
    }
    case wpg2rec::kBrushColour8: case wpg2rec::kBrushColour16: {
      bool wide = type == wpg2rec::kBrushColour16;
      // A zero byte means one plain colour. Otherwise a list of colours follows, of which the
      // brush can hold just one.
      if (in.u8() == 0) {
        readColour(in, wide, &g.brushMono, &g.brushFore, &g.brushAlpha);
      } else {
        int c = in.u16();
        // Picks a colour near the middle of the list: 2 colours keep index 0, 4 keep index 2, 6
        // keep index 2 and 8 keep index 4.
        int keep = c / 2 - (c & 2 ? 1 : 0);
        for (int i = 0; i < c && !in.over; i++) {
          // Starts from the current brush colour because readColour keeps the top byte; starting
          // from 0 would lose it when the colour is stored.
          uint32_t colour = g.brushFore, alpha = 0;
          uint8_t mono = 0;
          readColour(in, wide, &mono, &colour, &alpha);
          if (i == keep) g.brushFore = colour, g.brushMono = mono, g.brushAlpha = alpha;
        }
        // Passes over the words that follow the colours, one fewer than there are colours: 3
        // colours are followed by 4 bytes.
        if (c != 1) in.skip(2L * (c - 1));
      }
      return true;
    }
    case wpg2rec::kBrushBack8: case wpg2rec::kBrushBack16: readColour(in, type == wpg2rec::kBrushBack16, nullptr, &g.brushBack, nullptr); return true;
    case wpg2rec::kPalette8: case wpg2rec::kPalette16: Iwp6gaReadColorPalette(in, 0, type); return true;
    case wpg2rec::kBrushPattern: {
      int i = in.u16();
      if (i < 32) g.brushPattern = uint8_t(Iwp6gaGetVifPattern(i)), g.brushExtPattern = uint8_t(Iwp6gaGetVifExtPattern(i));
      return true;
    }
    default: return false;
  }
}

// The direction from c to p, counter-clockwise from the positive x axis, in the range above 0 up
// to a full turn. A point straight to the right gives 360 degrees, not 0; equal points give 180.
double angle(Wp6Point c, Wp6Point p) {
  double dx = p.x - c.x, dy = p.y - c.y;  // y grows upwards in the picture
  if (dx == 0 && dy == 0) return kPi;
  if (dx == 0) return dy > 0 ? kHalfPi : kThreeHalfPi;
  if (dy == 0) return dx > 0 ? kTwoPi : kPi;
  double a = std::atan2(dy, dx);
  // atan2 gives negative angles below the axis: dx 1 and dy -1 is -45 degrees and becomes 315.
  if (a <= 0) a += kTwoPi;
  return a;
}

using Record = Wp6WpgRecord;
bool readRecord(Wp6Stretch& in, Record* r) { return Iwp6gReadRecord(in, r); }

// ---- Extent scan ----
struct Extent {
  // The minimums start high and the maximums at 0. fit compares against these same numbers to tell
  // that nothing was found, so both places must change together.
  int64_t maxX = 0, maxY = 0, minX = 7200, minY = 12000;
  void take(Wp6Point p) {
    // The extent is gathered in converted units, with the scale that fit has just put into
    // wp6Graphic.
    Iwp6sTranslateVectorPoint(&p, 0);
    maxX = std::max<int64_t>(maxX, p.x), maxY = std::max<int64_t>(maxY, p.y);
    minX = std::min<int64_t>(minX, p.x), minY = std::min<int64_t>(minY, p.y);
  }
};

// A flat walk: the children of a group follow its own data as ordinary records, so no recursion is
// needed. It leaves precision, flags and matrix of the last object in the shared state, which fit
// resets before drawing.
Extent scan(long from, long end) {
  Extent e;
  Wp6Stretch in(from, end);
  Wp6GraphicsBox& g = G();
  Record r;
  while (!ErrType && readRecord(in, &r)) {
    switch (r.type) {
      case wpg2rec::kStart:
        in.skip(4);
        g.wpgPrecision = uint8_t(in.u8());
        break;
      case wpg2rec::kEnd: return e;
      case wpg2rec::kPolyline: case wpg2rec::kPolySpline: {
        characterization(in);
        int n = in.u16();
        // Splines are measured by their given points, not by the curve drawn through them.
        for (int i = 0; i < n && !in.over; i++) e.take(readPoint(in));
        break;
      }
      case wpg2rec::kPolyCurve: {
        characterization(in);
        int n = in.u16();
        for (int i = 0; i < 3 * n && !in.over; i++) e.take(readPoint(in));
        break;
      }
      case wpg2rec::kRectangle: case wpg2rec::kBitmap: case wpg2rec::kTextBlock:
        characterization(in);
        e.take(readPoint(in));
        e.take(readPoint(in));
        break;
      case wpg2rec::kArc: {
        characterization(in);
        Wp6Point c = readPoint(in);
        e.take(c);
        // The radii do not enter the extent; they are read to reach the start and end points.
        signedCoord(in), signedCoord(in);
        for (int k = 0; k < 2; k++) {
          Wp6Point p = readPoint(in);
          // Start and end are stored relative to the centre: centre (100, 100) and offset (50, 0)
          // take the point (150, 100).
          e.take({p.x + c.x, p.y + c.y});
        }
        break;
      }
      case wpg2rec::kTextLine: {
        characterization(in);
        in.skip(2);
        Wp6Point p = readPoint(in);
        double a = g.rotAngle;
        if (a < 0) a += 360;
        else if (a > 360) a -= 360;
        g.rotAngle = a;
        // Text has no stored size, so a fixed allowance stands for it. Near the horizontal that is
        // a point 450 lower; otherwise two points 600 to the right and 900 to either side: (1000,
        // 1000) at 90 degrees takes (1600, 100) and (1600, 1900).
        if (a < 45 || a > 315 || (a > 135 && a < 225)) {
          e.take({p.x, p.y - 450});
        } else {
          e.take({p.x + 600, p.y - 900});
          e.take({p.x + 600, p.y + 900});
        }
        break;
      }
      default: break;
    }
    // The next record is found from the size in the head, so record types not handled here, and
    // fields left unread, do no harm.
    in.seek(r.data + r.size);
  }
  return e;
}

// ---- Drawing records ----
void lineAndFill(bool fill) {
  Iwp6gaWriteLineAttrib(2);
  if (fill) Iwp6gaWriteFillAttrib();
}

void polyline(Wp6Stretch& in) {
  Wp6GraphicsBox& g = G();
  characterization(in);
  int n = in.u16();
  // Leaves before GROBJECT is opened, so a line of fewer than two points writes nothing to the
  // stream.
  if (n == 0) return;
  if (n == 1) {
    readPoint(in);
    return;
  }
  Iwp6sPutBControl(GROBJECT, 1);
  Iwp6sPutBControl(LINEPROP, 1);
  if (g.filled) Iwp6sPutBControl(GRCLOSED, 1);
  Iwp6sPutIControl(PROGSPEC, 0);
  lineAndFill(g.filled);
  Wp6Point first{}, last{};
  for (int i = 0; i < n && !in.over; i++) {
    last = readPoint(in);
    if (i == 0) first = last;
    writePoint(last);
  }
  if ((g.filled || g.closed) && last.x != first.x) writePoint(first);
  Iwp6sPutBControl(GROBJECT, 0);
}

void polyspline(Wp6Stretch& in) {
  Wp6GraphicsBox& g = G();
  characterization(in);
  int n = in.u16();
  bool shut = g.filled || g.closed;
  Iwp6sPutBControl(GROBJECT, 1);
  Iwp6sPutBControl(LINEPROP, 2);
  // shut is also true for a closed shape without a fill; Iwp6gaWriteFillAttrib then sees filled
  // unset and writes pattern 0.
  lineAndFill(shut);
  Wp6Point first = readPoint(in), last = first;
  writePoint(first);
  for (int i = 1; i < n && !in.over; i++) writePoint(last = readPoint(in));
  if (shut && last.x != first.x) {
    writePoint(last);
    writePoint(first);
  }
  Iwp6sPutBControl(GRCLOSED, shut ? 1 : 0);
  Iwp6sPutBControl(GROBJECT, 0);
}

void polycurve(Wp6Stretch& in) {
  Wp6GraphicsBox& g = G();
  characterization(in);
  int n = in.u16();
  bool shut = g.filled || g.closed;
  Iwp6sPutBControl(GROBJECT, 1);
  if (shut) {
    Iwp6sPutBControl(GRCLOSED, 8);
    Iwp6sPutBControl(LINEPROP, 2);
    lineAndFill(true);
  } else {
    Iwp6sPutBControl(LINEPROP, 2);
    Iwp6sPutBControl(GRCLOSED, 7);
    Iwp6gaWriteLineAttrib(2);
  }
  Wp6Point triple[3] = {}, last{};
  // Points come in threes, so n counts triples. At least one triple is attempted even when n is 0,
  // and the loop stops if the stretch runs out.
  for (int i = 0; i < 3 * std::max(n, 1) && !in.over; i++) {
    last = readPoint(in);
    // The first triple is kept because the closing points of a filled curve are built from it.
    if (i < 3) triple[i] = last;
    writePoint(last);
  }
  // A filled curve gets one more triple to lead it back to its start. If also marked closed, it
  // runs from the last point to the first triple's second and third points; otherwise the first
  // triple's second point is repeated three times.
  if (g.filled) {
    if (g.closed) {
      writePoint(last);
      writePoint(triple[1]);
      writePoint(triple[2]);
    } else {
      for (int k = 0; k < 3; k++) writePoint(triple[1]);
    }
  }
  Iwp6sPutBControl(GROBJECT, 0);
}

void rectangle(Wp6Stretch& in) {
  characterization(in);
  Iwp6sPutBControl(GROBJECT, 1);
  Iwp6sPutBControl(GRCLOSED, 4);
  Iwp6sPutBControl(LINEPROP, 2);
  Iwp6sPutIControl(PROGSPEC, 0);
  lineAndFill(true);
  Wp6Point p = readPoint(in), q = readPoint(in);
  // The corner is built from the x of the first point and the y of the second. With y growing
  // upwards, that is the top left when the points are lower left and upper right.
  writePoint({p.x, q.y});
  writeSize(int64_t(p.x) - q.x, int64_t(q.y) - p.y);
  int64_t rx = unsignedCoord(in), ry = unsignedCoord(in);
  // The two radii are written doubled, as a width and height: 100 and 50 give 200 by 100. 64-bit
  // values keep the doubling from overflowing.
  writeSize(2 * rx, 2 * ry);
  Iwp6sPutBControl(GROBJECT, 0);
}

void arc(Wp6Stretch& in) {
  Wp6GraphicsBox& g = G();
  characterization(in);
  Wp6Point c = readPoint(in);
  int32_t rx = signedCoord(in), ry = signedCoord(in);
  Wp6Point s = readPoint(in), e = readPoint(in);
  // Start and end are offsets from the centre and must be made absolute before angle compares them
  // with it.
  s = {s.x + c.x, s.y + c.y};
  e = {e.x + c.x, e.y + c.y};
  int flags = in.u16();
  bool shut = g.filled || g.closed;
  // Equal start and end mean a whole ellipse, given by three corners of its box instead of angles:
  // centre (100, 100) with radii 50 and 30 writes (50, 70), (150, 70) and (50, 130).
  if (s.x == e.x && s.y == e.y) {
    Iwp6sPutBControl(GROBJECT, 1);
    Iwp6sPutBControl(GRCLOSED, 1);
    Iwp6sPutBControl(LINEPROP, 2);
    lineAndFill(true);
    writePoint({c.x - rx, c.y - ry});
    writePoint({c.x + rx, c.y - ry});
    writePoint({c.x - rx, c.y + ry});
    Iwp6sPutBControl(GROBJECT, 0);
    return;
  }
  double a1 = angle(c, s), a2 = angle(c, e);
  // angle grows counter-clockwise, so the ends of a clockwise arc are swapped to make the written
  // pair run the same way in both cases.
  if (g.arcClockwise == 1) std::swap(a1, a2);
  Iwp6sPutBControl(GROBJECT, 1);
  if (shut) {
    Iwp6sPutBControl(GRCLOSED, flags == 0 ? 5 : 6);
    Iwp6sPutBControl(LINEPROP, 2);
    lineAndFill(true);
  } else {
    Iwp6sPutBControl(GRCLOSED, 3);
    Iwp6sPutBControl(LINEPROP, 2);
    Iwp6sPutBControl(PROGSPEC, 0);
    Iwp6gaWriteLineAttrib(2);
  }
  writePoint(c);
  writeSize(rx, ry);
  // Whole degrees, truncated; the small margin keeps 90 from coming out as 89.
  Iwp6sPutSgnXYControl(GRSCALE, int32_t(a1 * 180 / kPi + 1e-9), int32_t(a2 * 180 / kPi + 1e-9));
  // Adding a half rounds to the nearest whole degree: 30.6 gives 31.
  Iwp6sPutIControl(GRROTATE, unsigned(int32_t(g.rotAngle + 0.5)) & 0xFFFF);
  Iwp6sPutBControl(GROBJECT, 0);
}

void drawRecord(Wp6Stretch& in, const Record& r);

// A text line (0x1C) or text block (0x1D): a call-out whose text is the
// document text of its 0x0F child.
void textRecord(Wp6Stretch& in, const Record& r) {
  Wp6GraphicsBox& g = G();
  Wp6State& s = pgData;
  characterization(in);
  // Cleared before the children are read, so the test at the end sees only text begun by this
  // record.
  g.textStarted = 0;
  // The matrix is dropped once the head is read, so the position goes out without it. The angle in
  // rotAngle is kept and a text line writes it as GRROTATE.
  g.hasMatrix = 0;
  wp6Graphic.transform = false;
  if (r.type == wpg2rec::kTextLine) {
    in.skip(2);
    Wp6Point a = readPoint(in);
    Iwp6sPutBControl(CALLOUT, 1);
    writePoint(a);
    int h = in.u8(), v = in.u8();
    Iwp6sPutBControl(ALIGNTYP, h == 1 ? 2 : h == 2 ? 1 : 0);
    Iwp6sPutBControl(ALIGNTYP, v == 0 ? 4 : v == 1 || v == 2 ? 6 : 5);
    in.skip(4);
    if (g.rotAngle < 0) g.rotAngle += 360;
    Iwp6sPutIControl(GRROTATE, unsigned(int32_t(g.rotAngle + 0.5)) & 0xFFFF);
    // A pattern of 17 means that the mono value of the colour is used in its place, as for fills.
    Iwp6sPutBControl(BORDER, g.penPattern == 17 ? g.penMono : g.penPattern);
  } else {
    Wp6Point p = readPoint(in), q = readPoint(in);
    Iwp6sPutBControl(CALLOUT, 3);
    writePoint({p.x, q.y});
    writeSize(int64_t(q.x) - p.x, int64_t(q.y) - p.y);
    if (g.filled) Iwp6gaWriteFillAttrib();
  }
  Iwp6gaWriteLineAttrib(1);
  s.paraPending = 1;
  in.seek(r.data + r.size);
  // Children of other types are stepped over too, so that the caller goes on after the last one.
  for (long k = 0; k < r.children && !in.over && !ErrType; k++) {
    Record child;
    if (!readRecord(in, &child)) break;
    long end = std::min(child.data + child.size, in.end);
    if (child.type == wpg2rec::kTextData) Iwp6bReadStretch(child.data, end, WP6M_BOXTEXT, false);
    in.seek(end);
  }
  if (g.textStarted) Iwp6gEndTextContent();
}

// The records from the read position: `count` of them (-1: to the end record).
void processRecords(Wp6Stretch& in, long count) {
  Record r;
  // A picture that stops between records ends there; one cut inside a record
  // (a field or the record's size past its end) marks the stretch as overrun.
  for (long i = 0; (count < 0 || i < count) && !ErrType && in.at < in.end && readRecord(in, &r); i++) {
    long after = r.data + r.size;
    if (r.type == wpg2rec::kEnd) return;
    switch (r.type) {
      case wpg2rec::kStart:
        initAttrib(3);
        in.skip(4);
        G().wpgPrecision = uint8_t(in.u8());
        // Children lie after the record's own data, so the position must move there before they
        // are processed.
        in.seek(after);
        processRecords(in, r.children);  // palettes and brush records of the start
        continue;
      case wpg2rec::kCompoundPolygon:  // compound polygon: its children are drawn
      case wpg2rec::kGroup:  // group
        in.seek(after);
        processRecords(in, r.children);
        continue;
      case wpg2rec::kTextPath: case wpg2rec::kChart: case wpg2rec::kObjectCapsule: case wpg2rec::kPatternDef: {
        // text path, chart, object capsule, pattern definition: skipped with their children
        // (a pattern definition draws nothing; the others are content of the picture)
        if (r.type == wpg2rec::kTextPath) Iwp6ReportLoss("A text path in a picture is left out.\n");
        else if (r.type == wpg2rec::kChart) Iwp6ReportLoss("A chart in a picture is left out.\n");
        else if (r.type == wpg2rec::kObjectCapsule) Iwp6ReportLoss("An object capsule in a picture is left out.\n");
        in.seek(after);
        for (long k = 0; k < r.children && !in.over; k++) {
          Record child;
          if (!readRecord(in, &child)) break;
          in.seek(child.data + child.size);
        }
        continue;
      }
      case wpg2rec::kBitmap:  // a bitmap reads its palette and data children itself
        // No seek to the record's end follows here or after a text: the handler has moved past the
        // children, and going back would process them a second time as records of their own.
        drawRecord(in, r);
        continue;
      case wpg2rec::kTextLine: case wpg2rec::kTextBlock:  // so does a text
        textRecord(in, r);
        continue;
      default: drawRecord(in, r); break;
    }
    in.seek(after);  // each record ends at its size, whatever its handler read
  }
}

void drawRecord(Wp6Stretch& in, const Record& r) {
  switch (r.type) {
    case wpg2rec::kPolyline: polyline(in); break;
    case wpg2rec::kPolySpline: polyspline(in); break;
    case wpg2rec::kPolyCurve: polycurve(in); break;
    case wpg2rec::kRectangle: rectangle(in); break;
    case wpg2rec::kArc: arc(in); break;
    case wpg2rec::kBitmap: Iwp6rReadBitmap(in, r.children, r.data + r.size); break;
    // Types that attribute does not know draw nothing; its answer is ignored, as the caller steps
    // over the record by its size.
    default: attribute(in, r.type); break;
  }
}

// The first data item of a packet: its start and length.
bool firstItem(const Wp6Packet* p, long* from, long* length) {
  Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
  if (p->flags & 1) in.skip(2L * in.u16());
  int n = in.u16();
  uint32_t at = uint32_t(in.u16()) | uint32_t(in.u16()) << 16;
  uint32_t len = uint32_t(in.u16()) | uint32_t(in.u16()) << 16;
  // The sum is made in 64 bits, so a large offset or length cannot wrap round and pass the test
  // against the file size.
  if (n < 1 || in.over || uint64_t(p->offset) + at + len > uint64_t(Iwp6FileSize())) return false;
  *from = long(p->offset + at);
  *length = long(len);
  return true;
}

// Settles the box size, scales and offsets, and puts the defaults in force before drawing. The
// order matters: scan needs the scales in place but no offsets yet, and the offsets need its
// result.
void fit(long first, long end) {
  Wp6GraphicsBox& g = G();
  Wp6BoxFit b = Iwp6bCurrentBoxFit();
  uint32_t w = uint32_t(*b.width), h = uint32_t(*b.height);
  uint32_t iw = uint32_t(g.imageWidth), ih = uint32_t(g.imageHeight);
  bool derived = false;
  if (!w && !h) {
    w = iw ? iw : 1800, h = ih ? ih : 3900;
    derived = true;
  } else if (!h) {
    // A missing side follows the picture's proportions, in thousandths: width 2000 for an image of
    // 1000 by 500 gives 2000 * 500 / 1000 = 1000. Without an image width the factor is 1000, so
    // the image height is taken as it is.
    h = (w * 1000 / (iw ? iw : w)) * (ih ? ih : 3900) / 1000;
    derived = true;
  } else if (!w) {
    w = (h * 1000 / (ih ? ih : h)) * (iw ? iw : 1800) / 1000;
    derived = true;
  }
  *b.width = int32_t(w), *b.height = int32_t(h);
  g.frameWidth = int32_t(w), g.frameHeight = int32_t(h);
  // Scales are in thousandths: a box 2000 wide for an image 1000 wide gives 2000. An unknown image
  // size gives 1000, one to one, and avoids a division by zero.
  g.scaleX = iw ? int32_t(int64_t(w) * 1000 / iw) : 1000;
  g.scaleY = ih ? int32_t(int64_t(h) * 1000 / ih) : 1000;
  g.fitScaleX = g.scaleX, g.fitScaleY = g.scaleY;
  // A pen has one width for both directions, so it follows the smaller scale.
  g.penScale = std::min(g.scaleX, g.scaleY);
  if (g.penScale == 0) g.penScale = 1000;
  Wp6GraphicsState& t = wp6Graphic;
  // Clears what an earlier picture left behind, its matrix and offsets included, before scan
  // converts points through this state.
  t = Wp6GraphicsState{};
  t.frameWidth = g.frameWidth, t.frameHeight = g.frameHeight;
  t.flipHorizontal = g.flipH, t.flipVertical = g.flipV;
  t.rotation = g.imageRotation;
  t.scaleX = g.scaleX, t.scaleY = g.scaleY;
  Extent e = scan(first, end);
  // Values still at their start mean the scan found nothing on that side, so the box itself serves
  // as the extent.
  if (e.maxX == 0) e.maxX = w;
  if (e.maxY == 0) e.maxY = h;
  if (e.minX == 7200) e.minX = 0;
  if (e.minY == 12000) e.minY = 0;
  int64_t spanX = e.maxX - e.minX, spanY = e.maxY - e.minY;
  // The low two bits choose the horizontal alignment and the next two the vertical.
  int ax = b.contentAlign & 3, ay = b.contentAlign & 12;
  // Offsets are in thousandths as well. For width 1800 and an extent from 100 to 1100, alignment 1
  // gives 700000 (right edge at 1800), 2 gives 300000 (centred) and the rest -100000 (left edge at
  // 0).
  g.offsetX = int32_t(1000 * (ax == 1 ? int64_t(w) - spanX - e.minX : ax == 2 ? (int64_t(w) - spanX) / 2 - e.minX : -e.minX));
  g.offsetY = int32_t(1000 * (ay == 4 ? g.frameHeight - (int64_t(h) - spanY + e.minY)
                              : ay == 8 ? g.frameHeight - ((int64_t(h) - spanY) / 2 + e.minY)
                                        : g.frameHeight - e.minY));
  t.offsetX = g.offsetX, t.offsetY = g.offsetY;
  // Undoes what scan left in the shared state. The precision is read again from the start record
  // when the drawing walk reaches it.
  g.wpgPrecision = 0, g.hasMatrix = 0, g.filled = g.closed = g.framed = 0, g.arcClockwise = 2, g.windingRule = 1;
  // The top bytes set here last through the picture, since initAttrib and readColour replace only
  // the low 24 bits.
  g.penMono = 17, g.penColour = 0x82000000u, g.penBack = 0x90000000u, g.penAlpha = 0, g.lineStyle = 8;
  g.penPattern = 17, g.penExtPattern = 0, g.penWidth = 8;
  g.brushAlpha = 0, g.brushMono = 13, g.brushFore = 0x81000000u, g.brushBack = 0x88000000u, g.brushPattern = 0;
  g.brushExtPattern = 13;
  if (*b.autoSize) {
    g.autoExtentX = int32_t(spanX + 75);
    g.autoExtentY = int32_t(spanY + 75);
  }
  // Cleared only after the test above has used it: a size worked out here now counts as a given
  // one.
  if (derived) *b.autoSize = 0;
}

}  // namespace

// The first byte is dropped; then come the type, the number of children and the size. data marks
// the position after the head, so data + size is where the next record starts.
bool Iwp6gReadRecord(Wp6Stretch& in, Wp6WpgRecord* r) {
  in.u8();
  r->type = in.u8();
  r->children = readCount(in);
  r->size = readCount(in);
  r->data = in.at;
  return !in.over;
}
Wp6Point Iwp6gReadPoint(Wp6Stretch& in) { return readPoint(in); }
void Iwp6gCharacterization(Wp6Stretch& in) { characterization(in); }

// Target 27 fills the bitmap's own palette and marks it as set; other targets fill the document
// palette.
void Iwp6gaReadColorPalette(Wp6Stretch& in, int target, int type) {
  Wp6GraphicsBox& g = G();
  int start = in.u16(), n = in.u16();
  uint8_t(*pal)[3] = target == 27 ? g.bmpPalette : g.docPalette;
  if (target == 27) g.bmpPaletteSet = 1;
  for (int i = 0; i < n && !in.over; i++) {
    int c[3];
    for (int& v : c) v = type == wpg2rec::kPalette16 ? in.u16() / 257 : in.u8();
    if (type == wpg2rec::kPalette16) in.u16();
    else in.u8();
    // Entries past 255 are read but not stored: start 250 with 10 entries stores six and steps
    // over four.
    if (start + i <= 255)
      for (int k = 0; k < 3; k++) pal[start + i][k] = uint8_t(c[k]);
  }
}

// Scales by thousandths like the pen: 200 at penScale 1500 gives 300. The product is made in 64
// bits so that it cannot overflow.
uint32_t Iwp6gScaleValue(uint32_t value) { return uint32_t(uint64_t(value) * uint32_t(G().penScale) / 1000); }

// The cases go by precedence: an unfilled object first, then the switch that drops fills, then the
// one that whitens them, then the brush in force. White is used only for a nonzero pattern;
// pattern 0 goes on to the last case.
void Iwp6gaWriteFillAttrib() {
  Wp6GraphicsBox& g = G();
  if (!g.filled) {
    Iwp6sPutBControl(PATTERN, 0);
    Iwp6sPutLControl(COLOR, g.brushFore);
    Iwp6sPutLControl(COLOR, g.brushBack);
    Iwp6sPutExtBControl(XFPATTRN, 13);
  } else if (g.noFills) {
    Iwp6sPutBControl(PATTERN, 0);
    Iwp6sPutExtBControl(XFPATTRN, 13);
  } else if (g.whiteFills && g.brushPattern) {
    Iwp6sPutBControl(PATTERN, 13);
    Iwp6sPutExtBControl(XFPATTRN, 0);
    Iwp6sPutLControl(COLOR, 0x81FFFFFFu);
  } else {
    Iwp6sPutBControl(PATTERN, g.brushPattern == 17 ? g.brushMono : g.brushPattern);
    Iwp6sPutLControl(COLOR, g.brushFore);
    Iwp6sPutLControl(COLOR, g.brushBack);
    Iwp6sPutExtBControl(XFPATTRN, g.brushExtPattern);
  }
}

void Iwp6gProcessGraphicData(int packetId) {
  Wp6State& s = pgData;
  Wp6Packet* p = Iwp6_RetrievePacketByID(packetId, s.packets);
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) {
    ReportError(VD_ERR_READ);
    return;
  }
  // Packets lie elsewhere in the file, so the reading position is kept here and put back once the
  // picture or its name is done.
  long here = Itell();
  // A file-name packet whose child is an image packet: the image packet holds
  // the drawing whole (as this suite's writer and libwpd have it).
  if (p->type == 0x40 && (p->flags & 1)) {
    Wp6Stretch ids(long(p->offset), long(p->offset) + long(p->size));
    const int count = ids.u16();
    const int child = count > 0 ? ids.u16() : 0;
    Wp6Packet* image = !ids.over && child ? Iwp6_RetrievePacketByID(child, s.packets) : nullptr;
    // The child replaces the packet only if it is an image packet without a child list of its own
    // and starts inside the file; otherwise the packet itself is used.
    if (image && image->type == 0x6F && !(image->flags & 1) && image->offset < uint32_t(Iwp6FileSize())) p = image;
  }
  // An image packet without data items that begins with a WPG head is the
  // drawing itself; any other holds a file name.
  bool wholeImage = false;
  if (p->type == 0x6F && !(p->flags & 1) && p->size >= 4) {
    Wp6Stretch head(long(p->offset), long(p->offset) + 4);
    uint8_t magic[4];
    for (uint8_t& b : magic) b = uint8_t(head.u8());
    wholeImage = !head.over && wpg2rec::HasMagic(magic, sizeof magic);
  }
  if (!(p->flags & 1) && !wholeImage) {
    // A picture named by a file: its name in the text.
    Wp6Stretch in(long(p->offset), long(p->offset) + long(p->size));
    if (p->type == 0x3F) {
      // In this type a four-byte field and a zero-ended string of words come before the name.
      in.skip(4);
      while (!in.over && in.u16()) {}
    }
    char name[1025];
    int k = 0;
    // Stops at the zero word, at 1024 characters or at the packet's end, where the value just read
    // is not stored. Characters above 255 become a question mark.
    for (int c; k < 1024 && (c = in.u16()) != 0 && !in.over;) name[k++] = char(c < 256 ? c : '?');
    name[k] = 0;
    Done = 0;
    Iseek(here);
    if (!name[0]) return;
    Iwp6sPutBControl(FONTATTR, 2);
    Iwp6sPutIControl(FONTSIZE, 1800);
    Iwp6_WriteVifFontName("Times Roman");
    Iwp6sWriteNormalChar('[');
    for (const char* c = name; *c; ++c) Iwp6sWriteNormalChar(uint8_t(*c));
    Iwp6sWriteNormalChar(']');
    // The name was written in its own font, so the text's attributes are put back. The two low
    // bits change places on the way: 1 becomes 2, 2 becomes 1, and 0 and 3 stay.
    uint32_t a = s.attrs[0] & 3;
    Iwp6sPutBControl(FONTATTR, a == 3 ? 3 : a == 2 ? 1 : a == 1 ? 2 : 0);
    Iwp6sPutIControl(FONTSIZE, unsigned(s.fontSize));
    if (s.fontNamePtr) Iwp6sPutSControl(FONTNAME, s.fontNamePtr);
    return;
  }
  long item, length;
  if (wholeImage && uint64_t(p->offset) + p->size <= uint64_t(Iwp6FileSize())) {
    item = long(p->offset);
    length = long(p->size);
  } else if (!firstItem(p, &item, &length)) {
    ReportError(VD_ERR_READ);
    return;
  }
  Wp6Stretch head(item, item + length);
  uint8_t h[wpg2rec::kHeadSize];
  for (uint8_t& b : h) b = uint8_t(head.u8());
  if (head.over || !wpg2rec::HeadMatches(h, sizeof h)) {
    // A picture in another form (or with a damaged head) is not drawn.
    Iwp6ReportLoss("A picture is not a WPG 2 drawing: the picture is left out.\n");
    Done = 0;
    Iseek(here);
    return;
  }
  G().wpgMinorVersion = h[11];
  long dataOffset = long(KvByteReader(h, sizeof h).le32At(4));
  // The data offset counts from the start of the drawing. It is held to the length so that first
  // never lies beyond end.
  long first = item + std::min(dataOffset, length), end = item + length;
  bool link = Iwp6bStartBoxLink(11);
  // Must come before the graphic is opened: it sets the scales and offsets used for drawing, and
  // its scan has moved the reading position, which is then set back to the first record.
  fit(first, end);
  Done = 0;
  Iseek(first);
  Iwp6gInitVifGraphic(std::max(0L, length - dataOffset));
  if (ErrType) return;
  Wp6Stretch in(first, end);
  processRecords(in, -1);
  if (in.over) Iwp6ReportLoss("A picture is cut short inside a record: what the cut takes is missing or drawn as 0.\n");
  Iwp6gCloseVifGraphic();
  Iwp6bEndBoxLink(link);
  Done = 0;
  Iseek(here);
}
