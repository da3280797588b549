// Legal selections: the rules that keep a selection from cutting a field, a
// footnote or another paired construct in half, from leaving its flow, from
// resting where the cursor cannot stand and from entering protected fields, and
// the legalizer that applies them in a chosen direction.
#pragma once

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
// A range never takes in the main flow's last section; a cursor stands only in
// front of a bead that takes it.
bool WpSelectGoodMaterial(WPX* wp, bool backwards, WpRange* range);
// Whether the cursor may stand at offset 0 of the bead.
bool WpCursorCanBeInFrontOfBead(WPX* wp, int bead);
// Applies the rules to the selection, moving what must move towards the start
// of the document first when backwards is set; protect keeps the cursor out of
// protected fields.
void WpDirectedLegalizeCursor(WPX* wp, int backwards, int protect);
