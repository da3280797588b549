// Chart groups over real sheets: their definition cells on the chart sheet, the
// refresh CVX_GRAPH makes when a source cell changes, and what reaches the graphics
// module's entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts.h"
#include "calcvalue.h"
#include "evalsheet.h"
#include "formula.h"
#include "sschart.h"
#include "cellput.h"

namespace {

// The groups the graphics module received, each as "chart/group/type: values".
std::vector<std::string> gSent;
int gAnswer = 0;

std::string show(KelData v) {
  if (KvIsNullWord(v)) return "-";
  if (KvIsArray(v)) {
    std::string out = "[";
    for (int i = 0; i < KvArraySize(v); ++i) out += (i ? "," : "") + show(KvArrayElement(v, i));
    return out + "]";
  }
  if (KvIsString(v)) return std::string("'") + KvStrPtrFromDataPtr(v) + "'";
  char text[32];
  std::snprintf(text, sizeof text, "%g", KvFloatFromDataPtr(v));
  return text;
}

int receive(const char* chart, const char* group, int type, uintptr_t values) {
  gSent.push_back(std::string(chart) + "/" + group + "/" + std::to_string(type) + ": " + show(values));
  return gAnswer;
}

KelData texts(std::initializer_list<const char*> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* t : items) a = KvAddStrToArray(a, i++, t);
  return a;
}

struct ChartSheet : EvalSheet {
  ChartSheet() {
    gSent.clear();
    gAnswer = 0;
    KvSSSetChartGroupEntry(receive);
  }
  ~ChartSheet() {
    KvSSSetChartGroupEntry(nullptr);
    SSChartObjLockHook = nullptr;
  }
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

  // A deleted group's cell becomes 0; a new group takes a column no group holds.
  EXPECT_EQ(SSChartDeleteGroup(s.ctx, chart, CHART_DATA_GROUP, "Sales"), 1);
  EXPECT_EQ(SSChartDeleteGroup(s.ctx, chart, CHART_DATA_GROUP, "Sales"), 0);
  EXPECT_EQ(s.defFormula(chart, 1), "0");
  EXPECT_EQ(s.define(chart, "More", CHART_DATA_GROUP, {"F1"}), 0);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 3)->type, CHART_AXIS_LABELS);
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 4)->type, CHART_DATA_GROUP);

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
    std::string name = "g" + std::to_string(i);
    ASSERT_EQ(s.define(chart, name.c_str(), CHART_DATA_GROUP, {"A1"}), 0) << i;
  }
  EXPECT_EQ(ssGetGroupPtr(s.ctx, chart, 701)->type, CHART_DATA_GROUP);
  EXPECT_EQ(s.define(chart, "one more", CHART_DATA_GROUP, {"A1"}), 1);
  EXPECT_EQ(ChartPtr(s.ctx, chart)->groupCount, CHART_MAX_GROUPS);
}

