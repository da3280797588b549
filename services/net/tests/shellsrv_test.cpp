// The shell-command server driven as the host drives it: requests of every type
// written to its request pipe, replies read from its reply pipe, the server in a
// child process of its own with standard output and error in files. Also the
// command splitting and the loader wrappers.
#include "shellsrv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "nettesting.h"

namespace fs = std::filesystem;

namespace {

class ShellServer : public ::testing::Test {
protected:
  TempDir dir;
  int request_[2], reply_[2];
  pid_t server_ = -1;

  void SetUp() override {
    ASSERT_EQ(pipe(request_), 0);
    ASSERT_EQ(pipe(reply_), 0);
    server_ = fork();
    if (server_ == 0) {
      close(request_[1]);
      close(reply_[0]);
      int out = open((dir / "server.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      close(out);
      _exit(ServeShellCommands(request_[0], reply_[1], false));
    }
    close(request_[0]);
    close(reply_[1]);
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    close(request_[1]);
    close(reply_[0]);
    if (server_ > 0) waitpid(server_, nullptr, 0);
  }
  void Put(const void* bytes, size_t n) { ASSERT_EQ(write(request_[1], bytes, n), ssize_t(n)); }
  void Word(int32_t w) { Put(&w, 4); }
  void Command(int32_t type, const std::string& text) {
    Word(type);
    Word(0);
    Word(int32_t(text.size() + 1));
    Put(text.c_str(), text.size() + 1);
  }
  int32_t Reply() {
    int32_t r = -999;
    EXPECT_EQ(read(reply_[0], &r, 4), 4);
    return r;
  }
  void Record(const std::string& command, const std::string& in, const std::string& out, const std::string& err) {
    std::string record(kShellRecordSize, '\0');
    record.replace(0, command.size(), command);
    record.replace(kShellRecordStdin, in.size(), in);
    record.replace(kShellRecordStdout, out.size(), out);
    record.replace(kShellRecordStderr, err.size(), err);
    Word(SHELL_REDIRECTED);
    Word(0);
    Put(record.data(), record.size());
  }
  int ServerStatus() {
    close(request_[1]);
    request_[1] = -1;
    int status = 0;
    waitpid(server_, &status, 0);
    server_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_F(ShellServer, EveryTypeRunsAndReplies) {
  struct Case {
    int32_t type;
    const char* command;
    int32_t reply;
  } cases[] = {
      {SHELL_RUN, "true", 0},
      {SHELL_RUN, "false", 1},
      {SHELL_RUN, "sh -c \"kill -9 $$\"", 127},
      {SHELL_RUN, "no-such-program-here", 127},
      {SHELL_RUN, "sh -c \"exit 7\"", 7},
      {SHELL_SYSTEM, "exit 3", 3 << 8},
  };
  for (const Case& c : cases) {
    Command(c.type, c.command);
    EXPECT_EQ(Reply(), c.reply) << c.command;
  }
  // The types without a reply run all the same.
  Command(SHELL_RUN_NO_REPLY, "touch " + (dir / "two"));
  Command(SHELL_SYSTEM_NO_REPLY, "echo four > '" + (dir / "four") + "'");
  Word(9);  // an unknown type: nothing more is read, nothing is answered
  Word(0);
  Command(SHELL_BACKGROUND, "sleep 0.2");
  const pid_t pid = Reply();
  EXPECT_GT(pid, 0);
  Command(SHELL_RUN, "true");
  EXPECT_EQ(Reply(), 0);
  EXPECT_TRUE(fs::exists(dir / "two"));
  EXPECT_EQ(ReadAll(dir / "four"), "four\n");
  // Type 7 answers 4 and ends the server with its argument.
  Word(SHELL_END);
  Word(5);
  EXPECT_EQ(Reply(), 4);
  EXPECT_EQ(ServerStatus(), 5);
}

TEST_F(ShellServer, RedirectedCommandsUseTheRecordsFiles) {
  WriteFile(dir / "in", "hello\n");
  const std::string both = "sh -c \"cat; echo err >&2; exit 2\"";
  Record(both, dir / "in", dir / "both", dir / "both");
  EXPECT_EQ(Reply(), 2);
  EXPECT_EQ(ReadAll(dir / "both"), "hello\nerr\n");
  Record(both, "\"" + (dir / "in") + "\"", dir / "out", dir / "err");
  EXPECT_EQ(Reply(), 2);
  EXPECT_EQ(ReadAll(dir / "out"), "hello\n");
  EXPECT_EQ(ReadAll(dir / "err"), "err\n");
  // No input file: /dev/null; an empty error field joins standard output.
  Record(both, "", dir / "out2", "");
  EXPECT_EQ(Reply(), 2);
  EXPECT_EQ(ReadAll(dir / "out2"), "err\n");
}

TEST_F(ShellServer, MalformedRequestsAreRefused) {
  // Longer than the command buffer: read to its end and refused.
  Word(SHELL_RUN);
  Word(0);
  Word(5000);
  Put(std::string(5000, 'x').data(), 5000);
  EXPECT_EQ(Reply(), 127);
  // Without its zero byte.
  Word(SHELL_RUN);
  Word(0);
  Word(4);
  Put("true", 4);
  EXPECT_EQ(Reply(), 127);
  Word(SHELL_RUN);
  Word(0);
  Word(-3);
  EXPECT_EQ(Reply(), 127);
  // A record whose command field has no zero byte.
  std::string record(kShellRecordSize, 'y');
  Word(SHELL_REDIRECTED);
  Word(0);
  Put(record.data(), record.size());
  EXPECT_EQ(Reply(), 127);
  Command(SHELL_RUN, "true");
  EXPECT_EQ(Reply(), 0);
  // A request cut short ends the server.
  Word(SHELL_RUN);
  Word(0);
  Word(100);
  Put("tr", 2);
  EXPECT_EQ(ServerStatus(), 1);
}

TEST(ShellCommandWords, DoubleQuotesOnly) {
  EXPECT_EQ(ShcmdWords("  a \"b c\" 'd e' \"f\"g"), (std::vector<std::string>{"a", "b c", "'d", "e'", "f", "g"}));
  std::string many;
  for (int i = 0; i < 40; ++i) many += std::string(1, 'w').append(std::to_string(i)) + " ";
  EXPECT_EQ(ShcmdWords(many).size(), 40u);
  EXPECT_EQ(ShcmdWords("\"open"), (std::vector<std::string>{"open"}));
}

TEST(LoaderWrappers, RelativePathsAreTriedAlongTheLibraryPath) {
  const std::string libm = "/lib/x86_64-linux-gnu/libm.so.6", libz = "/lib/x86_64-linux-gnu/libz.so.1";
  if (!fs::exists(libm) || !fs::exists(libz)) GTEST_SKIP() << "no system libraries to load";
  TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_symlink(libz, dir / "b/libkvx.so");
  const char* old = std::getenv("LD_LIBRARY_PATH");
  const std::string saved = old ? old : "";
  setenv("LD_LIBRARY_PATH", ((dir / "a") + ":" + (dir / "b")).c_str(), 1);
  // b is reached after a fails.
  void* z = Adlopen("libkvx.so", 1);
  ASSERT_NE(z, nullptr) << Adlerror();
  EXPECT_NE(Adlsym(z, "zlibVersion"), nullptr);
  EXPECT_EQ(Adlclose(z), 0);
  // a comes before b.
  fs::create_symlink(libm, dir / "a/libkvx.so");
  void* m = Adlopen("libkvx.so", 8);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(Adlsym(m, "cos"), nullptr);
  Adlclose(m);
  // When none loads, the message is that of the path as given, tried last.
  EXPECT_EQ(Adlopen("libkvnone.so", 1), nullptr);
  EXPECT_EQ(std::string(Adlerror()).rfind("libkvnone.so:", 0), 0u);
  EXPECT_STREQ(Adlerror(), "");
  EXPECT_EQ(Adlopen((dir / "libkvx.so").c_str(), 1), nullptr);
  if (old) setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
  else unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
