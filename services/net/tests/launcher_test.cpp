// The launcher's command line: the first pass's sorting of the arguments, the
// second pass's command list for the host, the default entries, and the
// environment it prepares.
#include "launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Words(KelData array) {
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(array); ++i) out.push_back(KvStrFromArray(array, i));
  return out;
}

struct Parsed {
  LauncherOptions o;
  explicit Parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "corvex");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ParseLauncherOptions(int(argv.size()), argv.data(), &o);
  }
  ~Parsed() { FreeLauncherOptions(&o); }
  std::vector<std::string> Modes() const { return {o.modes.begin() + 1, o.modes.end()}; }
};

std::string Cwd() {
  char buffer[1100];
  return getcwd(buffer, sizeof buffer);
}

TEST(LauncherCommandLine, FirstPassSortsTheArguments) {
  struct Case {
    std::vector<std::string> args, hostOptions, modes;
  } cases[] = {
      {{"a.kw", "-ss"}, {}, {"a.kw", "-ss"}},
      {{"-sysvar", "N", "V", "x"}, {"-sysvar", "N", "V"}, {"x"}},
      {{"-sysvar", "N"}, {}, {}},
      {{"-fp", "/f", "-keldir", "k", "-stay", "-core", "-kelrt", "-add"}, {"-fp", "/f", "-keldir", "k", "-stay", "-core"}, {}},
      {{"-init_macro"}, {"-init_macro"}, {}},
      {{"-print", "1", "2", "-foo"}, {"-print"}, {"-print", "1", "2", "-foo"}},
      {{"-test", "-x", "y"}, {"-test", "-x", "y"}, {}},
      {{"-foo", "-macro", "m"}, {}, {"-foo", "-macro", "m"}},
      {{"-channel"}, {"-channel", ""}, {}},
  };
  for (const Case& c : cases) {
    Parsed p(c.args);
    EXPECT_EQ(Words(p.o.hostOptions), c.hostOptions) << c.args[0];
    EXPECT_EQ(p.Modes(), c.modes) << c.args[0];
  }
  Parsed call({"-uid", "bob", "-call", "m", "-help", "1"});
  EXPECT_TRUE(call.o.call && call.o.noBackground && call.o.userGiven);
  EXPECT_FALSE(call.o.help);
  EXPECT_EQ(call.o.user, "bob");
  EXPECT_EQ(Words(call.o.callArray), (std::vector<std::string>{"m", "-help", "1"}));
  EXPECT_TRUE(Parsed({"x", "-?", "-call"}).o.help);
  EXPECT_TRUE(Parsed({"-version"}).o.version);
  EXPECT_TRUE(Parsed({"-test"}).o.test);
  Parsed display({"-display", ":7"});
  EXPECT_EQ(Words(display.o.hostOptions), (std::vector<std::string>{"-display", ":7"}));
  EXPECT_STREQ(std::getenv("DISPLAY"), ":7");
  unsetenv("DISPLAY");
}

