// Every bead of a document as its macro array and back through the bead writer
// (built-in 2171), against docresave on the same document in the same run.
//
// BeadsRoundTrip: a document of about 100 pages (Debian's GPL ten times over, through
// plaindoc -p) is read, each of its beads made a bead array, and all of them written
// as a document by 2171; docresave reads and writes the same file as a process. Best
// of three each; ratio = ours / docresave (target <= 3).
#include <benchmark/benchmark.h>

#include "gpldoc.h"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kvhostsvc.h"
#include "wpapp.h"
#include "wpcall.h"
#include "wphost.h"
#include "wpkelbead.h"
#include "wpread.h"

namespace {

using Clock = std::chrono::steady_clock;

double processSeconds(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Read, every bead to its array, all of them written by 2171; the bead count.
double roundTrip(const std::string& in, const std::string& out, int* beads) {
  const auto start = Clock::now();
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocFile(in.c_str(), wp, &info) != 0) return -1;
  KelData all = KvMakeArray(wp->numBeads - 1);
  for (int i = 1; i < wp->numBeads; ++i) all = KvWriteArray(all, i - 1, WpBeadForKel(wp, i));
  *beads = wp->numBeads - 1;
  KelData path = KvMakeStrData(-1, out.c_str());
  WpKelDoIt(wp, 2171, path, all, KV_NULL, KV_NULL, KV_NULL);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  KvFreeData(path);
  KvFreeData(all);
  WpCleanDocStruct(wp);
  return s;
}

void BeadsRoundTrip(benchmark::State& state) {
  KvServeHostTempFiles();
  const std::string dir = "/tmp/wpbeads_bench." + std::to_string(getpid());
  const std::string bin = KV_BIN_DIR;
  MakeGplDocument(bin, dir);
  double ours = -1, peer = -1;
  int beads = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      const double o = roundTrip(dir + "/long.kw", dir + "/beads.kw", &beads);
      if (o >= 0 && (ours < 0 || o < ours)) ours = o;
      const double p = processSeconds(bin + "/docresave " + dir + "/long.kw " + dir + "/resaved.kw");
      if (p >= 0 && (peer < 0 || p < peer)) peer = p;
    }
  }
  std::system(("rm -rf " + dir).c_str());
  const double ratio = peer > 0 ? ours / peer : 0;
  state.counters["ratio"] = ratio;
  std::printf("BeadsRoundTrip: %d beads, arrays and 2171 %.3f s, docresave %.3f s, ratio %.2f (target <= 3)\n", beads,
              ours, peer, ratio);
}
BENCHMARK(BeadsRoundTrip)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
