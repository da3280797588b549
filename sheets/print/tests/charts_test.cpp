// Chart groups over real sheets: their definition cells on the chart sheet, the
// refresh CVX_GRAPH makes when a source cell changes, and what the chart of the
// object's graphic in the real graphics module holds afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "calcvalue.h"
#include "cellput.h"
#include "chartfix.h"
#include "chartgfx.h"
#include "chartsend.h"
#include "ssobj.h"
#include "charts.h"
#include "sheetstore.h"
#include "ssjvchart.h"
#include "evalsheet.h"
#include "formula.h"
#include "kelcompact.h"
#include "objlist.h"
#include "ssexport.h"
#include "ssgrcvt.h"
#include "kvtaskmem.h"

namespace {

KelData texts(std::initializer_list<const char*> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* t : items) a = KvAddStrToArray(a, i++, t);
  return a;
}

struct ChartSheet : EvalSheet {
  int define(uint32_t chart, const char* group, int type, std::initializer_list<const char*> ranges) {
    KelData r = texts(ranges);
    int result = GrphDef(ctx, chart, group, type, r);
    KvFreeData(r);
    return result;
  }
  const CellObj* defCell(uint32_t chart, int column) {
    return CellPtr(ctx, GetCell(ctx, column, ChartPtr(ctx, chart)->row, SS_CHART_SHEET));
  }
  // A recalculation marks the definition cells it reaches; the chart drawing then
  // computes them, group by group.
  int recalcAndDraw(uint32_t chart) {
    recalc();
    int sent = 0;
    for (int i = 0; i < ChartPtr(ctx, chart)->groupCount; ++i)
      if (DrawGroup(ctx, chart, ChartPtr(ctx, chart)->groups[i].column, 0)) ++sent;
    return sent;
  }
  // A formula stored as the chart code or a file stores it, marked out of date.
  uint32_t putFormula(const Coord& at, std::string text) {
    int msg = 0, pos = 0;
    uint32_t form = GetExp(ctx, text.data(), at.col, at.row, at.sheet, &msg, &pos);
    return form ? PutCell(ctx, 2, &at, SS_KIND_FORM_NUM, 0, form, 0, 1) : 0;
  }
  std::string defFormula(uint32_t chart, int column) {
    const CellObj* c = defCell(chart, column);
    if (!c) return "(none)";
    if (c->kind == SS_KIND_NUMBER) return std::to_string(int(c->value));
    char text[FORM_TEXT_MAX + 1];
    GetDspForm(ctx, c->content, text, column, ChartPtr(ctx, chart)->row, SS_CHART_SHEET);
    return text;
  }
};

// A sheet whose chart object shows a chart of a graphic of the real graphics module.
struct GraphicSheet : ChartSheet {
  ChartGraphic g;
  uint32_t chart = 0;
  SSObj* obj = nullptr;
  explicit GraphicSheet(int kind = 1, const char* name = "Chart1") {
    if (!g.ge) return;
    g.addChart(name, kind);
    obj = SSCreateObj(ctx, name, SSOBJ_CHART, nullptr, 0, 0);
    if (obj) obj->instanceId = g.uid;
    chart = SSInitBG(ctx, name, "Comparative Bar");
  }
  // Sends the group at the column as CVX_GRAPH does.
  int send(int column) { return ssUpdateChartGroup(ctx, chart, column); }
  Chart& c() { return g.chartNamed(obj->name); }
};

