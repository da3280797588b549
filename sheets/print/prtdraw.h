// Drawing a printed page: the device calls (paths and texts in mils through the
// host's drawing calls, which record them while a print stream is open), the
// placing of a cell's text in its box, and the page itself: headers, grid lines,
// shades and the cells' texts with overflow into empty neighbours and wrapped text.
#pragma once

#include <cstdint>
#include <string>

#include "prtlayout.h"

// Drawing onto a window instead of the print stream (the print preview installs one
// while it draws); positions are device mils as the stream takes them.
struct PrtWindowSink {
  virtual ~PrtWindowSink() = default;
  virtual void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int style, uint32_t cmyk) = 0;
  virtual void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fillType, int fillPattern, uint32_t fore,
                    bool foreGiven, uint32_t back, bool backGiven) = 0;
  virtual void text(const char* text, int32_t x, int32_t y, const char* face, int pointSize, int scaleX, int scaleY,
                    int bold, int italic, uint32_t cmyk, const int32_t* clip) = 0;
};
extern PrtWindowSink* ssPrtWindowSink;

// The packed CMYK of a colour index: 253 and indexes without an entry are black.
uint32_t SSPackedCMYKFromColorIndex(SSX* ctx, int index);
// A line from (x0, y0) to (x1, y1), a rectangle filled with a shade pattern, in device mils.
// A clip (x, y, width, height) keeps the part of a level or upright line inside it.
void ssPrtLine(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int style,
               uint32_t cmyk = 255, const int32_t* clip = nullptr);
// The clip (x, y, width, height) becomes its overlap with the rectangle, all zero when
// they do not meet.
void getIntersectClip(int32_t* clip, const int32_t* rect);
// The page's clip while a sheet prints into another document's rectangle, else null.
const int32_t* ssPrtPageClip(SSX* ctx);
void ssPrtFillRect(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int pattern, int fg, int bg);
// A text line at a device position (the baseline's left end).
void drawImgText(SSX* ctx, const char* text, int scaleX, int scaleY, int32_t x, int32_t y, const char* face,
                 int pointSize, int bold, int italic, int colour, int underline, int wordsOnly, const int32_t* clip);
void SSDrawImgText(SSX* ctx, const FontRecord& font, int scaleX, int scaleY, const char* text, int32_t x, int32_t y,
                   int colour, const int32_t* clip);
// A cell text in its box of print coordinates: hAlign 2 right, 1 centre, else left;
// vAlign 1 top, 2 centre, else bottom.
void PTmFwrite(SSX* ctx, int32_t y, int32_t x, int32_t boxWidth, int hAlign, const char* text,
               const FontRecord& font, int colour, int vAlign, int32_t boxHeight, const int32_t* clip);
// One shade block of print coordinates on the device.
void printPreviewShadeBlock(SSX* ctx, int32_t x, int32_t width, int32_t y, int32_t height, int pattern, int fg, int bg);
// The shades of the listed rows and columns of a page, merged into blocks.
void SSDrawCellShades(SSX* ctx, const int* rows, const int32_t* rowHeights, int numRows, const int* cols,
                      const int32_t* colWidths, int numCols, int32_t x0, int32_t y0);
// The shade pattern codes as the device's fill type and pattern.
void ssShadeFill(int pattern, int* fillType, int* fillPattern);

// Draws one page with its top-left corner at (x0, y0); 1 when drawn.
int DrawPage(SSX* ctx, int32_t x0, int32_t y0, PrintPage* page, int withHeaders, int32_t offsetX, int32_t offsetY);
