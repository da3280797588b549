// The box a thing's sticky points and alignments use: its extents, or for a free text
// the box of the laid-out text's frame (its first, second, fifth and sixth points).
#include <algorithm>

#include "gedoc.h"
#include "geshapeedit.h"
#include "gemarks.h"

void get_sticky_mouse_boundary(GE* ge, const thing* t, int32_t* rect) {
  const auto* d = t->kind == TEXTBOX ? static_cast<const TextboxData*>(t->data) : nullptr;
  if (d && !isaBoundedTextbox(ge, t) && d->bounder.npts >= 6 && d->bounder.pts) {
    const Point* p = d->bounder.pts;
    const Point corners[4] = {p[0], p[1], p[4], p[5]};
    rect[0] = rect[2] = corners[0].x, rect[1] = rect[3] = corners[0].y;
    for (const Point& c : corners) {
      rect[0] = std::min(rect[0], c.x), rect[2] = std::max(rect[2], c.x);
      rect[1] = std::min(rect[1], c.y), rect[3] = std::max(rect[3], c.y);
    }
    return;
  }
  rect[0] = t->extent.left, rect[1] = t->extent.top, rect[2] = t->extent.right, rect[3] = t->extent.bottom;
}
