// The server side over real sockets: listeners (owner-only Unix sockets, loopback TCP),
// the blocking loop in a child process with one client after another, bad clients
// that must not end it, the byte proxy carrying megabytes both ways, and registration
// as a canned daemon receives it.
#include "rpcserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "kvclient.h"
#include "rpcclient.h"
#include "socktesting.h"

namespace {

// 1: echo; 3: keep the connection open; 4: stop serving.
KelData LoopDispatch(int code, KelData data, int* status) {
  if (code == 1) return KvCopyData(data);
  if (code == 3) *status = KV_STATUS_KEEP_OPEN;
  if (code == 4) *status = KV_STATUS_STOP;
  return KV_NULL;
}

// A child serving the path with the blocking loop, as kelmain runs it (no
// broken-pipe callback).
Child ServeInChild(const std::string& path, int keepRunning) {
  return Fork([&] {
    KvDispatch = LoopDispatch;
    const int fd = KvOpenServer(path.c_str(), 0);
    KvServerDualMainLoop(fd, 0, 1, keepRunning);
  });
}

KelData Call(int fd, int code, KelData data) {
  int err = -1;
  const char* text = nullptr;
  KvSendMessageToServer(fd, code, data, &err, &text, nullptr);
  EXPECT_EQ(err, 0) << text;
  KelData result = KvGetResponseFromServer(fd, &err, &text, nullptr);
  EXPECT_EQ(err, 0) << (text ? text : "");
  return result;
}

// A socket an earlier run left at the path is replaced (a file there is kept: the
// service program's tests make that mistake).
TEST(Listeners, UnixSocketIsOwnerOnlyAndReplacesAStaleSocket) {
  TempDir dir;
  const std::string path = dir / "svc";
  {
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(stale);
  }
  const int fd = KvOpenServer(path.c_str(), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const int client = ConnectUnix(path);
  EXPECT_GE(client, 0);
  close(client);
  close(fd);
}

TEST(Listeners, TcpListenerTakesLoopbackAndTheChosenPort) {
  const int port = KvChoosePort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(VSTryOpenBasicServer(port), 1);
  const int fd = KvOpenServer(std::to_string(port).c_str(), 0);
  sockaddr_in addr{};
  socklen_t size = sizeof addr;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size), 0);
  EXPECT_EQ(ntohs(addr.sin_port), port);
  EXPECT_EQ(addr.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(VSTryOpenBasicServer(port), 0);
  int err = -1;
  const int client = KvClientConnect(port, "", "localhost", &err, nullptr, nullptr);
  EXPECT_GE(client, 0);
  close(client);
  close(fd);
  const int basic = KvOpenBasicServer(port);
  EXPECT_GE(basic, 0);
  close(basic);
}

TEST(Listeners, SignalParentTellsTheStarterWhenListening) {
  TempDir dir;
  const std::string path = dir / "svc";
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &old);
  Child server = Fork([&] {
    KvDispatch = LoopDispatch;
    KvServerDualMainLoop(KvOpenServerAndSignalParent(path.c_str()), 0, 1, 1);
  });
  timespec wait{10, 0};
  EXPECT_EQ(sigtimedwait(&usr1, nullptr, &wait), SIGUSR1);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  // The signal came after listen: the first attempt connects.
  const int fd = ConnectUnix(path);
  ASSERT_GE(fd, 0);
  ExpectValue(Str("up"), Call(fd, 1, Str("up")));
  close(fd);
}

TEST(ServerLoop, TwoListenersAreBothServed) {
  TempDir dir;
  const std::string main = dir / "main", second = dir / "second";
  Child server = Fork([&] {
    KvDispatch = LoopDispatch;
    int mainFd = 0, secondFd = 0;
    KvOpenDualServer(main.c_str(), second.c_str(), 0, &mainFd, &secondFd, 0);
    KvServerDualMainLoop(mainFd, secondFd, 1, 1);
  });
  for (const std::string& path : {second, main, second}) {
    const int fd = ConnectUnixWhenReady(path);
    ASSERT_GE(fd, 0);
    ExpectValue(Str(path.c_str()), Call(fd, 1, Str(path.c_str())));
    close(fd);
  }
}

