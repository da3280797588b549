// The function table an add-in library hands to the host through its entry
// KvGetCallInfo: the host's loader reads it, the engine fills its entries
// (addEntryToFuncTable) and the add-ins and the font manager build it, all through
// this one declaration, which is the host's since the host defines what it reads.
#pragma once

#include <cstdint>

#include "kvvalue.h"

// An add-in function: one argument array in, one value out.
using SSAddinHandler = KelData (*)(KelData args);

// One entry of an add-in's function table. A table is 60 zeroed entries from the
// host's task heap; an entry whose fields are all zero ends it.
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
