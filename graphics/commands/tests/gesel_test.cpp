// The Select and Arrange commands on a page of rectangles, and the counts and
// extents the commands share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gecmds.h"
#include "geedit.h"
#include "gemarks.h"
#include "gesel.h"
#include "toolsfixture.h"

namespace {

// The tests lay things on a page, run a command and check the paint list, whose order is the
// drawing order from back to front. page() fills both the paint list, which commands reorder, and
// `things`, which keeps the order of creation, so a thing can be followed by its pointer after it
// moves. mark() sets the selection from a pattern and marks() reads it back in the same form, both
// by current position in the list. The helper test at the end uses a bare GE with no page.
class SelectionTest : public ToolsTest {
 protected:
  // n rectangles on the page, each 100 wide, side by side.
  void page(int n) {
    for (int i = 0; i < n; i++) things.push_back(onPage(box(RECTANGLE, 1000 * i, 0, 1000 * i + 100, 100)));
  }
  GroupData* list() { return geMembers(ge->paintList); }
  // The marks of the page's things, back to front, as "x" and ".".
  std::string marks() {
    std::string s;
    for (int i = 0; i < list()->count; i++) s += (list()->members[i]->flags[0] & F0_SELECTED) ? 'x' : '.';
    return s;
  }
  // The old selection is cleared first, so the pattern is the whole selection. It may be shorter
  // than the list, which leaves the rest unmarked, but must not be longer, since each 'x' indexes
  // the members directly.
  void mark(const std::string& pattern) {
    unMarkAll(ge);
    for (size_t i = 0; i < pattern.size(); i++)
      if (pattern[i] == 'x') markPart(ge, list()->members[i], 1, 1);
  }
  // Only the top level of the page is searched: a thing that was deleted or moved into a group
  // gives -1.
  int position(const thing* t) {
    for (int i = 0; i < list()->count; i++)
      if (list()->members[i] == t) return i;
    return -1;
  }
  std::vector<thing*> things;
};

TEST_F(SelectionTest, NextAndPreviousMoveEveryMarkOneStep) {
  page(5);
  struct Case {
    const char* before;
    void (*command)(GE*);
    const char* after;
  } cases[] = {
      {"....x", markNext, "....."},  // the topmost mark is dropped
      {"xxx..", markNext, ".xxx."},
      {"x....", markPrev, "....."},
      {"..xx.", markPrev, ".xx.."},
      {"x.x.x", markNext, ".x.x."},
  };
  for (const Case& c : cases) {
    mark(c.before);
    c.command(ge);
    const std::string now = marks();
    EXPECT_EQ(now, c.after) << c.before;
    // The count is stored apart from the flags on the things, so both must agree: "xxx.." moves to
    // ".xxx." and keeps 3, while "....x" loses its mark and drops to 0.
    EXPECT_EQ(ge->markCount, int(std::count(now.begin(), now.end(), 'x'))) << c.before;
  }
}

TEST_F(SelectionTest, NextStepsOverThingsThatCannotBeSelected) {
  page(4);
  // A hidden thing takes no mark, so the step from position 0 passes 1 and lands on 2.
  list()->members[1]->flags[0] |= F0_HIDDEN;
  mark("x...");
  markNext(ge);
  EXPECT_EQ(marks(), "..x.");
  list()->members[3]->flags[0] |= F0_HIDDEN;
  markNext(ge);
  EXPECT_EQ(marks(), "....");  // nothing selectable in front: the mark goes like the topmost's
}

TEST_F(SelectionTest, SelectLastGivesBackTheSelectionBeforeSelectAll) {
  page(4);
  mark(".x.x");
  markPart(ge, nullptr, 1, 1);  // a new selection begins
  markAll(ge);
  EXPECT_EQ(marks(), "xxxx");
  markLast(ge);
  EXPECT_EQ(marks(), ".x.x");
  markAll(ge);
  markAll(ge);  // twice changes nothing
  EXPECT_EQ(marks(), "xxxx");
  revMark(ge);
  EXPECT_EQ(marks(), "....");
  revMark(ge);
  EXPECT_EQ(marks(), "xxxx");
}

TEST_F(SelectionTest, SelectByToolTakesOnlyTheToolsKind) {
  page(2);
  onPage(make(ELLIPSE, {{5000, 0}, {5100, 0}, {5100, 100}, {5000, 100}, {5000, 0}}));
  unMarkAll(ge);
  ge->tool = 12;  // the zoom tool selects nothing
  markType(ge);
  EXPECT_EQ(marks(), "...");
  ge->tool = 5;
  markType(ge);
  EXPECT_EQ(marks(), "..x");
  // The ellipse is still marked from the previous call. markType adds to the selection instead of
  // replacing it, so the two rectangles bring the marks to three.
  ge->tool = 4;
  markType(ge);
  EXPECT_EQ(marks(), "xxx");
}

TEST_F(SelectionTest, DrawingOrderMovesTheMarkedThingsInTheirOrder) {
  page(5);
  const std::vector<thing*> t = things;
  mark(".x.x.");
  EXPECT_EQ(markToFront(ge), 0);
  // The moved things keep their order among themselves: the list becomes 0, 2, 4, 1, 3 by creation
  // number.
  EXPECT_EQ(position(t[1]), 3);
  EXPECT_EQ(position(t[3]), 4);
  EXPECT_EQ(marks(), "...xx");  // the selection stays
  EXPECT_EQ(ge->undoKind, 10);
  // The pattern goes by current position, so this marks t[0] and t[2], not t[1]. Moving them
  // backward then gives 2, 0, 4, 1, 3.
  mark("xx...");
  markToBack(ge);  // already there
  markBackward(ge);
  EXPECT_EQ(position(t[0]), 1);  // the two backmost swap
  EXPECT_EQ(position(t[2]), 0);
  EXPECT_EQ(marks(), "xx...");
  unMarkAll(ge);
  EXPECT_EQ(markToFront(ge), 1);  // nothing selected
}

TEST_F(SelectionTest, DuplicateMovesTheCopiesOneGridStepAtTheZoom) {
  page(2);
  ge->cvt.gridSpacing = 250;
  for (int zoom : {1000, 1500}) {
    ge->zoomX = ge->zoomY = zoom;
    // On the second pass the copy from the first zoom is still in the list; marking anew takes its
    // mark away before it is removed.
    mark("x.");
    while (list()->count > 2) removeFromPaintList(ge, list()->count - 1);
    ASSERT_EQ(copyMarked(ge), 0);
    ASSERT_EQ(list()->count, 3);
    // The step is one grid at the zoom, in device units.
    EXPECT_EQ(ge->cvt.xform.toX, 250 * zoom / 1000);
    thing* copy = list()->members[2];
    EXPECT_EQ(copy->extent.left - things[0]->extent.left, 250) << zoom;  // one grid step on the page
    EXPECT_EQ(marks(), "..x");
  }
}

TEST_F(SelectionTest, GroupTakesTheMarkedThingsBackToFront) {
  page(3);
  mark("x.x");
  thing* group = groupMarked(ge);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(list()->count, 2);
  // The group stands above things[1], where the topmost of its members was.
  EXPECT_EQ(list()->members[1], group);
  ASSERT_EQ(geMembers(group)->count, 2);
  EXPECT_EQ(geMembers(group)->members[0], things[0]);
  EXPECT_EQ(geMembers(group)->members[1], things[2]);
  EXPECT_EQ(marks(), ".x");
  EXPECT_EQ(ungroupMarked(ge, 0), 0);
  EXPECT_EQ(list()->count, 3);
  // Both released things are marked and lie above things[1], so ungrouping leaves them ready for
  // the next command.
  EXPECT_EQ(marks(), ".xx");
  mark("x..");
  EXPECT_EQ(groupMarked(ge), list()->members[0]);  // a group of one is no group
  EXPECT_EQ(list()->count, 3);
}

TEST_F(SelectionTest, CombineMakesOneCompoundPathAndUncombineSplitsIt) {
  page(1);
  onPage(make(ELLIPSE, {{5000, 0}, {5100, 0}, {5100, 100}, {5000, 100}, {5000, 0}}));
  mark("xx");
  composeMarked(ge);
  ASSERT_EQ(list()->count, 1);
  thing* combined = list()->members[0];
  EXPECT_EQ(combined->kind, POLYLINE);
  EXPECT_EQ(combined->npaths, 2);
  EXPECT_EQ(ge->undoKind, 26);
  mark("x");
  uncomposeMarked(ge);
  ASSERT_EQ(list()->count, 2);
  EXPECT_EQ(list()->members[0]->npaths, 1);
  // The ellipse became a POLYLINE when it was combined, and splitting gives back its path but not
  // its old kind.
  EXPECT_EQ(list()->members[1]->kind, POLYLINE);
  EXPECT_EQ(marks(), "xx");
}

TEST_F(SelectionTest, DeleteTakesMarkedThingsButNotLockedOnes) {
  page(3);
  things[2]->flags[0] |= F0_LOCKED;
  mark("x.x");
  // The result is 0 even though one of the two marked things is locked and stays; an empty
  // selection gives 1.
  EXPECT_EQ(delMarked(ge), 0);
  ASSERT_EQ(list()->count, 2);
  EXPECT_EQ(list()->members[0], things[1]);
  EXPECT_EQ(ge->undoKind, 3);
  unMarkAll(ge);
  EXPECT_EQ(delMarked(ge), 1);
}

TEST_F(SelectionTest, AssociationsCloseTheirGapsOnTheNextCommand) {
  page(3);
  mark("xx.");
  associateMarked(ge);
  mark("..x");
  // One thing is enough to form an association, and it takes the next number, 2.
  associateMarked(ge);
  EXPECT_EQ(geAssociation(things[2]), 2);
  mark("xx.");
  unassociateMarked(ge);  // association 1 empties: 2 becomes 1
  EXPECT_EQ(geAssociation(things[2]), 1);
  EXPECT_EQ(ge->assocCount, 1);
}

TEST_F(SelectionTest, CountsKindsAndTheNothingSelectedCheck) {
  page(2);
  mark("xx");
  // Two marked things give 0 although both are rectangles; with one marked, its kind is returned.
  EXPECT_EQ(objKind(ge), 0);
  mark("x.");
  EXPECT_EQ(objKind(ge), RECTANGLE);
  EXPECT_EQ(numOfTypeMarked(ge, RECTANGLE), 1);
  EXPECT_EQ(noObjs(ge, 23557), 0);
  unMarkAll(ge);
  EXPECT_EQ(noObjs(ge, 23562), 1);
  // Starting from -1 shows that countAll really writes the 0 checked below.
  int udos = -1;
  EXPECT_EQ(countAll(ge, 0, &udos), 2);
  EXPECT_EQ(udos, 0);
  things[1]->flags[0] |= F0_HIDDEN;
  EXPECT_EQ(countHidden(ge), 1);
}

TEST_F(SelectionTest, PageExtentLeavesHiddenThingsOut) {
  Extent e{};
  EXPECT_EQ(getSizeOfGEPage(ge, &e, ge->curPage, 0), 1);  // empty: the 1 x 1 box at the origin
  EXPECT_EQ(e.right - e.left, 1);
  EXPECT_EQ(e.left, ge->pageOriginX);
  page(2);
  things[1]->flags[0] |= F0_HIDDEN;
  EXPECT_EQ(getSizeOfGEPage(ge, &e, ge->curPage, 0), 0);
  // The visible rectangle ends at 100; counting the hidden one would carry the right edge to 1100.
  EXPECT_LE(e.right, 200);  // the hidden rectangle at 1000 does not count
}

TEST(CommandHelpers, CoordinatesAndDivisor) {
  GE ge{};
  ge.zoomX = ge.zoomY = 1000;
  ge.viewX = 2000, ge.viewY = 1000;
  int32_t r[4] = {2500, 1500, 2500, 1500};
  // The array is converted in place: 2500 - 2000 and 1500 - 1000 both give 500 at zoom 1000, and
  // vectToWin adds the view origin back.
  vectToVp(&ge, r);
  EXPECT_EQ(r[0], 500);
  EXPECT_EQ(r[1], 500);
  vectToWin(&ge, r);
  EXPECT_EQ(r[0], 2500);
  EXPECT_EQ(r[1], 1500);
  EXPECT_EQ(gcd(&ge, 600, 72), 24);
  EXPECT_EQ(gcd(&ge, 0, 5), 5);  // ends on values no caller passes
}

}  // namespace
