// Table rows placed in rects. A row is measured by formatting its cells in a scratch
// rect; it goes into the urect that reached it when the urect's room holds it or no
// taller place follows, its cells become urects side by side, and the cells take one
// height when the last of them is formatted. Heading rows are kept measured per
// document so that every page the table continues on can repeat them.
#include "fmrowfit.h"

#include <algorithm>
#include <cstring>

#include "fmrect.h"
#include "fmrow.h"
#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpnav.h"
#include "wptable.h"

namespace {

bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

const EdRowStartBead* rowStart(WPX* wp, int row) {
  return isClass(wp, row, ED_ROW_START) ? WpBead<EdRowStartBead>(wp, row) : nullptr;
}

bool lastInRow(WPX* wp, int ce) { return WpBead<EdCellEndBead>(wp, ce)->cellFlags & ED_CELL_LASTINROW; }

// The CELL_END beads of a row, in order.
std::vector<int> cellEnds(WPX* wp, int row) {
  std::vector<int> out;
  for (int b = row + 1; b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) == ED_ROW_START || WpClassOf(wp, b) == ED_FLOW_END) break;
    if (WpClassOf(wp, b) != ED_CELL_END) continue;
    out.push_back(b);
    if (lastInRow(wp, b)) break;
  }
  return out;
}

// The thickness of one border line of a cell, 0 when it has none.
int borderThickness(WPX* wp, int cellEnd, int which) {
  WpBorderAttrs ba{};
  uint32_t flags = 0;
  if (!isClass(wp, cellEnd, ED_CELL_END) || !WpResolveBorderAttrs(wp, &ba, &flags, cellEnd)) return 0;
  if (!(flags & (1u << which))) return 0;
  return WpTotalLineThickness(wp, &ba.lines[which]);
}

int largestBorder(WPX* wp, int row, int which) {
  int t = 0;
  for (int ce : cellEnds(wp, row)) t = std::max(t, borderThickness(wp, ce, which));
  return t;
}

bool sameLoc(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }

// The CELL_END a cell urect ends after, 0 when there is none.
int cellEndOf(WPX* wp, const FmURect* u) {
  int b = u->end.bead - 1;
  while (b > 1 && isClass(wp, b, ED_MARKER)) --b;
  return isClass(wp, b, ED_CELL_END) ? b : 0;
}

// Whether the row may be cut at a rect's foot and go on in the next: a row of a
// flow whose height follows its cells, and no heading row (which is repeated).
bool mayCutRow(WPX* wp, const FmRect* r, const FmRowInfo* info) {
  const EdRowStartBead* rs = rowStart(wp, info->rowBead);
  if (!rs || !r || FmRectKindOf(r) != FM_FLOW_RECT || info->repeated || rs->heading) return false;
  return rs->heightMode == 0 || rs->heightMode == 2 || rs->heightMode < 0 || rs->heightMode > 3;
}

// The cache: a node list whose nodes start with the next pointer (the document's
// cache resets free it as one).
struct CacheNode {
  void* next;
  int32_t rowBead, repeated, totalWidth, tallest, spaceAbove, spaceBelow, numCells;
  FmCellInfo cells[1];
};

CacheNode* cacheHead(WPX* wp) { return static_cast<CacheNode*>(wp->headingRowCache); }

// A flow rect of the page's section type area, for heading rows measured away
// from any page.
void sectionArea(WPX* wp, FmRect* rect, int* width, int* height) {
  *width = rect ? rect->width : 0;
  *height = rect ? rect->height : 0;
  FmPage* page = rect ? rect->page : nullptr;
  if (!page || !isClass(wp, page->sectionBead, ED_SECTION)) return;
  const auto* s = WpBead<EdSectionBead>(wp, page->sectionBead);
  *width = s->pageWidth - s->leftMargin - s->rightMargin - s->bindingMargin;
  *height = s->pageHeight - s->topMargin - s->bottomMargin;
}

}  // namespace

