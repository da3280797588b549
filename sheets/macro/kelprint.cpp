// Page setup, headers and footers and printing for macros. The records and the
// print job belong to the printing code; these built-ins convert them from and to
// macro arrays, check the values a dialog cannot refuse itself, and keep the page
// breaks, the windows and a shown preview in step. A temporary view made to print a
// range never outlives the built-in, whatever way it ends.
#include "kelprint.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "attrpool.h"
#include "hdrftr.h"
#include "kelcall.h"
#include "kelpreview.h"
#include "kelrange.h"
#include "kelrangetext.h"
#include "kelstate.h"
#include "objtable.h"
#include "prtlayout.h"
#include "refparse.h"
#include "refstr.h"
#include "ssjvreport.h"
#include "startup.h"
#include "undo.h"
#include "verify.h"
#include "views.h"
#include "winlayout.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// The longest break list a macro is given.
constexpr size_t kBreakListMax = 2000;

// Opens an undo step and closes it with nothing recorded between. The built-ins that use it run it
// last, once their changes are already stored in the document.
void emptyUndoStep(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

bool pageBreaksShown(SSX* ctx) { return ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS; }

// The page breaks are worked out again and the window forgets where it last drew them.
void breaksChanged(SSX* ctx) {
  if (ctx->curWin) ctx->curWin->cachedPos[0] = ctx->curWin->cachedPos[1] = -1;
  // With the breaks hidden nothing is computed, so a caller that switches them on has to set the
  // flag before it calls this.
  if (pageBreaksShown(ctx)) SSGetPageBreaks(ctx, 1, 1, 0, 0);
}

// Does nothing unless a preview is running. The table and its entries are tested one by one
// because a build may lack the preview or part of it. The null argument carries no view text, just
// as preview command 3 passes null for an empty one.
void reformatPreview(SSX* ctx) {
  const SSPreviewOps* ops = ssPreviewOps();
  if (ops && ops->running && ops->running(ctx) && ops->reformat) ops->reformat(ctx, nullptr);
}

// A null slot means the macro gave no value there. For the optional slots of a page setup the
// document's present value then stays.
bool present(KelData a, int i) { return KvArrayElement(a, i) != KV_NULL; }

// Inches as thousandths, rounded; out-of-range values are held to what the record keeps.
int32_t mils(KelData a, int i) {
  // 8.5 inches becomes 8500. The limits of 2,000,000,000 lie inside the 32-bit range, so the
  // rounded result at the end fits its type.
  const double v = KvFloatFromArray(a, i) * 1000.0;
  // The negated comparison also catches a NaN, which compares false with everything. The inner
  // test then separates the two cases: a NaN gives 0, a very low number gives the lower limit.
  if (!(v > -2e9)) return v != v ? 0 : -2000000000;
  if (v > 2e9) return 2000000000;
  return int32_t(std::lround(v));
}

// Gives exactly 1 or 0 instead of the mask itself, so the result can be compared with the on/off
// arguments of SSSetPageSetup and handed to a macro.
int bit(uint8_t flags, uint8_t b) { return (flags & b) ? 1 : 0; }

std::string cut(const char* text) { return ssKelCut(text); }

// Gives an empty text when there is no window or when the window's view id leads to no object.
std::string currentViewName(SSX* ctx) {
  if (!ctx->curWin) return {};
  const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  if (!v) return {};
  char out[2300];
  // The sheet prefix is kept for an unnamed view, so the text splits into its sheet.
  xgetviewstr(ctx, out, v, 1, 0);
  return cut(out);
}

// Holds a page count to what a 16-bit field can carry: -1 becomes 0 and 40000 becomes 32767.
int16_t clampCount(int v) { return int16_t(v < 0 ? 0 : v > 32767 ? 32767 : v); }

// The temporary views of a printed range, deleted and the range flag cleared when the
// built-in ends, also by a macro error.
struct TempViews {
  SSX* ctx;
  std::vector<PrintViewEntry> views;
  // May run twice. The list is emptied after the deletions, so the destructor finds nothing more
  // to delete when the built-in has already called this itself.
  void drop() {
    for (const PrintViewEntry& v : views) DelTempView(ctx, v.viewName.c_str(), v.sheet);
    views.clear();
    // Cleared even when the list is empty, because ssKelReadPrintJob sets the flag before it has
    // made the first view.
    ctx->printFlags &= uint8_t(~SS_RANGE_VIEWS);
  }
  ~TempViews() { drop(); }
};

}  // namespace

