// Inserting fields and bringing them up to date: the text attributes a new field's
// text takes, the five beads of a new field, and the evaluation of one field.
#pragma once

#include "wpdoc.h"

// The attributes typing would take at the location, less a face outside the
// standard encoding (field text then falls back to the inherited face); result 1.
int WpFieldTypingAttributes(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* mask);
// Inserts a new field with the method text before the bead and evaluates it, as
// one undo step "Field"; the index of its FIELD_START.
int EdInsertField(WPX* wp, int index, const char* method);
// Compiles and executes the field; the index of its FIELD_START afterwards.
int EdEvaluateField(WPX* wp, int fieldStart);
