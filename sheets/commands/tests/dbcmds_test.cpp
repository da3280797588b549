// Database commands: extracts with a short output range and without duplicates,
// deleting records, the view text, and named databases that follow inserts and
// deletes and come back with undo.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "csvsql.h"
#include "dbcmds.h"
#include "copypaste.h"
#include "dbrows.h"
#include "dumpbody.h"
#include "evalsheet.h"
#include "objtable.h"
#include "structure.h"
#include "undo.h"

namespace {

// Name, City, Amount in A1:C6: five records.
struct DbSheet : EvalSheet {
  Rng db{0, 5, 0, 0, 2, 0};
  DbSheet() {
    const char* rows[6][3] = {{"Name", "City", "Amount"}, {"Ann", "Paris", "10"}, {"Bob", "Rome", "20"},
                              {"Cy", "Paris", "30"},     {"Dee", "Paris", "10"}, {"Eve", "Oslo", "50"}};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) put(cellName(c, r).c_str(), rows[r][c]);
  }
  static std::string cellName(int col, int row) { return std::string(1, char('A' + col)).append(std::to_string(row + 1)); }
  // The criteria range: a heading and criteria below, from column col on row 0.
  Rng criteria(int col, const std::vector<std::vector<const char*>>& cells) {
    for (size_t r = 0; r < cells.size(); ++r)
      for (size_t c = 0; c < cells[r].size(); ++c) put(cellName(col + int(c), int(r)).c_str(), cells[r][c]);
    return Rng{0, int(cells.size()) - 1, int16_t(col), 0, int16_t(col + int(cells[0].size()) - 1), 0};
  }
  // A column's cells from row first to last as text ("." for none).
  std::string column(int col, int first, int last) {
    std::string out;
    for (int r = first; r <= last; ++r) {
      const std::string a = cellName(col, r);
      std::string v = kind(a.c_str()) < 0 ? "." : kind(a.c_str()) == SS_KIND_TEXT ? text(a.c_str()) : std::to_string(int(num(a.c_str())));
      out += (out.empty() ? "" : " ") + v;
    }
    return out;
  }
};

TEST(DbCommands, ExtractLimitsAndUniqueRecords) {
  const struct {
    const char* city;
    int outputRows;   // rows of the output range, its heading included
    int unique;
    int want;         // the result
    const char* names;
    const char* amounts;
  } kCases[] = {
      {"Paris", 2, 0, 1, "Ann .", "10 ."},          // room for one of three
      {"Paris", 1, 0, 0, "Ann Cy Dee", "10 30 10"},   // only the heading row: all of them
      {"Paris", 5, 0, 0, "Ann Cy Dee .", "10 30 10 ."},
      {"Paris", 1, 1, 0, "Ann Cy Dee", "10 30 10"},   // the names differ: none is a duplicate
  };
  for (const auto& c : kCases) {
    DbSheet s;
    const Rng crit = s.criteria(5, {{"City"}, {c.city}});
    s.put("H1", "Name");
    s.put("I1", "Amount");
    const Rng out{0, c.outputRows - 1, 7, 0, 8, 0};
    EXPECT_EQ(DbExtract(s.ctx, &s.db, &crit, &out, nullptr, c.unique, 0, nullptr), c.want) << c.outputRows;
    EXPECT_EQ(s.column(7, 1, 3 + (c.outputRows == 5)).substr(0, std::strlen(c.names)), c.names) << c.outputRows;
    EXPECT_EQ(s.column(8, 1, 3 + (c.outputRows == 5)).substr(0, std::strlen(c.amounts)), c.amounts);
  }
  // Unique over the amounts alone: Dee repeats Ann's 10 and goes.
  DbSheet s;
  const Rng crit = s.criteria(5, {{"City"}, {"Paris"}});
  s.put("H1", "Amount");
  s.put("H9", "x");   // the clear range
  const Rng out{0, 0, 7, 0, 7, 0}, clear{8, 8, 7, 0, 7, 0};
  EXPECT_EQ(DbExtract(s.ctx, &s.db, &crit, &out, nullptr, 1, 1, &clear), 0);
  EXPECT_EQ(s.column(7, 1, 3), "10 30 .");
  EXPECT_EQ(s.kind("H9"), SS_KIND_BLANK);
}

