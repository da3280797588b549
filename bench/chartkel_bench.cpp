// Speed of a chart's macro arrays: the series arrays of a chart of 100 series of
// 1,000 points written and read back into a second chart, beside deep copies of the
// same arrays (KvCopyData) in the same run. Prints the best of 15 runs of each and
// the ratio (target: at most 3).
//
//   chartkel_bench [series [points]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "chart.h"
#include "chartkel.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvvalue.h"

namespace {

// A chart of the document's list with its defaults and `series` series of `points`
// points of one x, y and z value each.
Chart* addChart(GE* ge, int series, int points) {
  ge->charts = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
  Chart* c = &ge->charts[ge->chartCount++];
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->frame[0] = c->frame[1] = 1000, c->frame[2] = 5000, c->frame[3] = 4000;
  c->defaultAttr = ge->curAttr;
  setChartDefaults(ge, c);
  c->kind = 1;
  c->groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup) * size_t(series)));
  std::memset(static_cast<void*>(c->groups), 0, sizeof(ChartGroup) * size_t(series));
  c->groupCount = series;
  unsigned seed = 12345;
  for (int s = 0; s < series; s++) {
    ChartGroup& g = c->groups[s];
    std::snprintf(g.name, sizeof g.name, "data %d", s + 1);
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(points)));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * size_t(points));
    g.dataCount = points;
    for (int i = 0; i < points; i++) {
      seed = seed * 1103515245u + 12345u;
      ChartDatum& d = g.data[i];
      d.xCount = d.yCount = d.zCount = 1;
      d.x[0] = i, d.y[0] = double(seed >> 8) / 65536.0, d.z[0] = s;
    }
  }
  return c;
}

}  // namespace

const char kUsage[] =
    "usage: chartkel_bench [series [points]]\n"
    "  Speed of a chart's macro arrays: the series arrays of a chart of 100 series of\n"
    "  1,000 points written and read back into a second chart, beside deep copies of\n"
    "  the same arrays (KvCopyData) in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int seriesCount = argc > 1 ? std::atoi(argv[1]) : 100;
  const int pointCount = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (seriesCount < 1 || pointCount < 1) {
    std::fprintf(stderr, "usage: chartkel_bench [series [points]]\n");
    return 2;
  }
  GE* ge = grMainInit(75, 0, 1);
  initGE(ge, 1);
  geInstallChartHooks();
  addChart(ge, seriesCount, pointCount);
  addChart(ge, seriesCount, 1);
  Chart* source = &ge->charts[0];
  Chart* target = &ge->charts[1];
  std::vector<KelData> arrays(size_t(seriesCount), 0);
  auto writeAndRead = [&] {
    for (int s = 0; s < seriesCount; s++) {
      KelData a = 0;
      createGroupInfoForKEL(ge, source, &source->groups[s], &a);
      extractGroupInfoFromKEL(ge, a, target, &target->groups[s]);
      KvFreeData(a);
    }
  };
  for (int s = 0; s < seriesCount; s++) createGroupInfoForKEL(ge, source, &source->groups[s], &arrays[size_t(s)]);
  auto copies = [&] {
    for (KelData a : arrays) KvFreeData(KvCopyData(a));
  };
  const double chart = bestOf(15, writeAndRead);
  const double plain = bestOf(15, copies);
  long long points = 0;
  for (int s = 0; s < seriesCount; s++) points += target->groups[s].dataCount;
  std::printf("write and read back: %.6f s (%lld points read)\n", chart, points);
  std::printf("deep copies:         %.6f s\n", plain);
  std::printf("ratio: %.2f (target: at most 3)\n", plain > 0 ? chart / plain : 0.0);
  for (KelData a : arrays) KvFreeData(a);
  while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
  grFreeGraphic(ge);
  return 0;
}
