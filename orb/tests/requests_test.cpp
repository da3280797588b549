// Calls against the omniORB Echo server: every kind of argument and result,
// exceptions, one-way and deferred calls, connection sharing, buffer growth and
// location forwarding, and replies of a scripted peer that break the protocol.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <netdb.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include "corbaobj.h"
#include "kvhostsvc.h"
#include "kvorb.h"
#include "kvorbexc.h"
#include "orbtesting.h"
#include "peers.h"

namespace {

using Call = std::unique_ptr<corba_request>;

class Calls : public testing::Test {
protected:
  static void SetUpTestSuite() { server = new EchoServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(server->echo.empty());
    echo = std::make_unique<corba_object>(server->echo.c_str());
  }
  Call call(const char* operation) { return Call(echo->create_request(operation)); }
  // The kvorb_exception of a call, or a failure.
  kvorb_exception failure(const char* operation) {
    Call r = call(operation);
    if (std::string(operation) == "refuse") r->writer()->write_string("no");
    try {
      r->invoke();
    } catch (const kvorb_exception& e) {
      return e;
    }
    ADD_FAILURE() << operation;
    return kvorb_exception("", 0);
  }

  static EchoServer* server;
  std::unique_ptr<corba_object> echo;
};
EchoServer* Calls::server = nullptr;

}  // namespace

// The server's reference (IIOP 1.2, with components) reads as catior reads it.
TEST_F(Calls, ServerReferenceAgreesWithCatior) {
  ior* ref = echo->_get_ior();
  EXPECT_STREQ(ref->host(), "127.0.0.1");
  EXPECT_EQ(ref->port(), server->port);
  EXPECT_EQ(ref->minor_version(), 2);
  std::string key;
  for (uint32_t i = 0; i < ref->objectKeyLen(); i++) {
    unsigned char c = ref->objectKey()[i];
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    key += escaped;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("catior '" + server->echo + "'").c_str(), "r"), pclose);
  char line[512];
  std::string profile;
  while (std::fgets(line, sizeof line, p.get()))
    if (std::strstr(line, "IIOP")) profile = line;
  EXPECT_NE(profile.find("IIOP 1.2 127.0.0.1 " + std::to_string(server->port) + " \"" + key + "\""), std::string::npos)
      << profile << key;
}

TEST_F(Calls, BasicKinds) {
  struct Case {
    const char* operation;
    TCKind kind;
    KelData argument;
    double expected;
  };
  const Case cases[] = {
      {"half", tk_double, KvMakeFloatData(5.0), 2.5},
      {"negate", tk_boolean, KvMakeIntData(-1), 0},
      {"neg_short", tk_short, KvMakeIntData(300), -300},
      {"next_ushort", tk_ushort, KvMakeIntData(65534), 65535},
      {"big", tk_ulong, KvMakeFloatData(3000000000.0), 3000000001.0},
      {"twice", tk_float, KvMakeFloatData(1.25), 2.5},
      {"next_colour", tk_enum, KvMakeIntData(1), 2},
      {"length", tk_string, KvMakeStrData(-1, "four"), 4},
  };
  for (const Case& c : cases) {
    Call r = call(c.operation);
    r->add_arg(c.argument, c.kind);
    ASSERT_EQ(r->invoke(), 1) << c.operation;
    TCKind result = std::string(c.operation) == "length" ? tk_long : c.kind;
    KelData v = r->get_val(result);
    EXPECT_EQ(KvFloatFromDataPtr(v), c.expected) << c.operation;
    KvFreeData(v);
    KvFreeData(c.argument);
  }

  Call add = call("add");
  add->writer()->write_long(40);
  add->writer()->write_long(2);
  ASSERT_EQ(add->invoke(), 1);
  int32_t sum = 0;
  *add >> sum;
  EXPECT_EQ(sum, 42);

  Call chars = call("next_char");
  KelData a = KvMakeStrData(-1, "a");
  chars->add_arg(a, tk_char);
  chars->invoke();
  char next = 0;
  *chars >> next;
  EXPECT_EQ(next, 'b');
  Call octets = call("next_octet");
  octets->add_arg(a, tk_octet);
  octets->invoke();
  KelData o = octets->get_val(tk_octet);
  EXPECT_STREQ(KvStrPtrFromDataPtr(o), "b");
  KvFreeData(o);
  KvFreeData(a);

  Call concat = call("concat");
  concat->writer()->write_string("ab");
  concat->writer()->write_string("cd");
  concat->invoke();
  char* text = nullptr;
  *concat >> text;
  EXPECT_STREQ(text, "abcd");
  std::free(text);
}

