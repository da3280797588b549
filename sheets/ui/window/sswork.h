// The work area's events: exposures, the pointer's moves over hot spots (column and
// row edges in the headings, the fill handle, web-link cells) with their pointer
// shapes, clicks that place the cursor or select a column, a row or the sheet,
// double clicks that fit a column or row to its contents and open a cell's link or
// macro, the wheel, the host's key bindings and the window's close request.
#pragma once

#include <cstdint>

#include "ssx.h"

struct KvXEvent;

// A hot spot under the pointer: 0 none, 1 a column edge in the column headings, 2 a
// row edge in the row headings, 4 a cell with a web link, 6 the fill handle; the
// pointer's x (kind 1) or y (kind 2).
struct SSHotSpot {
  int kind = 0;
  int pos = 0;
};

// The stroke kind of a button with the modifiers: 3 extend (button 1 with Shift), 4
// add (button 1 with Control), 2 select (button 1), 5 paste the X selection (button 2),
// 1 any other button.
int ss_stroke_state(int state, int button);
int ss_button_state(SSX* ctx, int state, int button);
int ss_motion_state(SSX* ctx, int state);

// Handles one event of the work area; 1 when the display changed.
int SSHandleWorkWindowEvent(SSX* ctx, const KvXEvent* event);

int is_hotspot(SSX* ctx, int x, int y, SSHotSpot* out);
int isAutoFillHotSpot(SSX* ctx, SSHotSpot* out, int x, int y, int noStore);
int isCellHotSpot(SSX* ctx, SSHotSpot* out, int x, int y, int noStore);
int SSPointerMotion(SSX* ctx, int x, int y, SSHotSpot* spot);
// Moves the cursor to the cell under the point.
void DrawGridCursor(SSX* ctx, int x, int y);
// A click without a drag of the stroke kind; the pick's dialogs notice.
int SSPickEvent(SSX* ctx, int x, int y, int kind);
void ssHandlePickPokes(SSX* ctx, const Rng* range);
int isEventValidForDoubleClick(SSX* ctx, int x, int y);
int SSHandleDoubleClickEvent(SSX* ctx, int x, int y, int* handled, SSHotSpot* spot);
// The column (row) whose edge is at the point.
int ssGetEditCol(SSX* ctx, int x, int y);
int ssGetEditRow(SSX* ctx, int x, int y);
// Fits the column (row) to its contents, and every column (row) of a selection of
// whole columns (rows) that holds it; 0 when something changed, else the size.
int ssSetBestColWidth(SSX* ctx, int col);
int ssSetBestRowHeight(SSX* ctx, int row);
// The text of the range of all rows and columns of a sheet; its length.
int getFullGridRngStr(SSX* ctx, char* out, int sheet);
// Makes the window with the host window number current and active; none found,
// nothing happens. With redraw the old window's cursor and selection are taken off
// the screen and the new window's put on.
void SetNewSSXWin(SSX* ctx, int hostWindow, int redraw);
// A request of the Dedir module to work in one of a spreadsheet task's windows: the
// task number and the window's host window number. The window becomes current and
// active (SetNewSSXWin with redraw); an unknown task or window changes nothing.
struct SSWpRequest {
  int32_t task;
  int32_t window;
};
extern "C" void SSSetCurWinFromWp(const SSWpRequest* request);
// Forgets the context's event state.
void ssForgetWorkEvents(const SSX* ctx);
