// The word processor's window under the host program on a private X server, each
// figure against its limit in the same run.
//
// FirstPaint: a document of about 100 pages (Debian's GPL ten times over, through
// plaindoc -p) from "kvhost run libwords -v doc" to the last drawing of its first
// screen (by the server's damage reports, the text checked by one grab after),
// against "docresave doc out" on the same file (best of three each). ratio = first
// paint / docresave (target < 3).
// KeyToLine: an XTest key press in that window until the last drawing of the typed
// line reached the window, against a full-window redraw after the server cleared the
// window (median of 30 each). The end of each is the last damage the server reports
// for the window before it stays quiet for 50 ms: grabbing the window's picture over
// and over would measure the grabs (a megabyte each, a millisecond and more) and the
// task's requests queued behind them. Each result is checked by one grab afterwards:
// the key changed the picture, the redraw gave back the one before. ratio = key /
// redraw (target <= 0.2), and the key's median in ms (target < 16). Beside them a
// bare client's answer to a key press (one rectangle filled), timed the same way:
// bare_ratio, its ratio to the same redraw, is the least the key's can be here.
#include <benchmark/benchmark.h>

#include "gpldoc.h"
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dedirwindow.h"
#include "xserver.h"

namespace {

using dedirwindow::Clock;
using dedirwindow::lastDamage;
using dedirwindow::since;

double best(const std::string& command) {
  double b = -1;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    const double s = since(t);
    if (b < 0 || s < b) b = s;
  }
  return b;
}

