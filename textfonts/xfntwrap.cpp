// Screen fonts through the toolkit's (deprecated) X core font calls.
#include "xfntwrap.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include "kvfont.h"

GdkFont* KVLoadQueryFont(Display* display, const char* name) {
  if (!display || !Dpy || !name) return nullptr;
  return gdk_font_load(name);
}

GdkFont* KVLoadQueryFontTrapped(Display* display, const char* name) {
  if (!display || !Dpy || !name) return nullptr;
  gdk_error_trap_push();
  GdkFont* font = KVLoadQueryFont(display, name);
  gdk_flush();
  gdk_error_trap_pop();
  return font;
}

void KVFreeFont(Display*, void* font) {
  if (font) gdk_font_unref(static_cast<GdkFont*>(font));
}

XFontStruct* kvScreenXFont(void* font) {
  if (!font) return nullptr;
  return static_cast<XFontStruct*>(gdk_x11_font_get_xfont(static_cast<GdkFont*>(font)));
}