TEST_F(Calls, StructSequenceUnionOutParametersAttributeAndObjectResult) {
  Call pair = call("make_pair");
  pair->writer()->write_long(9);
  pair->writer()->write_string("nine");
  pair->invoke();
  int32_t n = 0;
  char* s = nullptr;
  *pair >> n >> s;
  EXPECT_EQ(n, 9);
  EXPECT_STREQ(s, "nine");
  std::free(s);

  Call count = call("count");
  count->writer()->write_long(3);
  count->invoke();
  uint32_t length = 0;
  int32_t items[3] = {};
  *count >> length >> items[0] >> items[1] >> items[2];
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(items[2], 3);

  for (int which : {1, 2}) {
    Call choose = call("choose");
    choose->writer()->write_long(which);
    choose->invoke();
    int32_t discriminator = 0;
    *choose >> discriminator;
    EXPECT_EQ(discriminator, which);
    if (which == 1) {
      int32_t number = 0;
      *choose >> number;
      EXPECT_EQ(number, 42);
    } else {
      char* t = nullptr;
      *choose >> t;
      EXPECT_STREQ(t, "forty-two");
      std::free(t);
    }
  }

  Call split = call("split");
  split->writer()->write_long(0x30000);
  split->writer()->write_string("in");
  split->invoke();
  int32_t high = 0;
  char* inout = nullptr;
  *split >> high >> inout;
  EXPECT_EQ(high, 3);
  EXPECT_STREQ(inout, "in!");
  std::free(inout);

  Call set = call("_set_level");
  set->writer()->write_long(17);
  EXPECT_EQ(set->invoke(), 1);
  Call get = call("_get_level");
  get->invoke();
  int32_t level = 0;
  *get >> level;
  EXPECT_EQ(level, 17);

  Call self = call("self");
  self->invoke();
  corba_object again(self->object_reference());
  EXPECT_EQ(again.port(), server->port);
  Call add(again.create_request("add"));
  add->writer()->write_long(1);
  add->writer()->write_long(2);
  add->invoke();
  int32_t sum = 0;
  *add >> sum;
  EXPECT_EQ(sum, 3);
}

TEST_F(Calls, ExceptionsCarryTheirRepositoryIds) {
  kvorb_exception user = failure("refuse");
  EXPECT_EQ(user.message, "IDL:KvTest/Refused:1.0");
  EXPECT_EQ(user.code, 1u);
  kvorb_exception empty = failure("refuse_empty");
  EXPECT_EQ(empty.message, "IDL:KvTest/Empty:1.0");
  kvorb_exception system = failure("fail_system");
  EXPECT_EQ(system.message, "IDL:omg.org/CORBA/BAD_PARAM:1.0 :5");
  EXPECT_EQ(system.code, 5u);
  // The connection stays usable after exceptions.
  Call notes = call("notes");
  EXPECT_EQ(notes->invoke(), 1);
}

TEST_F(Calls, OnewayCallsGetNoReply) {
  Call before = call("notes");
  before->invoke();
  int32_t first = 0;
  *before >> first;
  for (int i = 0; i < 3; i++) {
    Call note = call("note");
    note->writer()->write_string("hello");
    note->send_oneway();
  }
  // The peer may hand requests of one connection to several of its threads, so
  // a two-way call can overtake the oneway ones sent before it: ask until all
  // three have arrived.
  int32_t last = 0;
  for (int tries = 0; tries < 500 && last != first + 3; tries++) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Call after = call("notes");
    after->invoke();
    *after >> last;
  }
  EXPECT_EQ(last, first + 3);
}

