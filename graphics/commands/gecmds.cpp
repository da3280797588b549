// Commands on the document's window; a document without one has no dialogs and no
// button bar to update.
#include "gecmds.h"

#include "gedoc.h"

void gePokeDialogs(GE* ge, int, void*) {
  if (!ge->shell) return;
}

void grSwitchPresentationMode(GE* ge, int) {
  if (!ge->shell) return;
}
