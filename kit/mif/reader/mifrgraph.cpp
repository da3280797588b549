// The MIF reader's graphics: anchored frames (scanned once in the AFrames
// section, kept in the graphics data file and read in place where the text
// refers to them), frames on pages, the frame start and end records, the
// object properties and rectangles, and the objects themselves: arcs, ellipses,
// polygons, polylines, splines, arrowheads, rectangles, rounded rectangles, text
// lines, text rectangles in frames and math placeholders.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

// The graphic properties in force. The property statements write into it, and WriteLineAttr,
// WriteFillAttr and PutOutArrow read it back when an object is put out. While the AFrames section
// is scanned it serves instead as the record that ScanEndAFrame appends to grFile.
FrameRec FrameCurr;
// The last rectangle read, with FrameLeft and FrameTop already added to Left and Top. Frames and
// objects share it, so what a frame needs from its own rectangle has to be used before the first
// object inside it replaces the values.
int32_t Left, Top, Wide, High, Angle, Radius, Smoothed;
// FrameLeft and FrameTop are added when coordinates are read; frXoff and frYoff are taken off when
// IfrWriteGrPoint writes them.
int32_t FrameLeft, FrameTop, frXoff, frYoff;
// Counts frames whose start has been written, not frame statements entered: WriteFrameStart raises
// it and PutEndFrame lowers it. Between openFrame and the pending start it still holds the depth
// of the surrounding frame.
int FrameDepth = 0;
bool FrameStarting, inFrame, frCropped, pendingUnanchored, InTextRect, skipTRect;
// The crop box, in the same coordinates as Left and Top. Its values mean something only while
// frCropped is set.
int32_t cropLeft, cropTop, cropRight, cropBottom;
int32_t ObjectID = 0;
int32_t TRNext, TRcolCount = 1, TRcolGap, TRcolBal;
VdLList* frFramesLL = nullptr;
DataFile grFile;
char frameTag[kTag];
int frameType = 0, frameAlign = 0;
bool PageFrameStart = false;
int32_t PageFrameX = -500, PageFrameY = 0;

namespace {

constexpr double kPi = 3.14159265;

const char* const FrameTypeList[] = {"NotAnchored", "Inline", "Top", "Below", "Bottom", "Left", "Right", "Near",
                                     "Far", "Inside", "Outside", "RunIntoParagraph", nullptr};
const char* const FrameAlignList[] = {"Left", "Right", "Center", "Inside", "Outside", nullptr};
// This table, FrAnchTypes and ParaAnchAligns are indexed by the position of a name in
// FrameTypeList, so the order of all four must agree. Entries below 4 (indexes 5 to 10, Left to
// Outside) make WriteFrameStart take the branch for frames beside the text, and ParaAnchAligns is
// read for those alone.
const uint8_t FrTypes[] = {9, 8, 4, 10, 5, 0, 1, 0, 1, 0, 1, 10};
const uint8_t FrAnchTypes[] = {2, 1, 3, 2, 3, 2, 2, 2, 2, 2, 2, 2};
const uint8_t ParaAnchAligns[] = {0, 0, 0, 0, 0, 0, 1, 18, 17, 17, 18, 0};
// Indexed like FrameAlignList: Left 0, Right 1, Center 2, Inside 17, Outside 18. WriteFrameStart
// tests these mapped values, not the indexes.
const uint8_t FrAlignMap[] = {0, 1, 2, 17, 18};
// Indexed by a pen or fill number from 0 to 15. The results 13 (index 7) and 0 (index 15) are the
// two that noPattern treats as nothing drawn.
const uint8_t patternMap[] = {17, 20, 19, 18, 16, 15, 14, 13, 2, 1, 5, 6, 7, 4, 3, 0};
const uint8_t xPatternMap[] = {0, 1, 4, 5, 6, 7, 10, 0, 22, 24, 21, 19, 37, 23, 25, 13};
const char* const LineCapList[] = {"Square", "ArrowHead", "Butt", "Round", nullptr};
const char* const ArrowHeadList[] = {"Filled", "Stick", "Hollow", nullptr};
const char* const DashStyleList[] = {"Solid", "Dashed", nullptr};
const char* const RunaroundList[] = {"None", "Contour", "Box", nullptr};
const uint8_t kRunaround[] = {3, 8, 4};

int32_t blOffset, nsOffset;
bool anchored = false;
// Where reading resumes in the text once an anchored frame has been read in place; -1 when there
// is nowhere to return to. ProcEndFrame seeks to it and sets it back to -1.
long TextPos = -1;
// The text around an anchored frame.
PgfRec gFramePgf;
FontRec gFrameCur, gFramePrev, gFramePara;
// A frame standing on a master page read for a header or footer of the text
// form: its rectangle decides whether it belongs to the zone.
bool gHofFrameCheck = false;
bool gColSuspended = false;
char gSavedChFmt[kTag];

// What a nested frame changes and its parent needs back: the origin, the crop box, the line style
// and the colour. The slot is chosen by the nested frame's own depth.
struct Nest {
  int32_t left, top;
  bool cropped;
  int32_t cl, ct, cr, cb;
  int32_t lineStyle;
  char color[kTag];
};
Nest gNest[kFrameDepth + 2];

// Objects.
int32_t arcStart, ArcSize, PointCount;
int32_t Xpt, Ypt, FirstXpt, FirstYpt, LastXpt, LastYpt, PrevXpt, PrevYpt, SecondXpt, SecondYpt;
int gPointsRead = 0;
// Set from the object's start until its first accepted point. While it is not null nothing of the
// polygon or polyline has been written, which is how the end handlers know that there is no group
// to close.
Proc ObjStartFunc = nullptr;
unsigned ObjCommandLevel = 0;
int32_t ArrowPx, ArrowPy, ArrowBx, ArrowBy;
bool ArrowBaseNeeded = false;
// The line end styles for EOLSTYLE. They cross over from the statement names: TailCap sets eolHead
// and HeadCap sets eolTail, because the tail sits at the first point of a line and the head at the
// last, as polyArrows also has it.
int eolHead = 0, eolTail = 0, eolArrowTyp = 4;
// Whether the point before this one was moved to the crop box; clampCoord then holds further
// outside coordinates where they are.
bool croppingObj = false;
// Text lines.
int TextLineAlign = 0;
bool TextLineStarting = false, InTextLine = false, skipTLine = false;
FontRec grFntCurr, grFntPrev;
bool grFontsSet = false;

bool noPattern(int32_t index) {
  int p = patternMap[index & 15];
  return p == 13 || p == 0;
}

// The side goes in the first of five bytes and the others stay zero. WriteFrameStart calls this
// with 1, 2, 4 and 8, one record for each side.
void putClipSide(int side) {
  uint8_t v[5] = {uint8_t(side), 0, 0, 0, 0};
  PutXControl(CLIPSIDE, 5, v);
}

// A frame's start is held back until its properties are known, so whatever writes into a frame
// calls this first. Without it an object's records would come before those that open its frame.
void writePendingStart() {
  if (FrameStarting) WriteFrameStart();
}

void resetArrows() {
  eolHead = eolTail = 0;
  eolArrowTyp = 4;
  FrameCurr.headCap = FrameCurr.tailCap = 0;
}

// --- property statements ----------------------------------------------------------

void ProcDashStyle() { FrameCurr.lineStyle = GetStName(DashStyleList) == 1 ? 9 : 8; }
// The segment count and lengths are read just to get past them. Of a dash pattern only the choice
// between solid (8) and dashed (9) reaches lineStyle.
void ProcDashNum() { GetInt(); }
void ProcDashSeg() { GetThous(); }
const char* const DashPatternCommands[] = {"DashedStyle", "NumSegments", "DashSegment", nullptr};
const Proc DashPatternProcs[] = {ProcDashStyle, ProcDashNum, ProcDashSeg};

void ProcATip() { FrameCurr.tipAngle = GetInt(); }
void ProcABase() { FrameCurr.baseAngle = GetInt(); }
void ProcALen() { FrameCurr.arrowLen = GetPoints(); }
// Maps Filled, Stick and Hollow to the base line end types 4, 7 and 1. An unknown name leaves
// headType as it was. The final type also depends on the length, which may be stated later, so
// ProcEndArrow settles it when the group ends.
void ProcHType() {
  int i = GetStName(ArrowHeadList);
  if (i >= 0) FrameCurr.headType = i;
  static const int kTyp[] = {4, 7, 1};
  eolArrowTyp = kTyp[FrameCurr.headType >= 0 && FrameCurr.headType < 3 ? FrameCurr.headType : 0];
}
void ProcHScale() { FrameCurr.scaleHead = GetYesNo(); }
void ProcHSFactor() { FrameCurr.scaleFactor = GetPoints(); }
// Picks the size variant of the line end. A stick head (7) shorter than 8 becomes 9. A filled head
// (4) stays 4 below length 7, becomes 6 from 7 to 9 and 5 above that, so a length of 12 gives 5. A
// hollow head keeps its 1.
void ProcEndArrow() {
  int32_t len = FrameCurr.arrowLen;
  if (eolArrowTyp == 7 && len < 8) eolArrowTyp = 9;
  else if (eolArrowTyp == 4) eolArrowTyp = len < 7 ? 4 : len > 9 ? 5 : 6;
}
const char* const ArrowCommands[] = {"TipAngle", "BaseAngle", "Length", "HeadType", "ScaleHead", "ScaleFactor",
                                     nullptr};
const Proc ArrowProcs[] = {ProcATip, ProcABase, ProcALen, ProcHType, ProcHScale, ProcHSFactor};

void ProcGroupID() { GetInt(); }
void ProcTag() {
  GetName();
  FixName(frameTag, NameBuf, kTag);
}
void ProcFrameType() {
  int i = GetStName(FrameTypeList);
  if (i >= 0) frameType = i;
}
void ProcAnchorAlign() {
  int i = GetStName(FrameAlignList);
  if (i >= 0) frameAlign = i;
}
void ProcBLOffset() { blOffset = GetThous(); }
void ProcNSOffset() { nsOffset = GetThous(); }
void skipIt() { SkipCommand(); }

// --- points and arrowheads --------------------------------------------------------

void eolRecord() { PutXXYControl(EOLSTYLE, eolHead ? eolArrowTyp : 0, eolTail ? eolArrowTyp : 0); }

// Draws an arrowhead as an object of its own. The tip is (ArrowPx, ArrowPy), and (ArrowBx,
// ArrowBy) is a point further back on the line that gives the direction; if both are the same
// point, direction 0 is taken. It ends its own GROBJECT, so the line it belongs to must have been
// closed before.
void PutOutArrow() {
  double theta = (ArrowBx == ArrowPx && ArrowBy == ArrowPy)
                     ? 0
                     : std::atan2(double(ArrowBy - ArrowPy), double(ArrowBx - ArrowPx));
  double L = FrameCurr.arrowLen / 7.2;
  // tipAngle is the angle between the line and one edge of the head. With the tip at (0, 0), the
  // line running to the right, tipAngle 16 and arrowLen 72, L is 10 and a is 74 degrees: the wings
  // fall at (10, 2) and (9, -2), uneven because floor is applied before the signs.
  double a = (90 - FrameCurr.tipAngle) * kPi / 180;
  int32_t p1x = ArrowPx - Saturate(std::floor(L * std::sin(theta - a)));
  int32_t p1y = ArrowPy + Saturate(std::floor(L * std::cos(theta - a)));
  int32_t p2x = ArrowPx + Saturate(std::floor(L * std::sin(theta + a)));
  int32_t p2y = ArrowPy - Saturate(std::floor(L * std::cos(theta + a)));
  int32_t bx = int32_t((int64_t(p1x) + p2x) / 2), by = int32_t((int64_t(p1y) + p2y) / 2);
  int32_t base = FrameCurr.baseAngle;
  // At 90 degrees the back of the head is the straight line between the wings. A smaller angle
  // moves its middle towards the tip and notches the back; a larger one turns phi round, so the
  // middle moves away from the tip. At 45 degrees the shift equals half the width of the head.
  if (base != 90) {
    double h = std::hypot(double(p1x - bx), double(p1y - by));
    double d, phi;
    if (base <= 89) {
      d = h / std::tan(base * kPi / 180);
      phi = theta;
    } else {
      d = h / std::tan((180 - base) * kPi / 180);
      phi = theta > 0 ? theta - kPi : theta + kPi;
    }
    // A base angle of 0 or 180 divides by a zero tangent; the back then stays straight instead of
    // going to infinity.
    if (std::isfinite(d)) {
      by -= Saturate(std::floor(d * std::sin(phi)));
      bx -= Saturate(std::floor(d * std::cos(phi)));
    }
  }
  bool stick = FrameCurr.headType == 1;
  PutXBControl(LCAP_VAL, 1);
  if (stick) {
    PutBControl(GROBJECT, 1);
    PutBControl(GRCLOSED, 0);
    PutBControl(LINEPROP, 1);
  } else {
    PutBControl(GROBJECT, 1);
    PutBControl(LINEPROP, 1);
    PutBControl(GRCLOSED, 1);
    PutBControl(PATTERN, FrameCurr.headType == 2 ? 13 : 17);
    if (FrameCurr.color[0])
      PutLControl(COLOR, long(frColorMap[RetrieveColor(FrameCurr.color)].vif + 0x01000000u));
    else
      PutLControl(COLOR, patternMap[FrameCurr.pen & 15] == 13 ? 0x81FFFFFFL : 0x81000000L);
    PutXBControl(XFPATTRN, 0);
  }
  WriteLineAttr(1);
  // Overrides what WriteLineAttr has just written, so this must come after it: the head's outline
  // is solid even on a dashed line, and its thickness comes from the plain pen width, without the
  // raising of thin pens.
  PutBControl(LINEPROP, 8);
  PutLControl(GRTHICK, (20L * FrameCurr.penWidth + 125) / 250);
  if (stick) {
    IfrWriteGrPoint(ArrowPx, ArrowPy);
    IfrWriteGrPoint(p1x, p1y);
    IfrWriteGrPoint(p2x, p2y);
    IfrWriteGrPoint(ArrowPx, ArrowPy);
  } else {
    // The outline is given as four edges with both ends of each, so every corner but the tip
    // stands twice in a row.
    const int32_t pts[][2] = {{ArrowPx, ArrowPy}, {p1x, p1y}, {p1x, p1y}, {bx, by},
                              {bx, by},           {p2x, p2y}, {p2x, p2y}, {ArrowPx, ArrowPy}};
    for (const auto& p : pts) IfrWriteGrPoint(p[0], p[1]);
  }
  PutBControl(GROBJECT, 0);
  PutXBControl(LCAP_VAL, 0);
}

void arrowAt(int32_t px, int32_t py, int32_t bx, int32_t by) {
  ArrowPx = px, ArrowPy = py, ArrowBx = bx, ArrowBy = by;
  PutOutArrow();
}

// Shifts the last point to the previous one before storing the new one. PrevXpt and PrevYpt thus
// give the direction of the arrowhead at the end of the line.
void writePoint(int32_t x, int32_t y) {
  PrevXpt = LastXpt, PrevYpt = LastYpt;
  LastXpt = x, LastYpt = y;
  IfrWriteGrPoint(x, y);
}

void ProcStartClosedSpline();
void ProcStartOpenSpline();
void ProcEndOpenSpline();
void ProcEndClosedSpline();

// Runs from ProcPoint at the first accepted point, not at the Polygon statement, because Smoothed,
// the pen and the fill are known only then. Those statements must come before the points to take
// effect. First, last and previous point all begin as this one.
void ProcStartPolygon() {
  if (Smoothed) return ProcStartClosedSpline();
  PutBControl(GROBJECT, 1);
  PutBControl(LINEPROP, 1);
  PutBControl(GRCLOSED, 1);
  WriteFillAttr();
  WriteLineAttr(1);
  FirstXpt = LastXpt = PrevXpt = Xpt;
  FirstYpt = LastYpt = PrevYpt = Ypt;
  IfrWriteGrPoint(Xpt, Ypt);
}

void ProcStartPolyLine() {
  if (FrameCurr.tailCap == 1) {
    ArrowPx = Xpt, ArrowPy = Ypt;
    ArrowBaseNeeded = true;
  }
  if (Smoothed) return ProcStartOpenSpline();
  // ProcEndPolyLine tests the same PointCount before closing the GROBJECT, so the opening and
  // closing records pair up as long as the count is not changed between the first point and the
  // end.
  if (PointCount > 1) {
    PutBControl(GROBJECT, 1);
    PutBControl(GRCLOSED, 0);
    PutBControl(LINEPROP, 1);
  }
  WriteLineAttr(1);
  eolRecord();
  FirstXpt = LastXpt = PrevXpt = Xpt;
  FirstYpt = LastYpt = PrevYpt = Ypt;
  IfrWriteGrPoint(Xpt, Ypt);
}

// A spline's group: its end handler takes the place of the polyline's.
void startSpline(Proc end, bool lineEnds) {
  // Install registered the plain polygon or polyline end before it was known that the object is
  // smoothed. The handler is exchanged here, at the level startPoly remembered, so that the spline
  // is closed with its own records.
  if (ObjCommandLevel < kLevels) ProcEndFuncs[ObjCommandLevel] = end;
  PutBControl(GROBJECT, 1);
  PutBControl(LINEPROP, 2);
  if (lineEnds) eolRecord();
  WriteFillAttr();
  // The first point is written twice, with the line attributes in between. ProcPoint goes on in
  // the same way, a line attribute after each point, and ProcEndOpenSpline repeats the last point.
  IfrWriteGrPoint(Xpt, Ypt);
  WriteLineAttr(1);
  IfrWriteGrPoint(Xpt, Ypt);
  FirstXpt = LastXpt = PrevXpt = Xpt;
  FirstYpt = LastYpt = PrevYpt = Ypt;
}

void ProcStartOpenSpline() { startSpline(ProcEndOpenSpline, true); }
void ProcStartClosedSpline() { startSpline(ProcEndClosedSpline, false); }

// Returns true when the coordinate lay outside and was changed. The first point to leave the box
// goes to its edge; points that follow it outside keep the last written coordinate. With a box
// from 0 to 1000, 1200 becomes 1000, and a following 1300 becomes LastXpt, which is also 1000.
bool clampCoord(int32_t& v, int32_t lo, int32_t hi, int32_t last) {
  if (v >= lo && v <= hi) return false;
  v = croppingObj && !ObjStartFunc ? last : (v < lo ? lo : hi);
  return true;
}

// The earlier generation turns a polygon or polyline by its Angle about the
// middle of its points' box, the points read ahead to find the box.
bool gTurning = false;
double gTurnCos = 1, gTurnSin = 0;
int32_t gTurnX = 0, gTurnY = 0;

// Called on the first point, with its coordinates already read and its statement still open. It
// reads on to the end of the object to find the box around all points, then goes back, so that
// every point, the first included, can be turned about the middle as it is read for writing.
void startTurning() {
  gTurning = false;
  int32_t minX = Xpt, maxX = Xpt, minY = Ypt, maxY = Ypt, points = 1;
  long back = Itell();
  int depth = 1;  // the first Point is open
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (Done) break;
    // Quoted strings and escaped characters are passed over, so that angle brackets inside them do
    // not upset the depth count.
    if (c == '`') {
      while (!Done && (c = GetIn()) != '\'') {
        if (c == '\\') GetIn();
      }
    } else if (c == '\\') {
      GetIn();
    } else if (c == '<') {
      // Depth 1 is a statement directly inside the object, the level at which its points stand;
      // points nested deeper are not counted. After the first Point closes, depth is 0, and the
      // bracket that brings it to -1 is the object's own.
      if (++depth == 1) {
        GetName();
        if (strcmp(NameBuf, "Point") == 0) {
          int32_t x = GetThous() + FrameLeft, y = GetThous() + FrameTop;
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
          ++points;
        }
      }
    } else if (c == '>') {
      if (--depth < 0) break;  // the object's own end
    }
  }
  // Reading ahead may have reached the end of the input. Clearing the flag and seeking back lets
  // the normal reading go on after the first point's coordinates.
  Done = 0;
  Iseek(back);
  // An object without NumPoints gets the number of points just counted; ProcStartPolyLine needs
  // more than one to open a group.
  if (PointCount == 0) PointCount = points;
  int32_t a = Angle;
  if (a > 360) a -= 360;
  if (a < 0) a += 360;
  // The angle is turned the other way round: 90 becomes 270 degrees. About a middle of (100, 100),
  // the point (150, 100) then moves to about (100, 50), up the page, since y grows downwards. An
  // angle of 360 gives r = 0 and nothing is turned.
  const double r = 0.01745329 * (360 - a);
  gTurnX = minX + (maxX - minX) / 2;
  gTurnY = minY + (maxY - minY) / 2;
  gTurnCos = std::cos(r), gTurnSin = std::sin(r);
  gTurning = gTurnX != 0 && gTurnY != 0 && r != 0;
}

