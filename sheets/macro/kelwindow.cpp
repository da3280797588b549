// The windows, views and edit lines belong to the user interface; these built-ins
// set their state and call their operations in order, and never draw.
#include "kelwindow.h"

#include "ssjava.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "arrayform.h"
#include "cellput.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kelstate.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "names.h"
#include "objdrag.h"
#include "objlist.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "rowheight.h"
#include "ssedline.h"
#include "ssframe.h"
#include "sskeybind.h"
#include "sspoint.h"
#include "ssprofile.h"
#include "ssscroll.h"
#include "startup.h"
#include "undo.h"
#include "viewspans.h"
#include "winlayout.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Lets macros add and address windows, fill the edit line, read titles, sizes and view names, and
// move the cell cursor. Most functions change the current window or the context's interface state
// and then ask for a redraw or repost. A window has an index into ctx->wins and a separate number
// in ctx->hostWindows; ctx->kelMacroWin holds the number. Edit line positions count an address
// prefix, so positions within the entry are shifted by addrLength. The searching commands share
// GotoScan and foundScroll, and abort when nothing is found.
constexpr int kMaxWindows = 4;

ViewObj* viewOf(SSX* ctx, uint32_t id) { return static_cast<ViewObj*>(ObjPtr(ctx, id)); }

void emptyUndoStep(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

std::string cutText(const char* text, size_t room = 1024) { return ssKelCut(text, room); }

// Empty text has no special meaning here, unlike in findView of kelviews.cpp: it is looked up as a
// name, so callers wanting the window's view must test for it first.
uint32_t namedViewOrFail(SSX* ctx, const std::string& text) {
  int length = 0, sheet = 0;
  if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet)) length = 0, sheet = 0;
  const int index = GetView(ctx, text.c_str() + length, sheet);
  if (index < 0) SSKelAbort(ctx, 4135, text.c_str(), XLT("Unknow view name"));
  return zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr);
}

}  // namespace

// ---- windows -------------------------------------------------------------------------

