// The document window's frame: in the process, a frame built for no local display
// (its widgets made, none shown) and the rulers' showing; under the real host
// program on a private X server, the frame's layout around the work area, the page
// where the layout puts it, the zoom button clicked, the status line following the
// cursor, and a batch run that maps no window.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layoutfixture.h"
#include "wpscreen.h"

#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvactive.h"
#include "kvappframe.h"
#include "kvgewidgets.h"
#include "kvmsgq.h"
#include "kvrecord.h"
#include "kvruler.h"
#include "kvtasks.h"
#include "kvwindow.h"
#include "wpframe.h"
#include "wpnotice.h"
#include "wpruler.h"
#include "wpstatus.h"
#include "wplink.h"

namespace {

using namespace wpscreen;

// ---- in the process ------------------------------------------------------------------

class FrameInProcess : public LayoutTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "no X display";
    }
    LayoutTest::SetUp();
    readFlow(para("A frame for this text."));
    DsInitWpInstance(wp, 0, 0, 8000, 5000);
  }
  void TearDown() override {
    if (window_) TmDestroy(window_);
    if (wp) LayoutTest::TearDown();
  }
  // Builds the frame as the display asks for it: no local display.
  WpFrameWidgets* build(uint8_t viewFlags) {
    state_ = TmWindowState{};
    state_.flags = 1 | TM_ZOOM_BUTTON;
    state_.viewFlags = viewFlags;
    state_.stateFlags = 1 | 2;
    state_.widthMils = 8000, state_.heightMils = 5000;
    state_.title = "";
    state_.data = wp;
    state_.frame = wpCreateAppFrameWindow;
    int32_t work = 0;
    if (TmCreate(&window_, &work, &state_) != 0) return nullptr;
    return WpFrameOf(wp);
  }
  TmWindowState state_{};
  int32_t window_ = 0;
};

TEST_F(FrameInProcess, WithoutALocalDisplayTheFrameIsBuiltButNothingIsShown) {
  WpFrameWidgets* f = build(0);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(f->shell)), "nameless");
  EXPECT_EQ(state_.widthPixels, 600);
  EXPECT_EQ(state_.heightPixels, 375);
  for (GtkWidget* w : {f->shell, f->work, f->status, f->hScroll, f->vScroll, f->corner, f->zoomButton}) {
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(w)) << gtk_widget_get_name(w);
    EXPECT_FALSE(GTK_WIDGET_MAPPED(w)) << gtk_widget_get_name(w);
  }
  EXPECT_STREQ(gtk_widget_get_name(f->zoomButton), "zoomup");
  gchar* tip = gtk_widget_get_tooltip_text(f->zoomButton);
  EXPECT_STREQ(tip, "Toggle Zoom");
  g_free(tip);
  ASSERT_NE(f->hRuler, nullptr);
  EXPECT_EQ(f->hRuler->kind, KV_WIDGET_HRULER);
  EXPECT_EQ(f->vRuler->kind, KV_WIDGET_VRULER);
  EXPECT_TRUE(KvWidgetListed(f->hRuler));
  // The host's rulers, handed to the instance's ruler state.
  ASSERT_NE(f->hRuler->widget, nullptr);
  EXPECT_TRUE(KvIsRuler(f->hRuler->widget));
  EXPECT_TRUE(KvIsRuler(f->vRuler->widget));
  EXPECT_EQ(WpRulerOf(wp).hRuler, f->hRuler->widget);
  EXPECT_EQ(WpRulerOf(wp).vRuler, f->vRuler->widget);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(f->hRuler->widget));
  // The status line's texts reach the frame's status area.
  WpSetStatusLine(wp, "Page 1 of 1");
  EXPECT_STREQ(KvStatusAreaText(f->status), "Page 1 of 1");
  int request = 0;
  gtk_widget_get_size_request(f->status, nullptr, &request);
  EXPECT_EQ(request, 16);
  KvWidget* ruler = f->hRuler;
  TmDestroy(window_);
  window_ = 0;
  EXPECT_EQ(WpFrameOf(wp), nullptr);
  EXPECT_FALSE(KvWidgetListed(ruler)) << "the rulers go with the frame";
  EXPECT_EQ(DsStateOf(wp)->workWidget, nullptr);
  EXPECT_EQ(WpRulerOf(wp).hRuler, nullptr);
}

