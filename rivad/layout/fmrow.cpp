// Table-row urects and the space tests made before content is pushed on.
#include "fmrow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fmpagenum.h"
#include "fmutils.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wptable.h"

namespace {

// Bead 0 stands for no bead, so a search that found nothing can be passed straight in and simply
// tests false.
bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

FmURect* urectsEnd(FmRect* r) { return r->urects + r->numURects; }

// The CELL_END before a urect's end, passing over markers; 0 when there is none.
int cellEndBefore(WPX* wp, int endBead) {
  // A urect's end is the location after its material, so the walk starts one bead back. With the
  // CELL_END at 40, a marker at 41 and an end at 42, it goes from 41 to 40.
  int b = endBead - 1;
  while (b >= 1 && isClass(wp, b, ED_MARKER)) --b;
  return isClass(wp, b, ED_CELL_END) ? b : 0;
}

bool lastInRow(WPX* wp, int cellEnd) {
  return cellEnd && (WpBead<EdCellEndBead>(wp, cellEnd)->cellFlags & ED_CELL_LASTINROW);
}

int rowOf(WPX* wp, const FmURect* u) {
  // A urect without a start is placed by its end; with neither, the result is 0.
  const int b = u->start.bead ? u->start.bead : u->end.bead;
  if (!inArray(wp, b)) return 0;
  return isClass(wp, b, ED_ROW_START) ? b : EdTrySearchBackForBeadType(wp, b, ED_ROW_START, 1);
}

EdRowStartBead* rowBead(WPX* wp, const FmURect* u) {
  const int r = rowOf(wp, u);
  return r ? WpBead<EdRowStartBead>(wp, r) : nullptr;
}

// Room left under the lines, including the space below the urect: height 1000, 700 used and 50
// below give 350.
int freeHeight(const FmURect* u) { return u->height - u->heightUsed + u->spaceBelow; }

// The flow rects of the page from this rect on, split around the frames of headers and footers.
std::vector<FmRectangle> freeFlowAreas(WPX* wp, FmRect* rect) {
  FmPage* p = rect->page;
  std::vector<FmRectangle> areas;
  // Begins at the rect's own index, so places earlier on the page don't count; a negative index
  // leaves the list empty.
  for (int i = FmRectIndex(rect); i >= 0 && i < p->numRects; ++i)
    if (FmRectKindOf(&p->rects[i]) == FM_FLOW_RECT) areas.push_back(FmRectToRectangle(wp, &p->rects[i]));
  for (int i = 0; i < p->numRects; ++i) {
    FmRect* f = &p->rects[i];
    if (FmRectKindOf(f) != FM_FRAME_RECT) continue;
    const int s = WpStartOfFlow(wp, f->bead);
    if (!isClass(wp, s, ED_HDRFTR_START)) continue;
    FmRectangle fr;
    FmFrameToRectangle(wp, f, &fr);
    std::vector<FmRectangle> next;
    for (const FmRectangle& a : areas) {
      FmRectangle clip, parts[4];
      if (!FmClipRectangle(wp, &a, &fr, &clip)) {
        next.push_back(a);
        continue;
      }
      // Each frame cuts the pieces left by the frames before it, so the list is rebuilt per frame.
      // The parts array holds at most four pieces for one area.
      const int n = FmSubdivideRectangle(wp, &a, &fr, parts);
      next.insert(next.end(), parts, parts + n);
    }
    areas.swap(next);
  }
  return areas;
}

// The next urect in the document after u among rects of the same kind.
FmURect* nextUrectInDoc(WPX* wp, FmURect* u) {
  FmRect* r = u->rect;
  if (u + 1 < urectsEnd(r)) return u + 1;
  FmPage* p = r->page;
  const int kind = FmRectKindOf(r);
  // The page number serves as an index into wp->pages, so the two must agree. A rect without a
  // page ends the walk at its own last urect.
  int pi = p ? p->pageNum : 0, ri = FmRectIndex(r) + 1;
  while (p) {
    for (; ri < p->numRects; ++ri)
      if (FmRectKindOf(&p->rects[ri]) == kind && p->rects[ri].numURects) return p->rects[ri].urects;
    if (!wp->pages || ++pi >= wp->numPages) return nullptr;
    p = &wp->pages[pi];
    ri = 0;
  }
  return nullptr;
}

}  // namespace

