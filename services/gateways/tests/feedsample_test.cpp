// feedsample over real sockets: a client playing the spreadsheet configures it,
// opens its data channel, registers records of a canned price file and receives
// their updates and messages; the engine started on a private socket, by the
// service daemon as a service, and on a connection the client hands over.
#include <gtest/gtest.h>

#include <pwd.h>

#include <cmath>

#include "datefuncs.h"
#include "rttesting.h"

namespace {

const std::string kProgram = std::string(KV_BIN_DIR) + "/feedsample";

// Two records of the canned layout, with lines around them that are no records.
std::string PriceFile() {
  return std::string("stray line before any header\n") +
         ">1: 10:00:00 0 0 0 0 0 0 0 0 0 SVC REC X\n"
         "hdr\x1e" "22\x1f" "98 1/2\x1e" "25\x1f" "99\x1e" "16\x1f" "14 MAR 97\x1e" "18\x1f" "14:30\x1e" "3\x1f" "ACME\x1e" "9999\x1f" "1\x1c\n"
         ">2: 10:00:01 0 0 0 0 0 0 0 0 0 SVC OTHER X\n"
         "\x1e" "22\x1f" "-12 3/4\n"
         ">garbled header\n"
         "\x1e\x1e\x1f\x1e" "22\n";
}

// A directory, an engine process and a client connection for each test. Tests that need another
// engine call SetUp again after ending the old one; the directory and its files then stay the
// same.
class FeedSample : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(dir / "prices.dat", PriceFile());
    engine = StartProgram({kProgram, dir / "rt.sock"}, dir / "engine.out");
    const int fd = ConnectUnixWhenReady(dir / "rt.sock");
    ASSERT_GE(fd, 0);
    client = std::make_unique<RtClient>(fd, dir / "channel.sock");
  }
  // CONFIG with the canned file and the extra lines (more than two lines: with two
  // or fewer the engine reads its default configuration instead); the reply.
  RtReply Configure(std::vector<std::string> extra = {}) {
    std::vector<std::string> lines{"kvSystemDir:" + dir.path(), "sampleData:prices.dat", "sampleFrequency:50"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return client->Call(13, RtTexts(lines));
  }
  // Code 2 registers and code 6, with the same arguments, takes the registration back. The task
  // number returns as element 1 of an update, and dest is what IsUpdateFor and UpdatesFor select
  // by.
  void Register(const std::string& designated, int task, int dest, int code = 2) {
    RtReply r = client->Call(code, RtList({RtStr(designated), RtInt(task), RtInt(dest), RtStr("sheet")}));
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.value, KV_NULL);
  }
  // Everything sent before now has arrived once SYNC_DATA's marker comes.
  void Sync() {
    // Tests call this after a hold or an unregistration, so that updates sent before it are not
    // taken for later ones.
    RtReply r = client->Call(14);
    ASSERT_EQ(r.code, 0);
    KelData marker = client->WaitFor([](KelData m) { return KvIntFromArray(m, 0) == 0 && KvArrayElement(m, 1) == KV_NULL; });
    ASSERT_NE(marker, KV_NULL);
    KvFreeData(marker);
  }
  // A death by signal gives -1, so a crash cannot pass for one of the expected exit codes.
  int ExitStatus() {
    const int status = engine.Wait(10);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Members are destroyed in reverse order: the client first, then the engine, and the directory
  // last, so its files are there as long as the other two.
  TempDir dir;
  Child engine;
  std::unique_ptr<RtClient> client;
};

