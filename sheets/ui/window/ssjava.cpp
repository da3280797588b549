// The remote display client's protocol: its commands, the notices sent to it, and
// the cell, pool, object and view descriptions it draws from. Requests come from
// outside the process: every argument is checked for its kind and its texts bounded
// before anything is done with it.
#include "ssjava.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ssjvchart.h"
#include "attrpool.h"
#include "cellput.h"
#include "entrysvc.h"
#include "kelexit.h"
#include "ssmacrohooks.h"
#include "kvjava.h"
#include "kvmodules.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "marks.h"
#include "objgeom.h"
#include "objdrag.h"
#include "objlist.h"
#include "objtable.h"
#include "recalc.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "rnglist.h"
#include "startup.h"
#include "ssgrid.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "sskeys.h"
#include "ssmacro.h"
#include "ssedline.h"
#include "ssjvreport.h"
#include "ssobj.h"
#include "ssprofile.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "ssunits.h"
#include "ssutil.h"
#include "uisvc.h"
#include "winlayout.h"
#include "xlt.h"
#include "zarray.h"

namespace {

constexpr size_t CELL_TEXT_MAX = 1096;   // cell texts
constexpr size_t NAME_TEXT_MAX = 1025;   // names, paths and range texts

// Per context: the client extent of each sheet (last column and row the client
// knows; 0 and 0 before the view was sent).
struct RemoteDoc {
  // A zero also stands for "not known yet", which is why the view and page break code replaces a
  // zero bound with the sheet's own limit.
  int lastCol[SS_LAST_SHEET + 1] = {};
  int lastRow[SS_LAST_SHEET + 1] = {};
};
// Both statics are made on the first call. The second registers one hook that erases a context's
// entry when the context is freed, so a later context at the same address can't inherit old
// extents. The hook captures nothing and relies on the map being static.
std::map<const SSX*, RemoteDoc>& docs() {
  static std::map<const SSX*, RemoteDoc> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

const KvTask* taskOf(SSX* ctx) { return TaskInfo(ctx->task); }

// ---- checking the request's arguments -------------------------------------------

[[noreturn]] void badArgument(SSX* ctx) { SSKelAbort(ctx, 4135, nullptr, XLT("Invalid argument")); }

int needInt(SSX* ctx, KelData v) {
  if (!KvIsInt(v)) badArgument(ctx);
  return KvIntFromDataPtr(v);
}
// The length is taken up to the first zero byte, and a text of exactly max bytes still passes. A
// null text pointer counts as an empty text.
std::string needText(SSX* ctx, KelData v, size_t max) {
  if (!KvIsString(v)) badArgument(ctx);
  const char* s = KvStrPtrFromDataPtr(v);
  const size_t n = s ? std::strlen(s) : 0;
  if (n > max) badArgument(ctx);
  return std::string(s ? s : "", n);
}
// [x, y, width, height], all integers.
void needRect(SSX* ctx, KelData v, int32_t out[4]) {
  // The array must have exactly four elements; only their kind is checked here, not their sign or
  // size.
  if (!KvIsArray(v) || KvArraySize(v) != 4) badArgument(ctx);
  for (int i = 0; i < 4; ++i) out[i] = needInt(ctx, KvArrayElement(v, i));
}
// [column, row, sheet] inside the sheet's limits.
Coord needCell(SSX* ctx, KelData v) {
  // Elements after the third are ignored. The limits are tested on the full integers, before the
  // column and sheet are narrowed to 16 bits. The request gives the column first, while Coord
  // begins with the row.
  if (!KvIsArray(v) || KvArraySize(v) < 3) badArgument(ctx);
  const int col = needInt(ctx, KvArrayElement(v, 0)), row = needInt(ctx, KvArrayElement(v, 1)),
            sheet = needInt(ctx, KvArrayElement(v, 2));
  if (col < 0 || col > SS_LAST_COL || row < 0 || row > SS_LAST_ROW || sheet < 0 || sheet > SS_LAST_SHEET)
    badArgument(ctx);
  return Coord{row, int16_t(col), int16_t(sheet)};
}

// ---- small helpers ----------------------------------------------------------------

int sysVarInt(const char* name) {
  // A missing or empty variable gives 0, and so does one that doesn't begin with a number.
  const char* v = KelGetSysVar(name);
  return v && *v ? std::atoi(v) : 0;
}
// A variable set to "0" exists, an empty one does not. SSJavaGetViewInfo depends on the difference
// to let "0" override a window's own setting.
bool sysVarExists(const char* name) {
  const char* v = KelGetSysVar(name);
  return v && *v;
}

// Takes off one blank at most. The kinds listed keep theirs, because a blank at the end of a text
// is part of its content.
void dropTrailingBlank(std::string& s, int kind) {
  if (kind == SS_KIND_FORM_TEXT || kind == SS_KIND_TEXT || kind == SS_KIND_FILE_TEXT || kind == SS_KIND_FILE_TEXT2 ||
      kind == SS_KIND_BLANK)
    return;
  if (!s.empty() && s.back() == ' ') s.pop_back();
}

// Gives null for id 0. Code that calls into the sheet between two uses fetches the view again by
// its id instead of keeping this pointer.
ViewObj* viewOf(SSX* ctx, uint32_t id) { return id ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr; }

// A view's name as the client knows it: the sheet prefix and the view's own name,
// without a trailing ':'.
std::string clientViewName(SSX* ctx, const ViewObj* v) {
  // With the prefix "A:" a view named "Main" becomes "A:Main" and an unnamed one "A".
  // JavaGetOneViewInfo puts the colon back before it parses such a name.
  char prefix[600] = "";
  getplatestr(ctx, prefix, v->sheet, 0);
  std::string name = prefix;
  if (const char* own = StrText(ctx, v->name)) name += own;
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

// The array calls return the array to go on with, so each result is assigned back; the same holds
// wherever an array is built here.
KelData intPairs(const std::vector<std::pair<int, int>>& pairs) {
  KelData a = KvMakeArray(0);
  for (const auto& [x, y] : pairs) {
    KelData p = KvMakeArray(0);
    p = KvAddIntToArray(p, 0, x);
    p = KvAddIntToArray(p, 1, y);
    a = KvWriteArray(a, KvArraySize(a), p);
  }
  return a;
}

KelData intList(const std::vector<int>& values) {
  KelData a = KvMakeArray(0);
  for (int v : values) a = KvAddIntToArray(a, KvArraySize(a), v);
  return a;
}

// The shown intervals of a view (rows or columns), the last end cut to the bound.
std::vector<int> shownIntervals(const ViewObj* v, bool rows, int bound) {
  // The spans array holds the row pairs first and the column pairs after them, so the columns
  // start at 2 * nRowSpans. With spans 0-4 and 10-30000 and bound 200 the result is 0, 4, 10, 200.
  // Stopping at the first span beyond the bound needs them in ascending order.
  std::vector<int> out;
  const int n = rows ? v->nRowSpans : v->nColSpans;
  const int32_t* spans = v->spans + (rows ? 0 : 2 * v->nRowSpans);
  for (int i = 0; i < n; ++i) {
    int first = spans[2 * i], last = spans[2 * i + 1];
    if (first > bound) break;
    last = std::min(last, bound);
    out.push_back(first);
    out.push_back(last);
  }
  // With no span at or below the bound, the whole stretch from 0 to the bound counts as shown, so
  // the result has at least one pair.
  if (out.empty()) {
    out.push_back(0);
    out.push_back(bound);
  }
  return out;
}

// Both ends belong to an interval: 0, 4, 10, 200 gives 5 + 191 = 196.
int countShown(const std::vector<int>& intervals) {
  int n = 0;
  for (size_t i = 0; i + 1 < intervals.size(); i += 2) n += intervals[i + 1] - intervals[i] + 1;
  return n;
}

// The shown position of a row or column (titles not counted), -1 when hidden.
int shownPosition(const std::vector<int>& intervals, int number) {
  // For the intervals 0-4 and 10-200, number 12 passes the first with before = 5 and gives 5 + 12
  // - 10 = 7; number 7 lies in the gap and gives -1.
  int before = 0;
  for (size_t i = 0; i + 1 < intervals.size(); i += 2) {
    if (number < intervals[i]) return -1;
    if (number <= intervals[i + 1]) return before + number - intervals[i];
    before += intervals[i + 1] - intervals[i] + 1;
  }
  return -1;
}

KelData formatPairs(SSX* ctx, int sheet, bool rows) {
  std::vector<std::pair<int, int>> pairs;
  // A sheet the document doesn't have, or one without formats, yields an empty array and not null.
  const PlateInfo* p = ctx->doc && sheet < ctx->doc->nPlates ? &ctx->doc->plates[sheet] : nullptr;
  if (p && p->formats) {
    RowColBucket* const* buckets = rows ? p->formats->rows : p->formats->cols;
    for (int b = 0; b < ROWCOL_BUCKETS; ++b) {
      const RowColBucket* k = buckets[b];
      if (!k) continue;
      // The low 15 bits hold the number of entries; the bit above them must be masked off before
      // it is used as a loop bound.
      const int n = k->countSorted & 0x7FFF;
      for (int i = 0; i < n; ++i) pairs.emplace_back(k->entries[i].key, k->entries[i].attr);
    }
  }
  // The entries are spread over buckets, so they are put in ascending order of row or column
  // number here.
  std::sort(pairs.begin(), pairs.end());
  return intPairs(pairs);
}

// Page ends of a view below the bound, null for none.
KelData breaksBelow(const int16_t* ends, int n, int bound) {
  // The array is made when the first end qualifies, so null also covers ends that all lie at or
  // past the bound. Ends 50, 100 and 250 with bound 200 give [50, 100]; an end equal to the bound
  // is left out. The ends must ascend.
  if (!ends || n <= 0) return KV_NULL;
  KelData a = KV_NULL;
  for (int i = 0; i < n; ++i) {
    if (ends[i] >= bound) break;
    if (!a) a = KvMakeArray(0);
    a = KvAddIntToArray(a, KvArraySize(a), ends[i]);
  }
  return a;
}

// The window must be an element of ctx->wins, since the index is a pointer difference.
int windowIndexOf(SSX* ctx, const SSWin* win) { return int(win - ctx->wins); }

// A context has four host window slots; an index outside them gives 0.
int hostWindowOf(SSX* ctx, int index) { return index >= 0 && index < 4 ? ctx->hostWindows[index] : 0; }

void setEditLine(SSX* ctx, const Coord* at, const std::string& text, int start, int end);

}  // namespace

// ---- modes and notices --------------------------------------------------------------

int ssInJavaMode(SSX* ctx) {
  // Stays 0 until loadNotify has given the current window its remoteId, so notices guarded by this
  // test are dropped before that. A null context is allowed.
  const KvTask* t = ctx ? taskOf(ctx) : nullptr;
  return t && t->remoteClient && ctx->curWin && ctx->curWin->remoteId != 0 ? 1 : 0;
}

// Asks about the given window, which need not be the current one; unlike ssInJavaMode it needs a
// context.
int ssJVWinIsRemote(SSX* ctx, const SSWin* win) {
  const KvTask* t = taskOf(ctx);
  return t && t->remoteClient && win && win->remoteId != 0 ? 1 : 0;
}

// Takes over the value: it is freed here when the window has no client and handed on otherwise, so
// callers must not use or free it afterwards.
void ssJVWinNotify(SSX* ctx, SSWin* win, int code, KelData value) {
  if (!ssJVWinIsRemote(ctx, win)) {
    KvFreeData(value);
    return;
  }
  KvJavaNotifier(win->remoteId, code, value);
}

// Sends [window id, code, value] to each window that has a remote id, then frees the value, which
// the caller gives up even when nothing is sent.
void SSJVNotifier(SSX* ctx, int code, KelData value) {
  const KvTask* t = taskOf(ctx);
  if (t && t->remoteClient && ctx->nWins > 0) {
    const int active = std::clamp<int>(ctx->curWinIndex, 0, ctx->nWins - 1);
    for (int i = 0; i < ctx->nWins; ++i) {
      // The round starts at the active window and wraps: with three windows and index 2 active the
      // order is 2, 0, 1.
      const SSWin& w = ctx->wins[(active + i) % ctx->nWins];
      if (!w.remoteId) continue;
      KelData m = KvMakeArray(0);
      m = KvAddIntToArray(m, 0, w.remoteId);
      m = KvAddIntToArray(m, 1, code);
      // Each message gets its own copy, because the message is freed after queueing while the
      // value is still needed for the next window.
      m = KvWriteArray(m, 2, value ? KvCopyData(value) : KV_NULL);
      // A window's own connection goes first; the task's connection serves windows that have no
      // report yet.
      QueueMsgToJavaClient(w.report ? w.report->connection : t->remoteConnection, 0, m);
      KvFreeData(m);
    }
  }
  KvFreeData(value);
}

// Each selection becomes six integers: first column, row and sheet, then last column, row and
// sheet. With no marks the result is null, not an empty array.
KelData ssJavaGetSelections(SSX* ctx) {
  const int n = InfoMarks(ctx, 0);
  KelData a = KV_NULL;
  for (int i = 0; i < n; ++i) {
    Rng r{};
    if (GetMark(ctx, 0, i, &r) != 0) break;
    if (!a) a = KvMakeArray(0);
    a = KvWriteArray(a, KvArraySize(a), intList({r.col1, int(r.row1), r.sheet1, r.col2, int(r.row2), r.sheet2}));
  }
  return a;
}

void ssJavaSelectionNotify(SSX* ctx) {
  if (!SSJVSelectionNotifyOn(ctx)) return;
  SSWin* w = ctx->curWin;
  KelData v = KvMakeArray(0);
  v = KvAddIntToArray(v, 0, w->openCell.col);
  v = KvAddIntToArray(v, 1, int(w->openCell.row));
  v = KvAddIntToArray(v, 2, w->openCell.sheet);
  const bool editing = ssEditing(ctx);
  const SSEditLine* e = ssEditLine(ctx);
  // The text is sent while a cell is being edited; otherwise null holds its place so that the
  // later elements keep their positions.
  if (editing && e) v = KvAddStrToArray(v, 3, e->text);
  else v = KvWriteArray(v, 3, KV_NULL);
  // The highlight's last index is inclusive here, but the client gets the index after it: 2 to 4
  // is sent as 2 and 5. Equal numbers mean a bare cursor, and -1, -1 means neither. setEditLine
  // reads a pair back in the same way.
  int hs = -1, he = -1;
  if (e && e->highlighted) {
    hs = e->hlStart;
    he = e->hlEnd + 1;
  } else if (editing && e) {
    hs = he = e->cursor;
  }
  v = KvAddIntToArray(v, 4, hs);
  v = KvAddIntToArray(v, 5, he);
  v = KvWriteArray(v, 6, ssJavaGetSelections(ctx));
  v = KvAddIntToArray(v, 7, w->topLeft.col);
  v = KvAddIntToArray(v, 8, int(w->topLeft.row));
  ssJVWinNotify(ctx, w, 211, v);
}

void ssJavaObjStatusNotify(SSX* ctx, const char* name) {
  if (!ssInJavaMode(ctx) || !name) return;
  const SSObj* o = GetNamedObj(ctx, name);
  KelData v = KvMakeArray(0);
  v = KvAddStrToArray(v, 0, name);
  // Element 1 is 1 when no object has that name, and the array then ends there; the locked and
  // hidden flags follow for an existing object.
  v = KvAddIntToArray(v, 1, o ? 0 : 1);
  if (o) {
    v = KvAddIntToArray(v, 2, (o->flags[0] & OBJ_F1_LOCKED) ? 1 : 0);
    v = KvAddIntToArray(v, 3, (o->flags[0] & OBJ_F1_HIDDEN) ? 1 : 0);
  }
  ssJVWinNotify(ctx, ctx->curWin, 217, v);
}

// ---- setting up and reloading ----------------------------------------------------------

namespace {

// Gives the current window its remote id and sends the client what it needs to draw it. The code
// is 6 for a new task, 202 for a full reload and 220 for a light one. The id must be set before
// the notices at the end, which test for it.
void loadNotify(SSX* ctx, int code, int flag) {
  SSWin* w = ctx->curWin;
  KvTask* t = KvTaskSlot(ctx->task);
  if (!w || !t) return;
  SSJVReport* rep = w->report ? w->report : JavaCreateTaskInfo(ctx, w);
  if (!rep) return;
  // 1.
  rep->loading = 1;
  rep->connection = t->remoteConnection;
  KvmHourglassTaskWindows(ctx->task);
  // 2.
  const SSGridView& g = ssGridView(ctx);
  // The drawing area in pixels: the window's size in mils converted, less the space before the
  // grid for the headings.
  const int width = SSxmiltopix(ctx, w->widthMils) - g.gridLeft;
  const int height = SSymiltopix(ctx, w->heightMils) - g.gridTop;
  // 3.
  KelData info = KvMakeArray(0);
  info = KvAddIntToArray(info, 0, t->remoteWindowId);
  info = KvAddIntToArray(info, 1, t->remoteConnection);
  uintptr_t result = 0;
  // The macro gets the window id and connection, and its result travels with the load notice. When
  // the call fails, 0 is sent in its place.
  if (KelCallByName("SS_INIT_INFO$", &result, 1, uintptr_t(info)) != 0) result = 0;
  KvFreeData(info);
  // 4.
  const int index = windowIndexOf(ctx, w);
  // The low 16 bits come from the task's window and the high 16 bits from the host window, so
  // windows of one task differ: task window 5 and host window 2 give 0x20005.
  w->remoteId = int32_t((uint32_t(t->remoteWindowId) & 0xFFFFu) | (uint32_t(hostWindowOf(ctx, index)) << 16));
  // A zero id would mean "no client" to the tests above, so the window's number is used instead:
  // index 0 gives 65536.
  if (w->remoteId == 0) w->remoteId = int32_t(uint32_t(index + 1) << 16);
  w->remoteOwner = ctx->uid;
  KvSetJavaDisplayInfo(ctx->task, w->remoteId);
  if (!t->remoteCurWindowId || index == ctx->curWinIndex) t->remoteCurWindowId = w->remoteId;
  // 5.
  char title[1200];
  // Windows are numbered from 1 in the title, as in "path:1"; a path too long for the buffer is
  // cut.
  std::snprintf(title, sizeof title, "%s:%d", ctx->doc ? ctx->doc->filePath : "", index + 1);
  KvJavaInitOrReloadNotify(w->remoteId, title, ctx->winState > 0 ? ctx->winState : 3, SSKelMacroId(0), width, height,
                           KelData(result), code, flag);
  KvFreeData(KelData(result));
  // 6.
  ssJavaSelectionNotify(ctx);
  // A light reload ends here, leaving the client's context menu, undo label and menu items as they
  // were.
  if (code == 220) return;
  SSJVSetRmInfo(ctx);
  SSJVSetUndoType(ctx);
  ssJVWinNotify(ctx, w, 224, intList({sysVarInt("RQ5_ADDIN_INSTALLED")}));
  JVSetMenuItem(w->remoteId, "SNAP_TO_CLIPBOARD@", "", 1, 0);
}

}  // namespace

void SSJavaNotifyNewSSTask(SSX* ctx) {
  // Tests the task directly instead of using ssInJavaMode, because the window's remote id may not
  // be set until loadNotify runs.
  const KvTask* t = taskOf(ctx);
  if (!t || !t->remoteClient || !ctx->curWin) return;
  JavaXmitMenuBar(ctx->curWin->remoteId);
  if (!ctx->curWin->report) JavaCreateTaskInfo(ctx, ctx->curWin);
  loadNotify(ctx, 6, 0);
}

void SSJavaNotifyReload(SSX* ctx, int full) {
  if (!ssInJavaMode(ctx)) return;
  JavaXmitMenuBar(ctx->curWin->remoteId);
  if (!ctx->curWin->report) JavaCreateTaskInfo(ctx, ctx->curWin);
  // The last argument is 1 for a reload and 0 for a new task; loadNotify passes it on with the
  // notice.
  loadNotify(ctx, full ? 202 : 220, 1);
}

// ---- descriptions --------------------------------------------------------------------

int SSJVObjType(uint32_t kind) {
  // The client's type codes are its own, so most kinds are translated. A result of 0 means the
  // client has no such type, and SSJavaNotifyStrokeSelectMode then sends nothing.
  switch (kind) {
    case SSOBJ_GRAPHICS: return 2;
    case SSOBJ_CHART: return 4;
    case SSOBJ_EQUATION: return 32;
    case SSOBJ_AUDIO: return 64;
    case SSOBJ_BUTTON: return 1;
    case SSOBJ_SHEET: return 16;
    case SSOBJ_DEDIR: return 8;
    case SSOBJ_DATA: case SSOBJ_HTML: case SSOBJ_BUILDER: return int(kind);
    // These two kinds change places between the document and the client.
    case 1024: return 2048;
    case 2048: return 1024;
    default: return 0;
  }
}

// Returns the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Indexes 253 and 254
// are fixed black and white and never reach the table; any other index outside it gives black.
int SSJVGetColor(SSX* ctx, int index) {
  if (index == 253) return 0x000000;
  if (index == 254) return 0xFFFFFF;
  const SSColorTable& t = ctx->doc->colorMap;
  if (index < 0 || index >= t.count || !t.entries) return 0x000000;
  const uint8_t* c = t.entries[index].cmyk;
  int r = 0, g = 0, b = 0;
  CMYKtoRGB(c[0], c[1], c[2], c[3], &r, &g, &b);
  return (r << 16) | (g << 8) | b;
}

// Returns [window, column, row, sheet, display text, entry, attribute, flags]. Flag 4 says that
// the entry equals the display text, in which case the entry is null; flag 2 marks a normal text
// cell.
KelData JavaCellInfo(SSX* ctx, int col, int row, int sheet, int withEntry) {
  KelData v = KvMakeArray(8);
  v = KvAddIntToArray(v, 0, ctx->curWin ? ctx->curWin->remoteId : 0);
  v = KvAddIntToArray(v, 1, col);
  v = KvAddIntToArray(v, 2, row);
  v = KvAddIntToArray(v, 3, sheet);
  uint32_t id = GetCell(ctx, col, row, sheet);
  CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c) {
    Coord at{row, int16_t(col), int16_t(sheet)};
    v = KvAddStrToArray(v, 4, "");
    v = KvWriteArray(v, 5, KV_NULL);
    // An empty cell has no attribute of its own; this one is worked out from its position. Flag 4
    // goes with it because entry and display are both empty.
    v = KvAddIntToArray(v, 6, getAttrDexForEmptyCell(ctx, &at, 0));
    v = KvAddIntToArray(v, 7, 4);
    return v;
  }
  // Automatic calculation (mode 1): a cell waiting for it is calculated first.
  if (c->hasFlag(CELL_F_OBS) && ctx->doc->calcMode == 1) {
    CalcCell(ctx, id, col, row, sheet);
    // The calculation may have changed the cell, so its pointer is taken again before the kind is
    // read.
    c = CellPtr(ctx, id);
  }
  const int kind = c->kind;
  std::vector<char> shown(SS_DSP_BUFFER + 8, '\0');
  NewDspStr(ctx, id, c, -1, shown.data(), 1);
  std::string display(shown.data());
  dropTrailingBlank(display, kind);
  // Cells that belong to an array or receive its output count as formulas even when their own kind
  // says otherwise.
  const bool formula = CellIsFormula(ctx, kind) || c->arrayNum > 0 || c->hasFlag(CELL_F_ARRAY_OUT);
  KelData entry = KV_NULL;
  bool same = false;
  if (formula && !withEntry) {
    // An empty text and not null: null would tell the client that the entry is the same as the
    // display, while here the formula's entry was not asked for.
    entry = KvMakeStrData(0, "");
  } else {
    std::vector<char> text(SS_EDIT_TEXT + 8, '\0');
    ssGetCellEntryStr(ctx, col, row, sheet, text.data());
    std::string e(text.data());
    dropTrailingBlank(e, kind);
    same = e == display;
    // The entry is sent separately when it differs from the display, for example 0.5 shown as 50%.
    if (!same) entry = KvMakeStrData(int(e.size()), e.c_str());
  }
  // Fetched once more, since the display and entry texts were built by calls made after the last
  // fetch.
  c = CellPtr(ctx, id);
  v = KvAddStrToArray(v, 4, display.c_str());
  v = KvWriteArray(v, 5, entry);
  v = KvAddIntToArray(v, 6, c->attr);
  v = KvAddIntToArray(v, 7, (CellIsTextNormal(ctx, kind) ? 2 : 0) | (same ? 4 : 0));
  return v;
}

// Describes one attribute index as 15 elements in a fixed order. Optional properties are null when
// off, and the colours are already turned into RGB so the client needs no colour table.
KelData JavaOnePool(SSX* ctx, int index) {
  KelData p = KvMakeArray(15);
  p = KvAddIntToArray(p, 0, SS_GET_HALIGN_DEX(ctx, index));
  p = KvAddIntToArray(p, 1, SSJVGetColor(ctx, SS_GET_COLOR_DEX(ctx, index)));
  const FontRecord* f = SS_GET_FONT_INFO_DEX(ctx, index);
  // The style packs several properties: bits 0-1 feed element 2, bits 2-3 element 3 and bits 4-6
  // the underline. Style 0x21 gives 1, null and underline 2.
  const int style = f ? f->style : 0;
  p = KvWriteArray(p, 2, (style & 0x03) ? KvMakeIntData(1) : KV_NULL);
  p = KvWriteArray(p, 3, (style & 0x0C) ? KvMakeIntData(1) : KV_NULL);
  const ShadeRecord* sh = SS_GET_CELL_SHADES_DEX(ctx, index);
  const bool shaded = sh && sh->pattern != 0;
  // An unshaded cell sends -1 for both colours, because 0 is a real colour, black.
  p = KvAddIntToArray(p, 4, shaded ? SSJVGetColor(ctx, sh->fg) : -1);
  p = KvAddIntToArray(p, 5, shaded ? SSJVGetColor(ctx, sh->bg) : -1);
  p = KvAddIntToArray(p, 6, shaded ? sh->pattern : 0);
  p = KvAddIntToArray(p, 7, SS_GET_FSIZE_DEX(ctx, index));
  const int face = SS_GET_FACE_DEX(ctx, index);
  const TypefaceTable& faces = ctx->doc->faceTable;
  // A face index outside the table, or a table without names, leads to the code for an empty face
  // name.
  const char* faceName = face >= 0 && face < faces.count && faces.names ? faces.names[face] : nullptr;
  p = KvAddIntToArray(p, 8, KelFaceNameToJavaCode(faceName ? faceName : ""));
  if (const BorderSide* sides = SS_GET_CELL_BORDERS_DEX(ctx, index);
      sides && (sides[0].type || sides[1].type || sides[2].type || sides[3].type)) {
    KelData b = KvMakeArray(0);
    for (int i = 0; i < 4; ++i) {
      KelData pair = KvMakeArray(0);
      pair = KvAddIntToArray(pair, 0, sides[i].type);
      // A side without a line sends type 0 and white. The four pairs go out together as soon as
      // one side has a line, so a side's position tells which it is.
      pair = KvAddIntToArray(pair, 1, sides[i].type ? SSJVGetColor(ctx, sides[i].color) : 0xFFFFFF);
      b = KvWriteArray(b, i, pair);
    }
    p = KvWriteArray(p, 9, b);
  } else {
    p = KvWriteArray(p, 9, KV_NULL);
  }
  const int underline = (style >> 4) & 0x07;
  p = KvWriteArray(p, 10, underline ? KvMakeIntData(underline) : KV_NULL);
  p = KvAddIntToArray(p, 11, SS_GET_VALIGN_DEX(ctx, index));
  p = KvAddIntToArray(p, 12, SS_GET_WRAP_TEXT_DEX(ctx, index));
  p = KvAddIntToArray(p, 13, SS_GET_PROT_DEX(ctx, index));
  p = KvAddIntToArray(p, 14, SS_GET_VISIB_DEX(ctx, index));
  return p;
}

KelData JavaReportOneObject(SSX* ctx, const SSObj* o) {
  KelData v = KvMakeArray(10);
  v = KvAddIntToArray(v, 0, SSJVObjType(o->type));
  KelData positions = KvMakeArray(0);
  const uint32_t list = ctx->doc ? ctx->doc->views : 0;
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    const ViewObj* view = viewOf(ctx, id);
    // An object has one position in each view of its sheet; views of other sheets are passed over.
    if (!view || view->sheet != o->rng.sheet1) continue;
    const SSRect r = ssGetObjDocPos(ctx, id, &o->rng, o->topXOff, o->topYOff, o->botXOff, o->botYOff);
    // A view is left out when both sizes are at most 1; an object 1 wide and 40 high is still
    // reported.
    if (r.width <= 1 && r.height <= 1) continue;
    KelData p = KvMakeArray(0);
    p = KvAddIntToArray(p, 0, r.x);
    p = KvAddIntToArray(p, 1, r.y);
    // The view is looked up again by id, as the position was computed since the last lookup.
    p = KvAddStrToArray(p, 2, clientViewName(ctx, viewOf(ctx, id)).c_str());
    positions = KvWriteArray(positions, KvArraySize(positions), p);
  }
  v = KvWriteArray(v, 1, positions);
  v = KvAddIntToArray(v, 2, o->width);
  v = KvAddIntToArray(v, 3, o->height);
  v = KvAddStrToArray(v, 4, o->name);
  v = KvWriteArray(v, 5, o->type == SSOBJ_BUTTON && o->title ? KvMakeStrData(int(std::strlen(o->title)), o->title) : KV_NULL);
  // Element 6 depends on the type: the file path of a graphic, the macro of a button, null for the
  // rest.
  const char* path = o->type == SSOBJ_GRAPHICS ? o->path : o->type == SSOBJ_BUTTON ? o->macro : nullptr;
  v = KvWriteArray(v, 6, path ? KvMakeStrData(int(std::strlen(path)), path) : KV_NULL);
  v = KvAddIntToArray(v, 7, (o->flags[2] & OBJ_F3_NO_BORDER) ? 1 : 0);
  v = KvAddIntToArray(v, 8, (o->flags[0] & OBJ_F1_HIDDEN) ? 1 : 0);
  v = KvAddIntToArray(v, 9, ctx->doc && std::strcmp(ctx->doc->selObjName, o->name) == 0 ? 1 : 0);
  return v;
}

