// Charts through the dump: a document with a chart of every group type, lost ranges
// and series saved, loaded and saved again to the same text; an insert of rows undone
// leaves the same text; lines of charts without their object are passed over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chartranges.h"
#include "charts.h"
#include "clipobj.h"
#include "dumptext.h"
#include "objlist.h"
#include "ssobj.h"
#include "structure.h"
#include "undo.h"
#include "zarray.h"

namespace {

// The chart block of a dump text, "Chart Name" to "Chart End".
std::string chartBlock(const std::string& text) {
  const size_t from = text.find("Chart Name: ");
  const size_t to = text.find("Chart End\n");
  return from == std::string::npos || to == std::string::npos ? "" : text.substr(from, to + 10 - from);
}

void define(SSX* ctx, uint32_t chart, const char* name, int type, std::initializer_list<const char*> ranges) {
  KelData r = KvMakeArray(0);
  int i = 0;
  for (const char* t : ranges) r = KvAddStrToArray(r, i++, t);
  ASSERT_EQ(GrphDef(ctx, chart, name, type, r), 0) << name;
  KvFreeData(r);
}

void fill(SSX* ctx) {
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 4; ++col) {
      ctx->curWin->openCell = Coord{row, int16_t(col), 0};
      LoadCell(ctx, std::to_string(row * 10 + col).c_str());
    }
  SSObj* obj = SSCreateObj(ctx, "Sales", SSOBJ_CHART, nullptr, 0, 0);
  ASSERT_TRUE(obj);
  obj->docType = 201;
  const uint32_t chart = SSInitBG(ctx, "Sales", "Comparative Bar");
  define(ctx, chart, "title", CHART_MAIN_TITLE, {"A1"});
  define(ctx, chart, "North", CHART_DATA_GROUP, {"B2..B6", "C2..C6, D2", ""});
  define(ctx, chart, "North", CHART_LEGEND_STRINGS, {"B1, C1"});
  define(ctx, chart, "axis x0", CHART_AXIS_LABELS, {"A2..A6"});
  define(ctx, chart, "empty", CHART_DATA_GROUP, {"", ""});
  KelData series = KvMakeArray(0);
  series = KvAddStrToArray(series, 0, "A:B2..A:B6");
  series = KvAddStrToArray(series, 1, "A:C2..A:C6,A:D2");
  ssChartSetSeries(ctx, "Sales", series);
  KvFreeData(series);
  // A range a deletion destroyed is kept, marked.
  SSChart* c = ChartPtr(ctx, chart);
  getGroupFromName(ctx, chart, CHART_DATA_GROUP, "North")->lists[1].entries[1].flags |= CHART_ENTRY_LOST;
  getGroupFromName(ctx, chart, CHART_LEGEND_STRINGS, "North")->lists[0].entries[1].flags |= CHART_ENTRY_LOST;
  c->series[1].entries[1].flags |= CHART_ENTRY_LOST;
}

