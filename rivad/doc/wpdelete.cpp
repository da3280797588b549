// Deletion and its protection rules, on top of the edit primitives.
#include "wpdelete.h"

#include <cstring>
#include <string>
#include <utility>

#include "eqnedit.h"
#include "fmrefs.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpput.h"
#include "wpselect.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// Deletes ranges of a document in layers. EdDelete makes the bare cut, EdLegalDelete first adjusts
// the range so that paragraph marks the document needs survive, and WpDelete turns the selection
// into one or several such deletions, by cells, by form pieces or as a whole. Ranges are passed by
// pointer and rewritten on the way, ending as an empty range at the place of the cut, so a caller
// must go on with the range it gets back. Edits shift bead indexes, which is why places needed
// after an edit are held as named marks.
constexpr const char* kFile = "wpdelete.cpp";

// Index 0 and indexes past the end match no class, so the 0 that the searches answer for "not
// found" can be passed in directly.
bool isClass(WPX* wp, int b, int cls) { return b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

// The first bead that lies wholly after a location.
int beadAfter(WPX* wp, WpLoc loc) {
  // With a bead 7 that ends at offset 5, {7,0} gives 7 itself, while {7,3} and {7,5} both give 8.
  return loc.offset > 0 && loc.offset >= edBeadEnd(wp, loc.bead) ? loc.bead + 1
         : loc.offset == 0                                       ? loc.bead
                                                                 : loc.bead + 1;
}

// The bead in front of a location, 0 when the location lies inside a bead.
int beadBefore(WPX* wp, WpLoc loc) {
  // With a bead 7 that ends at offset 5, {7,0} gives 6, {7,5} gives 7 and {7,3} gives 0.
  if (loc.offset == 0) return loc.bead - 1;
  return loc.offset >= edBeadEnd(wp, loc.bead) ? loc.bead : 0;
}

bool atParagraphStart(WPX* wp, WpLoc loc) {
  int before = beadBefore(wp, loc);
  // beadBefore answers 0 both inside a bead and at {1,0}; the offset tells them apart, and only
  // the latter, the very start of the document, counts as a paragraph start.
  if (before < 1) return before == 0 && loc.offset == 0;
  int c = WpClassOf(wp, before);
  return c == ED_PARAGRAPH || c == ED_CELL_END || c == ED_ROW_START || WpIsFlowStartClass(c);
}

WpLoc endOf(WPX* wp, int b) { return {b, edBeadEnd(wp, b)}; }

void markRange(WPX* wp, const char* s, const char* e, const WpRange& r) {
  WpAddNamedMark(wp, s, r.start.bead, r.start.offset);
  WpAddNamedMark(wp, e, r.end.bead, r.end.offset);
}

// The range between two marks, which are removed; an end at offset 0 becomes the
// end of the bead before.
WpRange takeRange(WPX* wp, const char* s, const char* e, int line) {
  WpRange r{WpNamedMarkLoc(wp, s, line), WpNamedMarkLoc(wp, e, line)};
  WpDeleteNamedMark(wp, s);
  WpDeleteNamedMark(wp, e);
  // Both forms name the same place, but the end of the bead before does not take in the bead that
  // follows the range.
  if (r.end.offset == 0 && r.end.bead > 1) r.end = endOf(wp, r.end.bead - 1);
  if (WpLocLessThanLoc(wp, r.end, r.start)) r.end = r.start;
  return r;
}

constexpr const char* kCellParaStart = "$$protectCellPara-S$$";
constexpr const char* kCellParaEnd = "$$protectCellPara-E$$";

// Replaces a field by its value: the method and both field beads go, and the
// value's beads take the nesting level they now stand at.
void unfield(WPX* wp, int field) {
  const int split = EdSearchForFieldSplit(wp, field), end = WpGetFieldEnd(wp, field);
  if (!split || !end || split > end) return;
  // The FIELD_END goes first so that the lower indexes still hold. With field 10, split 13 and end
  // 16, bead 16 is deleted, then the four beads 10 to 13, and the value's two beads now stand at
  // 10 and 11.
  edDeleteBead(wp, end);
  edDeleteSomeBeads(wp, field, split - field + 1);
  for (int i = field; i < field + (end - split - 1); ++i) edReplaceBead(wp, i, edCopyBead(wp, wp->beads[i]));
}

bool lastCellInRow(WPX* wp, int b) {
  return isClass(wp, b, ED_CELL_END) && (WpBead<EdCellEndBead>(wp, b)->cellFlags & ED_CELL_LASTINROW);
}

bool paragraphFollows(WPX* wp, int b) {
  return b < wp->numBeads && EdTrySearchForFlowBead(wp, b, ED_PARAGRAPH, 0, 0) != 0;
}

// The CELL_END of the cell holding bead b, 0 outside a table.
int cellEndOf(WPX* wp, int b) {
  // A ROW_START belongs to no cell and gives 0, while a CELL_END answers itself.
  if (b < 1 || b >= wp->numBeads || !EdInTable(wp->beads[b]) || WpClassOf(wp, b) == ED_ROW_START) return 0;
  for (int i = b; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_CELL_END) return i;
  return 0;
}

}  // namespace

