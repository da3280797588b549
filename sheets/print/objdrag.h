// Selecting, moving and resizing objects with the pointer: the selection flags, the
// handle under the pointer, the drag state machine from press to release with the
// outline it follows (a corner dragged across the fixed corner becomes the opposite
// handle, so the outline never has a negative size), and what the release changes.
// The window code draws handles and outlines through the hooks here.
#pragma once

#include <cstdint>
#include <string>

#include "docpos.h"
#include "ssobj.h"
#include "ssx.h"

// Drag states: 0 idle, 1 move, 2..5 corner handles (top-left, top-right,
// bottom-left, bottom-right), 6..9 edge handles (top, bottom, left, right), 10 a
// bottom-right drag that starts as a move, 11 a copying move of the dragged range.
enum : int16_t { DRAG_IDLE = 0, DRAG_MOVE = 1, DRAG_TL, DRAG_TR, DRAG_BL, DRAG_BR, DRAG_T, DRAG_B, DRAG_L, DRAG_R,
                 DRAG_BR_MOVE, DRAG_COPY };

// Drawing of the outline (solid or dashed) and of an object's handles, in
// exclusive-or mode, by the window code; none installed draws nothing.
using SSOutlinePainter = void (*)(SSX* ctx, SSRect r, bool dashed);
using SSHandlePainter = void (*)(SSX* ctx, const SSObj* obj, SSRect r);
extern SSOutlinePainter ssOutlinePainterHook;
extern SSHandlePainter ssHandlePainterHook;

// The drag under way (one per process: the pointer is one).
struct ObjDrag {
  int16_t state = DRAG_IDLE;
  int32_t pressX = 0, pressY = 0;
};
ObjDrag& ssObjDrag();

void SSSelectObj(SSX* ctx, SSObj* obj);
void SSDeselectAllObjs(SSX* ctx, int sheet);
void SSUnSelectAllObjs(SSX* ctx);
int SSSelectMarkAllObjs(SSX* ctx, int sheet);
SSObj* ssGetSelectedObj(SSX* ctx);
// The eight handle points of a rectangle, in the order of the handle table.
void ssObjHandlePoints(SSRect r, int32_t xs[8], int32_t ys[8]);
// The pointer shape over an object (6 move, 8..13 handles, 15 plain) and the drag
// state of the handle under the pointer.
int SSPointerShapeForObj(SSX* ctx, const SSObj* obj, int x, int y);
// The outline for a pointer position; the state may flip to the opposite handle.
SSRect getNewObjRect(SSX* ctx, int x, int y, int16_t* state, const SSObj* obj, int dx, int dy);
void SSStartDragging(SSX* ctx, SSObj* obj, int x, int y);
void SSMoveDragging(SSX* ctx, SSObj* obj, int x, int y);
// Non-zero when the object moved or changed size.
int SSEndDragging(SSX* ctx, SSObj* obj, int x, int y);
// The destination size after a resize; a chart is drawn again at its new size.
void SSScaleObj(SSX* ctx, SSObj* obj);
// "Selected Object(s): " and the names of the current sheet's selected objects.
std::string ssObjsStatusText(SSX* ctx);
void ssDispObjsStatusLine(SSX* ctx);