TEST_F(FeedSample, ConfigRepliesWithTheEngineAndFeedNames) {
  // A leading blank, a commented line, a blank after the colon and a negative interval: none of
  // them may make the engine refuse the configuration.
  RtReply r = Configure({" Trace:0", "#Pacing:x", "Pacing: 5", "rtFlushInterval:-3"});
  ASSERT_EQ(r.code, 0) << r.text;
  ASSERT_EQ(KvArraySize(r.value), 7);
  EXPECT_EQ(std::string(KvStrFromArray(r.value, 0)).rfind("Realtime Engine ", 0), 0u);
  EXPECT_STREQ(KvStrFromArray(r.value, 1), "Reuters/Triarch Recorded Data Playback 1.1");
  EXPECT_EQ(KvStrFromArray(r.value, 2), dir / "prices.dat");
  EXPECT_EQ(KvIntFromArray(r.value, 3), 2);
  EXPECT_EQ(KvIntFromArray(r.value, 4), -1);
  EXPECT_EQ(KvIntFromArray(r.value, 6), -1);
  // Codes outside the table are answered with null.
  for (int code : {5, 18, 99, 1, 8}) {
    RtReply other = client->Call(code, RtInt(1));
    EXPECT_EQ(other.code, 0);
    EXPECT_EQ(other.value, KV_NULL);
  }
  RtReply info = client->Call(23, RtList({RtStr("a"), RtStr("b")}));
  EXPECT_STREQ(KvStrPtrFromDataPtr(info.value), " \t \t");
  RtReply watch = client->Call(24);
  EXPECT_STREQ(KvStrPtrFromDataPtr(watch.value), "\t");
}

TEST_F(FeedSample, RegistrationsReceiveTheCannedValues) {
  Configure();
  client->OpenChannel("sheet");
  // Positions count from 0 after service and record: BID is 0, the bare number 22 is 1 and NOPE is
  // 2, the position expected in its error update below.
  Register(RtSpec({"SVC", "REC", "BID", "22", "NOPE"}), 7, 3);
  KelData bad = client->WaitFor(IsMessage("REC Bad field name NOPE"));
  ASSERT_NE(bad, KV_NULL);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(bad, 1), 0), 501);
  EXPECT_STREQ(KvStrFromArray(KvArrayElement(bad, 1), 2), "SVC");
  KvFreeData(bad);
  // The unknown name comes at once as an error value at its position.
  KelData first = client->WaitFor(IsUpdateFor(3));
  ASSERT_NE(first, KV_NULL);
  std::vector<KelData> updates = UpdatesFor(first, 3);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(KvIsBinary(KvArrayElement(updates[0], 0)));
  EXPECT_EQ(KvBinarySize(KvArrayElement(updates[0], 0)), 0);
  EXPECT_EQ(KvIntFromArray(updates[0], 1), 7);
  EXPECT_EQ(KvIntFromArray(updates[0], 3), 2);
  KvFreeData(first);

  // BID resolves to 22 and "22" is the number itself: both carry the price.
  KelData prices = client->WaitFor(IsUpdateFor(3));
  ASSERT_NE(prices, KV_NULL);
  updates = UpdatesFor(prices, 3);
  ASSERT_EQ(updates.size(), 2u);
  for (KelData u : updates) {
    EXPECT_DOUBLE_EQ(KvFloatFromDataPtr(KvArrayElement(u, 0)), 98.5);
    EXPECT_EQ(KvIntFromArray(u, 1), 7);
  }
  KvFreeData(prices);

  // A second task on the same record: one dispatch, an update for each.
  Register(RtSpec({"SVC", "REC", "ASK", "TRADE_DATE", "TRDTIM_1", "DSPLY_NAME"}), 8, 4);
  // The predicate asks for one message with updates for both destinations; two messages in a row
  // would not show that a single dispatch served both tasks.
  KelData both = client->WaitFor([](KelData m) { return IsUpdateFor(4)(m) && IsUpdateFor(3)(m); });
  ASSERT_NE(both, KV_NULL);
  updates = UpdatesFor(both, 4);
  ASSERT_EQ(updates.size(), 4u);
  EXPECT_EQ(KvIntFromArray(updates[0], 1), 8);
  // The test assumes no order among the updates and files them by position: 0 to 2 are numbers, 3
  // is the name and is checked on the spot.
  double values[4] = {};
  for (KelData u : updates) {
    const int index = KvIntFromArray(u, 3);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 4);
    if (index == 3) EXPECT_STREQ(KvStrFromArray(u, 0), "ACME");
    else values[index] = KvFloatFromDataPtr(KvArrayElement(u, 0));
  }
  EXPECT_DOUBLE_EQ(values[0], 99);
  // DateBuild takes the year from 1900 and the month from 0, so 14 MAR 97 is 97, 2, 14. In the
  // next check 14:30 is a fraction of a day: 52200 of 86400 seconds, about 0.604.
  EXPECT_DOUBLE_EQ(values[1], double(DateBuild(97, 2, 14)));
  EXPECT_NEAR(values[2], (14 * 3600 + 30 * 60) / 86400.0, 1e-12);
  KvFreeData(both);

  // Unregistering one task leaves the other's updates.
  Register(RtSpec({"SVC", "REC", "ASK", "TRADE_DATE", "TRDTIM_1", "DSPLY_NAME"}), 8, 4, 6);
  // Updates for task 8 may have been on their way when code 6 unregistered it; after the marker, a
  // message for task 7 must hold none for it.
  Sync();
  KelData later = client->WaitFor(IsUpdateFor(3));
  ASSERT_NE(later, KV_NULL);
  EXPECT_TRUE(UpdatesFor(later, 4).empty());
  KvFreeData(later);
}

