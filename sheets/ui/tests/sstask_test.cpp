// The task main as the host runs it: kvhost run on real files, its exit status and
// messages, and what the batch options leave on disk (read back with plaindoc and
// kvhost itself).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "dumpwrite.h"
#include "errcodes.h"
#include "filecontents.h"
#include "isrlinks.h"
#include "names.h"
#include "sheetdoc.h"
#include "cellput.h"
#include "kvhostsvc.h"
#include "recalc.h"
#include "ssthimble.h"
#include "refparse.h"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/sstaskXXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() {
    if (!std::getenv("KV_KEEP_TEMP")) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string operator/(const std::string& file) const { return path + "/" + file; }
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct TaskRun {
  int status;
  std::string out;  // standard output and error together
};

// kvhost run on the spreadsheet module; env is put before the command.
TaskRun run(const std::string& options, const std::string& env = "") {
  const std::string marker = "__status=";
  const std::string cmd = env + " " + std::string(KV_BIN_DIR) + "/kvhost run " + KV_LIB_DIR + "/libsheet.so " +
                          options + " 2>&1; echo " + marker + "$?";
  std::string out = CommandOutput(cmd);
  const size_t at = out.rfind(marker);
  if (at == std::string::npos) return {-1, out};
  return {std::atoi(out.c_str() + at + marker.size()), out.substr(0, at)};
}

// The Dedir document's text, as plaindoc gives it.
std::string plain(const TempDir& dir, const std::string& kw) {
  const std::string txt = dir / "plain.txt";
  std::remove(txt.c_str());
  CommandOutput(std::string(KV_BIN_DIR) + "/plaindoc -o " + quote(kw) + " " + quote(txt));
  return FileContents(txt);
}

// A document with its cells typed, saved to path.
void writeDoc(const std::string& path, std::initializer_list<std::pair<Coord, const char*>> cells,
              const char* linkFrom = nullptr) {
  SheetDoc d;
  for (const auto& [at, entry] : cells) {
    d.ctx->curWin->openCell = at;
    ASSERT_NE(LoadCell(d.ctx, entry), 0u) << entry;
  }
  if (linkFrom) {
    const Coord at{5, 0, 0};
    ASSERT_EQ(CrtISR(d.ctx, "Prices", linkFrom, "Local", 0, &at, 0), 1);
  }
  ReCalc(d.ctx, 0);
  ASSERT_EQ(DumpPellum(d.ctx, 5.0, path.c_str(), 1, 80, 0), 0);
}

}  // namespace

TEST(TaskMain, ConvertsToDedirWithThePathGluedOrApart) {
  TempDir dir;
  writeDoc(dir / "book.ks", {{{0, 0, 0}, "hello"}, {{0, 1, 0}, "42"}, {{1, 0, 0}, "+B1*2"}});
  TaskRun a = run("-w " + quote(dir / "a.kw") + " -f " + quote(dir / "book.ks"));
  TaskRun b = run("-w" + quote(dir / "b.kw") + " -f" + quote(dir / "book.ks"));
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  const std::string text = plain(dir, dir / "a.kw");
  EXPECT_NE(text.find("hello"), std::string::npos) << text;
  EXPECT_NE(text.find("84"), std::string::npos) << text;
  EXPECT_EQ(plain(dir, dir / "b.kw"), text);
  // Without a display a start without a batch option loads the document and ends
  // (under one it lives in its window: sswinx_test.cpp).
  EXPECT_EQ(run("-f " + quote(dir / "book.ks"), "env -u DISPLAY").status, 0);
  // -c does not load an existing file.
  ASSERT_EQ(run("-w " + quote(dir / "c.kw") + " -c " + quote(dir / "book.ks")).status, 0);
  EXPECT_EQ(plain(dir, dir / "c.kw").find("hello"), std::string::npos);
}

