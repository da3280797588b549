// Field evaluation on generated documents of 1,000 and 10,000 fields (dates,
// variable texts, series numbers and cross references to a source a few
// paragraphs back), every
// field compiled and then evaluated once; and 10,000 date fields beside 10,000
// strftime calls of the same patterns. Prints the times per field and the ratios
// (targets: the 10,000-field document at most 1.5 times the 1,000-field one per
// field; the date fields at most 20 times the strftime calls).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "kvtaskmem.h"
#include "kvvalue.h"
#include "layoutbench.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpfield.h"
#include "wpvars.h"

namespace {

std::time_t fixedClock() { return 1700000000; }

std::string fieldText(const std::string& method) {
  return "<start_field>\n<text \"" + method + "\">\n<field_value>\n<text \"old\">\n<end_field>\n";
}

// n fields, four to a paragraph; dates only when datesOnly.
std::string document(int n, bool datesOnly) {
  std::string flow;
  for (int i = 0; i < n; ++i) {
    if (datesOnly) {
      flow += fieldText("date " + std::to_string(i % 12 + 1));
    } else {
      switch (i % 5) {
        case 0: flow += fieldText("xref_source s" + std::to_string(i / 40)); break;
        case 1: flow += fieldText("date " + std::to_string(i % 12 + 1)); break;
        case 2: flow += fieldText("var_string v"); break;
        case 3: flow += fieldText("series S -level " + std::to_string(i % 3 + 1)); break;
        default: flow += fieldText("xref s" + std::to_string(i / 40)); break;
      }
    }
    if (i % 4 == 3) flow += "<text \"words between\">\n<para \"Normal\">\n";
  }
  flow += "<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n";
  return "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n"
         "<series \"S\" 0 1 3 0 0 0 0 0 0 0 multiLevel sep1:\".\" sep2:\".\">\n<end_styles>\n<start_flow>\n" + flow + "<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
}

// Seconds per field of evaluating every field once, best of three reads.
double perField(int n, bool datesOnly) {
  const std::string text = document(n, datesOnly);
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    double readTime = 1e30;
    WPX* wp = BenchReadTimed("fields_bench", text, &readTime);
    if (!wp) std::exit(1);
    WpSetDocVar(wp, "v", KvMakeIntData(42));
    WpCompileAllFields(wp);
    best = std::min(best, bestOf(1, [&] { WpEvalAllFields(wp); }));
    WpCleanDocStruct(wp);
    TaskFree(0, wp);
  }
  return best / n;
}

}  // namespace

const char kUsage[] =
    "usage: fields_bench\n"
    "  Field evaluation on generated documents of 1,000 and 10,000 fields (dates,\n"
    "  variable texts, series numbers and cross references to a source a few paragraphs\n"
    "  back), every field compiled and then evaluated once; and 10,000 date fields\n"
    "  beside 10,000 strftime calls of the same patterns.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  WpFieldClockHook = fixedClock;
  const double small = perField(1000, false), large = perField(10000, false);
  std::printf("1,000 fields: %.2f us per field\n10,000 fields: %.2f us per field\nratio: %.2f (target 1.5)\n",
              small * 1e6, large * 1e6, large / small);
  const double dates = perField(10000, true) * 10000;
  std::tm tm{};
  const std::time_t t = fixedClock();
  char out[256];
  size_t sink = 0;
  const double calls = bestOf(3, [&] {
    for (int i = 0; i < 10000; ++i) {
      localtime_r(&t, &tm);
      sink += std::strftime(out, sizeof out, WpDateFormatPattern(WpDateStyleCode(i % 12 + 1)), &tm);
    }
  });
  std::printf("10,000 date fields: %.4f s\n10,000 strftime calls: %.4f s (%zu bytes)\nratio: %.1f (target 20)\n", dates,
              calls, sink, dates / calls);
  return 0;
}
