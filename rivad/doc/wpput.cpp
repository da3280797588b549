// The edit primitives. The array carries no spare capacity once edited: every
// insert and delete reallocates it to numBeads slots, so several beads are changed
// with one call (one reallocation, one move, one reference shift, one undo record).
#include "wpput.h"

#include <cstring>
#include <map>

#include "fmrefs.h"
#include "fmrefs.h"
#include "kvhostsvc.h"
#include "ofruntime.h"
#include "wpassert.h"
#include "wpattrs.h"
#include "wpborder.h"
#include "wpnames.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpapp.h"
#include "wpdelete.h"
#include "wpmarks.h"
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

// The display shows the pictures of first..last afresh.
void hidePictures(WPX* wp, int first, int last) {
  for (int i = first < 1 ? 1 : first; i <= last && i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_BITMAP) WpBead<EdBitmapBead>(wp, i)->bitmapFlags &= uint8_t(~ED_BM_SHOWN);
}

// An embedded document changed: the fields that show it are out of date, and a
// picture field's cached picture goes.
void objectChanged(WPX* wp, int i, int kind) {
  const char* name = WpBead<EdObjectBead>(wp, i)->name;
  WpAddActionListItem(wp, {WP_ACT_OBJECT, std::string(name, strnlen(name, 1026)), 0, i});
  for (int f = EdTrySearchForBeadType(wp, 1, ED_FIELD_START, 0); f;
       f = EdTrySearchForBeadType(wp, f + 1, ED_FIELD_START, 0)) {
    auto* fs = WpBead<EdFieldStartBead>(wp, f);
    const char* arg = fs->fieldType == 7 && fs->numArgs >= 2 ? EdFieldArg(fs, 1) : nullptr;
    if (!arg || std::strncmp(arg, name, 1026) != 0) continue;
    fs->fieldFlags |= ED_FLD_OUTDATED;
    wp->fieldsNeedEval = true;
    if (kind != ED_EDIT_CHANGE || !(fs->fieldFlags2 & ED_FLD2_PICTURE)) continue;
    int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    if (int bm = split ? EdTrySearchForBeadType(wp, split, ED_BITMAP, end) : 0) {
      if (WpBead<EdBitmapBead>(wp, bm)->pictureId) ++WpEditEffectsOf(wp).pictureReleases;
      WpBead<EdBitmapBead>(wp, bm)->pictureId = 0;
    }
  }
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
      const int from = WpFindFirstBeadOfPara(wp, bead) ? WpFindFirstBeadOfPara(wp, bead) : bead;
      // The main flow's start is known: no walk back over everything inserted
      // before this paragraph, which made pasting many paragraphs quadratic.
      const bool known = wp->flowStart > 0 && wp->flowStart < from && wp->flowStart < wp->numBeads &&
                         WpClassOf(wp, wp->flowStart) == ED_FLOW_START;
      int fs = known ? wp->flowStart : EdSearchBackForBeadType(wp, from, ED_FLOW_START);
      *lo = fs ? fs : 1;
      break;
    }
  }
  if (int next = EdTrySearchForVisibleBead(wp, WpNextVisibleBead(wp, bead), ED_PARAGRAPH, 0, 0);
      next > *hi)
    *hi = next;
}


// Bit 1 of a field's second flag byte, which deleting an inset or object field
// clears.
constexpr uint8_t ED_FLD2_BIT1 = 1u << 1;

std::map<const WPX*, WpEditEffects>& effectsTable() {
  static std::map<const WPX*, WpEditEffects> table;
  return table;
}

void busyCursor(WPX* wp) { ++WpEditEffectsOf(wp).busyCursor; }

void destroyEquationTree(WPX* wp, EdBead* b) {
  auto* e = static_cast<EdEquationBead*>(b);
  if (e->tree) ++WpEditEffectsOf(wp).equationTrees;
  EqnFreeBeadTree(wp, e);
}


