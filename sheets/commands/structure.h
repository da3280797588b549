// Insert and delete of whole rows and columns. Each command describes the change as
// a move (movefix.h), clears what falls off the sheet or is deleted,
// shifts the cell arrays, and has the views, the row and column formats and the clip
// range follow. Each journals the inverse change as one structure record, which the
// undo replay carries out.
#pragma once

#include "ssx.h"

// Insert n rows before the range's first row (n columns before its first column) on
// the range's sheets; a negative n counts as its absolute value. 1 done, 0 refused.
int InsertRows(SSX* ctx, const Rng* range, int n);
int InsertCols(SSX* ctx, const Rng* range, int n);
// Delete the range's rows (columns); the range is widened in place to whole rows
// (columns). 1 done, 0 refused.
int DeleteRows(SSX* ctx, Rng* range);
int DeleteCols(SSX* ctx, Rng* range);
// Insert n sheets before the range's first sheet; delete the range's sheets (widened
// to whole sheets). Not every sheet may go, nor one beyond the last.
int InsertSheets(SSX* ctx, const Rng* range, int n);
int DeleteSheets(SSX* ctx, Rng* range);
// Sheet slots and their records open (insert) or close up at first; views, cells'
// recorded sheets follow, new sheets get their view.
void FixPlates(SSX* ctx, int first, int n, int insert);
void ssKillPlateArray(SSX* ctx, uint32_t sheet);
// Windows whose sheet went show sheet 0.
void FixWinViews(SSX* ctx, const Rng* sheets, int insert);

// Shift the rows (row arrays) of the block's sheets down by n from its first row, or
// the cells of every row right by n from its first column; the Clos forms close a gap
// of n at the block's first row or column. The cells' own coordinates follow.
void OpenRows(SSX* ctx, const Rng* block, int n);
void ClosRows(SSX* ctx, const Rng* block, int n);
void OpenCols(SSX* ctx, const Rng* block, int n);
void ClosCols(SSX* ctx, const Rng* block, int n);

// Keeps the pending clip range in step with n rows (dimension 0), columns (1) or
// sheets (2) inserted (n > 0) or deleted (n < 0) at first.
void FixClip(SSX* ctx, int first, int n, int dimension);
// Views of the block's sheets follow n rows or columns inserted (n > 0) at the first
// row or column of the block, or deleted (n < 0) from it.
void MvFixViews(SSX* ctx, const Rng* block, int n, bool isRow);

// The structure record of the journal and its replay (the inverse command).
void NoteStructure(SSX* ctx, int insert, int dim, const Rng* range, int n);
void ReplayStructure(SSX* ctx, int insert, int dim, const Rng* range, int n);