TEST(Charts, AChangedSourceRefreshesItsGroup) {
  ChartSheet s;
  s.put("A1", "1");
  s.put("A2", "x");
  s.put("A3", "=1+1");
  s.put("B1", "Sales");
  s.put("B3", "2.5");
  s.recalc();
  uint32_t chart = SSInitBG(s.ctx, "Chart1", "Bar");
  ASSERT_EQ(s.define(chart, "Revenue", CHART_DATA_GROUP, {"A1..A3"}), 0);
  ASSERT_EQ(s.define(chart, "title", CHART_MAIN_TITLE, {"B1..B3", "A2"}), 0);
  ChartPtr(s.ctx, chart)->obsolete = 0;
  s.ctx->chartUpdated = 0;

  s.put("A1", "4");
  EXPECT_EQ(s.recalcAndDraw(chart), 1);
  // Numbers for a data group (text gives none), display texts for the others.
  ASSERT_EQ(gSent, (std::vector<std::string>{"Chart1/Revenue/7: [[4,-,2]]"}));
  EXPECT_EQ(ChartPtr(s.ctx, chart)->obsolete, 1);
  // The refreshed definition cell is no error of the document.
  EXPECT_EQ(s.defCell(chart, 0)->kind, SS_KIND_FORM_NUM);

  gSent.clear();
  s.put("B1", "Costs");
  s.put("A2", "7");
  EXPECT_EQ(s.recalcAndDraw(chart), 2);
  EXPECT_EQ(s.recalcAndDraw(chart), 0);   // nothing left out of date
  EXPECT_EQ(gSent, (std::vector<std::string>{"Chart1/Revenue/7: [[4,7,2]]", "Chart1/title/0: [['Costs',-,'2.5'],['7']]"}));

  // Lost entries give missing values of their size, empty ones nothing.
  SSChartGroup* g = ssGetGroupPtr(s.ctx, chart, 1);
  g->lists[0].entries[0].flags = CHART_ENTRY_LOST;
  g->lists[1].entries[0].flags = CHART_ENTRY_EMPTY;
  gSent.clear();
  EXPECT_EQ(ssUpdateChartGroup(s.ctx, chart, 1), 1);
  EXPECT_EQ(gSent, (std::vector<std::string>{"Chart1/title/0: [[-,-,-],[]]"}));
  EXPECT_EQ(ssUpdateChartGroup(s.ctx, chart, 5), 0);
  // A lost range whose corners are out of order holds no cells.
  g = ssGetGroupPtr(s.ctx, chart, 1);
  g->lists[0].entries[0].range = Rng{3, 0, 0, 2, 0, 0};
  gSent.clear();
  EXPECT_EQ(ssUpdateChartGroup(s.ctx, chart, 1), 1);
  EXPECT_EQ(gSent, (std::vector<std::string>{"Chart1/title/0: [[],[]]"}));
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
  EXPECT_EQ(show(numbers), "[2.5,-,-,0.333333,0.333333]");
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

// Chart-data formulas as a file could hold them: the group number is truncated toward
// zero, and one beyond any column refreshes nothing.
TEST(Charts, GroupNumbersOfHandWrittenFormulas) {
  ChartSheet s;
  s.put("A1", "1");
  uint32_t chart = SSInitBG(s.ctx, "Chart1", "Bar");
  ASSERT_EQ(s.define(chart, "Revenue", CHART_DATA_GROUP, {"A1"}), 0);
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"0.9", 1}, {"-0.5", 1}, {"1", 0}, {"1e300", 0}, {"-1e300", 0},
  };
  const Coord at{ChartPtr(s.ctx, chart)->row, 5, SS_CHART_SHEET};
  for (const auto& [group, sent] : cases) {
    uint32_t cell = s.putFormula(at, "+CVX_GRAPH(" + std::to_string(chart) + "," + group + ",A:A1)");
    ASSERT_TRUE(cell) << group;
    gSent.clear();
    CalcCell(s.ctx, cell, at.col, at.row, at.sheet);
    EXPECT_EQ(gSent.size(), sent) << group;
    EXPECT_EQ(CellPtr(s.ctx, cell)->kind, SS_KIND_FORM_NUM) << group;
  }
}

TEST(Charts, NothingIsSentWhileTheChartMayNotBeUpdated) {
  ChartSheet s;
  s.put("A1", "1");
  uint32_t chart = SSInitBG(s.ctx, "Chart1", "Bar");
  ASSERT_EQ(s.define(chart, "Revenue", CHART_DATA_GROUP, {"A1"}), 0);

  // The chart's object is locked: the group counts as handled, nothing goes out.
  SSChartObjLockHook = [](SSX*, const char* name) { return std::string(name) == "Chart1" ? 1 : 0; };
  s.put("A1", "2");
  s.recalcAndDraw(chart);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(ssUpdateChartGroup(s.ctx, chart, 0), 1);
  EXPECT_TRUE(gSent.empty());
  SSChartObjLockHook = nullptr;

  // With its update switch off, the formula refreshes nothing and shows ERROR.
  ChartPtr(s.ctx, chart)->taskId = 0;
  s.put("A1", "3");
  EXPECT_EQ(s.recalcAndDraw(chart), 0);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(s.ctx->chartUpdated, 0);
  EXPECT_EQ(s.defCell(chart, 0)->kind, SS_STATE_ERROR);

  // The module's refusal is shown as its message number, and changes nothing here.
  ChartPtr(s.ctx, chart)->taskId = 1;
  gAnswer = 23584;
  testing::internal::CaptureStderr();
  EXPECT_EQ(DrawGroup(s.ctx, chart, 0, 1), 1);   // forced: drawn though up to date
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("message 23584"), std::string::npos) << shown;
  EXPECT_EQ(s.ctx->chartUpdated, 1);
  EXPECT_EQ(gSent.size(), 1u);
  EXPECT_EQ(s.ctx->macroError, 0);
}

}  // namespace
