// Sizes, view preparation, page cutting and scale of a printout. All geometry is in
// mils; on the print side a "pixel" is a mil.
#include "prtlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "attrpool.h"
#include "entrysvc.h"
#include "names.h"
#include "kvfontsetup.h"
#include "kvprint.h"
#include "kvtextmeasure.h"
#include "ofutil.h"
#include "objgeom.h"
#include "objtable.h"
#include "shared.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "startup.h"
#include "sstextmetrics.h"
#include "typeface.h"
#include "views.h"
#include "xlt.h"
#include "viewspans.h"
#include "winlayout.h"
#include "zarray.h"

namespace {

// The mils of one inch divided by the 75 units of the old print grid.
constexpr int kUnit = 1000 / 75;
// The used width beyond which a printout is refused, in character widths.
constexpr int32_t kMaxWidthChars = 22000;

// Returns null for id 0, so callers can pass an unset id and test only the result.
ViewObj* viewOf(SSX* ctx, uint32_t id) { return id ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr; }

// Dereferences ctx->print without a test: AllocMemForPrintStruct must have run before anything
// that uses this.
PrintState& ps(SSX* ctx) { return *ctx->print; }

// One 16-bit list holds both kinds of break. A row is stored as itself, below 0x8000; a column is
// stored with its bits inverted, so column 3 is 0xFFFC and lands in the upper half.
bool isBreakEntry(uint32_t value, bool column) { return column ? value >= 0x8000 : value < 0x8000; }

// A cell that counts for the used area: anything but an empty formatted cell, and,
// unless only contents count, a bordered or shaded one.
bool cellUsed(SSX* ctx, int col, int row, int sheet, bool contentOnly) {
  const uint32_t id = GetCell(ctx, col, row, sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (c && c->kind != 204) return true;
  if (contentOnly) return false;
  // A formatted place: its own index, or that of its row's empty cells.
  const Coord at{row, int16_t(col), int16_t(sheet)};
  const int index = c ? c->attr : getEmptyCellDex(ctx, &at);
  // Without a positive index there is no formatting to look at, so the place counts as unused.
  if (index <= 0) return false;
  const BorderSide* b = SS_GET_CELL_BORDERS_DEX(ctx, index);
  const ShadeRecord* s = SS_GET_CELL_SHADES_DEX(ctx, index);
  // For shades and borders alike, 0 and 255 both mean that nothing is drawn.
  bool any = s && s->pattern != 0 && s->pattern != 255;
  for (int i = 0; b && i < 4; ++i) any = any || (b[i].type != 0 && b[i].type != 255);
  return any;
}

// Takes the sheet's own extent, or the document's when there is no sheet table or the number lies
// outside it.
int sheetMaxRow(SSX* ctx, int sheet) {
  if (ctx->doc->plates && sheet >= 0 && sheet < ctx->doc->nPlates) return ctx->doc->plates[sheet].maxRow;
  return ctx->doc->maxRow;
}
int sheetMaxCol(SSX* ctx, int sheet) {
  if (ctx->doc->plates && sheet >= 0 && sheet < ctx->doc->nPlates) return ctx->doc->plates[sheet].maxCol;
  return ctx->doc->maxCol;
}

// The page flag for contents wins: with it set, even a printed range is trimmed to its used cells.
bool rangeMode(SSX* ctx) {
  const bool contentOnly = ctx->doc->page.flags & PAGE_NOT_BEYOND;
  return !contentOnly && (ctx->printFlags & SS_RANGE_VIEWS);
}

// The width of the text of the cell nearest left of col in the row that runs beyond
// the right edge of col, measured from that edge; 0 when none does.
int32_t overflowRight(SSX* ctx, const ViewObj* v, int sheet, int row, int col) {
  // Walks left from col, adding up widths until the first cell with content, which alone decides
  // the result because it blocks any text from further left.
  int32_t before = 0;  // printed width of the columns from the source to col
  // GetPrevRowColInView returns its argument when no column is left in the view, and that is
  // turned into -1 to end the walk.
  for (int c = col; c >= 0; c = (c == GetPrevRowColInView(v, c, true) ? -1 : GetPrevRowColInView(v, c, true))) {
    const uint32_t id = GetCell(ctx, c, row, sheet);
    const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
    const int32_t w = SSGetPrtColPixelWidth(ctx, v, c);
    before += w;
    if (!cell || cell->kind == 204) continue;
    if (cell->kind != 201 && cell->kind != 101) return 0;
    const int align = SS_GET_CELL_DISP_HALIGN_CP(ctx, cell);
    // A text runs over the right edge only with alignment 0 or 1 and without wrapping.
    if ((align != 0 && align != 1) || SS_GET_CELL_WRAP_TEXT_CP(ctx, cell) == 1) return 0;
    char text[SS_DSP_BUFFER];
    NewDspStr(ctx, id, cell, -1, text, 0);
    const int32_t tw = SSNonZoomImgTextWidth(ctx, *SS_GET_CELL_FONT_INFO_CP(ctx, cell), text, -1);
    // The width includes the source's own column. With 600 mils and an inset of 19 the room is
    // 581, so a text of 700 runs over by 119 and one of 581 by nothing.
    const int32_t room = before - ps(ctx).prtTextInset;
    return tw > room ? tw - room : 0;
  }
  return 0;
}

}  // namespace

// ---- state ------------------------------------------------------------------------

PrintState& AllocMemForPrintStruct(SSX* ctx) {
  // Creates only what is missing, so a second call returns the same state with its values kept.
  if (!ctx->print) ctx->print = new PrintState;
  if (!ctx->print->prtPageList) ctx->print->prtPageList = new PrintPageList;
  return *ctx->print;
}

// Leaves the prepared view alone: a copy made by SSGetView has to be deleted before this, while
// its id can still be read.
void FreeAndNullPrintVariables(SSX* ctx) {
  if (!ctx->print) return;
  delete ctx->print->prtPageList;
  delete ctx->print;
  ctx->print = nullptr;
}

// ---- devices ------------------------------------------------------------------

int Zis_mono_setup = 0;

int SSgetMilPixInfo(SSX*, int device, int displayOnly) {
  KvDevChars screen{}, printer{};
  if (TmDchar(-1, &screen) != 0 || TmDchar(displayOnly ? -1 : device, &printer) != 0) {
    char line[80];
    std::snprintf(line, sizeof line, "TmDchar for device_setup=%d returns %d", device, 1);
    ACerrlog(line);
    // Ends the process, so callers get no failure to handle and need not test for one.
    std::abort();
  }
  // The result is 0 or 2, not 0 or 1, so it should be tested against zero.
  Zis_mono_setup = printer.flags & 2;
  return Zis_mono_setup;
}

void SSSetupPrintInfo(SSX* ctx) {
  PrintState& p = AllocMemForPrintStruct(ctx);
  p.prtDevNum = int16_t(kvPrintDevice());
  SSgetMilPixInfo(ctx, p.prtDevNum, 0);
}

// ---- units --------------------------------------------------------------------------

int32_t SSIypointtomil(SSX*, double points) { return int32_t(std::ceil(points * 1000.0 / 72.0)); }
// Rounds down where the opposite conversion rounds up, so whole points survive the round trip: 10
// points become 139 mils, and 139 * 72 / 1000 is 10 again.
int32_t SSIymiltopoints(SSX*, int32_t mils) { return mils * 72 / 1000; }

// Turns a font record into what the measuring calls take. The style packs bold in bits 0 and 1,
// italic in bits 2 and 3 and underline in bits 4 to 6: 0x15 gives bold, italic and underline 1.
// Bold and italic count only at the value 1.
PrtFont ssPrtFont(SSX* ctx, const FontRecord& font) {
  PrtFont f{};
  const char* name = SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, font.face == 255 ? 0 : font.face);
  f.face = name ? name : "Helvetica";
  f.size = font.size == 255 || font.size == 0 ? SS_GET_DEF_FSIZE(ctx) : font.size;
  // Catches a default size that is itself unset, so the measuring calls get a positive size.
  if (f.size <= 0 || f.size == 255) f.size = 10;
  f.bold = (font.style & 3) == 1;
  f.italic = ((font.style >> 2) & 3) == 1;
  const int u = (font.style >> 4) & 7;
  f.underline = u == 7 ? 0 : u;
  return f;
}

