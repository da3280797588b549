// Sections: header/footer inheritance kept up to date, a deleted section's
// settings handed on, and the header/footer, page setup, column and numbering
// edits, on read documents that stay legal and write back the same.
#include <cstring>
#include <string>
#include <vector>

#include "corefixture.h"
#include "editfixture.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpdelete.h"
#include "wpsecn.h"
#include "wpundo.h"

namespace {

const std::string kPage = "pageWidth:12240 pageHeight:15840";
const std::string kAllInherit =
    " evenHeader:Inherit firstHeader:Inherit lastHeader:Inherit evenFooter:Inherit firstFooter:Inherit "
    "lastFooter:Inherit";

std::string section(const std::string& items) { return "<section " + kPage + items + ">\n"; }
std::string body(const char* name) {
  return std::string("<start_hdrftr \"") + name + "\">\n<text \"" + name + "\">\n<para \"Normal\">\n<end_hdrftr>\n";
}
const std::string kPara = "<text \"t\">\n<para \"Normal\">\n";

class SectionTest : public CoreTest {
protected:
  std::vector<int> sections() {
    std::vector<int> out;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_SECTION) out.push_back(i);
    return out;
  }
  EdSectionBead* sec(int k) { return WpBead<EdSectionBead>(wp, sections().at(size_t(k))); }
  std::string name(int k, int v) { return sec(k)->hdrFtrName[v]; }
  int hdrFtrBodies() {
    int n = 0;
    for (int i = 1; i < wp->numBeads; ++i) n += WpClassOf(wp, i) == ED_HDRFTR_START;
    return n;
  }
  void legalAndWritten() {
    EXPECT_EQ(problems(), "");
    writtenTwice();
  }
};

TEST_F(SectionTest, TheFirstSectionInheritsNothing) {
  load(doc(kPara + section(kAllInherit)));
  ASSERT_TRUE(WpAllHdrFtrInherit(wp, sec(0)));
  WpUpdateHdrFtrInheritance(wp, 0);
  EXPECT_FALSE(WpHdrFtrHasInheritance(wp, sec(0)));
  for (int v = 0; v < WP_HF_COUNT; ++v) {
    bool odd = v == WP_HF_ODD_HEADER || v == WP_HF_ODD_FOOTER;
    EXPECT_EQ(sec(0)->hdrFtrMode[v], odd ? WP_HF_ODD_NONE : WP_HF_NONE) << v;
    EXPECT_EQ(name(0, v), "");
  }
  EXPECT_EQ(hdrFtrBodies(), 0);
  legalAndWritten();
}

TEST_F(SectionTest, InheritedNamesFollowThePreviousSection) {
  // Section 1: own default header and first-page header, even and last off.
  // Section 2 inherits its default, even, first and last headers.
  load(doc(kPara + section(" oddHeader:Normal \"_KV_HF_1\" firstHeader:Normal \"_KV_HF_2\" oddFooter:None") + kPara +
               section(" evenHeader:Inherit firstHeader:Inherit lastHeader:Inherit oddFooter:None") + kPara +
               section(" oddHeader:None firstHeader:Inherit oddFooter:None"),
           "<style \"Normal\">\n", body("_KV_HF_1") + body("_KV_HF_2")));
  WpUpdateHdrFtrInheritance(wp, 0);
  EXPECT_EQ(name(1, WP_HF_ODD_HEADER), "_KV_HF_1");
  // The even variant is off in section 1: its default header applies.
  EXPECT_EQ(name(1, WP_HF_EVEN_HEADER), "_KV_HF_1");
  EXPECT_EQ(name(1, WP_HF_FIRST_HEADER), "_KV_HF_2");
  // The last-page variant is off in section 1: section 2's goes off too.
  EXPECT_EQ(sec(1)->hdrFtrMode[WP_HF_LAST_HEADER], WP_HF_OFF);
  EXPECT_EQ(name(2, WP_HF_FIRST_HEADER), "_KV_HF_2");
  EXPECT_EQ(name(2, WP_HF_ODD_HEADER), "");
  legalAndWritten();

  // Deleting section 1 hands its settings to section 2.
  WpUndoClear(wp);
  WpUndoStart(wp, "delete");
  EdDelete(wp, {{sections()[0], 0}, {sections()[0], 1}});
  WpUndoEnd(wp, "delete");
  ASSERT_EQ(sections().size(), 2u);
  EXPECT_EQ(sec(0)->hdrFtrMode[WP_HF_ODD_HEADER], WP_HF_ODD_OWN);
  EXPECT_EQ(name(0, WP_HF_ODD_HEADER), "_KV_HF_1");
  EXPECT_EQ(sec(0)->hdrFtrMode[WP_HF_FIRST_HEADER], WP_HF_OWN);
  EXPECT_EQ(sec(0)->hdrFtrMode[WP_HF_EVEN_HEADER], WP_HF_OFF);
  EXPECT_FALSE(WpHdrFtrHasInheritance(wp, sec(0)));
  legalAndWritten();
}

