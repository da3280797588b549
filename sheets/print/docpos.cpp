/*
 * Turns the rows and columns of a sheet view into pixel places in its document plane and back, and
 * keeps the places of objects by name for each view. Lines are taken in fixed groups: docPosTable
 * holds where a group ends, with a stale mark in the same word, and docPosOffsets holds a line's
 * place inside its group and in the whole plane. A size change marks a group and sets a view flag;
 * ssUpdateRowColDocPosition then remeasures marked groups and shifts later ones, and has to run
 * before exact places are asked for. Title lines take no room in the groups: they form a band
 * ahead of the scrolled part. Cell lookups try the whole-plane places first, then the group's, and
 * measure last.
 */
#include "docpos.h"

#include <cstring>

#include <algorithm>

#include "kvtaskmem.h"
#include "objgeom.h"
#include "objtable.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "ssunits.h"
#include "verify.h"
#include "winlayout.h"
#include "zarray.h"

namespace {

// A view is never a cell, so its type word answers alone.
inline ViewObj* viewOf(SSX* ctx, uint32_t id) {
  const OMTable& t = ctx->om;
  // Id 0 and ids from nextId up are turned away before the type word is read, so the tables are
  // not indexed outside their entries in use.
  if (id == 0 || int64_t(id) >= t.nextId || (t.types[id] & SS_TYPE_MASK) != SS_TYPE_VIEW) return nullptr;
  return static_cast<ViewObj*>(t.items[id]);
}

// Zoom in percent; 100 when there is no document or its zoom is not positive, so sizes never come
// out zero or negative through the zoom.
int zoomOf(const SSX* ctx) { return ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100; }

bool inTitles(const ViewObj* v, int index, bool rows) {
  // The count is held to VIEW_TITLES as well, the number of titles the view's arrays are read for.
  const int n = rows ? v->nTitleRows : v->nTitleCols;
  for (int i = 0; i < n && i < VIEW_TITLES; ++i)
    if ((rows ? v->titleRows[i] : v->titleCols[i]) == index) return true;
  return false;
}

bool shown(const ViewObj* v, int index, bool rows) {
  // One array holds both axes: the row pairs first, then the column pairs, which therefore start
  // at 2 * nRowSpans.
  const int32_t* pairs = rows ? v->spans : v->spans + 2 * v->nRowSpans;
  return quickVisible(pairs, rows ? v->nRowSpans : v->nColSpans, index) != 0;
}

int zoomedRow(SSX* ctx, uint32_t view, int row) {
  // Only the height is zoomed, before it becomes pixels; the gap between rows is added afterwards
  // at its fixed size. Group totals and single sizes both come from here, so they agree to the
  // pixel.
  return SSypointtopix(ctx, getRowHeight(ctx, view, row) * zoomOf(ctx) / 100) + ssScreenScale(ctx).rowGap;
}
int zoomedCol(SSX* ctx, uint32_t view, int col) {
  const SSScreenScale& s = ssScreenScale(ctx);
  // The character width is zoomed first and then multiplied, so a column's width is a whole count
  // of zoomed characters plus a gap that is not zoomed.
  return getColWidth(ctx, view, col) * (s.charWidth * zoomOf(ctx) / 100) + s.colGap;
}

// The offsets cover whole groups, including slots past the last row or column when the last group
// is not full; such slots take no room.
constexpr int kRowOffsets = DOC_ROW_GROUPS * DOC_ROW_GROUP_SIZE;
constexpr int kColOffsets = DOC_COL_GROUPS * DOC_COL_GROUP_SIZE;
constexpr int kOffsets = kRowOffsets + kColOffsets;

// The whole-plane places (docpos.h) are made again from the groups when first asked
// after any change to them, and only while no group is stale (a stale group's lines
// are found as before).
constexpr int kAbsRows = DOC_PLACES_ROWS, kAbsCols = DOC_PLACES_COLS, kAbsState = DOC_PLACES_STATE;
// The section starts come from docpos.h while the block is laid out here, so the two must agree.
// Each whole-plane section has one slot more than its lines: the extra one holds the end of the
// last line, so place[i + 1] - place[i] works there too.
static_assert(kAbsRows == kOffsets && kAbsCols == kAbsRows + kRowOffsets + 1 &&
              kAbsState == kAbsCols + kColOffsets + 1);
constexpr int kPlaceWords = kAbsState + 1;
enum : int32_t { ABS_UNKNOWN = DOC_PLACES_UNKNOWN, ABS_CLEAN = DOC_PLACES_CLEAN, ABS_STALE = 2 };

// Has to follow a change to the group words or their offsets; otherwise a state of ABS_CLEAN would
// let lookups answer from old whole-plane places.
void absolutesChanged(ViewObj* v) {
  if (v && v->docPosOffsets) v->docPosOffsets[kAbsState] = ABS_UNKNOWN;
}

// Makes the whole-plane places from the groups; ABS_STALE while a group is stale.
[[gnu::noinline]] int32_t refreshAbsolutes(ViewObj* v) {
  int32_t* off = v->docPosOffsets;
  const uint32_t* t = v->docPosTable;
  // One marked group on either axis rules out both. The answer is stored, so the scan is not
  // repeated until absolutesChanged resets the state.
  for (int w = 0; w < DOC_POS_WORDS; ++w)
    if (t[w] & DOC_POS_STALE) return off[kAbsState] = ABS_STALE;
  auto fill = [&](int base, int groups, int size, int at, int offsets) {
    uint32_t start = 0;
    for (int g = 0; g < groups; ++g) {
      // A line's place is the end of the group before plus its offset in its own group. With a
      // first group ending at 300, a line at offset 40 in the second gets 340. The words are used
      // unmasked because the scan above found no stale mark.
      for (int i = g * size; i < (g + 1) * size; ++i) off[at + i] = int32_t(start + uint32_t(off[offsets + i]));
      start = t[base + g];
    }
    off[at + groups * size] = int32_t(start);
  };
  fill(0, DOC_ROW_GROUPS, DOC_ROW_GROUP_SIZE, kAbsRows, 0);
  fill(DOC_ROW_GROUPS, DOC_COL_GROUPS, DOC_COL_GROUP_SIZE, kAbsCols, kRowOffsets);
  return off[kAbsState] = ABS_CLEAN;
}

// Size of the first n rows (columns) of a group that are shown and not titles. With
// offsets, each line's place inside the group is kept as the walk passes it.
uint32_t groupSize(SSX* ctx, uint32_t view, const ViewObj* v, int group, int n, bool rows,
                   int32_t* offsets = nullptr) {
  const int size = rows ? DOC_ROW_GROUP_SIZE : DOC_COL_GROUP_SIZE;
  const int last = rows ? SS_LAST_ROW : SS_LAST_COL;
  uint32_t sum = 0;
  for (int i = group * size, end = group * size + n; i < end; ++i) {
    // The place is stored before the line is tested, so a hidden line, a title or a slot past the
    // last line gets the place of the next line that takes room, and a size of zero.
    if (offsets) offsets[(rows ? 0 : kRowOffsets) + i] = int32_t(sum);
    if (i > last || !shown(v, i, rows) || inTitles(v, i, rows)) continue;
    sum += uint32_t(rows ? zoomedRow(ctx, view, i) : zoomedCol(ctx, view, i));
  }
  return sum;
}

// The view's table of places inside the groups, made with the table's first repair.
int32_t* offsetsOf(SSX* ctx, uint32_t view, ViewObj* v) {
  if (v->docPosOffsets) return v->docPosOffsets;
  // One zeroed block from the task heap holds the offsets of both axes, the whole-plane places and
  // the state word.
  auto* offsets = static_cast<int32_t*>(TaskCalloc(ctx->om.heap, kPlaceWords, sizeof(int32_t)));
  // groupSize accepts a null table, so when the allocation fails the group ends are still worked
  // out and lookups measure instead of reading kept places.
  if (!offsets) return nullptr;
  // Every group is filled here, not just the one under repair, because a group without a stale
  // mark is answered from its offsets and may not be measured again.
  for (int g = 0; g < DOC_ROW_GROUPS; ++g) groupSize(ctx, view, v, g, DOC_ROW_GROUP_SIZE, true, offsets);
  for (int g = 0; g < DOC_COL_GROUPS; ++g) groupSize(ctx, view, v, g, DOC_COL_GROUP_SIZE, false, offsets);
  v->docPosOffsets = offsets;
  return offsets;
}

// The zoomed size of a shown scrolled row (column) from the kept places, when its
// group is repaired; -1 when it must be measured. The last line of a group ends
// where the group does.
int keptSize(const ViewObj* v, int index, bool rows) {
  const int last = rows ? SS_LAST_ROW : SS_LAST_COL;
  if (!v->docPosOffsets || !v->docPosTable || index < 0 || index > last) return -1;
  const int size = rows ? DOC_ROW_GROUP_SIZE : DOC_COL_GROUP_SIZE;
  const uint32_t* w = v->docPosTable + (rows ? 0 : DOC_ROW_GROUPS);
  const int g = index / size;
  // A view with titles on this axis is always measured: a title has no room in the groups and its
  // kept size would read as zero. Hidden lines are also left to the caller, which answers zero for
  // them.
  if ((w[g] & DOC_POS_STALE) || (rows ? v->nTitleRows : v->nTitleCols) || !shown(v, index, rows)) return -1;
  const int32_t* off = v->docPosOffsets + (rows ? 0 : kRowOffsets);
  if (index % size != size - 1 && index < last) return off[index + 1] - off[index];
  const uint32_t start = g ? w[g - 1] & ~DOC_POS_STALE : 0;
  // The next slot belongs to another group and restarts at zero, so the group's end is used
  // instead. With the group ending at 500, the one before at 300 and an offset of 180, the line is
  // 500 - 300 - 180 = 20 pixels.
  return int32_t((w[g] & ~DOC_POS_STALE) - start) - off[index];
}

// Measures every group of one axis afresh and stores running totals, which also clears the stale
// marks. Does nothing for a view without a table.
void initGroups(SSX* ctx, uint32_t view, bool rows) {
  ViewObj* v = viewOf(ctx, view);
  if (!v || !v->docPosTable) return;
  uint32_t* w = v->docPosTable + (rows ? 0 : DOC_ROW_GROUPS);
  const int groups = rows ? DOC_ROW_GROUPS : DOC_COL_GROUPS;
  const int size = rows ? DOC_ROW_GROUP_SIZE : DOC_COL_GROUP_SIZE;
  uint32_t total = 0;
  for (int g = 0; g < groups; ++g) {
    total += groupSize(ctx, view, v, g, size, rows, offsetsOf(ctx, view, v));
    // The view and its table are fetched again after the measuring calls, so the total is not
    // written through pointers taken before them.
    v = viewOf(ctx, view);
    w = v->docPosTable + (rows ? 0 : DOC_ROW_GROUPS);
    w[g] = total & ~DOC_POS_STALE;
  }
  absolutesChanged(v);
}

// Remeasures only the groups marked stale and moves the ends of the unmarked ones after them by
// the difference, so one changed row does not cost a walk over the whole sheet.
void recalcGroups(SSX* ctx, uint32_t view, bool rows) {
  ViewObj* v = viewOf(ctx, view);
  if (!v || !v->docPosTable) return;
  const int groups = rows ? DOC_ROW_GROUPS : DOC_COL_GROUPS;
  const int size = rows ? DOC_ROW_GROUP_SIZE : DOC_COL_GROUP_SIZE;
  const int base = rows ? 0 : DOC_ROW_GROUPS;
  uint32_t* w = v->docPosTable + base;
  bool pending = false;
  int64_t shift = 0;
  for (int g = 0; g < groups; ++g) {
    if (w[g] & DOC_POS_STALE) {
      // The old end has to be read before it is overwritten, as the shift for the later groups is
      // taken from it.
      const uint32_t oldEnd = w[g] & ~DOC_POS_STALE;
      const uint32_t start = g ? w[g - 1] & ~DOC_POS_STALE : 0;
      const uint32_t size_ = groupSize(ctx, view, v, g, size, rows, offsetsOf(ctx, view, v));
      w[g] = (start + size_) & ~DOC_POS_STALE;
      // The shift is replaced, not added up, since the new start already carries earlier shifts.
      // Ends 100, 200, 300 with the first two groups stale and now 120 and 90 long: the first
      // gives 120 and shift 20, the second 210 and shift 10, and the third moves to 310.
      shift = int64_t(w[g]) - int64_t(oldEnd);
      pending = true;
    } else if (pending) {
      w[g] = uint32_t(int64_t(w[g] & ~DOC_POS_STALE) + shift) & ~DOC_POS_STALE;
    }
  }
  absolutesChanged(viewOf(ctx, view));
}

// Words count the row groups first and then the column groups. Setting or clearing touches the
// mark alone: the stored end stays and nothing is measured.
void setStale(SSX* ctx, uint32_t view, int word, bool on) {
  ViewObj* v = viewOf(ctx, view);
  if (!v || !v->docPosTable || word < 0 || word >= DOC_POS_WORDS) return;
  if (on) v->docPosTable[word] |= DOC_POS_STALE;
  else v->docPosTable[word] &= ~DOC_POS_STALE;
  absolutesChanged(v);
}

// Answers 0 for a missing view, a view without a table and a word out of range, as well as for a
// group that is up to date.
int isStale(SSX* ctx, uint32_t view, int word) {
  ViewObj* v = viewOf(ctx, view);
  if (!v || !v->docPosTable || word < 0 || word >= DOC_POS_WORDS) return 0;
  return (v->docPosTable[word] & DOC_POS_STALE) ? 1 : 0;
}

// Place of a line in the document plane. A title is placed inside its band; other lines get the
// whole band, the end of the group before and their offset in the group. With a band of 30, a
// group start of 300 and an offset of 40 the answer is 370.
int32_t indexToLoc(SSX* ctx, uint32_t view, int index, bool rows) {
  ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  if (inTitles(v, index, rows))
    return rows ? ssGetTitleRowPos(ctx, view, index) : ssGetTitleColPos(ctx, view, index);
  const int title = (rows ? v->nTitleRows : v->nTitleCols) ? (rows ? ssGetTitleRowHeight(ctx, view)
                                                                   : ssGetTitleColWidth(ctx, view))
                                                            : 0;
  const int size = rows ? DOC_ROW_GROUP_SIZE : DOC_COL_GROUP_SIZE;
  const int g = index / size;
  v = viewOf(ctx, view);
  uint32_t start = 0;
  // The mark is masked off but the group before is not remeasured, so this start is exact only
  // once the stale groups have been repaired.
  if (g > 0 && v->docPosTable) start = v->docPosTable[(rows ? 0 : DOC_ROW_GROUPS) + g - 1] & ~DOC_POS_STALE;
  // A repaired group answers from its kept places.
  if (v->docPosTable && v->docPosOffsets && index >= 0 &&
      !(v->docPosTable[(rows ? 0 : DOC_ROW_GROUPS) + g] & DOC_POS_STALE))
    return int32_t(title + start + uint32_t(v->docPosOffsets[(rows ? 0 : kRowOffsets) + index]));
  // A view without a table (a saved copy) sums its groups each time.
  for (int i = 0; i < g && !v->docPosTable; ++i) start += groupSize(ctx, view, v, i, size, rows);
  // Measuring the first index % size lines of the group gives the line's offset, the line itself
  // not being counted.
  return int32_t(title + start + groupSize(ctx, view, v, g, index % size, rows));
}

// Position inside the scrolling part to a row (column) and fraction.
void locToIndex(SSX* ctx, uint32_t view, int32_t d, bool rows, int* index, double* frac) {
  *index = 0;
  *frac = 0;
  ViewObj* v = viewOf(ctx, view);
  // A negative position, like one past the last line, leaves row or column 0 with fraction 0, so
  // callers get a usable index in every case.
  if (!v || d < 0) return;
  const int groups = rows ? DOC_ROW_GROUPS : DOC_COL_GROUPS;
  const int size = rows ? DOC_ROW_GROUP_SIZE : DOC_COL_GROUP_SIZE;
  const int last = rows ? SS_LAST_ROW : SS_LAST_COL;
  int g = 0;
  int64_t pos = 0;
  if (const uint32_t* w = v->docPosTable ? v->docPosTable + (rows ? 0 : DOC_ROW_GROUPS) : nullptr) {
    // The first group ending past the position; repaired totals never fall, so
    // they are halved.
    if (v->viewFlags & (rows ? VIEW_ROWS_STALE : VIEW_COLS_STALE)) {
      while (g < groups && (w[g] & ~DOC_POS_STALE) <= uint32_t(d)) ++g;
    } else {
      for (int hi = groups; g < hi;) {
        const int mid = (g + hi) / 2;
        // An end equal to the position is passed over, as ends are exclusive: with ends 100, 200,
        // 300 the position 200 is the first pixel of the third group.
        if ((w[mid] & ~DOC_POS_STALE) <= uint32_t(d)) g = mid + 1;
        else hi = mid;
      }
    }
    if (g == groups) return;
    pos = g ? (w[g - 1] & ~DOC_POS_STALE) : 0;
    // A repaired group answers from its kept places: the first line whose end lies
    // past the position.
    if (v->docPosOffsets && !(w[g] & DOC_POS_STALE)) {
      const int32_t* off = v->docPosOffsets + (rows ? 0 : kRowOffsets) + g * size;
      const int64_t rel = d - pos, groupEnd = int64_t(w[g] & ~DOC_POS_STALE) - pos;
      // The last group may reach past the last line, so the search covers only its real lines.
      const int n = std::min(size, last - g * size + 1);
      auto endOf = [&](int i) { return i + 1 < size ? int64_t(off[i + 1]) : groupEnd; };
      int i = 0;
      for (int hi = n; i < hi;) {
        const int mid = (i + hi) / 2;
        // Searching for the first end past the position skips lines without room. With places 0,
        // 20, 20, 45 and position 20, the second line (20 to 20) is passed and the third found.
        // The line found has a size above zero, so the division below is sound.
        if (endOf(mid) > rel) hi = mid;
        else i = mid + 1;
      }
      if (i < n) {
        *index = g * size + i;
        *frac = double(rel - off[i]) / double(endOf(i) - off[i]);
        return;
      }
    }
  }
  for (int i = g * size; i <= last; ++i) {
    if (!shown(v, i, rows) || inTitles(v, i, rows)) continue;
    const int s = rows ? zoomedRow(ctx, view, i) : zoomedCol(ctx, view, i);
    v = viewOf(ctx, view);
    if (pos + s > d) {
      *index = i;
      *frac = s > 0 ? double(d - pos) / s : 0;
      return;
    }
    pos += s;
  }
}

// Walks the titles in the order the view lists them, which is their order in the band and need not
// be index order. A position past the band leaves index 0 and fraction 0.
void titlePosTo(SSX* ctx, uint32_t view, int p, bool rows, int* index, double* frac) {
  *index = 0;
  *frac = 0;
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return;
  const int n = rows ? v->nTitleRows : v->nTitleCols;
  int pos = 0;
  for (int i = 0; i < n && i < VIEW_TITLES; ++i) {
    const int t = rows ? v->titleRows[i] : v->titleCols[i];
    const int s = rows ? ssTitleRowSize(ctx, view, t) : ssTitleColSize(ctx, view, t);
    if (pos + s > p) {
      *index = t;
      *frac = s > 0 ? double(p - pos) / s : 0;
      return;
    }
    pos += s;
  }
}

// Adds up the titles listed before upTo, which is that title's place in the band. When upTo is not
// among them the sum is the size of the whole band.
int titleBand(SSX* ctx, uint32_t view, bool rows, int upTo) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  const int n = rows ? v->nTitleRows : v->nTitleCols;
  int sum = 0;
  for (int i = 0; i < n && i < VIEW_TITLES; ++i) {
    const int t = rows ? v->titleRows[i] : v->titleCols[i];
    if (t == upTo) break;
    sum += rows ? ssTitleRowSize(ctx, view, t) : ssTitleColSize(ctx, view, t);
  }
  return sum;
}

