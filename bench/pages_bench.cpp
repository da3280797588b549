// Laying out a generated document of about 500 pages from scratch with the
// formatter driver, beside reading the same document in the same run; then one
// character typed on page 250 and the pages laid out again as the driver finds
// them, beside the full layout, in Courier and in Times and Helvetica; the same character typed with quick formatting on
// page 250 shown on the screen, beside the full layout; and LibreOffice converting the same text, as RTF,
// to PDF. Prints the times and their ratios (targets: the full layout at most 3x
// the read; re-laying after the typed character, and its quick formatting, at most
// 1/100 of the full layout).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "dspages.h"
#include "fmmain.h"
#include "fmquick.h"
#include "fmutils.h"
#include "layoutbench.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpinsert.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"

namespace {

void release(WPX* wp) {
  WpFreeGlobalStruct(wp);
}

// The best times of reading the document, laying it out, laying it out again after
// a character typed on page 250, and quick-formatting the next one, over three runs.
struct Times {
  double read = 1e30, layout = 1e30, typed = 1e30, quick = 1e30;
  int pages = 0;
};

bool measure(const std::string& text, Times* t) {
  for (int round = 0; round < 3; ++round) {
    WPX* wp = BenchReadTimed("pages_bench", text, &t->read);
    if (!wp) return false;
    FmPageOnScreen(wp, 250, true);
    auto t0 = std::chrono::steady_clock::now();
    FmInit(wp);
    FmFormatDoc(wp);
    t->layout = std::min(t->layout, BenchSeconds(t0));
    t->pages = wp->numPages;
    // One character typed in the middle of a word on page 250.
    const int page = std::min(250, wp->numPages - 1);
    int bead = FmFirstFlowRect(wp, &wp->pages[page])->start.bead;
    while (bead < wp->numBeads && WpClassOf(wp, bead) != ED_TEXT) ++bead;
    wp->selStart = wp->selEnd = {bead, 3};
    t0 = std::chrono::steady_clock::now();
    WpInsertText(wp, "x");
    FmFormatDoc(wp);
    t->typed = std::min(t->typed, BenchSeconds(t0));
    // The next character, typed with quick formatting of the page on the screen.
    wp->selStart = wp->selEnd = {bead, 4};
    t0 = std::chrono::steady_clock::now();
    FmSetQuickFormatLocation(wp);
    WpInsertText(wp, "x");
    wp->selStart = wp->selEnd = {bead, 5};
    FmQuickFormat(wp, 0);
    t->quick = std::min(t->quick, BenchSeconds(t0));
    if (DsRecordedRedraws().empty()) std::printf("pages_bench: quick formatting redrew nothing\n");
    DsClearRecordedRedraws();
    FmPageOnScreen(wp, 250, false);
    release(wp);
  }
  return true;
}

void report(const char* name, const Times& t) {
  std::printf("pages_bench, %s: %d pages\n", name, t.pages);
  std::printf("  read %.4f s, full layout %.4f s: ratio %.2f (target at most 3)\n", t.read, t.layout, t.layout / t.read);
  std::printf("  one typed character on page 250 laid out again %.6f s: %.4f of the full layout (target at most 0.01)\n",
              t.typed, t.typed / t.layout);
  std::printf("  the next character quick-formatted %.6f s: %.5f of the full layout (target at most 0.01)\n", t.quick,
              t.quick / t.layout);
}

}  // namespace

const char kUsage[] =
    "usage: pages_bench\n"
    "  Laying out a generated document of about 500 pages from scratch with the\n"
    "  formatter driver, beside reading the same document in the same run; then one\n"
    "  character typed on page 250 and the pages laid out again as the driver finds\n"
    "  them, beside the full layout, in Courier and in Times and Helvetica; the same\n"
    "  character typed with quick formatting on page 250 shown on the screen, beside\n"
    "  the full layout; and LibreOffice converting the same text, as RTF, to PDF.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("pages_bench")) return 1;
  const auto paras = BenchParagraphs(4400);
  Times courier, mixed;
  if (!measure(BenchDocument(paras), &courier) || !measure(BenchTimesHelveticaDocument(paras), &mixed)) return 1;
  report("Courier", courier);
  report("Times and Helvetica", mixed);
  const double readBest = courier.read, layoutBest = courier.layout;
  // The word processor on the same text.
  char dirName[] = "/tmp/pagesbenchXXXXXX";
  if (!mkdtemp(dirName)) return 0;
  const std::string dir = dirName;
  {
    std::ofstream rtf(dir + "/doc.rtf");
    rtf << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Nimbus Mono PS;}}\\paperw12240\\paperh15840"
        << "\\margl1440\\margr1440\\margt1440\\margb1440\n";
    for (const std::string& p : paras) rtf << "\\pard\\plain\\f0\\fs24\\sl-240 " << p << "\\par\n";
    rtf << "}\n";
  }
  const std::string cmd = "cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                          "/profile --headless --convert-to pdf doc.rtf >/dev/null 2>&1";
  auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double office = BenchSeconds(t0);
  if (rc == 0) std::printf("  LibreOffice RTF to PDF %.2f s: %.1f times our read and layout\n", office, office / (readBest + layoutBest));
  else std::printf("  LibreOffice did not run (status %d)\n", rc);
  std::filesystem::remove_all(dir);
  return 0;
}