TEST(DbCommands, ExtractRefusals) {
  DbSheet s;
  const Rng crit = s.criteria(5, {{"City"}, {"Paris"}});
  s.put("H1", "Town");   // no such field
  const Rng out{0, 3, 7, 0, 7, 0}, wide{0, 3, 7, 0, 10, 0};
  EXPECT_EQ(DbExtract(s.ctx, &s.db, &crit, &out, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(s.kind("H2"), -1);
  EXPECT_EQ(DbExtract(s.ctx, &s.db, &crit, &wide, nullptr, 0, 0, nullptr), 0);   // wider than the database
  const Rng badCrit = s.criteria(12, {{"Town"}, {"Paris"}});
  EXPECT_EQ(DbExtract(s.ctx, &s.db, &badCrit, &out, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(s.ctx->dbError, DB_NO_SUCH_FIELD);
}

TEST(DbCommands, DeleteClosesTheGaps) {
  DbSheet s;
  // Records 2 and 3 of 5, by two criteria rows.
  const Rng crit = s.criteria(5, {{"Name"}, {"Bob"}, {"Cy"}});
  Rng db = s.db;
  EXPECT_EQ(DbDelete(s.ctx, &db, &crit), 1);
  EXPECT_EQ(db.row2, 3);
  EXPECT_EQ(s.column(0, 1, 5), "Ann Dee Eve . .");
  EXPECT_EQ(s.column(2, 1, 5), "10 10 50 . .");
}

TEST(DbCommands, ViewText) {
  EvalSheet s;
  // Database B4:F10; records in rows 5 to 10, the selected ones in rows 6 and 9.
  const char* heads[] = {"K", "L", "M", "N", "O"};
  for (int c = 0; c < 5; ++c) s.put((std::string(1, char('B' + c)) + "4").c_str(), heads[c]);
  for (int r = 5; r <= 10; ++r) s.put(std::string(1, 'B').append(std::to_string(r)).c_str(), r == 6 || r == 9 ? "1" : "0");
  s.put("H1", "K");
  s.put("H2", "1");
  const Rng db{3, 9, 1, 0, 5, 0}, crit{0, 1, 7, 0, 7, 0};
  std::string view;
  ASSERT_EQ(DbViewText(s.ctx, &db, &crit, nullptr, &view), 1);
  EXPECT_EQ(view, "4,6,9,B-F");
  ASSERT_EQ(DbViewText(s.ctx, &db, &crit, "C-D", &view), 1);
  EXPECT_EQ(view, "4,6,9,C-D");
  const Rng oneRow{3, 3, 1, 0, 5, 0};
  EXPECT_EQ(DbViewText(s.ctx, &oneRow, &crit, nullptr, &view), 0);
  EXPECT_EQ(s.ctx->dbError, DB_FEW_ROWS);
}

// 300 records of City, Age and Amount with many repeated (City, Age) pairs; the
// extract of City and Age for Amount >= 500 and City <> Oslo, plain and without
// duplicates, beside csvsql's SELECT on the same table.
TEST(DbCommands, ExtractsAgreeWithCsvsql) {
  if (!CsvsqlAvailable()) GTEST_SKIP() << "csvsql is not installed";
  EvalSheet s;
  const char* cities[] = {"Paris", "Rome", "Oslo", "Lima"};
  std::mt19937 rng(3);
  std::string csv = "Id,City,Age,Amount\n";
  const char* heads[] = {"Id", "City", "Age", "Amount"};
  for (int c = 0; c < 4; ++c) s.put(DbSheet::cellName(c, 0).c_str(), heads[c]);
  for (int r = 1; r <= 300; ++r) {
    const std::string city = cities[rng() % 4], age = std::to_string(20 + rng() % 4),
                      amount = std::to_string(rng() % 1000);
    s.put(DbSheet::cellName(0, r).c_str(), std::to_string(r).c_str());
    s.put(DbSheet::cellName(1, r).c_str(), city.c_str());
    s.put(DbSheet::cellName(2, r).c_str(), age.c_str());
    s.put(DbSheet::cellName(3, r).c_str(), amount.c_str());
    csv += std::to_string(r) + "," + city + "," + age + "," + amount + "\n";
  }
  s.put("F1", "Amount");
  s.put("G1", "City");
  s.put("F2", ">=500");
  s.put("G2", "<>Oslo");
  const Rng db{0, 300, 0, 0, 3, 0}, crit{0, 1, 5, 0, 6, 0};
  const char* where = "Amount >= 500 AND City <> 'Oslo'";
  for (int unique : {0, 1}) {
    const int col = unique ? 11 : 8;
    s.put(DbSheet::cellName(col, 0).c_str(), "City");
    s.put(DbSheet::cellName(col + 1, 0).c_str(), "Age");
    const Rng out{0, 0, int16_t(col), 0, int16_t(col + 1), 0};
    EXPECT_EQ(DbExtract(s.ctx, &db, &crit, &out, nullptr, unique, 0, nullptr), 0);
    std::vector<std::string> ours;
    for (int r = 1; s.kind(DbSheet::cellName(col, r).c_str()) >= 0; ++r)
      ours.push_back(s.text(DbSheet::cellName(col, r).c_str()) + "," +
                     std::to_string(int(s.num(DbSheet::cellName(col + 1, r).c_str()))));
    const std::string query = unique ? std::string("SELECT City, CAST(Age AS INTEGER) FROM t WHERE ") + where +
                                           " GROUP BY City, Age ORDER BY MIN(Id)"
                                     : std::string("SELECT City, CAST(Age AS INTEGER) FROM t WHERE ") + where + " ORDER BY Id";
    const std::vector<std::string> theirs = csvsqlLines(csv, query);
    EXPECT_EQ(ours, theirs) << unique;
    EXPECT_GT(ours.size(), unique ? 5u : 50u);
  }
}

const DbEntry& entry(SSX* ctx, const char* name) { return *static_cast<const DbEntry*>(ObjPtr(ctx, GetDbId(ctx, name))); }

TEST(DbCommands, NamedDatabasesFollowInsertsAndDeletes) {
  DbSheet s;
  const uint32_t id = makeDbEntry(s.ctx, "people");
  ASSERT_NE(id, 0u);
  auto* e = static_cast<DbEntry*>(ObjPtr(s.ctx, id));
  ASSERT_TRUE(setDbText(s.ctx, e->range, "A:A1..A:C6"));
  ASSERT_TRUE(setDbText(s.ctx, e->criteria, "A:F10..A:F11"));
  ASSERT_TRUE(setDbText(s.ctx, e->extract, "A:H1..A:I1"));
  // A text longer than a field holds is refused, not cut.
  s.ctx->macroError = 0;
  EXPECT_FALSE(setDbText(s.ctx, e->extract, "A:H1..A:I1,A:H1..A:I1,A:H1..A:I1"));
  EXPECT_EQ(s.ctx->macroError, 27700);
  EXPECT_STREQ(e->extract, "A:H1..A:I1");
  EXPECT_EQ(makeDbEntry(s.ctx, "a name of thirty-one characters"), 0u);

  Rng at{1, 1, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(InsertRows(s.ctx, &at, 2), 1);   // two rows before row 2
  EXPECT_STREQ(entry(s.ctx, "people").range, "A:A1..A:C8");
  EXPECT_STREQ(entry(s.ctx, "people").criteria, "A:F12..A:F13");
  EXPECT_STREQ(entry(s.ctx, "people").extract, "A:H1..A:I1");   // above the insert

  const std::string before = dumpBody(s.ctx);
  UndoStart(s.ctx, 13);
  Rng gone{11, 12, 0, 0, SS_LAST_COL, 0};   // the criteria rows
  ASSERT_EQ(DeleteRows(s.ctx, &gone), 1);
  UndoEnd(s.ctx);
  EXPECT_STREQ(entry(s.ctx, "people").criteria, "deleted ??");
  EXPECT_STREQ(entry(s.ctx, "people").range, "A:A1..A:C8");
  EXPECT_EQ(Undo(s.ctx), 0);
  EXPECT_STREQ(entry(s.ctx, "people").criteria, "A:F12..A:F13");
  EXPECT_EQ(dumpBody(s.ctx), before);

  Rng part{3, 4, 0, 0, SS_LAST_COL, 0};   // records inside the database: it shrinks
  ASSERT_EQ(DeleteRows(s.ctx, &part), 1);
  EXPECT_STREQ(entry(s.ctx, "people").range, "A:A1..A:C6");
  EXPECT_EQ(rmvDbEntry(s.ctx, "people"), 1);
  EXPECT_EQ(GetDbId(s.ctx, "people"), 0u);
  EXPECT_EQ(rmvDbEntry(s.ctx, "people"), 0);
}

TEST(DbCommands, NamedDatabasesFollowAMoveOfTheirCells) {
  DbSheet s;
  const uint32_t id = makeDbEntry(s.ctx, "people");
  auto* e = static_cast<DbEntry*>(ObjPtr(s.ctx, id));
  ASSERT_TRUE(setDbText(s.ctx, e->range, "A:A1..A:C6"));
  ASSERT_TRUE(setDbText(s.ctx, e->criteria, "A:A2..A:A3"));
  // Part of the database moves: a range reaching beyond the moved block keeps the
  // whole entry as it was.
  const Rng part{0, 2, 0, 0, 2, 0}, partTo{10, 12, 0, 0, 2, 0};
  ASSERT_EQ(DoPasteCut(s.ctx, &part, &partTo, PASTE_ALL, 0, 0, 0), 1);
  EXPECT_STREQ(entry(s.ctx, "people").range, "A:A1..A:C6");
  EXPECT_STREQ(entry(s.ctx, "people").criteria, "A:A2..A:A3");
  ASSERT_EQ(DoPasteCut(s.ctx, &partTo, &part, PASTE_ALL, 0, 0, 0), 1);
  // The whole database moves, and every range in it with it.
  const Rng all{0, 5, 0, 0, 2, 0}, to{0, 5, 4, 0, 6, 0};
  ASSERT_EQ(DoPasteCut(s.ctx, &all, &to, PASTE_ALL, 0, 0, 0), 1);
  EXPECT_STREQ(entry(s.ctx, "people").range, "A:E1..A:G6");
  EXPECT_STREQ(entry(s.ctx, "people").criteria, "A:E2..A:E3");
}

}  // namespace
