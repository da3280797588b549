// Cell borders and shades on the sheet window, in screen pixels: every edge two
// cells share is drawn once, from the line that wins there; double lines are two
// thin lines with a gap and small caps where they meet other double lines. The
// window's painting of grid lines and cell texts is outside this module: the window
// grid records those requests for its owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvgc.h"
#include "ssx.h"

// What the window shows: its visible rows and columns with their sizes, the pixel
// origin of the first visible cell, the border-index grid (per visible cell, row by
// row, the index of its border record; 0 none) and the overflow marks (per visible
// cell: 0 none, 2, 3 and 4 for cells crossed by text from a neighbour).
struct SSScreenGrid {
  int sheet = 0;
  std::vector<int> rows, cols;            // row and column numbers
  std::vector<int> colWidths;             // characters
  std::vector<int> rowHeights;            // points
  int x0 = 0, y0 = 0;
  int charWidth = 8, colMargin = 0, rowGap = 0;
  int pixelsPerInch = 72;                 // vertical: row heights in points to pixels
  std::vector<uint16_t> borderDex;
  std::vector<uint8_t> overflow;
  bool rebuilding = false;
  KvRect clip{0, 0, 32000, 32000};
  // Requests to the window's own painting, in order ("grid r c nr nc", "texts ...",
  // "objects x y w h", "clear x y w h").
  std::vector<std::string> requests;
};
void ssSetScreenGrid(SSX* ctx, SSScreenGrid* grid);
SSScreenGrid* ssScreenGrid(SSX* ctx);

// Pixel sizes of a visible column and row.
int ssColPixels(const SSScreenGrid& g, int width);
int ssRowPixels(const SSScreenGrid& g, int height);

// Draws the borders of the visible cells of the rectangle (indexes into the visible
// rows and columns); with the overflow check, edges under overflowing text stay
// undrawn.
void DspCellBorders(SSX* ctx, int firstRow, int firstCol, int nRows, int nCols, const int* colWidths,
                    const int* rowHeights, int overflowCheck);
// Fills the shaded cells of the rectangle.
void DrawCellShades(SSX* ctx, int firstRow, int firstCol, int nRows, int nCols, const int* colWidths,
                    const int* rowHeights);
// One border line of the packed value, width pixels thick.
void SSDrawHorzLine(SSX* ctx, int x0, int x1, int y, int width, uint16_t value);
void SSDrawVertLine(SSX* ctx, int x, int y0, int y1, int width, uint16_t value);
// The gap between the two lines of a double line, in the window's background.
void DrawSplLine(SSX* ctx, int x0, int y0, int x1, int y1);
// Double lines with the lines that meet their ends.
void DrawVSplLine(SSX* ctx, uint16_t value, uint16_t above, uint16_t topLeft, uint16_t bottomLeft, uint16_t topRight,
                  uint16_t bottomRight, uint16_t below, int x, int y, int height);
void DrawHSplLine(SSX* ctx, uint16_t value, uint16_t aboveLeft, uint16_t left, uint16_t belowLeft,
                  uint16_t aboveRight, uint16_t right, uint16_t belowRight, int x, int y, int width);
// The start of a line under a perpendicular line of the thickness: one pixel earlier
// (adjustment -1) under a medium or thick one.
void AdjStartPos(SSX* ctx, int position, int thickness, int* out, int adjustment);
// 1 when the cell's left (or right) edge may be drawn under the overflow marks.
int CanDrawBorder(SSX* ctx, int rowIndex, int colIndex, int left);
// Repaints a damaged rectangle of visible cells: grid lines, shades, texts and
// borders; RedrawPartScreen clears it first.
void HandlePartialDisplay(SSX* ctx, const Rng* cells, int clear, int keepClip);
void RedrawPartScreen(SSX* ctx, const Rng* cells);
// The number of visible cells whose border index changed since the grid was filled,
// and the smallest rectangle of visible indexes holding them.
int getDamagedBordersRng(SSX* ctx, Rng* out);