// A negative length measures the whole text; otherwise length must not exceed it.
int32_t SSNonZoomImgTextWidth(SSX* ctx, const FontRecord& font, const char* text, int length) {
  if (!text) return 0;
  const PrtFont f = ssPrtFont(ctx, font);
  const int n = length < 0 ? int(std::strlen(text)) : length;
  return int32_t(ImgTextWidth(f.face, f.size, f.bold, f.italic, text, n));
}

// The descent is whatever the height leaves below the ascent. Either pointer may be null when only
// the height is wanted.
int32_t SSNonZoomImgTextHeight(SSX* ctx, const FontRecord& font, int32_t* ascent, int32_t* descent) {
  const PrtFont f = ssPrtFont(ctx, font);
  int a = 0;
  const int h = SSImgTextHeight(f.face, f.size, f.bold, f.italic, &a);
  if (ascent) *ascent = a;
  if (descent) *descent = h - a;
  return h;
}

// Sets the units for all later sizes, so it must run before a column or row is measured. With
// kUnit at 13, the margin and the row pad are 39 mils and the inset is 19.
void SetUpCharFontsAndSizes(SSX* ctx, const FontRecord& font) {
  PrintState& p = ps(ctx);
  p.prtCharWidth = int16_t(SSNonZoomImgTextWidth(ctx, font, "0", 1));
  p.prtCharHeight = int16_t(SSNonZoomImgTextHeight(ctx, font, nullptr, nullptr));
  p.prtColMargin = int16_t(3 * kUnit);
  p.prtRowPad = int16_t(3 * kUnit);
  p.prtTextInset = int16_t(p.prtColMargin / 2);
  p.prtThinLine = 4;
  p.prtDefFont = font;
}

// Widths are stored in characters, 255 standing for the view's default. Ten characters of 80 mils
// give 800 plus the margin of 39, so 839.
int32_t SSGetPrtColPixelWidth(SSX* ctx, const ViewObj* view, int col) {
  if (!view || col < 0 || col > SS_LAST_COL) return 0;
  const int chars = view->colWidths[col] == 255 ? view->defColWidth : view->colWidths[col];
  return chars * ps(ctx).prtCharWidth + ps(ctx).prtColMargin;
}

// A binary search, so rowHeights must be sorted by row. The row is read as unsigned so that
// numbers above 32767 do not turn negative and upset the order.
int getPrintRowHeight(SSX* ctx, const ViewObj* view, int row) {
  if (!view) return 0;
  if (view->rowHeights && ArrayHdr(ctx, view->rowHeights)) {
    int lo = 0, hi = zSizeArray(ctx, view->rowHeights) - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, view->rowHeights, mid));
      if (!e) break;
      if (int(uint16_t(e->row)) == row) return e->height;
      if (int(uint16_t(e->row)) < row) lo = mid + 1;
      else hi = mid - 1;
    }
  }
  return view->defRowHeight;
}

// Row heights are in points: 12 points round up to 167 mils, and the pad of 39 makes 206.
int32_t SSGetPrtRowPixelHeight(SSX* ctx, const ViewObj* view, int row) {
  return SSIypointtomil(ctx, getPrintRowHeight(ctx, view, row)) + ps(ctx).prtRowPad;
}

