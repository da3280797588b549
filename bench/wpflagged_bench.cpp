// The flagged paragraph attributes of a whole-document selection (what built-in 2250
// answers: the attributes on which every paragraph agrees, those they inherit, and
// the agreed values) against laying the same document out, in one run. A document of
// about 100 pages; best of three each; ratio = attributes / layout (target <= 0.1).
#include <cstdio>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "fmmain.h"
#include "kvvalue.h"
#include "wpbead.h"
#include "layoutbench.h"
#include "wpkelget.h"
#include "wphost.h"

const char kUsage[] =
    "usage: wpflagged_bench\n"
    "  The flagged paragraph attributes of a whole-document selection (what built-in\n"
    "  2250 answers: the attributes on which every paragraph agrees, those they\n"
    "  inherit, and the agreed values) against laying the same document out, in one\n"
    "  run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("wpflagged_bench")) return 1;
  KvServeHostTempFiles();
  const std::string text = BenchDocument(BenchParagraphs(880));
  double read = 1e30;
  int pages = 0, paragraphs = 0;
  const double layout = bestOf(3, [&] {
    double unused = 1e30;
    WPX* wp = BenchReadTimed("wpflagged_bench", text, &unused);
    if (!wp) return;
    FmInit(wp);
    FmFormatDoc(wp);
    pages = wp->numPages;
    WpFreeGlobalStruct(wp);
  });
  WPX* wp = BenchReadTimed("wpflagged_bench", text, &read);
  if (!wp || pages == 0) return 1;
  FmInit(wp);
  int last = 0;
  for (int i = wp->flowStart + 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) == ED_FLOW_END) break;
    paragraphs += WpClassOf(wp, i) == ED_PARAGRAPH;
    last = i;
  }
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {last, 0};
  int agreed = 0;
  const double flagged = bestOf(3, [&] {
    KelData v = WpKelGetFlaggedParaAttrs(wp);
    KelData set = KvArrayElement(v, 0);
    agreed = 0;
    for (int i = 0; i < KvArraySize(set); ++i) agreed += KvIntFromArray(set, i) != 0;
    KvFreeData(v);
  });
  std::printf("pages %d, paragraphs %d, agreed attributes %d\nflagged paragraph attributes %.6f s, layout %.4f s, "
              "ratio %.4f (target <= 0.1)\n",
              pages, paragraphs, agreed, flagged, layout, flagged / layout);
  WpFreeGlobalStruct(wp);
  return 0;
}
