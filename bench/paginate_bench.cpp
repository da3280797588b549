// Pagination of long Word documents: the long document of chapters (longdoc.h) at
// 8, 16 and 32 times 52 chapters, made a Word 97 file by LibreOffice. Both sides are
// timed as whole processes from the same Word file to its printed pages: ours is
// the Word filter (kvhost filter) then batch print (kvhost run libwords -B -P) to
// PostScript, LibreOffice is soffice opening the Word file and writing it as PDF;
// each the best of three runs, in the same run of the bench. Prints the pages, both
// times, their ratio, and, with no ratio as LibreOffice times no such step alone,
// the window's own pagination of the filtered document in this process (a page a
// step, FmDoBackGroundWork until nothing is left) and its time a page, which stays
// the same from size to size when the pagination grows with the pages.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "fmmain.h"
#include "longdoc.h"
#include "layoutbench.h"
#include "processtime.h"
#include "wpapp.h"
#include "wpread.h"

namespace {

const char kUsage[] =
    "usage: paginate_bench [bin directory] [libkvmsw.so]\n"
    "  Long Word documents of 416, 832 and 1664 chapters from their Word file to their\n"
    "  pages: the Word filter then batch print to PostScript, beside soffice to PDF\n"
    "  (whole processes, best of three), and the window's own pagination alone.\n";

int pagesOf(const std::string& ps) {
  std::ifstream in(ps);
  int pages = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("%%Page: ", 0) == 0) ++pages;
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const auto [bin, lib] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_KVMSW_LIBRARY, false);
  if (!BenchInitFonts("paginate_bench")) return 1;
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  const std::string dir = "/tmp/paginate-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  int status = 0;
  // A chapter is about a page: 52 chapters make the 52-page document.
  for (const int times : {8, 16, 32}) {
    const std::string base = "long" + std::to_string(times), name = dir + "/" + base;
    std::ofstream(name + ".fodt") << longdoc::document(52 * times);
    const Timing made = runOnce({"soffice", "--headless", profile, "--convert-to", "doc", "--outdir", dir, name + ".fodt"},
                                "", "/dev/null", true);
    fs::remove(name + ".fodt");
    if (made.status != 0 || !fs::exists(name + ".doc")) {
      std::fprintf(stderr, "paginate_bench: soffice could not make the %dx Word document (status %d)\n", times,
                   made.status);
      status = 1;
      break;
    }
    const Timing filtered =
        runWriting({bin + "/kvhost", "filter", "-nostatus", lib, name + ".doc", name + ".kw"}, dir, base + ".kw");
    const Timing printed = runWriting(
        {bin + "/kvhost", "run", "libwords", "-B", "-v", name + ".kw", "-P", "-file", name + ".ps"}, dir, base + ".ps");
    const int pages = pagesOf(name + ".ps");
    const Timing peer =
        run({"soffice", "--headless", profile, "--convert-to", "pdf", "--outdir", dir + "/pdf", name + ".doc"}, "");
    const double ours = filtered.seconds + printed.seconds;
    const int oursStatus = filtered.status ? filtered.status : printed.status;
    std::printf("%2dx: %d pages; whole processes from the same Word file: Word filter %.3f s (status %d) + batch "
                "print %.3f s (status %d) = %.3f s, soffice .doc to PDF %.3f s (status %d); ratio ours / soffice %s\n",
                times, pages, filtered.seconds, filtered.status, printed.seconds, printed.status, ours, peer.seconds,
                peer.status, RatioText(ours, oursStatus, peer.seconds, peer.status, "ours", "soffice").c_str());
    if (oursStatus != 0 || peer.status != 0) {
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
    const double window = BenchSeconds(t0);
    std::printf("     the window's pagination alone, in this process after reading the document: %d pages in %.3f s "
                "(%.2f ms a page)\n",
                wp->numPages, window, 1000 * window / wp->numPages);
    std::fflush(stdout);
    WpFreeGlobalStruct(wp);
    for (const char* ext : {".doc", ".kw", ".ps"}) fs::remove(name + ext);
  }
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(dir);
  return status;
}
