// The installation of the add-in libraries' functions (their table entry is in
// ssaddinentry.h), the error-operand test all built-ins share, and the reference
// built-ins ROW, COLUMN, SHEET, REFERENCE, INDIRECT and SHAPER.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssaddinentry.h"
#include "ssx.h"

// 1 for the argument statuses of error operands that built-ins pass on unchanged:
// 2 (error state), 3 (N/A), 6 (circular) and 16 (obsolete).
int IsSplError(SSX* ctx, int status);

// Loads the add-in libraries the host is set up with (once per process) and enters
// every function they describe in the function registry as a macro function, so a
// formula naming it calls it through the macro-call entry. Called once, when the
// first spreadsheet context has loaded the built-in registry. Returns the number of
// add-in functions registered.
int ssInstallAddinFuncs(SSX* ctx);
