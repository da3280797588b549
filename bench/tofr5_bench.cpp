// Speed of the MIF writers tofr5 and tofr on a large generated stream, each
// beside cat of the MIF file it writes, in the same run: whole processes, the
// best of three wall times, the ratio writer / cat (the aim is at most 20) and
// the peak resident memory, at the size asked for and at half of it (the aim:
// memory that does not grow with the document). Paragraphs carry font,
// attribute and tab changes, named characters and a footnote; every 60th
// paragraph is followed by a table of two rows of three cells. A second stream
// holds 2,000 tables and 2,000 frames with objects (lines, polygons, ellipses,
// a group, a text line) and, every fourth frame, a raster embedded from a side
// file: tofr5 with "i" and tofr at 3.00, each beside cat of its MIF.
//
//   tofr5_bench [MB] [program directory]   (default 50 MB, the build's bin/)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <string>

#include "benchargs.h"
#include "processtime.h"

namespace {

std::string record(int code, const std::string& arg) { return std::string(1, '\0') + char(code) + char(arg.size()) + arg; }
std::string byteRecord(int code, int v) { return record(code, std::string(1, char(v))); }

void generate(const std::string& path, size_t bytes) {
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole,", "with", "tabs", "1999\""};
  static const char* const kNames[] = {"bullet", "Adieresis", "frac12", "endash", "check"};
  constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  std::ofstream out(path, std::ios::binary);
  out << std::string("\0\xF0\x01\x05", 4) << byteRecord(0x00, 2) << byteRecord(0x01, 4);
  size_t total = 0;
  std::string para;
  for (long n = 1; total < bytes; ++n) {
    para.clear();
    para += byteRecord(0xD6, 0) + record(0x11, n % 2 ? "Helvetica" : "Times");
    int words = 30 + int(next() % 60);
    for (int w = 0; w < words; ++w) {
      unsigned r = next() % 100;
      if (r < 4) para += byteRecord(0x10, int(r));
      if (r == 5) para += record(0x44, std::string("\xe8\x03", 2));
      if (r == 6) para += record(0xD1, kNames[next() % 5]);
      if (r == 7) para += record(0x12, std::string("\x08\x07", 2));
      para += kWords[next() % kWordCount];
      para += ' ';
    }
    if (n % 7 == 0)
      para += record(0x90, std::string("\x01\x00", 2)) + byteRecord(0x91, 1) + "A note of its own." +
              byteRecord(0x91, 0);
    para += "\r";
    if (n % 60 == 0) {
      para += record(0x89, "Grid") + record(0x8B, std::string("\x01\x00", 2)) + record(0x86, std::string("\xd0\x07", 2)) +
              record(0x8B, std::string(2, '\0'));
      for (int row = 0; row < 2; ++row) {
        para += byteRecord(0x8A, 1);
        for (int cell = 0; cell < 3; ++cell)
          para += byteRecord(0x8C, 1) + record(0x8D, std::string(1, '\x01')) + record(0xB2, std::string("\x02\x00", 2)) +
                  record(0xB6, std::string("\x06\x00", 2)) + byteRecord(0x8D, 0) + byteRecord(0xD6, 0) +
                  "cell text " + kWords[next() % kWordCount] + "\r" + byteRecord(0x8C, 0);
        para += byteRecord(0x8A, 0);
      }
      para += byteRecord(0x89, 0);
    }
    out << para;
    total += para.size();
  }
}

// One writer on in.vif of dir beside cat of the MIF it writes, both printed.
Timing writerBesideCat(const std::string& bin, const std::string& dir, const char* prog, const std::string& option,
                       const char* label, double size, int* status) {
  Timing ours = runWriting({bin + "/" + prog, "in.vif", "out.mif", "0", option}, dir, "out.mif");
  const double mif = double(std::filesystem::file_size(dir + "/out.mif")) / 1e6;
  Timing cat = run({"/bin/cat", "out.mif"}, dir, "/dev/null", kCatRuns);
  std::printf("%sstream: %.1f MB, MIF written by %s: %.1f MB\n", label, size, prog, mif);
  PrintTiming("cat", cat, mif);
  PrintTiming(prog, ours, size);
  std::printf("  ratio %s / cat of its MIF: %.1f\n", prog, ours.seconds / cat.seconds);
  if (ours.status) *status = ours.status;
  return ours;
}

long measure(const std::string& bin, const std::string& dir, size_t mb, int* status) {
  generate(dir + "/in.vif", mb * 1000000);
  double size = double(std::filesystem::file_size(dir + "/in.vif")) / 1e6;
  long peak = 0;
  for (const char* prog : {"tofr5", "tofr"}) {
    const Timing t = writerBesideCat(bin, dir, prog, std::string(prog) == "tofr5" ? "553" : "3", "", size, status);
    peak = std::max(peak, t.peakKb);
  }
  return peak;
}

std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[size_t(i)] = char(uint32_t(v) >> (8 * i));
  return s;
}
std::string point(int32_t x, int32_t y) { return record(0x56, le32(x) + le32(y)); }

