// The presentation Template: the areas of a blank one, the slides following its
// scheme, the layouts of a converted drawing and finding placeholders.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gecodecdoc.h"
#include "gedoc.h"
#include "gepage.h"
#include "geshell.h"
#include "getemplate.h"
#include "kvtaskmem.h"

namespace {

// Checks the template code on a live document: each test starts from a fresh one made by
// grMainInit and reInitGe, and TearDown frees it with whatever template it has gained. Tests take
// one of two ways in: blank() attaches an empty template by hand, while grCreateTemplate converts
// the drawing on the pages into a presentation. Calls between two documents name the source first
// and the target second, and a test that makes a second document frees it itself. Results are read
// from the structures or, for undo, by comparing the written bytes. The memory test at the end
// uses no fixture, because it needs task numbers of its own.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(0, 1, 1);
    reInitGe(ge);
    // Five different values, so that a scheme slot shows which attribute it was filled from: 11
    // and 12 mean the fill pair, 13 and 14 the line pair, 15 the shadow.
    ge->curAttr.w[TA_FILL_FG] = 11;
    ge->curAttr.w[TA_FILL_BG] = 12;
    ge->curAttr.w[TA_LINE_FG] = 13;
    ge->curAttr.w[TA_LINE_BG] = 14;
    ge->curAttr.w[TA_SHADOW_COLOR] = 15;
  }
  void TearDown() override { grFreeGraphic(ge); }
  Template* blank() {
    // Extents include both edges, so the slide is 7500 by 5000 units and the notes page 8000 by
    // 10000, starting at 100, 200.
    Template* tm = grCreateBlankTemplate(ge, {0, 0, 7499, 4999}, {100, 200, 8099, 10199});
    // The pointer is overwritten without freeing what was there, so call this on a document that
    // has no template yet. From here on the document owns the template.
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
  EXPECT_EQ(title.bottom, 1000) << "a 5000-mil page: the top fifth";
  EXPECT_EQ(title.right, 7499);
  // The body starts 250 units below the title's bottom edge at 1000 and runs to the foot of the
  // page.
  EXPECT_EQ(body.top, 1250);
  EXPECT_EQ(body.bottom, 4999);
  // The notes page is split around its middle: half of 10000 plus the top of 200 is 5200. The
  // upper area ends 125 above that, at 5075, and the lower one starts 125 below it, at 5325.
  EXPECT_EQ(tm->notesExt[0].bottom, 5000 + 200 - 125);
  EXPECT_EQ(tm->notesExt[1].top, 5075 + 250);
  const ColorScheme& s = tm->masters[0].scheme;
  // The eight slots go in pairs, foreground then background: the fill pair twice, the line pair in
  // slots 4 and 5, then the fill pair again.
  const int32_t want[8] = {11, 12, 11, 12, 13, 14, 11, 12};
  for (int i = 0; i < 8; i++) EXPECT_EQ(s.colors[i], want[i]) << i;
  EXPECT_EQ(s.extraFg, 11);
  EXPECT_EQ(s.extraBg, 12);
  EXPECT_EQ(s.colors[15], 11) << "accents";
  EXPECT_EQ(s.colors[23], 15);
  EXPECT_EQ(tm->masters[0].pageFlags & 0x0C, 0x0C);
  EXPECT_EQ(tm->masters[3].pageFlags & 0x0C, 0);
  // Master 3 has both flag bits clear and still carries the scheme, so the flags say nothing about
  // whether the colours are filled in.
  EXPECT_EQ(tm->masters[3].scheme.colors[4], 13);
  EXPECT_EQ(tm->slideAttr[5].w[TA_FILL_FG], 11);
}