TEST_F(SectionTest, HeaderFooterSettingsMakeOneOwnBodyAndTakeNames) {
  load(doc(kPara + section(" oddHeader:None oddFooter:None")));
  EdSectionBead settings = *sec(0);
  settings.hdrFtrMode[WP_HF_ODD_HEADER] = WP_HF_ODD_OWN;
  settings.hdrFtrMode[WP_HF_EVEN_HEADER] = WP_HF_OFF;
  settings.hdrFtrMode[WP_HF_ODD_FOOTER] = WP_HF_ODD_NAMED;
  std::strcpy(settings.hdrFtrName[WP_HF_ODD_FOOTER], "Sig");
  WpUpdateHdrFtrInfo(wp, sections()[0], &settings);
  WpUpdateHdrFtrInfo(wp, sections()[0], &settings);
  EXPECT_EQ(hdrFtrBodies(), 1);
  EXPECT_TRUE(WpNameIsHdrFtr(wp, name(0, WP_HF_ODD_HEADER).c_str()));
  // Off: the even variant shows the default body.
  EXPECT_EQ(name(0, WP_HF_EVEN_HEADER), name(0, WP_HF_ODD_HEADER));
  EXPECT_EQ(name(0, WP_HF_ODD_FOOTER), "Sig");
  EXPECT_EQ(undoStepsOf(wp), (std::vector<std::string>{"HdrFtr", "HdrFtr"}));
  EXPECT_FALSE(WpNameIsHdrFtr(wp, "Sig"));
  // A named glossary that does not exist is the caller's concern: only the
  // structure is checked here.
  legalAndWritten();
}

TEST_F(SectionTest, PageSetupColumnsAndNumbering) {
  load(doc(kPara + section(" oddHeader:None oddFooter:None") + kPara + section(" oddHeader:None oddFooter:None")));
  EdSectionBead s = *sec(0);
  s.orientation = 1;
  s.leftMargin = 700;
  s.columns = 3;
  s.gutterWidth = 300;
  WpUpdatePageSetupInfo(wp, sections()[0], &s);
  WpUpdateColumnInfo(wp, sections()[0], &s);
  EXPECT_EQ(sec(0)->orientation, 1);
  EXPECT_EQ(sec(0)->leftMargin, 700);
  EXPECT_EQ(sec(0)->columns, 3);
  EXPECT_EQ(sec(1)->columns, 1);
  WpUpdateColumnInfo(wp, wp->flowStart, &s);  // not a section: nothing
  EXPECT_EQ(undoStepsOf(wp), (std::vector<std::string>{"Page Setup", "Columns"}));

  // The selection spans both sections; style -1 changes nothing.
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {sections()[1] - 1, 0};
  WpSetCurrentPageNumbering(wp, -1, 1, 5, ".", 2, 2, 4);
  WpSetCurrentPageNumbering(wp, 1, 1, 5, "0123456789012345678901234567890123456789", 2, 2, 4);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(sec(k)->pageNumFmt, 1);
    EXPECT_EQ(sec(k)->pageNumVal, 5);
    EXPECT_EQ(sec(k)->sectNumVal, 4);
    EXPECT_EQ(std::string(sec(k)->sectPageSep).size(), 30u);
  }
  int style, restart, value, sstyle, sctl, sval;
  char* sep = nullptr;
  WpGetCurrentPageNumbering(wp, &style, &restart, &value, &sep, &sstyle, &sctl, &sval);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(sctl, 2);
  ASSERT_NE(sep, nullptr);
  EXPECT_EQ(std::string(sep), "012345678901234567890123456789");
  TaskFree(0, sep);
  wp->selStart = wp->selEnd = {wp->flowEnd + 1, 0};
  WpGetCurrentPageNumbering(wp, &style, &restart, &value, &sep, &sstyle, &sctl, &sval);
  EXPECT_EQ(style, -1);
  EXPECT_EQ(sep, nullptr);
  legalAndWritten();
}

}  // namespace
