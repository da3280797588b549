// The sheet store: building a new document record, creating sheets and rows on
// demand, looking cells up, the changed flags of cells and rows, and range texts.
#include "sheetstore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "attrpool.h"
#include "comments.h"
#include "objtable.h"
#include "ofruntime.h"
#include "refstr.h"
#include "shared.h"
#include "sshost.h"
#include "ssutil.h"
#include "views.h"
#include "startup.h"
#include "uisvc.h"
#include "verify.h"
#include "zarray.h"

// Builds a document and stores its cells through ids at three levels: doc->sheets holds the id of
// a sheet's row list, that list holds row ids, and a row holds cell ids, with 0 for what is
// absent. makeSS has to run first, since the lookups read ctx->doc. mkplate and mkrow create the
// upper levels on demand, while GetCell and ssGetRowP read without creating anything. A change
// marks the cell and its row together and is then passed to an installed hook. The settings below
// are copied into a document while makeSS builds it.
int SSBackCalcEnabled = 0, SSCalcOnDisplay = 0, SSRtInsertOnDisplay = 0, SSCalcTypeConversion = 0,
    SSRtNoAutoSubscribe = 0, SSCalcVisibleCellsOnly = 0, SSCalcOptimal = 0, SSGridStyle = 0;

const char* SpanStr = "-";

namespace {

// The elements are four-byte object ids, and the 1 before sorted sets these lists apart from the
// record arrays, which pass 0 there.
uint32_t idList(SSX* ctx, int sorted) { return xMakeArray(ctx, 4, 0, 0, 0, 1, sorted); }

// A hash of n buckets: an id list of n empty bucket lists (record buckets when
// elSize is not 4).
uint32_t hashOf(SSX* ctx, int n, int elSize) {
  uint32_t h = idList(ctx, 0);
  // A bucket is itself a list, created empty here, so a lookup finds a list id in each of the n
  // slots.
  for (int i = 0; i < n; ++i)
    zAppendId(ctx, h, elSize == 4 ? idList(ctx, 0) : xMakeArray(ctx, elSize, 0, 0, 0, 0, 0));
  return h;
}

uint8_t bit(int on, uint8_t b) { return on ? b : 0; }

}  // namespace

