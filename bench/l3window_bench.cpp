// The Dedir window on long Word documents: long-L3 (data/long-L3.fodt, about 53
// pages of headings, tables, notes, pictures, columns and a table of contents) with
// its body 8, 16 and 32 times over, made a Word 97 file by LibreOffice and read by
// the Word filter. Each is opened in the real window ("kvhost run libwords -v") on a
// private X server, and timed
//  - to its last page laid out: the window lays out pages in its idle time, so the
//    end is the last moment the task used the processor before it stayed idle for
//    1.5 s (its run time from /proc, sampled every 10 ms);
//  - on a Page Down pressed (XTest) as soon as the first screen is drawn, while the
//    window lays out the pages after it, and on another a second after that: from
//    the press to the first drawing of the work area and to the last before it
//    stayed quiet for 100 ms;
// beside batch print of the same document (kvhost run libwords -B -P, its time and
// peak memory) and LibreOffice opening the same Word file and writing it as PDF (its
// time and peak memory), in the same run. Prints the pages, the times, our time a
// page (the same from size to size when the pagination grows with the pages) and the
// ratios ours / LibreOffice, none where a run failed. The ratios set whole
// processes from the same Word file side by side: the Word filter (kvhost filter,
// timed once) and then the window to its last page laid out, or then batch print,
// against soffice from the .doc to its PDF.
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "dedirwindow.h"
#include "processtime.h"
#include "xserver.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: l3window_bench [bin directory] [libkvmsw.so]\n"
    "  long-L3 8, 16 and 32 times over in the Dedir window on a private X server: its\n"
    "  last page laid out and Page Down, beside batch print and soffice to PDF.\n";
using dedirwindow::Clock;
using dedirwindow::since;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// long-L3 with its body after the table of contents times times over; the names of
// its tables, frames and sections made unique in each copy.
std::string multiplied(const std::string& l3, int times) {
  const std::string open = "<office:text>", close = "</office:text>", toc = "</text:table-of-content>";
  const size_t from = l3.find(open), to = l3.find(close);
  if (from == std::string::npos || to == std::string::npos) return {};
  const size_t body = from + open.size();
  size_t rest = l3.find(toc, body);
  rest = rest == std::string::npos || rest > to ? body : rest + toc.size();
  const std::string copy = l3.substr(rest, to - rest);
  std::string out = l3.substr(0, rest);
  for (int c = 0; c < times; ++c) {
    size_t at = 0;
    for (size_t n; (n = copy.find(":name=\"", at)) != std::string::npos;) {
      const size_t end = copy.find('"', n + 7);
      if (end == std::string::npos) break;
      out.append(copy, at, end - at);
      out += "_" + std::to_string(c);
      at = end;
    }
    out.append(copy, at, std::string::npos);
  }
  return out + l3.substr(to);
}

// The processor time the process has used, in seconds (its scheduler statistics).
double runTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns < 0 ? -1 : ns / 1e9;
}

struct Rig {
  kvtesting::PrivateXServer server{{"-screen", "0", "1280x1024x24"}};
  Display* dpy = nullptr;
  int damageEvent = 0;
  Rig() {
    if (server.display().empty()) return;
    dpy = XOpenDisplay(server.display().c_str());
    int error = 0, major = 1, minor = 1;
    if (dpy && !(XDamageQueryExtension(dpy, &damageEvent, &error) && XDamageQueryVersion(dpy, &major, &minor))) {
      XCloseDisplay(dpy);
      dpy = nullptr;
    }
  }
  ~Rig() {
    if (dpy) XCloseDisplay(dpy);
  }
  Window waitFor(const std::string& title, Clock::time_point t) {
    Window w = 0;
    while (!w && since(t) < 120) {
      w = dedirwindow::workArea(dpy, title);
      if (!w) usleep(2000);
    }
    return w;
  }
  void drain() {
    XSync(dpy, False);
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
    }
  }
};

struct WindowTimes {
  double shown = -1;           // the work area there, from the start
  double laidOut = -1;         // the last page laid out, from the start
  double cpu = -1;             // the task's processor time to then
  double atOnce = -1;          // the first screen drawn, from the start
  double pageDownAtOnce = -1;  // a Page Down then, to its last drawing
  double answeredAtOnce = -1;  // and to its first
  double pageDown = -1;        // another a second after it
  double answered = -1;
  bool moved = false;          // both changed the picture
  int ended = -1;              // the wait status of a window that ended on its own
};

