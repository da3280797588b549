// The blocking request and reply: one service step (KvMessageTop) on a socket pair
// with hand-made and malformed requests, the client's reading of replies, the
// rendezvous with the daemon (KVNETPIPE, starting the daemon program) and the daemon
// commands against a canned peer.
#include "kvclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "errcodes.h"
#include "rpcclient.h"
#include "socktesting.h"

namespace {

// 1: echo; 2: fail; 3: keep the connection open (status 3).
KelData TestDispatch(int code, KelData data, int* status) {
  // The echo returns a copy, so the reply does not share its value with the request. Codes without
  // a branch, such as 9, fall through to a null result, which is a normal reply and not an error.
  if (code == 1) return KvCopyData(data);
  if (code == 2) KvError(77, "asked to fail", "testsvc");
  if (code == 3) *status = KV_STATUS_KEEP_OPEN;
  return KV_NULL;
}

// Each test gets a connected pair, with fds_[0] as the client and fds_[1] as the service. The
// service step runs in the test's own process, so a request has to be written before KvSockTop is
// called, or the step would wait for it forever.
class MessageTop : public testing::Test {
protected:
  void SetUp() override {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    KvDispatch = TestDispatch;
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    // Both settings are globals that some tests turn on. They are cleared here so that a test
    // which fails half way cannot pass them on to the next one.
    KvPreventLowCodesFromClient = 0;
    KvTimeoutOnReads = 0;
  }
  int client() const { return fds_[0]; }
  int server() const { return fds_[1]; }
  int fds_[2];
};

// A request is [code, data]. A reply is [0, result] on success or [1, [code, text, source]] after
// an error. Code -6 has no branch in TestDispatch, yet it is answered with the process id, here
// the test's own. The keep-open status comes back from the service step and does not show in the
// reply, which is sent as usual.
TEST_F(MessageTop, AnswersRequests) {
  struct Case {
    const char* what;
    KelData request;
    KelData reply;
    int status;
  } cases[] = {
      {"echo", List(Int(1), Str("abc")), List(Int(0), Str("abc")), 0},
      {"default process id", List(Int(-6), KV_NULL), List(Int(0), List(Int(-6), Int(getpid()))), 0},
      {"unknown code", List(Int(9), Int(4)), List(Int(0), KV_NULL), 0},
      {"dispatcher error", List(Int(2), KV_NULL), List(Int(1), List(Int(77), Str("asked to fail"), Str("testsvc"))), 0},
      {"keep open", List(Int(3), KV_NULL), List(Int(0), KV_NULL), KV_STATUS_KEEP_OPEN},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(client(), FrameOf(c.request)));
    EXPECT_EQ(KvSockTop(server()), c.status);
    ExpectValue(c.reply, ReadValue(client()));
  }
}

TEST_F(MessageTop, LowCodesRefusedWhenAsked) {
  KvPreventLowCodesFromClient = 1;
  // Code 0 gets an error reply with an empty source. The step still returns 0 and not
  // KV_STATUS_GONE, because the client is there and has been answered.
  ASSERT_TRUE(WriteBytes(client(), FrameOf(List(Int(0), KV_NULL))));
  EXPECT_EQ(KvSockTop(server()), 0);
  ExpectValue(List(Int(1), List(Int(1), Str("Client sending invalid cmdCode to KvDispatch"), Str(""))),
              ReadValue(client()));
}

// With the read time-out set, a request must come whole in time: a client that stays
// silent or stops anywhere inside its request is gone once the time is up.
TEST_F(MessageTop, ClientThatLeavesOrStaysSilentIsGone) {
  // Closing just the writing side gives the service an end of file at once, so this case needs no
  // time-out.
  shutdown(client(), SHUT_WR);
  EXPECT_EQ(KvSockTop(server()), KV_STATUS_GONE);

  KvTimeoutOnReads = 1;
  const Bytes whole = FrameOf(List(Int(1), Str("abcdefgh")));
  // The cuts fall before the first byte, inside the length word, inside the word after it, and one
  // byte before the end. Each takes a new socket pair, since a half-read request leaves its stream
  // without a known start for the next one.
  for (size_t sent : {size_t(0), size_t(2), size_t(6), whole.size() - 1}) {
    SCOPED_TRACE(sent);
    int other[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, other);
    ASSERT_TRUE(WriteBytes(other[0], Bytes(whole.begin(), whole.begin() + long(sent))));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KvSockTop(other[1]), KV_STATUS_GONE);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The setting counts seconds. The lower bound leaves 100 ms for timer rounding, and the upper
    // one fails if the wait starts afresh several times.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    close(other[0]);
    close(other[1]);
  }
}

