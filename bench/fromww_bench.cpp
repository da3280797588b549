// Speed of the Word readers on large generated documents, beside cat of the same
// file in the same run: a Word 6 compound file for fromww6 and a Word 2 file of
// the same text for fromww, each at two sizes (half and whole), with antiword's
// time on the same files printed beside. Whole processes, the best of three wall
// times; the ratios reader / cat (the aim is at most 20) and the peak resident
// memory of each size.
//
//   fromww_bench [MB] [program directory]   (default 20 MB, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "processtime.h"
#include "wwbuild.h"
#include "wwcompound.h"

namespace {

// Pages of headings, paragraphs of runs in three looks, a tab, a footnote and a
// two-row table, until the text reaches the size.
wwb::Doc document(size_t bytes, bool word2) {
  wwb::Doc d;
  d.ofWord2(word2);
  wwb::StyleDef h;
  h.name = "Heading";
  h.base = 0;
  h.papx = wwb::sprm16(21, 240);
  h.chpx = word2 ? wwb::Bytes("\x01", 1) : wwb::sprm(85, {1});
  d.styles.push_back(h);
  const wwb::Bytes bold = word2 ? wwb::Bytes("\x01", 1) : wwb::sprm(85, {1});
  const wwb::Bytes italic = word2 ? wwb::Bytes("\x02", 1) : wwb::sprm(86, {1});
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole", "with", "tabs", "1999"};
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  size_t text = 0;
  for (long page = 0; text < bytes; ++page) {
    d.line("Section " + std::to_string(page), 1);
    for (int p = 0; p < 12; ++p) {
      d.para();
      std::string run;
      int words = 30 + int(next() % 60);
      for (int w = 0; w < words; ++w) {
        unsigned r = next() % 100;
        run += kWords[next() % 15];
        run += r == 6 ? "\t" : " ";
        if (r < 4) {
          d.text(run);
          text += run.size();
          run.clear();
          d.text(kWords[next() % 15], r < 2 ? bold : italic);
        }
      }
      d.text(run);
      text += run.size() + 1;
      if (p == 5 && !word2) d.note("A note on page " + std::to_string(page));
      d.end();
    }
    if (!word2) {
      d.row({{"north", {}, 0}, {"south", {}, 0}}, {0, 2880, 5760});
      d.row({{"east", {}, 0}, {"west", {}, 0}}, {0, 2880, 5760});
    }
  }
  return d;
}

void line(const char* name, const Timing& t, double mb) {
  std::printf("  %-9s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, t.seconds, mb / t.seconds, t.peakKb / 1024.0,
              t.status ? "  (failed)" : "");
}

// One size of one generation: cat, the reader, antiword; returns the reader's status.
int measure(const std::string& dir, const std::string& bin, size_t bytes, bool word2) {
  std::string file = word2 ? "in2.doc" : "in6.doc";
  // The document is made in a child of its own, so that the programs timed do
  // not start from a process that held it (their peak memory would count it).
  pid_t maker = fork();
  if (maker == 0) {
    wwb::Bytes stream = document(bytes, word2).build();
    if (word2) std::ofstream(dir + "/" + file, std::ios::binary) << stream;
    else if (!wwb::WriteCompound(dir + "/" + file, stream)) _exit(1);
    _exit(0);
  }
  int made = 1;
  if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) || WEXITSTATUS(made) != 0) return 1;
  double size = double(std::filesystem::file_size(dir + "/" + file)) / 1e6;
  const char* reader = word2 ? "fromww" : "fromww6";
  std::printf("%s document: %.1f MB\n", word2 ? "Word 2" : "Word 6 compound", size);
  Timing cat = run({"/bin/cat", file}, dir, "/dev/null", kCatRuns);
  Timing ours = runWriting({bin + "/" + reader, file, "out.vif", "0"}, dir, "out.vif");
  Timing anti = run({"antiword", file}, dir);
  line("cat", cat, size);
  line(reader, ours, size);
  line("antiword", anti, size);
  std::printf("  ratio %s / cat: %.1f   antiword / cat: %.1f\n", reader, ours.seconds / cat.seconds,
              anti.seconds / cat.seconds);
  std::filesystem::remove(dir + "/" + file);
  std::filesystem::remove(dir + "/out.vif");
  return ours.status;
}

}  // namespace

const char kUsage[] =
    "usage: fromww_bench [MB] [program directory]\n"
    "  Speed of the Word readers on large generated documents, beside cat of the same\n"
    "  file in the same run: a Word 6 compound file for fromww6 and a Word 2 file of\n"
    "  the same text for fromww, each at two sizes (half and whole), with antiword's\n"
    "  time on the same files printed beside.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 20, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/fromwwbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  int status = 0;
  for (bool word2 : {false, true})
    for (size_t part : {mb / 2, mb}) status |= measure(dir, bin, part * 1000000, word2);
  std::filesystem::remove_all(dir);
  return status;
}
