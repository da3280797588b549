// The page setup, header and footer, print and database built-ins in one process,
// through the macro entry from a macro task: the page setup's edge cases as a table,
// the break list's limit, ranges printed over sheets leaving no temporary view,
// database definitions, extracts with criteria and record deletes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "callfixture.h"
#include "dbcmds.h"
#include "kvfontsetup.h"
#include "objlist.h"
#include "objtable.h"
#include "prtlayout.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssobj.h"
#include "ssprinset.h"
#include "startup.h"
#include "suitedirs.h"
#include "viewspans.h"
#include "zarray.h"

namespace {

KelData s(const char* t) { return KvMakeStrData(-1, t); }
KelData n(double v) { return KvMakeFloatData(v); }
KelData a(std::initializer_list<KelData> items) {
  KelData r = KvMakeArray(0);
  int i = 0;
  for (KelData v : items) r = KvWriteArray(r, i++, v);
  return r;
}

std::string show(KelData v) {
  if (v == KV_NULL) return "null";
  if (KvIsArray(v)) {
    std::string out = "{";
    for (int i = 0; i < KvArraySize(v); ++i) out += (i ? "," : "") + show(KvArrayElement(v, i));
    return out + "}";
  }
  if (KvIsString(v)) return std::string("\"") + KvStrPtrFromDataPtr(v) + "\"";
  return KvStrPtrFromDataPtr(v);
}

// The print fonts the page drawing measures with, set up once.
bool fontsReady() {
  static const bool ready = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    return KvHostFontSetup() == 1;
  }();
  return ready;
}

class PrintDb : public SSCallTest {
protected:
  std::string run(int code, std::initializer_list<KelData> args) {
    if (call(code, args)) return show(result);
    return "error " + std::to_string(error.code) + " " + error.text + (error.path.empty() ? "" : "|" + error.path);
  }
  void put(int col, int row, const char* t, int sheet = 0) {
    if (t[0] >= '0' && t[0] <= '9') number(col, row, std::atof(t), sheet);
    else text(col, row, t, sheet);
  }
  int tempViews() { return zSizeArray(ctx, ctx->doc->tempViews); }
  std::string dir() {
    if (path.empty()) {
      char name[] = "/tmp/sspagetestXXXXXX";
      path = mkdtemp(name);
    }
    return path;
  }
  void TearDown() override {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    SSCallTest::TearDown();
  }
  std::string path;
};

// The 17 elements: size, margins, then the switches and counts.
KelData setup(double w, double h, double l, double r, double t, double b, int fit, KelData wide, KelData tall) {
  return a({n(w), n(h), n(l), n(r), n(t), n(b), n(1), n(0), n(1), n(0), n(1), n(fit), wide, tall, n(0), n(1), n(3)});
}

