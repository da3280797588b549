// The colour table. Entries are grown one at a time on the document's heap; the
// two default colours are process-wide since they come from the user's profile.
#include "colortab.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attrpool.h"
#include "kvgc.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sshost.h"
#include "ssutil.h"
#include "ssxinit.h"
#include "xlt.h"

// Keeps a document's colour table and converts colours between names, indexes, RGB, CMYK and
// pixels. SSSetDefaultColors refills a table from this list through SSAddColorDefToTable; the
// lookups read the table behind ctx->doc, so a document must be attached before they are called.
// Indexes 253 and 254 stand for two process-wide defaults, which ssReloadDefaultColors fills from
// the profile. Components run from 0 to 255 in the order cyan, magenta, yellow, black, so Red is
// 0, 255, 255, 0.
const SSDefaultColor SSDefaultColorList[47] = {
    {"White", 0, 0, 0, 0},          {"Black", 0, 0, 0, 255},         {"Grey 95", 0, 0, 0, 13},
    {"Grey 87", 0, 0, 0, 33},       {"Grey 75", 0, 0, 0, 64},        {"Grey 50", 0, 0, 0, 128},
    {"Red", 0, 255, 255, 0},        {"Red 95", 13, 255, 255, 0},     {"Red 87", 33, 255, 255, 0},
    {"Red 75", 64, 255, 255, 0},    {"Red 50", 128, 255, 255, 0},    {"Green", 255, 0, 255, 0},
    {"Green 95", 255, 13, 255, 0},  {"Green 87", 255, 33, 255, 0},   {"Green 75", 255, 64, 255, 0},
    {"Green 50", 255, 128, 255, 0}, {"Blue", 255, 255, 0, 0},        {"Blue 95", 255, 255, 13, 0},
    {"Blue 87", 255, 255, 33, 0},   {"Blue 75", 255, 255, 64, 0},    {"Blue 50", 255, 255, 128, 0},
    {"Yellow", 0, 0, 255, 0},       {"Yellow 95", 0, 0, 255, 13},    {"Yellow 87", 0, 0, 255, 33},
    {"Yellow 75", 0, 0, 255, 64},   {"Yellow 50", 0, 0, 255, 128},   {"Magenta", 0, 255, 0, 0},
    {"Magenta 95", 0, 255, 0, 13},  {"Magenta 87", 0, 255, 0, 33},   {"Magenta 75", 0, 255, 0, 64},
    {"Magenta 50", 0, 255, 0, 128}, {"Cyan", 255, 0, 0, 0},          {"Cyan 95", 255, 0, 0, 13},
    {"Cyan 87", 255, 0, 0, 33},     {"Cyan 75", 255, 0, 0, 64},      {"Cyan 50", 255, 0, 0, 128},
    {"Tan", 0, 57, 131, 0},         {"Clay", 0, 74, 74, 57},         {"Brown", 30, 100, 220, 30},
    {"Dark Brown", 60, 135, 190, 65}, {"Olive", 90, 65, 190, 65},    {"Light Orange", 0, 33, 255, 0},
    {"Orange", 0, 90, 255, 0},      {"Dark Orange", 0, 132, 255, 0}, {"Light Purple", 31, 153, 0, 0},
    {"Purple", 80, 208, 0, 15},     {"Dark Purple", 25, 126, 0, 44},
};

