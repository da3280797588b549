// The sheet as an inset of another document: the source made a print view (or the
// object alone), measured at 100%, and drawn by the page drawing into the other
// document's rectangle at the scale its fit rules give.
#include "ssprinset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgtext.h"
#include "kvfontsetup.h"
#include "kvinset.h"
#include "kvprint.h"
#include "objlist.h"
#include "objtable.h"
#include "attrpool.h"
#include "startup.h"
#include "zarray.h"
#include "shared.h"
#include "prtdraw.h"
#include "prtjob.h"
#include "prtlayout.h"
#include "refparse.h"
#include "ssobj.h"
#include "ssobjprint.h"
#include "sstextmetrics.h"
#include "sspreview.h"
#include "ssxinit.h"
#include "uisvc.h"
#include "views.h"
#include "xlt.h"


namespace {

// Resolves a source description to a print view or a placed object, then either reports its size
// or draws it. ssMeasureInsetObject and ssRenderAssociatedGraphic find the context by uid and lead
// to ssGetDocSourceArea and ssPrintInset, which both resolve through ssSourceToView. Each brackets
// that work with startPrintState and endPrintState, because the print state must exist before ps
// is used. gTemp and gBorrowedView tell endPrintState what to delete and what to leave, so only
// one inset can be in progress at a time. InsetState outlives the calls and keeps the first-page
// view of a large sheet.
PrintState& ps(SSX* ctx) { return *ctx->print; }

constexpr int kErrPoints = 14;

// An element of an array from outside: null when the array is too short or the
// element is null.
KelData element(KelData array, int i) {
  if (!KvIsArray(array) || i < 0 || i >= KvArraySize(array)) return 0;
  const KelData e = KvArrayElement(array, i);
  return KvIsNullWord(e) ? 0 : e;
}
bool numberAt(KelData array, int i, double* out) {
  const KelData e = element(array, i);
  if (!e || !KvIsNumber(e)) return false;
  *out = KvFloatFromDataPtr(e);
  // A NaN or infinity counts as no number, so the range tests and integer casts in the callers see
  // finite values only.
  return std::isfinite(*out);
}
int intAt(KelData array, int i, int fallback) {
  double v = 0;
  // The limits keep the cast inside the range of int; a fraction is cut toward zero, so 2.9 gives
  // 2. A missing, non-numeric or out-of-range element gives the fallback.
  if (!numberAt(array, i, &v) || v < -2e9 || v > 2e9) return fallback;
  return int(v);
}
// A rectangle of four optional numbers; false when the element is not an array.
bool rectAt(KelData array, int i, int32_t* r, bool* given) {
  const KelData e = element(array, i);
  if (!e || !KvIsArray(e)) return false;
  for (int k = 0; k < 4; ++k) {
    double v = 0;
    // Each slot is optional: one that is missing or out of range keeps what the caller put in r
    // beforehand, so r must be filled before the call. A single usable number is enough to set
    // given.
    if (numberAt(e, k, &v) && v > -1e9 && v < 1e9) {
      r[k] = int32_t(v);
      if (given) *given = true;
    }
  }
  return true;
}

// Measuring and drawing of the error text both take their font from here, so the reported box
// matches what is drawn.
PrtFont errFont() { return PrtFont{kvDefaultSansSerifFont, kErrPoints, 1, 0, 0}; }

// A source name for the error text.
std::string nameOf(KelData source) {
  // The first string among elements 1 to 4 wins. Otherwise the view and range of element 5 are
  // joined by a space: {"V1", "A1:B2"} gives "V1 A1:B2".
  for (int i : {1, 2, 3, 4}) {
    const KelData e = element(source, i);
    if (e && KvIsString(e)) return KvStrPtrFromDataPtr(e);
  }
  const KelData five = element(source, 5);
  if (five && KvIsArray(five)) {
    std::string s;
    for (int k = 0; k < 2; ++k) {
      const KelData e = element(five, k);
      if (e && KvIsString(e)) {
        if (!s.empty()) s += ' ';
        s += KvStrPtrFromDataPtr(e);
      }
    }
    return s;
  }
  return "";
}

void copyName(char* name, const std::string& s) {
  if (!name) return;
  // At most 1024 bytes and the terminator are written, so the buffer must hold 1025; the callers
  // here pass 1100. Longer names are cut.
  const size_t n = std::min<size_t>(s.size(), 1024);
  std::memcpy(name, s.data(), n);
  name[n] = 0;
}

// A view name with an optional sheet prefix.
int viewSheet(SSX* ctx, const char* text, std::string* view) {
  // The current sheet, or 0 without a window, is the default for a name that has no sheet prefix.
  // When no prefix can be parsed, the whole text is taken as the view name.
  int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
  const char* rest = text;
  if (!PrsViewPlate(ctx, text, &rest, &sheet)) rest = text;
  *view = rest;
  return sheet;
}

// The print view of a range, alone or seen through a view.
int rangeView(SSX* ctx, const char* viewName, const char* rangeText, int* isTemporary) {
  // Three cases: a view alone selects a copy of that view; a range alone is made into a temporary
  // view on the range's own sheet; a range with a view is made on the view's sheet. isTemporary is
  // set only once the temporary view has been made and selected.
  Rng r{};
  if (rangeText && !ssPrsArea(ctx, rangeText, &r, ctx->curWin ? ctx->curWin->curSheet : 0)) return kMsgNoSuchView;
  std::string view;
  int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
  if (viewName) sheet = viewSheet(ctx, viewName, &view);
  if (!viewName || !rangeText) {
    if (!rangeText) {
      // A view alone: its own copy.
      return ssSetViewForPrint(ctx, view.c_str(), sheet) ? kMsgNoSuchView : 0;
    }
    sheet = r.sheet1;
  }
  char made[1100] = {};
  // The buffer goes into PrintRange holding the view's name, or empty for a range alone, and is
  // read afterwards as the name of the view to select and later delete.
  std::snprintf(made, sizeof made, "%s", view.c_str());
  if (PrintRange(ctx, &r, rangeText, viewName ? 0 : 1, made, 1, sheet) < 0) return kMsgNoSuchView;
  if (ssSetViewForPrint(ctx, made, sheet)) {
    // isTemporary is still 0 here, so the caller would not remove the new view; it has to go
    // before the error is returned.
    DelTempView(ctx, made, sheet);
    return kMsgNoSuchView;
  }
  *isTemporary = 1;
  return 0;
}

// Name and sheet of the temporary view, kept from ssSourceToView until releaseView, since
// DelTempView finds a view by these two and not by its id.
struct TempViewName {
  std::string name;
  int sheet = 0;
};
TempViewName gTemp;

void releaseView(SSX* ctx, int isTemporary, bool ownCopy) {
  PrintState& p = ps(ctx);
  // A borrowed view belongs to the window or to InsetState, and deleting it here would take it
  // from its owner. In either case the id and pointer are cleared below, so a second release does
  // nothing.
  if (p.prtViewId && ownCopy) ssDelPrintView(ctx, p.prtViewId);
  if (isTemporary && !gTemp.name.empty()) DelTempView(ctx, gTemp.name.c_str(), gTemp.sheet);
  gTemp = TempViewName{};
  p.prtViewId = 0;
  p.prtView = nullptr;
}

// The print view came from the window or the first-page view: not a copy to free.
bool gBorrowedView = false;

// Must run before anything that goes through ps. It drops page breaks left from earlier printing
// and sets both scales to 100, so that sizes are taken unscaled until ssSetInsetScaleFactors
// chooses others.
void startPrintState(SSX* ctx) {
  PrintState& p = AllocMemForPrintStruct(ctx);
  p.prtBreaks.clear();
  p.prtNumBreaks = p.prtNumRowBreaks = p.prtNumColBreaks = 0;
  ctx->printFlags |= SS_PRINTING;
  p.prtScaleX = p.prtScaleY = 100;
  p.prtClipFlags &= uint8_t(~PRT_CLIP_MONO);
  p.prtDevNum = int16_t(kvPrintDevice());
  SetUpCharFontsAndSizes(ctx, *SS_GET_DEF_FONT_INFO(ctx));
}

// The views are released first, because releaseView still reads the print state that
// FreeAndNullPrintVariables then gives up. References to the print state must not be used after
// this call.
void endPrintState(SSX* ctx, int isTemporary) {
  releaseView(ctx, isTemporary, !gBorrowedView);
  gBorrowedView = false;
  ctx->printFlags &= uint8_t(~SS_PRINTING);
  FreeAndNullPrintVariables(ctx);
}

}  // namespace

