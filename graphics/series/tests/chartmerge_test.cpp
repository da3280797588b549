// Charts carried into another document: a built chart and its duplicate merged into
// a document whose chart names clash, written and read back with the same series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartfixture.h"
#include "chartmerge.h"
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

}  // namespace