TEST_F(Calls, ObjectsOfOneHostAndPortShareAConnection) {
  corba_object other(server->echo.c_str());
  int before = kvorb_cached_connections();
  Call a = call("notes");
  Call b(other.create_request("notes"));
  EXPECT_EQ(b->request_id(), a->request_id() + 1);
  a->invoke();
  b->invoke();
  EXPECT_EQ(kvorb_cached_connections(), std::max(before, 1));
  EXPECT_EQ(echo->iiop_connector(), other.iiop_connector());
}

TEST_F(Calls, LongArgumentsGrowTheSendBuffer) {
  Call r = call("length");
  EXPECT_EQ(r->send_buffer_size(), 384u);
  std::string text(1000, 'x');
  r->writer()->write_string(text.c_str());
  EXPECT_EQ((r->send_buffer_size() - 384) % 128, 0u);
  EXPECT_GE(r->send_buffer_size(), r->writer()->index());
  r->invoke();
  int32_t length = 0;
  *r >> length;
  EXPECT_EQ(length, 1000);
}

TEST_F(Calls, DeferredRepliesArriveThroughTheEventLoop) {
  Call deferred = call("add");
  deferred->writer()->write_long(20);
  deferred->writer()->write_long(3);
  deferred->send_deferred();
  EXPECT_EQ(kvorb_deferred_requests(), 1);
  for (int i = 0; i < 500 && !deferred->replied(); i++) KvSockRunEvents(10);
  ASSERT_TRUE(deferred->replied());
  EXPECT_EQ(kvorb_deferred_requests(), 0);
  int32_t sum = 0;
  *deferred >> sum;
  EXPECT_EQ(sum, 23);

  // A deferred reply that arrives while a synchronous call waits goes to its request.
  Call early = call("add");
  early->writer()->write_long(1);
  early->writer()->write_long(1);
  early->send_deferred();
  Call slow = call("sleep_ms");
  slow->writer()->write_long(200);
  EXPECT_EQ(slow->invoke(), 1);
  EXPECT_TRUE(early->replied());
  // With no deferred request left, the connection no longer calls back.
  EXPECT_EQ(KvSocketGetCallBackInfo(echo->iiop_connector()->channel()), nullptr);
  *early >> sum;
  EXPECT_EQ(sum, 2);
  EXPECT_EQ(kvorb_deferred_requests(), 0);

  // An exception in a deferred reply stays with its request.
  Call refused = call("refuse");
  refused->writer()->write_string("later");
  refused->send_deferred();
  for (int i = 0; i < 500 && !refused->replied(); i++) KvSockRunEvents(10);
  EXPECT_EQ(refused->deferred_error(), "IDL:KvTest/Refused:1.0");
  EXPECT_EQ(kvorb_deferred_requests(), 0);
}

TEST_F(Calls, DeferredRequestLeavesTheListWithItsObject) {
  auto other = std::make_unique<corba_object>(server->echo.c_str());
  Call r(other->create_request("sleep_ms"));
  r->writer()->write_long(0);
  r->send_deferred();
  EXPECT_EQ(kvorb_deferred_requests(), 1);
  other.reset();
  EXPECT_EQ(kvorb_deferred_requests(), 0);
  for (int i = 0; i < 20; i++) KvSockRunEvents(5);
}

