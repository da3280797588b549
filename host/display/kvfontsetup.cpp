// The stand-in host's font set-up, as the suite's host does it before the first text
// is measured: display, dialog font and widget pixels, then the font layer.
#include "kvfontsetup.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include "fontlayer.h"

int KvHostFontSetup() {
  if (!Dpy && gdk_init_check(nullptr, nullptr)) {
    Dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    KvDlgMainFont = gdk_font_load("fixed");
    const int screen = DefaultScreen(Dpy);
    WidgetBlackpixel = BlackPixel(Dpy, screen);
    WidgetWhitepixel = WhitePixel(Dpy, screen);
  }
  int flag = 0;
  return kvtInitFonts(&flag);
}
