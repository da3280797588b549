// The Interleaf reader's shapes: the argument readers of straight lines,
// polygon groups, ellipses, vector lists with their point lists and named
// objects, the fill and edge readers that turn Interleaf colours, patterns,
// transparency and line values into fill and border records, and the number
// readers of the graphics syntax. In the measuring pass the readers widen the
// drawing's extent instead of writing points.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

long PlotCount = 0;

namespace {
// What one object leaves for the next, in one block: a drawing read again from
// what its reading made compares it and sets it again whole.
struct ShapeState {
  int32_t Xbase, Ybase, Xval, Yval;
  int32_t ArcX[6], ArcY[6];
  double ArcDX[6], ArcDY[6];
  // Arc geometry: the centre and radii in thousandths, the centre in inches, the
  // rotation in whole degrees.
  long CenterX, CenterY, RadiusX, RadiusY;
  double CentX, CentY;
  long RotAngle;
  bool arcIsLine, arcIsCircle;
  long arcError;
  long segmentsLeft;
  int32_t vertexX, vertexY, nextX, nextY, previousX, previousY;
  long bezFlags;
  int vertexCount;
  int cmykIndex;
  uint8_t fillPattern, xFillPattern;
  bool transparentFill;
  int lineCMYK;
  bool transparentLine;
  long lineWidth;
  int linePattern;
  long oldBorderTexture, oldBorderThickness;
  // A version-4 arc keeps its texture and border style for the arc's records.
  bool oldArc;
  long oldArcTexture, oldArcStyle;
} shapes;
int32_t &Xbase = shapes.Xbase, &Ybase = shapes.Ybase, &Xval = shapes.Xval, &Yval = shapes.Yval;
int32_t (&ArcX)[6] = shapes.ArcX;
int32_t (&ArcY)[6] = shapes.ArcY;
double (&ArcDX)[6] = shapes.ArcDX;
double (&ArcDY)[6] = shapes.ArcDY;
long &CenterX = shapes.CenterX, &CenterY = shapes.CenterY, &RadiusX = shapes.RadiusX, &RadiusY = shapes.RadiusY;
double &CentX = shapes.CentX, &CentY = shapes.CentY;
long& RotAngle = shapes.RotAngle;
bool &arcIsLine = shapes.arcIsLine, &arcIsCircle = shapes.arcIsCircle;
long& arcError = shapes.arcError;
long& segmentsLeft = shapes.segmentsLeft;
int32_t &vertexX = shapes.vertexX, &vertexY = shapes.vertexY, &nextX = shapes.nextX, &nextY = shapes.nextY,
        &previousX = shapes.previousX, &previousY = shapes.previousY;
long& bezFlags = shapes.bezFlags;
int& vertexCount = shapes.vertexCount;
int& cmykIndex = shapes.cmykIndex;
uint8_t &fillPattern = shapes.fillPattern, &xFillPattern = shapes.xFillPattern;
bool& transparentFill = shapes.transparentFill;
int& lineCMYK = shapes.lineCMYK;
bool& transparentLine = shapes.transparentLine;
long& lineWidth = shapes.lineWidth;
int& linePattern = shapes.linePattern;
long &oldBorderTexture = shapes.oldBorderTexture, &oldBorderThickness = shapes.oldBorderThickness;
bool& oldArc = shapes.oldArc;
long &oldArcTexture = shapes.oldArcTexture, &oldArcStyle = shapes.oldArcStyle;

bool measuring() { return Il5Is(SkipContent); }

void point(int32_t x, int32_t y) {
  if (measuring()) {
    Iil5grCheckScanPt(x, y);
  } else {
    Iil5grWritePoint(x, y);
  }
}

int colorIndex(int32_t number, int none) {
  for (int i = 0; i < rgbMax && i < kIl5Colors; ++i)
    if (rgbMap[i].number == number) return i;
  return none;
}
}  // namespace

namespace {
// A digit of a short decimal: its digits as one integer, their count and the
// count of those after the point (-1 before a point).
void takeDigit(uint8_t c, uint64_t& digits, int& count, int& decimals) {
  digits = digits * 10 + unsigned(c - '0');
  ++count;
  decimals += decimals >= 0;
}
}  // namespace

