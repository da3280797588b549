// The document's colour table: named CMYK colours that cell texts, border lines and
// shades name by index (0..252; 253 and 254 stand for the default fore- and
// background, which come from the user's profile and are the same for every
// document of the process), with the lookups by name, index and components.
#pragma once

#include "ssx.h"

// The 47 colours of a new document, in table order.
struct SSDefaultColor {
  const char* name;
  uint8_t c, m, y, k;
};
extern const SSDefaultColor SSDefaultColorList[47];

// Empties the table and fills it with the default colours.
void SSSetDefaultColors(SSX* ctx, SSColorTable* table);
// Appends a named colour (a null name is stored empty) and returns the new count;
// a table holding SS_MAX_COLORS entries is left alone and its count returned.
int SSAddColorDefToTable(SSX* ctx, SSColorTable* table, const char* name, int cyan, int magenta, int yellow,
                         int black, int32_t value, int flag);
int SSGetNumColors(SSX* ctx);
// The entry of a table index, the default foreground for 253 and the default
// background for 254; null otherwise.
const SSColorDef* SSGetColorFromIndex(SSX* ctx, int index);
// 1 with the components of a table index, 0 for any other index.
int SSGetColorComponents(SSX* ctx, int index, int* c, int* m, int* y, int* k);
// The entry's name; for 253 the work area's foreground name; null otherwise.
const char* SSGetColorNameFromIndex(SSX* ctx, int index);
// The first index bearing the name (exactly, or ignoring case); 253 for the work
// area's foreground name when no entry bears it; -1 when none.
int SSGetColorIndexFromName(SSX* ctx, const char* name);
int SSGetColorIndexFromCaselessName(SSX* ctx, const char* name);
// The first index with exactly these components; -1 when none.
int SSGetColorIdxFromCMYK(SSX* ctx, int c, int m, int y, int k);
// Subtractive components of an RGB colour, the common black taken out; returns K.
int RGBtoCMYK(SSX* ctx, int r, int g, int b, int* c, int* m, int* y, int* k);
// Reloads the default fore- and background from the profile.
void ssReloadDefaultColors(SSX* ctx);
// Components of a profile value "R,G,B" (by key name when one is given, else by
// setting code), each number first brought into 0..255. 0 when the value is
// missing or does not hold exactly three numbers.
int SSGetCMYKFromRGBProfile(SSX* ctx, const char* key, int code, int* c, int* m, int* y, int* k);
// The screen pixel of a colour; the widget's black pixel stands for pure black.
unsigned long SSPixelFromCMYK(SSX* ctx, int c, int m, int y, int k);
int SSGetPixelFromRGBProfile(SSX* ctx, int code, unsigned long* pixel);
// Table indexes against the toolkit's colour numbers, which have two more entries
// after the first two.
int SSColorToZytColor(SSX* ctx, int color);
int ZytColorToSSColor(SSX* ctx, int color);
// Sets a cell's text colour.
void setColor(SSX* ctx, uint32_t cellId, int color);
void mergeColorAttrs(SSX* ctx);
