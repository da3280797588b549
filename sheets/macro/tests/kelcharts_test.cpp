// The chart built-ins over real sheets: groups read and written as range texts by
// sub-code, blocks split into series, legend and categories, chart ranges through
// inserted and deleted rows with undo, copies, and ranges evaluated for the graphics
// module's charts. Failures are macro errors with their codes and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chartfix.h"
#include "chartranges.h"
#include "charts.h"
#include "evalsheet.h"
#include "gerange.h"
#include "kelcall.h"
#include "kelcharts.h"
#include "kelcompact.h"
#include "kvhostsvc.h"
#include "objlist.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "structure.h"
#include "undo.h"

namespace {

struct Outcome {
  std::string result;
  int code = 0;
  std::string text, subject;
};

struct ChartMacroSheet : EvalSheet {
  uint32_t chart = 0;
  ChartMacroSheet() {
    SSCreateObj(ctx, "Chart1", SSOBJ_CHART, nullptr, 0, 0);
    chart = SSInitBG(ctx, "Chart1", "Comparative Bar");
  }
  template <class F>
  Outcome run(F f, const char* args) {
    KelData a = kel(args);
    Outcome o;
    try {
      KelData r = f(ctx, a);
      o.result = show(r);
      KvFreeData(r);
    } catch (const KelMacroError& e) {
      o.code = e.code, o.text = e.text, o.subject = e.path;
    }
    KvFreeData(a);
    return o;
  }
  std::string utils(const char* args) {
    Outcome o = run(SSKelChartUtils, args);
    return o.code ? "error " + std::to_string(o.code) + " " + o.text + " (" + o.subject + ")" : o.result;
  }
  void fillBlock(int rows, int cols) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (r == 0 && c == 0) continue;
        std::string a1 = std::string(1, char('A' + c)).append(std::to_string(r + 1));
        put(a1.c_str(), r == 0 || c == 0 ? (std::string(1, 'L').append(std::to_string(r)) + std::to_string(c)).c_str()
                                          : std::to_string(r * 10 + c).c_str());
      }
  }
};

TEST(ChartUtilities, GroupTextsBySubCode) {
  ChartMacroSheet s;
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['','','']");
  EXPECT_EQ(s.utils("[2, 'Chart1', ['A:B1', 'A:B2', 'A:B3']]"), "-");
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['A:B1','A:B2','A:B3']");
  // A text sets, an empty text deletes, an absent one leaves.
  EXPECT_EQ(s.utils("[2, 'Chart1', ['A:C1..A:C2', '', -]]"), "-");
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['A:C1..A:C2','','A:B3']");
  EXPECT_EQ(s.utils("[6, 'Chart1', '']"), "-");
  EXPECT_EQ(s.utils("[5, 'Chart1']"), "''");
  EXPECT_EQ(s.utils("[6, 'Chart1', ['A:D1']]"), "-");
  EXPECT_EQ(s.utils("[5, 'Chart1']"), "'A:D1'");
  EXPECT_EQ(s.utils("[4, 'Chart1', 'axis y0', ['A:E1', 'A:E2..A:E4']]"), "-");
  EXPECT_EQ(s.utils("[3, 'Chart1', 'axis y0']"), "['A:E1','A:E2..A:E4']");
  // A data group and its legend strings.
  EXPECT_EQ(s.utils("[7, 'Chart1', 'North']"), "[[''],'']");
  EXPECT_EQ(s.utils("[8, 'Chart1', 'North', [['A:B1..A:B3', 'A:C1..A:C3'], 'A:B4']]"), "-");
  EXPECT_EQ(s.utils("[7, 'Chart1', 'North']"), "[['A:B1..A:B3','A:C1..A:C3'],'A:B4']");
  EXPECT_EQ(s.utils("[8, 'Chart1', 'North', [[], -]]"), "-");
  EXPECT_EQ(s.utils("[7, 'Chart1', 'North']"), "[[''],'A:B4']");
  // Series lists.
  EXPECT_EQ(s.utils("[16, 'Chart1', ['A:A1..A:A3', 'nonsense', 'A:B1,A:C1']]"), "-");
  EXPECT_EQ(s.utils("[15, 'Chart1']"), "['A:A1..A:A3','A:B1,A:C1']");
  // Clearing every group leaves the chart.
  EXPECT_EQ(s.utils("[11, 'Chart1']"), "-");
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->groupCount, 0);
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['','','']");
}