double GetIlDouble() {
  char text[20];
  int n = 0;
  auto numeric = [](int c) { return isdigit(c) || c == '.' || c == '-'; };
  auto white = [](int c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; };
  // The number and the white space about it read in place when the buffer holds
  // them up to the byte that ends them, as the reading byte by byte below would;
  // a sign, digits and a point, the usual shape, have their value worked out on
  // the way.
  if (!Done && IRead >= 0) {
    long i = IRead;
    while (i < ILimit && white(InBuf[i])) ++i;
    const long start = i;
    uint64_t digits = 0;
    int count = 0, decimals = -1;
    bool plain = true;
    for (; i < ILimit; ++i) {
      const uint8_t c = InBuf[i];
      if (unsigned(c - '0') <= 9) {
        takeDigit(c, digits, count, decimals);
      } else if (c == '.') {
        plain = plain && decimals < 0;
        decimals = 0;
      } else if (c == '-') {
        plain = plain && i == start;
      } else {
        break;
      }
    }
    const long end = i;
    int last = -1;  // a byte that ends the number is read and stepped back over
    if (i < ILimit && white(InBuf[i])) {
      while (i < ILimit && white(InBuf[i])) ++i;
      last = InBuf[i - 1];
    }
    if (i < ILimit) {
      IRead = i;
      il5LastEnded = false;
      il5LastChar = last;
      if (plain && count > 0 && count <= 15) return VdDecimalValue(digits, decimals > 0 ? decimals : 0, InBuf[start] == '-');
      n = int(std::min(end - start, 19L));
      memcpy(text, InBuf + start, size_t(n));
      text[n] = 0;
      return n ? VdNumberValue(text) : 0;
    }
  }
  for (int c; (c = Il5Get()) >= 0;) {
    if (numeric(c)) {
      if (n < 19) text[n++] = char(c);
      continue;
    }
    if (white(c)) {
      Il5SkipWhite();
      if (n > 0) break;
      continue;
    }
    Il5Unget();
    break;
  }
  text[n] = 0;
  return n ? VdNumberValue(text) : 0;
}

namespace {
int32_t roundThous(double v) { return int32_t(floor(1000 * Il5Inches(v) + 0.5)); }
}  // namespace

int32_t GetRoundThous() { return roundThous(GetIlDouble()); }

uint32_t GetXLong() {
  uint32_t value = 0;
  int digits = 0;
  while (digits < 8 && ErrType == 0) {
    int c = Il5Peek();
    if (c < 0) break;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      Il5Get();
      continue;
    }
    const int digit = Il5HexValue(c);
    if (digit < 0) {
      il5State &= ~uint32_t(InPlotData);
      PlotCount = 0;
      return value;
    }
    Il5Get();
    value = value * 16 + uint32_t(digit);
    ++digits;
  }
  PlotCount -= digits / 2;
  return value;
}

void PutFill(int kind) {
  if (measuring()) {
    if (kind) Il5GetInteger();
    return;
  }
  switch (kind) {
    case 1:
      cmykIndex = colorIndex(int32_t(Il5GetInteger()), 0);
      break;
    case 2:
      if (Il5GetInteger() == 127) {
        transparentFill = true;
      } else if (xFillPattern != 13) {
        transparentFill = false;
      }
      break;
    case 3: {
      long n = Il5GetInteger();
      fillPattern = patternMap[n > 11 ? n % 11 : n];
      xFillPattern = xPatternMap[n >= 12 ? 2 : n];
      break;
    }
    default: {
      if (transparentFill) fillPattern = 0, xFillPattern = 13;
      const Il5Color& c = rgbMap[cmykIndex];
      PutBControl(PATTERN, fillPattern == 17 ? c.pattern : fillPattern);
      PutXBControl(XFPATTRN, xFillPattern);
      PutLControl(COLOR, long(0x81000000u | Il5ColorRgb(c)));
      break;
    }
  }
}

namespace {
// The line kinds of the border styles 1 to 8 (others 8).
uint8_t styleLineProp(long style) {
  static const uint8_t kPatterns[8] = {9, 21, 10, 18, 23, 22, 20, 19};
  return style >= 1 && style <= 8 ? kPatterns[style - 1] : 8;
}
}  // namespace

// What one object leaves for the next, the fill, the edge and the geometry read
// last, starts from the same values in every document a process converts.
void Il5InitShapes() {
  PlotCount = 0;
  shapes = ShapeState{};
  xFillPattern = 13;
  lineCMYK = 7;
  lineWidth = 100;
  linePattern = 8;
  oldBorderTexture = 17;
  oldBorderThickness = 8;
}

void PutOldBorder(int step, int factor) {
  long v = Il5GetInteger();
  if (step == 1) {
    oldBorderTexture = v;
  } else if (step == 2) {
    oldBorderThickness = v * factor;
  } else if (!measuring()) {
    PutBControl(LINEPROP, styleLineProp(v));
    PutLControl(GRTHICK, oldBorderThickness);
    PutBControl(BORDER, int(oldBorderTexture));
  }
}

