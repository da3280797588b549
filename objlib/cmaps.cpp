// The document's colour maps: every block (entry arrays, names) comes from the
// document's heap. Entry numbers are what attribute records and images store, so
// removing an entry or a map never renumbers the others here; callers that need it
// renumber their references.
#include "cmaps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chartdoc.h"
#include "gedoc.h"
#include "gehooks.h"
#include "xlt.h"

namespace {

struct PaletteColor {
  const char* name;
  uint8_t c, m, y, k;
};

// Map 0 of a new document, in entry order. Shades 95, 87, 75 and 50 add 13, 33, 64
// and 128 to the channel that the full colour leaves at 0.
constexpr PaletteColor kDefaultPalette[kDefaultPaletteSize] = {
    {"Transparent", 0, 0, 0, 0},   {"Black", 0, 0, 0, 255},          {"White", 0, 0, 0, 0},
    {"Grey 95", 0, 0, 0, 13},      {"Grey 87", 0, 0, 0, 33},         {"Grey 75", 0, 0, 0, 64},
    {"Grey 50", 0, 0, 0, 128},     {"Red", 0, 255, 255, 0},          {"Red 95", 13, 255, 255, 0},
    {"Red 87", 33, 255, 255, 0},   {"Red 75", 64, 255, 255, 0},      {"Red 50", 128, 255, 255, 0},
    {"Green", 255, 0, 255, 0},     {"Green 95", 255, 13, 255, 0},    {"Green 87", 255, 33, 255, 0},
    {"Green 75", 255, 64, 255, 0}, {"Green 50", 255, 128, 255, 0},   {"Blue", 255, 255, 0, 0},
    {"Blue 95", 255, 255, 13, 0},  {"Blue 87", 255, 255, 33, 0},     {"Blue 75", 255, 255, 64, 0},
    {"Blue 50", 255, 255, 128, 0}, {"Yellow", 0, 0, 255, 0},         {"Yellow 95", 0, 0, 255, 13},
    {"Yellow 87", 0, 0, 255, 33},  {"Yellow 75", 0, 0, 255, 64},     {"Yellow 50", 0, 0, 255, 128},
    {"Magenta", 0, 255, 0, 0},     {"Magenta 95", 0, 255, 0, 13},    {"Magenta 87", 0, 255, 0, 33},
    {"Magenta 75", 0, 255, 0, 64}, {"Magenta 50", 0, 255, 0, 128},   {"Cyan", 255, 0, 0, 0},
    {"Cyan 95", 255, 0, 0, 13},    {"Cyan 87", 255, 0, 0, 33},       {"Cyan 75", 255, 0, 0, 64},
    {"Cyan 50", 255, 0, 0, 128},   {"Tan", 0, 57, 131, 0},           {"Clay", 0, 74, 74, 57},
    {"Brown", 30, 100, 220, 30},   {"Dark Brown", 60, 135, 190, 65}, {"Olive", 90, 65, 190, 65},
    {"Light Orange", 0, 33, 255, 0}, {"Orange", 0, 90, 255, 0},      {"Dark Orange", 0, 132, 255, 0},
    {"Light Purple", 31, 153, 0, 0}, {"Purple", 80, 208, 0, 15},     {"Dark Purple", 25, 126, 0, 44},
};

char* docStrdup(GE* ge, const char* s) {
  const size_t n = std::strlen(s) + 1;
  auto* d = static_cast<char*>(gloc(ge, n));
  if (d) std::memcpy(d, s, n);
  return d;
}

bool nameInUse(const cmap* map, const char* name) {
  for (int i = 0; i < map->count; i++)
    if (map->entries[i].name && std::strcmp(map->entries[i].name, name) == 0) return true;
  return false;
}

bool transparentEntry(const NamedColor& e) { return (e.key & kColorTransparent) != 0; }

cmap* mapOf(GE* ge, int number) {
  if (number < 0 || number >= ge->cmapCount || !ge->cmaps) return nullptr;
  return &ge->cmaps[number];
}

}  // namespace

void colormapInit(GE* ge) {
  if (ge->cmapCount > 0) return;
  ge->cmaps = static_cast<cmap*>(gloc(ge, sizeof(cmap)));
  if (!ge->cmaps) return;
  ge->cmaps[0] = {0, nullptr};
  ge->cmapCount = 1;
  initDefaultMapWithDefaults(ge);
}

