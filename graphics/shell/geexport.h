// The graphics module's one entry: its table of named entry points, sorted by name
// in byte order and ended by a null pair. The host and the other editor modules look
// up what they call by name; each knows the form of the functions it asks for.
#pragma once

struct GeExportEntry {
  const char* name;
  void* function;
};

extern "C" {
// The table; the first call also runs the module's import binding.
const GeExportEntry* GEGetExportTable();
// The module's import binding: it imports nothing through a table, so it does nothing.
void InitShlibImportFuncPtrs();
// Entries that do nothing: the picture import and the maths-error hook.
void GETiffToGE();
void gematherr();
void PXthimble();
}

// Whether the table was asked for (the once-flag).
int geExportTableAsked();
