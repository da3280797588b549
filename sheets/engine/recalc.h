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