// The action items a FIELD_START calls for: renumbering its series, or the inset
// it shows.
void queueFieldItems(WPX* wp, int i) {
  auto* f = WpBead<EdFieldStartBead>(wp, i);
  if ((f->fieldType == 3 || f->fieldType == 4) && f->seriesName[0])
    WpAddActionListItem(wp, {WP_ACT_SERIES, std::string(f->seriesName, strnlen(f->seriesName,
                                                                              sizeof f->seriesName)),
                             0, i});
  if (f->fieldType == 11 && f->block[0])
    if (const char* a = EdFieldArg(f, 1)) WpAddActionListItem(wp, {WP_ACT_INSET, a, 0, i});
}

void queueGlossaryItem(WPX* wp, int i) {
  auto* g = WpBead<EdGlossaryStartBead>(wp, i);
  if (g->live)
    WpAddActionListItem(wp, {WP_ACT_GLOSSARY, std::string(g->name, strnlen(g->name, sizeof g->name)),
                             0, i});
}

// Bead b was just split at `cut` into b (the head) and b+1 (the tail): references
// that pointed into the tail follow it.
void splitBeadRefs(WPX* wp, int b, int cut) {
  auto move = [&](WpLoc& l) {
    if (l.bead == b + 1 && l.offset < cut) l.bead = b;
    else if (l.bead == b + 1) l.offset -= cut;
  };
  move(wp->selStart);
  move(wp->selEnd);
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) move(m->loc);
  if (WpBeadSplitHook) WpBeadSplitHook(wp, b, cut);
}

}  // namespace

void (*WpSectionBeingDeletedHook)(WPX* wp, int sectionBead) = nullptr;
void (*WpBeadSplitHook)(WPX* wp, int bead, int offset) = nullptr;
void (*WpFetchPictureHook)(WPX* wp, int bead) = nullptr;

void edEditBeadsBeforeUndo(WPX* wp, int first, int last, int kind) {
  if (first <= wp->flowStart) WpClearStyleCache(wp);
  WpEditEffects& fx = WpEditEffectsOf(wp);
  bool outsideTable = false;
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    int c = b->beadClass;
    if (c != ED_MARKER && c != ED_ROW_START && !EdInTable(b)) outsideTable = true;
    switch (c) {
      case ED_BITMAP: {
        auto* bm = static_cast<EdBitmapBead*>(b);
        if (kind == ED_EDIT_DELETE) bm->bitmapFlags2 &= uint8_t(~ED_BM2_BIT7);
        if (kind != ED_EDIT_INSERT) ++fx.pictureReleases;
        break;
      }
      case ED_CELL_END:
        if (kind != ED_EDIT_INSERT) {
          static_cast<EdCellEndBead*>(b)->graphicsHandle = 0;
          ++fx.pictureReleases;
        }
        break;
      case ED_SECTION:
        if (kind == ED_EDIT_DELETE) {
          ++fx.sectionsDeleted;
          // The next section keeps what it inherited from this one.
          if (!wp->undoReplaying && WpSectionBeingDeletedHook) WpSectionBeingDeletedHook(wp, i);
        }
        break;
      case ED_EQUATION:
        if (kind != ED_EDIT_INSERT) destroyEquationTree(wp, b);
        break;
      case ED_FIELD_START: {
        auto* f = static_cast<EdFieldStartBead*>(b);
        if (kind == ED_EDIT_DELETE && (f->fieldType == 6 || f->fieldType == 7))
          f->fieldFlags2 &= uint8_t(~ED_FLD2_BIT1);
        break;
      }
      default:
        break;
    }
  }
  // Material outside a table put between two rows splits their table; taking it
  // away joins the tables again.
  int before, after;
  if (!outsideTable || kind == ED_EDIT_CHANGE || !WpAdjacentRows(wp, first, last, &before, &after))
    return;
  uint32_t id = kind == ED_EDIT_INSERT ? newTableId(wp)
                                       : WpBead<EdRowStartBead>(wp, before)->tableId;
  WpSetTableId(wp, after, id);
}

