// The grid of a document window on the display: the cells painted as formatted
// (values in their styles and alignments, texts running over empty neighbours,
// wrapped texts, shades and borders), the row and column titles, the grid lines with
// the title separators and page breaks, the inverted selection and the cell cursor,
// and the update pass that repaints only what changed or was exposed.
#pragma once

#include <cstdint>

#include "ssx.h"

typedef struct _GdkDrawable GdkDrawable;
typedef struct _GdkFont GdkFont;

// The drawable the grid paints (the work area's window), null without one.
GdkDrawable* ssGridDrawable(SSX* ctx);
// The screen font of a cell's font record at the window's zoom; the grid's default
// font for index 0. Null when the display has none.
GdkFont* ssGridFont(SSX* ctx, const FontRecord* font);

// Sets the work area's size in pixels and measures the default font's digit width,
// which is one character of column width. Marks the window for a new layout.
void ssSetWorkAreaSize(SSX* ctx, int width, int height);

// Paints the visible positions firstCol .. firstCol + count - 1 of the visible row:
// with force every one of them, otherwise those whose cell changed or whose picture
// (own content or text running in) is not what the painter's memory holds.
int DisplayLine(SSX* ctx, int rowIndex, int firstCol, int count, int force);
// Clears the window and paints it whole: titles, grid lines, cells, selection and
// cursor.
void PaintAll(SSX* ctx);
// The update pass: a window whose layout changed is painted whole, otherwise the
// rows with changed cells are painted where they changed. Clears the change marks.
void SSUpdateDisplay(SSX* ctx);
// Marks the window for a new layout and a whole repaint at the next update pass.
void SSInvalidateLayout(SSX* ctx);
// The work region, the work area less the objects the window shows, made again with
// each layout; the selection's inversion leaves the objects as they are. Reset, the
// region is the whole work area. ssWorkRgnOmits answers whether an object covers
// the point.
void ssSetGraphicObjsRgn(SSX* ctx);
void ssResetWorkRgn(SSX* ctx);
bool ssWorkRgnOmits(const SSX* ctx, int x, int y);
// After a row's height (a column's width) changed: shown automatic page ends are
// computed again from the page before the row (column), and the window is laid out
// and painted anew from there.
void cleanRowDisplay(SSX* ctx, int row);
void cleanColDisplay(SSX* ctx, int col);
// Repairs an exposed rectangle of the work area: everything under it is drawn
// again, clipped to it.
void SSRepairExpose(SSX* ctx, int x, int y, int width, int height);
// Draws the grid lines again as a full paint draws them, under the borders, the
// selection and the cursor: the separators of frozen titles and the page breaks lie
// over cells a partial repaint may have cleared.
void ssRedrawFrozenLines(SSX* ctx);
// A raised (or pressed) button face with its label centred, as the titles and the
// sheet's buttons show it.
void SSDrawWorkAreaButton(SSX* ctx, int x, int y, int w, int h, const char* label, bool pressed);
// Inverts a rectangle of the work area (the selection's drawing).
void ssInvertRect(SSX* ctx, int x, int y, int width, int height);
// Clears a strip that holds only grid lines (the edge below frozen titles) and draws
// the lines again.
void ssClearGridLine(SSX* ctx, int x, int y, int width, int height);
// The number of rows the last repair painted.
int ssGridLastRepairRows(const SSX* ctx);
// Passes are never interrupted by input.
int SSDisplayInterrupted(SSX* ctx);

// Row and column titles (buttons with the row numbers and column letters) and the
// grid lines of blocks of visible rows and columns.
int NewColDesc(SSX* ctx, int firstCol, int count);
int NewRowDesc(SSX* ctx, int firstRow, int count, int force);
void NewGridLines(SSX* ctx, int firstRow, int nRows, int firstCol, int nCols);
void NewColGrids(SSX* ctx, int firstCol, int nCols, int firstRow, int nRows);
void NewRowGrids(SSX* ctx, int firstRow, int nRows, int firstCol, int nCols);
// Draws one title pressed (plain 0) or released; 1 when drawn.
int ssHighlightScreenColDesc(SSX* ctx, int colIndex, int plain);
int ssHighlightScreenRowDesc(SSX* ctx, int rowIndex, int plain);
void ssHighlightCursorDescs(SSX* ctx, int region);

// The status line for the cursor cell: the zoom ("120%  zoom") when it is not 100 %
// and the view does not hide it, shown in every window.
void SSUpdateStatusLine(SSX* ctx, const Coord* cell);
// Re-inverts a selected position after it was painted.
void highlight_it(SSX* ctx, int colIndex, int rowIndex, int wholeRegion);

// Forgets the painter's state of a context (with its window).
void ssForgetGrid(SSX* ctx);
// Installs the display's forms of the selection and cursor drawing (marks.h).
void ssInstallGridDisplay();
