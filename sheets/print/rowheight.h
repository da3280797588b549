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

// Column widths, in characters (1..254; 255 in a view's table means its default),
// and row heights in points, kept by every view of a sheet whose widths (heights)
// apply. Each setter answers the number of views it changed.
int SetColWidth(SSX* ctx, int col, int width, int sheet);
// Sets the default column width of every view whose widths apply.
void GlblColWidth(SSX* ctx, int width);
// Changes the cursor column's width by the change; a width outside 1..254 is refused
// with message 20498 and answers 0.
int IncColWidth(SSX* ctx, int change);
// The column's width in the current view.
int GetColWidth(SSX* ctx, int col);
int SetRowHeight(SSX* ctx, int row, int height, int sheet, int mode);
// Every row of the sheet back to the standard height, which becomes the given one, in
// the given view and in every view whose heights apply.
int ssChangeAllRowHeights(SSX* ctx, int sheet, uint32_t viewId, int standard);
// The row's height in the current view.
int GetRowHeight(SSX* ctx, int row);
// The larger of the row's largest font and the document's default font size.
int GetStandardHeight(SSX* ctx, int row, int sheet);
// The width in characters that shows every cell of the column: one character more
// than its widest text, a wrapping cell at most the current width; at most 254, and
// the current width for an empty column.
int GetBestColWidth(SSX* ctx, int col, int sheet);