InsetState& ssInsetState(SSX* ctx) {
  // Allocated on first use, so a context that never takes part in an inset has none; code that
  // only looks must test ctx->inset for null, as ssForgetInsetFirstPage does.
  if (!ctx->inset) ctx->inset = new InsetState;
  ssFreePrintStateHook = ssFreePrintState;
  return *ctx->inset;
}

void ssForgetInsetFirstPage(SSX* ctx) {
  if (!ctx->inset || !ctx->inset->insetFirstPageView) return;
  ssDelPrintView(ctx, ctx->inset->insetFirstPageView);
  ctx->inset->insetFirstPageView = 0;
  // Clearing this makes the next ssPrintInset without a source measure the sheet again, which can
  // create a new first-page view.
  ctx->inset->sourceAreaKnown = 0;
}

// count / per is the number of units in an inch. With count 72 and per 1, a value of 100 becomes
// 100000 / 72 + 0.5 = 1389.39, cut to 1389 mils. Zero in either leaves the rectangle alone, as
// does 1000 to 1, which is mils already.
void ssConvertInstanceRectToMils(int32_t* r, double count, double per) {
  if (per == 0 || count == 0 || count == per * 1000) return;
  const double unitsPerInch = count / per;
  for (int i = 0; i < 4; ++i) r[i] = int32_t(std::trunc(r[i] * 1000 / unitsPerInch + 0.5));
}

