// The graphic object library's speed on a page of mixed things: extents of every
// thing (ns a thing, to stay flat from 10,000 to 100,000 things), and a deep copy of
// the page disposed again, beside the same number of malloc/free pairs of the same
// sizes in the same run (ratio = copy time / pairs time, to stay at most 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"

namespace {

using Clock = std::chrono::steady_clock;

void givePath(GE* ge, thing* t, int n, int seed) {
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {n, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n))), nullptr};
  for (int i = 0; i < n; i++) t->paths[0].pts[i] = {(seed * 37 + i * 101) % 9000, (seed * 53 + i * 67) % 12000};
}

thing* mixed(GE* ge, int i) {
  thing* t;
  switch (i % 4) {
    case 0:
      t = makeThing(ge, POLYLINE, nullptr);
      givePath(ge, t, 6, i);
      taSet(t->attr, TA_R_ARROW, 1 + i % 12);
      break;
    case 1:
      t = makeThing(ge, RECTANGLE, nullptr);
      givePath(ge, t, 5, i);
      taSet(t->attr, TA_SHADOW_TYPE, 1);
      taSet(t->attr, TA_SHADOW_X, 50);
      break;
    case 2:
      t = makeThing(ge, ELLIPSE, nullptr);
      givePath(ge, t, 5, i);
      taSet(t->attr, TA_MARKER, 1);
      break;
    default: {
      t = makeThing(ge, GROUP, nullptr);
      for (int k = 0; k < 2; k++) {
        thing* m = makeThing(ge, LINE, nullptr);
        givePath(ge, m, 2, i + k);
        tAddToGroup(ge, t, m, k);
      }
    }
  }
  taSet(t->attr, TA_THICKNESS, 1 + i % 20);
  return t;
}

// The sizes of the blocks one thing holds, in the order they are made.
void blockSizes(const thing* t, std::vector<size_t>* out) {
  out->push_back(sizeof(thing));
  switch (t->kind) {
    case RECTANGLE: out->push_back(sizeof(RectData)); break;
    case ELLIPSE: out->push_back(sizeof(EllData)); break;
    case LINE: out->push_back(sizeof(LineData)); break;
    case GROUP: {
      const auto* g = static_cast<const GroupData*>(t->data);
      out->push_back(sizeof(GroupData));
      out->push_back(sizeof(thing*) * size_t(g->count));
      for (int i = 0; i < g->count; i++) blockSizes(g->members[i], out);
      break;
    }
    default: break;
  }
  if (t->paths) {
    out->push_back(sizeof(path) * size_t(t->npaths));
    for (int i = 0; i < t->npaths; i++) out->push_back(sizeof(Point) * size_t(t->paths[i].npts));
  }
}

void ExtentsCopyAndDispose(benchmark::State& state) {
  const int n = int(state.range(0));
  GE ge{};
  std::vector<thing*> page;
  page.reserve(size_t(n));
  for (int i = 0; i < n; i++) page.push_back(mixed(&ge, i));
  // The blocks of each thing, made and freed thing by thing as the copy does.
  std::vector<size_t> sizes, ends;
  for (const thing* t : page) {
    blockSizes(t, &sizes);
    ends.push_back(sizes.size());
  }
  std::vector<void*> blocks(sizes.size());
  double extents = 0, copy = 0, pairs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (thing* t : page) calcExtents(&ge, t);
    auto t1 = Clock::now();
    for (thing* t : page) disposeThing(&ge, tCopy(&ge, t, 1, 0, 0, 0), 1);
    auto t2 = Clock::now();
    for (size_t k = 0, i = 0; k < ends.size(); k++) {
      const size_t first = i;
      for (; i < ends[k]; i++) blocks[i] = std::malloc(sizes[i]);
      benchmark::DoNotOptimize(blocks.data());
      for (size_t j = first; j < ends[k]; j++) std::free(blocks[j]);
    }
    auto t3 = Clock::now();
    extents += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copy += std::chrono::duration<double, std::nano>(t2 - t1).count();
    pairs += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  const double runs = double(state.iterations());
  state.counters["extents_ns_per_thing"] = extents / runs / n;
  state.counters["copy_ns_per_thing"] = copy / runs / n;
  state.counters["copy_vs_malloc_free"] = copy / pairs;
  for (thing* t : page) disposeThing(&ge, t, 1);
}
BENCHMARK(ExtentsCopyAndDispose)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
