// The page set-up and header/footer functions of the macro surface. A change of the
// page's size, place or margins moves and scales the drawing onto the new printable
// area in one of six ways (an undoable step), and a presentation's masters are made
// again for the new page.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvt_text.h"
#include "cvtpage.h"
#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshell.h"
#include "getemplate.h"
#include "geview.h"
#include "grmacro.h"
#include "kvvalue.h"

namespace {

constexpr int kUndoPrintInfo = 23;
constexpr int kPokePrintOrigin = 10215;
// The upper bound for the page's position and size, in thousandths of the macros' unit: 128000 is
// 128 units.
constexpr int32_t kCanvas = 128000;
// The macros see the page's position relative to this point: grFillPrintInfo subtracts it and
// grSetPrintInfo adds it again.
constexpr int32_t kOriginX = 59750, kOriginY = 58000;
constexpr uint32_t kBorder = 0x01, kCropMarks = 0x02, kRegistration = 0x04, kLandscape = 0x10;

KelData element(KelData a, int i) {
  return KvIsArray(a) && i >= 0 && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL;
}
bool given(KelData a, int i) { return !KvIsNullWord(element(a, i)); }
double number(KelData a, int i) { return KvFloatFromDataPtr(element(a, i)); }
// Turns a macro measure into thousandths, rounded to the nearest by the added half: 1.2347 becomes
// 1235.2 and then 1235. Clearly negative input stays negative, which callers use to refuse it.
int32_t measure(double v) { return int32_t(std::trunc((v + 0.0005) * 1000)); }

void setBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// The printable area: the page less its margins, both edges counted.
Extent printableArea(const GePrintInfo& p) {
  // With pageX 59750, a width of 8500 and side margins of 1000, left is 60750 and right is 67249.
  // As both edges count, that is 67249 - 60750 + 1 = 6500 wide.
  return {p.pageX + p.margins[0], p.pageY + p.margins[1], p.pageX + p.pageWidth - p.margins[2] - 1,
          p.pageY + p.pageHeight - p.margins[3] - 1};
}

// Picks the print record for a mode argument. Without one, the header/footer setter gets the
// record of mode 1 and the two getters get grGetPrint's. The answer can be null, which the callers
// test.
GePrintInfo* recordOf(GE* ge, KelData args, int i, bool hasDefault) {
  if (!given(args, i)) return hasDefault ? getPrintInfoFromMode(ge, 1) : grGetPrint(ge);
  return getPrintInfoFromMode(ge, KvIntFromDataPtr(element(args, i)));
}

}  // namespace

// Tells whether the printable area or the orientation differs. Paper size, bleed, marks and
// header/footer are left out, since a change of those does not move the drawing.
int is_new_pinfo(GE*, const GePrintInfo* a, const GePrintInfo* b) {
  return std::memcmp(a->margins, b->margins, sizeof a->margins) != 0 || a->pageX != b->pageX || a->pageY != b->pageY ||
         a->pageWidth != b->pageWidth || a->pageHeight != b->pageHeight ||
         (a->flags & kLandscape) != (b->flags & kLandscape);
}

