// The service main routine run as a program (the test service kvechosvc): one client
// with -slave, a handed-over descriptor with -channel, the usage text, registration
// with a canned daemon, several clients at once, and detaching with -fork.
#include "kvsvcmain.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>

#include "kvclient.h"
#include "rpcclient.h"
#include "socktesting.h"

namespace {

const std::string kService = std::string(KV_BIN_DIR) + "/kvechosvc";

struct Program {
  Child child;
  int output = -1;  // the program's standard output
};

// Starts the test service with the arguments and extra environment settings; the
// descriptor `keep`, when not -1, is handed over as descriptor 5.
Program Start(std::vector<std::string> args, std::vector<std::string> env = {}, int keep = -1) {
  int out[2];
  if (pipe(out) != 0) return Program{};
  Program run;
  run.child = Fork([&] {
    dup2(out[1], 1);
    // dup2 onto itself would keep the close-on-exec flag.
    if (keep == 5) fcntl(5, F_SETFD, 0);
    else if (keep >= 0) dup2(keep, 5);
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>(kService.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  });
  close(out[1]);
  run.output = out[0];
  return run;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

KelData Call(int fd, int code, KelData data) {
  int err = -1;
  KvSendMessageToServer(fd, code, data, &err, nullptr, nullptr);
  EXPECT_EQ(err, 0);
  const char* text = nullptr;
  KelData result = KvGetResponseFromServer(fd, &err, &text, nullptr);
  EXPECT_EQ(err, 0) << (text ? text : "");
  return result;
}

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// KVNETPIPE names no daemon: a service that tried to register would fail.
const std::string kNoDaemon = "KVNETPIPE=/nonexistent/kvnet";

TEST(ServiceMain, SlaveServesOneClientThenRemovesItsSocket) {
  TempDir dir;
  const std::string path = dir / "s";
  Program run = Start({path, "-slave"}, {kNoDaemon});
  const int fd = ConnectUnixWhenReady(path);
  ASSERT_GE(fd, 0);
  ExpectValue(List(Str("ping"), Int(1)), Call(fd, 1, List(Str("ping"), Int(1))));
  int err = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KvSendMessageToServer(fd, 2, KV_NULL, &err, nullptr, nullptr);
  EXPECT_EQ(KvGetResponseFromServer(fd, &err, &text, &source), KV_NULL);
  EXPECT_EQ(err, 77);
  EXPECT_STREQ(text, "asked to fail");
  EXPECT_STREQ(source, "kvechosvc");
  close(fd);
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 0));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(ReadAll(run.output), "");
}

// A peer that is not the SDK (socat) sends hand-made bytes and gets the reply bytes;
// frames that are not KEL messages get an error reply and the service goes on.
TEST(ServiceMain, RawPeerGetsExactReplyBytes) {
  TempDir dir;
  const std::string path = dir / "raw";
  Program run = Start({path}, {kNoDaemon});
  const int probe = ConnectUnixWhenReady(path);
  ASSERT_GE(probe, 0);
  close(probe);
  const Bytes refused = FrameOf(List(Int(1), List(Int(KV_ERR_MALFORMED), Str("malformed message"), Str("KvMessageTop"))));
  struct Case {
    const char* what;
    Bytes request;
    Bytes reply;
  } cases[] = {
      // [1, 3] -> [0, 3], unpacked.
      {"echo of 3",
       {0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3},
       {0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3}},
      // [1, "ab"] packed in the request, answered unpacked.
      {"packed request", {0, 0, 0, 6, 0x27, 0x09, 0x22, 2, 'a', 'b'},
       {0, 0, 0, 27, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 'a', 'b', 0}},
      {"2 GB announced", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4}, refused},
      {"implausible first word", {0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0}, refused},
      {"truncated body", {0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0, 90, 'a'}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir / "in", out = dir / "out";
    { std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(c.request.data()), long(c.request.size())); }
    const std::string command = "socat -t 5 UNIX-CONNECT:" + path + " - <" + in + " >" + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream reply(out, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(reply), {}), c.reply);
  }
  const int fd = ConnectUnixWhenReady(path);
  ExpectValue(Int(1), Call(fd, 3, KV_NULL));
  close(fd);
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 0));
}

// The deepest value the encoder takes goes to the service and back, one client at a
// time and on the channel layer; a request nested deeper is refused as too deeply
// nested. One at a time the connection goes on (the frame came whole); the channel
// layer, which cannot tell whose request it was, closes it.
TEST(ServiceMain, DeepestValueTravelsToTheServiceAndBack) {
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "all at once" : "one at a time");
    TempDir dir;
    const std::string path = dir / "deep";
    Program run = Start({path}, {kNoDaemon, multi ? "KVECHO_MULTI=1" : "KVECHO_MULTI=0"});
    const int fd = ConnectUnixWhenReady(path);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Nest(KV_MAX_DEPTH), Int(5)))));
    ExpectValue(multi ? List(Int(0), Nest(KV_MAX_DEPTH), Int(5)) : List(Int(0), Nest(KV_MAX_DEPTH)), ReadValue(fd));

    ASSERT_TRUE(WriteBytes(fd, NestedFrame({0x27, 0x09}, KV_MAX_DEPTH + 1)));
    KelData refusal = List(Int(KV_ERR_MALFORMED), Str(KV_TOO_DEEP_TEXT),
                           Str(multi ? "KvIOKelReadFromClient" : "KvMessageTop"));
    ExpectValue(multi ? List(Int(1), refusal, Int(0)) : List(Int(1), refusal), ReadValue(fd));
    if (multi) {
      EXPECT_TRUE(SeesEndOfFile(fd));
    } else {
      ExpectValue(Str("still here"), Call(fd, 1, Str("still here")));
    }
    close(fd);
  }
}

