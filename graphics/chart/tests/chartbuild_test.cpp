// Building charts: the room check before anything is made, the axes a chart without
// them gets, the rotated box's depth, titles with the room they take, rescaling a
// resized chart, the rebuild of marked charts at zoom 1000, cent-val charts of
// percentage strata, the stacks counted, the saved state, the axis defaults and the
// file of a chart's linked data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "chart.h"
#include "chartfixture.h"
#include "cvt_text.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"
#include "ofruntime.h"

namespace {

class ChartBuild : public ChartDoc {
 protected:
  int paintCount() { return geMembers(ge->paintList)->count; }
  // Reads the entry at count - 1, so something must be on the page before this is called.
  thing* lastPainted() { return geMembers(ge->paintList)->members[paintCount() - 1]; }
};

TEST_F(ChartBuild, AFrameSmallerThanItsMarginsMakesNothing) {
  Chart& c = addChart(400, 3000);
  ch_destroy_axis(ge, &c, 2, 0);  // the only axis of a direction stays
  EXPECT_EQ(c.zAxisCount, 1);
  // ch_destroy_axis keeps the last axis, so it is removed by hand: first what it holds, then the
  // array, then the pointer and the count together so that the record stays consistent.
  geFreeChartAxis(ge, &c, c.zAxes);
  gfree(ge, c.zAxes);
  c.zAxes = nullptr, c.zAxisCount = 0;
  // Left and right margins of 200 use up the whole width of 400, although there is plenty of
  // height.
  c.margin[0] = c.margin[2] = 200;
  c.title = text("Sales");
  // The result 2 reports the lack of room. The check has to come before default axes are made, or
  // the z axis removed above would be back.
  EXPECT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 2);
  EXPECT_EQ(c.zAxisCount, 0) << "no axis is made";
  EXPECT_EQ(paintCount(), 0);
  // The chart still counts as new, because a successful build is what clears this flag.
  EXPECT_EQ(c.isNew, 1u);
}

TEST_F(ChartBuild, AChartWithoutAxesGetsOneADirection) {
  struct Case {
    // The scale each direction's first axis should get for the chart kind.
    int kind, x, y, z;
  } cases[] = {{1, 0, 1, 0}, {2, 1, 1, 0}, {3, 3, 1, 3}, {4, 1, 1, 0}, {5, 4, 1, 0}, {10, 3, 1, 3}, {7, 0, 1, 0}};
  for (const Case& k : cases) {
    // This record is local, starts without axes and is not in the document's chart list, so the
    // loop frees it itself at the end.
    Chart c{};
    // Frame edges are inclusive: 0 to 3999 is a width of 4000.
    const int32_t frame[4] = {0, 0, 3999, 2999};
    std::memcpy(c.frame, frame, sizeof frame);
    c.kind = unsigned(k.kind);
    EXPECT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0) << k.kind;
    // Asserted, not just expected, because the lines below read the first axis of each direction.
    ASSERT_EQ(c.xAxisCount + c.yAxisCount + c.zAxisCount, 3) << k.kind;
    EXPECT_EQ(int(c.xAxes[0].scale), k.x) << k.kind;
    EXPECT_EQ(int(c.yAxes[0].scale), k.y) << k.kind;
    EXPECT_EQ(int(c.zAxes[0].scale), k.z) << k.kind;
    EXPECT_EQ(c.xAxes[0].position, 2u);
    EXPECT_EQ(c.yAxes[0].position, 0u);
    EXPECT_EQ(c.yAxes[0].titleAttr.w[TA_ANGLE], 900000) << "the y axis runs vertically";
    EXPECT_EQ(c.groupThing, nullptr) << "placed, or nothing left to place";
    geFreeChart(ge, &c);
  }
  // Seven kinds are built but six things reach the page: a group left without members is dropped
  // instead of being placed.
  EXPECT_EQ(paintCount(), 6) << "every kind but the spider chart has a plot background";
}

TEST_F(ChartBuild, RotatedBoxDepthUsesTheClampedPercentage) {
  // Builds a fresh chart for each percentage and deletes it again, so the calls do not affect each
  // other. The depth is copied first because the record goes with the deletion.
  auto depth = [&](int percent) {
    Chart& c = addChart(4000, 3000);
    c.threeD = 1, c.rightAngle = 0, c.depthPercent = percent;
    createChart(ge, &c, ge->chartCount - 1, nullptr, nullptr);
    const int32_t d = c.bodyDepth;
    grDeleteChartFromList(ge, ge->chartCount - 1);
    return d;
  };
  const int32_t full = depth(100);
  EXPECT_GT(full, 0);
  // Percentages are held to 0 to 100, so 150 gives the same depth as 100, and -5 gives none
  // instead of a negative depth.
  EXPECT_EQ(depth(150), full);
  EXPECT_EQ(depth(-5), 0) << "a flat box";
  EXPECT_GT(depth(50), 0);
  EXPECT_LT(depth(50), full);
}

TEST_F(ChartBuild, TitlesSitInTheirSlotsAndTakeTheirRoom) {
  Chart& c = addChart(4000, 3000);
  c.title = text("Quarterly sales");
  c.footer = text("");  // an empty text makes no box and takes no room
  ASSERT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0);
  ASSERT_EQ(paintCount(), 1);
  thing* g = lastPainted();
  // chartRef counts from one: the chart at index 0 is referred to as 1.
  EXPECT_EQ(g->chartRef, 1);
  EXPECT_EQ(c.isNew, 0u);
  EXPECT_EQ(c.groupThing, nullptr) << "the page holds the thing";
  const GroupData* members = geMembers(g);
  // The group keeps a slot for every possible part, filled or not, so positions from ch_new_pos
  // stay valid after cleaning up.
  ASSERT_EQ(members->count, ch_new_size(ge, &c));
  // The parts expected here are the title, the background and the first x and y axes. The loop
  // below requires every other slot to be null, the empty footer's included.
  const int kept[] = {ch_new_title_pos(ge, &c), ch_new_pos(ge, &c, 0, 0), ch_new_pos(ge, &c, 15, 0),
                      ch_new_pos(ge, &c, 16, 0)};
  for (int i = 0; i < members->count; i++)
    if (std::find(std::begin(kept), std::end(kept), i) == std::end(kept)) {
      EXPECT_EQ(members->members[i], nullptr) << i;
    }
  thing* title = members->members[ch_new_title_pos(ge, &c)];
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->flags[2] & F2_CHART_PART);
  EXPECT_TRUE(title->flags[2] & F2_ISA_TITLE);
  // Centred over the inner area, one unit below the top margin.
  const int32_t unit = c.titleAttr.w[TA_SIZE] / 1440, top = 1000 + c.margin[1];
  EXPECT_EQ(title->extent.top, top + unit);
  EXPECT_NEAR((title->extent.left + title->extent.right) / 2, (c.inner[0] + c.inner[2]) / 2, 1);
  // The first pass, before the box is made, reserves four units; the second the
  // box's height less two: the plot area starts a unit below the box.
  const int32_t height = title->extent.bottom - title->extent.top;
  // With a size of 180000 the unit is 125, and the top margin is 250. The box starts at 1250 + 125
  // = 1375, and the plot area at 1250 + 500 + height - 250, which is 125 below the box's bottom,
  // as the next line checks from the other side.
  EXPECT_EQ(c.inner[1], top + 4 * unit + height - 2 * unit);
  EXPECT_EQ(c.inner[1], title->extent.bottom + unit);
  EXPECT_EQ(c.body[1], c.inner[1]);
  // The bottom edge gives up its margin and nothing else, which shows that the empty footer
  // reserves no room.
  EXPECT_EQ(c.inner[3], 1000 + 3000 - 1 - c.margin[3]);
}

TEST_F(ChartBuild, ResizingRescalesAndMovingKeepsSizes) {
  Chart& c = addChart(4000, 3000);
  EXPECT_EQ(c.titleAttr.w[TA_SIZE], 180000);
  EXPECT_EQ(c.margin[0], 250);
  EXPECT_EQ(c.xAxes[0].labelWidth, 1000);
  const int32_t moved[4] = {2000, 2000, 5999, 4999};
  // The new frame is again 4000 by 3000, so the result 1 means moved: the frame is taken over, but
  // no size changes and no rebuild is asked for.
  EXPECT_EQ(checkForChartScaling(ge, &c, moved), 1);
  EXPECT_EQ(c.frame[0], 2000);
  EXPECT_EQ(c.titleAttr.w[TA_SIZE], 180000);
  EXPECT_EQ(c.needsRebuild, 0u);
  const int32_t half[4] = {2000, 2000, 3999, 3499};
  // Half the width and half the height give the result 0: the sizes stored in the record are
  // scaled, and the chart is marked for rebuilding.
  EXPECT_EQ(checkForChartScaling(ge, &c, half), 0);
  EXPECT_EQ(c.frame[2], 3999);
  EXPECT_EQ(c.needsRebuild, 1u);
  for (int32_t m : c.margin) EXPECT_EQ(m, 125);
  for (int32_t m : c.legend.margins) EXPECT_EQ(m, 50);
  EXPECT_EQ(c.xAxes[0].labelWidth, 500);
  EXPECT_EQ(c.xAxes[0].labelHeight, 250);
  struct Size {
    const ThingAttr* attr;
    // Text sizes need not halve exactly: the title goes from 180000 to 100000, not 90000, so the
    // expected results are listed one by one.
    int32_t size;
  } sizes[] = {{&c.titleAttr, 100000},         {&c.subtitleAttr, 80000},      {&c.footerAttr, 50000},
               {&c.legend.labelAttr, 50000},   {&c.yAxes[0].titleAttr, 60000}, {&c.yAxes[0].tickLabelAttr, 50000}};
  for (const Size& s : sizes) {
    EXPECT_EQ(s.attr->w[TA_SIZE], s.size);
    // The line spacing is derived again from the new size in integer arithmetic: 100000 * 1000 /
    // 720000 gives 138.
    EXPECT_EQ(s.attr->w[TA_L_SPACE], s.size * 1000 / 720000);
  }
}

TEST_F(ChartBuild, MarkedChartsAreRebuiltAtZoom1000) {
  Chart& first = addChart(4000, 3000);
  first.title = text("Sales");
  ASSERT_EQ(createChart(ge, &first, 0, nullptr, nullptr), 0);
  // Copied by value, because the rebuild replaces this thing.
  const Extent built = lastPainted()->extent;
  ge->charts[0].needsRebuild = 1;
  // The kind is changed so that the saved state can be told from the one stored by the first
  // build.
  ge->charts[0].kind = 1;
  ge->zoomX = ge->zoomY = 1500;
  // The layout has to be done at zoom 1000 and the user's zoom put back afterwards. The checks
  // below cover both halves of that.
  gRedrawCharts(ge);
  EXPECT_EQ(ge->zoomX, 1500);
  EXPECT_EQ(ge->zoomY, 1500);
  ASSERT_EQ(paintCount(), 1) << "the rebuilt thing took the old one's place";
  const Extent rebuilt = lastPainted()->extent;
  EXPECT_EQ(std::memcmp(&built, &rebuilt, sizeof built), 0) << "laid out as at zoom 1000";
  const Chart& c = ge->charts[0];
  EXPECT_EQ(c.needsRebuild, 0u);
  EXPECT_EQ(c.oldKind, 1u) << "the state was saved";
  // Built at zoom 1500 in a view away from the document's corner, the same chart
  // still lands where the view puts it: the zoom and the scroll do not move its title.
  ge->viewX += 3000, ge->scrollPosX += 3000;
  Chart& other = addChart(4000, 3000);
  other.title = text("Sales");
  // This build calls createChart directly with the zoom still at 1500, so it does not get the
  // switch to 1000 that gRedrawCharts makes.
  ASSERT_EQ(createChart(ge, &other, 1, nullptr, nullptr), 0);
  EXPECT_EQ(std::memcmp(&built, &lastPainted()->extent, sizeof built), 0);
}

TEST_F(ChartBuild, CentValChartsOfPercentageStrataBuildAsStrata) {
  // The second series decides: if both have type 19 the x axis changes from scale 6 to 4, while a
  // single series of another type leaves it at 6.
  for (int other : {19, 0}) {
    Chart& c = addChart(4000, 3000);
    c.kind = 7;
    c.xAxes[0].scale = 6;
    ChartGroup groups[2]{};
    groups[0].seriesType = 19, groups[1].seriesType = unsigned(other);
    c.groups = groups, c.groupCount = 2;
    EXPECT_EQ(createChart(ge, &c, ge->chartCount - 1, nullptr, nullptr), 0);
    EXPECT_EQ(c.xAxes[0].scale, other == 19 ? 4u : 6u) << other;
    // The groups live on the stack of this round, so the record must let go of them before they
    // disappear.
    c.groups = nullptr, c.groupCount = 0;
  }
}

TEST_F(ChartBuild, StacksAreCountedOnTheirAxis) {
  Chart& c = addChart(4000, 3000);
  ch_create_axis(ge, &c, 0);
  ASSERT_EQ(c.xAxisCount, 2);
  ChartGroup groups[6]{};
  // Series 1 and 2 share key 1 and make one stack, and series 3 makes another with key 2. Series 5
  // belongs to axis 1, where its type counts as a bar series, so its key 5 makes no stack.
  const int types[6] = {2, 10, 10, 18, 0, 11}, keys[6] = {0, 1, 1, 2, 0, 5}, axes[6] = {0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 6; i++)
    groups[i].seriesType = unsigned(types[i]), groups[i].stackKey = keys[i], groups[i].xAxisIndex = axes[i];
  c.groups = groups, c.groupCount = 6;
  ch_count_stacks(ge, &c);
  EXPECT_EQ(c.xAxes[0].barSeriesCount, 1);
  ASSERT_EQ(c.xAxes[0].stackCount, 2);
  EXPECT_EQ(c.xAxes[0].stackKeys[0], 1);
  EXPECT_EQ(c.xAxes[0].stackKeys[1], 2);
  EXPECT_EQ(c.xAxes[1].barSeriesCount, 1);
  EXPECT_EQ(c.xAxes[1].stackCount, 0);
  // In a strata chart the strata are the bars and everything else stacks.
  c.kind = 5;
  ch_count_stacks(ge, &c);
  groups[0].seriesType = 7;
  // Each count starts afresh: after three calls the bar count is still 1, not a running total.
  ch_count_stacks(ge, &c);
  EXPECT_EQ(c.xAxes[0].barSeriesCount, 1);
  EXPECT_EQ(c.xAxes[0].stackCount, 3) << "keys 1, 2 and the line's 0";
  // The old state records every series as it is now.
  groups[3].isNewGroup = 1;
  // Besides copying the series, saving gives each one its own index as oldIndex and clears its new
  // mark, so that a later change can be matched with this state.
  ch_save_old_state(ge, &c);
  ASSERT_EQ(c.oldGroupCount, 6);
  EXPECT_EQ(c.oldGroups[3].seriesType, 18);
  EXPECT_EQ(c.oldGroups[5].xAxisIndex, 1);
  EXPECT_EQ(groups[3].oldIndex, 3);
  EXPECT_EQ(groups[3].isNewGroup, 0u);
  EXPECT_EQ(c.oldXAxisCount, 2);
  c.groups = nullptr, c.groupCount = 0;
  // Saving a chart without series must also drop the copies from the save before, which leaves a
  // null pointer.
  ch_save_old_state(ge, &c);
  EXPECT_EQ(c.oldGroups, nullptr);
}

TEST_F(ChartBuild, AxisDefaultsAndPrinterFonts) {
  // Set before addChart, because the default fonts are chosen while the chart's defaults are
  // filled in, and reset straight after so that it affects nothing else.
  UPSetByName("kvPrintDefaultType", "PCL5");
  Chart& c = addChart(2000, 3000);  // scale 0.5
  UPSetByName("kvPrintDefaultType", nullptr);
  EXPECT_STREQ(ge->fonts[c.titleAttr.w[TA_FONT]], "CGTimes");
  EXPECT_STREQ(ge->fonts[c.footerAttr.w[TA_FONT]], "Univers");
  const ChartAxis& y = c.yAxes[0];
  EXPECT_STREQ(ge->fonts[y.tickLabelAttr.w[TA_FONT]], "Univers");
  EXPECT_STREQ(ge->fonts[y.titleAttr.w[TA_FONT]], "CGTimes");
  // Only the width is half of the usual 4000 by 3000, yet the label height is halved as well: one
  // scale serves both directions.
  EXPECT_EQ(y.labelWidth, 500);
  EXPECT_EQ(y.labelHeight, 250);
  EXPECT_EQ(y.tickLabelAttr.w[TA_SIZE], 50000);
  EXPECT_EQ(y.titleAttr.w[TA_SIZE], 60000);
  EXPECT_EQ(y.titleAttr.w[TA_VSPACE2], 60000 * 1000 / 720000);
  EXPECT_STREQ(y.numberFormat.trueText, "True");
  // A second y axis copies the first's boxes and records and reads downwards.
  ch_create_axis(ge, &c, 1);
  const ChartAxis& y2 = c.yAxes[1];
  EXPECT_EQ(y2.position, 1u);
  EXPECT_EQ(y2.labelWidth, 500);
  // The printer setting is already gone, so a matching font shows that it was copied from the
  // first axis and not chosen again.
  EXPECT_EQ(y2.tickLabelAttr.w[TA_FONT], c.yAxes[0].tickLabelAttr.w[TA_FONT]);
  EXPECT_EQ(y2.titleAttr.w[TA_ANGLE], 2700000);
  // A horizontal chart's first y axis runs across: its title is not turned.
  c.horizontal = 1;
  // The data held by the axis is released first, since the defaults are then written over the same
  // record.
  ch_free_axis_data(ge, &c.yAxes[0]);
  setAxisDefaults(ge, &c, 1, 0, 1);
  EXPECT_EQ(c.yAxes[0].titleAttr.w[TA_ANGLE], 0);
  ch_create_axis(ge, &c, 0);
  EXPECT_EQ(c.xAxes[1].titleAttr.w[TA_ANGLE], 2700000) << "x axes run vertically now";
}

TEST_F(ChartBuild, CleanupKeepsGroupsWithMembers) {
  thing* empty = makeThing(ge, GROUP, nullptr);
  // Adds an empty member: a group that holds nothing but nulls counts as empty.
  tAddToGroup(ge, empty, nullptr, -1);
  EXPECT_EQ(tCleanupGroup(ge, empty), nullptr);
  thing* box = makeThing(ge, RECTANGLE, nullptr);
  box->extent = {10, 20, 30, 40};
  // A thing that is not a group comes back as it is.
  EXPECT_EQ(tCleanupGroup(ge, box), box);
  thing* g = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, g, nullptr, -1);
  tAddToGroup(ge, g, box, -1);
  EXPECT_EQ(tCleanupGroup(ge, g), g);
  // The group takes its extent from the members that exist, here the box's right edge of 30, and
  // passes over the null one.
  EXPECT_EQ(g->extent.right, 30);
  disposeThing(ge, g, 1);
  EXPECT_EQ(tCleanupGroup(ge, nullptr), nullptr);
}

}  // namespace

namespace {

TEST_F(ChartBuild, LinkedDataComesFromItsLinkOrAnOwnerOnlyFile) {
  Chart& c = addChart(4000, 3000);
  ge->links = static_cast<Link*>(gloc(ge, sizeof(Link)));
  // The memory from gloc is given a proper empty value before single fields are set, so no other
  // field is left undefined.
  ge->links[0] = Link{};
  ge->links[0].name = text("/data/sales.csv");
  ge->linkCount = 1;
  ge->embeds = static_cast<Embed*>(gloc(ge, sizeof(Embed)));
  ge->embeds[0] = Embed{};
  ge->embeds[0].link.name = text("Q1,Q2\n10,11\n");
  ge->embedCount = 1;
  char dir[] = "/tmp/chartdataXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Sends the temporary files to a directory of the test's own, where leftovers can be detected at
  // the end.
  setenv("TMPDIR", dir, 1);
  struct Case {
    // For kind 1 the index counts from one into the links, so 1 is the sole link and both 0 and 2
    // fail. For kind 2 it counts from zero into the embedded data, so 0 works and 1 fails. Kind 0
    // has no linked data, which is a success with a null path.
    int kind, index, result, temporary;
    const char* contents;  // of the file, or the path itself
  } cases[] = {
      {1, 1, 0, 0, "/data/sales.csv"}, {1, 2, 1, 0, nullptr}, {1, 0, 1, 0, nullptr},
      {2, 0, 0, 1, "Q1,Q2\n10,11\n"},  {2, 1, 1, 0, nullptr}, {0, 0, 0, 0, nullptr},
  };
  for (const Case& k : cases) {
    c.linkKind = k.kind, c.linkIndex = k.index;
    // Both outputs start with values no case expects, so the checks prove that the call sets them
    // on failure too.
    char* path = reinterpret_cast<char*>(1);
    int temporary = 7;
    EXPECT_EQ(grChartGetPathname(ge, &c, &path, &temporary), k.result) << k.kind << "/" << k.index;
    EXPECT_EQ(temporary, k.temporary) << k.kind << "/" << k.index;
    if (!k.contents) {
      EXPECT_EQ(path, nullptr) << k.kind << "/" << k.index;
      continue;
    }
    ASSERT_NE(path, nullptr);
    if (k.temporary) {
      // rfind with position 0 can match at the very start only, so this tests for a prefix.
      EXPECT_EQ(std::string(path).rfind(std::string(dir) + "/ch", 0), 0u) << path;
      struct stat st {};
      ASSERT_EQ(stat(path, &st), 0);
      // The mask 077 picks the permission bits of group and others, all of which must be off.
      EXPECT_EQ(st.st_mode & 077, 0u) << "owner-only";
      std::ifstream in(path);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), k.contents);
      // Removing the temporary file is the caller's job.
      unlink(path);
    } else {
      EXPECT_STREQ(path, k.contents);
    }
    // The path string belongs to the caller in both cases, even when it names the link's own file.
    gfree(ge, path);
  }
  // A temporary directory that cannot take the file: failure, nothing left.
  const std::string gone = std::string(dir) + "/missing";
  setenv("TMPDIR", gone.c_str(), 1);
  // The same embedded data succeeded above, so the missing directory is the one reason left for a
  // failure.
  c.linkKind = 2, c.linkIndex = 0;
  char* path = nullptr;
  int temporary = 0;
  EXPECT_EQ(grChartGetPathname(ge, &c, &path, &temporary), 1);
  EXPECT_EQ(path, nullptr);
  unsetenv("TMPDIR");
  // rmdir refuses a directory that is not empty, so its success shows that every file is gone.
  EXPECT_EQ(rmdir(dir), 0) << "no file left behind";
}

}  // namespace

