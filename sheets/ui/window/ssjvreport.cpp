// The remote client's change reports: per-window records of changed cells, pools and
// objects, the paced flush, the display ranges and the reloads.
#include "ssjvreport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "attrpool.h"
#include "kvjava.h"
#include "marks.h"
#include "ssloop.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "movefix.h"
#include "names.h"
#include "zarray.h"
#include "shared.h"
#include "objtable.h"
#include "objlist.h"
#include "refparse.h"
#include "sheetstore.h"
#include "ssgrid.h"
#include "ssjava.h"
#include "ssobj.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "ssunits.h"
#include "xlt.h"

namespace {

// The module-wide status memory: the last status sent, how often in a row, and
// whether a "Getting cells..." status is showing.
struct StatusMemory {
  // Kept without the "?s" prefix and the repeat suffix, so that equal texts compare equal.
  std::string last;
  int repeats = 0;
  // While set, the next flush that finds no recorded cells left sends an empty status to wipe the
  // message, once.
  bool gettingCells = false;
} gStatus;

const KvTask* taskOf(SSX* ctx) { return TaskInfo(ctx->task); }

// Looks only at the task. Unlike ssInJavaMode it needs no remote id on the current window, so
// changes are recorded whichever window is current.
bool taskRemote(SSX* ctx) {
  const KvTask* t = taskOf(ctx);
  return t && t->remoteClient;
}

void freeVec(int task, SSJVRowVec* v) {
  if (!v) return;
  for (int r = 0; r < v->count; ++r) TaskFree(task, v->rows[r]);
  TaskFree(task, v->rows);
  TaskFree(task, v);
}

// A row counts as changed for as long as its record exists; the bits are not looked at. Code that
// finishes a row must therefore free the record and null its slot.
bool anyRows(const SSJVRowVec* v) {
  if (!v) return false;
  for (int r = 0; r < v->count; ++r)
    if (v->rows[r]) return true;
  return false;
}

// highestSheet is -1 when nothing is recorded, so the loop then does not run at all.
bool sheetsChanged(const SSJVReport* rep) {
  for (int s = 0; s <= rep->highestSheet && s <= SS_LAST_SHEET; ++s)
    if (anyRows(rep->sheets[s])) return true;
  return false;
}

// nextAttr is the first attribute index this window has not been sent; an attribute existing there
// means there is something to report.
bool poolsPending(SSX* ctx, const SSJVReport* rep) { return AttrAt(ctx, rep->nextAttr) != nullptr; }

bool objectsQueued(const SSJVReport* rep) {
  for (const SSObj* o : rep->objs)
    if (o) return true;
  return false;
}

// Makes a window current for a call and puts the old one back afterwards.
struct WindowSwitch {
  // Holds an index and not a pointer, so curWin is worked out afresh from ctx->wins on the way
  // back. An index outside the window list leaves the current window as it is.
  SSX* ctx;
  int16_t saved;
  WindowSwitch(SSX* c, int index) : ctx(c), saved(c->curWinIndex) { go(index); }
  ~WindowSwitch() { go(saved); }
  void go(int index) {
    if (index < 0 || index >= ctx->nWins) return;
    ctx->curWinIndex = int16_t(index);
    ctx->curWin = &ctx->wins[index];
  }
};

// One cell's description into the report, its bit cleared.
struct Collector {
  SSX* ctx;
  KelData cells = KvMakeArray(0);
  int count = 0;
  void add(int col, int row, int sheet) {
    const SSWin* w = ctx->curWin;
    // Only the cell open in the current window carries its entry text; the others are described
    // without it.
    const bool open = w && w->openCell.col == col && w->openCell.row == row && w->openCell.sheet == sheet;
    cells = KvWriteArray(cells, count++, JavaCellInfo(ctx, col, row, sheet, open ? 1 : 0));
  }
  // True only once the count has passed the limit. Both flush helpers test it before adding, so a
  // report holds at most SSJV_REPORT_CELLS + 1 cells.
  bool full() const { return count > SSJV_REPORT_CELLS; }
};

bool bitSet(const SSJVRowRec* r, int c) { return (r->bits[c >> 3] >> (c & 7)) & 1; }
void clearBit(SSJVRowRec* r, int c) { r->bits[c >> 3] = uint8_t(r->bits[c >> 3] & ~(1u << (c & 7))); }

// The whole bytes over columns first..last of a row: every set bit reported and
// cleared; false when the report filled up before the bytes were done.
bool flushDispCols(Collector& out, SSJVRowRec* r, int row, int sheet, int first, int last) {
  // Rounds outwards to byte borders: columns 10 to 20 are handled as 8 to 23. A few changed cells
  // just outside the range go along with it.
  const int from = (first >> 3) << 3, to = std::min(SSJV_ROW_BYTES * 8 - 1, ((last >> 3) << 3) + 7);
  for (int c = from; c <= to; ++c) {
    if (!bitSet(r, c)) continue;
    // Tested before the bit is cleared, so the cell that no longer fits stays marked for the next
    // report.
    if (out.full()) return false;
    // A bit beyond the last column is cleared without a description; left set, it would never be
    // used up.
    if (c <= SS_LAST_COL) out.add(c, row, sheet);
    clearBit(r, c);
  }
  return true;
}

// Every set bit of a row; false when the report filled up first.
bool flushAllCols(Collector& out, SSJVRowRec* r, int row, int sheet) {
  // Starts at first even after an interrupted flush: the cells already sent have their bits
  // cleared and are skipped.
  for (int c = std::max(0, r->first); c <= r->last && c < SSJV_ROW_BYTES * 8; ++c) {
    if (!bitSet(r, c)) continue;
    if (out.full()) return false;
    if (c <= SS_LAST_COL) out.add(c, row, sheet);
    clearBit(r, c);
  }
  return true;
}

// The changed cells of the current window's record, at most a little over fifty.
KelData SSJVGetCells(SSX* ctx, SSJVReport* rep, int all) {
  Collector out{ctx};
  const int task = ctx->task;
  bool stopped = false;
  // 1. The display ranges first.
  for (int i = 0; i < rep->nRanges && !stopped; ++i) {
    const Rng& g = rep->ranges[i];
    if (g.sheet1 < 0 || g.sheet1 > SS_LAST_SHEET) continue;
    SSJVRowVec* v = rep->sheets[g.sheet1];
    if (!v) continue;
    for (int row = std::max(0, g.row1); row <= g.row2 && row < v->count && !stopped; ++row) {
      SSJVRowRec* r = v->rows[row];
      if (!r) continue;
      // Cuts the range to the columns the row has marked; the test below skips rows whose marked
      // span lies wholly beside the range.
      const int last = std::min<int>(r->last, g.col2);
      if (r->first > g.col2 || last < g.col1) continue;
      if (!flushDispCols(out, r, row, g.sheet1, g.col1, last)) {
        stopped = true;
        break;
      }
      // Shrinks the marked span by the part just sent. With range columns 10 to 20, a span of 12
      // to 30 becomes 21 to 30, and 5 to 15 becomes 5 to 9. A span of 12 to 15 becomes 21 to 9,
      // which is empty, so the record is freed. A span reaching past both sides stays as it is.
      if (r->first >= g.col1 && r->first <= g.col2) r->first = g.col2 + 1;
      if (r->last >= g.col1 && r->last <= g.col2) r->last = g.col1 - 1;
      if (r->last < r->first) {
        TaskFree(task, r);
        v->rows[row] = nullptr;
      }
      if (out.full()) stopped = true;
    }
  }
  if (stopped) {
    rep->state |= SSJV_MORE_WAITING;
    return out.cells;
  }
  // Whatever waited in the display ranges has now gone out. Step 3 sets the flag again if it fills
  // the report.
  rep->state &= ~SSJV_MORE_WAITING;
  // 2. Only the display ranges.
  if (!all || rep->state == 2) return out.cells;
  // 3. Everything else.
  for (int s = 0; s <= rep->highestSheet && s <= SS_LAST_SHEET && !stopped; ++s) {
    SSJVRowVec* v = rep->sheets[s];
    if (!v) continue;
    for (int row = 0; row < v->count; ++row) {
      SSJVRowRec* r = v->rows[row];
      if (!r) continue;
      // On a stop the record is kept, with the unsent bits still set; the free below is reached
      // only when the whole row was done.
      if (!flushAllCols(out, r, row, s)) {
        stopped = true;
        break;
      }
      TaskFree(task, r);
      v->rows[row] = nullptr;
      if (out.full()) break;
    }
    if (!anyRows(v)) {
      freeVec(task, v);
      rep->sheets[s] = nullptr;
    }
    if (stopped) break;
    if (out.full()) {
      // A report that filled up exactly on the last changed cell is not a stop: more is waiting
      // only if some sheet still has a row record.
      stopped = sheetsChanged(rep);
      break;
    }
  }
  if (stopped) {
    rep->state |= SSJV_MORE_WAITING;
    return out.cells;
  }
  // 4. All sent.
  rep->highestSheet = -1;
  // Overwrites the whole state, which is why SSJVFlush reads the full-report bit before it
  // collects cells.
  rep->state = 2;
  return out.cells;
}

void statusClear() {
  gStatus.gettingCells = false;
}

// Returns 1 when a notice went out. It sends to the current window, so the caller must have made
// the window that owns rep current.
int flushObjects(SSX* ctx, SSJVReport* rep) {
  int sent = 0;
  if (rep->allObjects) {
    if (KelData v = JavaReportObjects(ctx)) {
      ssJVWinNotify(ctx, ctx->curWin, 204, v);
      sent = 1;
    }
    // Cleared even when there was nothing to report; the function then returns 0 and the flush
    // goes on to the cells.
    rep->allObjects = 0;
  } else if (objectsQueued(rep)) {
    KelData v = KvMakeArray(0);
    for (int i = 0; i < SSJV_OBJ_SLOTS; ++i) {
      if (!rep->objs[i]) continue;
      // The notice is a flat list of pairs, description then change flag: two queued objects give
      // four elements.
      v = KvWriteArray(v, KvArraySize(v), JavaReportOneObject(ctx, rep->objs[i]));
      v = KvAddIntToArray(v, KvArraySize(v), rep->objFlags[i]);
      rep->objs[i] = nullptr;
      rep->objFlags[i] = 0;
    }
    ssJVWinNotify(ctx, ctx->curWin, 215, v);
    sent = 1;
  }
  return sent;
}

void noteHook(SSX* ctx, int col, int row, int sheet) { JavaNoteCell(ctx, col, row, sheet); }

// The dialogs' events a remote client hears of: the selection, an object's status and
// a new document path.
void pokeHook(SSX* ctx, int event, const char* text) {
  if (!ssInJavaMode(ctx)) return;
  if (event == 10313) ssJavaObjStatusNotify(ctx, text);
  if (event == 10313 || event == 10301) ssJavaSelectionNotify(ctx);
  if (event == 10321) SSJVNotifier(ctx, 214, KvMakeStrData(int(std::strlen(text ? text : "")), text ? text : ""));
}

}  // namespace

