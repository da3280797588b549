// Sections on the page. A section break ends a column: a new-page section ends the
// page, a new-column section the column, and a continuous one (or a new-column one
// with another column count) balances the section's columns on the page, raising a
// trial height from the even share until the break fits, and adds the next
// section's columns in the band below.
#include "fmsect.h"

#include <algorithm>

#include "fmpage.h"
#include "fmrect.h"
#include "fmrow.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wppara.h"

namespace {

constexpr const char* kFile = "pgms/wp/fmsect";

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
// The range check runs first, so bead 0 and beads past the end give false before the class is
// looked up.
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

const EdSectionBead* sectionAt(WPX* wp, int b) { return isClass(wp, b, ED_SECTION) ? WpBead<EdSectionBead>(wp, b) : nullptr; }

// The section the material after the break belongs to: section beads close the
// section whose settings they carry.
const EdSectionBead* sectionAfter(WPX* wp, int s) { return sectionAt(wp, EdGetSectionOfBead(wp, s + 1)); }

// The columns of the rect's row on its page.
void rowOf(FmRect* r, FmRect** first, FmRect** last) {
  // Steps back from the rect by its column number, then forward past rects that aren't flow rects.
  // The row then grows while flow rects with a column above 0 follow, up to numColumns. For column
  // 2 of 3 at index 5, f is 3 and l stops at 5. A column of 0 starts another row and ends this
  // one.
  FmPage* p = r->page;
  const int at = FmRectIndex(r);
  int f = std::max(at - r->column, 0);
  while (f < at && FmRectKindOf(&p->rects[f]) != FM_FLOW_RECT) ++f;
  int l = f;
  while (l + 1 < p->numRects && FmRectKindOf(&p->rects[l + 1]) == FM_FLOW_RECT && p->rects[l + 1].column > 0 &&
         l + 1 - f < std::max(r->numColumns, 1))
    ++l;
  *first = &p->rects[f];
  *last = &p->rects[l];
}

bool firstCellOfRow(WPX* wp, FmURect* u) { return FmURectIsCell(u) && !FmPreviousCellURect(wp, u); }

// The bottom of a urect's material: a cell's row counts its cell height.
int materialBottom(const FmURect& u) { return u.y + (FmURectIsCell(&u) ? u.height : u.heightUsed); }

bool anyLines(const FmRect& r) {
  for (int i = 0; i < r.numURects; ++i)
    if (r.urects[i].numLines) return true;
  return false;
}

}  // namespace

// Urects standing side by side share one height, so pieces with a splitIndex above 0 and cells
// after the first of their row add nothing.
int FmGetRectAvailHeight(WPX* wp, const FmRect* r) {
  int h = 0;
  for (int i = 0; i < r->numURects; ++i) {
    FmURect* u = &r->urects[i];
    if (u->splitIndex > 0 || (FmURectIsCell(u) && !firstCellOfRow(wp, u))) continue;
    h += u->height;
  }
  return h;
}

// Walks the urects as FmGetRectAvailHeight does, but text counts by heightUsed, so unfilled room
// is left out. FmBalanceColumns shares this sum out among the columns.
int FmGetRectMaterialHeight(WPX* wp, const FmRect* r) {
  int h = 0;
  for (int i = 0; i < r->numURects; ++i) {
    FmURect* u = &r->urects[i];
    if (u->splitIndex > 0 || (FmURectIsCell(u) && !firstCellOfRow(wp, u))) continue;
    h += FmURectIsCell(u) ? u->height : u->heightUsed;
  }
  return h;
}

// Measures from the rect's top to its lowest material, so gaps between urects count here though
// not in FmGetRectMaterialHeight. In a rect at y 100, text 30 high at 100 and 20 high at 150 gives
// 70 here and 50 there. Without cells or lines the result is 0.
int FmGetRectUsedHeight(WPX*, const FmRect* r) {
  int used = 0;
  for (int i = 0; i < r->numURects; ++i) {
    const FmURect& u = r->urects[i];
    if (FmURectIsCell(&u) || u.numLines) used = std::max(used, materialBottom(u) - r->y);
  }
  return used;
}

