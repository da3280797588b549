// Text measuring for the spreadsheet's layout: the width of a text in a font family,
// size and style, in mils, from the font layer's printer metrics (which the host
// starts before the first text is measured; until then every family has none).
#pragma once

// The width of the first length characters; 0 when the family has no metrics.
long ImgTextWidth(const char* face, int size, int bold, int italic, const char* text, int length);
// The height (ascent and descent) and the ascent (ascent may be null); 0 when the
// family has no metrics. The rich-text engine's ImgTextHeight, once the font layer
// is started.
int SSImgTextHeight(const char* face, int size, int bold, int italic, int* ascent);