TEST_F(TemplateTest, SlidesFollowTheTemplatesScheme) {
  Template* tm = blank();
  tm->masters[0].scheme.colors[4] = 40;  // Color03, the line colour
  tm->masters[0].scheme.colors[6] = 41;  // Color04, the fill colour
  CvtState st;
  mlInit(ge, &st);
  CvtRect(ge, &st, 0, 0, 10, 10);
  // The new rectangle is fetched from the converter state before the cleanup call; the rectangle
  // itself stays in the document.
  thing* rect = st.curPart;
  mlCleanupCvt(ge, &st);
  // F0_RECOLOR marks the rectangle as one to be recoloured. Its line colour starts at 1, so the 40
  // expected below has to come from slot 4 of the scheme.
  rect->flags[0] |= F0_RECOLOR;
  taSet(rect->attr, TA_LINE_FG, 1);
  // Set beforehand so that the check below sees the bit being cleared and not merely absent.
  ge->pages[0].pageFlags |= 0x08;
  grSetTemplatePages(ge, tm);
  EXPECT_EQ(rect->attr.w[TA_LINE_FG], 40);
  EXPECT_EQ(ge->pages[0].scheme.colors[6], 41);
  EXPECT_EQ(ge->pages[0].pageFlags & 0x08, 0) << "the own-scheme bit goes";
  ASSERT_NE(ge->pages[0].background, nullptr);
  EXPECT_EQ(ge->pages[0].background->kind, GROUP);
  // The attributes for new things follow the scheme as well, both the current and the default set.
  EXPECT_EQ(ge->curAttr.w[TA_FILL_FG], 41);
  EXPECT_EQ(ge->defAttr.w[TA_LINE_FG], 40);
}

TEST_F(TemplateTest, AConvertedDrawingGetsTitleThenBodyLayouts) {
  gAppendPage(ge);
  gAppendPage(ge);
  ASSERT_EQ(ge->pageCount, 3);
  gePresentationLayouts(ge);
  // The first page and the later ones differ in the first two entries alone; the remaining three
  // are 2, 3, 3 on each page.
  const int32_t first[5] = {0, 1, 2, 3, 3}, other[5] = {1, 2, 2, 3, 3};
  for (int p = 0; p < 3; p++)
    for (int i = 0; i < 5; i++) EXPECT_EQ(ge->pages[p].layoutId[i], p ? other[i] : first[i]) << p << " " << i;
  // Page 2 held 1 in its first entry, so finding 0 there shows that page 0's layout replaced it.
  grCopyLayoutInfo(ge, &ge->pages[0], ge, &ge->pages[2]);
  EXPECT_EQ(ge->pages[2].layoutId[0], 0);
}

TEST_F(TemplateTest, PlaceholdersByKindAndTheFirstEmptyOne) {
  blank();
  thing* title = tCreateTemplate(ge, 0, 1);
  thing* body = tCreateTemplate(ge, 0, 2);
  // A second placeholder of kind 2, so that the searches below have to choose between two
  // candidates.
  thing* body2 = tCreateTemplate(ge, 0, 2);
  ASSERT_TRUE(title && body && body2);
  Page* page = &ge->pages[0];
  EXPECT_EQ(getTemplatePlaceHolder(ge, page, 2), body);
  EXPECT_EQ(getTemplatePlaceHolder(ge, page, 4), nullptr);
  // The placeholder passed in gives the kind to look for; the search still returns the earlier
  // empty one, body, and not body2 itself.
  EXPECT_EQ(checkEmptyTemplate(ge, page, body2, 0), body);
  body->flags[0] |= 0x01;
  EXPECT_EQ(checkEmptyTemplate(ge, page, body2, 1), body2) << "flagged ones passed over";
  thing* chart = tCreateTemplate(ge, 0, 4);
  ASSERT_NE(chart, nullptr);
  // No other placeholder of kind 4 exists, so the search ends at the one passed in.
  EXPECT_EQ(checkEmptyTemplate(ge, page, chart, 0), chart);
}

// A rectangle on the current page of a document.
thing* rectOn(GE* ge, int x) {
  // The rectangle covers x to x + 100 with both edges included, which makes it 101 units wide and
  // high. It is appended to the current page's list.
  CvtState st;
  mlInit(ge, &st);
  CvtRect(ge, &st, x, 0, x + 100, 100);
  thing* t = st.curPart;
  mlCleanupCvt(ge, &st);
  return t;
}

int placeholders(const Page& page) {
  int n = 0;
  // The cast is there because geMembers takes a non-const pointer; nothing is changed. A group
  // without data counts as 0, but a null member would be dereferenced, so use this on pages
  // without gaps.
  const GroupData* g = geMembers(const_cast<thing*>(&page.group));
  for (int i = 0; g && i < g->count; i++) n += g->members[i]->kind == TEMPLATE;
  return n;
}

