// Style formats: macro arrays naming a cell's font, colours, shade and alignment.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// Merges two style formats: element i of the second where it has one, else the
// first's; a copy of the one given when only one is; null for none.
KelData SSAddStyles(SSX* ctx, KelData first, KelData second);

// Applies a style format to the cell: elements 0 bold, 1 italic, 2 underline codes, 3
// typeface name, 4 text colour name, 5 point size (-1 leaves it), 6 horizontal
// alignment, 10 shade pattern, 11 and 12 shade colour names, 13 a duration in seconds
// (only with allowTiming; the attributes then fall back when it has passed). A
// missing or null element leaves its part alone. 1 when an attribute changed.
int SetCellPAttrsFromStyleFormat(SSX* ctx, uint32_t cellId, KelData format, int allowTiming);