bool WpCellHasCustomShading(WPX* wp, int cellEnd) {
  WpBorderAttrs a{};
  uint32_t flags = 0;
  WpResolveBorderAttrs(wp, &a, &flags, cellEnd);
  return a.shadingStyle == 22 && a.fillName && *a.fillName;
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
        // The display draws a custom-shaded cell from a picture it makes once.
        if (kind != ED_EDIT_DELETE && WpCellHasCustomShading(wp, i) &&
            !static_cast<EdCellEndBead*>(b)->graphicsHandle)
          ++WpEditEffectsOf(wp).graphicsHandles;
        if (kind == ED_EDIT_CHANGE) {
          int from = i - 1;
          while (from > 1 && WpClassOf(wp, from) != ED_CELL_END && WpClassOf(wp, from) != ED_ROW_START)
            --from;
          hidePictures(wp, from + 1, i);
          wp->tableLayoutChanged = true;
        }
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
        if (kind != ED_EDIT_DELETE) {
          auto* sect = static_cast<EdSectionBead*>(b);
          WpVerifySection(wp, sect);
          // Headers and footers take their page geometry from the section.
          for (const char* name : sect->hdrFtrName)
            if (int h = WpFindHdrFtrByName(wp, std::string(name, strnlen(name, 31)).c_str()))
              FmBeadsChanged(wp, h, EdGetMatchingMarker(wp, h));
        }
        if (kind == ED_EDIT_CHANGE) hidePictures(wp, f, i);
        wp->backgroundFormatDue = true;
        WpClearSectionCache(wp);
        break;
      }
      case ED_BITMAP:
        if (kind != ED_EDIT_DELETE) ++WpEditEffectsOf(wp).graphicsHandles;
        wp->backgroundFormatDue = true;
        break;
      case ED_OBJECT:
        objectChanged(wp, i, kind);
        break;
      case ED_EQUATION:
        destroyEquationTree(wp, b);
        break;
      case ED_COLOR:
        wp->colorsChanged = true;
        break;
      case ED_GLOSSARY_START:
        if (int e = EdGetMatchingMarker(wp, i); e > hi) hi = e;
        break;
      case ED_DOCVAR:
        // The layout's emulation of the older line breaking follows this variable.
        if (auto* v = static_cast<EdDocVarBead*>(b); v->name == WpDocVarName(wp, "Emulate21@")) {
          KelData value = kind == ED_EDIT_DELETE || !v->valueLen ? KV_NULL : KvMemRead(EdBeadData(v));
          FmSetEmulate21Mode(wp, !KvIsNullWord(value) && KvBoolFromDataPtr(value));
          KvFreeData(value);
          lo = 1;
          hi = wp->numBeads - 1;
        }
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
  ++wp->changeCount;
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
  wpFieldNeedsEvaluation(wp, index);
}

void edInsertSomeBeads(WPX* wp, int index, EdBead* const* array) {
  if (!array || !array[0]) return;
  int n = 0;
  while (array[n]) ++n;
  busyCursor(wp);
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
  wpFieldNeedsEvaluation(wp, index);
  edCheckForActionListEffects(wp, index, index + n - 1);
}

void edReplaceBead(WPX* wp, int index, EdBead* bead) {
  EdBead* old = wp->beads[index];
  if (old->beadClass != bead->beadClass) WPAsserter(WP_PUT_FILE, 1046);
  edEditBeadsBeforeUndo(wp, index, index, ED_EDIT_CHANGE);
  WpUndoInfo(wp, WP_UNDO_CHANGE, index);
  edResetKelData(wp, index, 1);
  // A change inside a field's value is the user's edit of it: the field keeps a
  // copy so that evaluating it again does not lose the edit.
  // A replayed undo or redo restores the value as it was and keeps it so, and
  // evaluation's new value is no edit.
  if (bead->beadClass != ED_FIELD_START && !wp->undoReplaying && !wp->replacingFieldValue) {
    int f = EdEnclosingFieldStart(wp, index);
    int split = f ? EdSearchForFieldSplit(wp, f) : 0;
    if (split && index > split) WpPreserveFieldAttrEdits(wp, f);
  }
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
  wpFieldNeedsEvaluation(wp, index);
  edCheckForActionListEffects(wp, index, index);
}

