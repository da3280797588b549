// Headers and footers: the field codes of their texts (also those of text boxes).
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
#include "gecmds.h"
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

// ---- header and footer records as macro arrays ---------------------------------------

namespace {

bool has(KelData array, int i) { return i < KvArraySize(array) && !KvIsNullWord(KvArrayElement(array, i)); }

void setBit(int32_t& flags, int32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, text, n);
  return out;
}

KelData textValue(const char* text) { return KvMakeStrData(int(std::strlen(text)), text); }

// The lines of a header or footer from an array of lines, each three string arrays.
HdrFtrEntry* extractLines(GE* ge, KelData lines, int32_t* count) {
  const int n = KvIsArray(lines) ? KvArraySize(lines) : 0;
  *count = 0;
  if (n <= 0) return nullptr;
  auto* entries = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry) * size_t(n)));
  if (!entries) return nullptr;
  std::memset(entries, 0, sizeof(HdrFtrEntry) * size_t(n));
  *count = n;
  for (int i = 0; i < n; i++) {
    const KelData line = KvArrayElement(lines, i);
    for (int k = 0; k < 3 && KvIsArray(line) && k < KvArraySize(line); k++)
      extractHdrFtrString(ge, KvArrayElement(line, k), &entries[i].slots[k]);
  }
  return entries;
}

KelData createLines(GE* ge, const HdrFtrEntry* entries, int count) {
  KelData lines = KvMakeArray(count);
  for (int i = 0; i < count; i++) {
    KelData line = KvMakeArray(3);
    for (int k = 0; k < 3; k++) line = KvWriteArray(line, k, createHdrFtrString(ge, &entries[i].slots[k]));
    lines = KvWriteArray(lines, i, line);
  }
  return lines;
}

}  // namespace

int extractHdrFtrString(GE* ge, KelData array, HdrFtrSlot* s) {
  if (!KvIsArray(array)) return 0;
  if (has(array, 0)) {
    gfree(ge, s->text);
    s->text = copyText(ge, KvStrPtrFromArray(array, 0));
  }
  if (has(array, 1)) s->attr[0] = GetFontIndex(ge, KvStrPtrFromArray(array, 1));
  if (has(array, 2)) s->attr[1] = int32_t(KvFloatFromArray(array, 2) * 10000);
  if (has(array, 3)) {
    const char* name = KvStrPtrFromArray(array, 3);
    int colour = -1;
    if (!getColorIndexFromName(ge, getColorScheme(ge), name, &colour) && ge->cmaps && ge->cmapCount > 0)
      colour = getColormapEntryByName(ge, &ge->cmaps[0], name);
    if (colour >= 0) s->attr[2] = colour;
  }
  int32_t& style = s->attr[3];
  if (has(array, 4)) setBit(style, 0x01, KvIntFromArray(array, 4) & 1);
  if (has(array, 5)) setBit(style, 0x02, KvIntFromArray(array, 5) & 1);
  if (has(array, 6)) setBit(style, 0x04, KvIntFromArray(array, 6) & 1);
  if (has(array, 7)) style = (style & ~0x18) | ((KvIntFromArray(array, 7) & 3) << 3);
  if (has(array, 8)) setBit(style, 0x20, KvIntFromArray(array, 8) & 1);
  return 1;
}

KelData createHdrFtrString(GE* ge, const HdrFtrSlot* s) {
  KelData a = KvMakeArray(9);
  if (s->text) a = KvWriteArray(a, 0, textValue(s->text));
  if (s->attr[0] >= 0 && s->attr[0] < ge->fontCount && ge->fonts) a = KvWriteArray(a, 1, textValue(ge->fonts[s->attr[0]]));
  a = KvWriteArray(a, 2, KvMakeFloatData(s->attr[1] / 10000.0));
  int colour = 0, custom = 0;
  const int message = get_scheme_name(ge, 0, getColorScheme(ge), s->attr[2], &colour, &custom);
  std::string name;
  if (message == 23626) {
    name = geCustomColorName(custom);
  } else if (message < 0) {
    if (ge->cmaps && ge->cmapCount > 0 && s->attr[2] >= 0 && s->attr[2] < ge->cmaps[0].count &&
        ge->cmaps[0].entries[s->attr[2]].name)
      name = ge->cmaps[0].entries[s->attr[2]].name;
  } else {
    name = KvGetStr(message);
  }
  if (!name.empty()) a = KvWriteArray(a, 3, textValue(name.c_str()));
  const int32_t style = s->attr[3];
  a = KvWriteArray(a, 4, KvMakeIntData(style & 0x01));
  a = KvWriteArray(a, 5, KvMakeIntData((style >> 1) & 1));
  a = KvWriteArray(a, 6, KvMakeIntData((style >> 2) & 1));
  a = KvWriteArray(a, 7, KvMakeIntData((style >> 3) & 3));
  a = KvWriteArray(a, 8, KvMakeIntData((style >> 5) & 1));
  return a;
}

void extractHdrFtrPage(GE* ge, KelData array, HdrFtrPage* page) {
  if (!KvIsArray(array)) return;
  if (has(array, 0)) page->headerHeight = int32_t(KvFloatFromArray(array, 0) * 1000);
  if (has(array, 1)) page->footerHeight = int32_t(KvFloatFromArray(array, 1) * 1000);
  // New lines replace the old, which go with their texts.
  if (has(array, 2) || has(array, 3)) {
    HdrFtrPage old = *page;
    if (has(array, 2)) page->headers = extractLines(ge, KvArrayElement(array, 2), &page->headerCount);
    if (has(array, 3)) page->footers = extractLines(ge, KvArrayElement(array, 3), &page->footerCount);
    if (!has(array, 2)) old.headers = nullptr, old.headerCount = 0;
    if (!has(array, 3)) old.footers = nullptr, old.footerCount = 0;
    geFreeHdrFtrPage(ge, &old);
  }
}

KelData createHdrFtrPage(GE* ge, const HdrFtrPage* page) {
  KelData a = KvMakeArray(4);
  a = KvWriteArray(a, 0, KvMakeFloatData(page->headerHeight / 1000.0));
  a = KvWriteArray(a, 1, KvMakeFloatData(page->footerHeight / 1000.0));
  if (page->headerCount > 0) a = KvWriteArray(a, 2, createLines(ge, page->headers, page->headerCount));
  if (page->footerCount > 0) a = KvWriteArray(a, 3, createLines(ge, page->footers, page->footerCount));
  return a;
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

void setHdrFtrPageScheme(GE*, HdrFtrPage* page, const ColorScheme* scheme) {
  if (!page || !scheme) return;
  for (HdrFtrEntry* lines : {page->headers, page->footers}) {
    const int count = lines == page->headers ? page->headerCount : page->footerCount;
    for (int i = 0; lines && i < count; i++)
      for (HdrFtrSlot& s : lines[i].slots) s.attr[2] = scheme->colors[1];
  }
}

void grSetHdrFtrTemplateScheme(GE* ge, HdrFtr* definition, const ColorScheme* scheme) {
  for (int i = 0; definition && i < 5; i++) setHdrFtrPageScheme(ge, &definition->pages[i], scheme);
}