namespace {
// An edge value (kinds 1, 2 and 4 an integer, kind 3 the width) kept for the
// edge's records.
void setEdge(int kind, long n, double width) {
  switch (kind) {
    case 1: lineCMYK = colorIndex(int32_t(n), 7); break;
    case 2: transparentLine = n == 127; break;
    case 3:
      lineWidth = long(100 * Il5Inches(width));
      if (lineWidth == 0) lineWidth = 100;
      break;
    default: linePattern = styleLineProp(n); break;
  }
}

void putEdgeRecords() {
  PutBControl(LINEPROP, linePattern >= 8 && linePattern <= 23 ? linePattern : 8);
  if (Il5ObjectLetter() == 6 || Il5ObjectLetter() == 7) transparentLine = false;
  if (transparentLine) {
    PutLControl(GRTHICK, 0);
    PutBControl(BORDER, 0);
    PutXBControl(XLPATTRN, 13);
    PutLControl(COLOR, long(0x82FFFFFFu));
  } else {
    const Il5Color& c = rgbMap[lineCMYK];
    PutLControl(GRTHICK, lineWidth / 12);
    PutBControl(BORDER, c.pattern != 0 && c.pattern != 13 ? 17 : 13);
    PutXBControl(XLPATTRN, 0);
    PutLControl(COLOR, long(0x82000000u | Il5ColorRgb(c)));
  }
}
}  // namespace

void PutEdge(int kind) {
  if (measuring()) {
    if (kind == 3) {
      GetIlDouble();
    } else if (kind != 5) {
      Il5GetInteger();
    }
    return;
  }
  if (kind == 5) {
    putEdgeRecords();
  } else if (kind == 3) {
    setEdge(kind, 0, GetIlDouble());
  } else {
    setEdge(kind, Il5GetInteger(), 0);
  }
}

void Il5ResetFill() { cmykIndex = 0; }
Il5StateBytes Il5ShapeState() { return {reinterpret_cast<uint8_t*>(&shapes), sizeof shapes}; }
int Il5FillIndex() { return cmykIndex; }

bool Il5FillArg(int arg, int first) {
  if (arg < first || arg > first + 2) return false;
  static const int kKinds[3] = {1, 2, 3};
  PutFill(kKinds[arg - first]);
  if (arg == first + 2) PutFill(0);
  return true;
}

bool Il5EdgeArg(int arg, int first) {
  if (arg < first || arg > first + 3) return false;
  static const int kKinds[4] = {1, 2, 3, 4};
  PutEdge(kKinds[arg - first]);
  if (arg == first + 3) PutEdge(5);
  return true;
}

void ProcessLineArg(int arg) {
  switch (arg) {
    case 4: Xbase = GetRoundThous(); break;
    case 5:
      Ybase = GetRoundThous();
      point(Xbase, Ybase);
      break;
    case 6: Xval = GetRoundThous(); break;
    case 7:
      Yval = GetRoundThous();
      point(Xval, Yval);
      if (measuring()) SkipObj(0);
      break;
    default:
      if (!Il5EdgeArg(arg, 8)) SkipArg();
      break;
  }
}


namespace {
constexpr int kLineArgs = 11;

bool blank(uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; }

// A number of a line's argument list read in place: an integer is digits (the
// program value may have a minus before them), a measure a short decimal as
// GetIlDouble works out at once. False for any other shape, which is left to
// the readers byte by byte.
bool integerAt(const uint8_t* in, long& i, long limit, bool sign, long& value) {
  const bool negative = sign && i < limit && in[i] == '-';
  if (negative) ++i;
  const long start = i;
  unsigned long v = 0;
  for (; i < limit && unsigned(in[i] - '0') <= 9; ++i) v = v * 10 + unsigned(in[i] - '0');
  if (i == start || i - start > 9) return false;
  value = negative ? -long(v) : long(v);
  return true;
}

bool measureAt(const uint8_t* in, long& i, long limit, double& value) {
  const bool negative = i < limit && in[i] == '-';
  if (negative) ++i;
  // The digits before the point and after it, as one integer.
  uint64_t digits = 0;
  auto run = [&] {
    const long from = i;
    for (unsigned d; i < limit && (d = unsigned(in[i] - '0')) <= 9; ++i) digits = digits * 10 + d;
    return int(i - from);
  };
  int count = run(), decimals = 0;
  if (i < limit && in[i] == '.') {
    ++i;
    decimals = run();
    count += decimals;
  }
  if (count == 0 || count > 15) return false;
  value = VdDecimalValue(digits, decimals, negative);
  return true;
}
}  // namespace