TEST(Forwarding, LocationForwardResendsToTheNewPort) {
  EchoServer target;
  EchoServer forwarder(target.echo);
  ASSERT_FALSE(forwarder.moved.empty());
  corba_object moved(forwarder.moved.c_str());
  EXPECT_EQ(moved.port(), forwarder.port);
  Call r(moved.create_request("add"));
  uint32_t id = r->request_id();
  r->writer()->write_long(5);
  r->writer()->write_long(6);
  ASSERT_EQ(r->invoke(), 1);
  int32_t sum = 0;
  *r >> sum;
  EXPECT_EQ(sum, 11);
  EXPECT_EQ(r->request_id(), id);
  EXPECT_EQ(moved.port(), target.port);
  moved.app_terminated();
  EXPECT_EQ(moved.port(), forwarder.port);

  // A deferred request is forwarded too, and its reply read from the event loop.
  Call deferred(moved.create_request("add"));
  deferred->writer()->write_long(7);
  deferred->writer()->write_long(8);
  deferred->send_deferred();
  for (int i = 0; i < 500 && !deferred->replied(); i++) KvSockRunEvents(10);
  ASSERT_TRUE(deferred->replied());
  EXPECT_EQ(deferred->deferred_error(), "");
  *deferred >> sum;
  EXPECT_EQ(sum, 15);
  EXPECT_EQ(moved.port(), target.port);
}

TEST(InitialReferences, BootstrapServiceAnswersGet) {
  EchoServer server;
  kvorb orb;
  orb.init(1, "elsewhere");
  orb.init(server.port, "127.0.0.1");
  std::unique_ptr<corba_object> echo(orb.resolve_initial_references("Echo"));
  EXPECT_EQ(echo->port(), server.port);
  Call r(echo->create_request("add"));
  r->writer()->write_long(2);
  r->writer()->write_long(2);
  r->invoke();
  int32_t sum = 0;
  *r >> sum;
  EXPECT_EQ(sum, 4);
  try {
    delete orb.resolve_initial_references("Nothing");
    ADD_FAILURE();
  } catch (const kvorb_exception& e) {
    EXPECT_EQ(e.message, "IDL:omg.org/CORBA/BAD_PARAM:1.0 :7");
  }
}

TEST(InitialReferences, NilReferenceFailsWhenUsed) {
  std::vector<char> nil = Unhex("00000001 00 000000 00000000");
  cdr r(nil.data(), uint32_t(nil.size()));
  r.init_reader(0, 0);
  corba_object object(new ior(&r, IOR_BINARY));
  Call call(object.create_request("add"));
  try {
    call->invoke();
    ADD_FAILURE();
  } catch (const kvorb_exception& e) {
    EXPECT_EQ(e.message, "Invalid or nil object referece encountered.");
    EXPECT_EQ(e.code, 1u);
  }
}

TEST(InitialReferences, StringToObjectNeedsThePrefix) {
  kvorb orb;
  EXPECT_THROW(orb.string_to_object("IOR"), KelMacroError);
  EXPECT_THROW(orb.string_to_object(nullptr), KelMacroError);
}

TEST(Connections, RefusedConnectSaysWhatAndWhere) {
  int port = KvChoosePort();
  corba_object nobody(new ior("k", 1, uint16_t(port), "127.0.0.1"));
  Call r(nobody.create_request("x"));
  try {
    r->invoke();
    ADD_FAILURE();
  } catch (const kvorb_exception& e) {
    EXPECT_EQ(e.message, std::string(std::strerror(ECONNREFUSED)) +
                             ": Communication Failure:connect(): : Host = 127.0.0.1: Port = " + std::to_string(port));
    EXPECT_EQ(e.code, 1u);
  }
}

// A host name that does not resolve is told as an unknown host, not as no route to it.
TEST(Connections, AnUnknownHostSaysSo) {
  const char* host = "no-such-host.invalid";
  corba_object nowhere(new ior("k", 1, 1717, host));
  Call r(nowhere.create_request("x"));
  try {
    r->invoke();
    ADD_FAILURE();
  } catch (const kvorb_exception& e) {
    EXPECT_EQ(e.message.find(std::strerror(EHOSTUNREACH)), std::string::npos) << e.message;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host, nullptr, &hints, &found);
    ASSERT_NE(resolved, 0);
    EXPECT_EQ(e.message, std::string(gai_strerror(resolved)) +
                             ": Communication Failure:connect(): : Host = " + host + ": Port = 1717");
    EXPECT_EQ(e.code, 1u);
  }
}

