// Moving the cursor by keys: one position left or right, one line up or down
// keeping the column it started in, to the start or end of the document, of a
// page or of the screen. Vertical moves walk the pages in pixels, across urects,
// table rows, frames and page boundaries.
#pragma once

#include "fmtypes.h"

void DsScrollToPageOfCursor(WPX* wp);
void DsMoveCursorToStartDoc(WPX* wp);
void DsMoveCursorToEndDoc(WPX* wp);
void DsMoveCursorToPageN(WPX* wp, int page);
void DsMoveCursorToTopOfScreen(WPX* wp);
void DsMoveCursorToEndOfScreen(WPX* wp);
void DsMoveCursorUp1(WPX* wp);
void DsMoveCursorDown1(WPX* wp);
void DsMoveCursorRight1(WPX* wp);
void DsMoveCursorLeft1(WPX* wp);
// Back to the tagged place of the main flow (from a footnote, header or footer),
// shown in the window; nothing when no place is tagged.
void DsGotoTaggedLocation(WPX* wp);
// The place one line up or down from the cursor; false when there is none.
bool DsCursorUpPos(WPX* wp, WpLoc* out);
bool DsCursorDownPos(WPX* wp, WpLoc* out);
// Keeps the cursor's column (pixels from its rect's left edge) when none is kept.
void DsComputeStickyX(WPX* wp, FmGob* gob);
// The cell urect of a row (its ROW_START bead) under a window x.
FmURect* DsFindBestCell(WPX* wp, int rowBead, int x);
