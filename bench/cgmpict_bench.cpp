// Speed of gfxconv's CGM and PICT readers beside their peers, as whole processes
// in the same run on the same files: a plotutils metafile of 10,000 primitives
// (lines, polylines, boxes and labels in changing colours) converted to the native
// document by gfxconv and to ODG by LibreOffice Draw (headless, a profile of its
// own, warmed by one conversion first), and a 4000 x 3000 raster PICT of
// ImageMagick converted to PPM by gfxconv and by ImageMagick (the system has no
// picttoppm). Prints the best times and the ratios; exits 1 when the CGM read is
// not 3 times as fast as LibreOffice or the PICT read slower than 1.5 times
// ImageMagick's.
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

const char kUsage[] =
    "usage: cgmpict_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv's CGM and PICT readers beside their peers, as whole processes\n"
    "  in the same run on the same files: a plotutils metafile of 10,000 primitives\n"
    "  (lines, polylines, boxes and labels in changing colours) converted to the native\n"
    "  document by gfxconv and to ODG by LibreOffice Draw (headless, a profile of its\n"
    "  own, warmed by one conversion first), and a 4000 x 3000 raster PICT of\n"
    "  ImageMagick converted to PPM by gfxconv and by ImageMagick (the system has no\n"
    "  picttoppm).\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvcgmpict-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "cgmpict_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  // plot(1) metafiles in their portable text form: a quarter each of lines,
  // three-point polylines, boxes and labels, the pen colour changing every 10.
  for (const auto& [name, count] : {std::pair{"big", 2500}, std::pair{"small", 250}}) {
    std::ofstream m(dir + "/" + name + ".meta");
    m << "#PLOT 2\no\ne\n";
    for (int i = 0; i < count; i++) {
      const int x = (i * 37) % 3000, y = (i * 53) % 3000;
      if (i % 10 == 0) m << "- " << (i * 97) % 65536 << " " << (i * 31) % 65536 << " " << (i * 7) % 65536 << "\n";
      m << "$ " << x << " " << y << "\n) " << x + 40 << " " << y + 25 << "\nE\n";
      m << "$ " << x << " " << y + 5 << "\n) " << x + 20 << " " << y + 30 << "\n) " << x + 35 << " " << y + 5
        << "\nE\n";
      m << "3 " << x << " " << y << " " << x + 30 << " " << y + 20 << "\n";
      m << "$ " << x << " " << y << "\nTcc" << "p" << i % 100 << "\n";
    }
    m << "x\n";
  }
  const std::string make = "cd " + dir +
                           " && plot -T cgm big.meta > big.cgm && plot -T cgm small.meta > small.cgm"
                           " && convert -size 4000x3000 gradient:red-blue -colors 200 -depth 8 big.ppm"
                           " && convert big.ppm big.pct";
  if (std::system(make.c_str()) != 0) return 1;
  const std::string g = bin + "/gfxconv";
  const std::vector<std::string> office = {"soffice",      "-env:UserInstallation=file://" + dir + "/profile",
                                           "--headless",   "--convert-to",
                                           "odg",          "--outdir",
                                           dir + "/odg"};
  auto officeOn = [&](const char* file) {
    std::vector<std::string> a = office;
    a.push_back(file);
    return a;
  };
  runOnce(officeOn("small.cgm"), dir, "/dev/null", true);  // the profile is made once, outside the timing
  struct Step {
    const char* name;
    const char* peerName;
    double needed;
    std::vector<std::string> ours, peer;
    bool peerOnce;  // a peer that takes minutes runs once
  };
  const Step steps[] = {
      {"CGM->native", "LibreOffice", 3.0, {g, "-s", suite, "-i", "cgm", "-o", "kg", "big.cgm", "out.kg"},
       officeOn("big.cgm"), true},
      {"PICT->PPM", "ImageMagick", 1.0 / 1.5, {g, "-s", suite, "-i", "pict", "-o", "ppm", "big.pct", "out.ppm"},
       {"convert", "big.pct", "peer.ppm"}, false},
  };
  bool slow = false;
  for (const Step& s : steps) {
    const Timing ours = run(s.ours, dir), peer = s.peerOnce ? runOnce(s.peer, dir, "/dev/null", false) : run(s.peer, dir);
    const double ratio = peer.seconds / ours.seconds;
    std::printf("%-12s gfxconv %7.3f s  %s %7.3f s  %.2f times as fast (needed %.2f)%s%s\n", s.name, ours.seconds,
                s.peerName, peer.seconds, ratio, s.needed, ours.status ? "  (gfxconv failed)" : "",
                peer.status ? "  (peer failed)" : "");
    if (ours.status || ratio < s.needed) slow = true;
  }
  std::filesystem::remove_all(dir);
  return slow ? 1 : 0;
}
