// Speed of tokv: a generated Dedir document of about 10 MB (styles, paragraphs of
// texts with attributes and code-page characters, two-column sections, table rows,
// column breaks) converted by tokv, beside docresave re-saving the same document,
// and docrevup reading tokv's archive back, in the same run. Prints the times and
// the ratio tokv / docresave; exits 1 when tokv takes more than twice docresave's
// time.
//   tokv_bench [bin directory]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "benchargs.h"
#include "processtime.h"

namespace {

std::string document(size_t bytes) {
  std::string d =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n"
      "<Globals levelIndent:0 hyphMethod:0 changeBarPos:0>\n<start_styles>\n"
      "<style \"Normal\" firstIndent:0 leftIndent:0 rightIndent:0 face:\"Times\" size:12 >\n";
  for (int s = 1; s <= 30; s++)
    d += "<style \"Style number " + std::to_string(s) + "\" parent \"Normal\" leftIndent:" + std::to_string(s * 50) +
         (s % 3 ? " bold" : " italic") + " >\n";
  d += "<end_styles>\n<start_flow>\n";
  const std::string words = "The quick brown fox jumps over the lazy dog, again and again ";
  const std::string section = "<section pageWidth:8500 pageHeight:11000>\n",
                    two = "<section columns:2 pageWidth:8500 pageHeight:11000>\n";
  for (int n = 0; d.size() < bytes; n++) {
    std::string style = "\"Style number " + std::to_string(n % 30 + 1) + "\"";
    for (int p = 0; p < 8; p++) {
      d += "<text \"" + words + std::to_string(n) + " \">\n<text \"caf^oj and more\" bold size:" +
           std::to_string(8 + p * 2) + " face:\"Helvetica\">\n<text \" " + words.substr(0, 30) +
           "\" italic>\n<para " + style + " firstIndent:" + std::to_string(p * 100) + ">\n";
    }
    if (n % 10 == 3) {
      d += "<row_start>\n";
      for (int c = 0; c < 3; c++)
        d += "<text \"cell " + std::to_string(c) + "\">\n<para \"Normal\">\n<cell_end" +
             (c == 2 ? std::string(" lastCellInRow") : std::string()) + ">\n";
    }
    if (n % 10 == 6) d += "<text \"left\">\n<para \"Normal\">\n<column_break>\n";
    d += n % 20 == 9 ? two : n % 20 == 19 ? section : "";
  }
  return d + section + "<end_flow>\n<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
}

}  // namespace

const char kUsage[] =
    "usage: tokv_bench [bin directory]\n"
    "  Speed of tokv: a generated Dedir document of about 10 MB (styles, paragraphs of\n"
    "  texts with attributes and code-page characters, two-column sections, table rows,\n"
    "  column breaks) converted by tokv, beside docresave re-saving the same document,\n"
    "  and docrevup reading tokv's archive back, in the same run.\n";

int main(int argc, char** argv) {
  const std::vector<std::string> args = BenchArguments(argc, argv, kUsage, 1);
  std::string bin = std::filesystem::absolute(args.empty() ? KV_BIN_DIR : args[0]).string();
  std::string dir = "/tmp/kvtokv-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::string in = dir + "/in.kw", resaved = dir + "/resaved.kw", mash = dir + "/out.kw", back = dir + "/back.kw";
  {
    std::ofstream f(in, std::ios::binary);
    f << document(10'000'000);
  }
  setenv("KV_TEMP_DIR", dir.c_str(), 1);
  // The two side by side, one run of each in turn, so that both meet the same load;
  // the best of nine (a loaded machine's noise is a good part of a run of either),
  // after one untimed run of each that brings the programs and the document into
  // memory.
  BestOfRuns oursRuns, peerRuns;
  runOnce({bin + "/tokv", in, mash}, "", "/dev/null", false);
  runOnce({bin + "/docresave", in, resaved}, "", "/dev/null", false);
  for (int i = 0; i < 9; ++i) {
    for (auto [t, argv] : {std::pair{&oursRuns, std::vector<std::string>{bin + "/tokv", in, mash}},
                           std::pair{&peerRuns, std::vector<std::string>{bin + "/docresave", in, resaved}}})
      t->add(runOnce(argv, "", "/dev/null", false));
  }
  const Timing ours = oursRuns.result(), peer = peerRuns.result();
  Timing revup = run({bin + "/docrevup", mash, back}, "");
  double mb = double(std::filesystem::file_size(in)) / 1e6;
  std::printf("document %.1f MB, archive %.1f MB\n", mb, double(std::filesystem::file_size(mash)) / 1e6);
  std::printf("tokv      %.3f s (status %d, peak %ld kB)\n", ours.seconds, ours.status, ours.peakKb);
  std::printf("docresave %.3f s (status %d, peak %ld kB)\n", peer.seconds, peer.status, peer.peakKb);
  std::printf("docrevup  %.3f s (status %d, peak %ld kB) reading tokv's archive back\n", revup.seconds, revup.status,
              revup.peakKb);
  std::printf("tokv / docresave = %.2f (at most 2)\n", ours.seconds / peer.seconds);
  // Processor time moves less with the machine's load than the wall clock does.
  std::printf("processor time: tokv %.3f s, docresave %.3f s, ratio %.2f\n", ours.cpuSeconds, peer.cpuSeconds,
              ours.cpuSeconds / peer.cpuSeconds);
  if (!std::getenv("KV_BENCH_KEEP")) std::filesystem::remove_all(dir);
  return ours.status == 0 && peer.status == 0 && revup.status == 0 && ours.seconds <= 2 * peer.seconds ? 0 : 1;
}
