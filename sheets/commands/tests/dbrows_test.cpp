// Record selection beside csvsql: the same table as CSV, and for each criteria range
// the equivalent WHERE clause selects the same records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "csvsql.h"
#include "dbrows.h"
#include "evalsheet.h"

namespace {

// "A1" style address of column and row (both from 0).
std::string a1(int col, int row) {
  std::string name(1, char('A' + col % 26));
  if (col >= 26) name.insert(name.begin(), char('A' + col / 26 - 1));
  return name + std::to_string(row + 1);
}

// Id, Name, Age, City, Amount; record 6 has no city.
const std::vector<std::vector<const char*>> kRecords = {
    {"1", "Smith", "35", "Paris", "100"},   {"2", "Smithers", "17", "Rome", "250"},
    {"3", "smith", "42", "Paris", "80"},    {"4", "Jones", "30", "Oslo", "120"},
    {"5", "Smyth", "19", "Paris", "300"},   {"6", "Brown", "55", nullptr, "90"},
    {"7", "Smithy", "31", "Rome", "101"},   {"8", "Adams", "29", "Paris", "500"},
};
const char* kHeadings[] = {"Id", "Name", "Age", "City", "Amount"};

// The ids csvsql selects from the table with the clause.
std::vector<int> csvsqlIds(const std::string& csv, const char* where) {
  std::vector<int> ids;
  for (const std::string& line : csvsqlLines(csv, "SELECT Id FROM t WHERE " + std::string(where) + " ORDER BY Id"))
    ids.push_back(std::atoi(line.c_str()));
  return ids;
}

TEST(RecordSelection, AgreesWithCsvsql) {
  if (!CsvsqlAvailable()) GTEST_SKIP() << "csvsql is not installed";
  EvalSheet s;
  std::string csv;
  for (int c = 0; c < 5; ++c) {
    s.put(a1(c, 0).c_str(), kHeadings[c]);
    csv += std::string(c ? "," : "") + kHeadings[c];
  }
  csv += '\n';
  for (size_t r = 0; r < kRecords.size(); ++r) {
    for (int c = 0; c < 5; ++c) {
      const char* v = kRecords[r][size_t(c)];
      if (v) s.put(a1(c, int(r) + 1).c_str(), v);
      csv += std::string(c ? "," : "") + (v ? v : "");
    }
    csv += '\n';
  }
  // Criteria ranges in columns H onwards: a heading in row 1, criteria below.
  const struct {
    std::vector<std::vector<const char*>> range;   // rows of cells, heading row first
    const char* where;
  } kCases[] = {
      {{{"City"}, {"Paris"}}, "City = 'Paris'"},
      {{{"Age"}, {">=30"}}, "Age >= 30"},
      {{{"City"}, {"<>Paris"}}, "City IS NULL OR City <> 'Paris'"},
      {{{"Name"}, {"Sm?th*"}}, "Name GLOB 'Sm?th*'"},
      {{{"Name"}, {"Smith*"}}, "Name GLOB 'Smith*'"},
      {{{"City"}, {"'="}}, "City IS NULL"},
      {{{"Big"}, {"=E2>100"}}, "Amount > 100"},
      {{{"Age", "City"}, {">30", "Paris"}, {"<20", nullptr}}, "(Age > 30 AND City = 'Paris') OR Age < 20"},
      {{{"Amount", "Age"}, {">=100", "<40"}}, "Amount >= 100 AND Age < 40"},
  };
  int col = 7;
  for (const auto& c : kCases) {
    const int width = int(c.range[0].size()), height = int(c.range.size());
    for (int r = 0; r < height; ++r)
      for (int k = 0; k < width; ++k)
        if (const char* v = c.range[size_t(r)][size_t(k)]) {
          EXPECT_NE(s.put(a1(col + k, r).c_str(), v), 0u) << a1(col + k, r) << " " << v;
        }
    s.recalc();
    const Rng db{0, int(kRecords.size()), 0, 0, 4, 0};
    const Rng criteria{0, height - 1, int16_t(col), 0, int16_t(col + width - 1), 0};
    std::vector<int32_t> rows;
    DbSelection sel{};
    ASSERT_EQ(GetRowList(s.ctx, &db, &criteria, &rows, 0, &sel), 1) << c.where << " " << sel.error;
    std::vector<int> ids;
    for (int32_t row : rows)
      if (row >= 0) ids.push_back(std::atoi(kRecords[size_t(row - 1)][0]));
    EXPECT_EQ(ids, csvsqlIds(csv, c.where)) << c.where;
    col += width + 1;
  }
}

}  // namespace
