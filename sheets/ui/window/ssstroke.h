// Mouse strokes in the work area: everything from a button press to its release.
// A stroke selects cells, whole rows or whole columns by dragging, points at cells
// while a formula is typed, scrolls the sheet while the pointer is held outside the
// grid, reaches the editors, and starts the drag modes (ssdragmode.h).
#pragma once

#include "ssx.h"

struct KvXEvent;
struct SSEditLine;

// The stroke under way of a context.
struct SSStroke {
  int state = 0;             // 2 select, 3 extend, 4 add
  bool pressed = false, started = false;
  int pickKind = 0;          // 0 a cell, 1 column edge, 2 row edge, 3 object, 6 fill handle
  Coord start{0, 0, 0}, end{0, 0, 0};
  Coord anchor{0, 0, 0};     // the extend anchor
  int pressX = 0, pressY = 0;
  int boxLeft = 0, boxRight = 0, boxTop = 0, boxBottom = 0;
  bool hScroll = true, vScroll = true;
  Rng rubber{0, 0, 0, 0, 0, 0};
  int markPos = -1;          // the mark being dragged; -1 while pointing
  bool pointing = false;     // the stroke points for the formula being typed
  SSEditLine* editor = nullptr;   // the stroke is an editor's
  int button = 0;            // the edit line's button pressed: 1 cancel, 2 accept
  int scrollCode = 0;        // the auto-scroll key of the last step (50 to 53, 36 to 39)
  bool stepAllowed = true;   // the pacing timer allows the next auto-scroll step
  int lastX = 0, lastY = 0, lastState = 0;
};
SSStroke& ssStroke(const SSX* ctx);
void ssForgetStroke(const SSX* ctx);

// The steps of the work area's events; 1 when the stroke took the event (the click
// handling of the work area then does nothing with it).
int ssStrokePress(SSX* ctx, int x, int y, int state, int button);
int ssStrokeMotion(SSX* ctx, int x, int y, int state);
int ssStrokeRelease(SSX* ctx, int x, int y, int state, int button);
// The pacing timer of auto-scroll: the next step at the pointer's last place while it
// is held outside the grid; 1 when the sheet scrolled.
int ssStrokeAutoStep(SSX* ctx);
// Steps are paced this many milliseconds apart.
constexpr int SS_AUTO_SCROLL_MS = 100;

// The auto-scroll step for a pointer d pixels beyond the scroll box with a unit of
// u pixels (the character width, the row unit height): q = d div (3 u), q² + 1 lines.
int ssAutoScrollLines(int distance, int unit);
// The auto-scroll key for a pointer beyond the box: left 52 (39 beyond 100 pixels),
// right 53 (38), above 50 (36), below 51 (37); 0 inside.
int ssAutoScrollKey(int beyondLeft, int beyondRight, int beyondTop, int beyondBottom, bool horizontal);

// The range spanned by a point and an anchor; a first row (column) of -1 makes the
// last row 32766 (column 701).
Rng extendMarkWithStrokePoint(SSX* ctx, const Coord* point, const Coord* anchor);
// A cell edit in progress refuses: message 20538 and 1.
int EditCheck(SSX* ctx);
void SSUpdateSumInfo(SSX* ctx);
int pointInRect(SSX* ctx, int x, int y, int rx, int ry, int rw, int rh);
void SSSelectEntireGrid(SSX* ctx);