// Finds how much of a text fits into room. The result is 0 when it all fits, 1 when there is no
// space to break at, and 2 when breakAt marks the end of the last whole word; fitCount is the
// plain count of fitting characters.
int SSImgInqTxExtent16(SSX* ctx, const char* text, const FontRecord& font, int32_t room, int* breakAt,
                       int* fitCount, int32_t* width) {
  const int n = int(std::strlen(text));
  *width = SSNonZoomImgTextWidth(ctx, font, text, n);
  // A text that fits reports the room as its width, not its own measured width.
  if (*width <= room) {
    *breakAt = *fitCount = n;
    *width = room;
    return 0;
  }
  int32_t sum = 0;
  int taken = 0;
  for (; taken < n; ++taken) {
    const int32_t w = SSNonZoomImgTextWidth(ctx, font, text + taken, 1);
    if (sum + w > room) break;
    sum += w;
    if (sum == room) {
      ++taken;
      break;
    }
  }
  // The whole text measured too wide, yet its characters taken singly fit; it is then treated as
  // fitting, but width keeps the measured value.
  if (taken == n) {
    *breakAt = *fitCount = n;
    return 0;
  }
  *fitCount = *breakAt = taken;
  // Goes back to the last space and then past the spaces before the break. With nine characters of
  // "one two three" fitting, the break falls at 7, after "two".
  int i = taken - 1;
  while (i >= 0 && text[i] != ' ') --i;
  if (i < 0) return 1;
  while (i >= 0 && text[i] == ' ') --i;
  *breakAt = i + 1;
  return 2;
}

// Cuts by characters, not words: it uses the fitting count and ignores breakAt. Returns 0 when the
// text was not cut, else -1. When not even one character fits, first is empty and rest holds the
// text again, so a loop over rest needs its own way out.
int SSImgSplitString16(SSX* ctx, const char* text, int32_t room, const FontRecord& font, std::string* first,
                       std::string* rest, int32_t* width) {
  int breakAt = 0, fit = 0;
  const int r = SSImgInqTxExtent16(ctx, text, font, room, &breakAt, &fit, width);
  if (r == 0) {
    if (first) *first = text;
    if (rest) rest->clear();
    return 0;
  }
  if (first) {
    *first = std::string(text, size_t(fit));
    // The remainder is limited so that both parts together stay within 1096 characters.
    if (rest) *rest = std::string(text + fit).substr(0, size_t(std::max(0, 1096 - fit)));
  }
  return -1;
}

// ---- views ------------------------------------------------------------------------

const int32_t* ssViewRowSpans(const ViewObj* v) { return v->spans; }
// Row pairs and column pairs share one array, rows first: with two row spans the columns start at
// spans[4]. The result is out of date once the number of row spans changes.
const int32_t* ssViewColSpans(const ViewObj* v) { return v->spans + 2 * v->nRowSpans; }

// Returns n itself when nothing follows or n is not in the view, and callers take that as the end.
// With spans 0-4 and 8-9, 4 leads to 8, while 9 and 6 return themselves.
int GetNextRowColInView(const ViewObj* view, int n, bool isColumn) {
  const int32_t* s = isColumn ? ssViewColSpans(view) : ssViewRowSpans(view);
  const int count = isColumn ? view->nColSpans : view->nRowSpans;
  for (int i = 0; i < count; ++i) {
    if (n < s[2 * i] || n > s[2 * i + 1]) continue;
    if (n < s[2 * i + 1]) return n + 1;
    return i + 1 < count ? s[2 * i + 2] : n;
  }
  return n;
}

// The mirror of GetNextRowColInView: with spans 0-4 and 8-9, 8 leads to 4 and 0 returns itself.
int GetPrevRowColInView(const ViewObj* view, int n, bool isColumn) {
  const int32_t* s = isColumn ? ssViewColSpans(view) : ssViewRowSpans(view);
  const int count = isColumn ? view->nColSpans : view->nRowSpans;
  for (int i = 0; i < count; ++i) {
    if (n < s[2 * i] || n > s[2 * i + 1]) continue;
    if (n > s[2 * i]) return n - 1;
    return i > 0 ? s[2 * i - 1] : n;
  }
  return n;
}

// Makes a private copy of a view for printing, which the caller owns and gives back through
// ssDelPrintView. A name is looked up among the stored views first, then the temporary ones.
// Empty, "Current" and "All" take the sheet's unnamed view or else the window's. Returns 0 when
// nothing is found.
uint32_t SSGetView(SSX* ctx, const char* name, int sheet) {
  uint32_t id = 0;
  const bool all = std::strcmp(name, XLT("All")) == 0;
  if (*name && !all && std::strcmp(name, XLT("Current")) != 0) {
    int i = GetView(ctx, name, sheet);
    if (i >= 0) {
      id = zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr);
    } else if ((i = GetTempView(ctx, name, sheet)) >= 0) {
      id = zReadArray(ctx, ctx->doc->tempViews, nullptr, i, nullptr);
    }
  } else {
    const int i = GetView(ctx, "", sheet);
    id = i >= 0 ? zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr) : ctx->curWin ? ctx->curWin->view : 0;
  }
  if (!viewOf(ctx, id)) return 0;
  const uint32_t copy = objCopy(ctx, id);
  ViewObj* v = viewOf(ctx, copy);
  if (!v) return 0;
  // The copied object still holds the original's array ids. Without arrays of its own, deleting
  // the copy would destroy the breaks and heights of the stored view.
  v->pageBreaks = v->pageBreaks ? CopyArray(ctx, v->pageBreaks) : 0;
  v->rowHeights = v->rowHeights ? CopyArray(ctx, v->rowHeights) : 0;
  // The copy shares nothing the display owns.
  v->work = nullptr;
  v->docPosTable = nullptr;
  v->docPosOffsets = nullptr;
  v->objPos = nullptr;
  v->nObjPos = 0;
  v->posTables[0] = v->posTables[1] = nullptr;
  v->nPos[0] = v->nPos[1] = 0;
  v->entries = nullptr;
  v->nEntries = 0;
  v->autoEnds[0] = v->autoEnds[1] = nullptr;
  v->nAutoEnds[0] = v->nAutoEnds[1] = 0;
  // CompViewBounds and the overflow check read the sheet from the view, so the copy must carry the
  // one asked for.
  v->sheet = int16_t(sheet);
  if (all) {
    // "All" also shows lines that the view it was copied from hides.
    ssSetViewSpans(ctx, copy, true, {{0, SS_LAST_ROW}});
    ssSetViewSpans(ctx, copy, false, {{0, SS_LAST_COL}});
  }
  return copy;
}