TEST(Charts, DefinitionCellsFollowTheGroups) {
  ChartSheet s;
  uint32_t first = SSInitBG(s.ctx, "Chart1", "a chart type name longer than thirty-one characters");
  uint32_t chart = SSInitBG(s.ctx, "Chart2", "Bar");
  ASSERT_TRUE(first && chart);
  EXPECT_EQ(ChartPtr(s.ctx, chart)->row, 1);
  EXPECT_EQ(std::string(ChartPtr(s.ctx, first)->chartType).size(), 31u);
  EXPECT_EQ(ssGetGidFromName(s.ctx, "Chart2"), chart);
  EXPECT_EQ(ssGetGidFromName(s.ctx, "chart2"), 0u);

  EXPECT_EQ(s.define(chart, "title", CHART_MAIN_TITLE, {"A1"}), 0);
  EXPECT_EQ(s.define(chart, "Sales", CHART_DATA_GROUP, {"B1..B3, C1..C3", "", "D1"}), 0);
  const std::string head = "+CVX_GRAPH(" + std::to_string(chart);
  EXPECT_EQ(s.defFormula(chart, 0), head + ",0,A:A1)");
  EXPECT_EQ(s.defFormula(chart, 1), head + ",1,A:B1..A:B3,A:C1..A:C3,A:D1)");
  const SSChartGroup* g = ssGetGroupPtr(s.ctx, chart, 1);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->listCount, 3);
  EXPECT_EQ(g->lists[0].count, 2);
  EXPECT_EQ(g->lists[1].count, 0);

  // Redefining keeps the column and replaces the lists; a title is found by its type
  // alone, a data group only by its own name.
  EXPECT_EQ(s.define(chart, "other name", CHART_MAIN_TITLE, {"A1..A2"}), 0);
  EXPECT_EQ(ChartPtr(s.ctx, chart)->groupCount, 2);
  EXPECT_EQ(s.defFormula(chart, 0), head + ",0,A:A1..A:A2)");
  EXPECT_TRUE(getGroupFromName(s.ctx, chart, CHART_MAIN_TITLE, "anything"));
  EXPECT_FALSE(getGroupFromName(s.ctx, chart, CHART_DATA_GROUP, "sales"));
  EXPECT_FALSE(ssGetGroupPtrFromType(s.ctx, chart, CHART_MAIN_TITLE, "title"));

  // Trailing lists without ranges are dropped; with only empty texts the group keeps
  // its lists and its cell holds the number 0.
  EXPECT_EQ(s.define(chart, "Costs", CHART_DATA_GROUP, {"E1", "", ""}), 0);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 2)->listCount, 1);
  EXPECT_EQ(s.define(chart, "x axis", CHART_AXIS_LABELS, {"", ""}), 0);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 3)->listCount, 2);
  EXPECT_EQ(s.defFormula(chart, 3), "0");

  // A deleted group's cell becomes 0; a new group takes the lowest column no group
  // holds (the count of groups, 3, is the column of the axis labels).
  EXPECT_EQ(SSChartDeleteGroup(s.ctx, chart, CHART_DATA_GROUP, "Sales"), 1);
  EXPECT_EQ(SSChartDeleteGroup(s.ctx, chart, CHART_DATA_GROUP, "Sales"), 0);
  EXPECT_EQ(s.defFormula(chart, 1), "0");
  EXPECT_EQ(s.define(chart, "More", CHART_DATA_GROUP, {"F1"}), 0);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 3)->type, CHART_AXIS_LABELS);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 1)->type, CHART_DATA_GROUP);
  EXPECT_EQ(s.define(chart, "Most", CHART_DATA_GROUP, {"G1"}), 0);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 4)->type, CHART_DATA_GROUP);
  EXPECT_EQ(s.defFormula(chart, 4), head + ",4,A:G1)");

  // Releasing the chart leaves plain numbers (their columns) where its formulas were,
  // also at the columns past the group count that the deletion left in use; no cell
  // keeps the released chart as a dependent.
  GraphObjRelease(s.ctx, chart);
  EXPECT_FALSE(ChartPtr(s.ctx, chart));
  EXPECT_EQ(ssGetGidFromName(s.ctx, "Chart2"), 0u);
  EXPECT_EQ(ssGetGidFromName(s.ctx, "Chart1"), first);
  for (int column = 0; column <= 4; ++column) {
    uint32_t id = GetCell(s.ctx, column, 1, SS_CHART_SHEET);
    const CellObj* c = CellPtr(s.ctx, id);
    ASSERT_TRUE(c) << column;
    EXPECT_EQ(c->kind, SS_KIND_NUMBER) << column;
    EXPECT_EQ(GetBkptr(s.ctx, id, 0), 0) << column;
  }
  EXPECT_EQ(CellPtr(s.ctx, GetCell(s.ctx, 4, 1, SS_CHART_SHEET))->value, 4);
}

TEST(Charts, GroupTypeKeywords) {
  ChartSheet s;
  const std::vector<std::pair<const char*, int>> cases = {
      {"Main Title", 0}, {"Sub Title", 1},  {"Footer", 2},     {"Legend Title", 3}, {"Legend Strings", 4},
      {"Axis Title", 5}, {"Axis Labels", 6}, {"Data Group", 7}, {"Main Titlte", 0},  {"data group", -1},
  };
  for (const auto& [keyword, type] : cases) EXPECT_EQ(getGroupTypeFromStr(s.ctx, keyword), type) << keyword;
  EXPECT_STREQ(getSSGroupTypeStr(s.ctx, 0), "Main Title");
  EXPECT_STREQ(getSSGroupTypeStr(s.ctx, 7), "Data Group");
  EXPECT_STREQ(getSSGroupTypeStr(s.ctx, 9), "");
}

