// Every writer of sheetexp read back by sheetimp's own reader of its format: a
// LibreOffice workbook is imported, recalculated, written, read back and recalculated
// again, and every formula cell of the first sheet keeps its value (as a formula, or
// as a constant of the same value where the target has no form of it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "calcvalue.h"
#include "nettesting.h"

namespace {

std::string Strfl() { return std::string("-X") + KV_STRFL; }

// The spreadsheet's recalculation of a dump, saved as a dump.
std::string recalculated(TempDir& dir, const std::string& dump, const char* name) {
  const std::string data = KV_SHEETS_DATA;
  RunResult run = RunProgram({Program("kvhost"), "call", "-m", "libsheet", "-v", dump, "-save", dir / name,
                              "SS_SET_CALC_OPTIONS@", data + "/tc0.kd", "+", "SS_SET_CALC_OPTIONS@", data + "/tc1.kd"});
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadAll(dir / name);
}

struct Cell {
  std::string value;    // a number, a quoted text or an error state
  bool formula = false;
};

// The cells of the dump's first sheet by their A1 names: "A!C1; 5  +A1" (a formula),
// "A!C1. 5  12" (a copy of another's formula), "A!C1: 5" (a constant, its text
// unquoted, an error or N/A the number the spreadsheet keeps for it).
std::map<std::string, Cell> firstSheet(const std::string& dump) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < dump.size();) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    const std::string line = dump.substr(at, end - at);
    if (!line.empty() && line[0] == ' ' && !lines.empty()) lines.back() += line.substr(1);
    else lines.push_back(line);
    at = end + 1;
  }
  std::map<std::string, Cell> cells;
  for (std::string line : lines) {
    if (!line.empty() && line[0] == '(') line.erase(0, line.find(") ") + 2);
    if (line.rfind("A!", 0) != 0) continue;
    const size_t mark = line.find_first_of(":;.", 2);
    if (mark == std::string::npos || mark + 1 >= line.size() || line[mark + 1] != ' ') continue;
    const std::string a1 = line.substr(2, mark - 2);
    std::string rest = line.substr(mark + 2);
    Cell cell;
    cell.formula = line[mark] != ':';
    if (!cell.formula) {
      // An error or N/A constant is the number the spreadsheet keeps for it.
      char* end = nullptr;
      const double v = std::strtod(rest.c_str(), &end);
      const bool number = !rest.empty() && *end == 0;
      cell.value = number && v == sSPLERROR ? "ERROR" : number && v == sSPLNA ? "NA" : number ? rest : "\"" + rest + "\"";
    } else if (!rest.empty() && rest[0] == '"') {
      size_t close = 1;
      while (close < rest.size() && rest[close] != '"') close += rest[close] == '\\' ? 2 : 1;
      cell.value = rest.substr(0, close + 1);
    } else {
      cell.value = rest.substr(0, rest.find("  "));
    }
    cells[a1] = cell;
  }
  return cells;
}

