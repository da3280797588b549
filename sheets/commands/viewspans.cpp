/*
 * Reads, edits and writes back the pairs of shown rows and columns that lie at the tail of a view
 * object, row pairs before column pairs. An edit takes the pairs out as a list, changes it and
 * hands it to ssSetViewSpans, which resizes the object, so a ViewObj pointer must be fetched again
 * after such a call. Reveals, inserts and deletes finish with vfy_hdrvl, which lets them leave
 * overlapping or dropped pairs behind. An insert or delete shows the title entries it will move,
 * shifts titles and pairs, then hides the titles at their new places.
 */
#include "viewspans.h"

#include <algorithm>

#include "objtable.h"

namespace {

// Gives null for id 0 and for an object of another type, which turns the functions here into
// no-ops.
ViewObj* viewOf(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}

int boundOf(bool isRow) { return isRow ? SS_LAST_ROW : SS_LAST_COL; }

// The view's title entries of one kind.
std::vector<int> titlesOf(const ViewObj* v, bool isRow) {
  // The entries are copied out because callers hide and reveal lines while walking through them,
  // and that resizes the view object.
  std::vector<int> out;
  if (isRow) out.assign(v->titleRows, v->titleRows + std::min<int>(v->nTitleRows, VIEW_TITLES));
  else out.assign(v->titleCols, v->titleCols + std::min<int>(v->nTitleCols, VIEW_TITLES));
  return out;
}

// Titles beyond VIEW_TITLES are dropped.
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
  for (int t : titlesOf(v, isRow)) {
    if (!test(t)) continue;
    if (show) ssRevealLines(ctx, id, isRow, t, t);
    else ssHideLines(ctx, id, isRow, t, t);
  }
}

}  // namespace

SpanList ssViewSpans(SSX* ctx, uint32_t id, bool isRow) {
  SpanList out;
  const ViewObj* v = viewOf(ctx, id);
  if (!v) return out;
  // Column pairs start after two numbers for each row pair: with 2 row pairs, at spans[4].
  const int32_t* p = isRow ? v->spans : v->spans + 2 * v->nRowSpans;
  for (int i = 0, n = isRow ? v->nRowSpans : v->nColSpans; i < n; ++i) out.emplace_back(p[2 * i], p[2 * i + 1]);
  return out;
}

// Both kinds are written even when one changes, since the number of row pairs decides where the
// column pairs begin. The other kind is read out before the resize. If the resize fails, the
// counts and pairs are not touched.
void ssSetViewSpans(SSX* ctx, uint32_t id, bool isRow, const SpanList& spans) {
  if (!viewOf(ctx, id)) return;
  SpanList rows = isRow ? spans : ssViewSpans(ctx, id, true);
  SpanList cols = isRow ? ssViewSpans(ctx, id, false) : spans;
  // Nothing shown of a kind is one dropped pair.
  if (rows.empty()) rows.emplace_back(-1, -1);
  if (cols.empty()) cols.emplace_back(-1, -1);
  const size_t words = 2 * (rows.size() + cols.size());
  if (objResize(ctx, id, long(sizeof(ViewObj) + words * sizeof(int32_t))) != 0) return;
  // Fetched again because the resize may have moved the object.
  ViewObj* v = viewOf(ctx, id);
  v->nRowSpans = int32_t(rows.size());
  v->nColSpans = int32_t(cols.size());
  int32_t* p = v->spans;
  for (const auto& [a, b] : rows) *p++ = a, *p++ = b;
  for (const auto& [a, b] : cols) *p++ = a, *p++ = b;
  v->dispChanged = 1;
}

void vfy_hdrvl(SSX* ctx, uint32_t id, int isCol) {
  SpanList in = ssViewSpans(ctx, id, !isCol), out;
  in.erase(std::remove_if(in.begin(), in.end(), [](const auto& p) { return p.first < 0 || p.second < p.first; }),
           in.end());
  std::sort(in.begin(), in.end());
  for (const auto& p : in) {
    // The + 1 joins neighbours as well as overlaps: (0,4) and (5,9) become (0,9), while (0,4) and
    // (6,9) stay apart. The max keeps (0,9) whole when (2,3) follows it.
    if (!out.empty() && p.first <= out.back().second + 1) out.back().second = std::max(out.back().second, p.second);
    else out.push_back(p);
  }
  ssSetViewSpans(ctx, id, !isCol, out);
}

