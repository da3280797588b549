// Speed of the Dedir document model on a large document: building 100,000
// paragraphs of mixed text and paragraph attributes the way a reader does
// (appending beads and interning their records), the number of distinct pooled
// records that interning keeps, walking every location of the main flow, and
// saving the document as Dedir text, in memory and to a file; applying bold and a
// style to every paragraph (the time per paragraph at 10,000 and 100,000 paragraphs
// shows whether they are linear) and the plain text of the whole document beside a
// memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpmarks.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpwrite.h"
#include "wpapply.h"
#include "wpcompile.h"
#include "wppara.h"
#include "wpstyles.h"

#include <ctime>
#include <cstring>

#include <unistd.h>

namespace {

// A reader's bead array: appended to with doubling capacity.
void append(WPX* wp, EdBead* b) {
  if (wp->numBeads >= wp->beadCapacity) {
    wp->beadCapacity = wp->beadCapacity ? wp->beadCapacity * 2 : 1024;
    wp->beads = static_cast<EdBead**>(TaskRealloc(0, wp->beads, size_t(wp->beadCapacity) * sizeof(EdBead*)));
  }
  if (WpAttrsHeader* r = EdBeadAttrs(b)) EdSetBeadAttrs(b, EdAddPooledAttrs(wp, r));
  wp->beads[wp->numBeads++] = b;
}

const char* const kStyles[] = {"Normal", "Body", "Heading", "Quote"};

// The attribute variety of the document: 6 text sets, 4 styles x 3 indents.
EdTextBead* textBead(WPX* wp, int i) {
  static const char* const words[] = {"The quick ", "brown fox ", "jumps over ", "the lazy dog. "};
  EdTextBead* t = EDBeadAllocMbText(wp, words[i % 4]);
  WpTextGroup& g = t->attrs->text;
  switch (i % 6) {
    case 1: g.v.textFlags = WP_TF_BOLD; g.textMask = WP_TM_BOLD; break;
    case 2: g.v.textFlags = WP_TF_ITALIC; g.textMask = WP_TM_ITALIC; break;
    case 3: g.v.size = 14; g.textMask = WP_TM_SIZE; break;
    case 4: g.v.color = WpColorName(wp, "Red"); g.textMask = WP_TM_COLOR; break;
    case 5: g.v.face = WpFontName(wp, "Courier"); g.textMask = WP_TM_FACE; break;
    default: break;
  }
  return t;
}

EdBead* paragraphBead(WPX* wp, int i) {
  auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  p->attrs->styleName = WpStyleName(wp, kStyles[i % 4]);
  p->attrs->para.v.leftIndent = 360 * (i % 3);
  p->attrs->para.paraMask = WP_PM_LEFTINDENT;
  return p;
}

WPX* buildDocument(int paragraphs) {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  EdInitPooledAttrs(wp);
  wp->numBeads = 1;
  append(wp, EDBeadAlloc(wp, ED_DOCUMENT_START));
  append(wp, EDBeadAlloc(wp, ED_STYLE_START));
  for (int s = 0; s < 4; ++s) {
    auto* st = static_cast<EdStyleBead*>(EDBeadAlloc(wp, ED_STYLE));
    st->attrs->styleName = WpStyleName(wp, kStyles[s]);
    if (s) st->attrs->parentName = WpStyleName(wp, kStyles[0]);
    append(wp, st);
  }
  append(wp, EDBeadAlloc(wp, ED_STYLE_END));
  wp->flowStart = wp->numBeads;
  append(wp, EDBeadAlloc(wp, ED_FLOW_START));
  for (int p = 0, t = 0; p < paragraphs; ++p) {
    for (int k = 0; k < 1 + p % 3; ++k) append(wp, textBead(wp, t++));
    append(wp, paragraphBead(wp, p));
  }
  append(wp, EDBeadAlloc(wp, ED_SECTION));
  wp->flowEnd = wp->numBeads;
  append(wp, EDBeadAlloc(wp, ED_FLOW_END));
  append(wp, EDBeadAlloc(wp, ED_DOCVARS_START));
  append(wp, EDBeadAlloc(wp, ED_DOCVARS_END));
  append(wp, EDBeadAlloc(wp, ED_DOCUMENT_END));
  return wp;
}

void freeDocument(WPX* wp) {
  for (int i = 1; i < wp->numBeads; ++i) EdFreeBead(wp, wp->beads[i]);
  TaskFree(0, wp->beads);
  WpClearStyleCache(wp);
  // Saving may record action items and edit effects beside the instance.
  WpForgetEditEffects(wp);
  WpClearActionItems(wp);
  EdDeleteAllPooledAttrs(wp);
  TaskFree(0, wp);
}

int pooledRecords(const WPX* wp) {
  int n = 0;
  for (WpPoolNode** buckets : wp->pools->slots)
    if (buckets)
      for (int b = 0; b < WP_POOL_BUCKETS; ++b)
        for (const WpPoolNode* node = buckets[b]; node; node = node->next) ++n;
  return n;
}

void BM_Build(benchmark::State& state) {
  int beads = 0, records = 0;
  for (auto _ : state) {
    WPX* wp = buildDocument(int(state.range(0)));
    beads = wp->numBeads - 1;
    records = pooledRecords(wp);
    state.PauseTiming();
    freeDocument(wp);
    state.ResumeTiming();
  }
  state.SetComplexityN(beads);
  state.counters["beads"] = beads;
  state.counters["pooled_records"] = records;
  state.counters["ns_per_bead"] =
      benchmark::Counter(double(beads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Build)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One visible position after another, from the start of the main flow to its end.
void BM_WalkLocations(benchmark::State& state) {
  WPX* wp = buildDocument(int(state.range(0)));
  int beads = wp->numBeads - 1;
  long locations = 0;
  for (auto _ : state) {
    WpLoc loc{wp->flowStart, 0};
    locations = 0;
    while (EdNextVisibleLoc(wp, &loc)) ++locations;
    benchmark::DoNotOptimize(loc);
  }
  state.counters["locations"] = double(locations);
  state.counters["ns_per_bead"] =
      benchmark::Counter(double(beads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_location"] =
      benchmark::Counter(double(locations), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  freeDocument(wp);
}
BENCHMARK(BM_WalkLocations)->Arg(100000)->Unit(benchmark::kMillisecond);

// Bead by bead through the flow, resolving each text bead's attributes through its
// paragraph's style.
void BM_WalkResolvingText(benchmark::State& state) {
  WPX* wp = buildDocument(int(state.range(0)));
  int beads = wp->numBeads - 1;
  for (auto _ : state) {
    WpTextAttrs a;
    for (int b = wp->flowStart; b; b = WpNextBeadInFlow(wp, b))
      if (WpClassOf(wp, b) == ED_TEXT) {
        WpResolveTextAttrs(wp, &a, b);
        benchmark::DoNotOptimize(a);
      }
  }
  state.counters["ns_per_bead"] =
      benchmark::Counter(double(beads), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  freeDocument(wp);
}
BENCHMARK(BM_WalkResolvingText)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole document written as Dedir text into memory; bytes are those of the output.
void BM_SaveToBuffer(benchmark::State& state) {
  WPX* wp = buildDocument(int(state.range(0)));
  WpDocFile file;
  std::string text;
  for (auto _ : state) {
    WpWriteDocToBuffer(wp, &file, &text, false);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["output_bytes"] = double(text.size());
  freeDocument(wp);
}
BENCHMARK(BM_SaveToBuffer)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same through the path save: written beside the target, synced and renamed.
void BM_SaveToFile(benchmark::State& state) {
  WPX* wp = buildDocument(int(state.range(0)));
  WpDocFile file;
  std::string path = "/tmp/rivaddoc_bench_" + std::to_string(getpid()) + ".kw";
  for (auto _ : state) {
    std::string message;
    if (WpWriteWpDoc2(wp, &file, path.c_str(), 0, false, &message)) state.SkipWithError(message.c_str());
  }
  std::string text;
  WpWriteDocToBuffer(wp, &file, &text, false);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  unlink(path.c_str());
  freeDocument(wp);
}
BENCHMARK(BM_SaveToFile)->Arg(100000)->Unit(benchmark::kMillisecond);

double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs edit on every PARAGRAPH of a freshly built document (the build untimed).
template <typename Edit>
void everyParagraph(benchmark::State& state, Edit edit) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    WPX* wp = buildDocument(n);
    state.ResumeTiming();
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_PARAGRAPH) edit(wp, i);
    state.PauseTiming();
    freeDocument(wp);
    state.ResumeTiming();
  }
  state.counters["ns_per_paragraph"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ApplyBoldToEachParagraph(benchmark::State& state) {
  WpTextAttrs bold{};
  bold.textFlags = WP_TF_BOLD;
  everyParagraph(state, [&](WPX* wp, int para) {
    wp->selStart = {WpFindFirstBeadOfPara(wp, para), 0};
    wp->selEnd = {para, 1};
    WpApplyAttrs(wp, WP_TM_BOLD, &bold);
  });
}
BENCHMARK(BM_ApplyBoldToEachParagraph)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ApplyStyleToEachParagraph(benchmark::State& state) {
  everyParagraph(state, [&](WPX* wp, int para) {
    const int heading = EdSeeIfStyleExists(wp, "Heading");
    WpApplyStyleToPara(wp, para, heading, WpBead<EdStyleBead>(wp, EdParaStyle(wp, para)), false, 0);
  });
}
BENCHMARK(BM_ApplyStyleToEachParagraph)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The plain text of the main flow with face codes, and a memcpy of as many bytes in
// the same run: the counter text_over_memcpy is the ratio of the two times, taken
// as the thread's processor time so that other work on the machine does not count.
void BM_PlainTextVsMemcpy(benchmark::State& state) {
  WPX* wp = buildDocument(int(state.range(0)));
  const WpRange all{{wp->flowStart, 0}, {wp->flowEnd, 1}};
  double textSeconds = 0, copySeconds = 0;
  size_t bytes = 0;
  std::string copy(WpGetRawTextFaceArray(wp, all, true, false, true, nullptr).size(), 0);
  for (auto _ : state) {
    const double t0 = threadSeconds();
    std::string faces;
    std::string text = WpGetRawTextFaceArray(wp, all, true, false, true, &faces);
    const double t1 = threadSeconds();
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    const double t2 = threadSeconds();
    textSeconds += t1 - t0;
    copySeconds += t2 - t1;
    bytes = text.size();
  }
  state.counters["bytes"] = double(bytes);
  state.counters["text_over_memcpy"] = copySeconds > 0 ? textSeconds / copySeconds : 0;
  freeDocument(wp);
}
BENCHMARK(BM_PlainTextVsMemcpy)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
