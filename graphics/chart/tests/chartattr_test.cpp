// Part attributes of a drawn chart: a record changed by part number refreshes exactly
// the things drawn for it, what a user gave drawn parts survives a rebuild, and the
// validation after edits keeps series, legend samples and 3-D parts in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "chartfixture.h"
#include "chartthings.h"
#include "geshell.h"

namespace {

constexpr int kSeries = 12, kFgY = 16, kFgX = 15, kLegend = 21, kTitle = 18;

class ChartAttr : public ChartDoc {
 protected:
  static void SetUpTestSuite() {
    ChartDoc::SetUpTestSuite();
    geInstallChartHooks();
  }
  void SetUp() override {
    ChartDoc::SetUp();
    Chart& c = addChart(4000, 3000);
    c.kind = 1;
    addSeries(c, 0, {1, 4, 2});
    addSeries(c, 2, {3, 1, 5});
    c.title = text("Sales");
    c.legend.hidden = 0;
    c.majorHorzGridShown = 1;
  }
  Chart& chart() { return ge->charts[0]; }
  // Builds the chart onto the page and makes that drawing the saved state.
  thing* draw() {
    thing* t = build(chart());
    ch_save_old_state(ge, &chart());
    return t;
  }
  static ThingAttr colour(int32_t lineColour) {
    ThingAttr a{};
    taSet(a, TA_LINE_FG, lineColour);
    return a;
  }
  static int32_t lineColourOf(const thing* t) { return t ? t->attr.w[TA_LINE_FG] : -1; }
  // The backbone of an axis drawing: its line and its tick marks.
  thing* backbone(thing* drawing, int code) { return member(slot(chart(), drawing, code), 0); }
};

TEST_F(ChartAttr, TickMarksFollowTheirRecordOnlyWhenTheAxisSaysSo) {
  for (int code : {kFgX, kFgY}) {
    const int part = code == kFgX ? kPartXAxisLine : kPartYAxisLine;
    for (bool own : {false, true}) {
      (code == kFgX ? chart().xAxes[0] : chart().yAxes[0]).tickUsesTickAttr = own;
      thing* drawing = draw();
      thing* bone = backbone(drawing, code);
      ASSERT_GE(memberCount(bone), 2) << code;
      thing* line = member(bone, 0);
      thing* ticks = member(bone, 1);
      const int32_t ticksBefore = lineColourOf(member(ticks, 0));
      const ThingAttr red = colour(101);
      updateChartPartAttr(ge, &chart(), 0, part + kAxisPartTick, 0, &red, 1);
      const ChartAxis& axis = code == kFgX ? chart().xAxes[0] : chart().yAxes[0];
      EXPECT_EQ(axis.tickAttr.w[TA_LINE_FG], 101) << code;
      EXPECT_EQ(lineColourOf(member(ticks, 0)), own ? 101 : ticksBefore) << code << own;
      // The line's record: the line alone, or with the ticks drawn in it, the whole backbone.
      const ThingAttr blue = colour(102);
      updateChartPartAttr(ge, &chart(), 0, part + kAxisPartLine, 0, &blue, 1);
      EXPECT_EQ(lineColourOf(line), 102);
      EXPECT_EQ(lineColourOf(member(ticks, 0)), own ? 101 : 102) << code << own;
      removeFromGroup(ge, ge->paintList, memberCount(ge->paintList) - 1);
    }
  }
}

TEST_F(ChartAttr, RecordsChangeWhereNothingIsDrawnForThem) {
  draw();
  // An unknown part reads the default record and changes none.
  const ThingAttr before = chart().defaultAttr;
  ThingAttr read{};
  extractChartPartAttr(ge, &chart(), 77, 0, &read);
  EXPECT_TRUE(taCarries(before, read));
  const ThingAttr green = colour(103);
  updateChartPartAttr(ge, &chart(), 0, 77, 0, &green, 1);
  EXPECT_EQ(std::memcmp(&chart().defaultAttr, &before, sizeof before), 0);
  // A series added since the drawing: its record changes, nothing drawn does.
  addSeries(chart(), 0, {2, 2, 2});
  // The first drawn piece of a series (its group's first member).
  auto piece = [](thing* t) { return memberCount(t) ? member(t, 0) : t; };
  // The drawing's parts by the slots it was drawn with.
  thing* series0 = findChartElementThing(ge, &chart(), kSeries, 0);
  ASSERT_NE(series0, nullptr);
  const int32_t drawnBefore = lineColourOf(piece(series0));
  updateChartPartAttr(ge, &chart(), 0, kPartSeriesData, 2, &green, 1);
  EXPECT_EQ(chart().groups[2].dataAttr.w[TA_LINE_FG], 103);
  EXPECT_EQ(lineColourOf(piece(series0)), drawnBefore);
  // A drawn series and its legend sample take the change; the record follows the sample.
  updateChartPartAttr(ge, &chart(), 0, kPartSeriesData, 0, &green, 1);
  EXPECT_EQ(lineColourOf(piece(series0)), 103);
  thing* sample = member(findChartElementThing(ge, &chart(), kLegend, 0), 3);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(lineColourOf(piece(sample)), 103);
  EXPECT_EQ(chart().groups[0].dataAttr.w[TA_LINE_FG], 103);
  // The title's record and its drawn text box.
  updateChartPartAttr(ge, &chart(), 0, kPartTitle, 0, &green, 1);
  EXPECT_EQ(lineColourOf(findChartElementThing(ge, &chart(), kTitle, 0)), 103);
}

TEST_F(ChartAttr, AHiddenLegendTouchesNoSample) {
  chart().legend.hidden = 1;
  thing* drawing = draw();
  EXPECT_EQ(slot(chart(), drawing, kLegend), nullptr);
  const ThingAttr before = chart().groups[1].dataAttr;
  // Validation finds no sample to lead the series, so the record stays.
  EXPECT_EQ(validateChartAttrs(ge, &chart(), 0), 1);
  EXPECT_EQ(std::memcmp(&chart().groups[1].dataAttr, &before, sizeof before), 0);
  const ThingAttr green = colour(104);
  updateChartPartAttr(ge, &chart(), 0, kPartLegendBox, 0, &green, 1);
  EXPECT_EQ(chart().legend.boxAttr.w[TA_LINE_FG], 104);
}

TEST_F(ChartAttr, AFlatChartSkipsThe3DValidation) {
  thing* drawing = draw();
  thing* grid = slot(chart(), drawing, 2);
  if (!grid) GTEST_SKIP() << "no major grid drawn";
  grid->attr.w[TA_FILL_TYPE] = 3;
  ch_validate_3D(ge, &chart(), drawing);
  EXPECT_EQ(grid->attr.w[TA_FILL_TYPE], 3);
  chart().oldThreeD = 1;
  ch_validate_3D(ge, &chart(), drawing);
  EXPECT_EQ(grid->attr.w[TA_FILL_TYPE], 0);
}

TEST_F(ChartAttr, AUsersColourOnTheYAxisLineSurvivesARebuild) {
  thing* old = draw();
  thing* line = member(backbone(old, kFgY), 0);
  ASSERT_NE(line, nullptr);
  line->attr.w[TA_LINE_FG] = 105;
  old->id = 4242;
  old->layer = 3;
  taSet(old->attr, TA_TAG, 9);
  // A text whose words changed keeps what the new drawing gave it.
  thing* title = slot(chart(), old, kTitle);
  ASSERT_NE(title, nullptr);
  title->attr.w[TA_LINE_FG] = 106;
  gfree(ge, chart().title);
  chart().title = text("Costs");
  ASSERT_EQ(createChart(ge, &chart(), 0, old, nullptr), 0);
  thing* rebuilt = member(ge->paintList, memberCount(ge->paintList) - 1);
  ASSERT_NE(rebuilt, old);
  copyChartAttrs(ge, &chart(), old, rebuilt, 1);
  EXPECT_EQ(lineColourOf(member(backbone(rebuilt, kFgY), 0)), 105);
  EXPECT_NE(lineColourOf(slot(chart(), rebuilt, kTitle)), 106);
  EXPECT_EQ(rebuilt->id, 4242);
  EXPECT_EQ(rebuilt->layer, 3);
  EXPECT_TRUE(taIsSet(rebuilt->attr, TA_TAG));
  EXPECT_EQ(rebuilt->attr.w[TA_TAG], 9);
  // A series new since the drawing takes nothing over.
  chart().groups[0].isNewGroup = 1;
  thing* series = slot(chart(), rebuilt, kSeries, 0);
  const int32_t kept = lineColourOf(member(series, 0));
  member(slot(chart(), old, kSeries, 0), 0)->attr.w[TA_LINE_FG] = 107;
  copyChartAttrs(ge, &chart(), old, rebuilt, 1);
  EXPECT_EQ(lineColourOf(member(series, 0)), kept);
  disposeThing(ge, old, 1);
}

TEST_F(ChartAttr, ANewTextKeepsItsOwnMeasureWhenNotCopiedWhole) {
  ThingAttr big = ge->curAttr, small = ge->curAttr;
  taSet(big, TA_SIZE, 240000), taSet(big, TA_L_SPACE, 300);
  taSet(small, TA_SIZE, 120000), taSet(small, TA_L_SPACE, 150);
  thing* from = chartthings::textBox(ge, "Label", big, chartthings::kUnwrapped);
  thing* to = chartthings::textBox(ge, "Label", small, chartthings::kUnwrapped);
  thing* other = chartthings::textBox(ge, "Other", small, chartthings::kUnwrapped);
  from->attr.w[TA_LINE_FG] = 108;  // what a user gave the drawn text
  copyChartCharAttrs(ge, from, to, 0);
  EXPECT_EQ(to->attr.w[TA_LINE_FG], 108);
  EXPECT_EQ(to->attr.w[TA_SIZE], 120000);
  EXPECT_EQ(to->attr.w[TA_VSPACE2], 150);
  copyChartCharAttrs(ge, from, other, 1);
  EXPECT_NE(other->attr.w[TA_LINE_FG], 108);
  copyChartCharAttrs(ge, from, to, 1);
  EXPECT_EQ(to->attr.w[TA_SIZE], 240000);
  for (thing* t : {from, to, other}) disposeThing(ge, t, 1);
}

// A text that a user gave an outline passes it on whole: the new text of the same
// words takes an outline of that size, centred where the new text was.
TEST_F(ChartAttr, AnOutlinedTextPassesItsOutlineOn) {
  auto outlined = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    thing* t = chartthings::textBox(ge, "Label", ge->curAttr, chartthings::kUnwrapped);
    Point corners[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    const path p{5, 0, corners, nullptr};
    t->paths = copyPaths(ge, 1, &p);
    t->npaths = 1;
    calcExtents(ge, t);
    return t;
  };
  auto size = [](const thing* t) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int i = 0; i < t->paths[0].npts; i++) {
      const Point& p = t->paths[0].pts[i];
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return std::vector<int32_t>{x1 - x0, y1 - y0, (x0 + x1) / 2, (y0 + y1) / 2};
  };
  thing* from = outlined(100, 100, 3000, 800);
  thing* to = outlined(5000, 5000, 1000, 400);
  from->attr.w[TA_LINE_FG] = 110;
  const std::vector<int32_t> before = size(to);
  copyChartCharAttrs(ge, from, to, 1);
  ASSERT_EQ(to->npaths, 1);
  EXPECT_EQ(to->paths[0].npts, 5);
  const std::vector<int32_t> after = size(to);
  EXPECT_EQ(after[0], 3000);
  EXPECT_EQ(after[1], 800);
  EXPECT_NEAR(after[2], before[2], 1);
  EXPECT_NEAR(after[3], before[3], 1);
  EXPECT_EQ(to->attr.w[TA_LINE_FG], 110);
  // Kept measures take no outline.
  thing* kept = outlined(5000, 5000, 1000, 400);
  copyChartCharAttrs(ge, from, kept, 0);
  EXPECT_EQ(size(kept)[0], 1000);
  for (thing* t : {from, to, kept}) disposeThing(ge, t, 1);
}