void turnPoint() {
  const double dx = Xpt - gTurnX, dy = Ypt - gTurnY;
  Xpt = Saturate(gTurnX + std::trunc(dx * gTurnCos - dy * gTurnSin));
  Ypt = Saturate(gTurnY + std::trunc(dx * gTurnSin + dy * gTurnCos));
}

// The steps depend on their order: the frame's origin is added, the point is turned, then held to
// the crop box, then screened against the header or footer band, and only after that counted and
// written. Cropping before turning would test a place where the point does not end up.
void ProcPoint() {
  Xpt = GetThous() + FrameLeft;
  Ypt = GetThous() + FrameTop;
  if (Earlier) {
    if (gPointsRead == 0 && Angle != 0) startTurning();
    if (gTurning) turnPoint();
  }
  bool clamped = false;
  if (frCropped) {
    bool cx = clampCoord(Xpt, cropLeft, cropRight, LastXpt);
    // Set before y is looked at, so that when both coordinates leave the box at once x goes to the
    // edge and y keeps its last value, provided the object has already started.
    if (cx) croppingObj = true;
    bool cy = clampCoord(Ypt, cropTop, cropBottom, LastYpt);
    clamped = cx || cy;
    croppingObj = clamped;
  }
  // Above the band of a header or footer frame (a negative y counts as above).
  if (HofScreening() && uint32_t(Ypt) > 3000) return;
  ++gPointsRead;
  if (gPointsRead == 2) SecondXpt = Xpt, SecondYpt = Ypt;
  if (ArrowBaseNeeded) {
    ArrowBx = Xpt, ArrowBy = Ypt;
    ArrowBaseNeeded = false;
    if (ObjStartFunc) ArrowBaseNeeded = true;  // the first point is the tip itself
  }
  if (ObjStartFunc) {
    if (clamped) return;  // a clamped first point is dropped; the start waits
    Proc start = ObjStartFunc;
    // Cleared before the start runs: from here on clampCoord and the end handlers take the object
    // as begun, and the following points go straight to writePoint.
    ObjStartFunc = nullptr;
    start();
    return;
  }
  // A spline drops a point equal to the one before it; polygons and polylines keep such points.
  if (Smoothed && Xpt == LastXpt && Ypt == LastYpt) return;
  writePoint(Xpt, Ypt);
  if (Smoothed) WriteLineAttr(1);
}

void ProcPointCount() { PointCount = GetInt(); }
void ProcArcTheta() { arcStart = GetInt(); }
void ProcArcDiff() { ArcSize = GetInt(); }