int Il5LineArgsInPlace(bool reservedThird) {
  if (Done || IRead < 0 || measuring()) return 0;
  const uint8_t* const in = InBuf;
  const long limit = ILimit;
  long i = IRead;
  // The values by argument number as version 11 counts them: integers in n,
  // measures in d. Without the reserved third argument the line's own numbers
  // from the fourth are one less.
  long n[kLineArgs + 1];
  double d[kLineArgs + 1];
  long ends[kLineArgs + 1];
  auto own = [reservedThird](int arg) { return reservedThird || arg < 3 ? arg : arg - 1; };
#pragma GCC unroll 11
  for (int arg = 1; arg <= kLineArgs; ++arg) {
    if (arg == 3 && !reservedThird) continue;
    if (arg > 1) {
      if (i >= limit || in[i] != ',') return 0;
      ++i;
    }
    while (i < limit && blank(in[i])) ++i;
    bool read = true;
    switch (arg) {
      case 3: i = Il5ArgEnd(in, i, limit); break;  // passed over as SkipArg passes it
      case 4: case 5: case 6: case 7: case 10: read = measureAt(in, i, limit, d[arg]); break;
      default: read = integerAt(in, i, limit, arg == 2, n[arg]); break;
    }
    if (!read) return 0;
    ends[arg] = i;
  }
  if (i >= limit || in[i] != ')') return 0;
  // An error in writing ends the reading after the argument that wrote, as it
  // ends the object loop.
  auto stopped = [&](int arg) {
    if (ErrType == 0) return false;
    IRead = ends[arg];
    return true;
  };
  il5State &= ~uint32_t(lineSegment);
  PutLControl(PROGSPEC, n[2]);
  if (stopped(2)) return 2;
  Xbase = roundThous(d[4]);
  Ybase = roundThous(d[5]);
  point(Xbase, Ybase);
  if (stopped(5)) return own(5);
  Xval = roundThous(d[6]);
  Yval = roundThous(d[7]);
  point(Xval, Yval);
  if (stopped(7)) return own(7);
  setEdge(1, n[8], 0);
  setEdge(2, n[9], 0);
  setEdge(3, 0, d[10]);
  setEdge(4, n[11], 0);
  putEdgeRecords();
  IRead = i;
  il5LastEnded = false;
  il5LastChar = -1;
  return own(kLineArgs);
}

void ProcessPolyArg(int arg) {
  switch (arg) {
    case 4: PutFill(3); break;
    case 5: PutFill(1); break;
    case 6:
      PutFill(2);
      if (!measuring()) {
        PutBControl(GROUPTYP, transparentFill ? 1 : 2);
        PutBControl(GRCLOSED, transparentFill ? 0 : 1);
        PutFill(0);
      }
      break;
    default: SkipArg(); break;
  }
}

// The ellipse's three points in order (the second and third exchanged when the
// second lies above or below both others); in the measuring pass each point
// widens the extent by 200 thousandths.
void ComputeEllipsePoints() {
  int32_t* x = ArcX;
  int32_t* y = ArcY;
  if ((y[1] < y[0] && y[1] < y[2]) || (y[1] > y[0] && y[1] > y[2])) {
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
  }
  for (int i = 0; i < 3; ++i) {
    if (measuring()) {
      Iil5grCheckScanPt(x[i] + 200, y[i] + 200);
      Iil5grCheckScanPt(x[i] - 200, y[i] - 200);
    } else {
      Iil5grWritePoint(x[i], y[i]);
    }
  }
}

void ProcessEllipseArg(int arg) {
  if (arg >= 4 && arg <= 9) {
    int i = (arg - 4) / 2;
    (arg % 2 == 0 ? ArcX : ArcY)[i] = GetRoundThous();
    return;
  }
  switch (arg) {
    case 10:
      ComputeEllipsePoints();
      if (measuring()) {
        SkipObj(0);
        return;
      }
      Il5FillArg(arg, 10);
      break;
    default:
      if (!Il5FillArg(arg, 10) && !Il5EdgeArg(arg, 13)) SkipArg();
      break;
  }
}

namespace {
// An interior texture under graphics version 4: the pattern itself.
void putTexture() {
  long v = Il5GetInteger();
  if (!measuring()) PutBControl(PATTERN, int(v));
}
}  // namespace

void ProcessPoly3Arg(int arg) {
  if (arg != 3) {
    SkipArg();
    return;
  }
  if (!measuring()) {
    PutBControl(GROUPTYP, 2);
    PutBControl(GRCLOSED, 1);
  }
  putTexture();
}