// A peer that does not speak the protocol gets an error reply and is dropped; the
// server neither allocates what it announces nor ends.
TEST_F(MessageTop, MalformedRequestsAreAnsweredAndDropped) {
  // The client's end stays open and no read time-out is set, so a service that waited for the
  // announced bytes would hang here. It has to judge by the first words alone: the first case
  // announces 0x7FFFFFFF bytes and sends only four after the length.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"2 GB announced", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4}},
      {"empty body", {0, 0, 0, 0}},
      {"implausible first word", {0, 0, 0, 110, 0, 0, 0, 5}},
      {"body that does not decode", {0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 3, 0xE8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    ASSERT_TRUE(WriteBytes(fds[0], c.bytes));
    EXPECT_EQ(KvSockTop(fds[1]), KV_STATUS_GONE);
    ExpectValue(List(Int(1), List(Int(KV_ERR_MALFORMED), Str("malformed message"), Str("KvMessageTop"))),
                ReadValue(fds[0]));
    close(fds[0]);
    close(fds[1]);
  }
}

TEST_F(MessageTop, TruncatedBodyEndsOnlyTheConnection) {
  // The length word announces 100 bytes, but only 9 follow before the end of file: two words and
  // one letter.
  ASSERT_TRUE(WriteBytes(client(), {0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0, 90, 'a'}));
  shutdown(client(), SHUT_WR);
  EXPECT_EQ(KvSockTop(server()), KV_STATUS_GONE);
}

// Without a broken-pipe callback, a client that left before its reply ends only
// its own connection.
TEST_F(MessageTop, ReplyToAClientThatLeftIsNotFatal) {
  ASSERT_TRUE(WriteBytes(client(), FrameOf(List(Int(1), Str("x")))));
  // The request was written before the shutdown, so the service can still read it. Its reply then
  // meets a broken pipe, which must neither kill the process by SIGPIPE nor be raised as an error.
  shutdown(client(), SHUT_RDWR);
  EXPECT_EQ(KvSockTop(server()), KV_STATUS_GONE);
}

TEST(GetResponse, ReadsResultsErrorsAndClosedConnections) {
  struct Case {
    const char* what;
    Bytes reply;  // written, then the writer closes
    int code;
    std::string text;
    std::string source;
  } cases[] = {
      {"closed before the reply", {}, KV_ERR_CONNECTION_CLOSED, "connection closed", "server"},
      {"error reply", OkReply(KV_NULL), 0, "", ""},
      {"truncated reply", {0, 0, 0, 20, 0, 0, 0, 4}, KV_ERR_CONNECTION_CLOSED, "connection closed", "server"},
      {"2 GB announced", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4}, KV_ERR_MALFORMED, "malformed reply", "server"},
      {"result nested too deeply", NestedFrame({0x27, 0x08}, KV_MAX_DEPTH + 1), KV_ERR_MALFORMED, KV_TOO_DEEP_TEXT,
       "server"},
  };
  // The second row gets its reply and expectations here, so it must stay at index 1 when rows are
  // added.
  cases[1].reply = FrameOf(List(Int(1), List(Int(12), Str("no such thing"), Str("svc"))));
  cases[1].code = 12;
  cases[1].text = "no such thing";
  cases[1].source = "svc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    ASSERT_TRUE(WriteBytes(fds[0], c.reply));
    // Closing the writer makes a short reply end in an end of file instead of a wait. The 2 GB
    // reply is just as short, but its length is refused first, hence the other code.
    close(fds[0]);
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    EXPECT_EQ(KvGetResponseFromServer(fds[1], &code, &text, &source), KV_NULL);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(std::string(text ? text : ""), c.text);
    EXPECT_EQ(std::string(source ? source : ""), c.source);
    close(fds[1]);
  }
}

TEST(GetResponse, HandsTheResultToTheCaller) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  ASSERT_TRUE(WriteBytes(fds[0], OkReply(List(Str("a"), Int(2)))));
  // The code starts at -1, so the 0 expected below shows that success writes it. The text and
  // source pointers may be null.
  int code = -1;
  ExpectValue(List(Str("a"), Int(2)), KvGetResponseFromServer(fds[1], &code, nullptr, nullptr));
  EXPECT_EQ(code, 0);
  close(fds[0]);
  close(fds[1]);
}