int countShown(SSX* ctx, uint32_t view, int a, int b, bool rows) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  if (b < a) std::swap(a, b);
  const int32_t* pairs = rows ? v->spans : v->spans + 2 * v->nRowSpans;
  const int n = rows ? v->nRowSpans : v->nColSpans;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int lo = std::max<int>(a, pairs[2 * i]), hi = std::min<int>(b, pairs[2 * i + 1]);
    if (hi >= lo) count += hi - lo + 1;
  }
  return count;
}

}  // namespace

int ssGetSplRowHeight(SSX* ctx, uint32_t view, int row) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  // Zero is a valid kept answer; only a negative one sends the line on to be measured.
  if (const int kept = keptSize(v, row, true); kept >= 0) return kept;
  return shown(v, row, true) ? zoomedRow(ctx, view, row) : 0;
}
int ssGetSplColWidth(SSX* ctx, uint32_t view, int col) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  if (const int kept = keptSize(v, col, false); kept >= 0) return kept;
  return shown(v, col, false) ? zoomedCol(ctx, view, col) : 0;
}
// Size at 100 percent, measured without a look at the spans, so unlike ssGetSplRowHeight it does
// not turn a hidden row into zero.
int ssGetSplNonZoomRowHeight(SSX* ctx, uint32_t view, int row) {
  return SSypointtopix(ctx, getRowHeight(ctx, view, row)) + ssScreenScale(ctx).rowGap;
}
int ssGetSplNonZoomColWidth(SSX* ctx, uint32_t view, int col) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return getColWidth(ctx, view, col) * s.charWidth + s.colGap;
}
int ssTitleRowSize(SSX* ctx, uint32_t view, int row) { return zoomedRow(ctx, view, row); }
int ssTitleColSize(SSX* ctx, uint32_t view, int col) { return zoomedCol(ctx, view, col); }