// Either pointer may be null to ask for one end alone. With both, the result is the number of
// urects from first to last, so cells at indexes 3 to 5 give 3; with one it is 1. On 0 the outputs
// must not be used, since *first may already be set when the search for the last cell fails.
int FmFindTableRowEndUrects(WPX* wp, FmURect* urect, FmURect** first, FmURect** last) {
  if (!urect || !urect->rect) return 0;
  FmRect* r = urect->rect;
  FmURect* f = nullptr;
  FmURect* l = nullptr;
  if (first) {
    for (FmURect* u = urect; u >= r->urects; --u) {
      if (!FmURectIsCell(u) || !u->start.bead) return 0;
      // A row going on from the rect before starts with its first resumed cell.
      const bool resumes = (u->flags & FM_URECT_RESUMED) && (u == r->urects || !((u - 1)->flags & FM_URECT_RESUMED));
      if (resumes || isClass(wp, u->start.bead, ED_ROW_START)) {
        f = u;
        break;
      }
    }
    if (!f) return 0;
    *first = f;
  }
  if (last) {
    for (FmURect* u = urect; u < urectsEnd(r); ++u) {
      if (u->end.bead < 2) return 0;
      // A urect that doesn't end just after a CELL_END, such as a cell cut at the rect's foot,
      // makes the search fail instead of being passed over.
      const int ce = cellEndBefore(wp, u->end.bead);
      if (!ce) return 0;
      if (FmURectIsCell(u) && lastInRow(wp, ce)) {
        l = u;
        break;
      }
    }
    if (!l) return 0;
    *last = l;
  }
  if (first && last) return int(l - f) + 1;
  return 1;
}

FmURect* FmPreviousCellURect(WPX* wp, FmURect* u) {
  if (!u || !FmURectIsCell(u) || u == u->rect->urects) return nullptr;
  FmURect* p = u - 1;
  if (!FmURectIsCell(p)) return nullptr;
  // A neighbour with neither start nor end has no bead to find its row by, so the column of u
  // decides: any column above 0 has a cell to its left.
  if (!p->start.bead && !p->end.bead) return WpColNumOfBead(wp, u->start.bead ? u->start.bead : u->end.bead) > 0 ? p : nullptr;
  return rowOf(wp, p) == rowOf(wp, u) ? p : nullptr;
}

FmURect* FmNextCellURect(WPX* wp, FmURect* u) {
  if (!u || !FmURectIsCell(u) || u + 1 >= urectsEnd(u->rect)) return nullptr;
  FmURect* n = u + 1;
  if (!FmURectIsCell(n)) return nullptr;
  if (!n->start.bead && !n->end.bead) {
    const int b = u->start.bead ? u->start.bead : u->end.bead;
    // Columns count from 0: in a row of four cells, columns 0 to 2 have a next cell and column 3
    // has none.
    return WpColNumOfBead(wp, b) < WpNumCellsInRow(wp, b) - 1 ? n : nullptr;
  }
  return rowOf(wp, n) == rowOf(wp, u) ? n : nullptr;
}

// Counts the heading-row urects passed and sets next to the first urect beyond them. Next stays
// null when the urects run out or one without a start or end is met.
int FmSkipTableHeading(WPX* wp, FmURect* urect, FmURect** next) {
  int n = 0;
  if (next) *next = nullptr;
  for (FmURect* u = urect; u; u = nextUrectInDoc(wp, u)) {
    if (!u->start.bead || !u->end.bead) return n;
    if (!FmURectIsCell(u) || !WpBeadInHeadingRow(wp, u->start.bead)) {
      if (next) *next = u;
      return n;
    }
    ++n;
  }
  return n;
}

