// Screen text fitting: a text gob's screen font is rarely as wide as the printer
// font the layout measured with, so its text is split into sub-runs that spread
// the difference over the spaces (within a limit) and between letter pairs. Every
// screen measure of a gob's characters goes through here, to agree with what is
// drawn.
#pragma once

#include <vector>

#include "fmtypes.h"

// Decides once per gob whether it needs sub-runs, and builds them.
void DsBustUpGob(WPX* wp, FmGob* gob);
void DsAdjustGobTextLayout(WPX* wp, FmGob* gob, int screenWidth);
// positions[0..n]: the screen x before each character; the count of spaces and
// tabs, their width and the width of the last one seen.
void DsScreenCharWidths(WPX* wp, const char* text, int n, int dex, int* positions, int* whiteCount,
                        int* whiteWidth, int* lastWhiteWidth);
// Spreads total pixels into adjust[] over the white characters of the first n, or
// over the letters followed by a letter.
void DsDistributeOverWhite(int* adjust, int total, const char* text, int n, int whiteCount);
void DsDistributeOverInterblack(int* adjust, int total, const char* text, int n);
int DsGobCharsWidth(WPX* wp, FmGob* gob, int first, int count);
int DsGobOffsetFromXOffset(WPX* wp, FmGob* gob, int xOffset);
void DsFleshGobsIntoSubGobs(WPX* wp, FmPage* page);
