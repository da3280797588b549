// Legal selections: the rules that keep a selection from cutting a field, a
// footnote or another paired construct in half, from leaving its flow, from
// resting where the cursor cannot stand and from entering protected fields, and
// the legalizer that applies them in a chosen direction.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// Each rule changes the range in place; true when it changed it.
// An end before the start collapses onto it; a start past its bead's end moves on;
// an end at offset 0 becomes the end of the bead before it.
bool WpSelectGoodSyntax(WPX* wp, WpRange* range, bool fieldAware);
// A start outside every flow goes to the main flow's start; a range keeps to its
// start's flow, without its start and end beads unless it takes the whole flow.
bool WpSelectInFlow(WPX* wp, WpRange* range);
// A range that takes in one bead of a pair takes in the other.
bool WpSelectPairedBeads(WPX* wp, WpRange* range);
// Neither end rests in the part of a field that is hidden.
bool WpSelectFieldView(WPX* wp, bool backwards, WpRange* range);
// The start leaves the values of protected fields.
bool WpSelectFieldProtect(WPX* wp, bool backwards, WpRange* range);
// In form mode the start leaves a locked entry field, and a locked cell for the
// nearest unlocked cell of its table in the direction (the whole cell when the
// range took in the locked one's end), else for the text beside the table.
bool WpSelectProtectLockedCell(WPX* wp, bool backwards, WpRange* range);
// In a form that locks strictly the cursor rests only in entry areas: a range that
// holds one becomes it, else the cursor goes to the next area in the direction (the
// previous one when none follows), at its start forwards and its end backwards.
bool WpSelectStrictFormLocking(WPX* wp, bool backwards, WpRange* range);
// A range never takes in the main flow's last section; a cursor stands only in
// front of a bead that takes it.
bool WpSelectGoodMaterial(WPX* wp, bool backwards, WpRange* range);
// Whether the cursor may stand at offset 0 of the bead.
bool WpCursorCanBeInFrontOfBead(WPX* wp, int bead);
// Applies the rules to the selection, moving what must move towards the start
// of the document first when backwards is set; protect keeps the cursor out of
// protected fields. A selection inside one cell up to its end takes the whole cell,
// one over several cells whole rows; the main flow's place is tagged and, in form
// mode, the macros of the areas left and entered run.
void WpDirectedLegalizeCursor(WPX* wp, int backwards, int protect);
// The same for a selection the mouse made: what must move goes back first, out of
// protected fields, and a form's locked places are left forwards first.
void WpLegalizePointer(WPX* wp);
// The display takes a selection the legalizer moved off the screen and draws it anew.
extern void (*WpSelectionLegalizedHook)(WPX* wp);
// In form mode, the exit macros of the entry field and cell the cursor left and the
// enter macros of those it entered at loc, each with its area's bead and name, and
// the entered area's prompt in the status line.
void WpSelectCellAndEntryFieldMacros(WPX* wp, WpLoc loc);
// Runs a macro a form names with the area's bead index and name when the host's
// macro security allows it (without a host none is allowed), form mode off for the
// call; a failure is reported. -1 when it did not run, else the call's status.
int WpRunFormMacro(WPX* wp, const char* macro, int bead, const char* name);
// The host's call by name with the two arguments, installed with the macro entries;
// the result, when any, is the caller's to free.
extern int (*WpFormMacroCallHook)(const char* macro, int bead, const char* name, KelData* result);
// A failed macro call's report: the first two texts of its result are the message
// and its argument, shown in an error box.
void WpKelErrorMessage(WPX* wp, int code, KelData result);
