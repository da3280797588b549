// Things of a kind over a box, for tests that look at where things land and how
// they are drawn.
#pragma once

#include <cstring>

#include "gedoc.h"
#include "gedraw.h"

// A thing with the attributes over the box from corner a to corner b, in document
// units, its outline going round from a.
inline thing* boxThing(GE* ge, int kind, ThingAttr attr, Point a, Point b) {
  thing* t = makeThing(ge, kind, &attr);
  initAttrFlags(ge, &t->attr);
  const Point frame[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof frame)), nullptr};
  std::memcpy(t->paths[0].pts, frame, sizeof frame);
  t->npaths = 1;
  calcExtents(ge, t);
  return t;
}

// A thing over a box from the view's origin, filled solid with a colour of map 0 and
// without a shadow.
inline thing* filledBox(GE* ge, int kind, int x0, int y0, int x1, int y1, int colour) {
  ThingAttr a = ge->defAttr;
  a.w[TA_FILL_FG] = colour;
  a.w[TA_FILL_TYPE] = 5;
  a.w[TA_FILL_PAT] = 1000;
  a.w[TA_SHADOW_TYPE] = 0;
  const int vx = ge->viewX, vy = ge->viewY;
  return boxThing(ge, kind, a, {vx + x0, vy + y0}, {vx + x1, vy + y1});
}
