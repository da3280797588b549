// Speed of gfxconv's DXF and WordPerfect graphics readers beside LibreOffice
// Draw, both as whole processes in the same run on the same files: a drawing of
// 50,000 entities written by ezdxf and a WordPerfect graphics file of 10,000
// records, each converted to the native document by gfxconv and to ODG by
// LibreOffice (headless, a profile of its own, warmed by one conversion first).
// Prints each pair of best times and the ratio; exits 1 when gfxconv is not at
// least 3 times as fast.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "ezdxfdrawing.h"
#include "processtime.h"

namespace {

// 10,000 records: a palette, then lines, rectangles, polygons and ellipses under
// changing line and fill attributes.
void writeWpg(const std::string& path) {
  std::string out("\xffWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0", 16);
  auto word = [&](int v) { out += {char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  auto rec = [&](int type, int length) { out += {char(type), char(length)}; };
  rec(15, 6);
  out += {1, 0};
  word(12000);
  word(12000);
  for (int i = 0; i < 9998; i++) {
    const int x = (i * 37) % 11000, y = (i * 53) % 11000;
    switch (i % 6) {
      case 0: rec(2, 4); out += {char(1 + i % 12), char(i % 16)}; word(12); break;
      case 1: rec(1, 2); out += {char(i % 27), char(i % 16)}; break;
      case 2: rec(5, 8); word(x); word(y); word(x + 500); word(y + 300); break;
      case 3: rec(7, 8); word(x); word(y); word(x + 400); word(y + 400); break;
      case 4: rec(8, 14); word(3); word(x); word(y); word(x + 600); word(y); word(x + 300); word(y + 500); break;
      default: rec(9, 16); for (int v : {x, y, 300, 200, 0, 0, 360, 0}) word(v); break;
    }
  }
  rec(16, 0);
  std::ofstream(path, std::ios::binary) << out;
}

}  // namespace

const char kUsage[] =
    "usage: gfxvector_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv's DXF and WordPerfect graphics readers beside LibreOffice Draw,\n"
    "  both as whole processes in the same run on the same files: a drawing of 50,000\n"
    "  entities written by ezdxf and a WordPerfect graphics file of 10,000 records,\n"
    "  each converted to the native document by gfxconv and to ODG by LibreOffice\n"
    "  (headless, a profile of its own, warmed by one conversion first).\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvgfxvector-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "gfxvector_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  if (!writeEzdxfDrawing(dir)) return 1;
  writeWpg(dir + "/big.wpg");
  const std::string g = bin + "/gfxconv";
  const std::vector<std::string> office = {"soffice", "-env:UserInstallation=file://" + dir + "/profile", "--headless",
                                           "--convert-to", "odg", "--outdir", dir + "/odg"};
  auto officeOn = [&](const std::string& file) {
    std::vector<std::string> a = office;
    a.push_back(file);
    return a;
  };
  runOnce(officeOn("big.wpg"), dir, "/dev/null", true);  // the profile is made once, outside the timing
  struct Step {
    const char* name;
    std::vector<std::string> ours, peer;
  };
  const Step steps[] = {
      {"DXF->native", {g, "-s", suite, "-i", "dxf", "-o", "kg", "big.dxf", "out.kg"}, officeOn("big.dxf")},
      {"WPG->native", {g, "-s", suite, "-i", "wpg", "-o", "kg", "big.wpg", "out.kg"}, officeOn("big.wpg")},
  };
  bool slow = false;
  for (const Step& s : steps) {
    const Timing ours = run(s.ours, dir), peer = run(s.peer, dir);
    const double ratio = peer.seconds / ours.seconds;
    std::printf("%-12s gfxconv %7.3f s  LibreOffice %7.3f s  %.1f times as fast%s%s\n", s.name, ours.seconds,
                peer.seconds, ratio, ours.status ? "  (gfxconv failed)" : "", peer.status ? "  (LibreOffice failed)" : "");
    if (ours.status || ratio < 3) slow = true;
  }
  std::filesystem::remove_all(dir);
  return slow ? 1 : 0;
}