TEST(LauncherCommandLine, SecondPassMakesTheHostsList) {
  const std::string cwd = Cwd();
  std::vector<std::string> nineteen;
  for (int i = 0; i < 19; ++i) nineteen.push_back(std::to_string(i));
  struct Case {
    std::vector<std::string> modes;
    bool call;
    std::vector<std::string> list;
    bool nothing;
  } cases[] = {
      {{"a.kw"}, false, {"-pwd", cwd, "-mail_listener", "-edit", "a.kw"}, false},
      {{}, false, {"-pwd", cwd, "-mail_listener"}, true},
      {{"-foo"}, true, {"-mail_listener"}, true},
      {{"-builder", "-ss", "-html", "-macro"}, false, {"-pwd", cwd, "-mail_listener", "run_builder", "-ss", "-html"}, false},
      {{"-macro", "m", "-pass", "-x", "y"}, true, {"-mail_listener", "-macro", "m", "-pass", "-x", "y"}, false},
      {{"-print", "1", "2", "a"}, true, {"-mail_listener"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> modes = c.modes;
    modes.insert(modes.begin(), "corvex");
    bool nothing = false;
    KelData list = GetRealCommandLineOptions(modes, c.call, &nothing);
    EXPECT_EQ(Words(list), c.list);
    EXPECT_EQ(nothing, c.nothing);
    KvFreeData(list);
  }
  std::vector<std::string> print = {"corvex", "-print"};
  print.insert(print.end(), nineteen.begin(), nineteen.end());
  print.push_back("f");
  bool nothing = true;
  KelData list = GetRealCommandLineOptions(print, true, &nothing);
  std::vector<std::string> expected = {"-mail_listener", "-print"};
  expected.insert(expected.end(), nineteen.begin(), nineteen.end());
  expected.insert(expected.end(), {"-edit", "f"});
  EXPECT_EQ(Words(list), expected);
  EXPECT_FALSE(nothing);
  KvFreeData(list);
}

TEST(LauncherCommandLine, NothingToOpenGetsTheStartUpPicture) {
  KelData list = CompleteCommandLine(KvMakeArray(0), "/suite", false, true);
  ASSERT_EQ(KvArraySize(list), 7);
  EXPECT_EQ(Words(list)[1], "/suite/rivad.im");
  EXPECT_TRUE(KvIsInt(KvArrayElement(list, 2)));
  EXPECT_EQ(KvIntFromArray(list, 3), 469);
  EXPECT_EQ(Words(list)[6], "-add");
  KvFreeData(list);
  for (bool call : {false, true}) {
    KelData kept = CompleteCommandLine(KvMakeArray(0), "/suite", call, call);
    EXPECT_EQ(KvArraySize(kept), 0);
    KvFreeData(kept);
  }
}

TEST(LauncherCommandLine, UsageHasItsFiftyOneLines) {
  // What the launcher prints for -help, line by line against the usage text.
  testing::internal::CaptureStdout();
  PrintUsage();
  std::istringstream printed(testing::internal::GetCapturedStdout());
  std::ifstream expected(KV_TEST_DATA "/launcher-usage.txt");
  ASSERT_TRUE(expected.is_open());
  int lines = 0;
  for (std::string want, got; std::getline(expected, want); ++lines) {
    ASSERT_TRUE(std::getline(printed, got)) << "usage ends at line " << lines + 1;
    EXPECT_EQ(got, want) << "line " << lines + 1;
  }
  EXPECT_EQ(lines, 51);
  EXPECT_EQ(printed.peek(), EOF) << "lines past the 51st";
}

TEST(LauncherEnvironment, LocaleAndSearchPaths) {
  setenv("LANG", "de_DE", 1);
  unsetenv("LC_ALL");
  setenv("LC_NUMERIC", "de_DE", 1);
  SetLocaleDefaults();
  EXPECT_STREQ(std::getenv("LANG"), "de_DE");
  EXPECT_STREQ(std::getenv("LC_ALL"), "C");
  for (const char* name : {"LC_NUMERIC", "LC_MONETARY", "LC_TIME"}) EXPECT_STREQ(std::getenv(name), "C");
  setenv("LANG", "", 1);
  SetLocaleDefaults();
  EXPECT_STREQ(std::getenv("LANG"), "C");

  const char* old = std::getenv("LD_LIBRARY_PATH");
  const std::string saved = old ? old : "";
  unsetenv("LD_LIBRARY_PATH");
  const char* dirs[] = {"/a", "/b"};
  KvSetSharedLibDirs("/s", 2, dirs);
  EXPECT_STREQ(std::getenv("LD_LIBRARY_PATH"), "/a:/b:/s/kvdata/kvshlib");
  set_shared_lib("/t");
  EXPECT_STREQ(std::getenv("LD_LIBRARY_PATH"), "/t/kvdata/kvshlib:/a:/b:/s/kvdata/kvshlib");
  if (old) setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
  else unsetenv("LD_LIBRARY_PATH");

  const std::string path = std::getenv("PATH");
  KvSetExecDirs(2, dirs);
  EXPECT_EQ(std::string(std::getenv("PATH")), "/a:/b:" + path);
  setenv("PATH", path.c_str(), 1);
  char buffer[1025];
  KvGetDataPath("/s", "kvnet", buffer);
  EXPECT_STREQ(buffer, "/s/kvdata/kvnet");
  EXPECT_EQ(KvEnvHasLibDir(), 1);
}

}  // namespace
