// A chart's data sheet by text: cell and range texts read and written (checked for
// every column a cell text can name against the column letters of a spreadsheet
// library), values, headings and legend names read by request, and named parts set,
// updated in place, matched and destroyed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chartfixture.h"
#include "chartsheet.h"
#include "commandoutput.h"
#include "kvvalue.h"

namespace {

struct CellCase {
  const char* text;
  int valid;
  SheetArea area;
};

class ChartSheet : public ChartDoc {
 protected:
  void SetUp() override {
    ChartDoc::SetUp();
    chart = &addChart(4000, 3000);
  }
  // A sheet of `rows` rows and `columns` columns: column headings "1999", "Q1", ...,
  // row headings "R1", ..., cells: numbers r * 10 + c, except text cells in column 1.
  void makeSheet(int rows, int columns, std::vector<const char*> columnHeads) {
    DataSheet* s = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
    *s = DataSheet{};
    s->rowCount = rows, s->columnCount = columns;
    s->columnHeadings = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(columns)));
    for (int c = 0; c < columns; c++) s->columnHeadings[c] = text(c < int(columnHeads.size()) ? columnHeads[size_t(c)] : "h");
    s->rowHeadings = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(rows)));
    s->cells = static_cast<DataSheetCell***>(gloc(ge, sizeof(DataSheetCell**) * size_t(rows)));
    for (int r = 0; r < rows; r++) {
      s->rowHeadings[r] = text(std::string(1, 'R').append(std::to_string(r + 1)).c_str());
      s->cells[r] = static_cast<DataSheetCell**>(gloc(ge, sizeof(DataSheetCell*) * size_t(columns)));
      for (int c = 0; c < columns; c++) {
        auto* cell = static_cast<DataSheetCell*>(gloc(ge, sizeof(DataSheetCell)));
        *cell = DataSheetCell{};
        if (c == 1)
          cell->type = 1, cell->text = text(std::string(1, 't').append(std::to_string(r)).c_str());
        else
          cell->type = 2, cell->number = r * 10 + c;
        s->cells[r][c] = cell;
      }
    }
    chart->sheet = s;
  }
  KelData request(const char* t) {
    KelData a = KvMakeArray(1);
    return keep(KvAddStrToArray(a, 0, t));
  }
  KelData parse(const char* t, int mode = 1) {
    KelData out = 0;
    bgParseRange(ge, chart, 0, mode, request(t), &out);
    return keep(out);
  }
  Chart* chart = nullptr;
};

TEST_F(ChartSheet, CellAndRangeTexts) {
  const CellCase cases[] = {
      {"A1", 1, {0, 0, 0, 0}},       {"a1", 1, {0, 0, 0, 0}},      {"ZZ100", 1, {99, 701, 99, 701}},
      {"az12", 1, {11, 51, 11, 51}}, {"ABC1", 0, {-1, 0, -1, 0}}, {"A", 0, {-1, 0, -1, 0}},
      {"1", 0, {0, 0, 0, 0}},        {"A1x", 0, {0, 0, 0, 0}},     {"A0", 1, {-1, 0, -1, 0}},
      {"", 0, {-1, 0, -1, 0}},
  };
  for (const CellCase& k : cases) {
    SheetArea a{7, 7, 7, 7};
    EXPECT_EQ(parseCell(ge, nullptr, k.text, &a), k.valid) << k.text;
    EXPECT_EQ(a.firstRow, k.area.firstRow) << k.text;
    EXPECT_EQ(a.firstColumn, k.area.firstColumn) << k.text;
    EXPECT_EQ(a.lastRow, k.area.lastRow) << k.text;
    EXPECT_EQ(a.lastColumn, k.area.lastColumn) << k.text;
  }
  SheetArea a{};
  ASSERT_EQ(parseSheetArea(ge, nullptr, "F2..B2", &a), 1);
  EXPECT_EQ(a.firstRow, 1);
  EXPECT_EQ(a.lastRow, 1);
  EXPECT_EQ(a.firstColumn, 1);
  EXPECT_EQ(a.lastColumn, 5);
  // A bad corner leaves the area as it was; a corner of more than 11 characters is
  // refused rather than read cut short as another cell.
  SheetArea kept{3, 3, 3, 3};
  EXPECT_EQ(parseRange(ge, nullptr, "B2..Q", &kept), 0);
  EXPECT_EQ(kept.firstRow, 3);
  EXPECT_EQ(parseRange(ge, nullptr, "B2..C1234567890123456", &kept), 0);
  EXPECT_EQ(parseRange(ge, nullptr, "B2..C123456789", &kept), 1);

  char out[kRangeTextSize];
  computeCell(ge, 5, 27, out);
  EXPECT_STREQ(out, "AB5");
  const int32_t corners[4] = {1, 0, 3, 2};
  EXPECT_EQ(bgGetRangeStr(ge, corners, out), 1);
  EXPECT_STREQ(out, "A1..B3");
  EXPECT_EQ(bgGetCoordinate(ge, corners, 1, 0, out), 1);
  EXPECT_STREQ(out, "A2");
  bgGetCoordinate(ge, corners, 0, 3, out);
  EXPECT_STREQ(out, "D1");
}

