// Rubber bands: the outline of the shape being made or changed, drawn in
// exclusive-or while the button is down (drawing it again at the same place takes
// it off), the job of each tool, the position and size read-outs of a drag and the
// Bezier routines the curve tool and the bands share.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

constexpr int kStrokeJobs = 20;
// The jobs by index.
enum StrokeJob : int {
  kStkNone = 0, kStkPen = 1, kStkOneLine = 2, kStkTwoLine = 3, kStkRect = 4, kStkEllipse = 5, kStkHVLine = 6,
  kStkMLine = 7, kStkMRect = 8, kStkSquare = 9, kStkCircle = 10, kStkMap = 11, kStkOneCurve = 12,
  kStkTwoCurve = 13, kStkWindowRect = 14, kStkRoundedRect = 15, kStkRoundedSquare = 16, kStkRegularPoly = 17,
  kStkRegularSquarePoly = 18, kStkCurveEnd = 19,
};
// aidFlags: snapping allowed for the drag; squares and circles.
constexpr uint8_t kAidSnap = 0x08, kAidConstrain = 0x10;

// A job draws its band at dragPoint (1), takes it off at prevPoint (0), or both (2).
using StrokeJobFn = void (*)(GE* ge, int mode);
extern const StrokeJobFn stkJobs[kStrokeJobs];
// The job of a tool without and with the constrain bit.
int std_stroke_action(GE* ge, int tool);
int ctl_stroke_action(GE* ge, int tool);

void setStroke(GE* ge, int job, int follows, const Point* points);
void setPrimStroke(GE* ge, const Point* points);
void resetStrokeHandler(GE* ge);
// 1 when the tool function must receive the event too.
int echoStroke(GE* ge, int mode);
void eraseStrokeEcho(GE* ge);
void scrollStroke(GE* ge, int job, int dx, int dy);
void ppLine(GE* ge, int count, const Point* points);

void doReadOut(GE* ge, int mode, int twoPoint, const int32_t* deviceRect);
int two_point_read_out(GE* ge);
// The angle read-out of a rotation (tenths of a degree) beside the pointer.
void doRotOut(GE* ge, int mode, int angle);
// A document distance pair in inches or, at a grid of 394, centimetres; signed
// writes a sign before each value.
void readOutNum(GE* ge, int withSigns, char* buffer, int32_t x, int32_t y);

void gesquarify(GE* ge, int32_t* rect);
void echoBezier(GE* ge, const Point* controls);
void createLinkedBeziers(GE* ge, Point p, const Point* s, Point* a, Point* b);
int stkIsCurved(GE* ge, const Point* points);
