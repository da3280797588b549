// The cell data, structure and file built-ins through the host program: "kvhost call
// -m libsheet" on dumps that sheetimp made from SYLK files ssconvert wrote; the saved
// document exported by sheetexp and recalculated by ssconvert gives our values, the
// sorted rows are GNU sort's, the series and tables the arithmetic's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>

#include "kvcalltool.h"

namespace {

using namespace kvcalltool;


// The saved dump as SYLK (sheetexp) recalculated by Gnumeric, as CSV numbers. SYLK
// holds the first sheet: the error file names the first cell of a later sheet it
// leaves out (leftOut), or says 0 when there is none.
std::vector<std::vector<double>> theirs(const TempDir& dir, const std::string& dump, const char* leftOut = nullptr) {
  const std::string bin = KV_BIN_DIR;
  EXPECT_EQ(std::system((bin + "/sheetexp -X" + bin + "/sheets.strfl -E" + quote(dir / "back.err") + " -a" +
                         quote(dump) + " -s" + quote(dir / "back.slk") + " >/dev/null 2>&1").c_str()), 0);
  const std::string error = readAll(dir / "back.err");
  if (leftOut)
    EXPECT_NE(error.find(std::string("The cell ") + leftOut + " is on a sheet after the first"), std::string::npos)
        << error;
  else
    EXPECT_EQ(error, "0\n");
  EXPECT_EQ(std::system(("ssconvert --recalc -T Gnumeric_stf:stf_csv " + quote(dir / "back.slk") + " " +
                         quote(dir / "back.csv") + " >/dev/null 2>&1").c_str()), 0);
  return csvNumbers(readAll(dir / "back.csv"));
}

// Every cell of our range array equals Gnumeric's value (empty cells are null).
void expectSameValues(KelData ours, const std::vector<std::vector<double>>& rows, int nRows, int nCols) {
  for (int r = 0; r < nRows; ++r)
    for (int c = 0; c < nCols; ++c) {
      const KelData v = KvArrayElement(KvArrayElement(ours, r), c);
      const bool theyHave = r < int(rows.size()) && c < int(rows[r].size()) && !std::isnan(rows[r][c]);
      if (v == KV_NULL) {
        EXPECT_FALSE(theyHave) << r << "," << c;
      } else {
        ASSERT_TRUE(theyHave) << r << "," << c;
        EXPECT_NEAR(KvFloatFromDataPtr(v), rows[r][c], 1e-12) << r << "," << c;
      }
    }
}

double at(KelData range, int r, int c) {
  const KelData v = KvArrayElement(KvArrayElement(range, r), c);
  return KvIsNumber(v) ? KvFloatFromDataPtr(v) : NAN;
}

using BuiltinCall = CallTest;

TEST_F(BuiltinCall, PutRangeShapesAndTheSavedDocumentRecalculateAsGnumericDoes) {
  const std::string dump = dumpOf(dir, "1,2,=A1+B1\n3,4,=A2*B2\n");
  // Saved by the macro itself, over a copy of the document.
  const std::string saved = dir / "saved.ks";
  ASSERT_EQ(std::system(("cp " + quote(dump) + " " + quote(saved)).c_str()), 0);
  CallRun r = kvcall("-v " + quote(saved) + " " +
                     calls({{"SS_PUT_RANGE@", arr({str("D1..D3"), arr({num(10), num(20), num(30), num(40)})})},
                            {"SS_PUT_RANGE@", arr({str("E1"), arr({num(5), num(6), num(7)})})},
                            // Three levels: sheet after sheet, a null sheet written nowhere.
                            {"SS_PUT_RANGE@",
                             arr({str("A1"), arr({arr({arr({num(7), num(8)})}), KV_NULL, arr({arr({num(100)})})})})},
                            {"SS_PUT_RANGE@", arr({str("A2..B2"), arr({num(0.5), str("=A1*3")})})},
                            {"SS_GET_RANGE_DATA@", arr({str("A1..E4")})},
                            {"SS_GET_CELL_DATA@", arr({str("C:A1")})},
                            {"SS_GET_CELL_DATA@", arr({str("B:A1")})},
                            {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<KelData> res = results(r.out);
  ASSERT_EQ(res.size(), 8u) << r.out;
  const KelData range = res[4];
  // The flat list runs down the three-row column and stops there; one cell takes one.
  EXPECT_EQ(at(range, 0, 3), 10);
  EXPECT_EQ(at(range, 2, 3), 30);
  EXPECT_TRUE(std::isnan(at(range, 3, 3)));
  EXPECT_EQ(at(range, 0, 4), 5);
  EXPECT_TRUE(std::isnan(at(range, 1, 4)));
  EXPECT_EQ(at(range, 0, 0), 7);
  EXPECT_EQ(at(range, 0, 2), 15);
  EXPECT_EQ(at(range, 1, 1), 21);  // a formula text is entered as typed
  EXPECT_EQ(KvFloatFromDataPtr(res[5]), 100);
  EXPECT_EQ(res[6], KV_NULL);
  expectSameValues(range, theirs(dir, saved, "C!A1"), 4, 5);
  for (KelData d : res) KvFreeData(d);
}

TEST_F(BuiltinCall, InsertsAndDeletesMoveCellsAndTheirReferencesAsGnumericReadsThem) {
  const std::string dump = dumpOf(dir, "1,2,=A1+B1\n3,4,=A2*B2\n5,6,=C1+C2\n");
  const struct {
    const char* name;
    std::string words;
    // The values of A1..E3 afterwards, row by row (NaN for empty).
    std::vector<std::vector<double>> expected;
  } cases[] = {
      {"two columns before B", calls({{"SS_INSERT@", arr({str("B"), num(2)})}}),
       {{1, NAN, NAN, 2, 3}, {3, NAN, NAN, 4, 12}, {5, NAN, NAN, 6, 15}}},
      {"two columns after B", calls({{"SS_INSERT@", arr({str("B"), num(2), num(1), num(1)})}}),
       {{1, 2, NAN, NAN, 3}, {3, 4, NAN, NAN, 12}, {5, 6, NAN, NAN, 15}}},
      {"a row before 2, then row 1 deleted",
       calls({{"SS_INSERT_ROWS@", arr({str("2"), num(1)})}, {"SS_DELETE_ROWS@", arr({str("1")})}}),
       {{NAN, NAN, NAN, NAN, NAN}, {3, 4, 12, NAN, NAN}, {5, 6, NAN, NAN, NAN}}},
      {"column A deleted by its text alone", calls({{"SS_DELETE@", arr({str("A")})}}),
       {{2, NAN, NAN, NAN, NAN}, {4, NAN, NAN, NAN, NAN}, {6, NAN, NAN, NAN, NAN}}},
      {"A1..B1 moved down one row", calls({{"SS_MOVE_CELLS_DOWN@", arr({str("A1..B1"), num(1)})}}),
       {{NAN, NAN, 3, NAN, NAN}, {1, 2, 12, NAN, NAN}, {3, 4, 15, NAN, NAN}, {5, 6, NAN, NAN, NAN}}},
      {"A2 deleted, the cells right of it moved left", calls({{"SS_MOVE_CELLS_LEFT@", arr({str("A2"), num(1)})}}),
       {{1, 2, 3, NAN, NAN}, {4, NAN, NAN, NAN, NAN}, {5, 6, NAN, NAN, NAN}}},
  };
  for (const auto& c : cases) {
    const std::string saved = dir / "saved.ks";
    CallRun r = kvcall("-v " + quote(dump) + " -save " + quote(saved) + " " + c.words + " + " +
                       calls({{"SS_GET_RANGE_DATA@", arr({str("A1..E4")})}}));
    ASSERT_EQ(r.status, 0) << c.name << r.out;
    std::vector<KelData> res = results(r.out);
    const KelData range = res.back();
    for (int row = 0; row < int(c.expected.size()); ++row)
      for (int col = 0; col < 5; ++col) {
        const double want = c.expected[size_t(row)][size_t(col)];
        if (std::isnan(want)) continue;
        EXPECT_EQ(at(range, row, col), want) << c.name << " " << row << "," << col;
      }
    if (std::string(c.name).find("deleted") == std::string::npos)
      expectSameValues(range, theirs(dir, saved), int(c.expected.size()), 5);
    for (KelData d : res) KvFreeData(d);
  }
}

TEST_F(BuiltinCall, TwoKeyRowSortEqualsGnuSort) {
  std::mt19937 random(7);
  std::string csv;
  for (int i = 0; i < 40; ++i)
    csv += std::to_string(random() % 5) + "," + std::to_string(random() % 9) + "," + std::to_string(i) + "\n";
  const std::string dump = dumpOf(dir, csv);
  CallRun r = kvcall("-v " + quote(dump) + " " +
                     calls({{"SS_SORT_ROWS@", arr({str("A1..C40"), str("A1"), num(0), str("B1"), num(1)})},
                            {"SS_GET_RANGE_DATA@", arr({str("A1..C40")})}}));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<KelData> res = results(r.out);
  ASSERT_EQ(std::system(("sort -s -t, -k1,1n -k2,2nr " + quote(dir / "book.csv") + " >" + quote(dir / "sorted.csv"))
                            .c_str()),
            0);
  const auto sorted = csvNumbers(readAll(dir / "sorted.csv"));
  ASSERT_EQ(sorted.size(), 40u);
  for (int row = 0; row < 40; ++row)
    for (int col = 0; col < 3; ++col) EXPECT_EQ(at(res[1], row, col), sorted[size_t(row)][size_t(col)]) << row;
  for (KelData d : res) KvFreeData(d);
}

TEST_F(BuiltinCall, FillsWhatIfTablesAndGoalSeek) {
  const std::string dump = dumpOf(dir, "3,=A1*A1+1\n,\n,\n1,\n2,\n4,\n");
  CallRun r = kvcall("-v " + quote(dump) + " " +
                     calls({{"SS_FILL@", arr({str("E1..E5"), num(3), num(2)})},
                            {"SS_FILL@", arr({str("F1..F3"), str("9:00 AM"), num(0.25)})},
                            {"SS_FILL@", arr({str("G1..G3"), str("no number"), num(1)})},
                            {"SS_FILL@", arr({str("H1..H9"), num(1), num(1), num(4)})},
                            {"SS_PROJ_TABLE1@", arr({str("A4..B6"), str("A1"), str("B1")})},
                            {"SS_GET_RANGE_DATA@", arr({str("A1..H9")})},
                            {"SS_GOAL_SEEK@", arr({str("B1"), str("A1"), num(50), num(1e-6)})},
                            {"SS_GET_RANGE_DATA@", arr({str("A1..B1")})},
                            // A number cell is no formula: the seek fails and A1 stays.
                            {"SS_GOAL_SEEK@", arr({str("A4"), str("A1"), num(9), num(1e-6)})}}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error 20633"), std::string::npos) << r.out;
  std::vector<KelData> res = results(r.out.substr(0, r.out.find("error")));
  ASSERT_EQ(res.size(), 8u) << r.out;
  const KelData grid = res[5];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(grid, i, 4), 3 + 2 * i);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(at(grid, i, 5), 0.375 + 0.25 * i, 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(at(grid, i, 6)));
  for (int i = 0; i < 9; ++i) {
    if (i < 4) EXPECT_EQ(at(grid, i, 7), i + 1);
    else EXPECT_TRUE(std::isnan(at(grid, i, 7))) << i;
  }
  for (int i = 3; i < 6; ++i) EXPECT_EQ(at(grid, i, 1), at(grid, i, 0) * at(grid, i, 0) + 1);
  EXPECT_NEAR(at(res[7], 0, 0) * at(res[7], 0, 0) + 1, 50, 50 * 1e-6);
  for (KelData d : res) KvFreeData(d);
}

// The formulas a what-if table writes and the rows a sort moves are left to the next
// recalculation; a save right after them still writes their computed values, as the
// saved text shows and the reopened document answers. A file that holds the
// not-computed marker (as earlier saves wrote) is computed when it is opened.
TEST_F(BuiltinCall, ASaveRightAfterATableOrASortWritesComputedValues) {
  const struct {
    const char* csv;
    const char* name;
    KelData args;
    const char* range;
    std::vector<double> values;
  } cases[] = {
      {"3,=A1*A1+1\n,\n,\n1,\n2,\n4,\n", "SS_PROJ_TABLE1@", arr({str("A4..B6"), str("A1"), str("B1")}), "B4..B6",
       {2, 5, 17}},
      {"3,=A1*2\n1,=A2*2\n2,=A3*2\n", "SS_SORT_ROWS@", arr({str("A1..B3"), str("A1"), num(0)}), "B1..B3", {2, 4, 6}},
  };
  for (const auto& c : cases) {
    const std::string dump = dumpOf(dir, c.csv);
    const std::string saved = dir / "saved.ks";
    CallRun r = kvcall("-v " + quote(dump) + " -save " + quote(saved) + " " + calls({{c.name, c.args}}));
    ASSERT_EQ(r.status, 0) << c.name << r.out;
    const std::string text = readAll(saved);
    EXPECT_EQ(text.find("e+307"), std::string::npos) << c.name << "\n" << text;
    // The same document with every saved formula result replaced by the marker.
    const std::string stale =
        std::regex_replace(text, std::regex("(A!B[0-9]+[;.] )[^ ]+(  )"), "$1-2.0000000001000001e+307$2");
    ASSERT_NE(stale, text);
    std::ofstream(dir / "stale.ks") << stale;
    for (const std::string& doc : {saved, dir / "stale.ks"}) {
      CallRun back = kvcall("-v " + quote(doc) + " " + calls({{"SS_GET_RANGE_DATA@", arr({str(c.range)})}}));
      ASSERT_EQ(back.status, 0) << back.out;
      std::vector<KelData> res = results(back.out);
      ASSERT_EQ(res.size(), 1u);
      for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(at(res[0], int(i), 0), c.values[i]) << c.name << " " << doc;
      for (KelData d : res) KvFreeData(d);
    }
  }
}

// A copy or a cut and a paste in one run of the host program: the paste, which the
// window's loop runs once the macro returns, runs before the save. A copy's formula
// takes the new place's references; a cut moves the cell, formula unchanged; a paste
// with nothing copied fails and nothing is saved.
TEST_F(BuiltinCall, CopyOrCutThenPasteInOneRunIsSaved) {
  const std::string dump = dumpOf(dir, "2,3,=A1*B1\n4,5,=A2*B2\n");
  const struct {
    const char* first;
    const char* d2;  // D2's formula (after its = or +) and value after the paste
    double value;
    bool c1Stays;
  } cases[] = {{"SS_COPY@", "B2*C2", 100, true}, {"SS_CUT@", "A1*B1", 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const std::string saved = dir / "pasted.ks";
    std::remove(saved.c_str());
    CallRun r = kvcall("-v " + quote(dump) + " -save " + quote(saved) + " " +
                       calls({{c.first, arr({str("A:C1")})}, {"SS_PASTE@", arr({str("A:D2")})}}));
    ASSERT_EQ(r.status, 0) << r.out;
    CallRun back = kvcall("-v " + quote(saved) + " " +
                          calls({{"SS_GET_CELL@", arr({str("A:D2")})}, {"SS_GET_CELL_DATA@", arr({str("A:C1")})}}));
    ASSERT_EQ(back.status, 0) << back.out;
    std::vector<KelData> res = results(back.out);
    ASSERT_EQ(res.size(), 2u) << back.out;
    ASSERT_TRUE(KvIsArray(res[0])) << back.out;
    EXPECT_EQ(std::string(KvStrPtrFromArray(res[0], 4)).substr(1), c.d2) << back.out;
    EXPECT_EQ(std::atof(KvStrPtrFromArray(res[0], 3)), c.value) << back.out;
    EXPECT_EQ(res[1] != KV_NULL, c.c1Stays) << back.out;
    for (KelData d : res) KvFreeData(d);
  }
  const std::string untouched = dir / "untouched.ks";
  CallRun nothing = kvcall("-v " + quote(dump) + " -save " + quote(untouched) + " " +
                           calls({{"SS_PASTE@", arr({str("A:C3")})}}));
  EXPECT_EQ(nothing.status, 1) << nothing.out;
  EXPECT_NE(nothing.out.find("SS_PASTE@"), std::string::npos) << nothing.out;
  struct stat st;
  EXPECT_NE(stat(untouched.c_str(), &st), 0) << "no file is saved after a failed paste";
}

// Refusals: each case alone on the same document.
TEST_F(BuiltinCall, StructureAndFillRefusals) {
  const std::string dump = dumpOf(dir, "1,2,3\n4,5,6\n");
  const struct {
    const char* name;
    KelData args;
    const char* expected;  // in the output, "" for success
  } cases[] = {
      {"SS_MOVE_CELLS_RIGHT@", arr({str("A1"), num(700)}), "error 4135: Attempt to paste beyond end of spreadsheeet"},
      {"SS_MOVE_CELLS_RIGHT@", arr({str("A1"), num(2)}), ""},
      {"SS_SET_COL_WIDTH@", arr({str("A"), num(255)}), "error 20498: : 255"},
      {"SS_SET_COL_WIDTH@", arr({str("A"), num(0)}), ""},
      {"SS_SET_ROW_HEIGHT@", arr({str("1"), num(201)}), "error 4135: Valid heights are  6 to 200: 201"},
      {"SS_SET_ROW_HEIGHT@", arr({str("1"), num(0)}), ""},
      {"SS_SORT_COLS@", arr({str("A1..C2"), str("A5"), num(0)}), "error 20504"},
      {"SS_SORT_ROWS@", arr({str("A1..B2"), str("D1"), num(0)}), "error 20527"},
      {"SS_SORT_ROWS@", arr({str("A1..B2"), str("A1..B1..C1"), num(0)}), "error 20577"},
      {"SS_FILL@", arr({str("A1..A3"), str("1.2.3"), num(1)}), "error 27708"},
      {"SS_FILL@", arr({str("A1..A3"), num(1), str("2x")}), "error 27710"},
      {"SS_PUT_RANGE@", arr({str("A1..B"), arr({num(1)})}), "error 20576"},
      {"SS_INSERT@", arr({str("A1"), num(1)}), "error 20579"},
      {"SS_FIND_REPLACE@", arr({num(0), str("")}), "error 4135: Text to search for not specified"},
      {"SS_FIND_REPLACE@", arr({num(0), str("zzz")}), "error 20501"},
      {"SS_FIND_REPLACE@", arr({num(0), str("5")}), ""},
      {"SS_FIND_REPLACE@", arr({num(2), str("5"), str("50"), num(0), num(0), num(0), num(1), str("A1..C2")}), ""},
  };
  for (const auto& c : cases) {
    CallRun r = kvcall("-v " + quote(dump) + " " + c.name + " " + file(c.args));
    if (!*c.expected) {
      EXPECT_EQ(r.status, 0) << c.name << r.out;
    } else {
      EXPECT_EQ(r.status, 1) << c.name << r.out;
      EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << ": " << r.out;
    }
  }
}

// A save that the file-size limit stops half way leaves the old file's bytes and no
// copy beside it; with SS_NO_WRITE_TO_BUFFER the writer's own file is kept whole.
TEST_F(BuiltinCall, SaveKeepsTheOldFileWhenTheWriteFailsAndWritesWithoutTheBuffer) {
  const std::string dump = dumpOf(dir, "1,2\n");
  const std::string before = readAll(dump);
  KelData column = KvMakeArray(0);
  for (int i = 0; i < 3000; ++i) column = KvAddFloatToArray(column, i, i * 1.25);
  const std::string put = file(arr({str("A1..A3000"), column}));
  const std::string words = "-v " + quote(dump) + " SS_PUT_RANGE@ " + put + " + SS_SAVE@";
  // The shell ignores the limit's signal so that the write fails with EFBIG instead.
  const std::string limited = "trap '' XFSZ; ulimit -f 8; " + std::string(KV_BIN_DIR) + "/kvhost call -m libsheet " +
                              words + " >" + quote(dir / "out.txt") + " 2>&1";
  std::ofstream(dir / "limited.sh") << limited << "\n";
  EXPECT_NE(std::system(("sh " + quote(dir / "limited.sh")).c_str()), 0);
  EXPECT_NE(readAll(dir / "out.txt").find("error 10279"), std::string::npos) << readAll(dir / "out.txt");
  EXPECT_EQ(readAll(dump), before) << readAll(dir / "out.txt");
  std::string left = CommandOutput("ls " + quote(dir.path) + " | grep '^ss.*\\.ks$' || true");
  EXPECT_EQ(left, "");

  CallRun r = kvcall("-v " + quote(dump) + " SS_PUT_RANGE@ " + put + " + SS_SAVE@");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string buffered = readAll(dump);
  const std::string env = "SS_NO_WRITE_TO_BUFFER=1 ";
  const std::string copy = dir / "copy.ks";
  ASSERT_EQ(std::system(("cp " + quote(dump) + " " + quote(copy)).c_str()), 0);
  const std::string out = CommandOutput(env + KV_BIN_DIR "/kvhost call -m libsheet -v " + quote(copy) +
                                        " SS_PUT_RANGE@ " + file(arr({str("B1"), arr({num(42)})})) + " + SS_SAVE@");
  EXPECT_GT(readAll(copy).size(), buffered.size() / 2) << out;
  CallRun back = kvcall("-v " + quote(copy) + " " + calls({{"SS_GET_CELL_DATA@", arr({str("A3000")})},
                                                           {"SS_GET_CELL_DATA@", arr({str("B1")})}}));
  ASSERT_EQ(back.status, 0) << back.out;
  std::vector<KelData> res = results(back.out);
  ASSERT_EQ(res.size(), 2u);
  EXPECT_EQ(KvFloatFromDataPtr(res[0]), 2999 * 1.25);
  EXPECT_EQ(KvFloatFromDataPtr(res[1]), 42);
  for (KelData d : res) KvFreeData(d);
}

}  // namespace
