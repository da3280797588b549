// The sheet built-ins the tab bar calls: switching the current window to a sheet by
// its tab name, and adding a sheet after the last one.
#pragma once

#include "ssx.h"

// The sheet whose tab name (its own name, else its letters) is the name; -1 for none.
int ssSheetOfTabName(SSX* ctx, const char* name);
// Shows the named sheet in the current window (its view, with its cursor and
// top-left cell); 1 when switched, 0 with message 20513 for a name of no sheet.
int SSKelSetSheet(SSX* ctx, const char* name);
// Adds a sheet after the last one and shows it; its number, or -1 when the sheet
// table is full.
int SSKelNewSheet(SSX* ctx);