// Turns n, the new printable area, into the rectangle the old area o shall land on, then scales
// the pages from o to n. Both have inclusive edges. An unknown scaleMode returns scaleMode - 1
// before any undo or scaling, so 0 gives -1; success gives 0.
int grRescalePage(GE* ge, const Extent& o, Extent n, const GePrintInfo* old, int printMode, int scaleMode, int undo) {
  const double ow = double(o.right) - o.left + 1, oh = double(o.bottom) - o.top + 1;
  const double nw = double(n.right) - n.left + 1, nh = double(n.bottom) - n.top + 1;
  // Places a w by h rectangle in the middle of n and stores it in n. For n from 0 to 999 and w
  // 500, left is 250 and right is 749. A size larger than n sticks out evenly on both sides.
  auto centred = [&](double w, double h) {
    const int32_t left = n.left + int32_t(std::trunc((nw - w) * 0.5)), top = n.top + int32_t(std::trunc((nh - h) * 0.5));
    n = {left, top, left + int32_t(w) - 1, top + int32_t(h) - 1};
  };
  switch (scaleMode) {
    // Keeps the old size and moves its top left corner to that of the new area.
    case 1:
      n.right = n.left + (o.right - o.left);
      n.bottom = n.top + (o.bottom - o.top);
      break;
    // Keeps the old size and moves centre onto centre. With o from 0 to 999 and n from 0 to 1999,
    // the centres are 499 and 999, so left becomes 500 and right 1499.
    case 2: {
      const int32_t left = o.left + int32_t(std::trunc((double(n.left) + n.right) * 0.5)) -
                           int32_t(std::trunc((double(o.left) + o.right) * 0.5));
      const int32_t top = o.top + int32_t(std::trunc((double(n.top) + n.bottom) * 0.5)) -
                          int32_t(std::trunc((double(o.top) + o.bottom) * 0.5));
      n = {left, top, left + (o.right - o.left), top + (o.bottom - o.top)};
      break;
    }
    // Takes the new area as it is, so width and height may scale by different factors.
    case 3: break;
    // The smaller ratio keeps the proportions and fits both ways: 1000 by 1000 into 2000 by 1500
    // uses 1.5 and gives 1500 by 1500.
    case 4: {
      const double m = std::min(nh / oh, nw / ow);
      centred(std::trunc(ow * m), std::trunc(oh * m));
      break;
    }
    // Modes 5 and 6 also keep the proportions but fit one side only: 5 fills the height and 6 the
    // width, and the other side may run past the area.
    case 5: centred(std::trunc(nh / oh * ow), std::trunc(oh * (nh / oh))); break;
    case 6: centred(std::trunc(ow * (nw / ow)), std::trunc(nw / ow * oh)); break;
    default: return scaleMode - 1;
  }
  // The undo step is recorded before the pages are scaled and after n has its final value, so it
  // holds the rectangles really used.
  if (undo) {
    setUndo(ge, kUndoPrintInfo, 1);
    copyPrintInfoToUndoList(ge, old, printMode, scaleMode);
    const int32_t a[4] = {o.left, o.top, o.right, o.bottom}, b[4] = {n.left, n.top, n.right, n.bottom};
    copyPrintScaleInfoToUndoList(ge, printMode, scaleMode, a, b);
  }
  grScalePages(ge, o, n);
  if (printMode == 1 || printMode == 3 || printMode == 7) grScaleTemplate(ge, o, n, printMode);
  return 0;
}

// Moves the drawing from the old record's printable area to the new one's and, in a presentation
// with a template, makes the masters again. Print modes 4, 5 and 6 stop before the masters. The
// caller must already have changed the record and pass its earlier copy as old.
void grSetNewPrintInfo(GE* ge, const GePrintInfo* now, const GePrintInfo* old, int printMode, int scaleMode) {
  grRescalePage(ge, printableArea(*old), printableArea(*now), old, printMode, scaleMode, 1);
  Template* tm = ge->tmpl;
  if (ge->docKind != 2 || !tm || printMode == 4 || printMode == 5 || printMode == 6) return;
  // Modes 7 and 8 make the notes masters, the others the slide masters; the last two arguments of
  // grCreateTemplateMasters select which.
  const bool notes = printMode == 7 || printMode == 8;
  // Masters are made over the slides themselves, not over a master view's table.
  const bool parked = tm->pageCount > 0;
  // The page table in use is noted before grRestoreOldPageInfo replaces it, and put back after the
  // loop. The loop therefore reads ge->pageCount afresh and not count, which belongs to the noted
  // table.
  const int32_t count = ge->pageCount, current = ge->curPage, next = ge->nextPage;
  Page* const pages = ge->pages;
  Pagelist* const list = ge->viewList;
  if (parked) grRestoreOldPageInfo(ge);
  // These flags are set just for the loop and cleared straight after it.
  tm->changeFlags[0] = 0x43, tm->changeFlags[1] = 0x08;
  for (int p = 0; p < ge->pageCount; p++) grCreateTemplateMasters(ge, p, notes ? 0 : 1, notes ? 1 : 0);
  tm->changeFlags[0] = tm->changeFlags[1] = 0;
  if (parked) {
    ge->pageCount = count, ge->curPage = current, ge->nextPage = next;
    ge->pages = pages, ge->viewList = list;
  }
}

// The elements have the same order and units as the array grSetPrintInfo reads, so a macro can get
// the array, change an element and hand it back. Margins are stored left, top, right, bottom but
// passed top, bottom, left, right.
void grFillPrintInfo(GE*, KelData* result, const GePrintInfo* p) {
  KelData a = KvMakeArray(16);
  const double values[7] = {p->paperHeight / 1000.0, p->paperWidth / 1000.0, p->margins[1] / 1000.0,
                            p->margins[3] / 1000.0,  p->margins[0] / 1000.0, p->margins[2] / 1000.0,
                            p->bleed / 1000.0};
  for (int i = 0; i < 7; i++) a = KvAddFloatToArray(a, i, values[i]);
  a = KvAddIntToArray(a, 7, (p->flags & kLandscape) ? 1 : 0);
  a = KvAddIntToArray(a, 8, (p->flags & kCropMarks) ? 1 : 0);
  a = KvAddIntToArray(a, 9, (p->flags & kRegistration) ? 1 : 0);
  a = KvAddIntToArray(a, 10, (p->flags & kBorder) ? 1 : 0);
  a = KvAddStrToArray(a, 11, p->made == 3 ? "PCL5" : "PostScript");
  a = KvAddFloatToArray(a, 12, (p->pageX - kOriginX) / 1000.0);
  a = KvAddFloatToArray(a, 13, (p->pageY - kOriginY) / 1000.0);
  a = KvAddFloatToArray(a, 14, p->pageWidth / 1000.0);
  a = KvAddFloatToArray(a, 15, p->pageHeight / 1000.0);
  *result = a;
}

