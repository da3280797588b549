// Table rows as runs of cell urects of one rect: their ends, heights and margins,
// neighbouring cells, repeated heading rows, moving and copying a row's urects;
// and the tests whether a wider or taller place lies further on in the page.
#pragma once

#include "fmtypes.h"

int FmFindTableRowEndUrects(WPX* wp, FmURect* urect, FmURect** first, FmURect** last);
FmURect* FmPreviousCellURect(WPX* wp, FmURect* urect);
FmURect* FmNextCellURect(WPX* wp, FmURect* urect);
int FmSkipTableHeading(WPX* wp, FmURect* urect, FmURect** next);
int FmOnlyOneFootnoteInRow(WPX* wp, FmURect* urect);
int FmUrectOrRowHeight(WPX* wp, FmURect* urect);
int FmRowHeightRight(WPX* wp, FmURect* urect);
void FmGetRowMargins(WPX* wp, FmURect* urect, int* bottomMargin, int* topMargin);
int FmUrectHeightSpanned(WPX* wp, FmURect* urect);
int FmUrectHeightExpandable(WPX* wp, FmURect* urect, int height);
int FmUrectMaxAllowableheight(WPX* wp, FmURect* urect);
int FmUrectHeightUsed(WPX* wp, FmURect* urect);
int FmNumGobsInUrect(WPX* wp, FmURect* urect);
FmURect* FmUrectOverlapsAtSameY(WPX* wp, FmURect* urect);
int FmUrectBelongsToFrame(WPX* wp, FmURect* urect);
FmURect* FmResiteUrects(WPX* wp, int at, FmRect* destRect, FmURect* urects, int y, int n);
FmURect* FmReplicateUrects(WPX* wp, FmURect* after, FmURect* urects, int y, int n);
void FmUnsiteUrects(WPX* wp, FmRect* rect, int at, int n);
int FmWiderURectExists(WPX* wp, FmURect* urect, int needHeight);
int FmTallerURectExists(WPX* wp, FmURect* urect, int needWidth, int rowMargin);
