// Speed of the WordPerfect 5 writer: towp5 and the Dedir-format writer tokv4 on
// the same generated intermediate stream in the same run, as whole processes.
// Prints for each the best of three wall times, MB/s of stream and the peak
// resident memory, and the ratio towp5 / tokv4, at a small and at the full
// stream size, so that memory that grows with the stream shows; then the same
// for a stream of 200 tables of 20 x 10 cells and 100 frames holding drawings
// and 512 x 512 raster pictures.
//
//   towp5_bench [MB] [program directory]
// (default 20 MB and the build's bin/).
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "vifrecords.h"

// The WordPerfect writer timed against tokv4 (towp6_bench builds this same
// program for towp6) and its module argument.
#ifndef KV_WRITER
#define KV_WRITER "towp5"
#define KV_WRITER_ARG "51"
#endif

namespace {

// Paragraphs of words in 1/1000 inch units with bold, italic and underline runs,
// face and size changes, tab sets of their own now and then, and tabs in the text.
void makeStream(const std::string& path, size_t size) {
  std::string s = std::string("\0\xF0\x01\x05", 4) + rec8(0x00, 2) + rec8(0x01, 4);
  static const char* const kText[] = {"a", "writer", "turns", "each", "record", "into", "codes", "only",
                                      "where", "the", "pending", "state", "differs", "from", "what", "was",
                                      "written", "before,", "so", "most", "words", "pass", "straight", "on."};
  constexpr unsigned kCount = sizeof kText / sizeof kText[0];
  static const char* const kFaces[] = {"Times", "Helvetica", "Courier", "Palatino"};
  std::ofstream out(path, std::ios::binary);
  out << s;
  size_t done = s.size();
  unsigned seed = 2718281u;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 69069u + 1u;
    return (seed >> 8) % n;
  };
  for (long n = 0; done < size; n++) {
    std::string p;
    if (n % 11 == 0)
      p += rec8(0x78, 1) + rec16(0x70, 500 + int(rnd(4)) * 250) + rec16(0x71, 4000) + rec16(0x74, 5500) + rec8(0x78, 0);
    if (n % 5 == 0) p += rec(0x11, kFaces[rnd(4)]) + rec16(0x12, 1000 + int(rnd(5)) * 200);
    p += rec8(0xD6, 0);
    AppendWords(p, 30 + rnd(50), kText, kCount, rnd);
    p += '\r';
    out << p;
    done += p.size();
  }
}

// A 512 x 512 grey Sun raster with its map, uncompressed (big-endian header).
void makeRaster(const std::string& path, int seed) {
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)}; };
  std::string s = std::string("\x59\xA6\x6A\x95") + be(512) + be(512) + be(8) + be(512 * 512) + be(1) + be(1) + be(768);
  for (int plane = 0; plane < 3; plane++)
    for (int i = 0; i < 256; i++) s += char(i);
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) s += char(((x / 16 + y / 16 + seed) % 2) ? (x + y) & 0xFF : 0xFF);
  std::ofstream(path, std::ios::binary) << s;
}

constexpr int kTables = 200, kFrames = 100;

// Tables of 20 rows of 10 cells between paragraphs, and every other table
// preceded by a frame with an outline, an ellipse, a text and a raster picture.
void makeGraphicsStream(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << std::string("\0\xF0\x01\x05", 4) + rec8(0x00, 2) + rec8(0x01, 4);
  for (int t = 0; t < kTables; t++) {
    std::string s = rec8(0xD6, 0) + "A paragraph before the table.\r";
    if (t % 2 == 0) {
      int i = t / 2;
      s += rec8(0x50, 1) + rec8(0x51, 1);
      s += rec8(0x52, 1) + rec8(0x5D, 1);
      for (auto [x, y] : {std::pair{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}, {0, 0}}) s += rec32x2(0x56, x, y);
      s += rec8(0x52, 0);
      s += rec8(0x52, 1) + rec8(0x5C, 2) + rec8(0x5D, 1) + rec32x2(0x56, 200, 200) + rec32x2(0x56, 1200, 200) +
           rec32x2(0x56, 200, 800) + rec8(0x52, 0);
      s += rec8(0x52, 1) + rec8(0x53, 1) + rec32x2(0x56, 100, 1900) + rec8(0x53, 2) + "Figure text" + rec8(0x53, 0) +
           rec8(0x52, 0);
      s += rec8(0x52, 1) + rec8(0x5E, 2) + rec16(0xF1, 0) + rec16(0xF1, 0) + rec16(0xF1, i) +
           rec32x2(0x56, 1500, 100) + rec32x2(0x56, 2900, 100) + rec32x2(0x56, 1500, 1500) +
           rec(0x5F, "vdimage." + std::to_string(i)) + rec8(0x52, 0);
      s += rec8(0x51, 0) + rec8(0x50, 0);
    }
    s += rec8(0x89, 1);
    for (int c = 1; c <= 10; c++) s += rec8(0x8B, c) + rec16(0x86, 600);
    s += rec8(0x8B, 0) + rec8(0x8F, 7);
    for (int r = 0; r < 20; r++) {
      s += rec8(0x8A, 1);
      for (int c = 0; c < 10; c++) s += rec8(0x8C, 1) + rec8(0xD6, 0) + "cell " + std::to_string(r * 10 + c) + "\r" + rec8(0x8C, 0);
      s += rec8(0x8A, 0);
    }
    s += rec8(0x8F, 0) + rec8(0x89, 0);
    out << s;
  }
  out << rec8(0xD6, 0) + "After.\r";
}