// Returns the bead of the row's single field of type 4, and 0 both for none and for a second one.
// Both row ends must lie in the urect's rect.
int FmOnlyOneFootnoteInRow(WPX* wp, FmURect* urect) {
  FmURect *f = nullptr, *l = nullptr;
  if (!FmFindTableRowEndUrects(wp, urect, &f, &l)) return 0;
  int found = 0;
  for (int b = f->start.bead; b < l->end.bead && b < wp->numBeads; ++b)
    if (isClass(wp, b, ED_FIELD_START) && WpBead<EdFieldStartBead>(wp, b)->fieldType == 4) {
      if (found) return 0;
      found = b;
    }
  return found;
}

// Tallest cell from this urect rightwards; cells to its left are not looked at, so a whole row
// must be measured from its first cell. A cell without its CELL_END makes the result 0.
int FmRowHeightRight(WPX* wp, FmURect* urect) {
  int best = 0;
  for (FmURect* u = urect; u < urectsEnd(urect->rect); ++u) {
    if (!FmURectIsCell(u)) break;
    if (u->end.bead <= 1) return 0;
    const int ce = cellEndBefore(wp, u->end.bead);
    if (!ce) return 0;
    best = std::max(best, u->height);
    if (lastInRow(wp, ce)) break;
  }
  return best;
}

int FmUrectOrRowHeight(WPX* wp, FmURect* u) {
  if (!FmURectIsCell(u)) return u->height;
  FmURect* f = nullptr;
  return FmFindTableRowEndUrects(wp, u, &f, nullptr) ? FmRowHeightRight(wp, f) : FmRowHeightRight(wp, u);
}

// The bottom margin goes to m1 and the top margin to m2; both stay 0 for a plain urect.
void FmGetRowMargins(WPX* wp, FmURect* u, int* m1, int* m2) {
  *m1 = *m2 = 0;
  if (!FmURectIsCell(u) || !inArray(wp, u->start.bead)) return;
  const int r = isClass(wp, u->start.bead, ED_ROW_START)
                    ? u->start.bead
                    : EdTrySearchBackForBeadOrFlowStart(wp, u->start.bead, ED_ROW_START, 1, ED_FLOW_START);
  // The search back also stops at a flow start, which keeps it from taking a row outside this
  // flow.
  if (!isClass(wp, r, ED_ROW_START)) return;
  *m1 = WpBead<EdRowStartBead>(wp, r)->bottomRowMargin;
  *m2 = WpBead<EdRowStartBead>(wp, r)->topRowMargin;
}

int FmUrectHeightSpanned(WPX* wp, FmURect* u) {
  int m1, m2;
  FmGetRowMargins(wp, u, &m1, &m2);
  return m1 + u->height + m2;
}

// Height mode 1 fixes the row's height, and mode 3 caps it: with a row height of 600, a cell at
// 500 may still grow and one at 600 may not. Other modes set no limit here.
int FmUrectHeightExpandable(WPX* wp, FmURect* u, int h) {
  if (!FmURectIsCell(u)) return 1;
  const EdRowStartBead* row = rowBead(wp, u);
  if (!row) return 1;
  if (row->heightMode == 1) return 0;
  if (row->heightMode == 3) return h < row->height ? 1 : 0;
  return 1;
}

int FmUrectMaxAllowableheight(WPX* wp, FmURect* u) {
  if (FmURectIsCell(u))
    if (const EdRowStartBead* row = rowBead(wp, u); row && (row->heightMode == 1 || row->heightMode == 3))
      return row->height;
  // Otherwise the urect may reach the rect's foot: a rect at 1440 and 12960 high leaves 4400 to a
  // urect at 10000.
  return u->rect->y + u->rect->height - u->y;
}