// A new path is a new document of three sheets, saved (-d) with the permission
// codes the file-creation mask gives.
TEST(TaskMain, ANewPathIsANewDocumentWithTheMasksCodes) {
  TempDir dir;
  const std::string path = dir / "new.ks";
  TaskRun r = run("-d0 -f " + quote(path), "umask 027;");
  ASSERT_EQ(r.status, 0) << r.out;
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const std::string text = FileContents(path);
  EXPECT_NE(text.find("View Start, Name: ~C:~"), std::string::npos) << text;
  EXPECT_EQ(text.find("View Start, Name: ~D:~"), std::string::npos) << text;
  const std::string other = dir / "open.ks";
  ASSERT_EQ(run("-d0 -f " + quote(other), "umask 002;").status, 0);
  ASSERT_EQ(stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(TaskMain, FilesThatAreNoSpreadsheetsEndWithTheirError) {
  TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Row rows[] = {
      {"notes.txt", "just some text\n", "error 10406"},
      {"empty.ks", "", "error 10406"},
      {"garbage.ks", std::string("\x00\xff\x01garbage", 10), "error 10406"},
      {"header.ks", "*BEGIN SPREADSHEETS VERSION=430/320/500 ENCODING=7BIT\n", "error 10406"},
  };
  for (const Row& r : rows) {
    std::ofstream(dir / r.name, std::ios::binary) << r.bytes;
    TaskRun out = run("-w " + quote(dir / "x.kw") + " -f " + quote(dir / r.name));
    EXPECT_EQ(out.status, 1) << r.name;
    EXPECT_NE(out.out.find(r.error), std::string::npos) << r.name << ": " << out.out;
  }
  // A dump cut short of its end.
  writeDoc(dir / "whole.ks", {{{0, 0, 0}, "hello"}});
  const std::string whole = FileContents(dir / "whole.ks");
  std::ofstream(dir / "cut.ks", std::ios::binary) << whole.substr(0, whole.size() / 2);
  TaskRun cut = run("-w " + quote(dir / "x.kw") + " -f " + quote(dir / "cut.ks"));
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("error 10406"), std::string::npos) << cut.out;
  EXPECT_EQ(run("-w " + quote(dir / "x.kw") + " -f " + quote(dir / "whole.ks")).status, 0);
  // A directory cannot be read as a document.
  TaskRun d = run("-f " + quote(dir.path));
  EXPECT_EQ(d.status, 1) << d.out;
  // A path longer than the task's buffers is refused, not cut.
  TaskRun tooLong = run("-f " + quote(dir / std::string(1100, 'p')));
  EXPECT_EQ(tooLong.status, 1);
  errno = ENAMETOOLONG;
  EXPECT_NE(tooLong.out.find("error " + std::to_string(ErrnoErr())), std::string::npos) << tooLong.out;
}

// A revision-2 file runs the converter in the suite's filters folder with each
// argument whole; its failure is 10407.
TEST(TaskMain, RevisionTwoFilesGoThroughTheConverter) {
  TempDir dir;
  const std::string suite = dir / "suite";
  ASSERT_EQ(system(("mkdir -p " + quote(suite + "/filters")).c_str()), 0);
  writeDoc(suite + "/current.ks", {{{0, 0, 0}, "converted"}});
  const std::string stub = suite + "/filters/sheetrevup";
  std::ofstream(stub) << "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$KVHOME/args\"\n"
                         "[ -n \"$FAIL\" ] && exit 3\n"
                         "cp \"$KVHOME/current.ks\" \"${3#-o}\"\n";
  chmod(stub.c_str(), 0755);
  const std::string old = dir / "old book;x.ks";
  std::ofstream(old) << "2278791755874641370 20000 2 rest\n";
  const std::string env = "KVHOME=" + quote(suite);
  TaskRun r = run("-w " + quote(dir / "out.kw") + " -f " + quote(old), env);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(FileContents(suite + "/args"), "-d" + suite + "\n-i" + old + "\n-o" + old + "\n");
  EXPECT_NE(plain(dir, dir / "out.kw").find("converted"), std::string::npos);
  std::ofstream(old) << "2278791755874641370 20000 2 rest\n";
  TaskRun failed = run("-w " + quote(dir / "out2.kw") + " -f " + quote(old), env + " FAIL=1");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("error 10407"), std::string::npos) << failed.out;
}

// Two linked documents: -g lists the links, -s retargets them, -L writes a copy
// with local data, -d brings the links up to date and saves.
TEST(TaskMain, LinkOptionsOnTwoLinkedDocuments) {
  TempDir dir;
  const std::string prices = dir / "prices.ks", book = dir / "book.ks";
  // The source: Prices is A1:A2, its first cell the value.
  auto writePrices = [&](const char* value) {
    SheetDoc src;
    src.ctx->curWin->openCell = Coord{0, 0, 0};
    LoadCell(src.ctx, value);
    RRng def{};
    Rng r{0, 1, 0, 0, 0, 0};
    RngToRRng(src.ctx, &r, &def);
    RedefName(src.ctx, NameGen(src.ctx, "Prices", 1), &def);
    EXPECT_EQ(DumpPellum(src.ctx, 5.0, prices.c_str(), 1, 80, 0), 0);
  };
  writePrices("17");
  writeDoc(book, {{{0, 0, 0}, "title"}}, prices.c_str());

  TaskRun g = run("-g 1 -f " + quote(book));
  ASSERT_EQ(g.status, 0) << g.out;
  EXPECT_NE(g.out.find("link\tLocal\tPrices\t" + prices), std::string::npos) << g.out;

  // -d: the source changed since the link was made.
  writePrices("23");
  const std::string future = "touch -d '+1 hour' " + quote(prices) + ";";
  ASSERT_EQ(run("-d0 -f " + quote(book), future).status, 0);
  ASSERT_EQ(run("-w " + quote(dir / "b.kw") + " -f " + quote(book)).status, 0);
  EXPECT_NE(plain(dir, dir / "b.kw").find("23"), std::string::npos);

  const std::string moved = dir / "moved.ks";
  TaskRun s = run("-s 1 -f " + quote(book), "printf 'Local\\t" + moved + "\\n' |");
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_NE(run("-g1 -f" + quote(book)).out.find("\t" + moved), std::string::npos);

  const std::string local = dir / "local.ks";
  ASSERT_EQ(run("-L " + quote(local) + " -f " + quote(book)).status, 0);
  TaskRun gl = run("-g 1 -f " + quote(local));
  ASSERT_EQ(gl.status, 0) << gl.out;
  EXPECT_EQ(gl.out.find("link\t"), std::string::npos) << gl.out;
}

