// The filter package's PNG export of a 1,000-thing document against the converter
// run directly with the same argument vector, in the same run: the ratio of the
// best times (the package's own share is two owner-only capture files).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "grfiltlib.h"
#include "grmacro.h"
#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvrunprog.h"
#include "suitedirs.h"
#include "xserver.h"

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: grfilter_bench\n"
    "  The filter package's PNG export of a 1,000-thing document against the converter\n"
    "  run directly with the same argument vector, in the same run: the ratio of the\n"
    "  best times (the package's own share is two owner-only capture files).\n";

int main(int argc, char** commandLine) {
  BenchArguments(argc, commandLine, kUsage, 0);
  char tmpl[] = "/tmp/grfilterbenchXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string suite = dir + "/suite", tmp = dir + "/tmp";
  fs::create_directories(suite + "/filters");
  fs::create_directories(tmp);
  for (const auto& e : fs::directory_iterator(KV_GFXCONV_SUITE))
    fs::create_symlink(e.path(), suite + "/" + e.path().filename().string());
  fs::create_symlink(std::string(KV_BIN_DIR) + "/gfxconv", suite + "/filters/gfxconv");
  RuveCorvexDir = const_cast<char*>(suite.c_str());
  RuveTempDir = const_cast<char*>(tmp.c_str());
  // The converter opens its display for the fonts: a private server of the bench.
  kvtesting::PrivateXServer server;
  if (server.display().empty()) return 1;
  KelSetSysVar("DISPLAY", server.display().c_str());
  KelSetSysVar("SYSTEM_LANG_DIR", (suite + "/eng").c_str());

  // A thousand rectangles and ellipses over a page.
  const std::string doc = dir + "/thousand.kg";
  {
    std::ofstream out(doc);
    out << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n";
    for (int i = 0; i < 1000; i++) {
      const int x = 200 + (i % 40) * 190, y = 200 + (i / 40) * 400;
      out << (i % 2 ? ".ELL" : ".RECT") << " AT (" << x << "," << y << ")\n PNTS (0,0)(150,0)(150,300)(0,300)(0,0)\n";
    }
    out << "END PICTURE\n\n*END GRAPHICS\n";
  }
  GEKelInstall();
  const KelPackageMacro* filter = KelFindPackageMacro("FILTER_GR_TO_PNG@");
  if (!filter) return 1;
  const std::string viaMacro = dir + "/macro.png", direct = dir + "/direct.png";
  bool failed = false;
  const auto viaPackage = [&] {
    KelData args = KvMakeArray(2);
    KvAddStrToArray(args, 0, doc.c_str());
    KvAddStrToArray(args, 1, viaMacro.c_str());
    KelData result = KV_NULL;
    KelCallError error;
    if (!KelCallPackageMacro(*filter, args, &result, &error)) failed = true, std::fprintf(stderr, "%s\n", error.text.c_str());
    KvFreeData(result);
    KvFreeData(args);
  };
  std::vector<std::string> argv = grFilterCommandHead(doc, direct);
  argv.insert(argv.end(), {"-o", "png", "-b", "8"});
  const std::string out = tmp + "/out", err = tmp + "/err";
  const auto directly = [&] {
    if (KvRunProgramVector(argv, out, err) != 0) failed = true;
  };
  // Taken in turns, so that a busy moment of the machine falls on both.
  double macro = 1e30, run = 1e30;
  for (int i = 0; i < 20; i++) {
    macro = std::min(macro, bestOf(1, viaPackage));
    run = std::min(run, bestOf(1, directly));
  }
  std::printf("FILTER_GR_TO_PNG@ of 1000 things: %.4f s; gfxconv directly: %.4f s; ratio %.3f\n", macro, run,
              macro / run);
  fs::remove_all(dir);
  return failed ? 1 : 0;
}