// Places in front of the change stay, those in the deleted part go behind the inserted text, and
// later ones move by the difference. With 3 characters deleted at 4, offset 2 stays, 5 and 7
// become 4, and 9 becomes 6. With 2 inserted at 4 and none deleted, offset 4 becomes 6.
void WpShiftLocInBead(WPX*, WpLoc loc, int deleted, int inserted, WpLoc* t) {
  if (t->bead != loc.bead || t->offset < loc.offset) return;
  if (t->offset < loc.offset + deleted) t->offset = loc.offset + inserted;
  else t->offset += inserted - deleted;
}

void WpShiftRangeInBead(WPX* wp, WpLoc loc, int deleted, int inserted, WpRange* r) {
  WpShiftLocInBead(wp, loc, deleted, inserted, &r->start);
  WpShiftLocInBead(wp, loc, deleted, inserted, &r->end);
}

// Covers the named marks and the selection only. A range held in a caller's variable has to be
// moved with WpShiftRangeInBead.
void WpShiftTagsInBead(WPX* wp, WpLoc loc, int deleted, int inserted) {
  if (deleted == 0 && inserted == 0) return;
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) WpShiftLocInBead(wp, loc, deleted, inserted, &m->loc);
  WpShiftLocInBead(wp, loc, deleted, inserted, &wp->selStart);
  WpShiftLocInBead(wp, loc, deleted, inserted, &wp->selEnd);
}

// Used for a paragraph mark that outlives the text deleted in front of it, so that the mark left
// over is no longer framed. Frame types other than 2 are left as they are.
void WpUnframePara(WPX* wp, int para) {
  if (!isClass(wp, para, ED_PARAGRAPH)) return;
  if (WpBead<EdParagraphBead>(wp, para)->attrs->frame.frameType != 2) return;
  auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[para]));
  copy->attrs->frame.frameType = 0;
  copy->attrs->frame.v = {};
  edReplaceBead(wp, para, copy);
}

