// The small command-line tools as programs: kvencode and kvdecode against the
// system's uuencode and uudecode in both directions, kvdecode on broken input,
// libvercheck on the machine's real library link chains and on chains made here,
// dirrun running a program from its directory, and kvmainrun handing its command
// line to the host's main entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <pwd.h>
#include <random>
#include <regex>
#include <sys/stat.h>

#include "nettesting.h"

namespace {

std::string Bytes(size_t n, unsigned seed) {
  std::string s = RandomBytes(n, seed);
  // Runs of zeros and of 0xff exercise the values 0 and 63 of every position.
  if (n > 10) std::fill(s.begin() + 3, s.begin() + 9, '\0');
  if (n > 20) std::fill(s.begin() + 12, s.begin() + 18, '\xff');
  return s;
}

// Sizes around the 45-byte line and the 3-byte group.
const size_t kSizes[] = {0, 1, 2, 3, 4, 44, 45, 46, 89, 90, 91, 1000, 4096};

TEST(KvEncode, MatchesUuencodeWithBlankForZero) {
  TempDir dir;
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    std::string input = dir / "in.bin";
    WriteFile(input, Bytes(n, unsigned(n)));
    chmod(input.c_str(), 0640);
    RunResult mine = RunProgram({Program("kvencode"), input, "remote.bin"});
    RunResult theirs = RunProgram({"/usr/bin/uuencode", input, "remote.bin"});
    ASSERT_EQ(mine.status, 0) << mine.err;
    ASSERT_EQ(theirs.status, 0);
    std::replace(theirs.out.begin(), theirs.out.end(), '`', ' ');
    EXPECT_EQ(mine.out, theirs.out);
    EXPECT_EQ(mine.out.substr(0, 21), "begin 640 remote.bin\n");
  }
}

TEST(KvEncode, StandardInputAndEmptyInput) {
  RunResult r = RunProgram({Program("kvencode"), "e"}, "");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(std::regex_match(r.out, std::regex("begin [0-7]+ e\n \nend\n"))) << r.out;
  std::string data = Bytes(100, 7);
  RunResult piped = RunProgram({Program("kvencode"), "p"}, data);
  TempDir dir;
  WriteFile(dir / "p.uu", piped.out);
  ASSERT_EQ(RunProgram({"/usr/bin/uudecode", "-o", dir / "p", dir / "p.uu"}).status, 0);
  EXPECT_EQ(ReadAll(dir / "p"), data);
}

TEST(KvEncode, UsageAndUnreadableInput) {
  RunResult usage = RunProgram({Program("kvencode")});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "Usage: kvencode [infile] remotefile\n");
  RunResult missing = RunProgram({Program("kvencode"), "/nonexistent/in", "r"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("/nonexistent/in"), std::string::npos);
}

TEST(KvEncode, UudecodeRestoresEveryByte) {
  TempDir dir;
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    std::string data = Bytes(n, unsigned(n) + 100);
    WriteFile(dir / "in", data);
    RunResult enc = RunProgram({Program("kvencode"), dir / "in", dir / "back"});
    WriteFile(dir / "in.uu", enc.out);
    std::filesystem::remove(dir / "back");
    ASSERT_EQ(RunProgram({"/usr/bin/uudecode", dir / "in.uu"}).status, 0);
    EXPECT_EQ(ReadAll(dir / "back"), data);
  }
}

TEST(KvDecode, DecodesUuencodeOutputWithItsMode) {
  TempDir dir;
  for (size_t n : kSizes) {
    SCOPED_TRACE(n);
    std::string data = Bytes(n, unsigned(n) + 200);
    WriteFile(dir / "in", data);
    RunResult enc = RunProgram({"/usr/bin/uuencode", dir / "in", dir / "out"});
    WriteFile(dir / "in.uu", "a mail header line\n\n" + enc.out);
    std::filesystem::remove(dir / "out");
    RunResult dec = RunProgram({Program("kvdecode"), dir / "in.uu"});
    ASSERT_EQ(dec.status, 0) << dec.out << dec.err;
    EXPECT_EQ(ReadAll(dir / "out"), data);
    struct stat st;
    ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
}

TEST(KvDecode, BlanksStrippedFromLineEndsStillDecode) {
  TempDir dir;
  std::string data(90, '\0');
  data[0] = 'x';
  WriteFile(dir / "in", data);
  RunResult enc = RunProgram({Program("kvencode"), dir / "in", dir / "out"});
  std::string stripped = std::regex_replace(enc.out, std::regex(" +\n"), "\n");
  stripped = std::regex_replace(stripped, std::regex("\n\nend"), "\n \nend");
  ASSERT_NE(stripped, enc.out);
  WriteFile(dir / "in.uu", stripped);
  RunResult dec = RunProgram({Program("kvdecode"), dir / "in.uu"});
  ASSERT_EQ(dec.status, 0) << dec.out << dec.err;
  EXPECT_EQ(ReadAll(dir / "out"), data);
}

TEST(KvDecode, BrokenInputGivesItsStatusAndMessage) {
  TempDir dir;
  const std::string out = dir / "o";
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string out, err;
  } cases[] = {
      {"no begin line", "hello\nworld\n", 3, "", "No begin line\n"},
      {"begin line without a name", "begin 644\n", 3, "", "No begin line\n"},
      {"tilde without slash", "begin 644 ~root\n", 3, "", "Illegal ~user\n"},
      {"unknown user", "begin 644 ~nosuchuserkv/x\n", 4, "", "No such user as ~nosuchuserkv\n"},
      {"short file", "begin 644 " + out + "\n#86)C\n", 10, "Short file\n", ""},
      {"no end line", "begin 644 " + out + "\n#86)C\n \n", 5, "", "No end line\n"},
      {"wrong end line", "begin 644 " + out + "\n#86)C\n \nend \n", 5, "", "No end line\n"},
      {"uncreatable file", "begin 644 /nonexistent/dir/x\n \nend\n", 4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "in.uu", c.text);
    RunResult r = RunProgram({Program("kvdecode"), dir / "in.uu"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    } else if (c.status == 4) {
      EXPECT_NE(r.err.find("/nonexistent/dir/x"), std::string::npos);
    }
  }
  RunResult usage = RunProgram({Program("kvdecode")});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "Usage: kvdecode [infile]\n");
  RunResult missing = RunProgram({Program("kvdecode"), dir / "none.uu"});
  EXPECT_EQ(missing.status, 1);
}

