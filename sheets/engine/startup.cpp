// Context start-up: the values a new spreadsheet context, its windows, its views and
// its print settings begin with.
#include "startup.h"

#include <vector>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "afileinfo.h"
#include "comments.h"
#include "views.h"
#include "objtable.h"
#include "ofruntime.h"
#include "shared.h"
#include "sshost.h"
#include "uisvc.h"
#include "xlt.h"
#include "zarray.h"

// Sets the starting values of a context, its windows, print settings and views, and keeps each
// view's row heights. The print settings, edit-line flags and ZssRng are process-wide:
// ssSetPrintProfiles fills the print settings and SSSetPageProps copies them into a document's
// page. ssInitBoom has to open the object table before ssfmkview can make a view or a further
// window can get its mark list. Views are passed around by id and turned into an address only
// where they are used. The functions at the end let other modules learn that a context is going
// away.
int SSPrintPageWidth = 8500, SSPrintPageHeight = 11000, SSPrintTopMargin = 1000,
    SSPrintBottomMargin = 1000, SSPrintLeftMargin = 500, SSPrintRightMargin = 500,
    SSPrintHeaderMargin = 250, SSPrintFooterMargin = 250;
// Defaults for the first window; later windows copy the flags of window 0 instead.
int16_t SSShowEditline = 1, SSShowInCellEditline = 1;
Rng ZssRng;
char* SSArrayFormNAStr = nullptr;

namespace {

// Characters a range name may not hold, before translation.
constexpr const char* kNameBadChars = "\"*^+-/,)>#<=(.$~!:;?&";
constexpr int kRowHeightDefault = 12;
// Display flags of a new view: propagate column widths, row heights and page breaks.
constexpr uint32_t kViewFlags = (1u << 1) | (1u << 2) | (1u << 3);

}  // namespace

// Text after the number is ignored, so "8.5in" gives 8500. On a false result *out is untouched,
// which lets callers keep a default.
bool ssProfileMils(const char* text, int* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const double inches = std::strtod(text, &end);
  // A text that begins with a number counts as that number; a word is ignored.
  if (end == text && inches == 0) return false;
  // The product is nudged by a few units in its last place before the fraction of a
  // mil is dropped, so that a decimal text such as 1.001 (whose double lies just below
  // it) gives 1001, not 1000. Values that are not finite or do not fit are refused.
  double mils = inches * 1000;
  // strtod also accepts words such as "inf" and "nan", and returns infinity for a number too large
  // for a double.
  if (!std::isfinite(mils)) return false;
  // copysign pushes the nudge away from zero, so negative texts round the same way: -1.001 gives
  // -1001. A true fraction is still dropped, as 0.2505 inches is 250.5 mils and gives 250.
  mils = std::trunc(mils + std::copysign(std::fabs(mils) * 1e-12 + 1e-9, mils));
  // Tested before the cast, because converting a double outside the range of int is undefined.
  if (mils < double(INT_MIN) || mils > double(INT_MAX)) return false;
  *out = int(mils);
  return true;
}

// Returns 1 with the object table open, or 0 after reporting the failure.
int ssInitBoom(SSX* ctx) {
  // The object table shares the task's heap, and objDefaults and objInit run with it already set.
  ctx->om.heap = ctx->task;
  objDefaults(ctx);
  ctx->version = AGetCurrentVersion();
  if (!objInit(ctx)) {
    bellmsg(ctx, 20596);
    return 0;
  }
  // Set only on success; ssInitWindow reads it to decide whether a further window can have a mark
  // list.
  ctx->tableReady = 1;
  return 1;
}

// The old pointers are overwritten without a look, so this belongs once at the start of a context,
// on empty fields.
void SSInitSSStructStrs(SSX* ctx) {
  for (char*& s : ctx->structStrs)
    s = static_cast<char*>(TaskCalloc(ctx->task, 1, SS_STRUCT_STR_SIZE));
  ctx->haveStructStrs = 1;
}

