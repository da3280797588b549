// Bead references kept by the layout's side of the instance, and the pending
// re-layout range. The range only grows until the formatter takes it.
#include "fmrefs.h"
#include "fmtypes.h"

#include <algorithm>
#include <cstring>

#include "wpbead.h"
#include "kvtaskmem.h"

#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"

namespace {

// Returns whether the location moved into the place of deleted beads.
bool shift(WpLoc& loc, int n, int index) {
  if (loc.bead <= 0) return false;
  if (loc.bead >= index) {
    loc.bead += n;
    return false;
  }
  if (n < 0 && loc.bead >= index + n) {
    loc = {index + n, 0};
    return true;
  }
  return false;
}

// A bead reference by the start rule: deleted beads give 0.
void shiftBead(int32_t& b, int n, int index) {
  if (b <= 0) return;
  if (b >= index) b += n;
  else if (n < 0 && b >= index + n) b = 0;
}

// The end of a range: a location at offset 0 of the bead at index stays, and one
// into the deleted beads is cleared. Inserted markers at its place stay before it.
void shiftEnd(WpLoc& loc, int n, int index, int markers) {
  if (loc.bead <= 0) return;
  if (loc.offset >= 1) {
    shiftBead(loc.bead, n, index);
  } else if (loc.bead > index) {
    loc.bead += n;
  } else if (loc.bead == index) {
    if (n > 0) loc.bead += markers;
  } else if (n < 0 && loc.bead >= index + n) {
    loc.bead = 0;
  }
  if (!loc.bead) loc.offset = 0;
}

void shiftStart(WpLoc& loc, int n, int index) {
  shiftBead(loc.bead, n, index);
  if (!loc.bead) loc.offset = 0;
}

void shiftPages(WPX* wp, FmPage* pages, int count, int n, int index, int markers, bool layout) {
  for (int p = 0; p < count; ++p) {
    FmPage& page = pages[p];
    shiftBead(page.sectionBead, n, index);
    shiftBead(page.breakBead, n, index);
    for (int i = 0; i < page.numRects; ++i) {
      FmRect& r = page.rects[i];
      const bool owned = r.bead || r.stopBead;
      shiftBead(r.bead, n, index);
      shiftBead(r.stopBead, n, index);
      shiftBead(r.flowStartBead, n, index);
      shiftBead(r.headingRowBead, n, index);
      shiftBead(r.plainStartBead, n, index);
      shiftStart(r.start, n, index);
      shiftEnd(r.end, n, index, 0);
      bool dirty = !r.start.bead || !r.end.bead || (owned && !r.bead && !r.stopBead);
      for (FmRowCut* cut : {&r.rowCut, &r.rowResumed}) {
        if (!cut->row) continue;
        shiftBead(cut->row, n, index);
        shiftStart(cut->next, n, index);
        if (!cut->next.bead) cut->row = 0;
        for (int k = 0; k < cut->numCells; ++k) {
          shiftStart(cut->at[k], n, index);
          if (!cut->at[k].bead) cut->row = 0;
        }
        // A cut row whose beads were deleted is laid out again.
        if (!cut->row) dirty = true;
      }
      for (int k = 0; k < r.numURects; ++k) {
        FmURect& u = r.urects[k];
        shiftStart(u.start, n, index);
        shiftEnd(u.end, n, index, 0);
        shiftStart(u.rowRange.start, n, index);
        shiftEnd(u.rowRange.end, n, index, 0);
        shiftStart(u.cellRange.start, n, index);
        shiftEnd(u.cellRange.end, n, index, 0);
        bool udirty = !u.start.bead || !u.end.bead;
        for (int l = 0; l < u.numLines; ++l) {
          FmLine& line = u.lines[l];
          shiftStart(line.start, n, index);
          shiftEnd(line.end, n, index, markers);
          if ((!line.start.bead || !line.end.bead) && layout) {
            line.flags |= FM_LINE_DIRTY;
            udirty = true;
          }
          for (int g = 0; g < line.numGobs; ++g) {
            shiftBead(line.gobs[g].start.bead, n, index);
            shiftBead(line.gobs[g].end.bead, n, index);
          }
        }
        if (udirty && layout) {
          u.flags |= FM_URECT_DIRTY;
          dirty = true;
        }
      }
      if (dirty && layout) {
        r.flags |= FM_RECT_DIRTY;
        r.flags2 &= uint8_t(~FM_RECT2_NOHEADINGROWS);
        wp->layoutChanged = true;
      }
    }
  }
  if (!layout) return;
  for (int i = 0; i < wp->numWorkItems; ++i) shiftBead(wp->workItems[i].bead, n, index);
  if (wp->formatStopBead) shiftBead(wp->formatStopBead, n, index);
}

}  // namespace

