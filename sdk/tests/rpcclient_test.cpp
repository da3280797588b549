// Client connections: the error triples of failed connections (missing socket file,
// refused port, unknown host), and reaching a KEL service through a canned daemon.
#include "rpcclient.h"

#include <gtest/gtest.h>

#include "kvclient.h"
#include "rpcserver.h"
#include "socktesting.h"

namespace {

TEST(ClientConnect, FailuresGiveTheSuiteCodeTextAndSource) {
  TempDir dir;
  const int freePort = KvChoosePort();
  ASSERT_GT(freePort, 0);
  struct Case {
    const char* what;
    int port;
    std::string path;
    const char* host;
    int code;
    std::string text;
    const char* source;
  } cases[] = {
      {"missing socket file", 0, dir / "none", nullptr, 10254, std::strerror(ENOENT), "connect"},
      {"refused port", freePort, "", "127.0.0.1", 10313, std::strerror(ECONNREFUSED), "connect"},
      {"unknown host", 5001, "", "no-such-host.invalid", -1, "no-such-host.invalid", "gethostbyname"},
      {"path too long", 0, "/" + std::string(200, 'p'), nullptr, 10315, std::strerror(ENAMETOOLONG), "connect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    EXPECT_EQ(KvClientConnect(c.port, c.path.c_str(), c.host, &code, &text, &source), -1);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_STREQ(source, c.source);
  }
}

TEST(ServiceConnect, UnknownServiceIsAnError) {
  CannedPeer daemon(kDaemonPipe, {OkReply(Int(0))});
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  EXPECT_EQ(KvNetKelServiceConnect(nullptr, "nosuch", &code, &text, &source), -1);
  EXPECT_EQ(code, 1);
  EXPECT_STREQ(text, "No such KEL service");
  EXPECT_STREQ(source, "nosuch");
  ExpectValue(List(Int(1), List(Str("nosuch"), Int(0))), daemon.NextRequest());
  unlink(kDaemonPipe.c_str());
}

TEST(ServiceConnect, ConnectsToThePathTheDaemonGivesAndCallsByName) {
  TempDir dir;
  const std::string servicePath = dir / "svc";
  CannedPeer service(servicePath, {OkReply(List(Str("done"), Int(3)))});
  CannedPeer daemon(kDaemonPipe, {OkReply(Str(servicePath.c_str()))});
  int code = -1;
  const char* text = nullptr;
  const int fd = KvNetKelServiceConnect(nullptr, "svc", &code, &text, nullptr);
  ASSERT_GE(fd, 0) << text;
  ExpectValue(List(Str("done"), Int(3)), KvNetKelChannelCall(fd, "Convert", Str("in.doc"), &code, &text, nullptr));
  EXPECT_EQ(code, 0);
  ExpectValue(List(Str("Convert"), Str("in.doc")), service.NextRequest());
  KvClientDisConnect(fd);
  unlink(kDaemonPipe.c_str());
}

// A null answer keeps the daemon connection as the service connection.
TEST(ServiceConnect, NullAnswerKeepsTheDaemonConnection) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int listener = ListenUnix(kDaemonPipe);
  Child daemon = Fork([&] {
    const int fd = accept(listener, nullptr, nullptr);
    ReadFrame(fd);
    WriteBytes(fd, OkReply(KV_NULL));
    Bytes second = ReadFrame(fd);
    if (write(fds[1], second.data(), second.size()) < 0) _exit(3);
    WriteBytes(fd, OkReply(Str("same connection")));
  });
  close(listener);
  close(fds[1]);
  int code = -1;
  const int fd = KvNetKelServiceConnect("", "svc", &code, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  ExpectValue(Str("same connection"), KvNetKelChannelCall(fd, "f", Int(1), &code, nullptr, nullptr));
  ExpectValue(List(Str("f"), Int(1)), ReadValue(fds[0]));
  KvClientDisConnect(fd);
  close(fds[0]);
  unlink(kDaemonPipe.c_str());
}

}  // namespace
