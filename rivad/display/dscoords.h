// Pages in pixels and the geometry questions of the display: where a record is on
// the screen, which record lies under a window point, which line holds a location.
// Records keep document y (the pages stacked), so a window y is y - viewTop.
#pragma once

#include "fmtypes.h"

// What the display keeps beside a gob of a page in pixels (the gob's dsPtr, one
// task-heap block the layout frees with the gob): its clear area (page pixels),
// the height it uses, the x of its text within it, and its sub-runs of fitted text.
struct DsSubRun {
  int32_t first;   // index of the run's first character in the gob's text
  int32_t length;
  int32_t x;       // offset from the gob's text x
  int32_t gapBefore;
};
struct DsGobExtra {
  int32_t clearX, clearY, clearWidth, clearHeight;
  int32_t heightUsed;
  int32_t textOffset;
  int32_t highlightX, highlightWidth;  // the selection highlight drawn over it
  int32_t numRuns;
};
inline DsSubRun* DsGobRuns(DsGobExtra* e) { return reinterpret_cast<DsSubRun*>(e + 1); }
// The gob's block, made zero-filled on first use; with runs > its present count
// the block grows to hold them.
DsGobExtra* DsGobExtraOf(WPX* wp, FmGob* gob, int runs = 0);

// Display-only gob flag bits.
constexpr uint8_t DS_GOB_CLEAR_VALID = 1u << 1, DS_GOB_FIT_DECIDED = 1u << 4;

// The rounding forms of edges: E through an integer hundredfold, F in floating point.
int DsEdgeE(int mils, int num, int den);
int DsEdgeF(int mils, int num, int den);

void DsConvertPageCoords(WPX* wp, FmPage* page);
bool DsConvertRectCoords(WPX* wp, FmRect* rect);
bool DsConvertURectCoords(WPX* wp, FmURect* urect);
void DsConvertLineCoords(WPX* wp, FmLine* line);
void DsFormatTabLeader(WPX* wp, FmGob* gob);

// Window positions and visibility.
void DsScreenPosOfGob(WPX* wp, const FmGob* gob, int* x, int* y);
int DsLeftScreenExtentOfLine(WPX* wp, const FmLine* line);
int DsRightScreenExtentOfLine(WPX* wp, const FmLine* line);
bool DsPageOnScreen(WPX* wp, const FmPage* page);
bool DsURectOnScreen(WPX* wp, const FmURect* urect);
bool DsLineOnScreen(WPX* wp, const FmLine* line);
bool DsGobOnScreen(WPX* wp, const FmGob* gob);
// Whether a formatter page (in mils) meets the window.
bool FmPageOnScreen(WPX* wp, const FmPage* page);
void DsScreenToRectangle(WPX* wp, FmRectangle* out);
void DsRectangleToDocCoords(WPX* wp, FmRectangle* r);
void DsRectangleToWinCoords(WPX* wp, FmRectangle* r);

// Hit areas: window point, first hit in cache order.
FmRect* DsRectFromXY(WPX* wp, int x, int y, bool flowOnly, bool frameRule);
FmURect* DsURectFromXY(WPX* wp, int x, int y, bool flowOnly, bool frameRule);
FmRect* DsRectFromSensitiveXY(WPX* wp, int x, int y);
FmURect* DsURectFromSensitiveXY(WPX* wp, int x, int y);
FmURect* DsCellURectFromSensitiveXY(WPX* wp, int x, int y);

// Records of the cached pages by location.
FmRect* DsRectFromLocation(WPX* wp, WpLoc loc);
FmURect* DsURectFromLocation(WPX* wp, WpLoc loc);
FmLine* DsLineInFlowFromLocation(WPX* wp, WpLoc loc);
FmLine* DsLineInDocFromLocation(WPX* wp, WpLoc loc, bool atEnd, const FmPage* page);
FmLine* DsLineInPageFromLocation(WPX* wp, const FmPage* page, WpLoc loc);
// The line a frame (holding the bead) dropped at window point (x, y) would be
// anchored to, or null; the bead to anchor at, stepped out of protected fields.
FmLine* DsBestLineForFrame(WPX* wp, int x, int y, int bead);
int DsBestLineForFrameInField(WPX* wp, int bead);
// The document range the window shows; false (range zeroed) when none.
bool DsRangeOfScreen(WPX* wp, WpRange* out);