// Connects the change and poke hooks to this module. Nothing is noted through them before this has
// run.
void ssJVInstallNoteHooks() {
  SSChangeNotes.noteCell = noteHook;
  SSChangeNotes.rowColFormat = [](SSX* ctx, int sheet, int isRow, int key, int attr) {
    SSJVUpdateRowColFormat(ctx, sheet, isRow, key, attr);
  };
  SSChangeNotes.undoType = SSJVSetUndoType;
  SSChangeNotes.objectChanged = SSJavaUpdateObjectInfo;
  SSChangeNotes.chartObsolete = [](SSX* ctx, const char* chart) {
    if (!ssInJavaMode(ctx)) return;
    SSObj* o = GetNamedObj(ctx, chart);
    if (!o) return;
    // Raised before the notice goes out, so a serial read afterwards is already the new one.
    ++o->chartSerial;
    JavaNotifyChartObsolete(ctx, chart);
  };
  SSRemotePokeHook = pokeHook;
  SSRemoteFlushHook = ssJVFlushWindows;
}


// Covers only sheets above the last one. A negative sheet gives 0, so SSJVWinNoteCell tests for it
// separately before indexing.
int SuppressedJavaSheet(int sheet) { return sheet > SS_LAST_SHEET ? 1 : 0; }

// A new record owes the client everything: all objects, and all attributes from index 1. It
// replaces win->report without freeing the old one, so call it only when there is none. It also
// turns selection notices on for the whole context.
SSJVReport* JavaCreateTaskInfo(SSX* ctx, SSWin* win) {
  if (!win) return nullptr;
  auto* rep = static_cast<SSJVReport*>(TaskCalloc(ctx->task, 1, sizeof(SSJVReport)));
  if (!rep) return nullptr;
  rep->state = 3;
  rep->nextAttr = 1;
  rep->highestSheet = -1;
  rep->lastUndo = -1;
  rep->allObjects = 1;
  if (const KvTask* t = taskOf(ctx)) rep->connection = t->remoteConnection;
  win->report = rep;
  ctx->jvSelNotify = 1;
  return rep;
}

