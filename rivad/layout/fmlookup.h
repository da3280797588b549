// Where a document location is laid out: its page, rect, urect and line, found
// either formatting pages on the way (always current) or quickly from the layout
// as it stands (never formatting); and walks over rects and urects in document
// order.
#pragma once

#include "fmtypes.h"

FmRect* FmRectFromLocation(WPX* wp, WpLoc loc);
FmRect* FmRectFromLocationTestAtEnd(WPX* wp, WpLoc loc);
FmURect* FmURectFromLocation(WPX* wp, WpLoc loc);
FmURect* FmURectFromLocationTestAtEnd(WPX* wp, WpLoc loc);
FmLine* FmLineFromLocation(WPX* wp, int atEnd, WpLoc loc);
int FmPageFromLocation(WPX* wp, WpLoc loc);
FmRect* FmFormatToPageOfLocation(WPX* wp, WpLoc loc);
FmRect* FmFormatToPageOfCursor(WPX* wp);
FmRect* FmQuickRectFromLocation(WPX* wp, WpLoc loc);
FmURect* FmQuickURectFromLocation(WPX* wp, WpLoc loc);
FmLine* FmQuickLineFromLocation(WPX* wp, WpLoc loc);
int FmQuickPageFromLocation(WPX* wp, WpLoc loc);
int FmRangeOfLineFromLocation(WPX* wp, int atEnd, WpLoc loc, WpRange* out);
int FmRangeOfLine(WPX* wp, const FmLine* line, WpRange* out);
int FmCountLinesInRange(WPX* wp, WpLoc start, WpLoc end);
FmRect* FmRectOfBead(WPX* wp, int bead);
FmRect* FmFindPrecedingRectInDoc(WPX* wp, FmRect* rect, int kind);
FmRect* FmFindNextRectInDoc(WPX* wp, FmRect* rect, int kind);
FmURect* FmFindPrecedingUrect(WPX* wp, FmURect* urect, int kind);
FmURect* FmFindNextUrect(WPX* wp, FmURect* urect);