TEST(ChartUtilities, FailuresAndSubCodesWithoutAnObject) {
  ChartMacroSheet s;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"[1, 'Nothing']", "error 4135 Unknown Object (Nothing)"},
      {"[2, 'Chart1', ['A1..']]", "error 20576  (A1..)"},
      {"[8, 'Chart1', 'G', [['zz99999'], -]]", "error 20575  (zz99999)"},
      {"[9, 'Chart1', ['nonsense', 'Row', 1, 1]]", "error 20576  (nonsense)"},
      {"[13, ['A:A1..A:A5', 'bad']]", "error 20576  (bad)"},
      {"[17, '']", "error 20576  ()"},
      {"[10]", "'ERR#REF'"},
      {"[13, ['A:A1..A:A5', 'A:B1..A:B5', 'A:C1..A:C5']]", "'A:A1..A:C5'"},
      {"[13, ['A:A1..A:A5', 'A:C1..A:C5', 'A:A6..A:A8']]", "'A:A1..A:A5,A:C1..A:C5,A:A6..A:A8'"},
      {"[14, 'A:A1..A:B2,A:D3']", "['A:A1','A:B1','A:A2','A:B2','A:D3']"},
      {"[14, 5]", "-"},
      {"[12, [0, 0, 0], [1, 1, 0], 0, 0, 1, 1]", ""},
      {"[99, 'Chart1']", "-"},
  };
  for (const auto& [args, want] : cases) {
    const std::string got = s.utils(args);
    if (want.empty()) {
      EXPECT_EQ(got.substr(0, 1), "[") << args << " " << got;
    } else {
      EXPECT_EQ(got, want) << args;
    }
  }
  // The data-group built-in: each text one area.
  auto define = [&](const char* args) {
    Outcome o = s.run(SSKelChartDefineDataGroup, args);
    return o.code ? std::to_string(o.code) + " " + o.text + " (" + o.subject + ")" : o.result;
  };
  EXPECT_EQ(define("['Chart1', 'g', 7, ['A1..A2, B1']]"), "4135 Invalid range text (A1..A2, B1)");
  EXPECT_EQ(define("['Nope', 'g', 7, ['A1']]"), "4135 Unknow chart name (Nope)");
  EXPECT_EQ(define("['Chart1', 'g', 7, 'A1']"), "4135 Data series has to be an array (g)");
  EXPECT_EQ(define("['Chart1', 'g', 7, ['A1..A2', 'B1']]"), "-");
  EXPECT_EQ(s.utils("[7, 'Chart1', 'g']"), "[['A:A1..A:A2','A:B1'],'']");
}

