// The display a filter opens for font access, each case in a process of its own
// (the toolkit takes its display options once per process).
#include "cvtdisplay.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(CvtDisplay, TheArgumentListGrowsByTenPastItsEnd) {
  int count = 0;
  char** list = nullptr;
  for (int i = 0; i < 25; ++i) geflt_copy_arg_to_arglist(std::to_string(i).c_str(), &count, &list);
  ASSERT_EQ(25, count);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(std::to_string(i), list[i]);
    std::free(list[i]);
  }
  std::free(list);
}

// The status as an exit status: 0 stays, the two failures become 17 and 18.
[[noreturn]] void exitWith(int status) { std::exit(status % 256); }

TEST(CvtDisplay, WithoutADisplayTwoLinesAndTheNoDisplayStatus) {
  EXPECT_EXIT(
      {
        CvtDisplay cvt;
        cvt.displayName = ":7777";
        cvt.haveDisplayName = true;
        int status = cvtInitFonts(&cvt);
        exitWith(cvt.open ? 99 : status);
      },
      testing::ExitedWithCode(kCvtNoDisplay % 256),
      "^Could not open X display \":7777\"\nThe connection is required for font access.\n$");
}

// With no display named, by the caller or DISPLAY, there is none to open: the same
// two lines and status, and the toolkit is never set up (its argument parsing,
// which names the program, never ran).
TEST(CvtDisplay, WithNoDisplayNamedTheToolkitIsNotSetUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool named : {false, true}) {
    EXPECT_EXIT(
        {
          unsetenv("DISPLAY");
          CvtDisplay cvt;
          cvt.haveDisplayName = named;
          const int status = cvtInitFonts(&cvt);
          exitWith(g_get_prgname() || cvt.open ? 99 : status);
        },
        testing::ExitedWithCode(kCvtNoDisplay % 256),
        "^Could not open X display \"\"\nThe connection is required for font access.\n$")
        << (named ? "an empty name given" : "no name given");
  }
}

TEST(CvtDisplay, ADisplayAndTheSuiteFontsSetUpTheFontLayer) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  EXPECT_EXIT(
      {
        CvtDisplay cvt;
        cvt.displayName = display;
        cvt.haveDisplayName = true;
        cvt.suiteDir = KV_TEXTFONTS_SUITE;
        int status = cvtInitFonts(&cvt);
        if (status == 0 && (!cvt.open || !cvt.fontCache)) exitWith(99);
        cvt_close_display(&cvt);
        exitWith(cvt.open || cvt.fontCache ? 98 : status);
      },
      testing::ExitedWithCode(0), "");
  // Without the suite's fonts the display opens and the font layer fails.
  EXPECT_EXIT(
      {
        CvtDisplay cvt;
        int status = cvtInitFonts(&cvt);
        exitWith(cvt.open ? status : 99);
      },
      testing::ExitedWithCode(kCvtNoFonts % 256), "");
}

}  // namespace
