// Array arithmetic: shapes and dimensions, broadcasting and N/A padding, the
// element-wise operators, reshaping a flat array to a range, and array results
// written into the cells of their formula's range.
#include <gtest/gtest.h>

#include <cmath>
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
    if (KvIsString(v)) return std::string(1, '\'').append(KvStrPtrFromDataPtr(v)).append(1, '\'');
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
CalcItem na() {
  CalcItem it{};
  it.kind = CI_NA;
  it.value = sSPLNA;
  return it;
}
KelData rows(std::initializer_list<KelData> r) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData x : r) a = KvAddDataToArray(a, i++, x);
  return a;
}
// A binary data value that is neither NA nor ERROR.
KelData otherBinary() { return KvMakeBinaryData(3, "xyz"); }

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
  // A one-level array of one element collapses to a number; a 1 x 1 two-level array
  // does not collapse and stays an array.
  CalcItem single = kel(row({4})), one = number(1);
  KelData collapsed = ssPerformArrayArithmetic(a.ctx, &single, &one, ZTK_PLUS);
  EXPECT_TRUE(KvIsNumber(collapsed));
  EXPECT_EQ(show(collapsed), "5");
  KvFreeData(collapsed);
  KvFreeData(single.kel);
  CalcItem square = kel(KvAddArrayToArray(KvMakeArray(0), 0, row({4})));
  KelData kept = ssPerformArrayArithmetic(a.ctx, &square, &one, ZTK_PLUS);
  EXPECT_TRUE(KvIsArray(kept));
  EXPECT_EQ(show(kept), "5");
  KvFreeData(kept);
  KvFreeData(square.kel);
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

// Blanks, N/A, empty operands and entries that are not what their level expects.
TEST(ArrayArithmetic, UnusualOperands) {
  Arrays a;
  a.ctx->doc->calcFlags[1] |= CALC2_TYPE_CONV;
  const struct {
    const char* name;
    CalcItem left, right;
    int op;
    const char* want;
  } cases[] = {
      {"blank + text", kel(row({sSPLNOTHING})), kel(KvAddStrToArray(KvMakeArray(0), 0, "x")), ZTK_PLUS, "'x'"},
      // An N/A beside a blank stays N/A: the element is not left missing (which would
      // clear its output cell and lose the N/A).
      {"blank + NA", kel(row({sSPLNOTHING, 2})), na(), ZTK_PLUS, "NA NA"},
      // A blank joins as the empty text, as a single & does.
      {"blank & blank", kel(row({sSPLNOTHING})), blank(), ZTK_CONCAT, "''"},
      {"blank & number", kel(row({sSPLNOTHING})), number(5), ZTK_CONCAT, "'5'"},
      {"number & blank", kel(row({7})), blank(), ZTK_CONCAT, "'7'"},
      {"NA & text", na(), kel(KvAddStrToArray(KvMakeArray(0), 0, "x")), ZTK_CONCAT, "ERR"},
      // An empty right operand: its elements are all missing.
      {"empty right", kel(row({1, 2})), kel(KvMakeArray(0)), ZTK_PLUS, "NA NA"},
      {"empty left", kel(KvMakeArray(0)), kel(row({1, 2})), ZTK_PLUS, "."},
      // A row that is not an array holds nothing; so does a plane that is not one.
      {"number where a row belongs", kel(rows({row({1, 2}), KvMakeFloatData(3)})), number(1), ZTK_PLUS,
       "2 3 / NA NA"},
      {"number where a plane belongs", kel(rows({rows({row({1})}), KvMakeFloatData(5)})), number(1), ZTK_PLUS,
       "2 | NA"},
      {"text where a row belongs", kel(rows({row({1}), KvMakeStrData(-1, "t")})), kel(row({1})), ZTK_TIMES,
       "1 / NA"},
      {"binary element", kel(rows({row({1}), rows({otherBinary()})})), number(1), ZTK_PLUS, "2 / NA"},
      {"NaN element", kel(row({std::nan(""), 1})), number(1), ZTK_PLUS, "ERR 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(a.op(c.left, c.right, c.op), c.want) << c.name;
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
  const Rng reversed{1, 0, 0, 0, 2, 0};   // no cell: nothing to shape to
  EXPECT_EQ(ssShaper(a.ctx, &reversed, four, 1), KV_NULL);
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

// Elements that are no number and no text, a missing element over a cell that held a
// value, and the first element as the formula cell's own value.
TEST(ArrayArithmetic, ElementsThatAreNoNumbersIntoCells) {
  Arrays s;
  s.put("C1", "5");
  s.put("A3", "5");
  KelData line = KvMakeArray(0);
  line = KvAddDataToArray(line, 0, KvMakeFloatData(1));
  line = KvAddDataToArray(line, 1, KvSSMakeNaData());
  line = KvAddDataToArray(line, 2, KvSSMakeErrorData());
  line = KvAddDataToArray(line, 3, otherBinary());
  line = KvAddDataToArray(line, 4, KvMakeFloatData(std::nan("")));
  line = KvAddDataToArray(line, 5, KvMakeFloatData(2.5));
  KelData cube = rows({rows({line, row({9})})});
  // B1..G2 over cells that hold values: C1 receives the NA data value, C2 a missing
  // element (the second row has one element, for B2).
  const Rng r{0, 1, 1, 0, 6, 0};
  s.put("C2", "8");
  double v;
  int isText;
  ssPutKelDataInGrid(s.ctx, cube, 0, &v, &isText, &r, 0, 0, 0, 0);
  EXPECT_EQ(s.kind("C1"), 205);   // the NA data value
  EXPECT_EQ(s.kind("D1"), 206);   // the ERROR data value
  EXPECT_EQ(s.kind("E1"), 206);   // another binary data value is an error too
  EXPECT_EQ(s.kind("F1"), 206);   // NaN is no number a cell can hold
  EXPECT_EQ(s.kind("G1"), 200);
  EXPECT_EQ(s.num("G1"), 2.5);
  EXPECT_EQ(s.kind("C2"), 204);   // a missing element clears the cell
  EXPECT_EQ(s.num("C2"), 0);
  EXPECT_EQ(v, 1);
  KvFreeData(cube);

  Coord a3 = EvalSheet::at("A3");
  KelData bin = otherBinary();
  PutKelDataInCell(s.ctx, bin, &a3, 0, 0);
  EXPECT_EQ(s.kind("A3"), 206);
  KelData nan = KvMakeFloatData(std::nan(""));
  PutKelDataInCell(s.ctx, nan, &a3, 0, 0);
  EXPECT_EQ(s.kind("A3"), 205);   // NaN stores N/A like the other codes
  KelData nested = rows({rows({bin})});
  EXPECT_EQ(ssGetOneDatumFromArray(s.ctx, nested, &isText, &v), 0);
  EXPECT_EQ(v, sSPLERROR);
  // Nor is a NaN first element the formula cell's value: it is an error.
  KelData nanFirst = rows({rows({row({std::nan("")})})});
  EXPECT_EQ(ssGetOneDatumFromArray(s.ctx, nanFirst, &isText, &v), 1);
  EXPECT_EQ(v, sSPLERROR);
  ssPutKelDataInGrid(s.ctx, nanFirst, 0, &v, &isText, &r, 0, 0, 0, 0);
  EXPECT_EQ(v, sSPLERROR);
  for (KelData d : {nan, nested, nanFirst}) KvFreeData(d);
}

}  // namespace