int FmUrectHeightUsed(WPX*, FmURect* u) {
  int h = u->topInset + u->bottomInset;
  // Border lines are left out because a cell's border line is as high as the cell itself and would
  // count the height twice.
  for (int i = 0; i < u->numLines; ++i)
    if (FmLineKindOf(&u->lines[i]) == FM_TEXT_LINE) h += u->lines[i].height;
  return h;
}

int FmNumGobsInUrect(WPX*, FmURect* u) {
  int n = 0;
  for (int i = 0; i < u->numLines; ++i) n += u->lines[i].numGobs;
  return n;
}

FmURect* FmUrectOverlapsAtSameY(WPX*, FmURect* u) {
  // The other urect's left edge must fall within u's width; one starting exactly at u's right edge
  // is beside it, not over it.
  for (FmURect* o = u->rect->urects; o < urectsEnd(u->rect); ++o)
    if (o != u && o->y == u->y && o->x >= u->x && o->x < u->x + u->width) return o;
  return nullptr;
}

int FmUrectBelongsToFrame(WPX* wp, FmURect* u) {
  // Only an empty urect, without height or gobs, qualifies; it belongs to a frame when the bead
  // ranges of the two overlap.
  if (u->height > 0 || FmNumGobsInUrect(wp, u) > 0 || !u->rect->page) return 0;
  FmPage* p = u->rect->page;
  for (int i = 0; i < p->numRects; ++i) {
    FmRect* f = &p->rects[i];
    if (f != u->rect && FmRectKindOf(f) == FM_FRAME_RECT && f->start.bead < u->end.bead && f->end.bead > u->start.bead)
      return 1;
  }
  return 0;
}

// Takes out the urect records without freeing their lines, since FmResiteUrects carries them on in
// its copies. The array is resized or freed, so earlier pointers into it no longer hold.
void FmUnsiteUrects(WPX* wp, FmRect* rect, int at, int n) {
  if (!rect || n < 1 || at < 0 || at + n > rect->numURects) return;
  std::memmove(static_cast<void*>(rect->urects + at), rect->urects + at + n,
               size_t(rect->numURects - at - n) * sizeof(FmURect));
  rect->numURects -= n;
  if (rect->numURects == 0) {
    FmFree(wp, rect->urects);
    rect->urects = nullptr;
    return;
  }
  rect->urects = static_cast<FmURect*>(FmResize(wp, rect->urects, size_t(rect->numURects) * sizeof(FmURect)));
  FmUpdateURectBackPtrs(wp, rect);
}

FmURect* FmResiteUrects(WPX* wp, int at, FmRect* dest, FmURect* urects, int y, int n) {
  if (!dest || !urects || n < 1) return nullptr;
  if (!FmURectIsCell(urects)) n = 1;
  FmRect* src = urects->rect;
  const int from = FmURectIndex(urects);
  // Copied first, because taking the urects out invalidates the pointer passed in.
  std::vector<FmURect> moved(urects, urects + n);
  // Within one rect, removal shifts later indexes: moving two urects from index 1 to 5 inserts
  // them at 3.
  if (src == dest && from < at) at -= n;
  FmUnsiteUrects(wp, src, from, n);
  at = std::clamp(at, 0, int(dest->numURects));
  FmURect* room = FmInsertURects(wp, dest, at, n);
  std::copy(moved.begin(), moved.end(), room);
  if (dest->page) FmUpdateRectBackPtrs(wp, dest->page);
  FmUpdateURectBackPtrs(wp, dest);
  FmURect* first = &dest->urects[at];
  const int dy = y - first->y;
  for (int i = 0; i < n; ++i) {
    first[i].flags |= FM_URECT_DIRTY;
    for (int k = 0; k < first[i].numLines; ++k) first[i].lines[k].flags |= FM_LINE_DIRTY;
  }
  FmChangeYUrects(wp, first, first->y, n, dy);
  const int after = at + n;
  // Urects after the insertion move down by the first moved urect's height with its row margins,
  // to make room.
  if (after < dest->numURects)
    FmChangeYUrects(wp, &dest->urects[after], dest->urects[after].y, dest->numURects - after, FmUrectHeightSpanned(wp, first));
  return first;
}

