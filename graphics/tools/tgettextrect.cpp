// The rectangle of a text box's laid-out text. Until text editing lays it out here,
// it is the box's drawing box.
#include "gedoc.h"
#include "getextedit.h"

void tGetTextRect(GE*, const thing* t, int32_t* rect) {
  rect[0] = t->bounds.left, rect[1] = t->bounds.top, rect[2] = t->bounds.right, rect[3] = t->bounds.bottom;
}