namespace {

// One bead alone queues no action items; several beads (and glossaries of the
// style section, without layout) go through edDeleteSomeBeadsCommon.
void deleteBeads(WPX* wp, int first, int n, bool withLayout, bool several) {
  if (n <= 0 || first < 1 || first + n > wp->numBeads) return;
  int last = first + n - 1;
  if (several) busyCursor(wp);
  edEditBeadsBeforeUndo(wp, first, last, ED_EDIT_DELETE);
  WpUndoInfoMultiple(wp, WP_UNDO_DELETE, first, n);
  edResetKelData(wp, first, n);
  if (withLayout) {
    edEditBeads(wp, first, last, ED_EDIT_DELETE);
    wpFieldNeedsEvaluation(wp, first);
    if (several) edCheckForActionListEffects(wp, first, last);
  }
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

}  // namespace

void WpPreserveFieldAttrEdits(WPX* wp, int fieldStart) {
  auto* f = WpBead<EdFieldStartBead>(wp, fieldStart);
  if (f->savedValue) return;
  int split = EdSearchForFieldSplit(wp, fieldStart), end = EdSearchForFieldEnd(wp, fieldStart);
  if (!split || end <= split) return;
  int n = end - split - 1;
  auto** value = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 1, sizeof(EdBead*)));
  for (int k = 0; k < n; ++k) value[k] = edCopyBead(wp, wp->beads[split + 1 + k]);
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, f));
  copy->savedValue = value;
  WpUndoStart(wp, "Preserve Field Attrs");
  edReplaceBead(wp, fieldStart, copy);
  WpUndoEnd(wp, "Preserve Field Attrs");
}

void edDeleteBead(WPX* wp, int index) { deleteBeads(wp, index, 1, true, false); }

void edDeleteSomeBeads(WPX* wp, int first, int n) { edDeleteSomeBeadsCommon(wp, first, n, true); }

void edDeleteSomeBeadsCommon(WPX* wp, int first, int n, bool withLayout) {
  deleteBeads(wp, first, n, withLayout, true);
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

// The FIELD_START of the field that holds bead b, or 0.
int EdEnclosingFieldStart(WPX* wp, int b) {
  int level = EdFieldLevel(wp->beads[b]) - (WpClassOf(wp, b) == ED_FIELD_START ? 1 : 0);
  if (level < 1) return 0;
  for (int i = WpClassOf(wp, b) == ED_FIELD_START ? b - 1 : b; i >= 2; --i)
    if (WpClassOf(wp, i) == ED_FIELD_START && EdFieldLevel(wp->beads[i]) == level) return i;
  return 0;
}

WpEditEffects& WpEditEffectsOf(WPX* wp) { return effectsTable()[wp]; }
void WpForgetEditEffects(WPX* wp) { effectsTable().erase(wp); }

const char* EdFieldArg(const EdFieldStartBead* f, int k) {
  if (k < 0 || k >= f->numArgs || k >= ED_MAX_FIELD_ARGS || f->bufLen <= 0) return nullptr;
  int off = f->argOffsets[k];
  if (off < 0 || off >= f->bufLen) return nullptr;
  const char* buf = reinterpret_cast<const char*>(f + 1);
  return std::memchr(buf + off, 0, size_t(f->bufLen - off)) ? buf + off : nullptr;
}

// The picture source passes to undo only while undo records; otherwise the bead
// keeps it and frees it with itself.
void edResetKelData(WPX* wp, int first, int n) {
  if (!wp->undoRecording) return;
  for (int i = first; i < first + n && i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_BITMAP) {
      WpUndoHoldValue(wp, WpBead<EdBitmapBead>(wp, i)->source);
      WpBead<EdBitmapBead>(wp, i)->source = 0;
    }
}

void wpFieldNeedsEvaluation(WPX* wp, int index) {
  if (wp->undoReplaying || index < 1 || index >= wp->numBeads) return;
  if (WpClassOf(wp, index) == ED_MARKER) return;
  for (int b = index, f; (f = EdEnclosingFieldStart(wp, b)); b = f) {
    auto* fs = WpBead<EdFieldStartBead>(wp, f);
    int split = EdSearchForFieldSplit(wp, f);
    if (!split || b < split) {
      fs->fieldFlags |= ED_FLD_OUTDATED;
      KvLogger("wpFieldNeedsEvaluation: bead %d\n", f);
      wp->fieldsNeedEval = true;
      if (fs->fieldType == 3 || fs->fieldType == 4) queueFieldItems(wp, f);
    } else if (fs->fieldType == 11 && fs->block[0]) {
      queueFieldItems(wp, f);
    }
  }
  if (index >= wp->flowStart) return;
  // A change inside a live glossary of the style section touches every field
  // that shows the glossary.
  for (int i = index - 1; i >= 2; --i) {
    int c = WpClassOf(wp, i);
    if (c == ED_GLOSSARY_START) queueGlossaryItem(wp, i);
    if (c == ED_GLOSSARY_START || c == ED_GLOSSARY_END || c == ED_STYLE || c == ED_SERIES) break;
  }
}

void edCheckForActionListEffects(WPX* wp, int first, int last) {
  if (first == last && first >= 1 && first < wp->numBeads && WpClassOf(wp, first) == ED_MARKER)
    return;
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    switch (WpClassOf(wp, i)) {
      case ED_SECTION: WpAddActionListItem(wp, {WP_ACT_SECTION, {}, 0, i}); break;
      case ED_FIELD_START: queueFieldItems(wp, i); break;
      case ED_GLOSSARY_START: queueGlossaryItem(wp, i); break;
      default: break;
    }
  }
}

