// Page-dependent layout: blank pages for odd and even breaks, section and page
// number texts, header choice, and the number styles they use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmpagenum.h"
#include "fmutils.h"
#include "layoutfixture.h"
#include "wpbead.h"
#include "wpnumber.h"

namespace {

std::string section(const std::string& items) {
  return "<section " + items +
         " pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 bottomMargin:1440>\n";
}

std::vector<int> sectionBeads(WPX* wp) {
  std::vector<int> s;
  for (int i = wp->flowStart; i < wp->flowEnd; ++i)
    if (WpClassOf(wp, i) == ED_SECTION) s.push_back(i);
  return s;
}

std::string take(WPX* wp, char* text) {
  std::string s = text ? text : "(none)";
  FmFree(wp, text);
  return s;
}

}  // namespace

TEST_F(LayoutTest, SectionNumbersFollowTheirControls) {
  // Controls 1, 1, 0, 2 (restart at 7): the first section is 1 whatever its control.
  readFlow(para("a") + section("next_page sectNumFmt:0 sectNumCtl:1") + para("b") +
           section("next_page sectNumFmt:0 sectNumCtl:1 sectPageSep:\"-\"") + para("c") +
           section("next_page sectNumFmt:0 sectNumCtl:0") + para("d") +
           section("next_page sectNumFmt:0 sectNumCtl:2 sectNumVal:7") + para("e"));
  const auto s = sectionBeads(wp);
  ASSERT_GE(s.size(), 4u);
  std::vector<int> numbers;
  for (size_t i = 0; i < 4; ++i) numbers.push_back(FmEvalSectNum(wp, s[i]));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 7}));
  EXPECT_EQ(take(wp, FmEvalUserSectNum(wp, s[3])), "7");
  // Section 2 with a hyphen between: its page 5 shows 2-5.
  FmPage page{};
  page.sectionBead = s[1];
  page.userPageNum = 5;
  EXPECT_EQ(take(wp, FmEvalUserSectPageNum(wp, &page)), "2-5");
  // The last section is not numbered: the page number alone.
  page.sectionBead = s.back();
  EXPECT_EQ(take(wp, FmEvalUserSectPageNum(wp, &page)), "5");
  page.userPageNum = 0;
  EXPECT_EQ(take(wp, FmEvalUserPageNum(wp, &page)), "");
}

// A section that shows no page numbers gives its pages the empty text, never the
// bad-value text of an unknown format.
TEST_F(LayoutTest, PageNumbersNotShownAreEmpty) {
  readFlow(para("a") + section("pageNumFmt:-1") + para("b") + section("next_page pageNumFmt:3"));
  const auto s = sectionBeads(wp);
  ASSERT_GE(s.size(), 2u);
  FmPage page{};
  page.userPageNum = 4;
  page.sectionBead = s[0];
  EXPECT_EQ(take(wp, FmEvalUserPageNum(wp, &page)), "");
  EXPECT_EQ(take(wp, FmEvalUserSectPageNum(wp, &page)), "");
  page.sectionBead = s[1];
  EXPECT_EQ(take(wp, FmEvalUserSectPageNum(wp, &page)), "IV");
}

TEST_F(LayoutTest, OddAndEvenBreaksLeaveBlankPages) {
  readFlow(para("a") + section("") + para("b") + "<page_break even>\n" + para("c"));
  const auto s = sectionBeads(wp);
  int pageBreak = 0;
  for (int i = wp->flowStart; i < wp->flowEnd; ++i)
    if (WpClassOf(wp, i) == ED_PAGE_BREAK) pageBreak = i;
  ASSERT_TRUE(pageBreak);
  // The section after the first section bead starts on the next odd page: its own
  // closing bead says so.
  WpBead<EdSectionBead>(wp, s[1])->breakKind = 3;
  WpBead<EdPageBreakBead>(wp, pageBreak)->kind = 2;  // next even page
  FmPage pages[4]{};
  for (int i = 0; i < 4; ++i) {
    pages[i].pageNum = i;
    pages[i].flags = uint8_t(i % 2);  // page 0 is odd (page 1 as printed)
  }
  wp->pages = pages;
  wp->numPages = 4;
  // Page 3 of the print (index 2) ends the section; the next, even, page stays blank.
  pages[1].breakBead = s[0];
  pages[2].flags = 0;
  pages[3].flags = 1;
  pages[2].breakBead = 0;
  EXPECT_EQ(FmSkipPageForBreak(wp, &pages[2]), 0);
  pages[2].breakBead = s[0];
  EXPECT_EQ(FmSkipPageForBreak(wp, &pages[3]), s[0]);
  EXPECT_EQ(FmPageHeaderBead(wp, &pages[3]), 0);
  // A break to the next even page at the end of an even page: the odd one after it is blank.
  pages[2].breakBead = pageBreak;
  pages[3].flags = 0;
  EXPECT_EQ(FmSkipPageForBreak(wp, &pages[3]), pageBreak);
  EXPECT_EQ(FmPageIsFirstOfSectionForHdrFtr(wp, &pages[0]), 1);
  wp->pages = nullptr;
  wp->numPages = 0;
}

TEST_F(LayoutTest, APageNumberFieldWithoutAFlowShowsTheBadValue) {
  readFlow(para("x"));
  FmPage page{};
  FmRect rect{};
  rect.page = &page;
  FmURect urect{};
  urect.rect = &rect;
  FmLine line{};
  line.urect = &urect;
  // A field bead of the page-number kind.
  int field = 0;
  auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
  f->fieldType = 19;
  EdBead* saved = wp->beads[wp->flowStart + 1];
  wp->beads[wp->flowStart + 1] = f;
  field = wp->flowStart + 1;
  EXPECT_EQ(FmFieldNeedsEvaluated(wp, field, &line), 1);
  int count = 0;
  char** values = nullptr;
  int* kinds = nullptr;
  FmEvalField(wp, field, &line, &count, &values, &kinds);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(values[0], "???");
  EXPECT_EQ(kinds[0], 1);
  FmFree(wp, values[0]);
  FmFree(wp, values);
  FmFree(wp, kinds);
  wp->beads[field] = saved;
  EdFreeBead(wp, f);
}

TEST(NumberStyles, RomanAndLetters) {
  struct Case {
    int n, format;
    const char* text;
  } cases[] = {{1, 3, "I"}, {3999, 3, "MMMCMXCIX"}, {4000, 3, "MMMM"}, {14, 4, "xiv"}, {0, 3, ""},
               {1, 2, "a"},  {26, 2, "z"},          {27, 2, "aa"},   {28, 1, "BB"}, {12, 0, "12"}, {5, 77, "???"}};
  for (const Case& k : cases) {
    std::string t;
    WpNumFormat(nullptr, &t, k.n, k.format);
    EXPECT_EQ(t, k.text) << k.n << " in " << k.format;
  }
}