void ssSizesChanged(SSX* ctx, uint32_t viewId, int index, bool row) {
  ViewObj* v = viewOf(ctx, viewId);
  if (!v) return;
  // The group mark and the view flag are both needed: ssUpdateRowColDocPosition does nothing for
  // an axis without its flag, and recalcGroups remeasures only marked groups.
  if (row) ssSetDocRowDamaged(ctx, viewId, ssGetDocRowIndex(index));
  else ssSetDocColDamaged(ctx, viewId, ssGetDocColIndex(index));
  v->viewFlags |= uint8_t((row ? VIEW_ROWS_STALE : VIEW_COLS_STALE) | VIEW_LAYOUT_CHANGED);
  ssSetObjReFormat(ctx, v->sheet, index, row ? 0 : 1);
}

void ssSetDocRowDamaged(SSX* ctx, uint32_t v, int g) { setStale(ctx, v, g, true); }
void ssSetDocColDamaged(SSX* ctx, uint32_t v, int g) { setStale(ctx, v, DOC_ROW_GROUPS + g, true); }
void ssClearDocRowDamaged(SSX* ctx, uint32_t v, int g) { setStale(ctx, v, g, false); }
void ssClearDocColDamaged(SSX* ctx, uint32_t v, int g) { setStale(ctx, v, DOC_ROW_GROUPS + g, false); }
int ssDocRowDamaged(SSX* ctx, uint32_t v, int g) { return isStale(ctx, v, g); }
int ssDocColDamaged(SSX* ctx, uint32_t v, int g) { return isStale(ctx, v, DOC_ROW_GROUPS + g); }