TEST(Charts, AtMostOneGroupPerColumn) {
  ChartSheet s;
  uint32_t chart = SSInitBG(s.ctx, "Wide", "Line");
  for (int i = 0; i < CHART_MAX_GROUPS; ++i) {
    std::string name = std::string(1, 'g').append(std::to_string(i));
    ASSERT_EQ(s.define(chart, name.c_str(), CHART_DATA_GROUP, {"A1"}), 0) << i;
  }
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 701)->type, CHART_DATA_GROUP);
  EXPECT_EQ(s.define(chart, "one more", CHART_DATA_GROUP, {"A1"}), 1);
  EXPECT_EQ(ChartPtr(s.ctx, chart)->groupCount, CHART_MAX_GROUPS);
}

TEST(Charts, FormulaCellsGiveTheirResults) {
  ChartSheet s;
  s.put("A1", "=1+1.5");
  s.put("A2", "=UPPER(\"ab\")");
  s.put("A3", "=1/0");
  s.put("A4", "=1/3");
  s.put("A5", "0.333333333333333");
  s.recalc();
  Rng r{0, 4, 0, 0, 0, 0};
  KelData texts = ssGetVectorValues(s.ctx, &r);
  KelData numbers = ssGetSeries(s.ctx, &r);
  // A computed and a stored number of one value read alike.
  EXPECT_EQ(show(texts), "['2.5','AB',-,'0.333333333','0.333333333']");
  EXPECT_EQ(show(numbers), "[2.5,-,-,0.333333333,0.333333333]");
  KvTaskFreeData(s.ctx->task, texts);
  KvTaskFreeData(s.ctx->task, numbers);

  // A formula stored but not computed yet holds no number.
  ASSERT_TRUE(s.putFormula(Coord{0, 1, 0}, "+A1*2"));
  Rng b{0, 0, 1, 0, 1, 0};
  numbers = ssGetSeries(s.ctx, &b);
  texts = ssGetVectorValues(s.ctx, &b);
  EXPECT_EQ(show(numbers), "[-]");
  EXPECT_EQ(show(texts), "[-]");
  KvTaskFreeData(s.ctx->task, texts);
  KvTaskFreeData(s.ctx->task, numbers);
}

// What each group type hands to the graphic's chart, as the module keeps it.
TEST(ChartTransfer, TextsOfTitlesLegendAndAxes) {
  GraphicSheet s;
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Revenue");
  s.put("A1", "North");
  s.put("A2", "South");
  s.put("A3", "East");
  s.put("B1", "12.5");
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "title", CHART_MAIN_TITLE, {"A1..A3"}), 0);
  ASSERT_EQ(s.define(s.chart, "subtitle", CHART_SUB_TITLE, {"A1", "A2"}), 0);
  ASSERT_EQ(s.define(s.chart, "footer", CHART_FOOTER, {"B1"}), 0);
  ASSERT_EQ(s.define(s.chart, "legend_title", CHART_LEGEND_TITLE, {"A2..A3"}), 0);
  ASSERT_EQ(s.define(s.chart, "Revenue", CHART_LEGEND_STRINGS, {"A3"}), 0);
  ASSERT_EQ(s.define(s.chart, "axis y0", CHART_AXIS_TITLE, {"A1"}), 0);
  ASSERT_EQ(s.define(s.chart, "axis x0", CHART_AXIS_LABELS, {"A1..B1"}), 0);
  for (int column = 0; column < 7; ++column) EXPECT_EQ(s.send(column), 1) << column;
  EXPECT_STREQ(s.c().title, "North\nSouth\nEast");
  EXPECT_STREQ(s.c().subtitle, "North");          // the first list only
  EXPECT_STREQ(s.c().footer, "12.5");             // a number as displayed
  EXPECT_STREQ(s.c().legend.title, "South");
  EXPECT_STREQ(s.g.series("Chart1", "Revenue").legendLabel, "East");
  EXPECT_STREQ(s.c().yAxes[0].title, "North");
  ASSERT_EQ(s.c().xAxes[0].labelCount, 2);
  EXPECT_STREQ(s.c().xAxes[0].labels[1], "12.5");

  // An empty middle cell is an empty line; a title over an empty cell is cleared,
  // an axis title over one stays.
  s.put("A2", "");
  s.recalc();
  EXPECT_EQ(s.send(0), 1);
  EXPECT_STREQ(s.c().title, "North\n\nEast");
  ASSERT_EQ(s.define(s.chart, "title", CHART_MAIN_TITLE, {"C1"}), 0);
  ASSERT_EQ(s.define(s.chart, "axis y0", CHART_AXIS_TITLE, {"C1"}), 0);
  EXPECT_EQ(s.send(0), 1);
  EXPECT_EQ(s.send(5), 1);
  EXPECT_STREQ(s.c().title, "");
  EXPECT_STREQ(s.c().yAxes[0].title, "North");
  // Placeholder entries give no values: the title becomes empty.
  ssGetGroupPtr(s.ctx, s.chart, 1)->lists[0].entries[0].flags = CHART_ENTRY_EMPTY;
  EXPECT_EQ(s.send(1), 1);
  EXPECT_STREQ(s.c().subtitle, "");
}