// The order of the steps matters: the pools and the view lists are set up before the first
// mkplate, which also creates a view, and the number symbols exist before ctx->symbols is pointed
// at them.
void makeSS(SSX* ctx) {
  const int heap = ctx->om.heap;
  auto* doc = static_cast<SSDoc*>(TaskCalloc(heap, 1, sizeof(SSDoc)));
  ctx->doc = doc;
  ctx->cellPool = KvPoolCreate(heap, CELL_POOL_BLOCK, sizeof(CellObj));
  ctx->listPool = KvPoolCreate(heap, CELL_POOL_BLOCK, LIST_NODE_SIZE);
  // The lists' nodes live in the new pool: lists left from an earlier document are gone.
  ctx->calcQueue = ctx->screenQueue = SSX::CalcQueue{};
  ctx->obsCount = ctx->obsExist = 0;
  ctx->obsAcyclic = ctx->hiddenReads = 0;
  InitAttrPool(ctx);

  doc->pointSize = 12;
  doc->zoom = 100;
  doc->views = idList(ctx, 0);
  doc->tempViews = idList(ctx, 0);
  ctx->docColWidth = 10;
  ctx->highestSheet = 0;

  // Four-byte buckets hold ids; the third table keeps whole RtNameRec records in its buckets
  // instead.
  doc->strHash = hashOf(ctx, STR_HASH_BUCKETS, 4);
  doc->formHash = hashOf(ctx, FORM_HASH_BUCKETS, 4);
  doc->rtHash = hashOf(ctx, RT_HASH_BUCKETS, sizeof(RtNameRec));

  mkplate(ctx, 0);

  doc->valueTop = -1;
  doc->calcStyle = 0;
  doc->calcMode = 1;
  doc->calcInterval = 5000;
  // The profile settings are read once, here. A later change of these globals does not alter the
  // flag bytes already stored in a document.
  doc->calcFlags[0] = uint8_t(CALC1_MINIMAL | bit(SSBackCalcEnabled, CALC1_BACKGROUND) |
                              bit(SSCalcOnDisplay, CALC1_ON_DISPLAY));
  doc->calcFlags[1] = uint8_t(bit(SSRtInsertOnDisplay, CALC2_RT_INSERT) |
                              bit(SSCalcTypeConversion, CALC2_TYPE_CONV) |
                              bit(SSRtNoAutoSubscribe, CALC2_RT_NO_AUTO));
  doc->calcFlags[2] = uint8_t(CALC3_BEFORE_SAVE | bit(SSCalcVisibleCellsOnly, CALC3_VISIBLE_ONLY) |
                              bit(SSCalcOptimal, CALC3_OPTIMAL));
  doc->gridStyle = int16_t(SSGridStyle);

  for (int s = SS_CHART_SHEET; s <= SS_SORT_SHEET; ++s) mkplate(ctx, s);
  // Cleared after the sheets exist, so that a stale mark set while they were created does not
  // remain in the new document.
  doc->calcFlags[0] &= uint8_t(~CALC1_CHARTS_STALE);

  doc->names = idList(ctx, 0);
  doc->charts = idList(ctx, 0);
  doc->registries[REG_PREDICT] = idList(ctx, 1);
  doc->goalRegistry = idList(ctx, 1);
  doc->registries[REG_RAND] = idList(ctx, 1);
  doc->freedArrays = idList(ctx, 0);
  // These registries are created sorted, unlike the plain lists for names, charts and databases,
  // which keep sorted at 0.
  for (int r = REG_TODAY; r < SS_REGISTRIES; ++r) doc->registries[r] = idList(ctx, 1);
  doc->rtContribRegistry = idList(ctx, 1);
  doc->arrayRanges = xMakeArray(ctx, sizeof(Rng), 1, 0, 0, 0, 0);
  doc->hyperlinks = xMakeArray(ctx, sizeof(HyperlinkRec), 0, 0, 0, 0, 0);
  doc->databases = idList(ctx, 0);

  // The document default format: general number style with 15 decimals, the default
  // face and size, plain, in the default colour.
  AttrSet def{};
  def.style.code = 16;
  def.style.prec = 15;
  def.given = ASET_STYLE;
  doc->calcFlags[0] |= CALC1_CHART_PREF;
  doc->textAlign = 1;
  doc->numAlign = 2;
  doc->nextLinkId = 10000;

  uint32_t sym = objAlloc(ctx, sizeof(NumberSymbols), SS_TYPE_CELL);
  // The 1 makes ssGetUTsym read the host's symbols again. The document gets its own copy, so a
  // later refresh of the shared cache does not change it.
  std::memcpy(ObjPtr(ctx, sym), ssGetUTsym(1), sizeof(NumberSymbols));
  doc->numSymbols = sym;
  ctx->symbols = static_cast<NumberSymbols*>(ObjPtr(ctx, sym));

  def.font.face = 0;
  def.font.size = uint8_t(doc->pointSize);
  def.font.style = 0;
  def.color = 253;
  def.given |= ASET_FONT | ASET_COLOR;
  doc->fgColor = 253;
  doc->bgColor = 254;

  // The version number is scaled to a decimal: 950 would be stored as 9.5.
  doc->revision = AGetCurrentVersion() / 100.0;
  doc->zoom = 100;

  doc->page.flags &= uint8_t(~0x07);
  SSSetPageProps(ctx, &doc->page, &doc->hdrsFtrs);
  doc->calcFlags[0] &= uint8_t(~CALC1_BIT3);

  // A context without windows still gets a complete document; just the window buffers and the
  // window's view are left out.
  if (ctx->wins) {
    ssInitWinVars(ctx, 0);
    SSWin* w = ctx->curWin;
    w->docBuf = TaskCalloc(heap, 1, WIN_DOC_BUF);
    w->winRecord = TaskCalloc(heap, 1, WIN_RECORD_SIZE);
    w->arrayRanges = xMakeArray(ctx, sizeof(Rng), 0, 0, 0, 0, 0);
    w->view = zReadArray(ctx, doc->views, nullptr, 0, nullptr);
  }

  // Zeroed memory makes each bucket pointer null, which is an empty chain.
  ctx->rngHash = static_cast<void**>(TaskCalloc(heap, RNG_HASH_BUCKETS, sizeof(void*)));
  ctx->nameHash = static_cast<void**>(TaskCalloc(heap, RNG_HASH_BUCKETS, sizeof(void*)));

  // This cell lives on the stack and is dropped at the end. It serves to hand the default format
  // to ssSetCellAllAttrs.
  CellObj deflt{};
  deflt.attr = 1;
  ssSetCellAllAttrs(ctx, &deflt, &def);
  initBksPools(ctx);
}