int ssNumViews(SSX* ctx) { return ctx->doc && ctx->doc->views ? zSizeArray(ctx, ctx->doc->views) : 0; }
uint32_t ssViewAtIndex(SSX* ctx, int i) {
  if (i < 0 || i >= ssNumViews(ctx)) return 0;
  // The id is checked again as a view, so an entry that no longer names one gives 0; callers
  // walking by index have to skip it.
  const uint32_t id = uint32_t(zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr));
  return viewOf(ctx, id) ? id : 0;
}

void ssTouchDocPosForAllViews(SSX* ctx) {
  for (int i = 0, n = ssNumViews(ctx); i < n; ++i) {
    const uint32_t id = ssViewAtIndex(ctx, i);
    if (!id) continue;
    const int sheet = viewOf(ctx, id)->sheet;
    // The initializer runs row1, row2, col1, sheet1, col2, sheet2: both rows come first, then each
    // column with its sheet.
    const Rng whole{0, SS_LAST_ROW, 0, int16_t(sheet), SS_LAST_COL, int16_t(sheet)};
    ssTouchDocPositionFlags(ctx, id, &whole);
  }
}

void ssInitDocRowHeight(SSX* ctx, uint32_t view) { initGroups(ctx, view, true); }
void ssInitDocColWidth(SSX* ctx, uint32_t view) { initGroups(ctx, view, false); }
void ssRecalcDocRowHeight(SSX* ctx, uint32_t view) { recalcGroups(ctx, view, true); }
void ssRecalcDocColWidth(SSX* ctx, uint32_t view) { recalcGroups(ctx, view, false); }

