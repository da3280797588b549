// Deletion under the protection rules. Before a range is removed, the rules shrink
// or adjust it so that the document keeps its structure: a body (the main flow, a
// header or footer, a footnote, a glossary) keeps its last paragraph mark while
// text in front of it survives, a cell keeps its last paragraph mark, and text
// left in front of a deleted range stays attached to a paragraph mark. The removal
// itself cuts text inside one TEXT bead or deletes whole beads, keeps the named
// marks and the selection in step, and repairs an emptied flow or header.
#pragma once

#include "wpdoc.h"

// Deletes the selection as one undo step "Delete".
void WpDelete(WPX* wp);
// The form-mode deletion of the selection: locked cells and fields whose value is
// not editable keep their material.
void WpDeleteInFormMode(WPX* wp);
// Deletes a cell's content in front of its CELL_END; the range ends on it.
void WpDeleteCellContents(WPX* wp, WpRange* range);
// Applies the protection rules to the range and deletes it; on return the range
// is collapsed to the place of the deletion.
void EdLegalDelete(WPX* wp, WpRange* range);
// EdLegalDelete on the selection, then the cursor is legalized.
void EdLegalDeleteCursor(WPX* wp);
// The removal without protection rules; on return the range is collapsed to its
// start. Result 0.
int EdDelete(WPX* wp, WpRange* range);
inline int EdDelete(WPX* wp, WpRange range) { return EdDelete(wp, &range); }

// Locations kept in step with a change of length inside one TEXT bead: at `loc`
// `deleted` characters were replaced by `inserted` ones.
void WpShiftLocInBead(WPX* wp, WpLoc loc, int deleted, int inserted, WpLoc* target);
void WpShiftRangeInBead(WPX* wp, WpLoc loc, int deleted, int inserted, WpRange* range);
// Every named mark of the instance and the selection.
void WpShiftTagsInBead(WPX* wp, WpLoc loc, int deleted, int inserted);

// The protection rules, each adjusting the range.
void WpProtectPilcro(WPX* wp, WpRange* range, int endClass);
void WpProtectEndOfDoc(WPX* wp, WpRange* range);
void WpProtectLastParaInCell(WPX* wp, WpRange* range);
void WpProtectParaMaterial(WPX* wp, WpRange* range);
// When the range starts inside a paragraph and no paragraph mark follows it in its
// flow, a copy of PARAGRAPH bead `para` (unframed) goes in at the range's start,
// so that the text in front keeps a paragraph mark; the range follows.
void WpProtectCopyPara(WPX* wp, WpRange* range, int para);
// A framed paragraph bead is replaced by a copy without its frame.
void WpUnframePara(WPX* wp, int para);
