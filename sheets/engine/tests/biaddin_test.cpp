// An add-in shared library built with the tests: the host loads it from the add-in
// setting, its table comes through addEntryToFuncTable, and formulas call its
// functions by either name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "biref.h"
#include "arrayblock.h"
#include "evalsheet.h"
#include "formtable.h"
#include "sidebyside.h"
#include "ssaddins.h"

namespace {

// The setting is in place before the program's first context exists: whichever test
// makes that context, its start-up installs the add-ins, as a host does it.
const bool kAddinSetting = setenv("KV_SS_ADDINS", KV_TEST_ADDIN, 1) == 0;

// Each test makes a context, so the program's first one is made by whichever test
// runs first (every test when each runs in a process of its own).
class Addin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kAddinSetting); }
  EvalSheet s;
};

// Without the setting the suite's own libraries load from the library directory;
// the setting's paths take their place, an empty entry standing for them.
TEST(AddinSetting, TheSuitesOwnLibrariesUnlessTheSettingNamesOthers) {
  const std::vector<std::string> own = {"/l/sheetdate.so", "/l/sheetfin.so", "/l/sheetstat.so"};
  const struct {
    const char* setting;
    std::vector<std::string> paths;
    size_t named;
  } cases[] = {
      {nullptr, own, 0},
      {"", own, 0},
      {"/x/a.so", {"/x/a.so"}, 1},
      {"/x/a.so:/y/b.so", {"/x/a.so", "/y/b.so"}, 2},
      {"/x/a.so:", {"/x/a.so", own[0], own[1], own[2]}, 1},
      {":/x/a.so", {own[0], own[1], own[2], "/x/a.so"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    std::vector<std::string> paths;
    size_t named = 0;
    for (const SSAddinPath& p : ssAddinConfiguredPaths(c.setting, "/l")) {
      paths.push_back(p.path);
      named += p.named;
    }
    EXPECT_EQ(paths, c.paths);
    EXPECT_EQ(named, c.named);
  }
}

TEST_F(Addin, TheFirstContextInstallsThemOnce) {
  s.put("B1", "=HYPOT(3, 4)");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 5);
  // Installed already: a second call registers nothing again.
  EXPECT_EQ(ssInstallAddinFuncs(s.ctx), 0);
  EXPECT_EQ(ssAddinFunctions().size(), 2u);
}

TEST_F(Addin, TableEntriesArriveWithBothNames) {
  const auto& fs = ssAddinFunctions();
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0].localName, "HYPOTENUSE");
  EXPECT_EQ(fs[0].name, "HYPOT");
  EXPECT_EQ(fs[0].category, "Math");
  EXPECT_EQ(fs[0].help, "HYPOT(a, b)");
  EXPECT_EQ(fs[0].flag, 1);
  std::string error;
  EXPECT_EQ(ssAddinLoadLibrary("relative/lib.so", &error), -1);
  EXPECT_EQ(ssAddinLoadLibrary("/nonexistent/lib.so", &error), -1);
  EXPECT_FALSE(error.empty());
}

TEST_F(Addin, FormulasCallTheFunctions) {
  s.put("A1", "3");
  s.put("B1", "=HYPOT(A1, 4)");
  s.put("B2", "=HYPOTENUSE(5, 12) + 1");
  s.put("B3", "=REFUSE()");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_EQ(s.num("B1"), 5);
  EXPECT_EQ(s.num("B2"), 14);
  EXPECT_GE(s.kind("B3"), 104);   // the raised error is the cell's error state
  s.put("A1", "6");
  s.put("A2", "=HYPOT(A1, 8)");
  s.recalc();
  EXPECT_EQ(s.num("A2"), 10);
}

TEST_F(Addin, CallsByNameReportUnknownFunctionsAndRaisedErrors) {
  KelData args = KvMakeArray(0);
  args = KvAddFloatToArray(args, 0, 6);
  args = KvAddFloatToArray(args, 1, 8);
  uintptr_t result = 0;
  EXPECT_EQ(ssAddinCall("hypot", &result, args), 0);
  EXPECT_EQ(KvFloatFromDataPtr(result), 10);
  KvFreeData(result);
  EXPECT_EQ(ssAddinCall("NOSUCH", &result, args), 4106);
  EXPECT_EQ(ssAddinCall("REFUSE", &result, args), 1);
  EXPECT_STREQ(KvStrPtrFromArray(result, 0), "Calculation Error");
  KvFreeData(result);
  KvFreeData(args);
}

// ---- the reference built-ins ----------------------------------------------------------

