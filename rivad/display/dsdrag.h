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
// Applying a frame drag. A new frame of the rectangle (document pixels; a negative
// size counts from the other edge) at the line of the selection start, through the
// frame macro; WpNewFrame takes the dragged rectangle when nothing is selected.
void WpNewFrameFromMetrics(WPX* wp, int x, int y, int width, int height);
void WpNewFrame(WPX* wp);
// A frame resized from the old rectangle to the new one (document pixels), or to
// the dragged one, as one "Resize Frame" step.
void WpResizeFrameFromDocXY(WPX* wp, int oldX, int oldY, int oldWidth, int oldHeight, int newX, int newY,
                            int newWidth, int newHeight, int bead);
void WpResizeFrameFromXY(WPX* wp, int x, int y, int bead);
// A frame moved as one "Move Frame" step: by the pointer's travel since the press,
// or with byLocation by (x, y) pixels from where the bead's frame is shown.
void WpMoveFrameFromXY(WPX* wp, int x, int y, int bead, bool byLocation);
