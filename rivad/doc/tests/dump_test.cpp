// Developer dumps: the level tags of a bead line, dumps without a current
// instance, separate bead arrays and the module's instance table.
#include <algorithm>
#include <string>

#include "docfixture.h"
#include "wpdump.h"

namespace {

template <class Fn>
std::string captured(Fn fn) {
  KvDumpStdout = 1;
  testing::internal::CaptureStdout();
  fn();
  std::string out = testing::internal::GetCapturedStdout();
  KvDumpStdout = 0;
  return out;
}

}  // namespace

// The indentation is process-wide: a whole-document dump leaves it at one tab,
// which bead lines dumped on their own then show.
class DumpDoc : public DocTest {
protected:
  void SetUp() override {
    DocTest::SetUp();
    WpDumpSetWPX(wp);
    captured([&] { WpDumpStructAll(wp); });
  }
  void TearDown() override {
    WpDumpResetWPX();
    DocTest::TearDown();
  }
};

TEST_F(DumpDoc, BeadLinesTagTheFieldLevel) {
  struct Case {
    int level;
    const char* line;
  } cases[] = {{0, "     7 \tED_PAGE_BREAK\n"}, {14, "     7 \t{14}ED_PAGE_BREAK\n"},
               {40, "     7 \t{32+}ED_PAGE_BREAK\n"}, {64, "     7 \t{64+}ED_PAGE_BREAK\n"},
               {200, "     7 \t{128+}ED_PAGE_BREAK\n"}};
  EdBead* b = bead(ED_PAGE_BREAK);
  for (const Case& c : cases) {
    EdSetFieldLevel(b, c.level);
    EXPECT_EQ(captured([&] { WpDumpBeadOne(b, 7); }), c.line) << c.level;
  }
  EdFreeBead(wp, b);
}

TEST_F(DocTest, DumpsNeedACurrentInstance) {
  WpDumpResetWPX();
  if (WpNumWPX() == 0) {
    int result = 0;
    EXPECT_EQ(captured([&] { result = WpDumpRange(1, 3); }), "There are no WPX structures!\n");
    EXPECT_EQ(result, -1);
  }
  WpDumpSetWPX(wp);
  int result = 0;
  std::string out = captured([&] { result = WpDumpRange(0, 1000); });
  EXPECT_EQ(result, 0);
  // Clamped to the whole array: the header line, then every bead.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), wp->numBeads);
  EXPECT_NE(out.find("    11 \tED_DOCUMENT_END\n"), std::string::npos);
  WpDumpResetWPX();
}

TEST_F(DumpDoc, SeparateArraysAreDumpedUpToTheirTerminator) {
  EdBead* array[] = {bead(ED_PAGE_BREAK), bead(ED_COLUMN_BREAK), nullptr};
  EdBead* none[] = {nullptr};
  struct Case {
    const char* what;
    EdBead* const* array;
    int first, last;  // last -1: the whole array
    const char* out;
  } cases[] = {
      {"whole", array, 0, -1, "     0 \tED_PAGE_BREAK\n     1 \tED_COLUMN_BREAK\n"},
      {"a range past the end", array, 1, 9, "     1 \tED_COLUMN_BREAK\n"},
      {"a range ending before slot 0", array, 0, -5, ""},
      {"empty", none, 0, -1, "*** There are no beads in this array ***\n"},
      {"none", nullptr, 0, -1, "*** NULL array passed ***\n"},
  };
  for (const Case& c : cases) {
    std::string out = captured([&] {
      if (c.last == -1)
        WpDumpArrayAll(c.array);
      else
        WpDumpArrayRange(c.array, c.first, c.last);
    });
    EXPECT_EQ(out, c.out) << c.what;
  }
  for (EdBead* b : array)
    if (b) EdFreeBead(wp, b);
}

TEST(InstanceDump, OneLinePerInstanceOfTheTable) {
  if (WpNumWPX() == 0) {
    testing::internal::CaptureStdout();
    WpxDumpInfo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "There are no wpP structures\n");
  }
  // The table keeps its instances for the life of the process.
  static WPX* task = WpAllocGlobalStuct(0, 1);
  task->uid = 501;
  task->pid = 7;
  task->taskInstance = true;
  task->name = nullptr;
  testing::internal::CaptureStdout();
  WpxDumpOne(task);
  std::string line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(line.substr(0, 2), "0x");
  EXPECT_EQ(line.substr(line.find("  uid")), "  uid: 501  pid: 7  TASK  '<no name>'\n");
  task->name = "report.wp";
  task->taskInstance = false;
  testing::internal::CaptureStdout();
  WpxDumpInfo();
  std::string all = testing::internal::GetCapturedStdout();
  EXPECT_NE(all.find("  uid: 501  pid: 7  WPX  'report.wp'\n"), std::string::npos);
}