int ssInsetKelToInsetP(SSX*, KelData d, InsetPlacement* out) {
  *out = InsetPlacement{};
  if (!KvIsArray(d)) return 1;
  // Units default to mils and change only when both numbers are present and positive, so half a
  // pair is ignored.
  double count = 1000, per = 1;
  const KelData units = element(d, 0);
  if (units && KvIsArray(units)) {
    double c = 0, p = 0;
    if (numberAt(units, 0, &c) && numberAt(units, 1, &p) && c > 0 && p > 0) {
      count = c;
      per = p;
    }
  }
  rectAt(d, 1, out->dest, nullptr);
  // The clip starts as the destination, so a clip with some numbers missing takes those from the
  // destination. This must come before the conversion, since both rectangles are converted
  // separately from the descriptor's units.
  std::copy(out->dest, out->dest + 4, out->clip);
  bool clipGiven = false;
  rectAt(d, 2, out->clip, &clipGiven);
  out->clipGiven = clipGiven;
  ssConvertInstanceRectToMils(out->dest, count, per);
  ssConvertInstanceRectToMils(out->clip, count, per);
  // Slots 2 and 3 are width and height and may not be negative; left and top may be.
  for (int i : {2, 3}) {
    out->dest[i] = std::max(out->dest[i], 0);
    out->clip[i] = std::max(out->clip[i], 0);
  }
  out->asIcon = intAt(d, 5, 0) != 0;
  double v = 0;
  // A scale is a percentage and counts as given only above 0 and below a million; otherwise the
  // default of 100 stays.
  if ((out->xScaleGiven = numberAt(d, 6, &v) && v > 0 && v < 1e6)) out->xScale = v;
  if ((out->yScaleGiven = numberAt(d, 7, &v) && v > 0 && v < 1e6)) out->yScale = v;
  const KelData mode = element(d, 8);
  if (mode && KvIsString(mode)) {
    const char* m = KvStrPtrFromDataPtr(mode);
    // Texts other than these two mean mode 0, the given scale. A number is kept unchecked, and
    // ssSetInsetScaleFactors treats values other than 0 and 2 as scale to fit.
    out->fitMode = std::strcmp(m, "scale to fit") == 0 ? 1 : std::strcmp(m, "scale if clips") == 0 ? 2 : 0;
  } else {
    out->fitMode = intAt(d, 8, 0);
  }
  out->keepProportions = intAt(d, 9, 0);
  out->center = intAt(d, 10, 0);
  out->fillFirst = intAt(d, 13, 1);
  out->stored14 = intAt(d, 14, 0);
  out->border = intAt(d, 15, 1);
  out->greyOut = intAt(d, 16, 0);
  return 0;
}

std::string ssGetErrInsViewStr(SSX*, const char* name) {
  char text[1200];
  // The name comes first: "Sales" gives "Sales: " followed by the translated message. A text
  // longer than the buffer is cut, never overrun.
  std::snprintf(text, sizeof text, "%s%s%s", name ? name : "", ": ", XLT("No such Chart, View or Range in SS doc"));
  return text;
}

