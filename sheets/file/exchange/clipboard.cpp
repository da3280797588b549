/*
 * Answers selection requests for a spreadsheet context and enters received data into its cells.
 * Requests arrive at SSnewXferOut, which finds the source range or hands a selected object to the
 * object code, builds the form asked for and carries out a pending cut last. Pastes start at
 * XferPaste or SSnewXferIn, which choose a native, table, text or object loader by the target. The
 * cell loaders work through the current window's openCell, moving it as they go. The document's
 * clipState ties both directions together: 0 for nothing held, 1 for a copy and 2 for a cut, with
 * clipRange or selObjName naming the source.
 */
#include "clipboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <unistd.h>

#include "cellput.h"
#include "clipobj.h"
#include "copypaste.h"
#include "dedirexp.h"
#include "dumpwrite.h"
#include "entrysvc.h"
#include "isrlinks.h"
#include "kelbdata.h"
#include "kvclipkel.h"
#include "kvhostsvc.h"
#include "marks.h"
#include "movefix.h"
#include "objlist.h"
#include "objtable.h"
#include "partload.h"
#include "rnglist.h"
#include "rowheight.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssutil.h"
#include "undo.h"
#include "uisvc.h"

namespace {

// Longest cell text or input line handled here, in bytes without the terminating NUL; the buffers
// add one byte for it.
constexpr int kLineMax = 1096;
// The column type that makes ssDoLoadKelDataInCell enter a value as text whatever its first
// character is.
constexpr int kTextType = 6;

// Maps each context to its selection window id. The first call also registers a hook that erases a
// freed context's entry, so contextOf cannot return a dangling pointer and a new context at the
// same address gets a fresh id.
std::map<const SSX*, int>& windows() {
  static std::map<const SSX*, int> ids;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { ids.erase(c); }), true);
  return ids;
}

// The reverse lookup by linear search, for requests that arrive without a context pointer; null
// when no live context has the id.
SSX* contextOf(int window) {
  for (const auto& [ctx, id] : windows())
    if (id == window) return const_cast<SSX*>(ctx);
  return nullptr;
}

// A temporary file for a transfer (mode 0600); empty when none can be made.
std::string tempFile(const char* suffix) {
  // mkstemps replaces the six X characters and keeps the suffix, whose length it must be told. The
  // file exists once this returns, so each caller has to unlink it.
  std::string name = std::string("/tmp/ssxferXXXXXX") + suffix;
  const int fd = mkstemps(name.data(), int(std::strlen(suffix)));
  if (fd < 0) return std::string();
  close(fd);
  return name;
}

// A target of 0 tells the requester that no data comes. KvDoneConvert is still needed, since a
// refusal is an answer too.
void refuse(KvXferRequest* request) {
  request->target = 0;
  KvDoneConvert(request);
}

// Drops the source of a failed transfer. For the clipboard, clipState 0 makes SSnewXferOut refuse
// later range requests; for the marks, the marking itself is removed.
void clipboardFailed(SSX* ctx, const KvXferRequest* request) {
  if (request->clipboard) {
    ctx->doc->clipState = 0;
  } else {
    MarksKill(ctx);
    DspMarked(ctx);
  }
}

// The cut is carried out once another client has its data.
void completeCut(SSX* ctx, const Rng& range) {
  SSDoc* d = ctx->doc;
  d->modified = 1;
  // The rows are resized while the range still has its contents, before the deletion below.
  if (SSAutoResizeRows) AutoResizeRows(ctx, &range);
  UndoStart(ctx, 4);
  RangeDelete(ctx, &range, SS_KIND_REMOVE, 1);
  // Clearing the state makes the cut happen once: the next clipboard request finds clipState 0 and
  // is refused.
  d->clipState = 0;
  UndoEnd(ctx);
}

// A cell's display text, limited by the kLineMax buffer. A position without a cell (id 0) gives an
// empty string, which keeps its column in the output.
std::string cellText(SSX* ctx, int col, int row, int sheet) {
  const uint32_t id = GetCell(ctx, col, row, sheet);
  if (!id) return std::string();
  char text[kLineMax + 1];
  ssNewDspStr(ctx, id, text, sizeof text, 0);
  return text;
}

}  // namespace

// Ids are handed out on first use and count up from 1, so 0 stays free to mean no window. A freed
// context's id is not given out again.
int ssSelectionWindow(SSX* ctx) {
  auto& ids = windows();
  if (const auto found = ids.find(ctx); found != ids.end()) return found->second;
  static int next = 0;
  return ids[ctx] = ++next;
}

