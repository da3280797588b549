// The Dedir documents kept in the tree, read from their files and laid out whole:
// the writer's own documents hold a footnote field saved without its value mark,
// which the line formatter lays out as a field with an empty value.
#include <string>
#include <vector>

#include "pagefixture.h"
#include "wpassert.h"

namespace {

class SavedDocsTest : public PageTest {
protected:
  // Every gob's text of the page in the order the rects hold them, the lines
  // separated by "|".
  std::string pageText(int p) const {
    std::string out;
    const FmPage& page = wp->pages[p];
    for (int r = 0; r < page.numRects; ++r)
      for (int u = 0; u < page.rects[r].numURects; ++u)
        for (int l = 0; l < page.rects[r].urects[u].numLines; ++l) {
          const FmLine& line = page.rects[r].urects[u].lines[l];
          out += "|";
          for (int g = 0; g < line.numGobs; ++g)
            if (line.gobs[g].text) out += line.gobs[g].text;
        }
    return out;
  }
};

TEST_F(SavedDocsTest, DocumentsOfTheTreeLayOut) {
  // The note's body, then the flow: the cells' texts, the page field's value and
  // the line of the note's reference field (its marks only), the equation, object
  // and empty paragraphs.
  const std::string rich = "|A note.|Hello, world \"quoted\" ^ caret caf\xE9|Title|a-|1|b-|1|3||||";
  const struct Case {
    std::string path;
    int lines;
    std::string text;
  } cases[] = {
      {KV_TEST_DATA "/../../../doc/tests/data/rich.kw", 12, rich},
      {KV_TEST_DATA "/../../../doc/tests/data/resaved.kw", 12, rich},
      {KV_TEST_DATA "/../../../../host/tests/data/recognize/doc.kw", 12, rich},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WpCleanDocStruct(wp);
    ASSERT_EQ(WpReadDocFile(c.path.c_str(), wp, &info), 0) << info.errorText;
    try {
      format();
    } catch (const WpAssertion& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_EQ(wp->numPages, 1);
    relay();
    EXPECT_EQ(linesOnPage(0), c.lines);
    EXPECT_EQ(pageText(0), c.text);
  }
}

// A field without its value mark shows nothing of its method, and the next
// field's value mark is not taken for its own: both paragraphs keep their lines.
TEST_F(SavedDocsTest, FieldWithoutValueMarkShowsNothing) {
  readFlow("<text \"a\">\n<start_field fieldType:1>\n<text \"m\">\n<end_field>\n<para \"Normal\">\n"
           "<text \"b\">\n<start_field fieldType:1>\n<text \"PAGE\">\n<field_value>\n<text \"7\">\n<end_field>\n"
           "<para \"Normal\">\n");
  format();
  ASSERT_EQ(wp->numPages, 1);
  relay();
  EXPECT_EQ(pageText(0), "|a|b7");
}

// A flow read without any section is laid out on the pages a new section takes
// (8.5 by 11 inches, margins of half an inch and three quarters).
TEST_F(SavedDocsTest, FlowWithoutSectionTakesDefaultPages) {
  readFlow(para("No section here"), "", "\n");
  format();
  ASSERT_EQ(wp->numPages, 1);
  const FmPage& p = wp->pages[0];
  EXPECT_EQ(p.pageWidth, 8500);
  EXPECT_EQ(p.pageHeight, 11000);
  EXPECT_EQ(p.flowX, 500);
  EXPECT_EQ(p.flowWidth, 7500);
  relay();
  EXPECT_EQ(pageText(0), "|No section here");
}

}  // namespace
