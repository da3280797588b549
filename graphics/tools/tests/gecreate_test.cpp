// The creation tools driven as the shell drives them (press, motion, release) on a
// document without a window; what they make is written by the codec and read back
// into a fresh document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtview.h"
#include "gecreate.h"
#include "gemarks.h"
#include "gestroke.h"
#include "kgwrite.h"
#include "mlread.h"
#include "toolsfixture.h"

namespace {

struct Shape {
  const char* what;
  GeToolFn tool;
  Point from, to;
  bool constrain;
  int kind;  // -1: nothing is made
  std::vector<Point> path;
  Extent extent;
  int32_t data[3];  // radii, or sides, start and end
};

class Create : public ToolsTest {
 protected:
  void drag(GeToolFn tool, Point from, Point to) {
    ge->dragStart = ge->dragPoint = from;
    tool(ge, 1);
    ge->downFlags &= uint8_t(~0x01);  // the shell clears it after the press
    ge->dragPoint = to;
    tool(ge, 2);
    tool(ge, 0);
  }
  // A click as the shell gives it: a press and a release at one point, the click count
  // set for the second click of a double click.
  void click(GeToolFn tool, Point at, bool second = false) {
    ge->clickFlags = second ? 0x01 : 0;
    ge->dragStart = ge->dragPoint = ge->prevPoint = at;
    tool(ge, 1);
    ge->downFlags &= uint8_t(~0x01);  // the shell clears it after the press
    tool(ge, 0);
  }
  GroupData* page() { return geMembers(ge->paintList); }
  thing* last() { return page()->count ? page()->members[page()->count - 1] : nullptr; }
  // The page written by the codec and read back into a fresh document: the things
  // read, their points taken back to this document's origin.
  struct Read {
    int kind;
    std::vector<Point> path, ctl;
    int32_t data[3];
  };
  std::vector<Read> roundTrip() {
    CvtState st;
    mlInit(ge, &st);
    uint8_t* buffer = nullptr;
    int length = 0;
    EXPECT_EQ(grWrite(ge, &st, &buffer, &length), 0);
    std::string text(reinterpret_cast<char*>(buffer), size_t(length));
    gfree(ge, buffer);
    mlCleanupCvt(ge, &st);
    GE fresh{};
    CvtState in;
    mlInit(&fresh, &in);
    in.fileName = nullptr;
    in.inSize = int(text.size());
    EXPECT_EQ(grRead(&fresh, &in, text.c_str(), 0), 0);
    std::vector<Read> out;
    const int32_t dx = ge->pageOriginX - fresh.pageOriginX, dy = ge->pageOriginY - fresh.pageOriginY;
    for (int i = 0; GroupData* g = geMembers(fresh.paintList); i++) {
      if (i >= g->count) break;
      thing* t = g->members[i];
      Read r{t->kind, {}, {}, {0, 0, 0}};
      for (int k = 0; t->paths && k < t->paths[0].npts; k++)
        r.path.push_back({t->paths[0].pts[k].x + dx, t->paths[0].pts[k].y + dy});
      for (int k = 0; t->paths && k < t->paths[0].nctl; k++)
        r.ctl.push_back({t->paths[0].ctl[k].x + dx, t->paths[0].ctl[k].y + dy});
      if (t->kind == RECTANGLE) r.data[0] = static_cast<RectData*>(t->data)->radiusX, r.data[1] = static_cast<RectData*>(t->data)->radiusY;
      if (t->kind == ELLIPSE) {
        auto* e = static_cast<EllData*>(t->data);
        r.data[0] = e->sides, r.data[1] = e->startAngle, r.data[2] = e->endAngle;
      }
      out.push_back(r);
    }
    mlCleanupCvt(&fresh, &in);
    mlFreeDocument(&fresh);
    return out;
  }
};

bool same(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(Create, ShapeToolsMakeTheirThingsFromTheDrag) {
  const Shape shapes[] = {
      {"rectangle up", doRect, {100, 100}, {300, 50}, false, RECTANGLE,
       {{100, 100}, {300, 100}, {300, 50}, {100, 50}, {100, 100}}, {100, 50, 300, 100}, {0, 0, 0}},
      {"rectangle click", doRect, {100, 100}, {100, 100}, false, -1, {}, {}, {}},
      {"rectangle flat", doRect, {100, 100}, {400, 100}, false, -1, {}, {}, {}},
      {"horizontal line", doLine, {100, 100}, {400, 100}, false, LINE, {{100, 100}, {400, 100}}, {100, 100, 400, 100},
       {}},
      {"line click", doLine, {5, 5}, {5, 5}, false, -1, {}, {}, {}},
      {"rounded 10 x 3", doRRect, {0, 0}, {10, 3}, false, RECTANGLE,
       {{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 0}}, {0, 0, 10, 3}, {2, 0, 0}},
      {"constrained ellipse", doEll, {0, 0}, {200, -50}, true, ELLIPSE,
       {{0, 0}, {200, 0}, {200, -200}, {0, -200}, {0, 0}}, {0, -200, 200, 0}, {0, 0, 3600}},
      {"octagon", doCircle, {1000, 1000}, {2000, 1500}, false, ELLIPSE,
       {{1000, 1000}, {2000, 1000}, {2000, 1500}, {1000, 1500}, {1000, 1000}}, {1000, 1000, 2000, 1500},
       {8, 0, 3600}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    const int before = page()->count;
    ge->aidFlags = s.constrain ? kAidConstrain : 0;
    ge->tool = 4;
    drag(s.tool, s.from, s.to);
    if (s.kind < 0) {
      EXPECT_EQ(page()->count, before);
      continue;
    }
    ASSERT_EQ(page()->count, before + 1);
    thing* t = last();
    EXPECT_EQ(t->kind, s.kind);
    ASSERT_EQ(t->npaths, 1);
    EXPECT_TRUE(same({t->paths[0].pts, t->paths[0].pts + t->paths[0].npts}, s.path));
    EXPECT_EQ(t->paths[0].nctl, 0);
    EXPECT_EQ(t->extent.left, s.extent.left);
    EXPECT_EQ(t->extent.top, s.extent.top);
    EXPECT_EQ(t->extent.right, s.extent.right);
    EXPECT_EQ(t->extent.bottom, s.extent.bottom);
    EXPECT_EQ(ge->aidFlags & kAidConstrain, 0);
    // The pointer tool is back, and the new thing is the only one marked.
    EXPECT_EQ(ge->tool, 0);
    EXPECT_EQ(ge->markCount, 1);
    EXPECT_TRUE(t->flags[0] & F0_SELECTED);
    EXPECT_EQ(ge->lastMade, t);
    EXPECT_EQ(ge->newThing, nullptr);
    EXPECT_EQ(ge->textCursor[0], (s.extent.left + s.extent.right) / 2);
  }
  // What the page holds survives the codec: paths and kind data.
  const std::vector<Read> read = roundTrip();
  ASSERT_EQ(read.size(), 5u);
  int k = 0;
  for (const Shape& s : shapes) {
    if (s.kind < 0) continue;
    SCOPED_TRACE(s.what);
    const Read& r = read[size_t(k++)];
    EXPECT_EQ(r.kind, s.kind);
    EXPECT_TRUE(same(r.path, s.path));
    if (s.kind != LINE) {
      for (int i = 0; i < (s.kind == RECTANGLE ? 2 : 3); i++) EXPECT_EQ(r.data[i], s.data[i]) << i;
    }
  }
}

TEST_F(Create, AddBitKeepTheToolAndTheToolChoice) {
  drag(doRect, {0, 0}, {100, 100});
  thing* first = last();
  // With the add bit the earlier thing stays marked; with the keep-tool preference
  // the tool chosen last comes back.
  ge->pressFlags = kPressAdds;
  ge->prefFlags |= kPrefKeepTool;
  markPrim(ge, 5, 1);
  drag(doEll, {200, 200}, {300, 300});
  EXPECT_EQ(ge->markCount, 2);
  EXPECT_TRUE(first->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->tool, 5);
  // Without the add bit a new thing clears the selection.
  ge->pressFlags = 0;
  drag(doLine, {0, 0}, {10, 10});
  EXPECT_EQ(ge->markCount, 1);
  EXPECT_FALSE(first->flags[0] & F0_SELECTED);
  // Each creation is one undo step of kind 1.
  EXPECT_EQ(ge->undoKind, 1);
}

TEST_F(Create, ToolChoiceAndTheToolTable) {
  ge->libCount = 2;
  ge->modeFlags = kGeModePath;
  markPrim(ge, 15, 0);
  EXPECT_EQ(ge->tool, 15);
  EXPECT_EQ(ge->chosenTool, 15);
  EXPECT_EQ(ge->modeFlags & kGeModePath, 0);
  for (int bad : {16, -1, 400}) {
    markPrim(ge, bad, 0);
    EXPECT_EQ(ge->tool, 0) << bad;
  }
  EXPECT_EQ(geToolFunction(4), doRect);
  EXPECT_EQ(geToolFunction(9), doCircle);
  EXPECT_EQ(geToolFunction(40), doUDO);
  EXPECT_STREQ(gr_tool_names[13], "formatted_text_tool");
  // A text tool takes the text location as its drag.
  ge->textCursor[0] = 70, ge->textCursor[1] = 80;
  markPrim(ge, 13, 0);
  EXPECT_EQ(ge->dragStart.x, 70);
  EXPECT_EQ(ge->dragPoint.y, 80);
}

TEST_F(Create, MirroredArcs) {
  struct {
    int s, e, axis, s1, e1;
  } rows[] = {{0, 900, 1800, 900, 1800}, {0, 900, 3600, 2700, 3600}, {2700, 3000, 0, 600, 900}};
  for (auto r : rows) {
    int s = r.s, e = r.e;
    ellFlip(ge, &s, &e, r.axis);
    EXPECT_EQ(s, r.s1);
    EXPECT_EQ(e, r.e1);
  }
}

TEST_F(Create, NewThingsTakeTheCurrentAttributes) {
  ge->curAttr = ge->defAttr;
  taSet(ge->curAttr, TA_MARKER, 3);
  taSet(ge->curAttr, TA_THICKNESS, 20);
  ge->prefFlags |= kPrefImageNoLine;
  const int id = ge->nextThingId;
  thing* stroke = made.emplace_back(geMakePrim(ge, STROKE));
  thing* image = made.emplace_back(geMakePrim(ge, IMAGE));
  thing* rect = made.emplace_back(geMakePrim(ge, RECTANGLE));
  EXPECT_EQ(stroke->attr.w[TA_MARKER], 0);
  EXPECT_EQ(stroke->attr.w[TA_THICKNESS], 20);
  EXPECT_EQ(image->attr.w[TA_THICKNESS], 0);
  EXPECT_EQ(rect->attr.w[TA_MARKER], 3);
  EXPECT_EQ(rect->id, id + 2);
  EXPECT_EQ(ge->newThing, rect);
  ge->newThing = nullptr;
  // A presentation's new things are marked for its colour scheme.
  ge->docKind = 2;
  ge->presView = 1;
  thing* slide = made.emplace_back(geMakePrim(ge, LINE));
  EXPECT_TRUE(slide->flags[0] & F0_RECOLOR);
  ge->presView = 4;
  thing* handout = made.emplace_back(geMakePrim(ge, LINE));
  EXPECT_FALSE(handout->flags[0] & F0_RECOLOR);
  ge->newThing = nullptr;
}

TEST_F(Create, LibraryParts) {
  // Entry 0 a 100 x 50 rectangle in a group of its own; entry 1 a chart.
  thing* part = box(RECTANGLE, 0, 0, 100, 50);
  made.pop_back();
  thing* group = makeThing(ge, GROUP, &ge->defAttr);
  tAddToGroup(ge, group, part, -1);
  calcExtents(ge, group);
  thing* chart = box(RECTANGLE, 0, 0, 40, 40);
  made.pop_back();
  chart->flags[0] |= 0x01;
  ge->udos = static_cast<UserObject*>(gloc(ge, 2 * sizeof(UserObject)));
  ge->udos[0] = {group, 0, nullptr};
  ge->udos[1] = {chart, 0, nullptr};
  ge->udoCount = ge->libCount = 2;  // the document releases its library
  // A part that is not a chart needs a drag.
  markPrim(ge, 14, 1);
  drag(doUDO, {500, 500}, {500, 500});
  EXPECT_EQ(page()->count, 0);
  // Dragged up and to the left: stretched into the box and mirrored; the group shell
  // goes and the member is placed and marked.
  drag(doUDO, {1000, 1000}, {800, 900});
  ASSERT_EQ(page()->count, 1);
  thing* t = last();
  EXPECT_EQ(t->kind, RECTANGLE);
  EXPECT_EQ(t->extent.left, 800);
  EXPECT_EQ(t->extent.top, 900);
  EXPECT_EQ(t->extent.right, 1000);
  EXPECT_EQ(t->extent.bottom, 1000);
  EXPECT_EQ(t->paths[0].pts[0].x, 1000);
  EXPECT_EQ(t->paths[0].pts[2].y, 900);
  EXPECT_TRUE(t->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->tool, 0);
  // A chart is placed by a click, its corner on the grid below the click's corner.
  ge->stateFlags |= kStateGrid;
  ge->cvt.gridSpacing = 100;
  markPrim(ge, 15, 1);
  drag(doUDO, {1290, 1230}, {1290, 1230});
  ASSERT_EQ(page()->count, 2);
  t = last();
  EXPECT_EQ(t->extent.left, 1300);
  EXPECT_EQ(t->extent.top, 1200);
  EXPECT_EQ(t->extent.right, 1340);
  // A chart is not a single-member group: it is not marked.
  EXPECT_FALSE(t->flags[0] & F0_SELECTED);
}

TEST_F(Create, PathToolsClickByClick) {
  // A polyline dragged from A to B, clicked at C, closed on A within the aperture.
  drag(doPoly, {100, 100}, {300, 50});
  click(doPoly, {600, 400});
  click(doPoly, {130, 120});
  ASSERT_EQ(page()->count, 1);
  EXPECT_EQ(ge->downThing, nullptr);
  EXPECT_TRUE(last()->flags[0] & F0_SELECTED);
  // A polyline ended by a double click: its second release adds no point.
  drag(doPoly, {1000, 1000}, {1500, 1000});
  click(doPoly, {1500, 1800});
  click(doPoly, {1500, 1800}, true);
  ASSERT_EQ(page()->count, 2);
  // A polyline finished while it has only its first point is dropped.
  click(doPoly, {5000, 5000});
  doPoly(ge, 4);
  EXPECT_EQ(page()->count, 2);
  EXPECT_EQ(ge->newThing, nullptr);
  // A curve through three points, finished from outside.
  click(doCurve, {0, 0});
  click(doCurve, {1000, 0});
  click(doCurve, {1000, 1000});
  doCurve(ge, 4);
  ASSERT_EQ(page()->count, 3);
  // A freehand stroke, a motion that does not move adding nothing; one that never
  // moves is dropped.
  ge->dragStart = ge->dragPoint = ge->prevPoint = {0, 0};
  doStrok(ge, 1);
  for (Point p : std::vector<Point>{{10, 0}, {10, 0}, {20, 5}}) {
    ge->prevPoint = ge->dragPoint;
    ge->dragPoint = p;
    doStrok(ge, 2);
  }
  doStrok(ge, 0);
  click(doStrok, {70, 70});
  EXPECT_EQ(page()->count, 4);
  EXPECT_EQ(ge->tool, 0);
  const std::vector<Read> read = roundTrip();
  ASSERT_EQ(read.size(), 4u);
  const struct {
    int kind;
    std::vector<Point> path, ctl;
  } expected[] = {
      {POLYLINE, {{100, 100}, {300, 50}, {600, 400}, {100, 100}}, {}},
      {POLYLINE, {{1000, 1000}, {1500, 1000}, {1500, 1800}}, {}},
      {POLYLINE, {{0, 0}, {1000, 0}, {1000, 1000}}, {{600, 0}, {800, -200}, {1200, 200}, {1120, 520}}},
      {STROKE, {{0, 0}, {10, 0}, {20, 5}}, {}},
  };
  for (size_t i = 0; i < read.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].kind, expected[i].kind);
    EXPECT_TRUE(same(read[i].path, expected[i].path));
    EXPECT_TRUE(same(read[i].ctl, expected[i].ctl));
  }
}

}  // namespace
