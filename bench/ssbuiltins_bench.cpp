// The bulk built-ins through the host's registry and the macro entry against the
// engine's own calls on the same cells, in one run: 100,000 values written with
// SS_PUT_RANGE@ and read back with SS_GET_RANGE_DATA@ against PutCell and
// ssGetCellValue loops (target <= 2), and a 30,000-row two-key sort through
// SS_SORT_ROWS@ against SortRange called directly in an undo step of its own
// (target <= 1.2).
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "calltasks.h"
#include "cellput.h"
#include "evaluate.h"
#include "kvbuiltins.h"
#include "kvtaskcall.h"
#include "sheetstore.h"
#include "sort.h"
#include "undo.h"
#include "sshost.h"
#include "ssmacro.h"

namespace {

constexpr int kRows = 10000, kCols = 10, kSortRows = 30000;

double seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same rows every time: two keys of few values and a running number.
void fillSortRows(SSX* ctx) {
  std::mt19937 random(11);
  for (int r = 0; r < kSortRows; ++r) {
    const double v[3] = {double(random() % 50), double(random() % 1000), double(r)};
    for (int c = 0; c < 3; ++c) {
      const Coord at{r, int16_t(c), 1};
      PutCell(ctx, 2, &at, SS_KIND_NUMBER, v[c], 0, 0, 0);
    }
  }
}

}  // namespace

const char kUsage[] =
    "usage: ssbuiltins_bench\n"
    "  The bulk built-ins through the host's registry and the macro entry against the\n"
    "  engine's own calls on the same cells, in one run: 100,000 values written with\n"
    "  SS_PUT_RANGE@ and read back with SS_GET_RANGE_DATA@ against PutCell and\n"
    "  ssGetCellValue loops (target <= 2), and a 30,000-row two-key sort through\n"
    "  SS_SORT_ROWS@ against SortRange called directly in an undo step of its own\n"
    "  (target <= 1.2).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  SSCallTasks tasks;
  SSX* ctx = tasks.ctx;
  VfyContext(tasks.sheet);
  SetCurSSTask(tasks.sheet);
  int failures = 0;

  // Values and the argument arrays.
  KelData rows = KvMakeArray(kRows);
  for (int r = 0; r < kRows; ++r) {
    KelData row = KvMakeArray(kCols);
    for (int c = 0; c < kCols; ++c) row = KvAddFloatToArray(row, c, r * 0.5 + c);
    rows = KvAddArrayToArray(rows, r, row);
  }
  KelData put = KvAddDataToArray(KvAddStrToArray(KvMakeArray(2), 0, "A1..J10000"), 1, rows);
  KelData get = KvAddStrToArray(KvMakeArray(1), 0, "A1..J10000");
  const KelBuiltin* putRange = KelFindBuiltin("SS_PUT_RANGE@");
  const KelBuiltin* getRange = KelFindBuiltin("SS_GET_RANGE_DATA@");

  const double direct = bestOf(3, [&] {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const Coord at{r, int16_t(c), 0};
        PutCell(ctx, 2, &at, SS_KIND_NUMBER, r * 0.5 + c, 0, 0, 0);
      }
    double sum = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        CellValue v{};
        ssGetCellValue(ctx, 0, c, r, 0, &v, 0);
        sum += v.value;
      }
    if (sum <= 0) ++failures;
  });
  VfyContext(tasks.caller);
  const double entry = bestOf(3, [&] {
    KelData r = KV_NULL;
    KelCallError e;
    failures += !KelCallBuiltin(*putRange, put, &r, &e);
    KvFreeData(r);
    failures += !KelCallBuiltin(*getRange, get, &r, &e);
    if (KvArraySize(r) != kRows) ++failures;
    KvFreeData(r);
  });
  VfyContext(0);
  std::printf("100,000 values: SS_PUT_RANGE@ + SS_GET_RANGE_DATA@ %.3f s, PutCell + ssGetCellValue %.3f s, "
              "ratio %.2f (target <= 2)\n",
              entry, direct, entry / direct);

  // Sorting on sheet B, refilled before each run.
  VfyContext(tasks.sheet);
  const Rng range{0, kSortRows - 1, 0, 1, 2, 1};
  double sortDirect = 1e30, sortEntry = 1e30;
  KelData sort = KvMakeArray(5);
  sort = KvAddStrToArray(sort, 0, "B:A1..B:C30000");
  sort = KvAddStrToArray(sort, 1, "B:A1");
  sort = KvAddIntToArray(sort, 2, 0);
  sort = KvAddStrToArray(sort, 3, "B:B1");
  sort = KvAddIntToArray(sort, 4, 1);
  const KelBuiltin* sortRows = KelFindBuiltin("SS_SORT_ROWS@");
  for (int run = 0; run < 3; ++run) {
    VfyContext(tasks.sheet);
    fillSortRows(ctx);
    // Journalled as the sort command journals it, so both keep their undo.
    sortDirect = std::min(sortDirect, seconds([&] {
                            UndoStart(ctx, 26);
                            SortRange(ctx, &range, 1, 0, 1, -1, 1, 0, 1, 0);
                            UndoEnd(ctx);
                          }));
    fillSortRows(ctx);
    VfyContext(tasks.caller);
    sortEntry = std::min(sortEntry, seconds([&] {
                           KelData r = KV_NULL;
                           KelCallError e;
                           failures += !KelCallBuiltin(*sortRows, sort, &r, &e);
                           KvFreeData(r);
                         }));
    VfyContext(0);
  }
  // Both runs sorted the same rows the same way.
  VfyContext(tasks.sheet);
  for (int r = 1; r < kSortRows; ++r) {
    const uint32_t a = GetCell(ctx, 0, r - 1, 1), b = GetCell(ctx, 0, r, 1);
    if (a && b && CellPtr(ctx, a)->value > CellPtr(ctx, b)->value) {
      ++failures;
      break;
    }
  }
  VfyContext(0);
  std::printf("30,000-row sort: SS_SORT_ROWS@ %.3f s, SortRange %.3f s, ratio %.2f (target <= 1.2)%s\n", sortEntry,
              sortDirect, sortEntry / sortDirect, failures ? ", calls failed" : "");
  KvFreeData(put);
  KvFreeData(get);
  KvFreeData(sort);
  return failures ? 1 : 0;
}