// Points of data groups by chart kind and series type: {kind, series type, series,
// values per series, points read back}.
TEST(ChartTransfer, DataPointsByKindAndSeriesType) {
  struct Case {
    int kind, seriesType;
    std::vector<const char*> ranges;
    std::vector<std::string> points;
  };
  const std::vector<Case> cases = {
      // cat-val: a text gives 0 and the null state; an empty cell as well
      {1, 0, {"A1..A3"}, {"10/plot", "0/null", "7/plot"}},
      // histogram, one series: x is 1
      {3, 0, {"B1..B3"}, {"x:1 10/plot", "x:1 6/plot", "x:1 7/plot"}},
      // val-val: x from the first series, the state from the second
      {2, 0, {"B1..B3", "A1..A3"}, {"x:10 10/plot", "x:6 0/null", "x:7 7/plot"}},
      // bubble on cat-val: two y values
      {1, 5, {"B1..B3", "C1..C3"}, {"10,1/plot", "6,2/plot", "7,3/plot"}},
  };
  for (const Case& k : cases) {
    GraphicSheet s(k.kind);
    ASSERT_TRUE(s.g.ge && s.obj && s.chart);
    s.g.addSeries("Chart1", "Data", k.seriesType);
    s.put("A1", "10");
    s.put("A2", "x");
    s.put("A3", "7");
    s.put("B1", "10");
    s.put("B2", "6");
    s.put("B3", "7");
    s.put("C1", "1");
    s.put("C2", "2");
    s.put("C3", "3");
    s.recalc();
    KelData r = KvMakeArray(0);
    for (size_t i = 0; i < k.ranges.size(); ++i) r = KvAddStrToArray(r, int(i), k.ranges[i]);
    ASSERT_EQ(GrphDef(s.ctx, s.chart, "Data", CHART_DATA_GROUP, r), 0);
    KvFreeData(r);
    EXPECT_EQ(s.send(0), 1);
    EXPECT_EQ(s.g.macroPoints("Chart1", "Data"), k.points) << k.kind << "/" << k.seriesType;
  }
}

TEST(ChartTransfer, HighLowCloseOpenAsMidValueAndOffsets) {
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Prices", 6);
  s.put("A1", "10");
  s.put("B1", "6");
  s.put("C1", "7");
  s.put("D1", "9");
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Prices", CHART_DATA_GROUP, {"A1", "B1", "C1", "D1"}), 0);
  EXPECT_EQ(s.send(0), 1);
  const ChartGroup& g = s.g.series("Chart1", "Prices");
  ASSERT_EQ(g.dataCount, 1);
  EXPECT_EQ(std::vector<double>(g.data[0].y, g.data[0].y + 5), (std::vector<double>{8, 2, -2, -1, 1}));
  // Short of a series its kind needs: nothing is sent.
  ASSERT_EQ(s.define(s.chart, "Prices", CHART_DATA_GROUP, {"B1", "C1"}), 0);
  EXPECT_EQ(s.send(0), 1);
  EXPECT_EQ(s.g.series("Chart1", "Prices").data[0].y[0], 8);
}

TEST(ChartTransfer, UnknownChartsAndLockedObjects) {
  GraphicSheet s(1, "Chart1");
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Revenue");
  s.put("A1", "1");
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Revenue", CHART_DATA_GROUP, {"A1"}), 0);
  // A group the graphic's chart does not have sends nothing and shows nothing.
  ASSERT_EQ(s.define(s.chart, "Other", CHART_DATA_GROUP, {"A1"}), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.send(1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("message"), std::string::npos);
  // A chart the graphic does not know is reported as the module's message 23584.
  std::snprintf(s.c().name, sizeof s.c().name, "%s", "Renamed");
  testing::internal::CaptureStderr();
  EXPECT_EQ(s.send(0), 1);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("message 23584"), std::string::npos) << shown;
  std::snprintf(s.c().name, sizeof s.c().name, "%s", "Chart1");
  // While a dialog works on the object nothing goes out, and the group counts as
  // handled; without the group at the column nothing is handled.
  s.obj->flags[1] |= OBJ_F2_DIALOG_LOCK;
  s.put("A1", "5");
  s.recalc();
  EXPECT_EQ(s.send(0), 1);
  EXPECT_EQ(s.g.series("Chart1", "Revenue").dataCount, 0);
  s.obj->flags[1] &= uint8_t(~OBJ_F2_DIALOG_LOCK);
  EXPECT_EQ(s.send(0), 1);
  EXPECT_EQ(s.g.macroPoints("Chart1", "Revenue"), (std::vector<std::string>{"5/plot"}));
  EXPECT_EQ(s.send(9), 0);
}

