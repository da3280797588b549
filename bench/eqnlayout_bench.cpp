// Laying out a generated document of 10,000 equations (every template, nested
// three deep) beside the reader reading the same document in the same run. Prints
// the times and their ratio (target: the layout at most 3x the read).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchargs.h"
#include "eqnf.h"
#include "kvtaskmem.h"
#include "layoutbench.h"
#include "wpbead.h"
#include "wpwrite.h"

namespace {

// Builds one large document text in memory, then three times reads it into a fresh document, lays
// out every equation bead and frees it. The catalogue supplies the templates, nested() expands
// them recursively and generated() wraps them in a complete document. Only the best read and best
// layout times enter the printed ratio.
struct Kind {
  EqnToken tok;
  std::string word;
};

// Every template of the catalogue with its keyword and slots.
std::vector<Kind> catalogue() {
  std::vector<Kind> out;
  // Number of subtypes, indexed by type: type 2 has 30, type 3 none, type 7 has 63. Types 2 to 9
  // give 122 entries in all.
  const int subtypes[] = {0, 0, 30, 0, 5, 5, 9, 63, 9, 1};
  for (int type = 2; type <= 9; ++type)
    for (int s = 0; s < subtypes[type]; ++s) {
      Kind k{};
      k.tok.kind = EQN_TMPL;
      k.tok.type = uint32_t(type);
      k.tok.subtype = uint32_t(s);
      k.word = eqnTmplString(type, s);
      if (type == EQN_MATRIX) {
        // The token's two counts must agree with the 2 by 2 in the keywords below, since nested()
        // takes the number of slots from the token.
        k.tok.text[0] = k.tok.text[1] = 2;
        k.word += " matrixRows:2 matrixCols:2 matrixColAlign:equalsAlign";
      }
      out.push_back(k);
    }
  return out;
}

// Only slot 0 nests, down to depth 3; other slots hold a=1. The index wraps over the catalogue and
// moves on by k * 7 + 3, so k = 0 continues with 3, then 24.
std::string nested(const std::vector<Kind>& kinds, unsigned k, int depth) {
  const Kind& kind = kinds[k % kinds.size()];
  std::string s = "<tmpl " + kind.word + " >\n";
  for (int slot = 0; slot < eqnNumSubEquations(nullptr, &kind.tok); ++slot)
    s += "<eqn_begin>\n" + (slot == 0 && depth < 3 ? nested(kinds, k * 7 + 3, depth + 1) : std::string("<tmpl symbol \"a=1\" >\n")) +
         "<eqn_end>\n";
  return s;
}

std::string generated(int equations) {
  const std::vector<Kind> kinds = catalogue();
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" "
                  "face:\"Times\" size:12 >\n<end_styles>\n<start_flow>\n";
  for (int i = 0; i < equations; ++i) {
    s += "<equation <eqn_begin>\n<tmpl symbol \"y=\" >\n" + nested(kinds, unsigned(i), 1) + "<eqn_end>\n>\n";
    if (i % 5 == 4) s += "<para \"Normal\">\n";
  }
  s += "<para \"Normal\">\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

}  // namespace

const char kUsage[] =
    "usage: eqnlayout_bench\n"
    "  Laying out a generated document of 10,000 equations (every template, nested\n"
    "  three deep) beside the reader reading the same document in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("eqnlayout_bench")) return 1;
  const std::string text = generated(10000);
  double readBest = 1e30, layoutBest = 1e30;
  long gobs = 0;
  for (int round = 0; round < 3; ++round) {
    WPX* wp = BenchReadTimed("eqnlayout_bench", text, &readBest);
    if (!wp) return 1;
    const auto t0 = std::chrono::steady_clock::now();
    // Reset each round, so the printed count covers one layout of the document, not three.
    gobs = 0;
    for (int b = 1; b < wp->numBeads; ++b)
      if (wp->beads[b]->beadClass == ED_EQUATION) {
        EqnFormatBead(wp, b);
        gobs += EqnPileNumGobs(wp, WpBead<EdEquationBead>(wp, b)->tree);
      }
    // The time includes scanning the beads and counting the gobs, but not the cleanup below.
    layoutBest = std::min(layoutBest, BenchSeconds(t0));
    WpCleanDocStruct(wp);
    TaskFree(0, wp);
  }
  std::printf("document: %.1f MB, 10000 equations, %ld gobs\n", double(text.size()) / 1e6, gobs);
  std::printf("read (wpDocReader): %.3f s   layout: %.3f s   layout/read: %.2f (target <= 3)\n", readBest, layoutBest,
              layoutBest / readBest);
  return 0;
}