TEST_F(FrameInProcess, TheTitleIsRecordedAndTheZoomButtonMakesItsTaskActive) {
  const int pid = KvTaskStart(KvTask{KV_APP_KEL, "frame"}, -1);
  ASSERT_GE(pid, 0);
  const int before = wp->task;
  wp->task = pid;
  kvRunningTask = pid;
  KelSetLearnMode(pid, true);
  WpFrameWidgets* f = build(0);
  kvRunningTask = 0;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(KelRecordedSteps(pid).size(), 1u);
  EXPECT_EQ(KelRecordedSteps(pid)[0].code, KEL_REC_WINDOW_TITLE);
  EXPECT_EQ(KelRecordedSteps(pid)[0].text, "nameless");
  // Typed characters go to the same recording.
  kvRunningTask = pid;
  for (char c : std::string("ok")) WpKelRecord(KEL_REC_TYPED_CHAR, c);
  kvRunningTask = 0;
  ASSERT_EQ(KelRecordedSteps(pid).size(), 2u);
  EXPECT_EQ(KelRecordedSteps(pid)[1].text, "ok");
  // A command by its number in the module's symbols becomes its statement; a
  // number without a symbol name records nothing.
  kvRunningTask = pid;
  WpKelRecord(KEL_REC_STATEMENT, 35);
  WpKelRecord(KEL_REC_STATEMENT, 499);
  kvRunningTask = 0;
  ASSERT_EQ(KelRecordedSteps(pid).size(), 3u);
  EXPECT_EQ(KelRecordedSteps(pid)[2].code, KEL_REC_STATEMENT);
  EXPECT_EQ(KelRecordedSteps(pid)[2].text, "WP_COPY@");
  // The three pastes a paste records: plain or rows, cells as columns, columns after.
  kvRunningTask = pid;
  for (int n : {37, 38, 39}) WpKelRecord(KEL_REC_STATEMENT, n);
  kvRunningTask = 0;
  ASSERT_EQ(KelRecordedSteps(pid).size(), 6u);
  EXPECT_EQ(KelRecordedSteps(pid)[3].text, "WP_PASTE@");
  EXPECT_EQ(KelRecordedSteps(pid)[4].text, "WP_PASTE_COLUMNS@");
  EXPECT_EQ(KelRecordedSteps(pid)[5].text, "WP_PASTE_COLS_AFTER@");
  EXPECT_EQ(state_.scaleX, 1000);
  EXPECT_EQ(state_.scaleY, 1000);
  EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(f->shell)));
  // The click reaches the window's task as message 105 and makes that task active.
  KvSetActiveTask(0);
  KvFlushMessages(pid);  // the frame's own, such as its new size
  DCZoomCallback(f->zoomButton, wp);
  EXPECT_EQ(KvActiveTask(), pid);
  int32_t kind = 0;
  size_t length = 0;
  char data[8];
  EXPECT_EQ(KvTimedGetMessage(pid, 0, &kind, data, sizeof data, &length), 1);
  EXPECT_EQ(kind, 105);
  KelClearRecording(pid);
  wp->task = before;
  KvFlushMessages(pid);
  KvTaskEnd(pid);
}

TEST_F(FrameInProcess, RulersShownLaterReadjustTheZoomOnce) {
  WpFrameWidgets* f = build(0);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->hRuler->flags & KV_WIDGET_SHOWN);
  EXPECT_FALSE(f->vRuler->flags & KV_WIDGET_SHOWN);
  DsDisplay* d = DsState(wp);
  d->fitPageWidth = true;
  FmInit(wp);
  FmFormatDoc(wp);
  RuveAddWpRuler(wp);
  EXPECT_TRUE(f->hRuler->flags & KV_WIDGET_SHOWN);
  EXPECT_TRUE(f->vRuler->flags & KV_WIDGET_SHOWN);
  const int fitted = d->zoom;
  EXPECT_EQ(fitted, DsGetPageWidthZoomFactor(wp));
  KvWidget* before = f->hRuler;
  RuveAddWpRuler(wp);
  EXPECT_EQ(f->hRuler, before);
  EXPECT_EQ(d->zoom, fitted);
  RuveRemoveWpRuler(wp);
  EXPECT_FALSE(f->hRuler->flags & KV_WIDGET_SHOWN);
  EXPECT_FALSE(f->vRuler->flags & KV_WIDGET_SHOWN);
}

