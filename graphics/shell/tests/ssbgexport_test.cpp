// The chart services as the spreadsheet calls them: the graphics module is loaded as
// the host loads it, its entries and memory functions are found by name in its export
// table, and update records are made in the graphic's memory and handed over. Every
// record is released by the module, whatever the result.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart.h"
#include "chartupdate.h"
#include "exportfind.h"
#include "gedoc.h"
#include "geexport.h"
#include "kvvalue.h"

namespace {

// The first code answers an unknown chart name in all three chart services and also an unknown
// graphic uid. The second comes only from removing an unknown series; the update service answers 1
// for an unknown series instead.
constexpr int kNoSuchChart = 23584, kNoSuchSeries = 23587;

// The graphic, its charts and the update records all live in memory taken through the module's own
// allocation entries, because the module frees or regrows them. Memory from this program's malloc
// or new must not be hung on them. The function pointers hold from a successful SetUp until
// TearDown closes the library.
class SheetChartServices : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = std::string(KV_LIB_DIR) + "/libgraphics.so";
    // RTLD_NOW makes a function the module cannot resolve fail here, with a dlerror text, and not
    // at its first call. RTLD_LOCAL keeps the module's symbols out of the lookup of libraries
    // loaded later.
    lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto entry = reinterpret_cast<const GeExportEntry* (*)()>(dlsym(lib, "GEGetExportTable"));
    ASSERT_NE(entry, nullptr);
    const GeExportEntry* table = entry();
    // An unknown name gives null and not a crash; the casts below keep the null, and the loop
    // after them turns it into a test failure.
    auto find = [table](const char* name) {
      const GeExportEntry* e = FindExport(table, name);
      return e ? e->function : nullptr;
    };
    // The cast takes its type from the member, so the signature is written once, in the
    // declaration below. Nothing checks it against the module: when an entry's parameters change,
    // the member must be changed by hand.
    update = reinterpret_cast<decltype(update)>(find("ssbgChartUpdateGroup"));
    isPie = reinterpret_cast<decltype(isPie)>(find("GEIsPieChart"));
    deletePie = reinterpret_cast<decltype(deletePie)>(find("GEDeletePieGroup"));
    chartIndex = reinterpret_cast<decltype(chartIndex)>(find("extractChartIndexFromKEL"));
    groupIndex = reinterpret_cast<decltype(groupIndex)>(find("getGroupIndex"));
    fromUid = reinterpret_cast<decltype(fromUid)>(find("KvGetGFXfromUID"));
    g_loc = reinterpret_cast<decltype(g_loc)>(find("gloc"));
    g_free = reinterpret_cast<decltype(g_free)>(find("gfree"));
    g_reloc = reinterpret_cast<decltype(g_reloc)>(find("regloc"));
    // A failed assertion returns from SetUp with ge still null, so TearDown only closes the
    // library. The last name is looked up for its presence alone and never called.
    for (void* f : {(void*)update, (void*)isPie, (void*)deletePie, (void*)chartIndex, (void*)groupIndex, (void*)fromUid,
                    (void*)g_loc, (void*)g_free, (void*)g_reloc, find("gematherr")})
      ASSERT_NE(f, nullptr);
    // The graphic table and the record release belong to the module's own copy.
    auto create = reinterpret_cast<int (*)(int, int)>(dlsym(lib, "_Z11GrCreateGFXii"));
    // These are mangled C++ names, which carry the parameter types: renaming the function or
    // changing a parameter changes the symbol, and dlsym then gives null.
    freeChart = reinterpret_cast<void (*)(GE*, Chart*)>(dlsym(lib, "_Z11geFreeChartP2GEP5Chart"));
    ASSERT_TRUE(create && freeChart);
    // The 72 must match the number TearDown hands to the call that frees the task's memory.
    uid = create(72, 0);
    ge = fromUid(uid);
    ASSERT_NE(ge, nullptr);
    EXPECT_EQ(fromUid(uid + 1000), nullptr);
  }
  // Runs after a failed SetUp too, hence the null tests. The order goes from the inside out: the
  // contents of the charts, their array, the graphic, the task's memory, and the library last,
  // since every step before runs code inside it.
  void TearDown() override {
    if (ge) {
      for (int i = 0; i < ge->chartCount; i++) freeChart(ge, &ge->charts[i]);
      g_free(ge, ge->charts);
      // The freed array is unhooked first, so that the release of the graphic meets neither a
      // stale pointer nor a stale count.
      ge->charts = nullptr, ge->chartCount = 0;
      auto retrieve = reinterpret_cast<int (*)(int, int*, GE**)>(dlsym(lib, "_Z13GrRetrieveGFXiPiPP2GE"));
      auto release = reinterpret_cast<int (*)(GE*, int)>(dlsym(lib, "_Z9GrFreeGFXP2GEi"));
      int position = -1;
      GE* found = nullptr;
      // Release wants the graphic's position in the table as well as its pointer, so both are
      // looked up by uid; a result of 0 means they were filled in.
      if (retrieve && release && retrieve(uid, &position, &found) == 0) release(found, position);
      // A released graphic's emptied record stays with its task's memory until the
      // task ends; the test's task ends here.
      if (auto endMemory = reinterpret_cast<void (*)(int)>(dlsym(lib, "_Z16KvTaskFreeMemoryi"))) endMemory(72);
    }
    if (lib) dlclose(lib);
  }
  // Copies a string into the graphic's memory, terminator included, so that the module can free it
  // along with the chart or record it is hung on.
  char* text(const char* s) {
    auto* t = static_cast<char*>(g_loc(ge, std::strlen(s) + 1));
    std::strcpy(t, s);
    return t;
  }
  // Regrowing the array may move it, so a Chart reference taken earlier is invalid after the next
  // call. Tests with several charts look them up again by name.
  Chart& addChart(const char* name, int kind) {
    ge->charts = static_cast<Chart*>(g_reloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
    Chart& c = ge->charts[ge->chartCount++];
    // The new element's bytes are undefined until cleared; zero gives it null texts, no series and
    // no labels, which the update and the release can then read.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    std::snprintf(c.name, sizeof c.name, "%s", name);
    c.kind = unsigned(kind);
    // With a single y axis, "axis y0" names a real axis and "axis y7" names none.
    c.yAxisCount = 1;
    c.yAxes = static_cast<ChartAxis*>(g_loc(ge, sizeof(ChartAxis)));
    std::memset(static_cast<void*>(c.yAxes), 0, sizeof(ChartAxis));
    return c;
  }
  // A series of points whose first y values are given; point 1 carries a label.
  void addSeries(const char* chart, const char* name, std::vector<double> ys) {
    Chart& c = chartNamed(chart);
    // The series array may move as well, so a reference to a series does not outlast the next one
    // added to the same chart.
    c.groups = static_cast<ChartGroup*>(g_reloc(ge, c.groups, sizeof(ChartGroup) * size_t(c.groupCount + 1)));
    ChartGroup& g = c.groups[c.groupCount++];
    std::memset(static_cast<void*>(&g), 0, sizeof g);
    std::snprintf(g.name, sizeof g.name, "%s", name);
    g.dataCount = int32_t(ys.size());
    g.data = static_cast<ChartDatum*>(g_loc(ge, sizeof(ChartDatum) * ys.size()));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * ys.size());
    for (size_t i = 0; i < ys.size(); i++) g.data[i].yCount = 1, g.data[i].y[0] = ys[i];
    // Index 1 is the second point, so a series of one point gets no label.
    if (ys.size() > 1) g.data[1].label = text("second");
  }
  // A name that matches nothing gives the first chart, so at least one chart must exist and names
  // must be spelt as they were added.
  Chart& chartNamed(const char* name) {
    for (int i = 0; i < ge->chartCount; i++)
      if (!std::strcmp(ge->charts[i].name, name)) return ge->charts[i];
    return ge->charts[0];
  }
  // The flags tell the update which fields to take; a field filled in without its flag is ignored.
  // A record serves for one send and must not be touched afterwards, as the module has released
  // it.
  ChartPartUpdate* record(uint32_t flags) {
    auto* u = static_cast<ChartPartUpdate*>(g_loc(ge, sizeof(ChartPartUpdate)));
    std::memset(u, 0, sizeof *u);
    u->flags = flags;
    return u;
  }
  // A record of points each giving y values (and its type and y count).
  ChartPartUpdate* points(std::vector<std::vector<double>> ys) {
    ChartPartUpdate* u = record(0);
    u->count = int32_t(ys.size());
    u->points = static_cast<ChartDataPoint*>(g_loc(ge, sizeof(ChartDataPoint) * ys.size()));
    std::memset(u->points, 0, sizeof(ChartDataPoint) * ys.size());
    for (size_t i = 0; i < ys.size(); i++) {
      ChartDataPoint& p = u->points[i];
      // Both flags are set even for an empty list, whose y count is 0; a test that wants a point
      // to give nothing clears them itself. The type stays the zero left by memset.
      p.flags = kPointYGiven | kPointTypeGiven;
      p.yCount = int32_t(ys[i].size());
      for (size_t k = 0; k < ys[i].size(); k++) p.y[k] = ys[i][k];
    }
    return u;
  }
  // The item is a series name for legend labels and data, an axis name for axis updates, and null
  // for updates of the whole chart.
  int send(const char* chart, const char* item, int part, ChartPartUpdate* u) {
    return update(uid, chart, item, part, u);
  }
  // Reads only the first y of each point; further values need a check of their own.
  std::vector<double> firstYs(const char* chart, int series) {
    const ChartGroup& g = chartNamed(chart).groups[series];
    std::vector<double> out;
    for (int i = 0; i < g.dataCount; i++) out.push_back(g.data[i].y[0]);
    return out;
  }

  void* lib = nullptr;
  int (*update)(intptr_t, const char*, const char*, int, ChartPartUpdate*) = nullptr;
  int (*isPie)(intptr_t, const char*) = nullptr;
  int (*deletePie)(intptr_t, const char*, const char*) = nullptr;
  int (*chartIndex)(GE*, KelData, Chart**, int*) = nullptr;
  int (*groupIndex)(GE*, const Chart*, const char*, int*) = nullptr;
  GE* (*fromUid)(int) = nullptr;
  void* (*g_loc)(GE*, size_t) = nullptr;
  void (*g_free)(GE*, void*) = nullptr;
  void* (*g_reloc)(GE*, void*, size_t) = nullptr;
  // Releases what a chart holds but not the array it sits in, which TearDown frees separately.
  void (*freeChart)(GE*, Chart*) = nullptr;
  // The update, pie test and series removal find the graphic by this number, while the index
  // lookups and memory functions take the ge pointer.
  int uid = 0;
  GE* ge = nullptr;
};