// Cuts first..last out of each pair: hiding 3..5 in (0,9) leaves (0,2) and (6,9), and a pair
// wholly inside the range vanishes.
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
  // The new pair may overlap others or be out of order; vfy_hdrvl sorts and joins it.
  spans.emplace_back(first, last);
  ssSetViewSpans(ctx, id, isRow, spans);
  vfy_hdrvl(ctx, id, isRow ? 0 : 1);
}

namespace {
// With no current window the id is 0, and the four calls below change nothing.
uint32_t currentView(SSX* ctx) { return ctx->curWin ? ctx->curWin->view : 0; }
}  // namespace

void HideRows(SSX* ctx, int first, int last) { ssHideLines(ctx, currentView(ctx), true, first, last); }
void HideCols(SSX* ctx, int first, int last) { ssHideLines(ctx, currentView(ctx), false, first, last); }
void RvlRows(SSX* ctx, int first, int last) { ssRevealLines(ctx, currentView(ctx), true, first, last); }
void RvlCols(SSX* ctx, int first, int last) { ssRevealLines(ctx, currentView(ctx), false, first, last); }

void MvvDelGen(SSX* ctx, uint32_t id, int first, int n, int isCol) {
  ViewObj* v = viewOf(ctx, id);
  if (!v || n <= 0) return;
  const bool isRow = !isCol;
  const int last = first + n - 1, bound = boundOf(isRow);
  // Set while v is still good, since the reveals below may move the object.
  v->viewFlags |= 4;
  titlesShown(ctx, id, isRow, true, [&](int t) { return t > last; });
  std::vector<int> titles;
  for (int t : titlesOf(viewOf(ctx, id), isRow)) {
    if (t >= first && t <= last) continue;
    titles.push_back(t > last ? t - n : t);
  }
  setTitles(viewOf(ctx, id), isRow, titles);
  SpanList spans = ssViewSpans(ctx, id, isRow);
  for (auto& [a, b] : spans) {
    if (a < 0) continue;
    if (a < first) {
      // Deleting 3..5 turns (0,9) into (0,6). An end at the bound stays there, so a pair that ran
      // to the last line still does.
      if (b > last && b < bound) b -= n;
      else if (b >= first && b <= last && b < bound) b = first - 1;
    } else if (a > last) {
      a -= n;
      if (b < bound) b -= n;
    } else if (b <= last) {
      // All the lines of this pair are gone; the -1 marks it for vfy_hdrvl to remove.
      if (b < bound) a = b = -1;
      else a = first - 1;
    } else {
      // The lines after the deleted ones close up to first: deleting 3..5 turns (4,9) into (3,6).
      a = first;
      if (b < bound) b -= n;
    }
  }
  ssSetViewSpans(ctx, id, isRow, spans);
  vfy_hdrvl(ctx, id, isCol);
  titlesShown(ctx, id, isRow, false, [&](int t) { return t >= first; });
}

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
    // A title pushed past the last line is dropped.
    if (t <= bound) titles.push_back(t);
  }
  setTitles(viewOf(ctx, id), isRow, titles);
  SpanList spans = ssViewSpans(ctx, id, isRow);
  for (auto& [a, b] : spans) {
    if (a < 0) continue;
    if (a < first) {
      if (b >= first) b = std::min(b + n, bound);
    } else if (a == first) {
      // The start stays, so lines inserted right before a shown pair are shown too: 2 before 5
      // turn (5,9) into (5,11).
      b = std::min(b + n, bound);
    } else {
      a += n;
      b = std::min(b + n, bound);
      // The end was already cut to the bound, so the start tells whether the whole pair was pushed
      // off.
      if (a > bound) a = b = -1;
    }
  }
  ssSetViewSpans(ctx, id, isRow, spans);
  vfy_hdrvl(ctx, id, isCol);
  titlesShown(ctx, id, isRow, false, [&](int t) { return t >= first; });
}
