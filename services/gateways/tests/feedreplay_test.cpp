// feedreplay over real sockets: a recorded IDN file and its field map played to a
// client that registers the fields of a record; prices, dates, times and partial
// text updates decoded, the file rewound at its end.
#include <gtest/gtest.h>

#include <map>

#include "datefuncs.h"
#include "rttesting.h"

namespace {

const std::string kProgram = std::string(KV_BIN_DIR) + "/feedreplay";

const std::string FS = "\x1c", GS = "\x1d", RS = "\x1e", US = "\x1f";

std::string Field(int fid, const std::string& value) { return RS + std::to_string(fid) + US + value; }

// Two data lines for IBM (the second a partial update of its name), a line of
// another record, and lines that follow no layout.
std::string Recording() {
  const std::string head = FS + "340" + US + "hdr" + GS;
  return "not a data line\n"
         ">0001: " + head + "IBM" + US + "x" + Field(22, "-12 3/4") + Field(16, "3 JAN 02") + Field(18, "14:30") +
         Field(3, "ABCDEFG") + Field(17, "3 Jan 02") + Field(999, "dropped") + "\n" +
         ">0002 no colon\n"
         ">0003: garbage without a message\n"
         ">0004: " + head + "IBM" + US + Field(3, "\x1b[5`XY") + Field(22, "98") + "\n" +
         ">0005: " + head + "MSFT" + US + Field(22, "30 1/8") + "\n";
}

const char kFieldMap[] =
    "BID 22 4 17\n"
    "TRADE_DATE 16 3 11\n"
    "TRDTIM_1 18 7 5\n"
    "DSPLY_NAME 3 5 21\n"
    "ACTIV_DATE 17 3 11\n"
    " indented lines are no entries\n"
    "\n";

class FeedReplay : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(dir / "rec.txt", Recording());
    WriteFile(dir / "fields.map", kFieldMap);
    engine = StartProgram({kProgram, dir / "rt.sock"});
    const int fd = ConnectUnixWhenReady(dir / "rt.sock");
    ASSERT_GE(fd, 0);
    client = std::make_unique<RtClient>(fd, dir / "channel.sock");
  }
  TempDir dir;
  Child engine;
  std::unique_ptr<RtClient> client;
};

TEST_F(FeedReplay, RecordedValuesReachTheClient) {
  // The data file relative to kvSystemDir, the map by its full path.
  RtReply r = client->Call(13, RtTexts({"kvSystemDir:" + dir.path(), "idnDataFile:rec.txt",
                                        "idnFieldMap:" + dir / "fields.map", "mktSampleFrequency:50"}));
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_STREQ(KvStrFromArray(r.value, 1), "IDN Data Playback");
  EXPECT_EQ(KvStrFromArray(r.value, 2), dir / "rec.txt");
  client->OpenChannel("sheet");
  RtReply reg = client->Call(2, RtList({RtStr(RtSpec({"IDN_SELECTFEED", "IBM", "BID", "TRADE_DATE", "TRDTIM_1",
                                                      "DSPLY_NAME", "ACTIV_DATE"})),
                                        RtInt(7), RtInt(3), RtStr("sheet")}));
  ASSERT_EQ(reg.code, 0);
  // The latest value per position, until the partial update and the rewind came.
  std::map<int, KelData> latest;
  bool partial = false, rewound = false;
  KelData last = client->WaitFor(
      [&](KelData m) {
        rewound |= IsMessage("Rewinding data file")(m) && KvIntFromArray(KvArrayElement(m, 1), 0) == 502;
        if (IsUpdateFor(3)(m))
          for (KelData u : UpdatesFor(m, 3)) {
            const int index = KvIntFromArray(u, 3);
            KvFreeData(latest[index]);
            latest[index] = KvCopyData(KvArrayElement(u, 0));
            if (index == 3 && std::string(KvStrFromArray(u, 0)) == "ABCDEXY") partial = true;
          }
        return partial && rewound && latest.size() == 5;
      },
      8000);
  ASSERT_NE(last, KV_NULL) << partial << rewound << latest.size();
  KvFreeData(last);
  EXPECT_EQ(KvIntFromDataPtr(latest[1]), DateBuild(102, 0, 3));
  EXPECT_NEAR(KvFloatFromDataPtr(latest[2]), 0.6041666666, 1e-9);
  EXPECT_EQ(KvIntFromDataPtr(latest[4]), -1);
  const double bid = KvFloatFromDataPtr(latest[0]);
  EXPECT_TRUE(bid == 98.0 || bid == -12.75) << bid;
  for (auto& [index, value] : latest) KvFreeData(value);

  // A record nobody asked for was cached: a later request gets its value.
  client->Call(2, RtList({RtStr(RtSpec({"IDN_SELECTFEED", "MSFT", "BID"})), RtInt(7), RtInt(4), RtStr("sheet")}));
  KelData msft = client->WaitFor(IsUpdateFor(4));
  ASSERT_NE(msft, KV_NULL);
  EXPECT_DOUBLE_EQ(KvFloatFromDataPtr(KvArrayElement(UpdatesFor(msft, 4)[0], 0)), 30.125);
  KvFreeData(msft);
}

TEST_F(FeedReplay, SampleFrequencyPacesTheLines) {
  // Five lines a pass, four a second: a rewind every second or so.
  client->Call(13, RtTexts({"kvSystemDir:" + dir.path(), "idnDataFile:rec.txt", "idnFieldMap:fields.map",
                            "mktSampleFrequency:4"}));
  client->OpenChannel("sheet");
  std::vector<std::chrono::steady_clock::time_point> times;
  for (int i = 0; i < 2; ++i) {
    KelData m = client->WaitFor(IsMessage("Rewinding data file"), 4000);
    ASSERT_NE(m, KV_NULL);
    times.push_back(std::chrono::steady_clock::now());
    KvFreeData(m);
  }
  EXPECT_GE(std::chrono::duration<double>(times[1] - times[0]).count(), 1.0);
}

TEST_F(FeedReplay, MissingSettingsAndFilesAreReported) {
  client->Call(13, RtTexts({"kvSystemDir:" + dir.path(), "idnFieldMap:fields.map", "Pacing:20"}));
  client->OpenChannel("sheet");
  KelData m = client->WaitFor(IsMessage("idnDataFile not specified"));
  EXPECT_NE(m, KV_NULL);
  KvFreeData(m);
  // The engine's own loop goes on: QUIT ends it with 1.
  EXPECT_EQ(client->Call(-1).code, 0);
  const int status = engine.Wait(10);
  EXPECT_EQ(WEXITSTATUS(status), 1);

  client.reset();
  SetUp();
  WriteFile(dir / "empty.map", "\n \n");
  client->Call(13, RtTexts({"kvSystemDir:" + dir.path(), "idnDataFile:rec.txt", "idnFieldMap:empty.map"}));
  client->OpenChannel("sheet");
  m = client->WaitFor(IsMessage(dir / "empty.map: Fieldmap file empty"));
  EXPECT_NE(m, KV_NULL);
  KvFreeData(m);
}

}  // namespace
