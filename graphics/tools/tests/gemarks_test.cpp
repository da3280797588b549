// Selection marks through a device that records the handles it is given: marking
// and the counters, the handles of each kind of box at a zoom, the handle under a
// point, area selection and the drag-set snapshot.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "gedevice.h"
#include "gemarks.h"
#include "toolsfixture.h"

namespace {

struct Handle {
  int x, y, kind, alignX, alignY;
  bool operator==(const Handle& o) const {
    return std::tie(x, y, kind, alignX, alignY) == std::tie(o.x, o.y, o.kind, o.alignX, o.alignY);
  }
};
std::vector<Handle> handles;

class Marks : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    GeDevice device{};
    device.drawHandle = [](GE*, void*, int x, int y, int kind, int ax, int ay, const GeClipBox*) {
      handles.push_back({x, y, kind, ax, ay});
    };
    windowOn(device);
    handles.clear();
  }
};

}  // namespace

TEST_F(Marks, MarkingCountsByKindAndKeepsThePrimary) {
  thing* a = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  thing* b = onPage(box(RECTANGLE, 2000, 0, 3000, 1000));
  static_cast<RectData*>(b->data)->radiusX = 50;
  thing* line = onPage(make(LINE, {{0, 2000}, {1000, 2000}}));
  line->flags[0] |= F0_LOCKED;
  markPart(ge, a, 1, 0);
  markPart(ge, b, 1, 0);
  markPart(ge, line, 1, 0);
  EXPECT_EQ(ge->primaryThing, a) << "the first marked when nothing was";
  EXPECT_EQ(ge->markCount, 3);
  EXPECT_EQ(ge->markedRects, 1);
  EXPECT_EQ(ge->markedRoundRects, 1);
  EXPECT_EQ(ge->markedLines, 1);
  EXPECT_EQ(ge->markedShapes, 3);
  EXPECT_EQ(ge->markedLocked, 1);
  EXPECT_TRUE(ge->viewFlags & kSomethingMarked);
  // Unmarking leaves point-edit mode; recounting from the flags gives the same counters.
  b->flags[0] |= kPointEdit;
  markPart(ge, b, 1, 0);
  EXPECT_FALSE(b->flags[0] & (kPointEdit | F0_SELECTED));
  EXPECT_TRUE(ge->viewFlags & kSomethingUnmarked);
  EXPECT_EQ(ge->markedRoundRects, 0);
  const int32_t rects = ge->markedRects, count = ge->markCount;
  countMarks(ge);
  EXPECT_EQ(ge->markedRects, rects);
  EXPECT_EQ(ge->markCount, count);
  // Things that are never marked and hidden things stay as they are.
  b->flags[1] |= 0x80;
  markPart(ge, b, 1, 0);
  a->flags[0] |= F0_HIDDEN;
  markPart(ge, a, 1, 0);
  EXPECT_FALSE(b->flags[0] & F0_SELECTED);
  EXPECT_TRUE(a->flags[0] & F0_SELECTED);
}

TEST_F(Marks, BoxHandlesAtTheZoomAndHandleHits) {
  thing* t = onPage(box(RECTANGLE, 100, 100, 300, 261));  // 161 units tall, 200 wide
  t->bounds = t->extent;
  markPart(ge, t, 1, 1);
  const std::vector<Handle> atFull = {{100, 100, 0, 1, 1}, {300, 261, 0, 2, 2}, {100, 261, 0, 1, 2},
                                      {300, 100, 0, 2, 1}, {100, 180, 0, 1, 0}, {300, 180, 0, 2, 0},
                                      {200, 100, 0, 0, 1}, {200, 261, 0, 0, 2}};
  EXPECT_EQ(handles, atFull);
  // Unmarking draws the same handles again, which takes them off.
  handles.clear();
  markPart(ge, t, 1, 1);
  EXPECT_EQ(handles, atFull);
  // At zoom 500 the box is 80 device units tall and 100 wide: corners only.
  ge->zoomX = ge->zoomY = 500;
  handles.clear();
  markPart(ge, t, 1, 1);
  EXPECT_EQ(handles.size(), 4u);
  // Yet its side handles are tested on the document size. A small aperture and handle
  // (10 and 10 device units) keep the corners from taking every point of so short a side.
  ge->pickAperture = 10;
  ge->handleSizeX = ge->handleSizeY = 10;
  struct Case {
    int zoom;
    Point p;
    int handle;
  } cases[] = {{1000, {90, 180}, kHandleLeft},  {500, {80, 180}, kHandleLeft},
               {500, {320, 180}, kHandleRight}, {500, {80, 80}, kHandleLeft | kHandleTop},
               {500, {200, 80}, kHandleTop},    {500, {200, 180}, 0}};
  for (const Case& c : cases) {
    ge->zoomX = ge->zoomY = c.zoom;
    EXPECT_EQ(atRectMark(ge, c.p.x, c.p.y, t, nullptr, nullptr, nullptr), c.handle) << c.zoom << " " << c.p.x;
  }
  // A locked thing's handles are of kind 3; outside the visible area none are drawn.
  ge->zoomX = ge->zoomY = 1000;
  t->flags[0] |= F0_LOCKED;
  handles.clear();
  markRect(ge, t, 0);
  EXPECT_EQ(handles[0].kind, 3);
  thing* far = onPage(box(RECTANGLE, 50000, 50000, 51000, 51000));
  handles.clear();
  markPart(ge, far, 1, 1);
  EXPECT_TRUE(handles.empty());
  EXPECT_TRUE(far->flags[0] & F0_SELECTED);
}

