// The screen half of the rich-text engine as the layout, the font layer, the cursor
// and the display passes reach it: X screen fonts, letterform bitmaps, clips and
// painting on a drawable. A program that opens a display for text installs the
// toolkit's functions (kvtInstallScreenHooks) as it opens it; until then (a filter
// or a converter that never opens one) the engine behaves as without a display: no
// screen font loads, no letterform is made and nothing is painted, while measuring,
// laying out and placing the cursor go on as before.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "kvtdisplay.h"

struct KvtScreenHooks {
  void* (*loadQueryFontTrapped)(Display* display, const char* name);
  void (*freeFont)(Display* display, void* font);
  XFontStruct* (*screenXFont)(void* font);
  // The X font a character of a screen font is measured and drawn in when the font
  // has no glyph for it (kvFallbackFont: the euro sign, the em dash); null when none.
  XFontStruct* (*fallbackXFont)(void* font, unsigned ch);
  int (*getLetterform)(const char* key, void** letterform, int* size, void* arg);
  int (*freeLetterform)(void** letterform);
  void (*freePixmap)(Display* display, GdkPixmap* pixmap);
  void (*destroyImage)(GdkImage* image);
  void (*setClip)(Kvtext* text, GdkGC* gc, const int32_t* a, const int32_t* b);
  void (*unSetClip)(GdkGC* gc, const int32_t* rect);
  void (*drawLine)(Display* display, GdkDrawable* drawable, GdkGC* gc, int x1, int y1, int x2, int y2);
  void (*fillPolygon)(Display* display, GdkDrawable* drawable, GdkGC* gc, GdkPoint* points, int count, int shape,
                      int mode);
  int (*drawRuling)(Kvtext* text, void* display, GdkDrawable* drawable, TxAttr* run, int first, int count,
                    Point start, Point end, int lift);
  void (*liftOld)(void* display, GdkDrawable* drawable, Kvtext* text);
  void (*extendFieldBounder)(Kvtext* text, void* display, GdkDrawable* drawable, const int32_t* rect);
  GlyphPainter qDrawText;
  GlyphPainter drawLetterforms;
};

// The functions in force: the display's once installed, else the display-less ones.
const KvtScreenHooks& kvtScreen();
// What a program without a display gets: every font load answers null, a letterform
// request gives none (and is not tried again), and clipping and painting do nothing.
const KvtScreenHooks& kvtNoScreenHooks();
void kvtSetScreenHooks(const KvtScreenHooks& hooks);
// Installs the toolkit's screen functions (the display part of the engine).
void kvtInstallScreenHooks();
