// Screen fonts through the toolkit's (deprecated) X core font calls, and the
// font-server client's entry points: the installed client's answers, else none.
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

int kvfsvStartFontManager() { return 0; }
namespace {
const KvFsvTable* fsvTable = nullptr;
}  // namespace

void kvfsvInstall(const KvFsvTable* table) { fsvTable = table; }
int kvfsvInit() { return fsvTable ? fsvTable->init() : 0; }
void kvfsvInitCharStruct(XFontStruct* font, unsigned short code, void* handle, XCharStruct* entry) {
  if (fsvTable) fsvTable->initCharStruct(font, code, handle, entry);
}
void kvfsvDrawString() {}
void kvfsvWDrawString() {}
void kvfsvFreeFontStruct(void* font) {
  if (fsvTable) fsvTable->freeFontStruct(font);
}
void kvfsvFreeAllPLetters(void* extension) {
  if (fsvTable) fsvTable->freeAllPLetters(extension);
}
int isFSVxlfdName(const char* name, FontRecord*** entry) {
  if (fsvTable) return fsvTable->isXlfdName(name, entry);
  if (entry) *entry = nullptr;
  return 0;
}
int haveFSVServer() { return fsvTable ? fsvTable->haveServer() : 0; }
void* kvfsvOpenFont(const char* name, int resolution, int pointSize, FontRecord* record) {
  return fsvTable ? fsvTable->openFont(name, resolution, pointSize, record) : nullptr;
}
int kvRealDisplayResolution(Display* display) { return fsvTable ? fsvTable->displayResolution(display) : 75; }
