// Colour maps of a graphics document: named CMYK colours in numbered maps (map 0 is
// the document map that every colour word of an attribute record indexes; further
// maps belong to 8-bit images and picture fills), the 48-colour default palette,
// matching and adding colours, HSV conversions and the washed-out shadow colour;
// and colour schemes: slots addressing a scheme's colours, the distinct colours of
// a scheme in a fixed order, and applying a scheme to attribute records and charts.
#pragma once

#include <cstdint>

#include "cvtutl2.h"
#include "kvtext.h"  // NamedColor
#include "setpxval.h"  // HSV conversions, the washed-out colour

struct GE;
struct Chart;
struct ColorScheme;

// The map record itself (cmap) stands in objrecords.h, with its entries.
constexpr int kDefaultPaletteSize = 48;

void colormapInit(GE* ge);
int initDefaultMapWithDefaults(GE* ge);
int loadCmapEntry(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                  int k);
// The same for a name the caller knows no entry of the map has (a new map's
// numbered names), which is not compared with the map's names.
int loadCmapEntryOfNewName(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                           int k);
char* geVerifyColorNameCollision(GE* ge, cmap* map, const char* name);
int getColormapEntryByName(GE* ge, cmap* map, const char* name);
int foundColor(GE* ge, const NamedColor* entry, const char* name, int transparent, uint32_t value, int c, int m,
               int y, int k);
int geCheckForColorMatch(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                         int k, int* index);
int getColormapEntry(GE* acting, GE* target, int mapNumber, const char* name, int transparent, uint32_t value,
                     int c, int m, int y, int k);
int grGetTempColor(GE* ge, int c, int m, int y, int k, int transparent, uint32_t value, int* index);
void gDeleteColor(GE* ge, cmap* map, int entry);
int foundCmap(GE* ge, const cmap* a, const cmap* b);
void copyCmap(GE* ge, const cmap* source, cmap* target);
int addCmap(GE* ge, cmap* record);
void freeCmap(GE* ge, cmap* map);
void deleteCMap(GE* ge, int mapNumber);
void gReduceCmap(GE* ge, int index);
int readColormap();
void grWashoutColor(GE* ge, int mapNumber, int entry, NamedColor* out);

// --- Colour schemes ------------------------------------------------------------------
// Slots: 0-3 title, text, line and fill foreground; 5-8 their backgrounds; 4 and 9
// a further pair; 10 shadow; 11-25 accents 1-15; 26 and up the custom colours.
constexpr int kSchemeFirstCustomSlot = 26;
constexpr int kSchemeNoColorMessage = 23679;
constexpr int kSchemeCustomMessage = 23626;

// One word per slot: the slot number when listed, -1 when dropped.
struct SchemeSlotList {
  int32_t count;
  int32_t* slots;  // from the document's heap, custom count + 26 words
};

int getCSchemeColor(GE* ge, const ColorScheme* scheme, int slot, int* color);
int getCustomSchemeColor(GE* ge, const ColorScheme* scheme, int slot, int* color, int* customIndex);
int grGetColorFromScheme(GE* ge, const ColorScheme* scheme, int slot, int* color, int* customIndex);
int g_unique_colors_from_scheme(GE* ge, const ColorScheme* scheme, SchemeSlotList* list, int accentsFirst,
                                int leaveOutPair);
int unique_colors_from_scheme(GE* ge, const ColorScheme* scheme, SchemeSlotList* list, int* count, int flag);
void unique_chart_colors_from_scheme(GE* ge, const ColorScheme* scheme, int32_t** accents, int* accentCount,
                                     int32_t** others, int* otherCount);
void genApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, ThingAttr* attr);
void textApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme, ThingAttr* attr);
void kvisApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme);
void legendApplyColorScheme(GE* ge, Chart* chart, const ColorScheme* scheme);
