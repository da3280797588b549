// The auto-shape table's speed, type by type: the outline of each type over 1,000
// boxes (turned, sheared and of many sizes), made and freed, beside a deep copy of
// the same outlines made and freed in the same run (the cost of making the same
// points). ratio = outline time / copy time, to stay at most 10 for every type with
// an outline; types without one are skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "sshape.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoxes = 1000;

// Box i: 2000 to 22000 wide and high, turned by i * 7 degrees, every third sheared.
std::vector<Point> boxOf(int i) {
  const double w = 2000 + (i * 7919) % 20000, h = 2000 + (i * 104729) % 20000;
  const double a = i * 7 * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a), k = i % 3 == 0 ? 0.2 : 0;
  const Point p0{50000, 50000};
  const Point e1{int32_t(w * c), int32_t(w * s)}, e3{int32_t(-h * s + k * h * c), int32_t(h * c + k * h * s)};
  return {p0, {p0.x + e1.x, p0.y + e1.y}, {p0.x + e1.x + e3.x, p0.y + e1.y + e3.y}, {p0.x + e3.x, p0.y + e3.y}, p0};
}

thing* shapeOf(GE* ge, int type, int i) {
  thing* t = makeThing(ge, RECTANGLE, nullptr);
  const std::vector<Point> box = boxOf(i);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * 5)), nullptr};
  std::memcpy(t->paths[0].pts, box.data(), sizeof(Point) * 5);
  auto* r = static_cast<RectData*>(t->data);
  r->shape[kShapeType] = type;
  for (int k = 1; k <= 10; k++) r->shape[k] = (i * 2161 + k * 1350) % 21600;
  return t;
}

void release(GE* ge, ShapePath* sp) {
  if (sp->npaths > 0) disposePaths(ge, sp->npaths, sp->paths);
  gfree(ge, sp);
}

void OutlineBesideCopy(benchmark::State& state) {
  const int type = int(state.range(0));
  GE ge{};
  std::vector<thing*> shapes;
  std::vector<ShapePath*> outlines;
  for (int i = 0; i < kBoxes; i++) {
    shapes.push_back(shapeOf(&ge, type, i));
    outlines.push_back(getAutoShapePath(&ge, shapes.back(), nullptr, 0));
  }
  if (outlines[0]->npaths == 0) {
    state.SkipWithError("no outline");
    for (ShapePath* sp : outlines) release(&ge, sp);
    for (thing* t : shapes) disposeThing(&ge, t, 1);
    return;
  }
  double made = 0, copied = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (thing* t : shapes) release(&ge, getAutoShapePath(&ge, t, nullptr, 0));
    const auto t1 = Clock::now();
    for (const ShapePath* sp : outlines) {
      path* copy = copyPaths(&ge, sp->npaths, sp->paths);
      benchmark::DoNotOptimize(copy);
      disposePaths(&ge, sp->npaths, copy);
    }
    const auto t2 = Clock::now();
    made += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copied += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double runs = double(state.iterations());
  state.counters["ns_a_shape"] = made / runs / kBoxes;
  state.counters["ns_a_copy"] = copied / runs / kBoxes;
  state.counters["ratio"] = made / copied;
  state.counters["limit"] = 10;
  for (ShapePath* sp : outlines) release(&ge, sp);
  for (thing* t : shapes) disposeThing(&ge, t, 1);
}

}  // namespace

BENCHMARK(OutlineBesideCopy)->DenseRange(0, kLastShapeType)->Unit(benchmark::kMicrosecond);
