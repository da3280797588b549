// Tabs, alignment and justification of one laid-out line, on its gob array in place.
#pragma once

#include "fmtypes.h"

// The least width of a format-character gob (pilcrow, breaks, newline).
constexpr int kFormatCharWidth = 111;
// "wpPostTabJustification", read on first use (-1 until then).
extern int gWpPostTabJustification;

void FmFormatTabGob(WPX* wp, FmGob* gob, int bead, int offset, int available, int paraBead);
void FmAdjustTabSpace(WPX* wp, FmLine* line, FmGob* current, int tabIndex, int textWidth, int available);
void FmJustifyGobs(WPX* wp, FmLine* line, const WpParaAttrs* para, int slack);
int FmWidthOfTrailingSpaces(WPX* wp, FmLine* line, int alignment, int* count, FmGob** lastGob);
void FmSplitTrailingSpacesFromGob(WPX* wp, FmGob* gob);
int FmSplitGobAtSpace(WPX* wp, FmLine* line, int index);
void FmSetFormatCharGobWidths(WPX* wp, FmLine* line, const WpParaAttrs* para, int available);
// The marks FmSetFormatCharGobWidths sets on every gob, alone: whether the line
// holds a format character, whose width is still to be set.
bool FmSettleFormatCharMarks(FmLine* line);
