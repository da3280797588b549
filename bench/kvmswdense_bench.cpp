// Speed of the Word filter on a picture-dense document: the long document of
// chapters (longdoc.h) with a 64 x 48 PNG picture of many colours in every chapter, at 2, 4, 8,
// 16 and 32 times 52 chapters, made a Word 97 file by LibreOffice, converted by kvhost filter
// with libkvmsw beside antiword reading the same file, in the same run. Prints both
// times, their ratio and the filter's time per picture, which stays the same from
// size to size when the filter grows with the document; no ratio when a run failed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "longdoc.h"
#include "processtime.h"

namespace {

const char kUsage[] =
    "usage: kvmswdense_bench [bin directory] [libkvmsw.so]\n"
    "  The Word filter (kvhost filter) on long Word documents with a picture in every\n"
    "  chapter, 104 to 1664 pictures, beside antiword reading the same file.\n";

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const auto [bin, lib] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_KVMSW_LIBRARY, false);
  const std::string dir = "/tmp/kvmswdense-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  // Many colours, as a photograph has: the filter maps them into a colour table.
  const Timing made =
      runOnce({"convert", "-seed", "5", "-size", "64x48", "plasma:fractal", dir + "/p.png"}, "", "/dev/null", true);
  std::ifstream in(dir + "/p.png", std::ios::binary);
  std::ostringstream png;
  png << in.rdbuf();
  if (made.status != 0 || png.str().empty()) {
    std::fprintf(stderr, "kvmswdense_bench: convert could not make the picture\n");
    return 1;
  }
  const std::string picture = longdoc::base64(png.str());
  int status = 0;
  for (const int times : {2, 4, 8, 16, 32}) {
    const int chapters = 52 * times;
    const std::string name = dir + "/dense" + std::to_string(times);
    std::ofstream(name + ".fodt") << longdoc::document(chapters, picture);
    const Timing doc = runOnce({"soffice", "--headless", profile, "--convert-to", "doc", "--outdir", dir, name + ".fodt"},
                               "", "/dev/null", true);
    if (doc.status != 0 || !fs::exists(name + ".doc")) {
      std::fprintf(stderr, "kvmswdense_bench: soffice could not make the %dx Word document\n", times);
      status = 1;
      break;
    }
    const Timing ours = runWriting({bin + "/kvhost", "filter", "-nostatus", lib, name + ".doc", name + ".kw"}, dir,
                                   name + ".kw");
    const Timing peer = run({"antiword", name + ".doc"}, dir);
    std::printf("%dx: %d pictures, Word file %.1f MB; kvhost filter %.3f s (status %d, %.2f ms a picture, peak %ld kB), "
                "antiword %.3f s (status %d); ratio filter / antiword %s\n",
                times, chapters, double(fs::file_size(name + ".doc")) / 1e6, ours.seconds, ours.status,
                1000 * ours.seconds / chapters, ours.peakKb, peer.seconds, peer.status,
                RatioText(ours.seconds, ours.status, peer.seconds, peer.status, "the filter", "antiword").c_str());
    std::fflush(stdout);
    if (ours.status != 0 || peer.status != 0) {
      status = 1;
      break;
    }
    fs::remove(name + ".fodt");
  }
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(dir);
  return status;
}