int initDefaultMapWithDefaults(GE* ge) {
  cmap* map = mapOf(ge, 0);
  if (!map) return -1;
  int last = -1;
  for (const PaletteColor& p : kDefaultPalette)
    last = loadCmapEntry(ge, map, XLT(p.name), &p == kDefaultPalette, 0, p.c, p.m, p.y, p.k);
  return last;
}

char* geVerifyColorNameCollision(GE* ge, cmap* map, const char* name) {
  char numbered[32];
  if (!name) {
    std::snprintf(numbered, sizeof numbered, "Color %d", map->count);
    name = numbered;
  }
  size_t len = std::strlen(name);
  auto* out = static_cast<char*>(gloc(ge, len + 1));
  if (!out) return nullptr;
  std::memcpy(out, name, len + 1);
  while (nameInUse(map, out)) {
    auto* longer = static_cast<char*>(regloc(ge, out, len + 2));
    if (!longer) {
      gfree(ge, out);
      return nullptr;
    }
    out = longer;
    out[len++] = '+';
    out[len] = 0;
  }
  return out;
}

namespace {

// Appends an entry of the name, a copy the map owns from then on.
int appendCmapEntry(GE* ge, cmap* map, char* unique, int transparent, uint32_t value, int c, int m, int y, int k) {
  if (!unique) return -1;
  auto* grown = static_cast<NamedColor*>(regloc(ge, map->entries, sizeof(NamedColor) * size_t(map->count + 1)));
  if (!grown) {
    gfree(ge, unique);
    return -1;
  }
  map->entries = grown;
  NamedColor& e = grown[map->count];
  e.key = (value & ~kColorTransparent) | ((transparent & 1) ? kColorTransparent : 0);
  e.cyan = uint8_t(c);
  e.magenta = uint8_t(m);
  e.yellow = uint8_t(y);
  e.black = uint8_t(k);
  e.name = unique;
  return map->count++;
}

}  // namespace

int loadCmapEntry(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                  int k) {
  return appendCmapEntry(ge, map, geVerifyColorNameCollision(ge, map, name), transparent, value, c, m, y, k);
}

int loadCmapEntryOfNewName(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                           int k) {
  return name ? appendCmapEntry(ge, map, docStrdup(ge, name), transparent, value, c, m, y, k)
              : loadCmapEntry(ge, map, name, transparent, value, c, m, y, k);
}

int getColormapEntryByName(GE*, cmap* map, const char* name) {
  for (int i = 0; map && name && i < map->count; i++)
    if (map->entries[i].name && std::strcmp(map->entries[i].name, name) == 0) return i;
  return -1;
}

int foundColor(GE*, const NamedColor* entry, const char* name, int transparent, uint32_t value, int c, int m,
               int y, int k) {
  if ((entry->key & ~kColorTransparent) != (value & ~kColorTransparent)) return 0;
  const bool t = transparentEntry(*entry);
  if (t != ((transparent & 1) != 0)) return 0;
  if (!t && (entry->cyan != c || entry->magenta != m || entry->yellow != y || entry->black != k)) return 0;
  if (name && (!entry->name || std::strcmp(entry->name, name) != 0)) return 0;
  return 1;
}

int geCheckForColorMatch(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                         int k, int* index) {
  for (int i = 0; map && i < map->count; i++)
    if (foundColor(ge, &map->entries[i], name, transparent, value, c, m, y, k)) {
      *index = i;
      return 1;
    }
  return 0;
}

int getColormapEntry(GE* acting, GE* target, int mapNumber, const char* name, int transparent, uint32_t value,
                     int c, int m, int y, int k) {
  cmap* map = mapOf(target, mapNumber);
  if (!map) return -1;
  int index;
  if (geCheckForColorMatch(target, map, name, transparent, value, c, m, y, k, &index)) return index;
  if (acting == target) {
    setUndo(target, kUndoColormap, 0);
    copyCmapToUndoList(target, mapNumber, map);
  }
  const GeEditorHooks& editor = geHooks();
  index = editor.geAddColorToCmap(target, map, name, transparent, value, c, m, y, k);
  if (acting == target && target->colorRibbon) {
    editor.loadColormapIntoRibbon(target);
    editor.gePokeDialogs(target, kPokeColormapChanged, nullptr);
  }
  return index;
}