// A chart thing moved or resized is built again in its place, keeping what its parts
// were given; a chart that cannot be built leaves its frame as it was.
TEST_F(ChartAttr, AMovedChartIsBuiltAgainInItsPlace) {
  thing* old = draw();
  member(backbone(old, kFgY), 0)->attr.w[TA_LINE_FG] = 109;
  const int count = memberCount(ge->paintList);
  const int32_t moved[4] = {2000, 1500, 5999, 4499};
  ASSERT_EQ(updateChartObject(ge, old, moved), 0);
  EXPECT_EQ(memberCount(ge->paintList), count);
  thing* now = member(ge->paintList, count - 1);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(std::vector<int32_t>(chart().frame, chart().frame + 4), std::vector<int32_t>(moved, moved + 4));
  EXPECT_EQ(lineColourOf(member(backbone(now, kFgY), 0)), 109);
  EXPECT_EQ(chart().needsRebuild, 0u);
  chart().kind = 12;
  const int32_t again[4] = {2500, 1500, 6499, 4499};
  EXPECT_EQ(updateChartObject(ge, now, again), 1);
  EXPECT_EQ(chart().frame[0], moved[0]);
}

// After a copy or a validation the open-close boxes of high-low series are filled
// solid in their series' fill colours, swapped for a point that closes lower.
TEST_F(ChartAttr, OpenCloseBoxesTakeTheirSeriesColours) {
  Chart& c = chart();
  geFreeChartGroup(ge, &c, &c.groups[0]);
  geFreeChartGroup(ge, &c, &c.groups[1]);
  c.groupCount = 0;
  ChartGroup& g = addSeries(c, 9, {10, 10});
  setHighLow(g.data[0], {10, 3, -2, -1, 1});  // closes higher than it opened
  setHighLow(g.data[1], {10, 3, -2, 1, -1});  // closes lower
  taSet(g.dataAttr, TA_FILL_FG, 3);
  taSet(g.dataAttr, TA_FILL_BG, 4);
  thing* drawing = draw();
  const thing* marks = member(findChartElementThing(ge, &chart(), kSeries, 0), 1);
  ASSERT_EQ(memberCount(marks), 2);
  for (int d = 0; d < 2; d++) {
    thing* box = member(member(marks, d), 3);
    ASSERT_NE(box, nullptr);
    box->attr.w[TA_FILL_FG] = box->attr.w[TA_FILL_BG] = 9, box->attr.w[TA_FILL_TYPE] = 0;
  }
  set_hilo_colors(ge, &chart(), drawing);
  for (int d = 0; d < 2; d++) {
    const thing* box = member(member(marks, d), 3);
    EXPECT_EQ(box->attr.w[TA_FILL_TYPE], 5) << d;
    EXPECT_EQ(box->attr.w[TA_FILL_PAT], 1000) << d;
    EXPECT_EQ(box->attr.w[TA_FILL_FG], d == 0 ? 3 : 4) << d;
    EXPECT_EQ(box->attr.w[TA_FILL_BG], d == 0 ? 4 : 3) << d;
  }
}