TEST_F(PrintDb, PageSetupChecksAndReadsBack) {
  const struct {
    KelData arg;
    const char* want;
  } cases[] = {
      {setup(1, 11, 0.5, 0.5, 1, 1, 0, KV_NULL, KV_NULL), "error 4135 Margins exceed page width"},
      {setup(8.5, 2, 0.5, 0.5, 1, 1, 0, KV_NULL, KV_NULL), "error 4135 Margins exceed page height"},
      {setup(8.5, 11, 0.5, 0.5, 1, 1, 0, n(0), n(0)), "null"},
      {setup(8.5, 11, 0.5, 0.5, 1, 1, 1, n(0), n(2)), "error 4135 Pages wide should be > 0"},
      {setup(8.5, 11, 0.5, 0.5, 1, 1, 1, n(1), n(-1)), "error 4135 Pages tall should be > 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(1078, {c.arg}), c.want);
  // No page counts: elements 12 and 13 are null; the rest as set, in inches.
  EXPECT_EQ(run(1079, {}), "{8.5,11,0.5,0.5,1,1,1,0,1,0,1,0,null,null,0,1,3}");
  EXPECT_EQ(run(1078, {setup(11, 8.5, 0.25, 0.75, 0.5, 0.5, 1, n(2), n(3))}), "null");
  EXPECT_EQ(run(1079, {}), "{11,8.5,0.25,0.75,0.5,0.5,1,0,1,0,1,1,2,3,0,1,3}");
  // The sizes of headers and footers after the top and bottom margins.
  EXPECT_EQ(run(1115, {}), "{0.5,0.5,0.25,0.25}");
  // Code 1112 does nothing.
  EXPECT_EQ(run(1112, {s("ignored")}), "null");
}

TEST_F(PrintDb, HeadersAndFootersReadBackAndSize) {
  ASSERT_TRUE(fontsReady());
  KelData part = a({s("Page #p of #c"), s("Helvetica"), n(10), s("Black")});
  KelData line = a({a({s("")}), a({s("")}), part});
  KelData set = a({n(0.3), n(0.25), KV_NULL, a({line})});
  ASSERT_EQ(run(1090, {a({n(0), n(0), n(0), set})}), "0");
  ASSERT_TRUE(call(1091, {}));
  EXPECT_EQ(show(KvArrayElement(KvArrayElement(KvArrayElement(KvArrayElement(KvArrayElement(result, 3), 3), 0), 2), 0)),
            "\"Page #p of #c\"");
  ASSERT_TRUE(call(1115, {}));
  EXPECT_EQ(KvFloatFromArray(result, 2), 0.3);   // no header lines: the margin alone
  EXPECT_GT(KvFloatFromArray(result, 3), 0.25);  // the footer's line adds to it
}

TEST_F(PrintDb, BreakListsStopBefore2000Characters) {
  const uint32_t list = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view))->pageBreaks;
  for (int row = 10000; row < 10500; ++row) zAppendId(ctx, list, uint32_t(row));
  zAppendId(ctx, list, 0xFFFFu ^ 27u);  // a column break
  ASSERT_TRUE(call(1021, {KV_NULL}));
  const std::string text = KvStrPtrFromArray(result, 0);
  // "10001" and on, six characters each with the comma: 333 fit, the next would pass.
  EXPECT_EQ(text.size(), 333u * 6 - 1);
  EXPECT_EQ(text.substr(0, 12), "10001,10002,");
  EXPECT_EQ(run(1021, {s("nosuch")}), "error 4135 Unknow view name|nosuch");
  // A short list shows the column break by its letters.
  while (zSizeArray(ctx, list) > 0) RmvElement(ctx, list, 0);
  zAppendId(ctx, list, 4);
  zAppendId(ctx, list, 0xFFFFu ^ 27u);
  EXPECT_EQ(run(1021, {n(0)}), "{\"5,AB\"}");
}

// A print array to a file: all pages, the range and the views as given.
KelData printArray(const std::string& file, KelData views, const char* range) {
  KelData job = a({s(file.c_str()), n(1), n(0), n(0), n(1)});
  if (views != KV_NULL) job = KvWriteArray(job, 10, views);
  if (range) job = KvAddStrToArray(job, 12, range);
  return KvAddStrToArray(job, 14, "PS");
}

TEST_F(PrintDb, ARangeOverThreeSheetsPrintsThreeViewsAndLeavesNone) {
  ASSERT_TRUE(fontsReady());
  mkplate(ctx, 1);
  mkplate(ctx, 2);
  for (int sh = 0; sh < 3; ++sh) put(0, 0, ("sheet" + std::to_string(sh)).c_str(), sh);
  const std::string out = dir() + "/out.ps";
  ASSERT_EQ(run(1063, {printArray(out, KV_NULL, "A:A1..C:B2"), KV_NULL}), "null");
  EXPECT_EQ(tempViews(), 0);
  EXPECT_EQ(ctx->printFlags & SS_RANGE_VIEWS, 0);
  std::ifstream ps(out);
  const std::string body((std::istreambuf_iterator<char>(ps)), std::istreambuf_iterator<char>());
  EXPECT_NE(body.find("%%Pages: 3"), std::string::npos);
  for (const char* t : {"(sheet0)", "(sheet1)", "(sheet2)"}) EXPECT_NE(body.find(t), std::string::npos) << t;
  // A job that fails (no file and an unreachable printer) raises its status and
  // texts and leaves no temporary view either.
  KelData job = printArray("", KV_NULL, "A:A1..C:B2");
  job = KvAddStrToArray(job, 11, "lp9");
  EXPECT_EQ(run(1063, {job, KV_NULL}), "error 1 No output file is named and printer lp9 cannot be reached.|Print failed");
  EXPECT_EQ(tempViews(), 0);
  // A range text that does not read.
  EXPECT_EQ(run(1063, {printArray(out, KV_NULL, "A1..nowhere!"), KV_NULL}), "error 20576 |A1..nowhere!");
  EXPECT_EQ(tempViews(), 0);
  // An unknown view prints nothing and says so.
  EXPECT_EQ(run(1063, {printArray(out, s("nosuch"), nullptr), KV_NULL}),
            "error 1 Viewname nosuch does not exist|Invalid View");
}

