// Speed of a sheet chart's refresh: one cell of a data group of 100 series of 1,000
// points changes, the sheet recalculates and the group's chart-part record is built
// and handed to the chart of a graphic of the real graphics module; beside a plain
// loop reading the same 100,000 cells with ssGetCellValue in the same run. Prints the
// best of 15 runs of each and the ratio (target: at most 3).
//
//   sschart_bench [series [points]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "builtins.h"
#include "cellput.h"
#include "chartgfx.h"
#include "charts.h"
#include "evaluate.h"
#include "funcs.h"
#include "objtable.h"
#include "recalc.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "ssobj.h"

namespace {

std::string colName(int c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}

}  // namespace

const char kUsage[] =
    "usage: sschart_bench [series [points]]\n"
    "  Speed of a sheet chart's refresh: one cell of a data group of 100 series of\n"
    "  1,000 points changes, the sheet recalculates and the group's chart-part record\n"
    "  is built and handed to the chart of a graphic of the real graphics module;\n"
    "  beside a plain loop reading the same 100,000 cells with ssGetCellValue in the\n"
    "  same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int series = argc > 1 ? std::atoi(argv[1]) : 100, points = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (series < 1 || series > 700 || points < 1 || points > 30000) {
    std::fprintf(stderr, "usage: sschart_bench [series [points]]\n");
    return 2;
  }
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  ssLoadVocabulary(ctx);
  InstallBuiltins();
  for (int c = 0; c < series; ++c)
    for (int r = 0; r < points; ++r) {
      const Coord at{r, int16_t(c), 0};
      PutCell(ctx, 2, &at, SS_KIND_NUMBER, double(r + c), 0, 0, 0);
    }
  ChartGraphic g;
  if (!g.ge) {
    std::fprintf(stderr, "sschart_bench: the graphics module could not be loaded\n");
    return 1;
  }
  g.addChart("Chart1", 1);
  g.addSeries("Chart1", "Data");
  SSObj* obj = SSCreateObj(ctx, "Chart1", SSOBJ_CHART, nullptr, 0, 0);
  obj->instanceId = g.uid;
  const uint32_t chart = SSInitBG(ctx, "Chart1", "Line");
  KelData ranges = KvMakeArray(series);
  for (int c = 0; c < series; ++c) {
    const std::string text = colName(c) + "1.." + colName(c) + std::to_string(points);
    ranges = KvAddStrToArray(ranges, c, text.c_str());
  }
  if (GrphDef(ctx, chart, "Data", CHART_DATA_GROUP, ranges) != 0) {
    std::fprintf(stderr, "sschart_bench: the group could not be defined\n");
    return 1;
  }
  KvFreeData(ranges);
  const int column = ssGetGroupPtr(ctx, chart, 0)->column;

  int value = 0;
  const double refresh = bestOf(15, [&] {
    const Coord at{points / 2, int16_t(series / 2), 0};
    ctx->curWin->openCell = at;
    LoadCell(ctx, std::to_string(++value).c_str());
    ReCalc(ctx, 0);
    DrawGroup(ctx, chart, column, 0);
  });
  double sum = 0;
  const double plain = bestOf(15, [&] {
    sum = 0;
    for (int c = 0; c < series; ++c)
      for (int r = 0; r < points; ++r) {
        CellValue v;
        ssGetCellValue(ctx, 0, c, r, 0, &v, 0);
        sum += v.value;
      }
  });
  const ChartGroup& sent = g.series("Chart1", "Data");
  std::printf("chart refresh (%d series x %d points): %.6f s (points sent %d)\n", series, points, refresh,
              sent.dataCount);
  std::printf("plain ssGetCellValue loop:              %.6f s (sum %.0f)\n", plain, sum);
  std::printf("ratio: %.2f (target: at most 3)\n", plain > 0 ? refresh / plain : 0.0);
  return 0;
}