// The whole path: a source cell changes, the sheet recalculates, the chart is drawn,
// and the graphic (read through its macro arrays and as the module writes it) holds
// the new values.
TEST(ChartTransfer, ARecalculatedSourceReachesTheGraphic) {
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Revenue");
  s.put("A1", "1");
  s.put("A2", "=A1*2");
  s.put("B1", "Sales");
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Revenue", CHART_DATA_GROUP, {"A1..A2"}), 0);
  ASSERT_EQ(s.define(s.chart, "title", CHART_MAIN_TITLE, {"B1"}), 0);
  ChartPtr(s.ctx, s.chart)->obsolete = 0;

  s.put("A1", "21");
  EXPECT_EQ(s.recalcAndDraw(s.chart), 1);
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 1);
  EXPECT_EQ(s.g.macroPoints("Chart1", "Revenue"), (std::vector<std::string>{"21/plot", "42/plot"}));
  // The refreshed definition cell is no error of the document.
  EXPECT_EQ(s.defCell(s.chart, 0)->kind, SS_KIND_FORM_NUM);
  s.put("B1", "Costs 2027");
  EXPECT_EQ(s.recalcAndDraw(s.chart), 1);
  EXPECT_EQ(s.recalcAndDraw(s.chart), 0);   // nothing left out of date
  EXPECT_STREQ(s.c().title, "Costs 2027");
  const std::string doc = s.g.written();
  EXPECT_NE(doc.find("Costs 2027"), std::string::npos) << doc.substr(0, 400);
  EXPECT_NE(doc.find("42"), std::string::npos);

  // With its update switch off, the formula refreshes nothing and shows ERROR.
  ChartPtr(s.ctx, s.chart)->taskId = 0;
  s.put("A1", "3");
  EXPECT_EQ(s.recalcAndDraw(s.chart), 0);
  EXPECT_EQ(s.defCell(s.chart, 0)->kind, SS_STATE_ERROR);
  EXPECT_EQ(s.g.macroPoints("Chart1", "Revenue"), (std::vector<std::string>{"21/plot", "42/plot"}));
}

// Chart-data formulas as a file could hold them: the group number is truncated toward
// zero, and one beyond any column refreshes nothing.
TEST(ChartTransfer, GroupNumbersOfHandWrittenFormulas) {
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Revenue");
  s.put("A1", "1");
  ASSERT_EQ(s.define(s.chart, "Revenue", CHART_DATA_GROUP, {"A1"}), 0);
  const std::vector<std::pair<std::string, int>> cases = {
      {"0.9", 1}, {"-0.5", 1}, {"1", 0}, {"1e300", 0}, {"-1e300", 0},
  };
  const Coord at{ChartPtr(s.ctx, s.chart)->row, 5, SS_CHART_SHEET};
  int value = 1;
  for (const auto& [group, sent] : cases) {
    s.put("A1", std::to_string(++value).c_str());
    uint32_t cell = s.putFormula(at, "+CVX_GRAPH(" + std::to_string(s.chart) + "," + group + ",A:A1)");
    ASSERT_TRUE(cell) << group;
    CalcCell(s.ctx, cell, at.col, at.row, at.sheet);
    const ChartGroup& g = s.g.series("Chart1", "Revenue");
    EXPECT_EQ(g.dataCount == 1 && g.data[0].y[0] == value, sent == 1) << group;
    EXPECT_EQ(CellPtr(s.ctx, cell)->kind, SS_KIND_FORM_NUM) << group;
  }
}

