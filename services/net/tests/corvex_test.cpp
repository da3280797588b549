// corvex run in a suite directory laid out by the test: kvdata/kvmain is the host
// program in its helper mode (it records what it is handed), kvdata/kvnet the
// daemon, on a private KVNETPIPE. The command lists as the host got them, the usage
// and version, the locale, the start of the daemon, the macro call's status and the
// start lock.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "launcher.h"
#include "nettesting.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Corvex : public ::testing::Test {
protected:
  TempDir dir;
  std::string suite = dir / "suite", work = dir / "work", record = dir / "record";

  void SetUp() override {
    // The daemon hands out socket paths from a counter shared by the daemon tests.
    lockFd_ = open("/tmp/kvnet-daemon-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    flock(lockFd_, LOCK_EX);
    fs::create_directories(suite + "/kvdata");
    fs::create_directories(work);
    fs::copy_file(Program("corvex"), suite + "/corvex");
    fs::copy_file(Program("kvhost"), suite + "/kvdata/kvmain");
    fs::copy_file(Program("kvnet"), suite + "/kvdata/kvnet");
    WriteFile(suite + "/rivad.im", "");
  }
  void TearDown() override {
    // Everything started from the suite directory: the daemon, hosts, servers.
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      char exe[PATH_MAX];
      const ssize_t n = readlink((entry.path() / "exe").c_str(), exe, sizeof exe - 1);
      if (n > 0 && std::string(exe, size_t(n)).rfind(suite + "/", 0) == 0) kill(pid_t(std::stol(name)), SIGKILL);
    }
    flock(lockFd_, LOCK_UN);
    close(lockFd_);
  }

  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    const std::string out = dir / ("out" + std::to_string(runs_++));
    outputs_.push_back(out);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("KVNETPIPE", (dir / "pipe").c_str(), 1);
      setenv("KVMAIN_RECORD", record.c_str(), 1);
      setenv("DISPLAY", ":9", 1);
      setenv("LANG", "C", 1);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      if (chdir(work.c_str()) != 0) _exit(126);
      std::vector<std::string> argv{suite + "/corvex"};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> list;
      for (const std::string& a : argv) list.push_back(const_cast<char*>(a.c_str()));
      list.push_back(nullptr);
      execv(list[0], list.data());
      _exit(126);
    }
    return pid;
  }
  // The exit status, or -1 when the program has not ended in time.
  int Wait(pid_t pid, std::chrono::milliseconds limit = 30s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  std::string LastOutput() { return ReadAll(outputs_.back()); }
  // The record once it holds the text, else what it holds after ten seconds.
  std::string RecordWith(const std::string& text) {
    for (int i = 0; i < 500 && ReadAll(record).find(text) == std::string::npos; ++i) std::this_thread::sleep_for(20ms);
    return ReadAll(record);
  }
  static std::vector<std::string> Section(const std::string& rec, const std::string& head) {
    std::vector<std::string> out;
    std::istringstream in(rec.substr(rec.find(head + "\n") + head.size() + 1));
    for (std::string l; std::getline(in, l) && (l.rfind("str ", 0) == 0 || l.rfind("int ", 0) == 0);) out.push_back(l);
    return out;
  }
  // Ends the hosts that the record names, so that their servers end too.
  void EndHosts() {
    std::istringstream in(ReadAll(record));
    for (std::string l; std::getline(in, l);)
      if (l.rfind("pid ", 0) == 0) kill(pid_t(std::stol(l.substr(4))), SIGKILL);
    fs::remove(record);
  }

  int lockFd_ = -1, runs_ = 0;
  std::vector<std::string> outputs_;
};

TEST_F(Corvex, HostRecordsTheCommandLists) {
  EXPECT_FALSE(fs::exists(dir / "pipe"));
  const std::vector<std::string> splash = {"str -splash", "str " + suite + "/rivad.im", "int 5", "int 469", "int 257",
                                           "str -wp", "str -add"};
  std::vector<std::string> none = {"str -pwd", "str " + work, "str -mail_listener"};
  none.insert(none.end(), splash.begin(), splash.end());
  struct Case {
    std::vector<std::string> args, list;
    const char* hostOptions;
  } cases[] = {
      {{"a.kw"}, {"str -pwd", "str " + work, "str -mail_listener", "str -edit", "str a.kw"}, ""},
      {{}, none, ""},
      {{"-foo", "b.ks"}, {"str -pwd", "str " + work, "str -mail_listener", "str -edit", "str b.ks"}, ""},
      {{"-sysvar", "NAME"}, none, ""},
      {{"-sysvar", "N", "V", "-stay"}, none, " -sysvar N V -stay"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wait(Start(c.args)), 0) << LastOutput();
    const std::string rec = RecordWith("env DISPLAY");
    EXPECT_EQ(Section(rec, "command 1"), c.list) << rec;
    // The service name carries the user, the display and the launcher's process id.
    EXPECT_NE(rec.find("-servicename kvmain:"), std::string::npos) << rec;
    const std::string argvLine = rec.substr(0, rec.find('\n'));
    const size_t nameAt = argvLine.find("-servicename ") + 13;
    EXPECT_NE(argvLine.find(":9:", nameAt), std::string::npos) << argvLine;
    const size_t end = argvLine.find(' ', nameAt);
    EXPECT_EQ(end == std::string::npos ? "" : argvLine.substr(end), c.hostOptions) << argvLine;
    EndHosts();
  }
  // Without a daemon the launcher started the suite's own.
  EXPECT_TRUE(fs::exists(dir / "pipe"));
}