TEST_F(FrameInProcess, RulersAskedForAtTheStartAreMarkedShown) {
  WpFrameWidgets* f = build(1u << 6);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->hRuler->flags & KV_WIDGET_SHOWN);
  EXPECT_TRUE(f->vRuler->flags & KV_WIDGET_SHOWN);
}

// ---- under the host program -----------------------------------------------------------

// A window of the task's top window: its id and place inside the top window.
struct Win {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// Every window below the top window with its place relative to the top window.
std::vector<Win> windowsOf(const Task& task) {
  std::vector<Win> all;
  std::istringstream tree(task.x("xwininfo -id " + task.top() + " -tree"));
  for (std::string line; std::getline(tree, line);) {
    const size_t id = line.find("0x");
    const size_t geo = line.rfind(": (");
    if (id == std::string::npos || line.find(task.top()) != std::string::npos) continue;
    const size_t end = line.find(')', geo == std::string::npos ? 0 : geo);
    const std::string tail = line.substr(end == std::string::npos ? 0 : end + 1);
    Win w;
    int ax = 0, ay = 0;
    if (std::sscanf(tail.c_str(), " %dx%d+%d+%d +%d+%d", &w.width, &w.height, &w.x, &w.y, &ax, &ay) < 4) continue;
    w.id = line.substr(id, line.find(' ', id) - id);
    all.push_back(w);
  }
  return all;
}

struct TopSize {
  int width = 0, height = 0;
};
TopSize topSize(const Task& task) {
  TopSize t;
  std::sscanf(task.x("xdotool getwindowgeometry " + task.top()).c_str(), "%*[^G]Geometry: %dx%d", &t.width,
              &t.height);
  return t;
}

// The longest run of white pixels on a row of the picture: the page's width there.
int whiteRun(const Picture& p, int y, int* start = nullptr) {
  int best = 0, run = 0;
  for (int x = 0; x < p.width; ++x) {
    const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
    const bool white = uint8_t(p.rgb[i]) == 255 && uint8_t(p.rgb[i + 1]) == 255 && uint8_t(p.rgb[i + 2]) == 255;
    run = white ? run + 1 : 0;
    if (run > best) {
      best = run;
      if (start) *start = x - run + 1;
    }
  }
  return best;
}

// The first row whose middle is white (the page's top), or -1.
int pageTop(const Picture& p) {
  for (int y = 0; y < p.height; ++y)
    if (whiteRun(p, y) > p.width / 4) return y;
  return -1;
}

// The first column with black ink on any row, or -1.
int firstInk(const Picture& p) {
  for (int x = 0; x < p.width; ++x)
    for (int y = 0; y < p.height; ++y) {
      const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      if (p.rgb[i] == 0 && p.rgb[i + 1] == 0 && p.rgb[i + 2] == 0) return x;
    }
  return -1;
}

// Every widget's window a window of the server's, so that xwininfo lists the frame's
// parts.
const char* const kNative = "GDK_NATIVE_WINDOWS=1";

// A document of the layout tests' page (letter, 1-inch margins), written in the
// process.
class InchMargins : public LayoutTest {
 public:
  void TestBody() override {}
  void write(const std::string& path) {
    SetUpTestSuite();
    SetUp();
    readFlow(para("Text an inch in from the edge of the page.") + para("And a second line of it."));
    ASSERT_EQ(WpWriteDocToPath(wp, path.c_str()), 0);
    TearDown();
  }
};

// Where a test leaves a picture to look at, named by the process.
std::string picturePath(const std::string& name) {
  return ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".png";
}

// The picture of one window of the server.
Picture pictureOf(const Task& task, const std::string& id) {
  Picture p;
  const std::string ppm = task.x("xwd -silent -id " + id + " | xwdtopnm");
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) == 3)
    p.rgb = ppm.substr(size_t(used) + 1);
  return p;
}

class FrameTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    const std::string doc = d.file("long.kw");
    ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/plaindoc /usr/share/common-licenses/GPL-3 " + q(doc) +
                           " -p >/dev/null 2>&1").c_str()),
              0);
  }
  Dir d;
};

TEST_F(FrameTest, TheFrameHoldsTheWorkAreaScrollBarsCornerAndStatusLine) {
  InchMargins().write(d.file("inch.kw"));
  // The profile shows the rulers.
  std::ofstream(d.file("rulers.txt")) << "7340 : 1\n";
  Task task(server->display(), "-T Frame -w12000 -h6000 -v " + q(d.file("inch.kw")), "Frame", d.file("rulers.txt"),
            kNative);
  ASSERT_TRUE(task.shown());
  const Picture work = task.settled();
  task.x("xwd -silent -id " + task.top() + " | xwdtopnm | pnmtopng > " + q(picturePath("wpframe")));
  const TopSize top = topSize(task);
  int ww = 0, wh = 0;
  const std::string workId = task.workArea(&ww, &wh);
  ASSERT_EQ(ww, 900);
  ASSERT_EQ(wh, 450);
  const std::vector<Win> all = windowsOf(task);
  const auto find = [&](auto pred) {
    for (const Win& w : all)
      if (pred(w)) return w;
    return Win{};
  };
  const Win area = find([&](const Win& w) { return w.id == workId; });
  // The menu bar across the top; below it the horizontal ruler over the vertical
  // ruler and the work area; the vertical ruler left of the work area.
  const Win bar = find([&](const Win& w) { return w.x == 0 && w.y == 0 && w.width == top.width && w.height < 60; });
  ASSERT_FALSE(bar.id.empty()) << "no menu bar";
  const Win hRuler = find([&](const Win& w) { return w.x == 0 && w.y == bar.height && w.height == 24; });
  ASSERT_FALSE(hRuler.id.empty()) << "no horizontal ruler";
  EXPECT_EQ(hRuler.width, area.x + area.width);
  const Win vRuler = find([&](const Win& w) { return w.x == 0 && w.width == 24 && w.y == area.y; });
  ASSERT_FALSE(vRuler.id.empty()) << "no vertical ruler";
  EXPECT_EQ(vRuler.height, area.height);
  EXPECT_EQ(area.x, 24);
  EXPECT_EQ(area.y, hRuler.y + hRuler.height);
  // The status line: 16 pixels across the whole window at its bottom.
  const Win status = find([&](const Win& w) { return w.height == 16 && w.width == top.width; });
  ASSERT_FALSE(status.id.empty()) << task.x("xwininfo -id " + task.top() + " -tree");
  EXPECT_EQ(status.y + status.height, top.height);
  // The vertical scroll bar right of the work area, the horizontal one below it,
  // and the corner's zoom button where they meet.
  EXPECT_EQ(area.x + area.width + 16, top.width);
  EXPECT_EQ(area.y + area.height + 16, status.y);
  const Win zoom = find([&](const Win& w) {
    return w.x == area.x + area.width && w.y == area.y + area.height && w.width == 16 && w.height == 16;
  });
  EXPECT_FALSE(zoom.id.empty()) << "no zoom button in the corner";

  // The window manager's standard properties: the command that started the
  // program and the machine it runs on.
  const std::string command = task.x("xprop -id " + task.top() + " WM_COMMAND WM_CLIENT_MACHINE");
  EXPECT_NE(command.find("kvhost"), std::string::npos) << command;
  EXPECT_NE(command.find("inch.kw"), std::string::npos) << command;
  EXPECT_EQ(command.find("not found"), std::string::npos) << command;

  // The ruler echoes the cursor's x: marks of its own colour at its top and bottom,
  // above the bar at the start of the text.
  const Picture ruler = pictureOf(task, hRuler.id);
  int echo = -1;
  for (int x = 0; x < ruler.width && echo < 0; ++x) {
    const size_t i = size_t(x) * 3;
    if (uint8_t(ruler.rgb[i]) == 0 && uint8_t(ruler.rgb[i + 1]) == 0 && uint8_t(ruler.rgb[i + 2]) == 255) echo = x;
  }
  ASSERT_GE(echo, 0) << "no echo of the cursor on the ruler";

  // The page where the layout puts it: right of the desk's 20-pixel margin, the
  // text an inch in from its edge.
  const int t = pageTop(work);
  ASSERT_GE(t, 0);
  int left = 0;
  const int width = whiteRun(work, t + 4, &left);
  EXPECT_EQ(left, 20);
  const int ink = firstInk(work);
  ASSERT_GT(ink, 0);
  EXPECT_NEAR(ink - left, width * 1000 / 8500, 3) << "the text's left margin";
  EXPECT_NEAR(echo - area.x, ink, 3) << "the ruler's echo of the cursor";
}

