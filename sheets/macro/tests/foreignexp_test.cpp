// Saving in a foreign format through the export program: the argument vector of each
// format with the profile's switches, the program's status and error file, the
// temporary files gone afterwards, and the real program's output read by Gnumeric.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "commandoutput.h"
#include "filecontents.h"
#include "foreignexp.h"
#include "kvhostsvc.h"
#include "ofruntime.h"
#include "recalc.h"
#include "sheetdoc.h"
#include "suitedirs.h"
#include "textimport.h"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/ssexportXXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string operator/(const std::string& f) const { return path + "/" + f; }
};

// Splits at newlines without keeping them. A final newline adds no empty last line, so "a\nb\n"
// gives two lines and an empty text gives none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Files of the temporary folder whose names begin with the prefix.
int tempFilesNamed(const std::string& dir, const char* prefix) {
  // Counts by searching backwards from position 0, so a prefix matches only at the start of a
  // name. A folder that cannot be opened counts as 0.
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind(prefix, 0) == 0;
    closedir(d);
  }
  return n;
}

// A suite folder whose export program records its arguments, copies "errorfile" to
// its error file when there is one and ends with the status in "status".
struct StubSuite {
  // Both folders exist before the constructor body runs and are removed only after the destructor
  // body, so the host's pointers are cleared while the strings they point into are still alive.
  TempDir suite, temp;
  StubSuite() {
    // The stream is a temporary, closed at the end of the statement, so the script is complete
    // before it is run. The script finds its own folder from $0, writes one argument per line and,
    // without a status file, ends with 0.
    std::ofstream(suite / "sheetexp") << "#!/bin/sh\n"
                                         "dir=$(dirname \"$0\")\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args\"\n"
                                         "for a in \"$@\"; do case \"$a\" in -E*) err=\"${a#-E}\";; esac; done\n"
                                         "[ -f \"$dir/errorfile\" ] && cp \"$dir/errorfile\" \"$err\"\n"
                                         "exit $(cat \"$dir/status\" 2>/dev/null || echo 0)\n";
    chmod((suite / "sheetexp").c_str(), 0755);
    // The host keeps bare pointers into these strings, so neither path may change while the stub
    // is in use.
    RuveCorvexDir = const_cast<char*>(suite.path.c_str());
    RuveTempDir = const_cast<char*>(temp.path.c_str());
  }
  ~StubSuite() { RuveCorvexDir = RuveTempDir = nullptr; }
};

KelData exportArgs(const std::string& target, int format) {
  KelData a = KvMakeArray(4);
  a = KvWriteArray(a, 0, KvMakeStrData(-1, target.c_str()));
  a = KvWriteArray(a, 1, KvMakeIntData(format));
  a = KvWriteArray(a, 2, KvMakeIntData(1));
  a = KvWriteArray(a, 3, KvMakeIntData(0));
  return a;
}

// Code 0 with empty texts means that the export returned without a macro error.
struct Outcome {
  int code = 0;
  std::string text, subject;
};
// Turns a thrown macro error into a value, so table cases can compare success and failure alike.
// The arguments are freed on both paths.
Outcome runExport(SSX* ctx, const std::string& target, int format) {
  KelData args = exportArgs(target, format);
  Outcome o;
  try {
    SSKelExport(ctx, args);
  } catch (const KelMacroError& e) {
    o = {e.code, e.text, e.path};
  }
  KvFreeData(args);
  return o;
}

}  // namespace

