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

int pxGetRez(GE*, void* pxState) { return pxState ? static_cast<const PxState*>(pxState)->rez : 1000; }

int pxGetColinfo(GE*, void* pxState) { return pxState ? static_cast<const PxState*>(pxState)->color : 0; }

void gr_set_doc_modify_flag(GE* ge) {
  ge->fileRec.modFlags |= kGeModified;
  ge->modified = 1;
  if (ge->textFlags & kGeAutosaveSet) ge->taskFlags |= kGeAutosaveDue;
}
