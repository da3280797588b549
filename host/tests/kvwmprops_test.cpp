// Under a display: the busy pointer over a shell and the windows in it until the
// task waits, a window's own pointer set meanwhile kept for afterwards; the status
// area's text drawn in part over the old one looks as the text drawn whole.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <cstdlib>
#include <string>

#include "kvappframe.h"
#include "kvcursors.h"
#include "kvgewidgets.h"
#include "kvmsgq.h"
#include "kvwindow.h"
#include "kvwmprops.h"
#include "xserver.h"

namespace {

class ShellTest : public ::testing::Test {
 protected:
  // The pixels are read back from the windows, so no other test's window may cover
  // them: a server of the process's own.
  static void SetUpTestSuite() {
    if (!gdk_display_get_default()) kvtesting::UseOwnDisplay();
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
      if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "no X display";
    }
  }
  void TearDown() override {
    KvClearBusyCursors();
    for (GtkWidget* s : shells_) gtk_widget_destroy(s);
  }
  // A shown shell holding the widget.
  // Shells side by side, so that none hides another's pixels.
  GtkWidget* shellWith(GtkWidget* child, int width, int height) {
    GtkWidget* shell = KVtAppCreateShell("shell test", "kvtest");
    gtk_window_move(GTK_WINDOW(shell), 10, 10 + 80 * int(shells_.size()));
    gtk_widget_set_size_request(child, width, height);
    gtk_container_add(GTK_CONTAINER(shell), child);
    gtk_widget_show_all(shell);
    settle();
    shells_.push_back(shell);
    return shell;
  }
  static void settle() {
    KvSyncDisplay();
    XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
    KvSyncDisplay();
  }
  std::vector<GtkWidget*> shells_;
};

GdkCursorType shapeOf(GdkWindow* w) {
  GdkCursor* c = gdk_window_get_cursor(w);
  return c ? gdk_cursor_get_cursor_type(c) : GdkCursorType(-1);
}

TEST_F(ShellTest, TheBusyPointerLastsUntilTheTaskWaits) {
  GtkWidget* work = gtk_drawing_area_new();
  GtkWidget* shell = shellWith(work, 100, 60);
  ASSERT_TRUE(KvMakeHostCursors());
  KVDefineDefaultCursor(work, RuveTextCursor);
  KvPutBusyCursor(shell);
  EXPECT_TRUE(KvShellIsBusy(shell));
  EXPECT_EQ(shapeOf(shell->window), GDK_WATCH);
  EXPECT_EQ(shapeOf(work->window), GDK_WATCH) << "a window with its own pointer is covered too";
  // Set while busy: shown once the task waits.
  KVDefineDefaultCursor(work, RuveFleurCursor);
  EXPECT_EQ(shapeOf(work->window), GDK_WATCH);
  int32_t kind = 0;
  size_t length = 0;
  char data[4];
  EXPECT_EQ(KvTimedGetMessage(0, 5, &kind, data, sizeof data, &length), 0);
  EXPECT_FALSE(KvShellIsBusy(shell));
  EXPECT_EQ(shapeOf(work->window), GDK_FLEUR);
  EXPECT_EQ(gdk_window_get_cursor(shell->window), nullptr) << "the shell's own pointer is none again";
  // A shell destroyed while busy leaves nothing behind.
  KvPutBusyCursor(shell);
  gtk_widget_destroy(shell);
  shells_.clear();
  EXPECT_FALSE(KvShellIsBusy(shell));
  KvClearBusyCursors();
}

// The area's pixels, one row after another.
std::string pixelsOf(GtkWidget* area) {
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
  GdkImage* image = gdk_drawable_get_image(area->window, 0, 0, area->allocation.width, area->allocation.height);
  std::string out;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) out += std::to_string(gdk_image_get_pixel(image, x, y)) + ",";
  g_object_unref(image);
  return out;
}

TEST_F(ShellTest, TheStatusTextDrawnInPartLooksAsDrawnWhole) {
  GtkWidget* changed = ZXmCreateStatusArea();
  GtkWidget* whole = ZXmCreateStatusArea();
  shellWith(changed, 400, KV_STATUS_AREA_PIXELS);
  shellWith(whole, 400, KV_STATUS_AREA_PIXELS);
  const char* const texts[] = {
      "Page 1 of 5   Line 1.99\"", "Page 1 of 5   Line 12.5\"", "Page 1 of 5",   // a longer tail, then none
      "Page 12 of 15   Frame",     "Page 12 of 15   Frame",     "",              // the same again, then nothing
      "Seite 2 \xC3\xBC" "ber 3",  "Seite 2 \xC3\xA4" "ber 3",                 // a change inside a character
  };
  for (const char* t : texts) {
    KvStatusAreaSet(changed, t);
    KvStatusAreaSet(whole, t);
    gdk_window_invalidate_rect(whole->window, nullptr, FALSE);
    gdk_window_process_updates(whole->window, FALSE);
    // What the change left to be drawn is drawn before the two are compared.
    gdk_window_process_updates(changed->window, FALSE);
    settle();
    EXPECT_STREQ(KvStatusAreaText(changed), *t ? t : " ");
    EXPECT_TRUE(pixelsOf(changed) == pixelsOf(whole)) << "after \"" << t << "\"";
  }
}

// The zoom button's magnifier as the toolkit's own XPM reader gives it: clear
// around, a black rim, a white glass.
TEST_F(ShellTest, TheZoomPictureHasTheMagnifiersPixels) {
  GtkWidget* image = KvCreatePicture("zoomdn");
  ASSERT_NE(image, nullptr);
  g_object_ref_sink(image);
  GdkPixbuf* p = gtk_image_get_pixbuf(GTK_IMAGE(image));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_width(p), 14);
  ASSERT_EQ(gdk_pixbuf_get_height(p), 14);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(p));
  auto at = [&](int x, int y) {
    const guchar* q = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * 4;
    return std::array<int, 4>{q[0], q[1], q[2], q[3]};
  };
  EXPECT_EQ(at(0, 0), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(3, 0), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(at(3, 1), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(at(13, 13), (std::array<int, 4>{0, 0, 0, 255}));  // the handle's end
  EXPECT_EQ(at(0, 13), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(KvCreatePicture("nothing"), nullptr);
  g_object_unref(image);
}

}  // namespace