PrintViewEntry ssKelSplitView(SSX* ctx, const std::string& text) {
  int length = 0, sheet = 0;
  // A prefix of length 0 counts as none: the whole text is then the view name and the sheet is 0.
  if (IsPlatePrefix(ctx, text.c_str(), &length, &sheet) && length > 0)
    return PrintViewEntry{text.substr(size_t(length)), sheet};
  return PrintViewEntry{text, 0};
}

// ---- page setup -------------------------------------------------------------------

KelData SSKelGetPageSetup(SSX* ctx) {
  const SSPageSetup& p = ctx->doc->page;
  KelData a = KvMakeArray(17);
  // The order here fixes array slots 0 to 5, and SSKelSetPageSetup reads the same order back.
  // Thousandths become inches, so 8500 is given as 8.5.
  const int32_t sizes[6] = {p.width, p.height, p.left, p.right, p.top, p.bottom};
  for (int i = 0; i < 6; ++i) a = KvAddFloatToArray(a, i, sizes[i] / 1000.0);
  int i = 6;
  // These flags fill slots 6 to 10 in the order listed, so reordering them would change what a
  // macro reads from each slot.
  for (uint8_t b : {PAGE_LANDSCAPE, PAGE_HCENTRE, PAGE_VCENTRE, PAGE_HEADERS, PAGE_DOUBLE})
    a = KvAddIntToArray(a, i++, bit(p.flags, b));
  a = KvAddIntToArray(a, 11, bit(p.flags, PAGE_FIT));
  // A count of 0 leaves its slot null. SSKelSetPageSetup takes a null slot as "keep the present
  // count", so an array read here can be handed back unchanged.
  if (p.pagesWide) a = KvAddIntToArray(a, 12, p.pagesWide);
  if (p.pagesTall) a = KvAddIntToArray(a, 13, p.pagesTall);
  a = KvAddIntToArray(a, 14, bit(p.flags, PAGE_NOT_BEYOND));
  a = KvAddIntToArray(a, 15, p.grid & 1);
  a = KvAddIntToArray(a, 16, p.paper);
  return a;
}

int SSSetPageSetup(SSX* ctx, int landscape, int printHeaders, int32_t left, int32_t right, int32_t top,
                   int32_t bottom, int32_t width, int32_t height, int fit, int pagesWide, int pagesTall,
                   int notBeyond) {
  // Works on the live record, so the comparison with the old values has to come before the first
  // store. The on/off arguments must be exactly 0 or 1, or an unchanged flag would count as
  // changed.
  SSPageSetup& p = ctx->doc->page;
  bool changed = false;
  if (pageBreaksShown(ctx)) {
    // The page counts matter for the comparison just while fitting is on. They are clamped first,
    // so that a count of 40000 equals the 32767 stored for it by an earlier call.
    changed = bit(p.flags, PAGE_LANDSCAPE) != landscape || p.left != left || p.right != right || p.top != top ||
              p.bottom != bottom || bit(p.flags, PAGE_HEADERS) != printHeaders || p.width != width ||
              p.height != height || bit(p.flags, PAGE_FIT) != fit ||
              (fit && (p.pagesWide != clampCount(pagesWide) || p.pagesTall != clampCount(pagesTall)));
  }
  // A remote client lays its pages out itself: it hears of the fitting changing.
  if (bit(p.flags, PAGE_FIT) != fit && ctx->curWin && ctx->curWin->remoteId) changed = true;
  auto setBit = [&](uint8_t b, int on) { p.flags = uint8_t(on ? p.flags | b : p.flags & ~b); };
  setBit(PAGE_LANDSCAPE, landscape);
  setBit(PAGE_HEADERS, printHeaders);
  setBit(PAGE_FIT, fit);
  setBit(PAGE_NOT_BEYOND, notBeyond);
  p.left = left;
  p.right = right;
  p.top = top;
  p.bottom = bottom;
  p.width = width;
  p.height = height;
  p.pagesWide = clampCount(pagesWide);
  p.pagesTall = clampCount(pagesTall);
  // Set even when the new values equal the old ones, and regardless of what the function returns.
  ctx->doc->modified = 1;
  if (changed) breaksChanged(ctx);
  return changed ? 1 : 0;
}