// With id 0, prtView keeps its former value, so a caller has to stop at kMsgNoSuchView and not use
// it.
int ssSetViewFromPrintFromVID(SSX* ctx, uint32_t viewId) {
  PrintState& p = ps(ctx);
  p.prtViewId = viewId;
  if (!viewId) return kMsgNoSuchView;
  p.prtView = viewOf(ctx, viewId);
  return 0;
}

int ssSetViewForPrint(SSX* ctx, const char* viewName, int sheet) {
  std::string name = viewName ? viewName : "";
  // SSPutSpacesInVNames works on a writable buffer, so the caller's name is copied first.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back(0);
  SSPutSpacesInVNames(ctx, buf.data());
  return ssSetViewFromPrintFromVID(ctx, SSGetView(ctx, buf.data(), sheet));
}

// Meant for copies from SSGetView, as it destroys the arrays along with the object. The arrays go
// first because their ids are read from it.
void ssDelPrintView(SSX* ctx, uint32_t viewId) {
  ViewObj* v = viewOf(ctx, viewId);
  if (!v) return;
  if (v->pageBreaks) KillArray(ctx, v->pageBreaks);
  // Looks the object up again instead of relying on a pointer from before KillArray.
  v = viewOf(ctx, viewId);
  if (v->rowHeights) KillArray(ctx, v->rowHeights);
  objFree(ctx, viewId);
}

// Finds the last row and column to print, leaving -1 for a view with nothing in it. When ranges
// are printed, the ends of the spans count, used or not; otherwise the used cells decide.
void CompViewBounds(SSX* ctx, const ViewObj* v, int* lastRow, int* lastCol) {
  *lastRow = *lastCol = -1;
  const int32_t* rows = ssViewRowSpans(v);
  const int32_t* cols = ssViewColSpans(v);
  // A single span from -1 to -1 stands for a view that shows no rows.
  if (v->nRowSpans == 1 && rows[0] == -1 && rows[1] == -1) return;
  if (v->nRowSpans <= 0 || v->nColSpans <= 0) return;
  if (rangeMode(ctx)) {
    *lastRow = std::min<int>(rows[2 * v->nRowSpans - 1], 32767);
    *lastCol = std::min<int>(cols[2 * v->nColSpans - 1], 702);
    return;
  }
  const bool contentOnly = ctx->doc->page.flags & PAGE_NOT_BEYOND;
  const int sheet = v->sheet;
  const int maxRow = sheetMaxRow(ctx, sheet), maxCol = sheetMaxCol(ctx, sheet);
  // A row counts when a column, scanned from the right and never left of the best
  // column found so far, holds a used cell.
  auto scanRow = [&](int row) {
    bool used = false;
    for (int s = v->nColSpans - 1; s >= 0; --s) {
      const int from = std::min<int>(cols[2 * s + 1], maxCol), to = std::max<int>(cols[2 * s], *lastCol);
      for (int c = from; c >= to && c >= 0; --c)
        if (cellUsed(ctx, c, row, sheet, contentOnly)) {
          used = true;
          *lastCol = std::max(*lastCol, c);
          break;
        }
    }
    // Title columns may be hidden from the body, as PrintRange does with them, so the spans alone
    // would miss them.
    for (int t = 0; t < v->nTitleCols; ++t)
      if (cellUsed(ctx, v->titleCols[t], row, sheet, contentOnly)) {
        used = true;
        *lastCol = std::max<int>(*lastCol, v->titleCols[t]);
      }
    return used;
  };
  // Going from the bottom up is what lets scanRow skip columns left of lastCol. The first used row
  // is found while lastCol is still -1 and settles lastRow; rows above it can only push lastCol
  // further right. If row 40 is used up to column 2, row 39 is searched from the right down to
  // column 2.
  for (int s = v->nRowSpans - 1; s >= 0; --s)
    for (int r = std::min<int>(rows[2 * s + 1], maxRow); r >= rows[2 * s] && r >= 0; --r)
      if (scanRow(r)) *lastRow = std::max(*lastRow, r);
  for (int t = 0; t < v->nTitleRows; ++t)
    if (scanRow(v->titleRows[t])) *lastRow = std::max<int>(*lastRow, v->titleRows[t]);
  // The sheet's printable objects count as used: a chart beside the data prints too.
  int objRow, objCol;
  CompGrObjBounds(ctx, &objRow, &objCol, sheet, 1);
  *lastRow = std::max(*lastRow, objRow);
  *lastCol = std::max(*lastCol, objCol);
}

// Measures from the view's current title counts, so it has to run again whenever one of them
// changes.
void GetTitleSizes(SSX* ctx) {
  PrintState& p = ps(ctx);
  p.prtTitleHeight = p.prtTitleWidth = 0;
  if (!p.prtView) return;
  for (int i = 0; i < p.prtView->nTitleRows; ++i)
    p.prtTitleHeight += SSGetPrtRowPixelHeight(ctx, p.prtView, p.prtView->titleRows[i]);
  for (int i = 0; i < p.prtView->nTitleCols; ++i)
    p.prtTitleWidth += SSGetPrtColPixelWidth(ctx, p.prtView, p.prtView->titleCols[i]);
}

// The row header is seven characters wide plus the margin: with characters of 80 mils, 599.
void GetDescrSizes(SSX* ctx) {
  PrintState& p = ps(ctx);
  constexpr int kRowHeaderChars = 7;
  p.prtRowHdrWidth = p.prtCharWidth * kRowHeaderChars + p.prtColMargin;
  p.prtColHdrHeight = p.prtCharHeight + p.prtRowPad;
}

