// The remote client's messages in one run: a page sent whole beside the difference
// messages one typed character gives for it, in bytes of their macro-data text and
// in building time. Prints both and their ratios (target: the differences at most a
// tenth of the whole page in both).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "dscache.h"
#include "dsmain.h"
#include "dsremote.h"
#include "dsupdate.h"
#include "fmmain.h"
#include "fmutils.h"
#include "kvdatafile.h"
#include "kvjava.h"
#include "layoutbench.h"
#include "wpbead.h"
#include "wptop.h"

namespace {

size_t bytesOf(KelData v) {
  char* text = nullptr;
  int n = 0;
  KelWriteDataToBuf(v, &text, &n);  // the writer's own buffer
  return size_t(n);
}

size_t noticeBytes() {
  size_t n = 0;
  for (const KvJavaNotice& notice : KvJavaNotices()) n += bytesOf(notice.value);
  return n;
}

}  // namespace

const char kUsage[] =
    "usage: dsremote_bench\n"
    "  The remote client's messages in one run: a page sent whole beside the difference\n"
    "  messages one typed character gives for it, in bytes of their macro-data text and\n"
    "  in building time.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("dsremote_bench")) return 1;
  double read = 1e30;
  WPX* wp = BenchReadTimed("dsremote_bench", BenchDocument(BenchParagraphs(12)), &read);
  if (!wp) return 1;
  WpJavaAttach(wp);
  DsInitWpInstance(wp, 0, 0, 8500, 11000);
  FmInit(wp);
  FmFormatDoc(wp);
  DsDisplay* d = wp->display;
  if (!d || d->dispPageCount < 1) {
    std::fprintf(stderr, "dsremote_bench: no page in the cache\n");
    return 1;
  }
  size_t wholeBytes = 0;
  const double whole = bestOf(20, [&] {
    KelData page = DsCreateKelPageForJava(wp, &d->dispPages[0]);
    wholeBytes = bytesOf(page);
    KvFreeData(page);
  });
  // The page as the client holds it, then one character typed in its middle.
  FmPage held{};
  DsCopyDisplayPage(wp, &d->dispPages[0], &held);
  held.dsWords[2] = 1;
  int bead = 0;
  for (int b = 1, seen = 0; b < wp->numBeads && !bead; ++b)
    if (WpClassOf(wp, b) == ED_TEXT && ++seen == 3) bead = b;
  wp->selStart = wp->selEnd = {bead, 30};
  DjUpdatePageHook = nullptr;
  WpInsertWTextAtCursor(wp, "x", false, false);
  FmFormatDoc(wp);
  FmPage* now = DsPageFromCache(wp, &wp->pages[0]);
  if (!now) return 1;
  size_t diffBytes = 0;
  int notices = 0;
  const double diff = bestOf(20, [&] {
    KvJavaClearNotices();
    DjUpdatePage(wp, &held, now);
    diffBytes = noticeBytes();
    notices = int(KvJavaNotices().size());
  });
  KvJavaClearNotices();
  std::printf("whole page: %zu bytes, %.1f us\nafter one typed character: %d notices, %zu bytes, %.1f us\n"
              "ratios: bytes %.3f, time %.3f (target <= 0.1)\n",
              wholeBytes, whole * 1e6, notices, diffBytes, diff * 1e6, double(diffBytes) / double(wholeBytes),
              diff / whole);
  FmCleanPage(wp, &held);
  WpFreeGlobalStruct(wp);
  return 0;
}