void initBksPools(SSX* ctx) {
  for (uint32_t& level : ctx->whatIf) level = 0;
}

// Serves a fresh context and one already used; for the latter it also closes the undo journal and
// cuts the window table back to one.
void SSInitGlobals(SSX* ctx) {
  ctx->charWidthUnit = 7;
  ctx->rowHeightUnit = 18;
  ctx->readingNative = 0;
  // Rows, columns and sheets count from 0, so a range of -999 matches no cell.
  for (Rng& h : ctx->highlight) h = Rng{-999, -999, -999, -999, -999, -999};
  ctx->macroError = 0;
  // The undo file text is left out of the blanking because it gets its name pattern a few lines
  // down.
  if (ctx->haveStructStrs)
    for (int i = SSSTR_MESSAGE; i <= SSSTR_LABEL4; ++i)
      if (i != SSSTR_UNDO_FILE) ctx->structStrs[i][0] = '\0';
  ctx->updateLinks = 1;
  // The whole workbook: the fourth and sixth values are the first and last sheet, as the range in
  // ssInitView also shows.
  ZssRng = Rng{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, SS_LAST_SHEET};
  if (ctx->haveStructStrs) std::strcpy(ctx->structStrs[SSSTR_UNDO_FILE], "zzSSXXXXXX");
  // A journal still open from an earlier document is closed, not lost.
  if (ctx->undoPath && ctx->undoFd >= 0) close(ctx->undoFd);
  // -1 marks no open journal. In a zero-filled context the field starts as 0, a valid descriptor,
  // which is why the close above also asks for undoPath.
  ctx->undoFd = -1;
  ctx->undoRecording = 0;
  ctx->undoCounters[0] = ctx->undoCounters[1] = 0;
  ctx->partialLoad = 0;
  ctx->recording = 0;
  for (auto& c : ctx->clip) {
    c[0] = c[1] = 0;
    c[2] = c[3] = 32000;
  }
  InitDispSetup(ctx);
  ctx->pointerMode = 0;
  for (int i = 0; i < ctx->nWins; ++i) {
    SSWin& w = ctx->wins[i];
    w.repositionEdit = 1;
    w.editFontSize = 12;
    w.showEditLine = SSShowEditline;
    w.showInCellEditLine = SSShowInCellEditline;
  }
  ctx->timerId = -1;
  ctx->fgPixel = 0;          // black
  ctx->bgPixel = 0xFFFFFF;   // white
  ctx->accessMode = 1;
  ctx->autoResize = 0;
  if (ctx->wins) {
    // The windows beyond the first are given up: their work buffers go with them.
    for (int i = 1; i < ctx->nWins; ++i) {
      TaskFree(ctx->task, ctx->wins[i].buf4096);
      TaskFree(ctx->task, ctx->wins[i].buf88);
      ctx->wins[i].buf4096 = ctx->wins[i].buf88 = nullptr;
    }
    // Only the count shrinks, the array keeps its memory. curWin is set again because it may have
    // pointed at a window just given up.
    ctx->nWins = 1;
    ctx->curWinIndex = 0;
    ctx->curWin = &ctx->wins[0];
  }
  ctx->one[0] = ctx->one[1] = ctx->one[2] = 1.0;
  ctx->autoSaveTimer = ctx->linkPollTimer = ctx->intervalTimer = 0;
  ctx->badNameChars = XLT(kNameBadChars);
  // Made once per process and shared by all contexts. It comes from malloc, not a task heap, so it
  // does not go when a task's memory does.
  if (!SSArrayFormNAStr) {
    const char* na = XLT("NA");
    SSArrayFormNAStr = static_cast<char*>(std::malloc(std::strlen(na) + 1));
    if (SSArrayFormNAStr) std::strcpy(SSArrayFormNAStr, na);
  }
  if (ctx->deferredPaste) {
    TaskFree(ctx->task, ctx->deferredPaste);
    ctx->deferredPaste = nullptr;
  }
  ctx->calcList = 0;
  ctx->calcMemList = 0;
  ctx->calcPos = -1;
  ssInitWinInfo(ctx);
}