// Blocks split into parts: {range text, options, result}.
TEST(ChartRanges, BlocksSplitIntoNamesCategoriesAndSeries) {
  ChartMacroSheet s;
  s.fillBlock(10, 4);   // A1 empty, labels in row 1 and column A
  s.put("F1", "5");
  s.put("G1", "6");
  s.put("H1", "7");
  s.put("F5", "1");
  s.put("G5", "2");
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"[17, 'A1..D10']",
       "[[1,1,0,0,1],['A:A2..A:A10',['A:B1','A:C1','A:D1'],['A:B2..A:B10','A:C2..A:C10','A:D2..A:D10']]]"},
      // a square block keeps the rows as series
      {"[17, 'A1..C3']", "[[0,0,1,1,0],['A:B1..A:C1',['A:A2','A:A3'],['A:B2..A:C2','A:B3..A:C3']]]"},
      // one row: no row labels
      {"[17, 'F1..H1']", "[[0,0,0,0,0],[-,-,['A:F1..A:H1']]]"},
      // given options
      {"[17, 'A1..D10', [0, 0, 1, 1, 0]]",
       "[[0,0,1,1,0],['A:B1..A:D1',['A:A2','A:A3','A:A4','A:A5','A:A6','A:A7','A:A8','A:A9','A:A10'],"
       "['A:B2..A:D2','A:B3..A:D3','A:B4..A:D4','A:B5..A:D5','A:B6..A:D6','A:B7..A:D7','A:B8..A:D8',"
       "'A:B9..A:D9','A:B10..A:D10']]]"},
      // two blocks side by side
      // two blocks side by side without labels: empty label texts
      {"[17, 'F1..F5,G1..G5']", "[[1,0,0,0,0],['',[],['A:F1..A:F5','A:G1..A:G5']]]"},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(s.utils(args), want) << args;

  // Shapes: same rows side by side (2), same columns stacked (3), anything else (4),
  // identical ranges count as 2, and nothing (0).
  const std::vector<std::pair<const char*, int>> shapes = {
      {"A1..A5", 1}, {"A1..A5,C1..C5", 2}, {"A1..B2,A5..B9", 3}, {"A1..A5,C3..D4", 4},
      {"A1..A5,A1..A5", 2}, {"A1..A5,C2..C6", 4}, {"", 0},
  };
  for (const auto& [text, shape] : shapes) {
    SSChartGroup g;
    EXPECT_EQ(ssChartRngStrToGrp(s.ctx, text, &g), shape) << text;
    deleteGroupElements(s.ctx, &g);
  }

  // Legend cells: the X-Y types share the first column.
  KelData types = kel("['X-Y Line', 'X-Y Line', 'Pie']");
  const Rng labels{0, 0, 1, 0, 9, 0};
  KelData cells = ssGetLegendCells(s.ctx, types, &labels);
  EXPECT_EQ(show(cells), "[[0,2],[0,3],[0,3]]");
  KvFreeData(cells);
  KvFreeData(types);
  int size = 0, offset = 0;
  EXPECT_EQ(ssGetLegendPos(s.ctx, "X-Y HLCO2", &size, &offset), 1);
  EXPECT_EQ(size * 10 + offset, 51);
  EXPECT_EQ(ssGetLegendPos(s.ctx, "Spiral", &size, &offset), 0);
  EXPECT_EQ(size * 10 + offset, 10);

  // Labels must be texts, or dates and times of one style; a missing cell fails.
  const Rng texts{0, 0, 1, 0, 3, 0}, withEmpty{0, 0, 0, 0, 3, 0}, numbers{1, 2, 1, 0, 2, 0};
  EXPECT_EQ(ssVfyCheckStyle(s.ctx, &texts), 1);
  EXPECT_EQ(ssVfyCheckStyle(s.ctx, &withEmpty), 0);
  EXPECT_EQ(ssVfyCheckStyle(s.ctx, &numbers), 0);
  EXPECT_EQ(s.utils("[9, 'Chart1', ['A1..D10', 'Column', 1, 1]]"), "[1,1]");
  EXPECT_EQ(s.utils("[9, 'Chart1', ['B2..D10', 'Column', 1, 0]]"), "[0,0]");
}

// Rows inserted and deleted under a chart, and the undo of the change.
TEST(ChartFixUp, RangesFollowRowsAndUndoGivesThemBack) {
  ChartMacroSheet s;
  s.fillBlock(6, 3);
  ASSERT_EQ(s.utils("[8, 'Chart1', 'North', [['A:B2..A:B6', 'A:C2..A:C6'], 'A:B1']]"), "-");
  ASSERT_EQ(s.utils("[2, 'Chart1', ['A:A1']]"), "-");
  ASSERT_EQ(s.utils("[16, 'Chart1', ['A:B2..A:B6']]"), "-");
  ChartPtr(s.ctx, s.chart)->obsolete = 0;

  // Rows inserted above move every entry; each group is journalled once.
  UndoStart(s.ctx, 8);
  const Rng above{0, 0, 0, 0, SS_LAST_COL, 0};
  testing::internal::CaptureStderr();
  ASSERT_EQ(InsertRows(s.ctx, &above, 2), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("invalid"), std::string::npos);
  UndoEnd(s.ctx);
  EXPECT_EQ(s.utils("[7, 'Chart1', 'North']"), "[['A:B4..A:B8','A:C4..A:C8'],'A:B3']");
  EXPECT_EQ(s.utils("[15, 'Chart1']"), "['A:B4..A:B8']");
  ASSERT_EQ(Undo(s.ctx), 0);
  EXPECT_EQ(s.utils("[7, 'Chart1', 'North']"), "[['A:B2..A:B6','A:C2..A:C6'],'A:B1']");
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['A:A1','','']");
  EXPECT_EQ(s.utils("[15, 'Chart1']"), "['A:B2..A:B6']");
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 1);

  // Deleting exactly the rows of a range: the entry is lost, the group and chart
  // invalid, and the user is told once.
  ASSERT_EQ(s.utils("[2, 'Chart1', ['A:A20..A:A21']]"), "-");
  SSCreateObj(s.ctx, "Chart2", SSOBJ_CHART, nullptr, 0, 0);
  const uint32_t second = SSInitBG(s.ctx, "Chart2", "Line");
  ASSERT_EQ(s.utils("[2, 'Chart2', ['A:A20..A:A21']]"), "-");
  UndoStart(s.ctx, 8);
  Rng rows{19, 20, 0, 0, SS_LAST_COL, 0};
  testing::internal::CaptureStderr();
  ASSERT_EQ(DeleteRows(s.ctx, &rows), 1);
  const std::string shown = testing::internal::GetCapturedStderr();
  UndoEnd(s.ctx);
  size_t told = 0;
  for (size_t at = shown.find("4135"); at != std::string::npos; at = shown.find("4135", at + 1)) ++told;
  EXPECT_EQ(told, 1u) << shown;
  const SSChartGroup* title = getGroupFromName(s.ctx, s.chart, CHART_MAIN_TITLE, "title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->lists[0].entries[0].flags, CHART_ENTRY_LOST);
  EXPECT_TRUE(title->invalid);
  EXPECT_TRUE(ChartPtr(s.ctx, s.chart)->invalid);
  EXPECT_TRUE(ChartPtr(s.ctx, second)->invalid);
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['ERR#REF','','']");
  ASSERT_EQ(Undo(s.ctx), 0);
  EXPECT_EQ(s.utils("[1, 'Chart1']"), "['A:A20..A:A21','','']");
  EXPECT_EQ(getGroupFromName(s.ctx, s.chart, CHART_MAIN_TITLE, "title")->lists[0].entries[0].flags, 0);
}

