// Pages, templates and placeholder layouts of converted presentations.
#include "cvtpage.h"

#include <gtest/gtest.h>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "docfixture.h"

namespace {

// The page is moved to the origin before the template is made, so the expected areas can be
// written in page coordinates. The template is made after the fixture's first page, a fact the
// notes test relies on.
class TemplateTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    ge.printInfo.pageX = 0;
    ge.printInfo.pageY = 0;
    ASSERT_EQ(cvtCreateTemplate(&ge, st), 0);
    ASSERT_NE(ge.tmpl, nullptr);
  }
  // The cast is unchecked, so it may be applied to placeholders but not to other kinds of things
  // in the paint list.
  static TemplateData* slot(thing* t) { return static_cast<TemplateData*>(t->data); }
};

// A size above 125 loses 125 but never falls below 125: 251 gives 126, while 126 gives 125 instead
// of 1. Sizes up to 125 pass unchanged, so zero stays zero.
TEST(LayoutSize, HalvesLoseTheirMargin) {
  GE ge{};
  const int cases[][2] = {{125, 125}, {126, 125}, {250, 125}, {251, 126}, {1000, 875}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ge_layout_size(&ge, c[0]), c[1]) << c[0];
}

// Areas are inclusive and keep 750 from the page edges: 8500 - 750 - 1 = 7749 across and 11000 -
// 750 - 1 = 10249 down. A gap of 250 parts title from body, and likewise the two notes areas
// around the middle at 5500.
TEST_F(TemplateTest, LetterPageAreas) {
  const Template* tm = ge.tmpl;
  const Extent title = tm->slideExt[0], body = tm->slideExt[1];
  EXPECT_EQ(title.left, 750);
  EXPECT_EQ(title.top, 750);
  EXPECT_EQ(title.right, 7749);
  EXPECT_EQ(title.bottom, 2650);
  EXPECT_EQ(body.top, 2900);
  EXPECT_EQ(body.bottom, 10249);
  EXPECT_EQ(tm->notesExt[0].bottom, 5375);
  EXPECT_EQ(tm->notesExt[1].top, 5625);
  EXPECT_EQ(tm->curView, 1);
  EXPECT_EQ(tm->masters[0].pageFlags & 0x0C, 0x0Cu);
  EXPECT_EQ(tm->masters[3].pageFlags & 0x04, 0u);
  const int fg = ge.defAttr.w[TA_FILL_FG], bg = ge.defAttr.w[TA_FILL_BG];
  EXPECT_EQ(tm->masters[0].scheme.colors[2], fg);
  EXPECT_EQ(tm->masters[0].scheme.colors[3], bg);
  EXPECT_EQ(tm->masters[0].scheme.colors[23], 6) << "the shadow colour";
  EXPECT_EQ(tm->masters[2].backgroundWords[2], fg);
  EXPECT_EQ(ge.defAttr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(ge.defAttr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(ge.cvt.extraAttr[0].w[TA_FILL_PAT], 0) << "copied before the fill changed";
}

TEST_F(TemplateTest, NewPagesGetNotesAndTheMasterScheme) {
  EXPECT_EQ(ge.pages[0].notes, nullptr) << "made before the template";
  // The master is changed before the page is appended, because its flags and scheme are taken over
  // at that moment. The odd values make it plain that they came from the master and not from
  // defaults.
  ge.tmpl->masters[0].pageFlags |= 0x41;
  ge.tmpl->masters[0].scheme.colors[7] = 33;
  ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
  EXPECT_EQ(ge.curPage, 1);
  // Appending also moves the paint list to the new page's group, so things made afterwards land on
  // that page.
  EXPECT_EQ(ge.paintList, &ge.pages[1].group);
  const Page& page = ge.pages[1];
  ASSERT_NE(page.notes, nullptr);
  EXPECT_EQ(page.notes->kind, GROUP);
  EXPECT_EQ(page.pageFlags, 0x41u);
  EXPECT_EQ(page.scheme.colors[7], 33);
  EXPECT_EQ(page.slideStyle[2], 1);
  EXPECT_EQ(page.audioLevel, 50);
}

TEST_F(TemplateTest, HalvesOfTheBody) {
  // The body is 1000 by 500 units. Half the width, 500, loses its margin and becomes 375, so the
  // left half ends at 375 and the right one starts at 999 - 375 = 624. The quarter's height is 250
  // less 125, hence its top at 499 - 125.
  ge.tmpl->slideExt[1] = {0, 0, 999, 499};
  thing* left = tCreateTemplate(&ge, 4, 2);
  thing* right = tCreateTemplate(&ge, 5, 2);
  thing* quarter = tCreateTemplate(&ge, 11, 2);
  thing* other = tCreateTemplate(&ge, 13, 2);
  ASSERT_TRUE(left && right && quarter && other);
  EXPECT_EQ(slot(left)->area.left, 0);
  EXPECT_EQ(slot(left)->area.right, 375);
  EXPECT_EQ(slot(right)->area.left, 624);
  EXPECT_EQ(slot(right)->area.right, 999);
  EXPECT_EQ(slot(right)->area.bottom, 499);
  EXPECT_EQ(slot(quarter)->area.left, 624);
  EXPECT_EQ(slot(quarter)->area.top, 499 - 125);
  EXPECT_EQ(slot(other)->value, 3) << "unknown regions are the body";
  EXPECT_EQ(slot(left)->value, 4);
  EXPECT_EQ(count(), 4);
  // Kinds 12 and 15 are refused with null, whatever room the region has, so a caller must check
  // the result.
  EXPECT_EQ(tCreateTemplate(&ge, 2, 12), nullptr);
  EXPECT_EQ(tCreateTemplate(&ge, 2, 15), nullptr);
  thing* page = tCreateTemplate(&ge, 36, 0);
  EXPECT_EQ(slot(page)->area.right, 8000);
}

// A zeroed document has no template to take areas from, and the answer is null rather than a
// placeholder without an area.
TEST(NoTemplate, NoPlaceholders) {
  GE ge{};
  EXPECT_EQ(tCreateTemplate(&ge, 2, 1), nullptr);
}

TEST_F(TemplateTest, RemovingPlaceholdersKeepsTheOtherThings) {
  thing* a = tCreateTemplate(&ge, 0, 1);
  CvtRect(&ge, st, 0, 0, 10, 10);
  thing* b = tCreateTemplate(&ge, 2, 2);
  // All bits are set beforehand so that the check below can see which ones the removal clears:
  // 0xFF without 0x30 leaves 0xCF.
  a->flags[0] = 0xFF;
  thing** list = nullptr;
  int n = 0;
  // The placeholders leave the paint list and come back in an array in their old order. Ownership
  // passes to the caller, who disposes of the things and frees the array, as the end of this test
  // does.
  grRemoveTemplates(&ge, &list, &n, 1);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(member(0)->kind, RECTANGLE);
  EXPECT_EQ(a->flags[0], 0xFF & ~0x30) << "only the selection bits";
  EXPECT_EQ(slot(a)->flags & 1, 1);
  EXPECT_EQ(ge.modified, 1);
  disposeThing(&ge, a, 1);
  disposeThing(&ge, b, 1);
  gfree(&ge, list);
}

TEST_F(TemplateTest, RelayoutCarriesContentsOver) {
  Page& page = ge.pages[0];
  page.layoutId[0] = 1;
  page.layoutId[1] = 2;
  grCreateTemplateMasters(&ge, 0, 1, 0);
  ASSERT_EQ(count(), 2);
  thing* title = member(0);
  EXPECT_EQ(slot(title)->value, 0);
  thing* text = makePrim(&ge, TEXTBOX);
  // Content hung on a placeholder is what makes it worth keeping when the layout changes; empty
  // ones are dropped.
  slot(title)->part = text;
  // A body placeholder with content no layout offers.
  thing* odd = tCreateTemplate(&ge, 3, 7);
  thing* clip = makePrim(&ge, RECTANGLE);
  slot(odd)->part = clip;
  page.layoutId[0] = 2;
  page.layoutId[2] = 2;
  // The new title takes over the text of the old one. The empty body goes, two halves with values
  // 4 and 5 replace it, and the placeholder with the rectangle finds no match and is kept at the
  // end.
  grCreateTemplateMasters(&ge, 0, 1, 0);
  ASSERT_EQ(count(), 4) << "title, two halves and the kept one";
  EXPECT_EQ(slot(member(0))->part, text);
  EXPECT_EQ(slot(member(0))->value, 0);
  EXPECT_EQ(slot(member(1))->value, 4);
  EXPECT_EQ(slot(member(2))->value, 5);
  EXPECT_EQ(slot(member(3))->part, clip);
  // Bit 0x08 marks a new placeholder that has already received content. Left set, it would make
  // the next relayout skip that placeholder.
  for (int i = 0; i < 3; i++) EXPECT_EQ(member(i)->flags[1] & 0x08, 0) << "taken marks cleared";
  // Layouts outside the table make nothing and keep what has content.
  page.layoutId[0] = 11;
  grCreateTemplateMasters(&ge, 0, 1, 0);
  // The title with its text and the kept placeholder with its rectangle remain; the two empty
  // halves are gone.
  EXPECT_EQ(count(), 2);
}

TEST_F(TemplateTest, BestChoiceSkipsTakenCandidates) {
  thing* old = tCreateTemplate(&ge, 4, 2);
  thing* c2 = tCreateTemplate(&ge, 4, 2);
  thing* c3 = tCreateTemplate(&ge, 5, 2);
  // Null candidates are passed over, and c2 wins because it was made with the same region and kind
  // as the old placeholder.
  EXPECT_EQ(best_choice(&ge, old, nullptr, c2, c3, nullptr, nullptr, 1), c2);
  c2->flags[1] |= 0x08;
  // With c2 taken, the last argument decides whether a less exact candidate may stand in: 0 gives
  // null, 1 gives c3.
  EXPECT_EQ(best_choice(&ge, old, nullptr, c2, c3, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(best_choice(&ge, old, nullptr, c2, c3, nullptr, nullptr, 1), c3) << "second choice";
}

TEST_F(TemplateTest, PageInfoLaysOutNotesAndMovesThings) {
  ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
  ge.pages[1].layoutId[0] = 0;
  CvtRect(&ge, st, 0, 0, 10, 10);
  const int before = ge.curPage;
  ge.curPage = 0;
  // The current page and the paint list must name the same page, so they are changed together. The
  // call lays out page 1 while page 0 is current and has to restore both.
  ge.paintList = &ge.pages[0].group;
  cvtInitTemplatePageInfo(&ge, st, 1, 1);
  EXPECT_EQ(ge.curPage, 0);
  EXPECT_EQ(ge.paintList, &ge.pages[0].group);
  const Page& page = ge.pages[1];
  ASSERT_NE(page.layoutGroup, nullptr);
  // The rectangle drawn earlier moves from the page's own group into the layout group, joining the
  // two new placeholders, which leaves the page group empty.
  EXPECT_EQ(static_cast<GroupData*>(page.layoutGroup->data)->count, 3) << "rectangle, title and body";
  EXPECT_EQ(static_cast<GroupData*>(page.group.data)->count, 0);
  const auto* notes = static_cast<GroupData*>(page.notes->data);
  ASSERT_EQ(notes->count, 2);
  EXPECT_EQ(slot(notes->members[0])->value, 14);
  EXPECT_EQ(slot(notes->members[1])->placeholderKind, 6);
  (void)before;
}

}  // namespace

namespace {

// A document made with every constructor and released by the fixture the way a
// stand-alone program releases it (run under the sanitizer build: nothing leaks).
TEST_F(TemplateTest, EveryConstructorAndTheRelease) {
  const Point pts[3] = {{0, 0}, {10, 10}, {20, 0}};
  EXPECT_EQ(CvtLine(&ge, st, 0, 0, 1, 1), 0);
  EXPECT_EQ(CvtPoly(&ge, st, pts, 3), 0);
  EXPECT_EQ(CvtSpline(&ge, st, 2, pts, 2, pts), 0);
  EXPECT_EQ(CvtCircle(&ge, st, {5, 5}, 5), 0);
  EXPECT_EQ(CvtEllipse(&ge, st, {5, 5}, 10, 4, 0, 900), 0);
  EXPECT_EQ(CvtRect(&ge, st, 0, 0, 5, 5), 0);
  EXPECT_EQ(CvtRoundRect(&ge, st, 0, 0, 5, 5, 1, 1), 0);
  // The list holds the line first and the polygon second, so the polygon gets the marker attribute
  // that CvtMarker reads.
  member(1)->attr.w[TA_MARKER] = 3;
  thing* marker = CvtMarker(&ge, member(1));
  ASSERT_NE(marker, nullptr);
  // A marker is returned unattached. Adding it to the paint list hands it to the document, whose
  // release then covers it; the 24-bit image below is treated the same way.
  cvtAddToPaintList(&ge, marker, -1);
  thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
  ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 10, 0, 1, 5, "hello"), nullptr);
  st->imgWidth = 33;
  st->imgHeight = 7;
  ASSERT_NE(CvtMakeThing(&ge, st, 1), nullptr);
  ASSERT_NE(CvtMakeThing(&ge, st, 8), nullptr);
  // The current part is the image made last, the 8-bit one, so the conversion goes through a
  // colour map and not from a bitmap.
  thing* rgb = cvtTo24BitColor(&ge, nullptr, st->curPart);
  ASSERT_NE(rgb, nullptr);
  cvtAddToPaintList(&ge, rgb, -1);
  ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
  ge.pages[1].layoutId[0] = 4;
  cvtInitTemplatePageInfo(&ge, st, 1, 1);
  tCreateTemplate(&ge, 2, 3);
  const int map = MakeNewCmap(&ge);
  mlLoadKvImDefCmap(&ge, nullptr, map);
  CopyColorMap(&ge, nullptr, map);
  MakeGrayMap(&ge, nullptr);
  EXPECT_GE(ge.cmapCount, 4);
}

}  // namespace
