// Recalculation dump: random sheets built, changed and recalculated in both calculation
// modes, printing after every change the calculation and screen lists in order and the
// obsolete count, then the order in which the recalculation computed cells and every
// cell's kind, value (a text result as its text: string ids follow the order in which
// texts were made), flags and redraw bits. Two builds of the engine that print the same
// dump recalculate alike. Usage: recalc_dump [sheets] [seed] [copied]. With "copied"
// the sheets are larger, without RAND, and mostly made of formulas copied down and
// across with long sums, so that one change makes much of a sheet obsolete.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "evalsheet.h"
#include "recalc.h"
#include "shared.h"
#include "zarray.h"

// The link wraps the engine's cell computation so that the order of computation
// (from the calculation driver) can be printed.
extern "C" int __real__Z11ComputeCellP3SSXjiii(SSX* ctx, uint32_t cellId, int col, int row, int sheet);
// It also fixes the clock that RAND seeds itself from, so that its values tell the
// order in which it was computed. RAND seeds itself once per context, and a context
// may take the place in memory of the one before, so every sheet starts the random
// source afresh as a new context would.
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

// A formula made of its parts in order, appended in steps.
std::string formula(std::initializer_list<std::string> parts) {
  std::string text(1, '=');
  for (const std::string& part : parts) text += part;
  return text;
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
      // The picks are made from the last operand back, the order the dumps of
      // earlier builds were made in.
      case 4: {
        const std::string add = std::to_string(pick(9));
        return formula({ref(), "+", add});
      }
      case 5: {
        const std::string right = ref();
        return formula({ref(), "*", right});
      }
      case 6: case 7: return "=SUM(" + range() + ")";
      case 8: return "=IF(" + ref() + ">5," + ref() + "," + std::to_string(pick(5)) + ")";
      case 9: return formula({ref(), "+RAND()"});
      case 10: return "=MAX(" + range() + ")-" + ref();
      case 11: return "=COUNT(" + range() + ")+" + ref();
      case 12: return formula({ref(), "&\"x\""});
      default: {
        const std::string third = ref(), second = ref();
        return formula({ref(), "-", second, "+", third});
      }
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
        std::printf(" %s id %u kind %d", cellName(s, c, r).c_str(), id, o->kind);
        if (o->kind == SS_KIND_FORM_TEXT) {
          const char* t = StrText(ctx, uint32_t(o->value));
          std::printf(" text \"%s\"", t ? t : "");
        } else {
          std::printf(" value %.17g", o->value);
        }
        std::printf(" flags %u flags2 %u changed %u array %u\n", o->flags(), o->flags2, o->changed, o->arrayNum);
      }
    }
}

// The copied sheets: 60 rows of 40 columns on two sheets. Column A of sheet A holds
// numbers; every other column holds one formula copied down it, reading only cells to
// its left, above it or on sheet A from sheet B (a text result only at the end of a
// chain: the columns after it read the last column of numbers), so that the sheet has no circle unless
// the sheet is one of the few given a formula that reads forward.
struct CopiedGen : Gen {
  using Gen::Gen;
  // The formula of column c (c > 0) of a sheet at row r, from the column's pattern;
  // "left" is the nearest column to the left whose formulas give numbers.
  std::string formula(int pattern, int sheet, int c, int r, int k, int number) {
    const std::string left = cellName(sheet, number, r);
    const std::string up = r ? cellName(sheet, c, r - 1) : cellName(sheet, number, 0);
    const std::string other = sheet ? "A:" + cellName(0, c, r) : cellName(0, number, r);
    const std::string rowSpan = cellName(sheet, 0, r) + ".." + colName(c - 1) + std::to_string(r + 1);
    const std::string colSpan = cellName(sheet, number, 0) + ".." + colName(number) + std::to_string(r + 1);
    switch (pattern) {
      case 0: return "=" + left + "+" + std::to_string(k);
      case 1: return "=" + up + "+" + left;
      case 2: return "=SUM(" + rowSpan + ")";
      case 3: return "=SUM(" + colSpan + ")-" + up;
      case 4: return "=$A$1*" + left + "-" + other;
      case 5: return "=IF(" + left + ">" + std::to_string(k * 10) + "," + up + "," + std::to_string(k) + ")";
      case 6: return "=MAX(" + colSpan + ")-COUNT(" + rowSpan + ")";
      case 7: return "=IF(" + left + ">" + std::to_string(k * 10) + ",\"hi\",\"lo\")&\"x\"";
      default: return "=" + other + "-" + left;
    }
  }
};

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

