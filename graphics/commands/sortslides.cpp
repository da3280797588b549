// The slide sorter's drag: a press on a miniature, the drop slot followed while the
// pointer moves, and at the release the slides reordered to that slot; a press and
// release without motion is a click on the slide.
#include <algorithm>

#include "cvtutl2.h"
#include "geclick.h"
#include "gedoc.h"
#include "geedit.h"
#include "gemarks.h"
#include "gepage.h"
#include "geshell.h"

namespace {

// The drag's state lives in downFlags between calls, so press, motions and release must arrive in
// that order. The press clears the dragging bit and records whether the slide was marked; the
// first motion off the press point sets the bit, and each later motion recomputes the slot. At the
// release that bit alone decides between reordering and a click.
void setDragging(GE* ge, bool on) {
  ge->downFlags = on ? uint8_t(ge->downFlags | kDownDragging) : uint8_t(ge->downFlags & ~kDownDragging);
}

void initSlideIndicator(GE* ge) {
  const thing* t = ge->downThing;
  ge->downFlags = t && (t->flags[0] & F0_SELECTED) ? uint8_t(ge->downFlags | kDownMarkedSet)
                                                  : uint8_t(ge->downFlags & ~kDownMarkedSet);
  setDragging(ge, false);
}

void moveSlideIndicator(GE* ge) {
  if (ge->dragPoint.x == ge->prevPoint.x && ge->dragPoint.y == ge->prevPoint.y && (ge->downFlags & kDownDragging))
    return;
  // A motion that has not left the press point starts no drag, so the release still counts as a
  // click.
  if (ge->dragPoint.x == ge->dragStart.x && ge->dragPoint.y == ge->dragStart.y) return;
  if (!(ge->downFlags & kDownDragging)) {
    setDragging(ge, true);
    if (ge->downFlags & kDownMarkedSet) {
      ge->downFlags = ge->markCount ? uint8_t(ge->downFlags | kDownMarksShown) : uint8_t(ge->downFlags & ~kDownMarksShown);
    } else {
      // Pressing an unmarked slide drops the earlier marks, once, as the drag begins.
      unMarkAll(ge);
    }
  }
  calcSlidePos(ge);
}

void moveSlides(GE* ge) {
  if (ge->downThing) grPageSort(ge);
  setDragging(ge, false);
  ge->aidFlags &= uint8_t(~0x01);
  ge->cvt.xform.flags &= ~0x18u;
}

}  // namespace

// Finds the slot from the pointer, stores it in dropIndex and shifts the indicator's transform to
// match. With cells 100 wide, gaps of 20, origin 0 and three columns, x0 is 110 and the step 120:
// x below 110 gives column 0, 110 to 229 column 1, and 350 or more column 3, after the last slide.
int calcSlidePos(GE* ge) {
  Pagelist* l = ge->viewList;
  if (!l) return 0;
  const int64_t ox = ge->pageOriginX, oy = ge->pageOriginY;
  const int64_t w = l->cellWidth, h = l->cellHeight, gx = l->hGap, gy = l->vGap;
  const int rows = l->rows, columns = std::max(1, l->columns);
  const int64_t x0 = ox + w + gx / 2, sx = w + gx, xlast = x0 + sx * std::max(columns - 1, 0);
  const int64_t y0 = oy + h + gy + h / 2, sy = h + gy, ylast = y0 + sy * std::max(rows - 1, 0);
  const int64_t mx = ge->dragPoint.x, my = ge->dragPoint.y;
  int c = mx < x0 ? 0 : mx >= xlast ? columns : int((mx - x0) / sx + 1);
  const int r = my <= y0 ? 0 : my > ylast ? rows : int((my - 1 - y0) / sy + 1);
  // Keeps the slot from passing the end: with 5 slides in 3 columns, row 1 column 3 would be 6, so
  // c becomes 2 and the slot 5.
  if (c + r * columns > ge->pageCount) c = ge->pageCount - r * columns;
  GeTransform& x = ge->cvt.xform;
  x.toX = x.fromX + int32_t(ge->zoomX / 1000.0 * c * sx);
  x.toY = x.fromY + int32_t(ge->zoomY / 1000.0 * r * sy);
  l->dropIndex = r * columns + c;
  return l->dropIndex;
}

void sortSlides(GE* ge, int mode) {
  switch (mode) {
    case 1: initSlideIndicator(ge); break;
    case 2: moveSlideIndicator(ge); break;
    case 0:
      if (ge->downFlags & kDownDragging)
        moveSlides(ge);
      else if (isDoubleClickEvent(ge))
        doDoubleClick(ge);
      else
        doSingleClick(ge);
      break;
    default: break;
  }
}
