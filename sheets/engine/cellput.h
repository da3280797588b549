// Putting cells: the one routine through which a cell is created, replaced, cleared
// or removed, keeping the used extent, the sheet's cell count, the reference counts of
// shared texts and formulas and the back pointers of the cells a formula reads.
#pragma once

#include <cstdint>

#include "ssx.h"

// Put status (SSX::putStatus) after a refused put.
enum : int32_t {
  PUT_OK = 0,
  PUT_OUTSIDE = -1,
  PUT_LOCKED = -3,
};
// Object counts beyond which puts stop the operation.
constexpr uint32_t PUT_OBJECT_LIMIT = 63999999;

uint32_t PutCell(SSX* ctx, int mode, const Coord* coord, int kind, double value, uint32_t content,
                 int arrayNum, int obsolete);
uint32_t ClearCell(SSX* ctx, const Coord* coord);
uint32_t RemoveCell(SSX* ctx, const Coord* coord);
int cell_remove(SSX* ctx, uint32_t cellId, const Coord* coord);
void ssClearCellFormats(SSX* ctx, uint32_t cellId, CellObj* cell, const Coord* coord);
int have_bkptrs(SSX* ctx, uint32_t targetId);

// Back pointers: the formula cells that depend on a target cell.
int add_bkptr(SSX* ctx, uint32_t target, uint32_t dependent);
void rem_bkptr(SSX* ctx, uint32_t target, uint32_t dependent);
int check_for_bkptr(SSX* ctx, uint32_t target, uint32_t dependent);
// The n-th dependent: 0 beyond the count, -1 for a freed element.
int64_t GetBkptr(SSX* ctx, uint32_t target, int n);
void ssRemoveMyBackPtrs(SSX* ctx, uint32_t target);

// Registers (mode 1) or unregisters (mode 0) the references of a formula cell;
// unregistering also releases the cell's formula.
int form_mgr(SSX* ctx, int mode, uint32_t cellId, CellObj* cell, const Coord* coord);
// Reference tokens (kinds 10 and 15) resolved against the cell holding the formula.
void CoordFromRef(SSX* ctx, Coord* out, const unsigned char* tok, const Coord* base);
void RngFromRef(SSX* ctx, Rng* out, const unsigned char* tok, const Coord* base);
int RePutOne(SSX* ctx, uint32_t cellId, const Coord* coord);
// After a file load: registers every name and every formula once.
void LoadAddBackPtrs(SSX* ctx);
// Compiles text at the window's open cell and puts it as a formula to be computed.
// On a syntax error the message is shown, its position kept in SSX::formErrPos and 0
// returned.
uint32_t PutForm(SSX* ctx, const char* text, int arrayNum);
// Stores a text at the window's open cell; a leading label prefix is dropped and sets
// the alignment. An empty text clears the cell (result 0).
uint32_t PutStr(SSX* ctx, const char* text);
