// Clearing the whole selection.
#include "geshapeedit.h"

#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "geselcount.h"
#include "getextedit.h"

// Ends text editing before the marks go, and nulls the freed status text so that no later call
// reads it.
void unMarkAll(GE* ge) {
  terminateTextEdit(ge);
  markSub(ge, 0);
  clearMarkCounter(ge);
  gfree(ge, ge->statusText);
  ge->statusText = nullptr;
  ge->stateFlags |= 0x08;
  clearGhosts(ge, ge->paintList);
  doPicture(ge, 0);
}