// ---- a scripted peer ------------------------------------------------------------------------

namespace {

// A peer in a child process, listening on a free loopback port, that serves each
// connection it accepts as its behaviour says.
class ForkedPeer {
public:
  ForkedPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    listen(listener_, 1);
  }
  explicit ForkedPeer(const std::function<void(int)>& serve) : ForkedPeer() { start(serve); }
  ~ForkedPeer() {
    if (child_ > 0) {
      kill(child_, SIGTERM);
      waitpid(child_, nullptr, 0);
    }
  }
  ForkedPeer(const ForkedPeer&) = delete;
  ForkedPeer& operator=(const ForkedPeer&) = delete;
  uint16_t port = 0;

protected:
  void start(const std::function<void(int)>& serve) {
    child_ = fork();
    if (child_ == 0) {
      for (int c; (c = accept(listener_, nullptr, nullptr)) >= 0; close(c)) serve(c);
      _exit(0);
    }
    close(listener_);
  }

private:
  int listener_ = -1;
  pid_t child_ = -1;
};

// Reads one GIOP message into body; false at end of file or on a cut message.
bool ReadRequest(int c, std::vector<char>* body) {
  char header[12];
  if (recv(c, header, 12, MSG_WAITALL) != 12) return false;
  uint32_t size = uint32_t(uint8_t(header[8])) << 24 | uint32_t(uint8_t(header[9])) << 16 |
                  uint32_t(uint8_t(header[10])) << 8 | uint8_t(header[11]);
  body->resize(size);
  return size == 0 || recv(c, body->data(), size, MSG_WAITALL) == ssize_t(size);
}

// The answer with the request's id in its place when it is a Reply.
std::vector<char> AnswerTo(std::vector<char> answer, const std::vector<char>& request) {
  if (answer.size() >= 20 && request.size() >= 8) std::memcpy(answer.data() + 16, request.data() + 4, 4);
  return answer;
}

// A right Reply to "x": no exception, the long 42.
std::vector<char> RightReply() { return Unhex("47494F50 01000001 00000010 00000000 00000000 00000000 0000002A"); }

// A peer that reads Requests and answers the first `answers` of them (over as many
// connections as the broker makes) with the given octets; then it ends its output
// and reads to the end. With no answers it reads and never answers.
class ScriptedPeer : public ForkedPeer {
public:
  explicit ScriptedPeer(std::vector<char> answer, int answers = 1)
      : ScriptedPeer([answer](uint16_t) { return answer; }, answers) {}
  // The answer made for the peer's own port.
  ScriptedPeer(const std::function<std::vector<char>(uint16_t)>& make, int answers) {
    start([answer = make(port), answers, left = answers](int c) mutable {
      // A silent peer gives up in the end, so that a broker that waits for ever
      // fails the test instead of hanging it.
      timeval giveUp{20, 0};
      if (answers == 0) setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &giveUp, sizeof giveUp);
      for (std::vector<char> body; ReadRequest(c, &body);) {
        if (left == 0) continue;
        const std::vector<char> reply = AnswerTo(answer, body);
        send(c, reply.data(), reply.size(), 0);
        if (--left > 0) continue;
        shutdown(c, SHUT_WR);
        char sink;
        while (recv(c, &sink, 1, 0) > 0) {
        }
        _exit(0);
      }
    });
  }
};

// What a call of "x" on the object throws.
kvorb_exception CallFailure(corba_object& target) {
  Call r(target.create_request("x"));
  try {
    r->invoke();
  } catch (const kvorb_exception& e) {
    return e;
  }
  ADD_FAILURE() << "the call succeeded";
  return kvorb_exception("", 0);
}

}  // namespace