TEST_F(SheetChartServices, TextsOfTitlesLegendAndAxes) {
  Chart& c = addChart("Sales", 1);
  c.title = text("Old");
  addSeries("Sales", "North", {1, 2});
  ChartPartUpdate* u = record(0);
  u->title = text("Ignored");
  EXPECT_EQ(send("Sales", nullptr, kUpdateTitle, u), 0);
  EXPECT_STREQ(chartNamed("Sales").title, "Old");
  u = record(kUpdTitle);
  u->title = text("New");
  EXPECT_EQ(send("Sales", nullptr, kUpdateTitle, u), 0);
  EXPECT_STREQ(chartNamed("Sales").title, "New");
  u = record(kUpdFooter);
  u->footer = text("Source: sheet");
  EXPECT_EQ(send("Sales", nullptr, kUpdateFooter, u), 0);
  EXPECT_STREQ(chartNamed("Sales").footer, "Source: sheet");
  u = record(kUpdLegendTitle);
  // The legend and axis texts are arrays inside the record, so they are copied in place and must
  // fit; title and footer are pointers and need memory from text().
  std::strcpy(u->legendTitle, "Regions");
  EXPECT_EQ(send("Sales", nullptr, kUpdateLegendTitle, u), 0);
  EXPECT_STREQ(chartNamed("Sales").legend.title, "Regions");
  u = record(kUpdLegendLabel);
  std::strcpy(u->legendLabel, "The north");
  EXPECT_EQ(send("Sales", "North", kUpdateLegendLabels, u), 0);
  EXPECT_STREQ(chartNamed("Sales").groups[0].legendLabel, "The north");
  u = record(kUpdAxisTitle);
  std::strcpy(u->axisTitle, "Units");
  EXPECT_EQ(send("Sales", "axis y0", kUpdateAxisTitle, u), 0);
  EXPECT_STREQ(chartNamed("Sales").yAxes[0].title, "Units");
  // An axis the chart lacks is passed over with result 0, unlike an unknown series, which gives 1.
  EXPECT_EQ(send("Sales", "axis y7", kUpdateAxisTitle, record(kUpdAxisTitle)), 0);
  // Unknown names: the chart, a series; an update code past the list does nothing.
  u = record(kUpdTitle);
  u->title = text("Lost");
  EXPECT_EQ(send("Nothing", nullptr, kUpdateTitle, u), kNoSuchChart);
  EXPECT_EQ(update(uid + 1000, "Sales", nullptr, kUpdateTitle, nullptr), kNoSuchChart);
  EXPECT_EQ(send("Sales", "South", kUpdateLegendLabels, record(kUpdLegendLabel)), 1);
  EXPECT_EQ(send("Sales", "South", kUpdateDataGroup, points({{1}})), 1);
  EXPECT_EQ(send("Sales", nullptr, 9, record(kUpdTitle)), 0);
  EXPECT_STREQ(chartNamed("Sales").title, "New");
}