// Takes the scale mode, the print mode and the array of settings. A null or missing setting keeps
// its value. The record is edited in place, the derived page origin is kept in step, and only then
// is the drawing rescaled.
char* grSetPrintInfo(GE* ge, KelData args, KelData*) {
  const KelData info = element(args, 2);
  if (!KvIsArray(info)) return grMessageString(ge, 23600);
  const bool window = ge->shell != nullptr;
  // Noted before updateScrollArea and the rescaling, so that the same spot can be scrolled to at
  // the end.
  const int32_t scrollX = ge->scrollPosX + ge->scrollArea[0], scrollY = ge->scrollPosY + ge->scrollArea[1];
  int scaleMode = given(args, 0) ? KvIntFromDataPtr(element(args, 0)) : 0;
  // A negative mode means 3, stretch to the new area. A missing mode or one above 6 becomes 0, for
  // which grRescalePage leaves the drawing where it is.
  if (scaleMode < 0) scaleMode = 3;
  else if (scaleMode > 6) scaleMode = 0;
  const int printMode = given(args, 1) ? KvIntFromDataPtr(element(args, 1)) : 1;
  GePrintInfo* p = getPrintInfoFromMode(ge, printMode);
  if (!p) return nullptr;
  // The record is changed in place below, so this copy is what the comparison, the scaling and the
  // undo step use as the old state.
  const GePrintInfo old = *p;
  bool origin = false;
  // Answers whether the element was given, even when a negative value was refused; the origin is
  // then worked out again from the margin that stayed.
  auto margin = [&](int i, int32_t& field) {
    if (!given(info, i)) return false;
    if (const int32_t v = measure(number(info, i)); v >= 0) field = v;
    return true;
  };
  if (given(info, 0) && measure(number(info, 0)) >= 0) p->paperHeight = measure(number(info, 0));
  if (given(info, 1) && measure(number(info, 1)) >= 0) p->paperWidth = measure(number(info, 1));
  if (margin(2, p->margins[1])) ge->pageOriginY = p->pageY + p->margins[1], origin = true;
  margin(3, p->margins[3]);
  if (margin(4, p->margins[0])) ge->pageOriginX = p->pageX + p->margins[0], origin = true;
  margin(5, p->margins[2]);
  if (p->margins[0] > p->pageWidth) {
    p->margins[0] = p->pageWidth;
    ge->pageOriginX = p->pageX + p->margins[0], origin = true;
  }
  // The left margin is limited first and the right one gets at most what is left over: on a width
  // of 8500 with left 5000, a right margin of 4000 becomes 3500. Top and bottom follow the same
  // pattern below.
  p->margins[2] = std::min(p->margins[2], p->pageWidth - p->margins[0]);
  if (p->margins[1] > p->pageHeight) {
    p->margins[1] = p->pageHeight;
    ge->pageOriginY = p->pageY + p->margins[1], origin = true;
  }
  p->margins[3] = std::min(p->margins[3], p->pageHeight - p->margins[1]);
  if (given(info, 6))
    if (const int32_t v = int32_t(std::trunc(number(info, 6) * 1000)); v >= 0) p->bleed = v;
  // The order of the bits is that of elements 7 to 10.
  const uint32_t bits[4] = {kLandscape, kCropMarks, kRegistration, kBorder};
  for (int i = 0; i < 4; i++)
    if (given(info, 7 + i)) setBit(p->flags, bits[i], KvIntFromDataPtr(element(info, 7 + i)) != 0);
  if (given(info, 11)) {
    const KelData v = element(info, 11);
    // Anything but the text "PCL5" selects 1, which grFillPrintInfo reports as "PostScript".
    p->made = KvIsString(v) && std::strcmp(KvStrPtrFromDataPtr(v), "PCL5") == 0 ? 3 : 1;
  }
  auto position = [&](int i, int32_t base, int32_t& field, int32_t& originField, int32_t marginValue) {
    if (!given(info, i)) return;
    // The sum stays a double until the range test, so a huge input cannot overflow the integer. An
    // x of 1.0 gives 60750. A value outside the canvas leaves the field, but the origin is still
    // worked out from it.
    const double v = std::trunc((number(info, i) + 0.0005) * 1000 + base);
    if (v >= 0 && v <= kCanvas) field = int32_t(v);
    originField = field + marginValue;
    origin = true;
  };
  position(12, kOriginX, p->pageX, ge->pageOriginX, p->margins[0]);
  position(13, kOriginY, p->pageY, ge->pageOriginY, p->margins[1]);
  for (int i = 14; i <= 15; i++)
    if (given(info, i))
      if (const int32_t v = measure(number(info, i)); v >= 0 && v <= kCanvas) (i == 14 ? p->pageWidth : p->pageHeight) = v;
  if (window) updateScrollArea(ge, nullptr);
  thing* const active = ge->activeText;
  // No text is active while the things are scaled; the same one is made active again once that is
  // done.
  if (active) geSetActiveText(ge, nullptr);
  // Changes that leave the printable area alone, such as the bleed or crop marks, do not touch the
  // drawing.
  const bool rescaled = is_new_pinfo(ge, p, &old);
  if (rescaled) grSetNewPrintInfo(ge, p, &old, printMode, scaleMode);
  else setUndo(ge, 0, 1);
  gr_set_doc_modify_flag(ge);
  if (active) geSetActiveText(ge, active);
  // Dialogs are told of a new origin even without a window; scrolling back needs one.
  if (origin) {
    gePokeDialogs(ge, kPokePrintOrigin, nullptr);
    if (window) {
      geSetHScrollPos(ge, scrollX);
      geSetVScrollPos(ge, scrollY);
      geModifyWin(ge);
    }
  }
  if (rescaled && window) {
    if (ge->zoomToFit) {
      grZoomToFit(ge, 0, 0);
      geModifyWin(ge);
      newScrollBars(ge, 0, 0);
    }
    drawScreen(ge);
  }
  return nullptr;
}