TEST(SendMessage, WritesTheUnpackedRequest) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  int code = -1;
  KvSendMessageToServer(fds[0], 3, Str("abc"), &code, nullptr, nullptr);
  EXPECT_EQ(code, 0);
  // [3, "abc"] unpacked.
  Bytes expected = {0, 0, 0, 28, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3,
                    0, 0, 0, 2, 0, 0, 0, 4, 'a', 'b', 'c', 0};
  EXPECT_EQ(ReadFrame(fds[1]), expected);
  // With the reader gone, the next write fails with EPIPE, which is reported as 10252 plus the
  // errno: 10284 on Linux, where EPIPE is 32.
  close(fds[1]);
  const char* source = nullptr;
  KvSendMessageToServer(fds[0], 3, Str("abc"), &code, nullptr, &source);
  EXPECT_EQ(code, 10252 + EPIPE);
  EXPECT_STREQ(source, "KvSendMessageToServer");
  // A value nested beyond the bound is refused before anything is written.
  const char* text = nullptr;
  // The peer is already closed, so any attempt to write would give the EPIPE code again. Getting
  // KV_ERR_MISUSE shows that the depth is checked first.
  KvSendMessageToServer(fds[0], 3, Nest(KV_MAX_DEPTH + 1), &code, &text, &source);
  EXPECT_EQ(code, KV_ERR_MISUSE);
  EXPECT_STREQ(text, "KEL value nested too deeply to encode");
  EXPECT_STREQ(source, "KvSendMessageToServer");
  close(fds[0]);
}

TEST(ClientHelpers, ErrnoTextAndServicePorts) {
  EXPECT_STREQ(ErrnoTextFromUnix(ENOENT), std::strerror(ENOENT));
  EXPECT_STREQ(ErrnoTextFromUnix(5000), "err 5000");
  EXPECT_STREQ(ErrnoTextFromUnix(-3), "err -3");
  EXPECT_EQ(KvServicePort("5001"), 5001);
  // Only whole decimal numbers are ports; anything else is looked up by name.
  for (const char* notANumber : {"5001abc", "0", "-5", " 80", "99999999999"})
    EXPECT_EQ(KvServicePort(notANumber), -1) << notANumber;
  EXPECT_EQ(KvServicePort("no-such-service-here"), -1);
  std::ifstream services("/etc/services");
  std::string line;
  // The lookup of ssh is tested only where the system's services file lists it, since small
  // installations may lack the entry. The tab or blank after the name keeps longer names that
  // begin with ssh from matching.
  bool haveSsh = false;
  while (std::getline(services, line)) haveSsh |= line.rfind("ssh\t", 0) == 0 || line.rfind("ssh ", 0) == 0;
  if (haveSsh) {
    EXPECT_EQ(KvServicePort("ssh"), 22);
  }
}

TEST(ClientHelpers, SecondsSettings) {
  const struct {
    const char* value;  // null: unset
    int seconds;
  } cases[] = {
      {nullptr, 9}, {"", 9}, {"0", 9}, {"-1", 9}, {"1x", 9}, {" 5", 9}, {"1", 1}, {"3600", 3600},
      {"2147483", KV_MAX_SECONDS_SETTING}, {"2147484", KV_MAX_SECONDS_SETTING},
      {"99999999999999999999999", KV_MAX_SECONDS_SETTING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) setenv("KV_TEST_WAIT", c.value, 1);
    else unsetenv("KV_TEST_WAIT");
    EXPECT_EQ(KvSecondsSetting("KV_TEST_WAIT", 9), c.seconds);
  }
  unsetenv("KV_TEST_WAIT");
}

TEST(BadExit, EndsWithTheStatus) { EXPECT_EXIT(BadExit(42), testing::ExitedWithCode(42), ""); }

// The daemon is found at KVNETPIPE even when a remote host is named.
TEST(Rendezvous, UsesTheDaemonPipeEvenForARemoteHost) {
  // The peer listens at the daemon path, sends its canned reply and keeps the request for
  // NextRequest. A name under .invalid never resolves, so an answer can only have come through the
  // pipe.
  CannedPeer daemon(kDaemonPipe, {OkReply(Str("the list"))});
  int code = -1;
  const char* text = nullptr;
  const char* source = nullptr;
  ExpectValue(Str("the list"), KvNetServices("far-away-host.invalid", "pat", &code, &text, &source));
  EXPECT_EQ(code, 0) << text << " " << source;
  ExpectValue(List(Int(3), Str("pat")), daemon.NextRequest());
  EXPECT_EQ(daemon.child.Wait(), 0);
  unlink(kDaemonPipe.c_str());
}

TEST(Rendezvous, DaemonCommandsSendTheirCodes) {
  CannedPeer daemon(kDaemonPipe, {OkReply(Int(1)), OkReply(Str("ok")), OkReply(KV_NULL)});
  int code = -1;
  KelData data = List(Str("prog"), Int(5));
  ExpectValue(Int(1), KvNetProc(nullptr, data, &code, nullptr, nullptr));
  EXPECT_EQ(code, 0);
  ExpectValue(List(Int(7), List(Str("prog"), Int(5))), daemon.NextRequest());

  // Unlike KvNetProc, this call hands back the open connection, and the caller must disconnect it.
  // The same data is sent by both calls and freed once afterwards, so neither call takes it over.
  const int fd = KvNetProcSlave(nullptr, data, &code, nullptr, nullptr);
  EXPECT_GE(fd, 0);
  ExpectValue(List(Int(8), List(Str("prog"), Int(5))), daemon.NextRequest());
  KvClientDisConnect(fd);
  KvFreeData(data);

  const int drop = KvNetConnect(nullptr, &code, nullptr, nullptr);
  ASSERT_GE(drop, 0);
  ExpectValue(KV_NULL, KvNetDropServiceBySocket(drop, "/tmp/x", &code, nullptr, nullptr));
  ExpectValue(List(Int(2), Str("/tmp/x")), daemon.NextRequest());
  KvClientDisConnect(drop);
  EXPECT_EQ(daemon.child.Wait(), 0);
  unlink(kDaemonPipe.c_str());
}

