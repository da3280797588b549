// Speed of building a category-value chart with createChart: 100 series of 50
// points each, as lines, as bars and as stacked bars, with axes, ticks, labels, grids
// and the legend; then the other kinds: value-value lines with linear trends, 3-D
// bars and stacked bars, strata, histogram classes and high-low marks of as many
// series, and a pie of as many slices, flat and in 3-D. Prints the best of 15 builds
// of each, the time a series or slice (target: under 1 ms), the time of each stage
// of the category charts (ranges, axes, series, legend) and, as the limit, a plain
// loop copying the same points into rectangles' paths. Last, the 64,000 slices of a
// pie added as an import filter adds them: one at a time (each new one's name looked
// for among all the others) and all at once; and 64,000 series of another kind added
// one at a time as the filters meet them, looked for among all the others and with
// the names kept from one to the next.
//
//   chartbuild_bench [series [points]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "chart.h"
#include "cvtstate.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "geshell.h"
#include "kgchart.h"
#include "series.h"

namespace {

// Series of a type (every other one a linear trend when asked), points at x 0, 1,
// 2, ... (class widths 1 to 3 for histograms), three values for high-low marks and
// one point a slice for pies.
void fill(GE* ge, Chart& c, int series, int points, int type, bool trends = false) {
  c.groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup) * size_t(series)));
  std::memset(static_cast<void*>(c.groups), 0, sizeof(ChartGroup) * size_t(series));
  c.groupCount = series;
  unsigned seed = 12345;
  for (int s = 0; s < series; s++) {
    ChartGroup& g = c.groups[s];
    g.seriesType = unsigned(trends && s % 2 ? 15 : type);
    g.dataAttr = c.defaultAttr;
    g.dataLabelAttr = c.defaultAttr;
    g.dataCount = type == 8 ? 1 : points;
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(g.dataCount)));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * size_t(g.dataCount));
    for (int i = 0; i < g.dataCount; i++) {
      seed = seed * 1103515245u + 12345u;
      ChartDatum& d = g.data[i];
      d.yCount = 1;
      d.y[0] = double(seed >> 8) / 65536.0;
      d.xCount = 1, d.x[0] = c.kind == 3 ? 1 + i % 3 : i;
      if (type == 9) d.yCount = 3, d.y[1] = 20, d.y[2] = -20;
    }
    std::snprintf(g.name, sizeof g.name, "Series %d", s + 1);
  }
}

// Things a build made, members of members counted.
int thingsIn(const thing* t) {
  if (!t) return 0;
  int n = 1;
  if (const GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) n += thingsIn(g->members[i]);
  return n;
}

// A fresh chart of a kind on the bench's frame.
void fresh(GE* ge, Chart& c, int kind) {
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  const int32_t frame[4] = {0, 0, 9999, 7499};
  std::memcpy(c.frame, frame, sizeof frame);
  c.defaultAttr = ge->curAttr;
  setChartDefaults(ge, &c);
  c.kind = unsigned(kind);
}

// The best of 15 whole builds, the things of the last one.
double timeBuilds(GE* ge, Chart& c, int* made) {
  return bestOf(15, [&] {
    createChart(ge, &c, 0, nullptr, nullptr);
    GroupData* list = geMembers(ge->paintList);
    *made = list && list->count ? thingsIn(list->members[list->count - 1]) : 0;
    disposeThing(ge, c.groupThing, 1);
    c.groupThing = nullptr;
    while (list && list->count > 0) removeFromGroup(ge, ge->paintList, list->count - 1);
  });
}

}  // namespace

