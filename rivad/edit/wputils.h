// Services the editing operations share: stepping over MARKER beads and beads made
// like others (a text bead with another's attributes, a copy whose attribute
// record the caller may change).
#pragma once

#include <cstddef>

#include "wpdoc.h"

// The first bead from `bead` on (itself when it is no MARKER) that is not a MARKER
// bead, stepping back down to bead 1 or forward up to the last bead; 0 when the
// walk reaches that limit on MARKER beads.
int WpSkipMarkers(WPX* wp, int bead, bool backward);
// A new TEXT bead of the first length bytes of text with the model's attributes.
EdTextBead* WpTextBeadLike(WPX* wp, const EdTextBead* model, const char* text, size_t length);
// A copy of document bead i with a private attribute record, which the edit
// primitive that installs the copy interns again.
EdBead* WpCopyBeadForChange(WPX* wp, int i);
