// Dragging with the pointer: a table's column edge or row indent, a frame moved or
// resized by its handles, a new frame drawn. While the pointer moves the window
// shows exclusive-or feedback (a line, an outline); the release changes the
// document in one undoable step.
#pragma once

#include "fmtypes.h"

// Table drags (statuses 12 and 13 of the pointer code).
void WpStartCellDragging(WPX* wp);
void WpMoveCellDragging(WPX* wp, int x, int y);
void WpEndCellDragging(WPX* wp, int x, int y);
// Frame and new-frame drags; true when one started. The press point is the
// window point where the button went down.
bool WpStartDragging(WPX* wp, FmRect* rect, int pressX, int pressY);
void WpMoveDragging(WPX* wp, int x, int y);
void WpEndDragging(WPX* wp, int x, int y);
void DsDrawXORBoundingRect(WPX* wp, int x, int y, int w, int h, int px, int py);
void WpStartNewFrame(WPX* wp);
// The rectangle a resize drag gives for the pointer (window pixels); a handle that
// the pointer crosses flips to the opposite one, so the size never goes negative.
void DsResizeDragRect(int* status, FmRectangle* r, int px, int py);
// The drag rectangle now on the screen (window pixels), and whether it was moved.
FmRectangle DsDragRectangle();
bool DsDragMoved();
