// Text measuring for the spreadsheet's layout: the width of a text in a font family,
// size and style, in mils, from the font layer's printer metrics (which the host
// starts before the first text is measured).
#pragma once

// The width of the first length characters; 0 when the family has no metrics.
long ImgTextWidth(const char* face, int size, int bold, int italic, const char* text, int length);
// The height (ascent and descent) and the ascent (ascent may be null); 0 when the
// family has no metrics. The rich-text engine defines it (kvtext.h, whose names
// the spreadsheet's own records would meet).
int ImgTextHeight(const char* face, int size, int bold, int italic, int* ascent);