// Does nothing unless the selection service is up. If the selected object is unknown or its kind
// has no targets, n is 0 and the five range targets are offered instead.
void ssRegisterSelectionTargets(SSX* ctx, int which) {
  const intptr_t targets[] = {KvXA_SS_FILE, KvXA_WP_FILE, KvXA_KEL_DATA, KvXA_STRING, KvXA_LENGTH};
  if (KvSelectionInit() != 1) return;
  // A selected object offers its own document instead of the range.
  const SSObj* obj = ctx->doc->selObjName[0] ? GetNamedObj(ctx, ctx->doc->selObjName) : nullptr;
  intptr_t objTargets[2];
  if (const int n = obj ? ssObjXferTargets(obj->type, objTargets) : 0) {
    KvOwnSelection(ssSelectionWindow(ctx), which ? 1 : 0, objTargets, n, SSnewXferOut, ctx);
    return;
  }
  KvOwnSelection(ssSelectionWindow(ctx), which ? 1 : 0, targets, int(sizeof targets / sizeof targets[0]),
                 SSnewXferOut, ctx);
}

namespace {
// A freed context's selection offers no longer reach it.
[[maybe_unused]] const bool gOffersForgotten =
    (SSOnContextFree([](const SSX* c) { KvForgetSelectionData(c); }), true);
}  // namespace

// Separators go before each row and column except the first, so nothing trails. Two rows of two
// cells holding a, b, c and d give a, tab, b, line feed, c, tab, d: 7 bytes, which is also the
// answer to a length request.
std::string ssRangeText(SSX* ctx, const Rng* range) {
  // Every cell's text is kept, however long the line grows, so that columns stay in
  // their places.
  std::string out;
  for (int row = range->row1; row <= range->row2; ++row) {
    if (row > range->row1) out += '\n';
    for (int col = range->col1; col <= range->col2; ++col) {
      if (col > range->col1) out += '\t';
      out += cellText(ctx, col, row, range->sheet1);
    }
  }
  return out;
}

// Builds an array of row arrays, indexed from the range's corner: for rows 5 to 7 the outer array
// has 3 elements and row 6 is element 1. Each array call returns the handle to go on with, so the
// result must be assigned back.
int SSWriteAsKelData(SSX* ctx, KvXferRequest* request, const Rng* range) {
  KelData rows = KvMakeArray(range->row2 - range->row1 + 1);
  for (int row = range->row1; row <= range->row2; ++row) {
    KelData line = KvMakeArray(range->col2 - range->col1 + 1);
    for (int col = range->col1; col <= range->col2; ++col)
      line = KvAddStrToArray(line, col - range->col1, cellText(ctx, col, row, range->sheet1).c_str());
    rows = KvWriteArray(rows, row - range->row1, line);
  }
  const int status = KvWriteKelDataToClipboard(request, rows);
  // The table is released on success and failure alike, and the lines written into it have no
  // release of their own.
  KvFreeData(rows);
  if (status != 0) KvErrorMessage(ssSelectionWindow(ctx), 0, nullptr, "Error copying as KEL data from Spreadsheet");
  return status;
}

// DumpWP writes to a path, so the document passes through a temporary file that is read into the
// request and then deleted. A failed dump returns its status without a message; a failed read also
// shows one.
int SSWriteBeads(SSX* ctx, KvXferRequest* request, const Rng* range) {
  const std::string path = tempFile(".kd");
  if (path.empty()) return -1;
  int status = DumpWP(ctx, path.c_str(), nullptr, range->sheet1, 1, range);
  if (status == 0 && (status = FSReadFileIntoFileObj(path.c_str(), &request->file)) != 0)
    KvErrorMessage(ssSelectionWindow(ctx), 0, path.c_str(), nullptr);
  unlink(path.c_str());
  return status;
}

