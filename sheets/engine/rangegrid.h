// Dependents of ranges and names. Until the range grid keeps them in range blocks, a
// range's dependent is recorded as a back pointer in every existing cell of the
// range, and a name's dependents in the name's own list.
#pragma once

#include <cstdint>

#include "ssx.h"

void ssAddRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId);
void ssRmvRngBackPtr(SSX* ctx, const Rng* range, uint32_t cellId);
void ssAddNameBackPtr(SSX* ctx, uint32_t nameId, uint32_t cellId);
void ssRmvNameBackPtr(SSX* ctx, uint32_t nameId, uint32_t cellId);
// Marks every dependent of the name obsolete: its definition changed.
void ssBksGridName(SSX* ctx, uint32_t nameId);
// Moves a name's registration from its old definition to its new one: an absolute
// name is a dependent of the cells of its range.
struct NameObj;
void ssFixNames(SSX* ctx, uint32_t nameId, const NameObj* before, const NameObj* after);