const char kUsage[] =
    "usage: chartbuild_bench [series [points]]\n"
    "  Speed of building a category-value chart with createChart: 100 series of 50\n"
    "  points each, as lines, as bars and as stacked bars, with axes, ticks, labels,\n"
    "  grids and the legend; then the other kinds: value-value lines with linear\n"
    "  trends, 3-D bars and stacked bars, strata, histogram classes and high-low marks\n"
    "  of as many series, and a pie of as many slices, flat and in 3-D.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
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
    fresh(ge, c, 1);
    c.majorVertGridShown = 1;
    fill(ge, c, seriesCount, pointCount, k.type);
    int made = 0;
    const double whole = timeBuilds(ge, c, &made);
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
  struct Other {
    const char* name;
    int kind, type, threeD;
    bool trends;
  } others[] = {
      {"val-val trends", 2, 0, 0, true}, {"3-D bars", 1, 2, 1, false}, {"3-D stacks", 1, 10, 1, false},
      {"strata", 5, 12, 0, false},       {"histogram", 3, 2, 0, false}, {"high-low", 1, 9, 0, false},
      {"pie", 0, 8, 0, false},           {"3-D pie", 0, 8, 1, false},
  };
  for (const Other& k : others) {
    fresh(ge, c, k.kind);
    c.threeD = k.threeD, c.rotation = 20, c.elevation = 15, c.depthPercent = 50;
    c.legend.hidden = 1;
    // The x axis a new chart of the kind has: values, histogram classes or strata.
    ch_free_axis_data(ge, &c.xAxes[0]);
    setAxisDefaults(ge, &c, 0, 0, k.kind == 2 ? 1 : k.kind == 3 ? 3 : k.kind == 5 ? 4 : 0);
    fill(ge, c, seriesCount, pointCount, k.type, k.trends);
    int made = 0;
    const double whole = timeBuilds(ge, c, &made);
    const double perSeries = whole / seriesCount * 1000;
    worst = perSeries > worst ? perSeries : worst;
    std::printf("%-14s build %.6f s, %.4f ms a %s, %d things\n", k.name, whole, perSeries,
                k.type == 8 ? "slice" : "series", made);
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
  // A pie's slices as an import filter adds them.
  {
    constexpr int slices = 64000;
    auto st = std::make_unique<CvtState>();
    int made = 0;
    auto addSlices = [&](bool atOnce) {
      fresh(ge, c, 0);
      if (atOnce) bgAddChartGroups(ge, st.get(), &c, slices);
      else
        for (int i = 0; i < slices; i++) bgAddChartGroup(ge, st.get(), &c);
      made = c.groupCount;
      geFreeChart(ge, &c);
    };
    const double oneByOne = bestOf(1, [&] { addSlices(false); });
    const int madeOneByOne = made;
    const double atOnce = bestOf(5, [&] { addSlices(true); });
    std::printf("%d pie slices added: one at a time %.6f s (%d), at once %.6f s (%d); ratio %.1f\n", slices,
                oneByOne, madeOneByOne, atOnce, made, atOnce > 0 ? oneByOne / atOnce : 0.0);
    // Series met one at a time; the last one's name says the two ways name alike.
    std::string last;
    auto addSeries = [&](bool kept) {
      fresh(ge, c, 1);
      ChartGroupNames names;
      for (int i = 0; i < slices; i++) {
        if (kept) bgAddChartGroups(ge, st.get(), &c, 1, &names);
        else bgAddChartGroup(ge, st.get(), &c);
      }
      made = c.groupCount;
      last = c.groups[c.groupCount - 1].name;
      geFreeChart(ge, &c);
    };
    const double looked = bestOf(1, [&] { addSeries(false); });
    const std::string lastLooked = last;
    const double kept = bestOf(5, [&] { addSeries(true); });
    std::printf("%d series added one at a time: names looked for %.6f s (%s), names kept %.6f s (%s); ratio %.1f\n",
                slices, looked, lastLooked.c_str(), kept, last.c_str(), kept > 0 ? looked / kept : 0.0);
  }
  ge->chartCount = 0;
  gfree(ge, ge->charts);
  ge->charts = nullptr;
  grFreeGraphic(ge);
  return 0;
}
