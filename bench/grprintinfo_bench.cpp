// Speed of fitting a drawing onto a new page: the page set-up function changing a page
// of 8500 x 11000 to 8264 x 11694 and back, stretching 10,000 rectangles each time
// (with its undo step), beside a plain loop that moves the same rectangles by the same
// transform with updatePart in the same run. Prints the best of 15 runs of each and
// the ratio (target: at most 1.5).
//
//   grprintinfo_bench [things]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "geshell.h"
#include "getools.h"
#include "grmacro.h"
#include "kvvalue.h"

namespace {

void addRect(GE* ge, int x, int y) {
  thing* t = makeThing(ge, RECTANGLE, &ge->defAttr);
  const Point frame[5] = {{x, y}, {x + 50, y}, {x + 50, y + 50}, {x, y + 50}, {x, y}};
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof frame)), nullptr};
  std::memcpy(t->paths[0].pts, frame, sizeof frame);
  t->npaths = 1;
  calcExtents(ge, t);
  tAddToPaintList(ge, t, -1, 1);
}

KelData setUp(double width, double height) {
  KelData info = KvMakeArray(16);
  info = KvAddFloatToArray(info, 14, width);
  info = KvAddFloatToArray(info, 15, height);
  KelData args = KvMakeArray(3);
  args = KvAddIntToArray(args, 0, 3);
  args = KvAddIntToArray(args, 1, 1);
  return KvAddDataToArray(args, 2, info);
}

}  // namespace

const char kUsage[] =
    "usage: grprintinfo_bench [things]\n"
    "  Speed of fitting a drawing onto a new page: the page set-up function changing a\n"
    "  page of 8500 x 11000 to 8264 x 11694 and back, stretching 10,000 rectangles each\n"
    "  time (with its undo step), beside a plain loop that moves the same rectangles by\n"
    "  the same transform with updatePart in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (count < 1) {
    std::fprintf(stderr, "usage: grprintinfo_bench [things]\n");
    return 2;
  }
  GE* ge = grMainInit(76, 0, 1);
  initGE(ge, 1);
  ge->zoomX = ge->zoomY = 1000;
  GePrintInfo& p = ge->printInfo;
  p.pageX = p.pageY = 0;
  p.pageWidth = 8500, p.pageHeight = 11000;
  for (int32_t& m : p.margins) m = 0;
  for (int i = 0; i < count; i++) addRect(ge, (i * 37) % 8400, (i * 53) % 10900);
  const KelData wider = setUp(8.264, 11.694), back = setUp(8.5, 11.0);
  auto viaSetUp = [&] {
    for (KelData args : {wider, back}) {
      KelData result = KV_NULL;
      char* e = grSetPrintInfo(ge, args, &result);
      gfree(ge, e);
    }
  };
  // The same two stretches, each thing moved by the transform and measured again.
  auto plain = [&] {
    const int32_t sizes[2][2] = {{8264, 11694}, {8500, 11000}};
    int32_t from[2] = {8500, 11000};
    GroupData* g = geMembers(ge->paintList);
    for (const auto& to : sizes) {
      GeTransform& x = ge->cvt.xform;
      x = GeTransform{};
      x.scaleNumX = to[0], x.scaleDenX = from[0], x.scaleNumY = to[1], x.scaleDenY = from[1];
      x.flags = kXformX | kXformY;
      for (int i = 0; i < g->count; i++) {
        updatePart(ge, g->members[i], 0);
        calcExtents(ge, g->members[i]);
      }
      calcExtents(ge, ge->paintList);
      from[0] = to[0], from[1] = to[1];
    }
    ge->cvt.xform = GeTransform{};
  };
  const double setUpTime = bestOf(15, viaSetUp);
  const double plainTime = bestOf(15, plain);
  std::printf("page set-up, two rescales of %d things: %.6f s\n", count, setUpTime);
  std::printf("updatePart loop, the same two:          %.6f s\n", plainTime);
  std::printf("ratio: %.2f (target: at most 1.5)\n", plainTime > 0 ? setUpTime / plainTime : 0.0);
  KvFreeData(wider);
  KvFreeData(back);
  grFreeGraphic(ge);
  return 0;
}
