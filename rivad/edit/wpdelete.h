// Deleting a range of a document, and keeping a paragraph's attributes that the
// deletion would otherwise lose.
#pragma once

#include "wpdoc.h"

// Deletes the beads of the range, the text beads at both ends split first so that
// only the ranged text goes (one deletion). An empty or reversed range deletes
// nothing. Keeping fields and rows whole is the caller's part, as with the edit
// primitives.
void EdDelete(WPX* wp, WpRange range);
// Puts a copy of PARAGRAPH bead `para` directly after the range (the text bead at
// the range's end split there first), so that the beads before the range still
// end in a paragraph with those attributes once the range is gone; an empty
// range puts it at its location. Nothing when `para` is no PARAGRAPH.
void WpProtectCopyPara(WPX* wp, WpRange range, int para);
// Deletes the selection; the cursor stays at its start.
void WpDelete(WPX* wp);
