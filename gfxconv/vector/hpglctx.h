// The HPGL reader's working state: one context per read, shared by the parser,
// the shapes and the labels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "cvtutl2.h"
#include "hpgl.h"

struct GE;
struct CvtState;

struct HpPlotState {
  double penX, penY;
  double posTick, negTick;
  double slant;
  double charWidth, charHeight;
  double dirRise, dirRun;
  int32_t p1x, p1y, p2x, p2y;
  int32_t userXmin, userYmin, userXmax, userYmax;
  int16_t pen;
  int16_t penState;  // 1 up, 2 down
  int16_t penWidth;
  int16_t symbolChar;
  int16_t terminator;
  int16_t fillType;
  int16_t fillParam2, fillParam1;
  int16_t lineType;  // -99 solid
  int16_t scaling;
  int16_t polyMode;
  int16_t symbolMode;
  int16_t relSize;
  int16_t relPlot;
  // The polygon mode's record: as long as its input makes it (bounded by the
  // reader's point limit), polyLength bytes of it in use.
  int32_t polyLength;
  std::vector<uint8_t> polyBuffer;
  char bufferedLabel[402];
  double fillSpacing, fillAngle;
};

// An argument slot: an integer or a real.
struct HpArg {
  int32_t i;
  double d;
};

// Growth beyond this many coordinate pairs or path points fails the read with the
// memory code: a plot that large is not a plot.
constexpr size_t kHpMaxPoints = size_t(1) << 24;
// Drawing coordinates stay within this distance of the origin.
constexpr int32_t kHpCoordLimit = int32_t(1) << 29;

struct HpReader {
  GE* ge;
  CvtState* st;
  FILE* in;
  HpPlotState plt{};
  char letter1 = 0, letter2 = 0;
  HpArg args[4]{};
  int argc = 0;
  std::vector<double> coordsX, coordsY;
  int coordsN = 0;
  std::vector<Point> pts;  // the pending pen path
  char label[401]{};
  Point minimum{2147483647, 2147483647}, maximum{-2147483646, -2147483646};
  thing* lastObject = nullptr;
  int64_t xPageOffset = 0, yPageOffset = 0;
  int paperSize = 2;
  int remapColor[8] = {1, 17, 12, 7, 27, 6, 37, 22};
  bool seenSI = false, arcCommand = false;
  double charHtFactor = 0;
  int errors = 0;
  bool outOfMemory = false;
  // doPlot's own.
  int penMode = 1;
  Point lastPoint{0, 0};
  int lastShape = 0;

  int next();
  void unget(int c);
};

// Parser and state (hpglread.cpp).
void hpInit(HpReader* r, bool full);
bool hpGrowPoints(HpReader* r);

// Pen paths, shapes and placement (hpglshape.cpp).
Point hpToDevice(HpReader* r, double x, double y, bool offsets);
int doPlot(HpReader* r, bool symbol, int op);
// Ends the pending path with the current attributes and goes on from its point.
void hpFlush(HpReader* r);
void hpRestorePen(HpReader* r);
void hpNoteThing(HpReader* r, thing* t);
void hpMapAttrs(HpReader* r, ThingAttr* attr, bool fill);
int hpPlot(HpReader* r);
int hpRect(HpReader* r);
int hpCircle(HpReader* r);
int hpArc(HpReader* r);
int hpWedge(HpReader* r);
int hpTick(HpReader* r);
int hpPolyFill(HpReader* r);
int hpPolyMode(HpReader* r);
int hpPMPlot(HpReader* r);
int hpPMCircle(HpReader* r);
int hpPMArc(HpReader* r);
int hpPage(HpReader* r);
void hpSlide(HpReader* r, thing* group);

// Labels (hpgltext.cpp).
int hpString(HpReader* r, int code, bool last);
int hpLabel(HpReader* r);
void formSymbol(HpReader* r, Point at);
double hpMeasureCharHeight(GE* ge, CvtState* st);
