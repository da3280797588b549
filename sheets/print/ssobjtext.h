// Text measured at the window's zoom, and the labels of buttons: the extent of a
// cell font's text as the screen shows it, the font and extent of a button's title,
// and the size a button takes from its title.
#pragma once

#include <cstdint>

#include "ssx.h"

struct SSObj;

// Width in mils of the first length characters (-1: the whole text) in the cell
// font at the document's zoom; the font's height with its ascent and descent.
int32_t SSImgTextWidth(SSX* ctx, const FontRecord& font, const char* text, int length);
int32_t SSImgTextHeight(SSX* ctx, const FontRecord& font, int32_t* ascent, int32_t* descent);

// The font of a button's label at the size (points) and the label's extent in
// pixels: the document's first typeface, bold. Measured through the text metrics
// (the window keeps no ready screen fonts of its own). Answers the underline of the
// document's default font (bit 0 single, bit 1 double), which is also set in
// underline.
struct ButtonLabel {
  const char* face = "";
  int bold = 1, italic = 0, underline = 0;
  int ascent = 0, width = 0, height = 0;   // pixels
};
int ssGetNonFontAttrValues(SSX* ctx, const char* text, int size, bool symbolFace, ButtonLabel* out);

// A button's label extent: the width of "0" and the height of the label font.
void ssInitButtonText(SSX* ctx, SSObj* obj);
// The size a button takes from its title: 30 pixels wider and 20 higher than the
// title at the document's default row height; 30 by 20 without a title. Sets the
// source size in mils; the new button is not printed.
void ssAutoSetButtonDim(SSX* ctx, SSObj* obj, const char* title);
