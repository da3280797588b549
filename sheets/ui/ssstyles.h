// Style formats: macro arrays naming a cell's font, colours, shade and alignment.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// Merges two style formats: element i of the second where it has one, else the
// first's; a copy of the one given when only one is; null for none.
KelData SSAddStyles(SSX* ctx, KelData first, KelData second);
