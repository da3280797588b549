// sheetimp as a service program: started by the service daemon on its client's
// connection (the test plays the spreadsheet), it connects back to the test's
// socket with progress, questions and the final message; and started directly on
// a socket, it ends with status 1 when the spreadsheet goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include "kvclient.h"
#include "kvvalue.h"
#include "nettesting.h"
#include "rpcclient.h"

namespace {

using namespace std::chrono_literals;

struct Message {
  int type;
  std::string text;               // type 2, 3 and -1
  std::vector<std::string> texts; // type 1
};

// What the test's spreadsheet heard, and how it answers questions.
std::vector<Message> heard;
std::vector<int> answers;
bool closed = false;

KelData Spreadsheet(int code, KelData data, int* status) {
  if (code != 0) return KV_NULL;
  if (data == KV_NULL) {
    closed = true;
    *status = KV_STATUS_GONE;
    return KV_NULL;
  }
  Message m{KvIntFromArray(data, 0), "", {}};
  KelData element = KvArrayElement(data, 1);
  if (KvIsString(element)) m.text = KvStrPtrFromDataPtr(element);
  if (KvIsArray(element))
    for (int i = 0; i < KvArraySize(element); ++i) m.texts.push_back(KvStrFromArray(element, i));
  heard.push_back(m);
  if (m.type == 2) {
    const size_t asked = size_t(std::count_if(heard.begin(), heard.end(), [](const Message& x) { return x.type == 2; }));
    return KvMakeIntData(asked <= answers.size() ? answers[asked - 1] : 1);
  }
  return KV_NULL;
}

int Listen(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) return -1;
  return fd;
}

// Serves the import's connection until it closes; false when it never came.
bool Serve(int listener) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 20000) != 1) return false;
  const int conn = accept(listener, nullptr, nullptr);
  KvDispatch = Spreadsheet;
  while (KvMessageTop(conn, conn) == KV_STATUS_CONTINUE) {
  }
  close(conn);
  return true;
}

KelData Texts(const std::vector<std::string>& items) {
  KelData a = KvMakeArray(0);
  for (const std::string& s : items) a = KvAddStrToArray(a, KvArraySize(a), s.c_str());
  return a;
}

// The import request: [[port, socket path, host], [arguments, 0, background]].
KelData Request(const std::string& socket, const std::vector<std::string>& args, int background, int port = 0,
                const char* host = "") {
  KelData where =
      KvAddStrToArray(KvAddStrToArray(KvAddIntToArray(KvMakeArray(0), 0, port), 1, socket.c_str()), 2, host);
  KelData what = KvAddIntToArray(KvAddIntToArray(KvAddArrayToArray(KvMakeArray(0), 0, Texts(args)), 1, 0), 2, background);
  return KvAddArrayToArray(KvAddArrayToArray(KvMakeArray(0), 0, where), 1, what);
}

std::string Strfl() { return std::string("-X") + KV_STRFL; }

// About 1 MB of SYLK: cells, and four records the reader does not know.
std::string BigSylk() {
  std::string s = "ID;PTEST\nZZ;1\nZZ;2\nZZ;3\nZZ;4\n";
  for (int r = 1; s.size() < 1000000; ++r)
    for (int c = 1; c <= 20; ++c) s += "C;Y" + std::to_string(r) + ";X" + std::to_string(c) + ";K" + std::to_string(r * c) + "\n";
  return s + "E\n";
}

