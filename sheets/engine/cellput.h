// Putting cells: the one routine through which a cell is created, replaced, cleared
// or removed, keeping the used extent, the sheet's cell count and the reference
// counts of shared texts and formulas.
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
