// Saving, loading, copying and deleting views. The view registry and the temporary
// registry hold view ids; a view saved under an existing name takes that name's
// registry place.
#include "views.h"

#include <cstring>

#include "objtable.h"
#include "ofruntime.h"
#include "shared.h"
#include "startup.h"
#include "uisvc.h"
#include "viewstrs.h"
#include "zarray.h"

// Null until something installs a function here, so code that calls through it has to test it
// first.
void (*SSSizesChangedHook)(SSX* ctx, uint32_t viewId, int index, bool row) = nullptr;

// Integer division gives the group: rows 0 to 71 fall in group 0 and row 72 starts group 1. A row
// of -1 also gives 0, as division truncates towards zero.
int ssGetDocRowIndex(int row) { return row / DOC_ROW_GROUP_SIZE; }
int ssGetDocColIndex(int col) { return col / DOC_COL_GROUP_SIZE; }

// An id that is zero, past the table's end or of another type is ignored. Rows 70 to 150 mark
// groups 0, 1 and 2, and the loops stop at the table's group counts however far the range reaches.
void ssTouchDocPositionFlags(SSX* ctx, uint32_t viewId, const Rng* r) {
  const OMTable& t = ctx->om;
  if (viewId == 0 || int64_t(viewId) >= t.nextId || (t.types[viewId] & SS_TYPE_MASK) != SS_TYPE_VIEW) return;
  auto* v = static_cast<ViewObj*>(t.items[viewId]);
  if (!v || !v->docPosTable) return;
  const int row1 = r->row1 < 0 ? 0 : r->row1, col1 = r->col1 < 0 ? 0 : r->col1;
  for (int g = ssGetDocRowIndex(row1); g <= ssGetDocRowIndex(r->row2) && g < DOC_ROW_GROUPS; ++g)
    v->docPosTable[g] |= DOC_POS_STALE;
  // Column words follow the 462 row words, so column 45, in group 2, marks word 464.
  for (int g = ssGetDocColIndex(col1); g <= ssGetDocColIndex(r->col2) && g < DOC_COL_GROUPS; ++g)
    v->docPosTable[DOC_ROW_GROUPS + g] |= DOC_POS_STALE;
  v->viewFlags |= VIEW_ROWS_STALE | VIEW_COLS_STALE;
  // The whole-plane places depend on every size before them, so one touched group makes all of
  // them unknown, not just its own.
  if (v->docPosOffsets) v->docPosOffsets[DOC_PLACES_STATE] = DOC_PLACES_UNKNOWN;
}