TEST_F(PrintDb, AFormulaFileHoldsTheListing) {
  put(0, 0, "12");
  ctx->curWin->openCell = Coord{1, 0, 0};
  LoadCell(ctx, "=A1*2");
  const std::string file = dir() + "/formulas.txt";
  ASSERT_EQ(run(1063, {printArray("", KV_NULL, nullptr), s(file.c_str())}), "null");
  std::ifstream in(file);
  const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(listing.find("A:A1:"), std::string::npos) << listing;
  EXPECT_NE(listing.find("A1*2"), std::string::npos) << listing;
  EXPECT_EQ(run(1063, {printArray("", KV_NULL, nullptr), s("/nonexistent-dir/f.txt")}).rfind("error ", 0), 0u);
}

// ---- databases --------------------------------------------------------------------

// Records of name, amount and city in A1..C6; criteria and output beside them.
// A new embedding datum that describes its source drops the first page a large sheet
// was measured with.
TEST_F(PrintDb, NewEmbeddingSourceDropsTheMeasuredFirstPage) {
  ASSERT_TRUE(fontsReady());
  // A sheet over ten inches each way is measured as its first page.
  for (int row = 0; row < 120; ++row)
    for (int col = 0; col < 20; ++col) number(col, row, row * 100 + col);
  SSObj* sheet = SSCreateObj(ctx, "Sheet", SSOBJ_SHEET, nullptr, 0, 0);
  sheet->uid = 91;
  const int app = ssAppTypeFromObjType(SSOBJ_SHEET);
  int32_t width = 0, height = 0;
  ASSERT_EQ(ssGetDocSourceArea(ctx, nullptr, KV_NULL, &width, &height), 0);
  InsetState& st = ssInsetState(ctx);
  ASSERT_NE(st.insetFirstPageView, 0u);
  ASSERT_EQ(st.sourceAreaKnown, 1);
  const uint32_t view = st.insetFirstPageView;
  // A datum without a source leaves the measure alone.
  EXPECT_EQ(run(1303, {a({a({n(app), n(91)}), a({})})}), "null");
  EXPECT_EQ(st.insetFirstPageView, view);
  EXPECT_EQ(run(1303, {a({a({n(app), n(91), a({KV_NULL, s("A1..A3")})}), a({})})}), "null");
  EXPECT_EQ(st.insetFirstPageView, 0u);
  EXPECT_EQ(st.sourceAreaKnown, 0);
  EXPECT_EQ(ObjPtr(ctx, view), nullptr);
}

class DbTest : public PrintDb {
protected:
  void SetUp() override {
    const char* rows[6][3] = {{"name", "amount", "city"}, {"ann", "10", "Oslo"}, {"bob", "25", "Rome"},
                              {"cid", "40", "Oslo"},      {"dan", "25", "Bonn"}, {"eve", "5", "Rome"}};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) put(c, r, rows[r][c]);
  }
};

TEST_F(DbTest, DefinitionsRenamesAndRefusals) {
  mkplate(ctx, 1);
  put(5, 0, "amount");
  put(5, 1, ">=25");
  EXPECT_EQ(run(1076, {}), "{}");
  EXPECT_EQ(run(1069, {a({s(""), s("sales"), s("A1..C6"), s("F1..F2"), s("")})}), "null");
  EXPECT_EQ(run(1075, {a({s("sales")})}), "{\"sales\",\"A:A1..A:C6\",\"A:F1..A:F2\",\"\",\"\"}");
  const uint32_t id = GetDbId(ctx, "sales");
  const struct {
    KelData arg;
    const char* want;
  } refused[] = {
      {a({s(""), s("xdb"), s("A1..C6"), s("A:F1..B:F2"), s("")}), "error 4135 3d ranges not allowed for database|A:F1..B:F2"},
      {a({s(""), s("xdb"), s("nowhere!"), s("F1..F2"), s("")}), "error 20534 |nowhere!"},
      {a({s(""), s("xdb"), s("A1..C6"), s("F1..F2"), s("?!")}), "error 20536 |?!"},
      {a({s(""), s("1bad name"), s("A1..C6"), s("F1..F2"), s("")}), "error 20505 |1bad name"},
  };
  for (const auto& c : refused) EXPECT_EQ(run(1069, {c.arg}), c.want);
  EXPECT_EQ(run(1076, {}), "{\"sales\"}");
  // A range on a named sheet is kept in the letters form, within the entry's field.
  ASSERT_EQ(run(1243, {n(1), s("AVeryLongSheetNameForRecords")}), "null");
  EXPECT_EQ(run(1069, {a({s(""), s("xdb"), s("AVeryLongSheetNameForRecords:A1..AVeryLongSheetNameForRecords:C6"),
                          s("F1..F2"), s("")})}),
            "null");
  EXPECT_EQ(run(1075, {a({s("xdb")})}), "{\"xdb\",\"B:A1..B:C6\",\"A:F1..A:F2\",\"\",\"\"}");
  ASSERT_EQ(run(1080, {a({s("xdb")})}), "null");
  // Renaming keeps the entry.
  EXPECT_EQ(run(1069, {a({s("sales"), s("trade"), s("A1..C6"), s("F1..F2"), s("H1")})}), "null");
  EXPECT_EQ(GetDbId(ctx, "trade"), id);
  EXPECT_EQ(run(1076, {}), "{\"trade\"}");
  EXPECT_EQ(run(1075, {a({s("")})}), "error 4135 Database name needed");
  EXPECT_EQ(run(1075, {a({s("sales")})}), "error 20488 |sales");
  EXPECT_EQ(run(1080, {a({s("trade")})}), "null");
  EXPECT_EQ(run(1076, {}), "{}");
}

