// Speed of gfxconv beside ImageMagick's convert, both as whole processes in the
// same run: a 4000 by 3000 GIF to PNG and to BMP, and that BMP back to GIF; then
// the fixed cost of converting a 1 by 1 GIF. Then beside netpbm's readers on the
// same files, each writing its full-colour PPM: 4000 by 4000 LZW TIFFs against
// tifftopnm and 4000 by 4000 JPEGs against jpegtopnm, one pair written by netpbm
// from a pattern and one by ImageMagick from a smooth picture as photographs are
// (its TIFF with horizontal differencing). Prints each pair of best times and
// their ratio, in processor time too for the netpbm pairs; exits 1 when gfxconv
// takes more than 1.5 times convert's time, or more than the netpbm program's.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchargs.h"
#include "processtime.h"

const char kUsage[] =
    "usage: gfxconv_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv beside ImageMagick's convert, both as whole processes in the\n"
    "  same run: a 4000 by 3000 GIF to PNG and to BMP, and that BMP back to GIF; then\n"
    "  the fixed cost of converting a 1 by 1 GIF.\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvgfxconv-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "gfxconv_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  // A picture of 200 colours with areas of each and some noise, as photographs and
  // drawings reduced to a palette have.
  const std::string make = "cd " + dir +
                           " && ppmpat -camo -randomseed=7 4000 3000 | pnmquant 200 2>/dev/null | pamtogif > big.gif"
                           " 2>/dev/null && ppmmake rgb:10/20/30 1 1 | pamtogif > one.gif 2>/dev/null"
                           " && ppmpat -camo -randomseed=7 4000 4000 > square.ppm 2>/dev/null"
                           " && pnmtotiff -lzw square.ppm > square.tif 2>/dev/null && pnmtojpeg square.ppm > square.jpg"
                           " && convert -size 4000x4000 -seed 7 plasma:fractal -blur 0x2 -depth 8 photo.ppm"
                           " && convert photo.ppm -compress lzw photo.tif && convert photo.ppm -quality 90 photo.jpg";
  if (std::system(make.c_str()) != 0) return 1;
  const std::string g = bin + "/gfxconv";
  // limit: the ratio past which gfxconv is too slow (0: none); a netpbm peer
  // writes its PPM to standard output, into peer.ppm.
  struct Step {
    const char* name;
    std::vector<std::string> ours, peer;
    double limit;
  };
  const char* const netpbmOut = "peer.ppm";
  const Step steps[] = {
      {"GIF->PNG", {g, "-s", suite, "big.gif", "big.png"}, {"convert", "big.gif", "peer.png"}, 1.5},
      {"GIF->BMP", {g, "-s", suite, "big.gif", "big.bmp"}, {"convert", "big.gif", "BMP3:peer.bmp"}, 1.5},
      {"BMP->GIF", {g, "-s", suite, "big.bmp", "back.gif"}, {"convert", "big.bmp", "peer.gif"}, 1.5},
      {"1x1 GIF->PNG", {g, "-s", suite, "one.gif", "one.png"}, {"convert", "one.gif", "peerone.png"}, 0},
      {"LZW TIFF->PPM", {g, "-s", suite, "-b", "24", "square.tif", "ours.ppm"}, {"tifftopnm", "square.tif"}, 1},
      {"JPEG->PPM", {g, "-s", suite, "-b", "24", "square.jpg", "ours.ppm"}, {"jpegtopnm", "square.jpg"}, 1},
      {"photo TIFF", {g, "-s", suite, "-b", "24", "photo.tif", "ours.ppm"}, {"tifftopnm", "photo.tif"}, 1},
      {"photo JPEG", {g, "-s", suite, "-b", "24", "photo.jpg", "ours.ppm"}, {"jpegtopnm", "photo.jpg"}, 1},
  };
  bool slow = false;
  for (const Step& s : steps) {
    const bool netpbm = s.peer[0].find("topnm") != std::string::npos;
    const Timing ours = run(s.ours, dir), peer = run(s.peer, dir, netpbm ? netpbmOut : "/dev/null");
    const double ratio = ours.seconds / peer.seconds;
    std::printf("%-13s gfxconv %7.3f s  %-9s %7.3f s  ratio %.2f", s.name, ours.seconds, s.peer[0].c_str(),
                peer.seconds, ratio);
    const double cpuRatio = ours.cpuSeconds / peer.cpuSeconds;
    if (netpbm) std::printf("  processor %.3f s / %.3f s  ratio %.2f", ours.cpuSeconds, peer.cpuSeconds, cpuRatio);
    std::printf("%s\n", ours.status ? "  (gfxconv failed)" : "");
    if (ours.status || (s.limit > 0 && (ratio > s.limit || (netpbm && cpuRatio > s.limit)))) slow = true;
  }
  std::filesystem::remove_all(dir);
  return slow ? 1 : 0;
}
