// The names of the colours of the current page's scheme and the scheme applied to
// things and pages (the scheme itself is the record's: getColorScheme).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>

#include "chart.h"
#include "cmaps.h"
#include "gedraw.h"
#include "gehooks.h"
#include "gemerge.h"
#include "getemplate.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "xlt.h"

namespace {

// Translates between colour numbers, scheme names and picker indexes, and recolours things and
// pages from a scheme. A scheme has 26 fixed slots, read through slotColour in palette order, and
// then a counted array of custom colours; lookups that cover both try the slots first. Pickers
// count distinct colours, and get_scheme_info and getIndexFromColorIndex translate that count in
// opposite directions. Recolouring descends from a page's members through groups, text boxes and
// placeholders. Slots are indexes into the document's colour map, so loading another document's
// scheme replaces the map before it copies the slots.
constexpr uint32_t kOwnScheme = 0x08;  // Page::pageFlags
constexpr int kFirstSlotMessage = 23653, kCustomMessage = 23626;

// The scheme word of each palette position 0 to 25: Color01 to Color05, Color06 to
// Color10, Shadow, Accent01 to Accent15.
constexpr int kSlotWord[26] = {0, 2, 4, 6, 28, 1, 3, 5, 7, 29, 23, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
// Runs parallel to kSlotWord and to the message numbers: position p is message kFirstSlotMessage +
// p, so Shadow at position 10 is 23663. A change of order has to be made in both tables.
constexpr const char* kSlotName[26] = {"Color01",  "Color02",  "Color03",  "Color04",  "Color05",  "Color06",  "Color07",
                                       "Color08",  "Color09",  "Color10",  "Shadow",   "Accent01", "Accent02", "Accent03",
                                       "Accent04", "Accent05", "Accent06", "Accent07", "Accent08", "Accent09", "Accent10",
                                       "Accent11", "Accent12", "Accent13", "Accent14", "Accent15"};

// Word 24 of colors is the custom count, not a colour, so no position maps to it. Words 28 and 29
// lie outside the array: position 4 (Color05) reads extraFg and position 9 (Color10) reads
// extraBg.
int slotColour(const ColorScheme* s, int position) {
  const int word = kSlotWord[position];
  if (word < 25) return s->colors[word];
  return word == 28 ? s->extraFg : s->extraBg;
}

}  // namespace

// Custom colours count from 0 in the scheme and from 1 in the name, so number 0 with the default
// prefix gives Custom01.
std::string geCustomColorName(int number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%02d", XLT2("Short Custom Color Prefix", "Custom"), number + 1);
  return name;
}

// Slot names are compared in their translated form. Custom names are not stored, so each is
// rebuilt for the comparison. When nothing matches, the colour is left as the caller had it.
int getColorIndexFromName(GE*, const ColorScheme* scheme, const char* name, int* colour) {
  if (!scheme || !name) return 0;
  for (int p = 0; p < 26; p++)
    if (std::strcmp(name, XLT(kSlotName[p])) == 0) {
      *colour = slotColour(scheme, p);
      return 1;
    }
  for (int i = 0; scheme->custom && i < scheme->colors[24]; i++)
    if (geCustomColorName(i) == name) {
      *colour = scheme->custom[i];
      return 1;
    }
  return 0;
}

int get_scheme_name(GE*, int mapNumber, const ColorScheme* scheme, int colour, int* outColour, int* customNumber) {
  if (mapNumber != 0 || !scheme) return -1;
  for (int p = 0; p < 26; p++)
    if (slotColour(scheme, p) == colour) {
      *outColour = colour;
      return kFirstSlotMessage + p;
    }
  for (int i = 0; scheme->custom && i < scheme->colors[24]; i++)
    if (scheme->custom[i] == colour) {
      *outColour = colour;
      *customNumber = i;
      return kCustomMessage;
    }
  return -1;
}

namespace {

constexpr int kNoSlotMessage = 23679;

// Writes the value without touching the given-bit, so a word the thing does not set stays unset
// after recolouring.
void setIfPresent(ThingAttr& a, int word, int32_t colour) {
  if (taIsSet(a, word)) a.w[word] = colour;
}

}  // namespace

int tRecolorable(GE*, const thing* t) { return t && ((t->flags[0] & F0_RECOLOR) || t->kind == TEXT); }

void tSubApplyColorScheme(GE* ge, thing* t, const ColorScheme* s, int fg, int bg) {
  // A thing that may not be recoloured ends the descent here, so the members of such a group keep
  // their colours even if they are recolourable themselves. The test also stops on null, which is
  // what an empty placeholder hands in as its part.
  if (!s || !tRecolorable(ge, t)) return;
  ThingAttr& a = t->attr;
  const bool text = t->kind == TEXT || t->kind == TEXTBOX;
  // Text is filled with the pair handed down by the caller, not with the fill slots; that is how
  // title text gets words 0 and 1 while body text gets 2 and 3.
  setIfPresent(a, TA_FILL_FG, text ? fg : s->colors[6]);
  setIfPresent(a, TA_FILL_BG, text ? bg : s->colors[7]);
  setIfPresent(a, TA_LINE_FG, s->colors[4]);
  setIfPresent(a, TA_LINE_BG, s->colors[5]);
  setIfPresent(a, TA_PARA0 + 5, s->colors[6]);
  setIfPresent(a, TA_SHADOW_COLOR, s->colors[23]);
  if (t->kind == TEXTBOX) {
    auto* box = static_cast<TextboxData*>(t->data);
    for (int i = 0; box && i < box->childCount; i++) tSubApplyColorScheme(ge, box->children[i], s, fg, bg);
  } else if (GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count; i++) tSubApplyColorScheme(ge, g->members[i], s, fg, bg);
  } else if (TemplateData* p = gePlaceholder(t)) {
    // A pf of -1 means that no text pair was chosen. Kind 4 recolours through the chart code and
    // leaves it at -1, so its part is not walked again as ordinary things.
    int pf = -1, pb = -1;
    switch (p->placeholderKind) {
      case 1: pf = s->colors[0], pb = s->colors[1]; break;
      case 2: case 6: case 14: pf = s->colors[2], pb = s->colors[3]; break;
      case 4: chartApplyColorScheme(ge, t, s); break;
      default: break;
    }
    if (pf >= 0) {
      setIfPresent(a, TA_FILL_FG, pf);
      setIfPresent(a, TA_FILL_BG, pb);
      tSubApplyColorScheme(ge, p->part, s, pf, pb);
    }
  }
}

