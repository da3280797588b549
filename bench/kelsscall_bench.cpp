// SS_GET_CELL@ through the host's registry and the macro entry against GiveCellToKel
// called directly on the same cells, 1,000,000 calls each, in one run.
#include <cstdio>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "calltasks.h"
#include "cellput.h"
#include "kelcells.h"
#include "kelnatives.h"
#include "kvbuiltins.h"
#include "kvtaskcall.h"
#include "sshost.h"
#include "ssmacro.h"
#include "ssxinit.h"

// Fills 1,000 number cells and makes a one-element argument array with the A1 text of each. The
// direct loop hands that element to GiveCellToKel in the sheet's context, while the other passes
// the whole array to the SS_GET_CELL@ builtin from the caller task's context. Both loops free
// every result, so that cost is in both times.
const char kUsage[] =
    "usage: kelsscall_bench\n"
    "  SS_GET_CELL@ through the host's registry and the macro entry against\n"
    "  GiveCellToKel called directly on the same cells, 1,000,000 calls each, in one\n"
    "  run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  constexpr int kCalls = 1000000, kCells = 1000;
  SSCallTasks tasks;
  const int sheet = tasks.sheet, caller = tasks.caller;
  SSX* ctx = tasks.ctx;
  VfyContext(sheet);
  std::vector<KelData> cells;
  for (int i = 0; i < kCells; ++i) {
    // Coord counts rows and columns from 0 and the A1 text counts rows from 1: i = 123 is row 12,
    // column 3, holds 153.75 and is named "D13".
    Coord at{i / 10, int16_t(i % 10), 0};
    PutCell(ctx, 2, &at, SS_KIND_NUMBER, i * 1.25, 0, 0, 0);
    const std::string a1 = std::string(1, char('A' + i % 10)).append(std::to_string(i / 10 + 1));
    cells.push_back(KvAddStrToArray(KvMakeArray(1), 0, a1.c_str()));
  }
  // The sheet is made the current one before either loop runs.
  SetCurSSTask(sheet);
  const KelBuiltin* getCell = KelFindBuiltin("SS_GET_CELL@");
  int failures = 0;
  const double direct = bestOf(3, [&] {
    for (int i = 0; i < kCalls; ++i)
      KvFreeData(GiveCellToKel(ctx, KvArrayElement(cells[size_t(i % kCells)], 0), KV_NULL));
  });
  VfyContext(caller);
  const double entry = bestOf(3, [&] {
    for (int i = 0; i < kCalls; ++i) {
      KelData r;
      KelCallError e;
      failures += !KelCallBuiltin(*getCell, cells[size_t(i % kCells)], &r, &e);
      KvFreeData(r);
    }
  });
  VfyContext(0);
  for (KelData d : cells) KvFreeData(d);
  std::printf("SS_GET_CELL@ through the entry %.3f s, GiveCellToKel %.3f s, ratio %.2f (target <= 2)%s\n", entry,
              direct, entry / direct, failures ? ", calls failed" : "");
  // The status depends on failed calls alone, not on the ratio.
  return failures ? 1 : 0;
}