// A Sun raster of 64 by 48 pixels of 8 bits with a grey map, not encoded.
void writeRaster(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  auto be = [&out](uint32_t v) {
    for (int i = 3; i >= 0; i--) out.put(char(v >> (8 * i)));
  };
  for (uint32_t v : {0x59A66A95u, 64u, 48u, 8u, 64u * 48u, 1u, 1u, 768u}) be(v);
  for (int c = 0; c < 3; c++)
    for (int i = 0; i < 256; i++) out.put(char(i));
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) out.put(char((x / 8 + y / 6) % 3 == 0 ? 0 : x * 4));
}

void generateFrames(const std::string& path, const std::string& raster, int count) {
  std::ofstream out(path, std::ios::binary);
  out << std::string("\0\xF0\x01\x05", 4) << byteRecord(0x00, 2) << byteRecord(0x01, 4);
  auto object = [](int closed, bool curved, std::initializer_list<std::pair<int, int>> pts) {
    std::string o = byteRecord(0x52, 1) + byteRecord(0x54, 17) + (curved ? byteRecord(0x5C, 2) : "") +
                    byteRecord(0x5D, closed);
    for (auto [x, y] : pts) o += point(x, y);
    return o + byteRecord(0x52, 0);
  };
  for (int n = 0; n < count; n++) {
    std::string frame = byteRecord(0x50, 1) + point(1000, 1000) + record(0x57, le32(3000) + le32(2000)) +
                        record(0xFF, std::string("\x57\x01", 2));
    if (n % 4 == 0) {
      frame += byteRecord(0x5E, 2) + record(0x5F, raster + std::string(1, '\0')) + byteRecord(0x51, 1) +
               byteRecord(0x52, 1) + point(100, 100) + point(1700, 100) + point(100, 1300) + byteRecord(0x52, 0);
    } else {
      frame += byteRecord(0x51, 1) + object(1, false, {{100, 100}, {900, 100}, {900, 900}, {100, 900}, {100, 100}}) +
               object(0, false, {{0, 0}, {500, 500}, {1000, 0}, {1500, 500}}) +
               object(1, true, {{1000, 500}, {1500, 200}, {1500, 800}}) + byteRecord(0x51, 1) +
               object(0, false, {{0, 0}, {10, 10}}) + object(0, false, {{20, 20}, {30, 30}}) + byteRecord(0x51, 0) +
               byteRecord(0x53, 1) + point(200, 1900) + byteRecord(0x53, 2) + "Figure " + std::to_string(n) +
               byteRecord(0x53, 0);
    }
    frame += byteRecord(0x51, 0) + byteRecord(0x50, 0);
    std::string table = record(0x89, "Grid") + record(0x8B, std::string("\x01\x00", 2)) +
                        record(0x86, std::string("\xd0\x07", 2)) + record(0x8B, std::string(2, '\0'));
    for (int row = 0; row < 2; ++row) {
      table += byteRecord(0x8A, 1);
      for (int cell = 0; cell < 3; ++cell) table += byteRecord(0x8C, 1) + "cell " + std::to_string(cell) + "\r" + byteRecord(0x8C, 0);
      table += byteRecord(0x8A, 0);
    }
    table += byteRecord(0x89, 0);
    out << "Paragraph with a frame " << frame << " in its text.\r" << table;
  }
}

void measureFrames(const std::string& bin, int* status) {
  std::string tmpl = "/tmp/tofr5framesXXXXXX";
  if (!mkdtemp(tmpl.data())) return;
  const std::string dir = tmpl;
  writeRaster(dir + "/pic.ras");
  generateFrames(dir + "/in.vif", dir + "/pic.ras", 2000);
  const double size = double(std::filesystem::file_size(dir + "/in.vif")) / 1e6;
  for (const char* prog : {"tofr5", "tofr"})
    writerBesideCat(bin, dir, prog, std::string(prog) == "tofr5" ? "553i" : "3", "2,000 tables and 2,000 frames: ", size,
                    status);
  if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

}  // namespace

const char kUsage[] =
    "usage: tofr5_bench [MB] [program directory]\n"
    "  Speed of the MIF writers tofr5 and tofr on a large generated stream, each beside\n"
    "  cat of the MIF file it writes, in the same run: whole processes, the best of\n"
    "  three wall times, the ratio writer / cat (the aim is at most 20) and the peak\n"
    "  resident memory, at the size asked for and at half of it (the aim: memory that\n"
    "  does not grow with the document).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  int status = RunTwoSizes(argc, argv, KV_BIN_DIR, "tofr5bench", [](const std::string& bin, const std::string& dir,
                                                                   size_t mb, int* status) {
    return measure(std::filesystem::absolute(bin).string(), dir, mb, status);
  });
  measureFrames(std::filesystem::absolute(argc > 2 ? argv[2] : KV_BIN_DIR).string(), &status);
  return status;
}