// The tallest first item among the columns, a cell or a first line; FmCompressColumns uses it as
// its lower limit.
int FmMinimumHeightNeeded(WPX*, FmPage* page, int first, int last) {
  int m = 0;
  for (int i = first; i <= last; ++i) {
    const FmRect& r = page->rects[i];
    if (!r.numURects) continue;
    const FmURect& u = r.urects[0];
    if (FmURectIsCell(&u)) m = std::max(m, u.height);
    else if (u.numLines) m = std::max(m, u.lines[0].height);
  }
  return m;
}

void FmCompressRect(WPX* wp, FmRect* r) {
  const int i = FmRectIndex(r);
  FmCompressColumns(wp, r, &r->page->rects[i]);
}

void FmCompressColumns(WPX* wp, FmRect* first, FmRect* last) {
  FmPage* page = first->page;
  const int a = FmRectIndex(first), b = FmRectIndex(last);
  int used = 0;
  for (int i = a; i <= b; ++i) used = std::max(used, FmGetRectUsedHeight(wp, &page->rects[i]));
  const int least = FmMinimumHeightNeeded(wp, page, a, b);
  for (int i = a; i <= b; ++i) {
    FmRect& r = page->rects[i];
    // All columns are cut to the deepest one's material but never made taller for it. With 300 and
    // 240 used and heights of 500, both become 300. The least height wins over both limits.
    r.height = std::max(least, std::min(used, r.height));
    const int bottom = r.y + r.height;
    // Runs backwards because destroying urect k would shift the ones still to be visited.
    for (int k = r.numURects - 1; k >= 0; --k) {
      FmURect& u = r.urects[k];
      if (!u.numLines && u.y >= bottom) FmDestroyURects(wp, &r, k, 1);
      else if (u.y + u.height > bottom) u.height = std::max(bottom - u.y, 0);
    }
    FmSetURectExtraHeights(wp, &r);
  }
}

void FmSkipEmptyColumns(WPX* wp, FmRect* first, FmRect* last) {
  FmPage* page = first->page;
  for (int i = FmRectIndex(first); i <= FmRectIndex(last); ++i) {
    FmRect& c = page->rects[i];
    if (anyLines(c)) continue;
    // A column without lines still needs a valid place in the text. Its end is set equal to its
    // start, so it holds no material.
    if (!FmSetRectStart(wp, &c)) WPAsserter(kFile, 120);
    FmCleanRect(wp, &c);
    c.end = c.start;
    c.stopBead = c.start.bead;
    FmDirtyRect(wp, &c, 0);
  }
}

void FmSetColumnHeights(WPX* wp, FmRect* first, FmRect* last, int height) {
  for (FmRect* r = first; r <= last; ++r) {
    r->height = height;
    FmDirtyRect(wp, r, 1);
  }
}

void FmSetBalancingMode(WPX*, FmRect* first, FmRect* last, int on) {
  for (FmRect* r = first; r <= last; ++r)
    r->flags2 = uint8_t(on ? r->flags2 | FM_RECT2_BALANCING : r->flags2 & ~FM_RECT2_BALANCING);
}

void FmCleanColumnRects(WPX* wp, FmRect* first, FmRect* last) {
  for (FmRect* r = first; r <= last; ++r) {
    FmCleanRect(wp, r);
    r->stopBead = 0;
    FmDirtyRect(wp, r, 1);
  }
}

