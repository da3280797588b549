/*
 * Keeps the rows and columns a view shows as inclusive pairs of first and last line, stored at the
 * end of the view record; a line in no pair is hidden. ssViewSpans hands out a copy and
 * ssSetViewSpans writes both kinds back, resizing the record, so a ViewObj pointer has to be
 * fetched again after a hide or reveal. vfy_hdrvl restores the sorted, merged form that the
 * bounds, the hidden test and the scrolling rely on. Titles are separate lists of lines that are
 * hidden as well, and inserting or deleting lines moves both. Page breaks are numbers in an array
 * of their own.
 */
#include "viewspans.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "entrysvc.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "shared.h"
#include "uisvc.h"
#include "verify.h"
#include "views.h"
#include "zarray.h"

namespace {

// Null for id 0 and for an object of another type, so callers can pass an unchecked id and test
// the result.
ViewObj* viewOf(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}

int boundOf(bool isRow) { return isRow ? SS_LAST_ROW : SS_LAST_COL; }

// The view's title entries of one kind.
std::vector<int> titlesOf(const ViewObj* v, bool isRow) {
  std::vector<int> out;
  // The stored count is capped at VIEW_TITLES, so a larger one cannot read past the fixed array.
  if (isRow) out.assign(v->titleRows, v->titleRows + std::min<int>(v->nTitleRows, VIEW_TITLES));
  else out.assign(v->titleCols, v->titleCols + std::min<int>(v->nTitleCols, VIEW_TITLES));
  return out;
}

// Entries beyond VIEW_TITLES are dropped without notice; SetATitle therefore checks for a full
// list before it adds one.
void setTitles(ViewObj* v, bool isRow, const std::vector<int>& titles) {
  const int n = std::min<int>(int(titles.size()), VIEW_TITLES);
  for (int i = 0; i < n; ++i) {
    if (isRow) v->titleRows[i] = titles[size_t(i)];
    else v->titleCols[i] = int16_t(titles[size_t(i)]);
  }
  if (isRow) v->nTitleRows = int16_t(n);
  else v->nTitleCols = int16_t(n);
}

// Shows again (or hides) the title entries that pass the test.
template <typename Test>
void titlesShown(SSX* ctx, uint32_t id, bool isRow, bool show, Test test) {
  const ViewObj* v = viewOf(ctx, id);
  if (!v) return;
  // titlesOf returns a copy, so the loop survives the record being resized by each hide or reveal.
  // These calls skip the checks of hideChecked: no bell, and no refusal when the last shown line
  // goes.
  for (int t : titlesOf(v, isRow)) {
    if (!test(t)) continue;
    if (show) ssRevealLines(ctx, id, isRow, t, t);
    else ssHideLines(ctx, id, isRow, t, t);
  }
}

}  // namespace

namespace {

// The view's pairs of one kind as they lie in its record, and their count.
const int32_t* spansOf(const ViewObj* v, bool isRow, int* count) {
  *count = isRow ? v->nRowSpans : v->nColSpans;
  // Each pair takes two integers and the rows come first: with 3 row pairs the column pairs start
  // at spans[6].
  return isRow ? v->spans : v->spans + 2 * v->nRowSpans;
}

// Read straight from the record: a find asks this of every cell it passes.
bool viewShows(SSX* ctx, uint32_t id, bool isRow, int line) {
  const ViewObj* v = viewOf(ctx, id);
  if (!v) return false;
  int n = 0;
  const int32_t* p = spansOf(v, isRow, &n);
  // A negative start marks a dropped pair, which shows nothing and is passed over.
  for (int i = 0; i < n; ++i)
    if (p[2 * i] >= 0 && line >= p[2 * i] && line <= p[2 * i + 1]) return true;
  return false;
}

}  // namespace

SpanList ssViewSpans(SSX* ctx, uint32_t id, bool isRow) {
  SpanList out;
  const ViewObj* v = viewOf(ctx, id);
  if (!v) return out;
  int n = 0;
  const int32_t* p = spansOf(v, isRow, &n);
  for (int i = 0; i < n; ++i) out.emplace_back(p[2 * i], p[2 * i + 1]);
  return out;
}