TEST(ForeignExport, EachFormatsOptionsFollowTheProgramsHead) {
  // The delimiter and the profile settings are shared by the whole process, so the test puts the
  // delimiter back and unsets both settings at its end.
  const int16_t savedDelimiter = SSAsciiDelimiter;
  SSAsciiDelimiter = 9;
  const struct {
    int format;
    const char* u;   // setting 5356, null when unset
    const char* q;   // setting 7386
    // What follows the four common elements. Formats 6, 7 and 8 carry the delimiter, 9 here, as
    // -D9. A set 5356 of "0" adds -U, and a set 7386 of "1" or "2" adds -Q.
    std::vector<std::string> tail;
  } cases[] = {
      {1, nullptr, nullptr, {}},
      {13, nullptr, nullptr, {}},
      {2, nullptr, nullptr, {"-l/out/a b"}},
      {3, nullptr, nullptr, {"-s/out/a b"}},
      {5, nullptr, nullptr, {"-V/out/a b"}},
      {5, "0", "1", {"-V/out/a b", "-U", "-Q"}},
      {6, nullptr, nullptr, {"-D9", "-A/out/a b"}},
      {7, "0", nullptr, {"-D9", "-C", "-A/out/a b", "-U"}},
      {8, nullptr, "2", {"-D9", "-R", "-A/out/a b", "-Q"}},
      {9, nullptr, nullptr, {"-3/out/a b"}},
      {12, nullptr, nullptr, {"-x4/out/a b"}},
  };
  for (const auto& c : cases) {
    UPSetByName("5356", c.u);
    UPSetByName("7386", c.q);
    std::vector<std::string> expected = {"/kv/sheetexp", "-E/tmp/zy", "-fd/kv", "-a/tmp/zz"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    // The whole vector is compared, so order counts too. The target's space stays inside one
    // element, without quoting.
    EXPECT_EQ(ssExportArgs("/kv", "/tmp/zy", "/tmp/zz", "/out/a b", c.format), expected) << c.format;
  }
  UPSetByName("5356", nullptr);
  UPSetByName("7386", nullptr);
  SSAsciiDelimiter = savedDelimiter;
}

TEST(ForeignExport, TheProgramsStatusAndErrorFileDecide) {
  StubSuite s;
  SheetDoc d;
  const std::string target = s.temp / "out.wk1";
  const struct {
    const char* status;
    const char* errorFile;   // null: the program writes none
    int code;
    const char* text;
  } cases[] = {
      {"0", nullptr, 0, ""},
      {"0", "0\nignored text\n", 0, ""},
      {"0", "7\nDisk full\n", 4135, "Disk full\n"},
      {"3", nullptr, 4135, "Save failed with exit code  3\n"},
  };
  // A zero status still fails when the error file's first line is 7, and the lines after it become
  // the message. With 0 there, the text is ignored. Status 3 without an error file gives the
  // message built from the exit code.
  for (const auto& c : cases) {
    std::ofstream(s.suite / "status") << c.status << "\n";
    // An error file left by the previous case would be copied again by the script.
    std::remove((s.suite / "errorfile").c_str());
    if (c.errorFile) std::ofstream(s.suite / "errorfile") << c.errorFile;
    const Outcome o = runExport(d.ctx, target, 2);
    EXPECT_EQ(o.code, c.code) << c.status;
    EXPECT_EQ(o.text, c.text) << c.status;
    if (c.code) {
      EXPECT_EQ(o.subject, target);
    }
    // Checked after failures as well as successes: neither the dump (zz) nor the error file (zy)
    // may stay behind.
    EXPECT_EQ(tempFilesNamed(s.temp.path, "zzSS"), 0) << c.status;
    EXPECT_EQ(tempFilesNamed(s.temp.path, "zySS"), 0) << c.status;
  }
  // The program's arguments: error file and dump in the host's temporary folder.
  const std::vector<std::string> args = linesOf(FileContents(s.suite / "args"));
  // The last case's run, in format 2: five elements less the program's own name, which "$@" leaves
  // out. The size is asserted because the next lines index the vector.
  ASSERT_EQ(args.size(), 4u);
  // Only the beginning is compared, as the rest of the temporary name varies.
  EXPECT_EQ(args[0].rfind("-E" + s.temp.path + "/zySS", 0), 0u) << args[0];
  EXPECT_EQ(args[1], "-fd" + s.suite.path);
  EXPECT_EQ(args[2].rfind("-a" + s.temp.path + "/zzSS", 0), 0u) << args[2];
  EXPECT_EQ(args[3], "-l" + target);
  // A target longer than the path buffer is refused before anything runs.
  std::remove((s.suite / "args").c_str());
  const Outcome longPath = runExport(d.ctx, "/tmp/" + std::string(1100, 'p'), 2);
  EXPECT_EQ(longPath.code, 4135);
  // The script would have written this file again, so its absence shows that the program never
  // started.
  EXPECT_NE(access((s.suite / "args").c_str(), F_OK), 0);
}

// The real export program on a document; Gnumeric reads the values back.
TEST(ForeignExport, TheExportProgramsFilesReadBackInGnumeric) {
  if (access("/usr/bin/ssconvert", X_OK) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir suite, out;
  // The export looks for the program in the suite folder, so links stand in for an installed
  // suite.
  symlink(KV_BIN_DIR "/sheetexp", (suite / "sheetexp").c_str());
  symlink(KV_BIN_DIR "/sheets.strfl", (suite / "sheets.strfl").c_str());
  RuveCorvexDir = const_cast<char*>(suite.path.c_str());
  SheetDoc d;
  const struct {
    Coord at;
    const char* entry;
  } cells[] = {{{0, 0, 0}, "12.5"}, {{0, 1, 0}, "hello"}, {{1, 0, 0}, "+A1*4"}, {{1, 1, 0}, "-3"}};
  for (const auto& c : cells) {
    // The entry goes to the window's open cell. Coordinates are row, column, sheet, so {1, 0, 0}
    // is A2.
    d.ctx->curWin->openCell = c.at;
    ASSERT_NE(LoadCell(d.ctx, c.entry), 0u) << c.entry;
  }
  // A2 holds +A1*4 and must have its value, 12.5 * 4 = 50, before the save.
  ReCalc(d.ctx, 0);
  for (const auto& [format, name] : {std::pair{3, "book.slk"}, std::pair{5, "book.csv"}, std::pair{2, "book.wk1"}}) {
    const std::string target = out / name;
    const Outcome o = runExport(d.ctx, target, format);
    ASSERT_EQ(o.code, 0) << name << ": " << o.text;
    // The suffix is appended to the full name, so book.csv is converted to book.csv.csv and not
    // onto itself.
    const std::string csv = out / (std::string(name) + ".csv");
    CommandOutput("ssconvert '" + target + "' '" + csv + "' 2>/dev/null");
    EXPECT_EQ(linesOf(FileContents(csv)), (std::vector<std::string>{"12.5,hello", "50,-3"})) << name;
  }
  RuveCorvexDir = nullptr;
}
