// Process start with real programs: exit statuses of true, false, a missing
// program and one killed by a signal; splitting of command lines; waits that reap
// only their own child and report a failed or interrupted wait as an error;
// readiness reports of a started main program; a switch to another user.
#include "kvprocrun.h"

#include "socktesting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the process id a child wrote, waiting for it to appear.
pid_t PidFrom(const std::string& file) {
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    usleep(20 * 1000);
  }
  return -1;
}

// Restores a signal's disposition at the end of a test.
struct SignalGuard {
  int signal;
  struct sigaction saved {};
  explicit SignalGuard(int s) : signal(s) { sigaction(s, nullptr, &saved); }
  ~SignalGuard() { sigaction(signal, &saved, nullptr); }
};

TEST(ProcessStart, StatusesOfRealPrograms) {
  struct Case {
    const char* command;
    int status;
  } cases[] = {
      {"true", 0},
      {"false", 1},
      {"sh -c 'exit 3'", 3},
      {"/no/such/program", ENOENT},     // the child's exit status: the system error number
      {"no-such-program-on-path", ENOENT},
      {"/etc/passwd", EACCES},          // not executable
      {"sh -c 'kill -KILL $$'", 127},   // killed by a signal
      {"sh -c 'kill -TERM $$'", 127},
      {"", EINVAL},                     // no word: nothing is started
      {"   ", EINVAL},
  };
  for (const Case& c : cases) EXPECT_EQ(KvCallProcess(c.command), c.status) << c.command;
}

TEST(ProcessStart, SplitsCommandLinesIntoWords) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"   prog \t a    b  ", {"prog", "a", "b"}},
      {"sh -c 'exit 3'", {"sh", "-c", "exit 3"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"one word\" 'and \"another\"'", {"one word", "and \"another\""}},
      {"a'b c", {"a'b", "c"}},  // a quote without its match stays
      {"x '' y", {"x", "", "y"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KvSplitCommandLine(c.line), c.words) << c.line;

  std::string many;
  for (int i = 0; i < 1005; ++i) many += "w ";
  EXPECT_EQ(KvSplitCommandLine(many.c_str()).size(), 1000u);
  const std::string longLine = "p " + std::string(20000, 'x');
  const std::vector<std::string> cut = KvSplitCommandLine(longLine.c_str());
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].size(), 10000u - 2);
}

// The arguments reach the program as they were split, blanks inside quotes kept.
TEST(ProcessStart, ProgramSeesTheSplitArguments) {
  EXPECT_EQ(KvCallProcess("sh -c 'test \"$1\" = \"a b\" && test $# = 2' sh \"a b\" c"), 0);
  EXPECT_EQ(KvCallProcess("  sh   -c   'test $# = 3'   sh  1  2   3 "), 0);
}

TEST(ProcessStart, WaitsOnlyForItsOwnChild) {
  const int other = KvStartProcess("true");
  ASSERT_GT(other, 0);
  usleep(200 * 1000);  // the other child has ended by now
  EXPECT_EQ(KvCallProcess("sh -c 'exit 4'"), 4);
  int status = -1;
  ASSERT_EQ(waitpid(other, &status, 0), other) << "the other child was reaped by the call";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessStart, FailedWaitIsAnError) {
  SignalGuard guard(SIGCHLD);
  signal(SIGCHLD, SIG_IGN);  // children are reaped by the system: nothing to wait for
  EXPECT_EQ(KvCallProcess("true"), ECHILD);
}

TEST(ProcessStart, InterruptedWaitIsAnError) {
  SignalGuard guard(SIGALRM);
  struct sigaction action {};
  action.sa_handler = GotAlarm;  // no SA_RESTART: the wait is interrupted
  sigaction(SIGALRM, &action, nullptr);
  alarm(1);
  const auto start = Clock::now();
  EXPECT_EQ(KvCallProcess("sleep 2"), EINTR);
  EXPECT_LT(SecondsSince(start), 1.9);
  int status;
  EXPECT_GT(wait(&status), 0);  // the child was left for its owner
}

TEST(ProcessStart, StartReturnsAtOnceWithTheChildsId) {
  const auto start = Clock::now();
  Child child(KvStartProcess("sleep 30"));
  EXPECT_LT(SecondsSince(start), 2.0);
  ASSERT_GT(child.pid(), 0);
  EXPECT_EQ(kill(child.pid(), 0), 0);
}

namespace childmark {
void Mark() { setenv("KV_CHILD_MARK", "yes", 1); }
}  // namespace childmark

TEST(ProcessStart, ChildCallbackRunsBeforeTheProgram) {
  const int pid = KvStartProcessWithChildCallback("sh -c 'test \"$KV_CHILD_MARK\" = yes'", nullptr, childmark::Mark);
  ASSERT_GT(pid, 0);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::getenv("KV_CHILD_MARK"), nullptr);
}