FmURect* FmReplicateUrects(WPX* wp, FmURect* after, FmURect* urects, int y, int n) {
  if (!after || !urects || n < 1) return nullptr;
  std::vector<FmURect> copies(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    copies[i] = urects[i];
    // The record copy still points to the source's lines, so it is emptied before FmCopyLines
    // fills it; otherwise two urects would share one array.
    FmSetURectLines(&copies[i], nullptr);
    copies[i].numLines = 0;
    FmCopyLines(wp, &urects[i], &copies[i]);
  }
  FmRect* r = after->rect;
  // Taken before the insertion, which may move the array that after points into.
  const int at = FmURectIndex(after) + 1;
  FmURect* room = FmInsertURects(wp, r, at, n);
  std::copy(copies.begin(), copies.end(), room);
  FmUpdateURectBackPtrs(wp, r);
  FmURect* first = &r->urects[at];
  FmChangeYUrects(wp, first, first->y, n, y - first->y);
  return first;
}

int FmWiderURectExists(WPX* wp, FmURect* u, int needHeight) {
  FmRect* r = u->rect;
  if (!r) return 0;
  if (r->page && FmSkipPageForBreak(wp, r->page) > 0) return 1;
  if (FmRectKindOf(r) != FM_FLOW_RECT || FmURectIsCell(u)) return 0;
  // Capped at the rect's height, so content taller than a whole rect can still find a place.
  const int need = std::min(needHeight, r->height);
  if (u->width >= r->width && freeHeight(u) >= need) return 0;
  for (FmURect* o = u + 1; o < urectsEnd(r); ++o)
    if (!FmURectIsCell(o) && o->width > u->width && o->height >= need) return 1;
  if (!r->page) return 0;
  for (const FmRectangle& a : freeFlowAreas(wp, r))
    if (a.width > u->width && a.height >= need) return 1;
  return 0;
}

// Looks for a place higher than the room left here and wide enough, first among the later urects,
// then among the page's free flow areas. A page that is to be skipped for a break counts as having
// one.
int FmTallerURectExists(WPX* wp, FmURect* u, int needWidth, int rowMargin) {
  FmRect* r = u->rect;
  if (!r) return 0;
  if (r->page && FmSkipPageForBreak(wp, r->page) > 0) return 1;
  const int kind = FmRectKindOf(r);
  if ((kind != FM_FLOW_RECT && kind != FM_FOOTNOTE_RECT && kind != FM_ENDDOC_RECT) || FmURectIsCell(u)) return 0;
  const int need = std::min(needWidth, r->width);
  const int free = freeHeight(u);
  int limit = r->page ? r->page->flowHeight : 0;
  if (rowMargin && isClass(wp, u->start.bead, ED_ROW_START) && !WpBeadInHeadingRow(wp, u->start.bead)) limit -= rowMargin;
  for (FmURect* o = u + 1; o < urectsEnd(r); ++o)
    if (o->spaceBelow + o->height > free && o->width >= need) return 1;
  if (kind == FM_FLOW_RECT) {
    if (!r->page) return 0;
    for (const FmRectangle& a : freeFlowAreas(wp, r))
      if (a.height > free && a.width >= need) return 1;
    return 0;
  }
  // Footnote and end-of-document rects compare with the page's flow height instead. With a flow
  // height of 12960 and a row margin of 200, 12800 free already exceeds the limit of 12760, so
  // nothing taller is expected.
  return free < limit ? 1 : 0;
}