bool sameValue(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char *ea = nullptr, *eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  return ea != a.c_str() && !*ea && eb != b.c_str() && !*eb && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The writers and the import's reader of each target.
const struct Writer {
  const char* option;
  const char* file;
  const char* reader;
} kWriters[] = {{"-s", "out.slk", "-s"}, {"-d", "out.dif", "-d"}, {"-l", "out.wk1", "-l"}, {"-3", "out.wk3", "-3"},
                {"-x5", "out.xls", "-x"}, {"-x4", "out.xls", "-x"}, {"-x3", "out.xls", "-x"}};

// What a target cannot hold and no other form gives: DIF and the Lotus worksheets
// have one error for every kind but N/A (an error a formula waits on, PENDING, is
// that error), and DIF writes an empty text as it writes a blank cell.
bool heldApart(const Writer& w, const std::string& before, const std::string& after) {
  const auto error = [](const std::string& v) { return v.rfind("ERR", 0) == 0 || v == "PENDING"; };
  const std::string option = w.option;
  if ((option == "-d" || option == "-l" || option == "-3") && error(before) && error(after)) return true;
  return option == "-d" && before == "\"\"" && after == "(none)";
}

// The workbooks made by LibreOffice: formulas7 (the everyday formulas), multi9
// (sheets referring to each other and a sheet's own name), err9 (every error kind,
// COUNT and COUNTA over them), semi (";" in texts and formulas), idx2 (INDEX and
// MATCH), blank (ISBLANK of an empty text) and builtins (a call of every built-in the
// import translates).
TEST(WritersReadBack, EveryFormulaOfTheFirstSheetKeepsItsValue) {
  const std::string data = KV_SHEETS_DATA;
  for (const char* book : {"formulas7", "multi9", "err9", "semi", "idx2", "blank", "builtins"}) {
    TempDir dir;
    RunResult run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks", "-x", data + "/" + book + ".xls"});
    ASSERT_EQ(run.status, 0) << book << run.err;
    const std::map<std::string, Cell> before = firstSheet(recalculated(dir, dir / "in.ks", "rc.ks"));
    int formulas = 0;
    for (const auto& [a1, cell] : before) formulas += cell.formula;
    ASSERT_GT(formulas, 2) << book;
    for (const Writer& w : kWriters) {
      run = RunProgram({Program("sheetexp"), Strfl(), "-E", dir / "err", "-a", dir / "rc.ks", w.option, dir / w.file});
      ASSERT_EQ(run.status == 0 || run.status == 1, true) << book << " " << w.option << run.err;
      run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", w.reader, dir / w.file});
      ASSERT_EQ(run.status, 0) << book << " " << w.option << run.err;
      const std::string back = recalculated(dir, dir / "back.ks", "rc2.ks");
      const std::map<std::string, Cell> after = firstSheet(back);
      for (const auto& [a1, cell] : before) {
        if (!cell.formula) continue;
        const auto found = after.find(a1);
        const std::string value = found == after.end() ? "(none)" : found->second.value;
        if (heldApart(w, cell.value, value)) continue;
        EXPECT_TRUE(sameValue(cell.value, value))
            << book << " " << w.option << " " << a1 << ": " << cell.value << " -> " << value;
      }
    }
  }
}

// A range of one cell in a function's range argument is written by every writer as
// a range, which the import reads back as one: each formula keeps its value (a
// writer without a form of the function keeps the value itself).
TEST(WritersReadBack, OneCellRangesStayRanges) {
  const struct {
    const char* a1;
    const char* formula;
    const char* value;
  } cases[] = {
      {"C1", "+XHLOOKUP(5,$A$1..$A$1,0,0)", "5"}, {"C2", "+XVLOOKUP(7,A2..A2,0,0)", "7"},
      {"C3", "+MATCH(7,$A$2..$A$2,0)", "1"},      {"C4", "+INDEX($A$2..$A$2,0,0)", "7"},
      {"C5", "+LOOKUP(5,$A$1..$A$1,$A$2..$A$2)", "7"}, {"C6", "+SUMPRODUCT($A$1..$A$1,$A$2..$A$2)", "35"},
      {"C7", "+SUM($A$1..$A$1)", "5"},            {"C8", "+ROWS(A1..A1)", "1"},
      {"C9", "+$A$2..$A$2", "7"},
  };
  TempDir dir;
  std::string dump = "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n"
                     "Calculation Automatic\n(Gf,|) A!A1: 5\n(Gf,|) A!A2: 7\n";
  for (const auto& c : cases) dump += std::string("(Gf,|) A!") + c.a1 + "; 0  " + c.formula + "\n";
  WriteFile(dir / "in.ks", dump + "Spreadsheet End\n*END SPREADSHEETS\n");
  const std::map<std::string, Cell> before = firstSheet(recalculated(dir, dir / "in.ks", "rc.ks"));
  for (const auto& c : cases) ASSERT_EQ(before.at(c.a1).value, c.value) << c.formula;
  for (const Writer& w : kWriters) {
    RunResult run = RunProgram({Program("sheetexp"), Strfl(), "-E", dir / "err", "-a", dir / "rc.ks", w.option, dir / w.file});
    ASSERT_EQ(run.status, 0) << w.option << run.err;
    run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", w.reader, dir / w.file});
    ASSERT_EQ(run.status, 0) << w.option << run.err;
    const std::map<std::string, Cell> after = firstSheet(recalculated(dir, dir / "back.ks", "rc2.ks"));
    for (const auto& c : cases) {
      const auto found = after.find(c.a1);
      EXPECT_TRUE(found != after.end() && sameValue(found->second.value, c.value))
          << w.option << " " << c.formula << " -> " << (found == after.end() ? "(none)" : found->second.value);
    }
  }
}

}  // namespace
