// feedsql through a real service daemon: the feed starts a test SQL gateway with
// PROC_SLAVE, connects it, posts its watch query and turns the answer's rows into
// records "1" to "n"; removing the last record interrupts the gateway through the
// daemon; a gateway answer that is no message removes the service and the engine
// goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rttesting.h"

namespace {

const std::string kProgram = std::string(KV_BIN_DIR) + "/feedsql";

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FeedSql : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(symlink((std::string(KV_BIN_DIR) + "/kvnet").c_str(), (dir / "kvnet").c_str()), 0);
    ASSERT_EQ(symlink(KV_STUB, (dir / "kelsybas").c_str()), 0);
    const std::string pipePath = dir / "kvnet.sock";
    setenv("KVNETPIPE", pipePath.c_str(), 1);
    daemon = StartProgram({dir / "kvnet", pipePath});
    const int probe = ConnectUnixWhenReady(pipePath);
    ASSERT_GE(probe, 0);
    close(probe);
    SetTable("NAME|PRICE\n1|2\nIBM|98.5\nHP|30\nDELL|12\n");
    engine = StartProgram({kProgram, dir / "rt.sock"});
    const int fd = ConnectUnixWhenReady(dir / "rt.sock");
    ASSERT_GE(fd, 0);
    client = std::make_unique<RtClient>(fd, dir / "channel.sock");
    RtReply r = client->Call(13, RtTexts({"Trace:1", "rtTraceFile:" + dir / "trace.txt", "FeedsqlPollingInterval:0"}));
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_STREQ(KvStrFromArray(r.value, 1), "SQL Real Time Query 1.1");
    EXPECT_STREQ(KvStrFromArray(r.value, 2), "");
    client->OpenChannel("sheet");
  }
  void TearDown() override {
    client.reset();
    engine.Wait(10);
    unsetenv("KVNETPIPE");
  }
  void SetTable(const std::string& table) {
    WriteFile(dir / "kelsybas.rows.new", table);
    rename((dir / "kelsybas.rows.new").c_str(), (dir / "kelsybas.rows").c_str());
  }
  KelData Description(const std::string& dbType, const std::string& query = "select name, price from q") {
    return RtList({RtStr("sales"), RtStr(dir.path()), RtStr(""), KV_NULL, RtStr("s3cret"), RtStr(""), RtStr(""),
                   RtTexts({query, ""}), RtTexts({"$ALWAYS"}), RtStr("joe"), RtStr(dbType)});
  }
  void SqlRegister(const std::string& record, int dest, KelData description, const std::string& service = "PRICES") {
    RtReply r = client->Call(19, RtList({RtStr(RtSpec({service, record, "PRICE"})), RtInt(7), RtInt(dest),
                                         RtStr("sheet"), description}));
    ASSERT_EQ(r.code, 0) << r.text;
  }
  KelData Expect(const std::function<bool(KelData)>& test, int ms = 8000) {
    KelData m = client->WaitFor(test, ms);
    EXPECT_NE(m, KV_NULL);
    return m;
  }
  // The value of the first update for the destination.
  static double Price(KelData m, int dest) { return KvFloatFromDataPtr(KvArrayElement(UpdatesFor(m, dest)[0], 0)); }

  TempDir dir;
  Child daemon;
  Child engine;
  std::unique_ptr<RtClient> client;
};

TEST_F(FeedSql, RowsBecomeRecordsUntilTheLastRecordGoes) {
  SqlRegister("2", 3, Description("Sybase"));
  KelData added = Expect(IsMessage("Added service"));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(added, 1), 0), 502);
  KvFreeData(added);
  KelData row2 = Expect(IsUpdateFor(3));
  ASSERT_NE(row2, KV_NULL);
  EXPECT_DOUBLE_EQ(Price(row2, 3), 30);
  KvFreeData(row2);

  // A row already received reaches a later registration from the cache; a second
  // SQL_REGISTER keeps the first description.
  SqlRegister("3", 4, Description("Oracle"));
  KelData row3 = Expect(IsUpdateFor(4));
  ASSERT_NE(row3, KV_NULL);
  EXPECT_DOUBLE_EQ(Price(row3, 4), 12);
  KvFreeData(row3);

  // A changed table comes with the next answer; then none at all.
  SetTable("NAME|PRICE\n1|2\nIBM|98.5\nHP|31\n");
  KelData changed = Expect([](KelData m) { return IsUpdateFor(3)(m) && Price(m, 3) == 31; });
  KvFreeData(changed);
  SetTable("NAME|PRICE\n1|2\n");
  KelData zero = Expect(IsMessage("Query returned zero rows."));
  KvFreeData(zero);

  // The last record's going interrupts the waiting query through the daemon.
  for (auto [record, dest] : {std::pair{"2", 3}, std::pair{"3", 4}})
    client->Call(6, RtList({RtStr(RtSpec({"PRICES", record, "PRICE"})), RtInt(7), RtInt(dest), RtStr("sheet")}));
  KelData removed = Expect(IsMessage("Removed service."));
  KvFreeData(removed);

  std::vector<std::string> codes;
  std::istringstream log(ReadText(dir / "kelsybas.log"));
  for (std::string line; std::getline(log, line);) codes.push_back(line);
  ASSERT_GE(codes.size(), 7u);
  // Logging (the trace is on), ping, one Connect, the pid, watch queries with the
  // standard interval, the disconnect.
  EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 5),
            (std::vector<std::string>{"3", "21", "1", "-7", "22 60"}));
  EXPECT_EQ(codes.back(), "2");
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "1"), 1);
  const std::string trace = ReadText(dir / "trace.txt");
  EXPECT_NE(trace.find("Posting query to sql gateway for service PRICES."), std::string::npos);
  EXPECT_EQ(trace.find("s3cret"), std::string::npos);
}

TEST_F(FeedSql, BadAnswersRemoveTheServiceAndTheEngineGoesOn) {
  for (const char* table : {"GARBAGE\n", "HUGE\n"}) {
    SetTable(table);
    SqlRegister("1", 3, Description("Sybase"));
    KelData cant = Expect(IsMessage("Can't read from SQL gateway."));
    KvFreeData(cant);
    KelData removed = Expect(IsMessage("Removed service."));
    KvFreeData(removed);
    client->Call(6, RtList({RtStr(RtSpec({"PRICES", "1", "PRICE"})), RtInt(7), RtInt(3), RtStr("sheet")}));
  }
  SqlRegister("1", 3, Description("Foo"), "OTHER");
  KelData none = Expect(IsMessage("No SQL gateway for database type Foo."));
  KvFreeData(none);
  RtReply alive = client->Call(1);
  EXPECT_EQ(alive.code, 0);
  EXPECT_EQ(client->Call(9, RtList({RtInt(1), RtStr(RtSpec({"OTHER", "1", "PRICE"}))})).code, 0);
  KelData refused = Expect(IsMessage("RTINSERT function not supported for SQL gateways."));
  KvFreeData(refused);
}

}  // namespace
