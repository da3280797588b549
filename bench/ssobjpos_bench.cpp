// Document positions and object re-layout on a sheet of 30,000 rows of varied
// heights: 1,000,000 cell-to-document lookups beside indexing prefix-sum arrays of
// the same row heights and column widths for the same rectangles, and the re-layout of 1,000 objects after a
// row insert beside recomputing their rectangles from the same anchors. Prints the
// times and the ratios (targets: lookups at most 3 times the array, re-layout at most
// 2 times the recomputation). Each side is timed by the processor time of this thread,
// best of several runs: on a loaded machine a run of a few milliseconds is otherwise
// timed with the other processes it waited behind.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchargs.h"
#include "docpos.h"
#include "objgeom.h"
#include "sheetdoc.h"
#include "ssobj.h"
#include "startup.h"
#include "structure.h"

namespace {

constexpr int kRows = 30000, kLookups = 1000000, kObjects = 1000, kRuns = 7;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The least processor time of the runs of the work.
template <class Fn>
double bestCpuOf(int runs, Fn work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double t0 = threadSeconds();
    work();
    best = std::min(best, threadSeconds() - t0);
  }
  return best;
}

}  // namespace

const char kUsage[] =
    "usage: ssobjpos_bench\n"
    "  Document positions and object re-layout on a sheet of 30,000 rows of varied\n"
    "  heights: 1,000,000 cell-to-document lookups beside indexing prefix-sum arrays of\n"
    "  the same row heights and column widths for the same rectangles, and the\n"
    "  re-layout of 1,000 objects after a row insert beside recomputing their\n"
    "  rectangles from the same anchors.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  SheetDoc d;
  SSX* ctx = d.ctx;
  const uint32_t view = ctx->curWin->view;
  for (int r = 0; r < kRows; ++r) SSSetRowHeight(ctx, view, r, 10 + (r * 7) % 23, 0);
  ssUpdateRowColDocPosition(ctx, view);
  std::vector<int64_t> rowStart(SS_LAST_ROW + 2), colStart(SS_NUM_COLS + 1);
  for (int r = 0; r <= SS_LAST_ROW; ++r) rowStart[size_t(r) + 1] = rowStart[size_t(r)] + ssGetSplRowHeight(ctx, view, r);
  for (int c = 0; c < SS_NUM_COLS; ++c) colStart[size_t(c) + 1] = colStart[size_t(c)] + ssGetSplColWidth(ctx, view, c);
  // The same pseudo-random cells for both.
  std::vector<Coord> cells(kLookups);
  uint32_t seed = 12345;
  for (Coord& c : cells) {
    seed = seed * 1103515245 + 12345;
    c = Coord{int32_t((seed >> 8) % kRows), int16_t((seed >> 4) % 200), 0};
  }
  // Both sides answer the cell's whole rectangle, its place and its size, all four
  // of them used.
  int64_t sink = 0, check = 0;
  const double tTable = bestCpuOf(kRuns, [&] {
    for (const Coord& c : cells) {
      const SSRect r = SSCvtCellToDocLoc(ctx, c);
      sink += r.x + 3 * r.y + 5 * r.width + 7 * r.height;
    }
  });
  const double tArray = bestCpuOf(kRuns, [&] {
    for (const Coord& c : cells) {
      const size_t col = size_t(c.col), row = size_t(c.row);
      const int64_t x = colStart[col], y = rowStart[row];
      check += x + 3 * y + 5 * (colStart[col + 1] - x) + 7 * (rowStart[row + 1] - y);
    }
  });
  // 1,000 objects over the sheet; the insert moves them all and lays them out again.
  std::vector<SSObj*> objs;
  for (int i = 0; i < kObjects; ++i) {
    SSObj* o = SSCreateObj(ctx, ("Obj" + std::to_string(i)).c_str(), SSOBJ_GRAPHICS, nullptr, 0, 0);
    const int row = 10 + i * 25, col = i % 50;
    o->rng = Rng{row, row + 3, int16_t(col), 0, int16_t(col + 2), 0};
    o->botXOff = o->botYOff = 0.5;
    const SSRect r = ssGetObjDocPos(ctx, view, &o->rng, 0, 0, 0.5, 0.5);
    o->x = r.x, o->y = r.y, o->width = r.width, o->height = r.height;
    ssObjAddDocPosToAllViews(ctx, o, view, r.x, r.y, r.width, r.height);
    objs.push_back(o);
  }
  const Rng at{5, 5, 0, 0, SS_LAST_COL, 0};
  // Three inserts, as each run moves the objects once more.
  const double tRelayout = bestCpuOf(3, [&] {
    FixInsertGraphicObjects(ctx, &at, 0, 1, nullptr, 0);
    ssSizesChanged(ctx, view, 5, true);
    ssFixAllObjects(ctx);
  });
  const double tRecompute = bestCpuOf(kRuns, [&] {
    for (SSObj* o : objs) {
      const SSRect r = ssGetObjDocPos(ctx, view, &o->rng, o->topXOff, o->topYOff, o->botXOff, o->botYOff);
      sink += r.x + r.width;
    }
  });
  std::printf("lookups: table %.4f s, prefix array %.4f s, ratio %.2f (target <= 3)\n", tTable, tArray,
              tTable / tArray);
  std::printf("re-layout of %d objects: %.4f s, rectangles alone %.4f s, ratio %.2f (target <= 2)\n", kObjects,
              tRelayout, tRecompute, tRelayout / tRecompute);
  return sink == check - 1 ? 2 : 0;
}