KelData SSKelSetPageSetup(SSX* ctx, KelData setup) {
  const int32_t width = mils(setup, 0), height = mils(setup, 1);
  const int32_t left = mils(setup, 2), right = mils(setup, 3), top = mils(setup, 4), bottom = mils(setup, 5);
  // The sum is made in 64 bits because two margins held at 2,000,000,000 would overflow 32.
  // Margins that use up the whole page are refused too: 4250 + 4250 on a width of 8500 raises the
  // error.
  if (int64_t(left) + right >= width) SSKelAbort(ctx, 4135, nullptr, XLT("Margins exceed page width"));
  if (int64_t(top) + bottom >= height) SSKelAbort(ctx, 4135, nullptr, XLT("Margins exceed page height"));
  SSPageSetup& p = ctx->doc->page;
  // Centring and the double flag have no parameter in SSSetPageSetup, so they are stored here
  // directly, as are the grid bit and the paper below. None of them counts towards the changed
  // result.
  auto setBit = [&](uint8_t b, bool on) { p.flags = uint8_t(on ? p.flags | b : p.flags & ~b); };
  setBit(PAGE_HCENTRE, KvBoolFromArray(setup, 7));
  setBit(PAGE_VCENTRE, KvBoolFromArray(setup, 8));
  setBit(PAGE_DOUBLE, KvBoolFromArray(setup, 10));
  const int fit = KvBoolFromArray(setup, 11);
  // Starts from the stored counts, so a null slot keeps them.
  int wide = p.pagesWide, tall = p.pagesTall;
  if (present(setup, 12)) {
    wide = KvIntFromArray(setup, 12);
    // A count below 1 is refused while fitting is on. With fitting off it is accepted, and
    // SSSetPageSetup stores a negative one as 0.
    if (fit && wide < 1) SSKelAbort(ctx, 4135, nullptr, XLT("Pages wide should be > 0"));
  }
  if (present(setup, 13)) {
    tall = KvIntFromArray(setup, 13);
    if (fit && tall < 1) SSKelAbort(ctx, 4135, nullptr, XLT("Pages tall should be > 0"));
  }
  const int notBeyond = present(setup, 14) ? KvBoolFromArray(setup, 14) : bit(p.flags, PAGE_NOT_BEYOND);
  // Replaces the lowest bit and keeps the other bits of the field as they were.
  if (present(setup, 15)) p.grid = uint8_t((p.grid & ~1) | KvBoolFromArray(setup, 15));
  if (present(setup, 16)) p.paper = uint8_t(KvIntFromArray(setup, 16));
  const int changed = SSSetPageSetup(ctx, KvBoolFromArray(setup, 6), KvBoolFromArray(setup, 9), left, right, top,
                                     bottom, width, height, fit, wide, tall, notBeyond);
  if (changed) {
    SSJVSmallHammer(ctx);
    ssKelRepaintAll(ctx);
  }
  // Runs even when the layout did not count as changed, since centring, grid and paper are left
  // out of that result but still belong to the page setup.
  reformatPreview(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

// ---- headers and footers ----------------------------------------------------------

KelData SSKelGetHdrsFtrs(SSX* ctx) { return KelData(SSGetHdrsFtrs(ctx, ctx->doc->hdrsFtrs)); }

KelData SSKelSetHdrsFtrs(SSX* ctx, KelData array) {
  // The result goes back to the macro as a number, and no error is raised here. The preview is
  // reformatted whatever the result was.
  const int result = SSSetHdrsFtrs(ctx, uintptr_t(array), &ctx->doc->hdrsFtrs, &ctx->doc->page);
  reformatPreview(ctx);
  emptyUndoStep(ctx);
  return KvMakeIntData(result);
}

KelData SSKelGetHdrFtrSizes(SSX* ctx) {
  int32_t header = 0, footer = 0;
  getMaxHdrFtrHeight(ctx, ctx->doc->hdrsFtrs, &header, &footer);
  KelData a = KvMakeArray(4);
  // Slots 0 and 1 are the top and bottom margins, 2 and 3 the greatest header and footer heights,
  // all turned from thousandths into inches.
  const int32_t values[4] = {ctx->doc->page.top, ctx->doc->page.bottom, header, footer};
  for (int i = 0; i < 4; ++i) a = KvAddFloatToArray(a, i, values[i] / 1000.0);
  return a;
}

// ---- page breaks ------------------------------------------------------------------

KelData SSKelPageBreakList(SSX* ctx, KelData view) {
  // Without a text argument the list is that of the current window's view. With no window the id
  // is 0.
  uint32_t id = ctx->curWin ? ctx->curWin->view : 0;
  if (KvIsString(view)) {
    const std::string text = cut(KvStrPtrFromDataPtr(view));
    int length = 0, sheet = 0;
    // Without a prefix both values are set back to 0, because the view name is read from text plus
    // length on the next line.
    if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet)) length = 0, sheet = 0;
    const int index = GetView(ctx, text.c_str() + length, sheet);
    if (index < 0) SSKelAbort(ctx, 4135, text.c_str(), XLT("Unknow view name"));
    id = zReadArray(ctx, ctx->doc->views, nullptr, index, nullptr);
  }
  const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, id));
  std::string list;
  // The object is confirmed to be a view before its break list is read. Anything else gives an
  // empty list, not an error.
  const uint32_t breaks = v && ObjType(ctx, id) == SS_TYPE_VIEW ? v->pageBreaks : 0;
  for (int i = 0, n = breaks ? zSizeArray(ctx, breaks) : 0; i < n; ++i) {
    const uint32_t b = zReadArray(ctx, breaks, nullptr, i, nullptr);
    char item[48];
    // A column break is stored with its low 16 bits inverted, which sets bit 0x8000 for low column
    // numbers. Column 3 is kept as 0xFFFC, and 0xFFFF ^ 0xFFFC gives 3 again. A value without that
    // bit is a row number.
    if (b & 0x8000) getcolstr(ctx, item, int(0xFFFFu ^ (b & 0xFFFF)));
    else getrowstr(ctx, item, int(b), 2);
    // The comma is counted as well. A break that would pass the limit ends the list whole, so a
    // macro does not get half a reference.
    const size_t grown = list.size() + (list.empty() ? 0 : 1) + std::strlen(item);
    if (grown > kBreakListMax) break;
    if (!list.empty()) list += ",";
    list += item;
  }
  KelData a = KvMakeArray(1);
  return KvAddStrToArray(a, 0, list.c_str());
}