namespace {

// Null for an id that is not a view, which is how the functions below test that a view exists.
ViewObj* viewPtr(SSX* ctx, uint32_t id) {
  if (ObjType(ctx, id) != SS_TYPE_VIEW) return nullptr;
  return static_cast<ViewObj*>(ObjPtr(ctx, id));
}
uint32_t viewAt(SSX* ctx, uint32_t registry, int index) {
  return uint32_t(zReadArray(ctx, registry, nullptr, index, nullptr));
}

// Both name and sheet must match, so the same name can stand once for each sheet. The comparison
// is case-sensitive, the first match wins, and -1 means none.
int findIn(SSX* ctx, uint32_t registry, const char* name, int sheet) {
  for (int i = 0, n = zSizeArray(ctx, registry); i < n; ++i) {
    const ViewObj* v = viewPtr(ctx, viewAt(ctx, registry, i));
    if (!v || v->sheet != sheet) continue;
    const char* t = StrText(ctx, v->name);
    if (t && std::strcmp(t, name) == 0) return i;
  }
  return -1;
}

// The id must be a view that has no work areas yet: both pointers are overwritten without being
// freed. Views fresh from copyOf meet this, since it clears them.
void giveWorkAreas(SSX* ctx, uint32_t id) {
  void* work = TaskCalloc(ctx->task, 1, VIEW_WORK_SIZE);
  auto* positions = static_cast<uint32_t*>(TaskCalloc(ctx->task, DOC_POS_WORDS, sizeof(uint32_t)));
  ViewObj* v = viewPtr(ctx, id);
  v->work = work;
  v->docPosTable = positions;
  // The table arrives zeroed, which would read as no group being stale, so the whole sheet is
  // marked before anything is measured by it.
  const Rng whole{0, SS_LAST_ROW, 0, v->sheet, SS_LAST_COL, v->sheet};
  ssTouchDocPositionFlags(ctx, id, &whole);
}

// Copies of the view's position tables and text entries on the task heap.
void copyOwned(SSX* ctx, ViewObj* v) {
  // On entry the fields still hold the source's pointers. Each is replaced by a new block or null,
  // otherwise deleting one view would free memory the other still uses. A count drops to 0
  // whenever its table ends up null.
  for (int t = 0; t < 2; ++t) {
    const int16_t* from = v->posTables[t];
    v->posTables[t] = nullptr;
    if (!from || v->nPos[t] <= 0) {
      v->nPos[t] = 0;
      continue;
    }
    auto* to = static_cast<int16_t*>(TaskAlloc(ctx->om.heap, size_t(v->nPos[t]) * sizeof(int16_t)));
    if (to) std::memcpy(to, from, size_t(v->nPos[t]) * sizeof(int16_t));
    else v->nPos[t] = 0;
    v->posTables[t] = to;
  }
  char** from = v->entries;
  v->entries = nullptr;
  if (!from || v->nEntries <= 0) {
    v->nEntries = 0;
    return;
  }
  // Zero-filled, so an entry that is null in the source, or whose text cannot be allocated, stays
  // null and the others keep their index.
  auto** to = static_cast<char**>(TaskCalloc(ctx->om.heap, size_t(v->nEntries), sizeof(char*)));
  if (!to) {
    v->nEntries = 0;
    return;
  }
  for (int i = 0; i < v->nEntries; ++i) {
    if (!from[i]) continue;
    size_t n = std::strlen(from[i]) + 1;
    if ((to[i] = static_cast<char*>(TaskAlloc(ctx->om.heap, n)))) std::memcpy(to[i], from[i], n);
  }
  v->entries = to;
}

// A copy of a view for a registry: its own lists, tables, entries and name reference,
// no work areas.
uint32_t copyOf(SSX* ctx, uint32_t sourceId, uint32_t nameId, int sheet) {
  uint32_t id = objCopy(ctx, sourceId);
  if (!id) return 0;
  const ViewObj* src = viewPtr(ctx, sourceId);
  uint32_t breaks = src->pageBreaks ? CopyArray(ctx, src->pageBreaks) : 0;
  // The view is looked up again after CopyArray instead of relying on a pointer taken before it.
  // The new list ids wait in locals until the copy itself is fetched.
  src = viewPtr(ctx, sourceId);
  uint32_t heights = src->rowHeights ? CopyArray(ctx, src->rowHeights) : 0;
  ViewObj* v = viewPtr(ctx, id);
  copyOwned(ctx, v);
  v->pageBreaks = breaks;
  v->rowHeights = heights;
  // The copy takes its own reference to the name, which ssDelViewFromVID gives back.
  v->name = strcopy(ctx, nameId);
  v->sheet = int16_t(sheet);
  // These pointers still belong to the source, so they are dropped here and not freed. A caller
  // that wants the copy to have work areas calls giveWorkAreas afterwards.
  v->work = nullptr;
  v->docPosTable = nullptr;
  v->docPosOffsets = nullptr;
  v->objPos = nullptr;
  v->nObjPos = 0;
  // The copy computes its own automatic page ends when it is shown.
  for (int a = 0; a < 2; ++a) {
    v->autoEnds[a] = nullptr;
    v->nAutoEnds[a] = 0;
  }
  v->dispChanged = 1;
  return id;
}

// Clears all four flags before setting the requested ones, so a saved view is never left hidden.
// Widths and heights without breaks give 2 + 4 = 6; other display bits are kept.
void setFlags(SSX* ctx, uint32_t id, int widths, int breaks, int heights) {
  ViewObj* v = viewPtr(ctx, id);
  v->dispFlags &= ~(VIEW_F_WIDTHS | VIEW_F_HEIGHTS | VIEW_F_BREAKS | VIEW_F_HIDDEN);
  if (widths) v->dispFlags |= VIEW_F_WIDTHS;
  if (heights) v->dispFlags |= VIEW_F_HEIGHTS;
  if (breaks) v->dispFlags |= VIEW_F_BREAKS;
}

// Saves source under name in a registry; an existing view of that name is replaced in
// its place. Returns the new view's id, 0 when nothing was saved.
uint32_t saveInto(SSX* ctx, uint32_t registry, uint32_t source, const char* name, int sheet, bool* added) {
  // The copy is made before the old view is deleted, because source may be that very view when the
  // window's view is saved under its own name. If copying fails, the old view and its registry
  // place stay as they were.
  int index = findIn(ctx, registry, name, sheet);
  uint32_t nameId = index >= 0 ? viewPtr(ctx, viewAt(ctx, registry, index))->name : mkshared(ctx, name);
  strcopy(ctx, nameId);   // held while the old view goes
  uint32_t id = copyOf(ctx, source, nameId, sheet);
  if (id && index >= 0) {
    uint32_t old = viewAt(ctx, registry, index);
    // The registry and the window are pointed at the new id before the old view is deleted, so
    // neither is left naming a freed object.
    zWriteArray(ctx, registry, index, &id);
    // The window's own view goes too: the window shows the saved copy from now on.
    if (ctx->curWin && ctx->curWin->view == old) ctx->curWin->view = id;
    ssDelViewFromVID(ctx, old);
  } else if (id) {
    zAppendId(ctx, registry, id);
  }
  strfree(ctx, nameId);
  *added = index < 0;
  return id;
}

// Spans are pairs of first and last, both inclusive: with 2, 5, 9, 9 and a count of 2, the values
// 5 and 9 are shown and 7 is not.
bool shown(const int32_t* spans, int count, int value) {
  for (int i = 0; i < count; ++i)
    if (value >= spans[2 * i] && value <= spans[2 * i + 1]) return true;
  return false;
}

}  // namespace