void ssGetErrorInsViewDim(SSX* ctx, int, const char* name, int32_t* width, int32_t* height) {
  const std::string text = ssGetErrInsViewStr(ctx, name);
  const PrtFont f = errFont();
  *width = int32_t(ImgTextWidth(f.face, f.size, f.bold, f.italic, text.c_str(), int(text.size()))) + 2;
  *height = SSImgTextHeight(f.face, f.size, f.bold, f.italic, nullptr) + 2;
}

void ssDispErrorInsStr(SSX* ctx, const char* name, int32_t x, int32_t y) {
  const std::string text = ssGetErrInsViewStr(ctx, name);
  const PrtFont f = errFont();
  int ascent = 0;
  SSImgTextHeight(f.face, f.size, f.bold, f.italic, &ascent);
  const PrintState& p = ps(ctx);
  // y is the top of the text but drawing needs the baseline. While printing, the ascent shrinks
  // with the vertical scale: an ascent of 200 at 50% puts the baseline 100 below y.
  if (ctx->printFlags & SS_PRINTING) ascent = ascent * p.prtScaleY / 100;
  const int32_t* clip = (p.prtClipFlags & PRT_CLIP_PAGE_VALID) ? p.prtPageClip : nullptr;
  drawImgText(ctx, text.c_str(), 100, 100, x, y + ascent, f.face, f.size, f.bold, f.italic, 253, 0, 0, clip);
}

// The first element present among 1 to 5 decides the source: a view, an object, a range in 3 or 4,
// or a view and range pair. If that element is of the wrong kind or names nothing, the result is
// an error and later elements are not tried. On success either the print view is set or
// prtSourceObj with its flag, and callers test the flag before they touch prtView.
int ssSourceToView(SSX* ctx, KelData source, int* isTemporary, char* name) {
  PrintState& p = ps(ctx);
  p.prtSourceObj = nullptr;
  p.prtClipFlags &= uint8_t(~PRT_CLIP_SOURCE_OBJ);
  *isTemporary = 0;
  gBorrowedView = false;
  // Copied before any lookup, so the error text can show the name when resolving fails.
  copyName(name, nameOf(source));
  if (!source) {
    const uint32_t first = ctx->inset ? ctx->inset->insetFirstPageView : 0;
    // With no source the whole sheet is meant. A first-page view kept from measuring goes before
    // the window's own view, so a large sheet prints the same part that was measured.
    const uint32_t id = first ? first : ctx->curWin ? ctx->curWin->view : 0;
    gBorrowedView = true;
    return ssSetViewFromPrintFromVID(ctx, id);
  }
  if (!KvIsArray(source)) return kMsgNoSuchView;
  if (const KelData e = element(source, 1)) {
    if (!KvIsString(e)) return kMsgNoSuchView;
    std::string view;
    const int sheet = viewSheet(ctx, KvStrPtrFromDataPtr(e), &view);
    // The view must exist before it is selected, and a text that is only a sheet prefix leaves an
    // empty name, which is refused.
    if (view.empty() || GetView(ctx, view.c_str(), sheet) < 0) return kMsgNoSuchView;
    return ssSetViewForPrint(ctx, view.c_str(), sheet) ? kMsgNoSuchView : 0;
  }
  if (const KelData e = element(source, 2)) {
    if (!KvIsString(e)) return kMsgNoSuchView;
    SSObj* obj = GetNamedObj(ctx, KvStrPtrFromDataPtr(e));
    if (!obj) return kMsgNoSuchView;
    p.prtSourceObj = obj;
    p.prtClipFlags |= PRT_CLIP_SOURCE_OBJ;
    return 0;
  }
  for (int i : {3, 4})
    if (const KelData e = element(source, i)) {
      if (!KvIsString(e)) return kMsgNoSuchView;
      const int rc = rangeView(ctx, nullptr, KvStrPtrFromDataPtr(e), isTemporary);
      // The name is taken from the selected print view now, because endPrintState deletes the
      // temporary view by name after the print view has been released.
      if (*isTemporary) gTemp = TempViewName{p.prtView ? StrText(ctx, p.prtView->name) : "", p.prtView ? p.prtView->sheet : 0};
      return rc;
    }
  if (const KelData e = element(source, 5)) {
    if (!KvIsArray(e)) return kMsgNoSuchView;
    const KelData v = element(e, 0), r = element(e, 1);
    if ((v && !KvIsString(v)) || (r && !KvIsString(r)) || (!v && !r)) return kMsgNoSuchView;
    const char* viewName = v ? KvStrPtrFromDataPtr(v) : nullptr;
    if (viewName) {
      std::string view;
      const int sheet = viewSheet(ctx, viewName, &view);
      // The named view is checked before rangeView creates anything, so a bad name leaves no
      // temporary view to clean up.
      if (view.empty() || GetView(ctx, view.c_str(), sheet) < 0) return kMsgNoSuchView;
    }
    const int rc = rangeView(ctx, viewName, r ? KvStrPtrFromDataPtr(r) : nullptr, isTemporary);
    if (*isTemporary) gTemp = TempViewName{p.prtView ? StrText(ctx, p.prtView->name) : "", p.prtView ? p.prtView->sheet : 0};
    return rc;
  }
  return kMsgNoSuchView;
}

