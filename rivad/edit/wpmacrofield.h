// Macro fields and the other clickable fields: fields whose method is "macro", the
// macro-text kinds set to run on a double click, and in HTML browse mode fields
// with an anchor. Running one hands its macro to the application's macro layer.
#pragma once

#include "wpdoc.h"

// The click action of the field whose FIELD_START is at index; its index after.
int WpMacroField(WPX* wp, int index);
// The FIELD_START of the innermost clickable field holding the bead (the
// FIELD_START itself included), or 0.
int WpBeadInMacroField(WPX* wp, int index);
// The same for the cursor's bead.
int WpCursorInMacroField(WPX* wp);
// Whether the bead is the FIELD_START of a macro field.
bool WpIsMacroField(WPX* wp, int index);
