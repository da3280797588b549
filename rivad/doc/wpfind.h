// Navigation finds: jump targets, index entries, cross-reference sources, the
// section that owns a header or footer, a footnote's reference field, the next or
// previous section and the n-th paragraph.
#pragma once

#include "wpdoc.h"

int WpFindNextField(WPX* wp);
int WpFindPrevField(WPX* wp);
// The next (forward) or previous visible jump target of the name after (before)
// the bead, or 0.
int WpFindHyperTarget(WPX* wp, int bead, const char* name, bool forward);
// The cursor goes to the first jump target (or index entry) of the name or entry
// text in the main flow; 1 when there is one.
int WpGotoHyperTarget(WPX* wp, const char* name);
int WpGotoIndex(WPX* wp, const char* entry);
// The nearest cross-reference source of the name: direction 0 forwards, 1
// backwards, 2 backwards then forwards; with fromNotes a bead of a footnote or a
// header or footer searches from its reference or section in the main flow.
int WpFindXrefSource(WPX* wp, int bead, const char* name, int direction, bool fromNotes);
// The first section of the main flow one of whose header/footer names is the
// body's, or 0.
int WpFindHdrFtrSection(WPX* wp, int hdrFtrStart);
// The first footnote field of the main flow referring to the body, or 0.
int WpFindFootnoteRef(WPX* wp, int footnoteStart);
// The selection goes to the next (previous) section, selected whole with select;
// 1 when there is one (the selection is cleared either way).
int WpFindNextSection(WPX* wp, bool select);
int WpFindPrevSection(WPX* wp, bool select);
// The cursor goes to the n-th paragraph of the main flow (from 1), the last one
// when there are fewer or n is below 1.
void WpFindParaNumber(WPX* wp, int n);