TEST_F(SheetChartServices, AxisLabelsKeepTheirFlagsInStep) {
  Chart& c = addChart("Sales", 1);
  ChartAxis& y = c.yAxes[0];
  y.labelCount = 2;
  y.labels = static_cast<char**>(g_loc(ge, 2 * sizeof(char*)));
  y.labels[0] = text("a"), y.labels[1] = text("b");
  // Flags run parallel to the labels, one for each, so both arrays must grow together.
  y.labelFlags = static_cast<int32_t*>(g_loc(ge, 2 * sizeof(int32_t)));
  y.labelFlags[0] = 0, y.labelFlags[1] = 0;
  ChartPartUpdate* u = record(kUpdLabels);
  u->count = 4;
  u->labels = static_cast<char**>(g_loc(ge, 4 * sizeof(char*)));
  u->labels[0] = text("Q1"), u->labels[1] = nullptr, u->labels[2] = text("Q3"), u->labels[3] = text("Q4");
  EXPECT_EQ(send("Sales", "axis y0", kUpdateAxisLabels, u), 0);
  const ChartAxis& after = chartNamed("Sales").yAxes[0];
  ASSERT_EQ(after.labelCount, 4);
  EXPECT_STREQ(after.labels[1], "");
  EXPECT_STREQ(after.labels[3], "Q4");
  // The two old entries keep their 0 and the two added ones get 1. The null label at index 1
  // became an empty string, not a gap.
  EXPECT_EQ(std::vector<int>(after.labelFlags, after.labelFlags + 4), (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(SheetChartServices, DataGroups) {
  addChart("Pie", 0);
  addSeries("Pie", "Share", {5, 6});
  addChart("Bars", 1);
  addSeries("Bars", "Grow", {1, 2});
  addSeries("Bars", "Roll", {1, 2, 3, 4, 5});
  // A percent chart keeps one point, whatever the record holds.
  EXPECT_EQ(send("Pie", "Share", kUpdateDataGroup, points({{40, 2}, {60, 3}, {70}})), 0);
  // Only the first record point, {40, 2}, is taken, and the series shrinks from two points to one.
  EXPECT_EQ(firstYs("Pie", 0), (std::vector<double>{40}));
  EXPECT_EQ(chartNamed("Pie").groups[0].data[0].y[1], 2);
  // Growing from two points to four: the new ones start as copies of point 2 without
  // its label, then take what the record gives.
  ChartPartUpdate* u = points({{10}, {20}, {}, {}});
  u->points[2].flags = u->points[3].flags = 0;
  EXPECT_EQ(send("Bars", "Grow", kUpdateDataGroup, u), 0);
  const ChartGroup& grown = chartNamed("Bars").groups[0];
  ASSERT_EQ(grown.dataCount, 4);
  // The new points hold 2 and not 20: they were copied from the second point before the record's
  // values were applied.
  EXPECT_EQ(firstYs("Bars", 0), (std::vector<double>{10, 20, 2, 2}));
  EXPECT_STREQ(grown.data[1].label, "second");
  EXPECT_EQ(grown.data[2].label, nullptr);
  EXPECT_EQ(grown.data[3].label, nullptr);
  // A scrolling buffer of five points given two keeps the last three and adds them.
  ChartGroup& roll = chartNamed("Bars").groups[1];
  roll.bufferMode = 1, roll.bufferSize = 5;
  EXPECT_EQ(send("Bars", "Roll", kUpdateDataGroup, points({{6}, {7}})), 0);
  // Five places less two new points leave three old ones, so 1 and 2 drop out at the front.
  EXPECT_EQ(firstYs("Bars", 1), (std::vector<double>{3, 4, 5, 6, 7}));
  // More new points than the buffer holds: its last places take the first of them.
  EXPECT_EQ(send("Bars", "Roll", kUpdateDataGroup, points({{8}, {9}, {10}, {11}, {12}, {13}, {14}})), 0);
  // Seven points meet five places: 8 to 12 are stored, and 13 and 14 are dropped.
  EXPECT_EQ(firstYs("Bars", 1), (std::vector<double>{8, 9, 10, 11, 12}));
}

TEST_F(SheetChartServices, PieTestAndRemovingSeries) {
  addChart("Pie", 0);
  addSeries("Pie", "Only", {1});
  addChart("Bars", 1);
  EXPECT_EQ(isPie(uid, "Pie"), 1);
  EXPECT_EQ(isPie(uid, "Bars"), 0);
  EXPECT_EQ(isPie(uid, "Nothing"), kNoSuchChart);
  EXPECT_EQ(deletePie(uid, "Nothing", "Only"), kNoSuchChart);
  EXPECT_EQ(deletePie(uid, "Pie", "Other"), kNoSuchSeries);
  int series = -1;
  EXPECT_EQ(groupIndex(ge, &chartNamed("Pie"), "Only", &series), 0);
  EXPECT_EQ(deletePie(uid, "Pie", "Only"), 0);
  EXPECT_EQ(chartNamed("Pie").groupCount, 0);
  // Removing the last series leaves a null pointer, not an empty array.
  EXPECT_EQ(chartNamed("Pie").groups, nullptr);
  const KelData name = KvMakeStrData(-1, "Bars");
  Chart* found = nullptr;
  int index = -1;
  EXPECT_EQ(chartIndex(ge, name, &found, &index), 0);
  // Indexes count from 0 in the order of adding: Pie is 0, Bars is 1.
  EXPECT_EQ(index, 1);
  KvFreeData(name);
}

}  // namespace
