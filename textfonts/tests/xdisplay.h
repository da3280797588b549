// The X server of the display tests: GDK opened on DISPLAY once per program and the
// font layer's globals set from it. Without a display the tests skip, unless
// KV_REQUIRE_DISPLAY is set (scripts/test sets it), when they fail.
#pragma once

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "fontlayer.h"
#include "kvtscreenhooks.h"

// Opens GDK on DISPLAY, trying for up to five seconds: with many test programs
// connecting at once an X server can refuse one now and then, and one refused
// connection would fail a display test that has nothing wrong.
inline bool openGdkDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  for (int attempt = 0; attempt < 50; attempt++) {
    if (gdk_init_check(nullptr, nullptr)) return true;
    usleep(100 * 1000);
  }
  return false;
}

inline const char* displayName() {
  const char* name = std::getenv("DISPLAY");
  return name ? name : "";
}

inline bool openTestDisplay() {
  static int state = -1;
  if (state < 0) {
    state = openGdkDisplay() ? 1 : 0;
    if (state) {
      Dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
      kvtInstallScreenHooks();
      KvDlgMainFont = gdk_font_load("fixed");
    }
  }
  return state == 1;
}

#define REQUIRE_DISPLAY()                                                       \
  do {                                                                          \
    if (!openTestDisplay()) {                                                   \
      if (std::getenv("KV_REQUIRE_DISPLAY"))                                    \
        FAIL() << "no X display on DISPLAY=" << displayName();                  \
      GTEST_SKIP() << "no X display (DISPLAY unset)";                           \
    }                                                                           \
  } while (0)
