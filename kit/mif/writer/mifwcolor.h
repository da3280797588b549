// The MIF writer's colour table: every colour (and tint of a colour) the
// document uses gets a tag, declared once in the ColorCatalog; the first eight
// entries are MIF's standard colours.
#pragma once

#include <cstddef>

namespace mifw {

inline constexpr int kColorMax = 255;    // entries made; later colours are White
inline constexpr size_t kColorTagMax = 120;

// Back to the eight standard colours.
void ResetColors();
// The tag of the colour (a tint of 99 or less is a tint of its full colour,
// made first) into tag (kColorTagMax + 1 bytes); returns the standard colour
// (0 to 7) that stands for it, 1 (White) when none is near.
int RetrieveColorTag(char* tag, int red, int green, int blue, int tint);
// The ColorCatalog statement of every entry, and of the colour of HTML tags'
// hidden text when asked.
void WriteColorCatalog(bool htmlColor = false);

}  // namespace mifw
