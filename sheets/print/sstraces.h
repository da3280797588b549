// The traced cells of a document: for each, the cells its formula refers to
// (precedents) or the formulas that depend on it (dependents), with marks that say
// what of them the current window shows. The lists keep what was found when a cell
// was added; the layout refreshes their on-screen marks.
#pragma once

#include <vector>

#include "ssx.h"

enum : uint8_t { TRACE_ON_SCREEN = 1, TRACE_REFS = 2, TRACE_DEPS = 4 };
enum : int16_t { TRACE_CELL = 1, TRACE_RANGE = 2 };
struct SSTraceItem {
  Rng at;         // a cell item is the range of its one cell
  int16_t kind;   // TRACE_CELL or TRACE_RANGE
  int16_t shown;
};
struct SSTraceEntry {
  Coord cell;
  std::vector<SSTraceItem> related;
  uint8_t flags;
};
struct SSTraceLists {
  std::vector<SSTraceEntry> refs, deps;
};
SSTraceLists& ssTraceLists(const SSX* ctx);
void ssForgetTraceLists(const SSX* ctx);

void ssAddCellToRefCellList(SSX* ctx, const Coord* cell);
void ssAddCellToDepCellList(SSX* ctx, const Coord* cell);
// Removes the first entry of the cell; a cell not listed changes nothing.
void ssDelCellFromRefCellList(SSX* ctx, const Coord* cell);
void ssDelCellFromDepCellList(SSX* ctx, const Coord* cell);
// The related items of an entry's cell: the cells and ranges its formula names, in
// token order (none without a formula); or the cells whose formulas read it, directly
// and through ranges.
void ssSetCellsReferenceList(SSX* ctx, SSTraceEntry* entry);
void ssSetCellsDependentList(SSX* ctx, SSTraceEntry* entry);
// The on-screen marks: cleared for a list, computed again for a list or one entry.
void ssResetOnScreenRefDepCellList(SSX* ctx, int dependents);
void ssUpdtOnScreenRefDepCellList(SSX* ctx, int dependents);
void ssTagCellForRefDepList(SSX* ctx, SSTraceEntry* entry);