void ssInsGetObjDim(SSX* ctx, const SSObj* obj) {
  PrintState& p = ps(ctx);
  // An object has no title area, so its total size is its whole size. The title sizes must be
  // zeroed because ssSetInsetScaleFactors adds them to the totals.
  p.prtTotalWidth = obj ? obj->srcWidth : 0;
  p.prtTotalHeight = obj ? obj->srcHeight : 0;
  p.prtTitleWidth = p.prtTitleHeight = 0;
}

void InsInitObject(SSX* ctx) {
  PrintState& p = ps(ctx);
  SSObj* obj = p.prtSourceObj;
  if (!obj) return;
  // The object is placed at the origin at its full size; its position in the inset comes from the
  // x and y later handed to PrintAllGraphicObjs.
  obj->printRect[0] = obj->printRect[1] = 0;
  obj->printRect[2] = obj->srcWidth;
  obj->printRect[3] = obj->srcHeight;
  ssInsGetObjDim(ctx, obj);
}

// Lays out one page of 10000 by 10000 mils from the first cell of the sheet, makes a view of the
// range that fitted, and returns the id of a private copy. The caller owns that view and frees it
// with ssDelPrintView. A return of 0 means no view was kept. The print state must be started and
// hold no view, since this sets and clears prtViewId.
uint32_t ssGetViewForFirstPage(SSX* ctx, int32_t* width, int32_t* height) {
  PrintState& p = ps(ctx);
  const int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
  if (ssSetViewForPrint(ctx, "", sheet)) return 0;
  const uint32_t copy = p.prtViewId;
  auto fail = [&]() {
    ssDelPrintView(ctx, copy);
    p.prtViewId = 0;
    p.prtView = nullptr;
    return uint32_t(0);
  };
  if (InsInitialize(ctx, p.prtView, sheet, p.prtDevNum, p.prtDefFont, nullptr) != 0) return fail();
  // Headings take no room in an inset. The same zeroing follows InsInitialize when measuring and
  // when printing, so that the sizes agree.
  p.prtRowHdrWidth = p.prtColHdrHeight = 0;
  PrintPage page{}, next{};
  page.firstCol = ssViewColSpans(p.prtView)[0];
  page.firstRow = ssViewRowSpans(p.prtView)[0];
  int done = 0;
  if (!FormatPageSS(ctx, 10000, 10000, &page, &next, &done)) return fail();
  *width = page.width;
  *height = page.height;
  // The range runs from the first cell of the view to the last row and column that FormatPageSS
  // fitted on the page.
  Rng r{page.firstRow, page.lastRow, int16_t(page.firstCol), int16_t(sheet), int16_t(page.lastCol), int16_t(sheet)};
  char name[1100] = {};
  const int index = PrintRange(ctx, &r, nullptr, 1, name, 1, sheet);
  ssDelPrintView(ctx, copy);
  p.prtViewId = 0;
  p.prtView = nullptr;
  if (index < 0) return 0;
  // The view stays private to the inset: it leaves the document's temporary views.
  const int i = GetTempView(ctx, name, sheet);
  if (i < 0) return 0;
  const uint32_t id = zReadArray(ctx, ctx->doc->tempViews, nullptr, i, nullptr);
  // The copy is made before DelTempView removes the view it is made from.
  const uint32_t own = objCopy(ctx, id);
  DelTempView(ctx, name, sheet);
  return own;
}

