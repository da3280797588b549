// Clearing the whole selection.
#include "geedit.h"

#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "getextedit.h"

// Ends any text edit first, then drops marks, counter and status text before calling doPicture.
void unMarkAll(GE* ge) {
  terminateTextEdit(ge);
  noMarks(ge, 1, 1);
  clearMarkCounter(ge);
  gfree(ge, ge->statusText);
  ge->statusText = nullptr;
  ge->stateFlags |= 0x08;
  doPicture(ge, 0);
}
