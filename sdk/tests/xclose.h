// Closing a test's top window as a window manager's close button does: the private X
// servers of the tests run no window manager, so the test sends the WM_DELETE_WINDOW
// protocol message itself. The host's question about unsaved changes is then answered
// by a key, its picture kept for a look. Kept apart from xserver.h: Xlib's macros stay
// out of the tests that only need a server.
#pragma once

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kvtesting {

inline bool SendDeleteWindow(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  XCloseDisplay(d);
  return sent;
}

// Waits (bounded) for the host's dialog of the title on the display, writes its
// picture to the PNG file and answers it with the xdotool commands given, one after
// the other ("key Escape"; "type NAME", "key Return"), with the dialog focused;
// false when no dialog came.
inline bool AnswerDialog(const std::string& display, const std::string& title, const std::vector<std::string>& steps,
                         const std::string& png) {
  auto run = [&](const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(("DISPLAY=" + display + " " + cmd + " 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      pclose(f);
    }
    return out;
  };
  std::string id;
  for (int i = 0; i < 50 && id.empty(); ++i) {
    std::istringstream ids(run("xdotool search --name '^" + title + "$'"));
    ids >> id;
    if (id.empty()) usleep(100000);
  }
  if (id.empty()) return false;
  run("xwd -silent -id " + id + " | xwdtopnm | pnmtopng > '" + png + "'");
  run("xdotool windowfocus --sync " + id);
  for (const std::string& step : steps) run("xdotool " + step);
  return true;
}

// The host's "Unsaved changes" question answered with the xdotool key.
inline bool AnswerSaveChangesDialog(const std::string& display, const std::string& key, const std::string& png) {
  return AnswerDialog(display, "Unsaved changes", {"key " + key}, png);
}

}  // namespace kvtesting
