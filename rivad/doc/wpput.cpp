// The edit primitives. The array carries no spare capacity once edited: every
// insert and delete reallocates it to numBeads slots, so several beads are changed
// with one call (one reallocation, one move, one reference shift, one undo record).
#include "wpput.h"

#include <cstring>

#include "fmrefs.h"
#include "ofruntime.h"
#include "wpassert.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpapp.h"
#include "wpundo.h"

namespace {

void internBead(WPX* wp, EdBead* b) {
  if (WpAttrsHeader* rec = EdBeadAttrs(b)) EdSetBeadAttrs(b, EdAddPooledAttrs(wp, rec));
  if (b->beadClass == ED_FIELD_START)
    WpUnMarkUndoBeads(wp, static_cast<EdFieldStartBead*>(b)->savedValue);
}

bool lastCellInRow(const EdBead* b) {
  return b->beadClass == ED_CELL_END &&
         (static_cast<const EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW);
}

// Level and in-table state that a bead inserted after bead `prev` starts from.
void stateAfter(WPX* wp, int index, int* level, bool* inTable) {
  *level = 0;
  *inTable = false;
  if (index <= 1) return;
  EdBead* p = wp->beads[index - 1];
  *level = EdFieldLevel(p) - (p->beadClass == ED_FIELD_END ? 1 : 0);
  *inTable = (EdInTable(p) || p->beadClass == ED_ROW_START) && !lastCellInRow(p);
}

void openGap(WPX* wp, int index, int n) {
  wp->beads = static_cast<EdBead**>(
      TaskRealloc(wp->task, wp->beads, size_t(wp->numBeads + n) * sizeof(EdBead*)));
  std::memmove(wp->beads + index + n, wp->beads + index,
               size_t(wp->numBeads - index) * sizeof(EdBead*));
  wp->numBeads += n;
  if (index <= wp->flowStart) wp->flowStart += n;
  if (index <= wp->flowEnd) wp->flowEnd += n;
}

uint32_t newTableId(WPX* wp) {
  wp->lastTableId = wp->lastTableId >= 2147483647u ? 1 : wp->lastTableId + 1;
  return wp->lastTableId;
}

// The ROW_START before `row` when the row before it belongs to the same table.
int prevRow(WPX* wp, int row) {
  int p = row - 1;
  if (p < 1 || !lastCellInRow(wp->beads[p])) return 0;
  return EdSearchBackForBeadType(wp, p, ED_ROW_START);
}

void rowInserted(WPX* wp, int row) {
  auto* r = WpBead<EdRowStartBead>(wp, row);
  if (int p = prevRow(wp, row)) {
    r->tableId = WpBead<EdRowStartBead>(wp, p)->tableId;
    return;
  }
  // The first non-zero id among the rows that follow in the same table.
  for (int i = row + 1; i < wp->numBeads; ++i) {
    if (!lastCellInRow(wp->beads[i])) continue;
    if (i + 1 >= wp->numBeads || WpClassOf(wp, i + 1) != ED_ROW_START) break;
    if (uint32_t id = WpBead<EdRowStartBead>(wp, i + 1)->tableId) {
      r->tableId = id;
      wp->backgroundFormatDue = true;
      return;
    }
  }
  r->tableId = newTableId(wp);
  wp->backgroundFormatDue = true;
}

void widenForParagraph(WPX* wp, int bead, int first, int* lo, int* hi) {
  if (int f = WpFindFirstBeadOfPara(wp, bead); f && f < *lo) *lo = f;
  for (int i = first; i >= 1; --i) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH && i != bead) {
      if (int f = WpFindFirstBeadOfPara(wp, i); f && f < *lo) *lo = f;
      break;
    }
    if (c == ED_FOOTNOTE_START || c == ED_HDRFTR_START || c == ED_GLOSSARY_START) {
      if (i < *lo) *lo = i;
      break;
    }
    if (c == ED_FLOW_START || i == 1) {
      int from = WpFindFirstBeadOfPara(wp, bead);
      int fs = EdSearchBackForBeadType(wp, from ? from : bead, ED_FLOW_START);
      *lo = fs ? fs : 1;
      break;
    }
  }
  if (int next = EdTrySearchForVisibleBead(wp, WpNextVisibleBead(wp, bead), ED_PARAGRAPH, 0, 0);
      next > *hi)
    *hi = next;
}

}  // namespace

void edEditBeadsBeforeUndo(WPX* wp, int first, int, int) {
  if (first <= wp->flowStart) WpClearStyleCache(wp);
}