// Both kinds share one array, so changing either rewrites both: a row pair more or less moves
// where the columns begin. The kind not being set is copied out before the resize.
void ssSetViewSpans(SSX* ctx, uint32_t id, bool isRow, const SpanList& spans) {
  if (!viewOf(ctx, id)) return;
  SpanList rows = isRow ? spans : ssViewSpans(ctx, id, true);
  SpanList cols = isRow ? ssViewSpans(ctx, id, false) : spans;
  // Nothing shown of a kind is one dropped pair.
  if (rows.empty()) rows.emplace_back(-1, -1);
  if (cols.empty()) cols.emplace_back(-1, -1);
  const size_t words = 2 * (rows.size() + cols.size());
  // The size is the fixed record plus two integers a pair: 2 row pairs and 1 column pair need 6.
  // On failure nothing is written here, neither pairs nor counts.
  if (objResize(ctx, id, long(sizeof(ViewObj) + words * sizeof(int32_t))) != 0) return;
  // Looked up only after the resize, as an earlier pointer may no longer hold.
  ViewObj* v = viewOf(ctx, id);
  v->nRowSpans = int32_t(rows.size());
  v->nColSpans = int32_t(cols.size());
  int32_t* p = v->spans;
  for (const auto& [a, b] : rows) *p++ = a, *p++ = b;
  for (const auto& [a, b] : cols) *p++ = a, *p++ = b;
  v->dispChanged = 1;
}

// Brings one kind into normal form: dropped and reversed pairs go, the rest are sorted and joined.
// Note that the flag is isCol, the opposite of the isRow used by the other span functions.
void vfy_hdrvl(SSX* ctx, uint32_t id, int isCol) {
  SpanList in = ssViewSpans(ctx, id, !isCol), out;
  in.erase(std::remove_if(in.begin(), in.end(), [](const auto& p) { return p.first < 0 || p.second < p.first; }),
           in.end());
  std::sort(in.begin(), in.end());
  for (const auto& p : in) {
    // Pairs that merely touch are joined too: {0,4} and {5,9} become {0,9}. The max is for a pair
    // lying inside the one before: {0,9} and {2,4} must still end at 9.
    if (!out.empty() && p.first <= out.back().second + 1) out.back().second = std::max(out.back().second, p.second);
    else out.push_back(p);
  }
  ssSetViewSpans(ctx, id, !isCol, out);
}

// Cuts the range out of each pair it meets, leaving up to two remnants: hiding 3-5 in {0,99} gives
// {0,2} and {6,99}. The order of the pairs is kept, so sorted input needs no vfy_hdrvl afterwards.
void ssHideLines(SSX* ctx, uint32_t id, bool isRow, int first, int last) {
  SpanList out;
  for (const auto& [a, b] : ssViewSpans(ctx, id, isRow)) {
    if (a < 0 || b < first || a > last) {
      out.emplace_back(a, b);
      continue;
    }
    if (a < first) out.emplace_back(a, first - 1);
    if (b > last) out.emplace_back(last + 1, b);
  }
  ssSetViewSpans(ctx, id, isRow, out);
}

void ssRevealLines(SSX* ctx, uint32_t id, bool isRow, int first, int last) {
  SpanList spans = ssViewSpans(ctx, id, isRow);
  // The new pair may overlap others or lie out of order until vfy_hdrvl merges it. A reversed or
  // negative range is thrown out there and so changes nothing.
  spans.emplace_back(first, last);
  ssSetViewSpans(ctx, id, isRow, spans);
  vfy_hdrvl(ctx, id, isRow ? 0 : 1);
}

// The override wins over the window's own view; 0 means there is neither, which viewOf turns into
// null.
uint32_t ssGetCurView(SSX* ctx) {
  if (ctx->viewOverride) return ctx->viewOverride;
  return ctx->curWin ? ctx->curWin->view : 0;
}

namespace {
uint32_t currentView(SSX* ctx) { return ssGetCurView(ctx); }
}  // namespace