TEST(KvDecode, HomeOfNamedUser) {
  TempDir dir;
  // The decoded file lands in the named user's home directory; the user running
  // the test names itself so that the home is writable.
  struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  std::string name = "kvdecode-test-" + std::to_string(getpid());
  WriteFile(dir / "in.uu", std::string("begin 600 ~") + pw->pw_name + "/" + name + "\n#86)C\n \nend\n");
  RunResult r = RunProgram({Program("kvdecode"), dir / "in.uu"});
  std::string target = std::string(pw->pw_dir) + "/" + name;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(target), "abc");
  std::filesystem::remove(target);
}

TEST(KvDecode, NeitherFollowsAPlantedLinkNorTakesSetIdBits) {
  TempDir dir;
  WriteFile(dir / "victim", "keep");
  symlink((dir / "victim").c_str(), (dir / "link").c_str());
  WriteFile(dir / "in.uu", "begin 644 " + (dir / "link") + "\n#86)C\n \nend\n");
  EXPECT_EQ(RunProgram({Program("kvdecode"), dir / "in.uu"}).status, 4);
  EXPECT_EQ(ReadAll(dir / "victim"), "keep");

  WriteFile(dir / "in.uu", "begin 4755 " + (dir / "suid") + "\n#86)C\n \nend\n");
  ASSERT_EQ(RunProgram({Program("kvdecode"), dir / "in.uu"}).status, 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "suid").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// ---- libvercheck ----------------------------------------------------------------

struct Chain {
  std::string link;     // the development link, e.g. libz.so
  std::string version;  // the numbers of the real file's name, e.g. 1.2.13
};

// Development links of the machine that lead through a chain of links to a file
// whose name carries a version of at least two numbers.
std::vector<Chain> MachineChains() {
  std::vector<Chain> chains;
  const std::string dir = "/usr/lib/x86_64-linux-gnu/";
  DIR* d = opendir(dir.c_str());
  if (!d) return chains;
  std::regex versioned(R"(.*\.so\.([0-9]+\.[0-9]+(\.[0-9]+)*))");
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
    std::error_code ec;
    if (!std::filesystem::is_symlink(dir + name, ec)) continue;
    std::filesystem::path target = std::filesystem::canonical(dir + name, ec);
    std::smatch m;
    std::string base = target.filename().string();
    if (!ec && std::regex_match(base, m, versioned)) chains.push_back({dir + name, m[1]});
    if (chains.size() == 8) break;
  }
  closedir(d);
  return chains;
}

// The version with its last number changed by delta.
std::string Bump(const std::string& version, int delta) {
  size_t dot = version.rfind('.');
  long last = std::stol(version.substr(dot + 1)) + delta;
  return version.substr(0, dot + 1) + std::to_string(last);
}

TEST(LibVerCheck, RealLibraryChainsOfTheMachine) {
  std::vector<Chain> chains = MachineChains();
  ASSERT_FALSE(chains.empty());
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.link + " " + c.version);
    std::string prefix = c.version.substr(0, c.version.find('.'));
    struct {
      std::string wanted;
      int printed;
    } cases[] = {{c.version, 0}, {Bump(c.version, 1), -1}, {prefix, 1}, {c.version + ".0", -1}};
    for (const auto& s : cases) {
      SCOPED_TRACE(s.wanted);
      RunResult r = RunProgram({Program("libvercheck"), c.link, s.wanted});
      EXPECT_EQ(r.out, std::to_string(s.printed) + "\n");
      EXPECT_EQ(r.status, s.printed & 0xff);
    }
  }
}