TEST(ServerLoop, KeepRunningServesOneClientAfterAnotherDespiteBadOnes) {
  TempDir dir;
  const std::string path = dir / "svc";
  Child server = ServeInChild(path, 1);
  struct Bad {
    const char* what;
    Bytes bytes;
  } bad[] = {
      {"2 GB announced", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4}},
      {"truncated body", {0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0, 90, 'a'}},
      {"implausible first word", {0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0}},
      {"left before the reply", FrameOf(List(Int(1), Str("unread")))},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Bad& b : bad) {
      SCOPED_TRACE(b.what);
      int fd = ConnectUnixWhenReady(path);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(WriteBytes(fd, b.bytes));
      close(fd);
      fd = ConnectUnixWhenReady(path);
      ASSERT_GE(fd, 0);
      ExpectValue(Str("good"), Call(fd, 1, Str("good")));
      close(fd);
    }
  }
  const int fd = ConnectUnixWhenReady(path);
  ExpectValue(KV_NULL, Call(fd, 4, KV_NULL));
  const int status = server.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(fd);
}

// KvServerMainLoop installs the default broken-pipe callback, which ends the
// process when a reply cannot be delivered.
TEST(ServerLoop, DefaultBrokenPipeCallbackEndsTheServer) {
  TempDir dir;
  const std::string path = dir / "svc";
  Child server = Fork([&] {
    KvDispatch = LoopDispatch;
    KvServerMainLoop(KvOpenServer(path.c_str(), 0), 1, 1);
  });
  const int fd = ConnectUnixWhenReady(path);
  // Shut the reading side first, so the reply fails however soon the server
  // answers (a plain close races with a server that replies before it).
  ASSERT_EQ(shutdown(fd, SHUT_RD), 0);
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Str("unread")))));
  close(fd);
  const int status = server.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(ServerLoop, WithoutKeepRunningItReturnsAfterTheFirstClient) {
  TempDir dir;
  const std::string path = dir / "svc";
  Child server = ServeInChild(path, 0);
  int fd = ConnectUnixWhenReady(path);
  ExpectValue(Int(5), Call(fd, 1, Int(5)));
  close(fd);
  const int status = server.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServerLoop, KeepOpenLeavesTheClientConnectedWhileAnotherIsServed) {
  TempDir dir;
  const std::string path = dir / "svc";
  Child server = ServeInChild(path, 1);
  const int first = ConnectUnixWhenReady(path);
  ExpectValue(KV_NULL, Call(first, 3, KV_NULL));
  const int second = ConnectUnixWhenReady(path);
  ExpectValue(Str("second"), Call(second, 1, Str("second")));
  // The first connection was neither answered again nor closed.
  pollfd p{first, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 100), 0);
  close(first);
  close(second);
}