TEST(ChartFixUp, CopiesAndTheEditCache) {
  ChartMacroSheet s;
  s.fillBlock(4, 3);
  ASSERT_EQ(s.utils("[2, 'Chart1', ['A:A1']]"), "-");
  ASSERT_EQ(s.utils("[8, 'Chart1', 'North', [['A:B2..A:B4'], 'A:B1']]"), "-");
  ASSERT_EQ(s.utils("[2, 'Chart1', [-, 'A:C1']]"), "-");
  ASSERT_EQ(s.utils("[2, 'Chart1', [-, '']]"), "-");   // a gap: columns 0, 1, 2 and 3 minus one
  getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "North")->invalid = 1;
  SSObj* source = GetNamedObj(s.ctx, "Chart1");
  SSObj* copy = SSCreateObj(s.ctx, "Chart1 copy", SSOBJ_CHART, nullptr, 0, 0);
  const uint32_t id = ssCopyChart(s.ctx, source, copy);
  ASSERT_TRUE(id);
  const SSChart* a = ChartPtr(s.ctx, s.chart);
  const SSChart* b = ChartPtr(s.ctx, id);
  ASSERT_EQ(b->groupCount, a->groupCount);
  for (int i = 0; i < a->groupCount; ++i) {
    EXPECT_EQ(b->groups[i].column, a->groups[i].column) << i;
    EXPECT_EQ(b->groups[i].invalid, 0) << i;
    const CellObj* def = CellPtr(s.ctx, GetCell(s.ctx, b->groups[i].column, b->row, SS_CHART_SHEET));
    ASSERT_TRUE(def) << i;
    EXPECT_TRUE(def->hasFlag(CELL_F_OBS)) << i;
  }
  EXPECT_STREQ(b->chartType, "Comparative Bar");

  // While the document is edited elsewhere, definitions reach the cache copy only;
  // the merge writes the cells again and clears those of groups the copy dropped.
  const uint32_t cache = SSCacheCopyGraphs(s.ctx, "Chart1");
  ASSERT_TRUE(cache);
  source = GetNamedObj(s.ctx, "Chart1");
  source->flags[1] |= OBJ_F2_GRAPH_CACHED;
  source->graphCacheId = cache;
  const int titleColumn = getGroupFromName(s.ctx, s.chart, CHART_MAIN_TITLE, "title")->column;
  const int row = ChartPtr(s.ctx, s.chart)->row;
  ASSERT_EQ(s.utils("[8, 'Chart1', 'South', [['A:C2..A:C4'], -]]"), "-");
  EXPECT_EQ(s.utils("[7, 'Chart1', 'South']"), "[['A:C2..A:C4'],'']");   // read from the cache
  EXPECT_FALSE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "South"));
  ASSERT_EQ(s.utils("[2, 'Chart1', ['']]"), "-");
  EXPECT_TRUE(getGroupFromName(s.ctx, s.chart, CHART_MAIN_TITLE, "title"));
  EXPECT_FALSE(getGroupFromName(s.ctx, cache, CHART_MAIN_TITLE, "title"));
  EXPECT_EQ(CellPtr(s.ctx, GetCell(s.ctx, titleColumn, row, SS_CHART_SHEET))->kind, SS_KIND_FORM_NUM);
  EXPECT_EQ(SSCacheUpdateFromCache(s.ctx, s.chart, cache), 0);
  source = GetNamedObj(s.ctx, "Chart1");
  source->flags[1] &= uint8_t(~OBJ_F2_GRAPH_CACHED);
  source->graphCacheId = 0;
  EXPECT_FALSE(ChartPtr(s.ctx, cache));   // freed once merged
  EXPECT_TRUE(getGroupFromName(s.ctx, s.chart, CHART_DATA_GROUP, "South"));
  EXPECT_FALSE(getGroupFromName(s.ctx, s.chart, CHART_MAIN_TITLE, "title"));
  EXPECT_EQ(CellPtr(s.ctx, GetCell(s.ctx, titleColumn, row, SS_CHART_SHEET))->kind, SS_KIND_NUMBER);
  EXPECT_EQ(ChartPtr(s.ctx, s.chart)->obsolete, 1);
}

