// Building new structure at a location: typed text, paragraph splits, column and
// page breaks, section beads and tables.
#pragma once

#include "wpdoc.h"

void WpInsertText(WPX* wp, const char* text);
// Splits the paragraph at loc; *after is the start of the second half. Result 0.
int EdInsertParagraph(WPX* wp, WpLoc loc, WpLoc* after);
int WpInsertColumnBreak(WPX* wp);
int WpInsertPageBreak(WPX* wp, const EdPageBreakBead* model);
int WpInsertSectionBead(WPX* wp, EdSectionBead* section, const WpLoc* loc);
void WpInsertTable(WPX* wp, int rows, int columns, int32_t cellWidth, int32_t heightMode, int32_t height,
                   int16_t left, int16_t right, int16_t top, int16_t bottom, WpLoc* loc);
