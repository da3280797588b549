// Macro data written as a spreadsheet document: the corner, the data range and the
// cell lines of each kind of datum, the file read back by the spreadsheet's loader,
// and a target that cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "dumpread.h"
#include "keldatass.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"

namespace {

// Owns one file under /tmp for the length of a scope. mkstemp creates the file as well as its
// name, so the writer under test finds an empty file already at the path. A copy would unlink the
// same path a second time, so pass it by reference.
struct TempFile {
  std::string path;
  TempFile() {
    // A writable array, since mkstemp puts the chosen name over the X's in place.
    char name[] = "/tmp/keldatassXXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { unlink(path.c_str()); }
};

// The lines after the fixed settings: corner, named range, cells and the end line.
std::vector<std::string> dataLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  bool data = false;
  for (std::string line; std::getline(in, line);) {
    // Once set, the flag stays set, so every later line is kept; a file without a corner line
    // gives an empty list.
    if (line.rfind("Bottom Right Corner", 0) == 0) data = true;
    if (data) lines.push_back(line);
  }
  return lines;
}

KelData row(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(int(items.size()));
  int i = 0;
  for (KelData v : items) a = KvWriteArray(a, i++, v);
  return a;
}
KelData num(double v) { return KvMakeFloatData(v); }
KelData text(const char* t) { return KvMakeStrData(-1, t); }

}  // namespace

TEST(MacroDataFile, EachDatumGivesItsCornerRangeAndCells) {
  SheetDoc d;
  // The outer array's items are rows and an inner array's items are columns; a bare item takes
  // column A. The corner is the longest row by the number of rows: lengths 3, 1 and 1 give C3. A
  // null or a deeper array writes no cell line but still holds its column, so "z", the fourth
  // item, lands in D1.
  const struct {
    const char* what;
    KelData datum;
    std::vector<std::string> lines;
  } cases[] = {
      {"one number", KvMakeIntData(3),
       {"Bottom Right Corner A1", "Named Range, Name: .data_range. Coordinate: A1", "(DN||) A1: 3"}},
      {"three texts", row({text("a"), text("b"), text("c")}),
       {"Bottom Right Corner A3", "Named Range, Name: .data_range. Coordinate: A1..A3", "('||) A1: a",
        "('||) A2: b", "('||) A3: c"}},
      {"ragged rows", row({row({num(1), num(2.5), num(3)}), row({text("x")}), num(7)}),
       {"Bottom Right Corner C3", "Named Range, Name: .data_range. Coordinate: A1..C3", "(DN||) A1: 1",
        "(DN||) B1: 2.5", "(DN||) C1: 3", "('||) A2: x", "(DN||) A3: 7"}},
      {"null and an array inside a row", row({row({num(1), KV_NULL, row({num(9)}), text("z")})}),
       {"Bottom Right Corner D1", "Named Range, Name: .data_range. Coordinate: A1..D1", "(DN||) A1: 1",
        "('||) D1: z"}},
      {"no number, text or array", KV_NULL,
       {"Bottom Right Corner A1", "Named Range, Name: .data_range. Coordinate: A1"}},
  };
  for (const auto& c : cases) {
    TempFile f;
    ASSERT_EQ(KelDataToSSFile(d.ctx, c.datum, f.path.c_str()), 0) << c.what;
    std::vector<std::string> expected = c.lines;
    expected.push_back("*END SPREADSHEETS");
    EXPECT_EQ(dataLines(f.path), expected) << c.what;
    KvFreeData(c.datum);
  }
}

TEST(MacroDataFile, TheFileLoadsAsASpreadsheet) {
  SheetDoc d;
  TempFile f;
  KelData datum = row({row({num(1.25), text("label")}), row({num(-4)})});
  ASSERT_EQ(KelDataToSSFile(d.ctx, datum, f.path.c_str()), 0);
  // Freed before the load, so the values checked below can come only from the file.
  KvFreeData(datum);
  std::ifstream in(f.path);
  std::string first;
  std::getline(in, first);
  EXPECT_NE(first.find("SPREADSHEET"), std::string::npos) << first;
  SheetDoc back;
  ASSERT_EQ(LoadPellum(back.ctx, f.path.c_str(), 0, 0, 0), 0);
  // Column comes before row, both from zero: (1, 0) is B1 and (0, 1) is A2.
  const CellObj* a1 = CellPtr(back.ctx, GetCell(back.ctx, 0, 0, 0));
  const CellObj* b1 = CellPtr(back.ctx, GetCell(back.ctx, 1, 0, 0));
  const CellObj* a2 = CellPtr(back.ctx, GetCell(back.ctx, 0, 1, 0));
  ASSERT_TRUE(a1 && b1 && a2);
  EXPECT_EQ(a1->kind, SS_KIND_NUMBER);
  EXPECT_EQ(a1->value, 1.25);
  EXPECT_EQ(b1->kind, SS_KIND_TEXT);
  EXPECT_EQ(a2->value, -4);
}

TEST(MacroDataFile, AnUnwritableTargetLeavesNoFile) {
  SheetDoc d;
  const std::string path = "/nonexistent-dir/data.ks";
  // The result is 10252 plus the errno of the failure, here that of a missing folder.
  EXPECT_EQ(KelDataToSSFile(d.ctx, KvMakeIntData(3), path.c_str()), 10252 + ENOENT);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A write that fails part way (here past the file-size limit) leaves the older file
// as it was, where it was cut and then removed.
TEST(MacroDataFile, AFailedWriteKeepsTheOlderFile) {
  const std::string path = "/tmp/keldatass-old-" + std::to_string(getpid()) + ".ks";
  std::ofstream(path) << "the old file\n";
  // The limit and the ignored signal last as long as their process, so a child takes them on.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal ends the process; ignored, the write past the limit fails with EFBIG
    // instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{512, 512};
    setrlimit(RLIMIT_FSIZE, &small);
    SheetDoc d;
    KelData rows = KvMakeArray(0);
    // 200 texts of 39 characters are 7800 bytes, well past the 512 allowed.
    for (int i = 0; i < 200; ++i) rows = KvAddStrToArray(rows, i, "a text of some length to pass the limit");
    // The exit status carries the verdict to the parent; _exit skips the test program's own
    // cleanup in the child.
    _exit(KelDataToSSFile(d.ctx, rows, path.c_str()) == 10252 + EFBIG ? 0 : 1);
  }
  // -1 does not read as a normal exit, so a failed fork fails the check below.
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "the old file\n");
  unlink(path.c_str());
}

TEST(MacroDataFile, EuropeanNumberTextsTurnIntoUnitedStatesOnes) {
  char text[] = "1.234,5";
  UPSetNumVal(5151, 0);
  ConvertEuropeanStrToUSStr(nullptr, text);
  EXPECT_STREQ(text, "1.234,5");
  UPSetNumVal(5151, 1);
  ConvertEuropeanStrToUSStr(nullptr, text);
  EXPECT_STREQ(text, "1,234.5");
  // The setting outlives this test, so it is put back to 0 for those that follow.
  UPSetNumVal(5151, 0);
}