int FmEffectiveTopBorderHeight(WPX* wp, int row, int prevRow) {
  const EdRowStartBead* rs = rowStart(wp, row);
  if (!rs) return 0;
  int t = largestBorder(wp, row, WP_BORDER_TOP);
  const EdRowStartBead* ps = rowStart(wp, prevRow);
  if (rs->topRowMargin < 1 && ps && ps->bottomRowMargin < 1) t = std::max(t, largestBorder(wp, prevRow, WP_BORDER_BOTTOM));
  return t;
}

int FmEffectiveLeftBorderWidth(WPX* wp, int ce) {
  int w = borderThickness(wp, ce, WP_BORDER_LEFT);
  const int row = WpRowOfBead(wp, ce);
  const int prev = EdTrySearchBackForBeadType(wp, ce - 1, ED_CELL_END, row);
  if (prev && prev > row) w = std::max(w, borderThickness(wp, prev, WP_BORDER_RIGHT));
  return w / 2;
}

int FmEffectiveRightBorderWidth(WPX* wp, int ce) {
  int w = borderThickness(wp, ce, WP_BORDER_RIGHT);
  if (!lastInRow(wp, ce)) {
    const int next = EdTrySearchForBeadType(wp, ce + 1, ED_CELL_END, wp->numBeads - 1);
    if (next) w = std::max(w, borderThickness(wp, next, WP_BORDER_LEFT));
  }
  return w / 2;
}

int FmPrevRowBeadFromRect(WPX*wp, FmRect* r) {
  if (r->numURects < 2) return 0;
  const FmURect& u = r->urects[r->numURects - 2];
  if (!FmURectIsCell(&u) || u.end.bead < 2) return 0;
  int b = u.end.bead - 1;
  while (b > 1 && isClass(wp, b, ED_MARKER)) --b;
  return isClass(wp, b, ED_CELL_END) ? WpRowOfBead(wp, b) : 0;
}