// The queued objects in objs are borrowed and are not freed here. A window without a record is
// left alone.
void SSFreeJavaInfo(int task, SSWin* win) {
  SSJVReport* rep = win ? win->report : nullptr;
  if (!rep) return;
  TaskFree(task, rep->ranges);
  for (SSJVRowVec* v : rep->sheets) freeVec(task, v);
  TaskFree(task, rep);
  win->report = nullptr;
}

void JavaResetPoolSizes(SSX* ctx) {
  for (int w = 0; w < ctx->nWins; ++w) {
    SSWin* win = &ctx->wins[w];
    if (!win->report) continue;
    // Carried over by hand, since a new record takes the task's connection and the window may have
    // had its own. Display ranges, recorded cells and queued objects are dropped.
    const int32_t connection = win->report->connection;
    SSFreeJavaInfo(ctx->task, win);
    if (SSJVReport* rep = JavaCreateTaskInfo(ctx, win)) rep->connection = connection;
  }
}

// Sets one bit for the cell in its row's record, creating the window report, sheet vector and row
// record as needed. If an allocation fails the change is not noted, but the structures stay
// usable.
void SSJVWinNoteCell(SSX* ctx, SSWin* win, int col, int row, int sheet) {
  const KvTask* t = taskOf(ctx);
  if (!t || !t->remoteChangeNotes || SuppressedJavaSheet(sheet) || sheet < 0 || !win) return;
  if (col < 0 || col >= SSJV_ROW_BYTES * 8 || row < 0 || row > SS_LAST_ROW) return;
  SSJVReport* rep = win->report;
  if (!rep) {
    rep = JavaCreateTaskInfo(ctx, win);
    if (!rep) return;
  } else {
    int lastCol = 0, lastRow = 0;
    ssJVClientExtent(ctx, sheet, &lastCol, &lastRow);
    // The extents are exclusive: with lastCol 10, column 9 is known and column 10 asks for a
    // reload. A lastCol of 0 means not yet known and never asks for one.
    if (lastCol != 0 && (col >= lastCol || row >= lastRow)) {
      // The client does not know this part of the sheet: it loads its view again.
      const ptrdiff_t index = win - ctx->wins;
      // The reload tests and notifies by the current window, so the changed window is made current
      // first. The cell is still noted afterwards, in whatever record the window then has.
      WindowSwitch to(ctx, int(index));
      SSJVSmallHammer(ctx);
      rep = win->report;
      if (!rep) return;
    }
  }
  SSJVRowVec*& v = rep->sheets[sheet];
  if (!v) {
    v = static_cast<SSJVRowVec*>(TaskCalloc(ctx->task, 1, sizeof(SSJVRowVec)));
    if (!v) return;
  }
  rep->highestSheet = std::max(rep->highestSheet, sheet);
  // The row table grows only as far as needed: row 7 with a count of 5 gives 8 slots, of which 5
  // to 7 are new.
  if (row >= v->count) {
    auto* rows = static_cast<SSJVRowRec**>(TaskRealloc(ctx->task, v->rows, size_t(row + 1) * sizeof(SSJVRowRec*)));
    if (!rows) return;
    // The new slots come back from the realloc unset and must be null, because anyRows, freeVec
    // and the flush take a non-null slot for a record.
    std::fill(rows + v->count, rows + row + 1, nullptr);
    v->rows = rows;
    v->count = row + 1;
  }
  SSJVRowRec*& r = v->rows[row];
  if (!r) {
    r = static_cast<SSJVRowRec*>(TaskCalloc(ctx->task, 1, sizeof(SSJVRowRec)));
    if (!r) return;
    // The zeroed record would otherwise claim column 0 as its first marked column.
    r->first = r->last = col;
  }
  r->first = std::min(r->first, col);
  r->last = std::max(r->last, col);
  // Column 13 is bit 5 of byte 1.
  r->bits[col >> 3] = uint8_t(r->bits[col >> 3] | (1u << (col & 7)));
}

