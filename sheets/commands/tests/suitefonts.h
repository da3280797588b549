// Test helper: the suite's printer metrics, set up once for the whole test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "kvfontsetup.h"
#include "sheetdoc.h"
#include "suitedirs.h"

inline bool suiteFontsReady() {
  static const bool fonts = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    return KvHostFontSetup() == 1;
  }();
  return fonts;
}

// A document measured with the suite's printer metrics.
struct MeasuredDoc {
  SheetDoc d;
  SSX* ctx = d.ctx;
  MeasuredDoc() { EXPECT_TRUE(suiteFontsReady()); }
};
