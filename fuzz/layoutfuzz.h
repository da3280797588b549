// What the layout fuzz targets share: the suite's fonts, loaded once, and the
// release of a document instance after each input.
#pragma once

#include <cstdlib>

#include "fntcach.h"
#include "fontlayer.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpinstance.h"

inline bool LayoutFuzzFonts() {
  static bool fonts = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    int flag = 0;
    return kvtInitFonts(&flag) == 1;
  }();
  return fonts;
}

inline void LayoutFuzzRelease(WPX* wp) { WpFuzzFreeInstance(wp); }
