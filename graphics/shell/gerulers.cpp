// Margins dragged on the rulers change the print set-up in one undo step; the page
// bar and the button bar send their commands as texts the task runs.
#include "gerulers.h"

#include <algorithm>
#include <cstdio>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gepalette.h"
#include "geframe.h"
#include "geshell.h"
#include "getextedit.h"
#include "cvt_text.h"
#include "cvtedit.h"
#include "kvtext.h"
#include "geview.h"
#include "geviewport.h"
#include "grgfx.h"
#include "kvgrhost.h"
#include "kvhostsvc.h"
#include "xlt.h"

namespace {

constexpr int kUndoPrintInfo = 23;
constexpr int kPokeMargins = 10215;

int spacing(GE* ge) { return std::max(1, int(ge->cvt.gridSpacing)); }

// The document distance of a number of pixels at the zoom.
int64_t units(int pixels, int zoom) { return int64_t(pixels) * 40 / 3 * 1000 / std::max(1, zoom); }

void applyMargins(GE* ge, const GePrintInfo& was) {
  setUndo(ge, kUndoPrintInfo, 1);
  copyPrintInfoToUndoList(ge, &was, 0, 0);
  gr_set_doc_modify_flag(ge);
  if (ge->zoomToFit) grZoomToFit(ge, 0, 0);
  updateScrollArea(ge, nullptr);
  if (ge->shell) drawScreen(ge);
}

// The text box being edited, whose paragraphs the indent markers stand for.
Kvtext* editedText(GE* ge) { return ge->activeText && ge->activeText->kind == TEXTBOX ? &ge->textEdit : nullptr; }

// The indents (thousandths from the text's edges) of the paragraph at the cursor.
bool cursorIndents(GE* ge, Kvtext* k, Indent* out) {
  TextAttr* runs = nullptr;
  int n = 0;
  const int at = std::clamp(std::min(ge->textCursor[2], ge->textCursor[3]), 0, std::max(0, k->length - 1));
  getTextAttrs(k, at, 1, &runs, &n);
  const bool got = n > 0 && runs[0].indent;
  if (got) *out = *runs[0].indent;
  freeTextAttrs(runs, n);
  return got;
}

}  // namespace

void geSetRulerIndentInfo(GE* ge) {
  Kvtext* k = editedText(ge);
  Indent in{};
  if (!k || !cursorIndents(ge, k, &in)) return;
  const Extent& e = ge->activeText->extent;
  geFrameIndents(ge, true, int64_t(e.left) + in.firstIndent, int64_t(e.left) + in.leftIndent,
                 int64_t(e.right) - in.rightIndent);
}

void geReSetRulerIndentInfo(GE* ge) { geFrameIndents(ge, false, 0, 0, 0); }

void geRulerIndentsCB(void*, int kind, int pixelPosition, GE* ge) {
  Kvtext* k = editedText(ge);
  Indent in{};
  if (kind < 0 || kind > 2 || !k || !cursorIndents(ge, k, &in)) return;
  // The pixel to thousandths, rounding up, then to the grid.
  const int64_t zoom = std::max(1, ge->zoomX);
  const int64_t at = ge->viewX + (int64_t(pixelPosition) * 40 * 1000 + 3 * zoom - 1) / (3 * zoom);
  const int64_t pos = geFindMilPosTick(ge, int(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)));
  const Extent& e = ge->activeText->extent;
  auto fit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  ThingAttr r{};
  // The first line's indent is kept from the left one; the left one moves alone.
  if (kind == 0) taSet(r, TA_PARA0, fit(pos - e.left - in.leftIndent));
  if (kind == 1) taSet(r, TA_PARA0 + 1, fit(pos - e.left));
  if (kind == 2) taSet(r, TA_PARA0 + 2, fit(e.right - pos));
  geLiftHilite(ge);
  geLiftTextCursor(ge);
  const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
  geSetParaAttr(ge, k, a, b, &r, 0);
  kvtSetZoom(k, ge->zoomX, ge->zoomY);
  if (char* err = constructForPrint(k)) postSysErr(ge, err);
  if (k->length > 0) snapshotTextEdit(ge, k, ge->activeText, 0);
  geSetCursorPos(ge, ge->textCursor[2], ge->textCursor[3]);
  gr_set_doc_modify_flag(ge);
  if (ge->shell) drawScreen(ge);
  geSetRulerIndentInfo(ge);
}

