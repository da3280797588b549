// Fuzz target of the mouse edits over a read document: any bytes read as a graphic,
// then on every page each thing's paths edited by vertex, side and control point,
// each thing blended with the next, everything extruded (flat and in perspective)
// and put in reshape, and the input's first bytes taken as callback texts, encoded
// and decoded again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gedoc.h"
#include "grreadfuzz.h"
#include "geedit.h"
#include "geextrude.h"
#include "gemarks.h"
#include "gesel.h"
#include "geshell.h"
#include "gevertex.h"

namespace {

// The paths of a thing through the working-copy edits (the thing itself unchanged).
void editPaths(const thing* t) {
  for (int k = 0; t->paths && k < t->npaths; k++) {
    GePathCopy p = gePathCopy(t->paths[k]);
    const int n = int(p.pts.size());
    for (int i : {0, 1, n / 2, n - 1, n}) {
      GePathCopy a = p, b = p, c = p, tail;
      geDelVertex(a, i);
      geMoveVertex(b, i, {7, -7});
      geDelSeg(c, i, &tail);
      geMoveSeg(b, i, 3, 3);
      geAddVertex(b, i, {1, 1});
      const int ctl = geAddCtl(c, i);
      geMoveCtl(c, ctl, {0, 0});
      geDelCtl(c, ctl);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  GE* ge = grMainInit(78, 0, 1);
  if (!ge) return 0;
  {
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 256));
    char* e = encodeCallbackString(ge, text.c_str());
    char* d = decodeCallbackString(ge, e);
    if (e && d && std::strcmp(d, text.c_str()) != 0) __builtin_trap();
    gfree(ge, e);
    gfree(ge, d);
    d = decodeCallbackString(ge, text.c_str());
    gfree(ge, d);
  }
  grFuzzRead(ge, data, size);
  for (int page = 0; ge->pages && page < ge->pageCount; page++) {
    ge->paintList = &ge->pages[page].group;
    ge->curPage = page;
    GroupData* g = geMembers(ge->paintList);
    for (int i = 0; g && i < g->count; i++)
      if (g->members[i]) editPaths(g->members[i]);
    // Each thing blended with the next; the blend replaces both by one group.
    for (int i = 0; g && i + 1 < g->count; i++)
      if (g->members[i] && g->members[i + 1]) lerp(ge, 3, g->members[i], g->members[i + 1]);
    // Everything extruded, then reshaped.
    markSub(ge, 1);
    extrudeSelected(ge, 120, -80, 0, 0);
    markSub(ge, 1);
    add_3d_to_selected(ge, 300, 150, 40, 0);
    markSub(ge, 1);
    polyShape(ge);
    polyShape(ge);
    markSub(ge, 1);
    ellShape(ge);
    unMarkAll(ge);
  }
  ge->stuckThing = nullptr;
  grFreeGraphic(ge);
  return 0;
}