// In a new document the creator and the revisor are the same user, and both dates are the one time
// text read here.
void ssCreateRevisionComments(SSX* ctx) {
  char user[256], version[32];
  ssGetUserName(ctx, user, sizeof user);
  // %g drops the empty decimals, so the text comes out as "5 (1416005)".
  std::snprintf(version, sizeof version, "%g (%s)", 5.0, "1416005");
  // The time text is the host's buffer: copied before the next call can change it.
  std::string when = KvGetTimeStr();
  ssDoAddCommentLine(ctx, "Creator", user);
  ssDoAddCommentLine(ctx, "Creation Date", when.c_str());
  ssDoAddCommentLine(ctx, "Creation Version", version);
  ssDoAddCommentLine(ctx, "Revisor", user);
  ssDoAddCommentLine(ctx, "Last Modified", when.c_str());
  ssDoAddCommentLine(ctx, "Last Modified Version", version);
}

// Returns the id of the sheet's row list and creates it if needed. A number outside the table
// gives 0, and so does an empty slot below nPlates, which is not filled again here.
uint32_t mkplate(SSX* ctx, int sheet) {
  SSDoc* doc = ctx->doc;
  if (sheet < 0 || sheet >= SS_SHEET_TABLE) return 0;
  if (doc->sheets[sheet]) return doc->sheets[sheet];
  uint32_t zero = 0;
  // Sheets above SS_LAST_SHEET get a row list but no PlateInfo and no view. Writing a 0 at index 0
  // gives the list one entry that means no row.
  if (sheet > SS_LAST_SHEET) {
    uint32_t list = idList(ctx, 0);
    zWriteArray(ctx, list, 0, &zero);
    doc->sheets[sheet] = list;
    return list;
  }
  if (sheet >= doc->nPlates) {
    auto* plates = static_cast<PlateInfo*>(
        TaskRealloc(ctx->om.heap, doc->plates, size_t(sheet + 1) * sizeof(PlateInfo)));
    if (!plates) return 0;
    // TaskRealloc keeps the old records, so just the added ones are cleared. With nPlates 1 and
    // sheet 3 the table grows to four records, and records 1 to 3 are zeroed.
    std::memset(plates + doc->nPlates, 0, size_t(sheet + 1 - doc->nPlates) * sizeof(PlateInfo));
    doc->plates = plates;
    // Creating a sheet creates every missing sheet below it, each with its view.
    for (int s = doc->nPlates; s <= sheet; ++s) {
      if (doc->sheets[s]) continue;
      uint32_t list = idList(ctx, 0);
      zWriteArray(ctx, list, 0, &zero);
      // The new view's document positions are filled at their first use.
      if (const uint32_t view = ssfmkview(ctx, "", s)) {
        const Rng whole{0, SS_LAST_ROW, 0, int16_t(s), SS_LAST_COL, int16_t(s)};
        ssTouchDocPositionFlags(ctx, view, &whole);
      }
      doc->sheets[s] = list;
    }
    // Raised after the loop, because the loop starts at the old count.
    doc->nPlates = sheet + 1;
    ctx->platesStale = 1;
  }
  return doc->sheets[sheet];
}

// Does not check for an existing row: the new list takes the row's place in the sheet. Look the
// row up with ssGetRowP first, or its cells are no longer reachable through the sheet.
uint32_t mkrow(SSX* ctx, int sheet, int row) {
  uint32_t plate = mkplate(ctx, sheet);
  if (!plate) return 0;
  uint32_t zero = 0;
  uint32_t r = idList(ctx, 0);
  // Room for as many cells as the sheet's widest row so far (a few dozen at most):
  // a row filled from left to right, as a file is read, then grows only past them.
  const int widest = sheet <= SS_LAST_SHEET && sheet < ctx->doc->nPlates ? ctx->doc->plates[sheet].maxCol + 1 : 1;
  // With maxCol 9 there is room for 10 ids, with maxCol 99 for 32. This is capacity and not
  // length: the row still counts one entry after the next line.
  zReserveArray(ctx, r, std::clamp(widest, 1, 32));
  zWriteArray(ctx, r, 0, &zero);
  zWriteArray(ctx, plate, row, &r);
  return r;
}

