// Headers and footers drawn on a page: the field codes of their texts (also those of
// text boxes) and the lines laid out in the page's margins.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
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

namespace {

// The host date format of a header's date format n (1 to 12) and time format of t (1 to 5).
int dateFormat(const char* digits) {
  static constexpr int kHost[12] = {4, 2, 5, 3, 1, 6, 7, 8, 9, 10, 11, 13};
  const int n = std::clamp(std::atoi(digits), 1, 12);
  return kHost[n - 1];
}
int timeFormat(const char* digits) {
  static constexpr int kHost[5] = {100, 300, 200, 400, 500};
  const int t = std::clamp(std::atoi(digits), 1, 5);
  return kHost[t - 1];
}

std::string fileName(const GE* ge) {
  if ((ge->fileRec.modFlags & kGeKnownByName) && ge->fileRec.displayName) return ge->fileRec.displayName;
  const char* path = ge->fileRec.path ? ge->fileRec.path : "";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

long get_last_mod_time(GE*, const char* path) {
  struct stat st{};
  if (!path || stat(path, &st) != 0) return 0;
  return long(st.st_mtime);
}

void expand_hdrftr_axtxt(GE* ge, Kvtext* text, int pageIndex, int pageCount) {
  uint16_t* chars = nullptr;
  int count = 0;
  if (!getText(text, &chars, &count) || count <= 0) {
    txfree(chars);
    return;
  }
  std::string s(size_t(count), '\0');
  // A wide character is no field character: it must not pass for a "#" by its low byte.
  for (int i = 0; i < count; i++) s[size_t(i)] = chars[i] > 0xFF ? '?' : char(chars[i]);
  txfree(chars);
  size_t at = 0;  // in the string copy
  int pos = 0;    // in the text
  while (at < s.size()) {
    if (s[at] != '#') {
      at++, pos++;
      continue;
    }
    char digits[16];
    const int code = id_dt_code_char(s.c_str() + at + 1, digits, sizeof digits);
    if (code == 35) {
      delChars(text, pos, 1);
      at += 2, pos += 1;
      continue;
    }
    std::string expansion;
    size_t length = 2;
    switch (code) {
      case 0: expansion = fileName(ge); break;
      case 1: expansion = ge->fileRec.path ? ge->fileRec.path : ""; break;
      case 2: expansion = std::to_string(pageIndex + 1); break;
      case 4: expansion = std::to_string(pageCount); break;
      case 7:
      case 8:
      case 9: {
        length += std::strlen(digits);
        const time_t when = code == 7 ? time_t(get_last_mod_time(ge, ge->fileRec.path)) : std::time(nullptr);
        expansion = KvFormatDateTime(when, code == 9 ? timeFormat(digits) : dateFormat(digits));
        break;
      }
      default:  // not a field: the "#" stays
        at++, pos++;
        continue;
    }
    delChars(text, pos, int(length));
    std::vector<uint16_t> wide(expansion.begin(), expansion.end());
    for (uint16_t& c : wide) c &= 0xFF;
    if (!wide.empty()) insChars(text, wide.data(), pos, int(wide.size()));
    at += length;
    pos += int(wide.size());
  }
}

// ---- drawing a page's header and footer ----------------------------------------------

int create_text_for_hdrftr(GE* ge, const HdrFtrSlot* s, Kvtext* text, int32_t* bounder, int pageIndex, int pageCount) {
  if (!s->text || !*s->text) return 0;
  *text = Kvtext{};
  const int32_t style = s->attr[3];
  TextAttr attr{};
  attr.fontName = s->attr[0] >= 0 && s->attr[0] < ge->fontCount && ge->fonts ? ge->fonts[s->attr[0]] : nullptr;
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
  expand_hdrftr_axtxt(ge, text, pageIndex, pageCount);
  if (style & 0x20) {
    // Words only: the spaces carry no underline.
    TextAttr plain{};
    for (int i = 0; i < text->length; i++)
      if (text->chars[i] == ' ' || text->chars[i] == '\t') setTextAttrs(text, &plain, TA_UNDERLINE_BIT, i, 1);
  }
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
  if ((h.flags & 0x02) && pageIndex == 0) return &h.pages[3];
  if ((h.flags & 0x04) && pageIndex == pageCount - 1) return &h.pages[4];
  if ((h.flags & 0x01) && pageIndex % 2 == 1) return &h.pages[1];
  return &h.pages[0];
}

int geHdrFtrLineY(int y, int height, int header) {
  const int step = int(1.2 * height);
  return header ? y + step : y - step;
}

namespace {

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
  for (int i = h->footerCount - 1; h->footers && i >= 0; i--) {
    LineTexts line{};
    makeLine(ge, h->footers[i], pageIndex, pageCount, line);
    drawLine(ge, line, frame, y);
    y = geHdrFtrLineY(y, line.height, 0);
  }
}