namespace {

// The first text line of a urect (after its border line), or null.
const FmLine* firstTextLine(const FmURect& u) {
  for (int i = 0; i < u.numLines; ++i)
    if (FmLineKindOf(&u.lines[i]) == FM_TEXT_LINE) return &u.lines[i];
  return nullptr;
}

// The cells' widths as the row lays them out in the rect. A column of several
// shares the page with the columns beside it: a row reaching past its column's
// right edge is narrowed to it, each cell in proportion to its width (the last
// takes what rounding leaves), so that it does not run under the next column's
// text. Elsewhere the cells keep their widths and may reach into the margin.
std::vector<int> cellWidths(WPX* wp, const EdRowStartBead* rs, const std::vector<int>& ends, const FmRect* rect) {
  std::vector<int> widths;
  int64_t total = 0;
  bool sound = true;
  for (int ce : ends) {
    const WpCellRec* a = WpBead<EdCellEndBead>(wp, ce)->attrs;
    widths.push_back(a ? a->width : 0);
    total += widths.back();
    sound = sound && widths.back() >= 0;
  }
  const int64_t room = rect ? int64_t{rect->width} - rs->leftIndent : 0;
  if (!rect || rect->numColumns < 2 || FmRectKindOf(rect) != FM_FLOW_RECT || !sound || room <= 0 || total <= room)
    return widths;
  int64_t before = 0, placed = 0;
  for (int& w : widths) {
    before += w;
    const auto reach = int64_t(double(before) * double(room) / double(total));
    w = int(reach - placed);
    placed = reach;
  }
  return widths;
}

// Measures the row; with `from`, only what is left of its cells after they were
// cut in the rect before, each cell from where it goes on.
int measureRow(WPX* wp, int row, int prevRow, int repeated, FmRect* rect, const FmRowCut* from, FmRowInfo* out) {
  const EdRowStartBead* rs = rowStart(wp, row);
  if (!rs) return 0;
  *out = FmRowInfo{};
  out->rowBead = row;
  out->repeated = repeated;
  const int mode = rs->heightMode >= 0 && rs->heightMode <= 3 ? rs->heightMode : 0;
  const bool format = mode != 1;
  out->tallest = mode == 1 || mode == 2 ? rs->height : 0;
  const int top = FmEffectiveTopBorderHeight(wp, row, prevRow);
  // The scratch rect formats the cells with no work items queued.
  FmRect scratch{};
  scratch.page = rect ? rect->page : nullptr;
  scratch.flags = uint8_t(rect ? FmRectKindOf(rect) : FM_FLOW_RECT);
  scratch.flags2 = FM_RECT2_BALANCING;
  scratch.width = rect ? rect->width : 0;
  // As high as the measured rect: a cell never shows more than a rect holds.
  scratch.height = rect && rect->height > 0 ? rect->height : 15840;
  std::vector<FmWorkItem> items(wp->workItems, wp->workItems + wp->numWorkItems);
  int bottom = 0, next = row;
  const std::vector<int> ends = cellEnds(wp, row);
  if (from && from->numCells != int(ends.size())) return 0;
  const std::vector<int> widths = cellWidths(wp, rs, ends, rect);
  for (size_t k = 0; k < ends.size(); ++k) {
    const int ce = ends[k];
    const EdCellEndBead* cb = WpBead<EdCellEndBead>(wp, ce);
    FmCellInfo c{};
    c.bead = ce;
    c.flag = (cb->cellFlags >> 1) & 1;
    const WpCellRec* a = cb->attrs;
    c.width = widths[k];
    c.leftInset = std::max(a ? int(a->leftCellMargin) : 0, FmEffectiveLeftBorderWidth(wp, ce));
    c.rightInset = std::max(a ? int(a->rightCellMargin) : 0, FmEffectiveRightBorderWidth(wp, ce));
    c.topInset = std::max(top, a ? int(a->topCellMargin) : 0);
    c.bottomInset = a ? a->bottomCellMargin : 0;
    out->cells.push_back(c);
    out->totalWidth += c.width;
    bottom = std::max(bottom, borderThickness(wp, ce, WP_BORDER_BOTTOM));
    int status = FM_CELL_END;
    if (format) {
      scratch.start = from ? from->at[k] : WpLoc{next, 0};
      FmURect* u = FmInsertURects(wp, &scratch, 0, 1);
      u->flags = uint8_t(FM_CELL_URECT | FM_URECT_DIRTY | (repeated ? FM_URECT_HEADING : 0));
      u->width = c.width;
      u->height = scratch.height;
      u->leftInset = c.leftInset;
      u->rightInset = c.rightInset;
      u->topInset = c.topInset;
      u->bottomInset = c.bottomInset;
      status = FmFormatURect(wp, u);
      const int h = scratch.urects[0].heightUsed;
      if (mode == 3) out->tallest = h > rs->height ? rs->height : std::max(out->tallest, h);
      else out->tallest = std::max(out->tallest, h);
      if (const FmLine* l = firstTextLine(scratch.urects[0]))
        out->leastPart = std::max(out->leastPart, c.topInset + l->height + c.bottomInset);
      FmCleanRect(wp, &scratch);
    }
    next = ce + 1;
    if (status == FM_FRM_END) break;
  }
  if (format) {
    FmClearAllWorkItems(wp);
    for (const FmWorkItem& w : items) FmAddWorkItem(wp, &w);
  }
  out->spaceAbove = rs->topRowMargin;
  out->spaceBelow = rs->bottomRowMargin;
  if (const EdRowStartBead* next = rowStart(wp, WpFindNextRowInTable(wp, row))) {
    const int s = next->topRowMargin + rs->bottomRowMargin;
    if (s > 0 && s < bottom) out->spaceBelow += bottom - s;
  } else {
    out->spaceBelow += bottom;
  }
  return 1;
}

}  // namespace

int FmDoGetRowInfo(WPX* wp, int row, int prevRow, int repeated, FmRect* rect, FmRowInfo* out) {
  return measureRow(wp, row, prevRow, repeated, rect, nullptr, out);
}

int FmHeadingRowInfoFromCache(WPX* wp, int row, int repeated, FmRowInfo* out) {
  for (CacheNode* n = cacheHead(wp); n; n = static_cast<CacheNode*>(n->next)) {
    if (n->rowBead != row || n->repeated != repeated) continue;
    *out = FmRowInfo{};
    out->rowBead = row;
    out->repeated = repeated;
    out->totalWidth = n->totalWidth;
    out->tallest = n->tallest;
    out->spaceAbove = n->spaceAbove;
    out->spaceBelow = n->spaceBelow;
    out->cells.assign(n->cells, n->cells + n->numCells);
    return 1;
  }
  return 0;
}