void ProcessEllipse3Arg(int arg) {
  if (arg < 9) {
    ProcessEllipseArg(arg + 1);
  } else if (arg == 9) {
    ComputeEllipsePoints();
    if (measuring()) {
      SkipObj(0);
      return;
    }
    putTexture();
  } else {
    PutOldBorder(arg - 9);
  }
}

void ProcessVectorArg(int arg) {
  if (arg >= 4 && arg <= 9) {
    GetIlDouble();
  } else {
    SkipArg();
  }
}

void PutPlotPoints() {
  il5State |= InPlotData;
  if (Il5Is(SkipPlotData)) {
    for (long n = 2 * PlotCount; n > 0 && Il5Get() >= 0; --n) {
    }
    PlotCount = 0;
    il5State &= ~uint32_t(SkipPlotData | InPlotData);
    return;
  }
  while (PlotCount > 0 && ErrType == 0 && !Il5AtEnd() && Il5Is(InPlotData)) {
    uint32_t x = GetXLong();
    uint32_t y = GetXLong();
    if (x == 0x80000000u && y == 0) {
      if (!Il5Is(PenUp) && !measuring()) {
        PutBControl(GROBJECT, 0);
        PutBControl(GROBJECT, 1);
      }
      il5State |= PenUp;
    } else {
      point(int32_t(x / 1229), int32_t(y / 1229));
      il5State &= ~uint32_t(PenUp);
    }
  }
  if (PlotCount < 0) PlotCount = 0;
  il5State = (il5State & ~uint32_t(InPlotData)) | SkipPlotData;
}

// What may follow a spline's last argument: its open ('O') or closed ('C') mark,
// then the argument is passed over.
static void closedMarkThenSkip() {
  Il5SkipWhite();
  const int c = Il5Peek();
  if (c == 'O' || c == 'C') {
    Il5Get();
    if (!measuring()) PutBControl(GRCLOSED, c == 'C');
  }
  SkipArg();
}

void ProcessSplineArg(int& arg) {
  switch (arg) {
    case 4: Xbase = GetRoundThous(); return;
    case 5:
      Ybase = GetRoundThous();
      point(Xbase, Ybase);
      return;
    case 6: PutFill(3); return;
    case 7: PutFill(1); return;
    case 8:
      PutFill(2);
      if (!measuring()) PutFill(0);
      return;
    case 9: segmentsLeft = Il5GetInteger(); return;
    case 10: Xval = GetRoundThous(); return;
    case 11: point(Xbase + Xval, Ybase + GetRoundThous()); return;
    case 12: PutEdge(1); return;
    case 13: PutEdge(2); return;
    case 14: PutEdge(3); return;
    case 15:
      PutEdge(4);
      PutEdge(5);
      // The next segment is read as arguments 10 to 15 again.
      if (--segmentsLeft > 0) arg = 9;
      return;
    default:
      closedMarkThenSkip();
      return;
  }
}

// A spline of graphics version 4, its arguments numbered one past its own: the
// base point, the texture, the segment count, then each segment's point and
// border (texture, thickness, style) in turn, and whether it is closed.
void ProcessSpline3Arg(int& arg) {
  switch (arg - 1) {
    case 3: Xbase = GetRoundThous(); return;
    case 4:
      Ybase = GetRoundThous();
      point(Xbase, Ybase);
      return;
    case 5: putTexture(); return;
    case 6: segmentsLeft = Il5GetInteger(); return;
    case 7: Xval = GetRoundThous(); return;
    case 8: point(Xbase + Xval, Ybase + GetRoundThous()); return;
    case 9: PutOldBorder(1); return;
    case 10: PutOldBorder(2, 4); return;
    case 11:
      PutOldBorder(3);
      // The next segment is read as arguments 7 to 11 again.
      if (--segmentsLeft > 0) arg = 7;
      return;
    default:
      closedMarkThenSkip();
      return;
  }
}

