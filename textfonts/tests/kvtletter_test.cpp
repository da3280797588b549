// Letterforms against a real X server: a character's screen glyph rendered into a
// one-bit bitmap and resampled onto its box, its cache key, and the cache list that
// makes and keeps them.
// gtest before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kvtext.h"
#include "suitedirs.h"
#include "xdisplay.h"
#include "xfntwrap.h"

namespace {

const char* const kTimes12 = "-adobe-times-medium-r-normal--12-120-75-75-p-64-iso8859-1";

int setBits(XImage* img) {
  int n = 0;
  for (int y = 0; y < img->height; y++)
    for (int x = 0; x < img->width; x++) n += XGetPixel(img, x, y) != 0;
  return n;
}

class Letterforms : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    int flag = -1;
    ASSERT_EQ(kvtInitFonts(&flag), 1);
    KvTopWinNeverMapped = reinterpret_cast<void*>(uintptr_t(DefaultRootWindow(Dpy)));
    font_ = KVLoadQueryFont(Dpy, kTimes12);
    ASSERT_NE(font_, nullptr);
    const uint16_t a = 'A';
    ASSERT_EQ(insChars(&t_, &a, 0, 1), 1);
    char* err = kvtMeasuredText(&t_);
    ASSERT_EQ(err, nullptr) << err;
    run_ = &t_.runs[0];
    screen_.font = font_;
    run_->screenMetrics = &screen_;
    run_->screenFontName = kvStrdup(kTimes12);
    updateScreenChars(run_, t_.perChars, 0, 0);
  }
  void TearDown() override {
    if (run_) run_->screenMetrics = nullptr;
    dkvtext(&t_);
    if (font_) KVFreeFont(Dpy, font_);
    FreeFontCache();
  }
  Kvtext t_{};
  TxAttr* run_ = nullptr;
  ScreenMetrics screen_{};
  GdkFont* font_ = nullptr;
};

}  // namespace

TEST_F(Letterforms, KeyAndBitmapOfAnUprightCharacter) {
  PerChar& r = t_.perChars[0];
  EXPECT_EQ(r.screenAdvance, getCharStruct('A', kvScreenXFont(font_))->width);
  ASSERT_EQ(getLetterformInfo(run_, t_.perChars, 0, 0, nullptr), 1);
  ASSERT_TRUE(r.charFlags & kLetterformReady);
  const int w = milsToPix(r.boxWidth, ScreenRes), h = milsToPix(r.boxHeight, ScreenRes);
  // Font, code, the X font's point size, the pixel box, then the reverse coefficients
  // unless the glyph maps onto the box as it is.
  const std::string key = r.letterformName;
  const std::string head = std::string(run_->fontRecord->name) + " 65 120 " + std::to_string(w) + " " + std::to_string(h);
  EXPECT_EQ(key.substr(0, head.size()), head);
  if (r.letterformXform->flags & kSxrtIdentity) EXPECT_EQ(key, head);
  else EXPECT_EQ(std::count(key.begin() + long(head.size()), key.end(), ' '), 4);
  KvtLetterformPixmaps = 0;
  LetterformArg arg{font_, &r};
  void* lf = nullptr;
  int size = 0;
  ASSERT_EQ(getLetterform(r.letterformName, &lf, &size, &arg), 1);
  ASSERT_NE(lf, nullptr);
  auto* img = static_cast<XImage*>(lf);
  EXPECT_EQ(img->width, w);
  EXPECT_EQ(img->height, h);
  EXPECT_EQ(size, img->height * img->bytes_per_line + int(sizeof(XImage)));
  // The resampled glyph keeps about the ink of the screen glyph.
  const int ink = setBits(img);
  EXPECT_GT(ink, w * h / 8);
  EXPECT_LT(ink, w * h);
  freeLetterform(&lf);
  EXPECT_EQ(lf, nullptr);
  // Through the cache: made once, then found.
  void* first = nullptr;
  void* again = nullptr;
  ASSERT_EQ(kvGetLetterformImage(r.letterformName, &arg, &first), nullptr);
  ASSERT_EQ(kvGetLetterformImage(r.letterformName, &arg, &again), nullptr);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  emptyCacheList("Letterforms");  // its items are of the mode they were made in
  KvtLetterformPixmaps = 1;
  ASSERT_EQ(getLetterform(r.letterformName, &lf, &size, &arg), 1);
  EXPECT_NE(lf, nullptr);
  freeLetterform(&lf);
}

TEST_F(Letterforms, TooLargeOrEmptyBoxesHaveNone) {
  PerChar r = t_.perChars[0];
  r.letterformXform = nullptr;
  r.letterformName = nullptr;
  LetterformArg arg{font_, &r};
  void* lf = nullptr;
  int size = 7;
  r.boxHeight = 60000;
  ASSERT_EQ(getLetterform("x", &lf, &size, &arg), 1);
  EXPECT_EQ(lf, nullptr);
  EXPECT_EQ(size, 0);
  r.boxHeight = 100;
  r.screenMetrics[2] = 0;
  ASSERT_EQ(getLetterform("x", &lf, &size, &arg), 1);
  EXPECT_EQ(lf, nullptr);
}
