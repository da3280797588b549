// Speed of fromwp6 on a large generated WordPerfect 6 document, beside libwpd's
// wpd2text reading the same file in the same run: both as whole processes, the
// best of three wall times, the ratio fromwp6 / wpd2text (at most 1.0 is the
// aim) and the peak resident memory, at two document sizes so that memory that
// grows with the document shows.
//
// A third run converts a document of 200 tables of 20 rows by 10 columns
// (bordered default cells, a header row and a cell spanning two rows in each
// table) and 100 figure boxes, each a WPG 2 drawing with a run-length coded
// 512 x 512 bitmap, beside libwpd's wpd2html reading the same file.
//
//   fromwp6_bench [MB] [program directory]   (default 10 MB, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "benchargs.h"
#include "processtime.h"
#include "wp6build.h"

namespace {

using namespace wp6t;

// Paragraphs of words with bold, italic and underline runs, font and size
// changes and now and then a tab or an accented letter.
void generate(const std::string& path, size_t bytes) {
  Doc d;
  int fonts[3] = {d.font("Times New Roman"), d.font("Arial"), d.font("Courier New")};
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole,", "with", "tabs", "numbers",
                                       "1999", "and", "a", "few", "longer", "words."};
  constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  std::string& body = d.body;
  body.reserve(bytes + 4096);
  for (long n = 0; body.size() < bytes; ++n) {
    if (n % 5 == 0) body += fn(0xD4, 0x1A, std::string(4, '\0'), {fonts[n / 5 % 3]});
    if (n % 7 == 0) body += fn(0xD4, 0x1B, le16(n % 14 ? 1200 : 1400) + std::string(4, '\0'), {fonts[0]});
    int words = 20 + int(next() % 60);
    for (int w = 0; w < words; ++w) {
      unsigned r = next() % 100;
      int attr = r < 4 ? 12 : r < 6 ? 8 : r < 7 ? 14 : -1;
      if (attr >= 0) body += on(attr);
      if (r == 8) body += fn(0xE0, 0x11, "");
      if (r == 9) body += fix(0xF0, {27, 1});
      body += kWords[next() % kWordCount];
      if (attr >= 0) body += off(attr);
      body += char(0x80);
    }
    body += kHardReturn;
  }
  std::ofstream(path, std::ios::binary) << d.build();
}

void measure(const std::string& bin, const std::string& dir, size_t bytes) {
  generate(dir + "/in.wpd", bytes);
  double mb = double(std::filesystem::file_size(dir + "/in.wpd")) / 1e6;
  std::printf("document: %.1f MB\n", mb);
  Timing peer = run({"wpd2text", "in.wpd"}, dir);
  Timing ours = run({bin + "/fromwp6", "in.wpd", "out.vif", "0"}, dir);
  std::printf("  %-9s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", "wpd2text", peer.seconds, mb / peer.seconds,
              peer.peakKb / 1024.0, peer.status ? "  (failed)" : "");
  std::printf("  %-9s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", "fromwp6", ours.seconds, mb / ours.seconds,
              ours.peakKb / 1024.0, ours.status ? "  (failed)" : "");
  std::printf("  ratio fromwp6 / wpd2text: %.2f\n", ours.seconds / peer.seconds);
}