// Applies none of the cell or paragraph rules; it only refills an emptied main flow, header or
// footer. The answer is 0 in every case, and the range comes back empty at the place of the cut.
int EdDelete(WPX* wp, WpRange* r) {
  // A reversed range counts as empty and deletes nothing, so callers put the ends in order first.
  if (!WpLocLessThanLoc(wp, r->start, r->end)) {
    r->end = r->start;
    return 0;
  }
  if (wp->frameSelected) {
    DsUnPaintCursor(wp);
    wp->frameSelected = false;
  }
  // A start at a bead's end is the start of the bead after it.
  if (r->start.offset > 0 && r->start.offset >= edBeadEnd(wp, r->start.bead)) r->start = {r->start.bead + 1, 0};
  if (r->start.bead == r->end.bead) {
    const int b = r->start.bead;
    if (wp->eqnMode && WpClassOf(wp, b) == ED_EQUATION) {
      EqnDeleteToks(wp, r, nullptr);
      r->end = r->start;
      return 0;
    }
    // Part of a text bead is cut out of its string and the bead stays; a text bead covered whole
    // is deleted further down like any other.
    if (WpClassOf(wp, b) == ED_TEXT && (r->start.offset > 0 || r->end.offset < edBeadEnd(wp, b))) {
      const int from = r->start.offset, n = r->end.offset - from;
      auto* copy = static_cast<EdTextBead*>(edCopyBead(wp, wp->beads[b]));
      char* t = EdBeadText(copy);
      // The + 1 moves the terminating null as well: cutting 3 characters at 2 from "abcdef" moves
      // "f" and its null down and leaves "abf".
      std::memmove(t + from, t + from + n, std::strlen(t + from + n) + 1);
      edReplaceBead(wp, b, edNormalizeTextBeadSize(wp, copy));
      // The bead keeps its index but its characters have moved, so marks and the selection behind
      // the cut must follow them.
      WpShiftTagsInBead(wp, r->start, n, 0);
      if (gIncrementalQuickBackgroundFormat) FmEditFormatContents(wp, r->start, n);
      r->end = r->start;
      return 0;
    }
    // An end at offset 0 takes in nothing of the bead; this happens when moving the start to the
    // next bead has left the range empty.
    if (r->end.offset > 0) edDeleteBead(wp, b);
  } else {
    // Splitting the partly covered beads at both ends leaves a range of whole beads, which can be
    // deleted by index.
    edSplitStartAndEndBeads(wp, r);
    if (r->end.bead >= r->start.bead) edDeleteSomeBeads(wp, r->start.bead, r->end.bead - r->start.bead + 1);
  }
  r->start.offset = 0;
  // The main flow never goes empty.
  if (isClass(wp, wp->flowStart + 1, ED_FLOW_END)) {
    EdBead* two[3] = {EDBeadAlloc(wp, ED_PARAGRAPH), EDBeadAlloc(wp, ED_SECTION), nullptr};
    edInsertSomeBeads(wp, wp->flowStart + 1, two);
  }
  // Nor does a header or footer lose its paragraph mark.
  if (isClass(wp, r->start.bead, ED_HDRFTR_END) && !isClass(wp, r->start.bead - 1, ED_PARAGRAPH))
    edInsertBead(wp, r->start.bead, EDBeadAlloc(wp, ED_PARAGRAPH));
  // When the cut reached the end of the document, the start may lie past the last bead and is
  // brought back to it.
  if (r->start.bead >= wp->numBeads) r->start = {wp->numBeads - 1, 0};
  r->end = r->start;
  return 0;
}

// Keeps the last paragraph mark of a glossary, header, footer or footnote. It acts only when
// nothing but markers lies between the range and the bead that ends that flow.
void WpProtectPilcro(WPX* wp, WpRange* r, int endClass) {
  int after = beadAfter(wp, r->end);
  while (isClass(wp, after, ED_MARKER)) ++after;
  if (!isClass(wp, after, endClass)) return;
  // The paragraph mark in front of the range stays, so the flow keeps one and the range may take
  // the last.
  if (atParagraphStart(wp, r->start) && isClass(wp, beadBefore(wp, r->start), ED_PARAGRAPH)) return;
  int para = 0;
  // Relies on each start class having the number just below its end class: the search stops at
  // endClass - 1, the beginning of this flow.
  for (int i = after - 1; i >= 1 && WpClassOf(wp, i) != endClass - 1; --i)
    if (WpClassOf(wp, i) == ED_PARAGRAPH) {
      para = i;
      break;
    }
  if (!para) return;
  WpUnframePara(wp, para);
  r->end = endOf(wp, para - 1);
  if (WpLocLessThanLoc(wp, r->end, r->start)) r->end = r->start;
}

void WpProtectEndOfDoc(WPX* wp, WpRange* r) {
  bool para = false, section = false;
  // Goes on only if at most one paragraph mark, then sections and markers, are left between the
  // range and the end of the main flow. Anything else means that content remains there, and the
  // range stays as it is.
  for (int i = beadAfter(wp, r->end); i < wp->flowEnd; ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_MARKER) continue;
    if (c == ED_SECTION) section = true;
    else if (c == ED_PARAGRAPH && !para && !section) para = true;
    else return;
  }
  // Mode 2 lets the last paragraph mark go. Mode 0 does so only when another paragraph mark stands
  // right in front of the range; the other modes hold the mark back even then.
  if (wp->deleteMode == 2) return;
  if (wp->deleteMode == 0 && isClass(wp, beadBefore(wp, r->start), ED_PARAGRAPH)) return;
  int last = EdTrySearchBackForBeadType(wp, wp->flowEnd - 1, ED_PARAGRAPH, wp->flowStart);
  if (!last) return;
  WpUnframePara(wp, last);
  // The range is only ever shortened here; an end already in front of the last mark stays.
  if (WpLocLessThanLoc(wp, endOf(wp, last - 1), r->end)) r->end = endOf(wp, last - 1);
  if (WpLocLessThanLoc(wp, r->end, r->start)) r->end = r->start;
}