void SSnewXferOut(int window, KvXferRequest* request, void* data) {
  // The registered data pointer is preferred; the window id is the fallback.
  SSX* ctx = data ? static_cast<SSX*>(data) : contextOf(window);
  const intptr_t t = request->target;
  if (!ctx || !(t == KvXA_STRING || t == KvXA_SS_FILE || t == KvXA_KEL_DATA || t == KvXA_LENGTH ||
                t == KvXA_WP_FILE || t == KvXA_GEGE_FILE || t == KvXA_EQN_FILE || t == KvXA_QUERY_DATA ||
                t == KvXA_INSET)) {
    refuse(request);
    return;
  }
  SSDoc* d = ctx->doc;
  // While an object is selected it answers alone, even if a range is also held. A nonzero result
  // means the object code has already finished the request, so it must not be answered a second
  // time here.
  if (d->selObjName[0]) {
    if (!ssCanProvideXferStuff(ctx, request)) refuse(request);
    return;
  }
  // These forms belong to objects; a cell range has none of them.
  if (t == KvXA_GEGE_FILE || t == KvXA_EQN_FILE || t == KvXA_QUERY_DATA || t == KvXA_INSET) return refuse(request);
  Rng range{};
  // The clipboard uses the range recorded at copy time, so later marking does not change it. The
  // other selection uses the marks as they stand now, clamped to the sheet's limits because their
  // ends may lie outside.
  if (request->clipboard) {
    if (d->clipState == 0) return refuse(request);
    range = d->clipRange;
  } else {
    if (GetMark(ctx, 1, 0, &range)) return refuse(request);
    range.col1 = std::max<int16_t>(range.col1, 0);
    range.row1 = std::max(range.row1, 0);
    range.row2 = std::min(range.row2, SS_LAST_ROW);
    range.col2 = std::min<int16_t>(range.col2, SS_LAST_COL);
  }
  // The range before truncation is kept for the native form and for the cut, which must delete
  // everything that was cut. The other forms use the truncated one, and when truncation reports
  // failure only the native form goes on.
  const Rng copied = range;
  if (!ssTruncRangeToBounds(ctx, &range) && t != KvXA_SS_FILE) return refuse(request);
  int status = 0;
  if (t == KvXA_LENGTH) {
    // The length comes from building the whole text, so it agrees with what a string request made
    // now would return.
    request->length = ssRangeText(ctx, &range).size();
  } else if (t == KvXA_STRING) {
    const std::string text = ssRangeText(ctx, &range);
    FSWriteFileObj(&request->file, text.data(), text.size());
  } else if (t == KvXA_SS_FILE) {
    std::string contents;
    char name[64];
    // Because contents is passed, the temporary file is already gone on return and name needs no
    // cleanup.
    status = SSWriteToClipBoard(ctx, &contents, name, sizeof name, &copied);
    if (status == 0) FSWriteFileObj(&request->file, contents.data(), contents.size());
  } else if (t == KvXA_KEL_DATA) {
    status = SSWriteAsKelData(ctx, request, &range);
  } else {
    status = SSWriteBeads(ctx, request, &range);
  }
  // The source state is dropped before the refusal goes out, and the return keeps a failed
  // transfer from reaching the cut below.
  if (status != 0) {
    clipboardFailed(ctx, request);
    return refuse(request);
  }
  KvDoneConvert(request);
  // The deletion comes after the answer, when the data has been taken from the cells. It applies
  // to the clipboard only; serving the marks leaves the cells alone.
  if (request->clipboard && d->clipState == 2) completeCut(ctx, copied);
}

