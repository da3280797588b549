// The picture reader of the Word readers. A picture in the text is a PIC record
// (size, crop, scale, borders) followed by a Windows metafile, with or without
// its placeable header, by a bitmap, or by the name of a linked file. The
// picture becomes a VIF graphic frame: its head (kind, placement, size, borders,
// the side file that keeps the metafile), the metafile's drawing records as
// graphic objects (its bitmaps as raster objects whose pixels go to Sun raster
// side files), and its end. The metafile is read twice: a measuring pass takes the window origin and
// extent that come before the first drawing, the writing pass writes.
//
// All reads go through one bounded reader over the picture's bytes, confined to
// each record in turn; a record, a count or a size that points outside it ends
// the picture, it never reads outside, and a record too short for its fields
// gives the picture up.
#include "wwpic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sunras.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdreader.h"
#include "vif.h"
#include "kvbytes.h"
#include "ww6.h"

namespace ww {

namespace {

constexpr int kTrace = 250;
constexpr int64_t kMaxRecord = 1999999;  // bytes: a larger record ends the loop
constexpr size_t kMaxObjects = 65536;    // object numbers are 16-bit
constexpr int kMaxPolygons = 50;
constexpr double kPi = 3.14159265;

bool tracing() { return Display >= kTrace; }

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t trunc32(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// ---- The window ----
// Every value is read through a bounded reader over the picture's bytes, which a
// record confines to its own bytes; a read past the limit throws KvByteError.
KvByteReader gIn{nullptr, 0};
int gCoordWidth = 2;  // bytes of a metafile coordinate

// The end of what may be read: the picture's, or the record's.
int64_t windowEnd() { return int64_t(gIn.tell() + gIn.remaining()); }

struct Pt {
  int32_t x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

int32_t readCoord() { return gCoordWidth == 4 ? gIn.sle32() : gIn.sle16(); }
void InReadXYPoint(Pt& p) {
  if (gCoordWidth != 2 && gCoordWidth != 4) return;
  p.x = readCoord();
  p.y = readCoord();
}
void InReadYXPoint(Pt& p) {
  if (gCoordWidth != 2 && gCoordWidth != 4) return;
  p.y = readCoord();
  p.x = readCoord();
}
// The metafile order: bottom, right, top, left.
void InReadRectCoordinates(Rect& r) {
  Pt br, tl;
  InReadYXPoint(br);
  InReadYXPoint(tl);
  r = {tl.x, tl.y, br.x, br.y};
}

// ---- Picture state ----
int gMode = 1;  // 1 while VIF is written, 0 in the measuring pass
bool writing() { return gMode == 1; }

struct Translate {
  int32_t cropL = 0, cropR = 0, cropT = 0, cropB = 0;
  int32_t scaleX = 1000, scaleY = 1000;
  int32_t bordX = 0, bordY = 0;
};
Translate gTr;

struct Map {
  int32_t mode = 0;
  int32_t upi = 1440;
  double scale = 0.6944;
  double xws = 0, yws = 0;  // goal per window-extent unit, 0 not computed
  bool xDone = false, yDone = false;  // the crop offsets converted
  Pt org, ext;
  int32_t srcW = 0, srcH = 0;
  Pt clip[4];  // top-left, top-right, bottom-left, bottom-right
};
Map gMap;
Pt gTextMax;  // the text limits: window extent or the measured clip rectangle

struct Ctx {
  uint16_t type = 0, hdrWords = 0, version = 0, objects = 0, params = 0;
  uint32_t fileWords = 0, maxRecord = 0;
  Rect bbox;
  uint32_t placeUpi = 0;
  int kind = 0;
  int64_t recPos = 0, recEnd = 0;
  int64_t hdrPos = -1;  // window offset of the metafile header
  int32_t goalW = 0, goalH = 0, width = 0, height = 0, scaledW = 0, scaledH = 0;
  Pt origin;
  int borderWidth = 2;
  uint32_t bkColor = 0x88FFFFFF;
  int dcDepth = 0;
  std::string link;
  bool frameStarted = false, borderWritten = false;
  int32_t flip = 0;
  int bgPattern = 0;
  uint32_t bgColor = 0;
  bool vectors = false;
  bool seenOrg = false, seenExt = false, firstBk = true;
};
Ctx gCtx;

// ---- Map: units and translations ----
void setUnitsScale(uint32_t srcUpi, int32_t mode) {
  gMap.mode = mode;
  double s = double(srcUpi);
  switch (mode) {
    case 1: gMap.upi = 1; gMap.scale = 1.0; break;
    case 2: gMap.upi = 254; gMap.scale = s / 254; break;
    case 3: gMap.upi = 2540; gMap.scale = s / 2540; break;
    case 4: gMap.upi = 100; gMap.scale = s / 100; break;
    case 5: gMap.upi = 1000; gMap.scale = s / 1000; break;
    default: gMap.upi = 1440; gMap.scale = s / 1440; break;
  }
  if (tracing()) printf("SET Units Scale:  units/inch: %u    mode: %d\n", srcUpi, mode);
}

void clearWindowScales() {
  gMap.xws = gMap.yws = 0;
  gMap.xDone = gMap.yDone = false;
}

int32_t upiOr1440() {
  if (gMap.upi == 0) gMap.upi = 1440;
  return gMap.upi;
}

void setYWinScale() {
  gMap.yws = double(gCtx.goalH) / gMap.ext.y;
  if (!(gMap.org.x < 0 && gMap.org.y >= 0)) gCtx.flip = 0;
  gTr.cropT = trunc32(gMap.scale * gTr.cropT);
  gMap.yDone = true;
}

int32_t xVector(int32_t x) {
  if (!writing()) return x;
  if (!gCtx.frameStarted) return gMap.upi ? clamp32(int64_t(x) * gTr.scaleX / gMap.upi) : x;
  if (gMap.ext.x == 0) return x;  // no window along x: the axis stays as it is
  if (gMap.xws == 0) gMap.xws = double(gCtx.goalW) / gMap.ext.x;
  if (!gMap.xDone) {
    gTr.cropL = trunc32(gTr.cropL * gMap.scale);
    gMap.xDone = true;
  }
  int64_t inner = (int64_t(x) - gMap.org.x) * gTr.scaleX / upiOr1440();
  return clamp32(int64_t(trunc32(gMap.xws * double(inner) + double(1000 * int64_t(gTr.bordX) / 1440))) - gTr.cropL);
}

int32_t yVector(int32_t y) {
  if (!writing()) return y;
  if (!gCtx.frameStarted) return gMap.upi ? clamp32(int64_t(y) * gTr.scaleY / gMap.upi) : y;
  if (gMap.ext.y == 0) return y;
  if (gMap.yws == 0 || !gMap.yDone) setYWinScale();
  int64_t inner = (int64_t(y) - gMap.org.y) * gTr.scaleY / upiOr1440();
  int64_t v = trunc32(gMap.yws * double(inner) + double(1000 * int64_t(gTr.bordY) / 1440));
  if (gCtx.flip) v = int64_t(gCtx.flip) - v;
  return clamp32(v - gTr.cropT);
}

int32_t xValueAbs(int32_t v) {
  if (gMap.ext.x == 0) return v;
  if (gMap.xws == 0) gMap.xws = double(gCtx.goalW) / gMap.ext.x;
  return trunc32(gMap.xws * double(int64_t(v) * gTr.scaleX / upiOr1440()));
}
int32_t yValueAbs(int32_t v) {
  if (gMap.ext.y == 0) return v;
  if (gMap.yws == 0) gMap.yws = double(gCtx.goalH) / gMap.ext.y;
  return trunc32(gMap.yws * double(int64_t(v) * gTr.scaleY / upiOr1440()));
}
int32_t valueAbs(int32_t v) { return gMap.scale == 0 ? v : trunc32(gMap.scale * v); }

// ---- Map: records ----
void setMapMode() {
  int32_t m = gIn.le16();
  gMap.mode = m;
  switch (m) {
    case 1: gMap.upi = 1; gMap.scale = 1.0; break;
    case 2: gMap.upi = 254; gMap.scale = 1000.0 / 254; break;
    case 3: gMap.upi = 2540; gMap.scale = 1000.0 / 2540; break;
    case 4: gMap.upi = 100; gMap.scale = 10.0; break;
    case 5: gMap.upi = 1000; gMap.scale = 1.0; break;
    default: gMap.upi = 1440; gMap.scale = 1000.0 / 1440; break;
  }
  if (tracing()) printf("SET MAP MODE:  mode: %d\n", m);
}

bool fixedMode() { return gMap.mode >= 1 && gMap.mode <= 6; }

void setWindowOrigin() {
  Pt p;
  p.y = gIn.sle16();
  p.x = gIn.sle16();
  if (!writing() && !fixedMode()) gMap.org = p;
  if (tracing() && writing()) printf("SET WINDOW ORIGIN(Adjusted):  X: %ld    Y: %ld\n", long(gMap.org.x), long(gMap.org.y));
}

void setWindowExtent() {
  Pt p;
  p.y = gIn.sle16();
  p.x = gIn.sle16();
  if (!fixedMode() && (!writing() || gMap.ext.x == 0 || gMap.ext.y == 0)) gMap.ext = gTextMax = p;
  if (tracing() && writing()) printf("SET WINDOW EXTENT(Adjusted):  X: %ld    Y: %ld\n", long(gMap.ext.x), long(gMap.ext.y));
}

void resetClip() {
  gMap.clip[0] = {0, 0};
  gMap.clip[1] = {INT32_MAX, 0};
  gMap.clip[2] = {0, INT32_MAX};
  gMap.clip[3] = {INT32_MAX, INT32_MAX};
}

void intersectClipRect() {
  Rect r;
  InReadRectCoordinates(r);
  if (!writing()) gTextMax = {r.right, r.bottom};
  if (!writing() || gCtx.dcDepth != 2) return;
  gMap.clip[0] = {r.left, r.top};
  gMap.clip[1] = {r.right, r.top};
  gMap.clip[2] = {r.left, r.bottom};
  gMap.clip[3] = {r.right, r.bottom};
  if (tracing())
    printf("INTERSECT CLIP RECT.\n\tTop Left   X:%ld  Y:%ld     Bottom-Right  X:%ld  Y:%ld\n", long(r.left),
           long(r.top), long(r.right), long(r.bottom));
}

// ---- Point and size writers ----
void writeVectorPoint(const Pt& p) {
  long x = xVector(p.x), y = yVector(p.y);
  if (!writing()) return;
  vdrl::PutXYControl(GRPOINT, x, y);
  if (tracing()) printf("\tVector Point    X:%ld (%ld)    Y:%ld (%ld)\n", x, long(p.x), y, long(p.y));
}
void writeVectorSize(int32_t w, int32_t h) {
  long x = xValueAbs(w), y = yValueAbs(h);
  if (!writing()) return;
  vdrl::PutXYControl(GRSIZE, x, y);
  if (tracing()) printf("\tVector Size     width:%ld (%ld)    height:%ld (%ld)\n", x, long(w), y, long(h));
}
void writeFramePoint(const Pt& p) {
  long x = valueAbs(p.x), y = valueAbs(p.y);
  if (!writing()) return;
  vdrl::PutXYControl(GRPOINT, x, y);
  if (tracing()) printf("\tFrame Point     X:%ld (%ld)    Y:%ld (%ld)\n", x, long(p.x), y, long(p.y));
}

// ---- Objects, pens and brushes ----
struct Pen {
  uint32_t line = 8;
  int32_t thick = 8;
  uint8_t cls = 17;
  uint32_t color = 0;
};
struct Brush {
  uint32_t style = 0, color = 0xFFFFFF, hatch = 0;  // the white brush a device context starts with
  uint8_t ext = 13;
  uint32_t dibColor = 0;  // a pattern brush's foreground, 0x00BBGGRR
};
// A pattern brush made of a DIB carries its fill pattern in the colour.
constexpr uint32_t kDibPattern = 1u << 28;
enum ObjType { kPen = 100, kBrush = 101, kFont = 103, kVoid = 200, kDeleted = -100 };
struct Font {
  int32_t height = 0, width = 0, esc = 0, orient = 0, weight = 0;
  uint8_t italic = 0, underline = 0, strike = 0, charset = 0, pitch = 0;
};
struct Obj {
  int type = kVoid;
  bool inUse = true;
  Pen pen;
  Brush brush;
  Font font;
};
// Slot k holds metafile object number k: a new object takes the lowest free slot.
std::vector<Obj> gObjects;
Pen gPen;
Brush gBrush;
uint32_t gBkMode = 2;

// The text state: alignment flags, the selected font, the text colour.
enum TextStyle { kStrike = 1, kUnderline = 2, kBold = 4, kItalic = 8 };
struct TextState {
  uint32_t align = 0;
  int family = 0;
  int32_t size = 1000, height = 20000;
  int cls = 17;
  uint32_t color = 0x44000000;
  int32_t esc = 0;
  uint32_t style = 0;
};
TextState gText, gTextLast;

void selectFont(const Font& f) {
  gText.height = f.height;
  gText.size = int32_t(std::clamp<int64_t>(5 * int64_t(f.height), INT32_MIN, INT32_MAX));
  gText.size -= gText.size % 100;
  gText.esc = f.esc;
  gText.style = (f.weight > 600 ? kBold : 0) | (f.italic ? kItalic : 0) | (f.underline ? kUnderline : 0) |
                (f.strike ? kStrike : 0);
  int family = f.pitch >> 4;
  gText.family = family < 6 ? family : 0;  // families past the table as "don't care"
}

void addObject(const Obj& o) {
  if (!writing()) return;
  for (size_t k = 0; k < gObjects.size(); k++) {
    if (gObjects[k].inUse) continue;
    gObjects[k] = o;
    if (tracing()) printf("Reassign Handle: %2d\n", int(k + 1));
    return;
  }
  if (gObjects.size() >= kMaxObjects) return;
  gObjects.push_back(o);
  if (tracing()) printf("Add New Object ID: %2d\n", int(gObjects.size()));
}

void selectObject() {
  uint32_t n = gIn.le16();
  if (tracing()) printf("Select Handle: %2d\n", int(n + 1));
  if (n >= gObjects.size() || !gObjects[n].inUse) return;
  const Obj& o = gObjects[n];
  if (o.type == kPen) gPen = o.pen;
  else if (o.type == kFont) selectFont(o.font);
  else if (o.type == kBrush) {
    uint32_t mode = gBkMode;
    gBrush = o.brush;
    gBkMode = mode;
  }
}

void deleteObject() {
  uint32_t n = gIn.le16();
  if (n >= gObjects.size()) return;
  gObjects[n].inUse = false;
  gObjects[n].type = kDeleted;
}

constexpr uint32_t kPenStyle[7] = {8, 9, 23, 20, 22, 0, 8};

void createPen() {
  uint32_t style = gIn.le16();
  int32_t width = gIn.sle16();
  gIn.sle16();
  uint32_t color = gIn.le32() & 0xFFFFFF;
  Obj o;
  o.type = kPen;
  o.pen.line = style < 7 ? kPenStyle[style] : 8;  // styles past the table draw solid
  if (o.pen.line == 0) {
    o.pen = {0, 0, 0, 0xFFFFFF};
  } else {
    width = std::abs(width);
    o.pen.thick = width < 30 ? 2 * width : 58;
    int sum = int(color & 0xFF) + int(color >> 8 & 0xFF) + int(color >> 16 & 0xFF);
    o.pen.cls = sum < 675 ? 17 : 13;
    o.pen.color = color;
  }
  if (tracing() && writing())
    printf("Create Pen Indirect:\n\tStyle: %u\tWidth: %ld\tColor: %d\n", o.pen.line, long(o.pen.thick), o.pen.cls);
  addObject(o);
}

constexpr uint8_t kHatchPattern[6] = {6, 5, 3, 4, 11, 9};
constexpr uint8_t kHatchExt[6] = {19, 21, 25, 23, 40, 15};

void createBrush() {
  Obj o;
  o.type = kBrush;
  o.brush.style = gIn.le16();
  o.brush.color = gIn.le32() & 0xFFFFFF;
  int32_t hatch = gIn.sle16();
  if (hatch < 0) o.brush.hatch = 0, o.brush.ext = 13;
  else if (hatch < 6) o.brush.hatch = kHatchPattern[hatch], o.brush.ext = kHatchExt[hatch];
  else o.brush.hatch = 14, o.brush.ext = 15;
  addObject(o);
}

int rgbSum(uint32_t c) { return int(c & 0xFF) + int(c >> 8 & 0xFF) + int(c >> 16 & 0xFF); }

void writePen() {
  if (!writing()) return;
  vdrl::PutBControl(LINEPROP, int(gPen.line & 0xFF));
  vdrl::PutIControl(GRTHICK, gPen.thick);
  vdrl::PutLControl(COLOR, long(0x82000000u | gPen.color));
  vdrl::PutBControl(BORDER, gPen.cls);
}

void writeBrush() {
  if (!writing()) return;
  int pattern = 0, ext = 13;
  uint32_t color = 0x81FFFFFF;
  bool withColor = true;
  if (gBkMode != 1 && gBkMode != 2) {
    withColor = false;
  } else if (gBrush.style == 0 && (gBrush.color & kDibPattern)) {
    pattern = int(gBrush.color & 0xFF);
    ext = gBrush.ext;
    color = 0x81000000u | gBrush.dibColor;
  } else if (gBrush.style == 0) {
    static constexpr int kBounds[7] = {76, 151, 251, 356, 461, 571, 681};
    static constexpr int kPattern[8] = {17, 20, 19, 18, 16, 15, 14, 13};
    int sum = rgbSum(gBrush.color), k = 0;
    while (k < 7 && sum >= kBounds[k]) k++;
    pattern = kPattern[k];
    ext = 0;
    color = 0x81000000u | gBrush.color;
  } else if (gBrush.style == 2) {
    pattern = int(gBrush.hatch);
    ext = gBrush.ext;
    color = 0x81000000u | gBrush.color;
  }
  vdrl::PutBControl(PATTERN, pattern);
  if (withColor) vdrl::PutLControl(COLOR, long(color));
  vdrl::PutExtBControl(XFPATTRN, ext);
}

void setBkColor() {
  uint32_t c = gIn.le32() & 0xFFFFFF;
  if (writing()) return;
  int sum = rgbSum(c);
  gCtx.bgPattern = sum >= 666 ? 0 : sum >= 566 ? 13 : sum >= 471 ? 14 : sum >= 376 ? 15 : 16;
  gCtx.bgColor = 0x81000000u | c;
}

// ---- Border pens ----
struct Side {
  int type = 0;
  int32_t width = 8;
  int cls = 17;
  uint32_t color = 0;
  int space = 0;
};
struct Border {
  int32_t width = 8;
  int cls = 17;
  Side side[4];  // left, top, right, bottom
  int points = 0, twips = 0, type = 0;
  bool shadow = false;
};
Border gBorder;

Side& sideOf(int s) { return gBorder.side[s >= 1 && s <= 3 ? s - 1 : 3]; }

void noBorder(Side& sd) {
  sd.width = 0;
  sd.cls = 255;
  gBorder.width = 0;
  gBorder.points = gBorder.twips = 0;
  gBorder.cls = 255;
}

void setBorderWidth(int w, int t, int s) {
  Side& sd = sideOf(s);
  gBorder.type = t;
  sd.type = t;
  if ((t & 0xFF) == 0) return noBorder(sd);
  gBorder.cls = sd.cls = 0;
  if (gCtx.borderWidth == 2) {
    static constexpr int kWidth[5] = {6, 12, 19, 25, 31};
    if (w < 1 || w > 5) return noBorder(sd);
    gBorder.width = sd.width = kWidth[w - 1];
  } else {
    gBorder.width = sd.width = w;
  }
  gBorder.points = (3 * w + 3) / 4;
  gBorder.twips = 15 * w;
  if (t == 2) {
    gBorder.width *= 2;
    sd.width *= 2;
    gBorder.points *= 2;
    gBorder.twips *= 2;
  }
}

constexpr int kPaletteOf[17] = {0, 0, 9, 11, 10, 13, 12, 14, 15, 1, 3, 2, 5, 4, 14, 8, 7};
int paletteOf(int c) { return c >= 0 && c <= 16 ? kPaletteOf[c] : 0; }

void setBorderColor(int c, int s) {
  if (gBorder.cls == 255) gBorder.cls = 0;
  else gBorder.cls = c == 8 ? 13 : 17;
  sideOf(s).color = 0x42000000u | uint32_t(paletteOf(c));
}

void borderOffsets(int32_t& x, int32_t& y) {
  int p = gBorder.points, t = gBorder.type, off = p / 2;
  if (t == 3 || t == 21) off = 3 * p - p / 2;
  else if ((t >= 10 && t <= 19) || t == 24 || t == 25) off = 4 * p - p / 2;
  x = (off + gBorder.side[0].space) * 20;
  y = (off + gBorder.side[1].space) * 20;
}

int borderTypeOf(int t) {
  switch (t) {
    case 0: return 6;
    case 3: case 21: return 8;
    case 4: return -1;
    case 6: return 10;
    case 7: case 22: return 9;
    case 8: return 11;
    case 9: return 12;
    case 10: return 16;
    case 11: case 14: case 17: return 15;
    case 12: case 15: case 18: return 14;
    case 13: case 16: case 19: return 18;
    case 23: return 13;
    case 24: return 19;
    case 25: return 20;
    default: return 7;
  }
}

// The four border words, top, left, bottom, right, into the border pens.
void readBorder(int32_t& bx, int32_t& by) {
  static constexpr int kSide[4] = {2, 1, 4, 3};
  gBorder.shadow = false;
  for (int k = 0; k < 4; k++) {
    int w, t, c, space;
    bool shadow;
    if (gCtx.borderWidth == 4) {
      uint32_t v = gIn.le32();
      w = int(v & 0xFF), t = int(v >> 8 & 0xFF), c = int(v >> 16 & 0xFF);
      space = int(v >> 24 & 31), shadow = v >> 29 & 1;
    } else {
      uint32_t v = gIn.le16();
      w = int(v & 7), t = int(v >> 3 & 3), shadow = v >> 5 & 1;
      c = int(v >> 6 & 31), space = int(v >> 11 & 31);
    }
    setBorderWidth(w, t, kSide[k]);
    setBorderColor(c, kSide[k]);
    sideOf(kSide[k]).space = space;
    if (shadow && k != 1) gBorder.shadow = true;
  }
  borderOffsets(bx, by);
}

void writeBorder() {
  gCtx.borderWritten = true;
  if (gBorder.type == 0 || !writing()) return;
  vdrl::PutBControl(OBJ_BORD, 1);
  if (gBorder.shadow) {
    vdrl::PutBControl(B_SHADOW, 1);
    vdrl::PutExtBControl(XLPATTRN, 0);
    vdrl::PutLControl(COLOR, long(gBorder.side[2].color));
  } else {
    vdrl::PutBControl(B_SHADOW, 0);
    vdrl::PutExtBControl(XLPATTRN, 13);
    vdrl::PutLControl(COLOR, long(0x82FFFFFFu));
  }
  vdrl::PutBControl(B_FLAGS, 1);
  vdrl::PutBControl(B_FLAGS, 0);
  vdrl::PutBControl(PATTERN, gCtx.bgPattern);
  vdrl::PutLControl(COLOR, long(gCtx.bgColor | 0x81000000u));
  vdrl::PutLControl(COLOR, long(0x88FFFFFFu));
  vdrl::PutExtBControl(XFPATTRN, 0);
  static constexpr int kSideType[4] = {3, 2, 5, 4};
  for (int k = 0; k < 4; k++) {
    const Side& sd = gBorder.side[k];
    vdrl::PutBControl(B_TYPE, kSideType[k]);
    vdrl::PutIControl(GRTHICK, sd.width);
    int bt = borderTypeOf(sd.type);
    if (bt >= 0) vdrl::PutBControl(B_TYPE, bt);
    vdrl::PutLControl(COLOR, long(sd.color));
    vdrl::PutBControl(B_TYPE, 0);
  }
  vdrl::PutBControl(OBJ_BORD, 0);
}

// ---- Frames and side files ----
char gTargetPath[kVdPathMax];
bool gTargetPathSet = false;
int gRasterId = 0;

// The metafile beside the target, with a placeable header of the picture's size.
void writeSideFile() {
  if (!gTargetPathSet) {
    VdGetTargetPath(gTargetPath);
    gTargetPathSet = true;
  }
  char name[kVdPathMax];
  FILE* f = VdCreateSideFile(gTargetPath, "vdimage", &gRasterId, name, sizeof name);
  vdrl::PutExtBControl(LINKPROP, 26);
  vdrl::PutExtSControl(LINKFILE, name);
  if (!f) return;
  if (gCtx.hdrPos >= 0) {
    int32_t factor = std::max(gTr.scaleX, gTr.scaleY);
    uint32_t upi = factor <= 1000 ? uint32_t(std::max<int64_t>(0, 1440 * int64_t(factor) / 1000)) : 1440;
    uint16_t w[11] = {0xCDD7, 0x9AC6, 0,
                      uint16_t(gCtx.origin.x), uint16_t(gCtx.origin.y),
                      uint16_t(gCtx.origin.x + gCtx.goalW), uint16_t(gCtx.origin.y + gCtx.goalH),
                      uint16_t(upi), 0, 0, 0};
    for (int k = 0; k < 10; k++) w[10] ^= w[k];
    uint8_t head[22];
    for (int k = 0; k < 11; k++) head[2 * k] = uint8_t(w[k]), head[2 * k + 1] = uint8_t(w[k] >> 8);
    int64_t n = std::min<int64_t>(int64_t(gCtx.fileWords) * 2, windowEnd() - gCtx.hdrPos);
    if (fwrite(head, 1, sizeof head, f) != sizeof head ||
        (n > 0 && fwrite(gIn.bytesAt(size_t(gCtx.hdrPos), size_t(n)), 1, size_t(n), f) != size_t(n)))
      ReportError(VD_ERR_WRITE);
  }
  fclose(f);
}

// The file the frame stands for: the linked file, or the metafile kept beside the target.
void writeAlt() {
  int k = gCtx.kind;
  if (!gCtx.link.empty()) {
    if (k == 50) vdrl::PutExtBControl(LINKPROP, 2);
    else if (k == 20 || k == 21 || (k >= 24 && k <= 27) || (k >= 29 && k <= 37)) vdrl::PutExtBControl(LINKPROP, k);
    else return;
    vdrl::PutExtSControl(LINKFILE, gCtx.link.c_str());
  } else if (k == 1) {
    writeSideFile();
  }
}

const char* frameName(int kind) {
  if (gCtx.link.empty()) {
    switch (kind) {
      case 2: return "MS_Bitmap";
      case 35: return "JPEG";
      case 37: return "PNG";
      case 36: return "EMF";
      case 24: return "TIFF";
      default: break;
    }
  }
  switch (kind) {
    case 7: return "OLE";
    case 8: return "TEXT BOX";
    case 9: return "AUTO SHAPE";
    default: return gCtx.link.empty() ? "W Metafile" : "LINK";
  }
}

// The frame's alignment, anchoring and place. A bitmap file after the PIC
// anchors to the page in headers and footers and is never a character.
void writePlacement(const PicPlace& pl, bool bitmapFile) {
  int vAlign = pl.vertAlign ? pl.vertAlign : 4;
  int pcHorz = pl.pcHorz, pcVert = pl.pcVert;
  bool headFoot = Header || Footer;
  bool isChar = pl.isChar && !bitmapFile;
  int anchor;
  if (!isChar && pcVert == 2) {
    vdrl::PutBControl(ALIGNTYP, 10);
    vdrl::PutExtBControl(ANCHTYPE, 2);
    vdrl::PutBControl(ALIGNTYP, pl.horzAlign);
    vdrl::PutBControl(ALIGNTYP, vAlign);
    anchor = 2;
  } else {
    vdrl::PutBControl(ALIGNTYP, vAlign);
    if (isChar || pcHorz == 0 || pcVert == 0) anchor = 1, pcHorz = pcVert = 0;
    else if (headFoot) anchor = bitmapFile ? 3 : 2, pcVert = bitmapFile ? pcVert : 2;
    else anchor = pcVert == 3 ? 3 : 2;
    vdrl::PutExtBControl(ANCHTYPE, anchor);
    vdrl::PutBControl(ALIGNTYP, pl.horzAlign);
  }
  if (bitmapFile) pcHorz = pl.pcHorz, pcVert = pl.pcVert;
  vdrl::PutExtBControl(HORIZREF, pcHorz);
  vdrl::PutExtBControl(VERTREF, pcVert);
  if (pl.horzAlign == 2) {
    vdrl::PutXYControl(GRPOINT, 0, 0);
  } else {
    int64_t y = pl.y;
    if (headFoot && anchor == 3 && !bitmapFile && (y < -250 || y > 250)) y = 0;
    vdrl::PutXYControl(GRPOINT, long(25 * (int64_t(pl.x) + 1) / 36), long(25 * (y + 1) / 36));
  }
  vdrl::PutExtBControl(CLIPPING, 1);
  for (int side : {1, 2, 4, 8}) vdrl::PutExtXYControl(CLIPSIDE, side, 0);
}

void startFrame(int32_t w, int32_t h, const PicPlace& pl) {
  if (!writing()) return;
  vdrl::PutSControl(FRAMETYP, frameName(gCtx.kind));
  writePlacement(pl, false);
  int wrap = pl.wrap >= 5 && pl.wrap <= 7 ? 5 : pl.wrap ? pl.wrap : 3;
  const uint8_t wrapArgs[4] = {WRAP, 1, uint8_t(wrap), 0};
  vdrl::PutControl(0xFF, 4, wrapArgs);
  // Twips to thousandths of an inch: the size is in graphic units already, so the
  // map's scale is not applied a second time.
  long fw = long(25 * int64_t(w) / 36), fh = long(25 * int64_t(h) / 36);
  vdrl::PutXYControl(GRSIZE, fw, fh);
  if (tracing()) printf("\tFrame Size     Width:%ld (%ld)   Height:%ld (%ld)\n", fw, long(w), fh, long(h));
  gCtx.flip = valueAbs(h);
  writeBorder();
  writeAlt();
  vdrl::PutBControl(GROUPTYP, 1);
  vdrl::PutBControl(FRAMPROP, 1);
  gCtx.frameStarted = true;
}

void endFrame() {
  if (!writing()) return;
  vdrl::PutBControl(GROUPTYP, 0);
  vdrl::PutBControl(FRAMETYP, 0);
}

// ---- Bitmaps ----
// A device-independent bitmap (in a metafile record, after a PIC, or as the
// picture itself) becomes a raster object whose pixels go to a Sun raster side
// file "vdimage.N": 1-bit images stay 1-bit, 4- and 8-bit images become 8-bit
// with the palette as colour map, 24-bit images RGB. Every line of the image is
// kept; an image larger than kMaxRaster bytes of output is given up.
constexpr uint64_t kMaxRaster = uint64_t(1) << 27;

struct Dib {
  uint32_t hdrSize = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bits = 0;
  uint32_t compression = 0, imageSize = 0, xRes = 0, yRes = 0, used = 0, important = 0;
  int64_t at = -1;        // window offset of the header, -1 none
  int64_t pixels = -1;    // window offset of the pixels when a file header gives it
  int32_t rowBytes = 0;   // a device bitmap's own line length (no header)
};
Dib gDib;

struct Raster {
  FILE* file = nullptr;
  char name[kVdPathMax] = "";
  bool mirrorX = false, mirrorY = false;
};
Raster gRaster;

void IbmpReadBitmapInfoHeader() {
  gDib.at = int64_t(gIn.tell());
  gDib.hdrSize = gIn.le32();
  gDib.width = gIn.sle32();
  gDib.height = gIn.sle32();
  gDib.planes = uint16_t(gIn.le16());
  gDib.bits = uint16_t(gIn.le16());
  gDib.compression = gIn.le32();
  gDib.imageSize = gIn.le32();
  gDib.xRes = gIn.le32();
  gDib.yRes = gIn.le32();
  gDib.used = gIn.le32();
  gDib.important = gIn.le32();
  if (tracing())
    printf("Source BITMAP INFORMATION HEADER: \n\tHeader Info Size: %lu\n\tImage Pixel Width: %ld\n"
           "\tImage Pixel Height: %ld\n\tPlanes: %u\n\tImage Depth: %u\n\tCompression: %lu\n\tImage Size: %lu\n"
           "\tColors Used: %lu\n\tImportant Colors: %lu\n",
           (unsigned long)gDib.hdrSize, long(gDib.width), long(gDib.height), gDib.planes, gDib.bits,
           (unsigned long)gDib.compression, (unsigned long)gDib.imageSize, (unsigned long)gDib.used,
           (unsigned long)gDib.important);
}

// A Word bitmap picture's BITMAP: type, width, height, bytes per line, planes,
// bits per pixel and a pointer that means nothing in a file.
void IbmpReadBITMAP() {
  gIn.le16();
  gDib.width = int32_t(gIn.le16());
  gDib.height = int32_t(gIn.le16());
  gDib.rowBytes = int32_t(gIn.le16());
  gDib.planes = uint16_t(gIn.u8());
  gDib.bits = uint16_t(gIn.u8());
  gIn.le32();
}

int32_t xBitmap(int32_t x) {
  if (gMap.upi == 0) return x;
  return clamp32((int64_t(x) - gMap.org.x) * gTr.scaleX / gMap.upi + 1000 * int64_t(gTr.bordX) / 1440);
}
int32_t yBitmap(int32_t y) {
  if (gMap.upi == 0) return y;
  return clamp32((int64_t(y) - gMap.org.y) * gTr.scaleY / gMap.upi + 1000 * int64_t(gTr.bordY) / 1440);
}
void writeBitmapPoint(const Pt& p) {
  long x = xBitmap(p.x), y = yBitmap(p.y);
  vdrl::PutXYControl(GRPOINT, x, y);
  if (tracing()) printf("\tBitmap Point     X:%ld (%ld)    Y:%ld (%ld)\n", x, long(p.x), y, long(p.y));
}
void writeBitmapSize(int32_t w, int32_t h) {
  long x = xBitmap(w), y = yBitmap(h);
  vdrl::PutXYControl(GRSIZE, x, y);
  if (tracing()) printf("\tBitmap Size     width:%ld (%ld)    height:%ld (%ld)\n", x, long(w), y, long(h));
}
// Three corners of a raster's place: top-left, top-right, bottom-left.
void writeBitmapCorners(int32_t x, int32_t y, int32_t w, int32_t h) {
  writeBitmapPoint({x, y});
  writeBitmapPoint({clamp32(int64_t(x) + w), y});
  writeBitmapPoint({x, clamp32(int64_t(y) + h)});
}

// The raster object's source corners and its side file's number.
void writeRasterSource(int32_t w, int32_t h, bool lastColumn) {
  vdrl::PutXYControl(GRPOINT, 0, 0);
  vdrl::PutXYControl(GRPOINT, long(lastColumn ? w : w - 1), long(h - 1));
  vdrl::PutIControl(PROGSPEC, 0);
}
void openRasterFile() {
  if (!gTargetPathSet) {
    VdGetTargetPath(gTargetPath);
    gTargetPathSet = true;
  }
  if (gRaster.file) fclose(gRaster.file);
  gRaster = Raster{};
  gRaster.file = VdCreateSideFile(gTargetPath, "vdimage", &gRasterId, gRaster.name, sizeof gRaster.name);
  vdrl::PutIControl(PROGSPEC, gRasterId & 0xFFFF);
  if (tracing()) printf("Bitmap Initialized : \n");
}

// Whether the bitmap described can be converted: a size, a depth and a coding
// the decoder knows, and an output within the ceiling.
bool dibUsable() {
  int64_t w = gDib.width, h = gDib.height < 0 ? -int64_t(gDib.height) : gDib.height;
  int bits = gDib.bits;
  uint32_t comp = gDib.compression;
  if (w <= 0 || h <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return false;
  if (comp > 2 || (comp == 1 && bits != 8) || (comp == 2 && bits != 4)) return false;
  if (gDib.hdrSize == 0 && bits != 1) return false;  // a device bitmap of colours has no palette to read
  int64_t units = bits == 1 ? (w + 7) / 8 : bits == 24 ? 3 * w : w;
  return uint64_t((units + 1) & ~int64_t(1)) * uint64_t(h) <= kMaxRaster;
}

// A stand-alone bitmap file: its file header, then the DIB's; false when the
// headers are cut short or describe no bitmap that can be converted.
bool IbmpInitializeBitmap(const PicPlace& pl) {
  try {
    const size_t file = gIn.tell();
    if (gIn.fits(file, 2) && gIn.u8At(file) == 'B' && gIn.u8At(file + 1) == 'M') {
      gIn.skip(2);
      uint32_t size = gIn.le32();
      gIn.skip(4);
      uint32_t offset = gIn.le32();
      gDib.pixels = int64_t(file) + offset;
      if (tracing()) printf("Bitmap Header: \n\tFile Size: %lu\n\tImage Offset: %lu\n", (unsigned long)size, (unsigned long)offset);
    }
    IbmpReadBitmapInfoHeader();
  } catch (const KvByteError&) {
    return false;
  }
  if (!dibUsable()) return false;
  int32_t w = gDib.width, h = gDib.height < 0 ? -gDib.height : gDib.height;
  if (!writing()) return true;
  vdrl::PutSControl(FRAMETYP, "MS_Bitmap");
  writePlacement(pl, true);
  const uint8_t wrapArgs[4] = {WRAP, 1, uint8_t(pl.wrap ? 4 : 3), 0};
  vdrl::PutControl(0xFF, 4, wrapArgs);
  vdrl::PutXYControl(GRSIZE, valueAbs(clamp32(int64_t(w) + 20)), valueAbs(clamp32(int64_t(h) + 20)));
  writeFramePoint({10, 10});
  vdrl::PutBControl(FRAMPROP, 1);
  vdrl::PutBControl(GROUPTYP, 1);
  vdrl::PutIControl(PROGSPEC, 0);
  vdrl::PutBControl(FRAMPROP, 2);
  vdrl::PutBControl(GROBJECT, 1);
  vdrl::PutIControl(PROGSPEC, 0);
  writeBitmapSize(w, h);
  writeBitmapCorners(10, 10, w, h);
  writeRasterSource(w, h, false);
  vdrl::PutBControl(BORDER, 13);
  openRasterFile();
  vdrl::PutXYControl(GRSIZE, w, h);
  vdrl::PutIControl(PROGSPEC, 1);
  gCtx.frameStarted = true;
  return true;
}

// A Word bitmap picture: the BITMAP read from the PIC, or the DIB header that
// follows the PIC when there is one.
bool IbmpInitializeWWBitmap(const PicPlace& pl) {
  const size_t at = gIn.tell();
  gDib.compression = 0;
  gDib.imageSize = uint32_t(uint64_t(gDib.bits) * uint32_t(gDib.width) * uint32_t(gDib.height));
  gDib.hdrSize = 0;
  if (gIn.fits(at, 14) && gIn.le32At(at) == 0x28 && gIn.le16At(at + 12) == 1)
    IbmpReadBitmapInfoHeader();  // its 40 bytes: a header cut short is the picture's error
  else
    gDib.at = int64_t(at);
  if (tracing())
    printf("BITMAP HEADER INFORMATION: \n\tImage Width: %ld\n\tImage Height: %ld\n\tPlanes: %u\n\tImage Depth: %u\n",
           long(gDib.width), long(gDib.height), gDib.planes, gDib.bits);
  if (!dibUsable()) return false;
  int32_t w = gDib.width, h = gDib.height < 0 ? -gDib.height : gDib.height;
  startFrame(gCtx.scaledW, gCtx.scaledH, pl);
  vdrl::PutBControl(FRAMPROP, 2);
  vdrl::PutBControl(GROBJECT, 1);
  vdrl::PutIControl(PROGSPEC, 0);
  writeBitmapSize(gCtx.goalW, gCtx.goalH);
  writeBitmapCorners(gCtx.origin.x, gCtx.origin.y, gCtx.goalW, gCtx.goalH);
  writeRasterSource(w, h, false);
  openRasterFile();
  vdrl::PutXYControl(GRSIZE, w, h);
  vdrl::PutIControl(PROGSPEC, 0);
  return true;
}

// The bitmap's palette as blue, green, red entries (2, 16 or 256, or the colours
// it says it uses).
int paletteSize() {
  if (gDib.bits > 8) return 0;
  int full = 1 << gDib.bits;
  return gDib.used > 0 && gDib.used < uint32_t(full) ? int(gDib.used) : full;
}

// The pixels of a DIB decoded into lines of one unit per byte (1-bit: the packed
// bytes; 24-bit: red, green, blue), bottom line first as the DIB stores them.
// Returns false when the data cannot be decoded.
struct Decoded {
  int depth = 8;
  int64_t lineLen = 0;  // output bytes per line, even
  int64_t srcUnits = 0; // source units per line, padded as the DIB pads them
  int64_t height = 0;
  std::vector<uint8_t> lines;
};

bool decodePixels(Decoded& d, uint8_t fill, bool pattern) {
  int bits = gDib.bits;
  int64_t w = gDib.width, h = gDib.height < 0 ? -int64_t(gDib.height) : gDib.height;
  if (!dibUsable()) return false;
  uint32_t comp = gDib.compression;
  d.depth = bits == 1 ? 1 : bits == 24 ? 24 : 8;
  int64_t units = bits == 1 ? (w + 7) / 8 : bits == 24 ? 3 * w : w;
  d.lineLen = (units + 1) & ~int64_t(1);
  d.height = h;
  // Source bytes per line, padded to 32 bits; a device bitmap's own line length.
  int64_t srcBytes = bits == 4 ? ((w + 7) / 8) * 4 : ((units + 3) / 4) * 4;
  if (gDib.rowBytes > 0 && gDib.hdrSize == 0) srcBytes = gDib.rowBytes;
  if (srcBytes < (bits == 4 ? (w + 1) / 2 : units)) return false;  // lines shorter than their pixels
  d.srcUnits = srcBytes;
  // Run-length codes may leave pixels out, so the size the header claims is not
  // held by the bytes; no code pair reaches past a block of 255 x 255 pixels (a
  // move's most), which bounds what a damaged header can make us write.
  if (comp != 0) {
    int64_t coded = int64_t(gIn.remaining());
    if (uint64_t(w) * uint64_t(h) > uint64_t(coded / 2 + 1) * 255 * 255) {
      ReportLoss("A run-length bitmap claims more pixels than its data can hold: the picture is left out.\n");
      return false;
    }
  }
  d.lines.assign(size_t(d.lineLen * h), fill);
  if (comp == 0) {
    // Lines must be whole: a bitmap cut short is given up.
    if (int64_t(gIn.remaining()) / srcBytes < h) return false;
    const uint8_t* lines = gIn.bytes(size_t(h * srcBytes));
    for (int64_t y = 0; y < h; y++) {
      const uint8_t* src = lines + y * srcBytes;
      uint8_t* out = d.lines.data() + y * d.lineLen;
      if (bits == 24) {
        for (int64_t x = 0; x < w; x++) out[3 * x] = src[3 * x + 2], out[3 * x + 1] = src[3 * x + 1], out[3 * x + 2] = src[3 * x];
      } else if (bits == 4) {
        for (int64_t x = 0; x < w; x++) out[x] = x & 1 ? src[x / 2] & 0x0F : src[x / 2] >> 4;
      } else {
        memcpy(out, src, size_t(units));
      }
    }
    return true;
  }
  // Run-length coded lines, bottom first: a count and a value, or an escape (0
  // then 0 end of line, 1 end of image, 2 a move right and up, n >= 3 n literal
  // pixels padded to 16 bits). Pixels the runs leave out keep the fill.
  int64_t x = 0, y = 0;
  auto place = [&](int v) {
    if (x < w && y < h) d.lines[size_t(y * d.lineLen + x)] = uint8_t(v);
    x++;
  };
  while (y < h) {
    if (gIn.remaining() < 2) break;  // the data ended: what was decoded stays
    int c = gIn.u8(), v = gIn.u8();
    if (c > 0) {
      for (int k = 0; k < c; k++) place(comp == 1 ? v : k & 1 ? v & 0x0F : v >> 4);
    } else if (v == 0) {
      x = 0, y++;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      if (comp == 1 && !pattern) return ReportError(VD_ERR_READ), false;
      x += gIn.u8();
      y += gIn.u8();
    } else if (comp == 1) {
      for (int k = 0; k < v; k++) place(gIn.u8());
      if (v & 1) gIn.u8();
    } else {
      int b = 0;
      for (int k = 0; k < v; k++) {
        if (!(k & 1)) b = gIn.u8();
        place(k & 1 ? b & 0x0F : b >> 4);
      }
      if ((v + 1) / 2 & 1) gIn.u8();
    }
  }
  return true;
}

// The side file: the Sun raster header, the colour map and the lines top first.
int64_t IbmpProcessBitmap(bool mirrorX, bool mirrorY) {
  const int64_t start = int64_t(gIn.tell());
  Decoded d;
  // The palette and the pixels; a palette or pixels cut short give the bitmap up.
  int entries = paletteSize();
  uint8_t map[3][256] = {};
  bool ok = true;
  try {
    if (gDib.hdrSize) gIn.seek(size_t(gDib.at + gDib.hdrSize));
    if (gDib.hdrSize == 0 && gDib.bits == 1) {
      map[0][1] = map[1][1] = map[2][1] = 0xFF;  // a device bitmap: 0 black, 1 white
    } else {
      for (int k = 0; k < entries; k++) {
        map[2][k] = gIn.u8();
        map[1][k] = gIn.u8();
        map[0][k] = gIn.u8();
        gIn.u8();
      }
    }
    int64_t pixels = int64_t(gIn.tell());
    // A palette for devices of fewer colours is passed over.
    if (gDib.bits == 24 && gDib.used) pixels += int64_t(gDib.used) * 4;
    if (gDib.pixels >= 0) pixels = gDib.pixels;
    gIn.seek(size_t(pixels));
    ok = decodePixels(d, gDib.compression == 2 ? 0xFF : 0, false);
  } catch (const KvByteError&) {
    ok = false;
  }
  if (!ok) {
    if (gRaster.file) fclose(gRaster.file), remove(gRaster.name);
    gRaster = Raster{};
    if (!ErrType) ReportError(VD_ERR_READ);
    return int64_t(gIn.tell()) - start;
  }
  // A 1-bit raster's set bits are black to readers that take no colour map: the
  // darker colour goes to the set bits, a palette of a darker 0 being swapped and
  // the pixels inverted with it.
  bool invert = false;
  if (d.depth == 1 && map[0][0] + map[1][0] + map[2][0] < map[0][1] + map[1][1] + map[2][1]) {
    for (auto& c : map) std::swap(c[0], c[1]);
    invert = true;
  }
  int64_t h = d.height;
  vdrl::PutXYControl(GRSIZE, d.depth, long(d.lineLen * h));
  vdrl::PutSControl(GRFILE, gRaster.name);
  vdrl::PutBControl(GROBJECT, 0);
  vdrl::PutBControl(FRAMPROP, 1);
  if (tracing())
    printf("\nDestination Sun Raster File Data:\n\tDepth: %ld\n\tBytes/Line: %ld\n\tImage Width(Pixels): %ld\n"
           "\tImage Height(Pixels): %ld\n\tMirrorX: %d\tMirrorY: %d\n\tExternal Sun Raster File Created : %s\n",
           long(d.depth), long(d.lineLen), long(gDib.width), long(h), mirrorX, mirrorY, gRaster.name);
  if (!gRaster.file) return int64_t(gIn.tell()) - start;
  // The DIB's lines run bottom-up (a negative height: top-down), the raster's top-down.
  bool topDown = (gDib.height < 0 || (gDib.hdrSize == 0 && gDib.rowBytes > 0)) != mirrorY;
  uint32_t keepMask = suncontrolmask;
  suncontrolmask = 0;  // the raster keeps the depth the stream records
  initerrors();
  sunrecord s{};
  initsun(s, gRaster.name, gRaster.file);
  // A 1-bit raster takes a map of its two colours: readers refuse a longer one.
  setsunhead(s, uint32_t(gDib.width), uint32_t(h), uint32_t(d.depth), d.depth == 24 ? 0 : d.depth == 1 ? 6 : 768);
  if (d.depth != 24) setsuncolormap(s, map[0], map[1], map[2]);
  std::vector<uint8_t> row(size_t(d.lineLen));
  for (int64_t y = 0; y < h && !errorsflag; y++) {
    const uint8_t* line = d.lines.data() + (topDown ? y : h - 1 - y) * d.lineLen;
    memcpy(row.data(), line, row.size());
    if (invert)
      for (uint8_t& b : row) b = uint8_t(~b);
    setsunrow(s, row.data(), uint32_t(y));
  }
  if (mirrorX) inverthorizontal(s);
  writesun(s);
  bool failed = errorsflag != 0;
  s.file = nullptr;  // closed here, with its status
  suncleanup(s);
  initerrors();
  suncontrolmask = keepMask;
  if (fclose(gRaster.file) != 0) failed = true;
  gRaster.file = nullptr;
  if (failed) ReportError(VD_ERR_WRITE);
  return int64_t(gIn.tell()) - start;
}

// StretchDIB and DibStretchBlt: the source and destination rectangles, then the DIB.
void IbmpProcessStretchDIB(bool colorUse, int64_t bytes) {
  if (!writing()) return;
  uint32_t rop = gIn.le32();
  if (colorUse) gIn.le16();
  int32_t srcH = gIn.sle16(), srcW = gIn.sle16();
  gIn.sle16();
  gIn.sle16();
  int32_t dstH = gIn.sle16(), dstW = gIn.sle16(), dstY = gIn.sle16(), dstX = gIn.sle16();
  bool mirrorY = (srcH < 0) != (dstH < 0), mirrorX = (srcW < 0) != (dstW < 0);
  if (srcH < 0) srcH = -srcH, dstH = -dstH;
  if (srcW < 0) srcW = -srcW, dstW = -dstW;
  if (tracing())
    printf("%s    Length: %ld\n\tRaster Operation: %#lx\n", colorUse ? "STRETCH DIB" : "DIB STRETCH BLT", long(bytes),
           (unsigned long)rop);
  gDib = Dib{};
  IbmpReadBitmapInfoHeader();  // a header its record cuts short gives the picture up
  if (!dibUsable()) {
    ReportError(VD_ERR_READ);
    gCtx.recPos = gCtx.recEnd;  // the picture is given up
    return;
  }
  vdrl::PutBControl(FRAMPROP, 2);
  vdrl::PutBControl(GROBJECT, 1);
  vdrl::PutIControl(PROGSPEC, 0);
  if (gCtx.vectors) {
    writeVectorSize(dstW, dstH);
    writeVectorPoint({dstX, dstY});
    writeVectorPoint({clamp32(int64_t(dstX) + dstW), dstY});
    writeVectorPoint({dstX, clamp32(int64_t(dstY) + dstH)});
  } else {
    writeBitmapSize(gCtx.goalW, gCtx.goalH);
    if (gTr.cropL) dstX = clamp32(int64_t(dstX) - valueAbs(gTr.cropL));
    if (gTr.cropT) dstY = clamp32(int64_t(dstY) - valueAbs(gTr.cropT));
    writeBitmapCorners(dstX, dstY, gCtx.goalW, gCtx.goalH);
  }
  writeRasterSource(srcW, srcH, dstW & 1);
  openRasterFile();
  vdrl::PutXYControl(GRSIZE, srcW, srcH);
  vdrl::PutIControl(PROGSPEC, gDib.bits == 24 ? 3 : 0);
  IbmpProcessBitmap(mirrorX, mirrorY);
  if (ErrType == VD_ERR_READ) gCtx.recPos = gCtx.recEnd;  // the picture is given up
}

// A brush of an 8 x 8 DIB pattern: the share of foreground pixels picks the fill.
// A pattern its record cuts short, or one that cannot be decoded, makes no brush.
void IbmpCreateDIBPatternBrush() {
  uint32_t usage = 0;
  uint8_t rgb[256][3] = {};
  int fg = 0, best = INT32_MAX;
  Decoded d;
  try {
    gIn.le16();
    usage = gIn.le16();
    gDib = Dib{};
    IbmpReadBitmapInfoHeader();
    int entries = gDib.bits == 1 ? 2 : paletteSize();
    gIn.seek(size_t(gDib.at + gDib.hdrSize));
    for (int k = 0; k < entries; k++) {
      rgb[k][2] = gIn.u8();
      rgb[k][1] = gIn.u8();
      rgb[k][0] = gIn.u8();
      gIn.u8();
      int sum = rgb[k][0] + rgb[k][1] + rgb[k][2];
      if (gDib.bits != 1 && sum < best) best = sum, fg = k;
    }
    if (!decodePixels(d, 0xFF, true)) return;
  } catch (const KvByteError&) {
    return;
  }
  int count = 0;
  int64_t rows = std::min<int64_t>(8, d.height), cols = std::min<int64_t>(8, gDib.width);
  for (int64_t r = 0; r < rows; r++) {
    const uint8_t* line = d.lines.data() + (d.height - 1 - r) * d.lineLen;  // the image's top line first
    if (d.depth == 1) count += std::popcount(unsigned(line[0]));
    else
      for (int64_t c = 0; c < cols; c++) count += line[c] == fg;
  }
  static constexpr int kUpTo[8] = {0, 8, 16, 25, 35, 44, 54, 63};
  static constexpr uint8_t kPattern[9] = {0, 14, 15, 16, 18, 19, 20, 17, 0};
  static constexpr uint8_t kExt[9] = {13, 10, 7, 6, 5, 4, 3, 0, 13};
  int k = 0;
  while (k < 8 && count > kUpTo[k]) k++;
  Obj o;
  o.type = kBrush;
  o.brush.style = 0;
  o.brush.color = kDibPattern | kPattern[k];
  o.brush.ext = kExt[k];
  o.brush.dibColor = uint32_t(rgb[fg][0]) | uint32_t(rgb[fg][1]) << 8 | uint32_t(rgb[fg][2]) << 16;
  if (tracing())
    printf("DIB CREATE PATTERN BRUSH.\n\tColor usage: %u\n\tForeground color index: %u\n\tPixel Display Count %d\n",
           unsigned(usage), unsigned(fg), count);
  addObject(o);
}

// ---- Shapes ----
Pt gCur;  // the current position

void beginObject(int closed, int line) {
  vdrl::PutBControl(GROBJECT, 1);
  if (closed >= 0) vdrl::PutBControl(GRCLOSED, closed);
  vdrl::PutBControl(LINEPROP, line);
}
void endObject() {
  vdrl::PutBControl(GROBJECT, 0);
  gCtx.vectors = true;
}

// Where the segment c-d crosses the edge a-b: 0 none, 1 stored in at, 2 collinear.
int lineIntersection(Pt a, Pt b, Pt c, Pt d, Pt& at) {
  int64_t ux = int64_t(b.x) - a.x, vx = int64_t(c.x) - d.x;
  int64_t lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
  if (vx > 0 ? (hi < d.x || c.x < lo) : (hi < c.x || d.x < lo)) return 0;
  int64_t uy = int64_t(b.y) - a.y, vy = int64_t(c.y) - d.y;
  lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
  if (vy > 0 ? (hi < d.y || c.y < lo) : (hi < c.y || d.y < lo)) return 0;
  int64_t wx = int64_t(a.x) - c.x, wy = int64_t(a.y) - c.y;
  // The products fit: coordinates are 32-bit, so each term stays below 2^63.
  __int128 n = __int128(vy) * wx - __int128(vx) * wy, f = __int128(uy) * vx - __int128(ux) * vy;
  if (f > 0 ? (n < 0 || n > f) : (n > 0 || n < f)) return 0;
  __int128 m = __int128(ux) * wy - __int128(wx) * uy;
  if (f > 0 ? (m < 0 || m > f) : (m > 0 || m < f)) return 0;
  if (f == 0) return 2;
  auto step = [&](__int128 t) {
    __int128 o = (t >= 0) == (f >= 0) ? f / 2 : -f / 2;
    return int64_t((t + o) / f);
  };
  at.x = clamp32(a.x + step(n * ux));
  at.y = clamp32(a.y + step(n * uy));
  return 1;
}

bool inside(const Pt& p) {
  const Pt* c = gMap.clip;
  auto between = [](int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  return between(p.x, c[0].x, c[1].x) && between(p.y, c[0].y, c[2].y);
}

void clipSegment(Pt& s, Pt& e) {
  const Pt* c = gMap.clip;
  const Pt edges[4][2] = {{c[0], c[1]}, {c[1], c[3]}, {c[3], c[2]}, {c[2], c[0]}};
  Pt hit[2];
  int found = 0;
  for (const auto& ed : edges) {
    Pt at;
    if (lineIntersection(ed[0], ed[1], s, e, at) != 1) continue;
    hit[found ? 1 : 0] = at;
    found = std::min(found + 1, 2);
  }
  if (found == 2) s = hit[0], e = hit[1];
  else if (found == 1) (inside(s) ? e : s) = hit[0];
}

void moveTo() {
  InReadYXPoint(gCur);
  if (tracing()) printf("\tMOVE TO: X:%ld   Y:%ld\n", long(gCur.x), long(gCur.y));
}

void lineTo() {
  Pt e;
  InReadYXPoint(e);
  if (!writing()) return;
  if (tracing()) printf("LINE TO...\n");
  beginObject(-1, 1);
  writePen();
  Pt s = gCur;
  if (gCtx.dcDepth == 2) clipSegment(s, e);
  writeVectorPoint(s);
  writeVectorPoint(e);
  gCur = e;
  endObject();
}

// The points a record of bytes can hold after its head.
int64_t pointsRoom(int64_t bytes, int64_t head) { return std::max<int64_t>(0, (bytes - head) / (2 * gCoordWidth)); }

void polyline(int64_t bytes) {
  int64_t n = std::min<int64_t>(gIn.le16(), pointsRoom(bytes, 8));
  if (!writing() || n < 2) return;
  if (tracing()) printf("POLYLINE...Number of points: %d\n", int(n));
  beginObject(0, 1);
  writePen();
  for (int64_t k = 0; k < n; k++) {
    Pt p;
    InReadXYPoint(p);
    writeVectorPoint(p);
  }
  endObject();
}

void polygonPoints(int64_t n) {
  beginObject(1, 1);
  writePen();
  writeBrush();
  Pt first, p;
  InReadXYPoint(first);
  gCur = first;
  writeVectorPoint(first);
  p = first;
  for (int64_t k = 1; k < n; k++) {
    InReadXYPoint(p);
    writeVectorPoint(p);
  }
  if (!(p == first)) writeVectorPoint(first);
  endObject();
}

void polygon(int64_t bytes) {
  int64_t n = std::min<int64_t>(gIn.le16(), pointsRoom(bytes, 8));
  if (!writing() || n < 2) return;
  if (tracing()) printf("POLYGON...Number of points: %d\n", int(n));
  polygonPoints(n);
}

void polyPolygon(int64_t bytes) {
  // One polygon is drawn too: it is how some programs write every filled shape.
  int64_t k = gIn.le16();
  if (!writing() || k < 1) return;
  if (tracing()) printf("POLY POLYGON...Number of Polygons: %d\n", int(k));
  int64_t counts[kMaxPolygons], total = 0;
  for (int64_t i = 0; i < k; i++) {
    int64_t c = gIn.le16();
    if (i < kMaxPolygons) counts[i] = c;
    total += c;
  }
  // The points of every polygon must fit in the record.
  if (total > pointsRoom(bytes, 8 + 2 * k)) return;
  for (int64_t i = 0; i < std::min<int64_t>(k, kMaxPolygons); i++) {
    if (counts[i] >= 2) polygonPoints(counts[i]);
    else gIn.skip(size_t(counts[i] * 2 * gCoordWidth));
  }
}

void rectangle() {
  Rect r;
  InReadRectCoordinates(r);
  if (!writing()) return;
  if (tracing()) printf("RECTANGLE...\n");
  r.right = clamp32(int64_t(r.right) - 1);
  r.bottom = clamp32(int64_t(r.bottom) - 1);
  beginObject(1, 1);
  writePen();
  writeBrush();
  for (Pt p : {Pt{r.left, r.top}, Pt{r.right, r.top}, Pt{r.right, r.bottom}, Pt{r.left, r.bottom}, Pt{r.left, r.top}})
    writeVectorPoint(p);
  gCur = {r.left, r.top};
  endObject();
}

void roundRect() {
  int32_t ch = gIn.sle16(), cw = gIn.sle16();
  Rect r;
  InReadRectCoordinates(r);
  if (!writing()) return;
  if (tracing()) printf("ROUND RECTANGLE...\n");
  vdrl::PutBControl(GROBJECT, 1);
  vdrl::PutBControl(GRCLOSED, 4);
  vdrl::PutBControl(LINEPROP, 2);
  writeVectorPoint({r.left, r.top});
  writeVectorSize(clamp32(int64_t(r.right) - r.left), clamp32(int64_t(r.bottom) - r.top));
  writeVectorSize(cw / 2, ch / 2);
  writePen();
  writeBrush();
  gCur = {r.right, r.bottom};
  endObject();
}

void ellipse() {
  Rect r;
  InReadRectCoordinates(r);
  if (!writing()) return;
  if (tracing()) printf("ELLIPSE...width = %ld, height = %ld,\n", long(r.right) - r.left, long(r.bottom) - r.top);
  beginObject(-1, 2);
  vdrl::PutBControl(GRCLOSED, 1);
  writePen();
  writeBrush();
  for (Pt p : {Pt{r.left, r.top}, Pt{r.right, r.top}, Pt{r.left, r.bottom}}) writeVectorPoint(p);
  gCur = {r.right, r.bottom};
  endObject();
}

struct Arc {
  Pt start, end, centre;
  Rect box;
  int32_t a = 0, b = 0;
};

Arc readArc() {
  Arc arc;
  InReadYXPoint(arc.end);
  InReadYXPoint(arc.start);
  InReadRectCoordinates(arc.box);
  arc.centre.x = trunc32(arc.box.left + 0.5 * (double(arc.box.right) - arc.box.left));
  arc.centre.y = trunc32(arc.box.top + 0.5 * (double(arc.box.bottom) - arc.box.top));
  arc.a = clamp32(int64_t(arc.centre.x) - arc.box.left);
  arc.b = clamp32(int64_t(arc.centre.y) - arc.box.top);
  return arc;
}

// Counter-clockwise from the positive x axis, y pointing up.
double angleOf(const Pt& c, const Pt& p) {
  double dx = double(p.x) - c.x;
  if (p.y == c.y) return c.x >= p.x ? kPi : 0;
  if (p.y < c.y) {
    double h = double(c.y) - p.y;
    if (dx > 0) return std::atan(h / dx);
    if (dx == 0) return 1.570796325;
    return kPi - std::atan(h / -dx);
  }
  double h = double(p.y) - c.y;
  if (dx < 0) return kPi + std::atan(h / -dx);
  if (dx == 0) return 4.712388975;
  return 6.2831853 - std::atan(h / dx);
}
// The quarter angles come out whole: the product is nudged past its rounding error.
int32_t degrees(double a) { return trunc32(180 * a / kPi + 1e-9); }
int32_t floorOf(double v) { return trunc32(std::floor(v + 1e-9)); }

void writeArcObject(const Arc& arc, int closed, int32_t from, int32_t to, bool withLines) {
  beginObject(closed, 2);
  writeVectorPoint(arc.centre);
  writeVectorSize(arc.a, arc.b);
  vdrl::PutXYControl(GRSCALE, from, to);
  vdrl::PutIControl(GRROTATE, 0);
  if (withLines) {
    writePen();
    writeBrush();
  }
  vdrl::PutBControl(GROBJECT, 0);
}

void arcRecord() {
  Arc arc = readArc();
  if (!writing()) return;
  if (tracing()) printf("ARC...\n");
  writeArcObject(arc, 3, degrees(angleOf(arc.centre, arc.start)), degrees(angleOf(arc.centre, arc.end)), true);
  gCtx.vectors = true;
  gCur = arc.end;
}

// A point relative to the centre (y downward) moved onto the ellipse along its ray.
Pt onRay(Pt p, int32_t a, int32_t b) {
  if (p.x == 0) return {0, -(-p.y > 0 ? b : -b)};
  double m = -double(p.y) / p.x;  // the slope, y upward
  double ad = a, bd = b;
  double root = std::sqrt(bd * bd + ad * ad * m * m);
  double x = root == 0 ? 0 : ad * bd / root;
  int32_t xi = trunc32(p.x < 0 ? -x : x);
  int32_t yi = trunc32(m * xi);
  if (tracing()) printf("\tCaluclating Arc Intercept...slope: %f   square root of: %f\n", m, bd * bd + ad * ad * m * m);
  return {xi, clamp32(-int64_t(yi))};
}

// The two points where the line through p and q (relative to the centre) meets the
// ellipse, computed exactly and rounded down; p's side first.
void onChord(Pt& p, Pt& q, int32_t a, int32_t b) {
  if (tracing()) printf("\tCaluclating Chord Intercept...\n");
  double ad = a, bd = b;
  if (ad == 0 || bd == 0) return;
  double px = p.x, py = p.y, dx = double(q.x) - p.x, dy = double(q.y) - p.y;
  if (dx == 0 && dy == 0) return;
  // (px + t dx)^2 / a^2 + (py + t dy)^2 / b^2 = 1
  double A = dx * dx / (ad * ad) + dy * dy / (bd * bd);
  double B = 2 * (px * dx / (ad * ad) + py * dy / (bd * bd));
  double C = px * px / (ad * ad) + py * py / (bd * bd) - 1;
  double disc = B * B - 4 * A * C;
  if (disc < 0) return;  // the line misses the ellipse: the points stay
  double r = std::sqrt(disc), t0 = (-B - r) / (2 * A), t1 = (-B + r) / (2 * A);
  p = {floorOf(px + t0 * dx), floorOf(py + t0 * dy)};
  q = {floorOf(px + t1 * dx), floorOf(py + t1 * dy)};
}

void lineSegment(const Pt& from, const Pt& to) {
  beginObject(-1, 1);
  writeVectorPoint(from);
  writeVectorPoint(to);
  endObject();
}

void pieOrChord(bool pie) {
  Arc arc = readArc();
  if (!writing()) return;
  if (tracing()) printf(pie ? "PIE...\n" : "CHORD...\n");
  Pt s = {clamp32(int64_t(arc.start.x) - arc.centre.x), clamp32(int64_t(arc.start.y) - arc.centre.y)};
  Pt e = {clamp32(int64_t(arc.end.x) - arc.centre.x), clamp32(int64_t(arc.end.y) - arc.centre.y)};
  if (pie) {
    s = onRay(s, arc.a, arc.b);
    e = onRay(e, arc.a, arc.b);
  } else {
    onChord(s, e, arc.a, arc.b);
  }
  arc.start = {clamp32(int64_t(s.x) + arc.centre.x), clamp32(int64_t(s.y) + arc.centre.y)};
  arc.end = {clamp32(int64_t(e.x) + arc.centre.x), clamp32(int64_t(e.y) + arc.centre.y)};
  int32_t from = degrees(angleOf(arc.centre, arc.start)), to = degrees(angleOf(arc.centre, arc.end));
  vdrl::PutBControl(GROUPTYP, 2);
  vdrl::PutBControl(GRCLOSED, 1);
  vdrl::PutBControl(GROUPTYP, 1);
  vdrl::PutBControl(GROUPTYP, 1);
  vdrl::PutIControl(PROGSPEC, 0);
  writeArcObject(arc, 3, from, to, true);
  gCtx.vectors = true;
  if (pie) {
    writeBrush();
    lineSegment(arc.end, arc.centre);
    lineSegment(arc.centre, arc.start);
  } else {
    lineSegment(arc.end, arc.start);
  }
  for (int k = 0; k < 3; k++) vdrl::PutBControl(GROUPTYP, 0);
  gCur = pie ? arc.centre : arc.start;
  beginObject(pie ? 5 : 6, 2);
  writePen();
  writeBrush();
  writeVectorPoint(arc.centre);
  writeVectorSize(arc.a, arc.b);
  vdrl::PutXYControl(GRSCALE, from, to);
  vdrl::PutIControl(GRROTATE, 0);
  vdrl::PutBControl(GROBJECT, 0);
}

// ---- Text ----
void createFont(int64_t bytes) {
  Obj o;
  o.type = kFont;
  Font& f = o.font;
  int32_t h = yValueAbs(gIn.sle16());
  f.height = h < 0 ? std::abs(h * 100 / 56) : h == 0 ? 160 : h;
  f.width = gIn.sle16();
  f.esc = gIn.sle16() / 10;
  f.orient = gIn.sle16();
  f.weight = gIn.sle16();
  f.italic = uint8_t(gIn.u8());
  f.underline = uint8_t(gIn.u8());
  f.strike = uint8_t(gIn.u8());
  f.charset = uint8_t(gIn.u8());
  for (int k = 0; k < 3; k++) gIn.u8();  // precisions and quality
  f.pitch = uint8_t(gIn.u8());
  (void)bytes;  // the face name is not written: the family chooses the font
  addObject(o);
}

void setTextColor() {
  uint32_t c = gIn.le32() & 0xFFFFFF;
  if (!writing()) return;
  gText.color = c;
  gText.cls = rgbSum(c) < 761 ? 17 : 13;
}

void writeFont() {
  static const char* const kFamily[6] = {"Helvetica", "Times Roman", "Helvetica", "Courier", "Zapf Chancery",
                                         "Zapf Chancery"};
  vdrl::PutIControl(FONTSIZE, gText.size);
  vdrl::PutSControl(FONTNAME, kFamily[gText.family]);
  vdrl::PutBControl(ALIGNTYP, (gText.align & 6) == 6 ? 2 : int(gText.align >> 1 & 1));
  vdrl::PutLControl(COLOR, long(0x84000000u | gText.color));
  vdrl::PutBControl(BORDER, gText.cls);
  uint32_t changed = gText.style ^ gTextLast.style;
  if (changed & kStrike) vdrl::PutBControl(STRIKOUT, gText.style & kStrike ? 45 : 0);
  if (changed & kUnderline) vdrl::PutBControl(UNDERSCR, gText.style & kUnderline ? 1 : 0);
  bool bold = gText.style & kBold, italic = gText.style & kItalic;
  vdrl::PutBControl(FONTATTR, italic && bold ? 3 : italic ? 1 : bold ? 2 : 0);
  gTextLast = gText;
}

// The reference point moved from the text's top or bottom to its baseline.
void alignVertically(Pt& p) {
  if (gMap.ext.y == 0) return;
  if (gMap.yws == 0 || !gMap.yDone) setYWinScale();
  double w = gMap.yws;
  if (w == 0) return;
  int64_t s = gText.height;
  uint32_t v = gText.align & 24;
  if (v == 24) return;
  if (v == 8) p.y = trunc32(p.y - double(s * 100 / 432) / w);
  else p.y = trunc32(p.y + double(s * 100 / 144) / w);
}

void advance(const Pt& p, int64_t count) {
  int64_t x = gCur.x + count * gText.height;
  if (x > gTextMax.x) gCur = {gMap.org.x, clamp32(int64_t(gText.height) + p.y)};
  else gCur.x = clamp32(x);
}

void writeText(const Pt& p, const uint8_t* text, int64_t count) {
  vdrl::PutBControl(CALLOUT, 1);
  vdrl::PutIControl(PROGSPEC, 0);
  writeVectorPoint(p);
  writeFont();
  vdrl::PutIControl(GRROTATE, gText.esc);
  vdrl::PutBControl(CALLOUT, 2);
  for (int64_t k = 0; k < count && text[k]; k++) {
    int c = text[k];
    if ((c >= 0x20 && c <= 0x7E) || !PutCharName(c)) PutChar(c);
  }
  vdrl::PutBControl(CALLOUT, 0);
  vdrl::PutIControl(GRROTATE, 0);
}

constexpr int64_t kTextOutMax = 150, kExtTextMax = 500;

void textOut() {
  int64_t count = gIn.le16();
  // Longer text, or text before any window, is not drawn.
  if (count > kTextOutMax || gTextMax.x == 0 || gTextMax.y == 0) return;
  uint8_t text[kTextOutMax + 2] = {};
  for (int64_t k = 0; k < count + (count & 1); k++) text[k] = uint8_t(gIn.u8());
  Pt p;
  InReadYXPoint(p);
  int32_t x = p.x;
  if (!writing()) return;
  if (gText.align & 1) p = gCur;
  alignVertically(p);
  if ((gText.align & 6) == 0 && x > 0 && x < gTextMax.x) p.x = x;
  if (gText.align & 1) advance(p, count);
  writeText(p, text, count);
}

void extTextOut(int64_t bytes) {
  Pt p;
  InReadYXPoint(p);
  int64_t count = gIn.le16();
  uint32_t options = gIn.le16();
  if (options & 6) gIn.skip(8);  // the clipping or opaque rectangle
  uint8_t text[kExtTextMax + 1] = {};
  int64_t n = std::min(std::min<int64_t>(bytes - 14, kExtTextMax), count);
  for (int64_t k = 0; k < n; k++) text[k] = uint8_t(gIn.u8());
  if (!writing()) return;
  if (gText.align & 1) {
    p = gCur;
    advance(p, count);
  }
  alignVertically(p);
  writeText(p, text, n);
}

// ---- The record loop ----
void endMeasuring() {
  if (!writing()) gCtx.recPos = gCtx.recEnd;
}

void dispatch(int func, int64_t bytes) {
  switch (func) {
    case 0x0000: gCtx.recPos = gCtx.recEnd; break;
    case 0x001E:
      if (++gCtx.dcDepth == 2) resetClip();
      break;
    case 0x0127: gCtx.dcDepth--; break;
    case 0x00F7: case 0x00F8: case 0x01F9: case 0x02FD: case 0x06FE: case 0x06FF:
      addObject(Obj{});
      break;
    case 0x0104:
      if (writing()) {
        static constexpr const char* kRop[17] = {
            "--- ERROR ---", "BLACK", "NOT_MERGE_PEN", "MASK_NOT_PEN", "NOT_COPY_PEN", "MASK_PEN_NOT",
            "NOT", "XOR_PEN", "NOT_MASK_PEN", "MASK_PEN", "NOT_XOR_PEN", "NO_OP",
            "MERGE_NOT_PEN", "COPY_PEN", "MERGE_PEN_NOT", "MERGE_PEN", "WHITE"};
        uint32_t rop = gIn.le16();
        if (tracing()) printf("SETROP2 - %13s.\n", kRop[rop < 17 ? rop : 0]);
      }
      break;
    case 0x0107:
      if (writing()) {
        uint32_t mode = gIn.le16();
        if (tracing()) printf("SET STRETCH BLT MODE.\n\tMode: %d\n", int(mode));
      }
      break;
    case 0x0142:
      if (writing()) IbmpCreateDIBPatternBrush();
      break;
    case 0x0F43: IbmpProcessStretchDIB(true, bytes); break;
    case 0x0B41: IbmpProcessStretchDIB(false, bytes); break;
    case 0x0102:
      if (writing()) gBkMode = gIn.le16();
      break;
    case 0x0103:
      if (writing()) setMapMode();
      break;
    case 0x0201:
      if (writing() || gCtx.firstBk) setBkColor();
      if (!writing()) gCtx.firstBk = false;
      break;
    case 0x020B:
      setWindowOrigin();
      gCtx.seenOrg = true;
      if (gCtx.seenExt) endMeasuring();
      break;
    case 0x020C:
      setWindowExtent();
      gCtx.seenExt = true;
      if (gCtx.seenOrg) endMeasuring();
      break;
    case 0x0213: lineTo(); break;
    case 0x0214:
      if (writing()) moveTo();
      endMeasuring();
      break;
    case 0x012D:
      if (writing()) selectObject();
      break;
    case 0x01F0:
      if (writing()) deleteObject();
      break;
    case 0x02FA:
      if (writing()) createPen();
      break;
    case 0x02FB: createFont(bytes); break;
    case 0x012E:
      if (writing()) gText.align = gIn.le16();
      break;
    case 0x0209: setTextColor(); break;
    case 0x0521: textOut(); break;
    case 0x0A32: extTextOut(bytes); break;
    case 0x02FC:
      if (writing()) createBrush();
      break;
    case 0x0324: polygon(bytes); endMeasuring(); break;
    case 0x0325: polyline(bytes); endMeasuring(); break;
    case 0x0416: intersectClipRect(); break;
    case 0x0418: ellipse(); endMeasuring(); break;
    case 0x041B: rectangle(); endMeasuring(); break;
    case 0x0538: polyPolygon(bytes); endMeasuring(); break;
    case 0x061C: roundRect(); endMeasuring(); break;
    case 0x0817: arcRecord(); break;
    case 0x081A: pieOrChord(true); endMeasuring(); break;
    case 0x0830: pieOrChord(false); break;
    default: break;  // records without a picture of their own
  }
}

void readData() {
  gObjects.clear();
  gCtx.vectors = false;
  gCtx.bkColor = 0x88FFFFFF;
  gCtx.dcDepth = 0;
  gCtx.seenOrg = gCtx.seenExt = false;
  // The metafile ends at its own size, and never past the picture.
  gCtx.recEnd = std::min<int64_t>(int64_t(gCtx.fileWords) * 2, windowEnd() - gCtx.hdrPos);
  while (gCtx.recPos < gCtx.recEnd && !ErrType) {
    const int64_t start = gCtx.hdrPos + gCtx.recPos;
    if (!gIn.fits(size_t(start), 6)) break;
    const int64_t bytes = int64_t(gIn.le32At(size_t(start))) * 2;
    const int func = gIn.le16At(size_t(start) + 4);
    if (bytes < 6 || bytes > kMaxRecord || start + bytes > windowEnd()) break;
    gCtx.recPos += bytes;
    // A record's reads stay inside the record: a field it cuts short is damage,
    // and the picture is given up.
    gIn.seek(size_t(start) + 6);
    gIn.pushLimit(size_t(bytes) - 6);
    try {
      dispatch(func, bytes);
    } catch (const KvByteError&) {
      ReportError(VD_ERR_READ);
      gCtx.recPos = gCtx.recEnd;
    }
    gIn.popLimit();
  }
  gObjects.clear();
}

void lookAhead() {
  int64_t keep = gCtx.recPos;
  int display = Display;
  gMode = 0;
  Display = 0;
  readData();
  gMode = 1;
  Display = display;
  gCtx.recPos = keep;
  clearWindowScales();
}

// ---- Headers ----
void readFileHeader() {
  gCtx.hdrPos = int64_t(gIn.tell());
  gCtx.type = uint16_t(gIn.le16());
  gCtx.hdrWords = uint16_t(gIn.le16());
  gCtx.version = uint16_t(gIn.le16());
  gCtx.fileWords = gIn.le32();
  gCtx.objects = uint16_t(gIn.le16());
  gCtx.maxRecord = gIn.le32();
  gCtx.params = uint16_t(gIn.le16());
  gCtx.recPos = int64_t(gCtx.hdrWords) * 2;
}

// The data after the PIC header: a metafile with or without its placeable header.
int classify(int32_t mapMode, const PicPlace& pl) {
  int first = gIn.atEnd() ? -1 : gIn.peek();
  if (first == 0xD7) {
    gIn.skip(6);
    Pt tl, br;
    InReadXYPoint(tl);
    InReadXYPoint(br);
    gCtx.bbox = {tl.x, tl.y, br.x, br.y};
    gCtx.placeUpi = gIn.le16();
    gIn.le32();
    gIn.le16();
    readFileHeader();
    setUnitsScale(gCtx.placeUpi, mapMode);
    if (gCtx.version != 0x300) return 0;
    // The box's corner and size are the window; the frame takes the size the PIC
    // gives the picture in the text, in twips like every other frame.
    gMap.org = {gCtx.bbox.left, gCtx.bbox.top};
    gMap.ext = gTextMax = {clamp32(int64_t(gCtx.bbox.right) - gCtx.bbox.left), clamp32(int64_t(gCtx.bbox.bottom) - gCtx.bbox.top)};
    gCtx.kind = 1;
    startFrame(gCtx.width, gCtx.height, pl);
    return 1;
  }
  if (first == 1) {
    readFileHeader();
    setUnitsScale(1000, mapMode);
    if (gCtx.version != 0x300) return 0;
    gCtx.kind = 1;
    gMap.org = gCtx.origin;
    gMap.ext = gTextMax = {clamp32(int64_t(gCtx.origin.x) + gCtx.scaledW), clamp32(int64_t(gCtx.origin.y) + gCtx.scaledH)};
    startFrame(gCtx.width, gCtx.height, pl);
    return 1;
  }
  if (first == 'B' && gIn.fits(gIn.tell(), 2) && gIn.u8At(gIn.tell() + 1) == 'M') {
    // A bitmap file: its pixels count as twips, as a bitmap picture's do.
    setUnitsScale(1000, 8);
    gMap.org = gCtx.origin;
    gMap.ext = gTextMax = {clamp32(int64_t(gCtx.origin.x) + gCtx.width), clamp32(int64_t(gCtx.origin.y) + gCtx.height)};
    gCtx.kind = 2;
    return IbmpInitializeBitmap(pl) ? 2 : -1;
  }
  return 0;
}

// Kinds of linked files by extension; 0 when not known.
int linkKind(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return 0;
  std::string ext = name.substr(dot + 1);
  bool upper = !ext.empty() && ext[0] >= 'A' && ext[0] <= 'Z';
  static const struct {
    const char* ext;
    int kind;
  } kKinds[] = {{"BMP", 34}, {"WMF", 26}, {"EMF", 36}, {"PCX", 20}, {"GIF", 30}, {"JPG", 35},
                {"TIF", 24}, {"PNG", 37}, {"RAS", 50}, {"RS", 50},  {"GEM", 33}, {"WPG", 25},
                {"PCT", 27}, {"EPS", 9},  {"CGM", 29}, {"HGL", 31}, {"XWD", 21}, {"DXF", 32}};
  for (const auto& k : kKinds) {
    std::string want = k.ext;
    if (!upper)
      for (char& c : want) c = char(c - 'A' + 'a');
    if (ext == want) return k.kind;
  }
  return 0;
}

void linkedFile(const PicPlace& pl) {
  // The name ends at its length, at a byte that is no letter, or at the picture's end.
  int len = gIn.atEnd() ? 0 : gIn.u8();
  if (!gIn.atEnd() && gIn.peek() == 0) len = 1, gIn.skip(1);
  const size_t from = gIn.tell();
  std::string name;
  for (int k = 0; k < len && !gIn.atEnd(); k++) {
    int c = gIn.u8();
    if (c < 32 || c > 126) break;
    name += char(c);
  }
  if (name.find('.') == std::string::npos) {
    gIn.seek(from);
    name.clear();
    for (int k = 0; k < 254 && gIn.remaining() >= 2; k++) {
      int c = gIn.le16();
      if (c == 0) break;
      if ((c & 0xFF) >= 32 && (c & 0xFF) <= 126) name += char(c & 0xFF);
    }
  }
  int kind = linkKind(name);
  if (!kind) return;
  gCtx.link = name;
  gCtx.kind = kind;
  startFrame(gCtx.scaledW, gCtx.scaledH, pl);
  vdrl::PutBControl(FRAMPROP, kind == 50 ? 2 : kind);
  vdrl::PutBControl(FRAMPROP, 12);
  vdrl::PutBControl(GROBJECT, 1);
  for (Pt p : {Pt{0, 0}, Pt{gCtx.scaledW, 0}, Pt{0, gCtx.scaledH}}) writeFramePoint(p);
  vdrl::PutSControl(GRFILE, name.c_str());
  vdrl::PutBControl(GROBJECT, 0);
  vdrl::PutBControl(FRAMPROP, 1);
  endFrame();
}

// The PIC's size, crop, scale, borders and origin (from offset 14).
// A bitmap picture holds a BITMAP where a metafile's rectangle stands, and its
// scale counts as 100 percent.
void commonFields(int cbHeader, bool bitmap = false) {
  gMap.srcW = int32_t(gIn.le16());
  gMap.srcH = int32_t(gIn.le16());
  gIn.seek(14);
  if (bitmap) {
    gDib.width = gMap.srcW, gDib.height = gMap.srcH;
    IbmpReadBITMAP();
  } else {
    Pt tl, br;
    InReadXYPoint(tl);
    InReadXYPoint(br);
    gIn.skip(6);
  }
  gCtx.goalW = gIn.sle16();
  gCtx.goalH = gIn.sle16();
  gTr.scaleX = int32_t(gIn.le16());
  gTr.scaleY = int32_t(gIn.le16());
  if (bitmap) gTr.scaleX = gTr.scaleY = 1000;
  gCtx.scaledW = clamp32(int64_t(gCtx.goalW) * gTr.scaleX / 1000);
  gCtx.scaledH = clamp32(int64_t(gCtx.goalH) * gTr.scaleY / 1000);
  gTr.cropL = gIn.sle16();
  gTr.cropT = gIn.sle16();
  gTr.cropR = gIn.sle16();
  gTr.cropB = gIn.sle16();
  int64_t w = int64_t(gCtx.scaledW) - gTr.cropL - gTr.cropR, h = int64_t(gCtx.scaledH) - gTr.cropT - gTr.cropB;
  gIn.le16();
  readBorder(gTr.bordX, gTr.bordY);
  w += 2 * int64_t(gTr.bordX);
  h += 2 * int64_t(gTr.bordY);
  if (gBorder.shadow && gBorder.type != 3) {
    int64_t sw = gBorder.twips, shift = 0;
    if (sw < 80) shift = 40 - sw / 2, sw = 80;
    w += sw - shift;
    h += sw - shift;
  }
  gCtx.width = clamp32(w);
  gCtx.height = clamp32(h);
  gCtx.origin.x = gIn.sle16();
  gCtx.origin.y = gIn.sle16();
  gIn.seek(size_t(cbHeader));
}

void writeUnsupported(const char* text) {
  vdrl::PutBControl(PARSTART, 0);
  vdrl::PutBControl(FONTATTR, 2);
  PutString(text);
  vdrl::PutBControl(FONTATTR, 0);
  PutOut(13);
}

void resetPicture() {
  gCtx = Ctx{};
  gTr = Translate{};
  clearWindowScales();
  // Each picture starts from its own window: nothing of the one before holds.
  gMap.org = gMap.ext = gTextMax = Pt{};
  gMap.srcW = gMap.srcH = 0;
  resetClip();
  gMode = 1;
  gCoordWidth = 2;
  gDib = Dib{};
}

// The pixels of a bitmap picture and the end of its frame; a bitmap that cannot
// be decoded leaves its frame closed and the picture given up.
int finishBitmap() {
  IbmpProcessBitmap(false, false);
  endFrame();
  if (ErrType == VD_ERR_READ) {
    ErrType = 0;
    return VD_ERR_READ;
  }
  return ErrType;
}

}  // namespace

void ResetPictures() {
  resetPicture();
  gIn = KvByteReader(nullptr, 0);
  gMap = Map{};
  gObjects.clear();
  gPen = Pen{};
  gBrush = Brush{};
  gBkMode = 2;
  gText = gTextLast = TextState{};
  gBorder = Border{};
  gCur = Pt{};
  // Side files are numbered afresh beside this run's target.
  gTargetPathSet = false;
  gRasterId = 0;
  if (gRaster.file) fclose(gRaster.file);  // a run that ended inside a bitmap
  gRaster = Raster{};
}

namespace {

// The picture after its PIC's first field; a PIC or a header cut short throws.
int convertPicture(const PicPlace& pl) {
  uint32_t lcb = gIn.le32();
  if (lcb == 1) {
    if (gIn.le32() >= 88) writeUnsupported("** EMF Graphics Not Supported. **");
    return 0;
  }
  // Nothing past the PIC's own length is the picture's.
  if (lcb < 58 || lcb > gIn.size()) return VD_ERR_READ;
  gIn.seek(0);
  gIn.pushLimit(lcb);
  gIn.seek(4);
  int cbHeader = int(gIn.le16());
  gCtx.borderWidth = cbHeader == 68 ? 4 : 2;
  int32_t mm = int32_t(gIn.le16());
  if (cbHeader < 58 || int64_t(cbHeader) > windowEnd()) return VD_ERR_READ;
  if (mm == 98) {
    writeUnsupported("** TIFF Graphics Not Supported. **");
    return 0;
  }
  if (!((mm >= 1 && mm <= 8) || mm == 99 || mm == 100 || mm == 102)) return 0;
  gIn.seek(8);
  commonFields(cbHeader, mm == 99);
  if (mm == 99) {
    // The window of a bitmap picture: its origin and size at 1000 units per inch.
    gMode = 0;
    setUnitsScale(1000, 8);
    gMap.org = gCtx.origin;
    gMap.ext = gTextMax = {clamp32(int64_t(gCtx.origin.x) + gCtx.width), clamp32(int64_t(gCtx.origin.y) + gCtx.height)};
    gMode = 1;
    gCtx.kind = 2;
    if (!IbmpInitializeWWBitmap(pl)) return VD_ERR_READ;
    return finishBitmap();
  }
  if (mm == 102) {
    linkedFile(pl);
    return 0;
  }
  int kind = classify(mm, pl);
  if (kind < 0) {
    if (gCtx.frameStarted) endFrame();
    return VD_ERR_READ;
  }
  if (kind == 0) return 0;
  if (kind == 2) return finishBitmap();
  lookAhead();
  gPen = Pen{};
  gBrush = Brush{};
  gBkMode = 2;
  readData();
  endFrame();
  if (ErrType == VD_ERR_READ) {  // a bitmap of the metafile could not be decoded
    ErrType = 0;
    return VD_ERR_READ;
  }
  return ErrType;
}

}  // namespace

int ConvertPicture(const uint8_t* data, size_t size, const PicPlace& pl) {
  resetPicture();
  gIn = KvByteReader(data, size);
  try {
    return convertPicture(pl);
  } catch (const KvByteError&) {
    // A PIC, a header or a bitmap description cut short: nothing of the frame
    // is left open.
    if (gCtx.frameStarted) endFrame();
    return VD_ERR_READ;
  }
}

void PutOutGraphic(int64_t pic, const PicPlace& place) {
  if (CrFlag) InitPara();
  int err = Within(pic, 4) ? ConvertPicture(StreamData() + pic, size_t(StreamSize() - pic), place) : int(VD_ERR_READ);
  if (err == 0) return;
  if (Generation == Gen::Word2) {
    ReportError(err);
    return;
  }
  for (const char* p = "\n{{Unable to process this graphic}}\n"; *p; p++) PutChar(*p);
}

}  // namespace ww
