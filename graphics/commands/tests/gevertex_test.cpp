// Reshaping paths by vertices, sides and control points, and the modes that put a
// marked thing into reshape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geedit.h"
#include "gemarks.h"
#include "gepoint.h"
#include "gecreate.h"
#include "gevertex.h"
#include "toolsfixture.h"

namespace {

GePathCopy pathOf(std::vector<Point> pts, std::vector<Point> ctl = {}) { return {std::move(pts), std::move(ctl)}; }

std::string text(const std::vector<Point>& v) {
  std::string s;
  for (const Point& p : v) s.append(1, '(').append(std::to_string(p.x) + "," + std::to_string(p.y) + ")");
  return s;
}

const std::vector<Point> kTriangle = {{0, 0}, {100, 0}, {50, 100}, {0, 0}};
const std::vector<Point> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
const std::vector<Point> kOpen4 = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};

TEST(PathEdits, DeletingVerticesAndSides) {
  struct Case {
    const char* what;
    std::vector<Point> pts;
    bool side;
    int index;
    bool changed;
    const char* after;
    const char* tail;
  } cases[] = {
      {"closed triangle keeps its three vertices", kTriangle, false, 1, false, "(0,0)(100,0)(50,100)(0,0)", ""},
      {"closed quadrilateral becomes a closed triangle", kSquare, false, 2, true, "(0,0)(100,0)(0,100)(0,0)", ""},
      {"vertex 0 of a closed path: it starts at the old second point", kSquare, false, 0, true,
       "(100,0)(100,100)(0,100)(100,0)", ""},
      {"an open path's last vertex", kOpen4, false, 3, true, "(0,0)(100,0)(200,0)", ""},
      {"an open path of two points keeps them", {{0, 0}, {5, 5}}, false, 0, false, "(0,0)(5,5)", ""},
      {"the middle side of an open path splits it", kOpen4, true, 2, true, "(0,0)(100,0)", "(200,0)(300,0)"},
      {"the middle side of a closed square opens it at the side's end", kSquare, true, 2, true,
       "(100,100)(0,100)(0,0)(100,0)", ""},
      {"the first side", kOpen4, true, 1, true, "(100,0)(200,0)(300,0)", ""},
      {"side 0 is no side", kOpen4, true, 0, false, "(0,0)(100,0)(200,0)(300,0)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GePathCopy p = pathOf(c.pts), tail;
    EXPECT_EQ(c.side ? geDelSeg(p, c.index, &tail) : geDelVertex(p, c.index), c.changed);
    EXPECT_EQ(text(p.pts), c.after);
    EXPECT_EQ(text(tail.pts), c.tail);
  }
}

TEST(PathEdits, ControlsFollowTheirPoints) {
  // A straight open path of four points: a control added at inner vertex 2 makes the
  // 2 (n - 1) controls, each on its point, and the drag moves the incoming one only.
  GePathCopy p = pathOf(kOpen4);
  const int c = geAddCtl(p, 2);
  ASSERT_EQ(p.ctl.size(), 6u);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(text(p.ctl), "(0,0)(100,0)(100,0)(200,0)(200,0)(300,0)");
  geMoveCtl(p, c, {210, 50});
  EXPECT_EQ(text(p.ctl), "(0,0)(100,0)(100,0)(210,50)(200,0)(300,0)");
  // That control in use, the outgoing one is taken next.
  EXPECT_EQ(geAddCtl(p, 2), 4);
  EXPECT_EQ(geAddCtl(p, 0), 0);
  EXPECT_EQ(geAddCtl(p, 3), 5);
  // Deleting it puts it back on its point.
  EXPECT_TRUE(geDelCtl(p, 3));
  EXPECT_EQ(p.ctl[3].x, 200);
  EXPECT_EQ(p.ctl[3].y, 0);

  // A vertex of a closed curved square moved by (10, 0): its controls move with it
  // and the closing point stays the first.
  GePathCopy sq = pathOf(kSquare);
  geAddCtl(sq, 1);
  geMoveVertex(sq, 0, {10, 0});
  EXPECT_EQ(text(sq.pts), "(10,0)(100,0)(100,100)(0,100)(10,0)");
  EXPECT_EQ(sq.ctl.front().x, 10);
  EXPECT_EQ(sq.ctl.back().x, 10);
  geMoveVertex(sq, 2, {110, 100});
  EXPECT_EQ(sq.ctl[3].x, 110);
  EXPECT_EQ(sq.ctl[4].x, 110);
  EXPECT_EQ(sq.ctl[2].x, 100);

  // A side moved with its neighbouring controls; a new vertex splits a side.
  GePathCopy open = pathOf(kOpen4);
  geAddCtl(open, 1);
  geMoveSeg(open, 2, 0, 10);
  EXPECT_EQ(text(open.pts), "(0,0)(100,10)(200,10)(300,0)");
  EXPECT_EQ(text(open.ctl), "(0,0)(100,10)(100,10)(200,10)(200,10)(300,0)");
  EXPECT_TRUE(geAddVertex(open, 1, {50, 50}));
  EXPECT_EQ(text(open.pts), "(0,0)(50,50)(100,10)(200,10)(300,0)");
  EXPECT_EQ(text(open.ctl), "(0,0)(50,50)(50,50)(100,10)(100,10)(200,10)(200,10)(300,0)");
  EXPECT_FALSE(geAddVertex(open, 0, {1, 1}));
}

class Reshape : public ToolsTest {
 protected:
  std::string pointsOf(thing* t, int k = 0) {
    return text(std::vector<Point>(t->paths[k].pts, t->paths[k].pts + t->paths[k].npts));
  }
  void press(Point p) {
    ge->dragStart = ge->dragPoint = ge->prevPoint = p;
    ge->clickFlags = 0;
    doPoint(ge, 1);
  }
};

TEST_F(Reshape, OutlineReshapeOfARectangleAndDragsOfItsVertices) {
  thing* r = onPage(box(RECTANGLE, 1000, 1000, 2000, 2000));
  markPart(ge, r, 1, 0);
  EXPECT_EQ(polyShape(ge), 1);
  EXPECT_EQ(r->kind, POLYLINE);
  EXPECT_TRUE(r->flags[0] & kPointEdit);
  EXPECT_EQ(pointsOf(r), "(1000,1000)(2000,1000)(2000,2000)(1000,2000)(1000,1000)");
  EXPECT_EQ(ge->undoKind, 4);
  // A vertex dragged moves that point only.
  press({2000, 2000});
  EXPECT_EQ(ge->downHandle, kHandleVertex);
  ge->dragPoint = {2500, 2200};
  doPoint(ge, 2);
  doPoint(ge, 0);
  EXPECT_EQ(pointsOf(r), "(1000,1000)(2000,1000)(2500,2200)(1000,2000)(1000,1000)");
  EXPECT_EQ(r->extent.right, 2500);
  // A press and release without motion changes nothing.
  press({2000, 1000});
  doPoint(ge, 0);
  EXPECT_EQ(pointsOf(r), "(1000,1000)(2000,1000)(2500,2200)(1000,2000)(1000,1000)");
  // In Delete Mode a click on a vertex removes it.
  ge->editMode = 2;
  press({2000, 1000});
  doPoint(ge, 0);
  EXPECT_EQ(pointsOf(r), "(1000,1000)(2500,2200)(1000,2000)(1000,1000)");
  ge->editMode = 0;
  // The second call leaves reshape mode and clears the selection.
  EXPECT_EQ(polyShape(ge), 0);
  EXPECT_FALSE(ge->modeFlags & kGeModePath);
}

TEST_F(Reshape, EllipseReshapeNeedsAMarkedEllipseAndRotationASelection) {
  thing* r = onPage(box(RECTANGLE, 1000, 1000, 2000, 2000));
  markPart(ge, r, 1, 0);
  ellShape(ge);
  EXPECT_EQ(r->kind, RECTANGLE);
  EXPECT_FALSE(r->flags[0] & kPointEdit);
  unMarkAll(ge);
  EXPECT_EQ(setRot(ge), 1);
  EXPECT_FALSE(ge->modeFlags & 0x08);
  // Too large to rotate: rotate mode is not entered.
  thing* big = onPage(box(RECTANGLE, 0, 0, 24000, 100));
  markPart(ge, big, 1, 0);
  EXPECT_EQ(setRot(ge), 0);
  EXPECT_FALSE(ge->modeFlags & 0x08);
  unMarkAll(ge);
  markPart(ge, r, 1, 0);
  setRot(ge);
  EXPECT_TRUE(ge->modeFlags & 0x08);
}

}  // namespace