TEST_F(FrameTest, TheZoomButtonGoesTo120AndBackTo100) {
  Task task(server->display(), "-T Zoom -w16000 -h6000 -v " + q(d.file("long.kw")), "Zoom", "", kNative);
  ASSERT_TRUE(task.shown());
  const auto pageWidth = [&](const std::string& png) {
    const Picture p = task.settled();
    if (!png.empty()) task.grab(picturePath(png));
    const int t = pageTop(p);
    return t < 0 ? -1 : whiteRun(p, t + 4);
  };
  const int at100 = pageWidth("");
  ASSERT_GT(at100, 200);
  int ww = 0, wh = 0;
  task.workArea(&ww, &wh);
  const TopSize top = topSize(task);
  const std::vector<Win> all = windowsOf(task);
  int cx = -1, cy = -1;
  for (const Win& w : all)
    if (w.width == 16 && w.height == 16 && w.x == top.width - 16) cx = w.x + 8, cy = w.y + 8;
  ASSERT_GE(cx, 0) << "no zoom button";
  const std::string click =
      "xdotool mousemove --window " + task.top() + " " + std::to_string(cx) + " " + std::to_string(cy) + " click 1";
  task.x(click);
  const int at120 = pageWidth("wpframe_zoom120");
  EXPECT_NEAR(at120, at100 * 120 / 100, 2);
  task.x(click);
  EXPECT_EQ(pageWidth(""), at100);
}

int inkOf(const Picture& p) {
  int n = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) n += uint8_t(p.rgb[i]) < 80 && uint8_t(p.rgb[i + 1]) < 80;
  return n;
}

