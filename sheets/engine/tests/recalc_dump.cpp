// Recalculation dump: random sheets built, changed and recalculated in both calculation
// modes, printing after every change the calculation and screen lists in order and the
// obsolete count, then the order in which the recalculation computed cells and every
// cell's kind, value, flags and redraw bits. Two builds of the engine that print the
// same dump recalculate alike. Usage: recalc_dump [sheets] [seed].
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "evalsheet.h"
#include "recalc.h"
#include "zarray.h"

// The link wraps the engine's cell computation so that the order of computation
// (from the calculation driver) can be printed.
extern "C" int __real__Z11ComputeCellP3SSXjiii(SSX* ctx, uint32_t cellId, int col, int row, int sheet);
// It also fixes the clock that RAND seeds itself from, so that its values tell the
// order in which it was computed.
namespace {
std::vector<uint32_t>* computed = nullptr;
}
extern "C" time_t __wrap_time(time_t* out) {
  if (out) *out = 1000000;
  return 1000000;
}
extern "C" int __wrap__Z11ComputeCellP3SSXjiii(SSX* ctx, uint32_t cellId, int col, int row, int sheet) {
  if (computed) computed->push_back(cellId);
  return __real__Z11ComputeCellP3SSXjiii(ctx, cellId, col, row, sheet);
}

namespace {

// A sheet's shape: small, wide (ranges over more grid columns than a grid map has) or
// tall (over more rows), so that ranges fold onto their sheet's grid map.
int kRows = 9, kCols = 7;
constexpr int kSheets = 2;

std::string colName(int c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}
std::string cellName(int sheet, int col, int row, bool absolute = false) {
  std::string s = sheet ? "B:" : "";
  return s + (absolute ? "$" : "") + colName(col) + (absolute ? "$" : "") + std::to_string(row + 1);
}

struct Gen {
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  int pick(int n) { return int(rng() % unsigned(n)); }
  std::string ref() { return cellName(pick(kSheets), pick(kCols), pick(kRows), pick(4) == 0); }
  std::string range() {
    const int s = pick(kSheets), c1 = pick(kCols), r1 = pick(kRows);
    const int c2 = c1 + pick(kCols - c1), r2 = r1 + pick(kRows - r1);
    std::string a = cellName(s, c1, r1), b = colName(c2) + std::to_string(r2 + 1);
    if (pick(6) == 0 && s == 0) return a + "..B:" + b;   // over both sheets
    return a + ".." + b;
  }
  std::string entry() {
    switch (pick(14)) {
      case 0: case 1: case 2: return std::to_string(pick(20));
      case 3: return "abc";
      case 4: return "=" + ref() + "+" + std::to_string(pick(9));
      case 5: return "=" + ref() + "*" + ref();
      case 6: case 7: return "=SUM(" + range() + ")";
      case 8: return "=IF(" + ref() + ">5," + ref() + "," + std::to_string(pick(5)) + ")";
      case 9: return "=" + ref() + "+RAND()";
      case 10: return "=MAX(" + range() + ")-" + ref();
      case 11: return "=COUNT(" + range() + ")+" + ref();
      case 12: return "=" + ref() + "&\"x\"";
      default: return "=" + ref() + "-" + ref() + "+" + ref();
    }
  }
};

void printQueue(const char* name, const SSX::CalcQueue& q) {
  std::printf("%s:", name);
  for (const CalcNode* n = q.head; n; n = n->next) std::printf(" %u", n->cell);
  std::printf("\n");
}

void dumpCells(SSX* ctx) {
  for (int s = 0; s < kSheets; ++s)
    for (int r = 0; r < kRows; ++r) {
      const zArrayHdr* row = ssGetRowP(ctx, s, r);
      std::printf("row %d %d flags %u\n", s, r, row ? row->flags & 0xFF : 999u);
      for (int c = 0; c < kCols; ++c) {
        const uint32_t id = GetCell(ctx, c, r, s);
        const CellObj* o = CellPtr(ctx, id);
        if (!o) continue;
        std::printf(" %s id %u kind %d value %.17g flags %u flags2 %u changed %u array %u\n",
                    cellName(s, c, r).c_str(), id, o->kind, o->value, o->flags(), o->flags2, o->changed,
                    o->arrayNum);
      }
    }
}

void recalcAndDump(EvalSheet& s, std::vector<uint32_t>& order) {
  printQueue("screen", s.ctx->screenQueue);
  printQueue("calc", s.ctx->calcQueue);
  std::printf("obsolete %d\n", s.ctx->obsCount);
  order.clear();
  s.recalc();
  std::printf("computed:");
  for (uint32_t id : order) std::printf(" %u", id);
  std::printf("\nobsolete after %d\n", s.ctx->obsCount);
  dumpCells(s.ctx);
}

void oneSheet(unsigned seed, int mode) {
  Gen g(seed);
  EvalSheet s;
  s.ctx->doc->calcMode = int16_t(mode);
  // RAND seeds itself once per spreadsheet context, told apart by its address; a sheet
  // whose context lands where the last one was would go on with the last one's
  // numbers. Seeding here, from the same fixed clock, starts every sheet alike.
  std::srand(unsigned(time(nullptr)));
  std::vector<uint32_t> order;
  computed = &order;
  static const int shapes[3][2] = {{9, 7}, {5, 40}, {130, 3}};
  kRows = shapes[seed % 3][0];
  kCols = shapes[seed % 3][1];
  std::printf("== sheet %u mode %d\n", seed, mode);
  for (int k = 0; k < kRows * kCols * kSheets * 3 / 4; ++k) {
    const std::string at = cellName(g.pick(kSheets), g.pick(kCols), g.pick(kRows));
    s.put(at.c_str(), g.entry().c_str());
  }
  recalcAndDump(s, order);
  for (int change = 0; change < 16; ++change) {
    const std::string at = cellName(g.pick(kSheets), g.pick(kCols), g.pick(kRows));
    const std::string e = g.pick(3) ? std::to_string(g.pick(30)) : g.entry();
    std::printf("-- put %s %s\n", at.c_str(), e.c_str());
    s.put(at.c_str(), e.c_str());
    recalcAndDump(s, order);
  }
  computed = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int sheets = argc > 1 ? std::atoi(argv[1]) : 300;
  const unsigned seed = argc > 2 ? unsigned(std::atoi(argv[2])) : 1;
  for (int i = 0; i < sheets; ++i)
    for (int mode : {0, 1}) oneSheet(seed + unsigned(i), mode);
  return 0;
}
