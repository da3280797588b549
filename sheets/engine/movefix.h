// The fix-up of references when cells change place: a move is a source block F whose
// cells go to a target block T, with a deleted block D in a delete. MvPrep rewrites
// every formula and range name for the move before any cell moves; a rewritten
// formula waits as a placeholder (kind 207, its new formula's id as its value) and is
// put back by UnGorch once every cell stands in its new place, so that its references
// are registered against the cells where they are then.
#pragma once

#include <cstdint>
#include <vector>

#include "ssx.h"

// What a running move is: the kind of structural change and its three blocks.
enum : int {
  MV_MOVE = 0,        // a cut pasted elsewhere: only formulas that can see the cells
  MV_INSERT = 1,
  MV_DELETE = 2,
};
enum : int { MV_ROWS = 0, MV_COLS = 1, MV_SHEETS = 2 };

struct MoveState {
  SSX* ctx = nullptr;
  int op = MV_MOVE;
  int dim = MV_ROWS;
  int checkOnly = 0;     // pasted copies: references are only checked against the sheet
  int refsLost = 0;      // a reference became invalid
  int moving = 0;
  Rng F{}, T{}, D{};
  int hasD = 0;
  int dc = 0, dr = 0, ds = 0;
  std::vector<uint32_t> touched;   // placeholder cells waiting for UnGorch
};

// The move state of the task (one move runs at a time).
MoveState& ssMoveState(SSX* ctx);
// Starts a new move description of the given operation (flags cleared).
void MvBegin(SSX* ctx, int op, int dim);

// Moves adjust ranges by their sides when this is non-zero, else by their corners.
extern int16_t SSMoveUsingRangeSides;

// How many of the range's two corners lie in the block (0, 1 or 2); the x_ form
// takes the last corner on the range's first sheet.
int get_range_overlap(SSX* ctx, const Rng* range, const Rng* block);
int x_get_range_overlap(SSX* ctx, const Rng* range, const Rng* block);
// Adjusts an absolute range in place for the move of block by the deltas: 0 when it
// does not meet the block, 2 when it moves whole, else the corner count.
int MvAdjRange(SSX* ctx, Rng* range, const Rng* block, int dc, int dr, int ds);
int MvAdjRangeByCorners(SSX* ctx, Rng* range, const Rng* block, int dc, int dr, int ds);
int MvAdjRangeBySides(SSX* ctx, Rng* range, const Rng* block, int dc, int dr, int ds);

// Cell walkers: the action gets every existing cell of the range (sheets, rows and
// columns ascending) and stops the walk by returning 0.
using CellAction = int (*)(SSX* ctx, uint32_t cellId, const Coord* coord, void* data);
int RngAction(SSX* ctx, const Rng* range, CellAction action, void* data);
// RngAction over every sheet slot that exists, internal sheets included.
int SSaction(SSX* ctx, CellAction action, void* data);
// RngAction, then the action with cell id 0 for every formatted empty place of the
// range (an entry in its row's format list); SSactionAll over every sheet slot.
int RngActionAll(SSX* ctx, const Rng* range, CellAction action, void* data);
int SSactionAll(SSX* ctx, CellAction action, void* data);

// Prepares the move of F to T (deleting D when given): refuses with message 20485 a
// target beyond the sheet or a named range an insert would push off it; otherwise
// rewrites formulas and names and returns 1. A target at F's own place returns 0.
int MvPrep(SSX* ctx, const Rng* F, Rng* T, const Rng* D);
// Rewrites one formula cell for the running move.
int MvFixForm(SSX* ctx, uint32_t cellId, const Coord* coord);
// Puts a placeholder back as a formula to be calculated.
int UnGorch(SSX* ctx, uint32_t cellId, const Coord* coord);
// Puts back every placeholder of the running move, then marks the names it
// redefined; the journal is suppressed around the re-store.
void MvFinish(SSX* ctx);
// A private copy of a compiled formula (refs 0); the copy holds its string constants.
uint32_t FormulaObjCopy(SSX* ctx, uint32_t formId);
// Range names follow the move; 0 refuses an insert that would push one off the sheet.
// A name that changes is marked redefined (its old definition kept as the saved one)
// until Mv2Names, after the cells moved, marks its dependents for calculation.
int Mv1Names(SSX* ctx, const Rng* F, const Rng* T, const Rng* D);
void Mv2Names(SSX* ctx, const Rng* F, const Rng* T);
// Relative names of an insert or delete follow by their absolute parts: 0 refuses an
// insert that would push an absolute last part off the sheet. A name that changes
// keeps its old definition as the saved one and is marked redefined; formulas that use
// it are registered anew by the move. Mv2RNames, after the move, clears the marks and
// journals each name with its old definition (with replay, also while an undo replays).
int Mv1RNames(SSX* ctx, const Rng* F, const Rng* T, const Rng* D);
// 1 the name goes, 2 it stays as it is, 3 its new definition is in out.
struct NameObj;
struct RRng;
int MvRNamesUsingSides(SSX* ctx, const NameObj* name, RRng* out, const Rng* F, const Rng* T, const Rng* D);
void Mv2RNames(SSX* ctx, const Rng* F, const Rng* T, int replay);
// The move's scan of a cut: gives kind 119 to the formulas that read the cell (by back
// pointer or through a range over its place) and to the cell itself when it is one.
int MvScan(SSX* ctx, uint32_t cellId, const Coord* coord);
// A formula cell of kind 119 becomes a formula to calculate again and is rewritten.
int MvFixAllMT(SSX* ctx, uint32_t cellId, const Coord* coord);
