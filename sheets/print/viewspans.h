// The rows and columns a view shows, kept as pairs (first, last) after the view's
// record, and the shifts of those pairs and of the view's title entries when rows or
// columns are inserted or deleted. Title rows and columns stay hidden in the
// scrolling part: a change shows again the title entries it moves and hides them
// again at their new places.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ssx.h"

using SpanList = std::vector<std::pair<int32_t, int32_t>>;

// The view's shown rows (isRow) or columns.
SpanList ssViewSpans(SSX* ctx, uint32_t viewId, bool isRow);
// Replaces them; the view's record grows or shrinks to hold the pairs.
void ssSetViewSpans(SSX* ctx, uint32_t viewId, bool isRow, const SpanList& spans);
// Tidies the shown pairs: dropped pairs go, the others are sorted and joined where
// they meet.
void vfy_hdrvl(SSX* ctx, uint32_t viewId, int isCol);
// Hides or shows rows or columns first..last in the view.
void ssHideLines(SSX* ctx, uint32_t viewId, bool isRow, int first, int last);
void ssRevealLines(SSX* ctx, uint32_t viewId, bool isRow, int first, int last);
// The same in the current window's view. Hiding keeps at least one line shown: a hide
// that would leave none is refused (message 20564 for rows, 20563 for columns, unless
// the context is quiet) and answers 0; else 1. A window whose top-left line is hidden
// moves to the next shown one.
int HideRows(SSX* ctx, int first, int last);
int HideCols(SSX* ctx, int first, int last);
void RvlRows(SSX* ctx, int first, int last);
void RvlCols(SSX* ctx, int first, int last);
// Hides (reveals) each whole-column or whole-row range of the text ("B..D",
// "3..5", separated by blanks or commas) in the current view, taking it out of the
// selection first; other ranges are passed over. With select a revealed range is
// selected. The reader's last status (PROMPT_NOTHING once the text is read).
int HideSome(SSX* ctx, const char* text);
int RvlSome(SSX* ctx, const char* text, int select);
// The current view shows only the rows and columns the text names ("2-4",
// "5-5,B-C"); an axis the text does not name stays fully shown. Titles are hidden
// from the scrolled area and the window's top-left becomes the first shown cell. 1.
int ViewSelect(SSX* ctx, const char* text);
// Hides every title row and column of the current view from its shown lines.
void HideTitles(SSX* ctx);
// The same for the current window's view and then for every view of the document.
void SSHideTitlesAllViews(SSX* ctx);
// The view the view operations work on: the context's view override when set, else
// the current window's view.
uint32_t ssGetCurView(SSX* ctx);
// The current view shows only the ranges of the texts (whole rows, whole columns or
// blocks); texts past 1,000 characters of spans are left out. An empty first text
// clears the pending macro error and answers 0; an unreadable one leaves error 20575
// with the text pending and answers 0; else ViewSelect's answer.
int ViewAnyRanges(SSX* ctx, const char* const* texts, int count);
// The display names of the document's views (only the named ones with namedOnly),
// ordered by sheet and then by name; a task-heap array of task-heap texts the caller
// frees, null when there are none or only the count is asked (*count either way).
char** getJustNamedViews(SSX* ctx, int namedOnly, int* count, int countOnly);
// 1 when the view is a sheet's main view (its name is empty).
int isMainView(SSX* ctx, uint32_t viewId);
// Clamps rows to 0..32766, columns to 0..701 and sheets to 0..255.
void limitTheRange(SSX* ctx, Rng* range);
// Shows first..last of the current view's rows (axis 0) or columns (axis 1).
void RvlGen(SSX* ctx, int first, int last, int axis);
// 1 when the closed intervals [a, b] and [c, e] share a number.
int Xsects(SSX* ctx, int a, int b, int c, int e);
// Shows what was hidden on the axis of the current view and hides what was shown.
void HideReverse(SSX* ctx, int axis);
// 1 when the current view hides anything on the axis.
int AnyHidden(SSX* ctx, int axis);
// 1 when the view shows the row (column).
int RowVisible(SSX* ctx, int row, uint32_t viewId);
int ColVisible(SSX* ctx, int col, uint32_t viewId);
// 1 when the current view shows both the cell's row and its column.
int CellVisible(SSX* ctx, const Coord* cell);

// The document's views and the current window's, each once.
std::vector<uint32_t> ssDocViews(SSX* ctx);

// Manual page breaks: an id list per view, a row break stored as its row, a column
// break as the 16-bit complement of its column (0xFFFF ^ column).
enum : int { PAGEBRK_SET = 124, PAGEBRK_CLEAR = 125, PAGEBRK_TOGGLE = 128 };
// Adds (PAGEBRK_SET, PAGEBRK_TOGGLE) the break of a range of whole rows or columns,
// once; PAGEBRK_CLEAR removes every break of the range's kind inside it.
void SetRstIPageBrk(SSX* ctx, const Rng* range, int command, uint32_t list);
// Sorts the list as unsigned numbers: rows ascending, then columns from the highest.
void SortPageBrk(SSX* ctx, uint32_t list);
void ClrAllPageBrk(SSX* ctx, uint32_t list);
// For every view whose page breaks apply: kind 1 clears (commands 125 and 128), kind 2
// applies SetRstIPageBrk, kind 3 sorts (not for 125).
void SetRstPageBrks(SSX* ctx, int kind, const Rng* range, int command);
// The page index that holds the number, given the last line of each page.
int findKeyShort(SSX* ctx, int number, const int16_t* list, int count);
// The title list and the shown pairs of one view after the delete of n rows or
// columns from first, or the insert of n before first.
void MvvDelGen(SSX* ctx, uint32_t viewId, int first, int n, int isCol);
void MvvInsGen(SSX* ctx, uint32_t viewId, int first, int n, int isCol);

// The current view shows exactly the range and has no titles; ViewRange shows all of
// it, SplViewRange hides what lies around it and keeps what is hidden inside. The
// view's page breaks stop applying unless the document is being printed by a macro.
void ViewRange(SSX* ctx, const Rng* range);
void SplViewRange(SSX* ctx, const Rng* range);
// Adds the row (cell.col -1) or the column to the current view's titles, in order; 0,
// with message 20550 (rows) or 20549 (columns), when the view has ten already.
int SetATitle(SSX* ctx, const Coord* cell);
void RstATitle(SSX* ctx, const Coord* cell);
int IsTitleRow(SSX* ctx, int row, uint32_t viewId);
int IsTitleCol(SSX* ctx, int col, uint32_t viewId);
int IsCellInTitleArea(SSX* ctx, const Coord* cell, uint32_t viewId);
// Sets (set) or removes the whole rows or columns of the range as titles; set titles
// leave the scrolled area. The number after the last one handled, 0 after a refusal.
int SetRstTitles(SSX* ctx, const Rng* range, int set);
// The first and last shown row (column) of the view.
void getViewRowBounds(SSX* ctx, uint32_t viewId, int* first, int* last);
void getViewColBounds(SSX* ctx, uint32_t viewId, int* first, int* last);