void FmShiftBeadRefs(WPX* wp, EdBead* const* inserted, int n, int index) {
  if (n == 0) return;
  shift(wp->selStart, n, index);
  bool endMoved = shift(wp->selEnd, n, index);
  // A selection end pushed to the start of the bead after the deleted ones stands at
  // the end of the bead before it instead, so the selection takes in nothing new.
  if (endMoved && wp->selEnd.offset == 0 && wp->selEnd.bead > 1 &&
      WpLocLessThanLoc(wp, wp->selStart, wp->selEnd)) {
    int prev = wp->selEnd.bead - 1;
    WpLoc back{prev, edBeadEnd(wp, prev)};
    if (WpLocLessOrEqualToLoc(wp, wp->selStart, back)) wp->selEnd = back;
  }
  for (WpNamedMark* m = wp->namedMarks; m; m = m->next) shift(m->loc, n, index);
  // The section found last, and the lowest bead known to lie in it, move with the
  // beads; a cache whose section or low bound was deleted is emptied, since a low
  // bound of 0 would give the section beads of an earlier one.
  if (wp->sectionCacheBead) {
    shiftBead(wp->sectionCacheBead, n, index);
    shiftBead(wp->sectionCacheLow, n, index);
    if (!wp->sectionCacheBead || !wp->sectionCacheLow) WpClearSectionCache(wp);
  }
  // The pending changed range is applied to the layout before its indexes move.
  if (FmInvalidateHook) FmInvalidateHook(wp);
  // Starts and ends move by different rules, and the rects dirtied here are not
  // told one by one.
  FmForgetSettledPages(wp);
  int markers = 0;
  if (n > 0 && inserted)
    while (markers < n && inserted[markers] && inserted[markers]->beadClass == ED_MARKER) ++markers;
  shiftPages(wp, wp->pages, wp->numPages, n, index, markers, true);
  if (FmShiftScreenCopiesHook) FmShiftScreenCopiesHook(wp, n, index, markers);
  if (FmShiftDisplayRefsHook) FmShiftDisplayRefsHook(wp, n, index, markers);
}

void (*FmShiftDisplayRefsHook)(WPX* wp, int n, int index, int markers) = nullptr;
void (*FmShiftScreenCopiesHook)(WPX* wp, int n, int index, int markers) = nullptr;

void FmShiftPageRefs(WPX* wp, FmPage* pages, int count, int n, int index, int markers) {
  shiftPages(wp, pages, count, n, index, markers, false);
}

bool gIncrementalQuickBackgroundFormat = false;

// The lines that meet the range are dirtied with their urects and rects; a rect
// whose contents were dropped is dirtied when its range meets it. The changed
// beads are also recorded for the pages not laid out yet.
int FmInvalidateFormatContents(WPX* wp, WpLoc a, WpLoc b) {
  if (a.bead < 1 || b.bead < 1) return 0;
  const WpLoc lo = WpLocLessThanLoc(wp, a, b) ? a : b, hi = WpLocLessThanLoc(wp, a, b) ? b : a;
  FmBeadsChanged(wp, lo.bead, hi.bead);
  FmForgetSettledPages(wp);
  auto meets = [&](WpLoc s, WpLoc e) { return s.bead && e.bead && WpLocLessOrEqualToLoc(wp, lo, e) && WpLocLessOrEqualToLoc(wp, s, hi); };
  for (int p = 0; p < wp->numPages; ++p)
    for (int i = 0; i < wp->pages[p].numRects; ++i) {
      FmRect& r = wp->pages[p].rects[i];
      if (!r.numURects && meets(r.start, r.end)) r.flags |= FM_RECT_DIRTY;
      for (int k = 0; k < r.numURects; ++k) {
        FmURect& u = r.urects[k];
        if (!meets(u.start, u.end)) continue;
        for (int l = 0; l < u.numLines; ++l)
          if (meets(u.lines[l].start, u.lines[l].end)) {
            u.lines[l].flags |= FM_LINE_DIRTY;
            u.flags |= FM_URECT_DIRTY;
            r.flags |= FM_RECT_DIRTY;
          }
      }
    }
  return 1;
}

