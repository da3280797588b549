// The drag modes of a stroke: a row edge sizes its row (6 to 200 points), a column
// edge its column (1 to 254 characters), an object moves, a frame makes a new object
// (at least 20 by 20 pixels), and the fill handle draws the box the selection is
// filled into.
#pragma once

#include "ssx.h"

struct SSStroke;

// Drag modes: 0 none, 1 row height, 2 column width, 3 object, 4 object frame.
struct SSDragState {
  int mode = 0;
  int direction = 0;
  Rng sizing{0, 0, 0, 0, 0, 0};
  int line = 0, lineMin = 0, lineMax = 0, edge = 0;  // the rubber line and the row's top (column's left)
  bool lineDrawn = false;
  struct SSObj* obj = nullptr;
  bool pushing = false;     // the object is a button held down
  bool noDrag = false;      // a refused range drag swallows the rest of the stroke
  int frameX = 0, frameY = 0, frameW = 0, frameH = 0;
  bool frameDrawn = false;
  int frameKind = 0;        // 2 a chart
  char frameName[64] = "";  // the object waiting for its frame
  // The fill handle: the source, the box and its direction (0 none, 1 down, 2 right).
  Rng fillSource{0, 0, 0, 0, 0, 0}, fillBox{0, 0, 0, 0, 0, 0};
  int fillDir = 0;
  bool fillDrawn = false;
};
SSDragState& ssDragState(const SSX* ctx);
void ssForgetDragState(const SSX* ctx);

// Each mode's step, with the pointer and whether the step is the press or release.
int SSHandleRowHeightMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke, int* refused);
int SSHandleColWidthMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke, int* refused);
int SSHandleGraphicObjMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke);
int SSHandleStrokeSelectMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke);

// The height in points a rubber line gives: its distance below the row's top less
// the grid line, unzoomed, in points, 6 to 200. The width in characters a line gives:
// its distance from the column's left edge in characters, 1 to 254.
int ssDragRowHeight(SSX* ctx, int distance);
int ssDragColWidth(SSX* ctx, int distance);
// Apply the size to the row (column) and to every selected whole-row (whole-column)
// range holding it; the number of changes.
int ssChangeRowHeight(SSX* ctx, int row, int sheet, int height);
int ssChangeColWidth(SSX* ctx, int col, int sheet, int width);

// The object named is placed by the next frame the user drags: the drag mode becomes
// 4, the status line asks for the frame and the pointer takes the chart shape (kind
// 2) or the cross. ssCancelObjectFrame gives the mode up and deletes the object.
void ssStartObjectFrame(SSX* ctx, int kind, const char* name);
void ssCancelObjectFrame(SSX* ctx);

// The fill box: its direction after the pointer moved the given rows and columns
// beyond the last rubber range, from the direction it had; -1 resets it.
int ssFillDirection(int direction, int rowDistance, int colDistance);
void ssDrawBoxForAutoFill(SSX* ctx, const Rng* point, SSStroke* stroke, int release);
void ssRaiseBoxForAutoFill(SSX* ctx);
void ssUnRaiseBoxForAutoFill(SSX* ctx);
// Fills the box from the source through the commands' auto-fill.
void ssFinishAutoFill(SSX* ctx);
// 1 when an object (or the dragged range) lies under the point.
int ssObjectAt(SSX* ctx, int x, int y);
// A new object's frame must be at least 20 by 20 pixels.
bool ssFrameBigEnough(int width, int height);