void FmAddHeadingRowInfoToCache(WPX* wp, const FmRowInfo* info) {
  const size_t cells = std::max<size_t>(info->cells.size(), 1);
  auto* n = static_cast<CacheNode*>(FmAlloc(wp, sizeof(CacheNode) + (cells - 1) * sizeof(FmCellInfo)));
  n->rowBead = info->rowBead;
  n->repeated = info->repeated;
  n->totalWidth = info->totalWidth;
  n->tallest = info->tallest;
  n->spaceAbove = info->spaceAbove;
  n->spaceBelow = info->spaceBelow;
  n->numCells = int32_t(info->cells.size());
  if (!info->cells.empty()) std::memcpy(n->cells, info->cells.data(), info->cells.size() * sizeof(FmCellInfo));
  // Appended, so that the walk meets the rows in their order.
  void** link = &wp->headingRowCache;
  while (*link) link = static_cast<void**>(*link);
  *link = n;
}

int FmDeleteHeadingRowInfoByBead(WPX* wp, int row) {
  for (void** link = &wp->headingRowCache; *link; link = static_cast<void**>(*link)) {
    auto* n = static_cast<CacheNode*>(*link);
    if (n->rowBead != row) continue;
    *link = n->next;
    FmFree(wp, n);
    return 1;
  }
  return 0;
}

int FmGetHeadingRowInfo(WPX* wp, int row, int first, FmRect* rect, FmRowInfo* out) {
  if (!WpBeadInRealHeadingRow(wp, row) || !first) return 0;
  const int repeated = rect && rect->headingRowBead && WpBeadsInSameTable(wp, rect->headingRowBead, row) ? 1 : 0;
  int count = 0, extent = 0, height = 0;
  bool found = false;
  // Heading rows of a table in columns fit the column, as its other rows do: they
  // are measured there each time, the cache holding those of the section's width.
  const bool inColumns = rect && rect->numColumns > 1 && FmRectKindOf(rect) == FM_FLOW_RECT;
  for (int r = first; r && WpBead<EdRowStartBead>(wp, r)->heading; r = WpFindNextRowInTable(wp, r)) {
    FmRowInfo info;
    if (inColumns || !FmHeadingRowInfoFromCache(wp, r, repeated, &info)) {
      FmRect area{};
      area.page = rect ? rect->page : nullptr;
      area.flags = FM_FLOW_RECT;
      sectionArea(wp, rect, &area.width, &area.height);
      if (inColumns) {
        area.numColumns = rect->numColumns;
        area.width = rect->width;
      }
      if (!FmDoGetRowInfo(wp, r, WpFindPrevRowInTable(wp, r), repeated, &area, &info)) return 0;
      if (!inColumns) FmAddHeadingRowInfoToCache(wp, &info);
    }
    ++count;
    extent = std::max(extent, WpBead<EdRowStartBead>(wp, r)->leftIndent + info.totalWidth);
    height += info.spaceAbove + info.tallest + info.spaceBelow;
    if (r == row) {
      *out = info;
      found = true;
    }
  }
  if (!found) return 0;
  out->firstHeadingRow = first;
  out->headingCount = count;
  out->headingExtent = extent;
  out->headingHeight = height;
  return 1;
}

int FmGetRowInfo(WPX* wp, int row, FmRect* rect, FmRowInfo* out) {
  const int first = WpGetFirstHeadingRow(wp, row);
  if (first && WpBeadInRealHeadingRow(wp, row) && FmGetHeadingRowInfo(wp, row, first, rect, out)) return 1;
  if (!FmDoGetRowInfo(wp, row, FmPrevRowBeadFromRect(wp, rect), 0, rect, out)) return 0;
  if (first) {
    FmRowInfo heading;
    if (FmGetHeadingRowInfo(wp, first, first, rect, &heading)) {
      out->firstHeadingRow = first;
      out->headingCount = heading.headingCount;
      out->headingExtent = heading.headingExtent;
      out->headingHeight = heading.headingHeight;
    }
  }
  return 1;
}

