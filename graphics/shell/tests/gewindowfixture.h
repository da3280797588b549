// A graphic's window on an X server of the test program's own, drawn into and grabbed
// with xwd: the set-up the screenshot tests share, and the waits that make a grab
// show what the test drew however loaded the machine is. Include it last: it brings
// Xlib's macros in.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "cmaps.h"
#include "cvt_text.h"
#include "gedoc.h"
#include "gedevice.h"
#include "geshell.h"
#include "gewindow.h"
#include "kvfontsetup.h"
#include "kvgc.h"
#include "suitedirs.h"
#include "xserver.h"
#include "gepicture.h"

#include <gdk/gdkx.h>

// The work area of the graphic's window grabbed, once everything drawn has reached the
// server (kept as a PNG under the name for a look).
inline Picture grabGraphicWindow(GE* ge, const std::string& png) {
  geFlushDisplay();
  const unsigned long xid = GDK_WINDOW_XID(static_cast<GtkWidget*>(ge->workWidget)->window);
  return grabWindow("xwd -silent -id " + std::to_string(xid), png);
}

// The server exposes the window once more when the first client of another program
// talks to it (the first grab), at a time of the server's choosing: a redraw it asks
// for would cover what a test draws after. The window is grabbed once and the answer
// waited for (the server's answers read after each round trip, up to a deadline),
// then its redraw done; a window never exposed again costs the deadline once.
inline void awaitFirstGrabsExposure(GE* ge, const std::string& png) {
  GObject* area = G_OBJECT(ge->workWidget);
  g_object_set_data(area, "kv-exposed", GINT_TO_POINTER(0));
  grabGraphicWindow(ge, png);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!g_object_get_data(area, "kv-exposed") && std::chrono::steady_clock::now() < deadline) {
    gdk_display_sync(gdk_display_get_default());
    geFlushDisplay();
    if (!g_object_get_data(area, "kv-exposed")) g_usleep(5000);
  }
  geFlushDisplay();
}

// A 400 × 300 window of a new graphic of the task.
class GraphicWindowTest : public ::testing::Test {
 protected:
  explicit GraphicWindowTest(int task) : task_(task) {}
  // The windows go to an X server of their own: on a shared display another test's
  // window may lie over them, and a grab of an obscured window holds no drawing.
  static void SetUpTestSuite() {
    if (!gdk_display_get_default()) kvtesting::UseOwnDisplay();
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ge = grMainInit(task_, 0, 1);
    initGE(ge, 1);
    grDeviceInit(ge);
    ASSERT_TRUE(geOpenWindow(ge, 400, 300));
  }
  void TearDown() override {
    if (keptSuite_) RuveCorvexDir = *keptSuite_;
    if (!ge) return;
    geCloseWindow(ge);
    grFreeGraphic(ge);
  }
  // Whether the set-up left the test to run.
  bool ready() const { return ge && !IsSkipped() && !HasFatalFailure(); }
  // The screen colour of entry `colour` of map 0 as 0xRRGGBB.
  unsigned rgbOf(int colour) {
    const NamedColor& c = ge->cmaps[0].entries[colour];
    return unsigned(KvPixelFromCMYK(c.cyan, c.magenta, c.yellow, c.black, 255)) & 0xFFFFFF;
  }
  // The font layer as the host starts it, over this build's suite directory (the
  // suite the process had back after the test), and the look of the tests' texts:
  // Times of 36 points filled in colour 5, no shadow. False when the fonts do not start.
  bool suiteTexts(ThingAttr* a) {
    if (!keptSuite_) keptSuite_ = RuveCorvexDir;
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    if (KvHostFontSetup() != 1) return false;
    geInstallEditorHooks();
    *a = ge->defAttr;
    a->w[TA_FONT] = GetFontIndex(ge, "Times");
    a->w[TA_SIZE] = 360000;  // 36 points
    a->w[TA_FILL_FG] = 5;
    a->w[TA_FILL_PAT] = 1;
    a->w[TA_SHADOW_TYPE] = 0;
    return true;
  }
  GE* ge = nullptr;

 private:
  int task_;
  std::optional<char*> keptSuite_;
};
