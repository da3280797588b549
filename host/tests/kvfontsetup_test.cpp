// The stand-in host's font set-up: the window globals come from the display when
// there is one, and the font map is read either way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fontlayer.h"
#include "kvfontsetup.h"
#include "suitedirs.h"
#include "xdisplay.h"

TEST(HostFontSetup, SetsTheWindowGlobalsAndReadsTheFontMap) {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  const bool display = openGdkDisplay();
  if (!display && std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no X display";
  EXPECT_EQ(KvHostFontSetup(), 1);
  EXPECT_EQ(ScreenRes, 75);
  EXPECT_EQ(TargetRes, 300);
  if (display) {
    EXPECT_NE(Dpy, nullptr);
    EXPECT_NE(KvDlgMainFont, nullptr);  // "fixed"
    EXPECT_NE(WidgetBlackpixel, WidgetWhitepixel);
  } else {
    EXPECT_EQ(Dpy, nullptr);
  }
  KvFont* times = nullptr;
  EXPECT_EQ(getPFontStruct("Times", 0, 0, &times), 1);
  FreeFontCache();
  RuveCorvexDir = nullptr;
}
