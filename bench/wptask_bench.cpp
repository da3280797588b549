// The Dedir batch task against its limits, each on the same input in the same run.
//
// BatchText: a document of about 100 pages (Debian's GPL ten times over, through
// plaindoc -p) is converted by "kvhost run libwords -B -v doc -A out" and re-saved
// by "docresave doc out" (best of three each). ratio = kvhost / docresave (target
// <= 5): reading, laying out and writing the text against reading and writing.
// TaskMessages: a message round trip between two tasks of the host (send, wait,
// answer) against a bare pair of swapcontext switches, 100,000 of each. ratio =
// round trip / switch pair (target <= 20).
#include <benchmark/benchmark.h>

#include "gpldoc.h"
#include <ucontext.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kvmsgq.h"
#include "kvsched.h"
#include "kvtasks.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double best(const std::string& command) {
  double b = -1;
  for (int i = 0; i < 3; ++i) {
    const double s = seconds(command);
    if (s >= 0 && (b < 0 || s < b)) b = s;
  }
  return b;
}

void BatchText(benchmark::State& state) {
  const std::string dir = "/tmp/wptask_bench." + std::to_string(getpid());
  const std::string bin = KV_BIN_DIR;
  MakeGplDocument(bin, dir);
  double ours = 0, peer = 0;
  size_t lines = 0;
  for (auto _ : state) {
    ours = best("KVHOME=" KV_TEXTFONTS_SUITE " " + bin + "/kvhost run libwords -B -v " + dir + "/long.kw -A " + dir +
                "/long.out");
    peer = best(bin + "/docresave " + dir + "/long.kw " + dir + "/resaved.kw");
  }
  {
    std::ifstream in(dir + "/long.out");
    for (std::string line; std::getline(in, line);) ++lines;
  }
  std::system(("rm -rf " + dir).c_str());
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
  std::printf("BatchText: %zu text lines, kvhost -B -A %.3f s, docresave %.3f s, ratio %.2f (target <= 5)\n", lines,
              ours, peer, peer > 0 ? ours / peer : 0);
}
BENCHMARK(BatchText)->Iterations(1)->Unit(benchmark::kSecond);

constexpr int kTrips = 100000;
int gA = -1, gB = -1;

void pinger(int, char**) {
  for (int i = 0; i < kTrips; ++i) {
    int32_t kind, n = i;
    KvSendMes(gB, 1, &n, sizeof n);
    KvTimedGetMessage(gA, -1, &kind, &n, sizeof n, nullptr);
  }
}
void ponger(int, char**) {
  for (int i = 0; i < kTrips; ++i) {
    int32_t kind, n;
    KvTimedGetMessage(gB, -1, &kind, &n, sizeof n, nullptr);
    KvSendMes(gA, 2, &n, sizeof n);
  }
}

ucontext_t gMain, gOther;
void bounce() {
  for (;;) swapcontext(&gOther, &gMain);
}

double roundTrips() {
  KvTask t;
  gA = KvTaskStart(t, -1);
  gB = KvTaskStart(t, -1);
  KvTaskSpawn(gA, pinger, 0, nullptr);
  KvTaskSpawn(gB, ponger, 0, nullptr);
  const auto start = Clock::now();
  KvRunTasks(gA);
  KvRunTasks(gB);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  KvTaskEnd(gA);
  KvTaskEnd(gB);
  return s;
}

double switchPairs() {
  static char stack[64 * 1024];
  getcontext(&gOther);
  gOther.uc_stack.ss_sp = stack;
  gOther.uc_stack.ss_size = sizeof stack;
  makecontext(&gOther, bounce, 0);
  const auto start = Clock::now();
  for (int i = 0; i < kTrips; ++i) swapcontext(&gMain, &gOther);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void TaskMessages(benchmark::State& state) {
  double ours = 0, peer = 0;
  for (auto _ : state) {
    ours = roundTrips();
    peer = switchPairs();
  }
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
  std::printf("TaskMessages: %d round trips %.3f s, %d swapcontext pairs %.3f s, ratio %.2f (target <= 20)\n", kTrips,
              ours, kTrips, peer, peer > 0 ? ours / peer : 0);
}
BENCHMARK(TaskMessages)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