// Each window keeps its own record, since each client has its own display ranges and may have been
// sent a different part of the changes.
void JavaNoteCell(SSX* ctx, int col, int row, int sheet) {
  if (!taskRemote(ctx)) return;
  for (int w = 0; w < ctx->nWins; ++w) SSJVWinNoteCell(ctx, &ctx->wins[w], col, row, sheet);
}

int JavaActionNoter(SSX* ctx, uint32_t, const Coord* coord, void*) {
  JavaNoteCell(ctx, coord->col, int(coord->row), coord->sheet);
  return 1;
}

int SSJVWinActionNoter(SSX* ctx, uint32_t, const Coord* coord, void*) {
  SSJVWinNoteCell(ctx, ctx->curWin, coord->col, int(coord->row), coord->sheet);
  return 1;
}

// Picks out the cells whose look depends on the default number style: numbers and numeric formulas
// that still carry the default attribute.
int SSJVDefStyleNumNoter(SSX* ctx, uint32_t cellId, const Coord* coord, void*) {
  const CellObj* c = cellId ? CellPtr(ctx, cellId) : nullptr;
  if (c && c->attr == ctx->defaultAttr && (c->kind == SS_KIND_FORM_NUM || c->kind == SS_KIND_NUMBER))
    JavaNoteCell(ctx, coord->col, int(coord->row), coord->sheet);
  return 1;
}