void tApplyColorScheme(GE* ge, thing* t) {
  if (ge->docKind != 2) return;
  if (const ColorScheme* s = getColorScheme(ge)) tSubApplyColorScheme(ge, t, s, s->colors[2], s->colors[3]);
}

void grApplyPageColorScheme(GE* ge, const ColorScheme* s, Page* page) {
  if (!s || !page) return;
  auto each = [&](thing* group) {
    GroupData* g = geMembers(group);
    for (int i = 0; g && i < g->count; i++) tSubApplyColorScheme(ge, g->members[i], s, s->colors[2], s->colors[3]);
  };
  each(&page->group);
  each(page->background);
}

int ge_compare_scheme(GE*, const ColorScheme* a, const ColorScheme* b) {
  // A null scheme matches nothing, not even another null one.
  if (!a || !b) return 0;
  // Every slot and the custom count (words 0 to 24); the background fill is not compared.
  if (std::memcmp(a->colors, b->colors, sizeof a->colors) != 0 || a->extraFg != b->extraFg || a->extraBg != b->extraBg)
    return 0;
  // The comparison above included word 24, so both counts are equal here and one bound serves both
  // arrays.
  for (int i = 0; i < a->colors[24]; i++)
    if (!a->custom || !b->custom || a->custom[i] != b->custom[i]) return 0;
  return 1;
}

int zytColorIndexFromName(GE* ge, const char* name, int* colour) {
  *colour = 0;
  return getColorIndexFromName(ge, getColorScheme(ge), name, colour);
}

