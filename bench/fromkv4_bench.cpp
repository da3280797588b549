// Speed of the Dedir-format reader fromkv4 on generated Dedir documents, one of
// plain paragraphs and one of tables, measured as whole processes beside cat of
// the same file and docresave (the document library reading and saving it) in
// the same run. Prints for each the best of three wall times, MB/s of document,
// the ratios to cat and to docresave and the peak resident memory, at two sizes,
// so that memory that grows with the document shows.
//
//   fromkv4_bench [MB] [program directory] [work directory]
// (default 20 MB, the build's bin/ and a temporary directory; a work directory
// named here is kept, with the documents and outputs of the larger runs in it).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "processtime.h"

namespace {

const char* const kHead =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:500 hyphMethod:4>\n"
    "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 >\n<style \"Body\" parent \"Normal\" leftIndent:360 >\n"
    "<end_styles>\n<start_flow>\n";
const char* const kTail =
    "<section pageWidth:8500 pageHeight:11000 leftMargin:500 rightMargin:500 topMargin:750 bottomMargin:750>\n"
    "<end_flow>\n<end_document>\n*END RIVAD\n";

// Paragraphs of words with bold runs and now and then an accented letter.
void paragraphs(std::ofstream& out, size_t bytes) {
  size_t written = 0;
  for (long i = 0; written < bytes; ++i) {
    std::string s = "<text \"Paragraph " + std::to_string(i) +
                    " of the generated document, with a few words of text and caf^oj.\">\n";
    if (i % 3 == 0) s += "<text \"Bold words\" bold size:14 >\n";
    s += i % 2 ? "<para \"Body\">\n" : "<para \"Normal\" justifyFull >\n";
    out << s;
    written += s.size();
  }
}

// Tables of twenty rows of four cells.
void tables(std::ofstream& out, size_t bytes) {
  size_t written = 0;
  for (long t = 0; written < bytes; ++t) {
    std::string s = "<text \"Table " + std::to_string(t) + "\">\n<para \"Normal\">\n";
    for (int r = 0; r < 20; ++r) {
      s += r == 0 ? "<row_start heading topRowMargin:115>\n" : r == 19 ? "<row_start bottomRowMargin:115>\n" : "<row_start>\n";
      for (int c = 0; c < 4; ++c) {
        s += "<text \"cell " + std::to_string(r) + "." + std::to_string(c) + " text\">\n<para \"Normal\">\n";
        s += "<cell_end width:" + std::to_string(1500 + 500 * c) + (c == 3 ? " lastCellInRow" : "") +
             " leftBorder:10:0:\"Black\" bottomBorder:10:0:\"Black\" shading:3:\"\":\"\">\n";
      }
    }
    out << s;
    written += s.size();
  }
}

void measure(const std::string& bin, const std::string& dir, const char* kind, size_t bytes) {
  std::string in = dir + "/" + kind + ".kw";
  {
    std::ofstream out(in, std::ios::binary);
    out << kHead;
    if (kind[0] == 'p')
      paragraphs(out, bytes);
    else
      tables(out, bytes);
    out << kTail;
  }
  double mb = double(std::filesystem::file_size(in)) / 1e6;
  std::string name = std::string(kind) + ".kw";
  Timing cat = run({"cat", name}, dir, (dir + "/cat.out").c_str());
  Timing resave = run({bin + "/docresave", name, std::string(kind) + "-resaved.kw"}, dir);
  Timing reader = run({bin + "/fromkv4", name, std::string(kind) + ".vif", "0"}, dir);
  std::printf("%s, %.1f MB\n", kind, mb);
  auto row = [&](const char* name, const Timing& t) {
    std::printf("  %-10s %8.3f s %8.1f MB/s %7.1fx cat %7.2fx docresave %8.1f MB peak%s\n", name, t.seconds,
                mb / t.seconds, t.seconds / cat.seconds, t.seconds / resave.seconds, t.peakKb / 1024.0,
                t.status ? "  (failed)" : "");
  };
  row("cat", cat);
  row("docresave", resave);
  row("fromkv4", reader);
}

}  // namespace

const char kUsage[] =
    "usage: fromkv4_bench [MB] [program directory] [work directory]\n"
    "  Speed of the Dedir-format reader fromkv4 on generated Dedir documents, one of\n"
    "  plain paragraphs and one of tables, measured as whole processes beside cat of\n"
    "  the same file and docresave (the document library reading and saving it) in the\n"
    "  same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 3);
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 20;
  std::string bin = std::filesystem::absolute(argc > 2 ? argv[2] : KV_BIN_DIR).string();
  char tmpl[] = "/tmp/fromkv4benchXXXXXX";
  bool keep = argc > 3;
  if (!keep && !mkdtemp(tmpl)) return 1;
  // Absolute: every program runs in the directory, with its standard output in a file there.
  std::string dir = keep ? std::filesystem::absolute(argv[3]).string() : tmpl;
  std::string small = dir + "/small";
  std::filesystem::create_directories(small);
  for (const char* kind : {"paragraphs", "tables"}) {
    measure(bin, small, kind, mb * 1000000 / 8);
    measure(bin, dir, kind, mb * 1000000);
  }
  std::filesystem::remove_all(keep ? small : dir);
  return 0;
}
