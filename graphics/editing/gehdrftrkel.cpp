// Headers and footers as the macro surface reads and writes them: the record's pages
// as arrays of lines of three texts with their attributes, and a colour scheme's
// text colour given to every line.
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvt_text.h"
#include "gedoc.h"
#include "kvmsgcat.h"
#include "kvvalue.h"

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
