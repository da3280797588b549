// The filter as the host runs it, on workbooks made by real programs: ssconvert's
// BIFF8 and BIFF7 books and LibreOffice's "MS Excel 97" book of the same source.
// The dump is loaded by the spreadsheet's own reader and recalculated, and every
// cell is compared with python3-xlrd's reading of the workbook and the texts with
// xls2csv's. Broken and refused workbooks are spliced from a real one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "biffrecords.h"
#include "compoundfiles.h"
#include "dumpread.h"
#include "evalsheet.h"
#include "nettesting.h"
#include "stg.h"
#include "xlrdcells.h"
#include "xlschartdoc.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult Filter(const fs::path& in, const fs::path& out, std::vector<std::string> options = {}) {
  std::vector<std::string> argv = {Program("kvhost"), "filter", "-nostatus"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {KVXLS_LIBRARY, in.string(), out.string()});
  return RunProgram(argv);
}

// The workbook stream of a compound file.
std::string WorkbookStream(const fs::path& file) { return CompoundStream(file, u"Workbook"); }

// The records of a workbook stream: offset of each header.
std::vector<size_t> Records(const std::string& s) {
  std::vector<size_t> at;
  for (size_t p = 0; p + 4 <= s.size();) {
    at.push_back(p);
    p += 4 + (uint8_t(s[p + 2]) | uint8_t(s[p + 3]) << 8);
  }
  return at;
}
int RecordType(const std::string& s, size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; }

// xls2csv's texts of the first sheet by row and column (quoted fields, tabs).
std::map<std::pair<int, int>, std::string> Xls2csv(const fs::path& file) {
  const std::string out = CommandOutput("/usr/bin/xls2csv -q3 -c '\t' " + file.string());
  std::map<std::pair<int, int>, std::string> fields;
  int row = 0, col = 0;
  for (size_t i = 0; i < out.size() && out[i] != '\f'; ++i) {
    if (out[i] == '"') {
      std::string f;
      for (++i; i < out.size(); ++i) {
        if (out[i] == '"' && i + 1 < out.size() && out[i + 1] == '"') f += out[++i];
        else if (out[i] == '"') break;
        else f += out[i];
      }
      fields[{row, col}] = f;
    } else if (out[i] == '\t') {
      ++col;
    } else if (out[i] == '\n') {
      ++row;
      col = 0;
    }
  }
  return fields;
}

// Every cell of the workbook computed afresh, whatever value it was loaded with.
void Recompute(EvalSheet& sheet, const std::vector<XlrdCell>& cells) {
  for (const XlrdCell& c : cells)
    if (const uint32_t id = GetCell(sheet.ctx, c.col, c.row, c.sheet)) {
      CellPtr(sheet.ctx, id)->setFlag(CELL_F_OBS);
      CalcCell(sheet.ctx, id, c.col, c.row, c.sheet);
    }
}