// Resets a window but carries over its widgets, edit lines and two work buffers; every other field
// starts from zero.
void ssInitWinVars(SSX* ctx, int index) {
  SSWin& w = ctx->wins[index];
  // The copy must be taken before the memset, as it is the only place the kept fields survive.
  SSWin keep = w;
  std::memset(&w, 0, sizeof w);
  std::memcpy(w.widgets, keep.widgets, sizeof w.widgets);
  std::memcpy(w.editLines, keep.editLines, sizeof w.editLines);
  w.buf4096 = keep.buf4096;
  w.buf88 = keep.buf88;
  w.lastTopLeft = Coord{-1, -1, -1};
  w.lastScrollX = w.lastScrollY = -1;
  w.curSheet = 0;
  w.counters[0] = w.counters[1] = 0;
  w.cachedPos[0] = w.cachedPos[1] = -1;
  w.displayOn = 1;
  // Points inside the window record itself, so it has to be set again whenever the record moves.
  w.activeEdit = &w.editLines[0];
  if (index == 0) {
    w.showEditLine = SSShowEditline;
    w.showInCellEditLine = SSShowInCellEditline;
  } else {
    w.showEditLine = ctx->wins[0].showEditLine;
    w.showInCellEditLine = ctx->wins[0].showInCellEditLine;
  }
}

// With no table yet, makes window 0. Otherwise the table grows by one, so index should be the old
// nWins: with one window, the next is index 1.
void ssInitWindow(SSX* ctx, int index) {
  if (ctx->wins) {
    // Held in a local first, so a failed realloc leaves the old table and count in place.
    auto* wins = static_cast<SSWin*>(TaskRealloc(ctx->task, ctx->wins, size_t(ctx->nWins + 1) * sizeof(SSWin)));
    if (!wins) return;
    ctx->wins = wins;
    ++ctx->nWins;
    // The realloc may have moved the table, so curWin is found again by index, and its activeEdit,
    // which points into the table, is set anew.
    ctx->curWin = &ctx->wins[ctx->curWinIndex];
    ctx->curWin->activeEdit = &ctx->curWin->editLines[0];
    ctx->curWin->showEditLine = ctx->wins[0].showEditLine;
    ctx->curWin->showInCellEditLine = ctx->wins[0].showInCellEditLine;
    // Memory added by realloc holds leftovers, and ssInitWinVars would carry them over as widgets
    // and buffers if they were not cleared first.
    std::memset(&ctx->wins[index], 0, sizeof(SSWin));
    ssInitWinVars(ctx, index);
  } else {
    ctx->wins = static_cast<SSWin*>(TaskCalloc(ctx->task, 1, sizeof(SSWin)));
    if (!ctx->wins) return;
    ctx->nWins = 1;
    ctx->curWinIndex = 0;
    ctx->curWin = &ctx->wins[0];
    ctx->wins[0].showEditLine = SSShowEditline;
    ctx->wins[0].showInCellEditLine = SSShowInCellEditline;
  }
  SSWin& w = ctx->wins[index];
  if (index != 0) {
    // The mark list lives in the object table, which exists once the document does.
    if (ctx->tableReady) w.markList = xMakeArray(ctx, WIN_MARK_SIZE, 0, 0, 0, 0, 0);
  } else {
    ssInitWinVars(ctx, 0);
    // A block of WIN_INFO_SIZE bytes whose first two 16-bit values are the edit-line flags; if it
    // cannot be had, winInfo is null.
    auto* info = static_cast<int16_t*>(TaskCalloc(ctx->task, 1, WIN_INFO_SIZE));
    if (info) {
      info[0] = w.showEditLine;
      info[1] = w.showInCellEditLine;
    }
    ctx->winInfo = info;
  }
  // Made after ssInitWinVars, which only preserves these pointers. SSInitGlobals frees them for
  // windows it gives up, ssFreeSSXObj for the rest.
  w.buf4096 = TaskCalloc(ctx->task, 1, 4096);
  w.buf88 = TaskCalloc(ctx->task, 1, WIN_BUF88);
}