// The new string starts with no references, so whoever stores the id has to count its own. Returns
// 0 when the allocation fails; text must not be null.
uint32_t mkstr(SSX* ctx, const char* text) {
  size_t len = std::strlen(text);
  uint32_t id = objAlloc(ctx, long(len + STR_OBJ_EXTRA), SS_TYPE_CELL);
  if (!id) return 0;
  SetType(ctx, id, SS_TYPE_STRING, 0);
  auto* s = static_cast<StrObj*>(ObjPtr(ctx, id));
  s->refs = 0;
  // The stored size covers the whole object and not just the text; getObjSize returns it as it
  // stands.
  s->size = int32_t(len + STR_OBJ_EXTRA);
  std::memcpy(s->text, text, len + 1);
  return id;
}

// A missing sheet, row or cell gives 0, as does an index past the end of a list. A row with 3
// entries therefore answers 0 for column 5, and nothing is created.
uint32_t GetCell(SSX* ctx, int col, int row, int sheet) {
  if (sheet < 0 || sheet >= SS_SHEET_TABLE || row < 0 || col < 0) return 0;
  uint32_t plate = ctx->doc->sheets[sheet];
  if (!plate) return 0;
  auto* p = static_cast<zArrayHdr*>(ObjPtr(ctx, plate));
  if (row >= p->count) return 0;
  uint32_t r = ArrayIds(p)[row];
  if (!r) return 0;
  auto* rh = static_cast<zArrayHdr*>(ObjPtr(ctx, r));
  if (col >= rh->count) return 0;
  return ArrayIds(rh)[col];
}

// A sheet whose row list is not an array: a fault.
zArrayHdr* ssRowListFault(SSX* ctx) {
  // The null result makes callers of ssGetRowP treat the row as absent.
  SSFault(ctx, __FILE__, __LINE__);
  return nullptr;
}

// These tests rely on the order of the kind constants. A new kind has to be placed inside the
// right range, or it is classed wrongly.
int CellIsFormula(SSX*, int kind) { return kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST; }
int CellIsText(SSX*, int kind) { return kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2; }
// Also accepts a formula whose result is text, a kind that is tested separately from the plain
// text range.
int CellIsTextNormal(SSX* ctx, int kind) {
  return kind == SS_KIND_FORM_TEXT || CellIsText(ctx, kind);
}
// Errors are the upper end of the formula kinds, as both ranges stop at SS_KIND_FORM_LAST.
int CellIsError(SSX*, int kind) { return kind >= SS_KIND_FORM_OBS && kind <= SS_KIND_FORM_LAST; }

int HasProtection(SSX* ctx, uint32_t cellId) { return SS_GET_CELL_PROT(ctx, cellId); }

namespace {
// Four change bits exist. Kind 2 gives 4, kind 5 wraps round to bit 1 and gives 2, and a negative
// kind stands for all four.
uint8_t kindBits(int kind) { return kind < 0 ? 0x0F : uint8_t(1u << (kind & 3)); }
}  // namespace

void SetChanged(SSX* ctx, uint32_t cellId, int kind) {
  if (CellObj* c = CellPtr(ctx, cellId)) SetChangedAt(ctx, c, kind);
}

SSChangeNoteHooks SSChangeNotes = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Attribute 0 also means that the format is gone, so it reaches the hook as -1.
void ssNoteRowColFormat(SSX* ctx, int sheet, int isRow, int key, int attr) {
  if (SSChangeNotes.rowColFormat && sheet >= 0 && sheet <= SS_LAST_SHEET)
    SSChangeNotes.rowColFormat(ctx, sheet, isRow, key, attr > 0 ? attr : -1);
}

void ssNoteChangedCell(SSX* ctx, int col, int row, int sheet) {
  if (SSChangeNotes.noteCell && sheet >= 0 && sheet <= SS_LAST_SHEET) SSChangeNotes.noteCell(ctx, col, row, sheet);
}

void SetChangedAt(SSX* ctx, CellObj* c, int kind) {
  // Every computed value that changes comes here: the row is marked in place.
  const uint8_t bits = kindBits(kind);
  c->changed |= bits;
  // Marking the row lets GetRowChanged answer without a look at the cells. A cell and its row have
  // to be marked together for that answer to hold.
  if (zArrayHdr* r = ssGetRowP(ctx, c->sheet(), c->row)) r->flags |= bits;
  ssNoteChangedCell(ctx, c->col(), c->row, c->sheet());
}

