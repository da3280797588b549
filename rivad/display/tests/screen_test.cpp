// Documents on the screen: pages, desk and shadow, zoom, and where ink falls.
#include "dscoords.h"
#include "dsgob.h"
#include "ofruntime.h"
#include "screenfixture.h"
// The X headers after the test framework, whose names they would take.
#include "kvfont.h"
#include "wpnames.h"

#include <gtk/gtk.h>

namespace {


std::string text(int paragraphs) {
  std::string flow;
  for (int i = 0; i < paragraphs; ++i)
    flow += para("The quick brown fox jumps over the lazy dog, and paragraph " + std::to_string(i) +
                 " runs on to fill a few lines of text with words of every length to break.");
  return flow;
}

}  // namespace

TEST_F(ScreenTest, LetterPagesOnTheDesk) {
  readFlow(text(80), "", kLetter);
  show();
  ASSERT_GE(wp->numPages, 2);
  ASSERT_EQ(wp->pages[0].pageWidth, 8500);
  ASSERT_EQ(wp->pages[0].pageHeight, 11000);
  EXPECT_EQ(ds().viewLeft, -20);
  EXPECT_EQ(ds().viewTop, -12);
  const Picture p = redraw();
  ASSERT_EQ(p.width, kWidth);
  // Page 1: x 20 .. 656, y 12 .. 836 (637 x 825 pixels).
  for (int y : {12, 400, 836}) {
    EXPECT_EQ(p.at(19, y), kDesk) << y;
    EXPECT_EQ(p.at(20, y), kWhite) << y;
    EXPECT_EQ(p.at(656, y), kWhite) << y;
  }
  for (int x : {20, 300, 656}) {
    EXPECT_EQ(p.at(x, 11), kDesk) << x;
    EXPECT_EQ(p.at(x, 12), kWhite) << x;
  }
  // The shadow: three black columns right of the page from its fourth row, three
  // black rows below it from its fourth column; desk past them.
  for (int x = 657; x < 660; ++x) {
    EXPECT_EQ(p.at(x, 14), kDesk) << x;
    EXPECT_EQ(p.at(x, 15), kBlack) << x;
    EXPECT_EQ(p.at(x, 500), kBlack) << x;
  }
  EXPECT_EQ(p.at(660, 500), kDesk);
  for (int y = 837; y < 840; ++y) {
    EXPECT_EQ(p.at(22, y), kDesk) << y;
    EXPECT_EQ(p.at(23, y), kBlack) << y;
    EXPECT_EQ(p.at(400, y), kBlack) << y;
    EXPECT_EQ(p.at(659, y), kBlack) << y;
  }
  EXPECT_EQ(p.at(400, 840), kDesk);
  // Page 2 starts twelve pixels below page 1.
  EXPECT_EQ(p.at(400, 848), kDesk);
  EXPECT_EQ(p.at(400, 849), kWhite);
  EXPECT_EQ(p.at(1000, 600), kDesk);
}

TEST_F(ScreenTest, InkOnlyInsideClearAreasAndInEveryTextGob) {
  readFlow(text(6) + para("Underlined words here", "word-underline") + para("Struck text", "strikethru"), "", kLetter);
  show();
  const Picture p = redraw();
  ASSERT_EQ(p.width, kWidth);
  std::vector<FmRectangle> areas;
  int textGobs = 0;
  EachCachedGob(wp, [&](FmGob& g) {
    int x, y, w, h;
    DsGetGobClearArea(wp, &g, &x, &y, &w, &h);
    areas.push_back({x, y, w, h});
    if (g.kind != FM_TEXT || !g.text || !*g.text || std::string(g.text).find_first_not_of(' ') == std::string::npos)
      return false;
    ++textGobs;
    bool ink = false;
    for (int yy = std::max(y, 0); yy < std::min(y + h, p.height) && !ink; ++yy)
      for (int xx = std::max(x, 0); xx < std::min(x + w, p.width) && !ink; ++xx) ink = !(p.at(xx, yy) == kWhite);
    EXPECT_TRUE(ink) << "no ink in the gob \"" << g.text << "\"";
    return false;
  });
  ASSERT_GT(textGobs, 10);
  int stray = 0;
  for (int y = 12; y < 837; ++y)
    for (int x = 20; x < 657; ++x) {
      if (p.at(x, y) == kWhite) continue;
      bool inside = false;
      for (const FmRectangle& a : areas)
        inside |= x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
      stray += !inside;
    }
  EXPECT_EQ(stray, 0);
}