// Chooses the print scales and the top left corner for a source of known size; prtTotalWidth,
// prtTotalHeight and the title sizes must be set before. The width and height returned are those
// at 100%, not the scaled ones.
void ssSetInsetScaleFactors(SSX* ctx, const InsetPlacement& pl, int32_t* x, int32_t* y, int32_t* width,
                            int32_t* height) {
  PrintState& p = ps(ctx);
  // At least 1, since an empty source would otherwise divide by zero in the fit below.
  const int32_t srcW = std::max(1, p.prtTitleWidth + p.prtTotalWidth), srcH = std::max(1, p.prtTitleHeight + p.prtTotalHeight);
  const int32_t W = pl.dest[2], H = pl.dest[3];
  std::copy(pl.clipGiven ? pl.clip : pl.dest, (pl.clipGiven ? pl.clip : pl.dest) + 4, p.prtPageClip);
  p.prtClipFlags |= PRT_CLIP_PAGE_VALID;
  *x = pl.dest[0];
  *y = pl.dest[1];
  const double sx = pl.xScaleGiven ? pl.xScale : 100, sy = pl.yScaleGiven ? pl.yScale : 100;
  int mode = pl.fitMode;
  if (mode == 0) {
    p.prtScaleX = int32_t(sx);
    p.prtScaleY = int32_t(sy);
  } else if (mode == 2) {
    // Mode 2 keeps the requested scale if the scaled source fits both ways, and otherwise becomes
    // scale to fit. A source of 4000 by 2000 at 100% does not fit 2000 by 1500, so it is fitted.
    if (int64_t(sx * srcW / 100) <= W && int64_t(sy * srcH / 100) <= H) {
      p.prtScaleX = int32_t(sx);
      p.prtScaleY = int32_t(sy);
    } else {
      mode = 1;
    }
  }
  if (mode != 0 && mode != 2) {
    // For 4000 by 2000 in 2000 by 1500 the ratios are 0.5 and 0.75, giving scales of 50 and 75.
    // Keeping proportions takes the smaller for both, so that neither side overflows. The
    // percentages are cut, not rounded up, for the same reason.
    double fx = double(W) / srcW, fy = double(H) / srcH;
    if (pl.keepProportions) fx = fy = std::min(fx, fy);
    p.prtScaleX = int32_t(fx * 100);
    p.prtScaleY = int32_t(fy * 100);
  }
  if (pl.center) {
    // Centering uses the scaled size: at 50% the same source is 2000 by 1000, so x stays and y
    // moves down by 250. A side larger than its rectangle is not moved.
    const int32_t w = int32_t(int64_t(srcW) * p.prtScaleX / 100), h = int32_t(int64_t(srcH) * p.prtScaleY / 100);
    if (w < W) *x += (W - w) / 2;
    if (h < H) *y += (H - h) / 2;
  }
  *width = srcW;
  *height = srcH;
  p.prtAreaLeft = *x;
  p.prtAreaTop = *y;
  p.prtAreaRight = *x + srcW - 1;
  p.prtAreaBottom = *y + srcH - 1;
}

int ssGetDocSourceArea(SSX* ctx, void*, KelData source, int32_t* width, int32_t* height) {
  startPrintState(ctx);
  PrintState& p = ps(ctx);
  int isTemporary = 0;
  char name[1100] = {};
  *width = *height = 1;
  int rc = ssSourceToView(ctx, source, &isTemporary, name);
  if (rc == 0) {
    // An object has no print view, so the flag decides which of the two is read; prtView is
    // null-prone in this branch and must not be used.
    if (p.prtClipFlags & PRT_CLIP_SOURCE_OBJ) {
      ssInsGetObjDim(ctx, p.prtSourceObj);
      *width = p.prtTotalWidth;
      *height = p.prtTotalHeight;
    } else {
      rc = InsInitialize(ctx, p.prtView, p.prtView->sheet, p.prtDevNum, p.prtDefFont, nullptr);
      p.prtRowHdrWidth = p.prtColHdrHeight = 0;
      if (rc == 0) {
        *width = p.prtTitleWidth + p.prtTotalWidth;
        *height = p.prtTitleHeight + p.prtTotalHeight;
      }
    }
  }
  // A source that cannot be used still gets a size, that of its error text, so the other document
  // has a rectangle in which to show it.
  if (rc) ssGetErrorInsViewDim(ctx, rc, name, width, height);
  // Only the whole sheet is cut down, and only above 10000 mils on a side. The current view is
  // released first because ssGetViewForFirstPage selects its own. If it fails, 0 is stored and the
  // next measure tries again.
  if (rc == 0 && !source && (*width > 10000 || *height > 10000)) {
    InsetState& st = ssInsetState(ctx);
    if (!st.insetFirstPageView) {
      releaseView(ctx, 0, !gBorrowedView);
      gBorrowedView = false;
      st.insetFirstPageView = ssGetViewForFirstPage(ctx, width, height);
    }
  }
  ssInsetState(ctx).sourceAreaKnown = 1;
  endPrintState(ctx, isTemporary);
  return rc;
}