void ssSetPrintProfiles() {
  const bool english = SSLangIsEnglish != 0;
  // In mils, English gets 8.5 by 11 inches and other languages 210 by 297 mm: 210 / 25.4 is 8.268
  // inches.
  SSPrintPageWidth = english ? 8500 : 8268;
  SSPrintPageHeight = english ? 11000 : 11693;
  SSPrintTopMargin = 1000;
  SSPrintBottomMargin = 1000;
  SSPrintLeftMargin = 500;
  SSPrintRightMargin = 500;
  // The position here is the offset from profile code 5300, so 5300 is the page width and 5307 the
  // footer margin; reordering the list would tie codes to the wrong settings.
  int* settings[] = {&SSPrintPageWidth,   &SSPrintPageHeight,   &SSPrintTopMargin,
                     &SSPrintBottomMargin, &SSPrintLeftMargin,   &SSPrintRightMargin,
                     &SSPrintHeaderMargin, &SSPrintFooterMargin};
  for (int i = 0; i < 8; ++i) {
    // A missing or unusable text leaves the setting as it was. "0.75" under code 5302 makes the
    // top margin 750.
    if (int mils; ssProfileMils(GetProfileByCode(5300 + i), &mils)) *settings[i] = mils;
  }
}

void SSSetPageProps(SSX*, SSPageSetup* page, SSHdrsFtrs* hf) {
  // Follows the language alone: a page width or height taken from the profile does not change the
  // code.
  page->formatCode = SSLangIsEnglish != 0 ? 1 : 11;
  page->height = SSPrintPageHeight;
  page->width = SSPrintPageWidth;
  page->right = SSPrintRightMargin;
  page->left = SSPrintLeftMargin;
  page->top = SSPrintTopMargin;
  page->bottom = SSPrintBottomMargin;
  for (SSHfPage& p : hf->pages) {
    p.headerMargin = SSPrintHeaderMargin;
    p.footerMargin = SSPrintFooterMargin;
  }
}

// Returns the new view's object id, or 0 when the object cannot be allocated.
uint32_t ssfmkview(SSX* ctx, const char* name, int sheet) {
  // The four extra integers hold the spans filled in below: a first and last value for one row
  // span and one column span.
  const long size = long(sizeof(ViewObj) + 4 * sizeof(int32_t));
  uint32_t id = objAlloc(ctx, size, SS_TYPE_VIEW);
  if (!id) return 0;
  uint32_t nameId = strcopy(ctx, mkshared(ctx, name));
  void* work = TaskCalloc(ctx->task, 1, VIEW_WORK_SIZE);
  auto* positions = static_cast<uint32_t*>(TaskCalloc(ctx->task, DOC_POS_WORDS, sizeof(uint32_t)));
  uint32_t breaks = xMakeArray(ctx, 4, 0, 0, 0, 1, 0);
  uint32_t heights = xMakeArray(ctx, sizeof(RowHeightEntry), 0, 0, 0, 0, 0);
  // The address is taken only after the last allocation for the view, so none is held while the
  // object table may grow; until then the id stands for the view.
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, id));
  v->name = nameId;
  v->sheet = int16_t(sheet);
  v->topLeft.sheet = int16_t(sheet);
  v->current.sheet = int16_t(sheet);
  v->work = work;
  v->docPosTable = positions;
  v->pageBreaks = breaks;
  v->defColWidth = ctx->docColWidth;
  std::memset(v->colWidths, 255, sizeof v->colWidths);
  v->rowHeights = heights;
  // A stdRowHeight of 0 counts as not set and gives 12.
  v->defRowHeight = int16_t(ctx->stdRowHeight ? ctx->stdRowHeight : kRowHeightDefault);
  v->dispFlags = kViewFlags;
  v->nRowSpans = 1;
  v->nColSpans = 1;
  v->spans[0] = 0;
  v->spans[1] = SS_LAST_ROW;
  v->spans[2] = 0;
  v->spans[3] = SS_LAST_COL;
  // Added once its fields are filled, so code walking the list meets no half-made view.
  zAppendId(ctx, ctx->doc->views, id);
  return id;
}

