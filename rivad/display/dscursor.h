// The cursor and the selection on the screen: the bar (or the equation cursor) at
// the cursor, the inverted spans of the selected text, and the handles of a
// selected frame. Everything is drawn in exclusive-or mode and erased by drawing it
// again; a gob records the span inverted on it so that a change of the selection
// inverts only the difference.
#pragma once

#include "fmtypes.h"

void DsDrawCursor(WPX* wp);
// Tells an attached remote client where the cursor is (installed with the client).
extern void (*DsRemoteCursorHook)(WPX* wp);
void DsDrawCursorEol(WPX* wp);
// Erases the bar, the equation cursor or the frame handles: what DsUnPaintCursor
// and DsUnDrawUnaryCursor (wpapp.h) do once the instance has a display.
void DsUnPaintCursorNow(WPX* wp);
void DsPaintObjSelection(WPX* wp);
void DsUnPaintObjSelection(WPX* wp);
void DsInvertObjSelectionHandles(WPX* wp);
// Brings one gob's inverted span in line with the range.
void DsAdjustGobHighlights(WPX* wp, const WpRange* range, FmGob* gob, int blockColumns, bool off);
bool DsGobInTableRange(WPX* wp, const WpRange* range, FmGob* gob, int blockColumns);
void DsInvertArea(WPX* wp, int x, int y, int w, int h);
void DsDrawBarCursor(WPX* wp, int x, int top, int height);
void DsDrawBarCursorPixmap(WPX* wp, int x, int top, int height);
void DsDrawEqnCursor(WPX* wp, int x, int y, FmGob* gob);
// With the display's echo cursor on, each bar or equation cursor drawn also moves
// the ruler's echo of it to the cursor's x in the work area; the application that
// owns the rulers installs it.
extern void (*DsEchoCursorHook)(WPX* wp, int x);
// A colour profile entry "r,g,b" (by name when one is given, else by code): true
// when it holds exactly three numbers, each clamped to 0..255.
bool WpGetCMYKFromRGBProfile(WPX* wp, const char* name, int code, int* c, int* m, int* y, int* k);
bool WpGetPixelFromRGBProfile(WPX* wp, int code, unsigned long* pixel);

// Stores a collapsed selection at the location.
void DsSetUnaryCursor(WPX* wp, const WpLoc* loc);
// The last cursor place inside the main flow, kept in a named mark.
void DsTagLocation(WPX* wp, const WpLoc* loc);
bool DsTaggedLocation(WPX* wp, WpLoc* loc);
