// Speed of gfxconv's HPGL import beside hp2xx's, both as whole processes in the
// same run on the same plot of 100,000 instructions (pen moves, polylines,
// rectangles, circles, arcs and labels in four pens): gfxconv to the native
// document against hp2xx to EPS. Prints both best times and their ratio; exits 1
// when gfxconv takes more than twice hp2xx's time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "processtime.h"

namespace {

// The plot: each round is ten instructions.
void writePlot(const std::string& path) {
  std::ofstream out(path);
  out << "IN;SP1;";
  int n = 2;
  for (int i = 0; n < 100000; i++) {
    const int x = (i * 37) % 9000, y = (i * 53) % 7000;
    out << "SP" << (i % 4 + 1) << ";PU" << x << ',' << y << ";PD" << x + 200 << ',' << y << ',' << x + 200 << ','
        << y + 150 << ',' << x + 50 << ',' << y + 300 << ";PU;PA" << x + 400 << ',' << y << ";EA" << x + 600 << ','
        << y + 200 << ";CI" << 40 + i % 60 << ";AA" << x + 450 << ',' << y + 50 << ",90;PA" << x << ',' << y + 400
        << ";LBpoint " << i << "\003\n";
    n += 10;
  }
  out << "SP0;\n";
}

}  // namespace

const char kUsage[] =
    "usage: hpglread_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv's HPGL import beside hp2xx's, both as whole processes in the\n"
    "  same run on the same plot of 100,000 instructions (pen moves, polylines,\n"
    "  rectangles, circles, arcs and labels in four pens): gfxconv to the native\n"
    "  document against hp2xx to EPS.\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvhpgl-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "hpglread_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  writePlot(dir + "/plot.hgl");
  const Timing ours = run({bin + "/gfxconv", "-s", suite, "-i", "hpgl", "-o", "kg", "plot.hgl", "plot.kg"}, dir);
  const Timing peer = run({"hp2xx", "-q", "-m", "eps", "-f", "plot.eps", "plot.hgl"}, dir);
  const double ratio = ours.seconds / peer.seconds;
  std::printf("HPGL->document gfxconv %7.3f s  hp2xx -m eps %7.3f s  ratio %.2f%s\n", ours.seconds, peer.seconds, ratio,
              ours.status ? "  (gfxconv failed)" : "");
  std::filesystem::remove_all(dir);
  return ours.status || ratio > 2 ? 1 : 0;
}