// Repairs each axis only when its flag is set, so calling it before every lookup costs little when
// nothing has changed.
void ssUpdateRowColDocPosition(SSX* ctx, uint32_t view) {
  ViewObj* v = viewOf(ctx, view);
  if (!v || !v->docPosTable) return;
  if (v->viewFlags & VIEW_ROWS_STALE) {
    ssRecalcDocRowHeight(ctx, view);
    // The flag is cleared after the repair, because from then on locToIndex halves the group ends,
    // which needs them in rising order.
    viewOf(ctx, view)->viewFlags &= uint8_t(~VIEW_ROWS_STALE);
  }
  if (viewOf(ctx, view)->viewFlags & VIEW_COLS_STALE) {
    ssRecalcDocColWidth(ctx, view);
    viewOf(ctx, view)->viewFlags &= uint8_t(~VIEW_COLS_STALE);
  }
}

// The -2 stands for no line, so titleBand does not stop early and adds up the whole band.
int ssGetTitleRowHeight(SSX* ctx, uint32_t view) { return titleBand(ctx, view, true, -2); }
int ssGetTitleColWidth(SSX* ctx, uint32_t view) { return titleBand(ctx, view, false, -2); }
int ssGetTitleRowPos(SSX* ctx, uint32_t view, int row) { return titleBand(ctx, view, true, row); }
int ssGetTitleColPos(SSX* ctx, uint32_t view, int col) { return titleBand(ctx, view, false, col); }
void ssTitlePosToRow(SSX* ctx, uint32_t view, int y, int* row, double* f) { titlePosTo(ctx, view, y, true, row, f); }
void ssTitlePosToCol(SSX* ctx, uint32_t view, int x, int* col, double* f) { titlePosTo(ctx, view, x, false, col, f); }

// Pairs are first and last shown index, both included, and must rise: the walk gives up at the
// first pair starting past the index. With 0-4 and 8-20, index 6 stops at 8 and is hidden. No
// pairs means nothing is shown.
int quickVisible(const int32_t* pairs, int count, int index) {
  for (int i = 0; i < count; ++i) {
    if (pairs[2 * i] > index) return 0;
    if (index <= pairs[2 * i + 1]) return 1;
  }
  return 0;
}

int ssGetNumOfRows(SSX* ctx, uint32_t view, int a, int b) { return countShown(ctx, view, a, b, true); }
int ssGetNumOfCols(SSX* ctx, uint32_t view, int a, int b) { return countShown(ctx, view, a, b, false); }

int32_t ssConvertColToLoc(SSX* ctx, uint32_t view, int col) { return indexToLoc(ctx, view, col, false); }
int32_t ssConvertRowToLoc(SSX* ctx, uint32_t view, int row) { return indexToLoc(ctx, view, row, true); }

// Each axis is split on its own, so a point may lie in the title columns and among the scrolled
// rows. The scrolled part is searched without its band: with a band of 30, x = 45 is looked up as
// 15.
void ssDocPosToRowCol(SSX* ctx, uint32_t view, int32_t x, int32_t y, int* row, int* col, double* colFrac,
                      double* rowFrac) {
  const int tw = ssGetTitleColWidth(ctx, view), th = ssGetTitleRowHeight(ctx, view);
  if (x < tw) ssTitlePosToCol(ctx, view, x, col, colFrac);
  else locToIndex(ctx, view, x - tw, false, col, colFrac);
  if (y < th) ssTitlePosToRow(ctx, view, y, row, rowFrac);
  else locToIndex(ctx, view, y - th, true, row, rowFrac);
}

// Same answer as ssDocPosToRowCol, but *row and *col are read as hints before they are written, so
// the caller must set them, best to the last cell found.
void ssDocPosToRowColNear(SSX* ctx, uint32_t view, int32_t x, int32_t y, int* row, int* col, double* colFrac,
                          double* rowFrac) {
  ViewObj* v = viewOf(ctx, view);
  // Only a view without titles can use the whole-plane places directly, as these leave out the
  // band that a document position includes.
  int32_t* off = v && !v->nTitleRows && !v->nTitleCols ? v->docPosOffsets : nullptr;
  if (off && off[kAbsState] == ABS_UNKNOWN) refreshAbsolutes(v);
  if (!off || off[kAbsState] != ABS_CLEAN) {
    ssDocPosToRowCol(ctx, view, x, y, row, col, colFrac, rowFrac);
    return;
  }
  // The first line ending past the position: as no line before it ends past it, a
  // line that holds the position is the one. The hinted line and its neighbours are
  // tried, as a size change moves the position by a line at most in most cases.
  auto near = [&](int32_t d, int hint, int last, const int32_t* places, bool rows, int* index, double* frac) {
    for (const int i : {hint, hint + 1, hint - 1})
      if (d >= 0 && i >= 0 && i <= last && places[i] <= d && d < places[i + 1]) {
        *index = i;
        *frac = double(d - places[i]) / double(places[i + 1] - places[i]);
        return;
      }
    locToIndex(ctx, view, d, rows, index, frac);
  };
  near(x, *col, SS_LAST_COL, off + kAbsCols, false, col, colFrac);
  near(y, *row, SS_LAST_ROW, off + kAbsRows, true, row, rowFrac);
}

