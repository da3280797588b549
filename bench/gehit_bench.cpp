// Speed of the pointer's hit search and of area selection on a page of 10,000 mixed
// things (filled and unfilled rectangles, ellipses, polylines and lines): the search
// of the topmost thing under each of 1,000 points (the broad box test, then the
// exact outline and inside tests) beside a plain loop over the things' boxes at the
// same points, and an area selection of all beside that loop and one pass of it, in
// the same run. Prints the best of fifteen of each, a search's time and the ratios (targets:
// under 1 ms a search, search at most 4, area selection at most 2). No display needed.
//
//   gehit_bench [things]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gehit.h"
#include "gemarks.h"
#include "gepoint.h"
#include "geshell.h"

namespace {

thing* makeShape(GE* ge, int i) {
  static const int kinds[5] = {RECTANGLE, RECTANGLE, ELLIPSE, POLYLINE, LINE};
  const int kind = kinds[i % 5];
  const int x = (i * 97) % 12000, y = (i * 61) % 9000, w = 200 + i % 300, h = 150 + i % 200;
  ThingAttr a = ge->defAttr;
  a.w[TA_FILL_TYPE] = i % 5 == 1 ? 0 : 5;
  a.w[TA_FILL_PAT] = 0;
  a.w[TA_SHADOW_TYPE] = 0;
  thing* t = makeThing(ge, kind, &a);
  initAttrFlags(ge, &t->attr);
  std::vector<Point> pts = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  if (kind == POLYLINE) pts = {{x, y}, {x + w, y + h / 3}, {x + w / 2, y + h}, {x, y + h / 2}};
  if (kind == LINE) pts = {{x, y}, {x + w, y + h}};
  if (kind == ELLIPSE) {
    auto* e = static_cast<EllData*>(t->data);
    e->sides = 0, e->startAngle = 0, e->endAngle = 3600;
  }
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->paths[0] = {int32_t(pts.size()), 0, static_cast<Point*>(gloc(ge, sizeof(Point) * pts.size())), nullptr};
  std::memcpy(t->paths[0].pts, pts.data(), sizeof(Point) * pts.size());
  t->npaths = 1;
  calcExtents(ge, t);
  return t;
}

// The topmost thing whose box holds the point: the plain loop the search is held to.
thing* boxHit(GroupData* g, Point p) {
  for (int i = g->count - 1; i >= 0; i--) {
    const Extent& e = g->members[i]->bounds;
    if (e.left <= p.x && p.x <= e.right && e.top <= p.y && p.y <= e.bottom) return g->members[i];
  }
  return nullptr;
}

}  // namespace

const char kUsage[] =
    "usage: gehit_bench [things]\n"
    "  Speed of the pointer's hit search and of area selection on a page of 10,000\n"
    "  mixed things (filled and unfilled rectangles, ellipses, polylines and lines):\n"
    "  the search of the topmost thing under each of 1,000 points (the broad box test,\n"
    "  then the exact outline and inside tests) beside a plain loop over the things'\n"
    "  boxes at the same points, and an area selection of all beside that loop and one\n"
    "  pass of it, in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  GE* ge = grMainInit(61, 0, 1);
  initGE(ge, 1);
  grDeviceInit(ge);
  ge->zoomX = ge->zoomY = 1000;
  for (int i = 0; i < count; i++) tAddToPaintList(ge, makeShape(ge, i), -1, 0);
  GroupData* g = geMembers(ge->paintList);
  std::vector<Point> points;
  for (int i = 0; i < 1000; i++) points.push_back({(i * 7919) % 12500, (i * 104729) % 9400});
  volatile long sink = 0;
  const double search = bestOf(15, [&] {
    // The pointer's search of the page: the marked things' handles, then every member
    // from the top, each near or inside.
    for (Point p : points) {
      int handle = 0, index = 0, sub = 0;
      Point at = p;
      sink = sink + (pointSub(ge, ge->paintList, &handle, &index, &sub, &at, 1) != nullptr);
    }
  });
  const double loop = bestOf(15, [&] {
    for (Point p : points) sink = sink + (boxHit(g, p) != nullptr);
  });
  ge->dragStart = {-100000, -100000};
  ge->dragPoint = {100000, 100000};
  const double select = bestOf(15, [&] {
    clearAllMarks(ge, ge->paintList);
    clearMarkCounter(ge);
    grAreaSelect(ge);
  });
  const double onePass = bestOf(15, [&] { sink = sink + (boxHit(g, {-1, -1}) != nullptr); });
  std::printf("things %d, points %zu\n", count, points.size());
  std::printf("search: %.3f ms (%.4f ms a search), box loop %.3f ms, ratio %.2f (target at most 4, under 1 ms a search)\n",
              search * 1e3, search * 1e3 / double(points.size()), loop * 1e3, search / loop);
  std::printf("area selection of all: %.3f ms, ratio %.2f to the box loop at the points (target at most 2); "
              "one box pass %.3f ms, ratio %.2f\n",
              select * 1e3, select / loop, onePass * 1e3, select / onePass);
  grFreeGraphic(ge);
  return 0;
}