namespace {

// The hide behind HideRows and HideCols. It returns 1 when done and 0 when there is no view, the
// range is out of bounds, or nothing would stay shown.
int hideChecked(SSX* ctx, bool isRow, int first, int last) {
  const uint32_t view = currentView(ctx);
  if (!viewOf(ctx, view)) return 0;
  const int bound = boundOf(isRow);
  if (first < 0 || last > bound || first > last) {
    SSFault(ctx, __FILE__, __LINE__);
    return 0;
  }
  const SpanList spans = ssViewSpans(ctx, view, isRow);
  bool othersShown = false;
  for (const auto& [a, b] : spans) othersShown |= a >= 0 && (a < first || b > last);
  if (!othersShown) {
    if (!ctx->quiet) bellmsg(ctx, isRow ? 20564 : 20563);
    return 0;
  }
  ssHideLines(ctx, view, isRow, first, last);
  if (SSWin* w = ctx->curWin) {
    const int top = isRow ? w->topLeft.row : w->topLeft.col;
    // A window whose top line has just been hidden has to be scrolled to a shown one.
    if (top >= first && top <= last) {
      // The next shown line after the range, or the last shown one before it when the
      // range runs to the end of the sheet.
      int to = -1;
      // Needs the pairs in ascending order. With {0,4} and {8,9} left after hiding 5-7, to is
      // first 4, then 8 ends the search; with only {0,4} left it stays 4.
      for (const auto& [a, b] : ssViewSpans(ctx, view, isRow)) {
        if (a > last) {
          to = a;
          break;
        }
        if (a >= 0) to = b;
      }
      if (isRow) w->topLeft.row = to;
      else w->topLeft.col = int16_t(to);
    }
  }
  return 1;
}

}  // namespace

int HideRows(SSX* ctx, int first, int last) { return hideChecked(ctx, true, first, last); }
int HideCols(SSX* ctx, int first, int last) { return hideChecked(ctx, false, first, last); }
void RvlRows(SSX* ctx, int first, int last) { ssRevealLines(ctx, currentView(ctx), true, first, last); }
void RvlCols(SSX* ctx, int first, int last) { ssRevealLines(ctx, currentView(ctx), false, first, last); }
void RvlGen(SSX* ctx, int first, int last, int axis) { ssRevealLines(ctx, currentView(ctx), axis == 0, first, last); }

// Tells whether the ranges a-b and c-e share a line. Ends are inclusive, so 1-3 and 3-5 do.
int Xsects(SSX*, int a, int b, int c, int e) { return a <= e && c <= b ? 1 : 0; }

// Swaps shown and hidden lines on one axis by revealing all and then hiding what was shown: {0,4}
// becomes {5,bound}. If everything was shown, hideChecked refuses the hide and everything stays
// shown.
void HideReverse(SSX* ctx, int axis) {
  const bool isRow = axis == 0;
  const SpanList before = ssViewSpans(ctx, currentView(ctx), isRow);
  ssRevealLines(ctx, currentView(ctx), isRow, 0, boundOf(isRow));
  for (const auto& [a, b] : before)
    if (a >= 0) hideChecked(ctx, isRow, a, b);
}

int AnyHidden(SSX* ctx, int axis) {
  const bool isRow = axis == 0;
  const SpanList spans = ssViewSpans(ctx, currentView(ctx), isRow);
  // Relies on merged pairs: {0,4} and {5,bound} hide nothing but would still count as hidden. An
  // id that is no view also answers 1, since its list is empty.
  return spans.size() == 1 && spans[0].first == 0 && spans[0].second == boundOf(isRow) ? 0 : 1;
}

int RowVisible(SSX* ctx, int row, uint32_t viewId) { return viewShows(ctx, viewId, true, row); }
int ColVisible(SSX* ctx, int col, uint32_t viewId) { return viewShows(ctx, viewId, false, col); }
int CellVisible(SSX* ctx, const Coord* cell) {
  return RowVisible(ctx, cell->row, currentView(ctx)) && ColVisible(ctx, cell->col, currentView(ctx));
}

namespace {

// Breaks are compared as 16-bit values: a row is its own number, a column is 0xFFFF with the
// number's bits flipped out of it.
uint32_t breakAt(SSX* ctx, uint32_t list, int i) { return zReadArray(ctx, list, nullptr, i, nullptr) & 0xFFFF; }
int breakCount(SSX* ctx, uint32_t list) { return ArrayHdr(ctx, list) ? zSizeArray(ctx, list) : 0; }
// A range across the full width stands for rows; anything narrower is taken as columns.
bool wholeRows(const Rng* r) { return r->col1 == 0 && r->col2 == SS_LAST_COL; }

}  // namespace