// A sheet being dumped: its RAND numbers start alike, and the order its cells are
// computed in is recorded while it lives.
struct DumpedSheet {
  EvalSheet s;
  std::vector<uint32_t> order;
  explicit DumpedSheet(int mode) {
    std::srand(unsigned(std::time(nullptr)));
    s.ctx->doc->calcMode = int16_t(mode);
    computed = &order;
  }
  ~DumpedSheet() { computed = nullptr; }
};

void oneSheet(unsigned seed, int mode) {
  Gen g(seed);
  DumpedSheet d(mode);
  EvalSheet& s = d.s;
  std::vector<uint32_t>& order = d.order;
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
}

void copiedSheet(unsigned seed, int mode) {
  CopiedGen g(seed);
  DumpedSheet d(mode);
  EvalSheet& s = d.s;
  std::vector<uint32_t>& order = d.order;
  kRows = 60;
  kCols = 40;
  std::printf("== copied sheet %u mode %d\n", seed, mode);
  for (int r = 0; r < kRows; ++r) s.put(cellName(0, 0, r).c_str(), std::to_string(g.pick(20)).c_str());
  for (int sheet = 0; sheet < kSheets; ++sheet)
    for (int c = sheet ? 0 : 1, lastNumber = 0; c < kCols; ++c) {
      const int pattern = g.pick(9), k = g.pick(9);
      if (sheet && c == 0) {
        for (int r = 0; r < kRows; ++r) s.put(cellName(1, 0, r).c_str(), ("=A:A" + std::to_string(r + 1) + "*2").c_str());
        continue;
      }
      for (int r = 0; r < kRows; ++r)
        s.put(cellName(sheet, c, r).c_str(), g.formula(pattern, sheet, c, r, k, lastNumber).c_str());
      if (pattern != 7) lastNumber = c;
    }
  // One sheet in four reads forward once, which may close a circle.
  if (g.pick(4) == 0) {
    const int c = g.pick(kCols - 1) + 1, r = g.pick(kRows);
    s.put(cellName(0, c, r).c_str(), plusOne(cellName(0, c + g.pick(kCols - c), g.pick(kRows))).c_str());
  }
  recalcAndDump(s, order);
  for (int change = 0; change < 16; ++change) {
    // Mostly a new number at the root or in column A; now and then a formula.
    const int pick = g.pick(8);
    std::string at, e;
    if (pick == 0) {
      at = cellName(0, g.pick(kCols - 1) + 1, g.pick(kRows));
      const int c = 1 + g.pick(kCols - 1);
      e = g.formula(g.pick(9), 0, c, g.pick(kRows), g.pick(9), c - 1);
    } else {
      at = pick < 3 ? "A1" : cellName(0, 0, g.pick(kRows));
      e = std::to_string(g.pick(30));
    }
    std::printf("-- put %s %s\n", at.c_str(), e.c_str());
    s.put(at.c_str(), e.c_str());
    recalcAndDump(s, order);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int sheets = argc > 1 ? std::atoi(argv[1]) : 300;
  const unsigned seed = argc > 2 ? unsigned(std::atoi(argv[2])) : 1;
  const bool copied = argc > 3 && std::string(argv[3]) == "copied";
  for (int i = 0; i < sheets; ++i)
    for (int mode : {0, 1}) {
      if (copied) copiedSheet(seed + unsigned(i), mode);
      else oneSheet(seed + unsigned(i), mode);
    }
  return 0;
}