// A second task that opens the document gets it read-only; a second holder in
// another process as well.
TEST(TaskMain, TheFileLockLetsASecondHolderOnlyRead) {
  TempDir dir;
  writeDoc(dir / "book.ks", {{{0, 0, 0}, "x"}});
  const std::string path = dir / "book.ks";
  int ro1 = 0, ro2 = 0;
  ASSERT_EQ(AFTaskLockFile(path.c_str(), 1, &ro1, 1), 0);
  ASSERT_EQ(AFTaskLockFile(path.c_str(), 2, &ro2, 1), 0);
  EXPECT_EQ(ro1, 0);
  EXPECT_EQ(ro2, 1);
  // -d saves only a writable document: held elsewhere, the file is left alone.
  const std::string before = FileContents(path);
  ASSERT_EQ(run("-d0 -f " + quote(path)).status, 0);
  EXPECT_EQ(FileContents(path), before);
  AFTaskUnlockFile(path.c_str(), 2, ro2);
  AFTaskUnlockFile(path.c_str(), 1, ro1);
  int ro3 = 0;
  ASSERT_EQ(AFTaskLockFile(path.c_str(), 3, &ro3, 1), 0);
  EXPECT_EQ(ro3, 0);
  AFTaskUnlockFile(path.c_str(), 3, ro3);
  int missing = 0;
  EXPECT_EQ(AFTaskLockFile((dir / "none.ks").c_str(), 3, &missing, 1), 10254);
}

namespace {

// The cells of a tab-separated line, empty ones dropped; Gnumeric's minus sign is "-".
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::string cur;
  auto flush = [&] {
    for (size_t at; (at = cur.find("\xe2\x88\x92")) != std::string::npos;) cur.replace(at, 3, 1, '-');
    if (!cur.empty()) cells.push_back(cur);
    cur.clear();
  };
  for (char c : line) {
    if (c == '\t') flush();
    else cur += c;
  }
  flush();
  return cells;
}

std::vector<std::vector<std::string>> rowsOf(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(cellsOf(line));
  return rows;
}

}  // namespace

