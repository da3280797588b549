// Ticks of linear axes: the tick information for the worked ranges, the tick offsets
// by style and side, and the ticks and value labels of vertical and horizontal
// backbones (skipped ticks outside the backbone, reversed axes, no major ticks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "chartfixture.h"
#include "chartthings.h"
#include "filecontents.h"

namespace {

class ChartTicks : public ChartDoc {
 protected:
  ChartAxis& axis(double min, double max, double base) {
    Chart& c = addChart(4000, 3000);
    ChartAxis& a = c.yAxes[0];
    a.min = min, a.max = max, a.base = base;
    return a;
  }
  thing* backbone(Point from, Point to) {
    const Point p[2] = {from, to};
    made.push_back(chartthings::pathThing(ge, LINE, ge->curAttr, p, 2));
    return made.back();
  }
  struct Built {
    thing* ticks = nullptr;
    thing* labels = nullptr;
  };
  Built run(TickBuilder builder, ChartAxis& a, thing* line) {
    Built b;
    builder(ge, &ge->charts[0], &a, 0, line, &b.ticks, &b.labels);
    made.push_back(b.ticks);
    made.push_back(b.labels);
    return b;
  }
  void TearDown() override {
    for (thing* t : made) disposeThing(ge, t, 1);
    ChartDoc::TearDown();
  }
  std::vector<thing*> made;
  // The label texts of a label group, empty members left out.
  static std::vector<std::string> texts(const thing* labels) {
    std::vector<std::string> out;
    for (int i = 0; i < memberCount(labels); i++)
      if (thing* t = member(labels, i)) out.push_back(boxText(t));
    return out;
  }
};

TEST_F(ChartTicks, TickInformationOfTheWorkedRanges) {
  struct Case {
    double min, max, base;
    bool autoMin, autoMax, autoBase;
    double length;
    int count;
    double spacing, step;
    int minor;
    double first, offset, minAfter, maxAfter, baseAfter;
  } cases[] = {
      {0, 100, 0, true, true, true, 2501, 5, 500.2, 20, 4, 0, 0, 0, 100, 0},
      {0, 3, 0, true, true, true, 2001, 3, 667, 1, 5, 0, 0, 0, 3, 0},
      {3, 97, 10, false, false, false, 2501, 6, 2501 * (120.0 / 94) / 6, 20, 4, -10, 2501 * (120.0 / 94) / 6 * -13 / 20,
       3, 97, 10},
      // automatic bounds round out to the ticks
      {3, 97, 10, true, true, false, 2501, 6, 2501.0 / 6, 20, 3, -10, 0, -10, 110, 10},
      // a base outside the range counts from the minimum and is kept afterwards
      {0, 100, 200, true, true, false, 2501, 5, 500.2, 20, 4, 0, 0, 0, 100, 200},
      // no room for one interval, and an empty range: one interval of step 0
      {0, 100, 0, true, true, true, 400, 1, 400, 0, 3, 0, 0, 0, 100, 0},
      {5, 5, 5, true, true, true, 2501, 1, 2501, 0, 20, 5, 0, 5, 5, 5},
  };
  for (const Case& k : cases) {
    ChartAxis& a = axis(k.min, k.max, k.base);
    a.autoMin = k.autoMin, a.autoMax = k.autoMax, a.autoBase = k.autoBase;
    const double first = extractAxisTikInfo(ge, &ge->charts[ge->chartCount - 1], &a, k.length);
    const std::string at = std::to_string(k.min) + ".." + std::to_string(k.max) + " base " + std::to_string(k.base);
    EXPECT_EQ(a.majorCount, k.count) << at;
    EXPECT_NEAR(a.majorSpacing, k.spacing, 1e-9) << at;
    EXPECT_DOUBLE_EQ(a.majorStep, k.step) << at;
    EXPECT_EQ(a.minorCount, k.minor) << at;
    EXPECT_DOUBLE_EQ(first, k.first) << at;
    EXPECT_NEAR(a.firstTickOffset, k.offset, 1e-9) << at;
    EXPECT_EQ(a.min, k.minAfter) << at;
    EXPECT_EQ(a.max, k.maxAfter) << at;
    EXPECT_EQ(a.base, k.baseAfter) << at;
    EXPECT_EQ(a.minorStep, 0);
  }
}

// The value-axis labels of a bar chart drawn by LibreOffice Calc (tests/data/README):
// the numbers standing right of the sheet's data columns.
std::vector<double> calcTicks(const std::string& name) {
  std::istringstream in(FileContents(std::string(CHART_TEST_DATA) + "/" + name));
  std::vector<double> out;
  for (std::string line; std::getline(in, line);) {
    for (size_t at = line.find_first_not_of(' ', 8); at != std::string::npos && at >= 8;) {
      const size_t end = line.find(' ', at);
      const std::string word = line.substr(at, end == std::string::npos ? end : end - at);
      if (!word.empty() && std::all_of(word.begin(), word.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        out.push_back(std::stod(word));
      at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ChartTicks, MajorTicksAgreeWithCalcWhereTheRulesMeet) {
  struct Case {
    const char* file;
    double max, length;
  } cases[] = {{"calc-bars-0-97.txt", 97, 2501}, {"calc-bars-0-7.txt", 7, 3501}};
  for (const Case& k : cases) {
    const std::vector<double> calc = calcTicks(k.file);
    ASSERT_GE(calc.size(), 3u) << k.file;
    ChartAxis& a = axis(0, k.max, 0);
    const double first = extractAxisTikInfo(ge, &ge->charts[ge->chartCount - 1], &a, k.length);
    EXPECT_DOUBLE_EQ(a.majorStep, calc[1] - calc[0]) << k.file;
    for (int i = 0; i <= a.majorCount; i++) {
      const double v = first + i * a.majorStep;
      EXPECT_NE(std::find(calc.begin(), calc.end(), v), calc.end()) << k.file << ": " << v;
    }
    EXPECT_GE(a.max, k.max);
  }
}

TEST_F(ChartTicks, AFixedCountWithAnEmptyRangeIsOneInterval) {
  ChartAxis& a = axis(4, 4, 4);
  a.autoMajor = 0, a.majorCount = 5;
  EXPECT_EQ(extractAxisTikInfo(ge, &ge->charts[0], &a, 2000), 4);
  EXPECT_EQ(a.majorCount, 1);
  EXPECT_EQ(a.majorStep, 0);
  EXPECT_EQ(a.majorSpacing, 2000);
  // With a range the fixed count divides it.
  a.min = 0, a.max = 50, a.base = 0, a.majorCount = 5;
  extractAxisTikInfo(ge, &ge->charts[0], &a, 2000);
  EXPECT_EQ(a.majorCount, 5);
  EXPECT_EQ(a.majorStep, 10);
}

TEST_F(ChartTicks, OffsetsFollowStyleAndSide) {
  struct Case {
    int style, position;
    bool vertical;
    TickOffsets major;
  } cases[] = {
      {2, 0, true, {0, 0, -50, 0}},    // a left axis's outside ticks point left
      {2, 1, true, {0, 0, 50, 0}},     // a right axis's point right
      {1, 0, true, {50, 0, 0, 0}},     // inside: into the plot
      {3, 0, true, {50, 0, -50, 0}},   // across
      {0, 0, true, {0, 0, 0, 0}},
      {2, 0, false, {0, 0, 0, 50}},    // a bottom axis's point down
      {2, 1, false, {0, 0, 0, -50}},   // a top axis's point up
  };
  for (const Case& k : cases) {
    ChartAxis& a = axis(0, 10, 0);
    a.majorTickStyle = unsigned(k.style), a.position = unsigned(k.position);
    TickOffsets mj, mn;
    if (k.vertical) get_v_tik_size(ge, &ge->charts[ge->chartCount - 1], &a, 0, 0, &mj, &mn);
    else get_h_tik_size(ge, &ge->charts[ge->chartCount - 1], &a, 1, 3000, &mj, &mn);
    EXPECT_EQ(mj.dx0, k.major.dx0) << k.style << "/" << k.position << "/" << k.vertical;
    EXPECT_EQ(mj.dy0, k.major.dy0) << k.style << "/" << k.position << "/" << k.vertical;
    EXPECT_EQ(mj.dx1, k.major.dx1) << k.style << "/" << k.position << "/" << k.vertical;
    EXPECT_EQ(mj.dy1, k.major.dy1) << k.style << "/" << k.position << "/" << k.vertical;
  }
  // A steep horizontally running axis ticks across.
  ChartAxis& a = axis(0, 10, 0);
  TickOffsets mj, mn;
  get_h_tik_size(ge, &ge->charts[ge->chartCount - 1], &a, 3000, 1000, &mj, &mn);
  EXPECT_EQ(mj.dx1, 50);
  EXPECT_EQ(mj.dy1, 0);
}

TEST_F(ChartTicks, VerticalValueAxisSkipsTicksBelowItsStart) {
  ChartAxis& a = axis(3, 97, 10);
  a.autoMin = a.autoMax = a.autoBase = 0;
  const Built b = run(v_val_tiks, a, backbone({1000, 3500}, {1000, 1000}));  // 2501 mils, bottom first
  ASSERT_NE(b.labels, nullptr);
  // -10 lies below the backbone; 110 above the maximum has no closing tick.
  EXPECT_EQ(texts(b.labels), (std::vector<std::string>{"10", "30", "50", "70", "90"}));
  // Labels stand left of the ticks: their right edge at x - outward - gap.
  const thing* first = member(b.labels, 0);
  EXPECT_EQ(first->extent.right, 1000 - 50 - 50);
  const double spacing = 2501 * (120.0 / 94) / 6;
  const int32_t y10 = int32_t(3500 - spacing * -13 / 20 - spacing);
  EXPECT_EQ((first->extent.top + first->extent.bottom) / 2, y10) << "centred on its tick";
  // Every tick is a horizontal line pointing left from the backbone.
  int majors = 0;
  for (int i = 0; i < memberCount(b.ticks); i++) {
    const path& p = member(b.ticks, i)->paths[0];
    EXPECT_EQ(p.pts[0].y, p.pts[1].y);
    EXPECT_EQ(p.pts[0].x, 1000);
    if (p.pts[1].x == 950) majors++;
  }
  EXPECT_EQ(majors, 5);
}

TEST_F(ChartTicks, ReversedAxesAndAxesWithoutMajorTicks) {
  ChartAxis& a = axis(0, 100, 0);
  a.reversed = 1;
  thing* line = backbone({1000, 1000}, {1000, 3500});
  EXPECT_EQ(texts(run(v_val_tiks, a, line).labels), (std::vector<std::string>{"100", "80", "60", "40", "20", "0"}))
      << "the bottom tick has the largest value, the top end the first";
  a.reversed = 0, a.majorTickStyle = 0;
  const Built plain = run(v_val_tiks, a, line);
  EXPECT_EQ(plain.labels, nullptr) << "no value labels without major ticks";
  EXPECT_NE(plain.ticks, nullptr) << "the minor ticks stay";
  // A backbone without two points leaves everything as it was.
  line->paths[0].npts = 1;
  a.majorCount = 77;
  EXPECT_EQ(run(h_val_tiks, a, line).ticks, nullptr);
  EXPECT_EQ(a.majorCount, 77);
  line->paths[0].npts = 2;
}

TEST_F(ChartTicks, HorizontalValueAxisLabelsUnderItsTicks) {
  ChartAxis& a = axis(0, 100, 0);
  a.position = 0;
  const Built b = run(h_val_tiks, a, backbone({3500, 3000}, {1000, 3000}));
  EXPECT_EQ(texts(b.labels), (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
  for (int i = 0; i < memberCount(b.labels); i++) {
    const thing* t = member(b.labels, i);
    EXPECT_EQ(t->extent.top, 3000 + 50 + 50) << i;
    EXPECT_EQ((t->extent.left + t->extent.right) / 2, i == 5 ? 3500 : int32_t(1000 + i * 500.2)) << i;
  }
  // 5 majors, 4 minors each (their first on the major), the closing pair.
  EXPECT_EQ(memberCount(b.ticks), 5 + 5 * 4 + 2);
}

}  // namespace
