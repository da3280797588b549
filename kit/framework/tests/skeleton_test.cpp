// The skeleton tested as a program (kit_testprog): arguments and response files,
// the message file and the error lock, exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>

#include "kit_test_util.h"
#include "vdkit.h"

namespace {

struct ProgRun {
  int status;
  std::string out, err;
};

// Runs the test program in dir with the given environment and arguments.
ProgRun run(const ScratchDir& dir, const std::string& env, const std::string& args) {
  const char* bin = getenv("KV_BIN_DIR") ? getenv("KV_BIN_DIR") : KV_BIN_DIR;
  std::string cmd = "cd '" + dir.path + "' && env " + env + " '" + bin + "/kit_testprog' " + args +
                    " >'" + dir.file(".out") + "' 2>'" + dir.file(".err") + "'";
  int st = system(cmd.c_str());
  ProgRun r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, readFile(dir.file(".out")), readFile(dir.file(".err"))};
  std::filesystem::remove(dir.file(".out"));
  std::filesystem::remove(dir.file(".err"));
  return r;
}

TEST(Skeleton, VersionAndPlainRun) {
  ScratchDir d;
  EXPECT_EQ(run(d, "", "-v").out, "Current version is 3.5.09.01.99\n");
  writeFile(d.file("a.vif"), "abc");
  ProgRun r = run(d, "", "a.vif b.out");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(d.file("b.out")), "abc");
  EXPECT_NE(r.out.find("Translating from a.vif to b.out."), std::string::npos);
  EXPECT_NE(r.out.find("kit_testprog finished."), std::string::npos);
}

// The command line is positional: a source or target that reads as an option is
// refused, named, with the usage, and nothing is written (it was taken for a file
// name, and at display level 0 the run failed without a word).
TEST(Skeleton, AnOptionInPlaceOfAFileIsRefusedWithTheUsage) {
  ScratchDir d;
  writeFile(d.file("a.vif"), "abc");
  for (const char* args : {"-Z a.vif b.out", "a.vif -Z b.out"}) {
    SCOPED_TRACE(args);
    ProgRun r = run(d, "", args);
    EXPECT_EQ(r.status, VD_ERR_ARGS);
    const std::string head = std::string(KV_BIN_DIR) + "/kit_testprog: unknown option -Z\nUsage: ";
    EXPECT_EQ(r.err.substr(0, head.size()), head) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(d.file("b.out")));
  }
  // "-" alone is no option.
  EXPECT_EQ(run(d, "", "a.vif - 0").status, 0);
}

TEST(Skeleton, ResponseFileArguments) {
  ScratchDir d;
  writeFile(d.file("args"), "  \"x y.in\"  \r\n   \n\"out file\"\"\n2\n4th\n\n\n" + d.path);
  ProgRun r = run(d, "KIT_ACTION=args", "@args");
  EXPECT_EQ(r.status, VD_ERR_OPEN_SRC);  // "x y.in" does not exist
  writeFile(d.file("x y.in"), "");
  r = run(d, "KIT_ACTION=args", "@args");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(d.file("out file")), std::string(KV_BIN_DIR) + "/kit_testprog\nx y.in\nout file\n2\n4th\n" +
                                             d.path + "\n2 0 \n");
}

TEST(Skeleton, DisplayLevelErrorLockAndTempDir) {
  ScratchDir d;
  writeFile(d.file("s"), "");
  std::filesystem::create_directory(d.file("x"));
  run(d, "KIT_ACTION=args", "s t l 4 '' " + d.file("x"));
  EXPECT_EQ(readFile(d.file("t")).substr(readFile(d.file("t")).rfind('\n', readFile(d.file("t")).size() - 2) + 1),
            "0 1 " + d.file("x") + "\n");
  run(d, "KIT_ACTION=args VDDEBUG=3", "s t 0");
  EXPECT_NE(readFile(d.file("t")).find("\n3 0 "), std::string::npos);
  run(d, "KIT_ACTION=args TMPDIR=/var/tmp", "s t 7x");
  EXPECT_NE(readFile(d.file("t")).find("\n7 0 /var/tmp\n"), std::string::npos);
}

