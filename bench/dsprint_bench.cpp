// Printing a Dedir document of 100 pages into PostScript (the page pass into the
// print stream and the host's finish), in one run beside Ghostscript reading that
// PostScript onto its null device. Prints both times and their ratio (target: the
// print at most twice the reading).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "dsmain.h"
#include "dsprint.h"
#include "fmmain.h"
#include "layoutbench.h"
#include "wphost.h"

const char kUsage[] =
    "usage: dsprint_bench\n"
    "  Printing a Dedir document of 100 pages into PostScript (the page pass into the\n"
    "  print stream and the host's finish), in one run beside Ghostscript reading that\n"
    "  PostScript onto its null device.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("dsprint_bench")) return 1;
  KvServeHostTempFiles();
  double read = 1e30;
  WPX* wp = BenchReadTimed("dsprint_bench", BenchDocument(BenchParagraphs(880)), &read);
  if (!wp) return 1;
  DsInitWpInstance(wp, 0, 0, 8500, 11000);
  FmInit(wp);
  FmFormatDoc(wp);
  char dir[] = "/tmp/dsprint_benchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string out = std::string(dir) + "/out.ps";
  int status = 0;
  const double print = bestOf(3, [&] {
    WpPrintRequest r;
    r.outputFile = out;
    status |= WpPrint(wp, &r);
  });
  if (status != 0) {
    std::fprintf(stderr, "dsprint_bench: the print failed: %s\n", DsPrintMessage(wp));
    return 1;
  }
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + out + "' >/dev/null 2>&1";
  const double reading = bestOf(3, [&] { status |= std::system(gs.c_str()); });
  struct stat st {};
  stat(out.c_str(), &st);
  std::printf("pages %d, PostScript %lld bytes\nprint %.3f s, gs nullpage %.3f s, ratio %.2f (target <= 2)\n",
              wp->numPages, (long long)st.st_size, print, reading, print / reading);
  ::unlink(out.c_str());
  ::rmdir(dir);
  WpFreeGlobalStruct(wp);
  return status == 0 ? 0 : 1;
}
