// The window's pagination of long Word documents: the long document of chapters
// (longdoc.h) at 8, 16 and 32 times 52 chapters, made a Word 97 file by
// LibreOffice and read by the Word filter. Each is paginated as the window's idle
// time does it, a page a step (FmDoBackGroundWork until nothing is left), beside
// LibreOffice opening the same Word file and writing it as PDF, in the same run.
// Prints the pages, both times, their ratio and our time per page, which stays
// the same from size to size when the pagination grows with the pages.
//   paginate_bench [bin directory] [libkvmsw.so]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmmain.h"
#include "longdoc.h"
#include "layoutbench.h"
#include "processtime.h"
#include "wpapp.h"
#include "wpread.h"


int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string bin = fs::absolute(argc > 1 ? argv[1] : KV_BIN_DIR).string();
  const std::string lib = argc > 2 ? argv[2] : KV_KVMSW_LIBRARY;
  if (!BenchInitFonts("paginate_bench")) return 1;
  const std::string dir = "/tmp/paginate-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  int status = 0;
  // A chapter is about a page: 52 chapters make the 52-page document.
  for (const int times : {8, 16, 32}) {
    const std::string name = dir + "/long" + std::to_string(times);
    std::ofstream(name + ".fodt") << longdoc::document(52 * times);
    const Timing made = runOnce({"soffice", "--headless", profile, "--convert-to", "doc", "--outdir", dir, name + ".fodt"},
                                "", "/dev/null", true);
    const Timing filtered = runOnce({bin + "/kvhost", "filter", "-nostatus", lib, name + ".doc", name + ".kw"}, "",
                                    "/dev/null", true);
    if (made.status != 0 || filtered.status != 0) {
      std::fprintf(stderr, "paginate_bench: the %dx document was not made (soffice %d, filter %d)\n", times, made.status,
                   filtered.status);
      status = 1;
      break;
    }
    WPX* wp = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    if (WpReadDocFile((name + ".kw").c_str(), wp, &info) != 0) {
      std::fprintf(stderr, "paginate_bench: %s\n", info.errorText.c_str());
      return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    FmInit(wp);
    do FmDoBackGroundWork(wp);
    while (wp->layoutChanged);
    const double ours = BenchSeconds(t0);
    const int pages = wp->numPages;
    WpFreeGlobalStruct(wp);
    const Timing peer = run({"soffice", "--headless", profile, "--convert-to", "pdf", "--outdir", dir + "/pdf", name + ".doc"}, "");
    std::printf("%2dx: %d pages; window pagination %.3f s (%.2f ms a page), soffice .doc to PDF %.3f s (status %d); "
                "ratio ours / soffice %.2f\n",
                times, pages, ours, 1000 * ours / pages, peer.seconds, peer.status, ours / peer.seconds);
    fs::remove(name + ".fodt");
  }
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(dir);
  return status;
}