void ProcessBezierArg(int& arg) {
  switch (arg) {
    case 4:
      bezFlags = 0;
      PutFill(1);
      return;
    case 5: PutFill(2); return;
    case 6:
      PutFill(3);
      if (!measuring()) {
        PutBControl(GROBJECT, 1);
        PutBControl(GRCLOSED, transparentFill ? 7 : 8);
        PutBControl(LINEPROP, 2);
        if (!transparentFill) PutFill(0);
      }
      return;
    case 7:
      Il5GetInteger();
      vertexCount = 0;
      return;
    case 8: vertexX = GetRoundThous(); return;
    case 9: vertexY = GetRoundThous(); return;
    case 10: nextX = GetRoundThous(); return;
    case 11: nextY = GetRoundThous(); return;
    case 12: previousX = GetRoundThous(); return;
    case 13:
      previousY = GetRoundThous();
      if (measuring()) {
        Iil5grCheckScanPt(vertexX, vertexY);
      } else if (bezFlags & 4) {
        for (int i = 0; i < 3; ++i) Iil5grWritePoint(vertexX, vertexY);
      } else {
        Iil5grWritePoint(previousX, previousY);
        Iil5grWritePoint(vertexX, vertexY);
        Iil5grWritePoint(nextX, nextY);
      }
      return;
    case 14: bezFlags = Il5GetInteger(); return;
    default:
      break;
  }
  // The edge is the first vertex's.
  if (vertexCount == 0) {
    static const int kEdge[4] = {1, 2, 4, 3};
    PutEdge(kEdge[arg - 15]);
    if (arg == 18) PutEdge(5);
  } else {
    SkipArg();
  }
  if (arg == 18) {
    ++vertexCount;
    arg = 7;
  }
}

namespace {
long RoundToThous(double v) { return long(floor(1000 * Il5Inches(v) + 0.5)); }

long CvtAngLong(double angle) {
  // A damaged arc (points at one place, numbers past a double) gives no angle.
  if (!std::isfinite(angle)) return 0;
  // Whole turns first: a damaged angle's degrees would not fit.
  long a = long(floor(fmod(angle, 2 * 3.14159265) * 180 / 3.14159265 + 0.5));
  if (a < 0) a += 360;
  if (a > 359) a -= 360;
  return a;
}

double GetDAng(double cx, double cy, double x, double y) {
  if (x == cx && y == cy) return 0;
  return atan2(cy - y, x - cx);
}

// An arc whose five points fit no ellipse is drawn as the circular arc through
// its start, middle and end: nothing is left out, so the reason is only shown
// when the run is watched.
void ArcErr(long code) {
  if (Display >= 2) printf("Error with arc %ld at %ld.\n", code, Il5Tell());
  arcError = code;
}

// The ellipse through the arc's five points P0 to P4 that touches the lines
// P0P1 at P1 and P3P4 at P3 and passes through P2; 1 when it is one.
int ComputeEllipseVals() {
  const double* X = ArcDX;
  const double* Y = ArcDY;
  double a1 = Y[1] - Y[0], b1 = X[0] - X[1], c1 = X[1] * Y[0] - X[0] * Y[1];
  double a2 = Y[4] - Y[3], b2 = X[3] - X[4], c2 = X[4] * Y[3] - X[3] * Y[4];
  double a3 = Y[3] - Y[1], b3 = X[1] - X[3], c3 = X[3] * Y[1] - X[1] * Y[3];
  double p = (a1 * X[2] + b1 * Y[2] + c1) * (a2 * X[2] + b2 * Y[2] + c2);
  double q = a3 * X[2] + b3 * Y[2] + c3;
  if (p > 0) p = -p, a1 = -a1, b1 = -b1, c1 = -c1;
  double t = p / (p - q * q);
  double A = a1 * a2 + t * (a3 * a3 - a1 * a2);
  double B = (a1 * b2 + b1 * a2) + t * (2 * a3 * b3 - (a1 * b2 + b1 * a2));
  double C = b1 * b2 + t * (b3 * b3 - b1 * b2);
  double D = (a1 * c2 + c1 * a2) + t * (2 * a3 * c3 - (a1 * c2 + c1 * a2));
  double E = (b1 * c2 + c1 * b2) + t * (2 * b3 * c3 - (b1 * c2 + c1 * b2));
  double F = c1 * c2 + t * (c3 * c3 - c1 * c2);
  if (!(fabs(A * C * F - (B * D * E - A * E * E - B * B * F - C * D * D) / 4) >= 1)) return ArcErr(2), 0;
  if (B * B - 4 * A * C >= 0) return ArcErr(3), 0;
  double sn = 0, cs = 1;
  RotAngle = 0;
  if (!(B == 0 && A == C)) {
    double theta = atan2(B, A - C) / 2;
    RotAngle = CvtAngLong(theta);
    sn = sin(theta);
    cs = cos(theta);
    double A1 = A * cs * cs + C * sn * sn + B * sn * cs, C1 = C * cs * cs + A * sn * sn - B * sn * cs;
    double D1 = D * cs + E * sn, E1 = E * cs - D * sn;
    A = A1, C = C1, D = D1, E = E1;
  }
  double u = -D / (2 * A), v = -E / (2 * C);
  CentX = u * cs - v * sn;
  CentY = v * cs + u * sn;
  CenterX = RoundToThous(CentX);
  CenterY = RoundToThous(CentY);
  double qx = D * D - 4 * A * (F + v * (E + v * C));
  if (qx < 0) return ArcErr(4), 0;
  double qy = E * E - 4 * C * (F + u * (D + u * A));
  if (qy < 0) return ArcErr(5), 0;
  RadiusX = RoundToThous(sqrt(qx) / (2 * A));
  RadiusY = RoundToThous(sqrt(qy) / (2 * C));
  // The rotation is not kept: a quarter turn exchanges the radii.
  long r = RotAngle > 359 ? RotAngle - 360 : RotAngle;
  if (r > 269 || (r <= 179 && r > 89)) std::swap(RadiusX, RadiusY);
  RotAngle = 0;
  return 1;
}

// The circle through start, mid and end (thousandths); products in 64 bits.
void ComputeCircVals(int64_t sx, int64_t sy, int64_t mx, int64_t my, int64_t ex, int64_t ey) {
  double d1 = double((ex - sx) * (mx - sx) + (ey - sy) * (my - sy));
  double d2 = double((ex - mx) * (sx - mx) + (ey - my) * (sy - my));
  double d3 = double((sx - ex) * (mx - ex) + (sy - ey) * (my - ey));
  double k1 = d2 * d3, k2 = d3 * d1, k3 = d1 * d2, K = k1 + k2 + k3;
  bool degenerate = false;
  if (K == 0) {
    degenerate = true;
    bool en = ex < 0, sneg = sx < 0;
    K = (en && sneg) || (en != sneg && ex + sx < 0) ? -1 : 1;
  }
  CenterX = long(((k2 + k3) * double(sx) + (k3 + k1) * double(mx) + (k1 + k2) * double(ex)) / (2 * K));
  CenterY = long(((k2 + k3) * double(sy) + (k3 + k1) * double(my) + (k1 + k2) * double(ey)) / (2 * K));
  double N = (d3 + d1) * (d2 + d3) * (d1 + d2), NK = N / K;
  long r = 0;
  if (NK > 0) {
    r = long(0.5 * sqrt(NK));
  } else if (NK < 0) {
    r = long(0.5 * sqrt(-NK));
  } else {
    degenerate = true;
  }
  RadiusX = RadiusY = r;
  RotAngle = 0;
  if (!degenerate || CenterX != 0) return;
  if (my != sy && my != ey) {
    arcIsLine = r > 0 && (mx - sx) / (my - sy) == (ex - mx) / (ey - my);
  } else {
    arcIsLine = r > 0 && mx - sx == ex - mx;
  }
  if (!arcIsLine && r == 0 && ex == sx && ey == sy) arcIsCircle = true;
}

int64_t GetDistance(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  int64_t sum = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
  return sum == 0 ? 0 : int64_t(sqrt(double(sum)));
}

int64_t mid(int64_t a, int64_t b) { return (a + b) / 2; }
}  // namespace