void ssJVClientExtent(const SSX* ctx, int sheet, int* lastCol, int* lastRow) {
  *lastCol = *lastRow = 0;
  // Looks the context up without creating an entry, so asking about an unknown context or sheet
  // gives 0 and 0 and changes nothing.
  auto it = docs().find(ctx);
  if (it == docs().end() || sheet < 0 || sheet > SS_LAST_SHEET) return;
  *lastCol = it->second.lastCol[sheet];
  *lastRow = it->second.lastRow[sheet];
}

void ssJVSetClientExtent(const SSX* ctx, int sheet, int lastCol, int lastRow) {
  if (sheet < 0 || sheet > SS_LAST_SHEET) return;
  // Creates the context's entry on first use, with zeros for the other sheets.
  RemoteDoc& d = docs()[ctx];
  d.lastCol[sheet] = lastCol;
  d.lastRow[sheet] = lastRow;
}

void ssJVForget(SSX* ctx) {
  // Frees the report information of each window first, then the extents kept for the context.
  for (int w = 0; w < ctx->nWins; ++w) SSFreeJavaInfo(ctx->task, &ctx->wins[w]);
  docs().erase(ctx);
}

KelData JavaGetOneViewInfo(SSX* ctx, const char* given) {
  std::string name = given ? given : "";
  // Names reach the client without their trailing colon; it is put back so that "A" is parsed as
  // the sheet prefix "A:".
  if (name.find(':') == std::string::npos) name += ':';
  const char* own = nullptr;
  int sheet = -1;
  int index = -1;
  if (PrsViewPlate(ctx, name.c_str(), &own, &sheet) && own) index = GetView(ctx, own, sheet);
  // Execution does not go on past this abort, so the index is valid below.
  if (index < 0) SSKelAbort(ctx, 4135, name.c_str(), XLT("Unknown view name"));
  const uint32_t id = zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr);
  const ViewObj* v = viewOf(ctx, id);
  if (!v) SSKelAbort(ctx, 4135, name.c_str(), XLT("Unknown view name"));
  int colBound = 0, rowBound = 0;
  ssJVClientExtent(ctx, v->sheet, &colBound, &rowBound);
  // Before the client has been told an extent both bounds are 0, and the sheet's limits take their
  // place.
  if (!colBound) colBound = SS_LAST_COL;
  if (!rowBound) rowBound = SS_LAST_ROW;
  const std::vector<int> rows = shownIntervals(v, true, rowBound), cols = shownIntervals(v, false, colBound);
  // Sizes are keyed by the client's position and not by the sheet's row or column: titles come
  // first, then the shown ones.
  std::vector<std::pair<int, int>> heights, widths;
  for (int i = 0; i < v->nTitleRows; ++i) heights.emplace_back(i, getRowHeight(ctx, id, v->titleRows[i]));
  for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i) {
    const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i));
    // Hidden rows get -1 and are skipped. With 2 title rows and the intervals 0-4 and 10-200, row
    // 12 is at 7 and is sent as position 9.
    const int at = e ? shownPosition(rows, e->row) : -1;
    if (at >= 0) heights.emplace_back(v->nTitleRows + at, e->height);
  }
  for (int i = 0; i < v->nTitleCols; ++i) widths.emplace_back(i, getColWidth(ctx, id, v->titleCols[i]));
  // Walks just the shown columns; a stored width of 255 sends no pair, and the default width goes
  // out separately in element 1.
  for (size_t i = 0; i + 1 < cols.size(); i += 2)
    for (int c = cols[i]; c <= cols[i + 1]; ++c)
      if (v->colWidths[c] != 255) widths.emplace_back(v->nTitleCols + shownPosition(cols, c), v->colWidths[c]);
  KelData d = KvMakeArray(19);
  d = KvAddIntToArray(d, 0, v->sheet);
  d = KvAddIntToArray(d, 1, v->defColWidth);
  d = KvAddIntToArray(d, 2, v->defRowHeight);
  d = KvAddIntToArray(d, 3, v->nTitleRows);
  d = KvAddIntToArray(d, 4, v->nTitleCols);
  d = KvWriteArray(d, 5, intPairs(heights));
  d = KvWriteArray(d, 6, intPairs(widths));
  d = KvWriteArray(d, 7, intList(rows));
  d = KvWriteArray(d, 8, intList(cols));
  // The totals include the titles, to match the positions used in the size pairs.
  d = KvAddIntToArray(d, 9, v->nTitleRows + countShown(rows));
  d = KvAddIntToArray(d, 10, v->nTitleCols + countShown(cols));
  d = KvAddIntToArray(d, 11, v->sheet);
  if (ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS) {
    // The breaks are worked out afresh for the view in the current window; other views send the
    // ends they already hold.
    if (ctx->curWin && ctx->curWin->view == id) SSGetPageBreaks(ctx, 0, 0, 0, 0);
    // The view is fetched again before its ends are read, because the page break computation may
    // have run in between.
    v = viewOf(ctx, id);
    d = KvWriteArray(d, 12, breaksBelow(v->autoEnds[0], v->nAutoEnds[0], rowBound));
    d = KvWriteArray(d, 13, breaksBelow(v->autoEnds[1], v->nAutoEnds[1], colBound));
  } else {
    d = KvWriteArray(d, 12, KV_NULL);
    d = KvWriteArray(d, 13, KV_NULL);
  }
  d = KvAddIntToArray(d, 14, v->topLeft.col);
  d = KvAddIntToArray(d, 15, int(v->topLeft.row));
  d = KvWriteArray(d, 16, formatPairs(ctx, v->sheet, true));
  d = KvWriteArray(d, 17, formatPairs(ctx, v->sheet, false));
  d = KvAddIntToArray(d, 18, isSheetLocked(ctx, v->sheet) ? 1 : 0);
  return d;
}