// Loads through a temporary link record whose local range starts as the current cell, or the first
// cell of the first sheet without a window. The loader gets the record by address, and its range
// is then copied to at, which may be null.
int LoadFromClipBoard(SSX* ctx, const char* path, int useAttrs, int transpose, int valuesOnly, Rng* at) {
  const Coord c = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  ISRLink link{};
  // The initializer order of Rng is row1, row2, col1, sheet1, col2, sheet2, so columns and sheets
  // alternate after the two rows.
  link.local = Rng{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
  link.useSourceAttrs = uint8_t(useAttrs ? 1 : 0);
  std::string file = path;
  const int status = SplLoadPellum(ctx, file, &link, 1, transpose, valuesOnly);
  if (at) *at = link.local;
  return status;
}

namespace {

// A native clipboard text received from another client, loaded at the current cell.
int pasteNative(SSX* ctx, KvXferRequest* request, int useAttrs, int transpose, int valuesOnly) {
  const std::string path = tempFile(".ks");
  if (path.empty()) return -1;
  // An undo group is opened only once the file is written, so a failed write leaves the document
  // and its undo state untouched.
  int status = FSWriteFileObjAsFile(&request->file, path.c_str(), 0600);
  if (status == 0) {
    UndoStart(ctx, 2);
    // Cleared before the load so that XferPaste, reading it afterwards, sees only references lost
    // by this paste.
    ssMoveState(ctx).refsLost = 0;
    Rng at{};
    status = LoadFromClipBoard(ctx, path.c_str(), useAttrs, transpose, valuesOnly, &at);
    ctx->doc->modified = 1;
    if (SSAutoResizeRows) AutoResizeRows(ctx, &at);
    UndoEnd(ctx);
  }
  unlink(path.c_str());
  return status;
}

}  // namespace

// Takes one of two routes. A copy or cut held by this document is pasted directly from the cells;
// otherwise the data is requested from the selection's owner. The lost reference check at the end
// is reached by a direct copy and by a native load that succeeded.
int XferPaste(SSX* ctx, const char* rangeText, int pasteMode, int transpose, int* pasted, int option1, int option2) {
  *pasted = 1;
  SSDoc* d = ctx->doc;
  SSRngList* list = ssConRngStr(ctx, rangeText ? rangeText : "");
  const Coord c = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  // An empty list is released at once and replaced by null, which from here on means the current
  // cell.
  if (list->count == 0) {
    ssFreeRngList(list);
    list = nullptr;
  }
  const Rng first = list ? list->ranges[0] : Rng{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
  // Every return below goes through this so that the parsed list is released exactly once.
  auto done = [&](int result) {
    if (list) ssFreeRngList(list);
    return result;
  };
  // Without a display (a batch run) no other client holds a clipboard: a copy or
  // cut made in this task is what the paste takes.
  const bool ownCopy = ssIOwnSelection(ctx) || (KvSelectionInit() != 1 && (d->clipState != 0 || d->selObjName[0]));
  if (ownCopy) {
    if (d->selObjName[0]) {
      const int state = d->clipState;
      SSHandleObjCopyMove(ctx, state, d->selObjName);
      // A moved object can be pasted once, so the selection is cleared; after a copy it stays for
      // further pastes.
      if (state == 2) {
        d->selObjName[0] = '\0';
        d->clipState = 0;
      }
      return done(0);
    }
    if (d->clipState == 1) {
      UndoStart(ctx, 2);
      ssMoveState(ctx).refsLost = 0;
      // Starts at -1 so that the first range cannot lie inside it.
      Rng previous{-1, -1, -1, -1, -1, -1};
      const int n = list ? list->count : 1;
      for (int i = 0; i < n; ++i) {
        const Rng r = list ? list->ranges[i] : first;
        // A range wholly inside the one just before it is skipped, as its cells were already
        // covered. With rows 0 to 9 followed by rows 2 to 3 of the same columns and sheet, the
        // second is not pasted.
        const bool inside = r.row1 >= previous.row1 && r.row2 <= previous.row2 && r.col1 >= previous.col1 &&
                            r.col2 <= previous.col2 && r.sheet1 >= previous.sheet1 && r.sheet2 <= previous.sheet2;
        if (!inside) MultiPaste(ctx, &r, pasteMode, transpose, option1, option2);
        previous = r;
      }
      UndoEnd(ctx);
      d->modified = 1;
    } else if (d->clipState == 2) {
      UndoStart(ctx, 3);
      NoteMarks(ctx);
      ssMoveState(ctx).refsLost = 0;
      // A cut goes to the first range only, since its source can move just once. When PasteCut
      // fails, undoState is cleared before UndoEnd closes the group.
      if (!PasteCut(ctx, &first, pasteMode, transpose, 0, 0)) d->undoState = 0;
      d->clipState = 0;
      UndoEnd(ctx);
      return done(0);
    } else {
      return done(0);
    }
  } else {
    const intptr_t targets[] = {KvXA_INSET, KvXA_SS_FILE, KvXA_QUERY_DATA, KvXA_KEL_TABLE, KvXA_GEGE_FILE, KvXA_STRING};
    KvXferRequest request{};
    if (KvGetSelection(1, ssSelectionWindow(ctx), targets, int(sizeof targets / sizeof targets[0]), &request) != 0) {
      std::snprintf(ctx->errText, sizeof ctx->errText, "%s %s", "Paste failed:", "No Selection or lack of resources");
      ctx->errPending = 1;
      return done(1);
    }
    // The selection was reached but came back in no usable form. This is told through pasted, not
    // as an error.
    if (request.target == 0) {
      *pasted = 0;
      return done(0);
    }
    // The loaders enter data at the current cell, so it is moved to the first target range;
    // further ranges play no part with another owner's data.
    if (ctx->curWin) ctx->curWin->openCell = Coord{first.row1, first.col1, first.sheet1};
    if (request.target != KvXA_SS_FILE) {
      SSnewXferIn(ctx, &request, 0);
      return done(0);
    }
    // Paste mode 3 takes values only: it sets valuesOnly and turns the source attributes off.
    if (const int status = pasteNative(ctx, &request, pasteMode != 3, transpose, pasteMode == 3)) return done(status);
  }
  // Read before WarnOverPut runs. That call is made whether or not references were lost, and a
  // nonzero result from it suppresses 20689.
  const bool lost = ssMoveState(ctx).refsLost != 0;
  return done(!WarnOverPut(ctx) && lost ? 20689 : 0);
}

int SSnewXferIn(SSX* ctx, KvXferRequest* request, int editMode) {
  if (request->target == 0) return 0;
  // Native text replaces cells, so it is loaded only outside edit mode. In edit mode it falls
  // through to SSxferAsciiIn, which turns it down, and the bell sounds.
  if (request->target == KvXA_SS_FILE && !editMode)
    return pasteNative(ctx, request, SSUseCopiedAttrs, 0, 0) == 0 ? 1 : 0;
  if (request->target == KvXA_KEL_TABLE) {
    SSReadKelData(ctx, request, editMode);
  } else if (request->target == KvXA_QUERY_DATA) {
    SSReadQueryData(ctx, request, editMode);
  } else if (!editMode && (request->target == KvXA_GEGE_FILE || request->target == KvXA_WP_FILE ||
                           request->target == KvXA_EQN_FILE || request->target == KvXA_INSET)) {
    SSxferInGraphicObj(ctx, request);
  } else if (!SSxferAsciiIn(ctx, request, editMode)) {
    bellmsg(ctx, 0);
  }
  ctx->doc->modified = 1;
  return 1;
}

// Needs a current window. An empty field leaves its cell as it was: a, tab, tab, b from column 2
// sets columns 2 and 4 and skips 3. Fields beyond the last column are dropped, and openCell is
// restored on both ways out.
int SSLoadCellFromStr(SSX* ctx, int col, int row, const char* text) {
  const Coord saved = ctx->curWin->openCell;
  const char* p = text;
  for (int c = col; c <= SS_LAST_COL; ++c) {
    const char* tab = std::strchr(p, '\t');
    const std::string field = tab ? std::string(p, tab) : std::string(p);
    ctx->curWin->openCell = Coord{row, int16_t(c), saved.sheet};
    if (!field.empty()) LoadCell(ctx, field.c_str());
    if (objNumObjs(ctx) >= 64000000u) {
      ctx->curWin->openCell = saved;
      return 0;
    }
    if (!tab) break;
    p = tab + 1;
  }
  ctx->curWin->openCell = saved;
  return 1;
}

// Each line fills one row starting at the current column, all in one undo group. Reading ends at
// the last row, at the end of the data or when SSLoadCellFromStr reports too many objects; what
// was entered until then stays.
int SSxferAsciiIn(SSX* ctx, KvXferRequest* request, int editMode) {
  if (request->target != KvXA_STRING || !ctx->curWin) return 0;
  request->file.position = 0;
  char line[kLineMax + 1];
  if (editMode) return 0;   // this host has no cell editor to load
  UndoStart(ctx, 10);
  const Coord start = ctx->curWin->openCell;
  int row = start.row;
  while (row <= SS_LAST_ROW && FSReadFileObjLine(&request->file, line, sizeof line)) {
    const size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n') line[n - 1] = '\0';
    if (!SSLoadCellFromStr(ctx, start.col, row++, line)) break;
  }
  ctx->curWin->openCell = start;
  UndoEnd(ctx);
  return 1;
}

// The limit counts the terminating NUL and must be at least 1: a limit of 4 keeps 3 characters.
// Longer text is cut off.
void rmvTabsAndNewLines(SSX*, const char* text, char* buffer, size_t limit) {
  size_t n = 0;
  for (const char* p = text; *p && n + 1 < limit; ++p) buffer[n++] = (*p == '\t' || *p == '\n') ? ' ' : *p;
  buffer[n] = '\0';
}

int ssDoLoadKelDataInCell(SSX* ctx, const char* text, int type) {
  char clean[kLineMax + 1];
  rmvTabsAndNewLines(ctx, text, clean, sizeof clean);
  std::string entry = clean;
  // The leading apostrophe makes the entry text, so a received =A1 is stored as those characters
  // and not as a formula. An empty value of the text type becomes a lone apostrophe and is
  // therefore still entered.
  if (entry[0] == '+' || entry[0] == '=' || type == kTextType) entry = "'" + entry;
  // Cleared first so that an error seen below comes from this entry. The entry fails only when
  // LoadCell returns 0 and an error was also recorded.
  ctx->macroError = 0;
  if (entry.empty()) return 1;
  return LoadCell(ctx, entry.c_str()) || !ctx->macroError ? 1 : 0;
}

int SSDoReadKelData(SSX* ctx, KelData rows, KelData header, int editMode, int heading) {
  if (!ctx->curWin || editMode) return editMode ? 1 : 0;
  // A reference to the window's current cell, so each assignment moves it. It is left at the last
  // cell tried, which is how loadTableAt learns the extent; callers that need the old cell must
  // save it.
  Coord& at = ctx->curWin->openCell;
  const Coord start = at;
  // Element 1 of the header lists the column descriptors. In each, element 0 is the name and
  // element 2 the type number; a missing or malformed one counts as type 0.
  const KelData columns = header && KvIsArray(header) && KvArraySize(header) > 1 ? KvArrayElement(header, 1) : 0;
  auto typeOf = [&](int i) {
    const KelData d = columns && KvIsArray(columns) && i < KvArraySize(columns) ? KvArrayElement(columns, i) : 0;
    const KelData t = d && KvIsArray(d) && KvArraySize(d) > 2 ? KvArrayElement(d, 2) : 0;
    return t && KvIsNumber(t) ? int(KvFloatFromDataPtr(t)) : 0;
  };
  int row = start.row;
  // Names are entered as text so that one starting with an equals sign stays a name. The data then
  // begins one row lower.
  if (columns && heading) {
    for (int i = 0, n = KvArraySize(columns); i < n && start.col + i <= SS_LAST_COL; ++i) {
      const KelData d = KvArrayElement(columns, i);
      const KelData name = d && KvIsArray(d) && KvArraySize(d) > 0 ? KvArrayElement(d, 0) : 0;
      at = Coord{row, int16_t(start.col + i), start.sheet};
      if (name && !ssDoLoadKelDataInCell(ctx, KvStrFromDataPtr(name), kTextType)) return 0;
    }
    ++row;
  }
  const int n = rows && KvIsArray(rows) ? KvArraySize(rows) : 0;
  for (int r = 0; r < n && row <= SS_LAST_ROW; ++r, ++row) {
    const KelData line = KvArrayElement(rows, r);
    // A row that is not an array is treated as a row of one cell.
    const int cols = line && KvIsArray(line) ? KvArraySize(line) : 1;
    for (int i = 0; i < cols && start.col + i <= SS_LAST_COL; ++i) {
      const KelData v = line && KvIsArray(line) ? KvArrayElement(line, i) : line;
      // A null value leaves the existing cell alone.
      if (!v) continue;
      at = Coord{row, int16_t(start.col + i), start.sheet};
      if (!ssDoLoadKelDataInCell(ctx, KvIsString(v) ? KvStrPtrFromDataPtr(v) : KvStrFromDataPtr(v), typeOf(i)))
        return 0;
    }
  }
  at.col = std::min<int16_t>(at.col, SS_LAST_COL);
  at.row = std::min(at.row, SS_LAST_ROW);
  return 1;
}

namespace {

// The transfer's data goes to a temporary file for the reader, whose table value is
// then entered from the current cell; the file goes in every case.
int readTransferTable(SSX* ctx, KvXferRequest* request, int editMode, KelData (*read)(SSX*, const char*)) {
  const std::string path = tempFile(".kd");
  if (path.empty() || FSWriteFileObjAsFile(&request->file, path.c_str(), 0600) != 0) {
    if (!path.empty()) unlink(path.c_str());
    return 0;
  }
  KelData value = read(ctx, path.c_str());
  unlink(path.c_str());
  // The value holds the rows in element 0 and perhaps the header in element 1. Heading is 0, so
  // the header supplies column types but no row of names. Both are parts of value, which is why it
  // is freed only after the cells are entered.
  const int ok = value && KvIsArray(value)
                     ? SSDoReadKelData(ctx, KvArrayElement(value, 0), KvArraySize(value) > 1 ? KvArrayElement(value, 1) : 0,
                                       editMode, 0)
                     : 0;
  KvFreeData(value);
  return ok;
}

// Fits QueryDocToSS to the reader signature readTransferTable expects, turning an error status
// into a null value.
KelData queryTable(SSX* ctx, const char* path) {
  KelData value = 0;
  return QueryDocToSS(ctx, path, nullptr, &value, 0) == 0 ? value : KelData(0);
}

}  // namespace

int SSReadKelData(SSX* ctx, KvXferRequest* request, int editMode) {
  return readTransferTable(ctx, request, editMode, ssGetKelData);
}

int SSReadQueryData(SSX* ctx, KvXferRequest* request, int editMode) {
  return readTransferTable(ctx, request, editMode, queryTable);
}

KelData ssGetKelData(SSX*, const char* path) {
  // The reader signals bad data by throwing, while readTransferTable tests for null, so the
  // exception is stopped here.
  try {
    return KelReadDataFile(path);
  } catch (const KelMacroError&) {
    return 0;   // bytes of another client or a file that is no KEL data
  }
}

namespace {

// Loads rows and header from the range's first cell, the current cell moved there
// while it works; the range becomes the first cell to the last row and last column
// written.
int loadTableAt(SSX* ctx, Rng* range, KelData rows, KelData header, int heading) {
  if (!ctx->curWin) return 1;
  const Coord saved = ctx->curWin->openCell;
  ctx->curWin->openCell = Coord{range->row1, range->col1, range->sheet1};
  const int ok = SSDoReadKelData(ctx, rows, header, 0, heading);
  // The end must be read before the saved cell is put back.
  const Coord end = ctx->curWin->openCell;
  ctx->curWin->openCell = saved;
  // The maximum keeps the range from turning inside out, and an empty table leaves it as its first
  // cell. With a heading at row 4 and two full rows below it, row2 becomes 6.
  range->row2 = std::max(range->row1, end.row);
  range->col2 = std::max(range->col1, end.col);
  range->sheet2 = range->sheet1;
  return ok ? 0 : 1;
}

KelData element(KelData v, int i) { return v && KvIsArray(v) && i < KvArraySize(v) ? KvArrayElement(v, i) : 0; }

}  // namespace

int SSLoadQueryData(SSX* ctx, const char* source, Rng* range, KelData value) {
  // A source beginning with these ten characters loads without the row of column names; a null
  // source gets the names.
  const bool headerless = source && std::strncmp(source, "headerless", 10) == 0;
  return loadTableAt(ctx, range, element(value, 0), element(value, 1), headerless ? 0 : 1);
}

int SSLoadKelData(SSX* ctx, Rng* range, KelData value) {
  return loadTableAt(ctx, range, value, element(value, 1), 0);
}

int ssIOwnSelection(SSX* ctx) {
  // The 0 after the id is not a window that ssSelectionWindow gives out.
  const int windowIds[] = {ssSelectionWindow(ctx), 0};
  return KvIOwnSelection(windowIds);
}

void SSExitClipboard(SSX* ctx) {
  // Only an owner hands its data over; otherwise another client's clipboard would be disturbed.
  if (ssIOwnSelection(ctx)) KvMoveClipboardToExitClipboard(ssSelectionWindow(ctx));
}

void SSClearClipBoardSelection(SSX* ctx) { KvClearSelection(ssSelectionWindow(ctx), 1); }

// Cuts the range's end back to the document's used extent, but not before its start. Rows 3 to
// 5000 with maxRow 40 become 3 to 40; a range starting at row 50 becomes row 50 alone. The start
// is left unchanged, and the last sheet is returned.
int ssLimitRngForCopy(SSX* ctx, Rng* range) {
  const SSDoc* d = ctx->doc;
  range->row2 = std::max(std::min(range->row2, d->maxRow), range->row1);
  range->col2 = std::max(std::min(range->col2, d->maxCol), range->col1);
  range->sheet2 = std::max(std::min(range->sheet2, d->maxSheet), range->sheet1);
  return range->sheet2;
}

namespace {
// The copy commands offer their range through here.
[[maybe_unused]] const bool kSelectionInstalled = (SSRegisterSelectionHook = ssRegisterSelectionTargets, true);
}  // namespace
