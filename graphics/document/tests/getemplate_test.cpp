// The presentation Template: the areas of a blank one, the slides following its
// scheme, the layouts of a converted drawing and finding placeholders.
#include <gtest/gtest.h>

#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "gepage.h"
#include "geshell.h"
#include "getemplate.h"

namespace {

// Checks blank template creation, the passing on of colours, layout words and placeholder searches
// on a graphic made afresh for each test. SetUp gives the five colour attributes different values,
// 11 to 15, so that a colour in the wrong scheme slot shows as a wrong number. Tests that need a
// presentation call blank() first, which attaches the Template to the graphic and sets docKind to
// 2; TearDown frees the graphic.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(0, 1, 1);
    reInitGe(ge);
    ge->curAttr.w[TA_FILL_FG] = 11;
    ge->curAttr.w[TA_FILL_BG] = 12;
    ge->curAttr.w[TA_LINE_FG] = 13;
    ge->curAttr.w[TA_LINE_BG] = 14;
    ge->curAttr.w[TA_SHADOW_COLOR] = 15;
  }
  void TearDown() override { grFreeGraphic(ge); }
  Template* blank() {
    // The notes area starts at 100, 200 and not at zero, so a calculation that forgot the origin
    // would fail.
    Template* tm = grCreateBlankTemplate(ge, {0, 0, 7499, 4999}, {100, 200, 8099, 10199});
    ge->tmpl = tm;
    ge->docKind = 2;
    return tm;
  }
  GE* ge = nullptr;
};

TEST_F(TemplateTest, ABlankTemplateTakesItsAreasAndSchemeFromThePageAndTheAttributes) {
  const Template* tm = blank();
  ASSERT_NE(tm, nullptr);
  const Extent& title = tm->slideExt[0];
  const Extent& body = tm->slideExt[1];
  EXPECT_EQ(title.top, 0);
  // Top 0 and bottom 4999 are inclusive, so 5000 / 5 = 1000, and the body follows 250 lower at
  // 1250.
  EXPECT_EQ(title.bottom, 1000) << "a 5000-mil page: the top fifth";
  EXPECT_EQ(title.right, 7499);
  EXPECT_EQ(body.top, 1250);
  EXPECT_EQ(body.bottom, 4999);
  // The notes area is 10000 high: half of it plus the top 200 less 125 gives 5075.
  EXPECT_EQ(tm->notesExt[0].bottom, 5000 + 200 - 125);
  EXPECT_EQ(tm->notesExt[1].top, 5075 + 250);
  const ColorScheme& s = tm->masters[0].scheme;
  // In slot order: fill foreground and background twice, the two line colours, then the fill pair
  // again.
  const int32_t want[8] = {11, 12, 11, 12, 13, 14, 11, 12};
  for (int i = 0; i < 8; i++) EXPECT_EQ(s.colors[i], want[i]) << i;
  EXPECT_EQ(s.extraFg, 11);
  EXPECT_EQ(s.extraBg, 12);
  EXPECT_EQ(s.colors[15], 11) << "accents";
  EXPECT_EQ(s.colors[23], 15);
  // 0x0C joins the own-background and own-scheme bits. The first master has both; the last has
  // neither, though it still receives the scheme's colours.
  EXPECT_EQ(tm->masters[0].pageFlags & 0x0C, 0x0C);
  EXPECT_EQ(tm->masters[3].pageFlags & 0x0C, 0);
  EXPECT_EQ(tm->masters[3].scheme.colors[4], 13);
  EXPECT_EQ(tm->slideAttr[5].w[TA_FILL_FG], 11);
}

TEST_F(TemplateTest, SlidesFollowTheTemplatesScheme) {
  Template* tm = blank();
  // Edited after creation, so that 40 and 41 can have come from the Template and not from the
  // attributes set in SetUp.
  tm->masters[0].scheme.colors[4] = 40;  // Color03, the line colour
  tm->masters[0].scheme.colors[6] = 41;  // Color04, the fill colour
  CvtState st;
  mlInit(ge, &st);
  CvtRect(ge, &st, 0, 0, 10, 10);
  // Fetched before the conversion state is cleaned up, as the rectangle is still needed
  // afterwards.
  thing* rect = st.curPart;
  mlCleanupCvt(ge, &st);
  rect->flags[0] |= F0_RECOLOR;
  taSet(rect->attr, TA_LINE_FG, 1);
  // Set beforehand so that the test can see it being cleared.
  ge->pages[0].pageFlags |= 0x08;
  // The blank Template has no pages of its own, so this call works on ge->pages.
  grSetTemplatePages(ge, tm);
  EXPECT_EQ(rect->attr.w[TA_LINE_FG], 40);
  EXPECT_EQ(ge->pages[0].scheme.colors[6], 41);
  EXPECT_EQ(ge->pages[0].pageFlags & 0x08, 0) << "the own-scheme bit goes";
  ASSERT_NE(ge->pages[0].background, nullptr);
  EXPECT_EQ(ge->pages[0].background->kind, GROUP);
  EXPECT_EQ(ge->curAttr.w[TA_FILL_FG], 41);
  EXPECT_EQ(ge->defAttr.w[TA_LINE_FG], 40);
}

TEST_F(TemplateTest, AConvertedDrawingGetsTitleThenBodyLayouts) {
  gAppendPage(ge);
  gAppendPage(ge);
  ASSERT_EQ(ge->pageCount, 3);
  gePresentationLayouts(ge);
  const int32_t first[5] = {0, 1, 2, 3, 3}, other[5] = {1, 2, 2, 3, 3};
  for (int p = 0; p < 3; p++)
    for (int i = 0; i < 5; i++) EXPECT_EQ(ge->pages[p].layoutId[i], p ? other[i] : first[i]) << p << " " << i;
  // Page 2 held the body layouts, so its first word changing from 1 to 0 shows the copy.
  grCopyLayoutInfo(ge, &ge->pages[0], ge, &ge->pages[2]);
  EXPECT_EQ(ge->pages[2].layoutId[0], 0);
}

TEST_F(TemplateTest, PlaceholdersByKindAndTheFirstEmptyOne) {
  blank();
  thing* title = tCreateTemplate(ge, 0, 1);
  // Two placeholders of kind 2 make it visible that the first one is chosen.
  thing* body = tCreateTemplate(ge, 0, 2);
  thing* body2 = tCreateTemplate(ge, 0, 2);
  ASSERT_TRUE(title && body && body2);
  Page* page = &ge->pages[0];
  EXPECT_EQ(getTemplatePlaceHolder(ge, page, 2), body);
  EXPECT_EQ(getTemplatePlaceHolder(ge, page, 4), nullptr);
  EXPECT_EQ(checkEmptyTemplate(ge, page, body2, 0), body);
  // This is the bit checkEmptyTemplate tests when its last argument is nonzero, so the search
  // moves on to body2.
  body->flags[0] |= 0x01;
  EXPECT_EQ(checkEmptyTemplate(ge, page, body2, 1), body2) << "flagged ones passed over";
  thing* chart = tCreateTemplate(ge, 0, 4);
  ASSERT_NE(chart, nullptr);
  // The new placeholder is itself on the page and empty, so it matches by kind and the fallback
  // isn't used.
  EXPECT_EQ(checkEmptyTemplate(ge, page, chart, 0), chart);
}

}  // namespace