// The 3-D pieces drawn beside a series' front (pie walls, histogram and stacked bar
// sides, strata edges and lids) follow a colour given to the drawn series, and those
// of the other series keep theirs.
TEST_F(ChartAttr, ThreeDShadesFollowTheirSeries) {
  struct Case {
    const char* name;
    int kind, seriesType;
    std::vector<double> ys, xs;
    int firstNumber;  // the association number of the first series' pieces
  };
  const Case cases[] = {
      {"pie", 0, 8, {2}, {}, 1},
      {"histogram", 3, 2, {5}, {1}, 0},
      {"stacked bars", 1, 10, {3, 4, 2}, {}, 0},
      {"percentage bars", 1, 18, {3, 4, 2}, {}, 0},
      {"stacked strata", 5, 8, {3, 4, 2}, {}, 0},
  };
  for (const Case& k : cases) {
    while (memberCount(ge->paintList) > 0) removeFromGroup(ge, ge->paintList, 0);
    while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
    Chart& c = addChart(4000, 3000);
    c.kind = unsigned(k.kind);
    c.legend.hidden = 1;
    if (k.kind == 3) {
      ch_free_axis_data(ge, &c.xAxes[0]);
      setAxisDefaults(ge, &c, 0, 0, 3);
    }
    c.threeD = 1, c.rotation = 20, c.elevation = 30, c.depthPercent = 100;
    for (int s = 0; s < 2; s++) {
      ChartGroup& g = addSeries(c, k.seriesType, {0});
      gfree(ge, g.data);
      g.dataCount = int32_t(k.ys.size());
      g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * k.ys.size()));
      std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * k.ys.size());
      for (size_t i = 0; i < k.ys.size(); i++) {
        g.data[i].yCount = 1, g.data[i].y[0] = k.ys[i] + s;
        if (i < k.xs.size()) g.data[i].xCount = 1, g.data[i].x[0] = k.xs[i] + s;
      }
    }
    build(ge->charts[0]);
    ch_save_old_state(ge, &ge->charts[0]);
    const Chart& drawn = ge->charts[0];
    const thing* pieces = findChartElementThing(ge, &ge->charts[0], 11, drawn.groupCount - 1);
    ASSERT_GT(memberCount(pieces), 0) << k.name;
    ThingAttr mauve{};
    taSet(mauve, TA_FILL_FG, 77);
    updateChartPartAttr(ge, &ge->charts[0], 0, kPartSeriesData, 1, &mauve, 1);
    // A piece's colour, or that of the first face of a piece that is a group.
    auto fill = [](const thing* t) {
      while (t && t->kind == GROUP) t = member(t, 0);
      return t ? t->attr.w[TA_FILL_FG] : -1;
    };
    int followed = 0, kept = 0;
    for (int i = 0; i < memberCount(pieces); i++) {
      const thing* p = member(pieces, i);
      if (!p) continue;
      if (p->thingClass == k.firstNumber + 1) {
        EXPECT_EQ(fill(p), 77) << k.name << " piece " << i;
        followed++;
      } else if (p->thingClass == k.firstNumber) {
        EXPECT_NE(fill(p), 77) << k.name << " piece " << i;
        kept++;
      }
    }
    EXPECT_GT(followed, 0) << k.name;
    EXPECT_GT(kept, 0) << k.name;
  }
}

}  // namespace
