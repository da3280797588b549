// Hit testing over the pages in pixels: which gob and which document location lie
// under or nearest to a window point, which gob shows a location, and the gobs
// before and after one. Only the pages of the display cache are searched.
#pragma once

#include "fmtypes.h"

// Borders, shadings, change bars and change marks: every search passes over them.
bool DsBorderGob(WPX* wp, const FmGob* gob);

// Window points (x, y in window pixels).
FmGob* DsGetGobFromXY(WPX* wp, int x, int y, bool flowOnly);
FmGob* DsGetNearestGobFromXY(WPX* wp, int x, int y, bool flowOnly, int16_t* pastLineEnd);
FmGob* DsGetGobAndLocationFromXY(WPX* wp, WpLoc* loc, int x, int y, int16_t* pastLineEnd);
bool DsGetLocationInGobFromX(WPX* wp, WpLoc* loc, FmGob* gob, int x);
bool DsGetLocationInLineFromX(WPX* wp, WpLoc* loc, FmLine* line, int x);

// Gobs of locations.
FmGob* DsFindGobOfLocation(WPX* wp, const WpLoc* loc);
FmGob* DsFindGobOfCursor(WPX* wp);
FmGob* DsFindBestPrevGobOfLocation(WPX* wp, const WpLoc* loc);
FmGob* DsFindBestPrevGobOfCursor(WPX* wp);
FmGob* DsFindBestNextGobOfLocation(WPX* wp, const WpLoc* loc);
FmGob* DsFindBestNextGobOfCursor(WPX* wp);
// Steps within one page; crossedLine tells whether the step left the line.
FmGob* DsPrevGob(WPX* wp, FmGob* gob, int* crossedLine);
FmGob* DsNextGob(WPX* wp, FmGob* gob, int* crossedLine);
FmGob* DsPrevTextGob(WPX* wp, FmGob* gob);
FmGob* DsNextTextGob(WPX* wp, FmGob* gob);
FmLine* DsPrevLine(WPX* wp, FmLine* line);
FmLine* DsNextLine(WPX* wp, FmLine* line);
FmURect* DsPrevUrect(WPX* wp, FmURect* urect);
FmURect* DsNextUrect(WPX* wp, FmURect* urect);
FmRect* DsPrevRect(WPX* wp, FmRect* rect);
FmRect* DsNextRect(WPX* wp, FmRect* rect);
FmPage* DsPrevPage(WPX* wp, FmPage* page);
FmPage* DsNextPage(WPX* wp, FmPage* page);

// Gobs of a formatter line (in mils).
FmGob* DsGobInLineFromLocation(WPX* wp, FmLine* fmLine, const WpLoc* loc);
int DsScreenXInFmLineFromLocation(WPX* wp, FmLine* fmLine, const WpLoc* loc);

// Location order.
inline bool DsLocBefore(WpLoc a, WpLoc b) { return a.bead < b.bead || (a.bead == b.bead && a.offset < b.offset); }
inline bool DsLocEqual(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }
