// Formats set on whole ranges: every cell, every formatted or unformatted empty
// place, or for whole rows and columns only the places their row and column formats
// do not already carry; protection set the same way.
#pragma once

#include <cstdint>

#include "ssx.h"

// Merges the set into every place of the range, walked backwards; a place whose
// index does not change is neither journalled nor marked. With wholeRowsCols an
// empty place without an item of its own is left to its row or column format.
int ssSetRangeAllAttrs(SSX* ctx, const Rng* range, const AttrSet* set, int wholeRowsCols);
// Sets the protection of a range (the value in the protection bits); 0 when a
// whole-row or whole-column range has nothing inside the used area.
int ProtectRange(SSX* ctx, const Rng* range, int protection);
int Protect(SSX* ctx, const Rng* range, int protection);
// Merges the set into one cell's index without an undo note; the new index.
int setCellStyle(SSX* ctx, uint32_t cellId, const AttrSet* set);
// Whether the cell, or an empty place's format, has a number style of its own.
int ssCellHasLocalStyle(SSX* ctx, const Coord* coord);
// The cell's wrap setting; 0 for no cell.
int HasWrapText(SSX* ctx, uint32_t cellId);