// The array starts with the first index, followed by one description per attribute. With nextAttr
// 5 and attributes 5 to 7 it is 5 and three descriptions, and nextAttr becomes 8. The first index
// without an attribute ends the run.
KelData JavaReportPools(SSX* ctx, SSJVReport* rep) {
  if (!AttrAt(ctx, rep->nextAttr)) return KV_NULL;
  KelData v = KvMakeArray(0);
  v = KvAddIntToArray(v, 0, rep->nextAttr);
  int i = rep->nextAttr;
  for (; AttrAt(ctx, i); ++i) v = KvWriteArray(v, KvArraySize(v), JavaOnePool(ctx, i));
  rep->nextAttr = i;
  return v;
}

// Sends at most one batch for the current window. Returns -1 when no further call is needed now, 0
// when another should follow, and 10 when busy bits hold it back. After -1, changes outside the
// display ranges may still be recorded.
int SSJVFlush(SSX* ctx, int all) {
  // 1.
  if (!ssInJavaMode(ctx)) return -1;
  SSWin* win = ctx->curWin;
  SSJVReport* rep = win->report;
  if (!rep) rep = JavaCreateTaskInfo(ctx, win);
  if (!rep) return -1;
  // 2. A loading client: its pointer comes back once nothing waits.
  bool goOn = false;
  if (rep->loading) {
    if ((rep->state & SSJV_MORE_WAITING) && sheetsChanged(rep)) {
      goOn = true;
    } else {
      rep->loading = 0;
      KVmRestoreNormalCursorPointer(ctx->task);
    }
  }
  // 3.
  if (!goOn) {
    // Recorded cells outside the display ranges count as pending too. Such a call goes on, may
    // collect nothing, and then ends at the empty check in step 6.
    const bool pending = sheetsChanged(rep) || poolsPending(ctx, rep) || rep->allObjects || objectsQueued(rep);
    if (!pending) {
      if (gStatus.gettingCells) {
        ssJavaStatusMessage(ctx, "");
        statusClear();
      }
      return -1;
    }
  }
  // 4.
  if (ctx->busyBits & 0x402000u) return 10;
  // 5. Objects go alone.
  if (flushObjects(ctx, rep)) return 0;
  // 6.
  if (rep->fullFlush) {
    // Used up only here, so a requested full flush survives calls that end earlier because the
    // context is busy or objects went out first.
    rep->fullFlush = 0;
    all = 1;
  }
  // Must be read before SSJVGetCells, which may store a new state.
  const int fullReport = rep->state & SSJV_FULL_REPORT;
  KelData cells = SSJVGetCells(ctx, rep, all);
  KelData pools = JavaReportPools(ctx, rep);
  if (KvArraySize(cells) == 0 && !pools) {
    // The empty array was never handed to a notice, so it has to be freed here.
    KvFreeData(cells);
    return rep->loading ? 0 : -1;
  }
  KelData v = KvMakeArray(0);
  // Layout: the full-report bit, the cells, and the attribute pools if there are new ones. Code
  // 203 tells the client that the third element is present, 201 that it is not.
  v = KvAddIntToArray(v, 0, fullReport);
  v = KvWriteArray(v, 1, cells);
  if (pools) v = KvWriteArray(v, 2, pools);
  ssJVWinNotify(ctx, win, pools ? 203 : 201, v);
  // 7.
  if (!sheetsChanged(rep)) {
    if (gStatus.gettingCells) {
      ssJavaStatusMessage(ctx, "");
      statusClear();
    }
    return rep->loading ? 0 : -1;
  }
  // Cells remain. The waiting message is shown only during a full report; after ordinary changes
  // the status line is emptied instead.
  if (fullReport) {
    ssJavaStatusMessage(ctx, XLT("Getting cells..."));
    gStatus.gettingCells = true;
  } else {
    ssJavaStatusMessage(ctx, "");
    statusClear();
  }
  return (rep->state & SSJV_MORE_WAITING) ? 0 : -1;
}