TEST_F(Corvex, LocaleAsTheHostSeesIt) {
  EXPECT_EQ(Wait(Start({"x"}, {"LANG=de_DE", "LC_NUMERIC=de_DE"})), 0);
  const std::string rec = RecordWith("env DISPLAY");
  EXPECT_NE(rec.find("env LANG=de_DE\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("env LC_NUMERIC=C\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("env LC_ALL=C\n"), std::string::npos) << rec;
  EndHosts();
}

TEST_F(Corvex, MacroCallEndsWithTheMacrosStatus) {
  EXPECT_EQ(Wait(Start({"-call", "exit_code", "3"})), 3) << LastOutput();
  const std::string rec = ReadAll(record);
  EXPECT_EQ(Section(rec, "command 1"), std::vector<std::string>{"str -mail_listener"}) << rec;
  EXPECT_EQ(Section(rec, "command 3"), (std::vector<std::string>{"str exit_code", "str 3"}));
  fs::remove(record);
  // Without a macro name the sender says so with the usage; the host stays.
  pid_t pid = Start({"-call"});
  RecordWith("env DISPLAY");
  for (int i = 0; i < 500 && LastOutput().find("For more information") == std::string::npos; ++i)
    std::this_thread::sleep_for(20ms);
  const std::string out = LastOutput();
  EXPECT_EQ(out.rfind("corvex: -call: requires macro name\nUsage: corvex", 0), 0u) << out;
  EndHosts();
  EXPECT_EQ(Wait(pid), 0);
}

TEST_F(Corvex, HostIsReachedThroughTheDaemonsRelay) {
  // A first launch starts the daemon; with -host the daemon relays to the host.
  EXPECT_EQ(Wait(Start({"first"})), 0);
  RecordWith("env DISPLAY");
  EndHosts();
  EXPECT_EQ(Wait(Start({"-host", "127.0.0.1", "relayed.kw"})), 0) << LastOutput();
  const std::string rec = RecordWith("env DISPLAY");
  EXPECT_EQ(Section(rec, "command 1"),
            (std::vector<std::string>{"str -pwd", "str " + work, "str -mail_listener", "str -edit", "str relayed.kw"}))
      << rec << LastOutput();
  EndHosts();
}

TEST_F(Corvex, HostsShellCommandsComeBackAsTheMacrosStatus) {
  struct Case {
    const char* type;
    const char* command;
    int status;
  } cases[] = {{"1", "false", 1}, {"1", "sh -c \"exit 6\"", 6}, {"1", "sh -c \"kill -9 $$\"", 127}, {"3", "exit 0", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Wait(Start({"-call", "shell_command", c.type, c.command})), c.status) << c.command << LastOutput();
    fs::remove(record);
  }
}

TEST_F(Corvex, HelpAndVersion) {
  for (const char* option : {"-help", "-?"}) {
    EXPECT_EQ(Wait(Start({"a.kw", option})), 0);
    std::istringstream in(LastOutput());
    int lines = 0;
    for (std::string l; std::getline(in, l);) EXPECT_EQ(l, kLauncherUsage[lines++]);
    EXPECT_EQ(lines, 51);
  }
  EXPECT_EQ(Wait(Start({"-version"})), 0);
  EXPECT_EQ(LastOutput(), std::string("Corvexware: ") + kCorvexVersion + "\n");
  EXPECT_FALSE(fs::exists(record));
  EXPECT_EQ(Wait(Start({"a.kw"}, {"DISPLAY="})), 1);
  EXPECT_EQ(LastOutput(), "Before running this product, you must set\nyour environment DISPLAY variable.\n");
}

TEST_F(Corvex, SecondLauncherWaitsForTheStartLock) {
  char lock[64];
  std::snprintf(lock, sizeof lock, "/tmp/kvl%x", unsigned(getuid() >= 0x100000 ? getuid() - 0x100000 : getuid()));
  if (fs::exists(lock)) GTEST_SKIP() << "a launcher of this user is starting a host";
  WriteFile(lock, "");
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = Start({"a.kw"});
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(fs::exists(record));  // still waiting
  fs::remove(lock);
  EXPECT_EQ(Wait(pid), 0) << LastOutput();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_NE(RecordWith("env DISPLAY").find("str a.kw"), std::string::npos);
  EXPECT_FALSE(fs::exists(lock));
  EndHosts();
}

}  // namespace
