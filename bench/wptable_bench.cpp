// Table rows and cursor moves through the built-ins against the same work through the
// editing and display operations directly, in the same run.
//
// RowsThroughBuiltIns: 1000 rows of three cells added one after the other, through
// WpKelDoIt with 2213 (each a table of one row at the location the last one gave
// back) and through WpInsertTable, each in its undo step; then the rows asked for their
// next row (2202 against WpFindBeadsOfRow and the step over markers).
// MovesThroughBuiltIns: 20000 moves right and back left through 2131 and 2120, and
// through DsMoveCursorRight1 and DsMoveCursorLeft1. Best of three each; ratio =
// built-ins / direct (target <= 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "besttime.h"
#include "dskeys.h"
#include "kvhostsvc.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wphost.h"
#include "wpinsert.h"
#include "wpnav.h"
#include "wpread.h"
#include "wptable.h"
#include "wpundo.h"

namespace {

const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n"
    "<end_styles>\n<start_flow>\n<text \"A line of text before the table, and the cursor's way\">\n"
    "<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

constexpr int kRows = 1000;
constexpr int kMoves = 20000;

WPX* fresh() {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, kDoc) != 0) std::abort();
  wp->undoRecording = true;
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  return wp;
}

// The place in front of the section bead, where each new row goes.
WpLoc endOfText(WPX* wp) { return {wp->flowEnd - 1, 0}; }

void rowsThroughBuiltIns(WPX* wp) {
  KelData settings = KvMakeArray(0);
  const int s[9] = {1, 3, 2000, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) settings = KvAddIntToArray(settings, i, s[i]);
  for (int r = 0; r < kRows; ++r) {
    KelData at = WpKelLocationArray(wp, endOfText(wp));
    KvFreeData(WpKelDoIt(wp, 2213, settings, at, KV_NULL, KV_NULL, KV_NULL));
    KvFreeData(at);
  }
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_ROW_START) {
      KelData bead = KvMakeIntData(b);
      KvFreeData(WpKelDoIt(wp, 2202, bead, KV_NULL, KV_NULL, KV_NULL, KV_NULL));
    }
  KvFreeData(settings);
}

void rowsDirect(WPX* wp) {
  for (int r = 0; r < kRows; ++r) {
    WpLoc at = endOfText(wp);
    WpUndoStart(wp, "Insert Table");
    WpInsertTable(wp, 1, 3, 2000, 0, 0, 0, 0, 0, 0, &at);
    WpUndoEnd(wp, "Insert Table");
  }
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_ROW_START) {
      int first, last;
      WpFindBeadsOfRow(wp, b, &first, &last);
      int next = WpNextVisibleBead(wp, last);
      while (next && WpClassOf(wp, next) == ED_MARKER) next = WpNextVisibleBead(wp, next);
      benchmark::DoNotOptimize(next);
    }
}

void movesThroughBuiltIns(WPX* wp) {
  for (int i = 0; i < kMoves; ++i) WpKelDoIt(wp, i % 40 < 20 ? 2131 : 2120, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
}

void movesDirect(WPX* wp) {
  for (int i = 0; i < kMoves; ++i) {
    if (i % 40 < 20) DsMoveCursorRight1(wp);
    else DsMoveCursorLeft1(wp);
  }
}

double timed(void (*work)(WPX*), int* beads) {
  return bestOnFresh<WPX>(3, fresh, work, [&](WPX* wp) {
    *beads = wp->numBeads;
    WpFreeGlobalStruct(wp);
  });
}

void report(benchmark::State& state, const char* name, void (*ours)(WPX*), void (*peer)(WPX*)) {
  KvServeHostTempFiles();
  double a = 0, b = 0;
  int beadsA = 0, beadsB = 0;
  for (auto _ : state) {
    a = timed(ours, &beadsA);
    b = timed(peer, &beadsB);
  }
  const double ratio = b > 0 ? a / b : 0;
  state.counters["ratio"] = ratio;
  std::printf("%s: %d and %d beads, built-ins %.4f s, direct %.4f s, ratio %.2f (target <= 2)\n", name, beadsA,
              beadsB, a, b, ratio);
}

void RowsThroughBuiltIns(benchmark::State& state) { report(state, "RowsThroughBuiltIns", rowsThroughBuiltIns, rowsDirect); }
void MovesThroughBuiltIns(benchmark::State& state) {
  report(state, "MovesThroughBuiltIns", movesThroughBuiltIns, movesDirect);
}
BENCHMARK(RowsThroughBuiltIns)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(MovesThroughBuiltIns)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
