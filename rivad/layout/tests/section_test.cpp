// Sections on the page: balanced columns, a continuous section going on below the
// one before, new-column and new-page sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagefixture.h"

namespace {

std::string lines(int n, const std::string& prefix = "line ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += para(prefix + std::to_string(i));
  return s;
}

// A section bead closing a section of letter pages: 1-inch margins but 3120 at the
// sides, so that two columns with a gutter of 500 are 2750 wide.
std::string section(const std::string& items, int columns = 1, int pageWidth = 12240) {
  return "<section " + items + " columns:" + std::to_string(columns) +
         " gutterWidth:500 pageWidth:" + std::to_string(pageWidth) +
         " pageHeight:15840 leftMargin:3120 rightMargin:3120 topMargin:1440 bottomMargin:1440>\n";
}

}  // namespace

class SectionTest : public PageTest {
protected:
  // Per flow rect of the page: its x, width and text lines.
  struct Column {
    int x, width, lines;
    bool operator==(const Column&) const = default;
  };
  std::vector<Column> columns(int p) const {
    std::vector<Column> out;
    const FmPage& page = wp->pages[p];
    for (int r = 0; r < page.numRects; ++r) {
      const FmRect& rect = page.rects[r];
      if (FmRectKindOf(&rect) != FM_FLOW_RECT) continue;
      int n = 0;
      for (int u = 0; u < rect.numURects; ++u) n += rect.urects[u].numLines;
      out.push_back({rect.x, rect.width, n});
    }
    return out;
  }
};

TEST_F(SectionTest, SectionBreaksOnThePage) {
  struct Case {
    const char* name;
    std::string flow;
    int pages;
    std::vector<Column> page1;
    std::string last = section("");  // the section closing the flow
  } cases[] = {
      // The kind a section starts with is its own closing bead's, like its columns.
      {"continuous after two columns: 40 lines balanced 20/20", lines(40) + section("next_page", 2) + lines(10), 1,
       {{3120, 2750, 20}, {6370, 2750, 20}, {3120, 6000, 10}}},
      {"continuous after two columns: an odd count", lines(41) + section("", 2) + lines(10), 1,
       {{3120, 2750, 21}, {6370, 2750, 20}, {3120, 6000, 10}}},
      {"continuous in one column: the column shrinks to its text", lines(10) + section("") + lines(5), 1,
       {{3120, 6000, 10}, {3120, 6000, 5}}},
      {"a column break stops balancing", lines(5) + "<column_break>\n" + lines(12) + section("", 2) + lines(3), 1,
       {{3120, 2750, 5}, {6370, 2750, 12}, {3120, 6000, 3}}},
      {"new column, same count: the next column", lines(5) + section("", 2) + lines(5), 1,
       {{3120, 2750, 5}, {6370, 2750, 5}}, section("next_column", 2)},
      {"new column, other count: balanced first", lines(30) + section("", 2) + lines(5), 1,
       {{3120, 2750, 15}, {6370, 2750, 15}, {3120, 6000, 5}}, section("next_column")},
      {"another page size: a new page", lines(10) + section("") + lines(5), 2,
       {{3120, 6000, 10}}, section("", 1, 15840)},
      {"a new-page section after a continuous bead", lines(10) + section("") + lines(5), 2,
       {{3120, 6000, 10}}, section("next_page")},
      {"a continuous section after a new-page bead runs on below", lines(5) + section("next_page") + lines(5) +
       section("") + lines(5), 1, {{3120, 6000, 5}, {3120, 6000, 5}, {3120, 6000, 5}}},
      {"a continuous section after a new-page section starts no page", lines(5) + section("") + lines(5) +
       section("next_page", 2) + lines(5), 2, {{3120, 6000, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(c.flow, "", c.last);
    format();
    relay();
    ASSERT_EQ(wp->numPages, c.pages);
    const std::vector<Column> got = columns(0);
    ASSERT_EQ(got.size(), c.page1.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.page1[i].x) << i;
      EXPECT_EQ(got[i].width, c.page1[i].width) << i;
      EXPECT_EQ(got[i].lines, c.page1[i].lines) << i;
    }
    // Rows of columns stand one below the other, each starting where the one
    // before ends.
    const FmPage& page = wp->pages[0];
    for (int r = 1; r < page.numRects; ++r) {
      const FmRect& a = page.rects[r - 1];
      const FmRect& b = page.rects[r];
      if (FmRectKindOf(&a) != FM_FLOW_RECT || FmRectKindOf(&b) != FM_FLOW_RECT) continue;
      EXPECT_EQ(b.start.bead, a.end.bead) << r;
      if (b.column == 0) {
        EXPECT_EQ(b.y, a.y + a.height) << r;
      }
    }
  }
}

TEST_F(SectionTest, EditsAboveBalancedColumnsGiveTheLayoutOfAFreshStart) {
  withIncrementalSwitches([&](bool incremental) {
    readFlow(lines(40) + section("", 2) + lines(80) + section("", 2) + lines(30), "", section("next_page"));
    format();
    for (int step = 0; step < 2; ++step) {
      SCOPED_TRACE(step);
      const int bead = FmFirstFlowRect(wp, &wp->pages[step])->start.bead + 1;
      typeAndCompare(bead, "a longer line of text that wraps in a column of two thousand seven hundred mils", incremental);
    }
  });
}
