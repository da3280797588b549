// Sections and their header/footer inheritance. A section is the run of beads that
// ends with its SECTION bead, which holds the page setup, the columns, the
// numbering and four variants each of header and footer (default, even, first and
// last page). Variants that inherit take the effective names of the section
// before; the names held are therefore always the effective ones the layout uses.
#pragma once

#include "wpdoc.h"

// Status values of the default (odd) variants and of the even, first and last ones.
constexpr int WP_HF_ODD_INHERIT = 0, WP_HF_ODD_OWN = 1, WP_HF_ODD_NONE = 2, WP_HF_ODD_NAMED = 3;
constexpr int WP_HF_OFF = 0, WP_HF_INHERIT = 1, WP_HF_OWN = 2, WP_HF_NONE = 3, WP_HF_NAMED = 4;

// Brings the inherited names up to date from the section bead given (0: from the
// first section, whose inheriting variants become none) to the document's end.
// Derived data: the beads change in place, with no undo step.
void WpUpdateHdrFtrInheritance(WPX* wp, int sectionBead);
int WpHdrFtrHasInheritance(WPX* wp, const EdSectionBead* section);
int WpAllHdrFtrInherit(WPX* wp, const EdSectionBead* section);
// Before a SECTION bead is deleted: the next section's inheriting variants take
// the deleted section's settings (recorded for undo).
void WpSectionBeingDeleted(WPX* wp, int sectionBead);
// Applies the header/footer settings of a section-shaped record, one undo step
// "HdrFtr"; the updaters set one variant in the copy being built.
void WpUpdateHdrFtrInfo(WPX* wp, int sectionBead, const EdSectionBead* settings);
void WpUpdateOddHdr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateEvenHdr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateFirstHdr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateLastHdr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateOddFtr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateEvenFtr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateFirstFtr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
void WpUpdateLastFtr(WPX* wp, int sectionBead, EdSectionBead* copy, const EdSectionBead* settings);
// A new own body (HDRFTR_START "_KV_HF_<n>", one paragraph, HDRFTR_END) in front
// of the document variables; the index of its start bead.
int EdCreateHdrFtr(WPX* wp);
int WpNameIsHdrFtr(WPX* wp, const char* name);
// Page setup (undo step "Page Setup") and columns ("Columns") from the settings.
void WpUpdatePageSetupInfo(WPX* wp, int sectionBead, const EdSectionBead* settings);
void WpUpdateColumnInfo(WPX* wp, int sectionBead, const EdSectionBead* settings);
// The numbering of the sections from the selection's start to its end, one undo
// step "Format Page Numbering"; nothing for page style -1 or a cursor outside the
// main flow.
void WpSetCurrentPageNumbering(WPX* wp, int pageStyle, int restart, int restartValue, const char* separator,
                               int sectStyle, int sectControl, int sectRestartValue);
// The cursor's section's numbering; separator is a new text on the task heap (none
// when the cursor is outside the main flow or no section follows it).
void WpGetCurrentPageNumbering(WPX* wp, int* pageStyle, int* restart, int* restartValue, char** separator,
                               int* sectStyle, int* sectControl, int* sectRestartValue);
