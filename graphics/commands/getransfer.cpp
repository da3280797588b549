// The selection announced after each command and the clipboard given up on close.
#include "gecmds.h"

#include "gedoc.h"
#include "gemarks.h"

void GEnotifyOnNewMark(GE* ge) {
  const uint8_t changed = ge->viewFlags & (kSomethingMarked | kSomethingUnmarked);
  if (!changed) return;
  ge->viewFlags &= uint8_t(~(kSomethingMarked | kSomethingUnmarked));
  gePokeDialogs(ge, ge->markCount > 0 ? 10201 : 10202, nullptr);
}

void geExitClipboard(GE*) {}
