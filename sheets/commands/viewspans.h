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
// The same in the current window's view.
void HideRows(SSX* ctx, int first, int last);
void HideCols(SSX* ctx, int first, int last);
void RvlRows(SSX* ctx, int first, int last);
void RvlCols(SSX* ctx, int first, int last);
// The title list and the shown pairs of one view after the delete of n rows or
// columns from first, or the insert of n before first.
void MvvDelGen(SSX* ctx, uint32_t viewId, int first, int n, int isCol);
void MvvInsGen(SSX* ctx, uint32_t viewId, int first, int n, int isCol);
