// The print job and the formula listing.
#include "prtjob.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "attrpool.h"
#include "numfmt.h"
#include "entrysvc.h"
#include "errcodes.h"
#include "formula.h"
#include "hdrftr.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvfontsetup.h"
#include "kvprint.h"
#include "kvsafefile.h"
#include "kvtextmeasure.h"
#include "kvwindow.h"
#include "ssxinit.h"
#include "objtable.h"
#include "prtdraw.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "startup.h"
#include "suitedirs.h"
#include "views.h"
#include "viewspans.h"
#include "xlt.h"

namespace {

void replaceText(SSX* ctx, char** field, const std::string& text) { ssSetTaskText(ctx, field, text.c_str()); }

// Leaves the failure's title and text for the macro that printed.
int16_t fail(SSX* ctx, const char* title, const std::string& text) {
  // The title is translated here, but the text is stored as it comes, so a caller passes a message
  // through XLT first and a path as it is.
  replaceText(ctx, &ctx->errorTitle, XLT(title));
  replaceText(ctx, &ctx->errorText, text);
  // Callers hand this 1 on as the job's status, which tells a failure with both texts set from a
  // stream or finish code.
  return 1;
}

// The format is translated before use, so each translation has to keep the %s. A result beyond
// 1199 characters is cut.
std::string formatted(const char* format, const char* a) {
  char t[1200];
  std::snprintf(t, sizeof t, XLT(format), a);
  return t;
}
std::string formatted(const char* format, int a) {
  char t[200];
  std::snprintf(t, sizeof t, XLT(format), a);
  return t;
}

// The stream, and the file it is recorded in, closed and deleted when the job
// stops before it is handed on.
struct StreamGuard {
  // Empty until the temporary file exists. It stays set after a successful finish, so the file is
  // deleted on that exit too.
  std::string path;
  // True from a successful SEinit until SEterm has run; in that span an early return has to end
  // the stream before the file goes.
  bool open = false;
  ~StreamGuard() {
    if (open) SEunlink();
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// The text that headers and footers show for the view. It reads prtView, so ssSetViewForPrint must
// have run for the entry; a view without a name gives an empty text.
std::string viewTextOf(SSX* ctx, const PrintRequest& request) {
  if (ctx->printFlags & SS_RANGE_VIEWS) return request.rangeText;
  const ViewObj* v = ctx->print->prtView;
  const char* name = v ? StrText(ctx, v->name) : nullptr;
  return name ? name : "";
}

}  // namespace

PrintRequest ssPrintRequestFromSetup(SSX* ctx, const char* outputFile) {
  PrintRequest r;
  const SSPageSetup& p = ctx->doc->page;
  // An empty name makes SSGetView take the sheet's unnamed view, or the window's view when there
  // is none. Without a window the first sheet is printed.
  r.views.push_back({"", ctx->curWin ? ctx->curWin->curSheet : 0});
  r.landscape = (p.flags & PAGE_LANDSCAPE) ? 1 : 0;
  r.centerHoriz = (p.flags & PAGE_HCENTRE) ? 1 : 0;
  r.centerVert = (p.flags & PAGE_VCENTRE) ? 1 : 0;
  r.printHeaders = (p.flags & PAGE_HEADERS) ? 1 : 0;
  r.font = *SS_GET_DEF_FONT_INFO(ctx);
  r.finishText1 = outputFile ? outputFile : "";
  return r;
}

// Runs the whole job: opens a stream on a temporary file, then prepares, scales, cuts and draws
// each view in turn, closes the stream and hands it to the host's finish. Once the print state
// exists, each return goes through finish, which undoes the flags and frees that state.
int16_t PrintSS(SSX* ctx, PrintRequest* request) {
  // Pages are measured with the print fonts: a task without a window (a macro's
  // batch call) has not set them up, and would cut every view to nothing.
  if (!KvTextMeasurer.width && KvHostFontSetup() != 1)
    return fail(ctx, "Print failed", XLT("The print fonts cannot be read"));
  // p refers to the state that finish deletes, so it must not be used once finish has run.
  PrintState& p = AllocMemForPrintStruct(ctx);
  p.prtScaleX = p.prtScaleY = 100;
  p.prtClipFlags &= uint8_t(~PRT_CLIP_MONO);
  // InsInitialize reads this flag: while it is set, manual breaks beyond the used area, or
  // overruled by fitting to pages, are dropped.
  ctx->printFlags |= SS_PRINTING;
  TmAmSE = 1;
  int16_t status = 0;
  StreamGuard stream;
  const SSPageSetup& setup = ctx->doc->page;
  void* const savedDevice = p.prtDevice;
  auto finish = [&](int16_t result) {
    // The view copy goes first because its id is kept in the print state, which is freed at the
    // end.
    if (ctx->print->prtViewId) ssDelPrintView(ctx, ctx->print->prtViewId);
    ctx->print->prtViewId = 0;
    TmAmSE = 0;
    ctx->printFlags &= uint8_t(~SS_PRINTING);
    ctx->print->prtDevice = savedDevice;
    FreeAndNullPrintVariables(ctx);
    return result;
  };
  // The host's answer is written back, so the caller's request names the device afterwards.
  if (request->deviceKind == 0) request->deviceKind = int16_t(kvPrintDevice());
  p.prtDevNum = request->deviceKind;
  SSgetMilPixInfo(ctx, p.prtDevNum, 0);
  // Paper: landscape turns only the profile's size.
  int32_t paperW = setup.width, paperH = setup.height;
  // A size in the page set-up is used as it stands in both orientations. With a profile size of
  // 8500 by 11000 mils and none in the set-up, landscape gives paper 11000 wide and 8500 high.
  if (!request->landscape) {
    if (!paperW) paperW = SSPrintPageWidth;
    if (!paperH) paperH = SSPrintPageHeight;
  } else {
    if (!paperW) paperW = SSPrintPageHeight;
    if (!paperH) paperH = SSPrintPageWidth;
  }
  const char* dir = GetProfileByCode(5308);
  if (!dir || !*dir) dir = RuveTempDir && *RuveTempDir ? RuveTempDir : "/tmp";
  char name[1100];
  // Each doubled percent sign prints as one, so the template given to KvCreateTempfile ends in
  // zzp%%%.
  std::snprintf(name, sizeof name, "%s/zzp%%%%%%", dir);
  if (KvCreateTempfile(name) != 0) return finish(int16_t(ErrnoErr()));
  // Set only after the file was created, so the guard does not delete a file this job did not
  // make.
  stream.path = name;
  SEhackname = "Printer";
  if ((status = SEinit(name)) != 0) return finish(status);
  stream.open = true;
  // This points into stream.path's own buffer, so the path must not change while the stream is in
  // use.
  SEhackfilename = stream.path.c_str();
  PFSetColordev(request->colorDevice);
  // The pages are drawn for the current window's work area (none in a batch call);
  // the stream takes what is drawn while it is open.
  const int window = ctx->curWinIndex >= 0 && ctx->curWinIndex < 4 ? ctx->hostWindows[ctx->curWinIndex] : 0;
  p.prtDevice = window ? WidgetOfWindow(window) : nullptr;
  int pageCount = 0;
  // The views share one stream. pageCount runs on through them, while pageNumber and the offsets
  // start again with each view.
  for (const PrintViewEntry& entry : request->views) {
    // Frees the previous entry's copy before another is made; the last one is left to finish.
    if (p.prtViewId) ssDelPrintView(ctx, p.prtViewId);
    p.prtViewId = 0;
    if (ssSetViewForPrint(ctx, entry.viewName.c_str(), entry.sheet) == kMsgNoSuchView)
      return finish(fail(ctx, "Invalid View", formatted("Viewname %s does not exist", entry.viewName.c_str())));
    // An empty or too wide view is skipped and the job goes on, whereas an unknown view name above
    // ends it, earlier pages included.
    if (InsInitialize(ctx, p.prtView, entry.sheet, p.prtDevNum, request->font, request->rangeText.c_str()) != 0)
      continue;
    // InsInitialize has just measured the headers, so they can be cleared only after it, and must
    // be before the scale and FormatSS take them off the room.
    if (!request->printHeaders) p.prtRowHdrWidth = p.prtColHdrHeight = 0;
    int32_t availW = paperW - setup.left - setup.right, availH = paperH - setup.top - setup.bottom;
    p.mapLeft = setup.left;
    p.mapTop = setup.top;
    if (setup.flags & PAGE_FIT) {
      ssSetZoomFactorAndSizes(ctx, setup.pagesWide, setup.pagesTall, &availW, &availH);
    } else if (setup.scaleByPercent && setup.scalePercent >= 1 && setup.scalePercent <= 500) {
      // The room is counted in unscaled mils, so it grows as the scale shrinks: at 50 percent,
      // 7500 mils of paper hold 15000 mils of cells.
      p.prtScaleX = p.prtScaleY = setup.scalePercent;
      availW = int32_t(availW / (setup.scalePercent / 100.0));
      availH = int32_t(availH / (setup.scalePercent / 100.0));
    }
    // Fitting can give a scale of 0, which leaves no room at all, so this is tested before the
    // pages are cut.
    if (p.prtScaleX <= 4 || p.prtScaleY <= 4)
      return finish(fail(ctx, "Print To Fit failed",
                         formatted("Scaling factor %d%% too small. Should be greater than 5%%", std::max(p.prtScaleX, 1))));
    if (!FormatSS(ctx, p.prtPageList, availW, availH))
      return finish(fail(ctx, "Print formatting failed", XLT("Page size too small")));
    char sheetName[1100] = {};
    getplatestr(ctx, sheetName, entry.sheet, 0);
    const std::string viewText = viewTextOf(ctx, *request);
    int pageNumber = 0, across = 0;
    int32_t offX = 0, offY = 0;
    const PrintPage* prev = nullptr;
    bool ended = false;
    for (PrintPage& page : p.prtPageList->pages) {
      if (page.continues) {
        ++across;
      } else {
        across = 0;
        ++pageNumber;
      }
      ++pageCount;
      if (prev) {
        if (page.continues) {
          // A page's width includes the headers, titles and inset repeated on it; taking them off
          // leaves the body's advance. A width of 7000 with 500 of headers, 900 of titles and an
          // inset of 19 moves the offset by 5581.
          offX += prev->width - (p.prtRowHdrWidth + p.prtTitleWidth + p.prtTextInset);
        } else {
          offX = 0;
          offY += prev->height - (p.prtColHdrHeight + p.prtTitleHeight + p.prtTextInset);
        }
      }
      // Offsets, page numbers and prev move on before the page range is tested, so skipped pages
      // still shift the ones that are drawn.
      prev = &page;
      if (pageNumber < request->firstPage || across < request->firstAcross) continue;
      if (pageNumber > request->lastPage) break;
      se_newpage(request->landscape, paperW, paperH, setup.left, 0, 0, 0, nullptr, nullptr, 0, 0, 0);
      const bool lastRow = pageNumber == p.prtPageList->pageRowsLess1 + 1;
      DrawHdrsFtrs(ctx, ctx->doc->hdrsFtrs, setup, pageNumber, p.prtPageList->pageRowsLess1 + 1, paperW, paperH,
                   lastRow, across, viewText.c_str(), sheetName, pageCount);
      // Double-sided printing swaps the margins on even pages: with left 1000 and right 500, page
      // 2 starts at 500.
      int32_t x = (setup.flags & PAGE_DOUBLE) && pageNumber % 2 == 0 ? setup.right : setup.left;
      int32_t y = setup.top;
      // MapPrtX scales around mapLeft, so it has to follow the swapped margin before DrawPage
      // runs.
      p.mapLeft = x;
      getNewOffsets(ctx, request->centerVert, request->centerHoriz, availW, availH, page, &x, &y);
      // DrawPage takes a page it may change, and the next round still needs this one's width and
      // height, so it gets a copy.
      PrintPage drawn = page;
      DrawPage(ctx, x, y, &drawn, request->printHeaders, offX, offY);
      if (pageNumber == request->lastPage && across == request->lastAcross) {
        ended = true;
        break;
      }
    }
    (void)ended;
  }
  // The stream is ended before the host's finish is called. open is cleared even when SEterm
  // fails, so the guard does not end it twice.
  status = SEterm();
  stream.open = false;
  TmAmSE = 0;
  if (status == 0) {
    char title[256] = {}, text[256] = {};
    const char* slash = std::strrchr(ctx->doc->filePath, '/');
    status = int16_t(KvPrintFinish2(request->finishText1.c_str(), request->finishInt1, request->finishText2.c_str(),
                                    request->finishInt2, slash ? slash + 1 : ctx->doc->filePath,
                                    request->deviceName.c_str(), 0, request->landscape, request->finishArray, title,
                                    text));
    replaceText(ctx, &ctx->errorTitle, title);
    replaceText(ctx, &ctx->errorText, text);
  }
  return finish(status);
}

// SaveTempView is given no source view, so the chosen base is put into the window for that call
// and the window's own view is restored at once. The new view is then narrowed through
// viewOverride, which is put back before returning.
int PrintRange(SSX* ctx, const Rng* range, const char*, int onlyRange, char* viewName, int copyTitles, int sheet) {
  if (!range || !ctx->curWin) return -1;
  SSWin* win = ctx->curWin;
  const uint32_t windowView = win->view;
  uint32_t base = windowView;
  if (viewName && *viewName) {
    // Looks up what follows the first colon, so "A:Sales" finds "Sales".
    const char* colon = std::strchr(viewName, ':');
    const int i = GetView(ctx, colon ? colon + 1 : viewName, sheet);
    if (i >= 0) base = zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr);
  }
  char name[32];
  // Tries numbers until one is unused on the sheet: with zzz1 and zzz2 taken, the view becomes
  // zzz3.
  for (int n = 1;; ++n) {
    std::snprintf(name, sizeof name, "zzz%d", n);
    if (GetTempView(ctx, name, sheet) < 0) break;
  }
  win->view = base;
  SaveTempView(ctx, 1, 1, name, 1, sheet, range->sheet1 == range->sheet2 ? 1 : 0);
  win->view = windowView;
  const int index = GetTempView(ctx, name, sheet);
  if (index < 0) return -1;
  const uint32_t id = zReadArray(ctx, ctx->doc->tempViews, nullptr, index, nullptr);
  const uint32_t override = ctx->viewOverride;
  ctx->viewOverride = id;
  if (onlyRange) ViewRange(ctx, range);
  else SplViewRange(ctx, range);
  if (copyTitles) {
    const auto* from = static_cast<const ViewObj*>(ObjPtr(ctx, windowView));
    auto* to = static_cast<ViewObj*>(ObjPtr(ctx, id));
    if (from && to) {
      std::memcpy(to->titleRows, from->titleRows, sizeof to->titleRows);
      std::memcpy(to->titleCols, from->titleCols, sizeof to->titleCols);
      to->nTitleRows = from->nTitleRows;
      to->nTitleCols = from->nTitleCols;
      // Titles print as titles: their lines leave the body.
      for (int i = 0; i < to->nTitleRows; ++i) ssHideLines(ctx, id, true, to->titleRows[i], to->titleRows[i]);
      to = static_cast<ViewObj*>(ObjPtr(ctx, id));
      for (int i = 0; i < to->nTitleCols; ++i) ssHideLines(ctx, id, false, to->titleCols[i], to->titleCols[i]);
    }
  }
  ctx->viewOverride = override;
  if (viewName) std::snprintf(viewName, 1100, "%s", name);
  return index;
}

// The line needs room for n + 1 characters, as the end mark goes after the spaces.
void clear_line(char* line, int n) {
  std::memset(line, ' ', size_t(n));
  line[n] = 0;
}

// Neither pads nor ends the text, so the blanks from clear_line stay around it. The line must
// reach at least to column + n.
void out_field(char* line, const char* text, int column, int n) {
  const size_t len = std::min(std::strlen(text), size_t(n));
  std::memcpy(line + column, text, len);
}

int PrintFormulas(SSX* ctx, const PrintRequest*, const char* path) {
  // The listing replaces an older one only once it is whole.
  KvSafeWriter w;
  const KvReplaceResult begun =
      path ? KvSafeBegin(path, KvNewFileMode(), &w, false) : KvReplaceResult{KV_REPLACE_OPEN, ENOENT, 0};
  if (begun.stage != KV_REPLACE_OK) {
    errno = begun.err ? begun.err : EIO;
    // The code is taken before fail runs, since the calls in it could change errno.
    const int code = ErrnoErr();
    fail(ctx, "Print failed", path ? path : "");
    return code;
  }
  FILE* f = w.stream;
  std::fprintf(f, "%s\n", ctx->doc->filePath);
  // The address takes columns 0 to 18, a tab column 19 and the text columns 20 to 78. A text of
  // 130 characters fills three lines of 59, 59 and 12.
  constexpr int kLine = 80, kTextColumn = 20, kTextRoom = 59;
  const ViewObj* v = ctx->curWin ? static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view)) : nullptr;
  const int maxRow = ctx->doc->plates && ctx->doc->nPlates > 0 ? ctx->doc->plates[0].maxRow : ctx->doc->maxRow;
  const int maxCol = ctx->doc->plates && ctx->doc->nPlates > 0 ? ctx->doc->plates[0].maxCol : ctx->doc->maxCol;
  // Spans are pairs of first and last line, both included. Without a window there is no view to
  // ask and every line is listed.
  auto shown = [&](int n, bool isRow) {
    if (!v) return true;
    const int32_t* s = isRow ? ssViewRowSpans(v) : ssViewColSpans(v);
    for (int i = 0, k = isRow ? v->nRowSpans : v->nColSpans; i < k; ++i)
      if (n >= s[2 * i] && n <= s[2 * i + 1]) return true;
    return false;
  };
  char line[kLine + 1];
  bool ok = true;
  for (int row = 0; row <= maxRow && ok; ++row) {
    if (!shown(row, true)) continue;
    for (int col = 0; col <= maxCol && ok; ++col) {
      if (!shown(col, false)) continue;
      const uint32_t id = GetCell(ctx, col, row, 0);
      const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
      if (!cell || cell->kind == 204) continue;
      std::string text;
      char buf[SS_DSP_BUFFER] = {};
      if (CellIsFormula(ctx, cell->kind)) {
        std::vector<char> form(8192);
        GetDspForm(ctx, cell->content, form.data(), col, row, 0);
        text = form.data();
      } else if (SS_GET_CELL_STYLE_CP(ctx, cell) == 8 || cell->kind > 200) {
        NewDspStr(ctx, id, cell, -1, buf, 0);
        text = buf;
      } else {
        BestDspStr(ctx, cell->value, text, true);
      }
      clear_line(line, kLine);
      const Coord at{row, int16_t(col), 0};
      char address[1200] = {};
      getfullstrcord(ctx, address, &at);
      std::strcat(address, ":");
      out_field(line, address, 0, kTextColumn);
      line[kTextColumn - 1] = '\t';
      size_t from = 0;
      // The test comes last so that a cell with an empty text still gets its address line.
      // Continuation lines leave the address columns blank.
      do {
        if (from > 0) clear_line(line, kLine);
        out_field(line, text.c_str() + from, kTextColumn, kTextRoom);
        ok = std::fprintf(f, "%s\n", line) > 0;
        from += kTextRoom;
      } while (from < text.size() && ok);
    }
  }
  if (!ok) {
    // Kept across the abort, whose own file calls could replace the cause of the failure.
    const int err = errno ? errno : EIO;
    KvSafeAbort(&w);
    errno = err;
  } else if (const KvReplaceResult r = KvSafeCommit(&w); r.stage != KV_REPLACE_OK) {
    errno = r.err ? r.err : EIO;
    ok = false;
  }
  if (!ok) {
    const int code = ErrnoErr();
    fail(ctx, "Print failed", path);
    return code;
  }
  return 0;
}
