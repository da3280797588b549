// Gob drawing: the text runs, tabs, marks, breaks, anchors, change marks, borders,
// shadings and equation elements of a page in pixels, their clear areas, and the
// underline and strike-through geometry.
#pragma once

#include "fmtypes.h"

void DsDrawGob(WPX* wp, FmGob* gob);
// A printer-code field's words, when printing, as the print stream's printer
// controls: "-pcl", "-postscript", "-gdi", "-afp" choose the printer, "-text" and
// "-ascii" (a byte by its decimal value) add to the code, "-comment" writes a
// comment of an afp stream.
void DsPrinterContolCode(WPX* wp, const FmGob* gob);
// A frame's anchor, where format marks show: the anchor image of the suite's folder
// ("wpanchor", or "wpanchr1" for a drag's), with a 12 by 12 box round it while the
// cursor is in the frame; a picture that cannot be read draws nothing and says why.
int DsDrawFrameAnchorImage(WPX* wp, int x, int y, bool cursorInside, bool transient);
void DsDrawFrameAnchor(WPX* wp, int x, int y, FmGob* gob);
// The anchor shown while a frame is dragged: at the press, following the frame's
// window place (x, y), and taken off at the release.
// Whether a controller drives the task (the application installs it; none: no).
extern bool (*DsTaskControlledHook)();
void DsDrawTransientAnchor(WPX* wp);
void DsMoveTransientAnchor(WPX* wp, int x, int y);
void DsClearTransientAnchors(WPX* wp);
bool DsGobNeedsDisplay(WPX* wp, const FmGob* gob);
void DsDrawText(WPX* wp, int x, int baselineY, FmGob* gob);
void DsGetUnderlineOffsetFromMetrics(WPX* wp, const FmGob* gob, int* thickness, int* offset, int* doubleOffset,
                                     int* strikeOffset);
void DsDrawUnderline(WPX* wp, FmGob* gob);

// The marks (x, y: the gob's top-left corner in window pixels).
void DsDrawTab(WPX* wp, int x, int y, FmGob* gob);
void DsDrawPageBreak(WPX* wp, int x, int y, FmGob* gob);
void DsDrawSectionBreak(WPX* wp, int x, int y, FmGob* gob);
void DsDrawColumnBreak(WPX* wp, int x, int y, FmGob* gob);
void DsDrawChangeMark(WPX* wp, int x, int y, FmGob* gob);
bool DsFrameAnchorsNeedDisplay(WPX* wp);

// The area a gob covers on the screen (window pixels), worked out on first use.
void DsGetGobClearArea(WPX* wp, FmGob* gob, int* x, int* y, int* w, int* h);
void DsSetGobClearArea(WPX* wp, FmGob* gob);
void DsCheckGobSanity(WPX* wp, FmGob* gob);