// 200 tables of 20 x 10 cells with a line style for the default cells.
void generateTables(const std::string& path) {
  Doc d;
  LineStyle solid;
  solid.entries = {{12, 0, {}}};
  int line = d.add(0x42, solid.build());
  std::string& body = d.body;
  auto cell = [](int sub, const std::string& subs = "") { return fn(0xD0, sub, le16(0) + subs); };
  for (int t = 0; t < 200; t++) {
    body += text("Table ") + text(std::to_string(t)) + kHardReturn;
    body += fn(0xD4, 0x2A, bytes({0, 0}) + le16(0) + bytes({0, 0, 0, 0}) + le16(0) + le16(0), {0, 0, line});
    for (int c = 0; c < 10; c++)
      body += fn(0xD4, 0x2C, bytes({0}) + le16(720) + le16(60) + le16(60) + le16(0) + le16(0) + bytes({0}));
    body += fn(0xD4, 0x2B, le16(0));
    for (int r = 0; r < 20; r++)
      for (int c = 0; c < 10; c++) {
        std::string subs = r == 0 && c == 0 ? bytes({0x80, 4, 0, 0, 0}) : "";
        if (r == 5 && c == 3) subs += bytes({0x85, 1, 2, 0});
        std::string name(1, 'r');
        name += std::to_string(r) + "c" + std::to_string(c);
        body += cell(c == 0 ? 0x0B : 0x0A, subs) + text(name);
      }
    body += fn(0xD0, 0x11, le16(0));
  }
  // The figure boxes: a drawing of a few shapes and a 512 x 512 bitmap of
  // bands, each line a run of each colour. A run code gives at most 125
  // pixels (0xFD to 0xFF are other codes): 125 and 3 make a band's 128.
  std::string pal = le16(0) + le16(4) + bytes({0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0});
  std::string pixels;
  for (int y = 0; y < 512; y++)
    for (int band = 0; band < 4; band++) {
      int colour = (y / 16 + band) % 4;
      pixels += bytes({0xFC, colour, 0x82, colour});
    }
  std::string bitmap = wpgRecord(0x1B, le16(0) + wpgPoint(0, 0) + wpgPoint(1200, 1200) + le16(0) + le16(0), 2) +
                       wpgRecord(0x0C, pal) + wpgRecord(0x0E, le16(512) + le16(512) + bytes({4, 1}) + pixels);
  std::string shapes = wpgRecord(0x15, le16(0xA000) + le16(3) + wpgPoint(10, 10) + wpgPoint(1100, 10) + wpgPoint(600, 900)) +
                       wpgRecord(0x18, le16(0x8000) + wpgPoint(100, 100) + wpgPoint(500, 400) + le16(0) + le16(0)) +
                       wpgRecord(0x19, le16(0x8000) + wpgPoint(800, 800) + le16(200) + le16(150) + wpgPoint(200, 0) +
                                           wpgPoint(200, 0) + le16(0));
  int image = d.add(0x6F, imagePacket(wpgFile(wpgStart(1200, 1200) + shapes + bitmap)), 1);
  BoxStyle figure;
  figure.builtIn = 0, figure.content = 0, figure.textId = false;
  int style = d.add(0x31, figure.build());
  for (int b = 0; b < 100; b++) body += text("Figure ") + box(1, {style, image}) + kHardReturn;
  body += kHardReturn;
  std::ofstream(path, std::ios::binary) << d.build();
}

void measureTables(const std::string& bin, const std::string& dir) {
  generateTables(dir + "/tables.wpd");
  double mb = double(std::filesystem::file_size(dir + "/tables.wpd")) / 1e6;
  std::printf("tables and boxes: 200 tables of 20 x 10 cells, 100 boxes with drawings and 512 x 512 bitmaps, %.1f MB\n", mb);
  Timing peer = run({"wpd2html", "tables.wpd"}, dir);
  Timing ours = run({bin + "/fromwp6", "tables.wpd", "tables.vif", "0"}, dir);
  std::printf("  %-9s %8.3f s %8.1f MB peak%s\n", "wpd2html", peer.seconds, peer.peakKb / 1024.0,
              peer.status ? "  (failed)" : "");
  std::printf("  %-9s %8.3f s %8.1f MB peak%s\n", "fromwp6", ours.seconds, ours.peakKb / 1024.0,
              ours.status ? "  (failed)" : "");
  std::printf("  ratio fromwp6 / wpd2html: %.2f\n", ours.seconds / peer.seconds);
}

}  // namespace

const char kUsage[] =
    "usage: fromwp6_bench [MB] [program directory]\n"
    "  Speed of fromwp6 on a large generated WordPerfect 6 document, beside libwpd's\n"
    "  wpd2text reading the same file in the same run: both as whole processes, the\n"
    "  best of three wall times, the ratio fromwp6 / wpd2text (at most 1.0 is the aim)\n"
    "  and the peak resident memory, at two document sizes so that memory that grows\n"
    "  with the document shows.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 10, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/fromwp6benchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  measure(bin, dir, mb * 1000000 / 8);
  measure(bin, dir, mb * 1000000);
  measureTables(bin, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