TEST_F(TemplateTest, ADrawingOfThreePagesBecomesAPresentationOfItsFirstPage) {
  rectOn(ge, 0);
  gAppendPage(ge);
  gAppendPage(ge);
  // Appending leaves the new page current. Page 0 is selected by hand, and grLoadThinglist then
  // brings the thing list into line with it, so that the rectangle's page is the one converted.
  ge->curPage = 0;
  grLoadThinglist(ge);
  grCreateTemplate(ge);
  ASSERT_NE(ge->tmpl, nullptr);
  EXPECT_EQ(ge->docKind, 2);
  EXPECT_EQ(ge->presView, 1);
  EXPECT_EQ(ge->undoKind, 0) << "a first template is no undo step";
  const GroupData* master = geMembers(&ge->tmpl->masters[0].group);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->count, 1) << "the first page's things go to the master";
  const int32_t first[5] = {0, 1, 2, 3, 3}, other[5] = {1, 2, 2, 3, 3};
  for (int p = 0; p < 3; p++) {
    for (int i = 0; i < 5; i++) EXPECT_EQ(ge->pages[p].layoutId[i], p ? other[i] : first[i]) << p;
    EXPECT_GT(placeholders(ge->pages[p]), 0) << "page " << p << " has its placeholders";
  }
  EXPECT_EQ(ge->curAttr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(ge->curAttr.w[TA_FILL_PAT], 1000);
  // The scheme: lines in Color01 to Color03, fills in Color04 and Color09.
  const ColorScheme& s = ge->tmpl->masters[0].scheme;
  // This differs from a blank template, whose slots 0 and 1 hold the fill pair 11 and 12: a
  // converted drawing has its line pair there.
  EXPECT_EQ(s.colors[0], 13);
  EXPECT_EQ(s.colors[1], 14);
  EXPECT_EQ(s.colors[6], 11);
  EXPECT_EQ(s.colors[7], 12);
  EXPECT_EQ(s.colors[12], 12) << "accents in the fill background";
  // Written and read back, the presentation keeps its template and placeholders.
  GE* back = geReadBack(geWritten(ge));
  ASSERT_NE(back->tmpl, nullptr);
  EXPECT_EQ(back->pageCount, 3);
  EXPECT_EQ(placeholders(back->pages[1]), placeholders(ge->pages[1]));
  grFreeGraphic(back);
}

// A second template replaces the first as an undo step, which puts the first back.
TEST_F(TemplateTest, ReplacingATemplateIsUndoneAndRedone) {
  rectOn(ge, 0);
  grCreateTemplate(ge);
  const std::string first = geWritten(ge);
  GE* other = grMainInit(0, 1, 1);
  reInitGe(other);
  rectOn(other, 300);
  // Two rectangles at other places make this template differ from the first one in the written
  // bytes.
  rectOn(other, 600);
  grCreateTemplate(other);
  // The target already has a template, so this replacement is recorded, as kind 35; making the
  // first one was not.
  grCopyTemplate(other, ge, 0);
  EXPECT_EQ(ge->undoKind, 35);
  const std::string second = geWritten(ge);
  // With equal bytes the comparisons below would hold even if undo did nothing.
  ASSERT_NE(first, second);
  undoLast(ge);
  EXPECT_EQ(geWritten(ge), first);
  // The same call undoes and redoes: replaying a step leaves its opposite recorded.
  undoLast(ge);
  EXPECT_EQ(geWritten(ge), second);
  grFreeGraphic(other);
}

TEST_F(TemplateTest, MergingATemplateTwiceTurnsThePageOnce) {
  GE* other = grMainInit(0, 1, 1);
  reInitGe(other);
  EXPECT_EQ(grMergeTemplate(other, ge), 0);
  EXPECT_EQ(ge->tmpl, nullptr) << "nothing without templates";
  grCreateTemplate(ge);
  rectOn(other, 0);
  grCreateTemplate(other);
  // The merge is tried with bit 0x10 of the print flags clear. From that state the first merge
  // swaps width and height, and the second does not.
  ge->printInfo.flags &= ~0x10u;
  const int32_t width = ge->printInfo.pageWidth, height = ge->printInfo.pageHeight;
  // A swap could not be seen on a square page.
  ASSERT_NE(width, height);
  // The other drawing's single rectangle went to its master when it was converted, hence the one
  // extra member expected after the merge.
  const int before = geMembers(&ge->tmpl->masters[0].group)->count;
  EXPECT_EQ(grMergeTemplate(other, ge), 0);
  EXPECT_EQ(ge->printInfo.pageWidth, height);
  EXPECT_EQ(ge->printInfo.pageHeight, width);
  EXPECT_EQ(geMembers(&ge->tmpl->masters[0].group)->count, before + 1) << "the other master's thing merged in";
  EXPECT_EQ(grMergeTemplate(other, ge), 0);
  EXPECT_EQ(ge->printInfo.pageWidth, height) << "the second merge leaves the page as it is";
  grFreeGraphic(other);
}

