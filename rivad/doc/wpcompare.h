// Change bars from a comparison of two versions of a document: the document is
// written with one phrase a line and a map from each written line to the bead
// that begins it; a line-difference listing of two such files (normal format)
// then marks the beads of inserted, changed and deleted lines with a change state
// (bits 9 and 10 of the bead flags: 1 inserted, 2 deleted, 3 changed).
#pragma once

#include "wpdoc.h"

// The characters that end a phrase.
constexpr const char* WpPhrasePunctuation = ".,!?:;";
constexpr int WP_CHANGE_INSERTED = 1, WP_CHANGE_DELETED = 2, WP_CHANGE_CHANGED = 3;

// Frees the instance's line-to-bead map and, when on, makes an empty one.
void WpInitialBeadOfLine(WPX* wp, bool on);
// True for a TEXT bead whose text ends in one of ".,!?:;", or, being at least
// three characters long, in a blank after one.
bool WpBeadEndsInPhrase(WPX* wp, const EdBead* bead);
// Neighbouring TEXT beads of the same attributes in the flows become one; the
// selection and named marks inside the second keep their characters.
void WpMergeSimilarTextBeads(WPX* wp);
// The same for the beads first to last only (indexes of the document).
void WpMergeSimilarTextBeadsIn(WPX* wp, int first, int last);
// TEXT beads are split after each phrase's punctuation (and the blank after it).
void WpBreakBeadsIntoPhrases(WPX* wp);
// Merges and breaks the text, then writes the document for comparison in the mode
// to path, making a fresh line map unless keepLineMap; 0 or the write status.
int WpChangeBarsWrite(WPX* wp, const char* path, int mode, bool keepLineMap);
// Reads a difference listing (of an older version against the file the line map
// was made for) and marks the beads; one undo step "Display Change Bars". 0, or
// the system error status when the listing cannot be opened. Without a map
// nothing happens.
int WpChangeBarsDisplay(WPX* wp, const char* path, int barKind);
// Clears every change state, one undo step "Remove Change Bars".
void WpChangeBarsRemove(WPX* wp);
// Whether the bead may carry a change bar: text, paragraph marks, pictures,
// objects and equations inside the main flow, a header or footer or a footnote.
bool wpChangeBarsGoodPlace(WPX* wp, int bead);
