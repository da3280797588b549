// The box a thing's sticky points and alignments use: its extents.
#include "gedoc.h"
#include "geedit.h"

void get_sticky_mouse_boundary(GE*, const thing* t, int32_t* rect) {
  rect[0] = t->extent.left, rect[1] = t->extent.top, rect[2] = t->extent.right, rect[3] = t->extent.bottom;
}
