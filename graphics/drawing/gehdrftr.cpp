// Headers and footers drawn on a page: the lines laid out in the page's margins,
// their fields expanded (gehdrftrtext.cpp).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "cvtview.h"
#include "gedevice.h"
#include "gedoc.h"
#include "kvgrhost.h"
#include "kvtdisplay.h"
#include "kvmsgcat.h"
#include "kvtext.h"
#include "kvvalue.h"

// ---- drawing a page's header and footer ----------------------------------------------

int create_text_for_hdrftr(GE* ge, const HdrFtrSlot* s, Kvtext* text, int32_t* bounder, int pageIndex, int pageCount) {
  // Returning 0 leaves the text and the bounder untouched; makeLine records it, and drawLine then
  // skips the slot.
  if (!s->text || !*s->text) return 0;
  *text = Kvtext{};
  // The style word is a set of bits: 0x01 bold, 0x02 italic, 0x08 and 0x10 a two-bit underline
  // value, 0x20 underlined words only. For example, 0x29 gives bold with underline 1 and bare
  // spaces.
  const int32_t style = s->attr[3];
  TextAttr attr{};
  attr.fontName = s->attr[0] >= 0 && s->attr[0] < ge->fontCount && ge->fonts ? ge->fonts[s->attr[0]] : nullptr;
  // The zoom is in thousandths, and the product is taken in 64 bits so that it can't overflow:
  // size 12 at zoom 1500 gives 18.
  attr.size = int32_t(int64_t(ge->zoomY) * s->attr[1] / 1000);
  attr.bold = style & 0x01;
  attr.italic = (style >> 1) & 1;
  attr.underline = (style >> 3) & 3;
  if (style & 0x04) attr.attrFlags |= 0x04;
  attr.textColor = packedCMYK(ge, s->attr[2], 0);
  setDefaultTextAttrs(text, &attr, 0x0800083E);
  const int n = int(std::strlen(s->text));
  std::vector<uint16_t> chars(size_t(n) + 1);
  gStrToTXStr(s->text, chars.data(), n);
  insChars(text, chars.data(), 0, n);
  // The expansion works on the inserted characters and may change their number, so the steps below
  // go by text->length and not by n.
  expand_hdrftr_axtxt(ge, text, pageIndex, pageCount);
  if (style & 0x20) {
    // Words only: the spaces carry no underline.
    TextAttr plain{};
    for (int i = 0; i < text->length; i++)
      if (text->chars[i] == ' ' || text->chars[i] == '\t') setTextAttrs(text, &plain, TA_UNDERLINE_BIT, i, 1);
  }
  // Just the bounder is wanted here; the block the call returns is freed at once.
  std::free(geGetTextBounder(text, 0, text->length, bounder));
  geZoomTextBounder(ge, text, bounder);
  return 1;
}

const HdrFtrPage* geHdrFtrPageFor(GE* ge, int pageIndex, int pageCount) {
  if (ge->presView <= 1)
    if (const Page* page = geCurrentPage(ge); page && page->hdrFtrPage) return page->hdrFtrPage;
  const GePrintInfo* print = grGetPrint(ge);
  if (!print) return nullptr;
  const HdrFtr& h = print->hdrFtr;
  // The order of the tests settles overlaps: a lone page with both 0x02 and 0x04 set takes the
  // first-page entry. Indexes count from 0, so the odd test picks the second page, the fourth and
  // so on.
  if ((h.flags & 0x02) && pageIndex == 0) return &h.pages[3];
  if ((h.flags & 0x04) && pageIndex == pageCount - 1) return &h.pages[4];
  if ((h.flags & 0x01) && pageIndex % 2 == 1) return &h.pages[1];
  return &h.pages[0];
}

namespace {

// One laid-out line: slot 0 goes to the left, 1 to the centre, 2 to the right.
struct LineTexts {
  Kvtext text[3];
  int32_t box[3][4];
  bool made[3];
  int height;
};

void makeLine(GE* ge, const HdrFtrEntry& entry, int pageIndex, int pageCount, LineTexts& line) {
  line.height = 0;
  for (int k = 0; k < 3; k++) {
    line.made[k] = create_text_for_hdrftr(ge, &entry.slots[k], &line.text[k], line.box[k], pageIndex, pageCount);
    if (line.made[k]) line.height = std::max(line.height, line.box[k][3] - line.box[k][1]);
  }
}

void drawLine(GE* ge, LineTexts& line, const int32_t* frame, int y) {
  for (int k = 0; k < 3; k++) {
    if (!line.made[k]) continue;
    const int width = line.box[k][2] - line.box[k][0];
    // In a frame from 100 to 500, a text 51 wide starts at 100, 275 or 449.
    const int x = k == 0 ? frame[0] : k == 2 ? frame[2] - width : (frame[0] + frame[2]) / 2 - int(unsigned(width) >> 1);
    setPos(&line.text[k], Point{x, y});
    geDispTx(ge, &line.text[k]);
    dkvtext(&line.text[k]);
  }
}

}  // namespace

void drawPageHdrFtr(GE* ge, int pageIndex, int pageCount, int print) {
  const HdrFtrPage* h = geHdrFtrPageFor(ge, pageIndex, pageCount);
  const GePrintInfo* p = grGetPrint(ge);
  if (!h || !p) return;
  int32_t frame[4];
  // The print frame comes straight from the paper size, while the screen frame is the page's
  // rectangle taken through vectToVp.
  if (print) {
    frame[0] = p->margins[0];
    frame[1] = 0;
    frame[2] = p->paperWidth - p->margins[2];
    frame[3] = p->paperHeight;
  } else {
    frame[0] = p->pageX + p->margins[0];
    frame[1] = p->pageY;
    frame[2] = p->pageX + p->pageWidth - p->margins[2];
    frame[3] = p->pageY + p->pageHeight;
    vectToVp(ge, frame);
  }
  int y = int(frame[1] + int64_t(ge->zoomY) * h->headerHeight / 1000);
  for (int i = 0; h->headers && i < h->headerCount; i++) {
    LineTexts line{};
    makeLine(ge, h->headers[i], pageIndex, pageCount, line);
    y = geHdrFtrLineY(y, line.height, 1);
    drawLine(ge, line, frame, y);
  }
  y = int(frame[3] - int64_t(ge->zoomY) * h->footerHeight / 1000);
  // Footers are built from the last line upwards: each is drawn at y before y moves on, whereas a
  // header moves y first.
  for (int i = h->footerCount - 1; h->footers && i >= 0; i--) {
    LineTexts line{};
    makeLine(ge, h->footers[i], pageIndex, pageCount, line);
    drawLine(ge, line, frame, y);
    y = geHdrFtrLineY(y, line.height, 0);
  }
}
