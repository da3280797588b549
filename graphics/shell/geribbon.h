// The colours a graphics window offers: the colour ribbon of the frame (the colour of
// the current slot) and the colour grids of the palette, filled from colour map 0 of
// the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GE;
struct NamedColor;

// One offered colour: its name, icon ("gp_color", "gp_ncolr" for none, "gpudfill"
// for the closing item) and two packed colours.
struct GeColorItem {
  std::string name, icon;
  uint32_t colour, second;
};

// 0x01BBGGRR from CMYK (each colour 255 less its ink and the black, at least 0); a
// transparent entry packs as 0.
uint32_t gePackColor(const NamedColor& c);
// The name of custom scheme colour `number`: the short custom prefix setting
// ("Custom" when unset) and the number plus one in two digits.
std::string geCustomSchemeName(int number);
// Rows and columns of a grid of `count` items: 5 columns, or ceil(sqrt(count)) when
// square; as many rows as the items need.
void geGridShape(int count, int square, int* rows, int* columns);
// The colours offered, then the closing item: the current page's scheme colours by
// their scheme names ("Custom..." closing), else the entries of colour map 0.
std::vector<GeColorItem> geColorList(GE* ge);
// Whether the grids of that list are square (colour maps) or five wide (a scheme).
bool geColorListSquare(GE* ge);
// The ribbon's slot (0 fill foreground, 1 fill background, 2 line foreground, 3 line
// background, 4 shadow): the colour index in the current attributes, -1 unset.
int geSlotColor(GE* ge, int slot);
// The colour map the grid and the ribbon offer: the edited image's while pixel
// editing, else the document's own (null when there is none).
const struct cmap* listMap(GE* ge);
// The ribbon shows the colour of its slot in the current attributes, by name.
void geShowSlotColor(GE* ge);
// The name the ribbon shows for a colour index: the entry's, "Undefined" beyond map 0.
std::string geRibbonName(GE* ge, int index);
// When the ribbon's slot is `slot`, it becomes the palette's colour slot and the
// palette is refreshed; the ribbon's slot.
int updateRibbon(GE* ge, int ignored, int slot);
int getColormapIndex(GE* ge, struct cmap* map, int* index);
