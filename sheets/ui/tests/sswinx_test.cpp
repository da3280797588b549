// The document window on a real display (the X server DISPLAY names, Xvfb in the
// test runs): kvhost run opens it where the profile says, fitted to the screen, with
// the document's title; xwininfo reads what the X server holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <cstring>

#include "commandoutput.h"
#include "evalsheet.h"
#include "kvmsgq.h"
#include "socktesting.h"
#include "ssdrop.h"
#include "ssdragmode.h"
#include "sskeybind.h"
#include "ssstroke.h"
#include "sswork.h"
#include "objlist.h"
#include "ssobj.h"
#include "ssgrid.h"
#include "docpos.h"
#include "sswindows.h"
#include "structure.h"
#include "ssframe.h"
#include "ssgc.h"
#include "sshint.h"
#include "kvwindow.h"
#include "suitedirs.h"
#include "hyperlink.h"
#include "celltimers.h"
#include "ssloop.h"
#include "kvgc.h"
#include "ssregions.h"
#include "ssunits.h"
#include "testgridview.h"

// The toolkit's own start-up allocations live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-x11\nleak:libgdk-x11\nleak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libX11\n"
         "leak:libpango\nleak:libcairo\n";
}

namespace {

struct Screen {
  int width = 0, height = 0, widthMm = 0, heightMm = 0;
};

Screen screenOf() {
  Screen s;
  const std::string out = CommandOutput("xdpyinfo | grep dimensions:");
  std::sscanf(out.c_str(), " dimensions: %dx%d pixels (%dx%d millimeters)", &s.width, &s.height, &s.widthMm,
              &s.heightMm);
  return s;
}

struct Shown {
  std::string title;
  int x = -1, y = -1, width = -1, height = -1;
};

// Starts the task with the profile and options, waits (bounded) for its window with
// the name and reads the window's place, size and title.
Shown openWindow(const TempDir& dir, const std::string& profile, const std::string& options,
                 const std::string& name) {
  std::ofstream(dir / "profile.txt") << "5368 : " << profile << "\n";
  setenv("KV_STANDALONE_PROFILE", (dir / "profile.txt").c_str(), 1);
  Child task = Fork([&] {
    // The suite's fonts: a task that shows its window needs the edit line's fonts.
    const std::string cmd = "KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " exec " + std::string(KV_BIN_DIR) +
                            "/kvhost run " + KV_LIB_DIR + "/libsheet.so " +
                            options + " >/dev/null 2>&1";
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
  });
  unsetenv("KV_STANDALONE_PROFILE");
  Shown s;
  // A search fails at once when some other window goes away while it looks (an X
  // error); it is tried again, each try bounded.
  std::string id;
  for (int i = 0; i < 10 && id.empty(); ++i)
    id = CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '" + name + "' 2>/dev/null | head -1");
  if (id.empty()) return s;
  const std::string info = CommandOutput("xwininfo -id " + id);
  const size_t q = info.find('"'), e = info.find("\"\n");
  if (q != std::string::npos && e != std::string::npos) s.title = info.substr(q + 1, e - q - 1);
  auto field = [&](const char* label) {
    const size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::string(label).size());
  };
  s.x = field("Absolute upper-left X:");
  s.y = field("Absolute upper-left Y:");
  s.width = field("Width:");
  s.height = field("Height:");
  return s;
}

}  // namespace

