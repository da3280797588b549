// The font-server client's entry points: the installed client's answers, else none.
#include "xfntwrap.h"

// Forwards font-server requests to one shared table of functions, which kvfsvInstall sets. While
// that table is null, queries answer zero or null, releases do nothing and the display resolution
// is taken as 75.
int kvfsvStartFontManager() { return 0; }
namespace {
const KvFsvTable* fsvTable = nullptr;
}  // namespace

// Only the pointer is kept, so the table must stay alive while installed; null brings back the
// answers without a client.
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
  // Cleared so that the caller does not read a stale record list.
  if (entry) *entry = nullptr;
  return 0;
}
int haveFSVServer() { return fsvTable ? fsvTable->haveServer() : 0; }
void* kvfsvOpenFont(const char* name, int resolution, int pointSize, FontRecord* record) {
  return fsvTable ? fsvTable->openFont(name, resolution, pointSize, record) : nullptr;
}
int kvRealDisplayResolution(Display* display) { return fsvTable ? fsvTable->displayResolution(display) : 75; }
