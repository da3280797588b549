// What the layout fuzz targets share: the suite's fonts, loaded once, and the
// release of a document instance after each input.
#pragma once

#include <cstdlib>

#include "fntcach.h"
#include "fontlayer.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"

inline bool LayoutFuzzFonts() {
  static bool fonts = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    int flag = 0;
    return kvtInitFonts(&flag) == 1;
  }();
  return fonts;
}

inline void LayoutFuzzRelease(WPX* wp) {
  WpCleanDocStruct(wp);
  WpUndoClear(wp);
  WpForgetEditEffects(wp);
  WpClearActionItems(wp);
  TaskFree(0, wp);
}
