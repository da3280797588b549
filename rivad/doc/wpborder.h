// Border and tab-stop resolution: the borders of a paragraph, style or cell through
// the style chain, which border set the cursor addresses and what the border dialog
// shows for the selection, whether neighbouring paragraphs share one border box,
// the line drawn where two cells meet, and the tab stops of a paragraph or style.
#pragma once

#include "wpdoc.h"

// Border set kinds that the cursor or selection addresses.
enum { WP_BORDERS_PARAGRAPH, WP_BORDERS_CELL, WP_BORDERS_ROW_CELLS, WP_BORDERS_COLUMN_CELLS,
       WP_BORDERS_BLOCK };

// The resolver's working set: an output array of tab stops must hold this many.
// A longer list of stored stops is cut to its first stops, keeping room for the
// left-indent stop.
constexpr int WP_MAX_TABS = 51;

int WpResolveBorderAttrs(WPX* wp, WpBorderAttrs* out, uint32_t* flags, int bead);
void WpMergeBorderAttrs(WPX* wp, WpBorderAttrs* out, uint32_t flags, const WpBorderAttrs* src);
int WpBorderTypeFromCursor(WPX* wp);
// The selection's end beads moved off the field markers onto the material between
// them, and the last selected column of a cell block whose rows start at column
// firstCol of the row of s (rows may have different numbers of selected cells).
void wpBorderSelectionEnds(WPX* wp, int* s, int* e);
int wpBorderLastColumn(WPX* wp, int s, int e, int firstCol, int lastCol);
int WpResolveCurrentBorderAttrs(WPX* wp, WpBorderAttrs* out, uint32_t* flags,
                                uint32_t* indeterminate);
void WpSetBorderIndeterminateMask(WPX* wp, const WpBorderAttrs* a, uint32_t aFlags,
                                  const WpBorderAttrs* b, uint32_t bFlags, uint32_t* indeterminate);
int EdSameBorderAttrsForMerge(WPX* wp, const WpBorderAttrs* a, uint32_t aFlags,
                              const WpBorderAttrs* b, uint32_t bFlags);
int EdSameBorderAttrs(WPX* wp, const WpBorderAttrs* a, uint32_t aFlags, const WpBorderAttrs* b,
                      uint32_t bFlags);
int WpTotalLineThickness(WPX* wp, const WpBorderLine* line);
const WpBorderLine* WpEffectiveBorderLine(WPX* wp, const WpBorderLine* a, const WpBorderLine* b);

int WpResolveAllParaTabs(WPX* wp, WpTabStop* out, int bead);
int WpResolveParaTabs(WPX* wp, WpTabStop* out, int bead);
int WpResolveStyleTabs(WPX* wp, WpTabStop* out, int bead);
int edTabResolver(WPX* wp, WpTabStop* out, int bead, bool levelShift, bool indentStop);

struct FmGob;
// The display's border drawer, where it is linked, draws a border gob's lines with
// their corner joins; without it each gob is one line along its middle.
// Each line goes to the function with its ends, width (mils) and colour.
using WpGELineFn = void (*)(void* ctx, int x1, int y1, int x2, int y2, int width, const char* color);
extern void (*WpDrawBorderGEHook)(WPX* wp, int x, int y, const FmGob* gob, WpGELineFn line, void* ctx);