TEST_F(DbTest, ExtractsWithCriteriaAndDeletesRecords) {
  // Output headings in H1..I1.
  put(7, 0, "name");
  put(8, 0, "city");
  const struct {
    const char* field;
    const char* criterion;
    const char* want;  // the names extracted, in order
  } cases[] = {
      {"amount", ">=25", "bob,cid,dan"},
      {"city", "<>Oslo", "bob,dan,eve"},
      {"city", "R*", "bob,eve"},
      {"name", "?o?", "bob"},
  };
  for (const auto& c : cases) {
    put(5, 0, c.field);
    put(5, 1, c.criterion);
    ASSERT_EQ(run(1069, {a({s("dbs"), s("dbs"), s("A1..C6"), s("F1..F2"), s("H1..I1")})}), "null");
    ASSERT_EQ(run(1070, {a({s("dbs"), n(0), n(1), s("H2..I9")})}), "null") << c.criterion;
    std::string got;
    for (int row = 1; row < 9; ++row) {
      const CellObj* cell = CellPtr(ctx, GetCell(ctx, 7, row, 0));
      if (!cell || cell->kind == SS_KIND_BLANK) break;
      got += (got.empty() ? "" : ",") + std::string(StrText(ctx, cell->content));
    }
    EXPECT_EQ(got, c.want) << c.criterion;
  }
  // An output range with no room for every record is the nothing-extracted case.
  put(5, 0, "amount");
  put(5, 1, ">=25");
  ASSERT_EQ(run(1069, {a({s("dbs"), s("dbs"), s("A1..C6"), s("F1..F2"), s("H1..I2")})}), "null");
  EXPECT_EQ(run(1070, {a({s("dbs"), n(0), n(0), s("")})}), "error 20497 |dbs");
  // An empty output range is accepted when defined and refused when extracting.
  ASSERT_EQ(run(1069, {a({s("dbs"), s("dbs"), s("A1..C6"), s("F1..F2"), s("")})}), "null");
  EXPECT_EQ(run(1070, {a({s("dbs"), n(0), n(0), s("")})}), "error 20536 ");
  // Deleting the selected records shrinks the input range.
  put(5, 0, "amount");
  put(5, 1, "25");
  EXPECT_EQ(run(1077, {a({s("dbs")})}), "null");
  EXPECT_EQ(run(1075, {a({s("dbs")})}), "{\"dbs\",\"A:A1..A:C4\",\"A:F1..A:F2\",\"\",\"\"}");
  EXPECT_STREQ(StrText(ctx, CellPtr(ctx, GetCell(ctx, 0, 2, 0))->content), "cid");
  EXPECT_EQ(run(1077, {a({s("none")})}), "error 20488 |none");
}

TEST_F(DbTest, ViewsOfTheSelectedRecords) {
  put(5, 0, "city");
  put(5, 1, "Oslo");
  ASSERT_EQ(run(1069, {a({s(""), s("dbs"), s("A1..C6"), s("F1..F2"), s("")})}), "null");
  EXPECT_EQ(run(1165, {}), "0");
  EXPECT_EQ(run(1072, {a({s("dbs"), s("B-C")})}), "null");
  EXPECT_EQ(run(1165, {}), "1");
  const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  // The heading row and the two Oslo records (rows 1, 2 and 4) are shown.
  ASSERT_EQ(v->nRowSpans, 2);
  EXPECT_EQ(ssViewRowSpans(v)[0], 0);
  EXPECT_EQ(ssViewRowSpans(v)[1], 1);
  EXPECT_EQ(ssViewRowSpans(v)[2], 3);
  EXPECT_EQ(run(1166, {}), "null");
  EXPECT_EQ(run(1165, {}), "0");
  EXPECT_EQ(run(1072, {a({s("none"), s("")})}), "error 20488 |none");
}

}  // namespace