TEST(DocumentWindowOnDisplay, PlaceSizeAndTitle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const Screen scr = screenOf();
  ASSERT_GT(scr.widthMm, 0);
  // The scale as the window computes it: pixels per mils, on quarter screens.
  const int xPix = scr.width / 4, xMils = int(scr.widthMm * 1000 / 25.4 / 4);
  const int yPix = scr.height / 4, yMils = int(scr.heightMm * 1000 / 25.4 / 4);
  auto px = [&](int m) { return m * xPix / xMils; };
  auto py = [&](int m) { return m * yPix / yMils; };
  // The shell: the work area and the vertical scroll bar (16) wide; work area,
  // horizontal scroll bar and tab bar (16 + 28) high.
  const int w = px(6000) + 16, h = py(4000) + 44;
  TempDir dir;
  // Each window its own document, found by its full path, so that no search finds an
  // earlier task's window.
  const std::string b[] = {dir / "b1.ks", dir / "b2.ks", dir / "b3.ks", dir / "b4.ks", dir / "b5.ks"};
  struct {
    const char* profile;
    std::string options, name, title;
    int x, y, width, height;
  } const rows[] = {
      {"1000 500 6000 4000", "-f " + b[0], b[0], b[0], px(1000), py(500), w, h},
      {"1000 500 6000 4000", "-r -f " + b[1], b[1], "(Read Only) " + b[1], px(1000), py(500), w, h},
      {"1000 500 6000 4000", "-T 'a->b' -f " + b[2], "a->b", "a->b", px(1000), py(500), w, h},
      // Off the screen: moved back to end at its edges.
      {"30000 30000 6000 4000", "-f " + b[3], b[3], b[3], scr.width - w, scr.height - h, w, h},
      // Larger than the screen: cut to it.
      {"0 0 40000 40000", "-f " + b[4], b[4], b[4], 0, 0, scr.width, scr.height},
  };
  for (const auto& r : rows) {
    const Shown s = openWindow(dir, r.profile, r.options, r.name);
    EXPECT_EQ(s.title, r.title) << r.options;
    EXPECT_EQ(s.x, r.x) << r.profile;
    EXPECT_EQ(s.y, r.y) << r.profile;
    EXPECT_EQ(s.width, r.width) << r.profile;
    EXPECT_EQ(s.height, r.height) << r.profile;
  }
}

// Drops onto the work area, as the toolkit hands them over ("drag_data_received").
TEST(DragAndDrop, DropsOntoTheWorkArea) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  EvalSheet s;
  ASSERT_EQ(mkwindow(s.ctx, 3, "", 0), 1);
  SSFrame* f = ssFrame(s.ctx);
  ASSERT_TRUE(f && f->work);
  setView(s.ctx, 0, 0);
  ssScreenScale(s.ctx) = SSScreenScale{};
  auto drop = [&](const std::string& bytes, unsigned info, int x, int y, int format = 8) {
    GtkSelectionData data{};
    data.selection = gdk_atom_intern("XdndSelection", FALSE);
    data.target = data.type = gdk_atom_intern(info == 1 ? "STRING" : "text/plain", FALSE);
    data.format = format;
    data.data = reinterpret_cast<guchar*>(const_cast<char*>(bytes.c_str()));
    data.length = int(bytes.size());
    g_signal_emit_by_name(f->work, "drag_data_received", nullptr, x, y, &data, info, 0u);
  };
  drop("12.5\nsecond line", 1, 130, 40);  // column C, row 1
  EXPECT_EQ(s.num("C1"), 12.5);
  EXPECT_EQ(s.id("C2"), 0u);
  drop("word\r\n", 1, 210, 55);  // column D, row 2
  EXPECT_EQ(s.text("D2"), "word");
  drop("ignored", 1, 50, 40, 16);  // not 8-bit data
  EXPECT_EQ(s.id("B1"), 0u);
  KvFlushMessages(s.ctx->task);
  drop("file:/tmp/x y.ks\r\nfile:/tmp/other.ks", 2, 50, 40);
  drop("/tmp/plain.ks", 2, 50, 40);
  for (const char* path : {"/tmp/x y.ks", "/tmp/plain.ks"}) {
    unsigned char m[SS_DROP_FILE_MESSAGE];
    int32_t kind = 0;
    size_t length = 0;
    ASSERT_EQ(KvTimedGetMessage(s.ctx->task, 0, &kind, m, sizeof m, &length), 1);
    EXPECT_EQ(kind, SS_DROP_FILE_KIND);
    EXPECT_EQ(length, SS_DROP_FILE_MESSAGE);
    EXPECT_EQ(ssDropFileMessagePath(m), path);
    int32_t window = 0;
    std::memcpy(&window, m + 4, sizeof window);
    EXPECT_EQ(window, f->window);
  }
  SSRemoveWindow(s.ctx);
  ssForgetGridView(s.ctx);
  ssForgetScreenScale(s.ctx);
}