void FmEditFormatContents(WPX* wp, WpLoc loc, int length) {
  if (loc.bead < 1 || length <= 0) return;
  FmBeadsChanged(wp, loc.bead, loc.bead);
  if (FmEditDisplayContentsHook) FmEditDisplayContentsHook(wp, loc, 0, length);
}

void (*FmEditDisplayContentsHook)(WPX* wp, WpLoc loc, int removed, int inserted) = nullptr;

void FmClearHeadingRowInfoCache(WPX* wp) { WpFreeNodeList(wp, wp->headingRowCache); }

// The cached font-table index of a bead whose class has text attributes. It lives
// here, not with the fonts, so that editing a document links no font code.
uint32_t* FmBeadAttrDexSlot(WPX* wp, int bead) {
  switch (WpClassOf(wp, bead)) {
    case ED_TEXT: return &WpBead<EdTextBead>(wp, bead)->word;
    case ED_PARAGRAPH: return &WpBead<EdParagraphBead>(wp, bead)->word;
    case ED_STYLE: return &WpBead<EdStyleBead>(wp, bead)->word;
    case ED_ERROR: return &WpBead<EdErrorBead>(wp, bead)->word;
    default: return nullptr;
  }
}

void FmForgetBeadAttrDex(WPX* wp, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, wp->numBeads - 1);
  for (int i = first; i <= last; ++i)
    if (wp->beads[i])
      if (uint32_t* slot = FmBeadAttrDexSlot(wp, i)) *slot = 0;
}

// The layout's blocks come from the task heap; the equation trees the document
// model frees use them too, so they live beside the model's services.
void* FmAlloc(WPX* wp, size_t size) { return TaskCalloc(wp->task, 1, size ? size : 1); }
void* FmResize(WPX* wp, void* block, size_t size) { return TaskRealloc(wp->task, block, size); }
void FmFreeBlock(WPX* wp, void* block) { TaskFree(wp->task, block); }
char* FmStrdup(WPX* wp, const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* s = static_cast<char*>(TaskAlloc(wp->task, n));
  std::memcpy(s, text, n);
  return s;
}

// Installed by FmInit: a document never laid out has no pages to invalidate, and
// the converters that edit documents link no formatter.
void (*FmInvalidateHook)(WPX* wp) = nullptr;
// Installed with the first font table: only the fonts' own code builds one.
void (*FmFreeFontTableHook)(WPX* wp) = nullptr;
void (*FmReleaseLayoutHook)(WPX* wp) = nullptr;
int (*FmUpdateDisplayCopyHook)(WPX* wp, FmPage* page) = nullptr;
void (*FmForgetDisplayPagesHook)(WPX* wp) = nullptr;
void (*EqnFreeBeadTreeHook)(WPX* wp, EdEquationBead* bead) = nullptr;

void EqnFreeBeadTree(WPX* wp, EdEquationBead* bead) {
  if (bead && bead->tree && EqnFreeBeadTreeHook) EqnFreeBeadTreeHook(wp, bead);
}

// The beads keep their numbers (the model's own edits give new numbers to what
// they change); issuing one number makes every cached line stale.
void WpResetTextAttrs(WPX* wp, int first, int last) {
  ++wp->nextBeadNum;
  FmForgetBeadAttrDex(wp, first, last);
}

void FmBeadsChanged(WPX* wp, int first, int last) {
  wp->dirtyFirst = wp->dirtyFirst == 0 ? first : std::min(wp->dirtyFirst, first);
  wp->dirtyLast = wp->dirtyLast == 0 ? last : std::max(wp->dirtyLast, last);
  WpResetTextAttrs(wp, first, last);
  // Measured heading rows may hold what changed.
  if (wp->headingRowCache) FmClearHeadingRowInfoCache(wp);
  wp->layoutChanged = true;
}

void FmSetEmulate21Mode(WPX* wp, bool on) {
  if (wp->emulate21 == on) return;
  wp->emulate21 = on;
  FmBeadsChanged(wp, 1, wp->numBeads - 1);
  if (wp->fontTable && FmFreeFontTableHook) FmFreeFontTableHook(wp);
}
