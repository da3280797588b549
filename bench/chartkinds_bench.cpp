// Speed of building the other kinds of chart with createChart: 100 series of 50
// points each as value-value lines with linear trends, 3-D bars, 3-D stacked bars,
// strata, histogram classes and high-low marks, and a pie of 100 slices (flat and
// 3-D). Prints the best of 15 builds of each and the time a series or slice (target:
// under 1 ms) and, as the limit, a plain loop copying the same points into paths.
//
//   chartkinds_bench [series [points]]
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

// Things a build made, members of members counted.
int thingsIn(const thing* t) {
  if (!t) return 0;
  int n = 1;
  // A thing for which geMembers returns null ends the recursion and counts as one. A group counts
  // itself as well as its members, so a group of three plain things gives 4.
  if (const GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) n += thingsIn(g->members[i]);
  return n;
}

// One chart to build: kind goes into the chart, type into its series, and threeD switches depth
// on. A nonzero trendEvery makes the series whose index it doesn't divide type 15; zero leaves
// them all at type.
struct Kind {
  const char* name;
  int kind, type, threeD, trendEvery;
};

// Needs c.defaultAttr set already, since each series copies it. Overwrites c.groups without
// freeing it, so the chart must hold no series on entry.
void fill(GE* ge, Chart& c, const Kind& k, int series, int points) {
  c.groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup) * size_t(series)));
  std::memset(static_cast<void*>(c.groups), 0, sizeof(ChartGroup) * size_t(series));
  c.groupCount = series;
  unsigned seed = 12345;
  for (int s = 0; s < series; s++) {
    ChartGroup& g = c.groups[s];
    // With trendEvery 2, series 0, 2, 4 keep k.type and series 1, 3, 5 become 15.
    g.seriesType = unsigned(k.trendEvery && s % k.trendEvery ? 15 : k.type);
    g.trendKind = 0;
    g.dataAttr = c.defaultAttr;
    g.dataLabelAttr = c.defaultAttr;
    // In type 8 a series is one slice, so the points argument has no effect there and 100 series
    // make 100 slices.
    g.dataCount = k.type == 8 ? 1 : points;
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(g.dataCount)));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * size_t(g.dataCount));
    for (int i = 0; i < g.dataCount; i++) {
      seed = seed * 1103515245u + 12345u;
      ChartDatum& d = g.data[i];
      // seed >> 8 is below 2^24, so the quotient is below 256 and y runs from 1 to just under 257,
      // never zero or negative.
      d.yCount = 1, d.y[0] = 1 + double(seed >> 8) / 65536.0;
      // Kind 3 gets x values 1, 2, 3, 1, 2, 3 and so on, so many points share a class; the others
      // get the point's index.
      d.xCount = 1, d.x[0] = k.kind == 3 ? 1 + i % 3 : i;
      if (k.type == 9) d.yCount = 3, d.y[1] = 20, d.y[2] = -20;
    }
    std::snprintf(g.name, sizeof g.name, "Series %d", s + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seriesCount = argc > 1 ? std::atoi(argv[1]) : 100;
  const int pointCount = argc > 2 ? std::atoi(argv[2]) : 50;
  if (seriesCount < 1 || pointCount < 1) {
    std::fprintf(stderr, "usage: chartkinds_bench [series [points]]\n");
    return 2;
  }
  if (!startTestFontLayer()) {
    std::fprintf(stderr, "chartkinds_bench: the font layer did not start\n");
    return 1;
  }
  GE* ge = grMainInit(75, 0, 1);
  initGE(ge, 1);
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  ge->chartCount = 1;
  Chart& c = ge->charts[0];
  std::printf("%d series of %d points\n", seriesCount, pointCount);
  const Kind kinds[] = {
      {"val-val trends", 2, 0, 0, 2}, {"3-D bars", 1, 2, 1, 0},   {"3-D stacks", 1, 10, 1, 0},
      {"strata", 5, 12, 0, 0},        {"histogram", 3, 2, 0, 0},  {"high-low", 1, 9, 0, 0},
      {"pie", 0, 8, 0, 0},            {"3-D pie", 0, 8, 1, 0},
  };
  double worst = 0;
  for (const Kind& k : kinds) {
    // The record is reused for each kind. Zeroing it comes after geFreeChart at the end of the
    // previous round, or the pointers to that round's data would be lost.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    const int32_t frame[4] = {0, 0, 9999, 7499};
    std::memcpy(c.frame, frame, sizeof frame);
    c.defaultAttr = ge->curAttr;
    setChartDefaults(ge, &c);
    c.kind = unsigned(k.kind);
    c.threeD = k.threeD, c.rotation = 20, c.elevation = 15, c.depthPercent = 50;
    c.legend.hidden = 1;
    for (int d = 0; d < 2; d++) {
      ChartAxis& a = d == 0 ? c.xAxes[0] : c.yAxes[0];
      ch_free_axis_data(ge, &a);
      // The y axis is always type 1. The x axis is 1 for kind 2, 3 for kind 3, 4 for kind 5 and 0
      // otherwise, so strata get x 4 and y 1.
      setAxisDefaults(ge, &c, d, 0, d == 1 || k.kind == 2 ? 1 : k.kind == 3 ? 3 : k.kind == 5 ? 4 : 0);
    }
    fill(ge, c, k, seriesCount, pointCount);
    int result = 0, made = 0;
    // The timed body also counts the things and clears the paint list, so each run starts from an
    // empty list. The values of result and made are those of the last run.
    const double whole = bestOf(15, [&] {
      result = createChart(ge, &c, 0, nullptr, nullptr);
      GroupData* placed = geMembers(ge->paintList);
      made = placed && placed->count ? thingsIn(placed->members[placed->count - 1]) : 0;
      disposeThing(ge, c.groupThing, 1);
      // Cleared so that neither the next build nor geFreeChart meets a pointer to the disposed
      // thing.
      c.groupThing = nullptr;
      GroupData* list = geMembers(ge->paintList);
      while (list && list->count > 0) removeFromGroup(ge, ge->paintList, list->count - 1);
    });
    // Seconds to milliseconds a series: 0.05 s for 100 series is 0.5 ms.
    const double perSeries = whole / seriesCount * 1000;
    worst = perSeries > worst ? perSeries : worst;
    std::printf("%-15s build %.6f s, %.4f ms a %s, %d things (result %d)\n", k.name, whole, perSeries,
                k.type == 8 ? "slice" : "series", made, result);
    geFreeChart(ge, &c);
  }
  // The limit: the same points copied into five-point paths.
  std::vector<Point> out(size_t(seriesCount) * size_t(pointCount) * 5);
  const double plain = bestOf(15, [&] {
    size_t n = 0;
    for (int s = 0; s < seriesCount; s++)
      for (int i = 0; i < pointCount; i++)
        for (int k = 0; k < 5; k++) out[n++] = {i * 100 + k, s * 10 + k};
  });
  // Printing the last point gives the copied data a use, so the loop can't be dropped as dead
  // code. With 50 points x is 49 * 100 + 4 = 4904.
  std::printf("plain paths: %.6f s (%d)\n", plain, out.back().x);
  std::printf("worst time a series: %.4f ms (target: under 1 ms); ratio to the plain paths %.1f\n", worst,
              plain > 0 ? worst * seriesCount / 1000 / plain : 0.0);
  // The chart's contents went in the loop; only the record is left. The count and pointer are
  // reset so that grFreeGraphic finds no chart to free again.
  ge->chartCount = 0;
  gfree(ge, ge->charts);
  ge->charts = nullptr;
  grFreeGraphic(ge);
  return 0;
}