int FmURectBestForRow(WPX* wp, FmURect* u, const FmRowInfo* info) {
  const EdRowStartBead* rs = rowStart(wp, info->rowBead);
  if (!rs) return 0;
  int need = info->spaceAbove + info->tallest + info->spaceBelow;
  const int reach = rs->leftIndent + info->totalWidth;
  const int room = u->height - u->heightUsed + u->spaceBelow;
  if (u->width < reach && (FmWiderURectExists(wp, u, need) || FmWiderURectExists(wp, u, room))) return 0;
  auto fits = [&](int h) {
    return room >= h || (!FmTallerURectExists(wp, u, reach, 0) && !FmTallerURectExists(wp, u, u->width, 0));
  };
  // A row taller than the room is cut there when the first line of each cell fits:
  // the rest of its cells goes on in the next rect.
  if (!fits(need))
    return mayCutRow(wp, u->rect, info) && room >= info->spaceAbove + info->leastPart + info->spaceBelow ? 1 : 0;
  FmRect* r = u->rect;
  if (FmRectKindOf(r) == FM_FLOW_RECT && info->headingHeight &&
      (r->start.bead == u->start.bead || r->start.bead == info->firstHeadingRow)) {
    need += info->headingHeight;
    return fits(need) ? 1 : 0;
  }
  return 1;
}

void FmSplitURectForRow(WPX* wp, FmURect* u, const FmRowInfo* info) {
  const EdRowStartBead* rs = rowStart(wp, info->rowBead);
  FmRect* r = u->rect;
  const int index = FmURectIndex(u);
  const int spare = u->height - u->heightUsed;
  const int need = info->spaceAbove + info->tallest + info->spaceBelow;
  const int room = spare + u->spaceBelow;
  // A row cut at the foot keeps its margins and bottom border in the room, and
  // ends above a line that goes on with its note.
  const bool cut = need > room && mayCutRow(wp, r, info);
  int cellHeight = cut ? std::max(std::min(info->tallest, room - info->spaceAbove - info->spaceBelow), 0)
                       : std::min(info->tallest, room);
  const int n = int(info->cells.size());
  const FmPage* page = r->page;
  const int top = u->y + u->heightUsed + info->spaceAbove;
  if (cut && n && page && page->cutRowBead == info->rowBead && page->cutRowAbove > top) {
    int inset = info->cells[0].bottomInset;
    for (const FmCellInfo& c : info->cells) inset = std::min(inset, c.bottomInset);
    cellHeight = std::min(cellHeight, page->cutRowAbove - top + inset);
  }
  const bool extra = spare > need;
  const bool heading = r->headingRowBead && WpBeadInRealHeadingRow(wp, info->rowBead) &&
                       WpBeadsInSameTable(wp, r->headingRowBead, info->rowBead);
  const int ux = u->x, uy = u->y + u->heightUsed, uw = u->width;
  int x = ux;
  switch (rs ? rs->justify : 0) {
    case 0: x = ux + rs->leftIndent; break;
    case 1: x = ux + (uw - info->totalWidth) / 2 + rs->leftIndent / 2; break;
    case 2: x = ux + uw - info->totalWidth; break;
    default: break;
  }
  FmInsertURects(wp, r, index + 1, n + (extra ? 1 : 0));
  for (int k = 0; k < n; ++k) {
    const FmCellInfo& c = info->cells[k];
    FmURect& cell = r->urects[index + 1 + k];
    cell.flags = uint8_t(FM_CELL_URECT | FM_URECT_DIRTY | (c.flag ? FM_URECT_CELLFLAG : 0) |
                         (heading ? FM_URECT_HEADING : 0));
    cell.x = x;
    cell.y = uy + info->spaceAbove;
    cell.width = c.width;
    cell.height = cellHeight;
    cell.leftInset = c.leftInset;
    cell.rightInset = c.rightInset;
    cell.topInset = c.topInset;
    cell.bottomInset = c.bottomInset;
    x += c.width;
  }
  if (extra) {
    FmURect& below = r->urects[index + 1 + n];
    below.flags = FM_PLAIN_URECT | FM_URECT_DIRTY;
    below.x = ux;
    below.y = uy + need;
    below.width = uw;
    below.height = spare - need;
  }
  FmURect& before = r->urects[index];
  before.height = before.heightUsed;
  if (before.start.bead == before.end.bead && before.start.offset == before.end.offset) FmDestroyURects(wp, r, index, 1);
  FmSetURectExtraHeights(wp, r);
}

