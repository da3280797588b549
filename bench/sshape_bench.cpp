// Auto-shape outlines: getAutoShapePath for every shape type on 1,000 boxes
// (upright, turned and sheared, of several sizes), beside a deep copy of each
// result in the same run, the cost of making the same points. The ratio of a
// type is its outline time over its copy time, to stay at most 10; the slowest
// five types are printed with their ratios and times a shape (SSHAPE_ALL=1 prints
// every type).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "sshape.h"

namespace {

using Clock = std::chrono::steady_clock;

thing* shapeOf(GE* ge, int type, int i) {
  thing* t = makeThing(ge, RECTANGLE, nullptr);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * 5)), nullptr};
  const int32_t x = 100 * (i % 37), y = 100 * (i % 41), w = 2000 + 97 * (i % 50), h = 1500 + 89 * (i % 60);
  Point e1{w, 0}, e3{0, h};
  if (i % 3 == 1) e1 = {0, w}, e3 = {-h, 0};  // turned
  if (i % 3 == 2) e3 = {h / 4, h};             // sheared
  Point* p = t->paths[0].pts;
  p[0] = {x, y};
  p[1] = {x + e1.x, y + e1.y};
  p[2] = {x + e1.x + e3.x, y + e1.y + e3.y};
  p[3] = {x + e3.x, y + e3.y};
  p[4] = p[0];
  auto* r = static_cast<RectData*>(t->data);
  r->shape[kShapeType] = type;
  const int adjust[10] = {5400, 2700, 16200, 8100, 10800, 3000, 18000, 12000, 6000, 9000};
  for (int k = 0; k < 10; k++) r->shape[k + 1] = adjust[k] + 13 * (i % 7);
  return t;
}

double nanos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

void OutlinesAgainstCopies(benchmark::State& state) {
  GE ge{};
  constexpr int kBoxes = 1000;
  std::vector<std::vector<thing*>> shapes(kLastShapeType + 1);
  for (int type = 0; type <= kLastShapeType; type++)
    for (int i = 0; i < kBoxes; i++) shapes[size_t(type)].push_back(shapeOf(&ge, type, i));
  // The fastest of the runs of each type, against the load of a shared machine.
  std::vector<double> outline(kLastShapeType + 1, 1e300), copy(kLastShapeType + 1, 1e300);
  std::vector<ShapePath*> results(kBoxes);
  // The copies are held until all are made, as the outlines are: freeing each copy
  // at once would let the allocator hand the same block back every time, which
  // the outlines, all alive together, never get.
  std::vector<path*> copies(kBoxes);
  // One pass of a type: its outlines, then a copy of each, then both freed.
  auto pass = [&](std::vector<thing*>& things, double* outlineNs, double* copyNs) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBoxes; i++) results[size_t(i)] = getAutoShapePath(&ge, things[size_t(i)], &things[size_t(i)]->flags[0], 0);
    const auto t1 = Clock::now();
    for (int i = 0; i < kBoxes; i++) {
      const ShapePath* sp = results[size_t(i)];
      copies[size_t(i)] = sp->npaths == 0 ? nullptr : copyPaths(&ge, sp->npaths, sp->paths);
      benchmark::DoNotOptimize(copies[size_t(i)]);
    }
    const auto t2 = Clock::now();
    for (int i = 0; i < kBoxes; i++) {
      ShapePath* sp = results[size_t(i)];
      if (sp->npaths > 0) {
        disposePaths(&ge, sp->npaths, copies[size_t(i)]);
        disposePaths(&ge, sp->npaths, sp->paths);
      }
      gfree(&ge, sp);
    }
    *outlineNs = nanos(t0, t1);
    *copyNs = nanos(t1, t2);
  };
  for (auto _ : state) {
    for (int type = 0; type <= kLastShapeType; type++) {
      auto& things = shapes[size_t(type)];
      // An untimed pass first: the first allocations after the previous type's
      // frees pay for the allocator tidying those frees, a cost of the order of
      // the types here, not of either side measured.
      double o = 0, c = 0;
      pass(things, &o, &c);
      pass(things, &o, &c);
      outline[size_t(type)] = std::min(outline[size_t(type)], o);
      copy[size_t(type)] = std::min(copy[size_t(type)], c);
    }
  }
  // Types without outline copy nothing and have no ratio.
  std::vector<std::pair<double, int>> ratios;
  GE probe{};
  for (int type = 0; type <= kLastShapeType; type++) {
    thing* t = shapes[size_t(type)][0];
    ShapePath* sp = getAutoShapePath(&probe, t, &t->flags[0], 0);
    if (sp->npaths > 0) ratios.emplace_back(outline[size_t(type)] / copy[size_t(type)], type);
    if (sp->npaths > 0) disposePaths(&probe, sp->npaths, sp->paths);
    gfree(&probe, sp);
  }
  if (std::getenv("SSHAPE_ALL"))
    for (auto [r, type] : ratios) std::fprintf(stderr, "%d %.1f %.0f %.0f\n", type, r, outline[size_t(type)] / kBoxes, copy[size_t(type)] / kBoxes);
  std::sort(ratios.rbegin(), ratios.rend());
  std::fprintf(stderr, "slowest types (outline time / copy time, limit 10):");
  for (size_t i = 0; i < ratios.size() && i < 5; i++) {
    const size_t type = size_t(ratios[i].second);
    std::fprintf(stderr, " %d: %.2f (%.0f ns / %.0f ns)", ratios[i].second, ratios[i].first, outline[type] / kBoxes,
                 copy[type] / kBoxes);
  }
  std::fprintf(stderr, "\n");
  state.counters["types"] = double(ratios.size());
  state.counters["worst_ratio"] = ratios.empty() ? 0 : ratios[0].first;
  if (!ratios.empty() && ratios[0].first > 10) state.SkipWithError("a type takes more than 10 times its copy");
  for (auto& list : shapes)
    for (thing* t : list) disposeThing(&ge, t, 1);
}

}  // namespace

BENCHMARK(OutlinesAgainstCopies)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_MAIN();
