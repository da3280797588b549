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
// Whether the cell's resolved shading is the custom kind (22) with a fill name.
bool WpCellHasCustomShading(WPX* wp, int cellEnd);
bool WpAdjacentRows(WPX* wp, int first, int last, int* rowBefore, int* rowAfter);
void WpSetTableId(WPX* wp, int bead, uint32_t id);
inline void WpReaderMarkUndoBeads(WPX* wp, EdBead** array) { WpMarkUndoBeads(wp, array); }

// When the field has no saved value yet, its value beads are copied into one, so
// that evaluating the field again keeps the attribute edits made to its value.
void WpPreserveFieldAttrEdits(WPX* wp, int fieldStart);

// Argument k (from 0) of a field, or none when the field has fewer or its buffer
// does not hold the argument whole.
const char* EdFieldArg(const EdFieldStartBead* f, int k);

// Called before a SECTION bead is deleted (not while undo replays), so that the
// next section keeps the header and footer settings it inherited; the section
// editing of the editor installs it, and a build without that editing has none.
extern void (*WpSectionBeingDeletedHook)(WPX* wp, int sectionBead);
// Told after a text bead was split at the offset into the bead (the head) and the
// bead after it (the tail), once the instance's own references followed.
extern void (*WpBeadSplitHook)(WPX* wp, int bead, int offset);
// Asked by a save for each picture not shown yet, so that its data is there to
// write; the display installs it.
extern void (*WpFetchPictureHook)(WPX* wp, int bead);

// What the primitives and saves asked of the display, the host and the
// application, counted: this library has none of them, so their effects are
// recorded for them to replay and for tests.
struct WpEditEffects {
  int busyCursor;           // the host's busy cursor shown
  int pictureReleases;      // display picture handles released
  int graphicsHandles;      // display picture handles made
  int equationTrees;        // formatted equation trees destroyed
  int sectionsDeleted;      // undo told that a section goes
  int remoteNotices;        // remote-client notices of a changed picture
  int actionItemsRun;       // pending action items handed to the application
  int picturesFetched;      // pictures the display was asked to load before a save
  int linkedUserNotices;    // notices to the other users of a saved file
  int cursorsRemoved;       // the display's painted cursor removed
  int expressLineNotices;   // remote-client notices (629) of the bold, italic, underline state
  int lastExpressLine;      // the number the last of them carried
  int macroFieldsRun;       // macro fields run
  int lastMacroField;       // the FIELD_START of the last of them
  int errorBoxes;           // the host's error box shown
  int lastErrorBox;         // the code the last of them showed
};
WpEditEffects& WpEditEffectsOf(WPX* wp);
void WpForgetEditEffects(WPX* wp);