int (*GEEXPORT_KvRenderIconObject)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) = nullptr;

KelData ssInsetSource(KelData package) { return element(package, 2); }

int ssPrintInset(SSX* ctx, void* device, KelData package, KelData descriptor) {
  InsetState& st = ssInsetState(ctx);
  st.device = device;
  // An inset shown as an icon needs neither the print state nor the source. Data that cannot be
  // extracted, or an unbound drawing function, prints nothing and still returns 0.
  if (intAt(descriptor, 5, 0) != 0) {
    HostInsetData inset{};
    const KelData data = element(descriptor, 4);
    if (!data || KvExtractInsetFromKEL(data, &inset) != 0) return 0;
    if (GEEXPORT_KvRenderIconObject)
      GEEXPORT_KvRenderIconObject(uintptr_t(device), package, uintptr_t(&inset), 3, uintptr_t(ctx->task));
    return 0;
  }
  const KelData source = ssInsetSource(package);
  // Measuring first gives a large sheet its first-page view before ssSourceToView looks for one.
  // It must happen before startPrintState below, since measuring starts and ends a print state of
  // its own.
  if (!source && !st.sourceAreaKnown) {
    int32_t w = 0, h = 0;
    ssGetDocSourceArea(ctx, nullptr, 0, &w, &h);
  }
  InsetPlacement pl;
  ssInsetKelToInsetP(ctx, descriptor, &pl);
  // The document's own page setup is borrowed: margins of zero and a page the size of the inset
  // make the layout fill the rectangle. From here on every path must reach the restore at the end,
  // so no early return may be added.
  const SSPageSetup savedSetup = ctx->doc->page;
  SSPageSetup& setup = ctx->doc->page;
  setup.left = setup.right = setup.top = setup.bottom = 0;
  setup.width = pl.dest[2];
  setup.height = pl.dest[3];
  startPrintState(ctx);
  PrintState& p = ps(ctx);
  void* savedDevice = p.prtDevice;
  p.prtDevice = device;
  int isTemporary = 0;
  char name[1100] = {};
  int rc = ssSourceToView(ctx, source, &isTemporary, name);
  const bool isObject = rc == 0 && (p.prtClipFlags & PRT_CLIP_SOURCE_OBJ);
  if (rc == 0) {
    if (isObject) InsInitObject(ctx);
    else rc = InsInitialize(ctx, p.prtView, p.prtView->sheet, p.prtDevNum, p.prtDefFont, nullptr);
  }
  // The error text takes the place of the source's size and so goes through the same fit and
  // centering rules.
  if (rc) {
    p.prtTitleWidth = p.prtTitleHeight = 0;
    ssGetErrorInsViewDim(ctx, rc, name, &p.prtTotalWidth, &p.prtTotalHeight);
  }
  p.prtRowHdrWidth = p.prtColHdrHeight = 0;
  p.prtBreaks.clear();
  p.prtNumBreaks = p.prtNumRowBreaks = p.prtNumColBreaks = 0;
  int32_t x = 0, y = 0, srcW = 0, srcH = 0;
  ssSetInsetScaleFactors(ctx, pl, &x, &y, &srcW, &srcH);
  int result = rc;
  if (rc) {
    ssDispErrorInsStr(ctx, name, x, y);
  } else {
    // The margins become the inset's origin only now, because centering may have moved x and y
    // away from the destination corner.
    setup.left = x;
    setup.top = y;
    p.mapLeft = x;
    p.mapTop = y;
    // Below 10% in either direction nothing is drawn; the message is left in the context's error
    // texts and the result is 1.
    if (p.prtScaleX < 10 || p.prtScaleY < 10) {
      char text[200];
      std::snprintf(text, sizeof text, XLT("Scaling factor %d%% too small. Should be greater than 10%%"),
                    std::max(p.prtScaleX, 1));
      ssSetTaskText(ctx, &ctx->errorTitle, XLT("Print To Fit failed"));
      ssSetTaskText(ctx, &ctx->errorText, text);
      result = 1;
    } else {
      bool draw = true;
      PrintPage page{};
      if (!isObject) {
        // A sheet that yields no page draws nothing at all, not even fill or border, and still
        // returns 0. Only the first page is ever drawn.
        if (!FormatSS(ctx, p.prtPageList, srcW, srcH) || p.prtPageList->pages.empty()) draw = false;
        else page = p.prtPageList->pages[0];
      }
      if (draw) {
        const int32_t d[4] = {pl.dest[0], pl.dest[1], pl.dest[2], pl.dest[3]};
        // The order matters: the fill goes under the content, the grey over it, and the border
        // last so that neither covers it. Edges are inclusive: left 100 with width 300 ends at
        // 399.
        if (pl.fillFirst) ssPrtClearBlock(ctx, d[0], d[1], d[0] + d[2] - 1, d[1] + d[3] - 1);
        if (isObject) PrintAllGraphicObjs(ctx, 0, 0, 0, 0, x, y);
        else DrawPage(ctx, x, y, &page, 0, 0, 0);
        if (pl.greyOut) ssPrtFillRect(ctx, d[0], d[1], d[0] + d[2] - 1, d[1] + d[3] - 1, 5, 253, 254);
        if (pl.border) {
          const int style = pl.border == 2 ? 2 : 0;
          const int32_t r = d[0] + d[2] - 1, b = d[1] + d[3] - 1;
          ssPrtLine(ctx, d[0], d[1], r, d[1], p.prtThinLine, style);
          ssPrtLine(ctx, r, d[1], r, b, p.prtThinLine, style);
          ssPrtLine(ctx, r, b, d[0], b, p.prtThinLine, style);
          ssPrtLine(ctx, d[0], b, d[0], d[1], p.prtThinLine, style);
        }
      }
      result = 0;
    }
  }
  // These go back to their resting values before endPrintState gives up the print state; the page
  // setup belongs to the document and can be restored after it.
  p.prtScaleX = p.prtScaleY = 100;
  p.prtDevice = savedDevice;
  p.prtClipFlags &= uint8_t(~(PRT_CLIP_PAGE_VALID | PRT_CLIP_SOURCE_OBJ));
  p.prtSourceObj = nullptr;
  endPrintState(ctx, isTemporary);
  ctx->doc->page = savedSetup;
  return result;
}