void WpProtectLastParaInCell(WPX* wp, WpRange* r) {
  const int cell = cellEndOf(wp, r->end.bead);
  // Outside a table there is nothing to keep, and neither is there when the range ends on the
  // CELL_END itself.
  if (!cell || cell == r->end.bead) return;
  // A range that takes in a ROW_START removes table structure, not just the contents of one cell,
  // so no mark is held back.
  for (int i = r->start.bead; i <= r->end.bead; ++i)
    if (WpClassOf(wp, i) == ED_ROW_START) return;
  int para = 0;
  // Walks back from the CELL_END to the cell's last paragraph mark. Each cell is expected to have
  // one, so finding none is an assertion.
  for (int i = cell - 1; i >= 1 && WpClassOf(wp, i) != ED_CELL_END && WpClassOf(wp, i) != ED_ROW_START; --i)
    if (WpClassOf(wp, i) == ED_PARAGRAPH) {
      para = i;
      break;
    }
  if (!para) WPAsserter(kFile, __LINE__);
  // Whole paragraphs may go, the last one too, while a paragraph mark in front of
  // them stays in the cell.
  if (para < r->start.bead || WpLocLessOrEqualToLoc(wp, r->end, {para, 0}) ||
      (atParagraphStart(wp, r->start) && isClass(wp, beadBefore(wp, r->start), ED_PARAGRAPH)))
    return;
  // A mark inside the value of a field that begins in the range: keeping the mark
  // would cut the field, which first gives way to its value.
  int field = EdEnclosingFieldStart(wp, para);
  // Climbs to the outermost field that still begins in the range, since that is the one the
  // shortened range would cut.
  while (field && EdEnclosingFieldStart(wp, field) && EdEnclosingFieldStart(wp, field) >= r->start.bead)
    field = EdEnclosingFieldStart(wp, field);
  if (field && WpLocLessOrEqualToLoc(wp, r->start, {field, 0}) && EdSearchForFieldSplit(wp, field) < para) {
    WpUndoStart(wp, XLT("protect cell para material"));
    // The FIELD_START is about to be deleted. When the range begins exactly on it, the mark goes
    // on the bead in front, and the start is taken as one bead further afterwards.
    const bool atField = r->start.bead == field && r->start.offset == 0;
    const WpLoc s = atField ? WpLoc{field - 1, 0} : r->start;
    WpAddNamedMark(wp, kCellParaStart, s.bead, s.offset);
    WpAddNamedMark(wp, kCellParaEnd, WpGetFieldEnd(wp, field) + 1, 0);
    unfield(wp, field);
    r->start = WpNamedMarkLoc(wp, kCellParaStart, __LINE__);
    if (atField) r->start = {r->start.bead + 1, 0};
    const int e = WpNamedMarkLoc(wp, kCellParaEnd, __LINE__).bead;
    para = 0;
    // Removing the method and field beads has shifted the indexes, so the paragraph mark is looked
    // up again, back from the bead behind the former value.
    for (int i = e - 1; i >= 1 && WpClassOf(wp, i) != ED_CELL_END && WpClassOf(wp, i) != ED_ROW_START; --i)
      if (WpClassOf(wp, i) == ED_PARAGRAPH) {
        para = i;
        break;
      }
    WpDeleteNamedMark(wp, kCellParaStart);
    WpDeleteNamedMark(wp, kCellParaEnd);
    WpUndoEnd(wp, XLT("protect cell para material"));
    if (!para) WPAsserter(kFile, __LINE__);
  }
  r->end = endOf(wp, para - 1);
  // If the start lies behind the new end, there is nothing left to delete, and the range collapses
  // to the place behind the kept mark.
  if (WpLocLessThanLoc(wp, r->end, r->start)) r->start = r->end = endOf(wp, para);
}