void SetRstIPageBrk(SSX* ctx, const Rng* range, int command, uint32_t list) {
  if (!ArrayHdr(ctx, list)) return;
  const bool rows = wholeRows(range);
  if (command == PAGEBRK_SET || command == PAGEBRK_TOGGLE) {
    // The break goes at the start of the range. Row 3 is stored as 3, column 3 as 0xFFFC; a value
    // already in the list is not added twice.
    const uint32_t value = rows ? uint32_t(range->row1) : 0xFFFFu ^ uint32_t(range->col1);
    for (int i = 0, n = breakCount(ctx, list); i < n; ++i)
      if (breakAt(ctx, list, i) == value) return;
    zAppendId(ctx, list, value);
  } else if (command == PAGEBRK_CLEAR) {
    // Flipping the bits reverses the order of columns, so the last column gives the lower limit:
    // columns 1-3 are the values 0xFFFC to 0xFFFE.
    const uint32_t lo = rows ? uint32_t(range->row1) : 0xFFFFu ^ uint32_t(range->col2);
    const uint32_t hi = rows ? uint32_t(range->row2) : 0xFFFFu ^ uint32_t(range->col1);
    // Walks from the end so that a removal does not disturb the indexes still to be visited.
    for (int i = breakCount(ctx, list) - 1; i >= 0; --i) {
      const uint32_t v = breakAt(ctx, list, i);
      if (v >= lo && v <= hi) RmvElement(ctx, list, i);
    }
  }
}

void SortPageBrk(SSX* ctx, uint32_t list) {
  // Any length sorts: the values go through a vector rather than a fixed buffer.
  std::vector<uint32_t> values;
  for (int i = 0, n = breakCount(ctx, list); i < n; ++i) values.push_back(breakAt(ctx, list, i));
  // Sorted by stored value, which puts columns in descending order: columns 2 and 5 are 0xFFFD and
  // 0xFFFA, so 5 comes first.
  std::sort(values.begin(), values.end());
  for (size_t i = 0; i < values.size(); ++i) zWriteArray(ctx, list, int(i), &values[i]);
}

void ClrAllPageBrk(SSX* ctx, uint32_t list) {
  for (int i = breakCount(ctx, list) - 1; i >= 0; --i) RmvElement(ctx, list, i);
}

// A copy of the document's list of views, with the current view added at the end if the list lacks
// it.
std::vector<uint32_t> ssDocViews(SSX* ctx) {
  std::vector<uint32_t> views;
  if (zArrayHdr* h = ArrayHdr(ctx, ctx->doc->views)) views.assign(ArrayIds(h), ArrayIds(h) + h->count);
  if (currentView(ctx) && std::find(views.begin(), views.end(), currentView(ctx)) == views.end())
    views.push_back(currentView(ctx));
  return views;
}

// Applies one break operation to the document's views that have VIEW_F_BREAKS set: kind 1 empties
// the list, kind 2 works on the range, kind 3 sorts. Other pairings of kind and command do
// nothing.
void SetRstPageBrks(SSX* ctx, int kind, const Rng* range, int command) {
  for (uint32_t id : ssDocViews(ctx)) {
    const ViewObj* v = viewOf(ctx, id);
    if (!v || !(v->dispFlags & VIEW_F_BREAKS)) continue;
    const uint32_t list = v->pageBreaks;
    if (kind == 1 && (command == PAGEBRK_CLEAR || command == PAGEBRK_TOGGLE)) ClrAllPageBrk(ctx, list);
    else if (kind == 2 && range) SetRstIPageBrk(ctx, range, command, list);
    else if (kind == 3 && command != PAGEBRK_CLEAR) SortPageBrk(ctx, list);
  }
}

// Binary search in an ascending list. Without an exact match it gives the first larger entry, or
// the last entry if none is larger: in {1,3,5}, 4 gives index 2 and so does 9. Lists of none or
// one give 0, so a caller that needs a match must compare the entry itself.
int findKeyShort(SSX*, int number, const int16_t* list, int count) {
  if (count <= 1 || !list) return 0;
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (list[mid] == number) return mid;
    if (list[mid] < number) lo = mid + 1;
    else hi = mid - 1;
  }
  return std::clamp(lo, 0, count - 1);
}