// The tail's head sits on the first point and looks back along the second; the head's sits on the
// last point and looks back along the one before it. With fewer than two points there is no
// direction, so none is drawn.
void polyArrows() {
  if (FrameCurr.tailCap == 1 && gPointsRead >= 2) arrowAt(FirstXpt, FirstYpt, SecondXpt, SecondYpt);
  if (FrameCurr.headCap == 1 && gPointsRead >= 2) arrowAt(LastXpt, LastYpt, PrevXpt, PrevYpt);
}

void ProcEndPolygon() {
  // No point was accepted, so no group was opened. Writing the closing GROBJECT would end
  // something that never began; the pending start is just forgotten.
  if (ObjStartFunc) {
    ObjStartFunc = nullptr;
    return;
  }
  // Closes the outline by repeating the first point, unless the input already ended on it.
  if (FirstXpt != LastXpt || FirstYpt != LastYpt) IfrWriteGrPoint(FirstXpt, FirstYpt);
  PutBControl(GROBJECT, 0);
}

void ProcEndPolyLine() {
  if (ObjStartFunc) {
    ObjStartFunc = nullptr;
    return;
  }
  if (PointCount > 1) PutBControl(GROBJECT, 0);
  polyArrows();
}

void ProcEndOpenSpline() {
  IfrWriteGrPoint(LastXpt, LastYpt);
  PutBControl(GRCLOSED, 0);
  PutBControl(GROBJECT, 0);
  polyArrows();
}

void ProcEndClosedSpline() {
  PutBControl(GRCLOSED, 1);
  PutBControl(GROBJECT, 0);
}

// --- arcs and ellipses ------------------------------------------------------------

void ProcEndEllipse() {
  // An ellipse is given by three corners of its box: bottom left, bottom right and top left. A box
  // at (100, 200), 300 wide and 400 high, gives (100, 600), (400, 600) and (100, 200). It is
  // written when the statement ends, so its properties may come in any order.
  PutBControl(GROBJECT, 1);
  PutBControl(GRCLOSED, 1);
  PutBControl(LINEPROP, 2);
  IfrWriteGrPoint(Left, Top + High);
  IfrWriteGrPoint(Left + Wide, Top + High);
  IfrWriteGrPoint(Left, Top);
  WriteFillAttr();
  WriteLineAttr(1);
  PutBControl(GROBJECT, 0);
}

// Takes off or adds one full turn, so 450 becomes 90. Exactly 360 and -360 stay as they are, which
// keeps a whole turn from shrinking to nothing.
int32_t bringIntoRange(int32_t v) {
  if (v > 360) return v - 360;
  if (v < -360) return v + 360;
  return v;
}

// A point of the ellipse relative to its centre, d being degrees counted anticlockwise from the
// right. The sign of y is turned because y grows down the page: for 200 by 100, 90 degrees gives
// (0, -50), the top.
void ellPoint(int d, double& x, double& y) {
  double r = d * kPi / 180;
  x = std::trunc(0.5 * Wide * std::cos(r));
  y = -std::trunc(0.5 * High * std::sin(r));
}

void ProcEndArc() {
  if (int64_t(ArcSize) - arcStart > 359) return ProcEndEllipse();
  int32_t t = bringIntoRange(arcStart);
  // The input counts clockwise from the top, the output anticlockwise from the right. A start of 0
  // and a size of 90, the upper right quarter, gives tp = 90, low = 0 and high = 90. A size of -90
  // from the same start gives 90 to 180. low may be negative: start 90, size 90 gives -90 to 0.
  int32_t tp = 90 - t;
  if (tp < 0) tp += 360;
  int32_t s = bringIntoRange(ArcSize);
  int32_t low = s >= 0 ? tp - s : tp, high = s >= 0 ? tp : tp - s;
  if (Angle == 0) {
    double a = Wide / 2.0, b = High / 2.0;
    double cx = Left + a, cy = Top + b;
    // For the arrowheads the angles stay clockwise, less 90 degrees: with y growing downwards,
    // start 0 becomes -90 and lands on the top of the ellipse.
    double A0 = (arcStart - 90) * kPi / 180, A1 = (arcStart - 90 + double(ArcSize)) * kPi / 180;
    int32_t sx = Saturate(cx + a * std::cos(A0)), sy = Saturate(cy + b * std::sin(A0));
    int32_t ex = Saturate(cx + a * std::cos(A1)), ey = Saturate(cy + b * std::sin(A1));
    double L = FrameCurr.arrowLen / 7.2;
    // The angle that a chord as long as the arrowhead spans on a circle with the mean radius (a +
    // b) / 2. B0 and B1 lie that far inside the arc from its ends, so a head follows the curve
    // there. When the arc is too small for such a chord, 5 degrees are used.
    double delta = a + b > L ? 2 * std::asin(L / (a + b)) : 0.0872664625;
    double B0 = ArcSize > 0 ? A0 + delta : A0 - delta, B1 = ArcSize > 0 ? A1 - delta : A1 + delta;
    PutBControl(GROBJECT, 1);
    PutBControl(GRCLOSED, 3);
    PutBControl(LINEPROP, 2);
    // Centre, half width and half height are written here, not a corner and full size as for a
    // rounded rectangle.
    IfrWriteGrPoint(Left + Wide / 2, Top + High / 2);
    PutXYControl(GRSIZE, Wide / 2, High / 2);
    PutXYControl(GRSCALE, low, high);
    PutIControl(GRROTATE, 0);
    WriteFillAttr();
    WriteLineAttr(1);
    eolRecord();
    PutBControl(GROBJECT, 0);
    bool tail = FrameCurr.tailCap == 1, head = FrameCurr.headCap == 1;
    // With a negative size the two caps change ends: the head is then drawn at the start angle and
    // the tail at the end angle. A size of 0 draws neither.
    if ((tail && ArcSize > 0) || (head && ArcSize < 0))
      arrowAt(sx, sy, Saturate(cx + a * std::cos(B0)), Saturate(cy + b * std::sin(B0)));
    if ((head && ArcSize > 0) || (tail && ArcSize < 0))
      arrowAt(ex, ey, Saturate(cx + a * std::cos(B1)), Saturate(cy + b * std::sin(B1)));
    return;
  }
  // A rotated arc: one point per degree, turned about the arc's own centre.
  int32_t ccx = Left + Wide / 2, ccy = Top + High / 2;
  double xl, yl, xh, yh;
  ellPoint(low, xl, yl);
  ellPoint(high, xh, yh);
  // The middle of two values, with the half distance truncated; it finds the middle of the arc's
  // extent in x and in y.
  auto mid = [](double p, double q) { return std::min(p, q) + std::trunc(std::fabs(p - q) / 2); };
  double rx = mid(xl, xh), ry;
  auto yAt = [](int d) {
    double x, y;
    ellPoint(d, x, y);
    return y;
  };
  // Picks the vertical extent. 270 degrees is the bottom of the ellipse and 90 its top, so an arc
  // from 0 to 300 takes both and gets ry = 0. If it starts past the top, the higher of its two
  // ends stands for the top: for 200 to 350, 20 is more than 10, so the end at 350 is used.
  if (high >= 270 && low < 90) ry = mid(yAt(270), yAt(90));
  else if (high >= 270 && low >= 90 && low < 270 && low - 180 > 360 - high) ry = mid(yAt(270), yh);
  else if (high >= 270 && low >= 90 && low < 270) ry = mid(yAt(270), yl);
  else ry = mid(yl, yh);
  double rot = (Angle - 180) * kPi / 180;
  PutBControl(GROBJECT, 1);
  PutBControl(GRCLOSED, 0);
  PutBControl(LINEPROP, 1);
  WriteLineAttr(1);
  // Both ends are included, so an arc from 0 to 90 is written as 91 points. It is an open line,
  // and no fill attributes are written for it.
  for (int32_t d = low; d <= high; ++d) {
    double x, y;
    ellPoint(d, x, y);
    double dx = x - rx, dy = y - ry;
    double nx = std::trunc(dx * std::cos(rot) - dy * std::sin(rot));
    double ny = std::trunc(dx * std::sin(rot) + dy * std::cos(rot));
    IfrWriteGrPoint(Saturate(ccx + rx + nx), Saturate(ccy + ry + ny));
  }
  eolRecord();
  PutBControl(GROBJECT, 0);
}

// --- rectangles -------------------------------------------------------------------

bool outsideCrop() {
  // True as soon as any part of the rectangle leaves the crop box. The sums are made in 64 bits so
  // that a large position plus a large size cannot wrap round and seem to fit.
  return frCropped && (Left < cropLeft || int64_t(Left) + Wide > cropRight || Top < cropTop ||
                       int64_t(Top) + High > cropBottom);
}

// The earlier generation clips a rectangle to the crop box instead of dropping
// it: its left and top edges raised to the box, its right and bottom kept inside.
bool clipToCrop() {
  // True means that the rectangle is to be written. The later generation changes nothing and keeps
  // a rectangle only if it lies wholly inside the box.
  if (!Earlier || !frCropped) return !outsideCrop();
  // The width must shrink before Left is moved, since the amount is worked out from the old Left.
  // With cropLeft 0, a rectangle at -100 that is 500 wide becomes one at 0 that is 400 wide.
  if (Left < cropLeft) Wide -= cropLeft - Left, Left = cropLeft;
  if (Top < cropTop) High -= cropTop - Top, Top = cropTop;
  if (int64_t(Left) + Wide > cropRight) Wide = cropRight - Left;
  if (int64_t(Top) + High > cropBottom) High = cropBottom - Top;
  return Wide > 0 && High > 0;
}

void ProcEndRectangle() {
  if (clipToCrop()) WriteRectObject();
}

void ProcEndRoundRect() {
  if (!clipToCrop()) return;
  // The corner radius may not pass half of either side, measured after any clipping. A rectangle
  // of 400 by 100 with radius 80 gets 50.
  int32_t r = Radius;
  if (r > Wide / 2) r = Wide / 2;
  if (r > High / 2) r = High / 2;
  PutBControl(GROBJECT, 1);
  PutBControl(GRCLOSED, 4);
  PutBControl(LINEPROP, 2);
  IfrWriteGrPoint(Left, Top);
  PutXYControl(GRSIZE, Wide, High);
  PutXYControl(GRSIZE, r, r);
  PutIControl(GRROTATE, 0);
  WriteFillAttr();
  WriteLineAttr(1);
  PutBControl(GROBJECT, 0);
}

// --- text lines -------------------------------------------------------------------

void ProcStartTextLine() {
  int align = TextLineAlign < 5 ? FrAlignMap[TextLineAlign] : 0;
  // Inside and Outside map to 17 and 18, which are not used for a text line; they fall back to 0,
  // as Left does.
  if (align > 2) align = 0;
  if (Earlier) align = TextLineAlign;  // the alignment's own index
  if (inFrame) {
    if (TextLineStarting) {
      PutBControl(CALLOUT, 1);
      IfrWriteGrPoint(Xpt, Ypt);
      PutBControl(ALIGNTYP, align);
      WriteLineAttr(2);
      PutIControl(GRROTATE, Angle);
      PutOutFont();
      TextLineStarting = false;
      InTextLine = true;
      // Kept so that the next text line of the same frame can start from these fonts; ProcTextLine
      // takes them up when grFontsSet is true.
      grFntCurr = FntCurr;
      grFntPrev = FntPrev;
      grFontsSet = true;
      PutBControl(CALLOUT, 2);
    }
  } else {
    PutBControl(ALIGNTYP, align);
    EditPgfCurr().align = uint8_t(align);
    PutOutFont();
    PutParStart();
    TextLineStarting = false;
    InTextLine = true;
  }
  skipTLine = false;
}