namespace {

// The default foreground (253) and background (254); their names are set when the
// profile is first read.
SSColorDef defaultFg{nullptr, 0, {0, 0, 0, 0}, 0};
SSColorDef defaultBg{nullptr, 0, {0, 0, 0, 0}, 0};

const SSColorTable& docTable(SSX* ctx) { return ctx->doc->colorMap; }

const char* workAreaFgName() { return XLT("WorkArea Foreground"); }

// The first match wins, and the document's entries come before the work area name, so an entry of
// that same name hides 253. A null or unknown name gives -1; 254 cannot be found by name.
template <class Equal>
int indexOfName(SSX* ctx, const char* name, Equal equal) {
  if (!name) return -1;
  const SSColorTable& t = docTable(ctx);
  for (int i = 0; i < t.count; ++i)
    if (t.entries[i].name && equal(t.entries[i].name, name)) return i;
  return equal(workAreaFgName(), name) ? 253 : -1;
}

int clamp255(long v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

}  // namespace

// Entries are added in list order, and that order decides the indexes cells refer to: White comes
// first, Black second.
void SSSetDefaultColors(SSX* ctx, SSColorTable* table) {
  freeColorMap(ctx, table);
  for (const SSDefaultColor& c : SSDefaultColorList)
    SSAddColorDefToTable(ctx, table, XLT(c.name), c.c, c.m, c.y, c.k, 0, 0);
}

// Returns the entry count after the call, so a new colour's index is the result less one. A full
// table or failed allocation returns the old count, which a caller can detect only by comparing.
int SSAddColorDefToTable(SSX* ctx, SSColorTable* table, const char* name, int cyan, int magenta, int yellow,
                         int black, int32_t value, int flag) {
  if (table->count >= SS_MAX_COLORS) return table->count;
  char* copy = ssTaskCopyText(ctx, name ? name : "");
  if (!copy) return table->count;
  auto* grown = static_cast<SSColorDef*>(
      TaskRealloc(ctx->om.heap, table->entries, size_t(table->count + 1) * sizeof(SSColorDef)));
  // No entry owns the name copy yet, so it has to be freed here; the table's pointer and count are
  // still unchanged.
  if (!grown) {
    TaskFree(ctx->om.heap, copy);
    return table->count;
  }
  table->entries = grown;
  // The masks drop the sign bit of value (-1 is stored as 2147483647) and all but the lowest bit
  // of flag (2 becomes 0).
  grown[table->count++] = SSColorDef{copy, value & 0x7fffffff,
                                     {uint8_t(cyan), uint8_t(magenta), uint8_t(yellow), uint8_t(black)},
                                     uint8_t(flag & 1)};
  return table->count;
}

int SSGetNumColors(SSX* ctx) { return docTable(ctx).count; }

// The result points into the table itself; adding a colour may move the entries, so don't hold it
// across an add.
const SSColorDef* SSGetColorFromIndex(SSX* ctx, int index) {
  if (index >= 0 && index < docTable(ctx).count) return &docTable(ctx).entries[index];
  if (index == 253) return &defaultFg;
  if (index == 254) return &defaultBg;
  return nullptr;
}

// Serves table entries only: 253 and 254 return 0 here unless the table reaches that far, and the
// outputs then stay unset.
int SSGetColorComponents(SSX* ctx, int index, int* c, int* m, int* y, int* k) {
  if (index < 0 || index >= docTable(ctx).count) return 0;
  const uint8_t* v = docTable(ctx).entries[index].cmyk;
  *c = v[0], *m = v[1], *y = v[2], *k = v[3];
  return 1;
}

// For 253 this gives the name indexOfName accepts, not the one stored in defaultFg, so name and
// index convert both ways.
const char* SSGetColorNameFromIndex(SSX* ctx, int index) {
  if (index >= 0 && index < docTable(ctx).count) return docTable(ctx).entries[index].name;
  return index == 253 ? workAreaFgName() : nullptr;
}

int SSGetColorIndexFromName(SSX* ctx, const char* name) {
  return indexOfName(ctx, name, [](const char* a, const char* b) { return std::strcmp(a, b) == 0; });
}

int SSGetColorIndexFromCaselessName(SSX* ctx, const char* name) {
  return indexOfName(ctx, name, [](const char* a, const char* b) { return Astrcmp(a, b) == 0; });
}

// All four components must match exactly; among duplicates the lowest index is returned.
int SSGetColorIdxFromCMYK(SSX* ctx, int c, int m, int y, int k) {
  const SSColorTable& t = docTable(ctx);
  for (int i = 0; i < t.count; ++i) {
    const uint8_t* v = t.entries[i].cmyk;
    if (v[0] == c && v[1] == m && v[2] == y && v[3] == k) return i;
  }
  return -1;
}

// The part common to all three inks moves into black. RGB 200, 100, 50 first gives 55, 155, 205;
// black takes 55, leaving 0, 100, 150, 55.
int RGBtoCMYK(SSX*, int r, int g, int b, int* c, int* m, int* y, int* k) {
  *c = 255 - r, *m = 255 - g, *y = 255 - b;
  *k = std::min(*c, std::min(*m, *y));
  *c -= *k, *m -= *k, *y -= *k;
  return *k;
}

void ssReloadDefaultColors(SSX* ctx) {
  int rgb[2][3];
  getFGandBGfromProfile(rgb[0], rgb[1]);
  SSColorDef* entries[2] = {&defaultFg, &defaultBg};
  const char* names[2] = {"Default Foreground", "Default Background"};
  for (int i = 0; i < 2; ++i) {
    int c, m, y, k;
    RGBtoCMYK(ctx, rgb[i][0], rgb[i][1], rgb[i][2], &c, &m, &y, &k);
    *entries[i] = SSColorDef{const_cast<char*>(XLT(names[i])), 0,
                             {uint8_t(c), uint8_t(m), uint8_t(y), uint8_t(k)}, 0};
  }
}

// A non-empty key takes precedence over the code. The value must be three comma-separated numbers,
// spaces allowed: "300, 128, 0" is clamped to 255, 128, 0 and gives 0, 127, 255 with black 0.
// Outputs are written only on success.
int SSGetCMYKFromRGBProfile(SSX*, const char* key, int code, int* c, int* m, int* y, int* k) {
  const char* value = key && *key ? UPbyName(key) : GetProfileByCode(code);
  if (!value || !*value) return 0;
  long v[3];
  const char* p = value;
  for (int i = 0; i < 3; ++i) {
    char* end;
    v[i] = std::strtol(p, &end, 10);
    // No digits were read, as in "10,,5".
    if (end == p) return 0;
    p = end;
    while (*p == ' ') ++p;
    if (i < 2) {
      if (*p != ',') return 0;
      ++p;
    }
  }
  if (*p) return 0;
  *c = 255 - clamp255(v[0]), *m = 255 - clamp255(v[1]), *y = 255 - clamp255(v[2]), *k = 0;
  return 1;
}

// Any colour whose pixel equals that of full black is returned as KvBlackPixel; the comparison
// pixel is computed once, on the first call.
unsigned long SSPixelFromCMYK(SSX*, int c, int m, int y, int k) {
  static const unsigned long black = KvPixelFromCMYK(0, 0, 0, 255, 255);
  const unsigned long pixel = KvPixelFromCMYK(c, m, y, k, 255);
  return pixel == black ? KvBlackPixel() : pixel;
}

int SSGetPixelFromRGBProfile(SSX* ctx, int code, unsigned long* pixel) {
  int c, m, y, k;
  if (!SSGetCMYKFromRGBProfile(ctx, nullptr, code, &c, &m, &y, &k)) return 0;
  *pixel = SSPixelFromCMYK(ctx, c, m, y, k);
  return 1;
}

// Leaves 0 and 1 alone and shifts the rest by two, so 2 becomes 4 and ZytColorToSSColor turns 4
// back into 2.
int SSColorToZytColor(SSX*, int color) { return color < 2 ? color : color + 2; }
int ZytColorToSSColor(SSX*, int color) { return color < 2 ? color : color - 2; }

void setColor(SSX* ctx, uint32_t cellId, int color) {
  if (CellObj* cell = CellPtr(ctx, cellId)) ssSetCellColor(ctx, cell, color);
}

void mergeColorAttrs(SSX*) {}