const std::vector<std::pair<const char*, const char*>> kRefSheet = {
    {"A1", "1"}, {"A2", "2"}, {"A3", "4"}, {"B1", "x"}, {"B2", "A1..A3"}, {"B:A1", "7"},
};

TEST(ReferenceBuiltins, ArgumentKinds) {
  checkFormulas(kRefSheet, {
      {"=SHEET(B:A1)", 2, 100},
      {"=COLUMN(C2..D3)", 3, 100},
      {"=ROW(Z1)", 1, 100},              // the calling cell itself, by reference
      {"=ROW(5)", 0, SS_STATE_ERROR},    // a number where a reference is needed
      {"=ROW(\"x\")", 0, SS_STATE_ERROR},
      {"=ROW({1,2})", 0, SS_STATE_ERROR},
      {"=ROW(A1,A2)", 0, SS_STATE_ARGS},
      {"=REFERENCE(5)", 0, SS_STATE_ERROR},
      {"=REFERENCE(A1,A2)", 0, SS_STATE_ARGS},
      {"=SUM(INDIRECT(B2))", 7, 100},    // the text of a cell
      {"=SUM(INDIRECT(\"B:A1\"))", 7, 100},
      {"=SUM(INDIRECT(\"$A$1..A2\"))", 3, 100},
      {"=INDIRECT(\"A1xyz\")", 0, SS_STATE_ERROR},
      {"=INDIRECT(\"A1..\")", 0, SS_STATE_ERROR},
      {"=INDIRECT(\"\")", 0, SS_STATE_ERROR},
      {"=INDIRECT(B1)", 0, SS_STATE_ERROR},
      {"=INDIRECT(NA())", 0, SS_STATE_ERROR},
      {"=SHAPER({1,2,3},\"x\")", 0, SS_STATE_ERROR},
      {"=SHAPER(A1..A2)", 0, SS_STATE_ERROR},   // a range is no array
      {"=SUM(SHAPER({1,2},0))", 3, 100},
  });
  EvalSheet s;
  for (const auto& [at, e] : kRefSheet) s.put(at, e);
  s.put("C1", "=REFERENCE(A1..B2)");
  s.put("C2", "=REFERENCE(B:C3)");
  s.put("B:A5", "=SUM(INDIRECT(\"A1\"))");   // the formula's own sheet is the default
  s.put("B:A6", "=REFERENCE()");
  s.recalc();
  EXPECT_EQ(s.text("C1"), "A:A1..A:B2");
  EXPECT_EQ(s.text("C2"), "B:C3");
  EXPECT_EQ(s.num("B:A5"), 7);
  EXPECT_EQ(s.text("B:A6"), "B:A6");
}

// SHAPER in an array formula: a one-dimensional array is laid out over the formula's
// range column by column (col_wise 1) or row by row (any other non-zero value), N/A
// where it runs out; an array of two dimensions is left as it is.
TEST(ReferenceBuiltins, ShaperFillsTheArrayFormulasRange) {
  ArrayBlockSheet b;
  b.expect("=SHAPER({1,2,3},1)", {{1, 3}, {2, kBlockNA}});
  b.expect("=SHAPER({1,2,3,4,5,6},1)", {{1, 4}, {2, 5}, {3, 6}});
  b.expect("=SHAPER({1,2,3,4},2)", {{1, 2}, {3, 4}});
  b.expect("=SHAPER({1,2;3,4},1)", {{1, 2}, {3, 4}});
}

// ROW, COLUMN and INDIRECT mean the same in Gnumeric (its ranges written with ":").
TEST(ReferenceBuiltins, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  struct {
    const char *ours, *theirs;
  } cases[] = {
      {"=ROW()", nullptr},
      {"=COLUMN()", nullptr},
      {"=ROW(C7)", nullptr},
      {"=COLUMN(AA1)", nullptr},
      {"=ROW(D4..F9)", "=ROW(D4:F9)"},
      {"=COLUMN(D4..F9)", "=COLUMN(D4:F9)"},
      {"=SUM(INDIRECT(\"A1..A3\"))", "=SUM(INDIRECT(\"A1:A3\"))"},
      {"=INDIRECT(\"A2\")*10", nullptr},
  };
  SideBySide sb;
  sb.input(0, 0, "1");
  sb.input(1, 0, "2");
  sb.input(2, 0, "4");
  int row = 0;
  for (const auto& c : cases) {
    ASSERT_NE(sb.formula(row, 1, c.ours, c.theirs), 0u) << c.ours;
    ++row;
  }
  GnumericResult g = sb.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(sb.s, g, r, 1, cases[r].ours, 0);
}

}  // namespace
