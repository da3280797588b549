// Row heights that follow their contents: a row is as high as its largest font and
// its tallest wrapped text; wrapped texts are broken into the lines that fit their
// column, which the chart labels use as well.
#pragma once

#include <string>

#include "ssx.h"

// Screen resolution of the unzoomed character width, in pixels per inch.
constexpr int SS_SCREEN_DPI = 75;

// The number of characters of the text that fit the width in mils in the face,
// size and style, and in *breakAt the length up to the last blank among them (0
// when there is none).
int SSImgTxtFitWidth(const char* face, int size, int bold, int italic, const char* text, int length, long width,
                     int* breakAt);
// The text height of a font without zoom, in mils.
int SSNonZoomImgTextHeight(SSX* ctx, const FontRecord* font);
// The height in points the row needs.
int GetMaxFontSize(SSX* ctx, int sheet, int row);
// The height in points of the text wrapped into the column in the font; with out,
// the lines are written there separated by newlines.
int getWrapTextHeight(SSX* ctx, const char* text, const FontRecord* font, int unused, int col, std::string* out);

// Rows follow their contents after a paste, a move or an undo while this is set (on
// by default).
extern int16_t SSAutoResizeRows;
// Sizes the rows of the range (clamped to the used rows) to their contents in the
// current window's view, when it shows the range's sheet; rows whose height the user
// fixed keep it.
void AutoResizeRows(SSX* ctx, const Rng* range);