namespace {
// The context an inset array names; null when its uid is not an integer or unknown.
SSX* insetContext(KelData inset, int* status) {
  const KelData uid = element(inset, 1);
  SSX* ctx = nullptr;
  *status = uid && KvIsInt(uid) ? SSGetSSXFromUid(KvIntFromDataPtr(uid), &ctx) : 1;
  // A lookup that reports success without a context is turned into an error, so a null return
  // always comes with a nonzero status.
  if (!*status && !ctx) *status = 1;
  return *status ? nullptr : ctx;
}
}  // namespace

int16_t ssRenderAssociatedGraphic(void* device, uintptr_t inset, uintptr_t object) {
  int status = 0;
  SSX* ctx = insetContext(KelData(inset), &status);
  // An unknown context returns the lookup's status; otherwise the result is that of ssPrintInset.
  if (!ctx) return int16_t(status);
  ssInsetState(ctx).device = device;
  return int16_t(ssPrintInset(ctx, device, KelData(inset), KelData(object)));
}

int ssMeasureInsetObject(uintptr_t inset, uintptr_t* units, uintptr_t* size) {
  int status = 0;
  SSX* ctx = insetContext(KelData(inset), &status);
  if (!ctx) {
    if (units) *units = 0;
    if (size) *size = 0;
    return 0;
  }
  int32_t w = 0, h = 0;
  // The result code is dropped on purpose of the contract: a source that cannot be used still
  // returns 1 with the size of its error text.
  ssGetDocSourceArea(ctx, nullptr, element(KelData(inset), 2), &w, &h);
  if (units) {
    // These match the units pair that ssInsetKelToInsetP reads: 1000 units to 1 inch, so a
    // descriptor that sends them back needs no conversion.
    KelData u = KvMakeArray(0);
    u = KvAddIntToArray(u, 0, 1000);
    u = KvAddIntToArray(u, 1, 1);
    u = KvAddIntToArray(u, 2, 0);
    u = KvAddStrToArray(u, 3, "mils");
    *units = uintptr_t(u);
  }
  if (size) {
    KelData s = KvMakeArray(0);
    s = KvAddIntToArray(s, 0, w);
    s = KvAddIntToArray(s, 1, h);
    *size = uintptr_t(s);
  }
  return 1;
}