int FmFitRowInURect(WPX* wp, FmURect* u, int row) {
  // Rows start from plain urects: a cell that meets a row start (a row begun inside
  // another) ends there.
  if (!isClass(wp, row, ED_ROW_START) || FmURectIsCell(u)) return 0;
  FmRect* r = u->rect;
  const int index = FmURectIndex(u);
  if (index + 1 < r->numURects && FmURectIsCell(&r->urects[index + 1])) return 0;
  // A row stands once in a rect: one whose cells took nothing (a frame's material
  // ends inside it) is not placed again below itself.
  for (int i = 0; i < index; ++i)
    if (FmURectIsCell(&r->urects[i]) && r->urects[i].start.bead == row) return 0;
  FmRowInfo info;
  if (!FmGetRowInfo(wp, row, r, &info) || info.cells.empty()) return 0;
  if (!FmURectBestForRow(wp, u, &info)) return 0;
  FmSplitURectForRow(wp, u, &info);
  return 1;
}

int FmFitRowPartInURect(WPX* wp, FmURect* u) {
  FmRect* r = u->rect;
  const FmRowCut& from = r->rowResumed;
  if (!from.row || FmURectIsCell(u) || !FmSetURectStart(wp, u) || !sameLoc(u->start, r->start)) return 0;
  const int index = FmURectIndex(u);
  for (int i = 0; i < index; ++i)
    if (r->urects[i].flags & FM_URECT_RESUMED) return 0;
  FmRowInfo info;
  if (!measureRow(wp, from.row, 0, 0, r, &from, &info) || info.cells.empty()) return 0;
  // The urect holds nothing of its own: the row's cells take its place.
  FmCleanURect(wp, u);
  u->end = u->start;
  FmSplitURectForRow(wp, u, &info);
  const int first = FmURectIsCell(&r->urects[index]) ? index : index + 1;
  for (size_t k = 0; k < info.cells.size(); ++k) r->urects[first + int(k)].flags |= FM_URECT_RESUMED;
  return 1;
}

int FmResumedCellStart(WPX*, const FmURect* u, WpLoc* start) {
  if (!(u->flags & FM_URECT_RESUMED) || !u->rect) return 0;
  const FmRect* r = u->rect;
  int k = 0;
  for (int i = FmURectIndex(u) - 1; i >= 0 && (r->urects[i].flags & FM_URECT_RESUMED); --i) ++k;
  if (!r->rowResumed.row || k >= r->rowResumed.numCells) return 0;
  *start = r->rowResumed.at[k];
  return 1;
}

void FmSetRowCut(WPX* wp, FmRect* r) {
  FmFreeRowCut(wp, &r->rowCut);
  if (FmRectKindOf(r) != FM_FLOW_RECT || !r->numURects) return;
  FmURect* tail = &r->urects[r->numURects - 1];
  FmURect *first = nullptr, *last = nullptr;
  if (!FmURectIsCell(tail) || !FmFindTableRowEndUrects(wp, tail, &first, &last) || last != tail) return;
  FmRowInfo info;
  info.rowBead = (first->flags & FM_URECT_RESUMED) ? r->rowResumed.row : first->start.bead;
  if (!mayCutRow(wp, r, &info)) return;
  const int n = int(last - first) + 1;
  std::vector<WpLoc> at(static_cast<size_t>(n));
  WpLoc end{};
  for (int k = 0; k < n; ++k) {
    const FmURect& c = first[k];
    const int ce = cellEndOf(wp, &c);
    if (!ce) return;
    // A cell placed whole goes on with its last paragraph mark, an empty line.
    int mark = ce - 1;
    while (mark > first->start.bead && isClass(wp, mark, ED_MARKER)) --mark;
    at[k] = {isClass(wp, mark, ED_PARAGRAPH) ? mark : ce, 0};
    // The cell's last line goes on in the cell: the lines after it did not fit.
    for (int i = c.numLines - 1; i >= 0; --i) {
      const FmLine& l = c.lines[i];
      if (FmLineKindOf(&l) != FM_TEXT_LINE) continue;
      if ((l.status == FM_MORE || l.status == FM_CONT) && l.end.bead && WpLocLessThanLoc(wp, l.end, {ce, 0})) {
        at[k] = l.end;
        if (!end.bead || WpLocLessThanLoc(wp, at[k], end)) end = at[k];
      }
      break;
    }
  }
  // The rect ends where the first of the cells goes on; one that would end where
  // it started took nothing more of any cell and cuts nothing.
  if (!end.bead || !WpLocLessThanLoc(wp, r->start, end)) return;
  r->rowCut.row = info.rowBead;
  r->rowCut.numCells = n;
  r->rowCut.at = static_cast<WpLoc*>(FmAlloc(wp, size_t(n) * sizeof(WpLoc)));
  std::copy(at.begin(), at.end(), r->rowCut.at);
  r->rowCut.next = end;
  r->end = end;
}

