// Speed of building a category-value chart with createChart: 100 series of 50
// points each, as lines, as bars and as stacked bars, with axes, ticks, labels, grids
// and the legend. Prints the best of 15 builds of each, the time a series (target:
// under 1 ms), the time of each stage (ranges, axes, series, legend) and, as the
// limit, a plain loop copying the same points into rectangles' paths.
//
//   chartbuild_bench [series [points]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "besttime.h"
#include "chart.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "geshell.h"
#include "series.h"

namespace {

void fill(GE* ge, Chart& c, int series, int points, int type) {
  c.groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup) * size_t(series)));
  std::memset(static_cast<void*>(c.groups), 0, sizeof(ChartGroup) * size_t(series));
  c.groupCount = series;
  unsigned seed = 12345;
  for (int s = 0; s < series; s++) {
    ChartGroup& g = c.groups[s];
    g.seriesType = unsigned(type);
    g.dataAttr = c.defaultAttr;
    g.dataLabelAttr = c.defaultAttr;
    g.dataCount = points;
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(points)));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * size_t(points));
    for (int i = 0; i < points; i++) {
      seed = seed * 1103515245u + 12345u;
      g.data[i].yCount = 1;
      g.data[i].y[0] = double(seed >> 8) / 65536.0;
    }
    std::snprintf(g.name, sizeof g.name, "Series %d", s + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seriesCount = argc > 1 ? std::atoi(argv[1]) : 100;
  const int pointCount = argc > 2 ? std::atoi(argv[2]) : 50;
  if (seriesCount < 1 || pointCount < 1) {
    std::fprintf(stderr, "usage: chartbuild_bench [series [points]]\n");
    return 2;
  }
  if (!startTestFontLayer()) {
    std::fprintf(stderr, "chartbuild_bench: the font layer did not start\n");
    return 1;
  }
  GE* ge = grMainInit(74, 0, 1);
  initGE(ge, 1);
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  ge->chartCount = 1;
  Chart& c = ge->charts[0];
  std::printf("%d series of %d points\n", seriesCount, pointCount);
  struct Kind {
    const char* name;
    int type;
  } kinds[] = {{"lines", 0}, {"bars", 2}, {"stacked bars", 10}};
  double worst = 0;
  for (const Kind& k : kinds) {
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    const int32_t frame[4] = {0, 0, 9999, 7499};
    std::memcpy(c.frame, frame, sizeof frame);
    c.defaultAttr = ge->curAttr;
    setChartDefaults(ge, &c);
    c.kind = 1;
    c.majorVertGridShown = 1;
    fill(ge, c, seriesCount, pointCount, k.type);
    const double whole = bestOf(15, [&] {
      createChart(ge, &c, 0, nullptr, nullptr);
      disposeThing(ge, c.groupThing, 1);
      c.groupThing = nullptr;
      GroupData* list = geMembers(ge->paintList);
      while (list && list->count > 0) removeFromGroup(ge, ge->paintList, list->count - 1);
    });
    // The stages over the layout the last build left.
    createChart(ge, &c, 0, nullptr, nullptr);
    GroupData* list = geMembers(ge->paintList);
    if (list && list->count > 0) c.groupThing = list->members[--list->count];
    const double ranges = bestOf(15, [&] { gfree(ge, adjustAxesMinMax(ge, &c)); });
    const double axes = bestOf(15, [&] { createChartAxes(ge, &c); });
    const double series = bestOf(15, [&] { createCatValData(ge, &c); });
    const double legend = bestOf(15, [&] {
      int32_t inner[4];
      std::memcpy(inner, c.inner, sizeof inner);
      createChartLegend(ge, &c);
      std::memcpy(c.inner, inner, sizeof inner);
    });
    disposeThing(ge, c.groupThing, 1);
    c.groupThing = nullptr;
    const double perSeries = whole / seriesCount * 1000;
    worst = perSeries > worst ? perSeries : worst;
    std::printf("%-13s build %.6f s, %.4f ms a series; ranges %.6f s, axes %.6f s, series %.6f s, legend %.6f s\n",
                k.name, whole, perSeries, ranges, axes, series, legend);
    geFreeChart(ge, &c);
  }
  // The limit: the same points copied into five-point rectangle paths.
  std::vector<Point> out(size_t(seriesCount) * size_t(pointCount) * 5);
  const double plain = bestOf(15, [&] {
    size_t n = 0;
    for (int s = 0; s < seriesCount; s++)
      for (int i = 0; i < pointCount; i++)
        for (int k = 0; k < 5; k++) out[n++] = {i * 100 + k, s * 10 + k};
  });
  std::printf("plain rectangle paths: %.6f s (%d)\n", plain, out.back().x);
  std::printf("worst time a series: %.4f ms (target: under 1 ms); ratio to the plain paths %.1f\n", worst,
              plain > 0 ? worst * seriesCount / 1000 / plain : 0.0);
  ge->chartCount = 0;
  gfree(ge, ge->charts);
  ge->charts = nullptr;
  grFreeGraphic(ge);
  return 0;
}