int grGetTempColor(GE* ge, int c, int m, int y, int k, int transparent, uint32_t value, int* index) {
  cmap* map = mapOf(ge, 0);
  if (!map) return 0;
  if (geCheckForColorMatch(ge, map, nullptr, transparent, value, c, m, y, k, index)) return 0;
  *index = loadCmapEntry(ge, map, "", transparent, value, c, m, y, k);
  return 1;
}

void gDeleteColor(GE* ge, cmap* map, int entry) {
  if (!map || entry < 0 || entry >= map->count) return;
  gfree(ge, map->entries[entry].name);
  std::memmove(map->entries + entry, map->entries + entry + 1, sizeof(NamedColor) * size_t(map->count - entry - 1));
  map->count--;
  if (map->count == 0) {
    gfree(ge, map->entries);
    map->entries = nullptr;
  } else if (auto* shrunk = static_cast<NamedColor*>(regloc(ge, map->entries, sizeof(NamedColor) * map->count))) {
    map->entries = shrunk;
  }
}

int foundCmap(GE*, const cmap* a, const cmap* b) {
  if (a->count != b->count) return 0;
  for (int i = 0; i < a->count; i++) {
    const NamedColor &x = a->entries[i], &y = b->entries[i];
    if (x.key != y.key || x.cyan != y.cyan || x.magenta != y.magenta || x.yellow != y.yellow ||
        x.black != y.black)
      return 0;
    if ((x.name == nullptr) != (y.name == nullptr) || (x.name && std::strcmp(x.name, y.name) != 0)) return 0;
  }
  return 1;
}

void copyCmap(GE* ge, const cmap* source, cmap* target) {
  freeCmap(ge, target);
  if (source->count <= 0) return;
  target->entries = static_cast<NamedColor*>(gloc(ge, sizeof(NamedColor) * size_t(source->count)));
  if (!target->entries) return;
  for (int i = 0; i < source->count; i++) {
    target->entries[i] = source->entries[i];
    if (source->entries[i].name) target->entries[i].name = docStrdup(ge, source->entries[i].name);
  }
  target->count = source->count;
}

int addCmap(GE* ge, cmap* record) {
  auto* grown = static_cast<cmap*>(regloc(ge, ge->cmaps, sizeof(cmap) * size_t(ge->cmapCount + 1)));
  if (!grown) return -1;
  ge->cmaps = grown;
  grown[ge->cmapCount] = *record;
  return ge->cmapCount++;
}

void freeCmap(GE* ge, cmap* map) {
  if (!map) return;
  for (int i = 0; i < map->count; i++) gfree(ge, map->entries[i].name);
  gfree(ge, map->entries);
  map->entries = nullptr;
  map->count = 0;
}

void deleteCMap(GE* ge, int mapNumber) {
  if (mapNumber <= 0 || mapNumber >= ge->cmapCount) return;
  freeCmap(ge, &ge->cmaps[mapNumber]);
  gReduceCmap(ge, mapNumber);
}

// Closes the gap a removed map leaves in the list.
void gReduceCmap(GE* ge, int index) {
  if (index < 0 || index >= ge->cmapCount) return;
  std::memmove(ge->cmaps + index, ge->cmaps + index + 1, sizeof(cmap) * size_t(ge->cmapCount - index - 1));
  ge->cmapCount--;
  compressRefCount(ge, kRefCmap, index);
  if (auto* shrunk = static_cast<cmap*>(regloc(ge, ge->cmaps, sizeof(cmap) * size_t(std::max(ge->cmapCount, 1)))))
    ge->cmaps = shrunk;
}

int readColormap() { return 1; }

void grWashoutColor(GE* ge, int mapNumber, int entry, NamedColor* out) {
  const cmap* map = mapOf(ge, mapNumber);
  if (!map || entry < 0 || entry >= map->count) {
    std::memset(out, 0, sizeof *out);
    return;
  }
  GetWashoutColor(&map->entries[entry], out);
}

// --- Colour schemes ----------------------------------------------------------------------

