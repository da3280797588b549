// The spreadsheet window's timed work, one run: background calculation of 200,000
// obsolete cells through the 250 ms slices beside one uninterrupted ReCalc of the
// same cells (the limit: at most 1.2 times as long, no slice over 300 ms), and the
// processor an idle window's kvhost uses over 10 seconds (the limit: under 1%).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "commandoutput.h"
#include "socktesting.h"
#include "ssloop.h"
#include "testchain.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void backgroundCalculation() {
  constexpr int kCells = 200000;
  EvalSheet s;
  putChain(s, kCells);
  s.recalc();
  obsoleteAll(s);
  Clock::time_point t = Clock::now();
  ReCalc(s.ctx, 0);
  const double whole = msSince(t);
  obsoleteAll(s);
  double sliced = 0, longest = 0;
  int slices = 0;
  while (ssBackCalcEnabled(s.ctx)) {
    t = Clock::now();
    ssPerformBackgroundRecalc(s.ctx);
    const double one = msSince(t);
    sliced += one;
    longest = std::max(longest, one);
    ++slices;
  }
  std::printf("background calculation of %d cells: %.1f ms in %d slices (longest %.1f ms); ReCalc %.1f ms; "
              "ratio %.2f (limit 1.2, slices at most 300 ms)\n",
              kCells, sliced, slices, longest, whole, sliced / whole);
}

long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 1; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

void idleWindow() {
  if (!std::getenv("DISPLAY")) {
    std::printf("idle window: no display\n");
    return;
  }
  TempDir dir;
  const std::string book = dir / "idle.ks";
  Child task = Fork([&] {
    // A window that shows itself needs the edit line's fonts: the suite's.
    setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
    execl(KV_BIN_DIR "/kvhost", "kvhost", "run", KV_LIB_DIR "/libsheet.so", "-f", book.c_str(),
          static_cast<char*>(nullptr));
  });
  std::string id = CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '" + book + "' | head -1");
  id.erase(id.find_last_not_of(" \n") + 1);
  if (id.empty()) {
    std::printf("idle window: no window\n");
    return;
  }
  // The pointer passes over the window, clicks a cell, a key goes to it and the
  // pointer comes to rest on another cell: the loop takes the window's events, arms
  // and lets go of its timers, and must then wait in the queue again.
  CommandOutput("xdotool mousemove --window " + id + " 10 10 mousemove --window " + id + " 150 60 click 1 key Escape " +
                "mousemove --window " + id + " 200 90 2>&1");
  usleep(500000);
  const long before = cpuTicks(task.pid());
  const Clock::time_point t = Clock::now();
  sleep(10);
  const double seconds = msSince(t) / 1000;
  const long used = cpuTicks(task.pid()) - before;
  std::printf("idle window over %.1f s: %.2f%% of a processor (limit 1%%)\n", seconds,
              100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / seconds);
}

}  // namespace

const char kUsage[] =
    "usage: sswindow_bench\n"
    "  The spreadsheet window's timed work, one run: background calculation of 200,000\n"
    "  obsolete cells through the 250 ms slices beside one uninterrupted ReCalc of the\n"
    "  same cells (the limit: at most 1.2 times as long, no slice over 300 ms), and the\n"
    "  processor an idle window's kvhost uses over 10 seconds (the limit: under 1%).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  backgroundCalculation();
  idleWindow();
  return 0;
}
