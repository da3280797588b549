// Array arithmetic: shapes and dimensions, broadcasting and N/A padding, the
// element-wise operators, reshaping a flat array to a range, and array results
// written into the cells of their formula's range.
#include <gtest/gtest.h>

#include <string>

#include "calcarray.h"
#include "evalsheet.h"
#include "kvdump.h"
#include "kvvalue.h"
#include "tokens.h"

namespace {

KelData row(std::initializer_list<double> v) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (double x : v) a = KvAddFloatToArray(a, i++, x);
  return a;
}

// The numbers of a value, plane by plane, row by row: "11 12 NA | ..." with "." for a
// missing element, "'t'" for a text, rows separated by "/" and planes by "|".
std::string show(KelData v) {
  if (!KvIsArray(v)) {
    if (KvIsNumber(v)) {
      double x = KvFloatFromDataPtr(v);
      return x == sSPLNA ? "NA" : x == sSPLERROR ? "ERR" : std::to_string(int(x));
    }
    if (KvIsString(v)) return "'" + std::string(KvStrPtrFromDataPtr(v)) + "'";
    return ".";
  }
  std::string out;
  const bool nested = KvArraySize(v) > 0 && KvIsArray(KvArrayElement(v, 0));
  const bool planes = nested && KvArraySize(KvArrayElement(v, 0)) > 0 && KvIsArray(KvArrayElement(KvArrayElement(v, 0), 0));
  for (int i = 0; i < KvArraySize(v); ++i) {
    if (i) out += planes ? " | " : nested ? " / " : " ";
    out += show(KvArrayElement(v, i));
  }
  return out;
}

CalcItem kel(KelData d) {
  CalcItem it{};
  it.kind = CI_KEL;
  it.kel = d;
  return it;
}
CalcItem number(double v) {
  CalcItem it{};
  it.kind = CI_NUMBER;
  it.value = v;
  return it;
}
CalcItem blank() {
  CalcItem it{};
  it.kind = CI_BLANK;
  it.value = sSPLNOTHING;
  return it;
}

struct Arrays : EvalSheet {
  std::string op(CalcItem l, CalcItem r, int kind) {
    KelData res = ssPerformArrayArithmetic(ctx, &l, &r, kind);
    std::string s = show(res);
    KvFreeData(res);
    if (l.kind == CI_KEL) KvFreeData(l.kel);
    if (r.kind == CI_KEL) KvFreeData(r.kel);
    return s;
  }
};

TEST(ArrayArithmetic, Dimensions) {
  Arrays a;
  int p, r, c;
  KelData flat = row({1, 2, 3});
  EXPECT_EQ(getArrayDimensions(a.ctx, flat, &p, &r, &c), 1);
  EXPECT_EQ(p * 100 + r * 10 + c, 3);
  KelData two = KvAddArrayToArray(KvAddArrayToArray(KvMakeArray(0), 0, row({1, 2})), 1, row({3}));
  EXPECT_EQ(getArrayDimensions(a.ctx, two, &p, &r, &c), 1);
  EXPECT_EQ(p * 100 + r * 10 + c, 22);
  EXPECT_EQ(ssArrayIsPerfectPlane(a.ctx, two), 0);   // a short second row
  KelData cube = ssMakeKelArray(a.ctx, 2, 3, 4);
  EXPECT_EQ(getArrayDimensions(a.ctx, cube, &p, &r, &c), 1);
  EXPECT_EQ(p * 100 + r * 10 + c, 234);
  KelData plain = KvMakeFloatData(1.5);
  EXPECT_EQ(getArrayDimensions(a.ctx, plain, &p, &r, &c), 0);
  KvFreeData(plain);
  EXPECT_EQ(show(getDataFromArray(a.ctx, two, -1, 1, 0)), "3");
  EXPECT_EQ(show(getDataFromArray(a.ctx, flat, -1, -1, 2)), "3");
  EXPECT_EQ(show(getDataFromArray(a.ctx, flat, -1, -1, 5)), ".");
  KvFreeData(flat);
  KvFreeData(two);
  KvFreeData(cube);
}

TEST(ArrayArithmetic, ElementWiseOperators) {
  Arrays a;
  EXPECT_EQ(a.op(kel(row({1, 2, 3})), number(10), ZTK_PLUS), "11 12 13");
  EXPECT_EQ(a.op(kel(row({1, 2, 3})), kel(row({10, 20})), ZTK_PLUS), "11 22 NA");
  KelData one = KvAddArrayToArray(KvMakeArray(0), 0, row({4}));
  EXPECT_EQ(a.op(kel(one), number(1), ZTK_PLUS), "5");   // a 1 x 1 array collapses
  KelData column = KvAddArrayToArray(KvAddArrayToArray(KvMakeArray(0), 0, row({10})), 1, row({20}));
  EXPECT_EQ(a.op(kel(row({1, 2, 3})), kel(column), ZTK_PLUS), "11 12 13 / 21 22 23");
  EXPECT_EQ(a.op(kel(row({4, 8})), number(0), ZTK_DIVIDE), "ERR ERR");
  EXPECT_EQ(a.op(kel(row({2, 3})), number(2), ZTK_POWER), "4 9");
  EXPECT_EQ(a.op(kel(row({1, sSPLNOTHING})), blank(), ZTK_PLUS), "1 .");   // two blanks: missing
  EXPECT_EQ(a.op(kel(row({sSPLNOTHING})), number(5), ZTK_PLUS), "5");
  EXPECT_EQ(a.op(kel(row({sSPLERROR, 1})), number(5), ZTK_TIMES), "ERR 5");
  EXPECT_EQ(a.op(kel(row({1, 5})), number(3), ZTK_GT), "0 1");
  // Beyond the range of doubles: an error in that element only.
  EXPECT_EQ(a.op(kel(row({1e200, 2})), kel(row({1e200, 3})), ZTK_TIMES), "ERR 6");
  EXPECT_EQ(a.op(kel(row({1e300, 8})), kel(row({1e-10, 2})), ZTK_DIVIDE), "ERR 4");
}

TEST(ArrayArithmetic, TextsAgainstNumbers) {
  Arrays a;
  KelData t = KvAddStrToArray(KvMakeArray(0), 0, "abc");
  EXPECT_EQ(a.op(kel(KvCopyData(t)), number(5), ZTK_GT), "1");     // every text is above every number
  EXPECT_EQ(a.op(kel(KvCopyData(t)), number(5), ZTK_LT), "0");
  EXPECT_EQ(a.op(kel(KvCopyData(t)), number(1), ZTK_PLUS), "ERR");
  EXPECT_EQ(a.op(kel(KvCopyData(t)), number(1), ZTK_CONCAT), "ERR");   // no text for 1 without conversion
  a.ctx->doc->calcFlags[1] |= CALC2_TYPE_CONV;
  EXPECT_EQ(a.op(kel(KvCopyData(t)), number(1), ZTK_CONCAT), "'abc1'");
  KelData seven = KvAddStrToArray(KvMakeArray(0), 0, "7");
  EXPECT_EQ(a.op(kel(seven), number(5), ZTK_GT), "1");
  std::string l(5000, 'x'), r(5239, 'y');
  KelData left = KvAddStrToArray(KvMakeArray(0), 0, l.c_str());
  CalcItem right{};
  right.kind = CI_STRING;
  right.str = mkshared(a.ctx, r.c_str());
  CalcItem li = kel(left);
  KelData joined = ssPerformArrayArithmetic(a.ctx, &li, &right, ZTK_CONCAT);
  ASSERT_TRUE(KvIsString(joined));
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(joined)).size(), 10239u);
  KvFreeData(joined);
  right.str = mkshared(a.ctx, (r + "y").c_str());
  KelData tooLong = ssPerformArrayArithmetic(a.ctx, &li, &right, ZTK_CONCAT);
  EXPECT_EQ(show(tooLong), "ERR");
  KvFreeData(tooLong);
  KvFreeData(left);
  KvFreeData(t);
}

TEST(ArrayArithmetic, ShapingAFlatArrayToARange) {
  Arrays a;
  const Rng twoByThree{0, 1, 0, 0, 2, 0};
  KelData four = row({1, 2, 3, 4});
  KelData byRows = ssShaper(a.ctx, &twoByThree, four, 1);
  KelData byCols = ssShaper(a.ctx, &twoByThree, four, 0);
  EXPECT_EQ(show(byRows), "1 2 3 / 4 NA NA");
  EXPECT_EQ(show(byCols), "1 3 NA / 2 4 NA");
  const Rng twoSheets{0, 1, 0, 0, 2, 1};
  KelData seven = row({1, 2, 3, 4, 5, 6, 7});
  KelData s7 = ssShaper(a.ctx, &twoSheets, seven, 1);
  EXPECT_EQ(show(s7), "1 2 3 / 4 5 6 | . . . / . . .");
  KelData three = row({1, 2, 3});
  KelData s3 = ssShaper(a.ctx, &twoSheets, three, 1);
  EXPECT_EQ(show(s3), "1 2 3 / NA NA NA | 1 2 3 / NA NA NA");
  for (KelData d : {four, byRows, byCols, seven, s7, three, s3}) KvFreeData(d);
}

TEST(ArrayArithmetic, ResultsSpreadOverTheFormulasRange) {
  Arrays s;
  s.put("A1", "1");
  s.put("A2", "2");
  s.put("A3", "3");
  s.ctx->arrayEntry = 1;
  s.ctx->arraySel = Rng{0, 1, 1, 0, 3, 0};   // B1..D2
  s.put("B1", "={1,2,3;4,5,6}*10");
  s.ctx->arrayEntry = 0;
  s.recalc();
  EXPECT_EQ(s.num("B1"), 10);
  EXPECT_EQ(s.num("C1"), 20);
  EXPECT_EQ(s.num("D1"), 30);
  EXPECT_EQ(s.num("B2"), 40);
  EXPECT_EQ(s.num("D2"), 60);
}

TEST(ArrayArithmetic, SingleValuesIntoCells) {
  Arrays s;
  Coord c = EvalSheet::at("A1");
  KelData err = KvMakeFloatData(sSPLERROR);
  PutKelDataInCell(s.ctx, err, &c, 0, 0);
  KvFreeData(err);
  EXPECT_EQ(s.kind("A1"), 205);   // a special number stores N/A
  KelData arr = KvAddArrayToArray(KvMakeArray(0), 0, KvAddArrayToArray(KvMakeArray(0), 0, row({7, sSPLERROR})));
  const Rng r{1, 1, 0, 0, 1, 0};
  double v;
  int isText;
  ssPutKelDataInGrid(s.ctx, arr, 0, &v, &isText, &r, 0, 0, 0, 0);
  EXPECT_EQ(s.kind("B2"), 206);   // the same number in an array result: an error value
  EXPECT_EQ(v, 7);
  KvFreeData(arr);
}

}  // namespace
