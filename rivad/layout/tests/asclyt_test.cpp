// The ASCII-layout export: laid-out lines as text lines, places as spaces,
// spacing as empty lines and breaks as form feeds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "filecontents.h"
#include "kvtaskmem.h"
#include "layoutfixture.h"
#include "wpapp.h"
#include "wpasclyt.h"

namespace {

// The export's file, one per process: the tests run side by side and each removes
// its file when done.
std::string outputPath() { return testing::TempDir() + "/asclyt." + std::to_string(getpid()) + ".txt"; }

}  // namespace

// Each export goes through a real file: exported() reads the flow, runs a conversion request of
// kind 2 and returns the file's text, removing the file so that the next export in the process
// begins without one.
class AscLytTest : public LayoutTest {
protected:
  std::string exported(const std::string& flow, const std::string& styles = "") {
    readFlow(flow, styles);
    const std::string path = outputPath();
    WpConversionRequest request{2, path.c_str()};
    // A non-fatal check, because an ASSERT cannot be used in a function that returns a value;
    // after a failure the read below still runs.
    EXPECT_EQ(WpProcessConversion(wp, &request), 0);
    std::string out = FileContents(path);
    std::remove(path.c_str());
    return out;
  }
};

TEST_F(AscLytTest, LinesSpacesSpacingAndBreaks) {
  struct Case {
    const char* name;
    std::string flow;
    std::string want;
  };
  const Case cases[] = {
      {"paragraphs", para("one") + para("two"), "one\ntwo\n"},
      {"a page break: a form feed and no line feed", para("a") + "<page_break>\n" + para("b"), "a\fb\n"},
      {"12 points before: one empty line", para("a") + "<text \"b\" >\n<para \"Normal\" preParaSpacing:167>\n",
       "a\n\nb\n"},
      {"5 points before: none", para("a") + "<text \"b\" >\n<para \"Normal\" preParaSpacing:69>\n", "a\nb\n"},
      {"one inch in: ten spaces", "<text \"x\" >\n<para \"Normal\" firstIndent:1000>\n", "          x\n"},
      {"faces and sizes become the layout's", "<text \"big\" face:\"Times\" size:30>\n<para \"Normal\">\n", "big\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest calls SetUp and TearDown once a test, so the loop renews the document by hand for each
    // case; the last SetUp here is undone by gtest's own TearDown.
    TearDown();
    SetUp();
    EXPECT_EQ(exported(c.flow), c.want);
  }
}

TEST_F(AscLytTest, LinesAndMilsAndTheCodePage) {
  readFlow(para("a"));
  const std::string path = outputPath();
  WpConversionRequest request{2, path.c_str()};
  ASSERT_EQ(WpProcessConversion(wp, &request), 0);
  std::remove(path.c_str());
  // Lengths round to the nearest whole line of 12 points, halves up.
  const int rows[][2] = {{0, 0}, {84, 1}, {83, 0}, {167, 1}, {250, 2}, {1000, 6}};
  // A line is 1000 / 6 = 166.67 mils: 83 is 0.498 of a line and gives 0, 84 is 0.504 and gives 1,
  // 250 is one and a half and gives 2.
  for (const auto& r : rows) EXPECT_EQ(WpAscLytMilsToLines(wp, r[0]), r[1]) << r[0];
  EXPECT_EQ(WpAscLytLinesToMils(wp, 3), 500);
  char* mapped = WpAscLytApplyCodePage(wp, "a\xff\x85\t");
  EXPECT_STREQ(mapped, "a\xff?\t");
  // The mapped string is the caller's to free, from the task's memory.
  TaskFree(wp->task, mapped);
}

TEST_F(AscLytTest, AnOutputThatCannotBeOpenedFails) {
  readFlow(para("a"));
  WpConversionRequest request{2, "/nonexistent-dir/out.txt"};
  EXPECT_NE(WpProcessConversion(wp, &request), 0);
  WpConversionRequest graphics{1, "/nonexistent-dir/out.gr"};
  EXPECT_NE(WpProcessConversion(wp, &graphics), 0);
}