// A workbook of another spreadsheet: texts, numbers, formulas, formats, a name and
// two sheets, through its SYLK and sheetimp to a dump, then -w: each cell's text is
// the one ssconvert writes, where the SYLK kept the cell's format (general).
TEST(TaskMain, AnotherSpreadsheetsWorkbookConvertsWithItsTexts) {
  if (system("command -v ssconvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ssconvert is not installed";
  TempDir dir;
  std::ofstream(dir / "book.xml") << R"XML(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet1</gnm:SheetName><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet2</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Names><gnm:Name><gnm:name>Total</gnm:name><gnm:value>Sheet1!$B$1:$B$3</gnm:value><gnm:position>A1</gnm:position></gnm:Name></gnm:Names>
<gnm:Sheets>
<gnm:Sheet><gnm:Name>Sheet1</gnm:Name><gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>5</gnm:MaxRow><gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="60">apples</gnm:Cell>
<gnm:Cell Row="0" Col="1" ValueType="40">12</gnm:Cell>
<gnm:Cell Row="1" Col="0" ValueType="60">pears</gnm:Cell>
<gnm:Cell Row="1" Col="1" ValueType="40" ValueFormat="0.00">3.14159</gnm:Cell>
<gnm:Cell Row="2" Col="0" ValueType="60">plums</gnm:Cell>
<gnm:Cell Row="2" Col="1" ValueType="40">-7.5</gnm:Cell>
<gnm:Cell Row="3" Col="0" ValueType="60">sum</gnm:Cell>
<gnm:Cell Row="3" Col="1">=SUM(Total)</gnm:Cell>
<gnm:Cell Row="3" Col="2">=B1*B2</gnm:Cell>
<gnm:Cell Row="4" Col="0" ValueType="40" ValueFormat="yyyy-mm-dd">37657</gnm:Cell>
<gnm:Cell Row="4" Col="1" ValueType="40" ValueFormat="h:mm">0.5</gnm:Cell>
<gnm:Cell Row="5" Col="0" ValueType="40" ValueFormat="0%">0.25</gnm:Cell>
</gnm:Cells></gnm:Sheet>
<gnm:Sheet><gnm:Name>Sheet2</gnm:Name><gnm:MaxCol>1</gnm:MaxCol><gnm:MaxRow>1</gnm:MaxRow><gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="60">second</gnm:Cell>
<gnm:Cell Row="0" Col="1" ValueType="40">99</gnm:Cell>
</gnm:Cells></gnm:Sheet>
</gnm:Sheets></gnm:Workbook>
)XML";
  const std::string bin = KV_BIN_DIR;
  ASSERT_EQ(system(("ssconvert -T Gnumeric_sylk:sylk " + quote(dir / "book.xml") + " " + quote(dir / "book.slk") +
                    " >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(system(("ssconvert -T Gnumeric_stf:stf_assistant -O 'sheet=Sheet1 separator=\"\t\" format=preserve' " +
                    quote(dir / "book.xml") + " " + quote(dir / "book.txt") + " >/dev/null 2>&1").c_str()), 0);
  ASSERT_EQ(system((bin + "/sheetimp -z -X" + bin + "/sheets.strfl -a" + quote(dir / "book.ks") + " -s" +
                    quote(dir / "book.slk")).c_str()), 0);
  TaskRun r = run("-w " + quote(dir / "book.kw") + " -f " + quote(dir / "book.ks"));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto ours = rowsOf(plain(dir, dir / "book.kw"));
  const auto theirs = rowsOf(FileContents(dir / "book.txt"));
  ASSERT_GE(ours.size(), 6u);
  ASSERT_GE(theirs.size(), 6u);
  // Row, column of the cells whose format is general in both.
  const std::pair<int, int> general[] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}};
  for (auto [row, col] : general) {
    ASSERT_LT(size_t(col), ours[size_t(row)].size()) << row;
    ASSERT_LT(size_t(col), theirs[size_t(row)].size()) << row;
    EXPECT_EQ(ours[size_t(row)][size_t(col)], theirs[size_t(row)][size_t(col)]) << row << "," << col;
  }
  // Cells whose format the SYLK lost still carry their value.
  EXPECT_EQ(ours[1][1], "3.14159");
  EXPECT_EQ(ours[4].size(), 2u);
}

// Batch work draws nothing and runs where no display is reachable; a start that would
// show its window cannot go on without the edit line's fonts and says which failed.
TEST(TaskMain, OnlyAStartThatShowsItsWindowNeedsTheEditFonts) {
  TempDir dir;
  writeDoc(dir / "book.ks", {{{0, 0, 0}, "hello"}});
  for (const char* env : {"env DISPLAY=:1999", "env -u KVHOME"}) {
    TaskRun batch = run("-w " + quote(dir / "a.kw") + " -f " + quote(dir / "book.ks"), env);
    EXPECT_EQ(batch.status, 0) << batch.out;
    EXPECT_NE(plain(dir, dir / "a.kw").find("hello"), std::string::npos) << env;
    std::remove((dir / "a.kw").c_str());
  }
  // No server to load from, or (under the test's display) no font map to load by.
  const std::string noFonts = std::getenv("DISPLAY") ? "env -u KVHOME" : "env DISPLAY=:1999";
  TaskRun shown = run("-f " + quote(dir / "book.ks"), noFonts);
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("Unable to load font. Aborting... Helvetica"), std::string::npos) << shown.out;
}

TEST(TaskMain, TheFirstEditFontThatFailsIsNamed) {
  static std::string refused;
  static std::vector<int> sizes;
  const struct {
    const char* refuse;
    const char* named;
  } cases[] = {{"", ""},
               {"Helvetica", "Helvetica"},
               {"Helvetica bold", "Helvetica bold"},
               {"Zapf Dingbats bold", "Zapf Dingbats bold"}};
  for (const auto& c : cases) {
    refused = c.refuse;
    sizes.clear();
    auto loader = [](const char* face, int size, int bold) {
      sizes.push_back(size);
      return int(std::string(face) + (bold ? " bold" : "") != refused);
    };
    EXPECT_EQ(ssMissingEditFont(loader), c.named) << c.refuse;
    for (int size : sizes) EXPECT_EQ(size, 12);
  }
}