TEST(ServerLoop, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string path = dir / "svc";
  Child server = ServeInChild(path, 1);
  int fd = ConnectUnixWhenReady(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // Another user cannot even open the owner-only socket file...
  Child denied = AsOtherUser([&] { return ConnectUnix(path) < 0 && errno == EACCES ? 0 : 6; });
  EXPECT_EQ(denied.Wait(), 0);
  // ...and when the file is opened up, the server still drops the connection.
  chmod(path.c_str(), 0777);
  Child refused = AsOtherUser([&] {
    int c = ConnectUnix(path);
    if (c < 0) return 6;
    WriteBytes(c, FrameOf(List(Int(1), Int(1))));
    return SeesEndOfFile(c, 5) ? 0 : 7;
  });
  EXPECT_EQ(refused.Wait(), 0);
  fd = ConnectUnixWhenReady(path);
  ExpectValue(Int(9), Call(fd, 1, Int(9)));
  close(fd);
}

// Two socket pairs with the relay between their inner ends: what goes into one outer
// end comes out of the other, both ways at once.
TEST(ByteProxy, CarriesMegabytesBothWaysUnchanged) {
  int a[2], b[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, a);
  socketpair(AF_UNIX, SOCK_STREAM, 0, b);
  const int cookie = KvProxyAddFD(a[1], b[1]);
  ASSERT_NE(cookie, 0);
  EXPECT_EQ(KvProxyGetSvrCount(), 1);
  fcntl(a[0], F_SETFL, O_NONBLOCK);
  fcntl(b[0], F_SETFL, O_NONBLOCK);

  const Bytes injected = {'h', 'e', 'l', 'l', 'o'};
  KelData message = KvMakeBinaryData(int(injected.size()), injected.data());
  KvAddMessageForProxy(cookie, message);
  KvFreeData(message);

  Bytes towardB((1 << 20) + 12345), towardA((1 << 20) + 777);
  for (size_t i = 0; i < towardB.size(); ++i) towardB[i] = uint8_t(i * 31 + (i >> 13));
  for (size_t i = 0; i < towardA.size(); ++i) towardA[i] = uint8_t(i * 17 + (i >> 11));
  auto pushSome = [](int fd, const Bytes& data, size_t& sent) {
    if (sent == data.size()) return;
    ssize_t n = send(fd, data.data() + sent, std::min<size_t>(data.size() - sent, 65536), MSG_DONTWAIT);
    if (n > 0) sent += size_t(n);
  };
  auto pullSome = [](int fd, Bytes& into) {
    uint8_t buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into.insert(into.end(), buffer, buffer + n);
    return n;
  };
  Bytes gotAtB, gotAtA;
  size_t sentB = 0, sentA = 0;
  const size_t wantAtA = injected.size() + towardA.size();
  for (int i = 0; i < 200000 && (gotAtB.size() < towardB.size() || gotAtA.size() < wantAtA); ++i) {
    pushSome(a[0], towardB, sentB);
    pushSome(b[0], towardA, sentA);
    KvProxySelect();
    pullSome(b[0], gotAtB);
    pullSome(a[0], gotAtA);
  }
  EXPECT_TRUE(gotAtB == towardB) << gotAtB.size() << " of " << towardB.size();
  Bytes expectedAtA = injected;
  expectedAtA.insert(expectedAtA.end(), towardA.begin(), towardA.end());
  EXPECT_TRUE(gotAtA == expectedAtA) << gotAtA.size() << " of " << expectedAtA.size();

  // Bytes still in flight when one side hangs up are delivered before the relay ends.
  fcntl(a[0], F_SETFL, 0);
  const Bytes last(20000, 'z');
  ASSERT_TRUE(WriteBytes(a[0], last));
  close(a[0]);
  Bytes tail;
  for (int i = 0; i < 100000 && KvProxyGetSvrCount() > 0; ++i) {
    KvProxySelect();
    pullSome(b[0], tail);
  }
  EXPECT_EQ(KvProxyGetSvrCount(), 0);
  while (pullSome(b[0], tail) > 0) {
  }
  EXPECT_TRUE(tail == last) << tail.size();
  close(b[0]);
}

TEST(Registration, SendsTheServiceEntryToTheDaemon) {
  CannedPeer daemon(kDaemonPipe, {OkReply(Int(1)), OkReply(KV_NULL)});
  int code = -1;
  const char* text = nullptr;
  KvNetRegisterService("/tmp/svc-path", "echo", 1, "", &code, &text, nullptr);
  EXPECT_EQ(code, 0) << text;
  ExpectValue(List(Int(5), List(Str("echo"), Str("/tmp/svc-path"), Int(1), Str(""))), daemon.NextRequest());
  KvNetUnRegisterService("echo", &code, &text, nullptr);
  EXPECT_EQ(code, 0) << text;
  ExpectValue(List(Int(6), Str("echo")), daemon.NextRequest());
  unlink(kDaemonPipe.c_str());
}

}  // namespace