TEST_F(TemplateTest, StrippingTheTemplateLeavesADrawing) {
  rectOn(ge, 0);
  grCreateTemplate(ge);
  ASSERT_GT(placeholders(ge->pages[0]), 0);
  grDeleteTemplateInfo(ge);
  EXPECT_EQ(ge->tmpl, nullptr);
  EXPECT_EQ(ge->docKind, 0);  // a drawing, not a pixel image
  EXPECT_EQ(placeholders(ge->pages[0]), 0);
  EXPECT_EQ(ge->notesPrint, nullptr);
  EXPECT_EQ(ge->pages[0].layoutId[0], 0);
  EXPECT_EQ(ge->pages[0].audioLevel, 50);
  EXPECT_EQ(geMembers(ge->paintList)->count, 1) << "the drawing's own thing stays";
  GE* back = geReadBack(geWritten(ge));
  EXPECT_EQ(back->tmpl, nullptr);
  grFreeGraphic(back);
}

TEST_F(TemplateTest, PagesScaleFromOneAreaToAnother) {
  thing* t = rectOn(ge, 1000);
  // Copied by value, because scaling changes t->extent in place.
  const Extent e = t->extent;
  // Inclusive extents again: 0 to 999 is 1000 units and 0 to 1999 is 2000, an exact factor of 2
  // for each edge.
  grScalePages(ge, {0, 0, 999, 999}, {0, 0, 1999, 1999});
  EXPECT_EQ(t->extent.left, 2 * e.left);
  EXPECT_EQ(t->extent.right, 2 * e.right);
  EXPECT_EQ(t->extent.bottom, 2 * e.bottom);
}

TEST_F(TemplateTest, SchemesCopiedAndLoadedFromAnotherPresentation) {
  GE* other = grMainInit(0, 1, 1);
  reInitGe(other);
  grCreateTemplate(other);
  // A reference into the other document's master, so the later assignments through s change what
  // is copied and loaded from it.
  ColorScheme& s = other->tmpl->masters[0].scheme;
  s.colors[4] = 2;
  s.colors[23] = 3;
  int position = 0;
  // Gives the source scheme a custom colour, so that there is one for the copy to leave out.
  ASSERT_EQ(getCustomSchemeFromColorIndex(other, &s, 4, &position, 1), 1);
  EXPECT_EQ(grCopyColorScheme(other, ge), 0);
  ASSERT_NE(ge->tmpl, nullptr) << "the target is given a template first";
  const ColorScheme& t = ge->tmpl->masters[0].scheme;
  EXPECT_EQ(t.colors[4], 2);
  EXPECT_EQ(t.colors[23], 3);
  EXPECT_EQ(t.colors[24], 0) << "custom colours are not copied";
  // Loading takes the other's colour map 0 too, and the pages follow the scheme.
  loadCmapEntry(other, &other->cmaps[0], "Moss", 0, 0x8a9a5b, 0, 0, 0, 0);
  // The new entry is the last of the map, so slot 6 now names "Moss" by its index. That index
  // means the same in the target only if the colour map comes along with the scheme.
  s.colors[6] = other->cmaps[0].count - 1;
  EXPECT_EQ(grLoadCScheme(other, ge), 0);
  ASSERT_EQ(ge->cmaps[0].count, other->cmaps[0].count);
  EXPECT_STREQ(ge->cmaps[0].entries[ge->cmaps[0].count - 1].name, "Moss");
  EXPECT_EQ(ge->pages[0].scheme.colors[6], other->cmaps[0].count - 1);
  EXPECT_EQ(ge->undoKind, 0);
  grFreeGraphic(other);
}

// A text box of paragraphs, each a line: the first as it is, the others after a
// line break, with the given number of tabs first.
thing* paragraphs(GE* ge, const std::vector<std::pair<int, std::string>>& texts) {
  thing* box = makeThing(ge, TEXTBOX, &ge->curAttr);
  for (size_t i = 0; i < texts.size(); i++) {
    std::u16string chars = i ? u"\n" : u"";
    // The pair {1, "Item 2"} as second paragraph becomes a line break, a tab and the six
    // characters, 8 units in total.
    chars += std::u16string(size_t(texts[i].first), u'\t');
    for (char c : texts[i].second) chars += char16_t(c);
    thing* line = makeThing(ge, TEXT, &ge->curAttr);
    auto* d = static_cast<TextData*>(line->data);
    d->length = int32_t(chars.size());
    // One unit more than the length, for the closing zero that length leaves out.
    d->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (chars.size() + 1)));
    for (size_t k = 0; k <= chars.size(); k++) d->chars[k] = k < chars.size() ? chars[k] : 0;
    addStrToTextBox(ge, box, line, -1);
  }
  // Comes last, since the characters are filled in after the things were made.
  calcExtents(ge, box);
  return box;
}

