// The edit primitives through which every change of a document's bead array
// passes: insert one bead or an array, replace a bead, delete one or several. Each
// keeps the array well formed, interns attribute records, records undo, moves the
// stored references and marks the changed range for re-layout.
#pragma once

#include "wpdoc.h"

enum { ED_EDIT_CHANGE = 1, ED_EDIT_DELETE = 2, ED_EDIT_INSERT = 3 };

void edInsertBead(WPX* wp, int index, EdBead* bead);
// Inserts the beads of a zero-terminated array at index in array order; the array
// stays the caller's, the beads become the document's.
void edInsertSomeBeads(WPX* wp, int index, EdBead* const* array);
void edReplaceBead(WPX* wp, int index, EdBead* bead);
void edDeleteBead(WPX* wp, int index);
void edDeleteSomeBeads(WPX* wp, int first, int n);
void edDeleteSomeBeadsCommon(WPX* wp, int first, int n, bool withLayout);
void edEditBeadsBeforeUndo(WPX* wp, int first, int last, int kind);
void edEditBeads(WPX* wp, int first, int last, int kind);

// Saved field value arrays that leave the document go to undo while it records,
// and come back when their FIELD_START returns.
void WpMarkUndoBeads(WPX* wp, EdBead** array);
void WpUnMarkUndoBeads(WPX* wp, EdBead** array);
