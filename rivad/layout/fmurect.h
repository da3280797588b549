// Urect formatting: lines laid into a column piece or a table cell, from scratch or
// again after an edit, the urect's start and end, and the vertical alignment of
// cell content.
#pragma once

#include "fmtypes.h"

int FmFormatURect(WPX* wp, FmURect* urect);
// Reflows a formatted urect within maxHeight; 0 when the caller must format it fully.
// reason: 2 formatted, 14 lines past the height kept (the cell can grow), 15 clean,
// 16 lines past the height removed (plain urect), 17 the same (table cell).
int FmIncrementalFormatUrect(WPX* wp, FmURect* urect, int maxHeight, int* reason);
int FmDestroyExcessLinesUrect(WPX* wp, FmURect* urect, int maxHeight, int index);
void FmAlignCellMatterVertically(WPX* wp, FmURect* urect);
void FmDirtyURect(WPX* wp, FmURect* urect, int on);
void FmDirtyURectLines(WPX* wp, FmURect* urect, int on);
int FmURectIsDirty(WPX* wp, const FmURect* urect);
int FmSetURectStart(WPX* wp, FmURect* urect);
int FmSetURectEnd(WPX* wp, FmURect* urect, int status);
