// The font layer of the engine tests: the suite directory of this build (our font
// map and the URW metrics), no user font map, and the layer started once.
#pragma once

#include <cstdlib>

#include "fontlayer.h"
#include "suitedirs.h"

inline bool startTestFontLayer() {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  int flag = -1;
  return kvtInitFonts(&flag) == 1;
}