TEST(HostileReplies, ThrowAndDropTheConnection) {
  const char* cases[] = {
      "47494F50 01000001 0000000C 00000000 00000000",  // body shorter than its size
      "47494F51 01000001 00000008 00000000 00000001 00000000",  // wrong magic
      "47494F50 01000001 FFFFFFFF",                            // a 4 GB size
      "47494F50 01000000 00000008 00000000 00000001",          // a Request, not a Reply
      "47494F50 010000",                                       // a header cut short
      "47494F50 01000001 00000010 00000000 00000001 00000001 000000FF",  // exception id past the end
      "47494F50 01000001 0000000C 00000000 00000001 00000003",  // forward without a reference
  };
  for (const char* hex : cases) {
    ScriptedPeer peer(Unhex(hex));
    corba_object target(new ior("k", 1, peer.port, "127.0.0.1"));
    Call r(target.create_request("x"));
    try {
      r->invoke();
      ADD_FAILURE() << hex;
    } catch (const kvorb_exception& e) {
      EXPECT_EQ(e.code, 1u) << hex << " " << e.message;
    } catch (const KelMacroError& e) {
      ADD_FAILURE() << hex << " " << e.text;
    }
  }
}

// A reference that forwards back to itself is followed a bounded number of times;
// then the call fails with TRANSIENT instead of going round for ever.
TEST(HostileReplies, AForwardToItselfEndsInTransient) {
  auto forwardToSelf = [](uint16_t port) {
    TestWriter reply(512);
    reply.stream.write_octets("GIOP\x01\x00\x00\x01", 8);
    reply.stream.write_ulong(0);  // the size, filled in below
    reply.stream.write_ulong(0);  // no service contexts
    reply.stream.write_ulong(0);  // the request id, the peer's to fill in
    reply.stream.write_ulong(3);  // LOCATION_FORWARD
    ior("k", 1, port, "127.0.0.1").writeIOR(&reply.stream);
    std::vector<char> answer(reply.bytes.begin(), reply.bytes.begin() + reply.stream.index());
    uint32_t size = uint32_t(answer.size() - 12);
    for (int i = 0; i < 4; i++) answer[8 + size_t(i)] = char(size >> (24 - 8 * i));
    return answer;
  };
  // The peer would answer far more forwards than the broker may follow.
  ScriptedPeer peer(forwardToSelf, 1000);
  corba_object target(new ior("k", 1, peer.port, "127.0.0.1"));
  EXPECT_EQ(CallFailure(target).message, "IDL:omg.org/CORBA/TRANSIENT:1.0 :0");
  // A deferred call reports the same once its forwards are used up.
  Call deferred(target.create_request("x"));
  deferred->send_deferred();
  for (int i = 0; i < 500 && !deferred->replied(); i++) KvSockRunEvents(10);
  EXPECT_EQ(deferred->deferred_error(), "IDL:omg.org/CORBA/TRANSIENT:1.0 :0");
}