// Deleting from the middle of a paragraph through its mark joins the text in front to the next
// paragraph. Where no paragraph follows, that text would be left without a mark, so a copy of the
// given one is put in at the start of the range.
void WpProtectCopyPara(WPX* wp, WpRange* r, int para) {
  if (!isClass(wp, para, ED_PARAGRAPH) || !WpLocLessThanLoc(wp, r->start, r->end)) return;
  // At a paragraph start no text is left over in front that would need a mark.
  if (atParagraphStart(wp, r->start)) return;
  if (paragraphFollows(wp, beadAfter(wp, r->end))) return;
  // Both are read before the undo step is opened: mergeNextStep is set for this step only and put
  // back after it, and an open typing step is announced again at the end.
  const bool typing = wp->typingStepOpen;
  const bool merge = wp->mergeNextStep;
  wp->mergeNextStep = true;
  WpUndoStart(wp, XLT("protect para material"));
  markRange(wp, "$$protectPara-S$$", "$$protectPara-E$$", *r);
  auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[para]));
  if (copy->attrs->frame.frameType == 2) {
    copy->attrs->frame.frameType = 0;
    copy->attrs->frame.v = {};
  }
  WpLoc at = r->start;
  if (at.offset > 0) edSplitBead(wp, &at);
  // The copy goes between the two halves: behind at.bead if the location still has an offset after
  // the split, in front of it if the location now stands at the start of the second half.
  edInsertBead(wp, at.offset > 0 ? at.bead + 1 : at.bead, copy);
  *r = takeRange(wp, "$$protectPara-S$$", "$$protectPara-E$$", __LINE__);
  WpUndoEnd(wp, XLT("protect para material"));
  wp->mergeNextStep = merge;
  if (typing) WpUndoTypingNotify(wp);
}

void WpProtectParaMaterial(WPX* wp, WpRange* r) {
  int para = EdTrySearchForFlowBead(wp, r->start.bead, ED_PARAGRAPH, 0, 0);
  if (!para) para = WpFindVerySafeParaBeadOfPara(wp, r->start.bead);
  WpProtectCopyPara(wp, r, para);
}

// The order matters: the rules that pull the end back run first, because WpProtectParaMaterial
// judges by what follows the range, which must be the range that is really cut.
void EdLegalDelete(WPX* wp, WpRange* r) {
  if (WpLocLessThanLoc(wp, r->end, r->start)) std::swap(r->start, r->end);
  // The place of the end decides the rule: in front of the main flow lie glossaries, behind it
  // headers, footers and footnotes. Each WpProtectPilcro call does nothing when another kind of
  // flow ends there.
  if (r->end.bead < wp->flowStart) {
    WpProtectPilcro(wp, r, ED_GLOSSARY_END);
  } else if (r->end.bead >= wp->flowEnd) {
    WpProtectPilcro(wp, r, ED_HDRFTR_END);
    WpProtectPilcro(wp, r, ED_FOOTNOTE_END);
  } else {
    WpProtectEndOfDoc(wp, r);
  }
  WpProtectLastParaInCell(wp, r);
  WpProtectParaMaterial(wp, r);
  EdDelete(wp, r);
}

void EdLegalDeleteCursor(WPX* wp) {
  WpRange r{wp->selStart, wp->selEnd};
  EdLegalDelete(wp, &r);
  wp->selStart = wp->selEnd = r.start;
  WpLegalizeCursor(wp);
}

// The range must end on the CELL_END, otherwise nothing happens. The end is drawn back in front of
// that bead, so the cell itself stays. Locked cells are spared in form mode only.
void WpDeleteCellContents(WPX* wp, WpRange* r) {
  if (!isClass(wp, r->end.bead, ED_CELL_END)) return;
  if (wp->formMode && (WpBead<EdCellEndBead>(wp, r->end.bead)->cellFlags & ED_CELL_LOCKED)) return;
  r->end = endOf(wp, r->end.bead - 1);
  if (WpLocLessOrEqualToLoc(wp, r->start, r->end)) EdLegalDelete(wp, r);
}