TEST(Rendezvous, RemoteClientGatewayPortComesFromTheDaemon) {
  CannedPeer daemon(kDaemonPipe, {OkReply(Int(4242))});
  EXPECT_EQ(GetJavaNetPort(nullptr), 4242);
  ExpectValue(List(Int(1), List(Str("vsgtwyport@"), Int(0))), daemon.NextRequest());
  // Removing the socket file leaves nothing to connect to, and the port is then -1. Other tests
  // here need the path free as well.
  unlink(kDaemonPipe.c_str());
  EXPECT_EQ(GetJavaNetPort(nullptr), -1);
}

// KvNetCall asks the daemon where the service is, then sends [name, data] there.
TEST(Rendezvous, CallFindsTheServiceThroughTheDaemon) {
  TempDir dir;
  const std::string servicePath = dir / "svc";
  CannedPeer service(servicePath, {OkReply(Str("answer"))});
  // The daemon's answer is a list holding the service's socket path. Two requests are therefore
  // checked: the daemon is sent the name, and the service the name with the data.
  CannedPeer daemon(kDaemonPipe, {OkReply(List(Str(servicePath.c_str())))});
  int code = -1;
  const char* text = nullptr;
  const char* source = nullptr;
  ExpectValue(Str("answer"), KvNetCall(nullptr, "echo", List(Int(1), Int(2)), 0, &code, &text, &source));
  EXPECT_EQ(code, 0) << text << " " << source;
  ExpectValue(List(Int(1), List(Str("echo"), Int(0))), daemon.NextRequest());
  ExpectValue(List(Str("echo"), List(Int(1), Int(2))), service.NextRequest());
  unlink(kDaemonPipe.c_str());
}

TEST(Rendezvous, StartsTheDaemonProgramWhenNoneListens) {
  unlink(kDaemonPipe.c_str());
  KvNetSetServerPath(KV_BIN_DIR "/kvechosvc");
  int code = -1;
  const char* text = nullptr;
  const char* source = nullptr;
  const int fd = KvNetConnect(nullptr, &code, &text, &source);
  // The path is put back ahead of the assertion, because a failed ASSERT leaves the test at once
  // and later tests would still start the program.
  KvNetSetServerPath("");
  ASSERT_GE(fd, 0) << code << " " << (text ? text : "") << " " << (source ? source : "");
  // The started program serves the daemon path; it is asked for its process id, then
  // told to stop.
  KvSendMessageToServer(fd, 4, KV_NULL, &code, nullptr, nullptr);
  KelData pid = KvGetResponseFromServer(fd, &code, nullptr, nullptr);
  ASSERT_TRUE(KvIsInt(pid));
  KvSendMessageToServer(fd, 3, KV_NULL, &code, nullptr, nullptr);
  KvFreeData(KvGetResponseFromServer(fd, &code, nullptr, nullptr));
  KvClientDisConnect(fd);
  bool ended = false;
  // Signal 0 only asks whether the process exists. Up to 500 tries, 10 ms apart, allow about five
  // seconds. A dead process that nobody has waited for still counts as existing, so the started
  // program must also be reaped for this loop to end early.
  for (int i = 0; i < 500 && !ended; ++i, usleep(10000)) ended = kill(pid_t(KvIntFromDataPtr(pid)), 0) != 0;
  // A program that ignored the stop request is killed, so that a failing run leaves no process
  // behind.
  if (!ended) kill(pid_t(KvIntFromDataPtr(pid)), SIGKILL);
  EXPECT_TRUE(ended);
  EXPECT_NE(access(kDaemonPipe.c_str(), F_OK), 0) << "the service removes its socket file";
  KvFreeData(pid);
}

TEST(Rendezvous, NoDaemonAndNoProgramIsAnError) {
  unlink(kDaemonPipe.c_str());
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  EXPECT_EQ(KvNetConnect(nullptr, &code, &text, &source), -1);
  // 10254 is 10252 plus ENOENT, which is 2: the socket file is missing, and the error left from
  // the connect is the one reported.
  EXPECT_EQ(code, 10254);
  EXPECT_STREQ(source, "connect");
}

}  // namespace