KelData SSKelAddWindow(SSX* ctx) {
  if (ctx->nWins >= kMaxWindows) SSKelAbort(ctx, 4135, nullptr, XLT("Too Many Windows"));
  if (!ctx->curWin) return KV_NULL;
  // The source window is copied because curWin soon points at the new one.
  const SSWin from = *ctx->curWin;
  const int n = ctx->nWins;
  ssInitWindow(ctx, n);
  // Success shows only in the window count: with two windows open, it must now be 3.
  if (ctx->nWins != n + 1) SSKelAbort(ctx, 4135, nullptr, XLT("Too Many Windows"));
  // Going from one window to two also updates the title of window 0.
  if (n == 1) UpdateWinTitle(ctx, 0, 0);
  // The index and the pointer name the same window and must change together.
  ctx->curWinIndex = int16_t(n);
  ctx->curWin = &ctx->wins[n];
  SSWin& w = *ctx->curWin;
  // This must point into the new window's own edit lines. Copying the source's pointer would tie
  // two windows to one editor.
  w.activeEdit = &w.editLines[0];
  w.noHeadings = from.noHeadings;
  w.noTabs = from.noTabs;
  w.openCell = from.openCell;
  w.topLeft = from.topLeft;
  w.view = from.view;
  w.displayOn = from.displayOn;
  w.curSheet = from.openCell.sheet;
  // The edit line settings come from window 0, not from the window being copied.
  w.showEditLine = ctx->wins[0].showEditLine;
  w.showInCellEditLine = ctx->wins[0].showInCellEditLine;
  // A window the macro can address by number, the first free one after the others.
  int number = 1;
  // One above the highest number in use is taken and gaps are not filled: with 1 and 3 in use, the
  // result is 4.
  for (int i = 0; i < n; ++i) number = std::max(number, ctx->hostWindows[i] + 1);
  // A number the slot already has is kept.
  if (!ctx->hostWindows[n]) ctx->hostWindows[n] = number;
  UpdateWinTitle(ctx, n, 1);
  ssKelRepaintAll(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelSetCurWin(SSX* ctx, KelData index) {
  const int w = KvIntFromDataPtr(index);
  // A value that is not a number or not an open window gives 0, and success gives -1.
  if (!KvIsNumber(index) || w < 0 || w >= ctx->nWins || w >= kMaxWindows) return KvMakeIntData(0);
  // The window's number is stored, not its index, and ctx->curWin does not move. SSKelGetCurWin
  // searches for the number to get the index back.
  ctx->kelMacroWin = ctx->hostWindows[w];
  return KvMakeIntData(-1);
}

KelData SSKelGetCurWin(SSX* ctx) {
  for (int w = 0; w < ctx->nWins && w < kMaxWindows; ++w)
    if (ctx->hostWindows[w] == ctx->kelMacroWin) return KvMakeIntData(w);
  // No open window has the stored number, so the macro gets null instead of an index.
  return KV_NULL;
}

KelData SSKelLoadWindow(SSX*, const char*) { return KV_NULL; }

KelData SSKelRepaintWindow(SSX* ctx) {
  // The view is flagged before the redisplay is requested; DoRedisplay makes the same request
  // without the flag.
  if (ctx->curWin)
    if (ViewObj* v = viewOf(ctx, ctx->curWin->view)) v->dispChanged = 1;
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData DoRedisplay(SSX* ctx) {
  ssKelRedisplay(ctx);
  return KV_NULL;
}

// ---- the edit line -----------------------------------------------------------------

KelData SSKelSetEditSize(SSX* ctx, KelData args) {
  if (!ctx->curWin) return KV_NULL;
  const int size = KvIntFromArray(args, 0);
  // Sizes from 1 to 255 are accepted, and others are ignored without an error.
  if (size > 0 && size < 256) {
    ctx->curWin->editFontSize = int16_t(size);
    ctx->curWin->repositionEdit = 1;
    ssKelRedisplay(ctx);
  }
  return KV_NULL;
}

KelData SSKelLoadEditLine(SSX* ctx, KelData args) {
  SSEditLine* e = ssEditLine(ctx);
  SSEditLine* in = ssInCellEditor(ctx);
  if (!e || !in) return KV_NULL;
  const std::string text = cutText(KvStrPtrFromArray(args, 0), SS_EDIT_MAX);
  // The edit line starts afresh; loading one editor fills the other too.
  if (ssEditing(ctx)) {
    // Selecting the whole old text makes the load replace it. The end index is inclusive, so five
    // characters are selected as 0 to 4.
    SelectEditLineText(ctx, e, 0, int(std::strlen(e->text)) - 1);
  }
  LoadEditLine(ctx, e, text.c_str());
  // Read after the load, so that it fits the text now in the editor. Positions from the macro
  // count from the start of the entry, and adding this length turns them into editor positions.
  const int prefix = e->addrLength;
  int start = KvIntFromArray(args, 1), end = KvIntFromArray(args, 2);
  // Two zeros mean that no range was given, and the search for a parenthesis below takes over.
  if (start || end) {
    start += prefix;
    end += prefix;
    // An empty or reversed range only places the cursor, in both editors.
    if (start >= end) {
      SetCursorAtIndex(ctx, e, start);
      SetCursorAtIndex(ctx, in, start);
      updatePointModeInfo(ctx, e);
    } else {
      // The macro's end is exclusive but the selection's is inclusive. With a prefix of 4, a range
      // of 1 to 3 becomes 5 to 7 and selects 5 and 6.
      SelectEditLineText(ctx, e, start, end - 1);
      SelectEditLineText(ctx, in, start, end - 1);
    }
    return KV_NULL;
  }
  // The argument after the first parenthesis is selected: the place a dialog fills.
  const size_t open = text.find('(');
  if (open == std::string::npos) return KV_NULL;
  // A separator of 0 falls back to a comma. The closing zero lets the array pass as a C string.
  const char delims[4] = {'(', ctx->argSep ? ctx->argSep : ',', ')', '\0'};
  int a = 0, b = 0;
  // The search starts just behind the parenthesis: at index 5 if it stands at 4. The bounds are
  // inclusive, so b below a means there is nothing to select.
  if (get_bound_ptrs(text.c_str(), int(text.size()), &a, &b, int(open) + 1, delims) && b >= a) {
    SelectEditLineText(ctx, e, prefix + a, prefix + b);
    SelectEditLineText(ctx, in, prefix + a, prefix + b);
  }
  return KV_NULL;
}

KelData SSKelEditLine(SSX* ctx, KelData args) {
  SSEditLine* e = ssEditLine(ctx);
  if (KvIntFromArray(args, 0) && e) {
    // Unlike loading, the backspace is applied to each editor in turn.
    SSBackSpaceEditLine(ctx, e);
    if (SSEditLine* in = ssInCellEditor(ctx)) SSBackSpaceEditLine(ctx, in);
  }
  // Stays true when nothing is being edited or the entry holds only white space. The cast below
  // matters because isspace is undefined for negative values.
  bool empty = true;
  if (ssEditing(ctx) && e)
    for (const char* p = SSGetEditLineStr(ctx, e); p && *p; ++p)
      if (!std::isspace(static_cast<unsigned char>(*p))) empty = false;
  return KvAddIntToArray(KvMakeArray(1), 0, empty ? 1 : 0);
}

KelData SSKelEnterEditMode(SSX* ctx) {
  OpClKey(ctx, 0);
  return KV_NULL;
}

KelData SSKelInsertLineBreak(SSX* ctx) {
  // The value 160 does not fit a signed char, so without the cast the braced initialiser would be
  // a narrowing error where char is signed.
  static const char kBreak[2] = {char(0xA0), '\0'};
  // Loading one editor puts the same text into the other.
  if (SSEditLine* a = ssActiveEditor(ctx)) LoadEditLine(ctx, a, kBreak);
  return KV_NULL;
}

KelData SSKelPasteName(SSX* ctx, KelData args) {
  const std::string name = cutText(KvStrPtrFromArray(args, 0), SS_EDIT_MAX);
  SSEditLine* e = ssActiveEditor(ctx);
  SSEditLine* other = e ? ssOtherEditor(ctx, e) : nullptr;
  if (!e) return KV_NULL;
  (void)other;
  auto put = [&](const std::string& text) { LoadEditLine(ctx, e, text.c_str()); };
  if (!ssEditing(ctx)) {
    // One character is left for the plus sign, so the whole stays within SS_EDIT_MAX.
    put(std::string(1, '+').append(name, 0, SS_EDIT_MAX - 1));
    return KV_NULL;
  }
  const char* text = SSGetEditLineStr(ctx, e);
  const std::string entry = text ? text : "";
  // Only an entry that begins as a formula takes a name; other text is left as it is.
  if (entry.empty() || (entry[0] != '+' && entry[0] != '=')) return KV_NULL;
  // Turns the editor's position into one within the entry: cursor 9 with a prefix of 4 gives 5.
  // Clamping keeps a cursor inside the prefix from going negative.
  const int cursor = std::clamp(int(e->cursor) - e->addrLength, 0, int(entry.size()));
  // At position 0 the first character stands in, and the entry is known not to be empty here.
  const char before = entry[size_t(cursor > 0 ? cursor - 1 : 0)];
  // After an operator, separator or opening parenthesis the name goes in bare, otherwise a plus
  // joins it: "+A1*" takes "RATE", but "+A1" takes "+RATE". The test of before is needed because
  // strchr also finds the terminating zero.
  put(std::strchr("#&(*+,-/<=>", before) && before ? name : "+" + name);
  ssPokeDialogs(ctx, 10306, ctx->doc->filePath);
  return KV_NULL;
}

// ---- grid addresses, sync scrolling, suspended display ------------------------------

namespace {
KelData setAddresses(SSX* ctx, bool hidden, bool emptyStep) {
  if (!ctx->curWin) return KV_NULL;
  // Asking for the state already in force repaints nothing and sends the client nothing.
  if ((ctx->curWin->noHeadings != 0) != hidden) {
    ctx->curWin->noHeadings = int16_t(hidden ? 1 : 0);
    ctx->curWin->repositionEdit = 1;
    if (ViewObj* v = viewOf(ctx, ctx->curWin->view)) v->dispChanged = 1;
    ssKelRepaintAll(ctx);
    // The client's variables mean shown, the reverse of noHeadings, so the value is inverted.
    SSJVSetVariable(ctx, 3, hidden ? 0 : 1);
    SSJVSetVariable(ctx, 2, hidden ? 0 : 1);
  }
  if (emptyStep) emptyUndoStep(ctx);
  return KV_NULL;
}
}  // namespace

// Passes the opposite of the present state: noHeadings of 0 asks for hidden. Without a window the
// test stops before the pointer is used, and setAddresses returns at once.
KelData SSKelGridAddrToggle(SSX* ctx) { return setAddresses(ctx, ctx->curWin && !ctx->curWin->noHeadings, true); }

KelData SSKelSetNoGridAddr(SSX* ctx, KelData args) {
  // The argument may come as an array or as a bare value; 0 hides the addresses and anything else
  // shows them.
  const int show = KvIsArray(args) ? KvIntFromArray(args, 0) : KvIntFromDataPtr(args);
  return setAddresses(ctx, show == 0, false);
}

KelData SSKelToggleSyncScroll(SSX* ctx) {
  SSKelUiState& s = ssKelUiState(ctx);
  s.syncScroll = !s.syncScroll;
  return KV_NULL;
}

KelData SSKelDisableDisplay(SSX* ctx) {
  // This is a plain flag, not a count: one enable ends any number of disables.
  ssKelUiState(ctx).displaySuspended = true;
  return KV_NULL;
}

KelData SSKelEnableDisplay(SSX* ctx) {
  ssKelUiState(ctx).displaySuspended = false;
  return KV_NULL;
}

bool ssKelDisplaySuspended(SSX* ctx) { return ssKelUiState(ctx).displaySuspended; }

// ---- titles, widths and heights, view lists --------------------------------------------

std::string SSUpdateTitles(SSX* ctx, uint32_t view) {
  const ViewObj* v = viewOf(ctx, view);
  std::string text;
  if (!v) return text;
  char part[64];
  for (int i = 0; i < v->nTitleRows; ++i) {
    getfullrowstr(ctx, part, v->titleRows[i], 2);
    text += part;
    text += ',';
  }
  for (int i = 0; i < v->nTitleCols; ++i) {
    getfullcolstr(ctx, part, v->titleCols[i]);
    text += part;
    text += ',';
  }
  // Each part was added with a comma behind it, so the last one goes. The test matters because
  // pop_back on an empty string is undefined.
  if (!text.empty()) text.pop_back();
  text = text.substr(0, 1024);
  // The list is also kept in the interface state, where it replaces the list of the view asked
  // about before. An id without a view leaves the stored list alone.
  ssKelUiState(ctx).titles = text;
  return text;
}

KelData SSKelTitleList(SSX* ctx, KelData viewArg) {
  uint32_t id = ctx->curWin ? ctx->curWin->view : 0;
  // A null or empty name means the window's view, and an unknown name aborts.
  if (KvIsString(viewArg) && *KvStrPtrFromDataPtr(viewArg)) id = namedViewOrFail(ctx, cutText(KvStrPtrFromDataPtr(viewArg)));
  return KvMakeStrData(-1, SSUpdateTitles(ctx, id).c_str());
}

namespace {
// Walks the columns (rows) of the ranges of the text: the common size, or -1.
template <typename SizeOf>
int commonSize(SSX* ctx, const char* text, int kind, int none, SizeOf sizeOf, bool columns) {
  Rng r{};
  const char* p = text;
  // This first read is only a trial: if the text holds no readable item, the fallback is returned.
  if (ReadPrompt(ctx, kind, p, &r, &p) != PROMPT_OK) return none;
  // Here -2 means no size seen yet, apart from -1 for differing sizes. Sizes 9, 9, 12 give -1 at
  // the third line, and 9, 9, 9 give 9.
  int common = -2;
  // The trial read moved p, so the walk goes back to the start or it would miss the first item.
  p = text;
  while (ReadPrompt(ctx, kind, p, &r, &p) == PROMPT_OK) {
    Rng one = r;
    const int first = columns ? one.col1 : one.row1, last = columns ? one.col2 : one.row2;
    // An item covering whole lines can start at -1, so the walk begins no lower than 0.
    for (int i = std::max(first, 0); i <= last; ++i) {
      const int size = sizeOf(i, one.sheet1);
      if (common == -2) common = size;
      else if (size != common) return -1;
    }
  }
  return common == -2 ? none : common;
}
}  // namespace

int SSGetColWidths(SSX* ctx, uint32_t view, const char* text) {
  const ViewObj* v = viewOf(ctx, view);
  const int none = v ? v->defColWidth : 0;
  return commonSize(ctx, text, 0, none, [&](int col, int) { return getColWidth(ctx, view, col); }, true);
}

int SSGetRowHeights(SSX* ctx, uint32_t view, const char* text, int standard) {
  // Columns fall back to the view's default width, but rows fall back to a fixed 14. The sheet
  // matters only for the standard height.
  return commonSize(
      ctx, text, 0, 14,
      [&](int row, int sheet) { return standard ? GetStandardHeight(ctx, row, sheet) : getRowHeight(ctx, view, row); },
      false);
}

KelData SSKelGetColWidth(SSX* ctx, KelData args) {
  const std::string text = cutText(KvStrPtrFromArray(args, 0));
  return KvAddIntToArray(KvMakeArray(1), 0, SSGetColWidths(ctx, ctx->curWin ? ctx->curWin->view : 0, text.c_str()));
}

KelData SSKelGetRowHeight(SSX* ctx, KelData args) {
  const std::string text = cutText(KvStrPtrFromArray(args, 0));
  return KvAddIntToArray(KvMakeArray(1), 0,
                         SSGetRowHeights(ctx, ctx->curWin ? ctx->curWin->view : 0, text.c_str(), KvIntFromArray(args, 1)));
}

KelData SSKelViewGetColWidth(SSX* ctx, KelData args) {
  const std::string text = cutText(KvStrPtrFromArray(args, 0)), view = cutText(KvStrPtrFromArray(args, 1));
  const uint32_t id = namedViewOrFail(ctx, view);
  return KvAddIntToArray(KvMakeArray(1), 0, SSGetColWidths(ctx, id, text.c_str()));
}

KelData SSKelViewGetRowHeight(SSX* ctx, KelData args) {
  // The view's name is element 2 here because element 1 is the standard flag; the column version
  // has the name in element 1.
  const std::string text = cutText(KvStrPtrFromArray(args, 0)), view = cutText(KvStrPtrFromArray(args, 2));
  const uint32_t id = namedViewOrFail(ctx, view);
  return KvAddIntToArray(KvMakeArray(1), 0, SSGetRowHeights(ctx, id, text.c_str(), KvIntFromArray(args, 1)));
}

namespace {
KelData viewNames(SSX* ctx, int kind) {
  int count = 0;
  char** names = getJustNamedViews(ctx, kind == 0 ? 1 : 0, &count, 0);
  if (!names || count <= 0) {
    // The list is freed even when it holds no names, and the macro gets null, not an empty array.
    if (names) TaskFree(ctx->om.heap, names);
    return KV_NULL;
  }
  KelData a = KvMakeArray(count);
  for (int i = 0; i < count; ++i) {
    a = KvAddStrToArray(a, i, names[i] ? names[i] : "");
    // The names and the list are separate blocks, so each name is freed before the list that
    // points to it.
    TaskFree(ctx->om.heap, names[i]);
  }
  TaskFree(ctx->om.heap, names);
  return a;
}
}  // namespace

KelData SSKelListViews(SSX* ctx) { return viewNames(ctx, 0); }
KelData SSKelGetDelViewNames(SSX* ctx) { return viewNames(ctx, 1); }

// ---- the cursor ------------------------------------------------------------------------

namespace {
// Index 0 to 5 of the special scans.
constexpr int kGotoCodes[6] = {107, 104, 105, 103, 106, 50};

// Runs only after a scan has found something, since the callers abort on failure before reaching
// it.
void foundScroll(SSX* ctx) {
  CheckGoto(ctx, -9999);
  SSRepost(ctx, 1);
}
}  // namespace

KelData SSKelGoRange(SSX* ctx, KelData args) {
  const std::string text = cutText(KvStrPtrFromArray(args, 0));
  ssKelVfyLocation(ctx, text.c_str(), 1, 1);
  Rng r{};
  Read1(ctx, 1, text.c_str(), &r);
  // Sheets count from 0: with three sheets, 2 is the last index accepted.
  if (r.sheet1 >= ctx->doc->nPlates || r.sheet2 >= ctx->doc->nPlates) SSKelAbort(ctx, 20576, text.c_str(), nullptr);
  GotoPlace(ctx, r.col1, r.row1, r.sheet1, 1);
  // A defined name gets its whole range marked, while a plain address only moves the cursor.
  if (GetNameID(ctx, text.c_str())) {
    MarksKill(ctx);
    PutMark(ctx, &r);
    DspMarked(ctx);
  }
  // Coord takes the row first, whereas GotoPlace above takes the column first. Only the first cell
  // of the range is tested.
  const Coord cell{r.row1, r.col1, r.sheet1};
  if (!CellVisible(ctx, &cell)) {
    char at[64];
    getstrcord(ctx, at, &cell);
    SSKelAbort(ctx, 4135, at, XLT("Not visible in the view"));
  }
  SSRepost(ctx, 1);
  return KV_NULL;
}

KelData SSKelGoLabel(SSX* ctx, int code, KelData args) {
  SSKelUiState& s = ssKelUiState(ctx);
  // The fixed "%s" format keeps percent signs in the label literal, and a label too long for the
  // buffer is cut.
  std::snprintf(s.searchLabel, sizeof s.searchLabel, "%s", KvStrPtrFromArray(args, 0));
  ssSetGotoText(ctx, s.searchLabel);
  if (GotoScan(ctx, code == 1127 ? 1 : 0, 201)) {
    foundScroll(ctx);
    // Remembered only after a successful search, while searchLabel changes on each attempt.
    std::snprintf(s.lastLabel, sizeof s.lastLabel, "%s", s.searchLabel);
    return KV_NULL;
  }
  // SSKelAbort does not return, so no value needs to follow it.
  SSKelAbort(ctx, 20501, s.searchLabel, nullptr);
}

KelData SSKelGoMark(SSX* ctx, int code) {
  if (!GotoScan(ctx, code == 1129 ? 1 : 0, 51)) SSKelAbort(ctx, 20590, nullptr, nullptr);
  foundScroll(ctx);
  return KV_NULL;
}

KelData SSKelGoSpcl(SSX* ctx, int code, KelData args) {
  // The range test comes first in the condition below, so a bad index never reads past the six
  // codes.
  const int index = KvIntFromArray(args, 0);
  // An index without a scan is refused as a scan that finds nothing.
  if (index < 0 || index > 5 || !GotoScan(ctx, code == 1131 ? 1 : 0, kGotoCodes[index]))
    SSKelAbort(ctx, 20500, nullptr, nullptr);
  foundScroll(ctx);
  return KV_NULL;
}

KelData SSKelGoHome(SSX* ctx) {
  const uint32_t view = ctx->curWin ? ctx->curWin->view : 0;
  // Home is the first row and column of the view's bounds, not necessarily row 0 and column 0. The
  // upper bounds land in last and are not used.
  int row = 0, col = 0, last = 0;
  getViewRowBounds(ctx, view, &row, &last);
  getViewColBounds(ctx, view, &col, &last);
  GotoPlace(ctx, col, row, ctx->curWin ? ctx->curWin->openCell.sheet : 0, 1);
  SSRepost(ctx, 1);
  return KV_NULL;
}

namespace {
// The shown line at or before n, or the first shown line when none lies before it.
int shownAtOrBefore(SSX* ctx, uint32_t view, bool rows, int n) {
  const SpanList spans = ssViewSpans(ctx, view, rows);
  // The spans must come in ascending order, as later ones overwrite best. With 0-4 and 10-20
  // shown, 15 stays 15 and 7 becomes 4; with only 10-20 shown, 7 becomes 10. Without spans n is
  // returned unchanged.
  int best = -1;
  for (const auto& [first, last] : spans)
    if (first <= n) best = std::min<int>(last, n);
  if (best < 0 && !spans.empty()) best = spans.front().first;
  return best < 0 ? n : best;
}
}  // namespace

KelData SSKelGoEnd(SSX* ctx, KelData flag) {
  // The bounds are computed before they are read below.
  ComputeBounds(ctx);
  const int sheet = ctx->curWin ? ctx->curWin->openCell.sheet : 0;
  int row = ctx->doc->maxRow, col = ctx->doc->maxCol;
  // A nonzero flag asks for the end of the current sheet rather than of the whole document.
  if (KvIntFromDataPtr(flag) && sheet < ctx->doc->nPlates) {
    row = ctx->doc->plates[sheet].maxRow;
    col = ctx->doc->plates[sheet].maxCol;
  }
  // Negative bounds are raised to 0, so the cursor gets a valid cell.
  row = std::max(row, 0);
  col = std::max(col, 0);
  const uint32_t view = ctx->curWin ? ctx->curWin->view : 0;
  row = shownAtOrBefore(ctx, view, true, row);
  col = shownAtOrBefore(ctx, view, false, col);
  GotoPlace(ctx, col, row, sheet, 1);
  SSRepost(ctx, 1);
  return KV_NULL;
}

KelData SSKelSetCellCursorDirection(SSX* ctx, KelData args) {
  const int direction = KvIntFromArray(args, 0);
  // The direction is recorded in the interface state as well as passed to the engine.
  ssKelUiState(ctx).cursorDirection = direction;
  set_cursormovement(ctx, direction);
  return KV_NULL;
}

KelData SSKelSelectArrayFormulaRange(SSX* ctx) {
  if (ctx->curWin) SelectArrayOutPutRange(ctx, &ctx->curWin->openCell);
  return KV_NULL;
}

KelData SSKelSelectObj(SSX* ctx, int code, KelData name) {
  if (!KvIsString(name)) return KV_NULL;
  SSObj* obj = GetNamedObj(ctx, cutText(KvStrPtrFromDataPtr(name)).c_str());
  if (!obj) return KV_NULL;
  // Code 1256 replaces the selection, while any other code adds the object to it.
  if (code == 1256) {
    MarksKill(ctx);
    DspMarked(ctx);
    SSUnSelectAllObjs(ctx);
  }
  SSSelectObj(ctx, obj);
  return KV_NULL;
}

