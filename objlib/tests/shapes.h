// Auto-shapes made and run by the shape tests: a rectangle thing of the type,
// box and adjust values, its outline, and everything released at the end.
#pragma once

#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "sshape.h"

// A rectangle thing of the shape type over the box, with a1.. as given.
inline thing* makeShapeThing(GE* ge, int type, const std::vector<Point>& box, const std::vector<int>& adjust) {
  thing* t = makeThing(ge, RECTANGLE, nullptr);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {int32_t(box.size()), 0, static_cast<Point*>(gloc(ge, sizeof(Point) * box.size())), nullptr};
  std::memcpy(t->paths[0].pts, box.data(), sizeof(Point) * box.size());
  auto* r = static_cast<RectData*>(t->data);
  r->shape[kShapeType] = type;
  for (size_t k = 0; k < adjust.size() && k < 10; k++) r->shape[k + 1] = adjust[k];
  return t;
}

struct ShapeRuns {
  GE ge{};
  std::vector<thing*> things;
  std::vector<ShapePath*> results;
  ShapeRuns() = default;
  ShapeRuns(const ShapeRuns&) = delete;
  ShapeRuns& operator=(const ShapeRuns&) = delete;
  ~ShapeRuns() {
    for (ShapePath* sp : results) {
      if (sp->npaths > 0) disposePaths(&ge, sp->npaths, sp->paths);
      gfree(&ge, sp);
    }
    for (thing* t : things) disposeThing(&ge, t, 1);
  }
  // The outline of the type over the box; passFlags hands the thing's flag byte
  // to getAutoShapePath, otherwise none.
  ShapePath* outline(int type, const std::vector<Point>& box, const std::vector<int>& adjust, bool passFlags) {
    thing* t = makeShapeThing(&ge, type, box, adjust);
    things.push_back(t);
    results.push_back(getAutoShapePath(&ge, t, passFlags ? &t->flags[0] : nullptr, 0));
    return results.back();
  }
};
