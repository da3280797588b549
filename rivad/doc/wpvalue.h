// Field values as lists: a value list is a task-heap array of bead pointers ended
// by a null pointer, which an evaluator makes and which takes the place of the
// beads between a field's split and its end.
#pragma once

#include "wpdoc.h"

// Value lists: a new list of the beads; the empty list; the length; freeing the list
// alone or with its beads.
EdBead** WpValueList(WPX* wp, EdBead* const* beads, int n);
int WpValueListLength(EdBead* const* list);
void WpFreeValueList(WPX* wp, EdBead** list, bool withBeads);
// The field's split and end beads, between which its value lies; false when the
// field has no value part.
bool WpFieldValueBounds(WPX* wp, int fieldStart, int* split, int* end);
// A copy of the value beads, or none when the value is empty.
EdBead** WpFieldValueToBeadArray(WPX* wp, int fieldStart);
// Puts the list's beads in place of the value beads (the list is not freed).
void WpReplaceFieldValue(WPX* wp, int fieldStart, EdBead* const* value);