// The origin decides whether the line is written at all, so it has to be read before the line's
// text. A line dropped here never reaches ProcEndTextLine, which is why the flags are cleared by
// hand.
void ProcTLOrg() {
  Xpt = GetThous() + FrameLeft;
  Ypt = GetThous() + FrameTop;
  if (HofScreening() && uint32_t(Ypt) > 3000 && CommandLevel >= 3) {
    // A text line below the band of a header or footer frame is left out whole.
    dropStatement();
    InTextLine = skipTLine = TextLineStarting = false;
    return;
  }
  // The origin alone is tested, not the extent of the text. The strings and characters that follow
  // are then skipped, and neither the opening nor the closing callout is written.
  if (frCropped && (Xpt < cropLeft || Xpt > cropRight || Ypt < cropTop || Ypt > cropBottom)) skipTLine = true;
}
void ProcTLAlign() {
  int i = GetStName(FrameAlignList);
  if (i >= 0) TextLineAlign = i;
}

// The common path for strings and single characters. The first piece of text writes the line's
// start, later ones just any change of font. inTextLineText is set only while the text itself is
// read, and only inside a frame.
void textLineText(Proc text) {
  if (skipTLine) return SkipCommand();
  PutHofMargins();
  if (TextLineStarting)
    ProcStartTextLine();
  else
    PutOutFont();
  if (!inFrame) PutIControl(TABLEFT, Xpt);
  inTextLineText = inFrame;
  text();
  inTextLineText = false;
}
void ProcTString() { textLineText(ProcString); }
void ProcTChar() { textLineText(ProcChar); }
void ProcTFnt() {
  Install(FntCommands, FntProcs, nullptr);
}

void ProcEndTextLine() {
  if (!skipTLine) {
    // A line without text is still started here, so that the closing CALLOUT has something to
    // close.
    if (TextLineStarting) ProcStartTextLine();
    if (inFrame) PutBControl(CALLOUT, 0);
  }
  if (inFrame) {
    grFntCurr = FntCurr;
    grFntPrev = FntPrev;
    grFontsSet = true;
  }
  InTextLine = skipTLine = false;
}

// --- math -------------------------------------------------------------------------

void ProcMathOrigin() {
  // The placeholder's place comes from the rectangle, not from MathOrigin, whose values are read
  // merely to pass them. The rectangle must therefore have been read first. The longer text is
  // used only when the equation is more than 549 wide.
  writePendingStart();
  GetThous();
  GetThous();
  if (frCropped && (Left < cropLeft || Left > cropRight || Top < cropTop || int64_t(Top) + High > cropBottom))
    return;
  PutBControl(CALLOUT, 1);
  IfrWriteGrPoint(Left, Top + 100);
  PutIControl(FONTSIZE, 1000);
  PutBControl(FONTATTR, 2);
  PutLControl(GRTHICK, 6);
  PutIControl(GRROTATE, 0);
  PutLControl(COLOR, 0x84000000L);
  PutBControl(CALLOUT, 2);
  PutString(Wide > 549 ? "<Math?>" : "?");
  PutBControl(CALLOUT, 0);
  ReportLoss("An equation is left out: a placeholder stands in its place.\n");
}

// --- tables of the object statements ----------------------------------------------

const char* const GroupCommands[] = {"ID", "GroupID", "Pen", "PenWidth", "Fill", "ObColor", "DashedPattern",
                                     nullptr};
const Proc GroupProcs[] = {ProcGroupID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcObColor,
                           ProcDashPattern};

// A name table and its handler list belong together by position, and the names end with a null
// pointer. Tables that quickName searches are constexpr because the search is done at compile
// time.
constexpr const char* ArcCommands[] = {"ID", "GroupID", "Pen", "PenWidth", "Fill", "ArcRect", "Angle",
                                   "ArcDTheta", "ArrowStyle", "HeadCap", "TailCap", "ObColor",
                                   "DashedPattern", "ArcTheta", nullptr};
const Proc ArcProcs[] = {ProcGroupID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcShapeRect, ProcAngle,
                         ProcArcDiff, ProcAStyle, ProcHCap, ProcTCap, ProcObColor, ProcDashPattern,
                         ProcArcTheta};

constexpr const char* PolyCommands[] = {"ID", "GroupID", "Pen", "PenWidth", "Fill", "Point", "Smoothed",
                                    "NumPoints", "ArrowStyle", "HeadCap", "TailCap", "ObColor",
                                    "DashedPattern", nullptr};
const Proc PolyProcs[] = {ProcGroupID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcPoint, ProcSmoothed,
                          ProcPointCount, ProcAStyle, ProcHCap, ProcTCap, ProcObColor, ProcDashPattern};

// Goes with RectCommands, as TRectProcs does, but the ID is read and dropped here. Only a text
// rectangle's ID is stored in ObjectID.
const Proc RectProcs[] = {ProcGroupID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcSmoothed, ProcAngle,
                          ProcRadius, ProcTRNext, ProcObColor, ProcShapeRect, ProcDashPattern, ProcAStyle,
                          ProcHCap, ProcTCap, ProcSideheadValue, ProcSideheadValue, ProcSideheadValue};

const char* const MathCommands[] = {"BRect", "ShapeRect", "MathOrigin", "ObColor", nullptr};
const Proc MathProcs[] = {ProcShapeRect, ProcShapeRect, ProcMathOrigin, ProcObColor};

void ProcEndFrame();
void ScanFrame();
void ScanGraph();
void ScanTLine();

// While the AFrames section is scanned.
const char* const SGraphCommands[] = {"Pen", "PenWidth", "Fill", "ArrowStyle", "HeadCap", "TailCap", "ObColor",
                                      "DashedPattern", nullptr};
const Proc SGraphProcs[] = {skipIt, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt};
// In the scan only nested frames, text rectangles and changes of unit have an effect. Nested
// frames are entered because text rectangles may stand inside them.
const char* const SFrameCommands[] = {"Pen", "PenWidth", "Fill", "ArrowStyle", "Frame", "Arc", "Ellipse",
                                      "Polygon", "PolyLine", "Rectangle", "RoundRect", "TextLine", "TextRect",
                                      "ImportObject", "ObColor", "Units", "ShapeRect", "DashedPattern", "Math",
                                      nullptr};
const Proc SFrameProcs[] = {skipIt, skipIt, skipIt, skipIt, ScanFrame, ScanGraph, ScanGraph, ScanGraph,
                            ScanGraph, ScanGraph, ScanGraph, ScanTLine, ScanTRect, skipIt, skipIt, GetUnits,
                            skipIt, skipIt, skipIt};
const char* const AFrameSCommands[] = {"ID", "Pen", "PenWidth", "Fill", "ArrowStyle", "Frame", "Arc", "Ellipse",
                                       "Polygon", "PolyLine", "Rectangle", "RoundRect", "TextLine", "TextRect",
                                       "ImportObject", "ObColor", "Units", "DashedPattern", "Math", nullptr};
const Proc AFrameSProcs[] = {ProcID, skipIt, skipIt, skipIt, skipIt, ScanFrame, ScanGraph, ScanGraph,
                             ScanGraph, ScanGraph, ScanGraph, ScanGraph, ScanTLine, ScanTRect, skipIt,
                             skipIt, GetUnits, skipIt, skipIt};
// The later generation's table also lists the frame's own statements that the
// list reads over (as it reads over a name it does not know): a run of frames
// then finds each statement's name by the guess the one before left, where a
// name missing from the table would send the next look-up back to the guess
// of the group's start. The earlier generation's look-up differs with what a
// table holds, so it keeps the table above.
constexpr const char* AFrameLaterCommands[] = {
    "ID", "Pen", "PenWidth", "Fill", "ArrowStyle", "Frame", "Arc", "Ellipse", "Polygon", "PolyLine", "Rectangle",
    "RoundRect", "TextLine", "TextRect", "ImportObject", "ObColor", "Units", "DashedPattern", "Math", "ShapeRect",
    "FrameType", "GroupID", "Tag", "AnchorAlign", "BLOffset", "NSOffset", "Group", "Float", "Cropped",
    "RunaroundType", "RunaroundGap", "HeadCap", "TailCap", "BRect", "Angle", nullptr};
const Proc AFrameLaterProcs[] = {ProcID, skipIt, skipIt, skipIt, skipIt, ScanFrame, ScanGraph, ScanGraph,
                                 ScanGraph, ScanGraph, ScanGraph, ScanGraph, ScanTLine, ScanTRect, skipIt,
                                 skipIt, GetUnits, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt,
                                 skipIt, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt, skipIt,
                                 skipIt, skipIt};
// The handler is found by the index of the name, so a missing entry would shift all that follow.
// The 1 taken off is the closing null pointer.
static_assert(sizeof AFrameLaterProcs / sizeof AFrameLaterProcs[0] ==
              sizeof AFrameLaterCommands / sizeof AFrameLaterCommands[0] - 1);
static_assert(sizeof AFrameSProcs / sizeof AFrameSProcs[0] == sizeof AFrameSCommands / sizeof AFrameSCommands[0] - 1);

// Besides its part in the scan, this reads past a frame that openFrame finds nested too deeply.
void ScanFrame() {
  Install(SFrameCommands, SFrameProcs, nullptr);
  WalkInstalled();
}
// Every statement of an object is read over while frames are listed, whatever
// its name: the object is read over in the buffer without looking its
// statements up.
bool skipObjectInBuffer() { return SkipAllInBuffer(); }

// The group is installed first, so that an object which cannot be skipped within the buffer can
// still be walked in the ordinary way.
void ScanGraph() {
  Install(SGraphCommands, SGraphProcs, nullptr);
  if (!Earlier && skipObjectInBuffer()) return;
  WalkInstalled();
}
void ScanTLine() { SkipCommand(); }

// The unit in force before the frame being scanned. A Units statement inside the frame must not
// last beyond it, so ScanEndAFrame puts this back.
int gScanUnits = 0;
IdIndex<FrameEl> gFrameIndex;

// Lists the frame just scanned. The record goes to the data file, while the list element keeps its
// offset there and its state: 1 for a frame that can be placed, 0 for one without an ID.
// ProcPAFrame later raises 1 to 2. A frame already listed at the same input position is not added
// again.
void ScanEndAFrame() {
  Units = gScanUnits;
  FrameCurr.number = ObjectID;
  FrameCurr.state = ObjectID ? 1 : 0;
  if (!frFramesLL) frFramesLL = _LList();
  if (!ListedAt<FrameEl>(frFramesLL, FrameCurr.position)) {
    auto* e = static_cast<FrameEl*>(calloc(1, sizeof(FrameEl)));
    if (e) {
      e->number = FrameCurr.number;
      e->state = FrameCurr.state;
      e->position = FrameCurr.position;
      e->offset = DataAppend(grFile, &FrameCurr, sizeof FrameCurr, "Error trying to create GRAPHICS data file.\n");
      // The element is not yet in the list or the index, so it can be freed here without leaving a
      // pointer to it behind.
      if (e->offset < 0) {
        free(e);
        return;
      }
      _LinkSetID(e, kIdFrame);
      _LListInsertEnd(frFramesLL, e);
      gFrameIndex.add(e->number, e);
    }
  }
}

constexpr QuickName kAFrameNames[] = {quickName(AFrameLaterCommands, "Pen"), quickName(AFrameLaterCommands, "Fill"),
                                      quickName(AFrameLaterCommands, "ID")};