TEST_F(FeedSample, HeldTaskGetsOnlyTheLatestValuesAfterXon) {
  Configure();
  client->OpenChannel("sheet");
  Register(RtSpec({"SVC", "REC", "BID", "ASK"}), 7, 3);
  KelData flowing = client->WaitFor(IsUpdateFor(3));
  ASSERT_NE(flowing, KV_NULL);
  KvFreeData(flowing);
  // Code 11 holds the listed task and code 12 below releases it.
  ASSERT_EQ(client->Call(11, RtList({RtInt(7)})).code, 0);
  Sync();
  // Here the timeout is the expected outcome: 800 ms without an update, although the registration
  // still stands.
  KelData held = client->WaitFor(IsUpdateFor(3), 800);
  EXPECT_EQ(held, KV_NULL);
  KvFreeData(held);
  ASSERT_EQ(client->Call(12, RtList({RtInt(7)})).code, 0);
  KelData resumed = client->WaitFor(IsUpdateFor(3));
  ASSERT_NE(resumed, KV_NULL);
  std::vector<KelData> updates = UpdatesFor(resumed, 3);
  // One update for each of the two fields, however many values arrived during the hold: older ones
  // are replaced, not queued.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_NE(KvIntFromArray(updates[0], 3), KvIntFromArray(updates[1], 3));
  KvFreeData(resumed);
}

TEST_F(FeedSample, FlushIntervalSpacesTheBatches) {
  Configure({"rtFlushInterval:2"});
  client->OpenChannel("sheet");
  Register(RtSpec({"SVC", "REC", "BID"}), 7, 3);
  std::vector<std::chrono::steady_clock::time_point> times;
  for (int i = 0; i < 3; ++i) {
    KelData m = client->WaitFor(IsUpdateFor(3), 5000);
    ASSERT_NE(m, KV_NULL);
    times.push_back(std::chrono::steady_clock::now());
    KvFreeData(m);
  }
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(std::chrono::duration<double>(times[i] - times[i - 1]).count(), 0.9);
}