// Raises the height to the next place where the first column's reference layout completes a line
// or cell. At y 100 and height 50, lines ending at 130, 155 and 180 give a height of 55. Heights
// in between could admit no further line of that layout.
void FmIncreaseColumnHeight(WPX* wp, FmRect* first, FmRect* last, const FmRect* ref) {
  const int y0 = first->y, h = first->height;
  for (int i = 0; i < ref->numURects; ++i) {
    const FmURect& u = ref->urects[i];
    int bottom = -1;
    if (FmURectIsCell(&u)) {
      bottom = u.y + u.height + u.bottomInset;
    } else {
      for (int l = 0; l < u.numLines && bottom < 0; ++l)
        if (u.lines[l].y + u.lines[l].height > y0 + h) bottom = u.lines[l].y + u.lines[l].height;
    }
    if (bottom > y0 + h) {
      FmSetColumnHeights(wp, first, last, std::min(bottom - y0, ref->height));
      return;
    }
  }
  // Nothing ends lower down, so the full height is taken, which also ends the trials in
  // FmBalanceColumns.
  FmSetColumnHeights(wp, first, last, ref->height);
}

// The first line or cell whose bottom reaches the current foot is dropped by ending the columns at
// its top. At y 100 and height 55, a line from 130 to 155 gives 30. A bottom exactly at the foot
// counts here, unlike in FmIncreaseColumnHeight.
void FmDecreaseColumnHeight(WPX* wp, FmRect* first, FmRect* last, const FmRect* ref) {
  const int y0 = first->y, h = first->height;
  for (int i = 0; i < ref->numURects; ++i) {
    const FmURect& u = ref->urects[i];
    if (FmURectIsCell(&u)) {
      if (u.y + u.height + u.bottomInset >= y0 + h) return FmSetColumnHeights(wp, first, last, u.y - y0);
      continue;
    }
    for (int l = 0; l < u.numLines; ++l)
      if (u.lines[l].y + u.lines[l].height >= y0 + h) return FmSetColumnHeights(wp, first, last, u.lines[l].y - y0);
  }
  FmSetColumnHeights(wp, first, last, h - 1);
}

void FmBalanceColumns(WPX* wp, FmRect* first, FmRect* last) {
  // Columns already ended by a break keep their layout: the trials are skipped and the row is just
  // compressed.
  bool broken = false;
  for (FmRect* r = first; r <= last; ++r) broken = broken || (r->flags & FM_RECT_ENDSBREAK);
  if (!broken) {
    int total = 0;
    for (FmRect* r = first; r <= last; ++r) total += FmGetRectMaterialHeight(wp, r);
    // The first column as laid out at full height tells where each line ends.
    FmRect ref{};
    ref.page = first->page;
    ref.y = first->y;
    ref.height = first->height;
    // The copy must be made before the first trial cleans the columns, since later heights are
    // read from it.
    FmCopyURects(wp, first, &ref);
    FmSetBalancingMode(wp, first, last, 1);
    const int n = std::max(first->numColumns, 1);
    // Starts 20 below the even share, so the trials approach the fitting height from underneath: a
    // total of 900 in 3 columns starts at 280.
    FmSetColumnHeights(wp, first, last, std::max(total / n - 20, 1));
    for (;;) {
      FmCleanColumnRects(wp, first, last);
      bool fits = false;
      // Columns are formatted from the left until one reaches the section break. If none does, the
      // next height is tried, up to the reference height.
      for (FmRect* r = first; r <= last && !fits; ++r) fits = FmFormatRect(wp, r) == FM_SECT;
      if (fits || first->height >= ref.height) break;
      FmIncreaseColumnHeight(wp, first, last, &ref);
    }
    FmCleanRect(wp, &ref);
  }
  FmCompressColumns(wp, first, last);
  FmSkipEmptyColumns(wp, first, last);
  FmSetBalancingMode(wp, first, last, 0);
}