KelData SSKelPageBreaksToggle(SSX* ctx) {
  ctx->doc->calcFlags[0] ^= CALC1_PAGE_BREAKS;
  // Has to follow the flip, since breaksChanged reads the flag to decide whether there are breaks
  // to compute.
  breaksChanged(ctx);
  ssKelRepaintAll(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

// ---- the print job ----------------------------------------------------------------

int ssKelReadPrintJob(SSX* ctx, KelData job, bool background, PrintRequest* req,
                      std::vector<PrintViewEntry>* temps) {
  const std::string rangeText = cut(KvStrPtrFromArray(job, 12));
  const KelData views = KvArrayElement(job, 10);
  if (!rangeText.empty()) {
    Rng r{};
    // The range text is checked and read before the range flag is set, so a text that fails leaves
    // no state behind for the caller to undo.
    if (VfyPrompt(ctx, 1, rangeText.c_str(), 1) != 0 || Read1(ctx, 1, rangeText.c_str(), &r) != PROMPT_OK)
      return 20576;
    ctx->printFlags |= SS_RANGE_VIEWS;
    const std::string first = KvIsArray(views) ? cut(KvStrPtrFromArray(views, 0))
                              : KvIsString(views) ? cut(KvStrPtrFromDataPtr(views))
                                                  : std::string();
    // A range over sheets 2 to 4 gives three entries, one per sheet. The view name from the job is
    // used for a single sheet alone; for several, PrintRange starts from an empty name.
    for (int s = r.sheet1; s <= r.sheet2; ++s) {
      char name[1100] = "";
      if (r.sheet1 == r.sheet2) std::snprintf(name, sizeof name, "%s", first.c_str());
      Rng one = r;
      one.sheet1 = one.sheet2 = int16_t(s);
      // The name buffer is handed over writable and read again afterwards to fill the entry. A
      // sheet for which the call gives a negative result is left out of the job.
      if (PrintRange(ctx, &one, rangeText.c_str(), KvIntFromArray(job, 13), name, 1, s) < 0) continue;
      req->views.push_back(PrintViewEntry{cut(name), s});
      // The second list is what the caller deletes from, so a view has to enter it as soon as it
      // exists.
      temps->push_back(req->views.back());
    }
  } else if (KvIsArray(views)) {
    for (int i = 0; i < KvArraySize(views); ++i) req->views.push_back(ssKelSplitView(ctx, cut(KvStrPtrFromArray(views, i))));
  } else if (KvIsString(views) || views == KV_NULL) {
    // A null slot means the view of the current window.
    const std::string text = views == KV_NULL ? currentViewName(ctx) : cut(KvStrPtrFromDataPtr(views));
    if (background && !text.empty() && text[0] == '=') {
      if (!SSExtractViewsForBGPrint(ctx, text.c_str(), &req->views) || req->views.empty()) return -1;
    } else {
      req->views.push_back(ssKelSplitView(ctx, text));
    }
  } else {
    SSFault(ctx, __FILE__, __LINE__);
  }
  const std::string kind = KvStrPtrFromArray(job, 14);
  req->deviceKind = int16_t(kind == "PCL5" ? 3 : kind == "WinGDI" ? 4 : 1);
  req->deviceName = kind;
  req->finishText1 = KvStrPtrFromArray(job, 0);
  req->colorDevice = KvIntFromArray(job, 1);
  req->finishInt1 = KvIntFromArray(job, 2);
  req->finishInt2 = KvIntFromArray(job, 3);
  // A non-zero slot 4 asks for all pages, and slots 5 to 8 are then not read.
  if (KvIntFromArray(job, 4)) {
    req->firstPage = 1;
    req->lastPage = 9999;
    req->firstAcross = req->lastAcross = 0;
  } else {
    req->firstPage = KvIntFromArray(job, 5);
    req->lastPage = KvIntFromArray(job, 6);
    req->firstAcross = KvIntFromArray(job, 7);
    req->lastAcross = KvIntFromArray(job, 8);
  }
  req->finishText2 = KvStrPtrFromArray(job, 11);
  if (KvIsArray(KvArrayElement(job, 15))) req->finishArray = uintptr_t(KvArrayElement(job, 15));
  req->rangeText = rangeText;
  req->font = *SS_GET_DEF_FONT_INFO(ctx);
  // Orientation, centring and headers come from the document's page setup and not from the job
  // array, so a macro has to store a page setup before it prints.
  const uint8_t flags = ctx->doc->page.flags;
  req->landscape = bit(flags, PAGE_LANDSCAPE);
  req->centerHoriz = bit(flags, PAGE_HCENTRE);
  req->centerVert = bit(flags, PAGE_VCENTRE);
  req->printHeaders = bit(flags, PAGE_HEADERS);
  return 0;
}

KelData SSKelPrintDoc(SSX* ctx, KelData job, KelData file) {
  PrintRequest req;
  // Declared before the job is read, so its destructor also deletes the views made so far when the
  // reading itself raises a macro error.
  TempViews temps{ctx, {}};
  int status = ssKelReadPrintJob(ctx, job, true, &req, &temps.views);
  // A "=" text that names no views ends the built-in quietly with null.
  if (status < 0) return KV_NULL;
  // A positive status is the message number of a range text that did not read, and that text then
  // becomes the subject of the error.
  std::string subject = status ? cut(KvStrPtrFromArray(job, 12)) : std::string(), message;
  if (status == 0) {
    const std::string path = KvIsString(file) ? cut(KvStrPtrFromDataPtr(file)) : std::string();
    // An error already pending on the context is reported in place of starting a job. After that a
    // file name selects the formula listing, and no name selects printing.
    if (ctx->kelError) status = ctx->kelError;
    else if (!path.empty()) status = PrintFormulas(ctx, &req, path.c_str());
    else status = PrintSS(ctx, &req);
    // The job leaves its failure's title and text on the context.
    subject = ctx->kelErrorSubject[0] ? ctx->kelErrorSubject : ctx->errorTitle ? ctx->errorTitle : "";
    message = ctx->kelErrorMsg[0] ? ctx->kelErrorMsg : ctx->errorText ? ctx->errorText : "";
  }
  // The error texts are copied into strings above, so they no longer depend on the context while
  // the views are deleted. The error itself is raised after this.
  temps.drop();
  if (status) SSKelAbort(ctx, status, subject.c_str(), message.c_str());
  return KV_NULL;
}
