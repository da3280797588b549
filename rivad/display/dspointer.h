// The pointer's shape over the document window: it tells what a press would do
// there (edit text, follow a link, run a macro button, open a field's list, move
// or resize a selected frame, resize or select table columns, draw a new frame),
// and records that as the drag status the press handlers start from.
#pragma once

#include "fmtypes.h"

typedef struct _GdkCursor GdkCursor;

// Drag statuses.
enum : int32_t {
  DS_DRAG_NONE = 0, DS_DRAG_MOVE_FRAME = 2, DS_DRAG_ANCHOR = 3, DS_DRAG_TOP_LEFT = 4, DS_DRAG_TOP_RIGHT = 5,
  DS_DRAG_BOTTOM_LEFT = 6, DS_DRAG_BOTTOM_RIGHT = 7, DS_DRAG_TOP = 8, DS_DRAG_BOTTOM = 9, DS_DRAG_LEFT = 10,
  DS_DRAG_RIGHT = 11, DS_DRAG_ROW = 12, DS_DRAG_COLUMN_EDGE = 13, DS_DRAG_SELECT_COLUMN = 14,
};

void DsSetPointerShapeFromXY(WPX* wp, int x, int y);
GdkCursor* DsPointerShapeForFrame(WPX* wp, FmURect* urect, int x, int y);
GdkCursor* DsPointerShapeForTable(WPX* wp, FmURect* urect, int x, int y);
GdkCursor* DsPointerShapeFromDragStatus(WPX* wp);
void DsSetPointerShape(WPX* wp, GdkCursor* shape);
GdkCursor* DsGetDefaultPointer(WPX* wp);
GdkCursor* DsGetTextPointer(WPX* wp);
bool DsFrameSelected(WPX* wp, const FmRect* rect);
bool WpFrameInProtectedField(WPX* wp, int bead);
bool DsQueryPointer(WPX* wp, int* x, int* y);
void DsUpdatePointer(WPX* wp);
void DsUpdatePointerIfNeeded(WPX* wp);
// Whether the inset field opens in the help display.
bool WpInsetHelpDisplay(WPX* wp, int bead);
// In the HTML editor, what lies under the pointer: a link's destination, an
// embedded or linked object's kind (and file), a link target's name. The macro and
// inset fields are those the caller found (0: none, -1: not looked for).
void WpHtmlStatusLine(WPX* wp, int bead, int macroField, int insetField);
