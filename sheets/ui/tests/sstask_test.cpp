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

#include "commandoutput.h"
#include "dumpwrite.h"
#include "errcodes.h"
#include "isrlinks.h"
#include "names.h"
#include "sheetdoc.h"
#include "cellput.h"
#include "kvhostsvc.h"
#include "recalc.h"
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

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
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
  return slurp(txt);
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
  // A start without a batch option loads the document and ends.
  EXPECT_EQ(run("-f " + quote(dir / "book.ks")).status, 0);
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
  const std::string text = slurp(path);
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
  };
  for (const Row& r : rows) {
    std::ofstream(dir / r.name, std::ios::binary) << r.bytes;
    TaskRun out = run("-w " + quote(dir / "x.kw") + " -f " + quote(dir / r.name));
    EXPECT_EQ(out.status, 1) << r.name;
    EXPECT_NE(out.out.find(r.error), std::string::npos) << r.name << ": " << out.out;
  }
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
  EXPECT_EQ(slurp(suite + "/args"), "-d" + suite + "\n-i" + old + "\n-o" + old + "\n");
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
  const std::string before = slurp(path);
  ASSERT_EQ(run("-d0 -f " + quote(path)).status, 0);
  EXPECT_EQ(slurp(path), before);
  AFTaskUnlockFile(path.c_str(), 2, ro2);
  AFTaskUnlockFile(path.c_str(), 1, ro1);
  int ro3 = 0;
  ASSERT_EQ(AFTaskLockFile(path.c_str(), 3, &ro3, 1), 0);
  EXPECT_EQ(ro3, 0);
  AFTaskUnlockFile(path.c_str(), 3, ro3);
  int missing = 0;
  EXPECT_EQ(AFTaskLockFile((dir / "none.ks").c_str(), 3, &missing, 1), 10254);
}