TEST_F(ScreenTest, ZoomChangesTheScalesAndKeepsTheTopLeftPoint) {
  readFlow(text(10), "", kLetter);
  show();
  DsRedrawScreen(wp);
  ASSERT_GT(ds().dispPageCount, 0);
  // The same zoom again tosses nothing.
  const int cached = ds().dispPageCount;
  DsSetZoomFactor(wp, 100, 100, 0);
  EXPECT_EQ(ds().dispPageCount, cached);
  // 5 % is stored as 10 %.
  DsSetZoomFactor(wp, 5, 5, 1);
  EXPECT_EQ(ds().zoom, 10);
  EXPECT_EQ(ds().xScaleNum, 30);
  EXPECT_EQ(ds().dispPageCount, 0);
  DsSetZoomFactor(wp, 100, 100, 1);
  DsScrollVertical(wp, 400, 1);
  // A window wider than the page scrolls no further right than the desk: the
  // corner is put to the right of the page's edge for the zoom to keep.
  ds().viewLeft = 30;
  // The document point at the window's top-left corner, in mils, before and after.
  const double beforeX = ds().viewLeft * 4000.0 / ds().xScaleNum, beforeY = ds().viewTop * 4000.0 / ds().yScaleNum;
  DsChangeZoomFactor(wp, 200, 200);
  EXPECT_EQ(ds().xScaleNum, 600);
  EXPECT_NEAR(ds().viewLeft * 4000.0 / ds().xScaleNum, beforeX, 4000.0 / 600);
  EXPECT_NEAR(ds().viewTop * 4000.0 / ds().yScaleNum, beforeY, 4000.0 / 600);
  // At 200 % a letter page is 1275 pixels wide.
  DsScrollHorizontal(wp, -20, 1);
  DsScrollVertical(wp, -24, 1);
  const Picture p = grab();
  int run = 0;
  for (int x = 20; x < p.width && p.at(x, 80) == kWhite; ++x) ++run;
  EXPECT_EQ(run, 1275);
  EXPECT_EQ(p.at(19, 80), kDesk);
}

TEST_F(ScreenTest, WithoutTheDeskPagesStartAtTheCorner) {
  wp->macroEditor = true;
  readFlow(text(3), "", kLetter);
  show();
  EXPECT_TRUE(DsNoWeeds(wp));
  EXPECT_EQ(ds().viewLeft, 0);
  EXPECT_EQ(ds().viewTop, 0);
  EXPECT_EQ(wp->pageGap, 0);
  const Picture p = redraw();
  EXPECT_EQ(p.at(0, 0), kWhite);
  // Nothing is drawn right of the page: the window's own background stays.
  EXPECT_FALSE(p.at(700, 100) == kDesk);
}

TEST_F(ScreenTest, ImageTextInksItsGobs) {
  readFlow(text(2), "", kLetter);
  show();
  ds().imageText = 1;
  EXPECT_TRUE(DsUseImgText(wp, 1));
  const Picture p = redraw();
  int gobs = 0, inked = 0;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind != FM_TEXT || !g.text || !*g.text) return false;
    ++gobs;
    int x, y, w, h;
    DsGetGobClearArea(wp, &g, &x, &y, &w, &h);
    bool ink = false;
    for (int yy = y; yy < y + h && !ink; ++yy)
      for (int xx = x; xx < x + w && !ink; ++xx) ink = !(p.at(xx, yy) == kWhite);
    inked += ink;
    return false;
  });
  EXPECT_GT(gobs, 2);
  EXPECT_EQ(inked, gobs);
}

TEST_F(ScreenTest, ScrollBarsColoursAndTheTextSwitch) {
  readFlow(text(30), "", kLetter);
  show();
  DsModifyVScroll(wp);
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(ds().vScrollBar));
  EXPECT_EQ(int(a->value), ds().lastVValue);
  EXPECT_EQ(int(a->upper), DsMilsToPixY(wp, wp->docHeight) + 2 * DsMilsToPixY(wp, wp->pageGap));
  EXPECT_EQ(int(a->page_size), kHeight);
  // A value that repeats the last one posts nothing; a new one posts once, and the
  // next waits until the copy's exposures are in.
  DsVScrollGtkCallback(a, wp);
  EXPECT_FALSE(ds().scrollPending);
  gtk_adjustment_set_value(a, a->value + 40);
  EXPECT_TRUE(ds().scrollPending);
  const int posted = ds().lastVValue;
  gtk_adjustment_set_value(a, a->value + 40);
  EXPECT_EQ(ds().lastVValue, posted);
  DsNoExpose(wp);
  EXPECT_FALSE(ds().scrollPending);
  // A colour as dark as pure black is the toolkit's black; unknown names are black.
  EXPECT_EQ(WpPixelFromCMYK(wp, 0, 0, 0, 255), WidgetBlackpixel);
  EXPECT_EQ(WpPixelFromColorName(wp, WpColorName(wp, "No such colour")), WidgetBlackpixel);
  EXPECT_EQ(WpGetRGBOrWhiteFromName(wp, WpColorName(wp, "No such colour")), 0xFFFFFF);
  int r, g, b;
  WpCMYKtoRGB(0, 55, 255, 100, &r, &g, &b);
  EXPECT_EQ(r, 155);
  EXPECT_EQ(g, 100);
  EXPECT_EQ(b, 0);
  // Server fonts on the screen; image text when asked for, while printing, or
  // without a window.
  EXPECT_FALSE(DsUseImgText(wp, 1));
  wp->printing = true;
  EXPECT_TRUE(DsUseImgText(wp, 1));
  wp->printing = false;
  ds().ownDisplay = false;
  EXPECT_TRUE(DsUseImgText(wp, 1));
  ds().ownDisplay = true;
}

TEST_F(ScreenTest, TheEquationEditorsTextFromItsProfileString) {
  for (const char* value : {static_cast<const char*>(nullptr), "0", "1"}) {
    SCOPED_TRACE(value ? value : "absent");
    TearDown();
    SetUp();
    UPSetByCode(7408, value);
    wp->eqnMode = true;
    readFlow(text(1), "", kLetter);
    show();
    EXPECT_EQ(ds().imageText, value && std::string(value) == "0" ? 0 : 1);
    EXPECT_TRUE(DsNoWeeds(wp));
  }
  UPSetByCode(7408, nullptr);
}
