// The add-in function-table entry through which the add-in libraries describe their
// functions, the error-operand test all built-ins share, and the reference
// built-ins ROW, COLUMN, SHEET, REFERENCE, INDIRECT and SHAPER.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// An add-in function: one argument array in, one value out.
using SSAddinHandler = KelData (*)(KelData args);

// One entry of an add-in's function table. A table is 60 zeroed entries from the
// host's process heap; an entry whose fields are all zero ends it.
struct SSAddinFuncEntry {
  char* category;          // a copy owned by the table
  SSAddinHandler handler;
  char* name;              // "local name:name", a copy
  char* help;              // the usage line, a copy
  int32_t flag;            // passed through unchanged
};
constexpr int SS_ADDIN_TABLE_ENTRIES = 60;

extern "C" {
// Fills entry index of the table. Returns flag, or 0 when local name is null (how
// an add-in leaves its terminating entry zero) or the index lies outside the table.
int addEntryToFuncTable(SSAddinFuncEntry* table, int index, const char* category,
                        SSAddinHandler handler, const char* localName, const char* name,
                        const char* help, int flag);
}

// 1 for the argument statuses of error operands that built-ins pass on unchanged:
// 2 (error state), 3 (N/A), 6 (circular) and 16 (obsolete).
int IsSplError(SSX* ctx, int status);

// Loads the add-in libraries the host is set up with (once per process) and enters
// every function they describe in the function registry as a macro function, so a
// formula naming it calls it through the macro-call entry. Called once, when the
// first spreadsheet context has loaded the built-in registry. Returns the number of
// add-in functions registered.
int ssInstallAddinFuncs(SSX* ctx);