KelData SSJavaGetViewInfo(SSX* ctx) {
  SSWin* w = ctx->curWin;
  SSDoc* doc = ctx->doc;
  // Must come first: the extents below are derived from each sheet's used bounds.
  ComputeBounds(ctx);
  // The client extents: 52 columns and 200 rows beyond the used area.
  for (int s = 0; s < std::min<int>(doc->nPlates, SS_LAST_SHEET + 1); ++s) {
    // Set before any view is described, since JavaGetOneViewInfo cuts its lists to these extents.
    const PlateInfo& p = doc->plates[s];
    // A last used column of 10 gives 62, and an unused sheet 52. Near the edge the sheet's last
    // column is taken, so the sum never passes it.
    const int col = p.maxCol > SS_LAST_COL - 52 ? SS_LAST_COL : std::max<int>(p.maxCol, 0) + 52;
    const int row = p.maxRow >= SS_LAST_ROW - 199 ? SS_LAST_ROW : std::max<int>(p.maxRow, 0) + 200;
    ssJVSetClientExtent(ctx, s, col, row);
  }
  ViewObj* cur = viewOf(ctx, w->view);
  // The window's scroll position and open cell are copied into its view, so that the description
  // built below carries the current ones.
  if (cur) {
    cur->topLeft = w->topLeft;
    cur->current = w->openCell;
  }
  KelData names = KvMakeArray(0), views = KvMakeArray(0);
  const uint32_t list = doc->views;
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const ViewObj* v = viewOf(ctx, zReadArray(ctx, list, nullptr, i, nullptr));
    if (!v) continue;
    const std::string name = clientViewName(ctx, v);
    names = KvAddStrToArray(names, KvArraySize(names), name.c_str());
    views = KvWriteArray(views, KvArraySize(views), JavaGetOneViewInfo(ctx, name.c_str()));
  }
  const int noHeads = w->noHeadings ? 1 : 0, noTabs = w->noTabs ? 1 : 0;
  // A variable that is set wins over the window's flag even when it is "0"; the flag counts only
  // when the variable is missing or empty.
  auto varOr = [](const char* name, int otherwise) { return sysVarExists(name) ? sysVarInt(name) : otherwise; };
  // The variable belongs to one remote window: for id 7 its name is "xoff$7%$". Element 24 is 0
  // when it is set.
  const std::string xoff =
      "xoff$" + std::to_string(taskOf(ctx) ? taskOf(ctx)->remoteWindowId : 0) + "%$";
  // The client reads these 33 elements by position, so a new one can't be put between them without
  // changing the client.
  KelData d = KvMakeArray(33);
  d = KvAddStrToArray(d, 0, cur ? clientViewName(ctx, cur).c_str() : "");
  d = KvWriteArray(d, 1, names);
  d = KvWriteArray(d, 2, views);
  d = KvAddIntToArray(d, 3, ssScreenScale(ctx).charWidth);
  d = KvAddIntToArray(d, 4, sysVarInt("RXV_NO_EXPRESSLINE$"));
  d = KvAddIntToArray(d, 5, varOr("RXV_NO_COL_LIST$", noHeads));
  d = KvAddIntToArray(d, 6, varOr("RXV_NO_ROW_LIST$", noHeads));
  d = KvAddIntToArray(d, 7, varOr("RXV_NO_PLATE_TABS$", noTabs));
  d = KvAddIntToArray(d, 8, sysVarInt("RXV_NO_MENUBAR$"));
  // 1 means no edit area. It is 0 when the window shows its edit line and the variable is also 0
  // or missing.
  d = KvAddIntToArray(d, 9, w->showEditLine && sysVarInt("RXV_NO_EDITAREA$") == 0 ? 0 : 1);
  d = KvAddIntToArray(d, 10, sysVarInt("RXV_NO_HSCROLL$"));
  d = KvAddIntToArray(d, 11, sysVarInt("RXV_NO_VSCROLL$"));
  d = KvAddIntToArray(d, 12, ctx->defaultAttr);
  d = KvAddIntToArray(d, 13, ((doc->calcFlags[0] & CALC1_PAGE_BREAKS) ? 1 : 0) | ((doc->winWord & 1) ? 2 : 0));
  d = KvAddIntToArray(d, 14, (doc->winWord >> 1) & 1);
  d = KvAddIntToArray(d, 15, zSizeArray(ctx, doc->names) > 0 ? 1 : 0);
  d = KvAddIntToArray(d, 16, cur && zSizeArray(ctx, cur->pageBreaks) > 0 ? 1 : 0);
  d = KvAddStrToArray(d, 17, SSEditTypeFaceStr);
  d = KvAddIntToArray(d, 18, w->editFontSize);
  d = KvAddIntToArray(d, 19, doc->zoom > 0 ? doc->zoom : 100);
  int namedViews = 0;
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i)
    if (const ViewObj* v = viewOf(ctx, zReadArray(ctx, list, nullptr, i, nullptr)))
      if (const char* t = StrText(ctx, v->name); t && *t) ++namedViews;
  d = KvAddIntToArray(d, 20, namedViews > 0 ? 1 : 0);
  d = KvAddIntToArray(d, 21, SSJVGetColor(ctx, SS_GET_DEF_FG_COLOR(ctx)));
  d = KvAddIntToArray(d, 22, doc->undoState);
  // The client now knows this undo state, so it is noted and SSJVSetUndoType won't send it again
  // until it changes.
  if (w->report) w->report->lastUndo = doc->undoState;
  // The condition covers the whole sum: 0 when clipState is 2, otherwise 1 plus what
  // pasteSpecialAllowed returns.
  d = KvAddIntToArray(d, 23, doc->clipState == 2 ? 0 : 1 + SSMacroHook.pasteSpecialAllowed(ctx));
  d = KvAddIntToArray(d, 24, sysVarExists(xoff.c_str()) ? 0 : 1);
  d = KvAddIntToArray(d, 25, ctx->eval.rtActive ? 1 : 0);
  d = KvAddIntToArray(d, 26, 1);
  const char* const feeds[] = {"triarch_installed$", "tib_installed$", "mips_installed$", "bloom_installed$",
                               "telerate_installed$"};
  // Fills elements 27 to 31 in the order of the list above, so reordering the names would change
  // their meaning for the client.
  for (int i = 0; i < 5; ++i) d = KvAddIntToArray(d, 27 + i, sysVarExists(feeds[i]) ? 1 : 0);
  d = KvAddIntToArray(d, 32, (doc->winWord >> 5) & 1);
  return d;
}

