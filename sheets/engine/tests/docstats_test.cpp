// The document scans for the document report: functions used by the formulas and
// cells counted by kind with each sheet's used area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellput.h"
#include "docstats.h"
#include "funcs.h"
#include "kvmodules.h"
#include "rowcol.h"
#include "sheetdoc.h"
#include "sheetstore.h"

namespace {

struct Doc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  Doc() { ssLoadVocabulary(ctx); }
  void typed(int col, int row, const char* text, int sheet = 0) {
    if (sheet && !ctx->doc->sheets[sheet]) mkplate(ctx, sheet);
    ctx->curWin->openCell = Coord{row, int16_t(col), int16_t(sheet)};
    ASSERT_NE(LoadCell(ctx, text), 0u) << text;
  }
};

// The texts of a KEL array, or {"null"} for a null value.
std::vector<std::string> names(KelData a) {
  if (!a) return {"null"};
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(a); ++i) out.emplace_back(KvStrPtrFromArray(a, i));
  return out;
}

using Names = std::vector<std::string>;

struct FormulaCase {
  std::vector<const char*> formulas;
  Names builtins, macros, sources;
};

TEST(DocStats, FormulaScanListsEachFunctionOnce) {
  static const char* const macros[] = {"report_total"};
  static const KelModulePackage pkg{"reports.kel", macros, 1};
  KelInstallModule(1, &pkg);
  const FormulaCase cases[] = {
      {{}, {"null"}, {"null"}, {"null"}},
      {{"=1+2", "abc"}, {"null"}, {"null"}, {"null"}},
      {{"=SUM(A9)+sum(B9)", "=sum(C9)*MAX(1,2)", "=ABS(-1)"}, {"ABS", "MAX", "SUM"}, {"null"}, {"null"}},
      {{"=report_total(1)+ABS(2)", "=REPORT_TOTAL(3)", "=zz_unknown(4)"},
       {"ABS"},
       {"REPORT_TOTAL", "ZZ_UNKNOWN"},
       {"reports.kel", ""}},
  };
  for (const FormulaCase& c : cases) {
    Doc d;
    int row = 0;
    for (const char* f : c.formulas) d.typed(0, row++, f);
    KelData r = ssScanFormulas(d.ctx);
    ASSERT_EQ(KvArraySize(r), 3);
    EXPECT_EQ(names(KvArrayElement(r, 0)), c.builtins);
    EXPECT_EQ(names(KvArrayElement(r, 1)), c.macros);
    EXPECT_EQ(names(KvArrayElement(r, 2)), c.sources);
    KvFreeData(r);
  }
}

std::vector<int> ints(KelData a, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(KvIntFromArray(a, i));
  return out;
}

TEST(DocStats, CellScanCountsKindsAndUsedAreas) {
  Doc d;
  d.typed(0, 0, "1");
  d.typed(3, 0, "text");
  d.typed(1, 4, "=A1*2");
  d.typed(2, 2, "more", 2);   // sheet C
  // A blank in the default format counts but does not widen the area; row-format
  // blanks count too.
  const Coord blank{9, 7, 0};
  ASSERT_NE(PutCell(d.ctx, 0, &blank, SS_KIND_BLANK, 0, 0, 0, 0), 0u);
  addCellToRowList(d.ctx, nullptr, 0, 20, 1, 5);
  addCellToRowList(d.ctx, nullptr, 0, 20, 2, 5);
  KelData r = ssScanCellsInfo(d.ctx);
  ASSERT_EQ(KvArraySize(r), 9);
  // total, other, text, blank, formula, rt contributors, other rt, without rt
  EXPECT_EQ(ints(r, 8), (std::vector<int>{7, 1, 2, 3, 1, 0, 0, 1}));
  KelData sheets = KvArrayElement(r, 8);
  ASSERT_EQ(KvArraySize(sheets), 3);
  EXPECT_EQ(ints(KvArrayElement(sheets, 0), 3), (std::vector<int>{3, 4, 0}));
  EXPECT_EQ(KvArrayElement(sheets, 1), KelData(0));
  EXPECT_EQ(ints(KvArrayElement(sheets, 2), 3), (std::vector<int>{2, 2, 2}));
  KvFreeData(r);
}

TEST(DocStats, RealTimeFormulasAreCountedApart) {
  Doc d;
  d.typed(0, 0, "=RTS(\"rt\",\"kvtib\",\"rec\",\"f1\")");
  d.typed(0, 1, "=1+1");
  KelData r = ssScanCellsInfo(d.ctx);
  EXPECT_EQ(KvIntFromArray(r, 4), 2);
  EXPECT_EQ(KvIntFromArray(r, 6) + KvIntFromArray(r, 5), 1);
  EXPECT_EQ(KvIntFromArray(r, 7), 1);
  KvFreeData(r);
}

}  // namespace
