// The outline view's pointer: a press on the text places the cursor and a drag
// selects; a slide icon or bullet dragged up or down moves its slide or its text,
// and one pressed and released where it was is a click on it.
#include <algorithm>

#include "cvtutl2.h"
#include "geclick.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "geoutline.h"
#include "geshell.h"

namespace {

int markerKind(const thing* t) {
  const auto* d = t && t->kind == INSET ? static_cast<const InsetData*>(t->data) : nullptr;
  return d ? (d->flags >> 6) & 7 : 0;
}

void setDragging(GE* ge, bool on) {
  ge->downFlags = on ? uint8_t(ge->downFlags | kDownDragging) : uint8_t(ge->downFlags & ~kDownDragging);
}

bool moved(const GE* ge) { return ge->dragPoint.x != ge->dragStart.x || ge->dragPoint.y != ge->dragStart.y; }

void selectTo(GE* ge) {
  const int index = gOutlineIndexAt(ge, ge->dragPoint);
  if (index < 0 || index == ge->textCursor[2]) return;
  ge->textCursor[2] = index;
  geOutlineUpdateCursorInfo(ge, index);
  if (ge->shell) drawScreen(ge);
}

}  // namespace

void sortOutline(GE* ge, int mode) {
  thing* t = ge->downThing;
  const int kind = markerKind(t);
  if (kind < 4 || kind > 6) {
    // The text: the press puts the cursor there, the drag selects from it.
    if (mode == 1) geOutlineClick(ge, ge->dragPoint);
    if (mode == 2 && moved(ge)) selectTo(ge);
    return;
  }
  switch (mode) {
    case 1: setDragging(ge, false); break;
    case 2:
      if (moved(ge)) setDragging(ge, true);
      break;
    case 0:
      if (ge->downFlags & kDownDragging) {
        setDragging(ge, false);
        // Only slide icons and bullets move; anything else stays where it was.
        if (kind != 6 && ge->dragPoint.y != ge->dragStart.y) grOutlineSort(ge, t, ge->dragPoint.y);
      } else if (isDoubleClickEvent(ge)) {
        doDoubleClick(ge);
      } else {
        doSingleClick(ge);
      }
      break;
    default: break;
  }
}

void shapeOTextData(GE* ge, int mode) {
  if (mode == 1) geOutlineClick(ge, ge->dragPoint);
  if (mode == 2 && moved(ge)) selectTo(ge);
}
