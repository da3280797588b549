// What a change-bars comparison of two documents asks of editing: the map from
// the lines of a written document to the beads they came from, and where the
// text of a bead ends a phrase, so that the compared text is cut there.
#pragma once

#include "wpdoc.h"

// Frees the instance's line-to-bead map and, when on, makes an empty one.
void WpInitialBeadOfLine(WPX* wp, bool on);
// True when the text of a TEXT bead ends a sentence: its last character other
// than a blank is ".", "!" or "?".
bool WpBeadEndsInPhrase(WPX* wp, const EdBead* bead);