TEST_F(FeedSample, PublishesAndWatchedPublishes) {
  Configure();
  client->OpenChannel("sheet");
  // No reply to either: the next call's reply is the next thing on the connection.
  client->Send(15, RtList({RtInt(5), RtStr(RtSpec({"SVC", "REC", "BID"}))}));
  // A watched publish carries the value first, then task, destination, channel and target. Its
  // outcome comes over the data channel, as an update for destination 9.
  client->Send(16, RtList({RtInt(98), RtInt(7), RtInt(9), RtStr("sheet"), RtStr(RtSpec({"SVC", "REC", "BID"}))}));
  EXPECT_FALSE(client->ReplyWaiting(300));
  RtReply next = client->Call(1);
  EXPECT_EQ(next.code, 0);
  EXPECT_EQ(next.value, KV_NULL);
  KelData ok = client->WaitFor(IsUpdateFor(9));
  ASSERT_NE(ok, KV_NULL);
  std::vector<KelData> statuses = UpdatesFor(ok, 9);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_STREQ(KvStrFromArray(statuses[0], 0), "OK");
  EXPECT_EQ(KvIntFromArray(statuses[0], 1), 7);
  EXPECT_EQ(KvIntFromArray(statuses[0], 3), 0);
  KvFreeData(ok);

  // An unknown name: an error status and its message.
  client->Send(16, RtList({RtInt(1), RtInt(7), RtInt(10), RtStr("sheet"), RtStr(RtSpec({"SVC", "REC", "NOPE"}))}));
  KelData refused = client->WaitFor(IsUpdateFor(10));
  ASSERT_NE(refused, KV_NULL);
  statuses = UpdatesFor(refused, 10);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_TRUE(KvIsBinary(KvArrayElement(statuses[0], 0)));
  KvFreeData(refused);
  // The message may have come before the status, in which case WaitFor passed over it, so the
  // messages seen so far are searched.
  bool said = false;
  for (KelData m : client->seen()) said |= IsMessage("REC : Cannot resolve field name <NOPE> for publish")(m);
  EXPECT_TRUE(said);

  // Publishing without field names is refused by the engine's fallback.
  EXPECT_EQ(client->Call(9, RtList({RtInt(1), RtStr(RtSpec({"SVC", "REC"}))})).code, 0);
  KelData none = client->WaitFor(IsMessage("REC No fields specified for RTINSERT"));
  EXPECT_NE(none, KV_NULL);
  KvFreeData(none);
  // Too many values for the names: a message, the insert still made.
  EXPECT_EQ(client->Call(9, RtList({RtList({RtInt(1), RtInt(2), RtInt(3)}), RtStr(RtSpec({"SVC", "REC", "BID", "ASK"}))})).code, 0);
  KelData tooMuch = client->WaitFor(IsMessage("REC Too much data supplied for RTINSERT"));
  EXPECT_NE(tooMuch, KV_NULL);
  KvFreeData(tooMuch);
}

TEST_F(FeedSample, WatchedPublishEchoesTheValueWhenAsked) {
  Configure({"rtInsertValueEcho:1"});
  client->OpenChannel("sheet");
  client->Send(16, RtList({RtStr("abc"), RtInt(7), RtInt(9), RtStr("sheet"), RtStr(RtSpec({"SVC", "REC", "DSPLY_NAME"}))}));
  KelData echo = client->WaitFor(IsUpdateFor(9));
  ASSERT_NE(echo, KV_NULL);
  // With the echo setting the value itself stands where the status would otherwise say "OK".
  EXPECT_STREQ(KvStrFromArray(UpdatesFor(echo, 9)[0], 0), "abc");
  KvFreeData(echo);
}

TEST_F(FeedSample, TestServiceReportsItsErrorWithTheCompatibleSeverity) {
  for (bool compatible : {false, true}) {
    if (compatible) {
      // The second round needs an engine with another configuration. Closing the client ends the
      // first one with 0, because its feed loop runs once the channel is open; without a channel
      // the status would be 2, as the trace test expects.
      client.reset();
      ASSERT_EQ(ExitStatus(), 0);
      SetUp();
    }
    Configure(compatible ? std::vector<std::string>{"kv42Compatibility:4", "kv42Compatibility:4"}
                         : std::vector<std::string>{});
    client->OpenChannel("sheet");
    Register(RtSpec({"CORVEX_TEST", "X", "BID"}), 7, 3);
    KelData m = client->WaitFor(IsMessage("X IFSF:INVALID NAME"));
    ASSERT_NE(m, KV_NULL);
    EXPECT_EQ(KvIntFromArray(KvArrayElement(m, 1), 0), compatible ? 502 : 504);
    KvFreeData(m);
  }
}

