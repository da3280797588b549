// The range grid: one range block per distinct range that formulas read, holding the
// sorted ids of the formula cells that read it, found through a 253-bucket table and,
// from a cell position, through a per-sheet grid map that folds the sheet onto a small
// grid. Also the marking that follows a change of a cell to everything that reads it.
// A name that formulas use has a name block: its text and a range block whose
// dependents are the formula cells that use the name.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

struct RngBlock {
  Rng rng;
  uint32_t* deps;   // ascending, no duplicates; released when count falls to 0
  uint32_t count;
  uint8_t flags;
  // The marking that found every dependent already obsolete with new content: it has
  // nothing more to give that marking, whatever position leads to it again.
  uint64_t settledPass;
};
enum : uint8_t { RNGBLK_UNUSED = 1 << 0 };

struct NameBlock {
  char* text;     // own copy, compared exactly
  RngBlock blk;   // an absolute name's resolved range; a relative name's is not marked through
};
struct NameObj;

// A grid cell list: count block pointers, in the order they were entered.
struct GridList {
  uint32_t count;
  RngBlock* blocks[];
};
struct GridMap {
  uint16_t rows, cols;
  GridList** lists;   // rows * cols, null for an empty list
  // rows * cols, in the block of lists after them: for each list the number of the
  // current marking's working copy, when it has one. Kept beside the lists' pointers so
  // that a marking finds its copy without reading the list.
  uint32_t* views;
};

int ssRngHash(SSX* ctx, const unsigned char* bytes, int count);
int rngEqual(SSX* ctx, const Rng* a, const Rng* b);
int ssGetNumGridMapRows(SSX* ctx, const PlateInfo* sheet);
int ssGetNumGridMapCols(SSX* ctx, const PlateInfo* sheet);

// Registration of the ranges formulas read.
RngBlock* ssGetAddRngToRngBlocks(SSX* ctx, const Rng* range, int add, int* made);
RngBlock* ssAddRngToGrid(SSX* ctx, const Rng* range);
void ssDoAddRngToGrid(SSX* ctx, const Rng* range, RngBlock* block);
int ssAddRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId);
int ssRmvRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId);
int findKeyID(SSX* ctx, uint32_t id, const uint32_t* array, int count);
int ssAddRngBlockBackPtr(SSX* ctx, RngBlock* block, uint32_t cellId);
int ssRmvRngBlockBackPtr(SSX* ctx, RngBlock* block, uint32_t cellId);
int ssRngHasBackPtr(SSX* ctx, const Rng* range, uint32_t cellId);
int ssRngEntryHasBkPtr(SSX* ctx, const RngBlock* block, uint32_t cellId);
// 1 when every grid cell list the range fills holds the block (sheets without a
// sheet record fail).
int ssVfyGridCellPtrs(SSX* ctx, const Rng* range, const RngBlock* block);
// The grid cell list of a position; null when the sheet has no grid map.
GridList* ssGetGridCellList(SSX* ctx, int sheet, int row, int col);

// Dependents marking: every formula that reads the cell, directly or through other
// formulas, becomes obsolete (depth first; a cell already obsolete is not followed).
void ssSenseScan(SSX* ctx, uint32_t cellId);
void ssObsTagCid(SSX* ctx, uint32_t dependent, uint32_t source);
void ssSenseScanCell(SSX* ctx, uint32_t source, int col, int row, int sheet);

// Marks only the chart-data formulas (sheet 256) that read the cell, directly or
// through a range over its position (cell attributes changed).
void ssScanGraphFormulas(SSX* ctx, uint32_t cellId);
void ssSenseScanGraphCell(SSX* ctx, uint32_t cellId, int col, int row, int sheet);
// Gives kind 119 to every formula reading a range or name that holds the position (the
// move command's scan).
void ssMvScanCell(SSX* ctx, const Coord* coord);
// Appends the coordinate texts of the cells that read the cell (0 when no cell is
// there) at the coordinate, each followed by its own readers when recursive; a cell
// already on the current path stops the descent. Returns the array, possibly replaced.
KelData ssGetCellBackPtrs(SSX* ctx, KelData array, uint32_t cellId, const Coord* coord, int recursive);

// Housekeeping.
void ssCleanUpRngHash(SSX* ctx);
void SSReBuildRngBlocks(SSX* ctx);
void SSFreePlateGridMap(SSX* ctx);
void SSFreeRngHash(SSX* ctx);

// Names.
NameBlock* ssAddNameToGrid(SSX* ctx, const NameObj* name);
NameBlock* ssGetNameHashBlock(SSX* ctx, const char* text);
int ssAddNameBackPtr(SSX* ctx, const NameObj* name, uint32_t cellId);
int ssRmvNameBackPtr(SSX* ctx, const NameObj* name, uint32_t cellId);
int ssNameHasBackPtr(SSX* ctx, const NameObj* name, uint32_t cellId);
// The name's block takes the range (entered in the grid unless the name is relative).
int ssRedefName(SSX* ctx, const NameObj* name, const Rng* range);
// Called before the name object's own text is replaced.
int ssChangeName(SSX* ctx, const char* oldText, const char* newText);
// Re-registers the users of a name whose definition changed; before is a copy of the
// name object taken before the change.
void ssFixNames(SSX* ctx, const NameObj* before, const NameObj* after);
// Marks every dependent of the name's block obsolete.
void ssBksGridName(SSX* ctx, const NameObj* name);
void BksName(SSX* ctx, uint32_t nameId);
// Registers (1) or unregisters (0) a named expression's references for every user of
// the name; the last form_mgr result, 0 when the name has no block.
int ssUpdateGridNameCell(SSX* ctx, const NameObj* name, int mode);

// Verification: every grid cell list sorted by block, descending.
void ssSortGridMap(SSX* ctx);
int ssVfyRangeGridCellPtrs(SSX* ctx, const Rng* range);
int ssVfyNameGridCellPtrs(SSX* ctx, const NameObj* name, const Rng* range);