uint32_t ssCurView(SSX* ctx) { return ctx->curWin ? ctx->curWin->view : 0; }

// Prefers the first view of the sheet with no name or an empty one; failing that the sheet's first
// named view, and 0 when it has none.
uint32_t ssMainViewOfSheet(SSX* ctx, int sheet) {
  uint32_t first = 0;
  for (int i = 0, n = ssNumViews(ctx); i < n; ++i) {
    const uint32_t id = ssViewAtIndex(ctx, i);
    const ViewObj* v = viewOf(ctx, id);
    if (!v || v->sheet != sheet) continue;
    const char* t = v->name ? StrText(ctx, v->name) : nullptr;
    if (!t || !*t) return id;
    if (!first) first = id;
  }
  return first;
}

namespace {

// A cell measured line by line: a view with title bands, stale groups or a hidden
// line, or a view without a table.
[[gnu::noinline]] SSRect measuredCellLoc(SSX* ctx, uint32_t view, Coord cell) {
  SSRect r{};
  if (!viewOf(ctx, view)) return r;
  r.x = ssConvertColToLoc(ctx, view, cell.col);
  r.y = ssConvertRowToLoc(ctx, view, cell.row);
  // The sizes are taken without a look at the spans, so the cell of a hidden line keeps its
  // measured size here, at the place where the next shown line starts.
  r.width = zoomedCol(ctx, view, cell.col);
  r.height = zoomedRow(ctx, view, cell.row);
  return r;
}

// A cell of a view whose whole-plane places are not up to date (or a hidden line):
// from the groups of the cell when they are repaired, else measured.
[[gnu::noinline]] SSRect groupCellLoc(SSX* ctx, uint32_t view, Coord cell) {
  ViewObj* v = viewOf(ctx, view);
  const uint32_t row = uint32_t(cell.row), col = uint32_t(cell.col);
  // The indexes are compared as unsigned, so a negative row or column turns into a huge number and
  // fails the same test as one past the end.
  if (v && v->docPosTable && v->docPosOffsets && !v->nTitleRows && !v->nTitleCols && row <= uint32_t(SS_LAST_ROW) &&
      col <= uint32_t(SS_LAST_COL)) {
    const int32_t* off = v->docPosOffsets;
    if (off[kAbsState] == ABS_UNKNOWN && refreshAbsolutes(v) == ABS_CLEAN) {
      const int32_t y = off[kAbsRows + row], h = off[kAbsRows + row + 1] - y;
      const int32_t x = off[kAbsCols + col], w = off[kAbsCols + col + 1] - x;
      return w > 0 && h > 0 ? SSRect{x, y, w, h} : measuredCellLoc(ctx, view, cell);
    }
    const uint32_t* t = v->docPosTable;
    const uint32_t gr = row / DOC_ROW_GROUP_SIZE, gc = col / DOC_COL_GROUP_SIZE;
    const uint32_t endR = t[gr], endC = t[DOC_ROW_GROUPS + gc];
    // Only the cell's own two groups must be free of the mark. The ends of the groups before them
    // are masked below, as those may carry it.
    if (!((endR | endC) & DOC_POS_STALE)) {
      const uint32_t ys = gr ? t[gr - 1] & ~DOC_POS_STALE : 0;
      const uint32_t xs = gc ? t[DOC_ROW_GROUPS + gc - 1] & ~DOC_POS_STALE : 0;
      const int32_t oy = off[row], ox = off[kRowOffsets + col];
      const int32_t ny = row % DOC_ROW_GROUP_SIZE != DOC_ROW_GROUP_SIZE - 1 && row < uint32_t(SS_LAST_ROW)
                             ? off[row + 1]
                             : int32_t(endR - ys);
      const int32_t nx = col % DOC_COL_GROUP_SIZE != DOC_COL_GROUP_SIZE - 1 && col < uint32_t(SS_LAST_COL)
                             ? off[kRowOffsets + col + 1]
                             : int32_t(endC - xs);
      // A line without room gives equal places, so a hidden cell falls through and is measured.
      if (nx > ox && ny > oy) return SSRect{int32_t(xs + uint32_t(ox)), int32_t(ys + uint32_t(oy)), nx - ox, ny - oy};
    }
  }
  return measuredCellLoc(ctx, view, cell);
}

// A view without title bands whose places are up to date answers with four words; a
// hidden line takes no room there, and such a cell (any other) is found the long way.
inline SSRect cellLoc(SSX* ctx, uint32_t view, Coord cell) {
  const ViewObj* v = viewOf(ctx, view);
  const uint32_t row = uint32_t(cell.row), col = uint32_t(cell.col);
  if (v && v->docPosOffsets && v->docPosOffsets[kAbsState] == ABS_CLEAN && !(v->nTitleRows | v->nTitleCols) &&
      row <= uint32_t(SS_LAST_ROW) && col <= uint32_t(SS_LAST_COL)) {
    const int32_t* rows = v->docPosOffsets + kAbsRows + row;
    const int32_t* cols = v->docPosOffsets + kAbsCols + col;
    const int32_t h = rows[1] - rows[0], w = cols[1] - cols[0];
    if (w > 0 && h > 0) return SSRect{cols[0], rows[0], w, h};
  }
  return groupCellLoc(ctx, view, cell);
}

}  // namespace

