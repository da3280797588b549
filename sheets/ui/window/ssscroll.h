// Moving the cursor cell and the window's top-left cell over the rows and columns the
// view shows: steps, pages, bringing the cursor into view and going to a cell; the
// scroll bars that follow the window and move it; the fast repaint that shifts the
// picture and draws only the band that came into view; and the dispatch of the
// logical keys that scroll.
#pragma once

#include <cstdint>

#include "ssx.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkRange GtkRange;

// Moves the coordinate's row (axis 0) or column (axis 1) by count shown positions,
// jumping over hidden ones; 1 when every step was made, 0 when it stopped at the
// first or last shown position, or when count is 0 and the position is not shown.
// With follow, the cursor moves along by the steps made.
int ScrollGen(SSX* ctx, Coord* at, int axis, int count, int follow);
// Scrolls the window by count rows (columns) and repaints it (FixUpDownScroll).
int ScrollRows(SSX* ctx, int count);
int ScrollColumns(SSX* ctx, int count);
// Scrolls by pages: the screen rows (columns) less the frozen ones, less one of
// overlap per page when that leaves more than one. A key's page takes the cursor to
// the new top-left cell.
int PageRows(SSX* ctx, int pages);
int PageColumns(SSX* ctx, int pages);
// Brings the cursor into view with a row and a column of context before it.
void SetTopLeft(SSX* ctx);
// Shows the cursor's sheet and brings the cursor into view.
void CheckGoto(SSX* ctx, int unused);
// Goes to a cell (-1 in any part: the document's last column, row or sheet); a
// hidden cell is refused (1) unless forced. 0 otherwise.
int GotoPlace(SSX* ctx, int col, int row, int sheet, int force);
// The kind of the cell (204, blank, when there is none); 1 when there is no cell or
// only a blank one without a format.
int CoordState(SSX* ctx, const Coord* cell);
int CoordNull(SSX* ctx, const Coord* cell);
// A directed scan from the cursor (direction 0 left, 1 right, 2 up, 3 down): mode 0
// the edge of a block, 1 the far end, 51 the next or previous mark, 50 and 103 to 107
// cells of kinds that need attention, 201 a text holding the goto text. 1 when found.
int GotoScan(SSX* ctx, int direction, int mode);
// The goto text mode 201 looks for.
void ssSetGotoText(SSX* ctx, const char* text);
// The goto history of the document (20 entries at most): a goto is noted, stepped
// back and repeated.
void NoteGoto(SSX* ctx, int direction, int mode, int col, int row, int sheet);
void GotoUndo(SSX* ctx);
int GotoRedo(SSX* ctx);
// The cursor moved count rows, scrolling the top-left along when it left the screen;
// *onScreen 1 when it did not. HsOpen moves a coordinate count columns.
int VtOpen(SSX* ctx, Coord* cursor, Coord* topLeft, int count, int* onScreen);
int HsOpen(SSX* ctx, Coord* at, int count);
// 1 when the cell is on the window's sheet, its row among the screen rows and its
// column among the screen columns; the last screen row (column) counts when it is
// shown whole.
int CellOnScreen(SSX* ctx, const Coord* cell);

// After the window's first scrolling row (column) moved: shifts the picture by the
// rows that stayed and paints only the new band; the whole grid when nothing stays.
// dir below 1: towards the sheet's start.
int FixUpDownScroll(SSX* ctx, int dir);
int FixLeftRightScroll(SSX* ctx, int dir);
// Copies the picture below the frozen title rows (right of the title columns) by
// pixels: up (left) for direction 1, else down (right).
void SSUpDownScroll(SSX* ctx, int pixels, int dir);
void SSLeftRightScroll(SSX* ctx, int pixels, int dir);
// The painter's memory of the scrolling rows (columns) moved by n: positive n moves
// it up (left), the n rows (columns) that come free are emptied.
void ShiftScreenRows(SSX* ctx, int n);
void ShiftScreenCols(SSX* ctx, int n);

// The scroll bars: the used area's size and the window's place in mils.
void Dimensions(SSX* ctx, int* width, int* height, int* left, int* top);
// Sets both sliders from the window (nothing when its top-left cell is unchanged and
// the sliders are not out of date).
void NewThumbs(SSX* ctx);
void ssThumbsOutOfDate(SSX* ctx);
// Scrolls the window to where the sliders stand; the last scroll's result.
int SSReadThumbs(SSX* ctx);
// The number of shown columns (rows) from `from` to `to`; the ordinal of a number in
// the runs (1 for the first shown one, the total when it lies in none).
int ScrollCount(SSX* ctx, int to, int from, int columns);
int GetIndxFromStart(SSX* ctx, int number, const int32_t* runs, int count);
// Stores the six values in the bar's adjustment without a value change coming back.
void ss_modify_scrollbar(GtkWidget* bar, double lower, double upper, double value, double pageSize, double step,
                         double pageIncrement);
// The bars' handlers: a move of the slider posts a scroll event to the task.
void ssConnectScrollBars(SSX* ctx);
int ss_vscroll_event(GtkRange* range, int scrollType, double value, SSX* ctx);
int ss_hscroll_event(GtkRange* range, int scrollType, double value, SSX* ctx);
// A scroll event of the loop: {horizontal reason, vertical reason, horizontal value,
// vertical value} as the host posts it.
void SSScrollEvent(SSX* ctx, const int32_t* event);

// The logical-key dispatcher is sskeybind.h's.
int DspFkey(SSX* ctx, int code);
// The key-driven flag: set while a key's handler runs.
bool ssKeyDriven(const SSX* ctx);
void ssSetKeyDriven(SSX* ctx, bool on);

// What the scrolling did last, for the tests: rows and columns the fast repaint
// painted and whether it painted the whole grid.
struct SSScrollStats {
  int bandRows = 0, bandCols = 0;
  bool whole = false;
};
SSScrollStats& ssScrollStats(const SSX* ctx);
void ssForgetScroll(const SSX* ctx);
