// Speed of the conversion kit's programs on a large generated intermediate stream,
// measured as whole processes beside `cat` of the same file in the same run:
// `fromvif` (a copy of the stream), `tocode` (its listing) and the chain
// `convdriver -im fromvif -om tokv4` (a Dedir document). Prints for each the best
// of three wall times, MB/s of stream, the ratio to cat and the peak resident
// memory, at two stream sizes, so that memory that grows with the stream shows.
//
//   kitstream_bench [MB] [program directory] [work directory]
// (default 52 MB, the build's bin/, a temporary directory; a work directory named
// here is kept, with the stream and the outputs of the larger run in it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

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

std::string record(int code, const std::string& arg) { return std::string(1, '\0') + char(code) + char(arg.size()) + arg; }
std::string byteRecord(int code, int value) { return record(code, std::string(1, char(value))); }
std::string shortRecord(int code, int value) { return record(code, {char(value & 0xFF), char((value >> 8) & 0xFF)}); }

// A stream as a word processor's reader writes it: units, a tab table, then
// paragraphs of words with bold and italic runs, font and size changes, colours,
// tabs, accented letters and now and then a short Unicode run.
void generate(const std::string& path, size_t bytes) {
  std::string head = std::string("\0\xF0\x01\x05", 4);
  for (int unit : {0, 2, 3, 4, 6, 7}) head += byteRecord(unit, 2);
  head += byteRecord(0x01, 4);
  head += byteRecord(0x78, 1) + shortRecord(0x70, 1000) + shortRecord(0x71, 4000) + byteRecord(0x78, 0);
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole,", "with", "tabs", "r\xE9sum\xE9",
                                       "numbers", "1999", "and", "a", "few", "longer", "words."};
  constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
  std::ofstream out(path, std::ios::binary);
  out << head;
  size_t written = head.size();
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  std::string para;
  for (long n = 0; written < bytes; ++n) {
    para.clear();
    para += byteRecord(0xD6, 0);
    if (n % 7 == 0) para += record(0x11, "Helvetica") + shortRecord(0x12, 1400);
    if (n % 7 == 1) para += record(0x11, "Times") + shortRecord(0x12, 1200);
    int words = 20 + int(next() % 60);
    for (int w = 0; w < words; ++w) {
      unsigned r = next() % 100;
      if (r < 4) para += byteRecord(0x10, 2);
      else if (r < 6) para += byteRecord(0x10, 1);
      else if (r < 7) para += record(0x19, std::string("\xFF\x00\x00\x84", 4));
      else if (r < 8) para += shortRecord(0x70, 1000);
      if (r == 9) {
        para += byteRecord(0x16, 1) + std::string("\xAC\x20\x41\x00\0\0", 6);
      }
      para += kWords[next() % kWordCount];
      if (r < 6) para += byteRecord(0x10, 0);
      para += ' ';
    }
    para += '\r';
    out << para;
    written += para.size();
  }
}

void measure(const std::string& bin, const std::string& dir, size_t bytes) {
  std::string in = dir + "/in.vif";
  generate(in, bytes);
  double mb = double(std::filesystem::file_size(in)) / 1e6;
  std::printf("stream: %.1f MB\n", mb);
  Timing cat = run({"cat", "in.vif"}, dir, (dir + "/cat.out").c_str());
  struct Row {
    const char* name;
    std::vector<std::string> argv;
  } rows[] = {
      {"fromvif", {bin + "/fromvif", "in.vif", "copy.vif", "0"}},
      {"tocode", {bin + "/tocode", "in.vif", "list.txt", "0"}},
      {"fromvif|tokv4", {bin + "/convdriver", "-p", bin, "-im", "fromvif", "-om", "tokv4", "-o", "out.kw", "in.vif"}},
  };
  std::printf("  %-14s %8.3f s %8.1f MB/s %10s %8.1f MB peak\n", "cat", cat.seconds, mb / cat.seconds, "1.0x",
              cat.peakKb / 1024.0);
  for (const Row& r : rows) {
    Timing t = run(r.argv, dir);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.1fx", t.seconds / cat.seconds);
    std::printf("  %-14s %8.3f s %8.1f MB/s %10s %8.1f MB peak%s\n", r.name, t.seconds, mb / t.seconds, ratio,
                t.peakKb / 1024.0, t.status ? "  (failed)" : "");
  }
}

}  // namespace

const char kUsage[] =
    "usage: kitstream_bench [MB] [program directory] [work directory]\n"
    "  Speed of the conversion kit's programs on a large generated intermediate stream,\n"
    "  measured as whole processes beside `cat` of the same file in the same run:\n"
    "  `fromvif` (a copy of the stream), `tocode` (its listing) and the chain\n"
    "  `convdriver -im fromvif -om tokv4` (a Dedir document).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 3);
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 52;
  // The programs run in the work directory: their directory made absolute.
  std::string bin = std::filesystem::absolute(argc > 2 ? argv[2] : KV_BIN_DIR).string();
  char tmpl[] = "/tmp/kitstreamXXXXXX";
  bool keep = argc > 3;
  if (!keep && !mkdtemp(tmpl)) return 1;
  std::string dir = keep ? argv[3] : tmpl;
  std::filesystem::create_directories(dir);
  std::string small = dir + "/small";
  std::filesystem::create_directories(small);
  measure(bin, small, mb * 1000000 / 8);
  measure(bin, dir, mb * 1000000);
  std::filesystem::remove_all(keep ? small : dir);
  return 0;
}
