// Whole programs timed as processes by the bench programs: one run's wall time,
// status and peak resident memory, and the best of three runs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Timing {
  double seconds = 1e30;
  long peakKb = 0;
  int status = 0;
  double cpuSeconds = 1e30;  // user and system time of the process
};

// Runs argv once, in dir when one is given, standard output into stdoutTo (and
// standard error to /dev/null when quietErrors is set).
inline Timing runOnce(const std::vector<std::string>& argv, const std::string& dir, const char* stdoutTo,
                      bool quietErrors) {
  Timing t;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    int fd = open(stdoutTo, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 1);
    if (quietErrors) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int st = 0;
  rusage usage{};
  wait4(pid, &st, 0, &usage);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  t.peakKb = usage.ru_maxrss;
  t.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return t;
}

// The best of a series of runs of one program: the best wall and processor times
// and the largest peak memory. A run that failed measured nothing: its status is
// the result's, whichever run it was, and the times are those of the runs that
// succeeded (the failed runs' when none did).
struct BestOfRuns {
  Timing good, failed;
  void add(const Timing& t) {
    Timing& kept = t.status == 0 ? good : failed;
    if (t.status != 0 && failed.status == 0) failed.status = t.status;
    kept.seconds = std::min(kept.seconds, t.seconds);
    kept.cpuSeconds = std::min(kept.cpuSeconds, t.cpuSeconds);
    good.peakKb = std::max(good.peakKb, t.peakKb);
  }
  Timing result() const {
    Timing r = good;
    r.status = failed.status;
    if (r.seconds >= 1e30) r.seconds = failed.seconds, r.cpuSeconds = failed.cpuSeconds;
    return r;
  }
};

// The best of runs runs in dir (BestOfRuns); a non-empty output (a name in dir) is
// removed before each run.
inline Timing bestRuns(const std::vector<std::string>& argv, const std::string& dir, const char* stdoutTo, int runs,
                       const std::string& output) {
  BestOfRuns best;
  for (int i = 0; i < runs; ++i) {
    if (!output.empty()) unlink((dir + "/" + output).c_str());
    best.add(runOnce(argv, dir, stdoutTo, false));
  }
  return best.result();
}

// The best time of three runs (or of runs) in dir, and the largest peak memory of them.
inline Timing run(const std::vector<std::string>& argv, const std::string& dir, const char* stdoutTo = "/dev/null",
                  int runs = 3) {
  return bestRuns(argv, dir, stdoutTo, runs, "");
}

// The best of three runs of a program writing output (a name in dir): the file a
// run leaves is removed before the next, so every run writes a new file, as the
// first does, instead of also paying for freeing the last run's output.
inline Timing runWriting(const std::vector<std::string>& argv, const std::string& dir, const std::string& output) {
  return bestRuns(argv, dir, "/dev/null", 3, output);
}

// The ratio a / b of two runs' seconds, as printed; a run that failed measured
// nothing, so then the text says which failed in place of a ratio.
inline std::string RatioText(double a, int aStatus, double b, int bStatus, const char* aName, const char* bName) {
  char text[160];
  if (aStatus != 0 || bStatus != 0)
    std::snprintf(text, sizeof text, "none, as %s failed (status %d)", aStatus != 0 ? aName : bName,
                  aStatus != 0 ? aStatus : bStatus);
  else
    std::snprintf(text, sizeof text, "%.3f", a / b);
  return text;
}

// Runs of cat for a bench's limit: cat of a cached file takes a few milliseconds,
// so the machine's noise is most of one run.
inline constexpr int kCatRuns = 15;

// One run's seconds; a failing run ends the bench.
inline double RunSeconds(const std::vector<std::string>& argv, bool quietErrors = false) {
  Timing t = runOnce(argv, "", "/dev/null", quietErrors);
  if (t.status != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return t.seconds;
}

// The best of runs runs: a run of a few milliseconds is mostly the machine's noise.
inline double Best(const std::vector<std::string>& argv, bool quietErrors = false, int runs = 3) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, RunSeconds(argv, quietErrors));
  return best;
}

// One line of a report: a program's best time, its throughput over mb and its
// peak memory.
inline void PrintTiming(const char* name, const Timing& t, double mb) {
  std::printf("  %-9s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, t.seconds, mb / t.seconds, t.peakKb / 1024.0,
              t.status ? "  (failed)" : "");
}

// The body of a bench that measures at half the size asked for and at the size
// (argv: [MB] [program directory], default 50 and binDefault), in a scratch
// folder named after stem: measure(bin, dir, mb, &status) returns the peak
// memory of the program measured; the ratio of the two peaks is printed.
template <class Measure>
int RunTwoSizes(int argc, char** argv, const char* binDefault, const char* stem, Measure measure) {
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 50;
  std::string bin = argc > 2 ? argv[2] : binDefault;
  std::string tmpl = std::string("/tmp/") + stem + "XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  const std::string& dir = tmpl;
  int status = 0;
  size_t halfMb = mb / 2 ? mb / 2 : 1;
  long half = measure(bin, dir, halfMb, &status);
  long full = measure(bin, dir, mb, &status);
  std::printf("  peak memory at %zu MB / at %zu MB: %.2f\n", mb, halfMb, double(full) / double(half));
  std::string rm = "rm -rf '" + dir + "'";
  if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  return status;
}
