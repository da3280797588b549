// Commands on the document's window; a document without one has no dialogs and no
// button bar to update.
#include "gedocflags.h"

#include <cmath>

#include "cvtutl2.h"
#include "gedoc.h"

void gePokeDialogs(GE* ge, int, void*) {
  if (!ge->shell) return;
}

void gr_set_doc_modify_flag(GE* ge) {
  ge->fileRec.modFlags |= kGeModified;
  ge->modified = 1;
  if (ge->textFlags & kGeAutosaveSet) ge->taskFlags |= kGeAutosaveDue;
}

int isaColorImage(GE*, const thing* t) {
  const auto* im = t && t->kind == IMAGE ? static_cast<const ImageData*>(t->data) : nullptr;
  return im && im->depth > 1;
}

void reset_erase_flag(GE* ge, thing* t) {
  if (!t) return;
  t->flags[2] &= uint8_t(~F2_ERASED);
  t->flags[0] &= uint8_t(~F0_OUTLINE);
  if (const GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) reset_erase_flag(ge, g->members[i]);
}