TEST_F(FeedSample, OneChannelOnlyAndItsClose) {
  Configure();
  client->OpenChannel("sheet");
  RtReply second = client->Call(3, RtList({RtStr(dir / "other.sock"), RtStr("other"), RtInt(0), RtStr("")}));
  EXPECT_EQ(second.text, "Request for more than one channel!");
  // The refused request must not harm the first channel, so a registration still has to deliver
  // over it.
  Register(RtSpec({"SVC", "REC", "BID"}), 7, 3);
  KelData update = client->WaitFor(IsUpdateFor(3));
  EXPECT_NE(update, KV_NULL);
  KvFreeData(update);
  EXPECT_EQ(client->Call(4, RtList({RtStr(client->channelPath())})).code, 0);
  EXPECT_EQ(client->Call(7, RtList({RtStr(client->channelPath())})).code, 0);
  // The close is announced on the channel itself, with its path, before the socket ends; that is
  // why the end of file is checked last.
  KelData closed = client->WaitFor(IsMessage("Channel closed per client request."));
  ASSERT_NE(closed, KV_NULL);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(closed, 1), 0), 0);
  EXPECT_EQ(KvStrFromArray(KvArrayElement(closed, 1), 2), client->channelPath());
  KvFreeData(closed);
  EXPECT_TRUE(SeesEndOfFile(client->dataFd()));
}