TEST(Skeleton, ErrorsAndTheirReports) {
  ScratchDir d;
  ProgRun r = run(d, "", "missing out");
  EXPECT_EQ(r.status, VD_ERR_OPEN_SRC);
  EXPECT_NE(r.err.find("Verdane error 2: source file could not be opened to read: missing: No such file or directory.\n"),
            std::string::npos)
      << r.err;
  writeFile(d.file("s"), "x");
  r = run(d, "'KIT_ACTION=error 30'", "s t");
  EXPECT_EQ(r.status, 30);
  EXPECT_NE(r.err.find("Verdane error 30: unknown type.\n"), std::string::npos);
  std::filesystem::create_directory(d.file("adir"));
  r = run(d, "", "s adir");  // a directory cannot be the target
  EXPECT_EQ(r.status, VD_ERR_MSGFILE);
  EXPECT_NE(r.err.find("Error trying to create target file.\n   Name:adir."), std::string::npos) << r.err;
}

TEST(Skeleton, CodeZeroReportLetsTheRunFinishWithStatus24) {
  ScratchDir d;
  writeFile(d.file("s"), "body");
  ProgRun r = run(d, "'KIT_ACTION=report 0' 'KIT_TEXT=just a note'", "s t");
  EXPECT_EQ(r.status, VD_ERR_MSGFILE);
  EXPECT_EQ(readFile(d.file("t")), "body");
  EXPECT_NE(r.err.find("just a note\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d.file(kVdMsgFileName)));  // read and deleted
  r = run(d, "'KIT_ACTION=report 0' KIT_TEXT=first KIT_TEXT2=second", "s t 0");
  EXPECT_EQ(r.status, VD_ERR_MSGFILE);
  EXPECT_EQ(readFile(d.file(kVdMsgFileName)), "7\nsecond");
}

// The message file's name in a shared folder is no way to write another file: a
// link planted there is neither written through nor read and removed.
TEST(Skeleton, ReportsGoThroughNoLinkAtTheMessageFilesName) {
  ScratchDir d;
  writeFile(d.file("s"), "body");
  writeFile(d.file("victim"), "9\nplanted");
  std::filesystem::create_symlink("victim", d.file(kVdMsgFileName));
  // The report that no file took is the run's own: its code and its text.
  ProgRun r = run(d, "'KIT_ACTION=report 5' 'KIT_TEXT=the report'", "s t");
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("the report"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("planted"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(d.file("victim")), "9\nplanted");
  EXPECT_TRUE(std::filesystem::is_symlink(d.file(kVdMsgFileName)));
}

// A message file the user had beside the file is not the run's: it stays whole, and
// the run's notes go to standard error; one the run made and no one reads (the run
// failed with another error) is said and removed.
TEST(Skeleton, AMessageFileTheRunDidNotMakeStaysWhole) {
  ScratchDir d;
  writeFile(d.file("s"), "body");
  writeFile(d.file(kVdMsgFileName), "my own notes");
  ProgRun r = run(d, "'KIT_ACTION=report 0' 'KIT_TEXT=just a note'", "s t");
  EXPECT_EQ(r.status, VD_ERR_MSGFILE);
  EXPECT_NE(r.err.find("just a note\n"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(d.file(kVdMsgFileName)), "my own notes");
  EXPECT_EQ(readFile(d.file("t")), "body");
  // Under the driver (display level 0, a conversion folder) the report goes there.
  std::filesystem::create_directory(d.file("conv"));
  r = run(d, "'KIT_ACTION=report 0' 'KIT_TEXT=a note'", "s t 0 '' '' " + d.file("conv"));
  EXPECT_EQ(readFile(d.file(kVdMsgFileName)), "my own notes");
  EXPECT_EQ(readFile(d.file("conv/" + std::string(kVdMsgFileName))), "0\na note");
  // Past the file-size limit the target fails after the note was written.
  std::filesystem::remove(d.file(kVdMsgFileName));
  writeFile(d.file("big"), std::string(4000, 'x'));
  r = run(d, "'KIT_ACTION=report 0' 'KIT_TEXT=a lost note' sh -c 'ulimit -f 1; exec \"$0\" \"$@\"'", "big t2");
  EXPECT_EQ(r.status, VD_ERR_WRITE) << r.err;
  EXPECT_NE(r.err.find("a lost note"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(d.file(kVdMsgFileName)));
  EXPECT_FALSE(std::filesystem::exists(d.file("t2")));
}

TEST(Skeleton, ErrorLockFile) {
  ScratchDir d;
  writeFile(d.file("s"), "x");
  ProgRun r = run(d, "'KIT_ACTION=error 5' KIT_KIND=O", "s t L");
  EXPECT_EQ(r.status, VD_ERR_WRITE);
  EXPECT_EQ(r.err, "");
  std::string prog = std::string(KV_BIN_DIR) + "/kit_testprog";
  EXPECT_EQ(readFile(d.file(kVdErrLockFile)),
            "Verdane Error: output module " + prog + ",\n  translating s to t,\n"
            "  (5) problem while writing target file.\nDelete this file before running Verdane again!\n\n");
  std::string before = readFile(d.file(kVdErrLockFile));
  EXPECT_EQ(run(d, "KIT_KIND=O", "s t L").status, VD_ERR_LOCKED);
  EXPECT_EQ(readFile(d.file(kVdErrLockFile)), before);
  EXPECT_EQ(run(d, "KIT_KIND=I", "s t L").status, VD_ERR_LOCKED);
  EXPECT_EQ(readFile(d.file(kVdErrLockFile)),
            before + prog + " did not translate file s.\nYou really MUST delete this file, because\n"
            "Verdane will not translate anything else\nuntil you acknowledge this error report\n"
            "by cutting the file that contains it!\n\n");
}

// Every file of a folder with its bytes (a link as where it leads).
std::map<std::string, std::string> folder(const ScratchDir& d) {
  std::map<std::string, std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(d.path)) {
    const std::string name = e.path().filename();
    all[name] = e.is_symlink() ? "-> " + std::filesystem::read_symlink(e.path()).string() : readFile(e.path());
  }
  return all;
}

// The lock's report is made new, never over a file or through a link of its name,
// and a file of that name, a link that leads nowhere too, is the lock. A source or
// target that is the lock's file is refused (23) before anything is written.
TEST(Skeleton, TheErrorLockNeverTakesAFileOrALinkOfItsName) {
  struct Case {
    const char* what;
    const char* kind;
    const char* args;
    std::string lock;  // what Verdane.Error is before: "" none, "-> x" a link
    int status;
    std::string said;  // on standard error
    std::string lockAfter;  // "" as it was
  } cases[] = {
      {"a link that leads nowhere", "O", "s t L", "-> gone", VD_ERR_LOCKED, "", ""},
      // An input module's lines are not appended through the link.
      {"a link to a file of the user's", "I", "s t L", "-> mine", VD_ERR_LOCKED,
       "Verdane.Error: Too many levels of symbolic links", ""},
      {"the target", "O", "s Verdane.Error L", "", VD_ERR_OVERWRITE, "", "(23) file overwrite"},
      {"the source", "I", "Verdane.Error t L", "my text", VD_ERR_OVERWRITE, "Verdane.Error: File exists", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    writeFile(d.file("s"), "x");
    writeFile(d.file("mine"), "my own file");
    if (c.lock.rfind("-> ", 0) == 0)
      std::filesystem::create_symlink(c.lock.substr(3), d.file(kVdErrLockFile));
    else if (!c.lock.empty())
      writeFile(d.file(kVdErrLockFile), c.lock);
    const auto before = folder(d);
    ProgRun r = run(d, "'KIT_ACTION=error 5' KIT_KIND=" + std::string(c.kind), c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.said.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    auto after = folder(d);
    if (!c.lockAfter.empty()) {
      EXPECT_NE(after[kVdErrLockFile].find(c.lockAfter), std::string::npos) << after[kVdErrLockFile];
      after.erase(kVdErrLockFile);
    }
    EXPECT_EQ(after, before);
  }
}

// The files a run makes beside its target go with a run that fails to write, and
// the chain's pictures it moved or took in are as they were; a run that ends well
// keeps what it made and removes what it took in; a source that breaks off keeps
// the pictures made before the break.
TEST(Skeleton, AFailedRunTakesItsSideFilesWithIt) {
  const struct {
    const char* what;
    std::string env;
    int status;
    bool made;  // the run's files stay
  } cases[] = {
      {"a run that ends well", "", 0, true},
      {"past the file-size limit", " sh -c 'ulimit -f 1; exec \"$0\" \"$@\"'", VD_ERR_WRITE, false},
      {"a target that cannot be written", " KIT_ERR=5", VD_ERR_WRITE, false},
      {"a source that breaks off", " KIT_ERR=4", VD_ERR_READ, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    writeFile(d.file("s"), std::string(4000, 'x'));
    writeFile(d.file("vdimage.1"), "picture one");
    writeFile(d.file("vdimage.2"), "picture two");
    const auto before = folder(d);
    ProgRun r = run(d, "KIT_ACTION=side" + c.env, "s t");
    EXPECT_EQ(r.status, c.status) << r.err;
    auto after = folder(d);
    if (c.made) {
      EXPECT_EQ(after["made.side"], "side");
      EXPECT_EQ(after["moved.1"], "picture one");
      EXPECT_EQ(after.count("vdimage.1"), 0u);
      EXPECT_EQ(after.count("vdimage.2"), 0u);
      if (c.status == 0) {
        EXPECT_EQ(after["t"], std::string(4000, 'x'));
      }
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

TEST(MessageFile, ReadBack) {
  ScratchDir d;
  std::string path = d.file("doc.out");
  char text[kVdMsgReadMax + 3];
  EXPECT_EQ(GetErrMsgFileData(text, path.c_str()), 0u);
  EXPECT_STREQ(text, " Unknown: Error File incomplete or not found");
  struct Case {
    std::string file, text;
    unsigned long code;
  } cases[] = {
      {"17\nplain text", "plain text", 17},
      {"1x2\r\n\r\na\tb\x01\n\n", "a   b", 12},
      {"123456789\nrest", "rest", 12345678},
      {"\nonly text", "only text", 0},
      {"3\n" + std::string(1500, 'w'), std::string(kVdMsgReadMax, 'w'), 3},
      {"3\nab\0cd", "ab", 3},
  };
  for (const Case& c : cases) {
    writeFile(d.file(kVdMsgFileName), c.file);
    EXPECT_EQ(GetErrMsgFileData(text, path.c_str()), c.code);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_FALSE(std::filesystem::exists(d.file(kVdMsgFileName)));
  }
}

TEST(MessageFile, WrittenBesideThePathAndCut) {
  ScratchDir d;
  std::string path = d.file("doc.out");
  VdResetState();
  CreateErrMsgFile(0, "", path.c_str());
  EXPECT_EQ(readFile(d.file(kVdMsgFileName)), "0\nError Message Unknown");
  EXPECT_EQ(ErrType, 0);
  CreateErrMsgFile(9, std::string(2000, 'z').c_str(), path.c_str());
  EXPECT_EQ(readFile(d.file(kVdMsgFileName)), "9\n" + std::string(kVdMsgTextMax, 'z'));
  EXPECT_EQ(ErrType, VD_ERR_MSGFILE);
  CreateErrMsgFile(4, "later", path.c_str());  // refused: an error is recorded
  EXPECT_EQ(readFile(d.file(kVdMsgFileName)).substr(0, 2), "9\n");
  EXPECT_EQ(ReportError(3), VD_ERR_MSGFILE);
  VdResetState();
  EXPECT_EQ(ReportError(0x105), 5);
  EXPECT_EQ(ReportError(7), 5);
  VdResetState();
}

}  // namespace
