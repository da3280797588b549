// The reference readers of cells, ranges, columns, rows and sheet views.
#include <gtest/gtest.h>

#include "xlsref.h"

namespace {

// Column, row and sheet count from 0, and a sheet of -1 means the reference names none. The last
// three are 1 where a "$" stands before that part.
struct Corner {
  int col, row, sheet, colAbs, rowAbs, sheetAbs;
};
void expectCorner(const RangeCorner& c, const Corner& want, const char* text) {
  EXPECT_EQ(c.col, want.col) << text;
  EXPECT_EQ(c.row, want.row) << text;
  EXPECT_EQ(c.sheet, want.sheet) << text;
  EXPECT_EQ(c.colAbs, want.colAbs) << text;
  EXPECT_EQ(c.rowAbs, want.rowAbs) << text;
  EXPECT_EQ(c.sheetAbs, want.sheetAbs) << text;
}

TEST(XlsRef, Cells) {
  // Letters are a base-26 number without a zero: "AB" is 1 * 26 + 1 = 27, and "zz" is 26 * 26 + 25
  // = 701, the last column accepted. Rejected texts carry an empty corner that is never compared.
  const struct { const char* text; int ok; Corner cell; } cases[] = {
      {"A1", 1, {0, 0, -1, 0, 0, 0}},        {"B:C3", 1, {2, 2, 1, 0, 0, 0}},
      {"A!B2", 1, {1, 1, 0, 0, 0, 0}},       {"$B:$AB$12", 1, {27, 11, 1, 1, 1, 1}},
      {"zz32767", 1, {701, 32766, -1, 0, 0, 0}}, {"IV:A1", 1, {0, 0, 255, 0, 0, 0}},
      {"A0", 0, {}}, {"A32768", 0, {}}, {"AAA1", 0, {}}, {"1A", 0, {}}, {"A1x", 0, {}}, {"", 0, {}},
      {"a:A1", 0, {}}, {"A:", 0, {}},
  };
  for (const auto& c : cases) {
    RangeRecord r;
    ASSERT_EQ(filtPrsCell(c.text, &r), c.ok) << c.text;
    if (!c.ok) continue;
    expectCorner(r.first, c.cell, c.text);
    // A single cell fills both corners of the record alike.
    expectCorner(r.last, c.cell, c.text);
  }
}

TEST(XlsRef, RangesColumnsRowsAndViews) {
  RangeRecord r;
  // The corners come back sorted, and each "$" moves with its own coordinate: the absolute A1,
  // written second, becomes the first corner.
  ASSERT_EQ(filtPrsRange("A:C5..A:$A$1", &r), 1);
  expectCorner(r.first, {0, 0, 0, 1, 1, 0}, "range");
  expectCorner(r.last, {2, 4, 0, 0, 0, 0}, "range");
  EXPECT_EQ(filtPrsRange("A1", &r), 0);
  EXPECT_EQ(filtPrsRange("AB:AB10000..A1", &r), 0);  // the dots beyond the eleventh character
  EXPECT_EQ(filtPrsRange("A1..B", &r), 0);

  ASSERT_EQ(filtPrsCols("c-a", &r), 1);
  EXPECT_EQ(r.first.col, 0);
  EXPECT_EQ(r.last.col, 2);
  // A column range leaves its first row at -1, as it names no rows.
  EXPECT_EQ(r.first.row, -1);
  ASSERT_EQ(filtPrsCols("B:IV", &r), 1);
  EXPECT_EQ(r.first.sheet, 1);
  EXPECT_EQ(r.last.col, 255);
  // The spreadsheet's own dumps give its 702 columns as "A-ZZ".
  ASSERT_EQ(filtPrsCols("A-ZZ", &r), 1);
  EXPECT_EQ(r.last.col, 701);
  EXPECT_EQ(filtPrsCols("AAA", &r), 0);
  EXPECT_EQ(filtPrsCols("A1", &r), 0);

  ASSERT_EQ(filtPrsRows("9-3", &r), 1);
  EXPECT_EQ(r.first.row, 2);
  EXPECT_EQ(r.last.row, 8);
  // Rows alone give -1 as the first column but 701 as the last.
  EXPECT_EQ(r.first.col, -1);
  EXPECT_EQ(r.last.col, 701);
  ASSERT_EQ(filtPrsRows("A:1-32767", &r), 1);
  EXPECT_EQ(r.last.row, 32766);
  EXPECT_EQ(filtPrsRows("0", &r), 0);
  EXPECT_EQ(filtPrsRows("40000", &r), 0);

  ASSERT_EQ(filtPrsSheetView("B:", &r), 1);
  EXPECT_EQ(r.first.sheet, 1);
  ASSERT_EQ(filtPrsSheetView("AA:Summary", &r), 1);
  EXPECT_EQ(r.first.sheet, 26);
  EXPECT_EQ(filtPrsSheetView("Current", &r), 0);
  // A sheet letter must be a capital, although column letters may be small.
  EXPECT_EQ(filtPrsSheetView("a:", &r), 0);
}

}  // namespace
