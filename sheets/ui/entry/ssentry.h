// The spreadsheet module's one entry for the host: its table of named entry points,
// asked for once the module is loaded.
#pragma once

#include "kvshlib.h"

extern "C" const KvShlibEntry* SSGetExportTable();
// Whether SSGetExportTable was asked for.
int ssExportTableReady();