int getSchemeNameFromColorIndex(GE*, const ColorScheme* s, int colour) {
  for (int p = 0; s && p < 26; p++)
    if (slotColour(s, p) == colour) return kFirstSlotMessage + p;
  return kNoSlotMessage;
}

int getCustomSchemeFromColorIndex(GE* ge, ColorScheme* s, int colour, int* position, int add) {
  if (!s) return 0;
  for (int i = 0; s->custom && i < s->colors[24]; i++)
    if (s->custom[i] == colour) {
      *position = i;
      return 1;
    }
  if (!add) return 0;
  // The scheme changes only once the larger block is there, so a failed allocation leaves it as it
  // was. With a count of 3, the block is sized for 4, the new colour goes to position 3 and the
  // count becomes 4.
  auto* grown = static_cast<int32_t*>(regloc(ge, s->custom, sizeof(int32_t) * size_t(s->colors[24] + 1)));
  if (!grown) return 0;
  s->custom = grown;
  *position = s->colors[24];
  grown[s->colors[24]++] = colour;
  return 1;
}

int grCopyColorScheme(GE* source, GE* target) {
  if (!source || !target || !source->tmpl) return 0;
  if (!target->tmpl) grCreateTemplate(target);
  if (!target->tmpl) return 0;
  const Page& from = source->tmpl->masters[0];
  Page& to = target->tmpl->masters[0];
  // Words 0 to 23 are copied but not word 24, because that count belongs to the custom array and
  // the target keeps its own array.
  std::copy(from.scheme.colors, from.scheme.colors + 24, to.scheme.colors);
  to.scheme.extraFg = from.scheme.extraFg;
  to.scheme.extraBg = from.scheme.extraBg;
  std::copy(from.backgroundWords, from.backgroundWords + 4, to.backgroundWords);
  // Indexes the target's map does not hold would name no colour.
  if (source != target && target->cmapCount > 0) verifyColorScheme(target, &to.scheme, target->cmaps[0].count);
  return 0;
}

int grLoadCScheme(GE* source, GE* target) {
  if (!source || !target || !source->tmpl || source == target) return 0;
  setUndo(target, 0, 0);
  // Bit 0x08 stays set while the map is exchanged and then returns to its earlier value, so a
  // caller that had already set it still finds it set.
  const uint8_t deferred = target->stateFlags & 0x08;
  target->stateFlags |= 0x08;
  if (source->cmapCount > 0) {
    geEnsureDocumentMap(target);
    freeCmap(target, &target->cmaps[0]);
    copyCmap(target, &source->cmaps[0], &target->cmaps[0]);
    geVerifyAllColors(target, target->cmaps[0].count);
  }
  target->stateFlags = uint8_t((target->stateFlags & ~0x08) | deferred);
  // The slots follow the map because they are checked against the new map's size, and
  // grSetTemplatePages below reads them from master 0.
  grCopyColorScheme(source, target);
  if (geHooks().loadColormapIntoRibbon) geHooks().loadColormapIntoRibbon(target);
  grSetTemplatePages(target, target->tmpl);
  target->tmpl->masters[0].pageFlags |= kOwnScheme;
  geWindowHooks().setPalette(target, 0);
  doPicture(target, 0);
  return 0;
}

namespace {

// The scheme's slots in palette order, -1 for each whose colour an earlier one holds.
std::vector<int32_t> distinctSlots(GE* ge, const ColorScheme* s) {
  SchemeSlotList list{0, nullptr};
  int count = 0;
  unique_colors_from_scheme(ge, s, &list, &count, 0);
  const int n = kSchemeFirstCustomSlot + std::max(0, s->custom ? s->colors[24] : 0);
  std::vector<int32_t> slots(list.slots ? list.slots : nullptr, list.slots ? list.slots + n : nullptr);
  gfree(ge, list.slots);
  return slots;
}

int schemePosition(const ColorScheme* s, int colour) {
  for (int p = 0; p < 26; p++)
    if (slotColour(s, p) == colour) return p;
  for (int i = 0; s->custom && i < s->colors[24]; i++)
    if (s->custom[i] == colour) return kSchemeFirstCustomSlot + i;
  return -1;
}

int mapSize(const GE* ge, int map) { return map >= 0 && map < ge->cmapCount ? ge->cmaps[map].count : 0; }

}  // namespace