// Moves titles and pairs up after n lines from first on are deleted. Titles are hidden lines, so
// those behind the deletion are revealed first, to let the pairs shift as if they were ordinary
// lines, and are hidden again at their new places at the end.
void MvvDelGen(SSX* ctx, uint32_t id, int first, int n, int isCol) {
  ViewObj* v = viewOf(ctx, id);
  if (!v || n <= 0) return;
  const bool isRow = !isCol;
  const int last = first + n - 1, bound = boundOf(isRow);
  v->viewFlags |= 4;
  titlesShown(ctx, id, isRow, true, [&](int t) { return t > last; });
  std::vector<int> titles;
  // The reveal above may have resized the record, so the view is fetched anew instead of going
  // through v.
  for (int t : titlesOf(viewOf(ctx, id), isRow)) {
    if (t >= first && t <= last) continue;
    // Titles inside the deletion are gone; later ones close up: deleting 5-7 turns title 9 into 6.
    titles.push_back(t > last ? t - n : t);
  }
  setTitles(viewOf(ctx, id), isRow, titles);
  SpanList spans = ssViewSpans(ctx, id, isRow);
  // Deleting 5-7 turns {0,9} into {0,6}, {2,6} into {2,4}, {6,12} into {5,9} and {10,12} into
  // {7,9}. An end at the bound stays there, so a view shown to the end of the sheet remains so.
  for (auto& [a, b] : spans) {
    if (a < 0) continue;
    if (a < first) {
      if (b > last && b < bound) b -= n;
      else if (b >= first && b <= last && b < bound) b = first - 1;
    } else if (a > last) {
      a -= n;
      if (b < bound) b -= n;
    } else if (b <= last) {
      if (b < bound) a = b = -1;
      else a = first - 1;
    } else {
      a = first;
      if (b < bound) b -= n;
    }
  }
  ssSetViewSpans(ctx, id, isRow, spans);
  // Pairs on either side of the deletion may now touch, and emptied ones are still in the list;
  // both are tidied before the titles are hidden again.
  vfy_hdrvl(ctx, id, isCol);
  titlesShown(ctx, id, isRow, false, [&](int t) { return t >= first; });
}

// The counterpart for inserting n lines before first, with the same reveal, shift and hide of the
// titles from first on.
void MvvInsGen(SSX* ctx, uint32_t id, int first, int n, int isCol) {
  ViewObj* v = viewOf(ctx, id);
  if (!v || n <= 0) return;
  const bool isRow = !isCol;
  const int bound = boundOf(isRow);
  v->viewFlags |= 4;
  titlesShown(ctx, id, isRow, true, [&](int t) { return t >= first; });
  std::vector<int> titles;
  for (int t : titlesOf(viewOf(ctx, id), isRow)) {
    if (t >= first) t += n;
    // A title pushed beyond the end of the sheet is lost.
    if (t <= bound) titles.push_back(t);
  }
  setTitles(viewOf(ctx, id), isRow, titles);
  SpanList spans = ssViewSpans(ctx, id, isRow);
  // New lines are shown if the line at first was shown, else hidden. Inserting 2 at 5 turns {0,9}
  // into {0,11} and {5,9} into {5,11}, but {7,9} into {9,11}, leaving 5 and 6 hidden.
  for (auto& [a, b] : spans) {
    if (a < 0) continue;
    if (a < first) {
      if (b >= first) b = std::min(b + n, bound);
    } else if (a == first) {
      b = std::min(b + n, bound);
    } else {
      a += n;
      b = std::min(b + n, bound);
      // The whole pair has moved off the sheet; vfy_hdrvl removes it.
      if (a > bound) a = b = -1;
    }
  }
  ssSetViewSpans(ctx, id, isRow, spans);
  vfy_hdrvl(ctx, id, isCol);
  titlesShown(ctx, id, isRow, false, [&](int t) { return t >= first; });
}

namespace {

// What both range views do last: forget the titles, turn off page breaks unless a macro is
// printing, and scroll the window to the range's corner.
void narrowedTo(SSX* ctx, const Rng* r) {
  ViewObj* v = viewOf(ctx, currentView(ctx));
  if (!v) return;
  v->nTitleRows = v->nTitleCols = 0;
  if (!ctx->macroPrinting) v->dispFlags &= ~VIEW_F_BREAKS;
  if (SSWin* w = ctx->curWin) w->topLeft = Coord{r->row1, r->col1, w->topLeft.sheet};
}

}  // namespace

