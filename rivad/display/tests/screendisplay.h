// The display the screen tests draw on: a server of this process's own whose screen
// holds their whole window, so that a pointer moved by xdotool reaches every part of
// it. The toolkit stays connected to the first display it opens, so a test that
// connects it in this process before any screen test (a task reading a document looks
// at the clipboard) must point DISPLAY here first.
#pragma once

#include <gdk/gdk.h>

#include <cstdlib>

#include "xserver.h"

// Points DISPLAY at that server, started the first time and kept to the process's end;
// nothing when no display was given or the toolkit is connected already.
inline void UseScreenTestDisplay() {
  if (!std::getenv("DISPLAY") || gdk_display_get_default()) return;
  static kvtesting::PrivateXServer server({"-screen", "0", "1400x1000x24"});
  if (!server.display().empty()) setenv("DISPLAY", server.display().c_str(), 1);
}
