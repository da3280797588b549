// Where objects lie: their anchor cells and the rectangle derived from them in each
// view and window, the re-layout when rows and columns change size, are inserted or
// deleted or the zoom changes, the window's list of shown objects with the hit test
// the pointer handling asks, and the rectangle arithmetic the object, display and
// preview code share.
#pragma once

#include <cstdint>

#include "docpos.h"
#include "ssobj.h"
#include "ssx.h"

// One object shown in a window, in window pixels; later entries lie above.
struct WinObjEntry {
  char* name;
  int32_t x, y, width, height;
  int32_t spare;
};

// The largest size a dragged range is shown at.
constexpr int RANGE_DRAG_MAX = 1500;

// Anchor to rectangle, in the view.
void ssGetObjXY(SSX* ctx, uint32_t view, const Rng* rng, double topXOff, double topYOff, int32_t* x, int32_t* y);
SSRect ssGetObjDocPos(SSX* ctx, uint32_t view, const Rng* rng, double topXOff, double topYOff, double botXOff,
                      double botYOff);
SSRect ssGetTrueObjPos(SSX* ctx, uint32_t view, const Rng* rng, double topXOff, double topYOff, double botXOff,
                       double botYOff);
// The object's top-left corner from its anchor in the view.
void ssObjGetXYIn(SSX* ctx, uint32_t view, const SSObj* obj, int32_t* x, int32_t* y);

// Rectangle to anchor.
void ssObjPosToRng(SSX* ctx, uint32_t view, SSRect r, Rng* rng, double* topXOff, double* topYOff, double* botXOff,
                   double* botYOff);
void ssSetObjRngFromPos(SSX* ctx, uint32_t view, SSObj* obj, SSRect r);
void SSVCvtObjPosToRng(SSX* ctx, uint32_t view, SSObj* obj);
void ssObjDocPosToRng(SSX* ctx, SSObj* obj);
void ssGetObjBRCorner(SSX* ctx, uint32_t view, int firstRow, int firstCol, double topXOff, double topYOff,
                      int32_t width, int32_t height, int* lastRow, int* lastCol, double* botXOff, double* botYOff);
void ssGetObjNonZoomBRCorner(SSX* ctx, uint32_t view, int firstRow, int firstCol, double topXOff, double topYOff,
                             int32_t width, int32_t height, int* lastRow, int* lastCol, double* botXOff,
                             double* botYOff);
void SSCvtNonZoomObjPosToRng(SSX* ctx, SSObj* obj, uint32_t view, int32_t width, int32_t height);
void ssGetObjRightOffsetPos(SSX* ctx, uint32_t view, SSObj* obj, int32_t widthMils, int32_t heightMils);

// Screen placement in the current window.
SSRect SSCvtObjToScreenPos(SSX* ctx, SSObj* obj);
int ssGetScreenRectFromObj(SSX* ctx, const SSWin* win, const SSObj* obj, SSRect* out);
int ssObjIsOnScreen(SSX* ctx, const SSObj* obj);

// Re-layout.
void ssReFormatGrObjs(SSX* ctx, uint32_t view);
void SSFormatGrObjs(SSX* ctx);
void ssReComputeObjectSizes(SSX* ctx);
void ssSetObjReFormat(SSX* ctx, int sheet, int position, int columns);
void ssSetObjRngReFormat(SSX* ctx, const Rng* range, int columns);
void ssSetAllObjsReFormat(SSX* ctx);
void ssSetObjsReFormatOnSheet(SSX* ctx, int sheet);
void ssSetDocObjsReFormat(SSX* ctx);

// The zoom's corner button: on, the zoom goes to 120 % (the zoom before is kept);
// off, it returns to the kept zoom when that lies in 10..500. 1 when the zoom changed.
constexpr int ZOOM_CORNER = 120;
int SSZoomCornerButton(SSX* ctx);
// Positions stale in every view and object sizes from their anchors after a zoom
// change; with redraw every window is laid out and marked for repainting.
void ssModifyDisplayForZoom(SSX* ctx, int redraw);

// Fix-up of anchors when rows (columns) are inserted or deleted. Insert answers 0 and
// names the object that would be pushed off the grid.
int FixInsertGraphicObjects(SSX* ctx, const Rng* range, int columns, int count, char* nameOut, int checkOnly);
void FixDeleteGraphicObjects(SSX* ctx, const Rng* range, int columns);
// Every object of the document re-laid out in its sheet's main view.
void ssFixAllObjects(SSX* ctx);

// Window object list.
void ssAddObjToWin(SSX* ctx, SSWin* win, const char* name, SSRect r, int index);
void ssTrimWinObjs(SSX* ctx, SSWin* win, int count);
WinObjEntry* ssGetObjFromWinList(SSX* ctx, const SSObj* obj);
const SSRect* ssGetObjRectFromWinList(SSX* ctx, const SSObj* obj);

// Hit testing; the result receives kind 3 (object or range edge) or 5 (an object that
// carries a hyperlink) and the point.
struct SSHotSpot {
  int32_t kind;
  int32_t x, y;
};
int IsGraphicObjHotSpot(SSX* ctx, SSHotSpot* result, int x, int y);
int CheckThisObjHotSpot(SSX* ctx, SSRect r, int x, int y);
int IsPointOnRectEdge(int x, int y, SSRect r);
int IsPtInCurWin(SSX* ctx, int x, int y);
int IsGraphicObjOnTop(SSX* ctx, const SSObj* obj);

// Rectangle arithmetic.
int SSCoordsIntersect(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
int RectsIntersect(SSRect a, SSRect b, SSRect* out);
int ObjectsIntersect(const SSObj* a, const SSObj* b, SSRect* out);
SSRect UnionOfRects(SSRect a, SSRect b);
int RectUnderRect(SSRect a, SSRect b);
int SSUnionOfObjects(const SSObj* a, const SSObj* b);
SSRect SSClipRectToWin(SSX* ctx, SSRect r);

// Document object extent.
void CompGrObjBounds(SSX* ctx, int* maxRow, int* maxCol, int sheet, int printableOnly);
void SSUpdateObjBounds(SSX* ctx);

// Selected objects of the current sheet.
int NumOfSelectedObjs(SSX* ctx);
int SSNumChartsSelected(SSX* ctx, int skipLocked);
SSObj* GetCurSelectedObj(SSX* ctx, int* index);
int WasGraphicObjMoved(const SSObj* a, const SSObj* b);
int WasGraphicObjScaled(const SSObj* a, const SSObj* b);
int IsRngACell(int row1, int row2, int col1, int col2);

// Places the named object with its top-left corner at the range's first cell (the
// offsets inside it clamped to 0..1) and the size in mils, moving it to that sheet;
// 0 when there is no such object or sheet.
int SSInsertObjectAtCell(SSX* ctx, const char* name, const Rng* range, int32_t widthMils, int32_t heightMils,
                         double topXOff, double topYOff, double botXOff, double botYOff);
