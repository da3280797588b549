// Changing local attributes: text attributes of ranges and of the typing
// attributes, paragraph attributes, saved paragraph attributes, indents, tab stops
// and the faces of euro signs. Each changed bead is a copy with a private record,
// installed by edReplaceBead, which interns the record.
#pragma once

#include "wpdoc.h"

void WpApplyAttrs(WPX* wp, uint32_t set, const WpTextAttrs* values);
void WpApplyAttrsAndInherits(WPX* wp, uint32_t set, const uint32_t* inherit, const WpTextAttrs* values);
// Applies to one range, whose ends are split to whole beads (the range then covers them).
void edApplyAttrs(WPX* wp, uint32_t set, const uint32_t* inherit, const WpTextAttrs* values, WpRange* range);
void WpResetSelelectedTextAttrs(WPX* wp);
void WpApplyParaAttrs(WPX* wp, uint32_t mask, const WpParaAttrs* values);
// The selected paragraphs: attributes of both masks become inherited from the style,
// the others of the apply mask take the values where they differ from the resolved
// ones. No undo step of its own.
void WpApplyParaAttrsAndInherits(WPX* wp, uint32_t apply, const uint32_t* inherit, const WpParaAttrs* values);
// The paragraphs from the selection's start to its end inherit the mask's attributes
// again; one undo step "Attributes".
void WpResetParaAttrs(WPX* wp, uint32_t mask);
// Borders of the selected paragraphs, or of the selected block of table cells.
void WpApplyBorderAttrs(WPX* wp, const WpBorderAttrs* values, uint32_t mask);
void WpApplySavedAtts(WPX* wp);
void EdSetParaIndents(WPX* wp, WpRange range, int32_t first, int32_t left, int32_t right);

// Tells a remote client the bold, italic and underline state that the set mask and
// values give.
void WpJavaUpdateExpressLine(WPX* wp, uint32_t set, const WpTextAttrs* values);

// Attribute edits carried onto a field value built again: every attribute whose flag
// differs between the old and the new state, or that the new state flags with
// another value, takes the new flag and value on the target. 1 when the target
// changed.
int WpApplyChangedCharAttrs(WPX* wp, const WpTextAttrs* oldV, uint32_t oldMask, const WpTextAttrs* newV,
                            uint32_t newMask, WpTextAttrs* target, uint32_t* targetMask);
int WpApplyChangedParaAttrs(WPX* wp, const WpParaAttrs* oldV, uint32_t oldMask, const WpParaAttrs* newV,
                            uint32_t newMask, WpParaAttrs* target, uint32_t* targetMask);
int WpApplyChangedBorderAttrs(WPX* wp, const WpBorderAttrs* oldV, uint32_t oldMask, const WpBorderAttrs* newV,
                              uint32_t newMask, WpBorderAttrs* target, uint32_t* targetMask);
// The same for whole beads: the edits between before and after go onto the target
// (whose record is made private when it changes). 1 when the target changed.
int WpRestoreTextAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target);
int WpRestoreParaAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target);
int WpRestoreCellAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target);
int WpRestoreRowAttrs(WPX* wp, const EdBead* before, const EdBead* after, EdBead* target);

// Tab stops of the range's paragraphs.
constexpr int WP_ERR_TAB_KIND = 4135;
int EdInsertTabInRange(WPX* wp, int32_t position, int kind, const char* decimal, const char* leader, WpRange range);
void EdDeleteTabInRange(WPX* wp, int32_t position, WpRange range);
void EdMoveTabInRange(WPX* wp, int32_t oldPosition, int32_t newPosition, WpRange range);
int WpSetTabsInRange(WPX* wp, const WpTabStop* stops, int n, WpRange range);
void WpInheritTabsInRange(WPX* wp, WpRange range);
// Whether two positions are less than 21 units apart (the same stop).
bool inTabLocus(WPX* wp, int32_t tab, int32_t position);
// A copy of the bead; a PARAGRAPH without local stops gets its effective ones as local.
EdBead* wpCopyParaWithLocalTabs(WPX* wp, int para);

// Euro signs in faces without the glyph get a face that has it.
void WpEuroFontFix(WPX* wp);
bool WpFontHasEuro(const char* face);
void WpSetEuroFont(WPX* wp, WpTextAttrs* values);
