// The Dedir window under the host program, for the benches that drive it on a
// private X server: starting and stopping it, finding its work area, grabbing the
// work area's picture and timing the drawing the server reports for it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <string>

namespace dedirwindow {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// "kvhost run libwords -v doc" on the display, its window titled title with a work
// area of 600 by 450; the process, which stop ends.
inline pid_t start(const std::string& display, const std::string& bin, const std::string& title,
                   const std::string& doc) {
  const std::string cmd = "DISPLAY=" + display + " KVHOME=" KV_TEXTFONTS_SUITE " exec " + bin +
                          "/kvhost run libwords -T " + title + " -w8000 -h6000 -v " + doc + " >/dev/null 2>&1";
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

inline void stop(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Whether the window's process still runs. One that has ended (a crash in its
// layout) is reaped here, its wait status in *status: a dead process's counters
// stay as they were, which a reader of them would take for an idle window. Stop
// is not called for it then.
inline bool running(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == 0; }

// The work area (600 by 450) of the top-level window with the title, or 0.
inline Window workArea(Display* dpy, const std::string& title) {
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

// The work area's pixels.
inline std::string picture(Display* dpy, Window w) {
  XImage* img = XGetImage(dpy, w, 0, 0, 600, 450, AllPlanes, ZPixmap);
  if (!img) return {};
  std::string bytes(img->data, size_t(img->bytes_per_line) * 450);
  XDestroyImage(img);
  return bytes;
}

// Seconds from t to the last damage event of the window before quiet seconds
// without one (and to the first in *first when asked); -1 when none came within
// wait seconds.
inline double lastDamage(Display* dpy, int damageEvent, Clock::time_point t, double wait = 2.0, double quiet = 0.05,
                         double* first = nullptr) {
  double last = -1;
  if (first) *first = -1;
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != damageEvent + XDamageNotify) continue;
      last = since(t);
      if (first && *first < 0) *first = last;
    }
    const double waited = since(t) - (last < 0 ? 0 : last);
    const double limit = last < 0 ? wait : quiet;
    if (waited >= limit) return last;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, int((limit - waited) * 1000) + 1);
  }
}

}  // namespace dedirwindow