// A listed frame's statements read in the buffer while they lie there whole,
// as the walk reads them: the ID taken, what is read over skipped at once (an
// object with all its statements), the walk going on from the first statement
// that does more (a frame or text rectangle inside, a change of units) or is
// not whole in the buffer. False when the ID's statement is left to the top
// loop, which then takes all that follows.
bool scanFrameInBuffer() {
  // True tells ScanAFrame to walk on from IRead. The earlier generation, and a nesting level too
  // deep for the tables, leave all of the work to that walk.
  if (Earlier || CommandLevel + 1 >= kLevels) return true;
  for (;;) {
    if (Done || ErrType != 0 || IRead < 0) return true;
    long i = IRead;
    while (i < ILimit && IsBlank(InBuf[i])) ++i;
    // From here IRead stands on the statement's start. Each way out that hands over to the walk
    // leaves it there or puts it back, so that the walk meets the statement whole and not half
    // read.
    IRead = i;
    int k;
    long after;
    if (!StatementInBuffer(AFrameLaterCommands, kAFrameNames, i, &k, &after)) return true;
    const Proc proc = k >= 0 ? AFrameLaterProcs[k] : skipIt;
    if (proc == ProcID) {
      // Does by hand what the walk does on entering a statement: the name, its position and the
      // level are set before ProcID reads the number. The 2 is the length of the name ID.
      TakeShortName(i + 1, 2);
      StartCommandPos = Bcount + i + 1;
      IRead = after;
      ++CommandLevel;
      ProcID();
      if (!EndInBuffer()) return false;
      continue;
    }
    long end;
    if (proc == ScanGraph) {
      IRead = after;
      if (!skipObjectInBuffer()) {
        IRead = i;
        return true;
      }
      end = IRead + 1;
    } else if (proc == skipIt || proc == ScanTLine) {
      end = SkipRestInBuffer(after);
    } else {
      return true;
    }
    if (end < 0) {
      IRead = i;
      return true;
    }
    IRead = end;
  }
}

// The position stored is the one just behind the statement's name. ProcPAFrame seeks to it later
// and reads the frame as if it had just been opened. ObjectID is cleared first, so that a frame
// without an ID does not take over the number of the one before.
void ScanAFrame() {
  if (Earlier)
    Install(AFrameSCommands, AFrameSProcs, ScanEndAFrame);
  else
    Install(AFrameLaterCommands, AFrameLaterProcs, ScanEndAFrame);
  gScanUnits = Units;
  memset(&FrameCurr, 0, sizeof FrameCurr);
  FrameCurr.position = int32_t(Itell());
  FrameCurr.pageType = curPageType;
  FrameCurr.font = FntCurr;
  ObjectID = 0;
  if (scanFrameInBuffer()) WalkInstalled();
}

}  // namespace

const char* const AFrameCommands[] = {"Frame", nullptr};
const Proc AFrameProcs[] = {ScanAFrame};

constexpr const char* RectCommands[] = {"ID", "GroupID", "Pen", "PenWidth", "Fill", "Smoothed", "Angle", "Radius",
                                    "TRNext", "ObColor", "ShapeRect", "DashedPattern", "ArrowStyle", "HeadCap",
                                    "TailCap", "TRSideheadPlacement", "TRSideheadWidth", "TRSideheadGap",
                                    nullptr};
const Proc TRectProcs[] = {ProcID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcSmoothed, ProcAngle,
                           ProcRadius, ProcTRNext, ProcObColor, ProcShapeRect, ProcDashPattern, ProcAStyle,
                           ProcHCap, ProcTCap, ProcSideheadValue, ProcSideheadValue, ProcSideheadValue};
static_assert(sizeof TRectProcs / sizeof TRectProcs[0] == sizeof RectCommands / sizeof RectCommands[0] - 1);

const char* const TLineCommands[] = {"ID", "GroupID", "Pen", "PenWidth", "Fill", "TLOrigin", "TLAlignment",
                                     "Angle", "String", "Char", "Font", "ObColor", "DashedPattern", nullptr};
const Proc TLineProcs[] = {ProcGroupID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcTLOrg,
                           ProcTLAlign, ProcAngle, ProcTString, ProcTChar, ProcTFnt, ProcObColor,
                           ProcDashPattern};

// frameRectStarting knows a frame by the address of this table, so frames must be installed with
// this very array; an equal copy would not be recognised.
const char* const FrameCommands[] = {
    "ID", "GroupID", "Pen", "PenWidth", "Fill", "Tag", "FrameType", "AnchorAlign", "BLOffset", "NSOffset",
    "Frame", "Group", "Arc", "Ellipse", "Polygon", "PolyLine", "Rectangle", "RoundRect", "TextLine", "TextRect",
    "ImportObject", "Float", "Units", "ObColor", "ShapeRect", "DashedPattern", "Cropped", "RunaroundType",
    "ArrowStyle", "HeadCap", "TailCap", "Math", nullptr};
const Proc FrameProcs[] = {ProcGroupID, ProcGroupID, ProcPen, ProcPenWidth, ProcFill, ProcTag, ProcFrameType,
                           ProcAnchorAlign, ProcBLOffset, ProcNSOffset, ProcFrame, ProcGroup, ProcArc,
                           ProcEllipse, ProcPolygon, ProcPolyLine, ProcRectangle, ProcRoundRect, ProcTextLine,
                           ProcTextRect, ProcImportObject, ProcFloat, GetUnits, ProcObColor, ProcShapeRect,
                           ProcDashPattern, ProcCropped, ProcRunaround, ProcAStyle, ProcHCap, ProcTCap,
                           ProcMath};
static_assert(sizeof FrameProcs / sizeof FrameProcs[0] == sizeof FrameCommands / sizeof FrameCommands[0] - 1);

// Numbers outside 0 to 15 become 0 here. ProcFill turns them into 7 instead, an entry that
// noPattern counts as empty.
void ProcPen() {
  int32_t v = GetInt();
  FrameCurr.pen = v < 0 || v > 15 ? 0 : v;
}
void ProcFill() {
  int32_t v = GetInt();
  FrameCurr.fill = v < 0 || v > 15 ? 7 : v;
}
void ProcPenWidth() {
  // The width is always read with Units set to 4, whatever the file has chosen, and the file's
  // unit is put back afterwards.
  int saved = Units;
  Units = 4;
  FrameCurr.penWidth = GetPoints();
  Units = saved;
}
void ProcObColor() {
  GetName();
  CopyStr(FrameCurr.color, NameBuf, kTag);
}
void ProcDashPattern() { Install(DashPatternCommands, DashPatternProcs, nullptr); }
void ProcAStyle() { Install(ArrowCommands, ArrowProcs, ProcEndArrow); }
void ProcHCap() {
  int i = GetStName(LineCapList);
  if (i >= 0) FrameCurr.headCap = i;
  // Index 1 of LineCapList is ArrowHead. The 4 only marks this end as having one: eolRecord tests
  // it for zero and writes eolArrowTyp.
  eolTail = FrameCurr.headCap == 1 ? 4 : 0;
}
void ProcTCap() {
  int i = GetStName(LineCapList);
  if (i >= 0) FrameCurr.tailCap = i;
  eolHead = FrameCurr.tailCap == 1 ? 4 : 0;
}
void ProcFloat() { FrameCurr.floating = GetYesNo(); }
// Uses the Wide and High read last, so the frame's rectangle must come before this statement. A
// frame of 3000 by 2000 at the origin gives a box reaching to 3150 and 2150. A No leaves any box
// already in force as it is.
void ProcCropped() {
  if (!GetYesNo()) return;
  cropLeft = FrameLeft;
  cropTop = FrameTop;
  // The earlier generation's margin of 150 goes to the smaller frames only.
  cropRight = FrameLeft + Wide + (!Earlier || Wide <= 5999 ? 150 : 0);
  cropBottom = FrameTop + High + (!Earlier || High <= 7999 ? 150 : 0);
  frCropped = true;
}
void ProcRunaround() {
  int i = GetStName(RunaroundList);
  FrameCurr.wrap = i >= 0 ? kRunaround[i] : 3;
}
void ProcAngle() { Angle = GetInt(); }
void ProcSmoothed() { Smoothed = GetYesNo(); }
void ProcRadius() { Radius = GetThous(); }
void ProcTRNext() { TRNext = GetInt(); }
// Side heads of text rectangles are not laid out: the values are read over.
void ProcSideheadValue() { SkipCommand(); }
// The earlier generation reads over its groups whole.
void ProcGroup() {
  if (Earlier) return SkipCommand();
  Install(GroupCommands, GroupProcs, nullptr);
}
void ProcID() { ObjectID = GetInt(); }

namespace {
bool gInsetRect = false;  // the rectangle of an imported object, screened by its own code

// A frame whose rectangle is being read: its statement's table is the frame's.
bool frameRectStarting() { return FrameStarting && CommandLevel >= 2 && CommandNames[CommandLevel - 1] == FrameCommands; }

// A body page being recorded takes its left and right margins from what lies
// nearest its sides: x of a point, text line or rectangle, and the room right of
// it (right, the page width less the object's right edge).
void trackSideMargins(int32_t x, int64_t right) {
  // The first object sets both margins, later ones can only make them smaller; a left margin of 0
  // counts as not yet set. On a page 6000 wide, an object at 500 with width 5000 gives 500 and
  // 500, and one at 300 with width 5500 then brings them to 300 and 200.
  if (!pageDefining || curPageType != 0) return;
  const int32_t W = tempPage.width;
  if (tempPage.left == 0 && W) {
    tempPage.left = x;
    tempPage.right = Saturate(right);
    return;
  }
  if (tempPage.left > x) tempPage.left = x;
  if (W && tempPage.right > right) tempPage.right = Saturate(right);
}

// The top and bottom margin candidates of the page being recorded, from an
// object's top y and bottom y2.
void measureRect(int32_t y, int32_t y2) {
  // A body page looks for the smallest distance from its top and bottom edges to an object. Other
  // pages look for the largest, measured to the far side of what stands there. With height 11000,
  // a body rectangle from 1000 to 10000 gives 1000 and 1000; one from 400 to 700 on another page
  // gives a top of 700.
  int32_t H = tempPage.height;
  if (curPageType == 0) {
    if ((topCand == 0 || topCand > y) && y <= 2999) topCand = y;
    // Once this is cleared, ScanShapeRect and ScanPoint pass over the objects that follow until it
    // is set again.
    marginsPending = false;
    int64_t bottom = int64_t(H) - y2;
    if (bottom >= 1 && bottom <= 2999 && (botCand == 0 || botCand > bottom)) botCand = int32_t(bottom);
  } else {
    if ((topCand == 0 || topCand < y2) && y2 <= 2999) topCand = y2;
    int64_t bottom = int64_t(H) - y;
    if (bottom >= 1 && bottom <= 2999 && (botCand == 0 || botCand < bottom)) botCand = int32_t(bottom);
  }
}
}  // namespace

// The rest of the statement being read and of the one around it, read over
// without their end handlers.
void dropStatement() {
  // Goes through two statements, the inner one and the one that holds it, and lowers CommandLevel
  // to match. As no end handler runs, the caller has to clear the flags that the handler would
  // have cleared.
  SkipCommand();
  if (!Done) GetIn();
  SkipCommand();
  if (!Done) GetIn();
  if (CommandLevel >= 1 && CommandLevel - 1 < kLevels) ProcEndFuncs[CommandLevel - 1] = nullptr;
  CommandLevel = CommandLevel >= 2 ? CommandLevel - 2 : 0;
}

void ProcShapeRectInset() {
  gInsetRect = true;
  ProcShapeRect();
  gInsetRect = false;
}

// Works in two ways. With marginsPending clear, the rectangle belongs to something being written:
// the frame's origin is added, and header and footer screening may drop the object. With it set, a
// page is being recorded and the rectangle only gives margins, without the origin.
void ProcShapeRect() {
  int32_t x = GetThous(), y = GetThous(), w = GetThous(), h = GetThous();
  if (!marginsPending) {
    Left = x + FrameLeft;
    Top = y + FrameTop;
    Wide = w;
    High = h;
    if (InTextRect && !inFrame && (inHdr || inFtr)) HofCheckTextRect();
    // Only a frame on the page itself whose start is still pending can be dropped here. Once
    // WriteFrameStart has run, leaving it out would leave its opening records without an end.
    if (gHofFrameCheck && FrameDepth == 0 && frameRectStarting()) {
      gHofFrameCheck = false;
      if (!HofInZone()) {
        // Nothing of the frame has been written: it is read over whole.
        dropStatement();
        DropStartingFrame();
        inFrame = false;
        // ProcBFrame had switched to the default font and its end handler will not run, so the
        // font of the surrounding text is put back here.
        SetFntCurr(gFramePara);
        return;
      }
    }
    // (Only an object's rectangle: one standing on the page itself is kept.)
    if (HofScreening() && !gInsetRect && CommandLevel >= 3) {
      if (OutsideHofBand(Top, High)) {
        // Outside the band of a header or footer frame: the object, or the
        // nested frame with everything in it, is left out.
        bool frame = frameRectStarting();
        // Whether this is a frame has to be asked before the statement is dropped, because
        // dropping it lowers CommandLevel, which the question depends on.
        dropStatement();
        if (frame) DropStartingFrame();
        InTextRect = false;
        return;
      }
      if (FrameDepth > 1) screenObjs = false;
    }
    return;
  }
  // A text rectangle of a page being recorded: its margins.
  int32_t W = tempPage.width;
  measureRect(y, Saturate(int64_t(y) + h));
  Left = x;
  Wide = w;
  Top = y;
  High = h;
  // The first wide text rectangle near the left edge sets the side margins
  // over those tracked from objects before it.
  if (pageDefining && !sideMarginsSet && w > minRectWidth && x < maxLMargin) {
    tempPage.left = x;
    // On a page 6000 wide, a rectangle at 500 with width 5000 leaves 500 on the right. With width
    // 5600 it would leave -100; the left margin then becomes 450 and the right one 50.
    tempPage.right = W - x - w;
    if (tempPage.right < 0) tempPage.left = x - 50, tempPage.right = 50;
  }
  // Set by the first text rectangle, whether or not it was wide enough to give the margins.
  if (pageDefining) sideMarginsSet = true;
}

namespace {
int gPosScan = 0;    // the object being measured: 0 none, 1 a graphic, 2 a frame, 3 a text line
int gPolySide = -1;  // the zone the points of a polygon being measured fell in
}  // namespace

// The pre-scan's counterpart of ProcShapeRect: it measures and writes nothing. All four numbers
// are read before anything is tested, so the statement is used up either way.
void ScanShapeRect() {
  int32_t x = GetThous();
  int32_t y = GetThous();
  int32_t w = GetThous();
  int32_t h = GetThous();
  if (!marginsPending) return;
  int32_t y2 = Saturate(int64_t(y) + h);
  measureRect(y, y2);
  // Text rectangles give the side margins by their own rule, when wide enough.
  trackSideMargins(x, int64_t(tempPage.width) - x - w);
  // A body page's frame counts by its rectangle alone: what it holds is read
  // when the page is written.
  if (gPosScan == 2 && curPageType == 0 && pageDefining) {
    gPosScan = 0;
    dropStatement();
    return;
  }
  if (gPosScan == 1 || gPosScan == 2) {
    int side = HofZoneOf(y, y2);
    if (side >= 0) HofZoneFile(side, gPosScan == 2 ? 2 : 0, 0);
    // Cleared so that an object is filed in a zone once, even if another rectangle statement
    // follows within it.
    gPosScan = 0;
  }
}

// Coordinates of objects go out through here, so this is the one place where the frame's offset is
// taken off. In a side head with a graphic, a point that would fall into the text above is moved
// down to the lower edge of that text.
void IfrWriteGrPoint(int32_t x, int32_t y) {
  if (frSideHead && shHasGraphic && y < shTxtHeight) y = shTxtHeight;
  PutXYControl(GRPOINT, x - frXoff, y - frYoff);
}

// Mode 1 is the line of an object, with pen, style and width; mode 2 serves a text line and takes
// the colour from the current font. The top byte of the colour value tells its use: 1 for a fill,
// 2 for a line, 4 for text.
void WriteLineAttr(int mode) {
  int32_t pen = FrameCurr.pen & 15;
  if (mode == 1) PutBControl(LINEPROP, FrameCurr.lineStyle ? FrameCurr.lineStyle : 8);
  bool colorPattern = false;
  if (mode == 1 && FrameCurr.color[0]) {
    int i = RetrieveColor(FrameCurr.color);
    // Index 0 is both the first entry of the colour map and the answer for a name that is not
    // there, so the tag is compared to tell them apart. An unknown colour, like pen 7, is written
    // as White.
    if ((i == 0 && strcmp(frColorMap[0].tag, FrameCurr.color) != 0) || pen == 7) i = RetrieveColor("White");
    PutLControl(COLOR, long(frColorMap[i].vif | 0x02000000u));
  } else if (mode == 2 && FntCurr.color[0] && strcmp(FntCurr.color, "vd_Color") != 0) {
    const ColorEntry& e = frColorMap[RetrieveColor(FntCurr.color)];
    PutLControl(COLOR, long(e.vif | 0x04000000u));
    colorPattern = e.pattern == 13 || e.pattern == 0;
  } else if (Earlier && mode == 1) {
    PutLControl(COLOR, long(EarlierObjectColor(noPattern(pen), 0x02000000u)));
  } else {
    PutLControl(COLOR, noPattern(pen) ? 0x82FFFFFFL : 0x82000000L);
  }
  PutXBControl(XLPATTRN, mode == 2 ? 0 : xPatternMap[pen]);
  bool none = mode == 2 && FntCurr.color[0] ? colorPattern : noPattern(pen);
  PutBControl(BORDER, none ? 13 : 17);
  if (mode == 1) {
    int32_t w = FrameCurr.penWidth;
    // Without this a thin pen would vanish in the rounding: width 6 gives (120 + 125) / 250 = 0,
    // while 7 gives 265 / 250 = 1. A width of 0 stays 0.
    if (w >= 1 && w <= 6) w = 7;
    PutLControl(GRTHICK, (int64_t(w) * 20 + 125) / 250);
  }
}

void WriteFillAttr() {
  int32_t fill = FrameCurr.fill & 15;
  if (!FrameCurr.color[0]) {
    PutLControl(COLOR, Earlier ? long(EarlierObjectColor(noPattern(fill), 0x01000000u))
                               : noPattern(fill) ? 0x81FFFFFFL : 0x81000000L);
    PutBControl(PATTERN, patternMap[fill]);
    PutXBControl(XFPATTRN, xPatternMap[fill]);
    return;
  }
  int i = RetrieveColor(FrameCurr.color);
  if ((i == 0 && strcmp(frColorMap[0].tag, FrameCurr.color) != 0) || fill == 7) i = RetrieveColor("White");
  PutLControl(COLOR, long(frColorMap[i].vif | 0x01000000u));
  // A solid fill (17) takes the pattern belonging to the colour itself; any other fill keeps its
  // own.
  PutBControl(PATTERN, patternMap[fill] == 17 ? frColorMap[i].pattern : patternMap[fill]);
  PutXBControl(XFPATTRN, 0);
}

// Makes a frame pending. Its start cannot be written yet, since type, alignment, offsets and
// rectangle are statements still to come; the first object inside, or the frame's end, writes it.
void ResetFrameState() {
  blOffset = nsOffset = 0;
  frameAlign = frameType = 0;
  FrameCurr.floating = 0;
  FrameStarting = true;
  frameTag[0] = 0;
}

// Writes the start of a pending frame. An outermost frame gets the full set of placement records;
// a nested one only opens a group and moves the origin, with its parent's state kept in gNest. For
// a side head's graphic no frame records are written at all, as the side head already has a frame.
void WriteFrameStart() {
  FrameStarting = false;
  if (frSideHead && shHasGraphic && FrameDepth == 0) {
    // The side head's own frame holds the graphic, below its text.
    frXoff = frYoff = 0;
    FrameLeft = 0;
    FrameTop = shTxtHeight;
    ++FrameDepth;
    inFrame = true;
    return;
  }
  // A nested frame's objects are written in the outermost frame's place, so
  // only the outermost frame starts from no offset.
  if (FrameDepth == 0) frXoff = frYoff = 0;
  // Offsets that a frame type has no use for are dropped: both for NotAnchored, Top, Below and
  // Bottom, and the sideways one for Inline. The other types keep the two.
  switch (frameType) {
    case 0: case 2: case 3: case 4: nsOffset = blOffset = 0; break;
    case 1: nsOffset = 0; break;
    default: break;
  }
  ++FrameDepth;
  if (FrameDepth == 1) {
    gColSuspended = colTextOpen;
    PutHofMargins();
    StoredPLines = 0;
    if (!pendingUnanchored) PutParStart();
    if (frameTag[0])
      PutSControl(FRAMETYP, frameTag);
    else
      PutBControl(FRAMETYP, 1);
    // The name of the format in force is put aside and emptied for the length of the frame;
    // PutEndFrame puts it back for the text that goes on after it.
    CopyStr(gSavedChFmt, prevChFmt, kTag);
    prevChFmt[0] = 0;
    inFrame = true;
    // A header or footer frame is placed by its offset instead.
    if (pendingUnanchored && !(inHdr || inFtr)) {
      PutBControl(FRAMPROP, 7);
      PutBControl(FRAMPROP, 8);
    }
    int t = frameType >= 0 && frameType < 12 ? frameType : 0;
    int amap = FrAlignMap[frameAlign >= 0 && frameAlign < 5 ? frameAlign : 0];
    const bool inHof = inHdr || inFtr;
    // A header or footer has no page top or bottom to anchor to.
    if (inHof && (t == 2 || t == 4)) t = frameType = 3;
    uint8_t anch = FrAnchTypes[t];
    // A frame run into the paragraph wraps by its alignment: 7 for Left or Inside, 6 for Outside,
    // 4 for the rest. Other types get 4 when Inline and 3 otherwise. This replaces what
    // ProcRunaround stored.
    if (t == 11)
      FrameCurr.wrap = amap == 0 || amap == 17 ? 7 : amap == 18 ? 6 : 4;
    else
      FrameCurr.wrap = anch == 1 ? 4 : 3;
    if (inHof) {
      PutBControl(ALIGNTYP, 8);
      PutBControl(ALIGNTYP, amap);
    } else if (FrTypes[t] < 4) {
      PutBControl(ALIGNTYP, 10);
      PutBControl(ALIGNTYP, FrTypes[t]);
    } else {
      PutBControl(ALIGNTYP, FrTypes[t]);
      PutBControl(ALIGNTYP, amap);
    }
    PutXBControl(ANCHTYPE, anch);
    if (anch == 3) blOffset = 0;
    PutXBControl(VERTREF, anch == 3 ? 1 : anch == 2 ? 2 : 0);
    PutXBControl(HORIZREF, anch == 1 ? 0 : 2);
    PutBControl(ALIGNTYP, FrTypes[t] < 4 ? ParaAnchAligns[t] : amap);
    if (t == 2 || inHof) {
      PutBControl(ALIGNTYP, 4);
      frameType = 4;
    } else {
      PutBControl(ALIGNTYP, 5);
    }
    PutBControl(PAGEPROP, FrameCurr.floating ? 6 : 5);
    if (PageFrameStart) {
      nsOffset = PageFrameX;  // a page converted as a frame: its own place
      blOffset = PageFrameY;
      PageFrameStart = false;
    } else if (amap == 2) {
      nsOffset = 0;
    } else if (t >= 5) {
      // Types from 5 on are placed by their left edge, so the frame's width is taken off as well:
      // a frame 2000 wide with an offset of 100 goes to -2100. A centred frame has already been
      // given 0.
      nsOffset = -Wide - nsOffset;
    }
    PutXYControl(GRPOINT, nsOffset, blOffset);
    PutXYControl(GRSIZE, Wide, High);
    if (!pendingUnanchored) {
      PutXBControl(CLIPPING, 1);
      putClipSide(1);
      putClipSide(2);
      putClipSide(4);
      putClipSide(8);
    } else {
      PutXBControl(CLIPPING, 0);
      // The flag is used up only here, because the paragraph start and the frame properties above
      // depend on it too.
      pendingUnanchored = false;
    }
    PutXBControl(WRAP, 1);
    PutXBControl(WRAP, FrameCurr.wrap);
    PutXBControl(WRAP, 0);
    // The first text line of a new outermost frame must not take over the fonts of the frame
    // before.
    grFontsSet = false;
  } else {
    // FrameDepth has already been raised, so the slot is that of the nested frame. PutEndFrame
    // lowers the depth first and therefore reads slot FrameDepth + 1, which is the same one.
    Nest& n = gNest[FrameDepth < kFrameDepth + 2 ? FrameDepth : kFrameDepth + 1];
    n.left = FrameLeft;
    n.top = FrameTop;
    n.cropped = frCropped;
    n.cl = cropLeft, n.ct = cropTop, n.cr = cropRight, n.cb = cropBottom;
    n.lineStyle = FrameCurr.lineStyle;
    CopyStr(n.color, FrameCurr.color, kTag);
    if (frameType == 0) {
      FrameLeft = Left - FrameLeft;
      FrameTop = Top - FrameTop;
    } else {
      FrameLeft = Left;
      FrameTop = Top;
    }
  }
  PutBControl(GROUPTYP, 1);
  // The outermost frame's own border and ground, drawn 25 inside its edges: for 3000 by 2000 the
  // corners are (25, 25) and (2975, 1975). Pen 15 leaves it out, and ProcBFrame sets that pen, so
  // a frame on a page has a border only if it states another.
  if (FrameDepth == 1 && FrameCurr.pen != 15) {
    PutBControl(GROBJECT, 1);
    PutBControl(LINEPROP, 1);
    PutBControl(GRCLOSED, 1);
    WriteFillAttr();
    WriteLineAttr(1);
    IfrWriteGrPoint(25, 25);
    IfrWriteGrPoint(Wide - 25, 25);
    IfrWriteGrPoint(Wide - 25, High - 25);
    IfrWriteGrPoint(25, High - 25);
    IfrWriteGrPoint(25, 25);
    PutBControl(GROBJECT, 0);
  }
  // The caps a frame states for itself are not carried over to the lines inside it.
  resetArrows();
}

// Mirrors WriteFrameStart branch by branch, the side head's case included; a change to what one of
// them opens or saves needs its match in the other.
void PutEndFrame() {
  if (frSideHead && shHasGraphic && FrameDepth == 1) {
    FrameDepth = 0;
    inFrame = false;
    FrameLeft = FrameTop = 0;
    StoredPLines = 0;
    return;
  }
  PutBControl(GROUPTYP, 0);
  if (FrameDepth > 0) --FrameDepth;
  if (FrameDepth == 0) {
    PutBControl(FRAMETYP, 0);
    CopyStr(prevChFmt, gSavedChFmt, kTag);
    FrameCurr.wrap = 3;
    blOffset = nsOffset = 0;
    frameTag[0] = 0;
    inFrame = false;
    frCropped = false;
    anchored = false;
    colTextOpen = gColSuspended;
    FrameLeft = FrameTop = 0;
  } else {
    const Nest& n = gNest[FrameDepth + 1 < kFrameDepth + 2 ? FrameDepth + 1 : kFrameDepth + 1];
    FrameLeft = n.left;
    FrameTop = n.top;
    frCropped = n.cropped;
    cropLeft = n.cl, cropTop = n.ct, cropRight = n.cr, cropBottom = n.cb;
    FrameCurr.lineStyle = n.lineStyle;
    CopyStr(FrameCurr.color, n.color, kTag);
  }
  StoredPLines = 0;
}

namespace {
// Counts at the statement, before any records exist, while FrameDepth counts at the records. It
// also gives the slot of gFrameSavedUnits, where each frame keeps the unit that was in force
// outside it.
int gFrameLevels = 0;         // frames opened by ProcFrame and not yet ended
int gFrameSavedUnits[kFrameDepth + 2];

void ProcEndFrame() {
  gHofFrameCheck = false;
  int k = gFrameLevels > 0 ? gFrameLevels - 1 : 0;
  // A frame with nothing in it is still pending at this point. Its start is written now, so that
  // PutEndFrame has something to close.
  if (FrameStarting) WriteFrameStart();
  PutEndFrame();
  if (gFrameLevels > 0) --gFrameLevels;
  Units = gFrameSavedUnits[k < kFrameDepth + 2 ? k : 0];
  // Only the end of the outermost frame brings back the text's formats. For an anchored frame,
  // marked by TextPos, that means paragraph and both fonts and a return to the place behind the
  // reference; a frame on a page just gets its font back.
  if (FrameDepth == 0 && gFrameLevels == 0) {
    SetFntCurr(gFramePara);
    if (anchored || TextPos >= 0) {
      CopyPgfCurr(gFramePgf);
      SetFntCurr(gFrameCur);
      SetFntPrev(gFramePrev);
      TextStarted = true;
    }
    anchored = false;
    if (TextPos >= 0) {
      Iseek(TextPos);
      TextPos = -1;
    }
  }
}
}  // namespace

// A nested frame left out before it started: its level ends without records.
void DropStartingFrame() {
  // FrameDepth is left alone, because it was never raised for this frame. Used together with
  // dropStatement, which sees to it that ProcEndFrame does not run.
  FrameStarting = false;
  if (gFrameLevels > 0) --gFrameLevels;
  int k = gFrameLevels;
  Units = gFrameSavedUnits[k < kFrameDepth + 2 ? k : 0];
}

namespace {
// The text's formats where a frame starts, put back where it ends. A format's
// tab stops past its count are never read, so they are not kept.
void keepTextAround() {
  CopyPgfRecord(gFramePgf, PgfCurr);
  gFrameCur = FntCurr;
  gFramePrev = FntPrev;
  gFramePara = FntCurr;
}

// A frame's start; its statements are read by the caller.
void openFrame() {
  // The parent's start has to be written before ResetFrameState wipes its type, tag and offsets
  // for the new frame.
  writePendingStart();
  // Beyond the depth limit a frame is read past with the scan's table: nothing of it is written
  // and no level is counted, so no end handler is needed.
  if (FrameDepth >= kFrameDepth) {
    ScanFrame();
    return;
  }
  if (FrameDepth == 0) frXoff = frYoff = 0;
  int k = gFrameLevels < kFrameDepth + 2 ? gFrameLevels : kFrameDepth + 1;
  gFrameSavedUnits[k] = Units;
  ++gFrameLevels;
  Install(FrameCommands, FrameProcs, ProcEndFrame);
  ResetFrameState();
  inFrame = true;
  resetArrows();
  FrameCurr.pen = FrameCurr.penWidth = FrameCurr.fill = 0;
  FrameCurr.lineStyle = 0;
  FrameCurr.color[0] = 0;
}
}  // namespace

void ProcFrame() {
  openFrame();
  WalkInstalled();
}

// A frame standing on a page, read where it stands. With TextPos at -1, ProcEndFrame does not seek
// anywhere. The surrounding formats must be kept before the default font is set, or the default
// would be what comes back at the end.
void ProcBFrame() {
  EditPgfCurr().placement = 0;
  TextPos = -1;
  Install(FrameCommands, FrameProcs, ProcEndFrame);
  int k = gFrameLevels < kFrameDepth + 2 ? gFrameLevels : kFrameDepth + 1;
  gFrameSavedUnits[k] = Units;
  ++gFrameLevels;
  ResetFrameState();
  resetArrows();
  FrameDepth = 0;
  keepTextAround();
  TextStarted = false;
  FrameLeft = FrameTop = 0;
  inFrame = true;
  SetFntCurr(FntDefault);
  FrameCurr.pen = FrameCurr.fill = 15;
  FrameCurr.color[0] = 0;
  FrameCurr.lineStyle = 8;
  gHofFrameCheck = inHdr || inFtr;
}

// Puts an anchored frame in at its reference in the text: reads the record kept by the scan, notes
// the place in the text, jumps back to the frame's statements and reads them there.
void ProcPAFrame() {
  CloseCharFmt();
  int32_t number = GetInt();
  if (inFrame) {
    // A frame's text rectangle holds no frame in the stream.
    CheckParaStart();
    if (gFrameIndex.find(number)) ReportLoss("A frame anchored in the text of a frame is left out.\n");
    return;
  }
  FrameEl* el = gFrameIndex.find(number);
  // State 1 is a frame listed and not yet placed. A second reference to the same number finds 2
  // and is passed over.
  if (!el || el->state != 1) return;
  if (frScanSideHead) {
    // While a side head is only being examined, the graphic is just noted in shFormat: as 0x20 if
    // its lowest bit is already set, as 2 if not.
    shFormat |= shFormat & 1 ? 0x20 : 2;
    return;
  }
  FrameRec rec;
  if (!DataRead(grFile, el->offset, &rec, sizeof rec)) return;
  // The list element holds the frame's state; the record keeps what the scan saw.
  el->state = rec.state = 2;
  if (frSideHead && !shHasGraphic) {
    PutOut(VIF_PARAEND);  // the side head's text ends above its graphic
    PutBControl(CALLOUT, 0);
    shHasGraphic = true;
  } else if (!frSideHead) {
    CheckParaStart();
  }
  TextPos = Itell();
  keepTextAround();
  // The jump lands behind the name of the Frame statement, so its level is counted here as if it
  // had been entered in the usual way.
  ++CommandLevel;
  TextStarted = false;
  SetFntCurr(rec.font);
  EditPgfCurr().placement = 0;
  anchored = true;
  FrameLeft = FrameTop = 0;
  Iseek(rec.position);
  Done = 0;
  openFrame();
  if (inHypText) EndHyperText();
  // The frame's statements are walked at once, as a nested frame's are: the
  // top loop would take each of them the same way, one call at a time. Its end
  // goes back to the text, whose walk then takes the statement's end.
  WalkInstalled();
}

void ScanAFrames() {
  Install(AFrameCommands, AFrameProcs, nullptr);
  SetFntCurr(FntDefault);
  WalkInstalled();
}

void ProcTextRect() {
  writePendingStart();
  // The end handler, not the rectangle, takes care of the text. Outside a frame marginsPending is
  // cleared, so that ProcShapeRect stores the rectangle instead of using it for margins.
  Install(RectCommands, TRectProcs, ProcTRFlow);
  InTextRect = true;
  ObjectID = 0;
  if (!inFrame) marginsPending = false;
  skipTRect = false;
  Angle = 0;
  WalkInstalled();
}

void ProcTextLine() {
  skipTLine = false;
  writePendingStart();
  Install(TLineCommands, TLineProcs, ProcEndTextLine);
  TextLineStarting = true;
  Angle = 0;
  if (inFrame && grFontsSet) {
    SetFntCurr(grFntCurr);
    SetFntPrev(grFntPrev);
  }
  if (!inFrame) {
    ParaStarting = true;
    ParaLines = 0;
  }
}