struct Bench {
  kvtesting::PrivateXServer server{{"-screen", "0", "1280x1024x24"}};
  std::string dir = "/tmp/wpwindow_bench." + std::to_string(getpid());
  std::string bin = KV_BIN_DIR;
  Display* dpy = nullptr;
  Bench() {
    MakeGplDocument(bin, dir);
    dpy = XOpenDisplay(server.display().c_str());
  }
  ~Bench() {
    if (dpy) XCloseDisplay(dpy);
    std::system(("rm -rf " + dir).c_str());
  }
  pid_t start(const std::string& title) { return dedirwindow::start(server.display(), bin, title, dir + "/long.kw"); }
  static void stop(pid_t pid) { dedirwindow::stop(pid); }
  Window workArea(const std::string& title) { return dedirwindow::workArea(dpy, title); }
  std::string picture(Window w) { return dedirwindow::picture(dpy, w); }
  static bool hasInk(const std::string& p) {
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0) return true;
    return false;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void FirstPaint(benchmark::State& state) {
  Bench b;
  int damageEvent = 0, damageError = 0, major = 1, minor = 1;
  if (!XDamageQueryExtension(b.dpy, &damageEvent, &damageError) || !XDamageQueryVersion(b.dpy, &major, &minor)) {
    state.SkipWithError("the X server has no damage extension");
    return;
  }
  double ours = -1, peer = -1;
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      const std::string title = "First" + std::to_string(run);
      const auto t = Clock::now();
      const pid_t pid = b.start(title);
      // The work area is looked for without grabbing its picture, which would hold
      // the server (and the task's requests) for a millisecond each time; once it is
      // there the server reports what is drawn into it.
      Window w = 0;
      while (!w && since(t) < 60) {
        w = b.workArea(title);
        if (!w) usleep(500);
      }
      double shown = -1;
      if (w) {
        XDamageCreate(b.dpy, w, XDamageReportRawRectangles);
        XSync(b.dpy, False);
        const double drawn = lastDamage(b.dpy, damageEvent, t);
        // The last drawing before the window stayed quiet showed the text; a
        // window drawn before the bench looked is timed by its finding.
        if (Bench::hasInk(b.picture(w))) shown = drawn > 0 ? drawn : since(t);
      }
      Bench::stop(pid);
      if (shown >= 0 && (ours < 0 || shown < ours)) ours = shown;
    }
    peer = best(b.bin + "/docresave " + b.dir + "/long.kw " + b.dir + "/resaved.kw");
  }
  state.counters["first_paint_s"] = ours;
  state.counters["docresave_s"] = peer;
  state.counters["ratio"] = peer > 0 ? ours / peer : -1;
}
BENCHMARK(FirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// The least any client shows on this server: one that answers each key press by
// filling a small rectangle in a window of the work area's size, timed as the
// editor's key is (median of 30). Its ratio to the editor's full redraw is the
// lowest the key's ratio can come to here.
double bareClientKey(Bench& b, int damageEvent) {
  const Window w = XCreateSimpleWindow(b.dpy, DefaultRootWindow(b.dpy), 0, 0, 600, 450, 0, 0, 0xffffff);
  XMapRaised(b.dpy, w);
  XSync(b.dpy, False);
  const pid_t pid = fork();
  if (pid == 0) {
    Display* c = XOpenDisplay(b.server.display().c_str());
    if (!c) _exit(1);
    XSelectInput(c, w, KeyPressMask);
    GC gc = XCreateGC(c, w, 0, nullptr);
    XSync(c, False);
    for (int n = 0;; ++n) {
      XEvent e;
      XNextEvent(c, &e);
      if (e.type != KeyPress) continue;
      XSetForeground(c, gc, n & 1 ? 0 : 0xff0000);
      XFillRectangle(c, w, gc, 58 + n % 50 * 8, 72, 7, 12);
      XFlush(c);
    }
  }
  usleep(300000);  // the client's selection in place
  XSetInputFocus(b.dpy, w, RevertToParent, CurrentTime);
  XDamageCreate(b.dpy, w, XDamageReportRawRectangles);
  const KeyCode x = XKeysymToKeycode(b.dpy, XK_x);
  std::vector<double> keys;
  for (int i = 0; i < 30 && pid > 0; ++i) {
    usleep(600000);  // as idle as the editor is before each of its keys
    XSync(b.dpy, False);
    while (XPending(b.dpy)) {
      XEvent e;
      XNextEvent(b.dpy, &e);
    }
    const auto t = Clock::now();
    XTestFakeKeyEvent(b.dpy, x, True, 0);
    XTestFakeKeyEvent(b.dpy, x, False, 0);
    XFlush(b.dpy);
    keys.push_back(lastDamage(b.dpy, damageEvent, t));
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  XDestroyWindow(b.dpy, w);
  XSync(b.dpy, False);
  return median(keys);
}

void KeyToLine(benchmark::State& state) {
  Bench b;
  int damageEvent = 0, damageError = 0;
  int major = 1, minor = 1;
  if (!XDamageQueryExtension(b.dpy, &damageEvent, &damageError) || !XDamageQueryVersion(b.dpy, &major, &minor)) {
    state.SkipWithError("the X server has no damage extension");
    return;
  }
  const pid_t pid = b.start("Keys");
  Window w = 0;
  for (int i = 0; i < 600 && !w; ++i) {
    w = b.workArea("Keys");
    if (!w) usleep(100000);
  }
  std::vector<double> keys, redraws;
  int wrong = 0;
  if (w) {
    sleep(2);  // the first pages laid out
    XSetInputFocus(b.dpy, w, RevertToParent, CurrentTime);
    // Freed with the connection.
    XDamageCreate(b.dpy, w, XDamageReportRawRectangles);
    const KeyCode x = XKeysymToKeycode(b.dpy, XK_x);
    auto drain = [&] {
      XSync(b.dpy, False);
      while (XPending(b.dpy)) {
        XEvent e;
        XNextEvent(b.dpy, &e);
      }
    };
    for (auto _ : state) {
      for (int i = 0; i < 30; ++i) {
        usleep(600000);  // past the background work a keystroke delays
        std::string before = b.picture(w);
        drain();
        auto t = Clock::now();
        XTestFakeKeyEvent(b.dpy, x, True, 0);
        XTestFakeKeyEvent(b.dpy, x, False, 0);
        XFlush(b.dpy);
        keys.push_back(lastDamage(b.dpy, damageEvent, t));
        if (b.picture(w) == before) ++wrong;
        usleep(600000);
        before = b.picture(w);
        drain();
        t = Clock::now();
        // Cleared by the server, then drawn whole again by the task.
        XClearArea(b.dpy, w, 0, 0, 0, 0, True);
        XFlush(b.dpy);
        redraws.push_back(lastDamage(b.dpy, damageEvent, t));
        if (b.picture(w) != before) ++wrong;
      }
    }
  }
  Bench::stop(pid);
  if (wrong) state.SkipWithError("a key left the picture as it was, or a redraw did not give it back");
  const double key = median(keys), full = median(redraws), bare = bareClientKey(b, damageEvent);
  state.counters["key_ms"] = key * 1000;
  state.counters["redraw_ms"] = full * 1000;
  state.counters["ratio"] = full > 0 ? key / full : -1;
  state.counters["bare_client_ms"] = bare * 1000;
  state.counters["bare_ratio"] = full > 0 ? bare / full : -1;
}
BENCHMARK(KeyToLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace


