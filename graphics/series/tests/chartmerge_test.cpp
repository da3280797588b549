// Charts carried into another document: a built chart and its duplicate merged into
// a document whose chart names clash, written and read back with the same series.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chartfixture.h"
#include "chartmerge.h"
#include "cmaps.h"
#include "gecodecdoc.h"
#include "gehooks.h"
#include "gemerge.h"

namespace {

class ChartMerge : public ChartDoc {
 protected:
  void SetUp() override {
    ChartDoc::SetUp();
    to = grMainInit(73, 0, 1);
    initGE(to, 1);
  }
  void TearDown() override {
    while (to->chartCount > 0) grDeleteChartFromList(to, to->chartCount - 1);
    grFreeGraphic(to);
    EXPECT_EQ(KvTaskBlockCount(73), 0u) << "the merged charts own their copies";
    ChartDoc::TearDown();
  }
  // A chart of the target's list named so, with its defaults.
  void targetChart(const char* name) {
    to->charts = static_cast<Chart*>(regloc(to, to->charts, sizeof(Chart) * size_t(to->chartCount + 1)));
    Chart& c = to->charts[to->chartCount++];
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.defaultAttr = to->curAttr;
    setChartDefaults(to, &c);
    std::strcpy(c.name, name);
  }
  // The thing of a source chart copied into the target as the document merge does.
  int merge(thing* t) {
    thing* copy = tCopy(to, t, 1, 0, 0, 0);
    const int n = mergeChart(ge, to, copy);
    mergeThing(ge, to, copy);
    copy->chartRef = n;
    tAddToPaintList(to, copy, -1, 0);
    return n;
  }
  GE* to = nullptr;
};

std::vector<double> values(const ChartGroup& g) {
  std::vector<double> out;
  for (int i = 0; i < g.dataCount; i++) out.push_back(g.data[i].y[0]);
  return out;
}

TEST_F(ChartMerge, ABuiltChartAndItsDuplicateMergedKeepTheirSeriesUnderFreeNames) {
  Chart& c = fixedCatVal(addChart(4000, 3000), 0, 10);
  std::strcpy(c.name, "Sales");
  addSeries(c, 2, {1, 2, 3});
  addSeries(c, 0, {4, 5, 6}).legendLabel = text("North");
  c.title = text("Quarter");
  setLabels(c.xAxes[0], {"Jan", "Feb", "Mar"});
  thing* built = build(c);
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(grDuplicateChart(ge, 1), 2);
  EXPECT_STREQ(ge->charts[1].name, "Chart");
  thing* second = tCopy(ge, built, 1, 0, 0, 0);
  second->chartRef = 2;

  for (const char* name : {"Sales", "Sales+", "Chart"}) targetChart(name);
  EXPECT_EQ(merge(built), 4);
  EXPECT_EQ(merge(second), 5);
  disposeThing(ge, second, 1);
  EXPECT_STREQ(to->charts[3].name, "Sales++");
  EXPECT_STREQ(to->charts[4].name, "Chart+");
  EXPECT_STREQ(ge->charts[0].name, "Sales") << "the source is not changed";

  GE* back = geReadBack(geWritten(to));
  ASSERT_EQ(back->chartCount, 5);
  for (int i : {3, 4}) {
    SCOPED_TRACE(i);
    const Chart& r = back->charts[i];
    EXPECT_STREQ(r.name, to->charts[i].name);
    ASSERT_EQ(r.groupCount, 2);
    EXPECT_EQ(values(r.groups[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(r.groups[1]), (std::vector<double>{4, 5, 6}));
    EXPECT_STREQ(r.groups[1].legendLabel, "North");
    EXPECT_STREQ(r.title, "Quarter");
    ASSERT_GE(r.xAxes[0].labelCount, 3);
    EXPECT_STREQ(r.xAxes[0].labels[1], "Feb");
  }
  while (back->chartCount > 0) grDeleteChartFromList(back, back->chartCount - 1);
  grFreeGraphic(back);
}

// The document merge gives each merged chart thing the number of its copy in the
// target, through the chart engine the editor installs; a document without the
// engine keeps no chart for it.
TEST_F(ChartMerge, TheDocumentMergeCarriesItsCharts) {
  Chart& c = fixedCatVal(addChart(4000, 3000), 0, 10);
  std::strcpy(c.name, "Sales");
  addSeries(c, 2, {1, 2, 3});
  ASSERT_NE(build(c), nullptr);
  targetChart("Sales");
  GeEditorHooks hooks{};
  hooks.mergeChart = mergeChart;
  geInstallHooks(hooks);
  ASSERT_EQ(mergeGE(to, ge, 0, 0, 0, 1, 1), 0);
  geInstallHooks(geNoEditorHooks());
  ASSERT_EQ(to->chartCount, 2);
  EXPECT_STREQ(to->charts[1].name, "Sales+");
  GroupData* list = geMembers(to->paintList);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1);
  EXPECT_EQ(list->members[0]->chartRef, 2);
  ASSERT_EQ(mergeGE(to, ge, 0, 0, 0, 1, 1), 0);
  EXPECT_EQ(to->chartCount, 2);
  EXPECT_EQ(list->members[1]->chartRef, 0);
}

TEST_F(ChartMerge, DuplicatesTakeTheFirstFreeChartName) {
  struct Case {
    std::vector<const char*> names;
    const char* want;
  } const cases[] = {{{"Chart", "Chart3"}, "Chart2"}, {{"Chart", "Chart2"}, "Chart3"}, {{"Pie", "Chart1"}, "Chart"}};
  for (const Case& k : cases) {
    for (const char* n : k.names) std::strcpy(addChart(100, 100).name, n);
    ASSERT_EQ(grDuplicateChart(ge, 1), int(k.names.size()) + 1);
    EXPECT_STREQ(ge->charts[ge->chartCount - 1].name, k.want);
    while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
  }
}

TEST_F(ChartMerge, LinksAndCustomBarPictures) {
  for (int i = 0; i < 3; i++) geGrowTable(ge, ge->links, ge->linkCount)->name = text(("src" + std::to_string(i)).c_str());
  for (int i = 0; i < 5; i++) geGrowTable(to, to->links, to->linkCount);
  Chart& c = addChart(100, 100);
  c.linkKind = 1;
  c.linkIndex = 3;
  // Pictures: one the target has, one only the source has, one neither has.
  auto part = [](GE* doc, const char* name) {
    UserObject* u = geGrowTable(doc, doc->udos, doc->udoCount);
    u->nameLength = int32_t(std::strlen(name));
    u->name = static_cast<uint16_t*>(gloc(doc, sizeof(uint16_t) * (std::strlen(name) + 1)));
    for (int i = 0; i <= u->nameLength; i++) u->name[i] = uint16_t(name[i]);
  };
  part(to, "Star");
  part(ge, "Star");
  part(ge, "Coin");
  const char* pictures[] = {"Star", "Coin", "Tree"};
  for (const char* p : pictures) {
    ChartGroup& g = addSeries(c, 5, {1});
    g.pictureName = text(p);
  }
  thing holder{};
  holder.chartRef = 1;
  ASSERT_EQ(mergeChart(ge, to, &holder), 1);
  const Chart& m = to->charts[0];
  EXPECT_EQ(m.linkIndex, 6) << "the copy of the source's third link";
  EXPECT_STREQ(to->links[5].name, "src2");
  EXPECT_EQ(checkChartforLinks(to, 6), 1);
  EXPECT_EQ(checkChartforLinks(to, 3), 0);
  struct Want {
    const char* picture;
    unsigned type;
  } const want[] = {{"Star", 5}, {"Coin", 5}, {nullptr, 2}};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(pictures[i]);
    if (want[i].picture)
      EXPECT_STREQ(m.groups[i].pictureName, want[i].picture);
    else
      EXPECT_EQ(m.groups[i].pictureName, nullptr);
    EXPECT_EQ(m.groups[i].seriesType, want[i].type);
  }
  EXPECT_EQ(to->udoCount, 2) << "only the part the target lacked was copied";
  holder.chartRef = 0;
  EXPECT_EQ(mergeChart(ge, to, &holder), 0);
  EXPECT_EQ(to->chartCount, 1);
  c.linkKind = 2;
  EXPECT_EQ(checkChartforLinks(ge, 3), 0) << "embedded data is no link";
}

// Loading a chart applies the source's first chart to the target's last: its y axes
// and series rebuilt from the source, its other x axes dropped, point and axis labels
// left for the next build, references remapped, and the target's own title kept.
TEST_F(ChartMerge, ALoadTakesTheSourcesAxesAndSeriesIntoTheLastChart) {
  Chart& s = fixedCatVal(addChart(4000, 3000), 0, 10);
  addSeries(s, 2, {1, 2, 3}).data[1].label = text("peak");
  addSeries(s, 5, {4}).pictureName = text("");
  s.yAxes = static_cast<ChartAxis*>(regloc(ge, s.yAxes, sizeof(ChartAxis) * 2));
  std::memset(static_cast<void*>(&s.yAxes[1]), 0, sizeof(ChartAxis));
  s.yAxes[1].title = text("Right");
  s.yAxes[1].max = 99;
  s.yAxisCount = 2;
  s.yAxes[0].title = nullptr;
  setLabels(s.xAxes[0], {"Jan", "Feb", "Mar"});
  s.title = text("Source title");
  s.kind = 3;
  // A colour of the source that the target lacks: the load adds it there.
  const int teal = loadCmapEntry(ge, &ge->cmaps[0], "Teal", 0, 0x008080, 0, 0, 0, 0);
  taSet(s.titleAttr, TA_FILL_FG, teal);
  EXPECT_EQ(grLoadChart(to, ge), 1) << "a source without chart";

  targetChart("Mine");
  Chart& t = to->charts[0];
  t.title = static_cast<char*>(gloc(to, 5));
  std::strcpy(t.title, "Kept");
  t.xAxes = static_cast<ChartAxis*>(regloc(to, t.xAxes, sizeof(ChartAxis) * 2));
  std::memset(static_cast<void*>(&t.xAxes[1]), 0, sizeof(ChartAxis));
  gfree(to, std::exchange(t.xAxes[0].title, nullptr));
  t.xAxisCount = 2;
  ASSERT_EQ(t.yAxisCount, 1);
  ASSERT_EQ(grLoadChart(ge, to), 0);
  ASSERT_EQ(to->chartCount, 1);
  const Chart& m = to->charts[0];
  EXPECT_STREQ(m.name, "Mine");
  EXPECT_EQ(m.kind, 3u);
  EXPECT_STREQ(m.title, "Kept");
  EXPECT_EQ(m.xAxisCount, 1) << "the smaller count";
  ASSERT_EQ(m.yAxisCount, 2);
  EXPECT_EQ(m.yAxes[1].max, 99);
  EXPECT_STREQ(m.yAxes[1].title, "Right");
  EXPECT_EQ(m.yAxes[0].title, nullptr);
  ASSERT_EQ(m.xAxes[0].labelCount, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(m.xAxes[0].labels[i], nullptr) << "labels wait for the next build";
  ASSERT_EQ(m.groupCount, 2);
  for (int d = 0; d < 3; d++) EXPECT_EQ(m.groups[0].data[d].label, nullptr);
  EXPECT_EQ(m.groups[0].data[2].y[0], 3);
  EXPECT_EQ(m.groups[1].pictureName, nullptr);
  EXPECT_EQ(m.groups[1].seriesType, 5u) << "an empty picture name keeps the type";
  const int mapped = m.titleAttr.w[TA_FILL_FG];
  ASSERT_LT(mapped, to->cmaps[0].count);
  EXPECT_STREQ(to->cmaps[0].entries[mapped].name, "Teal");

  // Applied again over itself the record stays whole, and the document reads back.
  ASSERT_EQ(grLoadChart(ge, to), 0);
  GE* back = geReadBack(geWritten(to));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->chartCount, 1);
  while (back->chartCount > 0) grDeleteChartFromList(back, back->chartCount - 1);
  grFreeGraphic(back);

  // A target without charts gets one record to apply to.
  while (to->chartCount > 0) grDeleteChartFromList(to, to->chartCount - 1);
  ASSERT_EQ(grLoadChart(ge, to), 0);
  EXPECT_EQ(to->chartCount, 1);
  EXPECT_EQ(to->charts[0].yAxisCount, 2);
}

}  // namespace