std::vector<int> bulletChars(const thing* box) {
  std::vector<int> out;
  const auto* d = static_cast<const TextboxData*>(box->data);
  for (int i = 0; i < d->childCount; i++) out.push_back(d->children[i]->attr.w[TA_PARA0 + 7]);
  return out;
}

TEST_F(TemplateTest, PlaceholderTextTakesTheTemplatesLevelsAndNumbers) {
  Template* tm = blank();
  // Levels start at slideAttr[1]: 240000 for level 0, 220000 for level 1, down to 160000 for level
  // 4.
  for (int level = 0; level < 5; level++) taSet(tm->slideAttr[1 + level], TA_SIZE, 240000 - 20000 * level);
  thing* list = tCreateTemplate(ge, 0, 14);
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<int, std::string>> eleven;
  for (int i = 1; i <= 11; i++) eleven.push_back({i == 2 ? 1 : 0, "Item " + std::to_string(i)});
  gePlaceholder(list)->part = paragraphs(ge, eleven);
  grApplyTemplateToChild(ge, list);
  const thing* box = gePlaceholder(list)->part;
  std::vector<int> digits;
  // A bullet holds the last digit of its number, so the tenth shows 0 and the eleventh 1. The
  // second paragraph is one level deeper and still takes 2: the count runs on across levels.
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}) digits.push_back('0' + d);
  EXPECT_EQ(bulletChars(box), digits);
  const auto* d = static_cast<const TextboxData*>(box->data);
  EXPECT_EQ(d->children[0]->attr.w[TA_SIZE], 240000);
  EXPECT_EQ(d->children[1]->attr.w[TA_SIZE], 220000) << "one tab: level 1";
  EXPECT_EQ(box->extent.left, list->extent.left) << "left aligned on the placeholder";
  EXPECT_EQ(box->extent.top, list->extent.top);

  // Other content is fitted to the placeholder.
  thing* art = tCreateTemplate(ge, 0, 3);
  gePlaceholder(art)->part = rectOn(ge, 0);
  geMembers(ge->paintList)->count--;  // the content belongs to the placeholder alone
  grApplyTemplateToChild(ge, art);
  const Extent& e = gePlaceholder(art)->part->extent;
  // The left edge may be out by one unit. The far edges get a wider margin of one content unit
  // after scaling: for a placeholder from 0 to 7499 that is 7499 / 100 = 74.
  EXPECT_NEAR(e.left, art->extent.left, 1);
  // Inclusive extents: the content's 101 units become the placeholder's 7500.
  EXPECT_NEAR(e.right, art->extent.right, (art->extent.right - art->extent.left) / 100);
  EXPECT_NEAR(e.bottom, art->extent.bottom, (art->extent.bottom - art->extent.top) / 100);
}

// Every block that making, replacing, undoing, merging and stripping templates takes
// is the document's and goes with it.
TEST(TemplateMemory, NothingOutlivesTheDocuments) {
  {
    // Task numbers apart from the 0 that the fixture uses, so that the counts at the end cover
    // these two documents alone.
    GE* a = grMainInit(74, 1, 1);
    GE* b = grMainInit(75, 1, 2);
    reInitGe(a);
    reInitGe(b);
    rectOn(a, 0);
    rectOn(b, 0);
    gAppendPage(a);
    grCreateTemplate(a);
    grCreateTemplate(b);
    grCopyTemplate(b, a, 0);
    undoLast(a);
    // Undo and redo both run, so each of the two templates has been held by the step once before
    // the merge.
    undoLast(a);
    grMergeTemplate(b, a);
    grCopyColorScheme(b, a);
    grLoadCScheme(b, a);
    grDeleteTemplateInfo(a);
    // A template is loaded again after stripping, so the document is freed with one in place.
    grLoadTemplate(b, a);
    grFreeGraphic(a);
    grFreeGraphic(b);
  }
  EXPECT_EQ(KvTaskBlockCount(74), 0u);
  EXPECT_EQ(KvTaskBlockCount(75), 0u);
}

}  // namespace
