// A Dedir document shown in a window of its own on a private X server, and the
// window's picture read back through xwd and xwdtopnm.
#pragma once

// The test framework before the X headers, whose macros clash with it.
#include <gtest/gtest.h>

#include "layoutfixture.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dscache.h"
#include "dshit.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvfontsetup.h"
#include "kvwindow.h"
#include "screendisplay.h"
#include "suitedirs.h"
#include "wpbead.h"

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kDesk{128, 128, 128};

// A letter page with one-inch margins.
inline const char* const kLetter =
    "<section  next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
    "bottomMargin:1000 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n";

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Calls fn (gob) for every gob of the cached pages, in page, rect, urect and line
// order, until it returns true.
template <class Fn>
void EachCachedGob(WPX* wp, Fn fn) {
  DsEachCachedGob(wp, fn);
}

class ScreenTest : public LayoutTest {
 protected:
  // The window size in pixels: a letter page at 100 % with the desk around it, and
  // the top of the next page.
  static constexpr int kWidth = 1350, kHeight = 900;

  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") && !gdk_display_get_default()) {
      UseScreenTestDisplay();
      RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
      setenv("HOME", "/nonexistent-home", 1);
      KvDisplayOpen();
      KvHostFontSetup();
    }
    LayoutTest::SetUpTestSuite();
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !gdk_display_get_default()) GTEST_SKIP() << "no display";
    LayoutTest::SetUp();
  }
  void TearDown() override {
    if (wp) LayoutTest::TearDown();
  }

  // Lays the document out and shows it in a window of its own.
  void show() {
    // The display first: its desk sets the gap the layout stacks the pages with.
    DsInit(wp, 0, 0, kWidth * 1000 / 75, kHeight * 1000 / 75);
    FmInit(wp);
    FmFormatDoc(wp);
    ASSERT_TRUE(wp->display && wp->display->ownDisplay);
    ASSERT_EQ(wp->display->winWidth, kWidth);
    ASSERT_EQ(wp->display->winHeight, kHeight);
  }
  DsDisplay& ds() { return *wp->display; }
  // The window rectangle of the urect whose first line shows the text's start.
  FmRectangle cellRect(const std::string& text) {
    const WpLoc at{textBead(text), 0};
    FmGob* g = DsFindGobOfLocation(wp, &at);
    if (!g) return {};
    const FmURect* u = g->line->urect;
    return {u->x - ds().viewLeft, u->y - ds().viewTop, u->width, u->height};
  }
  // The first text bead whose text begins with the words.
  int textBead(const std::string& starting) const {
    for (int b = 1; b < wp->numBeads; ++b)
      if (WpClassOf(wp, b) == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, b))).rfind(starting, 0) == 0)
        return b;
    return 0;
  }

  // The work area's picture after a full redraw.
  Picture redraw() {
    DsRedrawScreen(wp);
    return grab();
  }
  Picture grab() {
    gdk_flush();
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
    const std::string id = std::to_string(GDK_WINDOW_XID(ds().xWindow));
    const std::string png = ::testing::TempDir() + "display_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(++shots) + ".png";
    const std::string ppm = run("xwd -silent -id " + id + " | xwdtopnm 2>/dev/null");
    run("xwd -silent -id " + id + " | xwdtopnm 2>/dev/null | pnmtopng > " + png);
    Picture p;
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3) return p;
    p.rgb.assign(ppm.begin() + used + 1, ppm.end());
    EXPECT_EQ(p.rgb.size(), size_t(p.width) * size_t(p.height) * 3);
    return p;
  }
  static std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
      char buf[65536];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
      pclose(f);
    }
    return out;
  }
  int shots = 0;
};
