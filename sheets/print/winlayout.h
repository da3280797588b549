// The window layout that the document's default format asks for, without a display:
// a window can be laid out while its rows are high enough for the default font, and
// its check keeps the window's places inside the sheet. Loading host fonts belongs to
// the display; here the loaded-font slot of a font record stays empty.
#pragma once

#include <vector>

#include "ssx.h"

// Lays out the current window again; non-zero when the standard row height cannot
// hold the text of the document's default font.
int GorchWindow(SSX* ctx);
// Checks the current window's layout: its cursor and top-left cell lie in the sheet
// and its view exists; 1 when it does, and the window is laid out again.
int VfyWindow(SSX* ctx);
// Lays out the current window: its frozen title rows and columns, then the shown
// rows and columns from its top-left cell on, as many as reach the work area's
// bottom and right edge, with their zoomed heights, widths and page-break marks.
// Titles that leave no room are given back to the scrolled area (messages 20582 for
// rows, 20583 for columns). With keep the painter's memory stays where rows and
// columns stay. The index of the first visible row whose height changed, or -1.
int ssVfyWindow(SSX* ctx, int keep);
// Resizes the painter's per-position memory from old to new counts; with keep the
// entries of the positions both sizes hold are kept, else everything is forgotten.
void ssReallocWinArrays(SSX* ctx, int oldRows, int oldCols, int newRows, int newCols, int keep);
// Removes the title rows (columns) after the first keep from the view, each shown
// again in the scrolled area, last first.
void ssRemoveRevealTitles(SSX* ctx, uint32_t viewId, int keep, int columns);

// A row's height in points in the view (its entry, else the view's default); the
// user-set flag of its entry; the entry, by binary search on the sorted rows.
int getRowHeight(SSX* ctx, uint32_t viewId, int row);
int row_touched(SSX* ctx, int row, uint32_t viewId);
const RowHeightEntry* getHeightPairFromRowNum(SSX* ctx, uint32_t viewId, int row);
// Pixel sizes: a row is SSypointtopix(zoomed height) + the row gap, a column its
// width in characters times the character width + the column gap.
int getRowPixelHeight(SSX* ctx, uint32_t viewId, int row);
int getColWidth(SSX* ctx, uint32_t viewId, int col);
int getColPixelWidth(SSX* ctx, uint32_t viewId, int col);
// 1 when the view has a page break at the row (at the column with columns set).
int IsPageBrk(SSX* ctx, uint32_t viewId, int number, int columns);
// 1 when the current window shows the sheet and has the row and column on screen.
int cellOnScreen(SSX* ctx, int sheet, int row, int col);
int ssCellVisibleInWindow(SSX* ctx, const SSWin* win, const Coord* cell);
int ssRowIsOnScreen(SSX* ctx, int row);
int ssColIsOnScreen(SSX* ctx, int col);
// The visible index that shows the row (column) in the current window, the last one
// when a title and a scrolling line both show it; -1 for none. The OnScreen forms
// answer 1 when there is one.
int GetScnRowFromGridRow(SSX* ctx, int row);
int GetScnColFromGridCol(SSX* ctx, int col);
int RowOnScreen(SSX* ctx, int row);
int ColOnScreen(SSX* ctx, int col);
// 1 when the number lies in one of the count {first, last} intervals.
int DescVisible(SSX* ctx, int number, const int32_t* intervals, int count);
// Loads the font of the row and column headings (the display's).
void SSSetColFont(SSX* ctx);
// The host font of a font record, loaded and cached by the display; null without one.
void* ssLoadFontPtr(SSX* ctx, const FontRecord* font, int flag);
// The height in points of the default font's text, from the printer metrics; 0 when
// the face has no metrics.
int ssDefaultTextHeight(SSX* ctx);
// The page ends of the view from the start row and column on, for the asked axes:
// the pages printing cuts from the document's stored paper at 100% with the default
// font (headers counted when they print). 0 when the view cannot be prepared or the
// paper leaves no room.
int getPageBrks(SSX* ctx, uint32_t viewId, std::vector<int16_t>* rowEnds, std::vector<int16_t>* colEnds,
                int startCol, int startRow);
// The printing code's page cutting, which it sets (ssUsePrintPageBreaks) where it is
// part of the program; without it (converters) a view shows no page ends.
using SSPrintPageBreaksFn = int (*)(SSX* ctx, const char* viewName, int sheet, const FontRecord& font,
                                    std::vector<int16_t>* colMarks, std::vector<int16_t>* rowMarks, int startCol,
                                    int startRow, bool doCols, bool doRows, bool printHeaders);
extern SSPrintPageBreaksFn ssPrintPageBreaksHook;
// Computes the automatic page ends of the current window's view again from the pages
// holding the from row and column; 1 on success, 0 (both lists emptied) when the
// document has automatic breaks off or they cannot be computed.
int SSGetPageBreaks(SSX* ctx, int columns, int rows, int fromCol, int fromRow);
// The page indexes of the row and the column in the current view.
void getPageNum(SSX* ctx, int row, int col, int* rowPage, int* colPage);
// 1 when an automatic page of the view ends at the row (column with columns set).
int IsAutoPageEnd(SSX* ctx, uint32_t viewId, int number, int columns);
// The page label of the status line: the row page counted from 1 when it is 0 or
// more, then, for a column page above 0, the letters of column page - 1 ("2B").
void getPageStr(SSX* ctx, int rowPage, int colPage, char* out);
// "Page " in the user's language, the label and two spaces.
void getDspPageNum(SSX* ctx, int rowPage, int colPage, char* out);
