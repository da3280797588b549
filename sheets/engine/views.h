// Saved and temporary views of a document: saving the window's view under a name,
// loading, copying and deleting views. A view owns its name reference, its page-break
// and row-height lists and its display work areas.
#pragma once

#include <cstdint>

#include "ssx.h"

// Display flags of a view.
enum : uint32_t {
  VIEW_F_WIDTHS = 1u << 1,
  VIEW_F_HEIGHTS = 1u << 2,
  VIEW_F_BREAKS = 1u << 3,
  VIEW_F_HIDDEN = 1u << 5,
};
enum : int {
  VIEW_MSG_MISSING = 20513,
  VIEW_MSG_EMPTY = 27726,
};

// The table of a view's document positions, which a view holds from its set-up and the
// layout fills and measures by (docpos.h): a word per group of 72 rows, then per group
// of 20 columns, each with a stale bit, and after them the places of the lines.
constexpr int DOC_POS_WORDS = 512;
constexpr int DOC_ROW_GROUPS = 462;       // words 0..461
constexpr int DOC_ROW_GROUP_SIZE = 72;
constexpr int DOC_COL_GROUPS = 50;        // words 462..511
constexpr int DOC_COL_GROUP_SIZE = 20;
constexpr uint32_t DOC_POS_STALE = 1u << 31;
enum : uint8_t { VIEW_ROWS_STALE = 1 << 0, VIEW_COLS_STALE = 1 << 1, VIEW_LAYOUT_CHANGED = 1 << 2 };
// Beside the places of its lines inside their groups, a view keeps every row's
// (column's) place in the whole plane, and one word more for the end of the last,
// in the words after them: up to date while the state word says so, and a cell's
// rectangle is then four words. Lookups are the sheet's most frequent question,
// asked here without a call.
constexpr int DOC_PLACES_ROWS = DOC_ROW_GROUPS * DOC_ROW_GROUP_SIZE + DOC_COL_GROUPS * DOC_COL_GROUP_SIZE;
constexpr int DOC_PLACES_COLS = DOC_PLACES_ROWS + DOC_ROW_GROUPS * DOC_ROW_GROUP_SIZE + 1;
constexpr int DOC_PLACES_STATE = DOC_PLACES_COLS + DOC_COL_GROUPS * DOC_COL_GROUP_SIZE + 1;
// The state word: not known (made again when next asked), or up to date.
constexpr int32_t DOC_PLACES_UNKNOWN = 0;
constexpr int32_t DOC_PLACES_CLEAN = 1;

int ssGetDocRowIndex(int row);
int ssGetDocColIndex(int col);
// Marks the groups that the range meets stale and the view's rows and columns out of
// date; a first row or column of -1 counts as 0. Nothing for a view without a table.
void ssTouchDocPositionFlags(SSX* ctx, uint32_t viewId, const Rng* range);
// A row's height (a column's width) changed in the view: the layout marks its group
// stale and the sheet's objects that reach it for a new layout. The layout installs
// it; with no layout linked nothing reads those marks.
extern void (*SSSizesChangedHook)(SSX* ctx, uint32_t viewId, int index, bool row);

void SaveView(SSX* ctx, int widths, int breaks, const char* name, int heights, int sheet);
void SaveTempView(SSX* ctx, int widths, int breaks, const char* name, int heights, int sheet, int fromWindow);
uint32_t ssCopyView(SSX* ctx, uint32_t viewId, int sheet);
int LoadView(SSX* ctx, const char* name, int sheet);
void ssLoadView(SSX* ctx, ViewObj* view, uint32_t viewId);
int ViewOk(SSX* ctx, int index);
int GetTempView(SSX* ctx, const char* name, int sheet);
void DelView(SSX* ctx, const char* name, int sheet);
void ssDelView(SSX* ctx, const char* name, int sheet);
void DelTempView(SSX* ctx, const char* name, int sheet);
void ssDelTempView(SSX* ctx, const char* name, int sheet);
void ssDelViewFromVID(SSX* ctx, uint32_t viewId);
void ssCopyTempViewOnToCurrentView(SSX* ctx, const char* name, int sheet);
// Frees what a view owns outside the object table: work areas, position tables and
// text entries.
void ssFreeViewAreas(SSX* ctx, ViewObj* view);