// While a host dialog waits, the window's exposures are handed to the sheet's loop
// (the queue no longer holds them); once the window is taken down they are not, and
// an exposure left in the queue stays there for nobody to draw.
TEST(DocumentWindowOnDisplay, RepaintsWhileADialogWaitsEndWithTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  EvalSheet s;
  auto exposeQueued = [&] {
    KvXEvent e{};
    e.type = KV_EV_EXPOSE;
    e.width = e.height = 10;
    ASSERT_EQ(KvSendMes(s.ctx->task, KV_MES_XEVENT, &e, sizeof e), 0);
  };
  auto left = [&] {
    int32_t kind = 0;
    unsigned char m[sizeof(KvXEvent)];
    size_t length = 0;
    return KvTimedGetMessage(s.ctx->task, 0, &kind, m, sizeof m, &length) == 1 && kind == KV_MES_XEVENT;
  };
  ASSERT_EQ(mkwindow(s.ctx, 3, "", 0), 1);
  KvFlushMessages(s.ctx->task);
  exposeQueued();
  KvRepaintWhileWaiting();
  EXPECT_FALSE(left()) << "the shown window's exposure was not handled";
  SSRemoveWindow(s.ctx);
  ssForgetGridView(s.ctx);
  ssForgetScreenScale(s.ctx);
  KvFlushMessages(s.ctx->task);
  exposeQueued();
  KvRepaintWhileWaiting();
  EXPECT_TRUE(left()) << "an exposure was handed to a window taken down";
}

// A highlight drawn in XOR mode shows, and drawing it again gives back the very
// pixels that were there (read back from the server), whatever they were.
TEST(DrawingContexts, XORHighlightDrawnTwiceRestoresThePixels) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  EvalSheet s;
  ASSERT_EQ(mkwindow(s.ctx, 3, "", 0), 1);
  const int w = 40, h = 30;
  GdkPixmap* pix = gdk_pixmap_new(gdk_get_default_root_window(), w, h, -1);
  ASSERT_TRUE(pix);
  SSFreeGCs(s.ctx);  // a GC left by a context that lived at this address
  GdkGC* gc = SSDrawingGC(s.ctx, pix);
  ASSERT_TRUE(gc);
  // A background of white, black and a colour, so that XOR meets every kind of pixel.
  gdk_draw_rectangle(pix, gc, TRUE, 0, 0, w, h);
  GdkGC* paint = gdk_gc_new(pix);
  GdkColor white{}, red{};
  white.pixel = guint32(KvWhitePixel());
  gdk_gc_set_foreground(paint, &white);
  gdk_draw_rectangle(pix, paint, TRUE, 0, 0, w / 2, h);
  red.red = 0xffff;
  gdk_rgb_find_color(gdk_drawable_get_colormap(pix), &red);
  gdk_gc_set_foreground(paint, &red);
  gdk_draw_rectangle(pix, paint, TRUE, 0, h / 2, w, h / 4);
  // The toolkit's image read is the server's XGetImage of the pixmap.
  auto pixels = [&] {
    gdk_flush();
    GdkImage* im = gdk_drawable_get_image(pix, 0, 0, w, h);
    std::vector<unsigned long> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(gdk_image_get_pixel(im, x, y));
    g_object_unref(im);
    return out;
  };
  const std::vector<unsigned long> before = pixels();
  SetXORMode(s.ctx);
  gdk_draw_rectangle(pix, gc, TRUE, 5, 5, 30, 20);
  const std::vector<unsigned long> once = pixels();
  EXPECT_NE(once, before);
  EXPECT_EQ(once[0], before[0]);  // outside the highlight
  EXPECT_NE(once[size_t(10 * w + 10)], before[size_t(10 * w + 10)]);
  EXPECT_NE(once[size_t(10 * w + 30)], before[size_t(10 * w + 30)]);
  gdk_draw_rectangle(pix, gc, TRUE, 5, 5, 30, 20);
  EXPECT_EQ(pixels(), before);
  // Back in copy mode the GC paints its foreground again.
  ResetXORMode(s.ctx);
  gdk_draw_rectangle(pix, gc, TRUE, 0, 0, 2, 2);
  EXPECT_EQ(pixels()[0], KvBlackPixel());
  g_object_unref(paint);
  SSFreeGCs(s.ctx);
  g_object_unref(pix);
  SSRemoveWindow(s.ctx);
  ssForgetGridView(s.ctx);
}