namespace {

int skipMarkers(WPX* wp, int b, int (*step)(WPX*, int)) {
  while (b && WpClassOf(wp, b) == ED_MARKER) b = step(wp, b);
  return b;
}

}  // namespace

bool WpAdjacentRows(WPX* wp, int first, int last, int* rowBefore, int* rowAfter) {
  *rowBefore = *rowAfter = 0;
  int p = skipMarkers(wp, WpPrevVisibleBead(wp, first), WpPrevVisibleBead);
  if (!p || !EdInTable(wp->beads[p])) return false;
  int q = skipMarkers(wp, WpNextVisibleBead(wp, last), WpNextVisibleBead);
  if (!q || !(EdInTable(wp->beads[q]) || WpClassOf(wp, q) == ED_ROW_START)) return false;
  *rowBefore = EdSearchBackForBeadType(wp, p, ED_ROW_START);
  *rowAfter = WpClassOf(wp, q) == ED_ROW_START ? q : EdSearchBackForBeadType(wp, q, ED_ROW_START);
  return *rowBefore && *rowAfter;
}

void WpSetTableId(WPX* wp, int bead, uint32_t id) {
  int r = bead;
  if (WpClassOf(wp, r) != ED_ROW_START)
    r = EdInTable(wp->beads[r]) ? EdSearchBackForBeadType(wp, r, ED_ROW_START) : 0;
  while (r) {
    auto* copy = static_cast<EdRowStartBead*>(edCopyBead(wp, wp->beads[r]));
    copy->tableId = id;
    edReplaceBead(wp, r, copy);
    int end = r + 1;
    while (end < wp->numBeads && !lastCellInRow(wp->beads[end])) ++end;
    r = end + 1 < wp->numBeads && WpClassOf(wp, end + 1) == ED_ROW_START ? end + 1 : 0;
  }
}

void EdInsertBeads(WPX* wp, int index, int n, int source) {
  if (n <= 0 || source < 1 || source + n > wp->numBeads) return;
  auto** copies = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 1, sizeof(EdBead*)));
  for (int i = 0; i < n; ++i) copies[i] = edCopyBead(wp, wp->beads[source + i]);
  edInsertSomeBeads(wp, index, copies);
  TaskFree(wp->task, copies);
}

void edSplitBead(WPX* wp, WpLoc* loc) {
  int b = loc->bead;
  if (b < 1 || b >= wp->numBeads || loc->offset <= 0 || loc->offset >= edBeadEnd(wp, b)) return;
  if (WpClassOf(wp, b) == ED_EQUATION) {
    *loc = {b + 1, 0};
    return;
  }
  if (WpClassOf(wp, b) != ED_TEXT) return;
  int cut = loc->offset;
  auto* head = static_cast<EdTextBead*>(edCopyBead(wp, wp->beads[b]));
  EdBeadText(head)[cut] = 0;
  edInsertBead(wp, b, edNormalizeTextBeadSize(wp, head));
  splitBeadRefs(wp, b, cut);
  auto* tail = static_cast<EdTextBead*>(edCopyBead(wp, wp->beads[b + 1]));
  char* t = EdBeadText(tail);
  std::memmove(t, t + cut, std::strlen(t + cut) + 1);
  edReplaceBead(wp, b + 1, edNormalizeTextBeadSize(wp, tail));
  *loc = {b + 1, 0};
}

