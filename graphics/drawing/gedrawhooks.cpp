// The drawing's table of editor operations, and what a document gets without an editor.
#include "gedrawhooks.h"

namespace {

int noTextEdited(GE*, const thing*) { return 0; }
// Returning 0 makes drawTextBounder keep the system attributes' background colour and its plain
// drawing flag.
int noEraseColour(GE*, const thing*, int* colour) {
  *colour = 0;
  return 0;
}
void nothingToStore(GE*, int) {}
void noSelection(GE*, int, int) {}
void noOutlineCursor(GE*) {}
void noReadOut(GE*, int, int, const int32_t*) {}

// Each entry starts as a callable function, so drawing code such as drawObject calls through the
// table without a null test.
GeDrawingHooks hooks{noTextEdited, noEraseColour, nothingToStore, noSelection, noOutlineCursor, noReadOut};

template <typename F>
void take(F& entry, F given) {
  // A null keeps the current entry: a later table with only tIsActive set replaces that one and
  // leaves the other five as installed before.
  if (given) entry = given;
}

}  // namespace

const GeDrawingHooks& geDrawingHooks() { return hooks; }

void geInstallDrawingHooks(const GeDrawingHooks& h) {
  take(hooks.tIsActive, h.tIsActive);
  take(hooks.grGetTextEraseColor, h.grGetTextEraseColor);
  take(hooks.geSnapshotTextEdit, h.geSnapshotTextEdit);
  take(hooks.noMarks, h.noMarks);
  take(hooks.geDrawOutlineCursor, h.geDrawOutlineCursor);
  take(hooks.doReadOut, h.doReadOut);
}