// Values 3 to 7 sent as a bar group: the module's automatic value axis runs 2..7, and
// the module maps each value into the chart's body.
TEST(ChartTransfer, SentBarsSetTheModelsAxisRange) {
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Bars");
  Chart& c = s.c();
  for (ChartAxis* a : {c.xAxes, c.yAxes}) a->autoMin = a->autoMax = a->autoBase = 1;
  c.yAxes[0].scale = 1;
  const int32_t body[4] = {1000, 1000, 9000, 7000};
  std::memcpy(c.body, body, sizeof body);
  for (int i = 0; i < 5; ++i) s.put(std::string(1, 'A').append(std::to_string(i + 1)).c_str(), std::to_string(3 + i).c_str());
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Bars", CHART_DATA_GROUP, {"A1..A5"}), 0);
  EXPECT_EQ(s.send(0), 1);
  c.xAxes[0].labelCount = s.g.series("Chart1", "Bars").dataCount;
  c.xAxes[0].majorSpacing = double(body[2] - body[0] + 1) / c.xAxes[0].labelCount;
  auto adjust = reinterpret_cast<void* (*)(GE*, Chart*)>(s.g.sym("_Z16adjustAxesMinMaxP2GEP5Chart"));
  auto coord = reinterpret_cast<int32_t (*)(GE*, Chart*, int, int, int, double)>(
      s.g.sym("_Z18ch_get_coord_otherP2GEP5Chartiiid"));
  ASSERT_TRUE(adjust && coord);
  void* note = adjust(s.g.ge, &c);
  if (note) GEEXPORT_gfree(s.g.ge, note);
  EXPECT_EQ(c.yAxes[0].min, 2);
  EXPECT_EQ(c.yAxes[0].max, 7);
  // The tops of the bars climb evenly from the axis's foot.
  std::vector<int32_t> tops;
  for (int v = 3; v <= 7; ++v) tops.push_back(coord(s.g.ge, &c, 1, 0, 0, v));
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], tops[1] - tops[0], 1) << i;
  EXPECT_NE(tops.front(), tops.back());
}

// Redrawing: a chart out of view waits, marked stale, until it is shown.
TEST(ChartRedraw, AChartOutOfViewWaitsUntilItIsShown) {
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Revenue");
  s.put("A1", "4");
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Revenue", CHART_DATA_GROUP, {"A1"}), 0);
  s.put("A1", "5");   // the definition cell is out of date
  s.recalc();
  s.ctx->doc->calcFlags[0] &= uint8_t(~CALC1_CHARTS_STALE);
  ChartPtr(s.ctx, s.chart)->obsolete = 1;
  // The object has no place in the window: it is not on screen.
  DrawGraphs(s.ctx);
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 1);
  EXPECT_TRUE(GetNamedObj(s.ctx, "Chart1")->flags[3] & OBJ_F4_CHART_STALE);
  EXPECT_EQ(s.g.series("Chart1", "Revenue").dataCount, 0);
  // Shown: drawn then, the update macro called, the marks cleared.
  EXPECT_EQ(ssVfyChartUpdate(s.ctx, GetNamedObj(s.ctx, "Chart1")), 1);
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 0);
  const SSObj* o = GetNamedObj(s.ctx, "Chart1");
  EXPECT_FALSE(o->flags[3] & OBJ_F4_CHART_STALE);
  EXPECT_TRUE(o->flags[3] & OBJ_F4_REDRAW);
  EXPECT_EQ(s.g.macroPoints("Chart1", "Revenue"), (std::vector<std::string>{"5/plot"}));
  EXPECT_EQ(ssVfyChartUpdate(s.ctx, GetNamedObj(s.ctx, "Chart1")), 0);   // nothing stale
  // Redraw-all draws it wherever it is; a chart that was out of date is reported
  // obsolete (to a remote client) first, one drawn though current is not.
  static std::vector<std::string> reported;
  reported.clear();
  const SSChangeNoteHooks saved = SSChangeNotes;
  SSChangeNotes.chartObsolete = [](SSX*, const char* chart) { reported.push_back(chart); };
  s.put("A1", "6");
  ChartPtr(s.ctx, s.chart)->obsolete = 1;
  s.ctx->doc->calcFlags[0] |= CALC1_CHARTS_STALE;
  DrawGraphs(s.ctx);
  s.ctx->doc->calcFlags[0] |= CALC1_CHARTS_STALE;
  DrawGraphs(s.ctx);
  SSChangeNotes = saved;
  EXPECT_EQ(reported, (std::vector<std::string>{"Chart1"}));
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 0);
  EXPECT_FALSE(s.ctx->doc->calcFlags[0] & CALC1_CHARTS_STALE);
  EXPECT_EQ(s.g.macroPoints("Chart1", "Revenue"), (std::vector<std::string>{"6/plot"}));
  // Renaming the chart record; an unknown name changes nothing.
  EXPECT_EQ(ChartRename(s.ctx, "Chart1", "Chart9"), 1);
  EXPECT_EQ(ChartRename(s.ctx, "Chart1", "Chart8"), 0);
  EXPECT_EQ(ssGetGidFromName(s.ctx, "Chart9"), s.chart);
}

