// Reading a generated Dedir document of 100,000 paragraphs from memory: the
// reader's throughput (bytes per second) and the resident memory it takes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpread.h"

namespace {

std::string generated(int paragraphs) {
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:500 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 >\n<style \"Body\" parent \"Normal\" "
                  "leftIndent:360 >\n<end_styles>\n<start_flow>\n";
  for (int i = 0; i < paragraphs; ++i) {
    s += "<text \"Paragraph " + std::to_string(i) + " of the generated document, with a few words of text.\">\n";
    if (i % 3 == 0) s += "<text \"Bold words\" bold size:14 >\n";
    s += i % 2 ? "<para \"Body\">\n" : "<para \"Normal\" justifyFull >\n";
  }
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:500 rightMargin:500 topMargin:750 bottomMargin:750 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

void ReadGeneratedDocument(benchmark::State& state) {
  static const std::string text = generated(100000);
  long before = 0;
  for (auto _ : state) {
    WPX* wp = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    int status = WpReadDocBuffer(wp, &info, text.c_str());
    if (status) state.SkipWithError(info.errorText.c_str());
    benchmark::DoNotOptimize(wp->numBeads);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    before = usage.ru_maxrss;
    WpCleanDocStruct(wp);
    TaskFree(0, wp);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["documentMB"] = double(text.size()) / 1e6;
  state.counters["peakRssMB"] = double(before) / 1024.0;
}
BENCHMARK(ReadGeneratedDocument)->Unit(benchmark::kMillisecond);

}  // namespace