int FmRowCutHolds(WPX* wp, const FmRect* r, WpLoc loc) {
  const FmRowCut& cut = r->rowCut;
  if (!cut.row || loc.bead <= cut.row) return 0;
  const std::vector<int> ends = cellEnds(wp, cut.row);
  if (int(ends.size()) != cut.numCells) return 0;
  for (int k = 0; k < cut.numCells; ++k) {
    if (loc.bead <= ends[k]) return WpLocLessThanLoc(wp, loc, cut.at[k]) ? 1 : 0;
  }
  return 0;
}

int FmResumeRowCut(WPX* wp, FmRect* r, const FmRect* before) {
  static const FmRowCut none{};
  const FmRowCut& cut = before && before->rowCut.row ? before->rowCut : none;
  const FmRowCut& had = r->rowResumed;
  if (!cut.row && !had.row) return 0;
  if (cut.row == had.row && cut.numCells == had.numCells && std::equal(cut.at, cut.at + cut.numCells, had.at, sameLoc))
    return 0;
  FmCopyRowCut(wp, &cut, &r->rowResumed);
  return 1;
}

void FmAdjustCellHeight(WPX* wp, FmURect* u, int row) {
  const EdRowStartBead* rs = rowStart(wp, row);
  if (!rs) return;
  if (rs->heightMode == 2) u->height = std::max(u->height, rs->height);
  if (rs->heightMode == 3) {
    u->height = std::min(u->height, rs->height);
    u->heightUsed = std::min(u->heightUsed, rs->height);
  }
}

int FmRectSetRowCellHeights(WPX* wp, FmURect* first, int count) {
  const int row = isClass(wp, first->start.bead, ED_ROW_START) ? first->start.bead : WpRowOfBead(wp, first->start.bead);
  const EdRowStartBead* rs = rowStart(wp, row);
  if (!rs || count < 1) return 2;
  int tallest = 0;
  bool cut = false;
  for (int k = 0; k < count; ++k) {
    tallest = std::max(tallest, first[k].heightUsed);
    const FmURect& c = first[k];
    if (c.numLines && c.lines[c.numLines - 1].status == FM_MORE) cut = true;
  }
  for (int k = 0; k < count; ++k) {
    FmURect& c = first[k];
    int h = tallest;
    switch (rs->heightMode) {
      case 1: h = tallest <= rs->height ? rs->height : c.height; break;
      case 2: h = std::max(tallest, rs->height); break;
      case 3:
        // A cell cut at the height makes the whole row that high, so that its
        // cells stay one height.
        if (cut) h = rs->height;
        else if (tallest > rs->height) return 0;
        break;
      default: break;
    }
    c.height = h;
    if (c.numLines && FmLineKindOf(&c.lines[0]) == FM_BORDER_LINE) {
      FmLine& bl = c.lines[0];
      bl.height = h;
      for (int g = 0; g < bl.numGobs; ++g) {
        FmGob& gob = bl.gobs[g];
        if (gob.kind == FM_LEFT_BRDR || gob.kind == FM_RIGHT_BRDR || gob.kind == FM_SHADING) gob.height = h;
        if (gob.kind == FM_BOTTOM_BRDR) gob.y = c.y + h - gob.height;
      }
    }
    FmAlignCellMatterVertically(wp, &c);
  }
  return 2;
}