namespace {

constexpr const char* kFormStart = "$$FormDeleteStart$$";
constexpr const char* kFormEnd = "$$FormDeleteEnd$$";

bool editableField(WPX* wp, int f) { return WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_EDITABLE; }

// Moves the form deletion's start to bead b.
void formStartAt(WPX* wp, int b) { WpAddNamedMark(wp, kFormStart, b, 0); }

// Empties every cell of the row at `row` that is not locked; the next piece starts
// after the row.
void deleteRowCells(WPX* wp, int row) {
  int from = row + 1;
  while (from < wp->numBeads) {
    int cell = from;
    while (cell < wp->numBeads && WpClassOf(wp, cell) != ED_CELL_END) ++cell;
    if (cell >= wp->numBeads) break;
    // Emptying the cell shifts its CELL_END, so its index is read back from the mark to find where
    // the next cell begins.
    WpAddNamedMark(wp, "$$DeleteCellEnd$$", cell, 0);
    WpRange c{{from, 0}, {cell, 0}};
    WpDeleteCellContents(wp, &c);
    cell = WpNamedMarkLoc(wp, "$$DeleteCellEnd$$", __LINE__).bead;
    WpDeleteNamedMark(wp, "$$DeleteCellEnd$$");
    from = cell + 1;
    if (lastCellInRow(wp, cell)) break;
  }
  // Moving the start past the row is what lets the caller's loop advance, even if all cells were
  // locked.
  formStartAt(wp, from);
}

}  // namespace

// Works through the selection piece by piece. Each pass either deletes one piece or moves the
// start mark past something that must stay, until the start reaches the end mark. Both marks
// follow the edits, so the loop reads them afresh in each pass.
void WpDeleteInFormMode(WPX* wp) {
  WpRange sel{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, sel.end, sel.start)) std::swap(sel.start, sel.end);
  markRange(wp, kFormStart, kFormEnd, sel);
  // An upper bound of 1048576 passes, in case neither the start nor the document changes any more.
  for (int guard = 0; guard < 1 << 20; ++guard) {
    WpLoc start = WpNamedMarkLoc(wp, kFormStart, __LINE__);
    if (isClass(wp, start.bead, ED_FIELD_END)) start = {start.bead + 1, 0};
    WpLoc end = WpNamedMarkLoc(wp, kFormEnd, __LINE__);
    if (!WpLocLessThanLoc(wp, start, end)) break;
    if (isClass(wp, start.bead, ED_ROW_START)) {
      int f = EdEnclosingFieldStart(wp, start.bead);
      if (f && !editableField(wp, f)) formStartAt(wp, WpGetFieldEnd(wp, f) + 1);
      else deleteRowCells(wp, start.bead);
      continue;
    }
    WpRange piece{start, end};
    // A table goes row by row.
    for (int i = start.bead + 1; i <= end.bead; ++i)
      if (WpClassOf(wp, i) == ED_ROW_START) {
        // Stops in front of the next row, which a later pass then finds at its start and empties
        // cell by cell.
        piece.end = endOf(wp, i - 1);
        break;
      }
    int next = 0;  // where the next piece starts when the field sets it
    int f = isClass(wp, start.bead, ED_FIELD_START) ? start.bead : EdEnclosingFieldStart(wp, start.bead);
    if (f) {
      int fe = WpGetFieldEnd(wp, f);
      if (!editableField(wp, f)) {
        formStartAt(wp, fe + 1);
        continue;
      }
      // Inside an editable field only its value may go; a piece that starts on
      // the field's FIELD_START and covers it takes it whole.
      if (start.bead > f) {
        // A start in the method or on the split moves to the first bead of the value, so the
        // method is kept.
        if (start.bead <= EdSearchForFieldSplit(wp, f)) {
          formStartAt(wp, EdSearchForFieldSplit(wp, f) + 1);
          continue;
        }
        // The piece stops in front of the FIELD_END, and the next one begins behind it.
        if (piece.end.bead >= fe) {
          piece.end = endOf(wp, fe - 1);
          next = fe + 1;
        }
      }
    }
    int ef = EdEnclosingFieldStart(wp, piece.end.bead);
    // The piece ends inside a field that begins after its start. It stops in front of that field,
    // which is left to a later pass instead of being cut in two.
    if (ef && ef != f && ef > start.bead) piece.end = endOf(wp, ef - 1);
    for (int i = start.bead + 1; i <= piece.end.bead; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START && !editableField(wp, i)) {
        piece.end = endOf(wp, i - 1);
        break;
      }
    const int sc = WpClassOf(wp, start.bead);
    // The selection ends inside this editable field, so its FIELD_START has to stay and the next
    // pass begins inside it. A split or end bead is likewise stepped over, not deleted alone.
    if ((sc == ED_FIELD_START && editableField(wp, start.bead) && WpGetFieldEnd(wp, start.bead) > end.bead) ||
        sc == ED_FIELD_SPLIT || sc == ED_FIELD_END) {
      formStartAt(wp, start.bead + 1);
      continue;
    }
    // The next piece starts after this one (after the field that ends it).
    WpLoc after = next ? WpLoc{next, 0}
                  : piece.end.offset >= edBeadEnd(wp, piece.end.bead) ? WpLoc{piece.end.bead + 1, 0}
                                                                       : piece.end;
    // Set before the deletion, so that the mark is carried along when the beads in front of it go.
    WpAddNamedMark(wp, kFormStart, after.bead, after.offset);
    const uint32_t edits = wp->nextBeadNum;
    if (WpLocLessThanLoc(wp, piece.start, piece.end)) EdLegalDelete(wp, &piece);
    if (edits == wp->nextBeadNum && !WpLocLessThanLoc(wp, start, WpNamedMarkLoc(wp, kFormStart, __LINE__)))
      break;  // the rules kept all of it and the next piece would be this one
  }
  WpDeleteNamedMark(wp, kFormStart);
  WpDeleteNamedMark(wp, kFormEnd);
}

void WpDelete(WPX* wp) {
  WpUndoStart(wp, XLT("Delete"));
  WpRange r{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  if (r.start.bead == r.end.bead && isClass(wp, r.start.bead, ED_EQUATION)) {
    EdLegalDelete(wp, &r);
  } else if (wp->selColumns != 0) {
    int cookie = 0, column = 0;
    WpRange cell;
    // The cells are gathered before the first edit and then emptied from the last to the first. As
    // long as they come in document order, emptying one leaves the indexes of those still to do
    // unchanged.
    std::vector<int> ends;
    while (WpGetNextSelectedCell(wp, &cookie, &column, &cell)) ends.push_back(cellEndOf(wp, cell.start.bead));
    // Each cell's end is carried across the edits of the cells before it.
    for (size_t k = ends.size(); k-- > 0;) {
      int ce = ends[k];
      if (!ce) continue;
      WpAddNamedMark(wp, "$$DeleteCellEnd$$", ce, 0);
      // Goes back to the bead behind the previous CELL_END or the ROW_START, which is the cell's
      // first bead.
      int first = ce;
      while (first > 1 && WpClassOf(wp, first - 1) != ED_CELL_END && WpClassOf(wp, first - 1) != ED_ROW_START) --first;
      WpRange c{{first, 0}, {ce, 0}};
      WpDeleteCellContents(wp, &c);
      // The first gathered cell is handled last, so the cursor ends up in it.
      r.start = c.start;
    }
    WpDeleteNamedMark(wp, "$$DeleteCellEnd$$");
  } else if (!wp->formMode) {
    EdLegalDelete(wp, &r);
  } else {
    WpDeleteInFormMode(wp);
    // WpDeleteInFormMode hands back no range, so the place for the cursor is taken from the
    // selection.
    r.start = wp->selStart;
  }
  wp->selColumns = 0;
  if (r.start.bead >= wp->numBeads) r.start = {wp->numBeads - 1, 0};
  wp->selStart = wp->selEnd = r.start;
  wp->selAnchor = {r.start, r.start};
  // Modes 2 and 3 leave the cursor exactly at the cut, even where it would otherwise be moved to a
  // legal place.
  if (wp->deleteMode != 2 && wp->deleteMode != 3) WpLegalizeCursor(wp);
  WpUndoEnd(wp, XLT("Delete"));
}
