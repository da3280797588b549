// The edit primitives through which every change of a document's bead array
// passes: insert one bead or an array, replace a bead, delete one or several, split
// a text bead, copy or move a range. Each keeps the array well formed, interns
// attribute records, records undo, moves the stored references, marks the changed
// range for re-layout, marks dependent fields and queues action items.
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

void EdInsertBeads(WPX* wp, int index, int n, int source);
void edSplitBead(WPX* wp, WpLoc* loc);
void edSplitStartAndEndBeads(WPX* wp, WpRange* range);
void WpCopyBeads(WPX* wp, WpRange range, bool move, WpLoc dest, WpRange* result);
inline void edDebugBeads(WPX*) {}
void edResetKelData(WPX* wp, int first, int n);
// The FIELD_START of the innermost field that holds bead b, or 0.
int EdEnclosingFieldStart(WPX* wp, int bead);
void wpFieldNeedsEvaluation(WPX* wp, int index);
void edCheckForActionListEffects(WPX* wp, int first, int last);
bool WpAdjacentRows(WPX* wp, int first, int last, int* rowBefore, int* rowAfter);
void WpSetTableId(WPX* wp, int bead, uint32_t id);
inline void WpReaderMarkUndoBeads(WPX* wp, EdBead** array) { WpMarkUndoBeads(wp, array); }

// Argument k (from 0) of a field, or none when the field has fewer or its buffer
// does not hold the argument whole.
const char* EdFieldArg(const EdFieldStartBead* f, int k);

// What the primitives asked of the display and the host, counted: this library has
// no display, so its effects are recorded for the display to replay and for tests.
struct WpEditEffects {
  int busyCursor;           // the host's busy cursor shown
  int pictureReleases;      // display picture handles released
  int graphicsHandles;      // display picture handles made
  int equationTrees;        // formatted equation trees destroyed
  int sectionsDeleted;      // undo told that a section goes
  int remoteNotices;        // remote-client notices of a changed picture
};
WpEditEffects& WpEditEffectsOf(WPX* wp);
void WpForgetEditEffects(WPX* wp);