WindowTimes timeWindow(Rig& x, const std::string& bin, const std::string& doc, int times) {
  WindowTimes r;
  {
    const std::string title = "Pages" + std::to_string(times);
    const auto t = Clock::now();
    const pid_t pid = dedirwindow::start(x.server.display(), bin, title, doc);
    if (x.waitFor(title, t)) {
      r.shown = since(t);
      double used = runTime(pid), lastBusy = since(t);
      r.cpu = used;
      while (since(t) - lastBusy < 1.5 && since(t) < 900) {
        usleep(10000);
        if (int st = 0; !dedirwindow::running(pid, &st)) {
          r.ended = st;
          break;
        }
        const double now = runTime(pid);
        if (now < 0) break;
        // More than a millisecond in 10 ms is work, not a cursor's blink.
        if (now - used > 0.001) {
          lastBusy = since(t);
          r.cpu = now;
        }
        used = now;
      }
      if (r.ended < 0) r.laidOut = lastBusy;
    }
    if (r.ended < 0) dedirwindow::stop(pid);
  }
  {
    const std::string title = "Down" + std::to_string(times);
    const auto t = Clock::now();
    const pid_t pid = dedirwindow::start(x.server.display(), bin, title, doc);
    if (const Window w = x.waitFor(title, t)) {
      XDamageCreate(x.dpy, w, XDamageReportRawRectangles);
      XSync(x.dpy, False);
      // The first screen drawn: the window is still laying out the pages after it.
      dedirwindow::lastDamage(x.dpy, x.damageEvent, t, 60, 0.02);
      const KeyCode down = XKeysymToKeycode(x.dpy, XK_Page_Down);
      auto press = [&](double* seconds, double* answered) {
        XSetInputFocus(x.dpy, w, RevertToParent, CurrentTime);
        const std::string before = dedirwindow::picture(x.dpy, w);
        x.drain();
        const auto k = Clock::now();
        XTestFakeKeyEvent(x.dpy, down, True, 0);
        XTestFakeKeyEvent(x.dpy, down, False, 0);
        XFlush(x.dpy);
        *seconds = dedirwindow::lastDamage(x.dpy, x.damageEvent, k, 120, 0.1, answered);
        return dedirwindow::picture(x.dpy, w) != before;
      };
      r.atOnce = since(t);
      r.moved = press(&r.pageDownAtOnce, &r.answeredAtOnce);
      const double wait = 1 + r.atOnce - since(t);
      if (wait > 0) usleep(useconds_t(wait * 1e6));
      r.moved = press(&r.pageDown, &r.answered) && r.moved;
    }
    if (int st = 0; !dedirwindow::running(pid, &st)) {
      if (r.ended < 0) r.ended = st;
      r.moved = false;
    } else {
      dedirwindow::stop(pid);
    }
  }
  return r;
}

int pagesOf(const std::string& ps) {
  std::ifstream in(ps);
  std::string line;
  int pages = 0;
  while (std::getline(in, line))
    if (line.rfind("%%Page: ", 0) == 0) ++pages;
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [bin, lib] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_KVMSW_LIBRARY, false);
  const std::string l3 = slurp(KV_BENCH_DATA "/long-L3.fodt");
  if (l3.empty()) {
    std::fprintf(stderr, "l3window_bench: %s is not there\n", KV_BENCH_DATA "/long-L3.fodt");
    return 1;
  }
  Rig x;
  if (!x.dpy) {
    std::fprintf(stderr, "l3window_bench: no X server with the damage extension (Xvfb)\n");
    return 1;
  }
  const std::string dir = "/tmp/l3window-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  int status = 0;
  for (const int times : {8, 16, 32}) {
    const std::string name = dir + "/L3x" + std::to_string(times);
    std::ofstream(name + ".fodt") << multiplied(l3, times);
    const Timing made = runOnce({"soffice", "--headless", profile, "--convert-to", "doc", "--outdir", dir, name + ".fodt"},
                                "", "/dev/null", true);
    const Timing filtered = runOnce({bin + "/kvhost", "filter", "-nostatus", lib, name + ".doc", name + ".kw"}, "",
                                    "/dev/null", true);
    fs::remove(name + ".fodt");
    if (made.status != 0 || filtered.status != 0) {
      std::fprintf(stderr, "l3window_bench: the %dx document was not made (soffice %d, filter %d)\n", times,
                   made.status, filtered.status);
      status = 1;
      break;
    }
    const WindowTimes w = timeWindow(x, bin, name + ".kw", times);
    const Timing print = runOnce({bin + "/kvhost", "run", "libwords", "-B", "-v", name + ".kw", "-P", "-file",
                                  name + ".ps"}, "", "/dev/null", true);
    const int pages = pagesOf(name + ".ps");
    fs::remove(name + ".ps");
    const Timing peer = runOnce({"soffice", "--headless", profile, "--convert-to", "pdf", "--outdir", dir + "/pdf",
                                 name + ".doc"}, "", "/dev/null", true);
    std::printf("%2dx: %d pages; window: shown %.2f s, last page laid out %.2f s (%.2f ms a page, task %.2f s), "
                "Page Down at %.2f s drawn from %.3f s to %.3f s, a second later %.3f to %.3f s%s; batch print %.2f s, %.0f MiB (status %d); "
                "soffice .doc to PDF %.2f s, %.0f MiB (status %d); from the same Word file, Word filter %.2f s + window / "
                "soffice %s, filter + batch print / soffice %s, print memory / soffice %s\n",
                times, pages, w.shown, w.laidOut, pages ? 1000 * w.laidOut / pages : 0.0, w.cpu, w.atOnce, w.answeredAtOnce, w.pageDownAtOnce, w.answered, w.pageDown,
                w.ended >= 0 ? " (the window ended on its own)" : w.moved ? "" : " (the window did not move)", print.seconds, print.peakKb / 1024.0, print.status,
                peer.seconds, peer.peakKb / 1024.0, peer.status, filtered.seconds,
                RatioText(filtered.seconds + w.laidOut, w.laidOut < 0 ? 1 : 0, peer.seconds, peer.status, "the window",
                          "soffice").c_str(),
                RatioText(filtered.seconds + print.seconds, print.status, peer.seconds, peer.status, "batch print",
                          "soffice").c_str(),
                RatioText(double(print.peakKb), print.status, double(peer.peakKb), peer.status, "batch print",
                          "soffice").c_str());
    std::fflush(stdout);
    if (w.laidOut < 0 || !w.moved || print.status != 0 || peer.status != 0) status = 1;
    fs::remove(name + ".kw");
    fs::remove(name + ".doc");
  }
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(dir);
  return status;
}