void edEditBeads(WPX* wp, int first, int last, int kind) {
  if (first <= wp->flowStart) WpClearStyleCache(wp);
  int lo = first, hi = last;
  bool onlyMarkers = true;
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass != ED_MARKER) onlyMarkers = false;
    switch (b->beadClass) {
      case ED_PARAGRAPH:
        widenForParagraph(wp, i, first, &lo, &hi);
        break;
      case ED_STYLE:
        if (kind != ED_EDIT_DELETE) {
          lo = 1;
          hi = wp->numBeads - 1;
          WpClearStyleCache(wp);
          WpNeedNewStylesOnRuler(wp);
        }
        break;
      case ED_PAGE_BREAK:
        if (i - 1 < lo && i > 1) lo = i - 1;
        if (i + 1 > hi && i + 1 < wp->numBeads) hi = i + 1;
        break;
      case ED_CELL_END:
        if (kind == ED_EDIT_CHANGE) wp->tableLayoutChanged = true;
        wp->backgroundFormatDue = true;
        break;
      case ED_ROW_START:
        if (kind == ED_EDIT_CHANGE) wp->tableLayoutChanged = true;
        if (kind == ED_EDIT_INSERT)
          rowInserted(wp, i);
        else
          wp->backgroundFormatDue = true;
        break;
      case ED_SECTION: {
        int f = WpFindFirstBeadOfSection(wp, i);
        if (f > 1 && f - 1 < lo) lo = f - 1;
        if (i + 1 > hi && i + 1 < wp->numBeads) hi = i + 1;
        if (kind != ED_EDIT_DELETE) WpVerifySection(wp, static_cast<EdSectionBead*>(b));
        wp->backgroundFormatDue = true;
        WpClearSectionCache(wp);
        break;
      }
      case ED_COLOR:
        wp->colorsChanged = true;
        break;
      case ED_GLOSSARY_START:
        if (int e = EdGetMatchingMarker(wp, i); e > hi) hi = e;
        break;
      case ED_DOCUMENT_START:
        if (kind != ED_EDIT_DELETE) {
          lo = 1;
          hi = wp->numBeads - 1;
        }
        break;
      default:
        break;
    }
  }
  FmBeadsChanged(wp, lo, hi);
  wp->textAttrCacheValid = false;
  if (!onlyMarkers) wp->modified = wp->contentChanged = true;
}

void edInsertBead(WPX* wp, int index, EdBead* bead) {
  EdBead* one[2] = {bead, nullptr};
  FmShiftBeadRefs(wp, one, 1, index);
  int level;
  bool inTable;
  stateAfter(wp, index, &level, &inTable);
  openGap(wp, index, 1);
  internBead(wp, bead);
  wp->beads[index] = bead;
  if (bead->beadClass == ED_FIELD_START) ++level;
  EdSetFieldLevel(bead, level);
  bead->flags = uint16_t((bead->flags & ~ED_IN_TABLE) | (inTable ? ED_IN_TABLE : 0));
  if (bead->beadClass == ED_ROW_START) bead->flags &= uint16_t(~ED_IN_TABLE);
  if (bead->beadClass == ED_CELL_END && index > 1) bead->flags |= ED_IN_TABLE;
  edEditBeads(wp, index, index, ED_EDIT_INSERT);
  WpUndoInfo(wp, WP_UNDO_INSERT, index);
  edEditBeadsBeforeUndo(wp, index, index, ED_EDIT_INSERT);
}

void edInsertSomeBeads(WPX* wp, int index, EdBead* const* array) {
  if (!array || !array[0]) return;
  int n = 0;
  while (array[n]) ++n;
  FmShiftBeadRefs(wp, array, n, index);
  int level;
  bool inTable;
  stateAfter(wp, index, &level, &inTable);
  openGap(wp, index, n);
  for (int k = 0; k < n; ++k) {
    EdBead* b = array[k];
    internBead(wp, b);
    wp->beads[index + k] = b;
    if (b->beadClass == ED_FIELD_START) ++level;
    EdSetFieldLevel(b, level);
    if (b->beadClass == ED_FIELD_END && level > 0) --level;
    if (b->beadClass == ED_ROW_START) {
      b->flags &= uint16_t(~ED_IN_TABLE);
      inTable = true;
      continue;
    }
    if (b->beadClass == ED_CELL_END) {
      // Material pasted into the middle of a cell: everything before the CELL_END
      // belongs to that cell.
      if (!inTable)
        for (int j = index; j <= index + k; ++j) wp->beads[j]->flags |= ED_IN_TABLE;
      b->flags |= ED_IN_TABLE;
      inTable = !lastCellInRow(b);
      continue;
    }
    b->flags = uint16_t((b->flags & ~ED_IN_TABLE) | (inTable ? ED_IN_TABLE : 0));
  }
  edEditBeads(wp, index, index + n - 1, ED_EDIT_INSERT);
  WpUndoInfoMultiple(wp, WP_UNDO_INSERT, index, n);
  edEditBeadsBeforeUndo(wp, index, index + n - 1, ED_EDIT_INSERT);
}

void edReplaceBead(WPX* wp, int index, EdBead* bead) {
  EdBead* old = wp->beads[index];
  if (old->beadClass != bead->beadClass) WPAsserter(WP_PUT_FILE, 1046);
  edEditBeadsBeforeUndo(wp, index, index, ED_EDIT_CHANGE);
  WpUndoInfo(wp, WP_UNDO_CHANGE, index);
  if (old->beadClass == ED_ROW_START) {
    auto* o = static_cast<EdRowStartBead*>(old);
    auto* n = static_cast<EdRowStartBead*>(bead);
    if (n->tableId == 0) n->tableId = o->tableId;
    if (o->heading != n->heading) {
      int first = index, last = index;
      for (int r = index; r; r = prevRow(wp, r)) first = r;
      for (int i = index; i < wp->numBeads && (EdInTable(wp->beads[i]) || i == index ||
                                               WpClassOf(wp, i) == ED_ROW_START);
           ++i)
        last = i;
      FmBeadsChanged(wp, first, last);
    }
  }
  EdFreeBead(wp, old);
  internBead(wp, bead);
  wp->beads[index] = bead;
  bool inTable = bead->beadClass == ED_CELL_END ||
                 (bead->beadClass != ED_ROW_START && index + 1 < wp->numBeads &&
                  EdInTable(wp->beads[index + 1]));
  bead->flags = uint16_t((bead->flags & ~ED_IN_TABLE) | (inTable ? ED_IN_TABLE : 0));
  int level = 0;
  if (index > 1) {
    EdBead* p = wp->beads[index - 1];
    level = EdFieldLevel(p) - (p->beadClass == ED_FIELD_END ? 1 : 0) +
            (bead->beadClass == ED_FIELD_START ? 1 : 0);
  }
  EdSetFieldLevel(bead, level);
  edEditBeads(wp, index, index, ED_EDIT_CHANGE);
}

void edDeleteBead(WPX* wp, int index) { edDeleteSomeBeadsCommon(wp, index, 1, true); }

void edDeleteSomeBeads(WPX* wp, int first, int n) { edDeleteSomeBeadsCommon(wp, first, n, true); }

void edDeleteSomeBeadsCommon(WPX* wp, int first, int n, bool withLayout) {
  if (n <= 0 || first < 1 || first + n > wp->numBeads) return;
  int last = first + n - 1;
  edEditBeadsBeforeUndo(wp, first, last, ED_EDIT_DELETE);
  WpUndoInfoMultiple(wp, WP_UNDO_DELETE, first, n);
  if (withLayout) edEditBeads(wp, first, last, ED_EDIT_DELETE);
  FmShiftBeadRefs(wp, nullptr, -n, first + n);
  for (int i = first; i <= last; ++i) EdFreeBead(wp, wp->beads[i]);
  if (wp->flowStart > first) wp->flowStart = wp->flowStart - n < first ? first : wp->flowStart - n;
  if (wp->flowEnd > first) wp->flowEnd = wp->flowEnd - n < first ? first : wp->flowEnd - n;
  ++wp->nextBeadNum;
  std::memmove(wp->beads + first, wp->beads + first + n,
               size_t(wp->numBeads - first - n) * sizeof(EdBead*));
  wp->numBeads -= n;
  wp->beads = static_cast<EdBead**>(
      TaskRealloc(wp->task, wp->beads, size_t(wp->numBeads) * sizeof(EdBead*)));
}

void WpMarkUndoBeads(WPX* wp, EdBead** array) {
  if (!array) return;
  if (!wp->undoRecording) {
    for (int i = 0; array[i]; ++i) EdFreeBead(wp, array[i]);
    TaskFree(wp->task, array);
    return;
  }
  for (int i = 0; array[i]; ++i)
    if (WpAttrsHeader* rec = EdBeadAttrs(array[i]))
      EdSetBeadAttrs(array[i], EdCopyPooledAttrs(wp, rec));
  wp->undoHeldArrays = static_cast<EdBead***>(TaskRealloc(
      wp->task, wp->undoHeldArrays, size_t(wp->numUndoHeldArrays + 1) * sizeof(EdBead**)));
  wp->undoHeldArrays[wp->numUndoHeldArrays++] = array;
}

void WpUnMarkUndoBeads(WPX* wp, EdBead** array) {
  if (!array || !wp->undoRecording) return;
  for (int i = 0; i < wp->numUndoHeldArrays; ++i) {
    if (wp->undoHeldArrays[i] != array) continue;
    wp->undoHeldArrays[i] = wp->undoHeldArrays[--wp->numUndoHeldArrays];
    if (wp->numUndoHeldArrays == 0) {
      TaskFree(wp->task, wp->undoHeldArrays);
      wp->undoHeldArrays = nullptr;
    }
    return;
  }
}