// Returns the smallest non-negative answer, so the most urgent window decides: -1, 10 and 0 give
// 0. It is -1 only if no window wants another call.
int ssJVFlushWindows(SSX* ctx) {
  if (!ssInJavaMode(ctx)) return -1;
  int best = -1;
  for (int w = 0; w < ctx->nWins; ++w) {
    if (!ctx->wins[w].remoteId) continue;
    WindowSwitch to(ctx, w);
    const int r = SSJVFlush(ctx, 0);
    if (r >= 0 && (best < 0 || r < best)) best = r;
  }
  return best;
}

void SSKelJavaFlush(SSX* ctx, int flag) {
  if (flag) {
    // Only leaves a mark: the window's next flush that reaches the cells treats them as if all had
    // been asked for.
    if (ctx->curWin && ctx->curWin->report) ctx->curWin->report->fullFlush = 1;
    return;
  }
  SSJVFlush(ctx, 0);
}

// Still sends one batch at most. If objects are waiting, they go out in this call instead of the
// cells.
void JavaFlushAll(SSX* ctx) {
  if (!ctx->curWin) return;
  if (!ctx->curWin->report) JavaCreateTaskInfo(ctx, ctx->curWin);
  if (ctx->curWin->report) ctx->curWin->report->state = 3;
  SSJVFlush(ctx, 1);
}

// A flag of 0 withdraws a full object report that has not gone out yet.
void SSJVSetObjectFlush(SSX* ctx, int flag) {
  for (int w = 0; w < ctx->nWins; ++w)
    if (ctx->wins[w].report) ctx->wins[w].report->allObjects = flag ? 1 : 0;
}

// One element per sheet, at the sheet's own index, null where nothing is reportable. With objects
// only on sheet 2 of 0 to 2, the result is null, null, list. If no sheet has one, the whole result
// is null.
KelData JavaReportObjects(SSX* ctx) {
  SSDoc* d = ctx->doc;
  if (!d) return KV_NULL;
  bool any = false;
  KelData v = KvMakeArray(0);
  const int n = std::min<int>(d->nPlates, SS_LAST_SHEET + 1);
  for (int s = 0; s < n; ++s) {
    const PlateInfo& p = d->plates[s];
    KelData list = KV_NULL;
    for (int i = 0; i < p.nObjs; ++i) {
      const SSObj* o = p.objs[i];
      if (!o || !SSJVObjType(o->type)) continue;
      if (!list) list = KvMakeArray(0);
      list = KvWriteArray(list, KvArraySize(list), JavaReportOneObject(ctx, o));
    }
    if (list) any = true;
    v = KvWriteArray(v, s, list);
  }
  if (!any) {
    KvFreeData(v);
    return KV_NULL;
  }
  return v;
}

// Sends at once to every remote window and leaves the records' own allObjects marks as they are.
void SSJVReportObjects(SSX* ctx) {
  if (!ssInJavaMode(ctx)) return;
  if (KelData v = JavaReportObjects(ctx)) SSJVNotifier(ctx, 204, v);
}

// A name that differs from the object's own is reported as a rename, at once, as the given name
// and the object's name. Otherwise the object is queued per window. The slot keeps a bare pointer
// that is read at the flush, so the object must live until then.
void SSJavaUpdateObjectInfo(SSX* ctx, const char* name, SSObj* obj, int flag) {
  if (!name || !obj || !ssInJavaMode(ctx)) return;
  if (std::strcmp(name, obj->name) != 0) {
    KelData v = KvMakeArray(0);
    v = KvAddStrToArray(v, 0, name);
    v = KvAddStrToArray(v, 1, obj->name);
    SSJVNotifier(ctx, 225, v);
    return;
  }
  for (int w = 0; w < ctx->nWins; ++w) {
    SSWin* win = &ctx->wins[w];
    if (!win->remoteId) continue;
    SSJVReport* rep = win->report ? win->report : JavaCreateTaskInfo(ctx, win);
    // The full report still to come describes this object as well, so it needs no slot.
    if (!rep || rep->allObjects) continue;
    int slot = -1;
    for (int i = 0; i < SSJV_OBJ_SLOTS && slot < 0; ++i)
      if (!rep->objs[i]) slot = i;
    if (slot < 0) {
      // Ten wait already: they go out first.
      WindowSwitch to(ctx, w);
      // allObjects is 0 here, so this sends the queue and empties every slot; slot 0 is free
      // afterwards.
      flushObjects(ctx, rep);
      slot = 0;
    }
    rep->objs[slot] = obj;
    rep->objFlags[slot] = flag;
  }
}

