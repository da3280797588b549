// Loading and releasing X screen fonts through the toolkit, the X font structure of
// a loaded font, and the entry points of the font-server client. There is no font
// server in this library: a program with a client installs its answers (below);
// without one the operations do nothing and report no server.
#pragma once

#include <X11/Xlib.h>

struct FontRecord;
typedef struct _GdkFont GdkFont;
typedef struct _GdkDrawable GdkDrawable;
typedef struct _GdkGC GdkGC;

// Loads a font by X name; null when it does not load. Without a display (Dpy null)
// nothing is asked of the toolkit and the result is null.
GdkFont* KVLoadQueryFont(Display* display, const char* name);
// The same with X errors trapped around the load.
GdkFont* KVLoadQueryFontTrapped(Display* display, const char* name);
void KVFreeFont(Display* display, void* font);
XFontStruct* kvScreenXFont(void* font);
// The Unicode code point of a character of the suite's 8-bit set that the 8-bit
// screen fonts hold no glyph for: the euro sign at 128, the em dash at 151 and the
// trade mark sign at 153 (the fonts' Latin-1 leaves 128 to 159 empty); 0 for any
// other character.
constexpr unsigned kvUnicodeOfSuiteChar(unsigned ch) {
  return ch == 128 ? 0x20AC : ch == 151 ? 0x2014 : ch == 153 ? 0x2122 : 0;
}
// The fallback of such a character (kvUnicodeOfSuiteChar) for a screen font of the
// 8-bit set that has no glyph for it: the same face, size and style in the Unicode
// registry, when the server has it and it holds the code point; null otherwise, for
// any other character and for a font that has its own glyph. Kept for the process.
GdkFont* kvFallbackFont(void* font, unsigned ch);
// A text of the suite's 8-bit set in a screen font, each character the font has no
// glyph for drawn from its fallback (kvFallbackFont) where there is one: drawn with
// its left at x and its baseline at y, and its width in pixels.
void kvDrawSuiteText(GdkDrawable* drawable, GdkFont* font, GdkGC* gc, int x, int y, const char* text, int length);
int kvSuiteTextWidth(GdkFont* font, const char* text, int length);

int kvfsvStartFontManager();
int kvfsvInit();
void kvfsvInitCharStruct(XFontStruct* font, unsigned short code, void* handle, XCharStruct* entry);
// The converter draws no text through the server: these do nothing.
void kvfsvDrawString();
void kvfsvWDrawString();
void kvfsvFreeFontStruct(void* font);
// Empties the letter table of a target font's font-server extension.
void kvfsvFreeAllPLetters(void* extension);
// 1 when the name is one of the server's fonts, with the server's record slot for it.
int isFSVxlfdName(const char* name, FontRecord*** entry);
int haveFSVServer();
void* kvfsvOpenFont(const char* name, int resolution, int pointSize, FontRecord* record);
int kvRealDisplayResolution(Display* display);

// A program with a font-server client installs its answers here before the font
// layer is set up; without one the operations above give the no-server answers.
struct KvFsvTable {
  int (*init)();
  int (*isXlfdName)(const char* name, FontRecord*** entry);
  int (*haveServer)();
  int (*displayResolution)(Display* display);
  void* (*openFont)(const char* name, int resolution, int pointSize, FontRecord* record);
  void (*initCharStruct)(XFontStruct* font, unsigned short code, void* handle, XCharStruct* entry);
  void (*freeFontStruct)(void* font);
  void (*freeAllPLetters)(void* extension);
};
void kvfsvInstall(const KvFsvTable* table);