// When there is no record the result is left as it was.
char* grGetPrintInfo(GE* ge, KelData args, KelData* result) {
  if (const GePrintInfo* p = recordOf(ge, args, 0, false)) grFillPrintInfo(ge, result, p);
  return nullptr;
}

// Takes a print mode and an array: elements 0 to 2 switch flag bits, elements 3 to 7 are the five
// header/footer pages.
char* grSetHdrFtrInfo(GE* ge, KelData args, KelData*) {
  GePrintInfo* p = recordOf(ge, args, 0, true);
  const KelData info = element(args, 1);
  if (!p || !KvIsArray(info)) return nullptr;
  const int mode = given(args, 0) ? KvIntFromDataPtr(element(args, 0)) : 1;
  // The undo copy has to be taken before geFreeHdrFtr releases what the record holds.
  setUndo(ge, kUndoPrintInfo, 1);
  copyPrintInfoToUndoList(ge, p, mode, 0);
  geFreeHdrFtr(ge, &p->hdrFtr);
  // Element i sets or clears bit i; a null element keeps the bit.
  for (int i = 0; i < 3; i++)
    if (given(info, i)) p->hdrFtr.flags = KvIntFromDataPtr(element(info, i)) ? uint8_t(p->hdrFtr.flags | (1u << i))
                                                                              : uint8_t(p->hdrFtr.flags & ~(1u << i));
  for (int i = 0; i < 5; i++)
    if (given(info, 3 + i)) extractHdrFtrPage(ge, uintptr_t(element(info, 3 + i)), &p->hdrFtr.pages[i]);
  gr_set_doc_modify_flag(ge);
  if (ge->shell) rePicture(ge, 1, ge->winRect);
  return nullptr;
}

// Answers in the layout grSetHdrFtrInfo reads: three flags, then five pages. An element is filled
// only where createHdrFtrPage gives a page.
char* grGetHdrFtrInfo(GE* ge, KelData args, KelData* result) {
  const GePrintInfo* p = recordOf(ge, args, 0, false);
  if (!p) return nullptr;
  KelData a = KvMakeArray(8);
  for (int i = 0; i < 3; i++) a = KvAddIntToArray(a, i, (p->hdrFtr.flags >> i) & 1);
  for (int i = 0; i < 5; i++)
    if (const uintptr_t page = createHdrFtrPage(ge, &p->hdrFtr.pages[i])) a = KvAddDataToArray(a, 3 + i, KelData(page));
  *result = a;
  return nullptr;
}