class Service : public ::testing::Test {
protected:
  static void SetUpTestSuite() { setenv("KVNETPIPE", (Dir() / "pipe").c_str(), 1); }
  static const TempDir& Dir() {
    static TempDir d;
    return d;
  }
  void SetUp() override {
    heard.clear();
    answers.clear();
    closed = false;
    lock_ = open("/tmp/kvnet-daemon-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    flock(lock_, LOCK_EX);
    daemon_ = fork();
    if (daemon_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      const std::string kvnet = Program("kvnet"), pipe = Dir() / "pipe";
      execl(kvnet.c_str(), kvnet.c_str(), pipe.c_str(), nullptr);
      _exit(126);
    }
    for (int i = 0; i < 200; ++i) {
      const int fd = KvClientConnect(0, (Dir() / "pipe").c_str(), nullptr, nullptr, nullptr, nullptr);
      if (fd >= 0) {
        KvClientDisConnect(fd);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    WriteFile(Dir() / "big.slk", BigSylk());
  }
  void TearDown() override {
    kill(daemon_, SIGTERM);
    int status;
    waitpid(daemon_, &status, 0);
    unlink((Dir() / "pipe").c_str());
    flock(lock_, LOCK_UN);
    close(lock_);
  }

  // Runs one import through the daemon, serving its connection back (the big SYLK
  // file unless another input is given).
  void Import(int background, std::vector<std::string> input = {}) {
    if (input.empty()) input = {"-s", Dir() / "big.slk"};
    const std::string socket = Dir() / "ss.sock";
    const int listener = Listen(socket);
    ASSERT_GE(listener, 0);
    struct passwd* pw = getpwuid(getuid());
    KelData start = KvAddIntToArray(KvMakeArray(0), 0, int(getuid()));
    start = KvAddArrayToArray(start, 1, Texts({Program("sheetimp")}));
    start = KvAddStrToArray(start, 2, pw ? pw->pw_name : "");
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    const int fd = KvNetProcSlave(nullptr, start, &code, &text, &source);
    KvFreeData(start);
    ASSERT_GE(fd, 0) << (text ? text : "");
    KvSendMessageToServer(fd, 1,
                          Request(socket, {"sheetimp", Strfl(), "-a", Dir() / "big.ks", input[0], input[1]},
                                  background),
                          &code, &text, &source);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(Serve(listener));
    KvClientDisConnect(fd);
    close(listener);
    unlink(socket.c_str());
  }

  int count(int type) const {
    return int(std::count_if(heard.begin(), heard.end(), [&](const Message& m) { return m.type == type; }));
  }

  pid_t daemon_ = -1;
  int lock_ = -1;
};

TEST_F(Service, ReportsProgressAsksAndSendsTheCollectedWarnings) {
  answers = {0, 1, 2};
  Import(0);
  EXPECT_TRUE(closed);
  const int progress = count(3);
  EXPECT_GE(progress, 19);
  EXPECT_LE(progress, 23);
  std::string last;
  for (const Message& m : heard)
    if (m.type == 3) last = m.text;
  EXPECT_EQ(last, "100");
  // Answers 0 and 2 keep the warning, 1 drops it; after 2 the fourth is collected
  // unasked.
  EXPECT_EQ(count(2), 3);
  ASSERT_EQ(count(1), 1);
  EXPECT_EQ(heard.back().type, 1);
  ASSERT_EQ(heard.back().texts.size(), 3u);
  EXPECT_NE(heard.back().texts[0].find("Unrecognised record on line 2"), std::string::npos) << heard.back().texts[0];
  EXPECT_NE(heard.back().texts[1].find("line 4"), std::string::npos) << heard.back().texts[1];
  EXPECT_NE(heard.back().texts[2].find("line 5"), std::string::npos) << heard.back().texts[2];
  EXPECT_NE(ReadAll(Dir() / "big.ks").find("Spreadsheet End\n"), std::string::npos);
}

TEST_F(Service, ValuesOnlyStopsTheQuestions) {
  answers = {3};
  Import(0);
  EXPECT_EQ(count(2), 1);
  EXPECT_EQ(count(1), 0);  // nothing collected: no final message
}

TEST_F(Service, BackgroundSendsOneFinalMessage) {
  Import(1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, 1);
  EXPECT_EQ(heard[0].texts.size(), 4u);
}

// sheetimp started directly on a socket of the test; its process id.
pid_t StartOnSocket(const std::string& svc, int* fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    const std::string bin = Program("sheetimp");
    execl(bin.c_str(), bin.c_str(), svc.c_str(), "-slave", nullptr);
    _exit(126);
  }
  *fd = -1;
  for (int i = 0; i < 200 && *fd < 0; ++i) {
    *fd = KvClientConnect(0, svc.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (*fd < 0) std::this_thread::sleep_for(20ms);
  }
  return pid;
}

TEST(ServiceAlone, ConnectsBackOnlyToThisMachine) {
  TempDir dir;
  const std::string svc = dir / "imp.sock";
  int fd = -1;
  const pid_t pid = StartOnSocket(svc, &fd);
  ASSERT_GE(fd, 0);
  // A TCP listener on another host's address is refused before any connection.
  unsetenv("KV_LISTEN_ANY");
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KvSendMessageToServer(fd, 1, Request("", {"sheetimp", Strfl(), "-a", dir / "x.ks"}, 0, 9, "192.0.2.1"), &code,
                        &text, &source);
  ASSERT_EQ(code, 0);
  KelData reply = KvGetResponseFromServer(fd, &code, &text, &source);
  KvFreeData(reply);
  EXPECT_NE(code, 0);
  EXPECT_STREQ(text, "Only local connections are allowed");
  KvClientDisConnect(fd);
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

TEST(ServiceAlone, ALostConnectionEndsWithStatusOne) {
  TempDir dir;
  WriteFile(dir / "big.slk", BigSylk());
  const std::string svc = dir / "imp.sock", back = dir / "back.sock";
  const int listener = Listen(back);
  ASSERT_GE(listener, 0);
  int fd = -1;
  const pid_t pid = StartOnSocket(svc, &fd);
  ASSERT_GE(fd, 0);
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KvSendMessageToServer(fd, 1, Request(back, {"sheetimp", Strfl(), "-a", dir / "big.ks", "-s", dir / "big.slk"}, 0),
                        &code, &text, &source);
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1);
  close(accept(listener, nullptr, nullptr));  // the spreadsheet goes away
  int status = 0;
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  kill(pid, SIGKILL);
  waitpid(pid, &status, WNOHANG);
  KvClientDisConnect(fd);
  close(listener);
}

// An Excel workbook: progress up to its end, and the final message with the
// warning the reader reports.
TEST_F(Service, ExcelImportReportsProgressAndItsEnd) {
  // LibreOffice's workbook has names defined by expressions, which are reported.
  const std::string book = std::string(KV_XLS_DATA) + "/lofuncs97.xls";
  answers = {2};
  Import(0, {"-x", book});
  EXPECT_TRUE(closed);
  EXPECT_GE(count(3), 2);
  std::string last;
  for (const Message& m : heard)
    if (m.type == 3) last = m.text;
  EXPECT_EQ(last, "100");
  // The first warning is asked; after the answer 2 the others are collected and
  // come with the final message.
  EXPECT_EQ(count(2), 1);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().type, 1);
  EXPECT_GE(heard.back().texts.size(), 2u);
  EXPECT_NE(ReadAll(Dir() / "big.ks").find("A!A1"), std::string::npos);
}

}  // namespace
