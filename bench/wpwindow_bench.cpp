// The word processor's window under the host program on a private X server, each
// figure against its limit in the same run.
//
// FirstPaint: a document of about 100 pages (Debian's GPL ten times over, through
// plaindoc -p) from "kvhost run libwords -v doc" to the first text in its window,
// against "docresave doc out" on the same file (best of three each). ratio = first
// paint / docresave (target < 3).
// KeyToLine: an XTest key press in that window until the typed line's new picture
// is on the screen (the first grab of the settled picture), against a full-window
// redraw after the server cleared the window (median of 30 each). ratio = key /
// redraw (target <= 0.2), and the key's median in ms (target < 16).
#include <benchmark/benchmark.h>

#include "gpldoc.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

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
  pid_t start(const std::string& title) {
    const std::string cmd = "DISPLAY=" + server.display() + " KVHOME=" KV_TEXTFONTS_SUITE " exec " + bin +
                            "/kvhost run libwords -T " + title + " -w8000 -h6000 -v " + dir + "/long.kw >/dev/null 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static void stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  // The work area (600 by 450) of the top-level window with the title, or 0.
  Window workArea(const std::string& title) {
    Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(dpy, kids[i], &name) && name && title == name) {
        Window r, p, *inner = nullptr;
        unsigned m = 0;
        if (XQueryTree(dpy, kids[i], &r, &p, &inner, &m))
          for (unsigned j = 0; j < m; ++j) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, inner[j], &a) && a.width == 600 && a.height == 450) found = inner[j];
          }
        if (inner) XFree(inner);
      }
      if (name) XFree(name);
    }
    if (kids) XFree(kids);
    return found;
  }
  std::string picture(Window w) {
    XImage* img = XGetImage(dpy, w, 0, 0, 600, 450, AllPlanes, ZPixmap);
    if (!img) return {};
    std::string bytes(img->data, size_t(img->bytes_per_line) * 450);
    XDestroyImage(img);
    return bytes;
  }
  static bool hasInk(const std::string& p) {
    for (size_t i = 0; i + 3 < p.size(); i += 4)
      if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0) return true;
    return false;
  }
  // Seconds until the window's picture has changed from before and settled: the time
  // of the first grab of the settled picture.
  double untilSettled(Window w, const std::string& before, Clock::time_point t) {
    std::string last;
    double lastAt = 0;
    for (int i = 0; i < 20000; ++i) {
      const std::string now = picture(w);
      const double at = since(t);
      if (now != before && now == last) return lastAt;
      if (now != last) {
        last = now;
        lastAt = at;
      }
    }
    return -1;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void FirstPaint(benchmark::State& state) {
  Bench b;
  double ours = -1, peer = -1;
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      const std::string title = "First" + std::to_string(run);
      const auto t = Clock::now();
      const pid_t pid = b.start(title);
      double shown = -1;
      for (int i = 0; i < 200000 && shown < 0; ++i) {
        if (Window w = b.workArea(title))
          if (Bench::hasInk(b.picture(w))) shown = since(t);
        if (since(t) > 60) break;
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

void KeyToLine(benchmark::State& state) {
  Bench b;
  const pid_t pid = b.start("Keys");
  Window w = 0;
  for (int i = 0; i < 600 && !w; ++i) {
    w = b.workArea("Keys");
    if (!w) usleep(100000);
  }
  std::vector<double> keys, redraws;
  if (w) {
    sleep(2);  // the first pages laid out
    XSetInputFocus(b.dpy, w, RevertToParent, CurrentTime);
    const KeyCode x = XKeysymToKeycode(b.dpy, XK_x);
    for (auto _ : state) {
      for (int i = 0; i < 30; ++i) {
        usleep(600000);  // past the background work a keystroke delays
        std::string before = b.picture(w);
        const auto t = Clock::now();
        XTestFakeKeyEvent(b.dpy, x, True, 0);
        XTestFakeKeyEvent(b.dpy, x, False, 0);
        XFlush(b.dpy);
        keys.push_back(b.untilSettled(w, before, t));
        usleep(600000);
        before = b.picture(w);
        const auto r = Clock::now();
        XClearArea(b.dpy, w, 0, 0, 0, 0, True);
        XFlush(b.dpy);
        // Cleared by the server, then drawn whole again by the task.
        std::string last;
        double seen = -1;
        for (int k = 0; k < 20000 && seen < 0; ++k)
          if (b.picture(w) == before) seen = since(r);
        redraws.push_back(seen);
      }
    }
  }
  Bench::stop(pid);
  const double key = median(keys), full = median(redraws);
  state.counters["key_ms"] = key * 1000;
  state.counters["redraw_ms"] = full * 1000;
  state.counters["ratio"] = full > 0 ? key / full : -1;
}
BENCHMARK(KeyToLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace


