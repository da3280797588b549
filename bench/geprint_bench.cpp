// Speed of printing a graphic into the host's print stream: 100 pages of 1,000 things
// (filled rectangles and four-point polylines) drawn by the print job's drawing, beside
// the same polyline records written straight with the stream writer, in the same run.
// Prints the best of five of each and the ratio (target: at most 2).
//
//   geprint_bench [pages] [things a page]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gelayers.h"
#include "gepage.h"
#include "geprint.h"
#include "geshell.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvgrdevice.h"
#include "kvtext.h"

namespace {

// Fills a document with simple outlines once, then times only how they are written to one
// temporary file, first by the print job and then by direct calls to the stream writer. Both ways
// take their points from this function, so the coordinates match: i shifts the box and k picks a
// corner, the fifth repeating the first. For i = 2, k = 2 the box starts at (674, 706) and the
// result is (974, 906). The modulo keeps boxes within 6899 by 9799, inside the margins set in
// main.
Point corner(int i, int k) {
  const int x = 600 + (i * 37) % 6000, y = 600 + (i * 53) % 9000;
  const Point box[5] = {{x, y}, {x + 300, y}, {x + 300, y + 200}, {x, y + 200}, {x, y}};
  return box[k];
}

}  // namespace

const char kUsage[] =
    "usage: geprint_bench [pages] [things a page]\n"
    "  Speed of printing a graphic into the host's print stream: 100 pages of 1,000\n"
    "  things (filled rectangles and four-point polylines) drawn by the print job's\n"
    "  drawing, beside the same polyline records written straight with the stream\n"
    "  writer, in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  // Text that is not a number gives 0 from atoi, which is raised to 1, so there is always a page
  // to draw.
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int things = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
  geInstallDevice(KvGdkDevice());
  GE* ge = grMainInit(80, 0, 1);
  initGE(ge, 1);
  GePrintInfo& p = ge->printInfo;
  p.pageX = p.pageY = 0, p.pageWidth = p.paperWidth = 8500, p.pageHeight = p.paperHeight = 11000, p.bleed = 0;
  for (int32_t& m : p.margins) m = 500;
  while (ge->pageCount < pages) gAppendPage(ge);
  for (int page = 0; page < pages; page++) {
    ge->curPage = page;
    // The layer is added only to a page that has none. The index goes in by address and is read by
    // the next call, so the two must stay in this order.
    if (ge->pages[page].layerCount == 0) {
      int index = -1;
      setLayerName(ge, &ge->pages[page], &index, "Layer 1", 0);
      setPrintableLayer(ge, index, 1);
    }
    for (int i = 0; i < things; i++) {
      ThingAttr a = ge->defAttr;
      a.w[TA_FILL_FG] = 1 + i % 8, a.w[TA_FILL_TYPE] = 5, a.w[TA_FILL_PAT] = 1000, a.w[TA_SHADOW_TYPE] = 0;
      const bool rect = i % 2 == 0;
      thing* t = makeThing(ge, rect ? RECTANGLE : POLYLINE, &a);
      initAttrFlags(ge, &t->attr);
      // Five points close the rectangle on its first corner; a polyline stops at four, leaving the
      // left side open.
      const int n = rect ? 5 : 4;
      t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
      t->paths[0] = {n, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n))), nullptr};
      for (int k = 0; k < n; k++) t->paths[0].pts[k] = corner(i, k);
      t->npaths = 1;
      // The extents come from the points, so the path has to be complete before this call.
      calcExtents(ge, t);
      addToPage(ge, &ge->pages[page], t, -1);
    }
  }
  ge->curPage = 0;
  char name[] = "/tmp/geprint_benchXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 1;
  close(fd);
  const double printed = bestOf(5, [&] {
    SEinit(name);
    TmAmSE = 1;
    GEPrintDocDraw(ge, 0, 1, 0, 0);
    TmAmSE = 0;
    SEterm();
  });
  // Measured here because the second timing writes to the same name. A file that cannot be opened
  // counts as 0 bytes.
  const long printedSize = [&] {
    FILE* f = std::fopen(name, "rb");
    if (!f) return 0L;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
  }();
  // The same records straight: a page record, then one path record a thing with its
  // attribute record.
  FillPattern* attrs = kvtNewFillPattern(nullptr);
  gsetPathAttrFromAttr(ge, &ge->defAttr, attrs);
  // Sized for the longer of the two outlines and reused, so the timed loop allocates nothing for
  // points.
  std::vector<Point> pts(5);
  // The printable size is the page less a 500 margin on both sides: 8500 - 1000 = 7500 and 11000 -
  // 1000 = 10000.
  const int32_t clip[4] = {0, 0, 8500, 11000}, printable[4] = {500, 500, 7500, 10000};
  const double straight = bestOf(5, [&] {
    SEinit(name);
    for (int page = 0; page < pages; page++) {
      se_newpage(0, 8500, 11000, 500, 0, 0, 0, printable, nullptr, 0, 0, 0);
      for (int i = 0; i < things; i++) {
        const int n = i % 2 == 0 ? 5 : 4;
        for (int k = 0; k < n; k++) pts[size_t(k)] = corner(i, k);
        const path one{n, 0, pts.data(), nullptr};
        kv_se_pline(nullptr, 1, attrs, &one, clip, nullptr);
      }
    }
    SEterm();
  });
  kvtFreeFillPattern(attrs);
  unlink(name);
  std::printf("print job   %d pages of %d things: %.3f s (stream %ld bytes)\n", pages, things, printed, printedSize);
  std::printf("stream writer, the same records:  %.3f s\n", straight);
  std::printf("ratio %.2f (target at most 2)\n", printed / straight);
  grFreeGraphic(ge);
  return 0;
}