// The pointer shapes of the work area by code, and the default pointer again.
TEST(PointerShapes, CodesAndTheDefault) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  EvalSheet s;
  ASSERT_EQ(mkwindow(s.ctx, 3, "", 0), 1);
  GtkWidget* work = ssFrame(s.ctx)->work;
  ASSERT_TRUE(work->window);
  auto shown = [&] {
    GdkCursor* c = gdk_window_get_cursor(work->window);
    return c ? int(gdk_cursor_get_cursor_type(c)) : -1;
  };
  const struct {
    int shape;
    GdkCursorType type;
  } rows[] = {
      {1, GDK_TOP_SIDE},           {2, GDK_BOTTOM_SIDE},          {3, GDK_RIGHT_SIDE},
      {4, GDK_LEFT_SIDE},          {5, GDK_CROSSHAIR},            {6, GDK_FLEUR},
      {7, GDK_CROSS},              {8, GDK_TOP_LEFT_CORNER},      {9, GDK_BOTTOM_LEFT_CORNER},
      {10, GDK_TOP_RIGHT_CORNER},  {11, GDK_SB_H_DOUBLE_ARROW},   {12, GDK_BOTTOM_RIGHT_CORNER},
      {13, GDK_SB_V_DOUBLE_ARROW}, {14, GDK_PLUS},                {15, GDK_LEFT_PTR},
      {16, GDK_HAND2},
  };
  for (const auto& r : rows) {
    SSChangePointer(s.ctx, r.shape, nullptr);
    EXPECT_EQ(shown(), int(r.type)) << r.shape;
  }
  // Codes outside 1 to 16 leave the pointer as it is.
  for (int shape : {0, 17, -1}) {
    SSChangePointer(s.ctx, shape, nullptr);
    EXPECT_EQ(shown(), int(GDK_HAND2)) << shape;
  }
  // Forgotten and bound again: the sides still show.
  SSFreeCursors();
  SSChangePointer(s.ctx, 1, nullptr);
  EXPECT_EQ(shown(), int(GDK_TOP_SIDE));
  EXPECT_EQ(SSResetPointer(s.ctx, nullptr), 1);
  EXPECT_EQ(shown(), -1);
  SSRemoveWindow(s.ctx);
}

