// Screen units of a spreadsheet window: stored sizes are mils (thousandths of an
// inch) or points (row heights), drawing is in pixels. Every conversion goes through
// here so that its rounding is the same everywhere: pixel to mil rounds up, mil to
// pixel truncates, so a pixel size converted to mils and back never shrinks.
#pragma once

#include <cstdint>
#include <functional>

#include "ssx.h"

// The screen scale (XMils mils are XPix pixels, likewise for y) and the grid metrics
// of a context's display.
struct SSScreenScale {
  int16_t xMils = 1000, xPix = 96, yMils = 1000, yPix = 96;
  int16_t colGap = 3, rowGap = 3;  // pixels added to every column and row
  int16_t charWidth = 8;           // pixels of one character of column width, zoomed
};

// The scale of a context; a context without a display has the default one.
SSScreenScale& ssScreenScale(const SSX* ctx);
// Forgets the context's scale (with the context).
void ssForgetScreenScale(const SSX* ctx);

int SSxpixtomil(const SSX* ctx, int p);
int SSypixtomil(const SSX* ctx, int p);
int SSxmiltopix(const SSX* ctx, int m);
int SSymiltopix(const SSX* ctx, int m);
int SSypointtopix(const SSX* ctx, int pt);
int SSypixtopoints(const SSX* ctx, int p);
int SSypointtomil(const SSX* ctx, int pt);
int SSymiltopoint(const SSX* ctx, int m);

// How much of a text fits into a width in pixels, each character measured alone by
// the measure (pixels of the first n bytes of the text). 0: everything fits (both
// positions the length); 1: the break falls inside a word (both positions the
// fitting count); 2: breakPos is the length up to the last non-blank before the
// last blank that fits, fitCount the fitting count.
using SSTextMeasure = std::function<int(const char* text, int length)>;
int SSInqTxExtentWith(const SSX* ctx, const char* text, int width, const SSTextMeasure& measure,
                      int* breakPos, int* fitCount, int* textWidth);