// Stores what the client shows, fits the window's size and position to it and flushes. An
// unreadable range text changes nothing.
void SSJVKelSetDispRange(SSX* ctx, const char* text, int width, int height) {
  SSWin* win = ctx->curWin;
  if (!win || !text) return;
  Rng r{};
  if (!ssPrsArea(ctx, text, &r, win->curSheet)) return;
  SSJVReport* rep = win->report ? win->report : JavaCreateTaskInfo(ctx, win);
  if (!rep) return;
  const ViewObj* view = static_cast<const ViewObj*>(ObjPtr(ctx, win->view));
  Rng list[4];
  // The order matters, because SSJVGetCells fills its report in it: title corner, title columns,
  // title rows, body. With body rows 10 to 30 and title column 0, the title column range is column
  // 0, rows 10 to 30. Four ranges are the most there can be.
  int n = 0;
  if (view && view->nTitleRows > 0 && view->nTitleCols > 0) {
    Rng corner = r;
    corner.row1 = view->titleRows[0];
    corner.row2 = view->titleRows[view->nTitleRows - 1];
    corner.col1 = view->titleCols[0];
    corner.col2 = view->titleCols[view->nTitleCols - 1];
    list[n++] = corner;
  }
  if (view && view->nTitleCols > 0) {
    Rng cols = r;
    cols.col1 = view->titleCols[0];
    cols.col2 = view->titleCols[view->nTitleCols - 1];
    list[n++] = cols;
  }
  if (view && view->nTitleRows > 0) {
    Rng rows = r;
    rows.row1 = view->titleRows[0];
    rows.row2 = view->titleRows[view->nTitleRows - 1];
    list[n++] = rows;
  }
  list[n++] = r;
  // The count changes only after the realloc succeeded; on failure the old ranges stay in force.
  if (n != rep->nRanges) {
    auto* ranges = static_cast<Rng*>(TaskRealloc(ctx->task, rep->ranges, size_t(n) * sizeof(Rng)));
    if (!ranges) return;
    rep->ranges = ranges;
    rep->nRanges = n;
  }
  std::memcpy(rep->ranges, list, size_t(n) * sizeof(Rng));
  const SSGridView& g = ssGridView(ctx);
  // The client's width and height cover the cell grid alone, so the grid's offset in the window is
  // taken off before comparing.
  const int winWidth = SSxmiltopix(ctx, win->widthMils) - g.gridLeft;
  const int winHeight = SSymiltopix(ctx, win->heightMils) - g.gridTop;
  if (width > 0 && height > 0 && (width != winWidth || height != winHeight)) SSJVRedefWindow(ctx, width, height);
  // Scrolls the module's window to the client's top-left cell, so both agree on what is visible.
  if (win->topLeft.col != r.col1) ScrollColumns(ctx, ScrollCount(ctx, r.col1, win->topLeft.col, 1));
  if (win->topLeft.row != r.row1) ScrollRows(ctx, ScrollCount(ctx, r.row1, win->topLeft.row, 0));
  SSJVFlush(ctx, 0);
}

void SSJVRedefWindow(SSX* ctx, int width, int height) {
  SSWin* win = ctx->curWin;
  if (!win) return;
  const SSGridView& g = ssGridView(ctx);
  // Adds the offset that SSJVKelSetDispRange takes off, since the stored window size includes it.
  win->widthMils = SSxpixtomil(ctx, width + g.gridLeft);
  win->heightMils = SSypixtomil(ctx, height + g.gridTop);
  ssSetWorkAreaSize(ctx, width + g.gridLeft, height + g.gridTop);
}

void ssJavaStatusMessage(SSX* ctx, const char* text) {
  if (!ssInJavaMode(ctx)) return;
  std::string t(text ? text : "");
  if (t.size() > 1000) t.resize(1000);
  // The same text twice in a row gets a counter: "Busy" is shown plain first, then as "Busy (2)".
  // An empty text sets the count back, so a message sent again after a clear starts plain.
  if (!t.empty() && t == gStatus.last) {
    ++gStatus.repeats;
  } else {
    gStatus.repeats = 1;
    gStatus.last = t;
  }
  std::string shown = "?s" + t;
  if (!t.empty() && gStatus.repeats > 1) shown += " (" + std::to_string(gStatus.repeats) + ")";
  const int host = ctx->hostWindows[std::clamp<int>(ctx->curWinIndex, 0, 3)];
  KvInfoMessage(host, 1, 0, shown.c_str());
}