// The hover hint, its clock set: when it comes due, a resting pointer on a cell of a
// web-link range shows the address in the hint window, framed and painted, just below
// and right of the pointer; on a cell without a link no hint shows.
TEST(HintWindow, AWebLinkUnderTheRestingPointer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The hint's font is the suite's.
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  EvalSheet s;
  ASSERT_EQ(mkwindow(s.ctx, 3, "", 0), 1);
  setView(s.ctx, 0, 0);
  ssScreenScale(s.ctx) = SSScreenScale{};
  const Rng linked{0, 1, 2, 0, 2, 0};  // C1:C2
  addWebLinkToRange(s.ctx, &linked, "http://example.org/prices");
  SSLoopState& st = ssLoopState(s.ctx);
  auto rest = [&](int x, int y) {
    ssSetCurrentTime(100);
    st.hintDue = 99.5;
    st.hintX = x;
    st.hintY = y;
    ssPerformTimedActivities(s.ctx);
    EXPECT_EQ(st.hintDue, -1);
    KvSyncDisplay();
  };
  rest(210, 40);  // D1: no link
  EXPECT_FALSE(ssHintShown(s.ctx));
  rest(130, 40);  // C1
  ASSERT_TRUE(ssHintShown(s.ctx));
  EXPECT_STREQ(ssHintText(s.ctx), "http://example.org/prices");
  // The hint window is on the screen: find it by its place (the pointer + 5 pixels).
  GtkWidget* work = ssFrame(s.ctx)->work;
  int ox = 0, oy = 0;
  gdk_window_get_origin(work->window, &ox, &oy);
  const std::string tree = CommandOutput("xwininfo -root -children 2>/dev/null");
  const std::string place = "+" + std::to_string(ox + 135) + "+" + std::to_string(oy + 45);
  EXPECT_NE(tree.find(place), std::string::npos) << place << "\n" << tree;
  // The frame is painted black, its inside white (the popup is above the window).
  // The popup paints when its expose arrives: the loop's events are let run until
  // the frame shows, for at most about two seconds.
  GdkImage* im = nullptr;
  for (int i = 0; i < 1000; ++i) {
    if (im) g_object_unref(im);
    im = gdk_drawable_get_image(gdk_get_default_root_window(), ox + 135, oy + 45, 3, 3);
    if (!im || gdk_image_get_pixel(im, 0, 0) == KvBlackPixel()) break;
    while (gtk_events_pending()) gtk_main_iteration();
    KvSyncDisplay();
    usleep(2000);
  }
  ASSERT_TRUE(im);
  EXPECT_EQ(gdk_image_get_pixel(im, 0, 0), KvBlackPixel());
  EXPECT_EQ(gdk_image_get_pixel(im, 2, 2), KvWhitePixel());
  g_object_unref(im);
  SSUnMapHintWindow(s.ctx);
  EXPECT_FALSE(ssHintShown(s.ctx));
  EXPECT_STREQ(ssHintText(s.ctx), "");
  ssForgetLoopState(s.ctx);
  ssSetCurrentTime(-1);
  SSRemoveWindow(s.ctx);
  ssForgetGridView(s.ctx);
  ssForgetScreenScale(s.ctx);
}

// An object waiting for its frame: the chart pointer (the cross for other objects)
// while the pointer enters and moves over cells, the default again once the frame
// is given up. A frame of 19 by 50 pixels deletes the waiting object; a larger one
// places it where it was drawn and selects it.
TEST(PointerShapes, PlacingAnObjectFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  EvalSheet s;
  SSX* ctx = s.ctx;
  ASSERT_EQ(mkwindow(ctx, 3, "", 0), 1);
  GtkWidget* work = ssFrame(ctx)->work;
  ASSERT_TRUE(work->window);
  setView(ctx, 0, 0);
  auto shown = [&] {
    GdkCursor* c = gdk_window_get_cursor(work->window);
    return c ? int(gdk_cursor_get_cursor_type(c)) : -1;
  };
  ssStartObjectFrame(ctx, 2, "");
  EXPECT_EQ(shown(), int(GDK_PLUS));
  EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "Click and drag to create chart");
  SSResetPointer(ctx, nullptr);
  const KvXEvent enter{KV_EV_ENTER, 1, 200, 100, 0, 0, 0, 0, 0, 0};
  SSHandleWorkWindowEvent(ctx, &enter);
  EXPECT_EQ(shown(), int(GDK_PLUS)) << "entering the window";
  SSHotSpot spot;
  SSPointerMotion(ctx, 200, 100, &spot);
  EXPECT_EQ(shown(), int(GDK_PLUS)) << "moving over a cell";
  ssCancelObjectFrame(ctx);
  EXPECT_EQ(shown(), -1);
  SSSetPointer(ctx);
  EXPECT_EQ(shown(), -1) << "nothing waits";
  ssStartObjectFrame(ctx, SSOBJ_GRAPHICS, "");
  EXPECT_EQ(shown(), int(GDK_CROSS));
  ssCancelObjectFrame(ctx);

  struct Case {
    int width, height;
    bool placed;
  } const cases[] = {{19, 50, false}, {50, 19, false}, {60, 40, true}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Waiting" + std::to_string(n++);
    ASSERT_TRUE(SSCreateObj(ctx, name.c_str(), SSOBJ_GRAPHICS, nullptr, 0, 0)) << name;
    ssStartObjectFrame(ctx, SSOBJ_GRAPHICS, name.c_str());
    ssStrokePress(ctx, 150, 80, 0, 1);
    ssStrokeMotion(ctx, 150 + c.width / 2, 80 + c.height / 2, GDK_BUTTON1_MASK);
    ssStrokeRelease(ctx, 150 + c.width, 80 + c.height, GDK_BUTTON1_MASK, 1);
    EXPECT_EQ(ssDragState(ctx).mode, 0) << name;
    SSObj* obj = GetNamedObj(ctx, name.c_str());
    EXPECT_EQ(obj != nullptr, c.placed) << name;
    if (!c.placed) {
      EXPECT_STREQ(ctx->structStrs[SSSTR_MESSAGE], "Insufficient area to create a object, object not created");
      continue;
    }
    ASSERT_TRUE(obj);
    const SSRect at = ssObjScreenToDocPos(ctx->curWin, SSRect{150, 80, c.width, c.height});
    EXPECT_EQ(obj->x, at.x) << name;
    EXPECT_EQ(obj->y, at.y) << name;
    EXPECT_EQ(obj->width, c.width) << name;
    EXPECT_EQ(obj->height, c.height) << name;
    EXPECT_TRUE(obj->flags[3] & OBJ_F4_SELECTED) << name;
  }
  EXPECT_EQ(shown(), -1);
  SSRemoveWindow(ctx);
  ssForgetGridView(ctx);
}