namespace {

struct SchemeSlot {
  int slot;
  int word;
  int message;
};

// Slot, scheme word and name message of every fixed slot.
constexpr SchemeSlot kSchemeSlots[] = {
    {0, 0, 23653},  {5, 1, 23658},  {1, 2, 23654},  {6, 3, 23659},  {2, 4, 23655},  {7, 5, 23660},
    {3, 6, 23656},  {8, 7, 23661},  {10, 23, 23663}, {4, 28, 23657}, {9, 29, 23662},
};
constexpr int kFirstAccentSlot = 11, kLastAccentSlot = 25, kFirstAccentMessage = 23664;

int schemeWord(const ColorScheme* s, int word) {
  if (word < 25) return s->colors[word];
  return word == 28 ? s->extraFg : s->extraBg;
}

int customCount(const ColorScheme* s) { return s->colors[24]; }

int slotColor(GE* ge, const ColorScheme* s, int slot) {
  int color, custom;
  grGetColorFromScheme(ge, s, slot, &color, &custom);
  return color;
}

bool transparentColor(GE* ge, int entry) {
  const cmap* map = mapOf(ge, 0);
  if (!map || entry < 0 || entry >= map->count) return entry < 0;
  return transparentEntry(map->entries[entry]);
}

}  // namespace

int getCSchemeColor(GE*, const ColorScheme* scheme, int slot, int* color) {
  *color = -1;
  if (slot >= kFirstAccentSlot && slot <= kLastAccentSlot) {
    *color = scheme->colors[8 + slot - kFirstAccentSlot];
    return kFirstAccentMessage + slot - kFirstAccentSlot;
  }
  for (const SchemeSlot& s : kSchemeSlots)
    if (s.slot == slot) {
      *color = schemeWord(scheme, s.word);
      return s.message;
    }
  return kSchemeNoColorMessage;
}

int getCustomSchemeColor(GE*, const ColorScheme* scheme, int slot, int* color, int* customIndex) {
  if (slot >= kSchemeFirstCustomSlot && slot < kSchemeFirstCustomSlot + customCount(scheme) && scheme->custom) {
    *customIndex = slot - kSchemeFirstCustomSlot;
    *color = scheme->custom[*customIndex];
    return kSchemeCustomMessage;
  }
  *color = -1;
  *customIndex = 0;
  return kSchemeNoColorMessage;
}

int grGetColorFromScheme(GE* ge, const ColorScheme* scheme, int slot, int* color, int* customIndex) {
  *customIndex = 0;
  const int message = getCSchemeColor(ge, scheme, slot, color);
  if (message != kSchemeNoColorMessage) return message;
  return getCustomSchemeColor(ge, scheme, slot, color, customIndex);
}

int g_unique_colors_from_scheme(GE* ge, const ColorScheme* scheme, SchemeSlotList* list, int accentsFirst,
                                int leaveOutPair) {
  if (!scheme) {
    list->count = 0;
    return 0;
  }
  const int n = kSchemeFirstCustomSlot + std::max(0, customCount(scheme));
  auto* slots = static_cast<int32_t*>(regloc(ge, list->slots, sizeof(int32_t) * size_t(n)));
  if (!slots) {
    list->count = 0;
    return 0;
  }
  list->slots = slots;
  constexpr int kUnvisited = -2;
  std::fill(slots, slots + n, kUnvisited);
  // The visiting order: accents and main slots in either order, then the custom ones.
  int order[64 + kSchemeFirstCustomSlot];
  int* visit = n <= int(sizeof order / sizeof *order) ? order : static_cast<int*>(gloc(ge, sizeof(int) * size_t(n)));
  if (!visit) {
    list->count = 0;
    return 0;
  }
  int used = 0;
  auto addRange = [&](int from, int to) {
    for (int s = from; s <= to; s++) visit[used++] = s;
  };
  if (accentsFirst) {
    addRange(kFirstAccentSlot, kLastAccentSlot);
    addRange(0, 10);
  } else {
    addRange(0, 10);
    addRange(kFirstAccentSlot, kLastAccentSlot);
  }
  addRange(kSchemeFirstCustomSlot, n - 1);
  if (leaveOutPair) slots[4] = slots[9] = -1;
  int listed = 0;
  for (int i = 0; i < used; i++) {
    const int s = visit[i];
    if (slots[s] != kUnvisited) continue;
    slots[s] = s;
    listed++;
    const int color = slotColor(ge, scheme, s);
    for (int j = i + 1; j < used; j++)
      if (slots[visit[j]] == kUnvisited && slotColor(ge, scheme, visit[j]) == color) slots[visit[j]] = -1;
  }
  if (visit != order) gfree(ge, visit);
  list->count = listed;
  return 1;
}

