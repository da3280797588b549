// Frames on the page: a frame's rect sized from its attributes (fixed, measured,
// automatic, at least, at most or exact), its material formatted in it, placed from
// its anchor line; the page's flow is then formatted around it.
#pragma once

#include "fmtypes.h"

// Adds the frame rect of the frame whose paragraph is given; 0 when its anchor is
// not on the page.
int FmAddNewFrameRect(WPX* wp, FmPage* page, int paraBead);
void FmSetFrameRectAttributes(WPX* wp, FmRect* frame, WpFrameAttrs* fa, FmLine* anchor);
int FmFrameXposFromAttrs(WPX* wp, FmRect* frame, const WpFrameAttrs* fa, FmLine* anchor);
int FmFrameYposFromAttrs(WPX* wp, FmRect* frame, const WpFrameAttrs* fa, FmLine* anchor);
int FmFrameWidthFromAttrs(WPX* wp, const WpFrameAttrs* fa);
int FmFrameHeightFromAttrs(WPX* wp, const WpFrameAttrs* fa);
// The formatted line of the page whose range holds the bead, or none.
FmLine* FmGetLineOfBead(WPX* wp, FmPage* page, int bead);
// 1 when the last frame anchored in the main flow still has its anchor on the page.
int FmLastFrameAnchorOnPage(WPX* wp, FmPage* page);
void FmDestroyLastMainFlowFrameRect(WPX* wp, FmPage* page);

// The urects of a flow rect cut around the page's frames.
void FmSplitRectForFrames(WPX* wp, FmRect* rect);
// Groups of side-by-side urects (same y, other x) take their text line band by
// line band: each member records the group's size, its place and the group bottom.
void FmSetSplitLineAttrs(WPX* wp, FmRect* rect);
// The group from first on, each member formatted: all take the group's tallest
// content height; what lies below becomes new urects.
void FmAlignSplitLines(WPX* wp, FmRect* rect, int first, int count);