// Replaces the pairs outright, so lines that were hidden inside the range become shown.
void ViewRange(SSX* ctx, const Rng* r) {
  const uint32_t view = currentView(ctx);
  ssSetViewSpans(ctx, view, true, {{r->row1, r->row2}});
  ssSetViewSpans(ctx, view, false, {{r->col1, r->col2}});
  narrowedTo(ctx, r);
}

// Hides only what lies outside the range, so lines already hidden inside it stay hidden, unlike in
// ViewRange. The guards avoid empty ranges at the sheet's edges.
void SplViewRange(SSX* ctx, const Rng* r) {
  const uint32_t view = currentView(ctx);
  if (r->row1 > 0) ssHideLines(ctx, view, true, 0, r->row1 - 1);
  if (r->row2 < SS_LAST_ROW) ssHideLines(ctx, view, true, r->row2 + 1, SS_LAST_ROW);
  if (r->col1 > 0) ssHideLines(ctx, view, false, 0, r->col1 - 1);
  if (r->col2 < SS_LAST_COL) ssHideLines(ctx, view, false, r->col2 + 1, SS_LAST_COL);
  narrowedTo(ctx, r);
}

// A negative column marks a row title, otherwise the column is meant. Only the list changes;
// hiding the line is left to the caller. A line already in the list counts as success, a full list
// rings the bell and gives 0.
int SetATitle(SSX* ctx, const Coord* cell) {
  ViewObj* v = viewOf(ctx, currentView(ctx));
  if (!v) return 0;
  const bool isRow = cell->col < 0;
  std::vector<int> titles = titlesOf(v, isRow);
  const int n = isRow ? cell->row : cell->col;
  if (std::find(titles.begin(), titles.end(), n) != titles.end()) return 1;
  if (int(titles.size()) >= VIEW_TITLES) {
    bellmsg(ctx, isRow ? 20550 : 20549);
    return 0;
  }
  // upper_bound keeps the list ascending, provided it was so before.
  titles.insert(std::upper_bound(titles.begin(), titles.end(), n), n);
  setTitles(v, isRow, titles);
  return 1;
}

// Takes the line out of the list without showing it again; a line that is no title changes
// nothing.
void RstATitle(SSX* ctx, const Coord* cell) {
  ViewObj* v = viewOf(ctx, currentView(ctx));
  if (!v) return;
  const bool isRow = cell->col < 0;
  std::vector<int> titles = titlesOf(v, isRow);
  titles.erase(std::remove(titles.begin(), titles.end(), isRow ? cell->row : cell->col), titles.end());
  setTitles(v, isRow, titles);
}

namespace {

int isTitle(SSX* ctx, int n, uint32_t viewId, bool isRow) {
  const ViewObj* v = viewOf(ctx, viewId);
  if (!v) return 0;
  const std::vector<int> t = titlesOf(v, isRow);
  return std::find(t.begin(), t.end(), n) != t.end() ? 1 : 0;
}

// The ends of the shown area, whatever gaps lie between; this needs sorted pairs. With nothing
// shown both are -1, from the dropped pair, and without a view both are 0.
void bounds(SSX* ctx, uint32_t viewId, bool isRow, int* first, int* last) {
  const SpanList s = ssViewSpans(ctx, viewId, isRow);
  *first = s.empty() ? 0 : s.front().first;
  *last = s.empty() ? 0 : s.back().second;
}

}  // namespace

int IsTitleRow(SSX* ctx, int row, uint32_t viewId) { return isTitle(ctx, row, viewId, true); }
int IsTitleCol(SSX* ctx, int col, uint32_t viewId) { return isTitle(ctx, col, viewId, false); }

int IsCellInTitleArea(SSX* ctx, const Coord* cell, uint32_t viewId) {
  return IsTitleRow(ctx, cell->row, viewId) || IsTitleCol(ctx, cell->col, viewId) ? 1 : 0;
}

int SetRstTitles(SSX* ctx, const Rng* r, int set) {
  KillMark(ctx, r);
  const bool isRow = wholeRows(r);
  const int first = isRow ? r->row1 : r->col1, last = isRow ? r->row2 : r->col2;
  for (int n = first; n <= last; ++n) {
    const Coord at = isRow ? Coord{n, -1, r->sheet1} : Coord{0, int16_t(n), r->sheet1};
    if (!set) {
      RstATitle(ctx, &at);
      continue;
    }
    if (!SetATitle(ctx, &at)) return 0;
    // A title must also be hidden. If that is refused, because no other line would stay shown, the
    // entry is taken back. Lines handled earlier in the range remain titles and hidden.
    if (!(isRow ? HideRows(ctx, n, n) : HideCols(ctx, n, n))) {
      RstATitle(ctx, &at);
      return 0;
    }
  }
  return last + 1;
}

