// Speed of a chart's axis ranges and value-to-page mapping: the range pass of a
// cat-val chart of 100 line series of 1,000 points each and the page position of every
// point on both axes, beside a plain loop finding the minimum and maximum of the same
// values in the same run. Prints the best of 25 runs of each, taken in turn after one
// untimed pass, and the ratio (target: at most 4).
//
//   chartrange_bench [series [points]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "chart.h"
#include "gedoc.h"
#include "geshell.h"

const char kUsage[] =
    "usage: chartrange_bench [series [points]]\n"
    "  Speed of a chart's axis ranges and value-to-page mapping: the range pass of a\n"
    "  cat-val chart of 100 line series of 1,000 points each and the page position of\n"
    "  every point on both axes, beside a plain loop finding the minimum and maximum of\n"
    "  the same values in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int seriesCount = argc > 1 ? std::atoi(argv[1]) : 100;
  const int pointCount = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (seriesCount < 1 || pointCount < 1) {
    std::fprintf(stderr, "usage: chartrange_bench [series [points]]\n");
    return 2;
  }
  GE* ge = grMainInit(74, 0, 1);
  initGE(ge, 1);
  Chart c;
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.kind = 1;
  ChartAxis axes[3];
  std::memset(static_cast<void*>(axes), 0, sizeof axes);
  for (ChartAxis& a : axes) a.autoMin = a.autoMax = a.autoBase = 1;
  axes[1].scale = 1;
  axes[0].labelCount = pointCount;
  c.xAxes = &axes[0], c.yAxes = &axes[1], c.zAxes = &axes[2];
  c.xAxisCount = c.yAxisCount = c.zAxisCount = 1;
  const int32_t body[4] = {1000, 1000, 9000, 7000};
  std::memcpy(c.body, body, sizeof body);
  axes[0].majorSpacing = double(body[2] - body[0] + 1) / pointCount;

  std::vector<ChartGroup> groups(static_cast<size_t>(seriesCount));
  std::vector<std::vector<ChartDatum>> data(static_cast<size_t>(seriesCount),
                                              std::vector<ChartDatum>(static_cast<size_t>(pointCount)));
  unsigned seed = 12345;
  for (int s = 0; s < seriesCount; s++) {
    std::memset(static_cast<void*>(&groups[size_t(s)]), 0, sizeof(ChartGroup));
    for (ChartDatum& d : data[size_t(s)]) {
      std::memset(static_cast<void*>(&d), 0, sizeof d);
      seed = seed * 1103515245u + 12345u;
      d.yCount = 1;
      d.y[0] = double(seed >> 8) / 65536.0 - 64.0;
    }
    groups[size_t(s)].data = data[size_t(s)].data();
    groups[size_t(s)].dataCount = pointCount;
  }
  c.groups = groups.data();
  c.groupCount = seriesCount;

  long long sink = 0;
  auto ranges = [&] { gfree(ge, adjustAxesMinMax(ge, &c)); };
  // Both loops keep their running results in locals: a result kept through a
  // reference costs the plain loop a store and a load a point, which would hide
  // half of what the chart's mapping costs beside it.
  auto coordinates = [&] {
    long long sum = 0;
    for (int s = 0; s < seriesCount; s++) {
      const ChartDatum* d = groups[size_t(s)].data;
      for (int i = 0; i < pointCount; i++) sum += ch_get_coord(ge, &c, 0, 0, 0, i) + ch_get_coord(ge, &c, 1, 0, 0, d[i].y[0]);
    }
    sink += sum;
  };
  double lo = 0, hi = 0;
  auto plainLoop = [&] {
    double low = 1e300, high = -1e300;
    for (int s = 0; s < seriesCount; s++) {
      const ChartDatum* d = groups[size_t(s)].data;
      for (int i = 0; i < pointCount; i++) {
        const double v = d[i].y[0];
        low = std::min(low, v), high = std::max(high, v);
      }
    }
    lo = low, hi = high;
  };
  // One untimed pass of each first (the first touches of the code and data are no
  // part of either figure), then the two in turn, so that both meet the same load
  // of the machine; the best of 25 of each.
  auto chartPass = [&] {
    ranges();
    coordinates();
  };
  chartPass();
  plainLoop();
  double chart = 1e30, plain = 1e30;
  for (int run = 0; run < 25; run++) {
    chart = std::min(chart, bestOf(1, chartPass));
    plain = std::min(plain, bestOf(1, plainLoop));
  }
  const double rangesOnly = bestOf(25, ranges), coordinatesOnly = bestOf(25, coordinates);
  std::printf("chart ranges and coordinates: %.6f s (y %.3f to %.3f, checksum %lld)\n", chart, axes[1].min,
              axes[1].max, sink);
  std::printf("  of which ranges %.6f s, coordinates %.6f s\n", rangesOnly, coordinatesOnly);
  std::printf("plain minimum and maximum:    %.6f s (%.3f to %.3f)\n", plain, lo, hi);
  std::printf("ratio: %.2f (target: at most 4)\n", plain > 0 ? chart / plain : 0.0);
  c.groups = nullptr, c.groupCount = 0;
  for (ChartAxis& a : axes) geFreeChartAxis(ge, &c, &a);
  grFreeGraphic(ge);
  return 0;
}