void ProcessArcArg(int arg) {
  if (arg == 4) {
    if (Il5GetInteger() != 1) Il5RefuseObject();
    return;
  }
  if (arg >= 5 && arg <= 16) {
    int k = (arg - 5) / 2;
    double v = GetIlDouble();
    if (arg % 2) {
      ArcDX[k] = v;
      ArcX[k] = int32_t(RoundToThous(v));
    } else {
      ArcDY[k] = v;
      ArcY[k] = int32_t(RoundToThous(v));
    }
    return;
  }
  switch (arg) {
    case 17:
      if (measuring()) {
        for (int k : {1, 2, 3, 5}) {
          Iil5grCheckScanPt(ArcX[k] + 50, ArcY[k] + 50);
          Iil5grCheckScanPt(ArcX[k] - 50, ArcY[k] - 50);
        }
      }
      PutFill(3);
      break;
    case 18: PutFill(1); break;
    case 19: PutFill(2); break;
    case 20: PutEdge(1); break;
    case 21: PutEdge(2); break;
    case 22: PutEdge(3); break;
    case 23: PutEdge(4); break;
    default: SkipArg(); break;
  }
}

// An arc of graphics version 4, by its own argument numbers: the arc flag and
// six points as in the later versions, then a texture in place of the fill and
// the border (texture, thickness, style) in place of the edge.
void ProcessArc3Arg(int arg) {
  if (arg <= 15) {
    ProcessArcArg(arg + 1);
    return;
  }
  oldArc = true;
  if (arg == 16) {
    if (measuring()) {
      for (int k : {1, 2, 3, 5}) {
        Iil5grCheckScanPt(ArcX[k] + 50, ArcY[k] + 50);
        Iil5grCheckScanPt(ArcX[k] - 50, ArcY[k] - 50);
      }
    }
    oldArcTexture = Il5GetInteger();
  } else if (arg == 19) {
    oldArcStyle = Il5GetInteger();
  } else {
    PutOldBorder(arg - 16);
  }
}