// Prepares a view for cutting: character sizes first, since all widths and heights depend on them,
// then the bounds, the manual breaks, the totals and the title and header sizes. Anything but 0
// means the view is not to be printed, being empty or too wide.
int InsInitialize(SSX* ctx, ViewObj* view, int, int, const FontRecord& font, const char*) {
  PrintState& p = ps(ctx);
  p.prtView = view;
  p.rowCut = PrintState::RowCut{};
  SetUpCharFontsAndSizes(ctx, font);
  CompViewBounds(ctx, view, &p.prtLastRow, &p.prtLastCol);
  if (p.prtLastRow == -1 || p.prtLastCol == -1) {
    // In this context an empty view still counts as its first row and column.
    if (!(ctx->printFlags & SS_INSET_CONTEXT)) return kMsgViewEmpty;
    p.prtLastRow = std::max(p.prtLastRow, 0);
    p.prtLastCol = std::max(p.prtLastCol, 0);
  }
  // The manual breaks that apply.
  const SSPageSetup& setup = ctx->doc->page;
  const bool running = ctx->printFlags & SS_PRINTING;
  // Fitting to pages overrules manual breaks only while printing; ssPrintPageBrks does not set
  // that flag itself.
  const bool fit = (setup.flags & PAGE_FIT) && running;
  std::vector<int32_t> rowBreaks, colBreaks;
  for (int i = 0, n = view->pageBreaks && ArrayHdr(ctx, view->pageBreaks) ? zSizeArray(ctx, view->pageBreaks) : 0;
       i < n; ++i) {
    const uint32_t e = zReadArray(ctx, view->pageBreaks, nullptr, i, nullptr) & 0xFFFF;
    if (isBreakEntry(e, true)) {
      const int col = int(0xFFFF ^ e);
      // With pagesWide at 0 the width is left free, so column breaks still count in a fit. A break
      // at column 0 is dropped because no page can end before it.
      if ((fit && setup.pagesWide != 0) || (running && col > p.prtLastCol) || col == 0) continue;
      colBreaks.push_back(col);
    } else {
      const int row = int(e);
      if ((fit && setup.pagesTall != 0) || (running && row > p.prtLastRow) || row == 0) continue;
      rowBreaks.push_back(row);
    }
  }
  // Rows come first and columns after them; pageBrkRow and pageBrkCol find their part by the
  // counts below.
  p.prtBreaks = rowBreaks;
  p.prtBreaks.insert(p.prtBreaks.end(), colBreaks.begin(), colBreaks.end());
  p.prtNumRowBreaks = int16_t(rowBreaks.size());
  p.prtNumColBreaks = int16_t(colBreaks.size());
  p.prtNumBreaks = int16_t(p.prtBreaks.size());
  // Totals.
  p.prtMaxColWidth = 0;
  // The total starts with one margin that no column accounts for. FormatPageSS adds the same
  // margin when it tests whether columns remain.
  p.prtTotalWidth = p.prtColMargin;
  const int32_t* cols = ssViewColSpans(view);
  int lastWalked = -1;
  for (int s = 0; s < view->nColSpans && lastWalked < p.prtLastCol; ++s)
    for (int c = cols[2 * s]; c >= 0 && c <= cols[2 * s + 1]; ++c) {
      const int32_t w = SSGetPrtColPixelWidth(ctx, view, c);
      p.prtTotalWidth += w;
      p.prtMaxColWidth = std::max(p.prtMaxColWidth, w);
      lastWalked = c;
      if (c >= p.prtLastCol) break;
    }
  p.prtMaxRowHeight = 0;
  p.prtTotalHeight = p.prtRowPad;
  int32_t overflow = 0;
  const int32_t* rows = ssViewRowSpans(view);
  bool stop = false;
  for (int s = 0; s < view->nRowSpans && !stop; ++s)
    for (int r = rows[2 * s]; r >= 0 && r <= rows[2 * s + 1]; ++r) {
      // Each row is checked for text running beyond the last column, and the widest overrun is
      // kept.
      if (lastWalked >= 0) overflow = std::max(overflow, overflowRight(ctx, view, view->sheet, r, lastWalked));
      const int32_t h = SSGetPrtRowPixelHeight(ctx, view, r);
      p.prtTotalHeight += h;
      p.prtMaxRowHeight = std::max(p.prtMaxRowHeight, h);
      if (r >= p.prtLastRow) {
        stop = true;
        break;
      }
    }
  for (int t = 0; t < view->nTitleRows && lastWalked >= 0; ++t)
    overflow = std::max(overflow, overflowRight(ctx, view, view->sheet, view->titleRows[t], lastWalked));
  // Adds empty columns until the overrun is covered, so the text is not cut at the last used
  // column. An overrun of 119 takes one further column of 839; the loop also ends when the view
  // has no more columns.
  for (int c = lastWalked; overflow > 0 && c < SS_LAST_COL;) {
    const int next = GetNextRowColInView(view, c, true);
    if (next == c) break;
    c = next;
    const int32_t w = SSGetPrtColPixelWidth(ctx, view, c);
    p.prtTotalWidth += w;
    overflow -= w;
  }
  // The limit grows with the font: at 80 mils a character it is 1,760,000 mils.
  if (p.prtTotalWidth > int32_t(p.prtCharWidth) * kMaxWidthChars) return kMsgTooWide;
  GetTitleSizes(ctx);
  GetDescrSizes(ctx);
  return 0;
}

// ---- pages ----------------------------------------------------------------------

int pageBrkRow(SSX* ctx, int row) {
  // A break stands before its row: cutAxis ends the page on the line above.
  const PrintState& p = ps(ctx);
  for (int i = 0; i < p.prtNumRowBreaks; ++i)
    if (p.prtBreaks[size_t(i)] == row) return 1;
  return 0;
}

int pageBrkCol(SSX* ctx, int col) {
  const PrintState& p = ps(ctx);
  for (int i = p.prtNumRowBreaks; i < p.prtNumRowBreaks + p.prtNumColBreaks; ++i)
    if (p.prtBreaks[size_t(i)] == col) return 1;
  return 0;
}