int unique_colors_from_scheme(GE* ge, const ColorScheme* scheme, SchemeSlotList* list, int* count, int flag) {
  g_unique_colors_from_scheme(ge, scheme, list, flag, flag);
  *count = list->count;
  return list->count;
}

void unique_chart_colors_from_scheme(GE* ge, const ColorScheme* scheme, int32_t** accents, int* accentCount,
                                     int32_t** others, int* otherCount) {
  *accents = *others = nullptr;
  *accentCount = *otherCount = 0;
  SchemeSlotList list{0, nullptr};
  if (!g_unique_colors_from_scheme(ge, scheme, &list, 1, 1)) {
    gfree(ge, list.slots);
    return;
  }
  const int n = kSchemeFirstCustomSlot + std::max(0, customCount(scheme));
  *accents = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(list.count + 1)));
  *others = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(list.count + 1)));
  if (!*accents || !*others) {
    gfree(ge, *accents);
    gfree(ge, *others);
    *accents = *others = nullptr;
    gfree(ge, list.slots);
    return;
  }
  int examined = 0;
  for (int s = 0; s < n && examined < list.count; s++) {
    if (list.slots[s] < 0) continue;
    examined++;
    if (transparentColor(ge, slotColor(ge, scheme, s))) continue;
    if (s >= kFirstAccentSlot && s <= kLastAccentSlot) (*accents)[(*accentCount)++] = s;
    else (*others)[(*otherCount)++] = s;
  }
  gfree(ge, list.slots);
  // Sized to their counts.
  if (auto* a = static_cast<int32_t*>(regloc(ge, *accents, sizeof(int32_t) * size_t(std::max(*accentCount, 1)))))
    *accents = a;
  if (auto* o = static_cast<int32_t*>(regloc(ge, *others, sizeof(int32_t) * size_t(std::max(*otherCount, 1)))))
    *others = o;
}

void genApplyColorScheme(GE* ge, Chart*, const ColorScheme* scheme, ThingAttr* attr) {
  attr->w[TA_FILL_FG] = slotColor(ge, scheme, 3);
  attr->w[TA_FILL_BG] = slotColor(ge, scheme, 8);
  attr->w[TA_LINE_FG] = slotColor(ge, scheme, 2);
  attr->w[TA_LINE_BG] = slotColor(ge, scheme, 7);
  attr->w[TA_SHADOW_COLOR] = slotColor(ge, scheme, 10);
}

void textApplyColorScheme(GE* ge, Chart*, const ColorScheme* scheme, ThingAttr* attr) {
  const int text = slotColor(ge, scheme, 1);
  attr->w[TA_FILL_FG] = text;
  attr->w[TA_LINE_FG] = text;
  attr->w[TA_LINE_BG] = text;
  attr->w[TA_FILL_BG] = slotColor(ge, scheme, 6);
  attr->w[TA_SHADOW_COLOR] = slotColor(ge, scheme, 10);
}

void kvisApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme) {
  const struct {
    ChartAxis* axes;
    int count;
  } sets[] = {{chart->xAxes, chart->xAxisCount}, {chart->yAxes, chart->yAxisCount}, {chart->zAxes, chart->zAxisCount}};
  for (const auto& set : sets)
    for (int i = 0; set.axes && i < set.count; i++) {
      ChartAxis& a = set.axes[i];
      textApplyColorScheme(ge, chart, scheme, &a.titleAttr);
      textApplyColorScheme(ge, chart, scheme, &a.tickLabelAttr);
      genApplyColorScheme(ge, chart, scheme, &a.tickAttr);
      genApplyColorScheme(ge, chart, scheme, &a.lineAttr);
      a.lineAttr.w[TA_FILL_TYPE] = 0;
      a.lineAttr.w[TA_FILL_PAT] = 0;
    }
}

void legendApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme) {
  textApplyColorScheme(ge, chart, scheme, &chart->legend.titleAttr);
  textApplyColorScheme(ge, chart, scheme, &chart->legend.labelAttr);
  genApplyColorScheme(ge, chart, scheme, &chart->legend.boxAttr);
  chart->legend.boxAttr.w[TA_FILL_TYPE] = 0;
  chart->legend.boxAttr.w[TA_FILL_PAT] = 0;
}
