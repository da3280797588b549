// Speed of towmf on a generated stream of 10,000 graphics frames (polylines and
// filled polygons, curves, call-outs and text blocks, and every tenth frame a
// 256 x 256 raster of 8 bits), beside cat of the metafiles it wrote, in the same
// run: whole processes, the best of three wall times and the ratio to cat (the
// aim is at most 20). The rasters are side files of the chain, which towmf
// consumes: each run gets them again as links to one kept copy.
//
//   towmf_bench [frames] [program directory]   (default 10000, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "benchargs.h"
#include "processtime.h"

namespace {

struct Stream {
  std::string s = std::string("\0\xF0\x01\x28", 4);
  void rec(int code, const std::string& arg) { s += std::string(1, '\0') + char(code) + char(arg.size()) + arg; }
  static std::string le(uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += char(v >> (8 * i));
    return b;
  }
  void b(int code, int v) { rec(code, le(uint32_t(v), 1)); }
  void i(int code, int v) { rec(code, le(uint32_t(v), 2)); }
  void xy(int code, int32_t x, int32_t y) { rec(code, le(uint32_t(x), 4) + le(uint32_t(y), 4)); }
  void str(int code, const std::string& t) { rec(code, t + '\0'); }
  void pt(int32_t x, int32_t y) { xy(0x56, x, y); }
};

std::string be32(uint32_t v) {
  std::string s;
  for (int k = 3; k >= 0; --k) s += char(v >> (8 * k));
  return s;
}

// The stream, and the number of rasters it names.
int generate(const std::string& dir, int frames) {
  Stream v;
  int rasters = 0;
  for (int f = 0; f < frames; ++f) {
    bool raster = f % 10 == 9;
    v.b(0x50, 1);
    v.b(0x5E, raster ? 2 : 1);
    v.xy(0x56, 0, 0);
    v.xy(0x57, 4000, 3000);
    v.b(0x51, 1);
    if (raster) {
      ++rasters;
      v.b(0x52, 1);
      v.pt(0, 0), v.pt(2000, 0), v.pt(0, 2000), v.pt(0, 0), v.pt(255, 255);
      v.str(0x5F, "vdimage." + std::to_string(rasters));
      v.b(0x52, 0);
    } else {
      v.b(0x54, 17);
      v.i(0x5A, 10 + f % 30);
      for (int o = 0; o < 6; ++o) {  // a polyline of 40 points, a filled polygon
        v.b(0x52, 1);
        if (o == 1) v.b(0x55, 13 + f % 8), v.b(0x5D, 1);
        for (int k = 0; k < 40; ++k) v.pt(k * 90 + o, (k * 37 + f) % 2500);
        v.b(0x52, 0);
      }
      v.b(0x52, 1), v.b(0x5C, 2), v.pt(100, 100), v.b(0x5D, 1), v.pt(2000, 300), v.pt(1000, 2400), v.b(0x52, 0);
      v.b(0x52, 1), v.b(0x5C, 2), v.b(0x5D, 8);
      for (int k = 0; k < 12; ++k) v.pt(k * 300, (k * 700) % 2800);
      v.b(0x52, 0);
      v.b(0x52, 1), v.b(0x5C, 2), v.b(0x5D, 1), v.i(0x59, 20), v.pt(500, 500), v.pt(2500, 500), v.pt(500, 1500);
      v.b(0x52, 0);
      v.str(0x11, f % 2 ? "Helvetica" : "Times");
      v.i(0x12, 1000 + f % 5 * 200);
      v.b(0x53, 1), v.pt(300, 2800), v.b(0x53, 2);
      v.s += "Figure " + std::to_string(f);
      v.b(0x53, 0);
      v.b(0x53, 3), v.pt(200, 200), v.xy(0x57, 3000, 1000), v.b(0x53, 2);
      v.s += "A text block of a few words that is long enough to break into lines.\rAnd a second one.";
      v.b(0x53, 0);
    }
    v.b(0x51, 0);
    v.b(0x50, 0);
  }
  std::ofstream(dir + "/in.vif", std::ios::binary) << v.s;
  std::string map;
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 256; ++k) map += char(k);
  std::string rows;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) rows += char((x + y) & 0xFF);
  std::ofstream(dir + "/raster.ras", std::ios::binary)
      << be32(0x59A66A95) + be32(256) + be32(256) + be32(8) + be32(65536) + be32(1) + be32(1) + be32(768) + map + rows;
  return rasters;
}

void linkRasters(const std::string& dir, int rasters) {
  for (int r = 1; r <= rasters; ++r) {
    std::string name = dir + "/vdimage." + std::to_string(r);
    unlink(name.c_str());
    if (link((dir + "/raster.ras").c_str(), name.c_str()) != 0) std::perror("link");
  }
}

void line(const char* name, const Timing& t, double mb) {
  std::printf("  %-7s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, t.seconds, mb / t.seconds, t.peakKb / 1024.0,
              t.status ? "  (failed)" : "");
}

}  // namespace

const char kUsage[] =
    "usage: towmf_bench [frames] [program directory]\n"
    "  Speed of towmf on a generated stream of 10,000 graphics frames (polylines and\n"
    "  filled polygons, curves, call-outs and text blocks, and every tenth frame a 256\n"
    "  x 256 raster of 8 bits), beside cat of the metafiles it wrote, in the same run:\n"
    "  whole processes, the best of three wall times and the ratio to cat (the aim is\n"
    "  at most 20).\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 10000, KV_BIN_DIR);
  int frames = int(given);
  char tmpl[] = "/tmp/towmfbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  int rasters = generate(dir, frames);
  BestOfRuns runs;
  for (int k = 0; k < 3; ++k) {
    linkRasters(dir, rasters);
    runs.add(runOnce({bin + "/towmf", "in.vif", "out.doc", "0"}, dir, "/dev/null", false));
  }
  const Timing ours = runs.result();
  double written = 0;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".wmf") written += double(e.file_size()), ++files;
  Timing cat = run({"/bin/sh", "-c", "cat out*.wmf"}, dir);
  double mb = written / 1e6;
  std::printf("towmf: %d frames (%d rasters of 256 x 256), %.1f MB of stream, %d metafiles of %.1f MB\n", frames,
              rasters, double(std::filesystem::file_size(dir + "/in.vif")) / 1e6, files, mb);
  line("cat", cat, mb);
  line("towmf", ours, mb);
  std::printf("  ratio towmf / cat: %.1f\n", ours.seconds / cat.seconds);
  std::filesystem::remove_all(dir);
  return ours.status || files != frames;
}