void edSplitStartAndEndBeads(WPX* wp, WpRange* r) {
  if (r->end.offset < edBeadEnd(wp, r->end.bead)) {
    WpLoc e = r->end;
    edSplitBead(wp, &e);
    r->end.bead = e.bead - 1;  // the bead that now ends at the old end point
  }
  if (r->start.offset != 0) {
    int before = r->start.bead;
    edSplitBead(wp, &r->start);
    if (r->start.bead != before && r->end.bead >= before) ++r->end.bead;
  }
  r->end.offset = edBeadEnd(wp, r->end.bead);
}

namespace {
constexpr const char* kCopyMark = "$$CopyBeads$$";
}

namespace {

// The bead just after a location: the bead itself at its start, else the next.
int beadAfter(WpLoc loc) { return loc.offset == 0 ? loc.bead : loc.bead + 1; }

// Whether a PARAGRAPH stands at or after bead b in b's flow.
bool paragraphFollows(WPX* wp, int b) {
  return b < wp->numBeads && EdTrySearchForFlowBead(wp, b, ED_PARAGRAPH, 0, 0) != 0;
}

// The paragraph whose attributes a range that takes the flow's last PARAGRAPH
// must keep: the last one at or before bead b in its flow.
int paragraphToKeep(WPX* wp, int b) {
  if (int p = EdTrySearchBackForFlowBead(wp, b, ED_PARAGRAPH, 0, 0)) return p;
  return WpFindVerySafeParaBeadOfPara(wp, b);
}

// Puts a copy of PARAGRAPH bead `para` at a location (a text bead split there
// first), so that the beads before it still end in a paragraph with those
// attributes once what follows is gone.
void keepParagraphAt(WPX* wp, WpLoc at, int para) {
  if (para < 1 || para >= wp->numBeads || WpClassOf(wp, para) != ED_PARAGRAPH) return;
  // Copied before the split, which may move the bead.
  EdBead* copy = edCopyBead(wp, wp->beads[para]);
  edSplitBead(wp, &at);
  edInsertBead(wp, at.offset == 0 ? at.bead : at.bead + 1, copy);
}

}  // namespace

void WpCopyBeads(WPX* wp, WpRange range, bool move, WpLoc dest, WpRange* result) {
  EdBead** copies = WpRangeToBeadArray(wp, range);
  int n = 0;
  while (copies[n]) ++n;
  bool endsInParagraph = n && copies[n - 1]->beadClass == ED_PARAGRAPH;
  if (move) {
    WpAddNamedMark(wp, kCopyMark, dest.bead, dest.offset);
    // Taking the flow's last PARAGRAPH from the middle of a paragraph would leave
    // that paragraph's start without one: it keeps a copy.
    int before = range.start.offset == 0 ? range.start.bead - 1 : range.start.bead;
    if (!paragraphFollows(wp, beadAfter(range.end)) && before >= 1 && WpClassOf(wp, before) != ED_PARAGRAPH)
      keepParagraphAt(wp, range.end, paragraphToKeep(wp, range.end.bead));
    EdDelete(wp, range);
    WpLegalizeCursor(wp);
    dest = WpNamedMarkLoc(wp, kCopyMark, 1310);
    WpDeleteNamedMark(wp, kCopyMark);
  }
  edSplitBead(wp, &dest);
  // Material without a PARAGRAPH put after the flow's last one gets a paragraph.
  if (!endsInParagraph && !paragraphFollows(wp, dest.bead))
    keepParagraphAt(wp, dest, paragraphToKeep(wp, dest.bead));
  WpAddNamedMark(wp, kCopyMark, dest.bead, dest.offset);
  edInsertSomeBeads(wp, dest.bead, copies);
  TaskFree(wp->task, copies);
  WpLoc after = WpNamedMarkLoc(wp, kCopyMark, 1334);
  WpDeleteNamedMark(wp, kCopyMark);
  result->start = dest;
  result->end = {after.bead - 1, edBeadEnd(wp, after.bead - 1)};
}
