// What the document model asks of the layout when beads change: moving every
// stored bead reference after an insert or delete, widening the pending re-layout
// range, and emptying the layout's caches.
#pragma once

#include "wpdoc.h"

// After n > 0 beads were inserted at index, or before -n beads ending at index-1
// are deleted, moves the selection ends and the named marks.
void FmShiftBeadRefs(WPX* wp, EdBead* const* inserted, int n, int index);
void FmBeadsChanged(WPX* wp, int first, int last);
void FmClearHeadingRowInfoCache(WPX* wp);
