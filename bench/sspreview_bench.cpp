// The print preview of a sheet of 10,000 rows opened and stepped through 20 pages in
// a window (the display DISPLAY names) beside printing the same 20 pages to
// PostScript in the same run; and one page rendered as an inset into a print stream
// beside the page drawing of that page into the stream. Prints the times and the
// ratios (targets: preview at most 2 times printing; inset at most 1.5 times drawing).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "attrpool.h"
#include "besttime.h"
#include "cellput.h"
#include "funcs.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvfontsetup.h"
#include "kvprint.h"
#include "kvwindow.h"
#include "prtdraw.h"
#include "prtjob.h"
#include "sheetdoc.h"
#include "sspreview.h"
#include "ssprinset.h"
#include "suitedirs.h"

namespace {

constexpr int kRows = 10000, kCols = 10, kPages = 20;

// Runs the work with a print stream open into a file of the directory.
template <class F>
void inStream(const std::string& dir, F&& work) {
  std::string name = dir + "/zzs%%%%%%";
  if (KvCreateTempfile(name.data()) != 0 || SEinit(name.c_str()) != 0) std::exit(1);
  TmAmSE = 1;
  se_newpage(0, 8500, 11000, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0);
  work();
  SEterm();
  TmAmSE = 0;
  ::unlink(name.c_str());
}

}  // namespace

const char kUsage[] =
    "usage: sspreview_bench\n"
    "  The print preview of a sheet of 10,000 rows opened and stepped through 20 pages\n"
    "  in a window (the display DISPLAY names) beside printing the same 20 pages to\n"
    "  PostScript in the same run; and one page rendered as an inset into a print\n"
    "  stream beside the page drawing of that page into the stream.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1) return 1;
  SheetDoc d;
  SSX* ctx = d.ctx;
  ssLoadVocabulary(ctx);
  char dir[] = "/tmp/sspreview_benchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  RuveTempDir = dir;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::string v = std::to_string((r * 7 + c * 13) % 100000) + "." + std::to_string(c);
      ctx->curWin->openCell = Coord{r, int16_t(c), 0};
      LoadCell(ctx, v.c_str());
    }
  const std::string ps = std::string(dir) + "/sheet.ps";
  int status = 0;
  const double tPrint = bestOf(3, [&] {
    PrintRequest r = ssPrintRequestFromSetup(ctx, ps.c_str());
    r.firstPage = 1;
    r.lastPage = kPages;
    status |= PrintSS(ctx, &r);
  });
  if (status) return 1;
  double tPreview = 0;
  if (std::getenv("DISPLAY")) {
    tPreview = bestOf(3, [&] {
      PrintRequest r = ssPrintRequestFromSetup(ctx, nullptr);
      if (ssOpenPrintPreview(ctx, r) != 0) std::exit(1);
      KvSyncDisplay();
      for (int i = 1; i < kPages; ++i) {
        SSPreviewNextPage(ctx);
        KvSyncDisplay();
      }
      SSPreviewExit(ctx);
      KvSyncDisplay();
    });
  }
  // One page: as an inset of the whole sheet (its first page) and drawn directly.
  PrintState& p = AllocMemForPrintStruct(ctx);
  ssSetViewForPrint(ctx, "", 0);
  InsInitialize(ctx, p.prtView, 0, 1, *SS_GET_DEF_FONT_INFO(ctx), "");
  p.prtRowHdrWidth = p.prtColHdrHeight = 0;
  PrintPageList list;
  FormatSS(ctx, &list, 10000, 10000);
  const PrintPage first = list.pages.at(0);
  const double tDraw = bestOf(11, [&] {
    inStream(dir, [&] {
      PrintPage page = first;
      p.mapLeft = p.mapTop = 0;
      DrawPage(ctx, 0, 0, &page, 0, 0, 0);
    });
  });
  ssDelPrintView(ctx, p.prtViewId);
  FreeAndNullPrintVariables(ctx);
  KelData package = KvMakeArray(0);
  package = KvAddIntToArray(package, 0, 3);
  package = KvAddIntToArray(package, 1, ctx->uid);
  KelData rect = KvMakeArray(0);
  for (int i = 0; i < 4; ++i) rect = KvAddIntToArray(rect, i, i < 2 ? 0 : first.width);
  rect = KvWriteArray(rect, 3, KvMakeIntData(first.height));
  KelData descriptor = KvMakeArray(0);
  descriptor = KvAddDataToArray(descriptor, 1, rect);
  descriptor = KvAddIntToArray(descriptor, 13, 0);
  descriptor = KvAddIntToArray(descriptor, 15, 0);
  int32_t w = 0, h = 0;
  ssGetDocSourceArea(ctx, nullptr, 0, &w, &h);
  const double tInset = bestOf(11, [&] { inStream(dir, [&] { status |= ssPrintInset(ctx, nullptr, package, descriptor); }); });
  KvFreeData(package);
  KvFreeData(descriptor);
  if (tPreview > 0)
    std::printf("preview of %d rows, %d pages: %.1f ms; printing them: %.1f ms; preview / print %.2f (target <= 2)\n",
                kRows, kPages, tPreview * 1e3, tPrint * 1e3, tPreview / tPrint);
  else
    std::printf("no display: preview not measured; printing %d pages: %.1f ms\n", kPages, tPrint * 1e3);
  std::printf("one page as an inset: %.2f ms; the page drawn: %.2f ms; inset / page %.2f (target <= 1.5)%s\n",
              tInset * 1e3, tDraw * 1e3, tInset / tDraw, status ? " [inset failed]" : "");
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
  return status ? 1 : 0;
}
