// Where a bead stands with respect to fields (in which field, in its method or its
// value, inside a protected field), protecting fields, the options of a field's
// arguments, and turning fields into their plain values ("unfield").
#pragma once

#include "wpdoc.h"

// The FIELD_START of the field holding the bead (a field start answers itself
// unless enclosing is set, a field end its own field), or 0.
int WpGetFieldStart(WPX* wp, int bead, bool enclosing);
int WpGetOutermostFieldStart(WPX* wp, int bead);
// The innermost field whose value (after the split) holds the bead, or 0; the
// same for the method (up to the split); the first field outwards whose method
// holds the bead.
int WpBeadInFieldValue(WPX* wp, int bead);
int WpBeadInFieldMethod(WPX* wp, int bead);
int WpBeadInFieldMethodNested(WPX* wp, int bead);
// For a field end its field start, else WpBeadInFieldValue.
int WpCursorInFieldValue(WPX* wp, int bead);
// The split and end beads of an entry field, its entry area lying between them;
// the end (0 for a bead that is no field start).
int WpGetEntryFieldBounds(WPX* wp, int fieldStart, int* split, int* end);
// 1 when the bead lies between the start and the end of a field of its level.
int WpBeadInFullField(WPX* wp, int bead);
int WpBeadInProtectedField(WPX* wp, int bead);
// Undo step "Protect Field" or "Unprotect Field"; unprotecting keeps the value's
// attribute edits first.
void WpProtectField(WPX* wp, int fieldStart, bool protect);
// The index (1 or more) of the first argument from 1 on equal to tag, else 0; a
// task-heap copy of the argument after it, or none.
int WpFindFieldTag(WPX* wp, int fieldStart, const char* tag);
char* WpFindFieldTagValue(WPX* wp, int fieldStart, const char* tag);
// Fields that unfielding leaves alone.
int WpUnFieldImmune(WPX* wp, int fieldStart);
// Replaces the selected fields by their values; 1 when the selection holds one
// (with doIt 0 nothing changes).
int WpUnField(WPX* wp, bool doIt);
// The same inside a value list, in place.
void WpUnFieldBeadArray(WPX* wp, EdBead** list);