KelData SSJavaGetRangeInfo(SSX* ctx, const char* text) {
  SSRngList* list = ssConRngStr(ctx, text);
  KelData out = KvMakeArray(0);
  // A text that yields no range list gives an empty array, not an abort.
  if (!list) return out;
  // One description per cell: a request for more cells than a client shows is refused
  // before anything is built.
  int64_t cells = 0;
  for (int i = 0; i < list->count; ++i) {
    const Rng& r = list->ranges[i];
    // Counted in 64 bits with the same clipping as the loops that build the result, so the two
    // must be changed together. Rows 0-9 and columns 0-3 on one sheet make 40; a range reversed or
    // wholly outside the sheet adds 0.
    cells += int64_t(std::max(0, std::min<int>(r.row2, SS_LAST_ROW) - std::max(r.row1, 0) + 1)) *
             std::max(0, std::min<int>(r.col2, SS_LAST_COL) - std::max<int>(r.col1, 0) + 1) *
             std::max(0, std::min<int>(r.sheet2, SS_LAST_SHEET) - std::max<int>(r.sheet1, 0) + 1);
  }
  if (cells > SSJV_RANGE_CELLS_MAX) {
    // Both are released before the abort, which does not come back here.
    ssFreeRngList(list);
    KvFreeData(out);
    SSKelAbort(ctx, 4135, text, XLT("Range too large"));
  }
  for (int i = 0; i < list->count; ++i) {
    const Rng& r = list->ranges[i];
    // Cells go out sheet by sheet, then by row, then by column, with the entries of formulas
    // included. A cell in two of the ranges is sent twice.
    for (int s = std::max<int>(r.sheet1, 0); s <= std::min<int>(r.sheet2, SS_LAST_SHEET); ++s)
      for (int row = std::max(r.row1, 0); row <= std::min(r.row2, SS_LAST_ROW); ++row)
        for (int col = std::max<int>(r.col1, 0); col <= std::min<int>(r.col2, SS_LAST_COL); ++col)
          out = KvWriteArray(out, KvArraySize(out), JavaCellInfo(ctx, col, row, s, 1));
  }
  ssFreeRngList(list);
  return out;
}