namespace {

class Arc : public ToolsTest {
 protected:
  // A circle of radius 1000 about (1000, 1000) with its arc from `start` to `end`.
  thing* circle(int32_t start, int32_t end) {
    thing* t = onPage(make(ELLIPSE, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}));
    auto* e = static_cast<EllData*>(t->data);
    e->startAngle = start, e->endAngle = end;
    t->extent = {0, 0, 2000, 2000};
    return t;
  }
  // The arc's end handle (or its start) dragged through the points.
  void dragHandle(thing* t, int handle, std::vector<Point> through) {
    ge->downThing = t;
    ge->downIndex = handle;
    ge->dragStart = ge->dragPoint = ge->prevPoint = through.front();
    shapeEll(ge, 1);
    for (const Point& p : through) {
      ge->prevPoint = ge->dragPoint;
      ge->dragPoint = p;
      shapeEll(ge, 2);
    }
    shapeEll(ge, 0);
  }
  const EllData* data(thing* t) { return static_cast<const EllData*>(t->data); }
};

TEST_F(Arc, AnglesStayInOrder) {
  const struct {
    int32_t start, end, wantStart, wantEnd;
  } cases[] = {{3700, 4000, 100, 400}, {100, 50, 100, 3650}, {0, 3700, 0, 100}, {900, 4600, 900, 1000}};
  for (const auto& c : cases) {
    thing* t = circle(c.start, c.end);
    ellFix(ge, t);
    EXPECT_EQ(data(t)->startAngle, c.wantStart) << c.start << " " << c.end;
    EXPECT_EQ(data(t)->endAngle, c.wantEnd) << c.start << " " << c.end;
  }
  EXPECT_EQ(geArcAngle(ge, 0, -10, 1, 1), 0);
  EXPECT_EQ(geArcAngle(ge, 10, 0, 1, 1), 900);
  EXPECT_EQ(geArcAngle(ge, 0, 10, 1, 1), 1800);
}

TEST_F(Arc, AHandleDraggedPastTheOtherSwapsAndAFullTurnCloses) {
  // The end of a quarter arc dragged clockwise round past its start.
  thing* t = circle(0, 900);
  const double r = 1000;
  auto at = [&](double tenths) {
    const double a = tenths * M_PI / 1800;
    return Point{int32_t(std::lround(1000 + r * std::sin(a))), int32_t(std::lround(1000 - r * std::cos(a)))};
  };
  dragHandle(t, 2, {at(900), at(1800), at(2700), at(3500), at(100)});
  EXPECT_EQ(data(t)->startAngle, 100);
  EXPECT_EQ(data(t)->endAngle, 3600);
  // Released a half degree short of a full turn, the ellipse is whole again.
  thing* u = circle(0, 900);
  dragHandle(u, 2, {at(900), at(1800), at(2700), at(3595)});
  EXPECT_EQ(data(u)->startAngle, 0);
  EXPECT_EQ(data(u)->endAngle, 3600);
}

}  // namespace