SSRect SSCvtVpCellToDocLoc(SSX* ctx, uint32_t view, Coord cell) { return cellLoc(ctx, view, cell); }


// Joins the first cell with the far cell on each axis of the current view. With the first at x 100
// and the last at 180 and 40 wide, the width is 180 + 40 - 100 = 120. A single row or column keeps
// the first cell's size.
SSRect SSCvtRngToDocLoc(SSX* ctx, const Rng* r) {
  const uint32_t view = ssCurView(ctx);
  SSRect out = SSCvtVpCellToDocLoc(ctx, view, Coord{r->row1, r->col1, r->sheet1});
  if (r->col2 != r->col1) {
    const SSRect last = SSCvtVpCellToDocLoc(ctx, view, Coord{r->row1, r->col2, r->sheet1});
    out.width = last.x + last.width - out.x;
  }
  if (r->row2 != r->row1) {
    const SSRect last = SSCvtVpCellToDocLoc(ctx, view, Coord{r->row2, r->col1, r->sheet1});
    out.height = last.y + last.height - out.y;
  }
  return out;
}

SSRect SSCvtCellToScreenPos(SSX* ctx, Coord cell) {
  SSRect r = SSCvtCellToDocLoc(ctx, cell);
  const SSWin* w = ctx->curWin;
  if (!w) return r;
  // docLocX is the document place shown just right of the title band. With docLocX 130, area at 10
  // and band 30, a cell at 230 is drawn at 230 - 130 + 10 + 30 = 140.
  r.x = r.x - w->docLocX + w->areaX + w->titleColW;
  r.y = r.y - w->docLocY + w->areaY + w->titleRowH;
  return r;
}

// Places inside the title bands do not scroll; the rest move with docLoc. With area 10, band 30
// and docLocX 130, x = 20 goes to 30 and x = 150 to 60. The unsigned comparison sends negative
// places to the scrolled formula. The size is kept.
SSRect ssObjDocToScreenPos(const SSWin* w, SSRect d) {
  SSRect s = d;
  if (uint32_t(d.x) < uint32_t(w->titleColW)) s.x = int16_t(w->areaX) + d.x;
  else s.x = w->areaX + w->titleColW + (d.x - w->docLocX);
  if (uint32_t(d.y) < uint32_t(w->titleRowH)) s.y = int16_t(w->areaY) + d.y;
  else s.y = w->areaY + w->titleRowH + (d.y - w->docLocY);
  return s;
}

// Undoes ssObjDocToScreenPos. With the same numbers the band covers screen 10 to 39, so 30 gives
// 20, and 60 gives 60 + 130 - 30 - 10 = 150.
SSRect ssObjScreenToDocPos(const SSWin* w, SSRect s) {
  SSRect d = s;
  if (w->titleColW > 0 && s.x >= w->areaX && s.x <= w->areaX + w->titleColW - 1) d.x = s.x - w->areaX;
  else d.x = s.x + w->docLocX - w->titleColW - w->areaX;
  if (w->titleRowH > 0 && s.y >= w->areaY && s.y <= w->areaY + w->titleRowH - 1) d.y = s.y - w->areaY;
  else d.y = s.y + w->docLocY - w->titleRowH - w->areaY;
  return d;
}

Rng SSCvtScreenRectToRng(SSX* ctx, SSRect s) {
  const uint32_t view = ssCurView(ctx);
  const ViewObj* v = viewOf(ctx, view);
  const int16_t sheet = v ? v->sheet : 0;
  Rng r{0, 0, 0, sheet, 0, sheet};
  if (!ctx->curWin) return r;
  const SSRect d = ssObjScreenToDocPos(ctx->curWin, s);
  int row, col;
  double cf, rf;
  ssDocPosToRowCol(ctx, view, d.x, d.y, &row, &col, &cf, &rf);
  r.row1 = row;
  r.col1 = int16_t(col);
  // The far corner is the last pixel inside the rectangle, hence the -1: a width of 20 from 0 ends
  // at 19, and a rectangle that just touches the next column does not take it in.
  ssDocPosToRowCol(ctx, view, d.x + d.width - 1, d.y + d.height - 1, &row, &col, &cf, &rf);
  r.row2 = row;
  r.col2 = int16_t(col);
  return r;
}

void SSUpdateViewWinDocLoc(SSX* ctx, uint32_t view) {
  SSWin* w = ctx->curWin;
  if (!w || !viewOf(ctx, view)) return;
  // The repair has to come first, since the places and band sizes read below are then taken from
  // up-to-date groups.
  ssUpdateRowColDocPosition(ctx, view);
  w->docLocX = ssConvertColToLoc(ctx, view, w->topLeft.col);
  w->docLocY = ssConvertRowToLoc(ctx, view, w->topLeft.row);
  w->titleColW = ssGetTitleColWidth(ctx, view);
  w->titleRowH = ssGetTitleRowHeight(ctx, view);
}

void SSResetViewWinDocLoc(SSX* ctx) {
  const uint32_t view = ssCurView(ctx);
  const int tw = ssGetTitleColWidth(ctx, view), th = ssGetTitleRowHeight(ctx, view);
  for (int i = 0; i < ctx->nWins; ++i) {
    SSWin& w = ctx->wins[i];
    const ViewObj* v = viewOf(ctx, w.view);
    if (v) {
      // The first pair of each axis starts at its first shown line, so every window goes back to
      // the top left shown cell. Its document place is the band's size, as the scrolled part
      // starts right after the band.
      w.topLeft.row = v->nRowSpans ? v->spans[0] : 0;
      w.topLeft.col = int16_t(v->nColSpans ? v->spans[2 * v->nRowSpans] : 0);
    }
    w.topLeft.sheet = w.curSheet;
    w.docLocX = tw;
    w.docLocY = th;
  }
}