void ResetChanged(SSX* ctx, uint32_t cellId, int kind) {
  // The row keeps its mark, since other cells in it may still be changed; SetRowChanged with value
  // 0 clears that one.
  if (CellObj* c = CellPtr(ctx, cellId)) c->changed &= uint8_t(~kindBits(kind));
}

int GetChanged(SSX* ctx, uint32_t cellId, int kind) {
  CellObj* c = CellPtr(ctx, cellId);
  // With a negative kind this asks whether at least one of the four bits is set.
  return c && (c->changed & kindBits(kind)) ? 1 : 0;
}

void SetRowChanged(SSX* ctx, int sheet, int row, int kind, int value) {
  zArrayHdr* r = ssGetRowP(ctx, sheet, row);
  if (!r) return;
  if (value) r->flags |= kindBits(kind);
  else r->flags &= ~uint32_t(kindBits(kind));
}

int GetRowChanged(SSX* ctx, int sheet, int row, int kind) {
  zArrayHdr* r = ssGetRowP(ctx, sheet, row);
  return r && (r->flags & kindBits(kind)) ? 1 : 0;
}

// Marks the filled cells of a range with the context's current change kind. Both ends are
// included, and the range must be in order: with row1 above row2 nothing is visited.
void SSTouchRng(SSX* ctx, const Rng* range) {
  for (int s = range->sheet1; s <= range->sheet2; ++s)
    for (int row = range->row1; row <= range->row2; ++row) {
      // An absent row is skipped as a whole, which saves a lookup for each of its columns.
      if (!ssGetRowP(ctx, s, row)) continue;
      for (int col = range->col1; col <= range->col2; ++col) {
        uint32_t id = GetCell(ctx, col, row, s);
        if (id && CellPtr(ctx, id)->kind != SS_KIND_BLANK) SetChanged(ctx, id, ctx->changedKind);
      }
    }
}

// Infinities count here too, not just NaN.
int KvIsNan(double x) { return std::isfinite(x) ? 0 : 1; }

uint32_t GraphRow(SSX* ctx, uint32_t groupId) {
  auto* words = static_cast<const uint32_t*>(ObjPtr(ctx, groupId));
  return words ? words[2] : 0;
}

int DspOneRange(SSX* ctx, const Rng* range, char* buffer, int size) {
  return xDspOneRange(ctx, range, buffer, size, 1);
}

// A row1 of -1 means whole columns and a col1 of -1 means whole rows; other ranges are written as
// cell ranges. The long form puts the sheet in front of a span.
int xDspOneRange(SSX* ctx, const Rng* range, char* buffer, int size, int longForm) {
  char text[128];
  int len = 0;
  auto span = [&](int first, int last, bool cols) {
    if (longForm) len += getplatestr(ctx, text + len, range->sheet1, 1);
    auto one = [&](int n) {
      return cols ? (longForm ? getfullcolstr(ctx, text + len, n) : getcolstr(ctx, text + len, n))
                  : (longForm ? getfullrowstr(ctx, text + len, n, 2) : getrowstr(ctx, text + len, n, 2));
    };
    // Each writer returns the length it added, so the next part starts on the previous terminating
    // zero. A span with equal ends is written as one name without the separator.
    len += one(first);
    if (last != first) {
      std::strcpy(text + len, SpanStr);
      len += int(std::strlen(SpanStr));
      len += one(last);
    }
  };
  if (range->row1 == -1) span(range->col1, range->col2, true);
  else if (range->col1 == -1) span(range->row1, range->row2, false);
  else len = longForm ? getfullrngstr(ctx, text, range) : getrngstr(ctx, text, range);
  if (len > size) return 0;
  std::memcpy(buffer, text, size_t(len) + 1);
  return 1;
}

void vpairs_info(SSX*, const ViewObj* view, int which, int* count, int32_t** list) {
  // The list points into the view itself and is no copy. Row pairs come first at two integers
  // each, so with 3 row spans the column pairs start at index 6.
  auto* spans = const_cast<int32_t*>(view->spans);
  if (which == 0) {
    *count = view->nRowSpans;
    *list = spans;
  } else {
    *count = view->nColSpans;
    *list = spans + 2 * view->nRowSpans;
  }
}
