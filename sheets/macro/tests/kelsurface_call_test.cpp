// The sheet, view and range-text built-ins through the host program: "kvhost call -m
// libsheet" on dumps sheetimp made from files ssconvert wrote. Moved and copied
// sheets are recalculated by Gnumeric from sheetexp's workbook; views, titles and
// hidden rows come back from the saved dump; column letters are openpyxl's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "kvcalltool.h"

namespace {

using namespace kvcalltool;


using SurfaceCall = CallTest;

// Sheet letters follow position, so they change meaning halfway through the calls. A, B and C
// start as the data, the constants and the formulas. Moving C to position 0 makes the order C, A,
// B, and copying position 1 to position 1 then puts a second A in front of the old one. The reads
// after that see A as the moved sheet, B as the copy and C as the original data.
TEST_F(SurfaceCall, MovedAndCopiedSheetsRecalculateAsGnumericDoes) {
  // C1 is 1+2 = 3 and C2 is 3*4 = 12; the expected values further down are built from these two.
  const std::string dump = dumpOf(dir, "1,2,=A1+B1\n3,4,=A2*B2\n");
  // The id has to be known before the call list is built, because the KelbSSCall entries carry it
  // as an argument.
  const int uid = sheetTask(dump);
  ASSERT_GT(uid, 0);
  // Results come back in call order and are picked by index below: 7 is the sheet list, 8 to 10
  // are the three ranges. A call inserted before them shifts those indexes. The save stays in the
  // list because sheetexp later reads the dump from disk.
  CallRun r = kvcall(
      "-v " + quote(dump) + " " +
      calls({{"SS_NEW_SHEET@", KV_NULL},
             {"SS_NEW_SHEET@", KV_NULL},
             {"SS_PUT_RANGE@", arr({str("B:A1..B:B1"), arr({num(10), num(20)})})},
             // Sheet C reads A and B; A reads C.
             {"SS_PUT_RANGE@", arr({str("C:A1..C:B1"), arr({str("=A:C1+B:A1"), str("=A:C2*B:B1")})})},
             {"SS_PUT_RANGE@", arr({str("A:A3"), arr({str("=C:A1+C:B1")})})},
             {"KelbSSCall", entry(uid, 1286, {str("C"), num(0)})},
             {"KelbSSCall", entry(uid, 1295, {num(1), num(1), num(0)})},
             {"SS_GET_SHEETS@", KV_NULL},
             {"SS_GET_RANGE_DATA@", arr({str("A:A1..A:B1")})},
             {"SS_GET_RANGE_DATA@", arr({str("B:A1..B:C3")})},
             {"SS_GET_RANGE_DATA@", arr({str("C:A1..C:C3")})},
             {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<KelData> res = results(r.out);
  ASSERT_EQ(res.size(), 12u) << r.out;
  // Three sheets plus the copy; the move adds none.
  EXPECT_EQ(KvArraySize(res[7]), 4);
  // The moved sheet is first and still computes from the sheets it read.
  auto at = [](KelData range, int row, int col) {
    // Rows and columns count from 0 inside the range that was read, not from the sheet's origin.
    const KelData v = KvArrayElement(KvArrayElement(range, row), col);
    // NAN equals nothing, itself included, so a cell that holds no number fails an EXPECT_EQ
    // instead of passing as 0.
    return KvIsNumber(v) ? KvFloatFromDataPtr(v) : NAN;
  };
  // The moved sheet's A1 was entered as A:C1+B:A1, so 3 + 10 = 13 shows that both references
  // followed their sheets to the new positions.
  EXPECT_EQ(at(res[8], 0, 0), 3 + 10);
  EXPECT_EQ(at(res[8], 0, 1), 12 * 20);
  // The copy at position 1 computes its own formulas; the original after it still
  // reads the moved sheet. (The copy's references to other sheets are relative and
  // move with it.)
  for (KelData range : {res[9], res[10]}) {
    EXPECT_EQ(at(range, 0, 2), 3);
    EXPECT_EQ(at(range, 1, 2), 12);
  }
  // A3 was entered as C:A1+C:B1 before the move. It must still add the moved sheet's 13 and 240,
  // which gives 253, although that sheet is now A.
  EXPECT_EQ(at(res[10], 2, 0), 13 + 240);
  // Gnumeric recalculates the workbook sheetexp writes to the same values.
  const std::string bin = KV_BIN_DIR;
  ASSERT_EQ(std::system((bin + "/sheetexp -X" + bin + "/sheets.strfl -a" + quote(dump) + " -x5" +
                         quote(dir / "back.xls") + " >/dev/null 2>&1").c_str()), 0);
  // With --recalc Gnumeric computes the formulas afresh, so the comparison does not rest on values
  // stored in the workbook. -S writes one file per sheet and %n numbers them from 0, which is the
  // order of the ranges in ours.
  ASSERT_EQ(std::system(("ssconvert --recalc -S -T Gnumeric_stf:stf_csv " + quote(dir / "back.xls") + " " +
                         quote(dir / "sheet%n.csv") + " >/dev/null 2>&1").c_str()), 0);
  const KelData ours[3] = {res[8], res[9], res[10]};
  for (int s = 0; s < 3; ++s) {
    const auto theirs = csvNumbers(readAll(dir / ("sheet" + std::to_string(s) + ".csv")));
    // The limits match the ranges read above: A1..B1 for the first sheet, A1..C3 for the other
    // two. The fourth sheet is not compared.
    const int rows = s == 0 ? 1 : 3, cols = s == 0 ? 2 : 3;
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) {
        const double mine = at(ours[s], row, col);
        // Cells without a number on our side are skipped before the size checks, since the CSV may
        // have no field for them.
        if (std::isnan(mine)) continue;
        ASSERT_LT(size_t(row), theirs.size()) << s;
        ASSERT_LT(size_t(col), theirs[size_t(row)].size()) << s;
        EXPECT_NEAR(theirs[size_t(row)][size_t(col)], mine, 1e-9) << "sheet " << s << " " << row << "," << col;
      }
  }
  // The handles in ours are copies of those in res, so the results are freed once, after the last
  // comparison.
  for (KelData d : res) KvFreeData(d);
}

TEST_F(SurfaceCall, ViewsTitlesAndHiddenRowsSurviveASaveAndALoad) {
  const std::string dump = dumpOf(dir, "1,2\n3,4\n5,6\n7,8\n");
  const int uid = sheetTask(dump);
  ASSERT_GT(uid, 0);
  // Titles and the hidden row are set before the view is saved, so that Kept has them to store.
  // Dropped is saved and deleted in the same run to show that a deleted view does not reach the
  // dump.
  CallRun first = kvcall("-v " + quote(dump) + " " +
                         calls({{"SS_SET_TITLES@", arr({str(""), str("1")})},
                                {"KelbSSCall", entry(uid, 1172, {str(""), str("3")})},
                                {"SS_SAVE_VIEW@", arr({str("Kept")})},
                                {"SS_SAVE_VIEW@", arr({str("Dropped")})},
                                {"SS_DEL_VIEW@", arr({str("Dropped")})},
                                {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(first.status, 0) << first.out;
  // A second process starts from the file alone, so nothing can be answered from the first run's
  // memory.
  CallRun second = kvcall("-v " + quote(dump) + " " +
                          calls({{"SS_VIEW_NAMES@", KV_NULL},
                                 {"SS_GET_VIEW_TITLES@", arr({str("Kept")})},
                                 {"SS_GET_VIEW_INFO@", arr({str("Kept")})}}));
  ASSERT_EQ(second.status, 0) << second.out;
  std::vector<KelData> res = results(second.out);
  ASSERT_EQ(res.size(), 3u) << second.out;
  ASSERT_EQ(KvArraySize(res[0]), 1);
  // View names are listed with their sheet in front, even though the view was saved as plain Kept.
  EXPECT_STREQ(KvStrPtrFromArray(res[0], 0), "A:Kept");
  EXPECT_STREQ(KvStrPtrFromDataPtr(res[1]), "1");
  // The shown rows skip the title row and the hidden third row.
  const KelData rows = KvArrayElement(res[2], 7);
  ASSERT_GE(KvArraySize(rows), 2);
  // Spans are pairs of first and last row counted from 0. Title row 1 is index 0 and hidden row 3
  // is index 2, so the first span is 1 to 1 and the next starts at 3.
  EXPECT_EQ(KvIntFromArray(KvArrayElement(rows, 0), 0), 1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(rows, 0), 1), 1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(rows, 1), 0), 3);
  for (KelData d : res) KvFreeData(d);
}

TEST_F(SurfaceCall, ColumnLettersAreOpenpyxlsAndTheLastColumnEndsThem) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0) GTEST_SKIP() << "openpyxl is not installed";
  const std::string dump = dumpOf(dir, "1\n");
  std::string words;
  // Two letters reach 26 + 26*26 = 702 columns, so index 0 is A, 25 is Z, 26 is AA and 701 is ZZ.
  for (int c = 0; c <= 701; ++c) {
    if (!words.empty()) words += " + ";
    // The calls are joined with + into one command line, so a single host process answers them
    // all.
    words += "SS_COL_STRING@ " + file(arr({num(c)}));
  }
  CallRun r = kvcall("-v " + quote(dump) + " " + words);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 400);
  std::vector<KelData> res = results(r.out);
  ASSERT_EQ(res.size(), 702u);
  // openpyxl counts columns from 1, hence n + 1. The doubled backslash leaves a \n for Python to
  // interpret, as the shell's single quotes pass it through untouched.
  ASSERT_EQ(std::system(("/usr/bin/python3 -c 'from openpyxl.utils import get_column_letter as g; print(\"\\n\".join(g(n + 1) "
                         "for n in range(702)))' >" + quote(dir / "letters.txt")).c_str()), 0);
  std::stringstream want(readAll(dir / "letters.txt"));
  std::string letters;
  for (int c = 0; c <= 701 && std::getline(want, letters); ++c) EXPECT_EQ(KvStrPtrFromDataPtr(res[size_t(c)]), letters) << c;
  for (KelData d : res) KvFreeData(d);
  // Index 702 would need a third letter. It runs apart from the others because its failure shows
  // in the exit status of the whole run.
  CallRun past = kvcall("-v " + quote(dump) + " SS_COL_STRING@ " + file(arr({num(702)})));
  EXPECT_NE(past.status, 0);
  EXPECT_NE(past.out.find("Invalid column number"), std::string::npos) << past.out;
}

}  // namespace

namespace {

TEST_F(SurfaceCall, ALinkToAnotherDumpRefreshesAfterThatDumpIsSavedNewer) {
  const std::string source = dumpOf(dir, "1,2\n3,4\n");
  // The source gets its own name before dumpOf makes the target in the same directory, and the
  // link refers to it by this path.
  const std::string moved = dir / "source.ks";
  ASSERT_EQ(std::rename(source.c_str(), moved.c_str()), 0);
  // The name must be saved into the source dump, because the target's run finds Prices by reading
  // that file.
  CallRun named = kvcall("-v " + quote(moved) + " " +
                         calls({{"SS_NAME_CREATE@", arr({str("Prices"), str("$A$1..$B$2")})}, {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(named.status, 0) << named.out;
  const std::string target = dumpOf(dir, "0\n");
  CallRun link = kvcall("-v " + quote(target) + " " +
                        calls({{"SS_NAME_EXTERNAL@", arr({str(moved.c_str()), str("Prices"), str("Linked"), str("D1")})},
                               {"SS_GET_RANGE_DATA@", arr({str("D1..E2")})},
                               {"SS_UNDO_TYPE@", KV_NULL},
                               // The same settings again change nothing and record nothing.
                               {"SS_NAME_CHANGE_EXT@",
                                arr({str("Linked"), str("Linked"), str("Prices"), str(moved.c_str()), str("D1")})},
                               {"SS_UNDO_TYPE@", KV_NULL},
                               {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(link.status, 0) << link.out;
  std::vector<KelData> res = results(link.out);
  ASSERT_EQ(res.size(), 6u);
  // Results 2 and 4 are the undo types before and after the repeated settings.
  EXPECT_EQ(KvIntFromDataPtr(res[2]), 19);
  EXPECT_EQ(KvIntFromDataPtr(res[4]), 19);
  auto at = [](KelData range, int row, int col) {
    const KelData v = KvArrayElement(KvArrayElement(range, row), col);
    return KvIsNumber(v) ? KvFloatFromDataPtr(v) : NAN;
  };
  EXPECT_EQ(at(res[1], 0, 0), 1);
  EXPECT_EQ(at(res[1], 1, 1), 4);
  for (KelData d : res) KvFreeData(d);
  // The source is changed and saved later than the document that links it.
  sleep(1);
  CallRun change = kvcall("-v " + quote(moved) + " " +
                          calls({{"SS_PUT_RANGE@", arr({str("A1..A1"), arr({num(100)})})}, {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(change.status, 0) << change.out;
  // This run asks for no refresh; it just reads the linked cells, so the new value has to arrive
  // by opening and reading the target.
  CallRun reread = kvcall("-v " + quote(target) + " " + calls({{"SS_GET_RANGE_DATA@", arr({str("D1..E2")})}}));
  ASSERT_EQ(reread.status, 0) << reread.out;
  res = results(reread.out);
  ASSERT_EQ(res.size(), 1u);
  // D1 shows the source's changed A1, while E2 still shows its untouched B2.
  EXPECT_EQ(at(res[0], 0, 0), 100);
  EXPECT_EQ(at(res[0], 1, 1), 4);
  for (KelData d : res) KvFreeData(d);
}

}  // namespace

namespace {

// The fetched files a run leaves in /tmp.
std::vector<std::string> fetchedFiles() {
  std::vector<std::string> names;
  // grep exits with 1 when nothing matches; the || true turns that into an ordinary empty list.
  const std::string out = CommandOutput("ls /tmp | grep '^kvurl' || true");
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

TEST_F(SurfaceCall, ALinkToAURLLeavesNoFetchedCopyBehind) {
  const std::string source = dumpOf(dir, "5,6\n7,8\n");
  const std::string served = dir / "served.ks";
  ASSERT_EQ(std::rename(source.c_str(), served.c_str()), 0);
  CallRun named = kvcall("-v " + quote(served) + " " +
                         calls({{"SS_NAME_CREATE@", arr({str("Block"), str("$A$1..$B$2")})}, {"SS_SAVE@", KV_NULL}}));
  ASSERT_EQ(named.status, 0) << named.out;
  // A server of the directory on a free port, which it writes into a file.
  const std::string portFile = dir / "port";
  // Port 0 lets the system choose a free port. The socket is already listening when the port is
  // written, so a client that reads the number can connect at once. The server handles one request
  // or gives up after 20 seconds. Its output goes to /dev/null, so that the background job does
  // not hold open the pipe from which the pid is read.
  const std::string server =
      "cd " + quote(dir.path) + " && /usr/bin/python3 -c 'import http.server, socketserver, sys\n"
      "class Q(http.server.SimpleHTTPRequestHandler):\n"
      "  def log_message(self, *a): pass\n"
      "s = socketserver.TCPServer((\"127.0.0.1\", 0), Q)\n"
      "open(\"port\", \"w\").write(str(s.server_address[1]))\n"
      "s.timeout = 20\n"
      "s.handle_request()' >/dev/null 2>&1 & echo $!";
  const std::string pid = CommandOutput(server);
  std::string port;
  // Waits at most 100 * 50 ms = 5 seconds for the port number to appear.
  for (int i = 0; i < 100 && port.empty(); ++i) {
    usleep(50000);
    port = readAll(portFile);
  }
  ASSERT_FALSE(port.empty());
  // Taken before the link is made, so files that were already in /tmp are not blamed on this run.
  const std::vector<std::string> before = fetchedFiles();
  const std::string target = dumpOf(dir, "0\n");
  const std::string url = "http://127.0.0.1:" + port + "/served.ks";
  CallRun link = kvcall("-v " + quote(target) + " " +
                        calls({{"SS_NAME_EXTERNAL@", arr({str(url.c_str()), str("Block"), str("Remote"), str("D1")})},
                               {"SS_GET_RANGE_DATA@", arr({str("D1..E2")})}}));
  // The server is stopped ahead of the assertions, since a failed ASSERT returns from the test at
  // once. It may have ended by itself after its request, so the status of kill is ignored.
  std::system(("kill " + pid + " 2>/dev/null").c_str());
  ASSERT_EQ(link.status, 0) << link.out;
  std::vector<KelData> res = results(link.out);
  ASSERT_EQ(res.size(), 2u);
  // Row 1, column 1 of D1..E2 is E2, which takes the served sheet's B2.
  EXPECT_EQ(KvFloatFromDataPtr(KvArrayElement(KvArrayElement(res[1], 1), 1)), 8);
  for (KelData d : res) KvFreeData(d);
  // A copy another program holds for a moment may be there too: this run's copy is
  // the one that holds the served sheet.
  const std::string servedBytes = readAll(served);
  for (const std::string& f : fetchedFiles()) {
    if (std::find(before.begin(), before.end(), f) == before.end()) {
      EXPECT_NE(readAll("/tmp/" + f), servedBytes) << "left behind: " << f;
    }
  }
}

}  // namespace

namespace {

// The macros whose argument array follows a sub-code or mode: a saved view keeps the
// widths it had, and the edit line's state is set and read back.
TEST_F(SurfaceCall, ViewQueriesAndTheEditLineStateTakeTheWholeArray) {
  const std::string dump = dumpOf(dir, "1,2\n3,4\n");
  // The width is set before the view is saved, and the view queries that follow name Wide instead
  // of the current view.
  CallRun r = kvcall("-v " + quote(dump) + " " +
                     calls({{"SS_SET_COL_WIDTH@", arr({str("A1..B1"), num(15)})},
                            {"SS_SAVE_VIEW@", arr({str("Wide")})},
                            {"SS_VIEW_GET_COL_WIDTH@", arr({str("A1..B1"), str("Wide")})},
                            {"SS_VIEW_GET_COL_WIDTH@", arr({str("A1..C1"), str("Wide")})},
                            {"SS_VIEW_GET_ROW_HEIGHT@", arr({str("A1..A2"), num(0), str("Wide")})},
                            {"SS_SET_EDITLINE_STATE@", arr({num(0), num(1)})},
                            {"SS_GET_EDITLINE_STATE@", KV_NULL}}));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<KelData> res = results(r.out);
  ASSERT_EQ(res.size(), 7u) << r.out;
  EXPECT_EQ(KvIntFromArray(res[2], 0), 15);
  // A and B are 15 wide and C is not, so the range has no single width and the answer is -1.
  EXPECT_EQ(KvIntFromArray(res[3], 0), -1);  // C keeps the default width
  EXPECT_GT(KvIntFromArray(res[4], 0), 0);
  ASSERT_EQ(KvArraySize(res[6]), 2);
  EXPECT_EQ(KvIntFromArray(res[6], 0), 0);
  EXPECT_EQ(KvIntFromArray(res[6], 1), 1);
  for (KelData d : res) KvFreeData(d);
  // The failing query has a run of its own, which keeps the status of the first run at 0. The
  // message is matched literally, so a change to its wording must be made here too.
  CallRun unknown = kvcall("-v " + quote(dump) + " SS_VIEW_GET_COL_WIDTH@ " + file(arr({str("A1"), str("Nope")})));
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.out.find("Unknow view name"), std::string::npos) << unknown.out;
}

}  // namespace
