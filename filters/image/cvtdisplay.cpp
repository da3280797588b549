#include "cvtdisplay.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvfont.h"
#include "kvtext.h"
#include "kvtscreenhooks.h"
#include "suitedirs.h"

int kvtInitFonts(int* flag);

Window HostWin = 0, RootWin = 0;
Visual* KvVisual = nullptr;

namespace {
std::string suiteDir;

// Xlib opens the display named, else the one DISPLAY names; with neither there is
// no display to open, and the toolkit is not set up (nor its libraries' pages
// touched) only to fail.
bool displayNamed(const CvtDisplay* cvt) {
  if (cvt->haveDisplayName && !cvt->displayName.empty()) return true;
  const char* name = std::getenv("DISPLAY");
  return name && *name;
}
}  // namespace

void geflt_copy_arg_to_arglist(const char* text, int* count, char*** list) {
  if (*count % 10 == 0) {
    auto** grown = static_cast<char**>(std::realloc(*list, sizeof(char*) * static_cast<size_t>(*count + 10)));
    if (!grown) return;
    *list = grown;
  }
  (*list)[(*count)++] = strdup(text);
}

void cvt_open_display(CvtDisplay* cvt) {
  int argc = 0;
  char** argv = nullptr;
  geflt_copy_arg_to_arglist("kvmsw", &argc, &argv);
  if (cvt->haveDisplayName) {
    geflt_copy_arg_to_arglist("--display", &argc, &argv);
    geflt_copy_arg_to_arglist(cvt->displayName.c_str(), &argc, &argv);
  }
  // The toolkit takes the options it knows out of the list: free the copies first.
  char** given = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<size_t>(argc + 1)));
  if (given) {
    std::memcpy(given, argv, sizeof(char*) * static_cast<size_t>(argc));
    given[argc] = nullptr;
    int n = argc;
    char** a = given;
    gdk_init_check(&n, &a);
  }
  for (int i = 0; i < argc; ++i) std::free(argv[i]);
  std::free(argv);
  std::free(given);
}

int cvtInitFonts(CvtDisplay* cvt) {
  // Text boxes are measured and rasterised with the display's screen fonts.
  kvtInstallScreenHooks();
  if (!Dpy) {
    GdkDisplay* display = nullptr;
    if (displayNamed(cvt)) {
      cvt_open_display(cvt);
      display = gdk_display_get_default();
    }
    if (!display) {
      std::fprintf(stderr, "Could not open X display \"%s\"\n", cvt->displayName.c_str());
      std::fprintf(stderr, "The connection is required for font access.\n");
      return kCvtNoDisplay;
    }
    Dpy = GDK_DISPLAY_XDISPLAY(display);
    const int screen = DefaultScreen(Dpy);
    RootWin = RootWindow(Dpy, screen);
    HostWin = RootWin;
    KvTopWinNeverMapped = reinterpret_cast<void*>(static_cast<uintptr_t>(RootWin));
    KvVisual = DefaultVisual(Dpy, screen);
    WidgetBlackpixel = BlackPixel(Dpy, screen);
    WidgetWhitepixel = WhitePixel(Dpy, screen);
  }
  cvt->open = true;
  suiteDir = cvt->suiteDir;
  if (!suiteDir.empty()) RuveCorvexDir = suiteDir.data();
  int flag = 0;
  if (suiteDir.empty() || !kvtInitFonts(&flag)) return kCvtNoFonts;
  cvt->fontCache = true;
  return 0;
}

void cvt_close_display(CvtDisplay* cvt) {
  if (!cvt->open) return;
  cvt->open = false;
  cvt->fontCache = false;
}
