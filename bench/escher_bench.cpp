// The Office-drawing shape converter on 100,000 shapes of mixed types (auto-shapes,
// rectangles, ellipses, arcs, lines, free-forms), each with a full property table
// (fill and line colours, widths, dashes, arrowheads, shadow, gradients, rotation and
// flips) walked as a reader walks it, beside writing the resulting document with
// grWrite in the same run. Prints both times and the ratio; the target is at most 2.
#include <chrono>
#include <cstdio>
#include <vector>

#include "benchargs.h"
#include "cvtpage.h"
#include "escher.h"
#include "gedoc.h"
#include "grwritetime.h"

namespace {

constexpr int kShapes = 100000;

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Entry {
  int id;
  uint32_t value;
};

// The property table of shape i, in rising id order as files hold it.
std::vector<Entry> table(int i) {
  std::vector<Entry> t;
  if (i % 4 == 1) t.push_back({0x0004, uint32_t((i % 360) << 16)});
  t.push_back({0x0147, uint32_t(2000 + i % 9000)});
  t.push_back({0x0148, uint32_t(5400)});
  if (i % 5 == 0) {
    t.push_back({0x0180, 7});
    t.push_back({0x018B, uint32_t(((i % 8) * 45) << 16)});
    t.push_back({0x018C, uint32_t(i % 3 == 0 ? 50 : 0)});
  }
  t.push_back({0x0181, uint32_t(0x000000FF + ((i % 16) << 12))});
  t.push_back({0x0183, uint32_t(0x00FFFFFF)});
  t.push_back({0x01BF, 0x00100010});
  t.push_back({0x01C0, uint32_t(0x00008000 + (i % 4))});
  t.push_back({0x01CB, uint32_t(12700 * (1 + i % 4))});
  t.push_back({0x01CE, uint32_t(i % 11)});
  t.push_back({0x01D0, uint32_t(i % 6)});
  t.push_back({0x01D1, uint32_t((i + 1) % 6)});
  t.push_back({0x01FF, 0x00080008});
  t.push_back({0x0201, 0x00808080});
  t.push_back({0x0205, 25400});
  t.push_back({0x0206, 25400});
  t.push_back({0x023F, uint32_t(i % 2 ? 0x00020002 : 0x00020000)});
  return t;
}

}  // namespace

const char kUsage[] =
    "usage: escher_bench\n"
    "  The Office-drawing shape converter on 100,000 shapes of mixed types\n"
    "  (auto-shapes, rectangles, ellipses, arcs, lines, free-forms), each with a full\n"
    "  property table (fill and line colours, widths, dashes, arrowheads, shadow,\n"
    "  gradients, rotation and flips) walked as a reader walks it, beside writing the\n"
    "  resulting document with grWrite in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  EscherState es{};
  EscherOptRecord opt{};
  es.opt = &opt;
  st.escher.state = &es;
  static constexpr int kTypes[] = {1, 3, 5, 13, 19, 20, 0, 61, 96, 136, 184, 4, 9, 56, 202};
  const Point vertices[6] = {{0, 0}, {400, 0}, {500, 300}, {200, 500}, {0, 300}, {0, 0}};
  std::vector<std::vector<Entry>> tables;
  tables.reserve(kShapes);
  for (int i = 0; i < kShapes; i++) tables.push_back(table(i));

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kShapes; i++) {
    const int type = kTypes[i % std::size(kTypes)];
    const int x = (i * 37) % 8000, y = (i * 53) % 10000;
    escher_set_anchor(&ge, &st, x, y, x + 600, y + 400, 1);
    int previous = 0;
    for (const Entry& e : tables[size_t(i)]) {
      if (!escher_validate_opt_pid(e.id, previous)) break;
      EscherProcessOPT(&ge, &st, e.id, e.value, 0, 0);
      previous = e.id;
    }
    opt.flipBits = uint32_t(i % 4);
    if (type == 0) EscherAddShapePath(&ge, &st, vertices, 6);
    Extent anchor{x, y, x + 600, y + 400};
    st.escher.flags |= kEscShapePending;
    es.shapeId = 1024 + i;
    pptAddPaintObject(&ge, &st, type, &anchor);
    st.escher.flags &= uint8_t(~kEscShapePending);
    opt = EscherOptRecord{};
  }
  const double conversion = seconds(t0);

  size_t written = 0;
  const double writer = timeGrWrite(&ge, &st, &written);
  if (writer < 0) return 1;
  std::printf("conversion of %d shapes (%d things, %d gradients): %.3f s; grWrite: %zu bytes in %.3f s; ratio %.2f "
              "(target at most 2)\n",
              kShapes, es.shapeCount, ge.gradCount, conversion, written, writer, conversion / writer);
  escher_clear_pending(&ge, &st);
  gfree(&ge, es.shapes);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return 0;
}