// Gives the palette positions that hold a colour for the first time: slots 5, -1, 7, -1, 9 give 0,
// 2, 4 and a count of 3. The caller frees the block, which has room for one element even when
// nothing is found.
int32_t* get_color_info_from_scheme(GE* ge, const ColorScheme* s, int* count) {
  *count = 0;
  if (!s) return nullptr;
  const std::vector<int32_t> slots = distinctSlots(ge, s);
  const auto n = std::count_if(slots.begin(), slots.end(), [](int32_t v) { return v >= 0; });
  auto* out = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(std::max<long>(n, 1))));
  if (!out) return nullptr;
  for (size_t i = 0; i < slots.size(); i++)
    if (slots[i] >= 0) out[(*count)++] = int32_t(i);
  return out;
}

// The index is the number of distinct slots before the colour's position: with slots 5, -1, 7,
// colour 7 is at position 2 and gets index 1. A colour outside the scheme gives -1, and without a
// scheme the colour is its own index.
int getIndexFromColorIndex(GE* ge, const ColorScheme* s, int colour) {
  if (!s) return colour;
  const int position = schemePosition(s, colour);
  if (position < 0) return -1;
  const std::vector<int32_t> slots = distinctSlots(ge, s);
  if (size_t(position) >= slots.size() || slots[size_t(position)] < 0) return position;
  return int(std::count_if(slots.begin(), slots.begin() + position, [](int32_t v) { return v >= 0; }));
}

int get_scheme_info(GE* ge, int map, const ColorScheme* s, int index, int* colour, int* count, int* isMap,
                    int* customNumber) {
  *customNumber = 0;
  // Maps other than 0 have no scheme names, so the index is the colour itself, checked against the
  // map's size.
  if (map != 0 || !s) {
    *isMap = 1;
    *count = mapSize(ge, map);
    if (index < 0 || index >= *count) {
      *colour = -1;
      return kNoSlotMessage;
    }
    *colour = index;
    return -1;
  }
  *isMap = 0;
  int n = 0;
  int32_t* positions = get_color_info_from_scheme(ge, s, &n);
  *count = n;
  int message = kNoSlotMessage;
  *colour = -1;
  if (positions && index >= 0 && index < n) message = grGetColorFromScheme(ge, s, positions[index], colour, customNumber);
  gfree(ge, positions);
  return message;
}

int index_from_scheme(GE* ge, int index, int* colour, int* count, int* isMap) {
  if (ge->modeFlags & kGeModePixels) {
    *colour = index;
    *count = mapSize(ge, 0);
    *isMap = 1;
    return -1;
  }
  int custom = 0;
  return get_scheme_info(ge, 0, getColorScheme(ge), index, colour, count, isMap, &custom);
}

int name_from_scheme(GE* ge, int index, std::string* name) {
  name->clear();
  int colour = -1, count = 0, isMap = 0, custom = 0;
  const bool pixels = ge->modeFlags & kGeModePixels;
  const int message = pixels ? -1 : get_scheme_info(ge, 0, getColorScheme(ge), index, &colour, &count, &isMap, &custom);
  if (pixels) colour = index;
  // The no-slot message 23679 is one past the last slot message 23678, so this test keeps it out
  // of the name table.
  if (message >= kFirstSlotMessage && message < kFirstSlotMessage + 26) {
    *name = XLT(kSlotName[message - kFirstSlotMessage]);
  } else if (message == kCustomMessage) {
    *name = geCustomColorName(custom);
  } else if (colour >= 0 && colour < mapSize(ge, 0) && ge->cmaps[0].entries[colour].name) {
    *name = ge->cmaps[0].entries[colour].name;
  }
  return message;
}