// ---- requests ------------------------------------------------------------------------

namespace {

// A negative start ends editing and then moves to the cell, if one is given. Otherwise the cell is
// opened for editing with the text, and start and end give the highlight, end not included.
void setEditLine(SSX* ctx, const Coord* at, const std::string& text, int start, int end) {
  if (start < 0) EditOff(ctx);
  if (at) GotoPlace(ctx, at->col, int(at->row), at->sheet, 1);
  if (start < 0) return;
  // If editing can't be started, the text is dropped and the move to the cell stands.
  if (!ssEditing(ctx) && !EditOn(ctx, 0)) return;
  SSEditLine* line = ssEditLine(ctx);
  SSEditLine* cell = ssInCellEditor(ctx);
  // The edit line and the in-cell editor show the same entry, so both are emptied and filled.
  // Either may be missing, and they may be the same editor.
  for (SSEditLine* e : {line, cell}) {
    if (!e) continue;
    ClearEditLineMarks(ctx, e, 1);
    delete_str(ctx, e, 0, int(std::strlen(e->text)));
    e->cursor = 0;
    type_a_str(ctx, e, text.data(), int(text.size()));
  }
  const int length = line ? int(std::strlen(line->text)) : 0;
  // Clamped to the text the line really holds, which may be shorter than the text that was given.
  if (line) SetCursorAtIndex(ctx, line, std::clamp(end, 0, length));
  if (start != end && line) {
    // The selection wants an inclusive last index: start 2 and end 5 select 2 to 4.
    SelectEditLineText(ctx, line, start, end - 1);
    // The highlight is kept in the edit line alone, unless the two are one editor, where clearing
    // would undo the selection just made.
    if (cell && cell != line) ClearEditLineMarks(ctx, cell, 1);
  } else {
    if (line) ClearEditLineMarks(ctx, line, 1);
    if (cell) ClearEditLineMarks(ctx, cell, 1);
  }
}

}  // namespace