namespace {
// The interior and the outline of the arc being written: a version-4 arc's own
// texture and border, or the fill and edge of the later versions.
void arcFill() {
  if (oldArc)
    PutBControl(PATTERN, int(oldArcTexture));
  else
    PutFill(0);
}
void arcEdge() {
  if (!oldArc) return PutEdge(5);
  PutBControl(LINEPROP, styleLineProp(oldArcStyle));
  PutLControl(GRTHICK, oldBorderThickness);
  PutBControl(BORDER, int(oldBorderTexture));
}
}  // namespace

void PutCircularArc() {
  arcError = 0;
  struct ClearOld {
    ~ClearOld() { oldArc = false; }
  } clearOld;
  if (Il5Is(InEllipse)) return;
  int64_t sx = ArcX[1], sy = ArcY[1], mx = ArcX[2], my = ArcY[2], xx = ArcX[3], xy = ArcY[3];
  int64_t ex = ArcX[5], ey = ArcY[5];
  double dsx = ArcDX[1], dsy = ArcDY[1], dex = ArcDX[5], dey = ArcDY[5];
  if (!ComputeEllipseVals()) {
    ComputeCircVals(sx, sy, mx, my, ex, ey);
    CentX = double(CenterX) / 1000;
    CentY = double(CenterY) / 1000;
  }
  long sa = CvtAngLong(GetDAng(CentX, CentY, dsx, dsy));
  long ma = CvtAngLong(GetDAng(CentX, CentY, ArcDX[2], ArcDY[2]));
  long ea = CvtAngLong(GetDAng(CentX, CentY, dex, dey));
  if ((sa < ea && (ma > ea || ma < sa)) || (ea < sa && ea < ma && ma < sa)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
    std::swap(sa, ea);
  }
  PutBControl(GROBJECT, 1);
  if (arcIsLine) {
    PutBControl(LINEPROP, 1);
    PutIControl(PROGSPEC, 0);
    arcEdge();
    Iil5grWritePoint(int32_t(sx), int32_t(sy));
    Iil5grWritePoint(int32_t(ex), int32_t(ey));
    arcIsLine = false;
  } else if (arcIsCircle) {
    PutBControl(LINEPROP, 2);
    PutBControl(GRCLOSED, 1);
    PutIControl(PROGSPEC, 0);
    arcFill();
    arcEdge();
    // The centre estimated from start, mid and ext points.
    int64_t d1 = GetDistance(sx, sy, mx, my), d2 = GetDistance(mx, my, xx, xy), d3 = GetDistance(xx, xy, sx, sy);
    int64_t c1x = mid(sx, mx), c1y = mid(sy, my), c2x = mid(xx, mx), c2y = mid(xy, my);
    int64_t cx = mid(c1x, c2x), cy = mid(c1y, c2y);
    if (double(d3) > 1.7 * double(d1) || double(d3) > 1.7 * double(d2)) {
      int64_t tx = mid(xx, sx), ty = mid(xy, sy);
      cx = tx + 7 * std::llabs(tx - cx);
      cy = ty + 7 * std::llabs(ty - cy);
    } else if (double(d1) < 1.5 * double(d3) || double(d2) < 1.5 * double(d3)) {
      int64_t tx = mid(sx, xx), ty = mid(sy, xy);
      cx = cx - std::llabs(cx - tx) / 6;
      cy = cy - std::llabs(cy - ty) / 6;
    }
    int64_t r = int64_t(sqrt(double((sx - cx) * (sx - cx) + (sy - cy) * (sy - cy))));
    Iil5grWritePoint(int32_t(cx - r), int32_t(cy + r));
    Iil5grWritePoint(int32_t(cx + r), int32_t(cy + r));
    Iil5grWritePoint(int32_t(cx - r), int32_t(cy - r));
    PutIControl(GRROTATE, 0);
    arcIsCircle = false;
  } else {
    PutBControl(GRCLOSED, 3);
    PutBControl(LINEPROP, 2);
    arcFill();
    arcEdge();
    Iil5grWritePoint(int32_t(CenterX), int32_t(CenterY));
    PutXYControl(GRSIZE, RadiusX, RadiusY);
    PutXYControl(GRSCALE, sa, ea);
    PutIControl(GRROTATE, int(RotAngle));
  }
}