TEST(DumpCharts, SaveLoadSaveGivesTheSameText) {
  DumpDoc a;
  fill(a.ctx);
  const std::string first = keptDump(a.ctx);
  const std::string block = chartBlock(first);
  EXPECT_EQ(block,
            "Chart Name: ~Sales~\n"
            "Chart Type: ~Comparative Bar~\n"
            "Chart Series: A:B2..A:B6\n"
            "Chart Series: A:C2..A:C6,ERR#REF\n"
            "Chart Group 0: A:A1 ~Main Title~ ~title~ ~~\n"
            "Chart Group 1: A:B2..A:B6,A:C2..A:C6|A:D2 ~Data Group~ ~North~ ~~\n"
            "Chart Group Status 1: \"\",\"\"|ERR ~Data Group~ ~North~\n"
            "Legend Strings: ~A:B1,North~\n"
            "Legend Strings: ~A:C1,North~\n"
            "Legend Status: ~ERR,North~\n"
            "Chart Group 3: A:A2..A:A6 ~Axis Labels~ ~axis x0~ ~~\n"
            "Chart Group 4: \"\",\"\" ~Data Group~ ~empty~ ~~\n"
            "Chart End\n");

  DumpDoc b;
  ASSERT_EQ(b.load(first), 0);
  EXPECT_TRUE(b.errors().empty());
  const uint32_t chart = ssGetGidFromName(b.ctx, "Sales");
  ASSERT_TRUE(chart);
  const SSChartGroup* north = getGroupFromName(b.ctx, chart, CHART_DATA_GROUP, "North");
  ASSERT_TRUE(north);
  EXPECT_TRUE(north->invalid);
  EXPECT_EQ(north->lists[1].entries[1].flags, CHART_ENTRY_LOST);
  // The loaded groups have their definition cells.
  const CellObj* def = CellPtr(b.ctx, GetCell(b.ctx, north->column, ChartPtr(b.ctx, chart)->row, SS_CHART_SHEET));
  ASSERT_TRUE(def);
  EXPECT_EQ(def->kind, SS_KIND_FORM_NUM);
  EXPECT_EQ(keptDump(b.ctx), first);

  // Rows inserted above the ranges and undone: the same text again.
  UndoStart(b.ctx, 8);
  const Rng rows{0, 1, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(InsertRows(b.ctx, &rows, 2), 1);
  UndoEnd(b.ctx);
  EXPECT_NE(chartBlock(keptDump(b.ctx)), block);
  ASSERT_EQ(Undo(b.ctx), 0);
  EXPECT_EQ(keptDump(b.ctx), first);
}

TEST(DumpCharts, LinesWithoutTheirChartArePassedOver) {
  DumpDoc a;
  fill(a.ctx);
  std::string text = keptDump(a.ctx);
  // The object is renamed: its chart's lines find no object and are left out.
  const size_t at = text.find("Graphic Obj Start: ~Sales~");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::strlen("Graphic Obj Start: ~Sales~"), "Graphic Obj Start: ~Other~");
  const size_t end = text.find("Graphic Obj End: ~Sales~");
  text.replace(end, std::strlen("Graphic Obj End: ~Sales~"), "Graphic Obj End: ~Other~");
  // Malformed chart lines of a chart that exists change nothing.
  text.insert(text.find("Chart End\n"),
              "Chart Group x: A1 ~Main Title~ ~t~ ~~\nChart Group 9: ~Nothing~ ~a~ ~~\nChart Group 9: A1 ~Bad~ ~b~ ~~\n"
              "Chart Group 9: A1 ~Main Title\nChart Group Status 9: ERR ~Data Group~ ~none~\nLegend Strings: ~no comma~\n");
  DumpDoc b;
  ASSERT_EQ(b.load(text), 0);
  EXPECT_EQ(ssGetGidFromName(b.ctx, "Sales"), 0u);
  EXPECT_EQ(chartBlock(keptDump(b.ctx)), "");
}

}  // namespace

namespace {

// A chart object copied with the clipboard code gets a chart record of its own, at the
// source's columns; deleting an object releases its record.
TEST(ChartObjects, CopiesGetTheirOwnRecordsAndDeletionReleasesThem) {
  DumpDoc a;
  fill(a.ctx);
  const uint32_t source = ssGetGidFromName(a.ctx, "Sales");
  CopyMoveObj(a.ctx, 1, "Sales", -1, Coord{10, 5, 0});
  const SSChart* from = ChartPtr(a.ctx, source);
  ASSERT_EQ(zSizeArray(a.ctx, a.ctx->doc->charts), 2);
  const uint32_t copy = zReadArray(a.ctx, a.ctx->doc->charts, nullptr, 1, nullptr);
  const SSChart* to = ChartPtr(a.ctx, copy);
  ASSERT_TRUE(to && to->name);
  EXPECT_TRUE(GetNamedObj(a.ctx, to->name));
  ASSERT_EQ(to->groupCount, from->groupCount);
  for (int i = 0; i < to->groupCount; ++i) EXPECT_EQ(to->groups[i].column, from->groups[i].column);
  const std::string copyName = to->name;
  ssHandleHideDeleteObj(a.ctx, GetNamedObj(a.ctx, copyName.c_str()), 1);
  EXPECT_EQ(ssGetGidFromName(a.ctx, copyName.c_str()), 0u);
  EXPECT_EQ(zSizeArray(a.ctx, a.ctx->doc->charts), 1);
}

}  // namespace