TEST_F(Marks, LineEndsPathPointsAndArcEnds) {
  thing* v = make(LINE, {{500, 100}, {500, 900}});
  thing* d = make(LINE, {{900, 900}, {100, 100}});
  struct Case {
    thing* t;
    Point p;
    int handle, index;
  } cases[] = {{v, {500, 100}, kHandleTop, 0}, {v, {500, 900}, kHandleBottom, 1},
               {d, {900, 900}, kHandleRight | kHandleBottom, 0}, {d, {100, 100}, kHandleLeft | kHandleTop, 1}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(atRectMark(ge, c.p.x, c.p.y, c.t, &index, nullptr, nullptr), c.handle) << c.p.y;
    EXPECT_EQ(index, c.index);
  }
  // A closed path in point-edit mode shows one handle where its ends meet.
  thing* closed = make(POLYLINE, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
  markPath(ge, closed, 0);
  EXPECT_EQ(handles.size(), 3u);
  int index = -1, sub = -1;
  EXPECT_EQ(atPolyMark(ge, 1010, 990, closed, &index, &sub, nullptr), kHandleVertex);
  EXPECT_EQ(index, 2);
  // A curve's controls off their vertices get a line and a kind-2 handle each.
  thing* curve = make(POLYLINE, {{0, 0}, {1000, 0}}, 0, {{0, 1000}, {1000, 0}});
  handles.clear();
  markPath(ge, curve, 0);
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles[0], (Handle{0, 1000, 2, 0, 0}));
  EXPECT_EQ(atCtrlMark(ge, 0, 1000, curve, &index, &sub, nullptr), kHandleControl);
  EXPECT_EQ(index, 0);
  // A quarter arc from 0 to 90 degrees of a circle of the box 0..1000: its ends on the box sides.
  thing* arc = box(ELLIPSE, 0, 0, 1000, 1000);
  auto* e = static_cast<EllData*>(arc->data);
  e->sides = 0, e->startAngle = 0, e->endAngle = 900;
  int32_t ends[4];
  ellVect(ge, arc, ends);
  EXPECT_EQ(ends[0], 500);
  EXPECT_EQ(ends[1], 0);
  EXPECT_EQ(ends[2], 1000);
  EXPECT_EQ(ends[3], 500);
  EXPECT_EQ(atEllMark(ge, 1000, 500, arc, &index, nullptr, nullptr), kHandleArcEnd);
  EXPECT_EQ(index, 2);
}

TEST_F(Marks, AreaSelectionAndTheDragSet) {
  thing* marked = onPage(box(RECTANGLE, 100, 100, 200, 200));
  thing* unmarked = onPage(box(RECTANGLE, 300, 100, 400, 200));
  thing* outside = onPage(box(RECTANGLE, 300, 100, 900, 200));
  markPart(ge, marked, 1, 0);
  // Press and release sharing an x mark nothing.
  ge->dragStart = {0, 0};
  ge->dragPoint = {0, 500};
  grAreaSelect(ge);
  EXPECT_EQ(ge->markCount, 1);
  // Without the add bit marked things inside stay marked.
  ge->dragPoint = {500, 500};
  grAreaSelect(ge);
  EXPECT_TRUE(marked->flags[0] & F0_SELECTED);
  EXPECT_TRUE(unmarked->flags[0] & F0_SELECTED);
  EXPECT_FALSE(outside->flags[0] & F0_SELECTED);
  // With it, the marked ones inside are unmarked and the others marked.
  markPart(ge, unmarked, 1, 0);
  ge->pressFlags = kPressAdds;
  ge->dragStart = {500, 500};
  ge->dragPoint = {0, 0};
  grAreaSelect(ge);
  EXPECT_FALSE(marked->flags[0] & F0_SELECTED);
  EXPECT_TRUE(unmarked->flags[0] & F0_SELECTED);
  // A press arms the snapshot: the next change gives the marked things the drag-set bit.
  markPart(ge, nullptr, 1, 0);
  EXPECT_TRUE(ge->viewFlags & kSnapshotPending);
  markPart(ge, outside, 1, 0);
  EXPECT_FALSE(ge->viewFlags & kSnapshotPending);
  EXPECT_TRUE(unmarked->flags[0] & F0_SAVED_MARK);
  EXPECT_FALSE(marked->flags[0] & F0_SAVED_MARK);
  EXPECT_FALSE(outside->flags[0] & F0_SAVED_MARK);
  // Groups: the parent of a member at any depth, the branch marked down to it.
  thing* inner = makeThing(ge, GROUP, &ge->defAttr);
  thing* outer = makeThing(ge, GROUP, &ge->defAttr);
  thing* leaf = box(RECTANGLE, 0, 0, 10, 10);
  made.pop_back();
  tAddToGroup(ge, inner, leaf, -1);
  tAddToGroup(ge, outer, inner, -1);
  made.push_back(outer);
  EXPECT_EQ(getParent(ge, outer, leaf), inner);
  EXPECT_EQ(getParent(ge, leaf, leaf), nullptr);
  setBranchMarks(ge, outer, leaf);
  EXPECT_TRUE(outer->flags[0] & inner->flags[0] & F0_SELECTED);
  EXPECT_FALSE(leaf->flags[0] & F0_SELECTED);
  EXPECT_EQ(hasMarkedChildren(ge, outer), 0);
  clearAllMarks(ge, outer);
  EXPECT_FALSE(inner->flags[0] & F0_SELECTED);
}