void SSJVSetEditLine(SSX* ctx, const Coord* at, const char* text, int start, int end) {
  setEditLine(ctx, at, text ? text : "", start, end);
}

int SSJVLoadCell(SSX* ctx, const Coord* at, const char* text) {
  const std::string t = text ? text : "";
  // Turned off first so that typing the text and closing the editor don't each report a selection;
  // the last branch turns it on again and sends one notice for the final state.
  ctx->jvSelNotify = 0;
  // Start and end both at the text's length put the cursor behind the last character with nothing
  // highlighted.
  setEditLine(ctx, at, t, int(t.size()), int(t.size()));
  const int result = ssEditing(ctx) ? AutoClose(ctx, ssActiveEditor(ctx)) : 0;
  if (result == 1 || result == 2) {
    SSInvalidateLayout(ctx);
  } else {
    MarksKill(ctx);
    ctx->jvSelNotify = 1;
    ssJavaSelectionNotify(ctx);
  }
  return result;
}

void SSJavaReshapeObject(SSX* ctx, const char* name, const int32_t rect[4]) {
  SSObj* o = name ? GetNamedObj(ctx, name) : nullptr;
  if (!o) return;
  // The old size is kept so that an object that was merely moved isn't scaled again.
  const int oldW = o->width, oldH = o->height;
  o->x = rect[0];
  o->y = rect[1];
  o->width = rect[2];
  o->height = rect[3];
  // The size arrives in pixels and is also stored in mils; the source size is then derived from
  // these, so they must be set first.
  o->dstWidth = SSxpixtomil(ctx, rect[2]);
  o->dstHeight = SSypixtomil(ctx, rect[3]);
  ssObjSrcSizeFromDstSize(ctx, o, 0);
  if (oldW != o->width || oldH != o->height) SSScaleObj(ctx, o);
  SSUpdateObjBounds(ctx);
  if (ctx->curWin && o->rng.sheet1 == ctx->curWin->curSheet) {
    // The object's place in the window's list, found by name; -1 is passed when the list doesn't
    // have it.
    int index = -1;
    for (int i = 0; i < ctx->curWin->nObjList && index < 0; ++i)
      if (ctx->curWin->objList && std::strcmp(ctx->curWin->objList[i].name, o->name) == 0) index = i;
    ssAddObjToWin(ctx, ctx->curWin, o->name, SSRect{o->x, o->y, o->width, o->height}, index);
  }
  SSJavaUpdateObjectInfo(ctx, o->name, o, 1);
  ctx->doc->modified = 1;
}

