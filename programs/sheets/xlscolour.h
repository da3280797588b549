// The colours of the older Excel writer: a dump colour as one of the BIFF3/BIFF4
// palette's indexes.
#pragma once

#include <vector>

#include "exploop.h"

namespace expo {

// The palette index of the colour map's entry index: 8 for an index above 127 or
// outside the map, else by the colour's RGB: greys by their brightness, others by
// their strongest component or pair of components.
int KvToXLSColor(int index, const std::vector<ColourEntry>& colours);
// The same for an RGB colour.
int XlsColorFromRGB(int r, int g, int b);

}  // namespace expo
