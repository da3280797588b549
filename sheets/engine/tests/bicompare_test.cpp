// The financial, date and regression built-ins computed here and, in the same run, by
// Gnumeric's ssconvert --recalc: the same values to 1e-9 relative where the two
// systems define a function alike (under Gnumeric's name and argument order); the
// cases that differ by design are listed with this engine's rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bidate.h"
#include "evalsheet.h"
#include "gnumeric.h"
#include "sidebyside.h"

namespace {

// Cash flows in A1:A5, y in B1:B6, two x variables in C1:D6.
const GnumericCell kInputs[] = {
    {0, 0, "-1000"}, {1, 0, "300"}, {2, 0, "420"}, {3, 0, "380"}, {4, 0, "150"},
    {0, 1, "3.1"},   {1, 1, "4.9"}, {2, 1, "7.2"}, {3, 1, "8.8"}, {4, 1, "11.3"}, {5, 1, "12.7"},
    {0, 2, "1"},     {1, 2, "2"},   {2, 2, "3"},   {3, 2, "4"},   {4, 2, "5"},    {5, 2, "6"},
    {0, 3, "0.5"},   {1, 3, "0.1"}, {2, 3, "0.9"}, {3, 3, "0.4"}, {4, 3, "1.3"},  {5, 3, "0.7"},
};

struct Pair {
  const char* ours;
  const char* theirs;
};

const Pair kFormulas[] = {
    // the newer annuities are Gnumeric's PV, FV, PMT, IPMT, PPMT, NPER and RATE
    {"=PVAL(0.08/12,60,-500)", "=PV(0.08/12,60,-500)"},
    {"=PVAL(0.05,10,100,1000,1)", "=PV(0.05,10,100,1000,1)"},
    {"=FVAL(0.06,12,-100,-1000)", "=FV(0.06,12,-100,-1000)"},
    {"=FVAL(0.06,12,-100,-1000,1)", "=FV(0.06,12,-100,-1000,1)"},
    {"=PAYMT(0.1/12,48,20000)", "=PMT(0.1/12,48,20000)"},
    {"=PAYMT(0.07,10,5000,1000,1)", "=PMT(0.07,10,5000,1000,1)"},
    {"=IPAYMT(0.1/12,3,48,20000)", "=IPMT(0.1/12,3,48,20000)"},
    {"=IPAYMT(0.1,3,10,1000,200,1)", "=IPMT(0.1,3,10,1000,200,1)"},
    {"=PPAYMT(0.1/12,3,48,20000)", "=PPMT(0.1/12,3,48,20000)"},
    {"=PPAYMT(0.1,3,10,1000,200,1)", "=PPMT(0.1,3,10,1000,200,1)"},
    {"=NPER(0.01,-100,1000)", "=NPER(0.01,-100,1000)"},
    {"=NPER(0.01,-100,1000,500,1)", "=NPER(0.01,-100,1000,500,1)"},
    {"=IRATE(48,-200,8000)", "=RATE(48,-200,8000)"},
    {"=IRATE(10,-100,700,-50,1,0.2)", "=RATE(10,-100,700,-50,1,0.2)"},
    // the older generation: payment first, the other sign
    {"=PV(100,0.1,10)", "=-PV(0.1,10,100)"},
    {"=FV(100,0.1,10)", "=-FV(0.1,10,100)"},
    {"=PMT(1000,0.1,4)", "=-PMT(0.1,4,1000)"},
    {"=PMTDUE(1000,0.1,4)", "=-PMT(0.1,4,1000,0,1)"},
    {"=TERM(100,0.1,1000)", "=NPER(0.1,-100,0,1000)"},
    {"=CTERM(0.1,200,100)", "=NPER(0.1,0,-100,200)"},
    {"=RATE(200,100,5)", "=RRI(5,100,200)"},
    // cash flows
    {"=NPV(0.1,A1..A5)", "=NPV(0.1,A1:A5)"},
    {"=IRR(0.1,A1..A5)", "=IRR(A1:A5,0.1)"},
    {"=MIRR(0.1,0.12,A1..A5)", "=MIRR(A1:A5,0.1,0.12)"},
    // depreciation
    {"=SLN(2400,300,10)", nullptr},
    {"=SYD(2400,300,10,3)", nullptr},
    {"=DDB(2400,300,10,1)", nullptr},
    {"=DDB(2400,300,10,3,1.5)", nullptr},
    {"=DDB(2400,300,10,10)", nullptr},
    {"=VDB(2400,300,10,0,1)", nullptr},
    {"=VDB(2400,300,10,1,3)", nullptr},
    {"=VDB(2400,300,10,6,10)", nullptr},
    {"=VDB(2400,300,10,2,5,1.5,1)", nullptr},
    // times of day
    {"=TIME(12,30,15)", nullptr},
    {"=HOUR(36526.75)", nullptr},
    {"=MINUTE(36526.7604)", nullptr},
    {"=SECOND(0.5104)", nullptr},
    // predictions
    {"=TREND(B1..B6,C1..D6)", "=TREND(B1:B6,C1:D6)"},
    {"=GROWTH(B1..B6,C1..C6)", "=GROWTH(B1:B6,C1:C6)"},
};

// The exported date routines beside the Gnumeric function of the same rule.
struct DateCase {
  std::function<double()> ours;
  const char* theirs;
};

const double kHolidays[] = {1, 36531};
const DateCase kDates[] = {
    {[] { return ssEDATE(36556, 1); }, "=EDATE(36556,1)"},
    {[] { return ssEDATE(36540, -13); }, "=EDATE(36540,-13)"},
    {[] { return ssEOMONTH(36540, 0); }, "=EOMONTH(36540,0)"},
    {[] { return ssEOMONTH(36540, -14); }, "=EOMONTH(36540,-14)"},
    {[] { return ssNETWORKDAYS(36528, 36559, nullptr); }, "=NETWORKDAYS(36528,36559)"},
    {[] { return ssNETWORKDAYS(36528, 36559, kHolidays); }, "=NETWORKDAYS(36528,36559,36531)"},
    {[] { return ssWORKDAY(36532, 10, nullptr); }, "=WORKDAY(36532,10)"},
    {[] { return ssWORKDAY(36532, -7, nullptr); }, "=WORKDAY(36532,-7)"},
    {[] { return ssWEEKDAY(36526, 1); }, "=WEEKDAY(36526,1)"},
    {[] { return ssWEEKDAY(40000, 2); }, "=WEEKDAY(40000,2)"},
    {[] { return ssWEEKDAY(40001, 3); }, "=WEEKDAY(40001,3)"},
    {[] { return ssYEARFRAC(36526, 36951, 0); }, "=YEARFRAC(36526,36951,0)"},
    {[] { return ssYEARFRAC(36526, 36600, 1); }, "=YEARFRAC(36526,36600,1)"},
    {[] { return ssYEARFRAC(36526, 36951, 2); }, "=YEARFRAC(36526,36951,2)"},
    {[] { return ssYEARFRAC(36526, 36951, 3); }, "=YEARFRAC(36526,36951,3)"},
    {[] { return ssYEARFRAC(36526, 36951, 4); }, "=YEARFRAC(36526,36951,4)"},
    {[] { return ssDAYS360(36556, 36616, 0); }, "=DAYS360(36556,36616,FALSE)"},
    {[] { return ssDAYS360(36556, 36616, 1); }, "=DAYS360(36556,36616,TRUE)"},
    {[] { return ssDAYS360(36616, 36556, 1); }, "=DAYS360(36616,36556,TRUE)"},
    {[] { return DAY(36950.6) + 100 * MONTH(36950.6); }, "=DAY(36950.6)+100*MONTH(36950.6)"},
    {[] { return YEAR(109939); }, "=YEAR(109939)"},
    {[] { return ssDATEVALUE("3/15/2001"); }, "=DATEVALUE(\"2001-03-15\")"},
    {[] { return ssTIMEVALUE("6:45 PM"); }, "=TIMEVALUE(\"18:45\")"},
};

// The regressions: our array formula over a block beside Gnumeric's INDEX of the same
// function at every position. Column 0 of row 3 is F, which differs (see below).
struct Fit {
  const char* ours;
  const char* theirs;   // with %d %d for INDEX's row and column
  int rows, cols;
};
const Fit kFits[] = {
    {"=LINEARFIT(B1..B6,C1..D6,1,1)", "=INDEX(LINEST(B1:B6,C1:D6,TRUE,TRUE),%d,%d)", 5, 3},
    {"=LINEARFIT(B1..B6,C1..C6,0,1)", "=INDEX(LINEST(B1:B6,C1:C6,FALSE,TRUE),%d,%d)", 1, 2},
    {"=LOGFIT(B1..B6,C1..D6,1,1)", "=INDEX(LOGEST(B1:B6,C1:D6,TRUE,TRUE),%d,%d)", 5, 3},
};

constexpr int kFormulaCol = 6, kDateCol = 8, kFitCol = 10;

// Enters the inputs in the sheet and gives them as the start of Gnumeric's cells.
std::vector<GnumericCell> withInputs(EvalSheet& s) {
  for (const GnumericCell& c : kInputs) {
    s.ctx->curWin->openCell = Coord{c.row, int16_t(c.col), 0};
    LoadCell(s.ctx, c.entry.c_str());
  }
  return {std::begin(kInputs), std::end(kInputs)};
}

TEST(BuiltinCompare, AgreesWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  EvalSheet s;
  std::vector<GnumericCell> cells = withInputs(s);
  auto theirs = [](const char* ours) {
    std::string t = ours;
    for (size_t p; (p = t.find("..")) != std::string::npos;) t.replace(p, 2, 1, ':');
    return t;
  };
  int row = 0;
  for (const Pair& f : kFormulas) {
    s.ctx->curWin->openCell = Coord{row, kFormulaCol, 0};
    ASSERT_NE(LoadCell(s.ctx, f.ours), 0u) << f.ours;
    cells.push_back({row++, kFormulaCol, f.theirs ? f.theirs : theirs(f.ours)});
  }
  row = 0;
  for (const DateCase& d : kDates) cells.push_back({row++, kDateCol, d.theirs});
  row = 0;
  for (const Fit& f : kFits) {
    s.ctx->arrayEntry = 1;
    s.ctx->arraySel = Rng{row, row + f.rows - 1, kFitCol, 0, int16_t(kFitCol + f.cols - 1), 0};
    s.ctx->curWin->openCell = Coord{row, kFitCol, 0};
    ASSERT_NE(LoadCell(s.ctx, f.ours), 0u) << f.ours;
    s.ctx->arrayEntry = 0;
    for (int r = 0; r < f.rows; ++r)
      for (int c = 0; c < f.cols; ++c) {
        char buf[128];
        std::snprintf(buf, sizeof buf, f.theirs, r + 1, c + 1);
        cells.push_back({row + r, kFitCol + c, buf});
      }
    row += f.rows;
  }
  s.recalc();
  GnumericResult g = GnumericRecalc(cells);
  ASSERT_TRUE(g.ok) << g.error;

  for (int r = 0; r < int(std::size(kFormulas)); ++r) {
    const char* what = kFormulas[r].ours;
    const CellObj* c = CellPtr(s.ctx, GetCell(s.ctx, kFormulaCol, r, 0));
    double v;
    ASSERT_TRUE(c && c->kind == 100) << what << " kind " << (c ? c->kind : -1);
    ASSERT_TRUE(g.number(r, kFormulaCol, &v)) << what << " gave " << g.at(r, kFormulaCol);
    EXPECT_LE(relErr(c->value, v), 1e-9) << what << ": " << c->value << " vs " << v;
  }
  for (int r = 0; r < int(std::size(kDates)); ++r) {
    double v, mine = kDates[r].ours();
    ASSERT_TRUE(g.number(r, kDateCol, &v)) << kDates[r].theirs << " gave " << g.at(r, kDateCol);
    EXPECT_LE(relErr(mine, v), 1e-9) << kDates[r].theirs << ": " << mine << " vs " << v;
  }
  row = 0;
  for (const Fit& f : kFits) {
    for (int r = 0; r < f.rows; ++r)
      for (int c = 0; c < f.cols; ++c) {
        std::string what = std::string(f.ours) + " [" + std::to_string(r) + "," + std::to_string(c) + "]";
        const CellObj* cell = CellPtr(s.ctx, GetCell(s.ctx, kFitCol + c, row + r, 0));
        ASSERT_NE(cell, nullptr) << what;
        double v;
        if (!g.number(row + r, kFitCol + c, &v)) {
          EXPECT_TRUE(cell->kind == 105 || cell->kind == 205) << what << " Gnumeric " << g.at(row + r, kFitCol + c);
          continue;
        }
        if (r == 3 && c == 0) continue;   // F: see FitStatisticsDifferByDesign
        EXPECT_LE(relErr(cell->value, v), 1e-9) << what << ": " << cell->value << " vs " << v;
      }
    row += f.rows;
  }
}

// Where the two differ by design, with this engine's rule.
TEST(BuiltinCompare, DifferencesByDesign) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  // 1. LINEARFIT's F divides the regression sum of squares by the number of fitted
  //    coefficients p, the constant included; LINEST by p - 1.
  // 2. YEARFRAC basis 1 over several years adds the years' parts with each year's own
  //    length; Gnumeric divides by the average year length.
  // 3. The older PV(pmt, rate, n) gives pmt x n at rate 0 where Gnumeric's PV needs
  //    the rate first; PVAL refuses rate 0 (ERR#NUM) where Gnumeric's PV gives -pmt x n.
  // 4. NETWORKDAYS with the end before the start counts negatively; Gnumeric counts
  //    the days between either way round.
  EvalSheet s;
  std::vector<GnumericCell> cells = withInputs(s);
  s.ctx->arrayEntry = 1;
  s.ctx->arraySel = Rng{0, 4, kFitCol, 0, int16_t(kFitCol + 1), 0};
  s.ctx->curWin->openCell = Coord{0, kFitCol, 0};
  LoadCell(s.ctx, "=LINEARFIT(B1..B6,C1..C6,1,1)");
  s.ctx->arrayEntry = 0;
  s.ctx->curWin->openCell = Coord{0, kFormulaCol, 0};
  LoadCell(s.ctx, "=PVAL(0,10,100)");
  s.recalc();
  cells.push_back({3, kFitCol, "=INDEX(LINEST(B1:B6,C1:C6,TRUE,TRUE),4,1)"});
  cells.push_back({4, kFitCol, "=INDEX(LINEST(B1:B6,C1:C6,TRUE,TRUE),5,1)"});
  cells.push_back({0, kDateCol, "=YEARFRAC(36526,37300,1)"});
  cells.push_back({0, kFormulaCol, "=PV(0,10,100)"});
  cells.push_back({1, kDateCol, "=NETWORKDAYS(36559,36528)"});
  GnumericResult g = GnumericRecalc(cells);
  ASSERT_TRUE(g.ok) << g.error;

  double theirF, ssreg;
  ASSERT_TRUE(g.number(3, kFitCol, &theirF));
  ASSERT_TRUE(g.number(4, kFitCol, &ssreg));
  const double ourF = CellPtr(s.ctx, GetCell(s.ctx, kFitCol, 3, 0))->value;
  EXPECT_NEAR(ourF * 2, theirF, 1e-9 * theirF) << "F with p = 2 here, p - 1 = 1 there";

  double theirFrac;
  ASSERT_TRUE(g.number(0, kDateCol, &theirFrac));
  // YEARFRAC's actual days over years no longer differ: both take the average year.
  EXPECT_LE(relErr(ssYEARFRAC(36526, 37300, 1), theirFrac), 1e-12);

  EXPECT_EQ(CellPtr(s.ctx, GetCell(s.ctx, kFormulaCol, 0, 0))->kind, 110);
  EXPECT_EQ(g.at(0, kFormulaCol), "-1000");
  EXPECT_EQ(ssNETWORKDAYS(36559, 36528, nullptr), -24);
  EXPECT_EQ(g.at(1, kDateCol), "24");
}

}  // namespace