// The status goes out before the reset, so the user reads the reason while the reload runs.
void SSJVBigHammer(SSX* ctx, int full, const char* reason) {
  if (!ssInJavaMode(ctx)) return;
  if (reason) {
    char text[1200];
    std::snprintf(text, sizeof text, XLT("'%s' causes full reload, please wait..."), reason);
    ssJavaStatusMessage(ctx, text);
  }
  ssJavaResetClient(ctx, full);
}

void SSJVSmallHammer(SSX* ctx) {
  if (ssInJavaMode(ctx)) ssJavaResetClient(ctx, 0);
}

// Deferring does not nest: a second call changes nothing, and the first resume ends it. States: 0
// not deferred, 1 deferred with nothing asked, 2 a light reload waiting, 3 a full one.
void SSJVDeferHammer(SSX* ctx) {
  if (ctx->jvDeferState == 0) ctx->jvDeferState = 1;
}

void SSJVResumeHammer(SSX* ctx) {
  const int waiting = ctx->jvDeferState;
  // Must be reset first, or the reset below would only be deferred again.
  ctx->jvDeferState = 0;
  if (waiting == 2) ssJavaResetClient(ctx, 0);
  else if (waiting == 3) ssJavaResetClient(ctx, 1);
}

// Returns 0 when the reset was carried out, otherwise the defer state found on entry, 1 to 3.
int ssJavaResetClient(SSX* ctx, int full) {
  const int old = ctx->jvDeferState;
  // 1. Deferred: only the strongest request is remembered.
  if (old != 0) {
    // A light request never replaces a waiting full one; a full one replaces either.
    if (!full && old == 1) ctx->jvDeferState = 2;
    if (full) ctx->jvDeferState = 3;
    return old;
  }
  // The client learns its extents again from the view description it asks for
  // after a reload; until then no change reloads it again.
  for (int s = 0; s <= SS_LAST_SHEET; ++s) ssJVSetClientExtent(ctx, s, 0, 0);
  // 2.
  if (full) {
    // JavaResetPoolSizes creates new records, which turns selection notices on; a client that had
    // them off keeps them off.
    const int notices = ctx->jvSelNotify;
    JavaResetPoolSizes(ctx);
    if (!notices) ctx->jvSelNotify = 0;
  }
  // 3. Every window, the active one first.
  const int active = ctx->curWinIndex;
  for (int i = 0; i < ctx->nWins; ++i) {
    // With window 2 active out of three, the order is 2, 0, 1.
    const int w = (active + i) % ctx->nWins;
    WindowSwitch to(ctx, w);
    if (!full && ctx->curWin->report) {
      // A light reload keeps the record with its noted cells and ranges, but has the attributes
      // sent again from index 1. A full one starts from new records, and every cell is noted again
      // in step 4.
      ctx->curWin->report->nextAttr = 1;
      ctx->curWin->report->state = 3;
    }
    if (ctx->curWin->remoteId) SSJavaNotifyReload(ctx, full);
  }
  // 4.
  if (full) SSactionAll(ctx, JavaActionNoter, nullptr);
  return 0;
}

void SSJVSetSelectionNotify(SSX* ctx, int flag) {
  if (ssInJavaMode(ctx)) ctx->jvSelNotify = flag ? 1 : 0;
}

int SSJVSelectionNotifyOn(SSX* ctx) { return ssInJavaMode(ctx) && ctx->jvSelNotify ? 1 : 0; }

// The two counts come first, so the names are gathered before the array is filled. Three names
// with one linked give 2, 1 and the three names in list order, linked ones not set apart. Names
// with flag 4 are left out of counts and list.
KelData SSJVUpdateNamedRanges(SSX* ctx) {
  KelData v = KvMakeArray(0);
  int local = 0, linked = 0;
  std::vector<std::string> names;
  const uint32_t list = ctx->doc ? ctx->doc->names : 0;
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    if (!nm || (nm->flags & 4)) continue;
    if (nm->linkDoc) ++linked;
    else ++local;
    names.emplace_back(nm->text);
  }
  v = KvAddIntToArray(v, 0, local);
  v = KvAddIntToArray(v, 1, linked);
  for (const std::string& s : names) v = KvAddStrToArray(v, KvArraySize(v), s.c_str());
  return v;
}

// Does nothing; a size sent by the client is applied through SSJVRedefWindow.
void SSJavaNotifyResize(SSX*) {}
void SSJavaDftFontInfo(SSX*) {}
int JavaReportRowHeights(SSX*) { return 0; }
