// Speed of gfxconv's metafile and EPS writers beside LibreOffice Draw, both as whole
// processes in the same run on the same file: the 50,000-entity drawing of ezdxf
// converted to WMF, EMF and EPS by gfxconv and by LibreOffice (headless, a profile of
// its own, warmed by one conversion first), and cat of the drawing as the floor.
// Prints each pair of best times and the ratio; exits 1 when gfxconv is not at
// least 3 times as fast.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchargs.h"
#include "ezdxfdrawing.h"
#include "processtime.h"

const char kUsage[] =
    "usage: gfxmetafile_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv's metafile and EPS writers beside LibreOffice Draw, both as\n"
    "  whole processes in the same run on the same file: the 50,000-entity drawing of\n"
    "  ezdxf converted to WMF, EMF and EPS by gfxconv and by LibreOffice (headless, a\n"
    "  profile of its own, warmed by one conversion first), and cat of the drawing as\n"
    "  the floor.\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvgfxmetafile-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "gfxmetafile_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  if (!writeEzdxfDrawing(dir)) return 1;
  const std::string g = bin + "/gfxconv";
  auto office = [&](const char* format) {
    return std::vector<std::string>{"soffice", "-env:UserInstallation=file://" + dir + "/profile", "--headless",
                                    "--convert-to", format, "--outdir", dir + "/office", "big.dxf"};
  };
  runOnce(office("wmf"), dir, "/dev/null", true);  // the profile is made once, outside the timing
  const Timing floor = run({"cat", "big.dxf"}, dir);
  std::printf("cat of the drawing %7.3f s\n", floor.seconds);
  struct Step {
    const char* name;
    std::vector<std::string> ours, peer;
  };
  const Step steps[] = {
      {"DXF->WMF", {g, "-s", suite, "-i", "dxf", "-o", "wmf", "big.dxf", "out.wmf"}, office("wmf")},
      {"DXF->EMF", {g, "-s", suite, "-i", "dxf", "-o", "emf", "big.dxf", "out.emf"}, office("emf")},
      {"DXF->EPS", {g, "-s", suite, "-i", "dxf", "-o", "eps", "big.dxf", "out.eps"}, office("eps")},
  };
  bool slow = false;
  for (const Step& s : steps) {
    const Timing ours = run(s.ours, dir), peer = run(s.peer, dir);
    const double ratio = peer.seconds / ours.seconds;
    std::printf("%-10s gfxconv %7.3f s  LibreOffice %7.3f s  %.1f times as fast%s%s\n", s.name, ours.seconds,
                peer.seconds, ratio, ours.status ? "  (gfxconv failed)" : "", peer.status ? "  (LibreOffice failed)" : "");
    if (ours.status || peer.status || ratio < 3) slow = true;
  }
  std::filesystem::remove_all(dir);
  return slow ? 1 : 0;
}