int geFindMilPosTick(GE* ge, int value) {
  if (value <= 0) return 0;
  const int64_t s = spacing(ge);
  return int32_t(std::min<int64_t>((int64_t(value) + s / 2) / s * s, INT32_MAX / s * s));
}

void geRulerTicks(GE* ge, int ticks[10]) {
  // Major ticks an inch apart, a centimetre in metric units.
  const int major = (ge->aidFlags & 0x40) ? 394 : 1000;
  const int n = std::max(0, major / spacing(ge));
  for (int i = 0; i < 10; i++) ticks[i] = i == 0 ? 0 : 2;
  if (n / 2 < 10) ticks[n / 2] = 6;
}

void geRulerSectionMarginsCB(void*, int code, int pixelPosition, GE* ge) {
  KvLogger("geRulerSectionMarginsCB: code=%d pixPos=%d", code, pixelPosition);
  GePrintInfo* p = grGetPrint(ge);
  if (p && (code == 0 || code == 1)) {
    const int64_t x = ge->viewX + units(pixelPosition, ge->zoomX);
    const GePrintInfo was = *p;
    if (code == 0) p->margins[0] = geFindMilPosTick(ge, int(std::clamp<int64_t>(x - p->pageX, INT32_MIN, INT32_MAX)));
    else p->margins[2] = geFindMilPosTick(ge, int(std::clamp<int64_t>(int64_t(p->pageX) + p->pageWidth - x, INT32_MIN, INT32_MAX)));
    applyMargins(ge, was);
  }
  gePokeDialogs(ge, kPokeMargins, nullptr);
}

void geVRulerMarginsCB(void*, int code, int pixels, GE* ge) {
  KvLogger("geVRulerMarginsCB: code=%d pixPos=%d", code, pixels);
  GePrintInfo* p = grGetPrint(ge);
  if (p && (code == 0 || code == 1)) {
    const int64_t move = units(pixels, ge->zoomY);
    const int snapped = move < 0 ? -geFindMilPosTick(ge, int(std::min<int64_t>(-move, INT32_MAX)))
                                 : geFindMilPosTick(ge, int(std::min<int64_t>(move, INT32_MAX)));
    const GePrintInfo was = *p;
    int32_t& margin = code == 0 ? p->margins[1] : p->margins[3];
    margin = code == 0 ? margin + snapped : margin - snapped;
    if (margin < 1) margin = 0;
    applyMargins(ge, was);
    geSetRulerInfo(ge);
  }
  gePokeDialogs(ge, kPokeMargins, nullptr);
}

std::string gePageInfoText(GE* ge) {
  char text[64];
  std::snprintf(text, sizeof text, XLT("%d of %d"), ge->curPage + 1, std::max(1, ge->pageCount));
  return text;
}

std::string gePageBarCommand(GE* ge, int window, int button, bool modifier) {
  static const char* const macros[7] = {"GR_FIRST_PAGE@",      "GR_PREVIOUS_PAGE@",  "GR_NEXT_PAGE_DLG@",
                                        "GR_LAST_PAGE@",       "GR_DELETE_PAGE_DLG@", "GR_INSERT_PAGE_DLG@",
                                        "GR_JUMP_TO_PAGE@"};
  if (button < 0 || button > 6) return {};
  const char* macro = macros[button];
  // The add button with the second modifier duplicates the page, except while a view
  // shows its own page list in place of the document's (the page information is saved).
  const bool savedPages = ge && ge->tmpl && ge->tmpl->pageCount > 0;
  if (button == 5 && modifier && !savedPages) macro = "GR_DUPLICATE_PAGE_DLG@";
  return std::to_string(window) + " " + macro;
}

std::string grPresButtonCommand(int window, int button, bool modifier) {
  static const char* const plain[5] = {"gr_edit_slide@", "gr_sort_slides@", "gr_edit_outline@",
                                       "gr_edit_speaker_notes@", "gr_slideshow_dlg@"};
  static const char* const held[5] = {"gr_edit_slide_master@", "gr_edit_handout_master@", "gr_edit_outline_master@",
                                      "gr_edit_speaker_notes_master@", "gr_slideshow_main@"};
  if (button < 0 || button > 4) return {};
  return std::to_string(window) + " " + (modifier ? held : plain)[button];
}

void grPresButton(GE* ge, int modifier, int button) {
  if (button < 4) KvSetButtonBarButton(ge, button);
  geRunButtonCommand(ge, grPresButtonCommand(WindowIdFromShellWidget(ge->shell), button, modifier != 0));
}