TEST(LibVerCheck, ChainsMadeHere) {
  TempDir dir;
  WriteFile(dir / "libkvx.so.2.2.5", "");
  symlink("libkvx.so.2.2.5", (dir / "libkvx.so.2").c_str());
  symlink((dir / "libkvx.so.2").c_str(), (dir / "libkvx.so").c_str());
  symlink("libkvy.so", (dir / "libkvy.so").c_str());
  struct {
    std::string file, wanted;
    int status;
    std::string out;
  } cases[] = {
      {dir / "libkvx.so", "2.2", 1, "1\n"},
      {dir / "libkvx.so", "2.2.5", 0, "0\n"},
      {dir / "libkvx.so", "2.3", 255, "-1\n"},
      {dir / "libkvx.so", "2.2.5.1", 255, "-1\n"},
      {dir / "libkvx.so", "1.9", 1, "1\n"},
      {dir / "libkvx.so.2", "2.2.5", 0, "0\n"},
      // Not a link: the file's own name carries the version.
      {dir / "libkvx.so.2.2.5", "2.2.5", 0, "0\n"},
      // A link to itself never ends.
      {dir / "libkvy.so", "1", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.wanted);
    RunResult r = RunProgram({Program("libvercheck"), c.file, c.wanted});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
  RunResult usage = RunProgram({Program("libvercheck"), "x"});
  EXPECT_EQ(usage.status, 3);
  EXPECT_EQ(usage.out, "Usage: libvercheck filename specname\n");
}

// ---- dirrun ----------------------------------------------------------------------

// A script that records its directory and arguments, then exits with status $1.
void MakeTool(const std::string& path) {
  WriteFile(path, "#!/bin/sh\npwd > ran.txt\nfor a in \"$@\"; do echo \"<$a>\" >> ran.txt; done\nexit $1\n");
  chmod(path.c_str(), 0755);
}

TEST(DirRun, RunsTheProgramFromItsDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir / "opt");
  MakeTool(dir / "opt/tool");
  WriteFile(dir / "x", "old contents");
  RunResult r = RunProgram({Program("dirrun"), "-o", dir / "x", dir / "opt/tool", "3", "b c"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(ReadAll(dir / "x"), "");
  EXPECT_EQ(ReadAll(dir / "opt/ran.txt"), dir / "opt\n<3>\n<b c>\n");
}

TEST(DirRun, StatusesOfItsOwnErrorsAndOfTheProgram) {
  TempDir dir;
  MakeTool(dir / "tool");
  WriteFile(dir / "killer", "#!/bin/sh\nkill -9 $$\n");
  chmod((dir / "killer").c_str(), 0755);
  RunResult dangling = RunProgram({Program("dirrun"), "-o"});
  EXPECT_EQ(dangling.status, 255);
  EXPECT_EQ(dangling.err, "dirrun: No argument follows \"-o\"");
  RunResult unwritable = RunProgram({Program("dirrun"), "-o", "/nonexistent/out", dir / "tool", "0"});
  EXPECT_EQ(unwritable.status, 255);
  EXPECT_EQ(unwritable.err.rfind("/nonexistent/out: ", 0), 0u);
  EXPECT_EQ(RunProgram({Program("dirrun"), dir / "tool", "0"}).status, 0);
  EXPECT_EQ(RunProgram({Program("dirrun"), dir / "killer"}).status, 127);
  RunResult missing = RunProgram({Program("dirrun"), dir / "absent"});
  EXPECT_EQ(missing.status, 127);
  EXPECT_NE(missing.err.find("./absent: "), std::string::npos);
  // A "-o" after the program is passed on and also names the output file.
  WriteFile(dir / "late", "x");
  EXPECT_EQ(RunProgram({Program("dirrun"), dir / "tool", "0", "-o", dir / "late"}).status, 0);
  EXPECT_EQ(ReadAll(dir / "late"), "");
  EXPECT_EQ(ReadAll(dir / "ran.txt"), dir.path + "\n<0>\n<-o>\n<" + (dir / "late") + ">\n");
}

// ---- kvmainrun --------------------------------------------------------------------

TEST(KvMainRun, HandsItsCommandLineToTheHostMainEntry) {
  struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"call", "NoSuchBuiltinAnywhere"}, 2},
      {{"call", "KelbIsNull"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> mine{Program("kvmainrun")}, host{Program("kvhost")};
    mine.insert(mine.end(), c.args.begin(), c.args.end());
    host.insert(host.end(), c.args.begin(), c.args.end());
    RunResult a = RunProgram(mine), b = RunProgram(host);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    // The usage line names the program that was started; the rest is the same.
    std::string hostErr = b.err;
    for (size_t at = 0; (at = hostErr.find("kvhost ", at)) != std::string::npos; at += 10) hostErr.replace(at, 6, "kvmainrun");
    EXPECT_EQ(a.err, hostErr);
    EXPECT_FALSE(a.out.empty() && a.err.empty());
  }
}

}  // namespace
