// The pixel editor's entries that the document commands call: storing the edit
// into its image before a save, and ending it with the edit kept or dropped.
#include "gecmds.h"

#include "gedoc.h"
#include "pxstate.h"

void PXsaveEdit(GE* ge) { PXsaveEdit(ge, pxStateOf(ge)); }