void getViewRowBounds(SSX* ctx, uint32_t viewId, int* first, int* last) { bounds(ctx, viewId, true, first, last); }
void getViewColBounds(SSX* ctx, uint32_t viewId, int* first, int* last) { bounds(ctx, viewId, false, first, last); }

namespace {
// Each whole-row or whole-column range of the text in turn; the reader's last status.
template <typename Fn>
int eachLineRange(SSX* ctx, const char* text, Fn&& apply) {
  const char* p = text ? text : "";
  int status = PROMPT_OK;
  for (;;) {
    Rng r{};
    const char* rest = p;
    status = ReadPrompt(ctx, 4, p, &r, &rest);
    // The only way out of the loop, so callers get the status that ended the reading and never
    // PROMPT_OK.
    if (status != PROMPT_OK) return status;
    p = rest;
    const bool cols = r.row1 == -1, rows = r.col1 == -1;  // whole columns, whole rows
    // A range with both rows and columns names no whole line and is skipped without an error.
    if (cols || rows) apply(r, cols);
  }
}
}  // namespace

int HideSome(SSX* ctx, const char* text) {
  return eachLineRange(ctx, text, [&](const Rng& r, bool cols) {
    KillMark(ctx, &r);
    if (cols) HideCols(ctx, r.col1, r.col2);
    else HideRows(ctx, r.row1, r.row2);
  });
}

int RvlSome(SSX* ctx, const char* text, int select) {
  return eachLineRange(ctx, text, [&](const Rng& r, bool cols) {
    KillMark(ctx, &r);
    if (cols) RvlCols(ctx, r.col1, r.col2);
    else RvlRows(ctx, r.row1, r.row2);
    if (select) PutMark(ctx, &r);
  });
}

void HideTitles(SSX* ctx) {
  const ViewObj* v = viewOf(ctx, currentView(ctx));
  if (!v) return;
  // Both lists are copied up front, since hiding rewrites the record v points into.
  const std::vector<int> rows = titlesOf(v, true), cols = titlesOf(v, false);
  for (int r : rows) HideRows(ctx, r, r);
  for (int c : cols) HideCols(ctx, c, c);
}

// Shows only the named lines, by revealing everything, hiding the named ones and reversing. Naming
// columns 1-3 hides them, then the reversal leaves just 1-3. An axis the text does not name is
// still whole and is not reversed, so it stays fully shown.
int ViewSelect(SSX* ctx, const char* text) {
  RvlRows(ctx, 0, SS_LAST_ROW);
  RvlCols(ctx, 0, SS_LAST_COL);
  HideSome(ctx, text);
  const uint32_t id = currentView(ctx);
  auto whole = [](const SpanList& s, int last) { return s.size() == 1 && s[0].first == 0 && s[0].second == last; };
  // What the text hid is what it names: the axis it touched is turned round.
  if (!whole(ssViewSpans(ctx, id, false), SS_LAST_COL)) HideReverse(ctx, 1);
  if (!whole(ssViewSpans(ctx, id, true), SS_LAST_ROW)) HideReverse(ctx, 0);
  // The reveal and the reversal may have brought title lines back into view.
  HideTitles(ctx);
  if (ctx->curWin) {
    int first = 0, last = 0;
    getViewRowBounds(ctx, id, &first, &last);
    ctx->curWin->topLeft.row = first;
    getViewColBounds(ctx, id, &first, &last);
    ctx->curWin->topLeft.col = int16_t(first);
  }
  return 1;
}