// A pie's groups that lost their ranges leave the graphic's chart and the sheet's.
TEST(ChartFixUp, LostPieGroupsAreRemoved) {
  GraphicSheet s(0);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "North");
  s.g.addSeries("Chart1", "South");
  ASSERT_EQ(s.define(s.chart, "North", CHART_DATA_GROUP, {"A1"}), 0);
  ASSERT_EQ(s.define(s.chart, "South", CHART_DATA_GROUP, {"A2"}), 0);
  getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "North")->invalid = 1;
  ssAddRemoveDataGroups(s.ctx);
  EXPECT_FALSE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "North"));
  EXPECT_TRUE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "South"));
  ASSERT_EQ(s.c().groupCount, 1);
  EXPECT_STREQ(s.c().groups[0].name, "South");
  // Not a pie: nothing is removed.
  GraphicSheet bars(1, "Chart1");
  ASSERT_TRUE(bars.g.ge && bars.obj && bars.chart);
  bars.g.addSeries("Chart1", "North");
  ASSERT_EQ(bars.define(bars.chart, "North", CHART_DATA_GROUP, {"A1"}), 0);
  getGroupFromName(bars.ctx, bars.chart, CHART_DATA_GROUP, "North")->invalid = 1;
  ssAddRemoveDataGroups(bars.ctx);
  EXPECT_TRUE(getGroupFromName(bars.ctx, bars.chart, CHART_DATA_GROUP, "North"));
}

// A bar group drawn by the graphics module in a window on the display: each bar's top
// lies within a pixel of where the chart model maps its value.
TEST(ChartWindow, BarTopsLieWhereTheModelPutsTheirValues) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  GraphicSheet s(1, "Drawn");
  ASSERT_TRUE(s.g.ge && s.obj);
  ASSERT_TRUE(s.g.openWindow(400, 300));
  // The sheet's chart record names the chart the module sets up over the window.
  Chart& c = s.g.addDrawnChart("Drawn", 1);
  s.g.addSeries("Drawn", "Bars", 2);
  ChartGroup& bars = s.g.series("Drawn", "Bars");
  bars.dataAttr = c.defaultAttr;
  bars.dataAttr.w[TA_FILL_FG] = bars.dataAttr.w[TA_LINE_FG] = 5;
  bars.dataAttr.w[TA_FILL_TYPE] = 5, bars.dataAttr.w[TA_FILL_PAT] = 1000;
  for (int i = 0; i < 5; ++i) s.put(std::string(1, 'A').append(std::to_string(i + 1)).c_str(), std::to_string(3 + i).c_str());
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Bars", CHART_DATA_GROUP, {"A1..A5"}), 0);
  EXPECT_EQ(s.send(0), 1);
  ASSERT_EQ(s.g.series("Drawn", "Bars").dataCount, 5);
  int width = 0, height = 0;
  const std::vector<unsigned> px =
      s.g.drawnWindow("Drawn", ::testing::TempDir() + "sschart_bars" + std::to_string(getpid()) + ".png", &width, &height);
  ASSERT_EQ(width, 400) << "xwd and netpbm read the window";
  ASSERT_EQ(height, 300);
  const Chart& drawn = s.g.chartNamed("Drawn");
  EXPECT_EQ(drawn.yAxes[0].min, 2);
  EXPECT_EQ(drawn.yAxes[0].max, 7);
  auto at = [&](int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; };
  for (int i = 0; i < 5; ++i) {
    const int x = s.g.pixelX(s.g.coord("Drawn", 0, i));
    const int top = s.g.pixelY(s.g.coord("Drawn", 1, 3 + i));
    const int foot = s.g.pixelY(s.g.coord("Drawn", 1, 2));
    ASSERT_TRUE(x > 0 && x < width && top > 0 && foot < height && top < foot) << i;
    // The bar's colour inside it, then the first row of that colour from above.
    const unsigned colour = at(x, (top + foot) / 2);
    int y = (top + foot) / 2;
    while (y > 0 && at(x, y - 1) == colour) --y;
    EXPECT_NEAR(y, top, 1) << "bar " << i << " of value " << 3 + i;
  }
  std::remove((::testing::TempDir() + "sschart_bars" + std::to_string(getpid()) + ".png").c_str());
}

