// Macro fields: fields whose method is "macro". Running one hands its macro to the
// application's macro layer.
#pragma once

#include "wpdoc.h"

// Runs the macro field whose FIELD_START is at index.
void WpMacroField(WPX* wp, int index);
// The FIELD_START of the innermost macro field holding the bead (the FIELD_START
// itself included), or 0.
int WpBeadInMacroField(WPX* wp, int index);
// The same for the cursor's bead.
int WpCursorInMacroField(WPX* wp);
// Whether the bead is the FIELD_START of a macro field.
bool WpIsMacroField(WPX* wp, int index);
