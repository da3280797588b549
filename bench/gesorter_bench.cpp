// Speed of the slide sorter: 100 slides of 40 things each drawn as the sorter's
// miniatures (each with its slide number), beside the same pages drawn at the
// miniatures' zoom into the same boxes without the sorter, in the same run, into the
// print stream's device. Prints the best of five of each and the ratio (target: at
// most 1.5).
//
//   gesorter_bench [slides] [things a slide]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "fontsuite.h"
#include "gelayers.h"
#include "gepage.h"
#include "geprint.h"
#include "geshell.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvprint.h"
#include "kvgrdevice.h"

// Fills the slides with rectangles, switches the document to the sorter view and draws the members
// of the resulting view list into the print stream in two ways: through scaleSelfInset and through
// printMiniature. Both loops get their boxes from the same helper, so the cost of working them out
// falls on both sides. The slides have to be filled before the view list is built, and that list
// then serves all the passes. A last untimed pass exists only to measure the sorter's stream.
const char kUsage[] =
    "usage: gesorter_bench [slides] [things a slide]\n"
    "  Speed of the slide sorter: 100 slides of 40 things each drawn as the sorter's\n"
    "  miniatures (each with its slide number), beside the same pages drawn at the\n"
    "  miniatures' zoom into the same boxes without the sorter, in the same run, into\n"
    "  the print stream's device.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int slides = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int things = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
  if (!startTestFontLayer()) return 1;
  geInstallDevice(KvGdkDevice());
  GE* ge = grMainInit(81, 0, 1);
  initGE(ge, 1);
  GePrintInfo& p = ge->printInfo;
  p.pageX = p.pageY = 0, p.pageWidth = p.paperWidth = 11000, p.pageHeight = p.paperHeight = 8500, p.bleed = 0;
  for (int32_t& m : p.margins) m = 500;
  // The box arithmetic below divides by 1000, so this zoom maps document units to device units one
  // to one.
  ge->zoomX = ge->zoomY = 1000;
  const int32_t window[4] = {0, 0, 16000, 12000};
  std::copy(window, window + 4, ge->winRect);
  while (ge->pageCount < slides) gAppendPage(ge);
  for (int page = 0; page < slides; page++) {
    ge->curPage = page;
    int layer = -1;
    setLayerName(ge, &ge->pages[page], &layer, "Layer 1", 0);
    setPrintableLayer(ge, layer, 1);
    for (int i = 0; i < things; i++) {
      ThingAttr a = ge->defAttr;
      a.w[TA_FILL_FG] = 1 + i % 8, a.w[TA_FILL_TYPE] = 5, a.w[TA_FILL_PAT] = 1000, a.w[TA_SHADOW_TYPE] = 0;
      thing* t = makeThing(ge, RECTANGLE, &a);
      initAttrFlags(ge, &t->attr);
      // The modulo keeps the boxes within 9899 by 7799, inside the 500 margins of the 11000 by
      // 8500 page. Thing 39 starts at x = 600 + 1443 = 2043, y = 600 + 2067 = 2667.
      const int x = 600 + (i * 37) % 9000, y = 600 + (i * 53) % 7000;
      const Point box[5] = {{x, y}, {x + 300, y}, {x + 300, y + 200}, {x, y + 200}, {x, y}};
      t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
      t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * 5)), nullptr};
      // The corners are copied because box is gone at the end of this turn, while the thing stays
      // on the page.
      std::copy(box, box + 5, t->paths[0].pts);
      t->npaths = 1;
      calcExtents(ge, t);
      addToPage(ge, &ge->pages[page], t, -1);
    }
  }
  ge->docKind = 2;
  ge->presView = 3;
  grUpdatePagelist(ge);
  // This pointer is used up to the last pass, so the view list must not be rebuilt before then.
  const GroupData* minis = geMembers(&ge->viewList->group);
  char name[] = "/tmp/gesorter_benchXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 1;
  close(fd);
  // Turns a miniature's area into device units: less the view origin, times the zoom, plus the
  // window origin. At zoom 500 an edge 3000 from the view origin lands 1500 from the window's. The
  // product is taken in 64 bits because a coordinate times the zoom can pass 32 bits. The thing's
  // data must be an InsetData, as the cast is not checked.
  const auto deviceBox = [&](const thing* t, int32_t* box) {
    const Extent& a = static_cast<const InsetData*>(t->data)->area;
    box[0] = int32_t(int64_t(a.left - ge->viewX) * ge->zoomX / 1000) + ge->winRect[0];
    box[1] = int32_t(int64_t(a.top - ge->viewY) * ge->zoomY / 1000) + ge->winRect[1];
    box[2] = int32_t(int64_t(a.right - ge->viewX) * ge->zoomX / 1000) + ge->winRect[0];
    box[3] = int32_t(int64_t(a.bottom - ge->viewY) * ge->zoomY / 1000) + ge->winRect[1];
  };
  const int32_t sheet[4] = {0, 0, 16000, 12000};
  // Stays on through both timings and the untimed pass, and is cleared only after the last SEterm.
  TmAmSE = 1;
  const double sorter = bestOf(5, [&] {
    SEinit(name);
    se_newpage(0, 16000, 12000, 500, 0, 0, 0, sheet, nullptr, 0, 0, 0);
    for (int i = 0; i < minis->count; i++) {
      int32_t box[4];
      deviceBox(minis->members[i], box);
      scaleSelfInset(ge, minis->members[i], box);
    }
    SEterm();
  });
  const double pages = bestOf(5, [&] {
    SEinit(name);
    se_newpage(0, 16000, 12000, 500, 0, 0, 0, sheet, nullptr, 0, 0, 0);
    for (int i = 0; i < minis->count; i++) {
      int32_t box[4];
      deviceBox(minis->members[i], box);
      printMiniature(ge, minis->members[i], box);
    }
    SEterm();
  });
  const auto streamSize = [&] {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0L;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
  };
  // Read before the next SEinit reuses the name; at this point the file holds the output of the
  // last printMiniature run.
  const long pagesSize = streamSize();
  // The second timing wrote over the sorter's stream, so the sorter is drawn once more, outside
  // the timing, to get its size.
  SEinit(name);
    se_newpage(0, 16000, 12000, 500, 0, 0, 0, sheet, nullptr, 0, 0, 0);
  for (int i = 0; i < minis->count; i++) {
    int32_t box[4];
    deviceBox(minis->members[i], box);
    scaleSelfInset(ge, minis->members[i], box);
  }
  SEterm();
  const long sorterSize = streamSize();
  TmAmSE = 0;
  unlink(name);
  std::printf("print streams: sorter %ld bytes, pages %ld bytes\n", sorterSize, pagesSize);
  std::printf("slide sorter, %d miniatures of %d things: %.4f s\n", slides, things, sorter);
  std::printf("the same pages at the miniatures' zoom:    %.4f s\n", pages);
  std::printf("ratio %.2f (target at most 1.5)\n", sorter / pages);
  grFreeGraphic(ge);
  return 0;
}