// Tests the lines from the smaller number up to, but not including, the larger. The larger one is
// the next shown line, which cutAxis tests itself.
int CheckForHiddenPageBrks(SSX* ctx, int a, int b, bool isRow) {
  for (int n = std::min(a, b); n < std::max(a, b); ++n)
    if (isRow ? pageBrkRow(ctx, n) : pageBrkCol(ctx, n)) return 1;
  return 0;
}

namespace {

// One axis of a page: the lines from the start, up to room. Gives the last line
// kept, the page's extent, the advance to the next page and the count of lines.
struct AxisCut {
  int last = -1;
  int32_t extent = 0, advance = 0;
  int count = 0;
};

// Collects shown lines from start until the room is filled or a break is met. Returns false when
// the view has no line at or after start. A start in a gap moves to the next span.
bool cutAxis(SSX* ctx, const ViewObj* v, bool isRow, int start, int32_t room, AxisCut* out) {
  const int32_t* spans = isRow ? ssViewRowSpans(v) : ssViewColSpans(v);
  const int n = isRow ? v->nRowSpans : v->nColSpans;
  int s = 0;
  while (s < n && spans[2 * s + 1] < start) ++s;
  if (s >= n || spans[2 * s] < 0) return false;
  int line = std::max<int>(start, spans[2 * s]);
  int32_t sum = 0;
  int count = 0, last = -1;
  int32_t lastSize = 0;
  // Break lookups scan the break list; a view without breaks of the kind skips them.
  const bool anyBreaks = isRow ? ps(ctx).prtNumRowBreaks > 0 : ps(ctx).prtNumColBreaks > 0;
  auto isBreak = [&](int l) { return anyBreaks && (isRow ? pageBrkRow(ctx, l) : pageBrkCol(ctx, l)); };
  auto size = [&](int l) { return isRow ? SSGetPrtRowPixelHeight(ctx, v, l) : SSGetPrtColPixelWidth(ctx, v, l); };
  while (true) {
    // The first line is exempt, because a page that begins at a break would otherwise hold nothing
    // and the cutting would not advance.
    if (count > 0 && isBreak(line)) break;
    lastSize = size(line);
    sum += lastSize;
    last = line;
    ++count;
    if (sum >= room) break;
    if (line < spans[2 * s + 1]) {
      ++line;
      continue;
    }
    if (s + 1 >= n) break;
    // A break on a hidden line still ends the page: with spans 0-4 and 8-9 and a break at 6, the
    // page stops after 4.
    if (anyBreaks && CheckForHiddenPageBrks(ctx, spans[2 * s + 1], spans[2 * s + 2], isRow)) break;
    ++s;
    line = spans[2 * s];
  }
  out->count = count;
  out->last = last;
  // The last line may have gone past the room. With room for 2000 and rows of 206, the tenth
  // brings the sum to 2060, so it is put back and the page keeps nine rows and 1854 mils. A single
  // line larger than the room is kept, as a page must hold something, and its extent is cut to the
  // room.
  if (sum <= room) {
    out->extent = out->advance = sum;
  } else if (count > 1) {
    out->last = GetPrevRowColInView(v, last, !isRow);
    out->count = count - 1;
    out->extent = out->advance = sum - lastSize;
  } else {
    out->extent = room;
    out->advance = isRow ? room : sum;
  }
  return true;
}

}  // namespace

// Cuts one page and works out where the next begins: first to the right with the same rows, then
// down at the left edge. Returns 0 when headers and titles leave no room, or when no lines are
// left, in which case done is also set.
int FormatPageSS(SSX* ctx, int32_t roomWidth, int32_t roomHeight, PrintPage* page, PrintPage* next, int* done) {
  PrintState& p = ps(ctx);
  *done = 0;
  const int32_t w0 = roomWidth - p.prtRowHdrWidth, h0 = roomHeight - p.prtColHdrHeight;
  if (w0 - p.prtTitleWidth <= 0 || h0 - p.prtTitleHeight <= 0) return 0;
  // Titles that leave less than the widest column's room are dropped from the end, one at a time.
  // This changes the view's own count, so later pages go without them too.
  while (p.prtTitleWidth > 0 && w0 - p.prtTitleWidth <= p.prtMaxColWidth && p.prtView->nTitleCols > 0) {
    --p.prtView->nTitleCols;
    GetTitleSizes(ctx);
  }
  while (p.prtTitleHeight > 0 && h0 - p.prtTitleHeight <= p.prtMaxRowHeight && p.prtView->nTitleRows > 0) {
    --p.prtView->nTitleRows;
    GetTitleSizes(ctx);
  }
  int32_t w = w0 - p.prtTitleWidth - p.prtTextInset, h = h0 - p.prtTitleHeight - p.prtTextInset;
  // Near the end the room shrinks to what is left of the total. As the total includes the margin
  // of 39 and the inset is 19, this still leaves 20 mils more than the remaining columns need.
  if (page->x + w - 1 > p.prtTotalWidth) w = p.prtTotalWidth - page->x - p.prtTextInset;
  if (page->y + h - 1 > p.prtTotalHeight) h = p.prtTotalHeight - page->y - p.prtTextInset;
  AxisCut cols, rows;
  if (!cutAxis(ctx, p.prtView, false, page->firstCol, w, &cols)) {
    *done = 1;
    return 0;
  }
  PrintState::RowCut& cached = p.rowCut;
  // Pages side by side start at the same row and height, so the rows are cut once for all of them.
  // A dropped title row changes h and so forces a new cut.
  if (cached.firstRow == page->firstRow && cached.y == page->y && cached.room == h) {
    rows = AxisCut{cached.last, cached.extent, cached.advance, cached.count};
  } else {
    if (!cutAxis(ctx, p.prtView, true, page->firstRow, h, &rows)) {
      *done = 1;
      return 0;
    }
    cached = PrintState::RowCut{page->firstRow, page->y, h, rows.last, rows.extent, rows.advance, rows.count};
  }
  page->lastCol = cols.last;
  page->width = cols.extent + p.prtTitleWidth + p.prtRowHdrWidth + p.prtTextInset;
  page->lastRow = rows.last;
  page->height = rows.extent + p.prtTitleHeight + p.prtColHdrHeight + p.prtTextInset;
  *next = PrintPage{};
  next->x = page->x + cols.advance;
  next->y = page->y;
  next->firstRow = page->firstRow;
  next->firstCol = GetNextRowColInView(p.prtView, page->lastCol, true);
  // Goes on to the right only if width remains beyond the margin and the view has a further
  // column.
  if (p.prtColMargin + next->x < p.prtTotalWidth && next->firstCol != page->lastCol) {
    next->continues = 1;
  } else {
    next->x = 0;
    next->y = page->y + rows.advance;
    // Column 0 need not be shown; cutAxis moves on to the first column that is.
    next->firstCol = 0;
    next->firstRow = GetNextRowColInView(p.prtView, page->lastRow, false);
    next->continues = 0;
    if (p.prtRowPad + next->y >= p.prtTotalHeight || next->firstRow == page->lastRow) *done = 1;
  }
  page->numRows = rows.count;
  page->numCols = cols.count;
  return 1;
}

