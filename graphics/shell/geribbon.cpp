/*
 * Builds the list of colours a graphics window offers and names the colour of the ribbon's current
 * slot. Both take one of two paths, chosen by schemePath: the page's colour scheme outside pixel
 * mode, else the colour map from listMap. A refill starts in loadColormapIntoRibbon, which builds
 * the items, shapes the grid, fills the frame and then shows the slot's colour. The scheme path
 * shows a colour by its place in the scheme and the map path by its map index, so list and slot
 * must follow the same path to agree.
 */
#include "geribbon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "geframe.h"
#include "geshell.h"
#include "gejava.h"
#include "geview.h"
#include "grattrkel.h"
#include "kvmsgcat.h"
#include "pxstate.h"
#include "xlt.h"

// The top byte keeps opaque black (0x01000000) apart from a transparent entry's 0. Cyan 100 with
// black 50 leaves 105 (0x69) in the low byte; 200 with 100 is capped at 255 and leaves 0 instead
// of borrowing from the next byte.
uint32_t gePackColor(const NamedColor& c) {
  if (c.key & kColorTransparent) return 0;
  const auto part = [&](int ink) { return uint32_t(255 - std::min(ink + c.black, 255)); };
  return 0x01000000u | part(c.yellow) << 16 | part(c.magenta) << 8 | part(c.cyan);
}

std::string geCustomSchemeName(int number) { return geCustomColorName(number); }

// A count below 1 is shaped as 1, so there is at least one cell. Ten items need 2 rows when five
// wide; square, they take 4 columns and (10 + 3) / 4 = 3 rows.
void geGridShape(int count, int square, int* rows, int* columns) {
  const int n = std::max(count, 1);
  *columns = square ? int(std::ceil(std::sqrt(double(n)))) : 5;
  *rows = (n + *columns - 1) / *columns;
}

namespace {

bool schemePath(GE* ge) { return !(ge->modeFlags & kGeModePixels) && getColorScheme(ge); }

bool pixelEditing(const GE* ge) { return (ge->modeFlags & kGeModePixels) && ge->pxState; }

}  // namespace

const cmap* listMap(GE* ge) {
  int id = 0;
  if (pixelEditing(ge)) get_cmap_id(ge, &id);
  // An id outside the document's maps falls back to map 0, so the pointer returned below stays
  // inside the array.
  if (id < 0 || id >= ge->cmapCount) id = 0;
  return ge->cmapCount > 0 ? &ge->cmaps[id] : nullptr;
}

namespace {

// The name of a scheme colour: its slot's text, a custom colour's prefixed number, else
// the colour's own name.
std::string schemeName(GE* ge, int index, int* colour) {
  int count = 0, isMap = 0, custom = 0;
  const int message = get_scheme_info(ge, 0, getColorScheme(ge), index, colour, &count, &isMap, &custom);
  if (message == 23626) return geCustomSchemeName(custom);
  char text[256] = "";
  // Just the numbers 23653 to 23678 are looked up as slot texts; a failed or empty look-up falls
  // through to the colour's own name.
  if (message >= 23653 && message < 23653 + 26 && getStr(message, text, sizeof text) == 0 && text[0]) return text;
  std::string name;
  name_from_scheme(ge, index, &name);
  return name;
}

}  // namespace

bool geColorListSquare(GE* ge) { return !schemePath(ge); }

std::vector<GeColorItem> geColorList(GE* ge) {
  std::vector<GeColorItem> items;
  const cmap* map = listMap(ge);
  if (schemePath(ge)) {
    // The page's scheme: its distinct colours by their scheme names.
    int n = 0;
    int32_t* positions = get_color_info_from_scheme(ge, getColorScheme(ge), &n);
    // The count alone is wanted here, so the positions are released at once.
    gfree(ge, positions);
    for (int i = 0; i < n; i++) {
      int colour = -1;
      const std::string name = schemeName(ge, i, &colour);
      if (map && colour >= 0 && colour < map->count) {
        const NamedColor& c = map->entries[colour];
        const uint32_t packed = gePackColor(c);
        items.push_back({name, (c.key & kColorTransparent) ? "gp_ncolr" : "gp_color", packed, packed});
      } else {
        // A colour outside the map still gets an item, in opaque black, so that later items keep
        // their scheme index as their list position.
        items.push_back({name, "gp_color", 0x1000000u, 0x1000000u});
      }
    }
    items.push_back({XLT("Custom..."), "gpudfill", 0, 0});
    return items;
  }
  for (int i = 0; map && i < map->count; i++) {
    const NamedColor& c = map->entries[i];
    const uint32_t packed = gePackColor(c);
    items.push_back({c.name ? c.name : "", (c.key & kColorTransparent) ? "gp_ncolr" : "gp_color", packed, packed});
  }
  items.push_back({XLT("Edit Colormap..."), "gpudfill", 0, 0});
  return items;
}

int geSlotColor(GE* ge, int slot) {
  // The pixel editor's pen colours stand for the fill's two slots.
  if (pixelEditing(ge))
    return slot == 0 || slot == 1 ? pxGetColor(ge, static_cast<PixedState*>(ge->pxState), slot) : -1;
  static const int kWords[5] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};
  if (slot < 0 || slot > 4) return -1;
  const int word = kWords[slot];
  // The current attributes: the marked things' (mixed colours unset), else the text
  // being edited, else the document's.
  ThingAttr current{};
  GetAttrsForKel(ge, &current);
  return taIsSet(current, word) ? current.w[word] : -1;
}

std::string geRibbonName(GE* ge, int index) {
  const cmap* map = listMap(ge);
  if (!map || index < 0 || index >= map->count) return XLT("Undefined");
  return map->entries[index].name ? map->entries[index].name : "";
}

void loadColormapIntoRibbon(GE* ge) {
  if (!ge->shell) return;
  const std::vector<GeColorItem> items = geColorList(ge);
  if (!geIsRemote(ge)) {
    int rows = 0, columns = 0;
    geGridShape(int(items.size()), geColorListSquare(ge) ? 1 : 0, &rows, &columns);
    geFrameColors(ge, items, rows, columns);
    geShowSlotColor(ge);
  }
  gJavaSetColors(ge);
}

void geShowSlotColor(GE* ge) {
  if (!ge->shell || geIsRemote(ge)) return;
  const int colour = geSlotColor(ge, geFrameRibbonSlot(ge));
  if (schemePath(ge)) {
    // The slot's colour by its place among the scheme's colours and its scheme name.
    const int index = colour < 0 ? -1 : getIndexFromColorIndex(ge, getColorScheme(ge), colour);
    int ignored = -1;
    geFrameRibbon(ge, index, index >= 0 ? schemeName(ge, index, &ignored) : std::string(XLT("Undefined")));
  } else {
    // Without a scheme the colour's map index is also its place in the grid; an index outside the
    // map shows as -1.
    const cmap* map = listMap(ge);
    geFrameRibbon(ge, map && colour >= 0 && colour < map->count ? colour : -1, geRibbonName(ge, colour));
  }
}

int updateRibbon(GE* ge, int, int slot) {
  const int current = geFrameRibbonSlot(ge);
  if (ge->shell && current == slot) setPalette(ge, 0);
  return current;
}

// The first equal map is reused, so loading the same map again adds no second copy; otherwise
// loadCmap's result goes both to the index and to the caller.
int getColormapIndex(GE* ge, cmap* map, int* index) {
  for (int i = 0; i < ge->cmapCount; i++)
    if (foundCmap(ge, &ge->cmaps[i], map)) return *index = i;
  return *index = loadCmap(ge, map);
}
