// The paint list and the things of pages, and the paint list of a presentation's
// master views.
#include <gtest/gtest.h>

#include "cvtutl2.h"
#include "gedoc.h"
#include "geshell.h"

namespace {

// Each test starts from a document with one page, made by initGE(ge, 1), and frees it afterwards.
// count() and at() go through ge->pages on every call, so they read whichever page table is
// current.
class PaintList : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(0, 0, 1);
    initGE(ge, 1);
  }
  void TearDown() override { grFreeGraphic(ge); }
  thing* make(int kind) { return makeThing(ge, kind, &ge->curAttr); }
  // The content is hung straight into part, without going through the page. Bit 0 of flags decides
  // whether delThingFromPage takes the placeholder away together with its content.
  thing* placeholderWith(thing* content, int flags = 0) {
    thing* t = make(TEMPLATE);
    gePlaceholder(t)->part = content;
    gePlaceholder(t)->flags = flags;
    return t;
  }
  Page* page() { return &ge->pages[0]; }
  int count() { return geMembers(&page()->group)->count; }
  thing* at(int i) { return geMembers(&page()->group)->members[i]; }
  GE* ge = nullptr;
};

}  // namespace

TEST_F(PaintList, InsertingFindingAndIndexes) {
  thing* line = make(LINE);
  addToPage(ge, page(), line, -1);
  ASSERT_EQ(count(), 1) << "appending to an empty page";
  thing* beyond = make(LINE);
  // With one child, index 2 is refused and the count stays 1. The page has not taken the thing, so
  // the test disposes of it itself.
  addToPage(ge, page(), beyond, 2);  // one above the child count
  EXPECT_EQ(count(), 1);
  disposeThing(ge, beyond, 1);

  // A group holding a group holding a thing; a placeholder and a rectangle standing
  // for what they hold.
  thing* deep = make(LINE);
  thing* inner = make(GROUP);
  tAddToGroup(ge, inner, deep, -1);
  thing* outer = make(GROUP);
  thing* direct = make(LINE);
  tAddToGroup(ge, outer, direct, -1);
  tAddToGroup(ge, outer, inner, -1);
  // The line holds index 0, so appending with -1 puts the outer group at 1, and that index is
  // returned.
  EXPECT_EQ(tAddToPaintList(ge, outer, -1, 0), 1);
  thing* content = make(TEXTBOX);
  tAddToPaintList(ge, placeholderWith(content), -1, 0);
  thing* rect = make(RECTANGLE);
  thing* box = make(STXTBOX);
  static_cast<RectData*>(rect->data)->textBox = box;
  tAddToPaintList(ge, rect, 0, 0);
  EXPECT_TRUE(ge->modified);

  // A nested thing has the index of the top-level entry that holds it: deep sits two groups down,
  // yet gives 2 or 4 by this table's own row. For a thing that is not found the index equals the
  // number of entries, 4, so callers must look at inPaintList or compare with the count.
  struct Case {
    const char* name;
    const thing* t;
    int index, found;
  } const cases[] = {
      {"top level", line, 1, 1},      {"group member", direct, 2, 1}, {"two groups deep", deep, 4, 1},
      {"placeholder content", content, 3, 1}, {"rectangle's text box", box, 0, 1},  {"not there", make(LINE), 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(objIndex(ge, c.t), c.index) << c.name;
    EXPECT_EQ(tIndexInPage(ge, page(), c.t), c.index) << c.name;
    EXPECT_EQ(inPaintList(ge, c.t), c.found) << c.name;
  }
  EXPECT_EQ(thingSearch(ge, outer, outer), 1) << "the group itself";
  EXPECT_EQ(thingSearch(ge, nullptr, line), 0);
  EXPECT_EQ(tIndexInPage(ge, page(), nullptr), count());
  // The sixth case's thing was made inside the table and never entered the page, so it is disposed
  // of here.
  disposeThing(ge, const_cast<thing*>(cases[5].t), 1);

  // Index 9 lies beyond the four entries, so nothing is removed and 0 comes back. Removing index 0
  // then takes the rectangle and leaves three.
  EXPECT_EQ(removeFromPaintList(ge, 9), 0);
  EXPECT_EQ(removeFromPaintList(ge, 0), 1);
  EXPECT_EQ(count(), 3);
}

TEST_F(PaintList, DeletingFromAPageKeepsFilledPlaceholders) {
  thing* kept = placeholderWith(make(TEXTBOX));
  thing* whole = placeholderWith(make(TEXTBOX), 1);
  thing* chart = placeholderWith(make(GROUP), 1);
  thing* line = make(LINE);
  for (thing* t : {kept, whole, chart, line}) addToPage(ge, page(), t, -1);
  // With flags 0 only the content goes: the placeholder keeps its place in the list and its part
  // becomes null.
  delThingFromPage(ge, page(), kept);
  ASSERT_EQ(count(), 4);
  EXPECT_EQ(at(0), kept);
  EXPECT_EQ(gePlaceholder(kept)->part, nullptr);
  delThingFromPage(ge, page(), whole);  // bit 0: the placeholder goes
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(at(1), chart);
  delChartObject(ge, page(), chart);  // a chart's placeholder always stays
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(gePlaceholder(chart)->part, nullptr);
  // A null chart changes nothing. The final count of 2 is the two emptied placeholders, kept and
  // chart, once the line has gone.
  delChartObject(ge, page(), nullptr);
  delThingFromPage(ge, page(), line);
  EXPECT_EQ(count(), 2);
}

// Leaving the slide master stores its area placeholders' rectangles in the Template;
// entering it makes them again from those rectangles.
TEST_F(PaintList, MasterAreasAreStoredAndMadeAgain) {
  ge->docKind = 2;
  ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
  *ge->tmpl = Template{};
  // Each master's group needs its kind and member data before the view is loaded, because loading
  // adds the placeholders to that group.
  for (Page& m : ge->tmpl->masters) {
    m.group.kind = GROUP;
    makeData(ge, &m.group, GROUP);
  }
  // The four values are left, top, right and bottom; the second rectangle's right edge, 700, is
  // read back below from the second placeholder.
  ge->tmpl->slideExt[0] = {100, 200, 300, 400};
  ge->tmpl->slideExt[1] = {500, 600, 700, 800};
  ge->presView = 2;
  EXPECT_EQ(grLoadPaintlist(ge), 2);
  EXPECT_EQ(ge->pages, &ge->tmpl->masters[0]) << "the master's one-page table";
  EXPECT_EQ(ge->tmpl->pageCount, 1) << "the slides are parked";
  GroupData* g = geMembers(ge->paintList);
  ASSERT_EQ(g->count, 2);
  EXPECT_EQ(gePlaceholder(g->members[0])->placeholderKind, 8);
  EXPECT_EQ(gePlaceholder(g->members[1])->value, 13);
  EXPECT_EQ(gePlaceholder(g->members[1])->area.right, 700);
  EXPECT_EQ(grLoadPaintlist(ge), 2) << "the same view again does nothing";
  EXPECT_EQ(geMembers(ge->paintList)->count, 2);

  // Only the placeholder is changed here. The stored slideExt[0] follows when the view is left,
  // which is why left is 110 after the next load.
  gePlaceholder(g->members[0])->area = {110, 210, 310, 410};  // the title area moved
  ge->presView = 1;
  EXPECT_EQ(grLoadPaintlist(ge), 1);
  EXPECT_EQ(ge->tmpl->slideExt[0].left, 110);
  // The parked count falls back from 1 to 0 as the slides' own page table returns to ge->pages.
  EXPECT_EQ(ge->tmpl->pageCount, 0);
  EXPECT_EQ(ge->pages[0].group.kind, GROUP);
  EXPECT_EQ(ge->paintList, &ge->pages[0].group);
  EXPECT_EQ(geMembers(&ge->tmpl->masters[0].group)->count, 0) << "removed from the master";

  ge->presView = 2;
  grLoadPaintlist(ge);
  // Leaving the view emptied the master's group, so the members are fetched again rather than read
  // through the earlier pointers.
  g = geMembers(ge->paintList);
  ASSERT_EQ(g->count, 2);
  EXPECT_EQ(gePlaceholder(g->members[0])->area.left, 110);
  // Going back to view 1 puts the slides' page table in place again before TearDown frees the
  // document.
  ge->presView = 1;
  grLoadPaintlist(ge);
}