namespace {

TEST(ChartAttrs3D, SeriesAttributesFollowThe3DSetting) {
  struct Case {
    // A fill of 9, 9 marks the series types whose fill is left as it was. The other rows get
    // either the 3-D fill or none at all.
    int type, threeD, thickness, fillType, fillPattern;
  } cases[] = {
      {0, 1, 1, 5, 1000}, {5, 1, 1, 5, 1000}, {13, 1, 1, 5, 1000}, {2, 1, 1, 9, 9},
      {0, 0, 1, 0, 0},    {1, 0, 1, 0, 0},    {6, 0, 0, 0, 0},     {17, 0, 0, 0, 0}, {10, 0, 1, 9, 9},
  };
  for (const Case& k : cases) {
    Chart c{};
    ChartGroup g{};
    g.seriesType = unsigned(k.type);
    // The starting values 40, 9 and 3 differ from the values the function writes, so a field it
    // did not touch can be recognised.
    g.dataAttr.w[TA_THICKNESS] = 40;
    g.dataAttr.w[TA_FILL_TYPE] = g.dataAttr.w[TA_FILL_PAT] = 9;
    g.dataAttr.w[TA_MARKER] = g.dataAttr.w[TA_L_ARROW] = g.dataAttr.w[TA_R_ARROW] = 3;
    c.groups = &g, c.groupCount = 1, c.threeD = k.threeD;
    resetAttrsFor3D(nullptr, &c, 0);
    EXPECT_EQ(g.dataAttr.w[TA_THICKNESS], k.thickness) << k.type << "/" << k.threeD;
    EXPECT_EQ(g.dataAttr.w[TA_FILL_TYPE], k.fillType) << k.type << "/" << k.threeD;
    EXPECT_EQ(g.dataAttr.w[TA_FILL_PAT], k.fillPattern) << k.type << "/" << k.threeD;
    // Markers and both arrows are cleared in every row, flat or 3-D.
    EXPECT_EQ(g.dataAttr.w[TA_MARKER] + g.dataAttr.w[TA_L_ARROW] + g.dataAttr.w[TA_R_ARROW], 0);
  }
}

}  // namespace

namespace {

TEST_F(ChartBuild, ASheetChartIsRebuiltIntoItsPlaceholder) {
  Chart& c = addChart(4000, 3000);
  c.sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
  *c.sheet = DataSheet{};
  thing* placeholder = makeThing(ge, TEMPLATE, nullptr);
  gePlaceholder(placeholder)->placeholderKind = 4;
  placeholder->chartRef = 1;
  thing* old = makeThing(ge, GROUP, nullptr);
  old->chartRef = 1;
  // The page holds the placeholder, and the placeholder holds the chart's content as its part. A
  // rebuild should exchange the part and leave the page's list alone.
  gePlaceholder(placeholder)->part = old;
  tAddToPaintList(ge, placeholder, -1, 0);
  // No room to build in: the content stays.
  for (int32_t& m : c.margin) m = 2500;
  // Margins of 2500 add up to 5000, more than the 4000 by 3000 frame, so this rebuild fails. The
  // old content may therefore be given up only after a new build has succeeded.
  c.needsRebuild = 1;
  gRedrawCharts(ge);
  EXPECT_EQ(gePlaceholder(placeholder)->part, old);
  // Built: the new content replaces the old one.
  for (int32_t& m : c.margin) m = 250;
  // Marked again so that the second attempt does not depend on what the failed one did to the
  // flag.
  c.needsRebuild = 1;
  gRedrawCharts(ge);
  thing* built = gePlaceholder(placeholder)->part;
  ASSERT_NE(built, old);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->chartRef, 1);
  EXPECT_TRUE(built->flags[1] & F1_TEMPLATED);
  EXPECT_EQ(paintCount(), 1) << "a sheet chart shows only in its placeholder";
  // Without a placeholder a slide's sheet chart's thing stays the record's; a
  // drawing's goes on the page.
  const int kind = ge->docKind;
  ge->docKind = 2;
  EXPECT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0);
  EXPECT_NE(c.groupThing, nullptr);
  // The thing was not placed on the page and is still the record's, so the test has to dispose of
  // it before building again.
  disposeThing(ge, c.groupThing, 1);
  c.groupThing = nullptr;
  ge->docKind = 1;
  EXPECT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0);
  EXPECT_EQ(c.groupThing, nullptr);
  // The placeholder from before and the newly placed chart.
  EXPECT_EQ(paintCount(), 2);
  // The document kind belongs to the shared environment and is put back for the code that runs
  // after the test body.
  ge->docKind = kind;
}

}  // namespace