// The name, page breaks and row heights are left alone; ssDelViewFromVID releases those. Pointers
// and counts are cleared together, so the view can stay in use without its areas.
void ssFreeViewAreas(SSX* ctx, ViewObj* v) {
  const int heap = ctx->om.heap;
  TaskFree(heap, v->work);
  TaskFree(heap, v->docPosTable);
  v->work = nullptr;
  v->docPosTable = nullptr;
  for (int t = 0; t < 2; ++t) {
    TaskFree(heap, v->posTables[t]);
    v->posTables[t] = nullptr;
    v->nPos[t] = 0;
  }
  // The texts go before the array that holds their pointers; the object names below follow the
  // same order.
  for (int i = 0; v->entries && i < v->nEntries; ++i) TaskFree(heap, v->entries[i]);
  TaskFree(heap, v->entries);
  v->entries = nullptr;
  v->nEntries = 0;
  for (int a = 0; a < 2; ++a) {
    TaskFree(heap, v->autoEnds[a]);
    v->autoEnds[a] = nullptr;
    v->nAutoEnds[a] = 0;
  }
  for (int i = 0; v->objPos && i < v->nObjPos; ++i) TaskFree(heap, v->objPos[i].name);
  TaskFree(heap, v->objPos);
  v->objPos = nullptr;
  v->nObjPos = 0;
  TaskFree(heap, v->docPosOffsets);
  v->docPosOffsets = nullptr;
}

// The ids are read first because the view's memory is not to be used once its parts are being
// released. No registry is touched: the caller must replace or remove the entry that holds this
// id.
void ssDelViewFromVID(SSX* ctx, uint32_t viewId) {
  ViewObj* v = viewPtr(ctx, viewId);
  if (!v) return;
  uint32_t name = v->name, breaks = v->pageBreaks, heights = v->rowHeights;
  ssFreeViewAreas(ctx, v);
  if (breaks) KillArray(ctx, breaks);
  if (heights) KillArray(ctx, heights);
  strfree(ctx, name);
  objFree(ctx, viewId);
}

