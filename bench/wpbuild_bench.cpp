// A long document built through the editing built-ins against the same build through
// the editing operations directly, in the same run.
//
// BuildThroughBuiltIns: 6300 paragraphs (about 100 pages) typed, split and given a
// style each, alternating two styles, and a one-row table of three cells after every
// 45th paragraph (more than one a page): through WpKelDoIt with 2257, 2013, 2026 and 2213, and
// through WpInsertWTextAtCursor, WpInsertParagraph, WpSetParaStyleFromName and
// WpInsertTable, each in the same undo steps. Best of three each; ratio = built-ins /
// direct (target <= 2).
//
// FlaggedParaAttrsOfAll: on the document the built-ins made, with everything selected
// (2014), the flagged paragraph attributes of the selection (2250) beside formatting
// the whole document (FmFormatDoc) once. 2250 best of three; ratio = 2250 / formatting
// (target <= 0.1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "besttime.h"
#include "fmmain.h"
#include "layoutbench.h"
#include "kvhostsvc.h"
#include "wpapp.h"
#include "wpcall.h"
#include "wpinsert.h"
#include "wphost.h"
#include "wpread.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"

namespace {

const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n"
    "<style \"Body\" parent \"Normal\" leftIndent:720>\n<style \"Heading\" parent \"Normal\" bold size:14>\n"
    "<end_styles>\n<start_flow>\n<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n"
    "<end_document>\n*END RIVAD\n";

constexpr int kParagraphs = 6300;
const char kText[] = "A line of text that the paragraph holds, long enough to fill most of a line";

WPX* fresh() {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, kDoc) != 0) std::abort();
  wp->undoRecording = true;
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  return wp;
}

const char* styleOf(int i) { return i % 2 ? "Body" : "Heading"; }

constexpr int kParagraphsPerPage = 45;
// One row, three columns of 2000 mils, an automatic height, no cell margins.
const int kTable[9] = {1, 3, 2000, 0, 0, 0, 0, 0, 0};

void throughBuiltIns(WPX* wp) {
  KelData text = KvMakeStrData(-1, kText);
  KelData styles[2] = {KvMakeStrData(-1, "Heading"), KvMakeStrData(-1, "Body")};
  KelData zero = KvMakeIntData(0);
  KelData settings = KvMakeArray(0);
  for (int i = 0; i < 9; ++i) settings = KvAddIntToArray(settings, i, kTable[i]);
  for (int i = 0; i < kParagraphs; ++i) {
    WpKelDoIt(wp, 2257, text, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
    WpKelDoIt(wp, 2026, styles[i % 2], zero, KV_NULL, KV_NULL, KV_NULL);
    WpKelDoIt(wp, 2013, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
    if (i % kParagraphsPerPage == kParagraphsPerPage - 1) {
      KelData at = WpKelLocationArray(wp, wp->selStart);
      KvFreeData(WpKelDoIt(wp, 2213, settings, at, KV_NULL, KV_NULL, KV_NULL));
      KvFreeData(at);
    }
  }
  for (KelData v : {text, styles[0], styles[1], settings}) KvFreeData(v);
}

void direct(WPX* wp) {
  for (int i = 0; i < kParagraphs; ++i) {
    WpInsertWTextAtCursor(wp, kText, false, false);
    WpUndoStart(wp, "Apply Style");
    WpSetParaStyleFromName(wp, styleOf(i), false);
    WpUndoEnd(wp, "Apply Style");
    WpUndoStart(wp, "Split Paragraph");
    WpInsertParagraph(wp);
    WpUndoEnd(wp, "Split Paragraph");
    if (i % kParagraphsPerPage == kParagraphsPerPage - 1) {
      WpLoc at = wp->selStart;
      WpUndoStart(wp, "Insert Table");
      WpInsertTable(wp, kTable[0], kTable[1], kTable[2], kTable[3], kTable[4], int16_t(kTable[5]), int16_t(kTable[6]),
                    int16_t(kTable[7]), int16_t(kTable[8]), &at);
      WpUndoEnd(wp, "Insert Table");
    }
  }
}

double timed(void (*build)(WPX*), int* beads) {
  return bestOnFresh<WPX>(3, fresh, build, [&](WPX* wp) {
    *beads = wp->numBeads;
    WpFreeGlobalStruct(wp);
  });
}

void BuildThroughBuiltIns(benchmark::State& state) {
  KvServeHostTempFiles();
  double ours = 0, peer = 0;
  int beadsOurs = 0, beadsPeer = 0;
  for (auto _ : state) {
    ours = timed(throughBuiltIns, &beadsOurs);
    peer = timed(direct, &beadsPeer);
  }
  const double ratio = peer > 0 ? ours / peer : 0;
  state.counters["ratio"] = ratio;
  std::printf("BuildThroughBuiltIns: %d paragraphs, %d and %d beads, built-ins %.3f s, direct %.3f s, ratio %.2f"
              " (target <= 2)\n",
              kParagraphs, beadsOurs, beadsPeer, ours, peer, ratio);
}
BENCHMARK(BuildThroughBuiltIns)->Iterations(1)->Unit(benchmark::kSecond);

void FlaggedParaAttrsOfAll(benchmark::State& state) {
  KvServeHostTempFiles();
  if (!BenchInitFonts("wpbuild_bench")) {
    state.SkipWithError("no fonts");
    return;
  }
  WPX* wp = fresh();
  throughBuiltIns(wp);
  FmInit(wp);
  WpKelDoIt(wp, 2014, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
  double ours = 0, format = 0;
  for (auto _ : state) {
    ours = bestOf(3, [&] { KvFreeData(WpKelDoIt(wp, 2250, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL)); });
    // Formatting once: a second pass would find every page formatted already.
    format = bestOf(1, [&] { FmFormatDoc(wp); });
  }
  const double ratio = format > 0 ? ours / format : 0;
  state.counters["ratio"] = ratio;
  std::printf("FlaggedParaAttrsOfAll: %d pages, 2250 %.4f s, formatting %.3f s, ratio %.3f (target <= 0.1)\n",
              wp->numPages, ours, format, ratio);
  WpFreeGlobalStruct(wp);
}
BENCHMARK(FlaggedParaAttrsOfAll)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
