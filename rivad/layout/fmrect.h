// Rect formatting: one area of a page (a flow column, header, footer, frame, note
// or separator) filled with urects and lines from its start location until it is
// full or its material ends, with widow, orphan and keep-with-next control at the
// foot of a flow column.
#pragma once

#include "fmtypes.h"

int FmFormatRect(WPX* wp, FmRect* rect);
int FmSetRectStart(WPX* wp, FmRect* rect);
int FmSetRectEnd(WPX* wp, FmRect* rect, int status);
void FmCreateURects(WPX* wp, FmRect* rect);
void FmSetURectExtraHeights(WPX* wp, FmRect* rect);
int FmReorderURects(WPX* wp, FmRect* rect);
// A urect whose lines ran past its bottom (beside a frame, a line taller than the
// room left) moves the plain urects after index from that it now covers, those
// starting between its old bottom and its new one within its width, down to its
// new bottom: the first line below a frame starts below the last line beside it.
void FmPushURectsBelow(FmRect* rect, int from, int x, int width, int oldBottom, int bottom);
int FmCheckFlowRect(WPX* wp, FmRect* rect, int status);
int FmCheckWidowOrphan(WPX* wp, FmRect* rect);
int FmCheckKeepWithNext(WPX* wp, FmRect* rect);
int FmCheckHyphenation(WPX* wp, FmRect* rect);
void FmDestroyLastLine(WPX* wp, FmRect* rect);
FmLine* FmFirstLineInRect(WPX* wp, FmRect* rect);
FmLine* FmLastLineInRect(WPX* wp, FmRect* rect);
// The last line's borders and shading of a frame rect, drawn down to its foot.
void FmAdjustLastLineInFrame(WPX* wp, FmRect* rect);
void FmDirtyRect(WPX* wp, FmRect* rect, int on);
int FmRectIsDirty(WPX* wp, const FmRect* rect);
// Whether the state ends a rect (it takes no further urects).
bool FmBreakingStatus(int status);
