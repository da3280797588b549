// Fuzz target of the editor's pointer tools over a read document: any bytes read as
// a graphic, then every thing of every page hit-tested at its corners and middle,
// marked and unmarked with its handles tested, the pointer snapped to it with sticky
// points, guides and the grid on, the pointer's search and a click there, a corner
// dragged and the thing moved, and the whole page area-selected.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gedoc.h"
#include "grreadfuzz.h"
#include "gehit.h"
#include "gecreate.h"
#include "gedrag.h"
#include "gemarks.h"
#include "gepoint.h"
#include "geshell.h"
#include "gesnap.h"

namespace {

void pokeAt(GE* ge, thing* t, Point p) {
  Point near{};
  nearThing(ge, p.x, p.y, t, &near);
  insideThing(ge, p.x, p.y, t);
  insideInk(ge, p.x, p.y, t, ge->handleSizeX, ge->handleSizeY);
  int index = 0, sub = 0;
  atRectMark(ge, p.x, p.y, t, &index, &sub, &near);
  atPolyMark(ge, p.x, p.y, t, &index, &sub, &near);
  atCtrlMark(ge, p.x, p.y, t, &index, &sub, &near);
  if (t->kind == ELLIPSE) atEllMark(ge, p.x, p.y, t, &index, &sub, &near);
  atChildMark(ge, p.x, p.y, t, &index, &sub, &near);
  ge->dragPoint = p;
  setPoint(ge);
  // The pointer's search of the page and a click of the pointer tool there.
  int handle = 0;
  Point at = p;
  pointSub(ge, ge->paintList, &handle, &index, &sub, &at, 1);
  getHandleType(ge);
  ge->dragStart = ge->dragPoint = ge->prevPoint = p;
  doPoint(ge, 1);
  doPoint(ge, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  GE* ge = grMainInit(77, 0, 1);
  if (!ge) return 0;
  grFuzzRead(ge, data, size);
  ge->aidFlags |= 0x08 | 0x02;
  ge->stateFlags |= 0x40 | 0x80;
  for (int page = 0; ge->pages && page < ge->pageCount; page++) {
    ge->paintList = &ge->pages[page].group;
    ge->curPage = page;
    GroupData* g = ge->paintList ? geMembers(ge->paintList) : nullptr;
    for (int i = 0; g && i < g->count; i++) {
      thing* t = g->members[i];
      if (!t) continue;
      const Extent& e = t->bounds;
      for (Point p : {Point{e.left, e.top}, Point{e.right, e.bottom},
                      Point{int32_t((int64_t(e.left) + e.right) / 2), int32_t((int64_t(e.top) + e.bottom) / 2)}})
        pokeAt(ge, t, p);
      // A corner dragged and the thing moved, with undo; a chart is rebuilt in its
      // place, so the member is read again.
      const int32_t box[4] = {e.left, e.top, e.right, e.bottom};
      ge->downBoxSize[0] = int32_t(int64_t(box[2]) - box[0]), ge->downBoxSize[1] = int32_t(int64_t(box[3]) - box[1]);
      ge->dragStart = {box[2], box[3]};
      ge->dragPoint = {int32_t(int64_t(box[2]) / 2 + 700), int32_t(int64_t(box[3]) / 2 - 300)};
      for (int handle : {kHandleRight | kHandleBottom, 15}) {
        ge->downHandle = handle;
        calcScale(ge, box);
        updateAll(ge, t, 0);
        t = g->members[i];
        if (!t) break;
      }
      if (!t) continue;
      markPart(ge, t, 1, 1);
      t->flags[0] |= kPointEdit;
      markPart(ge, t, 0, 1);
      markPart(ge, t, 1, 1);
    }
    ge->dragStart = {INT32_MIN, INT32_MIN};
    ge->dragPoint = {INT32_MAX, INT32_MAX};
    grAreaSelect(ge);
    ge->pressFlags = kPressAdds;
    grAreaSelect(ge);
    countAndDisplaySelections(ge);
    ge->pressFlags = 0;
  }
  ge->stuckThing = nullptr;
  grFreeGraphic(ge);
  return 0;
}