// Lists the pages row by row, feeding each page's successor back in as the next start. On failure
// it returns 0, and the pages cut so far stay in the list.
int FormatSS(SSX* ctx, PrintPageList* list, int32_t roomWidth, int32_t roomHeight) {
  list->count = 0;
  // Starts at -1 because the first page raises it to 0. Three page rows of two pages each end with
  // 2 here and a count of 6.
  list->pageRowsLess1 = -1;
  list->pages.clear();
  ps(ctx).rowCut = PrintState::RowCut{};
  PrintPage start{};
  int done = 0;
  while (!done) {
    PrintPage page = start, next{};
    if (!FormatPageSS(ctx, roomWidth, roomHeight, &page, &next, &done)) return 0;
    list->pages.push_back(page);
    ++list->count;
    if (!page.continues) ++list->pageRowsLess1;
    start = next;
  }
  return 1;
}

namespace {

// Lists the last line of each page along one axis. Up to the last line with a size of its own the
// pages are really cut; after that the lines are equal, so they are merely counted.
void axisMarks(SSX* ctx, const ViewObj* v, bool isRow, int start, int32_t room, int lastExplicit, int limit,
               std::vector<int16_t>* marks) {
  int line = start;
  while (true) {
    AxisCut cut;
    if (!cutAxis(ctx, v, isRow, line, room, &cut)) return;
    marks->push_back(int16_t(cut.last));
    const int next = GetNextRowColInView(v, cut.last, !isRow);
    if (next == cut.last) return;  // the spans ran out
    line = next;
    if (cut.last >= lastExplicit) break;
  }
  // Beyond the lines with sizes of their own, every line has the first one's size.
  const int32_t size = isRow ? SSGetPrtRowPixelHeight(ctx, v, line) : SSGetPrtColPixelWidth(ctx, v, line);
  // The number of equal lines that fit on a page: room for 9000 and rows of 206 give 43.
  const int n = size > 0 ? room / size : 0;
  if (n <= 0) return;
  int count = n;
  for (int l = line; l <= limit;) {
    // A break ends the page on the shown line before it. When count is still n the page has just
    // begun, and the mark is already there.
    if (count < n && (isRow ? pageBrkRow(ctx, l) : pageBrkCol(ctx, l))) {
      marks->push_back(int16_t(GetPrevRowColInView(v, l, !isRow)));
      count = n;
    }
    if (--count == 0) {
      marks->push_back(int16_t(l));
      count = n;
    }
    const int next = GetNextRowColInView(v, l, !isRow);
    if (next == l) break;
    l = next;
  }
}

}  // namespace

// Works out where pages end for a view that InsInitialize has prepared. Both lists are cleared
// first, so a return of 0 for lack of room leaves them empty.
int getRowColPageBrks(SSX* ctx, const ViewObj* view, int32_t roomWidth, int32_t roomHeight,
                      std::vector<int16_t>* colMarks, std::vector<int16_t>* rowMarks, int startCol, int startRow,
                      bool doCols, bool doRows) {
  PrintState& p = ps(ctx);
  if (colMarks) colMarks->clear();
  if (rowMarks) rowMarks->clear();
  const int32_t w = roomWidth - p.prtRowHdrWidth - p.prtTitleWidth - p.prtTextInset;
  const int32_t h = roomHeight - p.prtColHdrHeight - p.prtTitleHeight - p.prtTextInset;
  if (w <= 0 || h <= 0) return 0;
  if (doCols && colMarks) {
    int lastExplicit = 0;
    for (int c = SS_LAST_COL; c >= 0; --c)
      if (view->colWidths[c] != 255) {
        lastExplicit = c;
        break;
      }
    axisMarks(ctx, view, false, startCol, w, lastExplicit, SS_LAST_COL, colMarks);
  }
  if (doRows && rowMarks) {
    int lastExplicit = 0;
    if (view->rowHeights && ArrayHdr(ctx, view->rowHeights) && zSizeArray(ctx, view->rowHeights) > 0) {
      // The entries are sorted by row, so the last one is the lowest row with a height of its own.
      const auto* e = static_cast<const RowHeightEntry*>(
          ReadArrayP(ctx, view->rowHeights, zSizeArray(ctx, view->rowHeights) - 1));
      if (e) lastExplicit = uint16_t(e->row);
    }
    axisMarks(ctx, view, true, startRow, h, lastExplicit, SS_LAST_ROW, rowMarks);
  }
  return 1;
}