// Every column a cell text can name, against a spreadsheet library's column letters.
TEST_F(ChartSheet, ColumnLettersAgreeWithASpreadsheetLibrary) {
  if (CommandOutput("/usr/bin/python3 -c 'import openpyxl; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "no python3-openpyxl";
  const std::string listing = CommandOutput(
      "/usr/bin/python3 -c 'from openpyxl.utils import get_column_letter as g, column_index_from_string as i\n"
      "for c in range(1, 703): print(g(c), i(g(c)))'");
  std::istringstream in(listing);
  std::string letters;
  int index = 0, seen = 0;
  while (in >> letters >> index) {
    ++seen;
    for (int row = 1; row <= 100; row++) {
      const std::string cell = letters + std::to_string(row);
      char out[kRangeTextSize];
      computeCell(ge, row, index - 1, out);
      ASSERT_EQ(out, cell);
      SheetArea a{};
      ASSERT_EQ(parseCell(ge, nullptr, cell.c_str(), &a), 1) << cell;
      ASSERT_EQ(a.firstColumn, index - 1) << cell;
      ASSERT_EQ(a.firstRow, row - 1) << cell;
    }
  }
  EXPECT_EQ(seen, 702);
}

TEST_F(ChartSheet, ValuesByRequest) {
  makeSheet(10, 4, {"1999", "Q1", "2001x", ""});
  // Category headings: texts, or their leading integers in number mode.
  KelData cats = parse("Category Range", 1);
  ASSERT_EQ(KvArraySize(cats), 4);
  EXPECT_STREQ(KvStrPtrFromArray(cats, 1), "Q1");
  KelData numbers = parse("X-Values", 0);
  EXPECT_EQ(KvIntFromArray(numbers, 0), 1999);
  EXPECT_EQ(KvIntFromArray(numbers, 1), 0);
  EXPECT_EQ(KvIntFromArray(numbers, 2), 2001);
  // Legend names by row number; none beyond the sheet or without a number.
  EXPECT_STREQ(KvStrPtrFromDataPtr(parse("Legend 3")), "R3");
  EXPECT_EQ(parse("Legend 12"), KelData(0));
  EXPECT_EQ(parse("Legend"), KelData(0));
  // Data: the first row of the area only; texts only in text mode.
  KelData row = parse("B2..D5", 1);
  ASSERT_EQ(KvArraySize(row), 3);
  EXPECT_STREQ(KvStrPtrFromArray(row, 0), "t1");
  EXPECT_EQ(KvFloatFromArray(row, 1), 12.0);
  EXPECT_EQ(KvFloatFromArray(row, 2), 13.0);
  EXPECT_STREQ(KvStrPtrFromArray(parse("B2..D5", 0), 0), "");
  // Off the sheet: one empty text; a text that is no cell: null.
  for (const char* off : {"A0", "E1", "A11", "A1..E1"}) {
    KelData v = parse(off);
    ASSERT_EQ(KvArraySize(v), 1) << off;
    EXPECT_STREQ(KvStrPtrFromArray(v, 0), "") << off;
  }
  EXPECT_EQ(parse("A1x"), KelData(0));
}

TEST_F(ChartSheet, NamedParts) {
  makeSheet(6, 3, {});
  addSeries(*chart, 0, {1, 2});
  // A new part with no value adds nothing.
  bgSetPartInfo(ge, chart, 0, "empty", 0);
  EXPECT_EQ(chart->sheet->partCount, 0);
  KelData tree = keep(KvMakeArray(0));
  tree = KvAddStrToArray(tree, 0, "A2..C2");
  tree = KvAddStrToArray(tree, 2, "A4..C4");
  ownedValues.back() = tree;
  bgSetPartInfo(ge, chart, 0, "first", tree);
  bgSetPartInfo(ge, chart, 0, "second", keep(KvMakeStrData(-1, "A3..C3")));
  ASSERT_EQ(chart->sheet->partCount, 2);
  KelData got = 0;
  bgGetPartInfo(ge, chart, 0, "first", &got);
  keep(got);
  ASSERT_EQ(KvArraySize(got), 3);
  EXPECT_STREQ(KvStrPtrFromArray(got, 0), "A2..C2");
  EXPECT_EQ(KvArrayElement(got, 1), KelData(0));
  // An update in place: child 0 kept, child 1 set, child 3 added; the part keeps its place.
  KelData update = KvMakeArray(4);
  update = KvAddStrToArray(update, 1, "A5..C5");
  update = KvAddStrToArray(update, 3, "A6..C6");
  keep(update);
  bgSetPartInfo(ge, chart, 0, "first", update);
  EXPECT_STREQ(chart->sheet->parts[0]->name, "first");
  bgGetPartInfo(ge, chart, 0, "first", &got);
  keep(got);
  ASSERT_EQ(KvArraySize(got), 4);
  EXPECT_STREQ(KvStrPtrFromArray(got, 0), "A2..C2");
  EXPECT_STREQ(KvStrPtrFromArray(got, 1), "A5..C5");
  EXPECT_STREQ(KvStrPtrFromArray(got, 3), "A6..C6");
  // Parts covering the rows of an area.
  SheetArea row4{3, 0, 3, 2};
  KelData names = 0;
  bgGetGroupName(ge, chart->sheet, &row4, &names);
  keep(names);
  ASSERT_EQ(KvArraySize(names), 1);
  EXPECT_STREQ(KvStrPtrFromArray(names, 0), "first");
  SheetArea none{0, 0, 0, 0};
  KelData untouched = 5;
  bgGetGroupName(ge, chart->sheet, &none, &untouched);
  EXPECT_EQ(untouched, KelData(5));
  // Destroying, whether or not the part exists, marks every series as new.
  bgDestroyPart(ge, chart, "nothing");
  EXPECT_EQ(chart->groups[0].isNewGroup, 1u);
  EXPECT_EQ(chart->sheet->partCount, 2);
  bgDestroyPart(ge, chart, "first");
  ASSERT_EQ(chart->sheet->partCount, 1);
  EXPECT_STREQ(chart->sheet->parts[0]->name, "second");
  bgGetPartInfo(ge, chart, 0, "first", &got);
  EXPECT_EQ(got, KelData(0));
}

TEST_F(ChartSheet, SheetSizeFromRows) {
  struct Case {
    std::vector<std::vector<int>> cells;  // 1 a value, 0 null
    int rows, columns;
  } cases[] = {
      {{{0, 1, 1}, {1, 1, 0}, {1, 0, 0}}, 3, 3},
      // Columns are looked for up to the length of row 1.
      {{{0}, {1}, {1, 1, 1, 1}}, 3, 2},
      {{{0, 0, 0}, {1, 0, 0}}, 2, 1},
      {{{0, 1}}, 0, 1},
      {{}, 0, 1},
  };
  for (const Case& k : cases) {
    KelData table = KvMakeArray(int(k.cells.size()));
    for (size_t r = 0; r < k.cells.size(); r++) {
      KelData row = KvMakeArray(int(k.cells[r].size()));
      for (size_t c = 0; c < k.cells[r].size(); c++)
        if (k.cells[r][c]) row = KvAddIntToArray(row, int(c), 1);
      table = KvAddArrayToArray(table, int(r), row);
    }
    int rows = -1, columns = -1;
    computeRowsAndCols(ge, keep(table), &rows, &columns);
    EXPECT_EQ(rows, k.rows);
    EXPECT_EQ(columns, k.columns);
  }
}

}  // namespace