// Needs a pending item of type 2 and asserts otherwise. The branches that end the page or column
// take it with FmGetWorkItem; the compressing and balancing ones don't, and
// FmAddRectsForNewSection makes that call itself.
void FmNewSection(WPX* wp, FmRect* r) {
  FmWorkItem w{};
  if (!FmTestWorkItem(wp, &w, 2)) WPAsserter(kFile, 240);
  const int kind = EdSectionStartKind(wp, w.bead);
  FmRect *first = nullptr, *last = nullptr;
  rowOf(r, &first, &last);
  if (kind >= 2 && kind <= 4) {
    r->flags |= FM_RECT_ENDSBREAK;
    // The columns to the right are emptied and pinned to where this one ended, so the text after
    // the break isn't laid out in them.
    for (FmRect* c = r + 1; c <= last; ++c) {
      FmCleanRect(wp, c);
      c->start = c->end = r->end;
      c->stopBead = r->end.bead;
      FmDirtyRect(wp, c, 0);
    }
    FmGetWorkItem(wp, &w, 2);
    r->page->breakBead = w.bead;
    return;
  }
  const EdSectionBead* next = sectionAfter(wp, w.bead);
  const int columns = next ? std::max(next->columns, 1) : 1;
  // With the same column count the next section can go on in the next column. Going from 2 columns
  // to 3 needs a new band, so that case falls through to balancing.
  if (kind == 1 && (r->numColumns == columns || r->numColumns <= 1)) {
    r->flags |= FM_RECT_ENDSBREAK;
    FmGetWorkItem(wp, &w, 2);
    return;
  }
  if (kind == 0 && r->numColumns <= 1) FmCompressRect(wp, r);
  else FmBalanceColumns(wp, first, last);
}

// Returns null when the section can't go on in this page: its break kind, page size or orientation
// differs, or no height is left. The work item has been taken by then in every case.
FmRect* FmAddRectsForNewSection(WPX* wp, FmPage* page) {
  FmWorkItem w{};
  if (!FmGetWorkItem(wp, &w, 2)) WPAsserter(kFile, 280);
  const EdSectionBead* next = sectionAfter(wp, w.bead);
  if (!next || (next->breakKind >= 2 && next->breakKind <= 4)) return nullptr;
  const bool landscape = next->orientation & 1;
  const int width = landscape ? next->pageHeight : next->pageWidth, height = landscape ? next->pageWidth : next->pageHeight;
  if (landscape != bool(page->flags & FM_PAGE_LANDSCAPE) || width != page->pageWidth || height != page->pageHeight)
    return nullptr;
  FmRect* last = FmLastFlowRect(wp, page);
  if (!last) return nullptr;
  // The band starts at the foot of the last flow rect, so the columns above must already have
  // their final heights.
  const int top = last->y + last->height;
  int bottom = page->flowY + page->flowHeight;
  FmRect* below = FmFootnoteBarRect(wp, page, 1);
  if (!below) below = FmFootnoteBarRect(wp, page, 2);
  if (!below) below = FmFirstFootnoteRect(wp, page);
  // Footnote material limits the band: its foot moves up to the top of the rect found.
  if (below) bottom = std::min(bottom, below->y);
  if (bottom - top <= 0) return nullptr;
  const int sectionBead = EdGetSectionOfBead(wp, w.bead + 1);
  FmRect* r = FmAddFlowRects(wp, page, 1);
  const EdDocumentStartBead* d = FmDocStartBead(wp);
  const bool mirrored = d && d->facingPages && FmPageParity(page) == 1;
  r->flags = FM_FLOW_RECT;
  // On a mirrored page the binding margin falls on the right. With margins of 100 left, 80 right
  // and 20 binding on a width of 850, x is 120, or 80 when mirrored, and the width is 650 either
  // way.
  r->x = mirrored ? next->rightMargin : next->leftMargin + next->bindingMargin;
  r->y = top;
  r->width = std::max(page->pageWidth - next->leftMargin - next->rightMargin - next->bindingMargin, 0);
  r->height = bottom - top;
  FmDirtyRect(wp, r, 1);
  // The index outlives the split into columns; the result is looked up again rather than relying
  // on r still pointing into the array.
  const int at = FmRectIndex(r);
  FmSplitRectForColumns(wp, r, sectionBead);
  return &page->rects[at];
}