struct Run {
  double seconds = 1e30;
  long peakKb = 0;
  int status = 0;
};

Run best(const std::vector<std::string>& argv, const std::string& dir, const std::function<void()>& setup = {}) {
  Run t;
  for (int i = 0; i < 3; i++) {
    if (setup) setup();  // outside the time
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      int fd = open("/dev/null", O_WRONLY);
      if (fd >= 0) dup2(fd, 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    int st = 0;
    rusage use{};
    wait4(pid, &st, 0, &use);
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    t.seconds = std::min(t.seconds, sec);
    t.peakKb = std::max(t.peakKb, long(use.ru_maxrss));
  }
  return t;
}

void compare(const std::string& bin, const std::string& dir, size_t bytes) {
  makeStream(dir + "/in.vif", bytes);
  double mb = double(std::filesystem::file_size(dir + "/in.vif")) / 1e6;
  Run wp5 = best({bin + "/" KV_WRITER, "in.vif", "out.wp", "0", KV_WRITER_ARG}, dir);
  Run kv4 = best({bin + "/tokv4", "in.vif", "out.kw", "0"}, dir);
  std::printf("stream %.1f MB\n", mb);
  for (auto [name, r] : {std::pair{KV_WRITER, wp5}, std::pair{"tokv4", kv4}})
    std::printf("  %-6s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, r.seconds, mb / r.seconds, r.peakKb / 1024.0,
                r.status ? "  (failed)" : "");
  std::printf("  ratio %s / tokv4: %.2f\n", KV_WRITER, wp5.seconds / kv4.seconds);
}

// The graphics stream: the writers delete the side files they read, so the
// pictures are made afresh before every run.
void compareGraphics(const std::string& bin, const std::string& dir) {
  makeGraphicsStream(dir + "/tables.vif");
  auto pictures = [&dir] {
    for (int i = 0; i < kFrames; i++) makeRaster(dir + "/vdimage." + std::to_string(i), i);
  };
  double mb = double(std::filesystem::file_size(dir + "/tables.vif")) / 1e6;
  Run wp5 = best({bin + "/" KV_WRITER, "tables.vif", "out.wp", "0", KV_WRITER_ARG}, dir, pictures);
  Run kv4 = best({bin + "/tokv4", "tables.vif", "out.kw", "0"}, dir, pictures);
  std::printf("%d tables of 20 x 10 cells, %d frames with 512 x 512 rasters: stream %.1f MB\n", kTables, kFrames, mb);
  for (auto [name, r] : {std::pair{KV_WRITER, wp5}, std::pair{"tokv4", kv4}})
    std::printf("  %-6s %8.3f s %8.1f MB peak%s\n", name, r.seconds, r.peakKb / 1024.0, r.status ? "  (failed)" : "");
  std::printf("  ratio %s / tokv4: %.2f\n", KV_WRITER, wp5.seconds / kv4.seconds);
}

}  // namespace

// The bench is built once for each WordPerfect writer, named after it.
const char kUsage[] =
    "usage: " KV_WRITER "_bench [MB] [program directory]\n"
    "  Speed of the WordPerfect writer " KV_WRITER ": it and the Dedir-format writer tokv4 on\n"
    "  the same generated intermediate stream in the same run, as whole processes.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 20, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/towp5benchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  compare(bin, tmpl, mb * 1000000 / 8);
  compare(bin, tmpl, mb * 1000000);
  compareGraphics(bin, tmpl);
  std::filesystem::remove_all(tmpl);
  return 0;
}