// Measures a stored view in a print state of its own, so that one already in ctx->print is left as
// it was. The view is used directly, not copied, and therefore must not be deleted here.
int ssPrintPageBrks(SSX* ctx, const char* viewName, int sheet, const FontRecord& font, std::vector<int16_t>* colMarks,
                    std::vector<int16_t>* rowMarks, int startCol, int startRow, bool doCols, bool doRows,
                    bool printHeaders) {
  // Measured with the print fonts, as printing measures; a task without a window has
  // not set them up yet.
  if (!KvTextMeasurer.width && KvHostFontSetup() != 1) return 0;
  PrintState* outer = ctx->print;
  ctx->print = nullptr;
  PrintState& p = AllocMemForPrintStruct(ctx);
  p.prtDevNum = int16_t(kvPrintDevice());
  const SSPageSetup& setup = ctx->doc->page;
  const int i = GetView(ctx, viewName ? viewName : "", sheet);
  ViewObj* view = i >= 0 ? viewOf(ctx, zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr)) : nullptr;
  int ok = view && InsInitialize(ctx, view, sheet, p.prtDevNum, font, "") == 0;
  if (ok) {
    if (!printHeaders) p.prtRowHdrWidth = p.prtColHdrHeight = 0;
    ok = getRowColPageBrks(ctx, p.prtView, setup.width - setup.left - setup.right,
                           setup.height - setup.top - setup.bottom, colMarks, rowMarks, startCol, startRow, doCols,
                           doRows);
  }
  // Frees the temporary state while ctx->print still points to it; restoring the outer one first
  // would free that instead.
  FreeAndNullPrintVariables(ctx);
  ctx->print = outer;
  return ok;
}

// ---- scale ------------------------------------------------------------------------

double ssGetMinScaleFactor(SSX* ctx, int pagesWide, int pagesTall, double f, int32_t availWidth,
                           int32_t availHeight) {
  // Lowers the factor f because pages end at whole lines, so lines grouped into pages may need
  // more space than the totals suggest.
  PrintState& p = ps(ctx);
  const ViewObj* v = p.prtView;
  const double pw = std::trunc(availWidth / f - (p.prtTitleWidth + p.prtRowHdrWidth));
  const double ph = std::trunc(availHeight / f - (p.prtTitleHeight + p.prtColHdrHeight));
  const double netW = availWidth - (p.prtTitleWidth + p.prtRowHdrWidth);
  const double netH = availHeight - (p.prtTitleHeight + p.prtColHdrHeight);
  // Adds up lines until a group fills the page as it would be at the starting factor, then lowers
  // f to what that group needs. With a net width of 7000, a group of 14400 allows at most 0.486.
  auto groups = [&](bool isRow, double room, double net, int last) {
    const int32_t* spans = isRow ? ssViewRowSpans(v) : ssViewColSpans(v);
    const int n = isRow ? v->nRowSpans : v->nColSpans;
    double sum = 0;
    for (int s = 0; s < n; ++s)
      for (int l = spans[2 * s]; l >= 0 && l <= spans[2 * s + 1] && l <= last; ++l) {
        sum += isRow ? SSGetPrtRowPixelHeight(ctx, v, l) : SSGetPrtColPixelWidth(ctx, v, l);
        if (sum >= room) {
          const double r = net / sum;
          if (r <= f) f = r;
          sum = 0;
        }
      }
  };
  if (pagesTall > 1) groups(true, ph, netH, p.prtLastRow);
  if (pagesWide > 1) groups(false, pw, netW, p.prtLastCol);
  // The small deduction leaves a reserve against rounding, so a fitted printout comes out at 99
  // percent at most.
  return f - 0.01;
}

// Titles and headers are repeated on every page, so they count once per page. Two pages of 7000
// for a total of 20000, with 500 each for titles and headers, give 14000 / 22000, about 0.636,
// before the reduction below.
void ssSetZoomFactorAndSizes(SSX* ctx, int pagesWide, int pagesTall, int32_t* availWidth, int32_t* availHeight) {
  PrintState& p = ps(ctx);
  double fx = pagesWide > 0 ? double(pagesWide) * *availWidth /
                                  (double(pagesWide) * p.prtTitleWidth + p.prtTotalWidth + double(pagesWide) * p.prtRowHdrWidth)
                            : 1.0;
  double fy = pagesTall > 0 ? double(pagesTall) * *availHeight /
                                  (double(pagesTall) * p.prtTitleHeight + p.prtTotalHeight + double(pagesTall) * p.prtColHdrHeight)
                            : 1.0;
  // Fitting shrinks but does not enlarge, and the tighter direction sets the scale for both. A
  // page count of 0 leaves its direction out.
  double f = std::min(std::min(fx, 1.0), std::min(fy, 1.0));
  f = ssGetMinScaleFactor(ctx, pagesWide, pagesTall, f, *availWidth, *availHeight);
  // Cut down to a whole percent, which makes the room slightly larger, not smaller. At 0 the room
  // becomes 0 and PrintSS refuses the job.
  p.prtScaleX = p.prtScaleY = int32_t(f * 100);
  *availWidth = p.prtScaleX > 0 ? int32_t(*availWidth / (p.prtScaleX / 100.0)) : 0;
  *availHeight = p.prtScaleY > 0 ? int32_t(*availHeight / (p.prtScaleY / 100.0)) : 0;
}

// Moves the corner by half of the unused room. Room and page are both in unscaled mils; the scale
// comes later, in MapPrtX and MapPrtY.
void getNewOffsets(SSX*, int centerVert, int centerHoriz, int32_t availWidth, int32_t availHeight,
                   const PrintPage& page, int32_t* x, int32_t* y) {
  if (centerVert) *y += (availHeight - page.height) / 2;
  if (centerHoriz) *x += (availWidth - page.width) / 2;
}

// Scales the distance from the margin while the margin itself stays put: with mapLeft at 1000 and
// 50 percent, 3000 becomes 2000. The product is taken in 64 bits so that wide sheets do not
// overflow.
int32_t MapPrtX(SSX* ctx, int32_t x) {
  const PrintState& p = ps(ctx);
  return int32_t(int64_t(x - p.mapLeft) * p.prtScaleX / 100) + p.mapLeft;
}

int32_t MapPrtY(SSX* ctx, int32_t y) {
  const PrintState& p = ps(ctx);
  return int32_t(int64_t(y - p.mapTop) * p.prtScaleY / 100) + p.mapTop;
}

// Until this runs, the hook does not lead to the page cutting here.
void ssUsePrintPageBreaks() { ssPrintPageBreaksHook = ssPrintPageBrks; }