// The window made larger on the X server (xdotool): the configure event the loop
// gets, and the window-geometry keys 40 to 42, re-lay the grid out over the new
// work area, whose size is kept in mils; the picture shows the wider grid.
TEST(DocumentWindowOnDisplay, ResizedOnTheServer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  EvalSheet s;
  SSX* ctx = s.ctx;
  ASSERT_EQ(mkwindow(ctx, 3, "", 0), 1);
  SSFrame* f = ssFrame(ctx);
  s.put("A1", "left");
  auto pump = [] {
    while (gtk_events_pending()) gtk_main_iteration();
  };
  pump();
  const int before = f->work->allocation.width;
  const std::string title = "resized" + std::to_string(getpid());
  gtk_window_set_title(GTK_WINDOW(f->shell), title.c_str());
  pump();
  const std::string id =
      CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '" + title + "' 2>/dev/null | head -1");
  ASSERT_FALSE(id.empty());
  const int wanted = before + 200;
  CommandOutput("xdotool windowsize " + id.substr(0, id.find('\n')) + " " + std::to_string(wanted + SS_SCROLL_BAR_PIXELS) + " 500");
  for (int i = 0; i < 200 && f->work->allocation.width == before; ++i) {
    pump();
    usleep(10000);
  }
  ASSERT_EQ(f->work->allocation.width, wanted);
  for (int code : {40, 41, 42}) {
    EXPECT_EQ(DspFkey(ctx, code), 1) << code;
    EXPECT_EQ(ssGridView(ctx).workWidth, wanted) << code;
    EXPECT_EQ(ctx->curWin->widthMils, SSxpixtomil(ctx, wanted)) << code;
    EXPECT_EQ(ctx->curWin->heightMils, SSypixtomil(ctx, f->work->allocation.height)) << code;
  }
  EXPECT_FALSE(ssWindowSizeChanged(ctx)) << "the same size again";
  PaintAll(ctx);
  gdk_flush();
  const SSGridView& g = ssGridView(ctx);
  int right = g.gridLeft;
  for (uint8_t w : g.colWidths) right += w * ssScreenScale(ctx).charWidth + 3;
  EXPECT_GE(right, wanted) << "the columns reach the new right edge";
  const char* keep = std::getenv("KV_SHOT_DIR");
  if (keep)
    CommandOutput("xwd -silent -id " + id.substr(0, id.find('\n')) + " | xwdtopnm 2>/dev/null | pnmtopng > " + std::string(keep) +
                  "/resized" + std::to_string(getpid()) + ".png");
  SSRemoveWindow(ctx);
  ssForgetGridView(ctx);
}
