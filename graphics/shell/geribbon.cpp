#include "geribbon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "geframe.h"
#include "geshell.h"
#include "geview.h"
#include "xlt.h"

uint32_t gePackColor(const NamedColor& c) {
  if (c.key & kColorTransparent) return 0;
  const auto part = [&](int ink) { return uint32_t(255 - std::min(ink + c.black, 255)); };
  return 0x01000000u | part(c.yellow) << 16 | part(c.magenta) << 8 | part(c.cyan);
}

std::string geCustomSchemeName(int number) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%02d", XLT2("Short Custom Color Prefix", "Custom"), number + 1);
  return text;
}

void geGridShape(int count, int square, int* rows, int* columns) {
  const int n = std::max(count, 1);
  *columns = square ? int(std::ceil(std::sqrt(double(n)))) : 5;
  *rows = (n + *columns - 1) / *columns;
}

std::vector<GeColorItem> geColorList(GE* ge) {
  std::vector<GeColorItem> items;
  const cmap* map = ge->cmapCount > 0 ? &ge->cmaps[0] : nullptr;
  for (int i = 0; map && i < map->count; i++) {
    const NamedColor& c = map->entries[i];
    const uint32_t packed = gePackColor(c);
    items.push_back({c.name ? c.name : "", (c.key & kColorTransparent) ? "gp_ncolr" : "gp_color", packed, packed});
  }
  items.push_back({XLT("Edit Colormap..."), "gpudfill", 0, 0});
  return items;
}

int geSlotColor(GE* ge, int slot) {
  static const int kWords[5] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};
  if (slot < 0 || slot > 4) return -1;
  const int word = kWords[slot];
  if (!(ge->curAttr.set[word / 8] & (1u << (word % 8)))) return -1;
  return ge->curAttr.w[word];
}

std::string geRibbonName(GE* ge, int index) {
  const cmap* map = ge->cmapCount > 0 ? &ge->cmaps[0] : nullptr;
  if (!map || index < 0 || index >= map->count) return XLT("Undefined");
  return map->entries[index].name ? map->entries[index].name : "";
}

void loadColormapIntoRibbon(GE* ge) {
  if (!ge->shell) return;
  const std::vector<GeColorItem> items = geColorList(ge);
  int rows = 0, columns = 0;
  geGridShape(int(items.size()), 1, &rows, &columns);
  geFrameColors(ge, items, rows, columns);
  const int index = geSlotColor(ge, geFrameRibbonSlot(ge));
  geFrameRibbon(ge, index >= 0 && index < int(items.size()) - 1 ? index : -1, geRibbonName(ge, index));
}

int updateRibbon(GE* ge, int, int slot) {
  const int current = geFrameRibbonSlot(ge);
  if (ge->shell && current == slot) setPalette(ge, 0);
  return current;
}

int getColormapIndex(GE* ge, cmap* map, int* index) {
  for (int i = 0; i < ge->cmapCount; i++)
    if (foundCmap(ge, &ge->cmaps[i], map)) return *index = i;
  return *index = loadCmap(ge, map);
}