ObjPosEntry* ssObjGetViewDocPosEntry(SSX* ctx, uint32_t view, const SSObj* obj, int create) {
  ViewObj* v = viewOf(ctx, view);
  if (!v) return nullptr;
  // Walks over a sheet's objects meet the entries in their order: the one after the
  // last found is tried first.
  // The one found last is tried next, as a caller that finds an entry and then
  // fills it asks twice.
  static int hint = 0;
  for (const int at : {hint, hint - 1})
    if (at >= 0 && at < v->nObjPos && v->objPos[at].name && std::strcmp(v->objPos[at].name, obj->name) == 0) {
      hint = at + 1;
      return &v->objPos[at];
    }
  for (int i = 0; i < v->nObjPos; ++i)
    if (v->objPos[i].name && std::strcmp(v->objPos[i].name, obj->name) == 0) {
      hint = i + 1;
      return &v->objPos[i];
    }
  if (!create) return nullptr;
  // Growing may move the array, so entry pointers taken earlier for this view must not be used
  // after a new entry is made.
  auto* grown = static_cast<ObjPosEntry*>(
      TaskRealloc(ctx->om.heap, v->objPos, size_t(v->nObjPos + 1) * sizeof(ObjPosEntry)));
  if (!grown) return nullptr;
  v->objPos = grown;
  ObjPosEntry& e = grown[v->nObjPos++];
  e = ObjPosEntry{};
  // The entry owns its copy of the name, which is freed when the entry is removed, renamed or the
  // view's list is dropped.
  e.name = ssObjStrCopy(ctx, obj->name);
  return &e;
}

void ssObjDoAddDocPosToView(SSX* ctx, const SSObj* obj, uint32_t view, ObjPosEntry* e, int32_t x, int32_t y,
                            int32_t width, int32_t height) {
  // A caller that already holds the entry passes it and saves the search; with null it is found by
  // name or made.
  if (!e) e = ssObjGetViewDocPosEntry(ctx, view, obj, 1);
  if (!e) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  e->x = x;
  e->y = y;
  e->width = width;
  e->height = height;
}

ObjPosEntry* ssObjAddDocPosToView(SSX* ctx, const SSObj* obj, uint32_t view, int create) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v || v->sheet != ssObjSheet(obj)) return nullptr;
  int32_t x = obj->x, y = obj->y;
  // Unless the property is 2, the position is worked out for this view, as the same cells can lie
  // elsewhere in another view with its own sizes, hidden lines or zoomed widths. The width and
  // height are taken from the object as they are.
  if (ssObjProperty(obj) != 2) ssObjGetXYIn(ctx, view, obj, &x, &y);
  ObjPosEntry* e = ssObjGetViewDocPosEntry(ctx, view, obj, create);
  // With create 0 a missing entry is reported as a fault, so pass 0 only where the entry is known
  // to exist.
  if (!e) {
    SSFault(ctx, __FILE__, __LINE__);
    return nullptr;
  }
  e->x = x;
  e->y = y;
  e->width = obj->width;
  e->height = obj->height;
  return e;
}

void ssObjAddDocPosToAllViews(SSX* ctx, const SSObj* obj, uint32_t view, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
  ssForEachViewOfSheet(ctx, ssObjSheet(obj), [&](uint32_t id) {
    // Each view is repaired first, because the places worked out for the object rest on its row
    // and column places.
    ssUpdateRowColDocPosition(ctx, id);
    // The view named by the caller takes the given rectangle as it is; the others get theirs
    // worked out from the object.
    if (id == view) ssObjDoAddDocPosToView(ctx, obj, id, nullptr, x, y, width, height);
    else ssObjAddDocPosToView(ctx, obj, id, 1);
  });
}

void ssObjRemoveObjFromAllViews(SSX* ctx, const SSObj* obj) {
  ssForEachViewOfSheet(ctx, ssObjSheet(obj), [&](uint32_t id) {
    ViewObj* v = viewOf(ctx, id);
    for (int i = 0; i < v->nObjPos; ++i) {
      if (!v->objPos[i].name || std::strcmp(v->objPos[i].name, obj->name) != 0) continue;
      // The name goes first, while the entry is still in place; the move below overwrites it.
      TaskFree(ctx->om.heap, v->objPos[i].name);
      if (v->nObjPos == 1) {
        TaskFree(ctx->om.heap, v->objPos);
        v->objPos = nullptr;
      } else if (i == v->nObjPos - 1) {
        auto* shrunk = static_cast<ObjPosEntry*>(
            TaskRealloc(ctx->om.heap, v->objPos, size_t(v->nObjPos - 1) * sizeof(ObjPosEntry)));
        // A failed shrink leaves the old block valid, so it is simply kept and the count alone
        // drops.
        if (shrunk) v->objPos = shrunk;
      } else {
        // Later entries move down one place, keeping their order. The block is not made smaller
        // here; the next resize goes by the count.
        std::memmove(v->objPos + i, v->objPos + i + 1, size_t(v->nObjPos - i - 1) * sizeof(ObjPosEntry));
      }
      --v->nObjPos;
      break;
    }
  });
}

// Must be called while the object still has its old name, since the entries are found by it. A
// view without an entry is passed over.
void ssObjChangeNameInAllViews(SSX* ctx, const SSObj* obj, const char* newName) {
  ssForEachViewOfSheet(ctx, ssObjSheet(obj), [&](uint32_t id) {
    if (ObjPosEntry* e = ssObjGetViewDocPosEntry(ctx, id, obj, 0)) {
      TaskFree(ctx->om.heap, e->name);
      e->name = ssObjStrCopy(ctx, newName);
    }
  });
}

void ssFreeViewObjPos(SSX* ctx, ViewObj* v) {
  for (int i = 0; i < v->nObjPos; ++i) TaskFree(ctx->om.heap, v->objPos[i].name);
  TaskFree(ctx->om.heap, v->objPos);
  // Pointer and count are reset together, so a later search finds an empty list and a later
  // addition starts a new array.
  v->objPos = nullptr;
  v->nObjPos = 0;
}

// The engine tells of a changed row or column size through this call.
[[maybe_unused]] const bool kSizesChangedInstalled = (SSSizesChangedHook = ssSizesChanged, true);
