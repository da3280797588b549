// The obsolete bit of formula cells and the two calculation lists that receive
// obsolete cells: the calculation list in the natural calculation style, the screen
// list for the cells the display paints.
#pragma once

#include <cstdint>

#include "ssx.h"

struct CalcNode {
  CalcNode* next;
  uint32_t cell;
};

// Sets or clears the obsolete bit, keeping the obsolete count; a cell made obsolete
// that stands on no list joins the calculation list.
void ssMakeCellObs(SSX* ctx, uint32_t cellId, int obsolete);
// Makes obsolete a cell already looked up (c its object), as ssMakeCellObs does.
void ssMakeCellObsAt(SSX* ctx, uint32_t cellId, CellObj* c);
// Appends the cell to the calculation list: natural style and user sheets only.
int ssAddCellToList(SSX* ctx, uint32_t cellId);
// Appends a cell that stands on one list to the screen list.
void ssQuickAddCellToObsList(SSX* ctx, uint32_t cellId);
// Frees a node already taken off its list; its cell stands on one list fewer.
void ssUnlinkCellFromObsList(SSX* ctx, void* pool, CalcNode* node);
// Takes the cell's node off the list (the cell is being removed).
void ssRemoveCellFromObsList(SSX* ctx, SSX::CalcQueue* list, uint32_t cellId);
// Empties a list.
int ssRebuildScreenCalcList(SSX* ctx, SSX::CalcQueue* list);
// 1 when background calculation has work to do.
int ssBackCalcEnabled(SSX* ctx);

// The current time in whole seconds.
int32_t ssGetCurTimeOfDay();

// ---- computing ----------------------------------------------------------------------
// One cell: 1 done, 3 interrupted; the evaluator's recursion limit is absorbed by
// restarting from the deepest cell reached.
int CalcCell(SSX* ctx, uint32_t cellId, int col, int row, int sheet);
// Recalculates the document in its calculation style.
SSDoc* ReCalc(SSX* ctx, int showStatus);
void NormCalc(SSX* ctx);
void ss_norm_calc(SSX* ctx);
void RowCalc(SSX* ctx);
void ColCalc(SSX* ctx);
void ssComputeCalcList(SSX* ctx, SSX::CalcQueue* list);
// One step of background calculation: computes up to maxCells cells of the screen
// list, then of the calculation list; the number computed.
int ssBackCalcStep(SSX* ctx, int maxCells);
// The obsolete cells of a range (clipped to the used extent): 1, 2 a cell of the range
// is on a circle, 3 interrupted, CALC_DEPTH_LIMIT the recursion limit was reached
// inside a computation (the outermost CalcCell restarts).
constexpr int CALC_DEPTH_LIMIT = 4;
// Marks the cells of an array formula's range as output to be recomputed, and marks
// the readers of every cell but the formula's own.
void TagOutputCells(SSX* ctx, int arrayNum);
// Sets or clears the array-output bit of the cells of an array formula's range but its
// first; nothing for a number without a range.
void ssSetArrayFormulaCellsObs(SSX* ctx, int arrayNum, int obsolete);
// Recomputes an array formula from the first cell of its range: CalcCell's result (the
// computation's inside a computation); a number without a range is a fault (result 1).
int ReCalcArrayFormula(SSX* ctx, int arrayNum);
int RngCalc(SSX* ctx, const Rng* range, uint32_t* formCell);
int CalcOne(SSX* ctx, uint32_t cellId, const Coord* at, uint32_t* formCell);

// ---- marking -------------------------------------------------------------------------
void ObsTagAll(SSX* ctx);
int ObsTag(SSX* ctx, uint32_t cellId, const Coord* at);
void TagArrayObs(SSX* ctx, uint32_t list);
int ssHasObsoleteCellsOnScreen(SSX* ctx, SSWin* win, int firstRow, int lastRow);

// Explains the state of the cell at the coordinate (the cell help).
int HelpOnStatus(SSX* ctx, const Coord* at);

// ---- what-if save levels ------------------------------------------------------------
// Goal seeking and what-if tables save every value they disturb at a level (0..9) and
// give it back with ClearBksRecord.
uint32_t AddBksRecord(SSX* ctx, uint32_t cellId, int level);
void ClearBksRecord(SSX* ctx, int level);
// Saves, at the current level, every cell that depends on the changed cell directly or
// through others (the result cell excepted).
void ssStoreBksVals(SSX* ctx, uint32_t resultCell, uint32_t changedCell, const Coord* at);
// Abandons a running goal seek or what-if table (a long jump to SSX::eval.whatIfJmp).
void whatif_abort(SSX* ctx);

// ---- real time ---------------------------------------------------------------------
// The real-time sheet holds one row per item, its status cell in column 0.
// Makes every item stale (value -1, its dependents obsolete) and recalculates.
void ResetRtStatus(SSX* ctx);
// Recomputes the items an on-demand request marked (value -2).
void UpdateRtOnDemandFunctions(SSX* ctx);
// Computes every cell of the real-time contributor registry; the last result.
int RealTimeContribCalc(SSX* ctx);