TEST(ServiceMain, ChannelModeAnnouncesItselfThenServes) {
  int fds[2];
  // Close-on-exec, so that the service holds only its own end (as descriptor 5).
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
  Program run = Start({"-channel", "5"}, {kNoDaemon}, fds[1]);
  close(fds[1]);
  // [0, null] unpacked, with its length word.
  EXPECT_EQ(ReadBytes(fds[0], 24), (Bytes{0, 0, 0, 20, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1,
                                          0, 0, 0, 0, 0, 0, 0, 6}));
  ExpectValue(Str("over the channel"), Call(fds[0], 1, Str("over the channel")));
  close(fds[0]);
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 0));
}

TEST(ServiceMain, NoSocketPrintsTheUsage) {
  Program run = Start({}, {kNoDaemon});
  EXPECT_EQ(ReadAll(run.output), "Usage:\n\t " + kService + " <socket> [-slave]\n");
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 1));
}

TEST(ServiceMain, UnreachableDaemonIsReportedWhenANameIsGiven) {
  TempDir dir;
  Program run = Start({}, {kNoDaemon, "KVECHO_NAME=echo"});
  EXPECT_EQ(ReadAll(run.output), std::string("connect: ") + std::strerror(ENOENT) + "\n");
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 1));
}

// With a service name the program asks the daemon for a socket path (command 4),
// registers under that path (command 5) and listens there.
TEST(ServiceMain, RegistersWithTheDaemonAndListensWhereItSays) {
  TempDir dir;
  const std::string daemonPath = dir / "kvnet";
  const std::string servicePath = dir / "given";
  CannedPeer daemon(daemonPath, {OkReply(Str(servicePath.c_str())), OkReply(Int(1))});
  Program run = Start({}, {"KVNETPIPE=" + daemonPath, "KVECHO_NAME=echo"});
  ExpectValue(List(Int(4), KV_NULL), daemon.NextRequest());
  ExpectValue(List(Int(5), List(Str("echo"), Str(servicePath.c_str()), Int(1), Str(""))), daemon.NextRequest());
  const int fd = ConnectUnixWhenReady(servicePath);
  ASSERT_GE(fd, 0);
  ExpectValue(Int(12), Call(fd, 1, Int(12)));
  ExpectValue(Int(1), Call(fd, 3, KV_NULL));
  close(fd);
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 0));
}

TEST(ServiceMain, MultiClientServesEveryoneAtOnceUntilWrapUp) {
  TempDir dir;
  const std::string path = dir / "m";
  Program run = Start({path}, {kNoDaemon, "KVECHO_MULTI=1"});
  std::vector<int> fds;
  for (int i = 0; i < 5; ++i) fds.push_back(ConnectUnixWhenReady(path));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteBytes(fds[size_t(i)], FrameOf(List(Int(1), Int(i), Int(10 + i)))));
  for (int i = 4; i >= 0; --i) ExpectValue(List(Int(0), Int(i), Int(10 + i)), ReadValue(fds[size_t(i)]));
  ASSERT_TRUE(WriteBytes(fds[0], FrameOf(List(Int(3), KV_NULL, Int(99)))));
  ExpectValue(List(Int(0), Int(1), Int(99)), ReadValue(fds[0]));
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 0));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  for (int fd : fds) close(fd);
}

TEST(ServiceMain, ForkReturnsOnceListeningAndTheServiceLivesOn) {
  TempDir dir;
  const std::string path = dir / "f";
  Program run = Start({path, "-slave", "-fork"}, {kNoDaemon});
  const pid_t starter = run.child.pid();
  EXPECT_TRUE(ExitedWith(run.child.Wait(), 0));
  const int fd = ConnectUnix(path);
  ASSERT_GE(fd, 0) << "listening before the starter returned";
  KelData pid = Call(fd, 4, KV_NULL);
  ASSERT_TRUE(KvIsInt(pid));
  EXPECT_NE(KvIntFromDataPtr(pid), starter);
  close(fd);
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i, usleep(10000)) ended = kill(pid_t(KvIntFromDataPtr(pid)), 0) != 0;
  if (!ended) kill(pid_t(KvIntFromDataPtr(pid)), SIGKILL);
  EXPECT_TRUE(ended);
  KvFreeData(pid);
}

}  // namespace
