// The graphics document's memory: a million gloc/gfree pairs of mixed sizes beside
// malloc/free pairs of the same sizes in the same run (gloc_vs_malloc, to stay at
// most 2), and the hand-over of a page of 10,000 and 100,000 things (ns a block, to
// stay flat) beside a walk that only asks each block's owner (assign_vs_owner_walk,
// to stay at most 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "kvtaskmem.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }

void AllocPairs(benchmark::State& state) {
  constexpr int kPairs = 1000000, kLive = 64;
  std::vector<size_t> sizes(kPairs);
  for (int i = 0; i < kPairs; i++) sizes[size_t(i)] = size_t(8 + (i * 2654435761u) % 250);
  GE ge{};
  ge.pid = 3;
  std::vector<void*> live(kLive, nullptr);
  double task = 0, plain = 0;
  for (auto _ : state) {
    // Blocks stay alive a while, as a document's do, before they are freed.
    auto t0 = Clock::now();
    for (int i = 0; i < kPairs; i++) {
      void*& slot = live[size_t(i % kLive)];
      gfree(&ge, slot);
      slot = gloc(&ge, sizes[size_t(i)]);
    }
    for (void*& b : live) gfree(&ge, std::exchange(b, nullptr));
    task += since(t0);
    t0 = Clock::now();
    for (int i = 0; i < kPairs; i++) {
      void*& slot = live[size_t(i % kLive)];
      std::free(slot);
      slot = std::malloc(sizes[size_t(i)]);
      benchmark::DoNotOptimize(slot);
    }
    for (void*& b : live) std::free(std::exchange(b, nullptr));
    plain += since(t0);
  }
  state.counters["gloc_vs_malloc"] = task / plain;
  state.counters["gloc_ns_per_pair"] = task / double(state.iterations()) / kPairs;
}
BENCHMARK(AllocPairs)->Unit(benchmark::kMillisecond);

// Asks the owner of every block a thing holds, as the hand-over reaches them.
size_t askOwners(const thing* t) {
  size_t n = size_t(KvOwnerOfThisMemory(t)) + size_t(KvOwnerOfThisMemory(t->data));
  for (int i = 0; i < t->npaths; i++) n += size_t(KvOwnerOfThisMemory(t->paths[i].pts));
  n += size_t(KvOwnerOfThisMemory(t->paths));
  if (const GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count; i++) n += askOwners(g->members[i]);
    n += size_t(KvOwnerOfThisMemory(g->members));
  }
  return n;
}

thing* mixed(GE* ge, int i) {
  auto line = [ge](int seed) {
    thing* t = makeThing(ge, LINE, nullptr);
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->npaths = 1;
    t->paths[0] = {2, 0, static_cast<Point*>(gloc(ge, 2 * sizeof(Point))), nullptr};
    t->paths[0].pts[0] = t->paths[0].pts[1] = {seed, seed};
    return t;
  };
  if (i % 3 != 0) return line(i);
  thing* g = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, g, line(i), -1);
  tAddToGroup(ge, g, line(i + 1), -1);
  return g;
}

void HandOver(benchmark::State& state) {
  const int n = int(state.range(0));
  GE ge{};
  ge.pid = 4;
  Page page{};
  page.group.kind = GROUP;
  makeData(&ge, &page.group, GROUP);
  for (int i = 0; i < n; i++) tAddToGroup(&ge, &page.group, mixed(&ge, i), -1);
  const size_t blocks = KvTaskBlockCount(4);
  double assign = 0, walk = 0;
  int task = 5;
  for (auto _ : state) {
    auto t0 = Clock::now();
    assignPage(&ge, &page, task);
    assign += since(t0);
    t0 = Clock::now();
    benchmark::DoNotOptimize(askOwners(&page.group));
    walk += since(t0);
    task = task == 5 ? 4 : 5;
  }
  state.counters["assign_ns_per_block"] = assign / double(state.iterations()) / double(blocks);
  state.counters["assign_vs_owner_walk"] = assign / walk;
  KvTaskFreeMemory(4);
  KvTaskFreeMemory(5);
}
BENCHMARK(HandOver)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