void SSJVSetCurWin(SSX* ctx, int32_t hostWindow) {
  // A host window that isn't among this context's leaves the current window unchanged.
  for (int w = 0; w < ctx->nWins && w < 4; ++w) {
    if (ctx->hostWindows[w] != hostWindow) continue;
    ctx->curWinIndex = int16_t(w);
    ctx->curWin = &ctx->wins[w];
    // The macro entry puts back the window it saved: this one stays current.
    ctx->kelSavedWin = int16_t(w);
    ctx->kelMacroWin = hostWindow;
    if (KvTask* t = KvTaskSlot(ctx->task)) t->remoteCurWindowId = ctx->wins[w].remoteId;
    return;
  }
}

void SSJavaHandleStrokeSelect(SSX* ctx, const int32_t rect[4]) {
  // Only state 2 accepts a rectangle. The state goes back to 0 before the macro starts, so a
  // second rectangle for the same placement is ignored.
  if (ctx->jvPlaceState != 2) return;
  std::memcpy(ctx->jvPlaceRect, rect, sizeof ctx->jvPlaceRect);
  ctx->jvPlaceState = 0;
  // The placement macro runs only where the document's macros may run.
  if (!KvSSDocumentMacros()) return;
  // The rectangle is already stored by now, so a placement without a macro still leaves its result
  // in the context.
  if (!ctx->jvPlaceMacro || !*ctx->jvPlaceMacro) return;
  SetCurSSTask(ctx->task);
  // The macro by its name, with its command text "macro argument task" as argument.
  char command[2200];
  std::snprintf(command, sizeof command, "%s %s %d", ctx->jvPlaceMacro, ctx->jvPlaceArg ? ctx->jvPlaceArg : "",
                ctx->task);
  KelData args = KvAddStrToArray(KvMakeArray(1), 0, command);
  KelbNewTask(ctx->jvPlaceMacro, args);
  KvFreeData(args);
}

// ---- notices of state -----------------------------------------------------------------

void SSJVSetRmInfo(SSX* ctx) {
  if (!ssInJavaMode(ctx)) return;
  KelData items = KvMakeArray(0);
  auto add = [&](const char* label, const char* macro) {
    items = KvWriteArray(items, KvArraySize(items), JVAddRightMouseItem(XLT(label), macro, 1));
  };
  add("Cut", "SS_MOVE_DLG@");
  add("Copy", "SS_COPY_DLG@");
  add("Paste", "SS_PASTE_ALL_DLG@");
  // Both labels lead to the same macro; the choice depends on whether the macro hook allows a
  // special paste now.
  add(SSMacroHook.pasteSpecialAllowed(ctx) ? "Paste Special..." : "Paste Values Only", "SS_PASTE_SPECIAL_DLG@");
  add("Numbers...", "SS_NUMBERS_DLG@");
  add("Character Settings...", "SS_TYPESTYLE_SELECTED@");
  ssJVWinNotify(ctx, ctx->curWin, 26, items);
}

void SSJVSetUndoType(SSX* ctx) {
  if (!ssInJavaMode(ctx)) return;
  SSJVReport* rep = ctx->curWin->report ? ctx->curWin->report : JavaCreateTaskInfo(ctx, ctx->curWin);
  const int type = ctx->doc->undoState;
  // Sends nothing when the client already has this undo state, which avoids a macro call and two
  // notices.
  if (!rep || rep->lastUndo == type) return;
  rep->lastUndo = type;
  SSJVSetVariable(ctx, 17, type);
  uintptr_t label = 0;
  if (KelCallByName("SS_UNDO_TYPE@", &label, 0) != 0) label = 0;
  // This text lies inside the macro's result, so the result is freed only after the menu item has
  // been sent.
  const char* text = label && KvIsString(KelData(label)) ? KvStrPtrFromDataPtr(KelData(label)) : "";
  JVSetMenuItem(ctx->curWin->remoteId, "SS_UNDO@", text ? text : "", 1, type == 0 ? 1 : 0);
  KvFreeData(KelData(label));
}

void SSJVSetCurview(SSX* ctx) {
  if (!ssInJavaMode(ctx)) return;
  SSWin* w = ctx->curWin;
  ViewObj* v = viewOf(ctx, w->view);
  if (!v) return;
  // Saves the window's position in the view before the client is told of it, so a later
  // description of the view has the same position.
  v->topLeft = w->topLeft;
  v->current = w->openCell;
  const std::string name = clientViewName(ctx, v);
  ssJVWinNotify(ctx, w, 218, KvMakeStrData(int(name.size()), name.c_str()));
}

// These numbers aren't the element positions of SSJavaGetViewInfo: the undo state is variable 17
// but element 22. The notice goes to each remote window of the context.
void SSJVSetVariable(SSX* ctx, int number, int value) {
  if (!ssInJavaMode(ctx)) return;
  SSJVNotifier(ctx, 219, intList({number, value}));
}

void SSJVUpdateRowColFormat(SSX* ctx, int sheet, int kind, int number, int attr) {
  if (!ssInJavaMode(ctx)) return;
  // The client's numbers for the two kinds are 0 for kind 1 and 1 for any other.
  SSJVNotifier(ctx, 221, intList({sheet, kind == 1 ? 0 : 1, number, attr}));
}

void SSJVUpdatePageBreaks(SSX* ctx) {
  if (!ssInJavaMode(ctx) || !(ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS)) return;
  const ViewObj* v = viewOf(ctx, ctx->curWin->view);
  if (!v) return;
  int colBound = 0, rowBound = 0;
  ssJVClientExtent(ctx, v->sheet, &colBound, &rowBound);
  // The same bounds as in JavaGetOneViewInfo, so both send the same list for the same page ends.
  if (!colBound) colBound = SS_LAST_COL;
  if (!rowBound) rowBound = SS_LAST_ROW;
  const std::string name = clientViewName(ctx, v);
  KelData d = KvMakeArray(0);
  d = KvAddStrToArray(d, 0, name.c_str());
  d = KvWriteArray(d, 1, breaksBelow(v->autoEnds[0], v->nAutoEnds[0], rowBound));
  d = KvWriteArray(d, 2, breaksBelow(v->autoEnds[1], v->nAutoEnds[1], colBound));
  SSJVNotifier(ctx, 222, d);
}

void SSJVSetZoomFactor(SSX* ctx, int percent, int charWidth, int charHeight) {
  if (!ssInJavaMode(ctx)) return;
  ssJVWinNotify(ctx, ctx->curWin, 223, intList({percent, charWidth, charHeight}));
  // The zoom belongs to the document, so the report state is put back for each window that has one
  // and not just for the current one.
  for (int w = 0; w < ctx->nWins; ++w)
    if (SSJVReport* rep = ctx->wins[w].report) {
      rep->nextAttr = 1;
      rep->allObjects = 1;
    }
}