// Another task edits the chart's document: the chart is locked and its groups are
// defined in a copy, which the chart takes back at the first change; when that task
// ends the chart's own lock returns.
TEST(ChartFixUp, AChartEditedElsewhereWorksOnACopyUntilItChanges) {
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "North");
  s.g.addSeries("Chart1", "South");
  ASSERT_EQ(s.define(s.chart, "North", CHART_DATA_GROUP, {"A1"}), 0);
  s.obj->path = ssObjStrCopy(s.ctx, "/tmp/chart1.gr");
  EXPECT_EQ(SSHandleACOpen(s.ctx, "/tmp/other.gr"), 0);
  ASSERT_EQ(SSHandleACOpen(s.ctx, "/tmp/chart1.gr"), 1);
  SSObj* o = GetNamedObj(s.ctx, "Chart1");
  EXPECT_EQ(o->openTask, 1);
  EXPECT_TRUE(o->flags[0] & OBJ_F1_LOCKED);
  ASSERT_TRUE(o->flags[1] & OBJ_F2_GRAPH_CACHED);
  ASSERT_NE(o->graphCacheId, 0u);
  EXPECT_NE(o->graphCacheId, s.chart);
  // Defined while cached: the copy gets it, the chart does not yet.
  ASSERT_EQ(s.define(s.chart, "South", CHART_DATA_GROUP, {"A2"}), 0);
  EXPECT_FALSE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "South"));
  ASSERT_EQ(SSHandleACDocMod(s.ctx, "/tmp/chart1.gr"), 1);
  o = GetNamedObj(s.ctx, "Chart1");
  EXPECT_FALSE(o->flags[1] & OBJ_F2_GRAPH_CACHED);
  EXPECT_TRUE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "South"));
  EXPECT_TRUE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "North"));
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 1);
  ASSERT_EQ(SSHandleACTerm(s.ctx, "/tmp/chart1.gr"), 1);
  o = GetNamedObj(s.ctx, "Chart1");
  EXPECT_EQ(o->openTask, 0);
  EXPECT_FALSE(o->flags[0] & OBJ_F1_LOCKED);
}

}  // namespace

// The remote client's picture of a chart whose data changed: the chart is sent its
// new values before it is painted, and the picture has the object's size.
TEST(ChartPictures, AChangedChartIsRecomputedBeforeItsPicture) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  GraphicSheet s(1);
  ASSERT_TRUE(s.g.ge && s.obj && s.chart);
  s.g.addSeries("Chart1", "Revenue");
  s.put("A1", "4");
  s.recalc();
  ASSERT_EQ(s.define(s.chart, "Revenue", CHART_DATA_GROUP, {"A1"}), 0);
  s.put("A1", "5");
  s.recalc();
  ChartPtr(s.ctx, s.chart)->obsolete = 1;
  s.ctx->doc->calcFlags[0] |= CALC1_CHARTS_STALE;
  s.obj->width = 120;
  s.obj->height = 80;
  const KelData picture = ssJavaGetChart(s.ctx, "Chart1");
  ASSERT_TRUE(KvIsArray(picture));
  EXPECT_EQ(s.g.macroPoints("Chart1", "Revenue"), (std::vector<std::string>{"5/plot"}));
  EXPECT_STREQ(KvStrPtrFromArray(picture, 0), "Chart1");
  const KelData bits = KvArrayElement(picture, 1);
  const std::string ppm(reinterpret_cast<const char*>(KvBinaryBytesPtr(bits)), size_t(KvBinarySize(bits)));
  EXPECT_EQ(ppm.rfind("P6\n120 80\n255\n", 0), 0u);
  EXPECT_EQ(ppm.size(), std::string("P6\n120 80\n255\n").size() + 120 * 80 * 3);
  KvFreeData(picture);
  EXPECT_EQ(ssJavaGetChart(s.ctx, "Nothing"), 0u);
}

// An old graphic in memory: the revision-2.1 text of a drawing converts into the text
// the current writer gives the same drawing; what is no graphic converts to nothing.
TEST(ChartPictures, OldGraphicsConvertToTheCurrentForm) {
  ChartGraphic g;
  ASSERT_NE(g.ge, nullptr);
  g.addRect(100, 200, 1100, 900);
  g.addRect(1500, 300, 2500, 1800);
  const std::string old = g.written(true);
  ASSERT_EQ(old.find("L_WIDTHS"), std::string::npos);  // the older form
  // The same document: the old text read by the module into a graphic of its own.
  ChartGraphic same;
  ASSERT_NE(same.ge, nullptr);
  std::vector<char> text(old.begin(), old.end());
  ASSERT_EQ(same.read(text.data(), int(text.size())), 0);
  const std::string current = same.written();
  char* out = nullptr;
  int length = -1;
  ASSERT_EQ(SSCvtRev2Graphic(nullptr, old.data(), int(old.size()), &out, &length), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out, size_t(length)), current);
  TaskFree(0, out);
  const std::string junk = "no graphic at all\n";
  EXPECT_EQ(SSCvtRev2Graphic(nullptr, junk.data(), int(junk.size()), &out, &length), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SSCvtRev2Graphic(nullptr, nullptr, 0, &out, &length), 0);
}