int FmSetRowHeight(WPX* wp, FmURect* u) {
  FmURect *first = nullptr, *last = nullptr;
  int b = u->end.bead - 1;
  while (b > 1 && isClass(wp, b, ED_MARKER)) --b;
  if (!isClass(wp, b, ED_CELL_END) || !lastInRow(wp, b)) return 2;
  const int n = FmFindTableRowEndUrects(wp, u, &first, &last);
  if (!n || !first) return 2;
  return FmRectSetRowCellHeights(wp, first, int(last - first) + 1);
}

int FmDeleteOrphanedHeadingRows(WPX* wp, FmRect* r) {
  if (!r->numURects || !r->end.bead) return 0;
  int b = r->end.offset > 0 ? r->end.bead : r->end.bead - 1;
  while (b > 1 && isClass(wp, b, ED_MARKER)) --b;
  if (!isClass(wp, b, ED_CELL_END) || !WpBeadInRealHeadingRow(wp, b)) return 0;
  const int first = WpGetFirstHeadingRow(wp, b);
  if (r->start.bead < first) {
    for (int i = r->numURects - 1; i >= 0; --i)
      if (r->urects[i].start.bead >= first) FmDestroyURects(wp, r, i, 1);
    return 2;
  }
  return (r->urects[r->numURects - 1].flags & FM_URECT_HEADING) ? 1 : 0;
}

namespace {

// The first gob of the kind in the cell's border line.
FmGob* cellBorderGob(FmURect* u, int kind) {
  if (!FmURectIsCell(u) || !u->numLines || FmLineKindOf(&u->lines[0]) != FM_BORDER_LINE) return nullptr;
  FmLine& l = u->lines[0];
  for (int g = 0; g < l.numGobs; ++g)
    if (l.gobs[g].kind == kind) return &l.gobs[g];
  return nullptr;
}

bool borderLine(WPX* wp, const FmURect* u, int which, WpBorderLine* out) {
  WpBorderAttrs ba{};
  uint32_t flags = 0;
  const int ce = cellEndOf(wp, u);
  if (!ce || !WpResolveBorderAttrs(wp, &ba, &flags, ce) || !(flags & (1u << which))) return false;
  *out = ba.lines[which];
  return true;
}

}  // namespace

FmGob* FmLeftCellBorderGob(WPX*, FmURect* u) { return cellBorderGob(u, FM_LEFT_BRDR); }
FmGob* FmRightCellBorderGob(WPX*, FmURect* u) { return cellBorderGob(u, FM_RIGHT_BRDR); }

int FmRectHasCellBorders(WPX*, FmRect* r) {
  for (int i = 0; i < r->numURects; ++i)
    if (FmURectIsCell(&r->urects[i]) && r->urects[i].numLines && FmLineKindOf(&r->urects[i].lines[0]) == FM_BORDER_LINE)
      return 1;
  return 0;
}

void FmResolveCellBorderGobs(WPX* wp, FmRect* r) {
  if (!FmRectHasCellBorders(wp, r)) return;
  // Where two cells of a row meet only the stronger of their borders is drawn: the
  // thicker line, at equal thickness the darker, at equal darkness the right one.
  for (int i = 0; i + 1 < r->numURects; ++i) {
    FmURect* a = &r->urects[i];
    FmURect* b = FmNextCellURect(wp, a);
    if (!b) continue;
    FmGob* right = FmRightCellBorderGob(wp, a);
    FmGob* left = FmLeftCellBorderGob(wp, b);
    WpBorderLine la{}, lb{};
    if (!right || !left || !borderLine(wp, a, WP_BORDER_RIGHT, &la) || !borderLine(wp, b, WP_BORDER_LEFT, &lb)) continue;
    const bool rightWins = WpEffectiveBorderLine(wp, &la, &lb) == &la;
    FmGob* loser = rightWins ? left : right;
    FmLine* line = loser->line;
    FmDestroyGobs(wp, line, int(loser - line->gobs), 1);
    // A border line left without gobs goes.
    if (!line->numGobs) FmDestroyLines(wp, line->urect, 0, 1);
  }
}