void SSJVUpdateNameFlags(SSX* ctx) {
  if (!ssInJavaMode(ctx)) return;
  int namedViews = 0;
  const uint32_t list = ctx->doc->views;
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i)
    if (const ViewObj* v = viewOf(ctx, zReadArray(ctx, list, nullptr, i, nullptr)))
      if (const char* t = StrText(ctx, v->name); t && *t) ++namedViews;
  // Variable 15 tells whether there are named views, element 20 of the view description; variable
  // 13 stands for the names, element 15.
  SSJVSetVariable(ctx, 15, namedViews > 0 ? 1 : 0);
  // Deleted names stay in the document's list until it is saved: only live ones count.
  SSJVSetVariable(ctx, 13, SSMacroHook.hasNames(ctx, 3));
}

void SSJavaNotifyStrokeSelectMode(SSX* ctx, uint32_t kind) {
  if (!ssInJavaMode(ctx) || !SSJVObjType(kind)) return;
  ssJVWinNotify(ctx, ctx->curWin, 209, KvMakeIntData(SSJVObjType(kind)));
}

void JavaNotifyChartObsolete(SSX* ctx, const char* chart) {
  if (!ssInJavaMode(ctx) || !chart) return;
  const SSObj* o = GetNamedObj(ctx, chart);
  if (!o) return;
  KelData v = KvMakeArray(0);
  v = KvAddStrToArray(v, 0, o->name);
  // The serial goes along with the name to tell which drawing of the chart is meant.
  v = KvAddIntToArray(v, 1, o->chartSerial);
  SSJVNotifier(ctx, 207, v);
}

void SSJVCloseWindow(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  // The id is taken before the window's information is freed, so the closing notice can still name
  // the window.
  const int32_t id = w->remoteId;
  SSFreeJavaInfo(ctx->task, w);
  if (id) KvJavaCoreNotifier(402, id);
}

int32_t SSJVGetCurwinId(int task) {
  const KvTask* t = TaskInfo(task);
  if (!t) return 0;
  int32_t id = t->remoteWindowId;
  // For a sheet task the high half is the host window of the current window, put together as in
  // loadNotify; other tasks give their plain window id.
  if (t->appKind == KV_APP_SS)
    if (SSX* ctx = KvGetSSTaskInfo(task); ctx && ctx->curWinIndex >= 0 && ctx->curWinIndex < 4)
      id = int32_t((uint32_t(id) & 0xFFFFu) | (uint32_t(ctx->hostWindows[ctx->curWinIndex]) << 16));
  return id;
}

// ---- the command table ------------------------------------------------------------------

KelData SSJVKelDoIt(SSX* ctx, int code, const KelData* a) {
  // Each command reads its arguments by position, so the caller must supply as many as that
  // command uses. They are checked before the work starts, and the result is a new value or null.
  switch (code) {
    case 3000: {
      // The picture of the placed object of that name: [name, binary PPM], or null.
      const std::string name = needText(ctx, a[0], NAME_TEXT_MAX);
      return ssJavaGetChart(ctx, name.c_str());
    }
    case 3001:
      return SSJavaGetViewInfo(ctx);
    case 3003:
      return KvMakeIntData(ssJavaResetClient(ctx, 1));
    case 3004:
    case 3005:
    case 3010: {
      // The built-ins of the same arguments check them themselves.
      const int builtin = code == 3004 ? 1253 : code == 3005 ? 1148 : 1149;
      KelData result = SSMacroHook.runBuiltin(ctx, builtin, a);
      // Only 3004 passes the built-in's result to the client; the other two free it and answer
      // null.
      if (code == 3004) return result;
      KvFreeData(result);
      return KV_NULL;
    }
    case 3006: {
      int32_t r[4];
      needRect(ctx, a[0], r);
      SSJavaHandleStrokeSelect(ctx, r);
      return KV_NULL;
    }
    case 3007: {
      const std::string name = needText(ctx, a[0], NAME_TEXT_MAX);
      const int flag = needInt(ctx, a[1]);
      // A name that belongs to no object is not an error: nothing is sent and the answer is null.
      if (SSObj* o = GetNamedObj(ctx, name.c_str())) SSJavaUpdateObjectInfo(ctx, name.c_str(), o, flag);
      return KV_NULL;
    }
    case 3008: {
      const std::string name = needText(ctx, a[0], NAME_TEXT_MAX);
      int32_t r[4];
      needRect(ctx, a[1], r);
      SSJavaReshapeObject(ctx, name.c_str(), r);
      return KV_NULL;
    }
    case 3009: {
      const std::string text = needText(ctx, a[0], NAME_TEXT_MAX);
      return SSJavaGetRangeInfo(ctx, text.c_str());
    }
    case 3011: {
      Coord at{};
      // A null cell leaves the edit line at the cell where it is.
      const bool hasAt = a[0] != KV_NULL;
      if (hasAt) at = needCell(ctx, a[0]);
      const std::string text = needText(ctx, a[1], CELL_TEXT_MAX);
      const int start = needInt(ctx, a[2]), end = needInt(ctx, a[3]);
      // A negative start means "stop editing", so the end isn't looked at then. Otherwise 0 <=
      // start <= end <= length must hold: for a text of 5 bytes 5, 5 is accepted and 2, 6 refused.
      if (start >= 0 && (end < start || end > int(text.size()))) badArgument(ctx);
      SSJVSetEditLine(ctx, hasAt ? &at : nullptr, text.c_str(), start, end);
      return KV_NULL;
    }
    case 3012:
      ssJavaSelectionNotify(ctx);
      return KV_NULL;
    case 3013: {
      const int flag = needInt(ctx, a[0]);
      SSJVSetSelectionNotify(ctx, flag);
      return KV_NULL;
    }
    case 3014: {
      const int col = needInt(ctx, a[0]), row = needInt(ctx, a[1]), sheet = needInt(ctx, a[2]);
      if (col < 0 || col > SS_LAST_COL || row < 0 || row > SS_LAST_ROW || sheet < 0) badArgument(ctx);
      JavaNoteCell(ctx, col, row, sheet);
      return KV_NULL;
    }
    case 3015:
      SSKelJavaFlush(ctx, needInt(ctx, a[0]));
      return KV_NULL;
    case 3016: {
      const std::string text = needText(ctx, a[0], NAME_TEXT_MAX);
      const int width = needInt(ctx, a[1]), height = needInt(ctx, a[2]);
      // Bounded on both sides before the size is used.
      if (width < 0 || height < 0 || width > 100000 || height > 100000) badArgument(ctx);
      SSJVKelSetDispRange(ctx, text.c_str(), width, height);
      return KV_NULL;
    }
    case 3017: {
      const Coord at = needCell(ctx, a[0]);
      const std::string text = needText(ctx, a[1], CELL_TEXT_MAX);
      return KvMakeIntData(SSJVLoadCell(ctx, &at, text.c_str()));
    }
    case 3018: {
      const int flag = needInt(ctx, a[0]);
      // The same notice that loadNotify sends for the add-in variable, here with the caller's flag
      // and for the current window.
      ssJVWinNotify(ctx, ctx->curWin, 224, intList({flag}));
      return KV_NULL;
    }
    case 3019: {
      // The cell's macro runs only where the document's macros may (ssRunCellMacro).
      const int col = needInt(ctx, a[0]), row = needInt(ctx, a[1]), sheet = needInt(ctx, a[2]);
      if (col < 0 || col > SS_LAST_COL || row < 0 || row > SS_LAST_ROW || sheet < 0 || sheet > SS_LAST_SHEET)
        badArgument(ctx);
      SSCellMacro(ctx, col, row, sheet);
      return KV_NULL;
    }
    case 3020:
      SSJVSetCurWin(ctx, needInt(ctx, a[0]));
      return KV_NULL;
    case 3021:
      return KvMakeIntData(hostWindowOf(ctx, ctx->curWinIndex));
    case 3022: {
      const int notice = needInt(ctx, a[0]);
      // SSJVNotifier frees the value it gets, while the arguments stay with the caller, so a copy
      // is handed over.
      SSJVNotifier(ctx, notice, a[1] ? KvCopyData(a[1]) : KV_NULL);
      return KV_NULL;
    }
    default:
      // An unknown code is answered with null and does not abort.
      return KV_NULL;
  }
}