TEST_F(FeedSample, ExitStatuses) {
  // QUIT in the engine's own loop: 1.
  EXPECT_EQ(client->Call(-1).code, 0);
  EXPECT_EQ(ExitStatus(), 1);
  // The client going away: 2.
  client.reset();
  SetUp();
  // The client leaves before any configuration, so the engine is still in its own loop.
  client.reset();
  EXPECT_EQ(ExitStatus(), 2);
  // Once the feed runs its own loop, it ends the program with 0.
  SetUp();
  Configure();
  client->OpenChannel("sheet");
  client->Send(-1);
  EXPECT_EQ(ExitStatus(), 0);
  // Without a socket: the usage and 1.
  Child bare = StartProgram({kProgram}, dir / "usage.out");
  const int status = bare.Wait(10);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(dir / "usage.out");
  std::string usage((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(usage.find("Usage:\n\t " + kProgram + " <socket>"), std::string::npos) << usage;
}

TEST_F(FeedSample, TraceFileIsOwnerOnlyAndNeverWrittenThroughALink) {
  WriteFile(dir / "target", "");
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "trace.lnk").c_str()), 0);
  Configure({"Trace:1", "rtTraceFile:" + dir / "trace.lnk"});
  client->Call(1);
  struct stat st {};
  // stat follows links, so this looks at the target, which must still be empty after the engine
  // was told to trace to the link.
  ASSERT_EQ(stat((dir / "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);

  client.reset();
  // Status 2, not 0: no channel was opened, so the engine was still in its own loop when the
  // client left.
  ASSERT_EQ(ExitStatus(), 2);
  SetUp();
  Configure({"Trace:1", "rtTraceFile:" + dir / "trace.txt"});
  client->Call(1);
  ASSERT_EQ(stat((dir / "trace.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(dir / "trace.txt");
  std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(trace.rfind("Started logging at ", 0), 0u) << trace;
  EXPECT_NE(trace.find("KVRT: Get Registry...\n"), std::string::npos);
}

TEST_F(FeedSample, DefaultConfigurationReadsRtconfigBesideTheProgram) {
  client.reset();
  // Replaces the fixture's engine, which was started by its own path. The one under test is
  // started through a link in the test directory, so that "beside the program" means beside the
  // link, where rtconfig is written.
  engine = Child();
  ASSERT_EQ(symlink(kProgram.c_str(), (dir / "feedsample").c_str()), 0);
  // The first line ends in a carriage return and a line feed, and the file name must come out
  // without the former.
  WriteFile(dir / "rtconfig", "sampleData:prices.dat\r\n# a comment\n");
  engine = StartProgram({dir / "feedsample", dir / "rt2.sock"});
  const int fd = ConnectUnixWhenReady(dir / "rt2.sock");
  ASSERT_GE(fd, 0);
  client = std::make_unique<RtClient>(fd, dir / "channel.sock");
  RtReply r = client->Call(13, KvMakeArray(0));
  EXPECT_EQ(KvStrFromArray(r.value, 2), dir / "prices.dat");
}

TEST_F(FeedSample, MalformedRequestsAreRefusedAndTheEngineGoesOn) {
  Configure();
  client->OpenChannel("sheet");
  // Requests whose data is of the wrong kind: error replies or nothing, never a crash.
  for (int code : {2, 3, 4, 6, 7, 9, 10, 11, 12, 17, 19, 20, 23}) client->Call(code, RtStr("x"));
  // Designators without a service or a record, and the withdrawal of something not registered, are
  // still answered with code 0 and null, as Register checks. The regular registration after them
  // shows that the engine works on.
  Register(RtSpec({"", "REC", "BID"}), 7, 3);
  Register(RtSpec({"SVC", "", "BID"}), 7, 3);
  Register(RtSpec({"SVC", "REC", "BID"}), 7, 3, 6);
  Register(RtSpec({"SVC", "REC", "BID"}), 7, 3);
  KelData update = client->WaitFor(IsUpdateFor(3));
  EXPECT_NE(update, KV_NULL);
  KvFreeData(update);
}

TEST(FeedSampleStart, ServesAsADaemonServiceAndOnAHandedOverConnection) {
  TempDir dir;
  WriteFile(dir / "prices.dat", PriceFile());
  ASSERT_EQ(symlink((std::string(KV_BIN_DIR) + "/kvnet").c_str(), (dir / "kvnet").c_str()), 0);
  const std::string pipePath = dir / "kvnet.sock";
  setenv("KVNETPIPE", pipePath.c_str(), 1);
  Child daemon = StartProgram({dir / "kvnet", pipePath});
  // The probe serves to wait until the daemon listens, so it is closed at once.
  int probe = ConnectUnixWhenReady(pipePath);
  ASSERT_GE(probe, 0);
  close(probe);
  const passwd* pw = getpwuid(getuid());
  const std::string user = pw ? pw->pw_name : "root";
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  // The request holds the user id, the program with its argument and the user name. The argument
  // "rtsample" is also the service name by which the connection is asked for below.
  KelData start = RtList({RtInt(int(getuid())), RtTexts({kProgram, "rtsample"}), RtStr(user)});
  KelData started = KvNetProc(nullptr, start, &code, &text, &source);
  KvFreeData(start);
  KvFreeData(started);
  ASSERT_EQ(code, 0) << (text ? text : "");
  const int fd = KvNetKelServiceConnect(nullptr, "rtsample", &code, &text, &source);
  ASSERT_GE(fd, 0) << (text ? text : "");
  {
    RtClient client(fd, dir / "channel.sock");
    RtReply r = client.Call(13, RtTexts({"kvSystemDir:" + dir.path(), "sampleData:prices.dat", "sampleFrequency:50"}));
    ASSERT_EQ(r.code, 0) << r.text;
    client.OpenChannel("sheet");
    client.Call(2, RtList({RtStr(RtSpec({"SVC", "REC", "BID"})), RtInt(7), RtInt(3), RtStr("sheet")}));
    KelData update = client.WaitFor(IsUpdateFor(3));
    EXPECT_NE(update, KV_NULL);
    KvFreeData(update);
    client.Send(-1);
  }
  unsetenv("KVNETPIPE");

  // On a connection the client hands over: the engine announces itself on it first.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The child learns its end of the pair by number from the command line, so the descriptor has to
  // stay open until the program has started.
  Child engine = StartProgram({kProgram, "channel", "-channel", std::to_string(pair[1])});
  close(pair[1]);
  RtClient client(pair[0], dir / "channel2.sock");
  // The greeting has to be read before the first Call, which would otherwise take it for its own
  // reply.
  RtReply hello = client.Receive();
  EXPECT_EQ(hello.code, 0);
  EXPECT_EQ(hello.value, KV_NULL);
  RtReply r = client.Call(13, RtTexts({"kvSystemDir:" + dir.path(), "sampleData:prices.dat", "sampleFrequency:50"}));
  ASSERT_EQ(r.code, 0) << r.text;
  client.OpenChannel("sheet");
  client.Call(2, RtList({RtStr(RtSpec({"SVC", "OTHER", "BID"})), RtInt(7), RtInt(3), RtStr("sheet")}));
  KelData update = client.WaitFor(IsUpdateFor(3));
  ASSERT_NE(update, KV_NULL);
  // The sign covers the fraction too: "-12 3/4" is -12.75, not -11.25.
  EXPECT_DOUBLE_EQ(KvFloatFromDataPtr(KvArrayElement(UpdatesFor(update, 3)[0], 0)), -12.75);
  KvFreeData(update);
}

}  // namespace