// Marks all positions of the one sheet, which is why the sheet number is both the first and the
// last sheet of the range.
void ssInitView(SSX* ctx, uint32_t viewId, int sheet) {
  const Rng whole{0, SS_LAST_ROW, 0, int16_t(sheet), SS_LAST_COL, int16_t(sheet)};
  ssTouchDocPositionFlags(ctx, viewId, &whole);
  if (!ctx->noDisplay) SSPlatesDisplayIsOutOfDate(ctx, -1);
}

// Returns the position in the document's view list, not the view's id, or -1. The name must match
// exactly, case included, and on the given sheet, so two sheets may use the same name.
int GetView(SSX* ctx, const char* name, int sheet) {
  int n = zSizeArray(ctx, ctx->doc->views);
  for (int i = 0; i < n; ++i) {
    auto* v = static_cast<ViewObj*>(ObjPtr(ctx, zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr)));
    if (!v || v->sheet != sheet) continue;
    const char* t = StrText(ctx, v->name);
    if (t && std::strcmp(t, name) == 0) return i;
  }
  return -1;
}

// The list is sorted by row and holds only rows with a height other than the default or a nonzero
// flag; a row not listed has the default. The result is 1 when the height changes or an entry is
// added.
int SSSetRowHeight(SSX* ctx, uint32_t viewId, int row, int height, int flag) {
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, viewId));
  if (!v) return 0;
  v->dispChanged = 1;
  if (SSSizesChangedHook) SSSizesChangedHook(ctx, viewId, row, true);
  // Looked up again because the hook may have changed the object table, which would make the
  // earlier address stale.
  v = static_cast<ViewObj*>(ObjPtr(ctx, viewId));
  const uint32_t list = v->rowHeights;
  const int16_t def = v->defRowHeight;
  int lo = 0, hi = zSizeArray(ctx, list) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    auto* e = static_cast<RowHeightEntry*>(ReadArrayP(ctx, list, mid));
    if (e->row == row) {
      // Compared before the entry is overwritten or removed, since the old height is gone after
      // that.
      int changed = e->height != height ? 1 : 0;
      // Back to the default with no flag: the entry is dropped, so the list stays sparse.
      if (height == def && flag == 0) {
        RmvElement(ctx, list, mid);
      } else {
        e->height = int16_t(height);
        e->flag = int16_t(flag);
      }
      return changed;
    }
    if (e->row < row) lo = mid + 1;
    else hi = mid - 1;
  }
  // An unlisted row already has the default, so there is nothing to store.
  if (height == def && flag == 0) return 0;
  RowHeightEntry e{int16_t(row), int16_t(height), int16_t(flag)};
  // After a failed search lo is the place that keeps the order. With rows 2, 5 and 9 listed, row 7
  // ends at lo = 2, between 5 and 9.
  InsertArrayElement(ctx, list, lo, &e);
  return 1;
}

namespace {
// Built on first use, so a module may register from a static initialiser whatever the order of
// construction.
std::vector<void (*)(const SSX*)>& contextFreeHooks() {
  static auto* hooks = new std::vector<void (*)(const SSX*)>;
  return *hooks;
}
}  // namespace

// No check for duplicates: a function registered twice is called twice for each context.
void SSOnContextFree(void (*forget)(const SSX* ctx)) { contextFreeHooks().push_back(forget); }

// Calls run in order of registration. The functions must not register others meanwhile, as growing
// the vector would invalidate this loop.
void SSContextFreed(const SSX* ctx) {
  for (auto forget : contextFreeHooks()) forget(ctx);
}