// Shows several ranges by joining them into one text for ViewSelect. Rows and columns are gathered
// separately, so two blocks also show the cells where the rows of one cross the columns of the
// other.
int ViewAnyRanges(SSX* ctx, const char* const* texts, int count) {
  if (count <= 0 || !texts[0] || !*texts[0]) {
    ctx->macroError = 0;
    ctx->macroErrorText[0] = '\0';
    return 0;
  }
  constexpr size_t kMaxText = 1000;
  std::string spans;
  for (int i = 0; i < count && texts[i]; ++i) {
    Rng r{};
    if (ReadPrompt(ctx, 0, texts[i], &r, nullptr) != PROMPT_OK) {
      // An unreadable range stops the work before the view is touched and leaves its text for the
      // macro's error report.
      ctx->macroError = 20575;
      std::snprintf(ctx->macroErrorText, sizeof ctx->macroErrorText, "%s", texts[i]);
      return 0;
    }
    char a[40], b[40];
    auto rowSpan = [&] {
      getrowstr(ctx, a, r.row1, 2), getrowstr(ctx, b, r.row2, 2);
      return std::string(a) + "-" + b;
    };
    auto colSpan = [&] {
      getcolstr(ctx, a, r.col1), getcolstr(ctx, b, r.col2);
      return std::string(a) + "-" + b;
    };
    const std::string piece = (r.col1 == -1 ? rowSpan() : r.row1 == -1 ? colSpan() : rowSpan() + "," + colSpan()) + ",";
    // A piece that would pass the limit is left out whole, along with the ranges after it; those
    // gathered so far are still shown.
    if (spans.size() + piece.size() > kMaxText) break;
    spans += piece;
  }
  if (!spans.empty()) spans.pop_back();
  return ViewSelect(ctx, spans.c_str());
}

void SSHideTitlesAllViews(SSX* ctx) {
  HideTitles(ctx);
  SSWin* w = ctx->curWin;
  // HideTitles takes no view id, so each other view's id is put in the window, or in the override
  // when there is no window. The old id must be put back after the loop.
  const uint32_t own = w ? w->view : ctx->viewOverride;
  for (uint32_t id : ssDocViews(ctx)) {
    if (id == own) continue;
    (w ? w->view : ctx->viewOverride) = id;
    HideTitles(ctx);
  }
  (w ? w->view : ctx->viewOverride) = own;
}

// Lists the views' display texts ordered by sheet, then text. The count is set even when null is
// returned, for countOnly or no views. The array and each string are separate TaskAlloc blocks.
char** getJustNamedViews(SSX* ctx, int namedOnly, int* count, int countOnly) {
  std::vector<std::pair<int, std::string>> names;
  for (uint32_t id : ssDocViews(ctx)) {
    const ViewObj* v = viewOf(ctx, id);
    if (!v) continue;
    const char* name = v->name ? StrText(ctx, v->name) : nullptr;
    if (namedOnly && (!name || !*name)) continue;
    char text[SS_DSP_BUFFER];
    xgetviewstr(ctx, text, v, 1, 0);
    names.emplace_back(v->sheet, text);
  }
  *count = int(names.size());
  if (countOnly || names.empty()) return nullptr;
  std::sort(names.begin(), names.end());
  auto** out = static_cast<char**>(TaskAlloc(ctx->task, names.size() * sizeof(char*)));
  for (size_t i = 0; i < names.size(); ++i) {
    out[i] = static_cast<char*>(TaskAlloc(ctx->task, names[i].second.size() + 1));
    std::memcpy(out[i], names[i].second.c_str(), names[i].second.size() + 1);
  }
  return out;
}

// A view without a name, or with an empty one, is a main view; an id that is no view gives 0.
int isMainView(SSX* ctx, uint32_t viewId) {
  const ViewObj* v = viewOf(ctx, viewId);
  const char* name = v && v->name ? StrText(ctx, v->name) : nullptr;
  return v && (!name || !*name) ? 1 : 0;
}

// Clamps each end on its own and does not swap reversed ends. A -1 that stands for whole rows or
// columns becomes 0, so that meaning is lost here.
void limitTheRange(SSX*, Rng* r) {
  r->row1 = std::clamp(r->row1, 0, SS_LAST_ROW);
  r->row2 = std::clamp(r->row2, 0, SS_LAST_ROW);
  r->col1 = int16_t(std::clamp<int>(r->col1, 0, SS_LAST_COL));
  r->col2 = int16_t(std::clamp<int>(r->col2, 0, SS_LAST_COL));
  r->sheet1 = int16_t(std::clamp<int>(r->sheet1, 0, SS_LAST_SHEET));
  r->sheet2 = int16_t(std::clamp<int>(r->sheet2, 0, SS_LAST_SHEET));
}
