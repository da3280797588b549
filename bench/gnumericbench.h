// Gnumeric's time for a bench's sheet in the same run: the best of three ssconvert
// runs (its start-up and loading vary from run to run), and the formulas' share as
// the difference from the run of the data alone (case -1, which runs first).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gnumeric.h"

// ssconvert's seconds to recalculate a workbook of the cells, written to and read from
// temporary files named by the stem, which are removed after; -1 when it failed.
inline double GnumericRecalcSeconds(const std::string& stem, const std::vector<GnumericCell>& cells) {
  const std::string in = stem + ".xml", out = stem + ".txt";
  if (!GnumericWriteWorkbook(in, cells)) return -1;
  double seconds = GnumericRunRecalc(in, out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  return seconds;
}

// The fastest of a number of runs of once (ssconvert's start-up and loading vary from
// run to run), each giving its seconds; -1 as soon as one fails.
inline double GnumericBestOf(int runs, const std::function<double()>& once) {
  double best = -1;
  for (int run = 0; run < runs; ++run) {
    const double t = once();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// state.range(0) is the case; secondsFor(case) writes and recalculates that case's
// workbook and gives ssconvert's seconds, or -1 when it failed.
inline void RunGnumericCase(benchmark::State& state, const std::function<double(int)>& secondsFor) {
  if (!GnumericAvailable()) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  static double dataOnly = -1;
  double seconds = 0;
  for (auto _ : state) {
    seconds = GnumericBestOf(3, [&] { return secondsFor(int(state.range(0))); });
    if (seconds < 0) state.SkipWithError("ssconvert failed");
  }
  if (state.range(0) < 0) dataOnly = seconds;
  state.counters["ssconvert_s"] = seconds;
  if (state.range(0) >= 0 && dataOnly >= 0) state.counters["formulas_s"] = seconds - dataOnly;
}