// Every wait on a peer ends with the timed-out error once the reply wait has passed,
// however the peer spreads its octets: one that never answers, one that never reads
// a long request, one that sends a right reply an octet at a time, and one that sends
// the header and the body each within the wait but not the whole reply. Each peer
// gives up after 20 s, so that a broker that waits for ever fails instead of hanging.
TEST(HostileReplies, EveryWaitEndsAfterTheReplyWait) {
  const std::vector<char> right = RightReply();
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  struct Case {
    const char* peer;
    size_t argument;  // octets of a string argument
    const char* failure;
    std::function<void(int)> serve;
  } cases[] = {
      {"never answers", 0, "read", [](int c) {
         std::vector<char> body;
         timeval giveUp{20, 0};
         setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &giveUp, sizeof giveUp);
         while (ReadRequest(c, &body)) {
         }
       }},
      {"never reads", 8000000, "write", [&](int c) {
         int small = 4096;
         setsockopt(c, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
         pause(20000);
       }},
      {"trickles its reply", 0, "read", [&](int c) {
         std::vector<char> body;
         if (!ReadRequest(c, &body)) return;
         for (char octet : AnswerTo(right, body)) {
           if (send(c, &octet, 1, MSG_NOSIGNAL) != 1) return;
           pause(300);
         }
         pause(20000);
       }},
      {"splits its reply", 0, "read", [&](int c) {
         std::vector<char> body;
         if (!ReadRequest(c, &body)) return;
         const std::vector<char> reply = AnswerTo(right, body);
         pause(700);
         send(c, reply.data(), 12, MSG_NOSIGNAL);
         pause(700);
         send(c, reply.data() + 12, reply.size() - 12, MSG_NOSIGNAL);
         pause(20000);
       }},
  };
  setenv(KVORB_REPLY_WAIT_SETTING, "1", 1);
  for (Case& k : cases) {
    ForkedPeer peer(k.serve);
    corba_object target(new ior("k", 1, peer.port, "127.0.0.1"));
    Call r(target.create_request("x"));
    if (k.argument) r->writer()->write_string(std::string(k.argument, 'x').c_str());
    try {
      r->invoke();
      ADD_FAILURE() << k.peer << ": the call succeeded";
    } catch (const kvorb_exception& e) {
      EXPECT_EQ(e.message, std::string(std::strerror(ETIMEDOUT)) + ": Communication Failure:" + k.failure +
                               "(): : Host = 127.0.0.1: Port = " + std::to_string(peer.port))
          << k.peer;
      EXPECT_EQ(e.code, 1u) << k.peer;
    }
    // The broker is whole: a call to a right peer works.
    ScriptedPeer good(right);
    corba_object next(new ior("k", 1, good.port, "127.0.0.1"));
    Call ok(next.create_request("x"));
    EXPECT_EQ(ok->invoke(), 1) << k.peer;
    EXPECT_EQ(ok->reader()->read_long(), 42) << k.peer;
  }
  unsetenv(KVORB_REPLY_WAIT_SETTING);
}

// A connection dropped for a failed call ends the deferred requests waiting on it with
// that error at once, where they were left waiting for a reply that could not come.
TEST(HostileReplies, ADroppedConnectionEndsTheDeferredRequestsOnIt) {
  ScriptedPeer peer(std::vector<char>{}, 0);
  setenv(KVORB_REPLY_WAIT_SETTING, "1", 1);
  corba_object target(new ior("k", 1, peer.port, "127.0.0.1"));
  Call deferred(target.create_request("x"));
  deferred->send_deferred();
  const kvorb_exception e = CallFailure(target);
  EXPECT_NE(e.message.find(std::strerror(ETIMEDOUT)), std::string::npos) << e.message;
  EXPECT_TRUE(deferred->replied());
  EXPECT_EQ(deferred->deferred_error(), e.message);
  EXPECT_EQ(kvorb_deferred_requests(), 0);
  unsetenv(KVORB_REPLY_WAIT_SETTING);
}

// A peer whose queue of connections is full drops the handshake: the connect ends
// with the timed-out error after the reply wait, where it waited as long as the
// system retried. The listener closes after 5 s in any case, so that a broker that
// waits longer fails the test instead of holding it.
TEST(Connections, AConnectNobodyTakesEndsAfterTheReplyWait) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  ASSERT_EQ(listen(listener, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 8; i++) {
    queued.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    connect(queued.back(), reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  std::atomic<bool> done{false};
  std::thread closer([&] {
    for (int i = 0; i < 50 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shutdown(listener, SHUT_RDWR);
    close(listener);
  });
  setenv(KVORB_REPLY_WAIT_SETTING, "1", 1);
  const uint16_t port = ntohs(a.sin_port);
  corba_object busy(new ior("k", 1, port, "127.0.0.1"));
  EXPECT_EQ(CallFailure(busy).message, std::string(std::strerror(ETIMEDOUT)) +
                                           ": Communication Failure:connect(): : Host = 127.0.0.1: Port = " +
                                           std::to_string(port));
  unsetenv(KVORB_REPLY_WAIT_SETTING);
  done = true;
  closer.join();
  for (int fd : queued) close(fd);
}
