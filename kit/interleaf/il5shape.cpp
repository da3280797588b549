// The Interleaf reader's shapes: the argument readers of straight lines,
// polygon groups, ellipses, vector lists with their point lists and named
// objects, the fill and edge readers that turn Interleaf colours, patterns,
// transparency and line values into fill and border records, and the number
// readers of the graphics syntax. In the measuring pass the readers widen the
// drawing's extent instead of writing points.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

long PlotCount = 0;

namespace {
int32_t Xbase, Ybase, Xval, Yval;
int32_t ArcX[6], ArcY[6];
long segmentsLeft = 0;
int32_t vertexX, vertexY, nextX, nextY, previousX, previousY;
long bezFlags = 0;
int vertexCount = 0;
int cmykIndex = 0;
uint8_t fillPattern = 0, xFillPattern = 13;
bool transparentFill = false;
int lineCMYK = 7;
bool transparentLine = false;
long lineWidth = 100;
int linePattern = 8;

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

double GetIlDouble() {
  char text[20];
  int n = 0;
  for (int c; (c = Il5Get()) >= 0;) {
    if (isdigit(c) || c == '.' || c == '-') {
      if (n < 19) text[n++] = char(c);
      continue;
    }
    if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
      Il5SkipWhite();
      if (n > 0) break;
      continue;
    }
    Il5Unget();
    break;
  }
  text[n] = 0;
  return n ? atof(text) : 0;
}

int32_t GetRoundThous() { return int32_t(floor(1000 * GetIlDouble() + 0.5)); }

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
    if (!isxdigit(c)) {
      il5State &= ~uint32_t(InPlotData);
      PlotCount = 0;
      return value;
    }
    Il5Get();
    value = value * 16 + uint32_t(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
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

void PutEdge(int kind) {
  if (measuring()) {
    if (kind == 3) {
      GetIlDouble();
    } else if (kind != 5) {
      Il5GetInteger();
    }
    return;
  }
  switch (kind) {
    case 1: lineCMYK = colorIndex(int32_t(Il5GetInteger()), 7); break;
    case 2: transparentLine = Il5GetInteger() == 127; break;
    case 3:
      lineWidth = long(100 * GetIlDouble());
      if (lineWidth == 0) lineWidth = 100;
      break;
    case 4: {
      static const uint8_t kPatterns[8] = {9, 21, 10, 18, 23, 22, 20, 19};
      long v = Il5GetInteger();
      linePattern = v >= 1 && v <= 8 ? kPatterns[v - 1] : 8;
      break;
    }
    default: {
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
      break;
    }
  }
}

void Il5ResetFill() { cmykIndex = 0; }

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
    case 8: PutEdge(1); break;
    case 9: PutEdge(2); break;
    case 10: PutEdge(3); break;
    case 11:
      PutEdge(4);
      PutEdge(5);
      break;
    default: SkipArg(); break;
  }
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
      PutFill(1);
      break;
    case 11: PutFill(2); break;
    case 12:
      PutFill(3);
      PutFill(0);
      break;
    case 13: PutEdge(1); break;
    case 14: PutEdge(2); break;
    case 15: PutEdge(3); break;
    case 16:
      PutEdge(4);
      PutEdge(5);
      break;
    default: SkipArg(); break;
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
    default: {
      Il5SkipWhite();
      int c = Il5Peek();
      if (c == 'O' || c == 'C') {
        Il5Get();
        if (!measuring()) PutBControl(GRCLOSED, c == 'C');
      }
      SkipArg();
      return;
    }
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