void SaveView(SSX* ctx, int widths, int breaks, const char* name, int heights, int sheet) {
  if (!ctx->curWin || !viewPtr(ctx, ctx->curWin->view)) return;
  bool added = false;
  uint32_t id = saveInto(ctx, ctx->doc->views, ctx->curWin->view, name, sheet, &added);
  if (!id) return;
  setFlags(ctx, id, widths, breaks, heights);
  giveWorkAreas(ctx, id);
  SSPlatesDisplayIsOutOfDate(ctx, -1);
  ctx->platesStale = 1;
  // A new view was appended, so its index is the last one. A replaced view keeps its index and its
  // name is already listed.
  if (added) addViewNameToViewStrs(ctx, zSizeArray(ctx, ctx->doc->views) - 1, name);
}

void SaveTempView(SSX* ctx, int widths, int breaks, const char* name, int heights, int sheet, int fromWindow) {
  if (!ctx->curWin) return;
  int plain = GetView(ctx, "", sheet);
  // The copy is taken from the window's view when fromWindow is set or when GetView found no view
  // for the sheet; otherwise from the view it found.
  uint32_t source = fromWindow || plain < 0 ? ctx->curWin->view : viewAt(ctx, ctx->doc->views, plain);
  if (!viewPtr(ctx, source)) return;
  bool added = false;
  if (uint32_t id = saveInto(ctx, ctx->doc->tempViews, source, name, sheet, &added)) {
    setFlags(ctx, id, widths, breaks, heights);
    giveWorkAreas(ctx, id);
  }
}

// The copy keeps the source's name but is in neither registry, so the caller has to keep the
// returned id. It gets work areas only if the source had them.
uint32_t ssCopyView(SSX* ctx, uint32_t viewId, int sheet) {
  const ViewObj* src = viewPtr(ctx, viewId);
  if (!src) return 0;
  bool hadWork = src->work != nullptr;
  uint32_t id = copyOf(ctx, viewId, src->name, sheet);
  if (!id) return 0;
  viewPtr(ctx, id)->dispFlags &= ~VIEW_F_HIDDEN;
  if (hadWork) giveWorkAreas(ctx, id);
  return id;
}

// Row pairs come first in spans, then column pairs: with 2 row spans the columns start at element
// 4. A lone row span is empty when both ends are -1, a lone column span when either end is.
int ViewOk(SSX* ctx, int index) {
  const ViewObj* v = viewPtr(ctx, viewAt(ctx, ctx->doc->views, index));
  if (!v) return 0;
  const int32_t* rows = v->spans;
  const int32_t* cols = v->spans + 2 * v->nRowSpans;
  if (v->nRowSpans == 1 && rows[0] == -1 && rows[1] == -1) return 0;
  if (v->nColSpans == 1 && (cols[0] == -1 || cols[1] == -1)) return 0;
  return 1;
}

void ssLoadView(SSX* ctx, ViewObj* view, uint32_t viewId) {
  SSWin* w = ctx->curWin;
  if (!w || !view) return;
  w->view = viewId;
  view->dispChanged = 1;
  const int32_t* rows = view->spans;
  const int32_t* cols = view->spans + 2 * view->nRowSpans;
  // A cell outside the shown rows or columns moves to the first shown row and column together.
  // With rows 10 to 20 and columns 0 to 5, row 3 column 4 becomes row 10 column 0. A span starting
  // at -1 counts as 0.
  auto place = [&](Coord c) {
    if (!shown(rows, view->nRowSpans, c.row) || !shown(cols, view->nColSpans, c.col)) {
      c.row = rows[0] < 0 ? 0 : rows[0];
      c.col = int16_t(cols[0] < 0 ? 0 : cols[0]);
    }
    c.sheet = view->sheet;
    return c;
  };
  w->openCell = place(view->current);
  w->topLeft = place(view->topLeft);
  w->curSheet = view->sheet;
  w->displayOn = 1;
}

