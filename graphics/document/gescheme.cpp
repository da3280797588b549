// The colour scheme of the current page and the names of its colours.
#include <cstdio>
#include <cstring>

#include "gedoc.h"
#include "xlt.h"

namespace {

// A page with this bit set uses its own scheme, ahead of both masters, unless the template holds
// pages.
constexpr uint32_t kOwnScheme = 0x08;  // Page::pageFlags
constexpr int kFirstSlotMessage = 23653, kCustomMessage = 23626;

// The scheme word of each palette position 0 to 25: Color01 to Color05, Color06 to
// Color10, Shadow, Accent01 to Accent15.
constexpr int kSlotWord[26] = {0, 2, 4, 6, 28, 1, 3, 5, 7, 29, 23, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr const char* kSlotName[26] = {"Color01",  "Color02",  "Color03",  "Color04",  "Color05",  "Color06",  "Color07",
                                       "Color08",  "Color09",  "Color10",  "Shadow",   "Accent01", "Accent02", "Accent03",
                                       "Accent04", "Accent05", "Accent06", "Accent07", "Accent08", "Accent09", "Accent10",
                                       "Accent11", "Accent12", "Accent13", "Accent14", "Accent15"};

// Words 28 and 29 lie past the end of colors and are read from their own fields: position 4 maps
// to word 28, so extraFg.
int slotColour(const ColorScheme* s, int position) {
  const int word = kSlotWord[position];
  if (word < 25) return s->colors[word];
  return word == 28 ? s->extraFg : s->extraBg;
}

}  // namespace

ColorScheme* getColorScheme(GE* ge) {
  Template* tm = ge->tmpl;
  if (ge->docKind != 2 || (ge->modeFlags & kGeModePixels) || !tm) return nullptr;
  // While the template holds pages, the slide master's scheme applies whatever the current page
  // is.
  if (tm->pageCount > 0) return &tm->masters[0].scheme;
  Page* page = geCurrentPage(ge);
  if (page && (page->pageFlags & kOwnScheme)) return &page->scheme;
  if (tm->extraPage && page && page->layoutId[0] == 0) return &tm->extraPage->scheme;
  return &tm->masters[0].scheme;
}

// Numbers count from 0 but names from 1, padded to two digits: 0 ends in 01, 99 in 100.
std::string geCustomColorName(int number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%02d", XLT2("Short Custom Color Prefix", "Custom"), number + 1);
  return name;
}

// Palette names are compared in translated form, before custom ones. A miss returns 0 and leaves
// *colour untouched.
int getColorIndexFromName(GE*, const ColorScheme* scheme, const char* name, int* colour) {
  if (!scheme || !name) return 0;
  for (int p = 0; p < 26; p++)
    if (std::strcmp(name, XLT(kSlotName[p])) == 0) {
      *colour = slotColour(scheme, p);
      return 1;
    }
  // Word 24 is the custom count; a null array ends the loop before any entry is read.
  for (int i = 0; scheme->custom && i < scheme->colors[24]; i++)
    if (geCustomColorName(i) == name) {
      *colour = scheme->custom[i];
      return 1;
    }
  return 0;
}

// Matches by value, so when slots share a colour the earliest palette position wins, and custom
// colours come last. customNumber is written only when kCustomMessage is returned.
int get_scheme_name(GE*, int mapNumber, const ColorScheme* scheme, int colour, int* outColour, int* customNumber) {
  if (mapNumber != 0 || !scheme) return -1;
  for (int p = 0; p < 26; p++)
    if (slotColour(scheme, p) == colour) {
      *outColour = colour;
      // Message numbers must stay in palette order: Shadow, position 10, gives 23663.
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