namespace {
// What objects mostly hold, told without the look-up.
constexpr QuickName kRectNames[] = {quickName(RectCommands, "Pen"), quickName(RectCommands, "Fill")};
constexpr QuickName kArcNames[] = {quickName(ArcCommands, "Pen"), quickName(ArcCommands, "Fill")};
constexpr QuickName kPolyNames[] = {quickName(PolyCommands, "Point"), quickName(PolyCommands, "Pen"),
                                    quickName(PolyCommands, "Fill")};

// The statements of the group just installed, walked with its quick names.
template <size_t N>
void walkObject(const char* const* names, const Proc* procs, const QuickName (&quick)[N]) {
  // The later generation reads the object through at once. For the earlier one the installed table
  // is left for the ordinary reading loop.
  if (!Earlier) WalkGroup(names, procs, quick);
}

// An object statement: the frame's pending start first, then its table.
template <size_t N>
void startObject(const char* const* names, const Proc* procs, const QuickName (&quick)[N], Proc end,
                 bool straight) {
  writePendingStart();
  // Angle is shared by all objects, so without this an object that states none would be drawn at
  // the angle of the one before.
  if (straight) Angle = 0;
  Install(names, procs, end);
  walkObject(names, procs, quick);
}
}  // namespace

void ProcArc() { startObject(ArcCommands, ArcProcs, kArcNames, ProcEndArc, true); }
void ProcEllipse() { startObject(RectCommands, RectProcs, kRectNames, ProcEndEllipse, false); }
void ProcRectangle() { startObject(RectCommands, RectProcs, kRectNames, ProcEndRectangle, true); }
void ProcRoundRect() { startObject(RectCommands, RectProcs, kRectNames, ProcEndRoundRect, true); }
void startPoly(Proc start, Proc end) {
  writePendingStart();
  Install(PolyCommands, PolyProcs, end);
  // Taken after Install, as this is the level whose end handler startSpline may replace.
  // Everything below is reset before walkObject, which may read all the points before it returns.
  ObjCommandLevel = CommandLevel;
  ObjStartFunc = start;
  PointCount = Angle = Smoothed = 0;
  gPointsRead = 0;
  gTurning = false;
  ArrowBaseNeeded = false;
  croppingObj = false;
  walkObject(PolyCommands, PolyProcs, kPolyNames);
}
void ProcPolygon() { startPoly(ProcStartPolygon, ProcEndPolygon); }
void ProcPolyLine() { startPoly(ProcStartPolyLine, ProcEndPolyLine); }
void ProcMath() {
  writePendingStart();
  Install(MathCommands, MathProcs, nullptr);
}

// --- the page pre-scan ------------------------------------------------------------

namespace {
const char* const SObjPosCommands[] = {"ShapeRect", "ArcRect", "TLOrigin", nullptr};
const Proc SObjPosProcs[] = {ScanShapeRect, ScanShapeRect, skipIt};
void ScanEndObjPos() { gPosScan = 0; }

// A point of a polygon or polyline being measured: the margin candidates, and
// the zone it lies in (the top zone wins over the bottom one).
void ScanPoint() {
  int32_t x = GetThous();
  int32_t y = GetThous();
  // The coordinates are read first in any case; they are used only for a page being recorded whose
  // margins are still open.
  if (!marginsPending || !gPosScan) return;
  bool body = curPageType == 0;
  int64_t bottom = int64_t(tempPage.height) - y;
  if ((topCand == 0 || (body ? topCand > y : topCand < y)) && y < 3000) topCand = y;
  trackSideMargins(x, int64_t(tempPage.width) - x);
  if (bottom >= 1 && bottom <= 2999 && (botCand == 0 || (body ? botCand > bottom : botCand < bottom)))
    botCand = int32_t(bottom);
  if (y <= topCand)
    gPolySide = 0;
  else if (bottom >= 1 && bottom <= botCand && gPolySide < 0)
    gPolySide = 1;
}
// The zone is filed once for the whole outline, from what its points have shown, and not once per
// point.
void ScanEndPoly() {
  if (gPosScan && gPolySide >= 0) HofZoneFile(gPolySide, 0, 0);
  gPosScan = 0;
}
const char* const SPolyCommands[] = {"Point", nullptr};
const Proc SPolyProcs[] = {ScanPoint};

// A text line's origin: the margin candidates, and the zone that counts it.
void ScanTxtOrg() {
  // A text line has just an origin, so 75 is allowed below it where its lower side counts. On a
  // page that is not a body page, y = 700 gives a top candidate of 775; with height 11000, y =
  // 10500 leaves 500 and gives a bottom candidate of 575.
  int32_t x = GetThous();
  int32_t y = GetThous();
  if (gPosScan != 3) return;
  gPosScan = 0;
  bool body = curPageType == 0;
  int64_t bottom = int64_t(tempPage.height) - y;
  if (body) {
    if ((topCand == 0 || topCand > y) && y < 3000) topCand = y;
    trackSideMargins(x, int64_t(tempPage.width) - x);
  } else if ((topCand == 0 || topCand < int64_t(y) + 75) && int64_t(y) + 75 < 3000) {
    topCand = y + 75;
  }
  if (bottom >= 1 && bottom <= 2999 && !(botCand && (body ? botCand < bottom : botCand > bottom)))
    botCand = int32_t(bottom + 75);
  if (y <= topCand && y <= 3000)
    HofZoneFile(0, 1, 0);
  else if (bottom > 0 && bottom <= botCand)
    HofZoneFile(1, 1, 0);
}
const char* const STLineCommands[] = {"TLOrigin", nullptr};
const Proc STLineProcs[] = {ScanTxtOrg};
}  // namespace

void ScanGraphObj() {
  Install(SObjPosCommands, SObjPosProcs, ScanEndObjPos);
  gPosScan = 0;
  if (pageDefining) ++tempPage.objects, gPosScan = 1;
}
void ScanFrameObj() {
  ScanGraphObj();
  // ScanGraphObj has already counted the object; only its kind is changed from graphic to frame.
  if (gPosScan) gPosScan = 2;
}
void ScanPolygon() {
  Install(SPolyCommands, SPolyProcs, ScanEndPoly);
  gPosScan = 0;
  gPolySide = -1;
  if (pageDefining) ++tempPage.objects, gPosScan = 1;
}
void ScanPolyLine() { ScanPolygon(); }
void ScanPTLine() {
  Install(STLineCommands, STLineProcs, ScanEndObjPos);
  gPosScan = 0;
  if (pageDefining) ++tempPage.objects, gPosScan = 3;
}
void ScanPAFrame() { GetInt(); }

// The first corner is written again at the end to close the outline. Callers clip or test the
// rectangle beforehand.
void WriteRectObject() {
  PutBControl(GROBJECT, 1);
  PutBControl(LINEPROP, 1);
  PutBControl(GRCLOSED, 1);
  WriteFillAttr();
  WriteLineAttr(1);
  IfrWriteGrPoint(Left, Top);
  IfrWriteGrPoint(Left + Wide, Top);
  IfrWriteGrPoint(Left + Wide, Top + High);
  IfrWriteGrPoint(Left, Top + High);
  IfrWriteGrPoint(Left, Top);
  PutBControl(GROBJECT, 0);
}

namespace {

constexpr long kDataWindow = 1 << 16;

bool flushTail(DataFile& d) {
  // The bytes before tailAt are in the file, those from tailAt to end are in memory. If the write
  // fails, tailAt is not moved, so the bytes still count as being in memory.
  long n = d.end - d.tailAt;
  if (n > 0 && pwrite(fileno(d.f), d.tail, size_t(n), d.tailAt) != ssize_t(n)) {
    ReportError(VD_ERR_WRITE);
    return false;
  }
  d.tailAt = d.end;
  return true;
}

}  // namespace

// Adds a record and returns its offset, or -1 after reporting an error. The file and the window
// are created on first use. Records are gathered in memory and written out a window at a time.
long DataAppend(DataFile& d, const void* data, size_t size, const char* message) {
  if (!d.f) {
    if (!(d.f = CreateTempFile(d.name))) {
      d.name[0] = 0;
      ReportMessage(VD_ERR_OPEN_DST, message);
      return -1;
    }
    d.end = d.tailAt = 0;
    d.aheadLen = 0;
  }
  if (!d.tail && !(d.tail = static_cast<uint8_t*>(malloc(kDataWindow)))) return ReportError(VD_ERR_MEMORY), -1;
  long at = d.end;
  // The window is emptied before it would overflow, and records are not split: with 65000 bytes
  // waiting, a record of 600 passes the limit of 65536, so the 65000 are written and the new one
  // starts an empty window.
  if (d.end - d.tailAt + long(size) > kDataWindow && !flushTail(d)) return -1;
  // A record larger than the window goes straight to the file. The test above has already emptied
  // the window in that case, so the order of the records is kept.
  if (long(size) > kDataWindow) {
    if (pwrite(fileno(d.f), data, size, at) != ssize_t(size)) return ReportError(VD_ERR_WRITE), -1;
    d.end = d.tailAt = at + long(size);
    return at;
  }
  memcpy(d.tail + (d.end - d.tailAt), data, size);
  d.end += long(size);
  return at;
}

// Looks in the append window first, then in the window read ahead, then in the file. A range that
// does not lie wholly within what was appended is refused with a read error.
bool DataRead(DataFile& d, long offset, void* data, size_t size) {
  long n = long(size);
  if (!d.f || offset < 0 || offset + n > d.end) return ReportError(VD_ERR_READ), false;
  if (offset >= d.tailAt) {  // still in the append window
    memcpy(data, d.tail + (offset - d.tailAt), size);
    return true;
  }
  // The record begins in the file and ends in memory; after the flush it can be read from the file
  // in one piece.
  if (offset + n > d.tailAt && !flushTail(d)) return false;
  if (offset >= d.aheadAt && offset + n <= d.aheadAt + d.aheadLen) {
    memcpy(data, d.ahead + (offset - d.aheadAt), size);
    return true;
  }
  if (n <= kDataWindow && (d.ahead || (d.ahead = static_cast<uint8_t*>(malloc(kDataWindow))))) {
    // Reads beyond the record asked for, so that records lying close behind it need no further
    // read. It stops at tailAt, where the file's own bytes end. If the window cannot be allocated,
    // the branch below reads the record alone.
    ssize_t got = pread(fileno(d.f), d.ahead, size_t(std::min(kDataWindow, d.tailAt - offset)), offset);
    d.aheadAt = offset;
    d.aheadLen = got > 0 ? long(got) : 0;
    if (d.aheadLen >= n) {
      memcpy(data, d.ahead, size);
      return true;
    }
  } else if (pread(fileno(d.f), data, size, offset) == ssize_t(size)) {
    return true;
  }
  ReportError(VD_ERR_READ);
  return false;
}

void DataDelete(DataFile& d) {
  if (d.f) DeleteTempFile(d.f, d.name);
  free(d.tail);
  free(d.ahead);
  // Back to the empty state, so that a later DataAppend starts a new file at offset 0.
  d = DataFile{};
}

// False for fill 15 alone. Unlike noPattern, this counts fill 7 as a pattern.
bool FillHasPattern() { return patternMap[FrameCurr.fill & 15] != 0; }

void FreeGrGlobals() {
  gFrameIndex.clear();
  DataDelete(grFile);
  DataDelete(pgFile);
}

// Brings the shared state back to its starting values. FrameDepth, gFrameLevels and TextPos belong
// together: a level or a return position left over would make the next frame's end restore the
// wrong unit or seek to an old place.
void ResetGrState() {
  memset(&FrameCurr, 0, sizeof FrameCurr);
  Left = Top = Wide = High = Angle = Radius = Smoothed = 0;
  FrameLeft = FrameTop = frXoff = frYoff = 0;
  FrameDepth = 0;
  FrameStarting = inFrame = frCropped = pendingUnanchored = InTextRect = skipTRect = false;
  gHofFrameCheck = false;
  ObjectID = TRNext = TRcolGap = TRcolBal = 0;
  TRcolCount = 1;
  frameTag[0] = 0;
  frameType = frameAlign = 0;
  gFrameLevels = 0;
  TextPos = -1;
  anchored = false;
  grFontsSet = false;
  InTextLine = skipTLine = TextLineStarting = false;
  ObjStartFunc = nullptr;
  PageFrameStart = false;
  resetArrows();
}

}  // namespace mifr
