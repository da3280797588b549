// Speed of gfxconv's raster readers and writers beside netpbm's and the TIFF
// tools' converters, both as whole processes in the same run on the same 4000 by
// 3000 picture of 200 colours: an LZW TIFF, a PCX, an SGI image and an XWD file
// to PPM against tifftopnm, pcxtoppm, sgitopnm and xwdtopnm, and the PPM to TIFF
// against pnmtotiff. Prints each pair of best times and their ratio; exits
// 1 when gfxconv takes more than 1.5 times the peer's time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchargs.h"
#include "processtime.h"

const char kUsage[] =
    "usage: gfxraster_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv's raster readers and writers beside netpbm's and the TIFF\n"
    "  tools' converters, both as whole processes in the same run on the same 4000 by\n"
    "  3000 picture of 200 colours: an LZW TIFF, a PCX, an SGI image and an XWD file to\n"
    "  PPM against tifftopnm, pcxtoppm, sgitopnm and xwdtopnm, and the PPM to TIFF\n"
    "  against pnmtotiff.\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvgfxraster-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "gfxraster_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  const std::string make = "cd " + dir +
                           " && ppmpat -camo -randomseed=7 4000 3000 | pnmquant 200 2>/dev/null > big.ppm"
                           " && pnmtotiff big.ppm 2>/dev/null | tiffcp -c lzw - big.tif 2>/dev/null"
                           " || (pnmtotiff big.ppm > plain.tif 2>/dev/null && tiffcp -c lzw plain.tif big.tif)";
  const std::string more = "cd " + dir +
                           " && ppmtopcx -8bit big.ppm > big.pcx 2>/dev/null && pnmtosgi -rle big.ppm > big.rgb"
                           " 2>/dev/null && pnmtoxwd big.ppm > big.xwd 2>/dev/null";
  if (std::system(make.c_str()) != 0 || std::system(more.c_str()) != 0) return 1;
  const std::string g = bin + "/gfxconv";
  struct Step {
    const char* name;
    std::vector<std::string> ours, peer;
  };
  const Step steps[] = {
      {"TIFF->PPM", {g, "-s", suite, "-i", "tif", "-o", "ppm", "big.tif", "out.ppm"}, {"tifftopnm", "-quiet", "big.tif"}},
      {"PCX->PPM", {g, "-s", suite, "-i", "pcx", "-o", "ppm", "big.pcx", "out.ppm"}, {"pcxtoppm", "-quiet", "big.pcx"}},
      {"SGI->PPM", {g, "-s", suite, "-i", "rgb", "-o", "ppm", "big.rgb", "out.ppm"}, {"sgitopnm", "-quiet", "big.rgb"}},
      {"XWD->PPM", {g, "-s", suite, "-i", "xwd", "-o", "ppm", "big.xwd", "out.ppm"}, {"xwdtopnm", "-quiet", "big.xwd"}},
      {"PPM->TIFF", {g, "-s", suite, "-i", "ppm", "-o", "tif", "big.ppm", "out.tif"}, {"pnmtotiff", "-quiet", "big.ppm"}},
  };
  bool slow = false;
  for (const Step& s : steps) {
    const Timing ours = run(s.ours, dir), peer = run(s.peer, dir, (dir + "/peer.out").c_str());
    const double ratio = ours.seconds / peer.seconds;
    std::printf("%-10s gfxconv %7.3f s  %-9s %7.3f s  ratio %.2f%s\n", s.name, ours.seconds, s.peer[0].c_str(),
                peer.seconds, ratio, ours.status ? "  (gfxconv failed)" : "");
    if (ours.status || ratio > 1.5) slow = true;
  }
  std::filesystem::remove_all(dir);
  return slow ? 1 : 0;
}