int LoadView(SSX* ctx, const char* name, int sheet) {
  int index = GetView(ctx, name, sheet);
  if (index < 0) {
    bellmsg(ctx, VIEW_MSG_MISSING, name);
    return 0;
  }
  if (!ViewOk(ctx, index)) {
    bellmsg(ctx, VIEW_MSG_EMPTY, name);
    return 0;
  }
  // The outgoing view remembers the window's scroll position and open cell, so loading it again
  // returns there. This must come before ssLoadView, which overwrites both in the window.
  if (ViewObj* present = ctx->curWin ? viewPtr(ctx, ctx->curWin->view) : nullptr) {
    present->topLeft = ctx->curWin->topLeft;
    present->current = ctx->curWin->openCell;
  }
  uint32_t id = viewAt(ctx, ctx->doc->views, index);
  ssLoadView(ctx, viewPtr(ctx, id), id);
  return 1;
}

int GetTempView(SSX* ctx, const char* name, int sheet) { return findIn(ctx, ctx->doc->tempViews, name, sheet); }

namespace {
void deleteFrom(SSX* ctx, uint32_t registry, const char* name, int sheet) {
  int index = findIn(ctx, registry, name, sheet);
  if (index < 0) {
    bellmsg(ctx, VIEW_MSG_MISSING, name);
    return;
  }
  // The object is deleted while its registry entry can still be read, and the entry is removed
  // right after.
  ssDelViewFromVID(ctx, viewAt(ctx, registry, index));
  RmvElement(ctx, registry, index);
  SSPlatesDisplayIsOutOfDate(ctx, -1);
}
}  // namespace

void ssDelView(SSX* ctx, const char* name, int sheet) { deleteFrom(ctx, ctx->doc->views, name, sheet); }
// The name leaves the view strings only if the view exists; ssDelView then deletes it or reports
// it missing. ssDelView called alone leaves the view strings unchanged.
void DelView(SSX* ctx, const char* name, int sheet) {
  if (GetView(ctx, name, sheet) >= 0) remViewNameFromViewStrs(ctx, name);
  ssDelView(ctx, name, sheet);
}
void ssDelTempView(SSX* ctx, const char* name, int sheet) { deleteFrom(ctx, ctx->doc->tempViews, name, sheet); }
void DelTempView(SSX* ctx, const char* name, int sheet) { ssDelTempView(ctx, name, sheet); }

// Nothing is copied: the temporary view itself takes the current view's name, moves from one
// registry to the other and becomes the window's view.
void ssCopyTempViewOnToCurrentView(SSX* ctx, const char* name, int sheet) {
  int index = GetTempView(ctx, name, sheet);
  ViewObj* current = ctx->curWin ? viewPtr(ctx, ctx->curWin->view) : nullptr;
  if (index < 0 || !current) {
    bellmsg(ctx, VIEW_MSG_MISSING, name);
    return;
  }
  uint32_t temp = viewAt(ctx, ctx->doc->tempViews, index);
  // This reference passes to the temporary view below, so it is not freed here. It also keeps the
  // name in use while DelView releases the current view's own reference.
  uint32_t curName = strcopy(ctx, current->name);
  int curSheet = current->sheet;
  ViewObj* t = viewPtr(ctx, temp);
  uint32_t oldName = t->name;
  t->name = curName;
  strfree(ctx, oldName);
  const char* text = StrText(ctx, curName);
  // From here until ssLoadView the window may still hold the deleted view's id. The index into the
  // temporary registry stays good, as this deletion works on the document's views.
  if (GetView(ctx, text ? text : "", curSheet) >= 0) DelView(ctx, text ? text : "", curSheet);
  RmvElement(ctx, ctx->doc->tempViews, index);
  zAppendId(ctx, ctx->doc->views, temp);
  if (!viewPtr(ctx, temp)->work) giveWorkAreas(ctx, temp);
  ssLoadView(ctx, viewPtr(ctx, temp), temp);
  text = StrText(ctx, curName);
  addViewNameToViewStrs(ctx, zSizeArray(ctx, ctx->doc->views) - 1, text ? text : "");
  SSPlatesDisplayIsOutOfDate(ctx, -1);
}