// From root the child takes the user's id and that user's groups only; otherwise
// switching fails with the system's refusal as the exit status.
TEST(ProcessStart, RunsUnderAnotherUser) {
  EXPECT_EQ(KvCallUidProcess(getuid(), "true"), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(KvCallUidProcess(65534, "sh -c 'test \"$(id -u)\" = 65534 && test \"$(id -G)\" = 65534'"), 0);
    EXPECT_EQ(KvCallUidProcess(65534, "sh -c 'test \"$(id -g)\" = 65534'"), 0);
  } else {
    EXPECT_EQ(KvCallUidProcess(getuid() + 1, "true"), EPERM);
  }
}

// Runs KvCallKvmain on a shell program that first writes its process id, then runs
// the given commands; returns the status and the seconds the call took, and hands
// the program to *started when it still runs.
int CallMainProgram(const std::string& commands, double* seconds, Child* started) {
  TempDir dir;
  const std::string pidFile = dir / "pid";
  const std::string line = "sh -c 'echo $$ > " + pidFile + "; " + commands + "'";
  const auto start = Clock::now();
  const int status = KvCallKvmain(line.c_str());
  *seconds = SecondsSince(start);
  const pid_t pid = PidFrom(pidFile);
  *started = Child(pid > 0 && kill(pid, 0) == 0 ? pid : -1);  // one already reaped is not ours
  return status;
}

TEST(ProcessStart, MainProgramReportsReadiness) {
  SignalGuard usr1(SIGUSR1);
  double took = 0;
  Child program;
  EXPECT_EQ(CallMainProgram("kill -USR1 $PPID; exec sleep 30", &took, &program), 0);
  EXPECT_LT(took, 5.0);
  EXPECT_EQ(kill(program.pid(), 0), 0) << "the ready program keeps running";

  // A report left over from the earlier start does not count for the next one.
  ASSERT_EQ(received_sig_usr1, 1);
  EXPECT_EQ(CallMainProgram("sleep 0.3; exit 5", &took, &program), 5);
}

// The wait is 31 polls of a second unless KV_MAIN_START_WAIT says otherwise; a
// setting out of range keeps the default.
TEST(ProcessStart, MainProgramThatNeverReportsTimesOut) {
  SignalGuard usr1(SIGUSR1);
  double took = 0;
  Child program;
  setenv("KV_MAIN_START_WAIT", "2", 1);
  EXPECT_EQ(CallMainProgram("exec sleep 60", &took, &program), ETIMEDOUT);
  unsetenv("KV_MAIN_START_WAIT");
  EXPECT_GT(took, 1.5);
  EXPECT_LT(took, 6.0);
}

// The service program is started on a fresh socket with -slave -fork, answers one
// request and goes; the caller gets its reply.
TEST(KelCalls, ServiceProgramIsCalledOnce) {
  const std::string program = std::string(KV_BIN_DIR) + "/kvechosvc";
  for (int round = 0; round < 2; ++round) {
    int code = -1;
    const char *text = nullptr, *source = nullptr;
    KelData result = KvKelCallProgram(program.c_str(), List(Str("hello"), Int(round)), &code, &text, &source);
    EXPECT_EQ(code, 0) << (text ? text : "") << " " << (source ? source : "");
    ExpectValue(List(Str("hello"), Int(round)), result);
  }
}

TEST(KelCalls, ServiceProgramThatCannotStart) {
  int code = 0;
  const char *text = nullptr, *source = nullptr;
  EXPECT_EQ(KvKelCallProgram("/no/such/service", List(Int(1)), &code, &text, &source), KV_NULL);
  EXPECT_EQ(code, ENOENT);  // the start's status, the system error number
  EXPECT_STREQ(text, std::strerror(ENOENT));
  EXPECT_STREQ(source, "/no/such/service");
}

TEST(KelCalls, MainProgramGetsCommand4WithTheNameAndACopy) {
  TempDir dir;
  const std::string path = dir / "main";
  CannedPeer peer(path, {OkReply(Str("opened"))});
  KelData data = List(Int(1), Str("doc"));
  int code = -1;
  const char *text = nullptr, *source = nullptr;
  ExpectValue(Str("opened"), KvCallKvMain(path.c_str(), "Open", data, &code, &text, &source));
  EXPECT_EQ(code, 0);
  ExpectValue(List(Int(4), List(Str("Open"), List(Int(1), Str("doc")))), peer.NextRequest());
  ExpectValue(List(Int(1), Str("doc")), data);  // still the caller's

  EXPECT_EQ(KvCallKvMain((dir / "nobody").c_str(), "Open", KV_NULL, &code, &text, &source), KV_NULL);
  EXPECT_EQ(code, 10254);
  EXPECT_STREQ(source, "connect");
}

}  // namespace
