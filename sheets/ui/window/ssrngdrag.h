// Dragging the selected range by its border: the context's range object stands for
// the selection, follows the pointer in whole cells, and its drop moves the cells
// there, or copies them when Control was held, each in one undo step.
#pragma once

#include "docpos.h"
#include "ssx.h"

struct SSObj;

// Prepares the range object from the selection (the cursor's cell when nothing is
// marked); 1 when the range can be dragged: dragging is on, one range at most is
// marked and the cursor lies in it.
int SSInitRangeObj(SSX* ctx);
int SSCreateObjFromCurSelection(SSX* ctx);
// Kind, whole-cell offsets and the rectangles of the range object from its range.
void SSLoadRangeObj(SSX* ctx, SSObj* obj);

// The press on the range's border: the grab edge (0 none, 1 left, 2 right, 3 top,
// 4 bottom; within 4 pixels of it) and the grab cell's place in the range.
void ssCellRangeInitializeStruct(SSX* ctx, SSObj* obj, SSRect start, int x, int y);
int ssRangeGrabEdge(SSX* ctx);
// The target range for a pointer position, as large as the source, and its outline
// in window pixels; 0 when nothing changes.
int getNewCellObjCoord(SSX* ctx, SSObj* obj, SSRect* out, int x, int y);
Rng ssRangeDragTarget(SSX* ctx);

// 0 when the range touches a locked sheet or holds a protected cell; otherwise the
// range becomes the document's copied range, to be moved (mode 2).
int SSStartDragMoveRngObj(SSX* ctx, SSObj* obj);
// Whether the outline moved 6 points or more (in vertical pixels) in x or y.
int HasRngObjMoved(SSX* ctx, const SSObj* before, const SSObj* obj);
// The object's range becomes the cells under its outline, the source's size kept
// (cut at the last column and row); 1 when it differs from the source.
int SSMoveObjRngDesc(SSX* ctx, const SSObj* before, SSObj* obj);
// The same from the cells under the outline already in the object's range.
int ssRangeTargetFrom(SSX* ctx, const SSObj* before, SSObj* obj, bool movedEnough);
// Copy or move the cells to the target, one undo step; 1 when done.
int SSDragCopyRngObj(SSX* ctx, const SSObj* before, SSObj* obj);
int SSDragMoveRngObj(SSX* ctx, const SSObj* before, SSObj* obj);
// Ends a range drag (state 1 moves, 11 copies); 1 when cells were moved or copied.
int ssHandleDragDrop(SSX* ctx, const SSObj* before, SSObj* obj, int state);
