// Executing compiled fields: for now the value beads a field holds stay as they are
// and only its out-of-date mark is cleared; the evaluators of each kind of field
// replace the value here. Also the rebuilding of style glossary fields.
#pragma once

#include "wpdoc.h"

// Rebuilds the field's value; the index of its FIELD_START afterwards.
int EdExecuteField(WPX* wp, int fieldStart);
// After the style a glossary field shows changed from previous: the field is marked
// for evaluation, which rebuilds it.
void WpReformatField(EdBead* field, WPX* wp, int index, EdStyleBead* previous);
// Applies the style of the next PARAGRAPH at or after the bead to it again.
void WpReapplyStyle(WPX* wp, int bead, bool inheritAll);