TEST(GraphicsRanges, BlocksAndVectorsForTheGraphicsCharts) {
  ChartMacroSheet s;
  s.fillBlock(5, 4);
  s.put("B2", "0.1");
  const auto eval = [&](const char* args) { return s.run(SSKelEvaluateGERng, args).result; };
  EXPECT_EQ(eval("['A1..D5', 2, 1, 1]"),
            "['A:B1..A:D1','A:A2..A:A5','A:B2..A:D5',"
            "[['A:B1..A:D1',[['A:B1','L01'],['A:C1','L02'],['A:D1','L03']]]],"
            "[['A:A2..A:A5',[['A:A2','L10'],['A:A3','L20'],['A:A4','L30'],['A:A5','L40']]]],"
            "[['A:B2..A:B5',[['A:B2',0.100000001],['A:B3',21],['A:B4',31],['A:B5',41]]],"
            "['A:C2..A:C5',[['A:C2',12],['A:C3',22],['A:C4',32],['A:C5',42]]],"
            "['A:D2..A:D5',[['A:D2',13],['A:D3',23],['A:D4',33],['A:D5',43]]]]]");
  // As many header rows as the block has: none.
  EXPECT_EQ(eval("['A1..B2', 1, 2, 0]"),
            "['','','A:A1..A:B2',-,-,[['A:A1..A:B1',[['A:A1',0],['A:B1','L01']]],"
            "['A:A2..A:B2',[['A:A2','L10'],['A:B2',0.100000001]]]]]");
  EXPECT_EQ(eval("['nonsense', 1, 0, 0]"), "-");
  EXPECT_EQ(eval(("['" + std::string(256, 'A') + "', 1, 0, 0]").c_str()), "-");
  // A block of more cells than an answer may hold, here and for the cell texts.
  EXPECT_EQ(eval("['A:A1..A:ZZ32767', 1, 0, 0]"), "-");
  EXPECT_EQ(s.utils("[14, 'A:A1..A:ZZ32767']"), "-");
  EXPECT_EQ(eval("['A1..B2', 1e300, -1e300, 0]").substr(0, 2), "['");
  // One vector per sheet, of the first data row.
  mkplate(s.ctx, 1);
  mkplate(s.ctx, 2);
  s.put("B:A1", "7");
  s.put("C:B1", "8");
  EXPECT_EQ(eval("['A:A1..C:B3', 3, 0, 0]"),
            "['','','A:A1..C:B1',-,-,[['A:A1..A:B1',[['A:A1',0],['A:B1','L01']]],"
            "['B:A1..B:B1',[['B:A1',7],['B:B1',0]]],['C:A1..C:B1',[['C:A1',0],['C:B1',8]]]]]");
}

}  // namespace