class XlsBook : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("xlsbook" + std::to_string(getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // ssconvert's workbook of the test's book in the given BIFF form.
  fs::path Made(const char* biff, const char* source = "book") {
    const fs::path out = dir / (std::string(source) + biff + ".xls");
    RunProgram({"/usr/bin/ssconvert", "-T", std::string("Gnumeric_Excel:excel_") + biff,
                std::string(KV_TEST_DATA) + "/" + source + ".gnumeric", out.string()});
    return out;
  }
  fs::path dir;
};

TEST_F(XlsBook, EveryCellReadsBackAsXlrdAndXls2csvReadIt) {
  const struct {
    fs::path file;
    const char* found;
    // LibreOffice keeps no string result of a formula, writes #N/A as a call of
    // NA(), which stays a problem formula until function calls are translated, and
    // #DIV/0! as the formula 1/0, which the spreadsheet calculates as 0.
    std::vector<std::string> skip;
  } books[] = {{Made("biff8"), "Found Excel 97/2000 File.", {}},
               {Made("biff7"), "Found Excel 5.0/95 File.", {}},
               {fs::path(KV_TEST_DATA) / "lo97.xls", "Found Excel 97/2000 File.", {"A:G7", "A:E2", "A:E1"}}};
  for (const auto& book : books) {
    SCOPED_TRACE(book.file.string());
    ASSERT_TRUE(fs::exists(book.file));
    const fs::path dump = dir / "book.ks";
    RunResult r = Filter(book.file, dump);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(book.found), std::string::npos) << r.out;
    const std::string text = ReadAll(dump);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) ASSERT_LE(line.size(), 80u) << line;

    EvalSheet sheet;
    ASSERT_EQ(LoadPellum(sheet.ctx, dump.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
    // A date result is the day it was before any recalculation.
    EXPECT_DOUBLE_EQ(sheet.num("G9"), 43832);
    sheet.recalc();

    const std::vector<XlrdCell> cells = Xlrd(book.file);
    ASSERT_GT(cells.size(), 600u);
    int checked = 0;
    for (const XlrdCell& c : cells) {
      const std::string a1 = A1(c.sheet, c.row, c.col);
      if (std::find(book.skip.begin(), book.skip.end(), a1) != book.skip.end()) continue;
      SCOPED_TRACE(a1);
      const CellObj* ours = sheet.cell(a1.c_str());
      ASSERT_NE(ours, nullptr);
      switch (c.type) {
        case 1: EXPECT_EQ(Latin1ToUtf8(sheet.text(a1.c_str())), c.text); break;
        case 2:
        case 4: EXPECT_NEAR(ours->value, c.number, 1e-9 * std::max(1.0, std::fabs(c.number))); break;
        case 3: EXPECT_DOUBLE_EQ(ours->value, c.number); break;
        case 5: EXPECT_TRUE(ours->kind >= 104 || sheet.text(a1.c_str()) == "ERROR" || sheet.text(a1.c_str()) == "NA")
                    << ours->kind << " " << ours->value << " " << sheet.text(a1.c_str());
                break;
      }
      ++checked;
    }
    EXPECT_EQ(size_t(checked), cells.size() - book.skip.size());
    // The line break of B2 came through the dump and its reader.
    EXPECT_EQ(sheet.text("B2"), "line one\nline two");
    for (const auto& [at, field] : Xls2csv(book.file)) {
      const std::string a1 = A1(0, at.first, at.second);
      for (const XlrdCell& c : cells)
        if (c.sheet == 0 && c.row == at.first && c.col == at.second && c.type == 1 &&
            std::find(book.skip.begin(), book.skip.end(), a1) == book.skip.end()) {
          EXPECT_EQ(Latin1ToUtf8(sheet.text(a1.c_str())), field) << a1;
        }
    }
    // The second sheet is protected, the first is not.
    EXPECT_NE(text.find("P (Gf|"), std::string::npos);
    EXPECT_EQ(text.find("P (F2,2|"), std::string::npos);
  }
}

// A date formula's last value counts as the date cells do: LibreOffice's MIN of
// three dates is written as the smallest of them, and the spreadsheet reads both as
// the day xlrd reads.
TEST_F(XlsBook, DateResultsAreTheDayOfTheirDates) {
  const fs::path book = fs::path(KV_TEST_DATA) / "lobook.xls", dump = dir / "lobook.ks";
  RunResult r = Filter(book, dump);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadAll(dump);
  EXPECT_NE(text.find(" A!A2: 46082\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" B!B1; 46082  =MIN(A:A2..A:A4)\n"), std::string::npos) << text;
  EvalSheet sheet;
  ASSERT_EQ(LoadPellum(sheet.ctx, dump.c_str(), 0, 0, 0), 0);
  double first = 0;
  for (const XlrdCell& c : Xlrd(book))
    if (c.sheet == 1 && c.row == 0 && c.col == 1) first = c.number;
  EXPECT_EQ(first, 46083);
  EXPECT_DOUBLE_EQ(sheet.num("A2"), first);
  EXPECT_DOUBLE_EQ(sheet.num("B:B1"), first);
}

// Function calls, references to other sheets and over sheets, a workbook name and a
// filled column: after the spreadsheet reads the dump and recalculates, every cell
// has the value the workbook caches, as xlrd reads it.
TEST_F(XlsBook, FormulasRecalculateToTheirCachedValues) {
  const struct {
    fs::path file;
    bool shared;  // LibreOffice saves the filled column as one shared formula
  } books[] = {{Made("biff8", "funcs"), false},
               {Made("biff7", "funcs"), false},
               {fs::path(KV_TEST_DATA) / "lofuncs97.xls", true}};
  for (const auto& book : books) {
    SCOPED_TRACE(book.file.string());
    ASSERT_TRUE(fs::exists(book.file));
    const fs::path dump = dir / "funcs.ks";
    RunResult r = Filter(book.file, dump);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadAll(dump);
    EXPECT_EQ(text.find("Problem in formula"), std::string::npos) << text;
    EXPECT_NE(text.find("Named Range, Name: .rates. Coordinate: A:A1..A:A3\n"), std::string::npos) << text;
    // The relative name, and its users with the cell two to their left (the
    // LibreOffice book predates it).
    if (!book.shared) {
      EXPECT_NE(text.find("Relative Named Range, Name: .left. tCol:-2 tRow:0 tSheet:0 bCol:-2 bRow:0 bSheet"),
                std::string::npos) << text;
      EXPECT_NE(text.find(" A!D3; 31  =A:B3+1\n"), std::string::npos) << text;
    }
    if (book.shared) {
      EXPECT_NE(text.find(" =A:A1*A:B1+1\nFormula: 501\n"), std::string::npos) << text;
      EXPECT_NE(text.find(") A!E27. -749  501\n"), std::string::npos) << text;
    }
    // Every name of a range that xlrd reads, other than the built-in ones, is a range
    // of the dump under its name, a sheet's own with the sheet's number after it.
    std::ofstream(dir / "names.py")
        << "import sys, xlrd\nfrom xlrd.formula import oREF, oREL\n"
           "b = xlrd.open_workbook(sys.argv[1])\n"
           "for n in b.name_obj_list:\n"
           "  if not n.builtin and n.result is not None and n.result.kind in (oREF, oREL):\n"
           "    print(n.name + ('' if n.scope < 0 else '_%d' % (n.scope + 1)))\n";
    std::istringstream names(CommandOutput("/usr/bin/python3 " + (dir / "names.py").string() + " " + book.file.string()));
    int named = 0;
    for (std::string n; std::getline(names, n); ++named)
      EXPECT_NE(text.find("Named Range, Name: ." + n + ". "), std::string::npos) << n;
    EXPECT_GE(named, 1);
    // The cached values are cleared first, so that only the recalculation gives them.
    const fs::path cleared = dir / "cleared.ks";
    std::ofstream(cleared) << std::regex_replace(text, std::regex(R"(([;.]) -?[0-9.e+-]+  (=|50))"), "$1 0  $2");
    EvalSheet sheet;
    ASSERT_EQ(LoadPellum(sheet.ctx, cleared.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
    EXPECT_EQ(sheet.num("E1"), 0);
    // Every formula computed afresh, as often as the longest chain of them needs.
    const std::vector<XlrdCell> cells = Xlrd(book.file);
    for (int pass = 0; pass < 3; ++pass) Recompute(sheet, cells);
    int formulas = 0;
    for (const XlrdCell& c : cells) {
      if (c.type != 2) continue;
      const std::string a1 = A1(c.sheet, c.row, c.col);
      SCOPED_TRACE(a1);
      const CellObj* ours = sheet.cell(a1.c_str());
      ASSERT_NE(ours, nullptr);
      EXPECT_NEAR(ours->value, c.number, 1e-9 * std::max(1.0, std::fabs(c.number)));
      formulas += c.col == 4 || c.sheet == 1;
    }
    EXPECT_EQ(formulas, 28);
  }
}

// The second sheet's layout reaches its view section as xlrd reads the workbook: row
// heights, hidden rows and columns (frozen ones are hidden from the scrolled part of
// the view and shown as titles), column widths and the page break.
// Everyday Excel functions, one a row, in LibreOffice's books: each formula
// recalculated in the spreadsheet comes back as the value the workbook stores.
// Where a function of the spreadsheet means something else (YEAR, INT, MOD, ISERROR,
// DATE, TIME, LOG, TEXT and DOLLAR pictures, PROPER, AND over a range, LEFT without
// a count, NPER at rate 0, texts compared, constant or not) the import writes
// Excel's meaning (INDIRECT of Excel's reference texts among them); a function it lacks
// with no exact form (COUNTIF, SUMIF, ODD, EVEN, FIXED, COUNTBLANK, CEILING.MATH, a
// SEARCH with wildcards) keeps its stored value, and the log names it. An
// intersection of names or ranges is the range both cover; a union is its parts
// where the function takes lists of values, and elsewhere keeps its value.
TEST_F(XlsBook, ExcelFunctionsRecalculateToExcelsValues) {
  const struct {
    const char* file;
    std::vector<const char*> kept;  // the functions whose values are kept
    std::map<std::string, std::string> differs;  // cells that still differ, and why
    int column = 1;                               // the column of the formulas
  } books[] = {
      {"funcs195.xls",
       {"COUNTIF", "SUMIF", "_xlfn.CEILING.MATH", "SEARCH"},
       {}},
      {"funcs195b.xls", {"ODD", "EVEN", "FIXED", "COUNTBLANK"}, {}},
      {"cmp195.xls", {}, {}},
      {"formulas7.xls", {}, {}, 11},
      // Intersections and unions of names and ranges: a union in LARGE keeps its
      // value, one in SUM, COUNT, MAX or AVERAGE is the list of its parts.
      {"isect.xls", {"(A:$B$2..A:$D$5,A:$C$3..A:$E$6)"}, {}, 6},
  };
  for (const auto& book : books) {
    SCOPED_TRACE(book.file);
    const fs::path file = fs::path(KV_TEST_DATA) / book.file, dump = dir / "funcs.ks";
    RunResult r = Filter(file, dump);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : book.kept)
      EXPECT_NE(r.out.find(std::string("Last known value inserted for formula with unknown function ") + name),
                std::string::npos)
          << r.out;
    EvalSheet sheet;
    ASSERT_EQ(LoadPellum(sheet.ctx, dump.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
    // Excel converts between texts and numbers where a formula needs it.
    EXPECT_TRUE(sheet.ctx->doc->calcFlags[1] & CALC2_TYPE_CONV);
    const std::vector<XlrdCell> cells = Xlrd(file);
    Recompute(sheet, cells);
    int compared = 0;
    for (const XlrdCell& c : cells) {
      if (c.col != book.column || c.sheet != 0) continue;
      const std::string a1 = A1(c.sheet, c.row, c.col).substr(2);
      if (book.differs.count(a1)) continue;
      SCOPED_TRACE(a1);
      const CellObj* ours = sheet.cell(a1.c_str());
      ASSERT_NE(ours, nullptr);
      if (c.type == 1) {
        EXPECT_EQ(sheet.text(a1.c_str()), c.text);
      } else if (c.type == 5) {
        EXPECT_GE(ours->kind, 104) << "no error state";
      } else {
        EXPECT_LT(ours->kind, 104) << "an error state";
        EXPECT_NEAR(ours->value, c.number, 1e-9 * std::max(1.0, std::fabs(c.number)));
      }
      ++compared;
    }
    EXPECT_EQ(size_t(compared) + book.differs.size(),
              size_t(std::count_if(cells.begin(), cells.end(),
                                   [&](const XlrdCell& c) { return c.col == book.column && c.sheet == 0; })));
  }
}

TEST_F(XlsBook, SheetLayoutReachesTheView) {
  const std::string script =
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheets()[1]\n"
      "print(s.horz_split_pos if s.panes_are_frozen else 0, s.vert_split_pos if s.panes_are_frozen else 0)\n"
      "print(' '.join(str(r) for r, i in sorted(s.rowinfo_map.items()) if i.hidden))\n"
      "print(' '.join(str(c) for c, i in sorted(s.colinfo_map.items()) if i.hidden))\n"
      "print(' '.join('%d:%d' % (r, round(i.height / 20)) for r, i in sorted(s.rowinfo_map.items())\n"
      "               if not i.hidden and i.height != s.default_row_height and i.height > 300))\n"
      "print(' '.join(str(b[0]) for b in s.horizontal_page_breaks))\n"
      // xlrd keeps no margins: the first sheet's margin records as gsf gives the stream
      // (Excel's defaults where a sheet has none).
      "import struct, subprocess\n"
      "w = subprocess.run(['gsf', 'cat', sys.argv[1], 'Workbook'], capture_output=True).stdout\n"
      "if w[:2] != b'\\x09\\x08': w = subprocess.run(['gsf', 'cat', sys.argv[1], 'Book'], capture_output=True).stdout\n"
      "p, bofs, m = 0, 0, {}\n"
      "while p + 4 <= len(w):\n"
      "  t, n = struct.unpack_from('<HH', w, p)\n"
      "  bofs += t == 0x809\n"
      "  if bofs == 2 and 0x26 <= t <= 0x29 and t not in m: m[t] = int(struct.unpack_from('<d', w, p + 4)[0] * 1000)\n"
      "  p += 4 + n\n"
      "print('Top Margin: %d\\nBottom Margin: %d\\nLeft Margin: %d\\nRight Margin: %d' % \n"
      "      (m.get(0x28, 1000), m.get(0x29, 1000), m.get(0x26, 750), m.get(0x27, 750)))\n";
  std::ofstream(dir / "layout.py") << script;
  for (const fs::path& book :
       {Made("biff8", "funcs"), Made("biff7", "funcs"), fs::path(KV_TEST_DATA) / "lofuncs97.xls"}) {
    SCOPED_TRACE(book.string());
    std::istringstream x(CommandOutput("/usr/bin/python3 " + (dir / "layout.py").string() + " " + book.string()));
    int frozenRows = 0, frozenColumns = 0;
    x >> frozenRows >> frozenColumns;
    std::string hiddenRows, hiddenColumns, heights, breaks;
    x.ignore();
    std::getline(x, hiddenRows);
    std::getline(x, hiddenColumns);
    std::getline(x, heights);
    std::getline(x, breaks);
    std::string margins, more;
    while (std::getline(x, more)) margins += more + "\n";
    ASSERT_NE(margins.find("Right Margin: "), std::string::npos) << margins;
    ASSERT_EQ(frozenRows, 2);
    ASSERT_EQ(frozenColumns, 1);
    ASSERT_FALSE(hiddenRows.empty());
    ASSERT_FALSE(heights.empty());

    ASSERT_EQ(Filter(book, dir / "layout.ks").status, 0);
    const std::string text = ReadAll(dir / "layout.ks");
    const size_t start = text.find("View Start, Name: ~B:~\n"), end = text.find("View End, Name: ~B:~\n");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string view = text.substr(start, end - start);
    // Titles: the frozen rows and columns.
    EXPECT_NE(view.find("View Title Row: 1\nView Title Row: 2\nView Title Column: A\n"), std::string::npos) << view;
    // The rows and columns outside the visible runs are the hidden and the frozen ones.
    std::vector<bool> rowVisible(32767, false), columnVisible(26 * 27, false);
    std::istringstream lines(view);
    for (std::string line; std::getline(lines, line);) {
      int a = 0, b = 0;
      char first[4] = {}, last[4] = {};
      if (std::sscanf(line.c_str(), "View Rows Visible: %d-%d", &a, &b) == 2 ||
          (std::sscanf(line.c_str(), "View Rows Visible: %d", &a) == 1 && (b = a)))
        for (int r = a; r <= b; ++r) rowVisible[size_t(r - 1)] = true;
      if (std::sscanf(line.c_str(), "View Columns Visible: %3[A-Z]-%3[A-Z]", first, last) >= 1) {
        auto column = [](const char* l) { return l[1] ? (l[0] - 'A' + 1) * 26 + (l[1] - 'A') : l[0] - 'A'; };
        for (int c = column(first); c <= column(last[0] ? last : first) && c < 256; ++c) columnVisible[size_t(c)] = true;
      }
    }
    std::string ours;
    for (int r = 0; r < 40; ++r)
      if (!rowVisible[size_t(r)] && r >= frozenRows) ours += (ours.empty() ? std::string() : " ") + std::to_string(r);
    EXPECT_EQ(ours, hiddenRows);
    ours.clear();
    for (int c = 0; c < 256; ++c)
      if (!columnVisible[size_t(c)] && c >= frozenColumns) ours += (ours.empty() ? std::string() : " ") + std::to_string(c);
    EXPECT_EQ(ours, hiddenColumns);
    for (int r = 0; r < frozenRows; ++r) EXPECT_FALSE(rowVisible[size_t(r)]);
    EXPECT_FALSE(columnVisible[0]);
    // Heights in points with the dump's marker; the wide and the narrow column.
    std::istringstream h(heights);
    for (std::string pair; h >> pair;) {
      const int row = std::stoi(pair), points = std::stoi(pair.substr(pair.find(':') + 1));
      EXPECT_NE(view.find("View Row Heights: " + std::to_string(row + 1) + ": " + std::to_string(0x8000 | points) + "\n"),
                std::string::npos)
          << pair << "\n" << view;
    }
    EXPECT_NE(view.find("View Column Widths: B:22 \nView Column Widths: C:3 \n"), std::string::npos) << view;
    EXPECT_NE(view.find("View Propagate breaks: 1\nView Page Breaks: " + breaks + " \n"), std::string::npos) << view;
    // The first sheet is the active one: its view has the page setup with its margins.
    const std::string first = text.substr(0, start);
    EXPECT_NE(first.find(margins), std::string::npos) << margins << first.substr(first.find("View Start"));
    EXPECT_EQ(view.find("Page Setup"), std::string::npos);
  }
}

// Formulas stored apart from their cells, as a workbook made record by record gives
// them: a shared formula and a later cell of its block; anchors whose SHRFMLA is
// missing, cut short or past the end of the stream, which are reported and keep the
// cell's value; a name the workbook lacks; a name defined by itself.
TEST_F(XlsBook, SharedFormulasNamesAndTheirFaults) {
  auto formula = [](int row, int col, double value, const std::string& tokens) {
    std::string b = W({row, col, 0});
    b.append(reinterpret_cast<const char*>(&value), 8);
    return Rec(0x0006, b + W({0, 0, 0, int(tokens.size())}) + tokens);
  };
  const std::string exp00 = std::string("\x01\0\0\x01\0", 5), exp50 = std::string("\x01\x05\0\0\0", 5),
                    exp70 = std::string("\x01\x07\0\0\0", 5);
  // A1*2 relative to the cell: ptgRefN(row 0, column 0, both relative) * 2.
  const std::string relTokens = std::string("\x2C\0\0\xFF\xC0\x1E\x02\0\x05", 9);
  const std::string shrfmla = Rec(0x04BC, W({0, 1}) + std::string{0, 0, 0, 0} + W({int(relTokens.size())}) + relTokens);
  const std::string shortShr = Rec(0x04BC, W({5, 5}) + std::string{1, 1, 0, 0} + W({50}) + "ab");
  // NAME "self" = the name itself; NAME "two" = 2.
  auto name = [](const std::string& text, const std::string& tokens) {
    return Rec(0x0018, W({0}) + std::string{0, char(text.size())} + W({int(tokens.size()), 0, 0}) +
                           std::string(4, 0) + std::string(1, 0) + text + tokens);
  };
  // An array formula over C1:C2 (A1:A2*2) and a data table at D10:D11 whose input
  // cell is A1.
  const std::string exp02 = std::string("\x01\0\0\x02\0", 5), tbl = std::string("\x02\x09\0\x03\0", 5);
  const std::string arrayTokens = std::string("\x25\0\0\x01\0\0\xC0\0\xC0\x1E\x02\0\x05", 13);
  const std::string array = Rec(0x0221, W({0, 1}) + std::string{2, 2, 0, 0, 0, 0, 0, 0} +
                                           W({int(arrayTokens.size())}) + arrayTokens);
  const std::string table = Rec(0x0236, W({9, 10}) + std::string{3, 3} + W({0, 0, 0, 0, 0}));
  // The sheet's header and footer, with section, field and font codes.
  auto excelString = [](const std::string& t) { return W({int(t.size())}) + std::string(1, 0) + t; };
  const std::string header = Rec(0x0014, excelString("&LPage &P&R&\"Serif,Bold\"&14Printed &D"));
  const std::string footer = Rec(0x0015, excelString("&CA\nB"));
  const std::string globals = Bof(0x0600, 5) + BoundSheet("First", 0) +
                              name("self", std::string("\x23\x01\0\0\0", 5)) + name("two", std::string("\x1E\x02\0", 3)) +
                              Eof();
  const std::string sheet = Bof(0x0600, 0x10) + formula(0, 1, 2, exp00) + shrfmla + formula(1, 1, 4, exp00) +
                            formula(5, 1, 7, exp50) + Number(6, 0, 1) + formula(5, 2, 8, exp50) + shortShr +
                            formula(3, 3, 9, std::string("\x23\x09\0\0\0", 5)) +
                            formula(3, 4, 2, std::string("\x23\x02\0\0\0", 5)) +
                            formula(3, 5, 5, std::string("\x23\x01\0\0\0", 5)) + header + footer +
                            formula(0, 2, 5, exp02) + array + formula(1, 2, 6, exp02) + formula(9, 3, 11, tbl) +
                            table + formula(10, 3, 12, tbl) + Eof();
  WriteCompound(dir / "shared.xls", u"Workbook", globals + sheet);
  // The last record of a stream is an anchor with nothing after it.
  WriteCompound(dir / "end.xls", u"Workbook", globals + Bof(0x0600, 0x10) + formula(7, 0, 3, exp70));
  RunResult r = Filter(dir / "shared.xls", dir / "shared.ks");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadAll(dir / "shared.ks");
  const char* const lines[] = {
      "A!B1; 2  =A:A1*2\nFormula: 501\n",                         // the anchor: the whole formula and its id
      "A!B2. 4  501\n",                                           // a later cell of the block
      "A!B6: Problem in formula:  Value (7)",                     // SHRFMLA missing
      "A!C6: Problem in formula:  Value (8)",                     // SHRFMLA cut short
      "A!D4: Problem in formula:  Value (9)  =???\n",             // no such name
      "A!E4; 2  =2\n",                                            // a name's definition in place
      "A!F4: Problem in formula:  Value (5)",                     // a name defined by itself
      "A!C1; 5  ~A:C1..A:C2~  =A:A1..A:A2*2\n",                   // the array's master
      "A!C2: 6\n",                                               // a cell of the array keeps its value
      "A!D10; 11  =Predict(A:D$9,A:$A$1,A:$C10)\nFormula: 502\n",  // the data table
      "A!D11. 12  502\n",                                         // a later cell of the table
      "HlineCount 1\nFlineCount 2\nHleftText 0\nHFATTRS (P10,TF0,FG0|)\nHFTEXT :Page #p\n",
      "HrightText 0\nHFATTRS (B,P14,TF1,FG0|)\nHFTEXT :Printed #d\n",
      "FcentText 0\nHFATTRS (P10,TF0,FG0|)\nHFTEXT :A\n",
      "FcentText 1\nHFATTRS (P10,TF0,FG0|)\nHFTEXT :B\n",
  };
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  size_t reports = 0;
  for (size_t at = r.err.find("Error reading file."); at != std::string::npos; at = r.err.find("Error reading file.", at + 1))
    ++reports;
  EXPECT_EQ(reports, 2u) << r.err;
  EvalSheet book;
  EXPECT_EQ(LoadPellum(book.ctx, (dir / "shared.ks").c_str(), 0, 0, 0), 0);
  EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
  r = Filter(dir / "end.xls", dir / "end.ks");
  EXPECT_NE(r.err.find("Error reading file."), std::string::npos) << r.err;
  EXPECT_NE(ReadAll(dir / "end.ks").find("A!A8: Problem in formula:  Value (3)"), std::string::npos) << ReadAll(dir / "end.ks");
}

TEST_F(XlsBook, BadAndRefusedWorkbooks) {
  const fs::path good = Made("biff8");
  const std::string stream = WorkbookStream(good);
  ASSERT_GT(stream.size(), 10000u);
  const std::vector<size_t> records = Records(stream);
  auto find = [&](int type) {
    for (size_t at : records)
      if (RecordType(stream, at) == type) return at;
    return std::string::npos;
  };

  std::ofstream(dir / "plain.xls") << "not a compound file at all";
  WriteCompound(dir / "nobook.xls", u"Other", stream);
  // Cut inside the record after the first BOF; a first record too long.
  WriteCompound(dir / "short.xls", u"Workbook", stream.substr(0, 10));
  std::string longFirst = stream;
  longFirst[2] = char(0x01);
  longFirst[3] = char(0x20);
  WriteCompound(dir / "longfirst.xls", u"Workbook", longFirst);
  // A record whose body runs past the stream: what came before is kept.
  size_t cut = std::string::npos;
  int labels = 0;
  for (size_t at : records)
    if (RecordType(stream, at) == 0x00FD && ++labels == 10) cut = at + 6;
  ASSERT_NE(cut, std::string::npos);
  WriteCompound(dir / "past.xls", u"Workbook", stream.substr(0, cut));
  // The stream's second half zeroed, and the stream cut at 512 bytes: both end
  // before their last EOF.
  std::string zeroed = stream;
  std::fill(zeroed.begin() + long(zeroed.size() / 2), zeroed.end(), '\0');
  WriteCompound(dir / "zeroed.xls", u"Workbook", zeroed);
  WriteCompound(dir / "cut512.xls", u"Workbook", stream.substr(0, 512));
  const size_t sst = find(0x00FC);
  ASSERT_NE(sst, std::string::npos);
  // An SST that counts more strings than its body holds.
  std::string counted = stream;
  counted[sst + 4 + 4] = char(0xFF);
  counted[sst + 4 + 5] = char(0xFF);
  WriteCompound(dir / "counted.xls", u"Workbook", counted);
  // FILEPASS after the first BOF.
  const size_t second = records[1];
  std::string locked = stream.substr(0, second) + std::string("\x2F\x00\x06\x00\x00\x00\x01\x00\x01\x00", 10) +
                       stream.substr(second);
  WriteCompound(dir / "locked.xls", u"Workbook", locked);
  // A version word no reader knows; a chart as the whole stream.
  std::string newer = stream;
  newer[4] = 0;
  newer[5] = 7;
  WriteCompound(dir / "newer.xls", u"Workbook", newer);
  std::string chart = stream;
  chart[6] = 0x20;
  chart[7] = 0;
  WriteCompound(dir / "chart.xls", u"Workbook", chart);

  const struct {
    const char* file;
    int status;
    const char* message;
  } cases[] = {
      {"plain.xls", 1, "Not an Excel Workbook"},
      {"nobook.xls", 1, "Not an Excel Workbook"},
      {"short.xls", 1, "Unsupported Excel File."},
      {"longfirst.xls", 1, "Unsupported Excel File."},
      {"past.xls", 1, "The workbook stream ends before its last sheet does; the part read is written."},
      {"zeroed.xls", 1, "The workbook stream ends before its last sheet does; the part read is written."},
      {"cut512.xls", 1, "The workbook stream ends before its last sheet does; the part read is written."},
      {"counted.xls", 0, "The shared string table holds fewer strings than it counts."},
      {"locked.xls", 1, "File is password protected.  Unable to open"},
      {"newer.xls", 1, "Unsupported Excel File."},
      {"chart.xls", 1, "Excel Chart Import Not Supported..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path out = dir / (std::string(c.file) + ".ks");
    RunResult r = Filter(dir / c.file, out);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.status) {
      EXPECT_NE(r.err.find("kvxls_main returned 1"), std::string::npos) << r.err;
    }
    // Whatever was written is a whole dump.
    const std::string text = ReadAll(out);
    if (!text.empty()) {
      EXPECT_EQ(text.substr(text.size() - 34), "Spreadsheet End\n*END SPREADSHEETS\n");
    }
  }
  // The cells before the cut are there; a locked book has none.
  EXPECT_NE(ReadAll(dir / "past.xls.ks").find("A!F11: string number 6 "), std::string::npos);
  EXPECT_EQ(ReadAll(dir / "past.xls.ks").find("A!F12:"), std::string::npos);
  EXPECT_NE(ReadAll(dir / "counted.xls.ks").find("A!F5: string number 0 "), std::string::npos);
  EXPECT_EQ(ReadAll(dir / "locked.xls.ks").find("A!A1"), std::string::npos);
}

// A record whose body is too short for its fields is passed over, whatever the
// record: the rest of the workbook converts and the run succeeds. A cut cell is
// left out; the cell after it is there.
TEST_F(XlsBook, RecordsCutShortArePassedOver) {
  const fs::path book = Made("biff8");
  const std::string stream = WorkbookStream(book);
  const std::vector<size_t> records = Records(stream);
  auto cellLines = [](const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find(") A!"); at != std::string::npos; at = text.find(") A!", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(Filter(book, dir / "whole.ks").status, 0);
  const size_t wholeCells = cellLines(ReadAll(dir / "whole.ks"));
  ASSERT_GT(wholeCells, 20u);
  const struct {
    int type;
    const char* name;
  } cuts[] = {{0x0203, "NUMBER"},  {0x00FD, "LABELSST"}, {0x0006, "FORMULA"}, {0x027E, "RK"},
              {0x0208, "ROW"},     {0x007D, "COLINFO"},  {0x00E0, "XF"},      {0x0031, "FONT"},
              {0x0200, "DIMENSIONS"}, {0x00A1, "SETUP"}, {0x023E, "WINDOW2"}, {0x041E, "FORMAT"},
              {0x00FC, "SST"},     {0x0017, "EXTERNSHEET"}, {0x01AE, "SUPBOOK"}, {0x0018, "NAME"}};
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.name);
    size_t at = std::string::npos;
    for (size_t r : records)
      if (RecordType(stream, r) == c.type) {
        at = r;
        break;
      }
    ASSERT_NE(at, std::string::npos);
    const size_t length = uint8_t(stream[at + 2]) | uint8_t(stream[at + 3]) << 8;
    // Each cut keeps fewer bytes than the record's fixed part.
    for (size_t kept : {size_t(0), size_t(1), std::min<size_t>(length - 1, 5)}) {
      std::string cut = stream.substr(0, at) + Rec(c.type, stream.substr(at + 4, kept)) + stream.substr(at + 4 + length);
      const fs::path in = dir / "cut.xls", out = dir / "cut.ks";
      WriteCompound(in, u"Workbook", cut);
      RunResult r = Filter(in, out);
      EXPECT_EQ(r.status, 0) << kept << r.err;
      const std::string text = ReadAll(out);
      ASSERT_GE(text.size(), 34u) << kept;
      EXPECT_EQ(text.substr(text.size() - 34), "Spreadsheet End\n*END SPREADSHEETS\n") << kept;
      EXPECT_GE(cellLines(text) + 1, wholeCells) << kept;
      if (c.type == 0x0203 || c.type == 0x00FD || c.type == 0x0006 || c.type == 0x027E) {
        const int row = uint8_t(stream[at + 4]) | uint8_t(stream[at + 5]) << 8, column = uint8_t(stream[at + 6]);
        ASSERT_LT(column, 26);
        const std::string cell = "A!" + std::string(1, char('A' + column)) + std::to_string(row + 1) + ":";
        EXPECT_EQ(text.find(cell), std::string::npos) << cell << " " << kept;
      }
    }
  }
}

// The cells an embedded workbook shows (its OLESIZE record) are named "OLE_VIEW" on
// the active sheet, once, and the sheets show no grid lines.
TEST_F(XlsBook, EmbeddedViewIsNamedOnTheActiveSheet) {
  const std::string window1 = Rec(0x003D, W({0, 0, 9000, 4000, 0x38, 1, 0, 1, 600}));
  const std::string oleSize = Rec(0x00DE, W({0, 1, 4}) + std::string{1, 3});
  const std::string sheet = Bof(0x0600, 0x10) + Number(0, 0, 1) + Eof();
  const std::string chart = Bof(0x0600, 0x20) + Number(5, 5, 55) + Eof();
  // An active chart sheet shows A1 to V9 of itself, OLESIZE or not.
  const struct {
    std::string records;
    int secondType;
    const char* view;
    const char* symbols;  // of the active worksheet: its grid flag
  } cases[] = {{oleSize + window1 + window1, 0, "B:B2..B:D5", "1 12 12 0 "},
               {window1, 0, nullptr, "1 12 12 1 "},
               {oleSize + window1, 2, "B:A1..B:V9", nullptr}};
  for (const auto& c : cases) {
    const std::string globals = Bof(0x0600, 5) + c.records + BoundSheet("First", 0) + BoundSheet("Second", c.secondType) + Eof();
    WriteCompound(dir / "embedded.xls", {{u"Workbook", globals + sheet + (c.secondType ? chart : sheet)}});
    RunResult r = Filter(dir / "embedded.xls", dir / "embedded.ks");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadAll(dir / "embedded.ks");
    size_t count = 0;
    for (size_t at = 0; (at = text.find("Name: .OLE_VIEW.", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, c.view ? 1u : 0u) << text;
    if (c.view) {
      EXPECT_NE(text.find(std::string("Named Range, Name: .OLE_VIEW. Coordinate: ") + c.view + "\n"), std::string::npos)
          << text;
    }
    if (c.symbols) {
      EXPECT_NE(text.find(std::string("Symbols -$- - - 1 0 46 44 ") + c.symbols), std::string::npos) << text;
    }
  }
}

TEST_F(XlsBook, StreamsMadeRecordByRecord) {
  // Globals naming a worksheet, a chart sheet and another worksheet; the first
  // holds an embedded chart between its cells; an SST in four pieces; a CONTINUE
  // after a cell record is passed over, and 0x0601 has no row.
  std::string sstBody = std::string("\x03\0\0\0\x03\0\0\0", 8) + W({4}) + std::string(1, 0) + "ab";
  const std::string sst = Rec(0x00FC, sstBody) + Rec(0x003C, std::string{1, 'c', 0, 'd', 0}) +
                          Rec(0x003C, W({1}) + std::string(1, 0) + "e") + Rec(0x003C, W({1}) + std::string(1, 0) + "f");
  const std::string globals = Bof(0x0600, 5) + BoundSheet("First", 0) + BoundSheet("Chart", 2) +
                              BoundSheet("Third", 0) + sst + Eof();
  const std::string first = Bof(0x0600, 0x10) + Number(0, 0, 1) + Bof(0x0600, 0x20) + Number(9, 9, 99) + Eof() +
                            Rec(0x003C, "zz") + Rec(0x0601, "zz") + Number(1, 0, 2) +
                            Rec(0x00FD, W({2, 0, 0, 1, 0})) + Eof();
  // (The first string, "abcd", switches to 16-bit characters in its CONTINUE.)
  const std::string chart = Bof(0x0600, 0x20) + Number(5, 5, 55) + Eof();
  const std::string third = Bof(0x0600, 0x10) + Number(0, 1, 3) + Rec(0x00FD, W({0, 0, 0, 2, 0})) +
                            Rec(0x00FD, W({1, 0, 0, 0, 0})) + Eof();
  // Both stream names: the workbook's is read.
  WriteCompound(dir / "made.xls", {{u"Workbook", globals + first + chart + third}, {u"Book", Bof(0x0700, 5)}});
  RunResult r = Filter(dir / "made.xls", dir / "made.ks");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Found Excel Chart Sheet"), std::string::npos) << r.out;
  const std::string text = ReadAll(dir / "made.ks");
  const size_t cells = text.find("END TYPEFACE TABLE\n") + 19;
  // Each worksheet ends with its view section and its entry of the sheets table.
  // The active sheet's view holds the page setup, the defaults here, after the
  // workbook's symbols and calculation lines.
  auto view = [](const char* letter, const char* name) {
    const std::string setup =
        letter[0] != 'A' ? ""
                         : "View Start Page Setup Info\nPage Height: 11000\nPage Width: 8500\nPaper Type: 1\n"
                           "Print Headers: 1\nShow PageBreaks: 0\nHorz Center Align: 0\nVert Center Align: 0\n"
                           "Top Margin: 1000\nBottom Margin: 1000\nLeft Margin: 750\nRight Margin: 750\n"
                           "Double Sided: 0\nPrint GridLines: 0\nPrintToFit:0  Wide:1  Tall:1\nPrint Quality: 600\n"
                           "Print Start Page Number: -1\nPrint Scale Factor: 100\nPrint Draft Quality: 0\n"
                           "Print In Color: 0\nPrint Page Order: 0\nView End Page Setup Info\n";
    const std::string settings =
        letter[0] != 'A' ? "" : "Symbols -$- - - 1 0 46 44 1 12 12 1 0 2 \nCalculation Automatic\nCalculation Style N\n"
                               "Calc Type Conversion: 1\n";
    return settings + "View Start, Name: ~" + letter + ":~\nView Default Column Width 8\nView Default Row Height: 12\n" +
           setup + "View Rows Visible: 1-32767\nView Columns Visible: A-ZZ\nView End, Name: ~" + letter +
           ":~\nSHEETS TABLE\nSheet " + letter + ": ~" + name + "~\nEND SHEETS TABLE\n";
  };
  // The chart sheet's chart covers columns A to I and rows 1 to 22 of its sheet;
  // the embedded chart, which no OBJ record placed, is read and left out.
  std::string cellsText = text.substr(cells);
  const size_t chartAt = cellsText.find("Graphic Obj Start: ~Chart 1~\n"),
               chartEnd = cellsText.find("Chart Name: ~Chart 1~\nChart End\n");
  ASSERT_NE(chartAt, std::string::npos) << cellsText;
  ASSERT_NE(chartEnd, std::string::npos) << cellsText;
  const std::string chartObject = cellsText.substr(chartAt, chartEnd - chartAt);
  for (const char* line : {"Object Type: Chart\n", "Top Corner B:A1 xoff = 0.000000 yoff = 0.000000\n",
                           "Bot Corner B:I22 xoff = 0.000000 yoff = 0.000000\n", "Object Plane: B\n",
                           "*BEGIN GRAPHICS", "CHART \"Chart 1\"", "Graphic Obj End: ~Chart 1~\n"})
    EXPECT_NE(chartObject.find(line), std::string::npos) << line << chartObject;
  EXPECT_EQ(cellsText.find("Chart 2"), std::string::npos);
  cellsText.erase(chartAt, chartEnd + 32 - chartAt);
  EXPECT_EQ(cellsText, "(Gf||) A!A1: 1\n(Gf||) A!A2: 2\n('||) A!A3: e\n" + view("A", "First") +
                                    "(Gf||) C!B1: 3\n('||) C!A1: f\n('||) C!A2: abcd\n" + view("C", "Third") +
                                    "Spreadsheet End\n*END SPREADSHEETS\n");

  // A run of records with one progress text is reported once: the cells of the
  // first sheet before and after its chart, and the three of the third sheet.
  r = RunProgram({Program("kvhost"), "filter", KVXLS_LIBRARY, (dir / "made.xls").string(), (dir / "made.ks").string()});
  size_t reports = 0;
  for (size_t at = r.out.find("Processing Cells..."); at != std::string::npos;
       at = r.out.find("Processing Cells...", at + 1))
    ++reports;
  EXPECT_EQ(reports, 3u) << r.out;

  // Versions: 0x0580 is read as BIFF5; 0 gives the frame alone; a worksheet stream
  // stops before its first record.
  const struct {
    int version, type;
    const char* log;
  } versions[] = {{0x0580, 5, "Found Excel 5.0/95 File."}, {0, 5, ""}, {0x0500, 0x10, ""}};
  for (const auto& v : versions) {
    WriteCompound(dir / "v.xls", u"Book", Bof(v.version, v.type) + BoundSheet("S", 0) + Eof() + Bof(0x0500, 0x10) +
                                              Number(0, 0, 4) + Eof());
    r = Filter(dir / "v.xls", dir / "v.ks");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(v.log), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(dir / "v.ks").find("A!A1: 4") != std::string::npos, v.version == 0x0580) << v.version;
  }
}

// NAME records are read ahead: a name whose definition uses a later name, a name
// the spreadsheet cannot take, and a run of names that the end of the stream cuts
// off, which is reported and keeps the names before it.
TEST_F(XlsBook, NamesReadAheadBeforeTheFirstIsHandled) {
  auto name = [](const std::string& text, const std::string& tokens) {
    return Rec(0x0018, W({0}) + std::string{0, char(text.size())} + W({int(tokens.size()), 0, 0}) +
                           std::string(4, 0) + std::string(1, 0) + text + tokens);
  };
  auto formula = [](int row, int col, double value, const std::string& tokens) {
    std::string b = W({row, col, 0});
    b.append(reinterpret_cast<const char*>(&value), 8);
    return Rec(0x0006, b + W({0, 0, 0, int(tokens.size())}) + tokens);
  };
  // Alias = Rng before Rng = A1:A3 (a CONTINUE between them); Double = Rate*2
  // before Rate = 3; AB = 5; a cell of Double and of AB.
  const std::string names = name("Alias", std::string("\x23\x02\0\0\0", 5)) + Rec(0x003C, "zz") +
                            name("Rng", std::string("\x3B\0\0\0\0\x02\0\0\0\0\0", 11)) +
                            name("Double", std::string("\x23\x04\0\0\0\x1E\x02\0\x05", 9)) +
                            name("Rate", std::string("\x1E\x03\0", 3)) + name("AB", std::string("\x1E\x05\0", 3));
  const std::string sheet = Bof(0x0600, 0x10) + formula(0, 0, 6, std::string("\x23\x03\0\0\0", 5)) +
                            formula(1, 0, 5, std::string("\x23\x05\0\0\0", 5)) + Eof();
  const std::string books = Rec(0x01AE, W({1, 0x0401})) + Rec(0x0017, W({1, 0, 0, 0}));
  WriteCompound(dir / "names.xls", u"Workbook",
                Bof(0x0600, 5) + BoundSheet("First", 0) + books + names + Eof() + sheet);
  RunResult r = Filter(dir / "names.xls", dir / "names.ks");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("NOTE:AB renamed to ___AB because it was an invalid range name"), std::string::npos) << r.err;
  for (const char* n : {"Double", "Rate"})
    EXPECT_NE(r.err.find(std::string("NOTE:") + n + " is an expression not a range, expression substituted."),
              std::string::npos) << r.err;
  const std::string text = ReadAll(dir / "names.ks");
  for (const char* range : {"Alias", "Rng"})
    EXPECT_NE(text.find(std::string("Named Range, Name: .") + range + ". Coordinate: A:A1..A:A3\n"), std::string::npos)
        << text;
  EXPECT_NE(text.find("A!A1; 6  =3*2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("A!A2; 5  =5\n"), std::string::npos) << text;
  EvalSheet book;
  EXPECT_EQ(LoadPellum(book.ctx, (dir / "names.ks").c_str(), 0, 0, 0), 0);
  EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
  // The stream ends inside the run of names: a header with a body it lacks.
  const std::string cut = Bof(0x0600, 5) + BoundSheet("First", 0) + name("Rate", std::string("\x1E\x03\0", 3)) +
                          Rec(0x0018, std::string(40, 'x')).substr(0, 10);
  WriteCompound(dir / "cut.xls", u"Workbook", cut);
  r = Filter(dir / "cut.xls", dir / "cut.ks");
  EXPECT_NE(r.err.find("Error reading file."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NOTE:Rate is an expression"), std::string::npos) << r.err;
}

// Worksheets of BIFF3 and BIFF4, told by their BOF record, written record by record
// as no program at hand writes them: cells, formulas, widths, heights, frozen panes
// and page breaks reach the single view "A:", which has no cursor, top-left cell,
// header and footer (reported) or sheets table and writes its breaks as they are.
TEST_F(XlsBook, OlderWorksheetsAndTheirView) {
  for (int bofNumber : {0x0209, 0x0409}) {
    SCOPED_TRACE(bofNumber);
    const std::string label = Rec(0x0204, W({2, 0, 0, 2}) + "hi");
    // Formulas without the later versions' 4-byte field: A1+B2 and SUM(A1:B2), the
    // function number one byte in BIFF3 and two in BIFF4.
    auto formula = [&](int row, const std::string& tokens) {
      const double value = 3.5;
      std::string b = W({row, 2, 0});
      b.append(reinterpret_cast<const char*>(&value), 8);
      return Rec(bofNumber - 3, b + W({0, int(tokens.size())}) + tokens);
    };
    const std::string add = std::string("\x24\0\xC0\0\x24\x01\xC0\x01\x03", 9);
    const std::string sum = std::string("\x25\0\xC0\x01\xC0\0\x01\x22\x01\x04", 10) +
                            (bofNumber == 0x0409 ? std::string(1, 0) : "");
    const std::string stream =
        Rec(bofNumber, W({0, 0x10, 0})) + Rec(0x0200, W({0, 3, 0, 3, 0})) + Rec(0x0055, W({10})) +
        Rec(0x007D, W({1, 1, 2560, 0, 0, 0})) + Rec(0x007D, W({2, 2, 0, 0, 0, 0})) +
        Rec(0x0208, W({3, 0, 2, 400, 0, 0, 0, 15})) + Number(0, 0, 1) + Number(1, 1, 2.5) + label +
        formula(0, add) + formula(1, sum) + Rec(0x0014, std::string(1, 2) + "Hi") +
        Rec(0x023E, W({0x0A, 0, 0})) + Rec(0x0041, W({1, 2, 2, 1, 0})) + Rec(0x001B, W({1, 10})) +
        Rec(0x001D, std::string(1, 3) + W({4, 1, 0, 1}) + W({4, 4}) + std::string{1, 1}) + Eof();
    WriteCompound(dir / "old.xls", u"Book", stream);
    RunResult r = Filter(dir / "old.xls", dir / "old.ks");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadAll(dir / "old.ks");
    EXPECT_NE(r.err.find("NOTE:The worksheet's header and footer are not converted."), std::string::npos) << r.err;
    for (const char* line : {"A!A1: 1\n", "A!B2: 2.5\n", "A!A3: hi\n", "A!C1; 3.5  =A:A1+A:B2\n",
                             "A!C2; 3.5  =SUM(A:A1..A:B2)\n", "View Start, Name: ~A:~\n",
                             "View Default Column Width 10\n", "View Title Row: 1\n", "View Title Row: 2\n",
                             "View Title Column: A\n", "View Column Widths: B:9 ", "View Row Heights: 4: ",
                             "\nPage Breaks: 10 \n", "View Rows Visible: 3-32767\n", "View Columns Visible: B\n",
                             "View Columns Visible: D-ZZ\n", "View End, Name: ~A:~\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    for (const char* absent : {"View Page Breaks", "View Open Cell", "View Top Left", "SHEETS TABLE", "Symbols"})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    EvalSheet book;
    EXPECT_EQ(LoadPellum(book.ctx, (dir / "old.ks").c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(ssDumpReader().errors.empty()) << ssDumpReader().errors.front();
  }
}

}  // namespace

// The filter carries document code only: converting the sheets' shapes and charts
// (drawn through the graphics document and its text engine) maps no toolkit into the
// process. The dynamic loader names each library it maps.
TEST_F(XlsBook, ShapesAndChartsConvertWithoutTheToolkit) {
  for (const char* name : {"shapes97.xls", "charts97.xls"}) {
    SCOPED_TRACE(name);
    setenv("LD_DEBUG", "files", 1);
    const RunResult r = Filter(fs::path(KV_TEST_DATA) / name, dir / "out.ks");
    unsetenv("LD_DEBUG");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadAll(dir / "out.ks").find("Graphic Obj Start: ~"), std::string::npos);
    EXPECT_NE(r.err.find("file=libkvhost.so "), std::string::npos);
#if !defined(__SANITIZE_ADDRESS__)
    for (const char* lib : {"libgdk-x11-2.0.so", "libgdk_pixbuf-2.0.so", "libpango-1.0.so", "libcairo.so"})
      EXPECT_EQ(r.err.find(std::string("file=") + lib), std::string::npos) << lib;
#endif
  }
#if defined(__SANITIZE_ADDRESS__)
  // The address checker's link keeps every library named on it, used or not: there
  // the filter is checked to call none of the toolkit's functions.
  const RunResult calls = RunProgram({"/bin/sh", "-c", std::string("nm -D -u ") + KVXLS_LIBRARY});
  ASSERT_EQ(calls.status, 0) << calls.err;
  for (const char* prefix : {" gdk_", " pango_", " cairo_", " XOpenDisplay"})
    EXPECT_EQ(calls.out.find(prefix), std::string::npos) << prefix;
#endif
}

TEST_F(XlsBook, SheetShapesAreFoundWhereBothWritersAnchorThem) {
  const fs::path lo = fs::path(KV_TEST_DATA) / "shapes97.xls", gnumeric = dir / "shapes8.xls";
  RunProgram({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", lo.string(), gnumeric.string()});
  for (const fs::path& book : {lo, gnumeric}) {
    SCOPED_TRACE(book.string());
    const fs::path dump = dir / "shapes.ks";
    RunResult r = Filter(book, dump);
    ASSERT_EQ(r.status, 0) << r.err;
    // Each shape is a graphics document of its own, placed at the cells it spans on
    // its sheet, the first drawing of each sheet and the later ones alike.
    const std::string text = ReadAll(dump);
    const struct {
      const char* name;
      const char* corner;
      const char* kind;
    } shapes[] = {{"A:Rectangle 1", "Top Corner A:B3 ", ".RECT AT"},
                  {"A:Oval 2", "Top Corner A:A7 ", ".ELL AT"},
                  {"B:Rectangle 1", "Top Corner B:A1 ", ".RECT AT"}};
    for (const auto& s : shapes) {
      const size_t begin = text.find(std::string("Graphic Obj Start: ~") + s.name + "~\n"),
                   end = text.find(std::string("Graphic Obj End: ~") + s.name + "~\n");
      ASSERT_NE(begin, std::string::npos) << s.name;
      ASSERT_NE(end, std::string::npos) << s.name;
      const std::string object = text.substr(begin, end - begin);
      EXPECT_NE(object.find("Object Type: Graphics\n"), std::string::npos) << s.name;
      EXPECT_NE(object.find(s.corner), std::string::npos) << s.name << object;
      EXPECT_NE(object.find(s.kind), std::string::npos) << s.name << object;
    }
    EXPECT_EQ(text.find("Unknown object"), std::string::npos);
  }
}

namespace {

// The chart definition lines of a dump: those between each "Chart Name" line and
// its "Chart End".
std::vector<std::string> ChartLines(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Chart Name: ", 0) == 0) inside = true;
    if (inside) lines.push_back(line);
    if (line == "Chart End") inside = false;
  }
  return lines;
}

// ssconvert's reading of a workbook's chart series: each series' values and
// categories as the dump writes ranges ("Sheet1!$B$2:$B$4" is "A:B2..A:B4").
std::vector<std::pair<std::string, std::string>> SsconvertSeries(const fs::path& xls, const fs::path& scratch) {
  RunProgram({"/usr/bin/ssconvert", xls.string(), scratch.string()});
  const std::string xml = CommandOutput("zcat " + scratch.string());
  const std::regex dimension("<dimension id=\"([01])\" type=\"GnmGODataVector\">Sheet1!\\$([A-Z]+)\\$([0-9]+):\\$([A-Z]+)\\$([0-9]+)<");
  std::vector<std::pair<std::string, std::string>> series;
  std::string categories;
  for (std::sregex_iterator it(xml.begin(), xml.end(), dimension), end; it != end; ++it) {
    const std::smatch& m = *it;
    const std::string range = "A:" + m[2].str() + m[3].str() + "..A:" + m[4].str() + m[5].str();
    if (m[1] == "0") categories = range;
    else series.push_back({range, categories});
  }
  return series;
}

}  // namespace

// The embedded chart of LibreOffice's workbook and of ssconvert's rewrite of it:
// the series and their ranges are those ssconvert reads from the same file, and
// the chart is embedded as a graphics document holding a group per series.
TEST_F(XlsBook, ChartSeriesAreTheOnesSsconvertReads) {
  const fs::path lo = fs::path(KV_TEST_DATA) / "charts97.xls", gnumeric = dir / "charts8.xls";
  RunProgram({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", lo.string(), gnumeric.string()});
  for (const fs::path& book : {lo, gnumeric}) {
    SCOPED_TRACE(book.string());
    const fs::path dump = dir / "charts.ks";
    RunResult r = Filter(book, dump);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Importing Chart 1..."), std::string::npos) << r.out;
    const std::string text = ReadAll(dump);
    const auto theirs = SsconvertSeries(book, dir / "charts.gnumeric");
    ASSERT_EQ(theirs.size(), 2u);
    std::vector<std::pair<std::string, std::string>> ours;
    std::string categories;
    const std::regex group("Chart Group [0-9]+: (\\S+) ~(Data Group|Axis Labels)~ .*");
    for (const std::string& line : ChartLines(text)) {
      std::smatch m;
      if (line.rfind("Chart Series: ", 0) == 0) categories = line.substr(14);
      if (std::regex_match(line, m, group) && m[2] == "Data Group") ours.push_back({m[1], ""});
    }
    for (auto& s : ours) s.second = categories;
    EXPECT_EQ(ours, theirs);
    EXPECT_NE(text.find("Top Corner A:C3"), std::string::npos);
    const XlsChartSummary chart = ReadEmbeddedChart(text, (dir / "chart.kg").string());
    ASSERT_EQ(chart.status, 0);
    ASSERT_EQ(chart.chartCount, 1);
    EXPECT_EQ(chart.name, "Chart 1");
    EXPECT_EQ(chart.seriesTypes.size(), 2u);
  }
}

// Chart sheets made record by record: chart kinds and series types, the colours
// handed to the series in turn, titles, records named by their number without
// the version bits, and a substream cut before its end.
TEST_F(XlsBook, ChartRecordsMadeRecordByRecord) {
  auto area = [](int column) {
    // An area reference of rows 2 to 4 of one column, absolute.
    return std::string{0x25} + W({1, 3, column, column});
  };
  auto ai = [&](int target, int column) {
    const std::string formula = area(column);
    return Rec(0x1051, std::string{char(target), 2} + W({0, 0, int(formula.size())}) + formula);
  };
  auto series = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Rec(0x1003, W({1, 1, 3, 3})) + ai(1, i + 1) + (i == 0 ? ai(2, 0) : "");
    return s;
  };
  const std::string seriesText = Rec(0x100D, W({0}) + std::string{6, 0} + std::string("S\0a\0l\0e\0s\0,\0", 12));
  const struct Case {
    const char* name;
    std::string records;
    bool ends;
    int kind, type, groups;
    std::vector<int> colours;
    const char* title;
  } cases[] = {
      {"eight bar series", series(8) + Rec(0x1017, W({0, 150, 0})), true, 1, 2, 8, {8, 13, 18, 23, 28, 33, 38, 9}, ""},
      {"percent bars", series(2) + Rec(0x1017, W({0, 150, 6})), true, 7, 18, 2, {8, 13}, ""},
      {"stacked bars", series(2) + Rec(0x1017, W({0, 150, 2})), true, 1, 10, 2, {8, 13}, ""},
      {"stacked areas", series(2) + Rec(0x101A, W({1})), true, 5, 12, 2, {8, 13}, ""},
      {"pie", series(1) + Rec(0x1019, W({0, 0})), true, 0, 8, 1, {8}, ""},
      {"title without its comma", seriesText + Rec(0x1027, W({1, 0, 0})) + series(1) + Rec(0x1017, W({0, 150, 0})), true,
       1, 2, 1, {8}, "Sales"},
      {"palette by a number with a version bit, a record past the table",
       Rec(0x0892, W({1}) + std::string("\x11\x22\x33\0", 4)) + Rec(0x1068, "zz") + series(1) +
           Rec(0x1017, W({0, 150, 0})),
       true, 1, 2, 1, {8}, ""},
      {"cut before its end", series(2) + Rec(0x1017, W({0, 150, 0})), false, 1, 2, 2, {8, 13}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string globals = Bof(0x0600, 5) + BoundSheet("Data", 0) + BoundSheet("Chart", 2) + Eof();
    const std::string data = Bof(0x0600, 0x10) + Number(1, 1, 5) + Eof();
    const std::string chart = Bof(0x0600, 0x20) + c.records + (c.ends ? Eof() : "");
    WriteCompound(dir / "chart.xls", {{u"Workbook", globals + data + chart}});
    RunResult r = Filter(dir / "chart.xls", dir / "chart.ks");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Error Reading File") == std::string::npos, c.ends) << r.err;
    const std::string text = ReadAll(dir / "chart.ks");
    const std::vector<std::string> lines = ChartLines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Chart Name: ~Chart 1~");
    EXPECT_EQ(lines.back(), "Chart End");
    // The first series' categories follow its values, and count as a series.
    EXPECT_EQ(lines[1], "Chart Group 0: B:B2..B:B4 ~Data Group~ ~data 0~ ~~");
    EXPECT_EQ(lines[2], "Chart Series: B:A2..B:A4");
    if (c.groups > 1) {
      EXPECT_EQ(lines[4], "Chart Group 2: B:C2..B:C4 ~Data Group~ ~data 1~ ~~");
    }
    const XlsChartSummary doc = ReadEmbeddedChart(text, (dir / "chart.kg").string());
    ASSERT_EQ(doc.status, 0);
    ASSERT_EQ(doc.chartCount, 1);
    EXPECT_EQ(doc.kind, c.kind);
    EXPECT_EQ(doc.seriesTypes, std::vector<int>(size_t(c.groups), c.type));
    EXPECT_EQ(doc.fillColours, c.colours);
    EXPECT_EQ(doc.title, c.title);
  }
}

// Pictures of a workbook LibreOffice writes from a flat workbook the test makes
// (a PNG twice and a JPEG): each becomes a graphics document at its cells holding
// the picture at the pixel size ImageMagick reads from its source; the picture
// store is drawn once, and the PNG's two objects embed the same document.
TEST_F(XlsBook, PicturesHaveTheirSourcesPixelSizes) {
  const fs::path png = dir / "red.png", jpeg = dir / "blue.jpg";
  CommandOutput("ppmmake red 40 30 | pnmtopng > " + png.string() + " 2>/dev/null");
  CommandOutput("ppmmake blue 24 16 | ppmtojpeg > " + jpeg.string() + " 2>/dev/null");
  auto frame = [](const char* x, const fs::path& file) {
    return std::string("<draw:frame svg:x=\"") + x + "\" svg:y=\"0.5in\" svg:width=\"1in\" svg:height=\"0.75in\">"
           "<draw:image><office:binary-data>" + CommandOutput("base64 -w0 " + file.string()) +
           "</office:binary-data></draw:image></draw:frame>";
  };
  const fs::path flat = dir / "pictures.fods";
  std::ofstream(flat) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                         "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
                         "<office:spreadsheet><table:table table:name=\"Sheet1\"><table:shapes>"
                      << frame("1in", png) << frame("3in", jpeg) << frame("5in", png)
                      << "</table:shapes><table:table-row><table:table-cell office:value-type=\"float\" "
                         "office:value=\"1\"/></table:table-row></table:table></office:spreadsheet></office:body>"
                         "</office:document>\n";
  CommandOutput("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                " --headless --infilter='OpenDocument Spreadsheet Flat XML' --convert-to 'xls:MS Excel 97' --outdir " +
                dir.string() + " " + flat.string() + " >/dev/null 2>&1");
  const fs::path xls = dir / "pictures.xls";
  ASSERT_TRUE(fs::exists(xls));
  RunResult r = Filter(xls, dir / "pictures.ks");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadAll(dir / "pictures.ks");
  auto size = [](const fs::path& f) { return CommandOutput("identify -format '%w %h' " + f.string()); };
  // Each picture object's document, in sheet order, and the size of its image.
  std::vector<std::string> documents, sizes;
  const std::regex pixels("WIDTH ([0-9]+) HEIGHT ([0-9]+)");
  for (size_t at = 0; (at = text.find("Graphic Obj Start: ~A:Picture ", at)) != std::string::npos; ++at) {
    const size_t begin = text.find("*BEGIN GRAPHICS", at), end = text.find("*END GRAPHICS", begin);
    ASSERT_NE(end, std::string::npos);
    documents.push_back(text.substr(begin, end - begin));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(documents.back(), m, pixels)) << documents.back();
    sizes.push_back(m[1].str() + " " + m[2].str());
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{size(png), size(jpeg), size(png)}));
  ASSERT_EQ(documents.size(), 3u);
  EXPECT_EQ(documents[0], documents[2]);
  EXPECT_EQ(text.find("Unknown object"), std::string::npos);
  size_t logged = 0;
  for (size_t at = 0; (at = r.out.find("(Picture)", at)) != std::string::npos; ++at) ++logged;
  EXPECT_EQ(logged, 3u) << r.out;
}

namespace {

// An Office-drawing record: header and body.
std::string DrawRec(int verInst, int type, const std::string& body) {
  const uint32_t n = uint32_t(body.size());
  return W({verInst, type, int(n & 0xFFFF), int(n >> 16)}) + body;
}

// A sheet's drawing of one shape anchored from B3 to D6, and the OBJ record of an
// embedded object made by the application, its data in storage 0x2A.
std::string EmbeddedObjectRecords(const std::string& app) {
  const std::string drawing =
      DrawRec(15, 0xF004, DrawRec(0x12, 0xF00A, W({1025, 0, 0xA00, 0})) + DrawRec(0, 0xF010, W({0, 1, 100, 2, 50, 3, 0, 5, 0})));
  std::string formula = std::string(14, '\0') + W({int(app.size())}) + std::string(1, '\0') + app;
  if (app.size() % 2 == 0) formula += std::string(1, '\0');
  formula += W({0x2A, 0});
  const std::string obj = W({0x15, 18, 8, 1, 0x6011, 0, 0, 0, 0, 0, 0}) + W({9, int(formula.size())}) + formula + W({0, 0});
  return Rec(0x00EC, drawing) + Rec(0x005D, obj);
}

}  // namespace

// A Word document LibreOffice writes and a workbook ssconvert writes, each held in
// a workbook's object storage: the host runs each through its own filter and the
// dump embeds the converted document at the object's cells, its text readable; a
// storage that is not there leaves a warning at the end of the sheet instead.
TEST_F(XlsBook, EmbeddedDocumentsGoThroughTheirFilters) {
  std::ofstream(dir / "letter.txt") << "Quarterly letter to the shareholders\n";
  CommandOutput("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                " --headless --convert-to 'doc:MS Word 97' --outdir " + dir.string() + " " +
                (dir / "letter.txt").string() + " >/dev/null 2>&1");
  ASSERT_TRUE(fs::exists(dir / "letter.doc"));
  std::ofstream(dir / "inner.csv") << "alpha,42\nbeta,7\n";
  RunProgram({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", (dir / "inner.csv").string(),
              (dir / "inner.xls").string()});
  ASSERT_TRUE(fs::exists(dir / "inner.xls"));
  CompoundStreams word;
  for (const std::u16string name : {u"WordDocument", u"1Table", u"Data"}) {
    std::string bytes = CompoundStream(dir / "letter.doc", name);
    if (!bytes.empty()) word.push_back({name, std::move(bytes)});
  }
  const struct Case {
    const char* name;
    const char* app;
    CompoundStreams storage;  // empty: no storage for the object
    const char* type;         // of the embedded document; null: none embedded
    const char* begins;       // the converted document's first line
    const char* words;
  } cases[] = {
      {"Word document", "Word.Document.8", word, "Dedir", nullptr, "Quarterly letter to the shareholders"},
      {"workbook", "Excel.Sheet.8", {{u"Workbook", WorkbookStream(dir / "inner.xls")}}, "Sheet", "*BEGIN SPREADSHEETS",
       "alpha"},
      {"no storage", "Word.Document.8", {}, nullptr, nullptr, nullptr},
  };
  const fs::path temp = dir / "temp";
  fs::create_directories(temp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The word processor's filter measures its text with the display's fonts.
    if (std::string(c.app).rfind("Word", 0) == 0 && c.type && !getenv("DISPLAY")) continue;
    const std::string globals = Bof(0x0600, 5) + BoundSheet("Data", 0) + Eof();
    const std::string sheet = Bof(0x0600, 0x10) + Number(0, 0, 1) + EmbeddedObjectRecords(c.app) + Eof();
    const fs::path book = dir / "holder.xls", dump = dir / "holder.ks";
    WriteCompound(book, {{u"Workbook", globals + sheet}}, c.storage.empty() ? u"" : u"MBD0000002A", c.storage);
    setenv("TMPDIR", temp.c_str(), 1);
    const RunResult r = Filter(book, dump);
    unsetenv("TMPDIR");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadAll(dump);
    // The object is named by its application.
    const std::string label = std::string("A:Picture 1 (") + c.app + ")";
    const size_t begin = text.find("Graphic Obj Start: ~" + label + "~\n"), end = text.find("Graphic Obj End: ~" + label + "~");
    if (!c.type) {
      EXPECT_EQ(begin, std::string::npos) << text;
      EXPECT_NE(text.find("WARNING: Unknown object, A:Picture 1, was at A:B3."), std::string::npos)
          << text << r.err;
      continue;
    }
    ASSERT_NE(begin, std::string::npos) << text << r.err;
    ASSERT_NE(end, std::string::npos);
    const std::string object = text.substr(begin, end - begin);
    EXPECT_NE(object.find(std::string("Object Type: ") + c.type + "\n"), std::string::npos) << object;
    EXPECT_NE(object.find("Top Corner A:B3 "), std::string::npos) << object;
    EXPECT_NE(object.find(c.words), std::string::npos) << object;
    if (c.begins) {
      EXPECT_NE(object.find(std::string("\n") + c.begins), std::string::npos) << object;
    }
    EXPECT_NE(r.out.find("Embedding " + label + " (Native Object)"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(temp));
  }
}