TEST_F(FrameTest, TheStatusLineFollowsTheCursorToPageTwo) {
  Task task(server->display(), "-T Follow -w12000 -h6000 -v " + q(d.file("long.kw")), "Follow", "", kNative);
  ASSERT_TRUE(task.shown());
  task.settled();
  const TopSize top = topSize(task);
  int ww = 0, wh = 0;
  const std::string workId = task.workArea(&ww, &wh);
  Win status, area;
  for (const Win& w : windowsOf(task)) {
    if (w.height == 16 && w.width == top.width) status = w;
    if (w.id == workId) area = w;
  }
  ASSERT_FALSE(status.id.empty());
  ASSERT_FALSE(area.id.empty());
  const auto statusNow = [&] {
    Picture last = pictureOf(task, status.id);
    for (int i = 0; i < 30; ++i) {
      usleep(150000);
      Picture now = pictureOf(task, status.id);
      if (now.rgb == last.rgb) return now;
      last = now;
    }
    return last;
  };
  // Places in the work area, and on the vertical scroll bar beside it.
  const auto clickAt = [&](int x, int y) {
    task.x("xdotool mousemove --window " + task.top() + " " + std::to_string(area.x + x) + " " +
           std::to_string(area.y + y) + " click 1");
  };
  const int bar = area.width + 8;
  // A press on the first page's text, then on the second page's, then the first
  // again.
  clickAt(200, 150);
  const Picture first = statusNow();
  EXPECT_GT(inkOf(first), 30) << "no status text";
  // Two pages of the window down by the scroll bar's trough.
  for (int i = 0; i < 2; ++i) clickAt(bar, area.height - 40);
  task.settled();
  clickAt(200, 150);
  const Picture second = statusNow();
  task.x("xwd -silent -id " + status.id + " | xwdtopnm | pnmtopng > " + q(picturePath("wpframe_status2")));
  task.x("xwd -silent -id " + task.top() + " | xwdtopnm | pnmtopng > " +
         q(picturePath("wpframe_page2")));
  EXPECT_GT(inkOf(second), 30);
  // The line's "Page 1" part against "Page 2": it changed, and back on the first
  // page it is what it was.
  const auto pagePart = [](const Picture& p) {
    std::string part;
    for (int y = 0; y < p.height; ++y) part += p.rgb.substr(size_t(y) * size_t(p.width) * 3, 58 * 3);
    return part;
  };
  EXPECT_TRUE(pagePart(second) != pagePart(first)) << "the status line did not follow the cursor";
  for (int i = 0; i < 3; ++i) clickAt(bar, 30);
  task.settled();
  clickAt(200, 150);
  EXPECT_TRUE(pagePart(statusNow()) == pagePart(first)) << "back on the first page";
}

// The vertical scroll bar spans every page the background work laid out after the
// first was shown: for the dozen pages of the document its slider is a small part
// of the trough, not the share of the pages known when the window opened.
TEST_F(FrameTest, TheScrollBarSpansThePagesLaidOutAfterTheWindowOpened) {
  Task task(server->display(), "-T Span -w8000 -h6000 -v " + q(d.file("long.kw")), "Span", "", kNative);
  ASSERT_TRUE(task.shown());
  task.settled();
  int ww = 0, wh = 0;
  const std::string workId = task.workArea(&ww, &wh);
  Win area, bar;
  const std::vector<Win> all = windowsOf(task);
  for (const Win& w : all)
    if (w.id == workId) area = w;
  for (const Win& w : all)
    if (w.x == area.x + area.width && w.y == area.y && w.width == 16) bar = w;
  ASSERT_FALSE(bar.id.empty()) << task.x("xwininfo -id " + task.top() + " -tree");
  const Picture p = pictureOf(task, task.top());
  ASSERT_GE(p.height, bar.y + bar.height);
  const auto at = [&](int y) { return p.rgb.substr((size_t(bar.y + y) * size_t(p.width) + size_t(bar.x) + 8) * 3, 3); };
  // Below the up arrow the slider, then the trough down to the down arrow.
  const int first = 16, last = bar.height - 17;
  const std::string trough = at(last);
  int slider = 0;
  while (first + slider < last && at(first + slider) != trough) ++slider;
  EXPECT_GT(slider, 0);
  EXPECT_LT(slider * 10, last - first) << "the slider spans " << slider << " of " << last - first << " pixels";
}

TEST_F(FrameTest, ABatchRunMapsNoWindow) {
  const std::string cmd = "DISPLAY=" + server->display() + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " +
                          std::string(KV_BIN_DIR) + "/kvhost run libwords -B -T Batched -v " +
                          q(d.file("long.kw")) + " >/dev/null 2>&1 & echo $!";
  std::string pid = run(cmd);
  pid.erase(std::remove(pid.begin(), pid.end(), '\n'), pid.end());
  ASSERT_FALSE(pid.empty());
  bool seen = false;
  for (int i = 0; i < 30; ++i) {
    seen = seen || !run("DISPLAY=" + server->display() + " xdotool search --onlyvisible --name '^Batched$'").empty();
    if (run("kill -0 " + pid + " 2>/dev/null && echo alive").empty()) break;
    usleep(100000);
  }
  EXPECT_FALSE(seen);
  EXPECT_EQ(run("DISPLAY=" + server->display() + " xwininfo -root -tree").find("Batched"), std::string::npos);
}

}  // namespace
