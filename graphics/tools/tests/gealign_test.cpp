// Alignment, spreading and exact transforms of the marked things of a page.
#include <gtest/gtest.h>

#include <vector>

#include "gealign.h"
#include "gemarks.h"
#include "getools.h"
#include "toolsfixture.h"

namespace {

class Align : public ToolsTest {
 protected:
  thing* marked(thing* t) {
    onPage(t);
    markPart(ge, t, 1, 0);
    return t;
  }
  thing* rect(int x0, int y0, int x1, int y1) { return marked(box(RECTANGLE, x0, y0, x1, y1, 1)); }
  static std::vector<Point> points(const thing* t) { return {t->paths[0].pts, t->paths[0].pts + t->paths[0].npts}; }
};

TEST_F(Align, EdgesMiddlesAndTextJustification) {
  thing* a = rect(100, 100, 200, 300);
  thing* b = rect(400, 500, 800, 600);
  thing* text = marked(makeThing(ge, TEXT, &ge->defAttr));
  text->extent = text->bounds = {150, 150, 250, 250};
  const struct {
    int code;
    int32_t aLeft, aTop, bLeft, bTop;
    int just;
  } rows[] = {
      // Each step starts where the one before left the things; the text thing is
      // part of the union but does not move.
      {kAlignLeft, 100, 100, 100, 500, 0},   {kAlignRight, 400, 100, 100, 500, 2},
      {kAlignCentre, 250, 100, 100, 500, 1}, {kAlignTop, 250, 100, 100, 100, 1},
      {kAlignBottom, 250, 100, 100, 200, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    new_align(ge, r.code, 1, 0);
    EXPECT_EQ(a->extent.left, r.aLeft);
    EXPECT_EQ(a->extent.top, r.aTop);
    EXPECT_EQ(b->extent.left, r.bLeft);
    EXPECT_EQ(b->extent.top, r.bTop);
    EXPECT_EQ(text->attr.w[TA_HOR_JUST], r.just);
  }
  EXPECT_EQ(ge->undoKind, 4);
  // A rectangle keeps its attributes.
  EXPECT_EQ(a->attr.w[TA_HOR_JUST], ge->defAttr.w[TA_HOR_JUST]);
}

TEST_F(Align, SpreadingAndPlacing) {
  // Equal centre distances with an immovable middle: the span is shared by all three
  // marks, so the last movable thing stops half-way.
  thing* a = rect(0, 0, 100, 100);
  thing* m = rect(300, 0, 400, 100);
  thing* c = rect(1000, 0, 1100, 100);
  m->flags[0] |= F0_LOCKED;
  new_align(ge, kSpreadX, 0, 0);
  EXPECT_EQ(a->extent.left, 0);
  EXPECT_EQ(m->extent.left, 300);
  EXPECT_EQ(c->extent.left, 500);
  m->flags[0] &= uint8_t(~F0_LOCKED);
  // Equal gaps between things of different sizes.
  thing* things[3] = {a, m, c};
  const int32_t at[3][2] = {{0, 100}, {150, 200}, {400, 600}};
  for (int i = 0; i < 3; i++) {
    const int32_t dx = at[i][0] - things[i]->extent.left;
    for (int k = 0; k < things[i]->paths[0].npts; k++) things[i]->paths[0].pts[k].x += dx;
    calcExtents(ge, things[i]);
  }
  m->paths[0].pts[1].x = m->paths[0].pts[2].x = 200;
  calcExtents(ge, m);
  new_align(ge, kGapsX, 0, 0);
  EXPECT_EQ(m->extent.left - a->extent.right, 125);
  EXPECT_EQ(c->extent.left - m->extent.right, 125);
  // Side by side, left to right; stacked, top to bottom.
  new_align(ge, kSideBySide, 0, 0);
  EXPECT_EQ(m->extent.left, a->extent.right);
  EXPECT_EQ(c->extent.left, m->extent.right);
  new_align(ge, kStacked, 0, 0);
  EXPECT_EQ(m->extent.top, a->extent.bottom);
  EXPECT_EQ(c->extent.top, m->extent.bottom);
}

TEST_F(Align, FlipsAndSizes) {
  thing* p = marked(make(POLYLINE, {{0, 0}, {100, 50}, {300, 10}}, 0));
  const std::vector<Point> before = points(p);
  new_align(ge, kFlipX, 0, 0);
  EXPECT_EQ(p->paths[0].pts[0].x, 300);
  new_align(ge, kFlipX, 0, 0);
  const std::vector<Point> after = points(p);
  for (size_t i = 0; i < before.size(); i++) {
    EXPECT_EQ(after[i].x, before[i].x);
    EXPECT_EQ(after[i].y, before[i].y);
  }
  // Shrinking a thing under 10 device units wide leaves it alone; growing and
  // shrinking a larger one go by tenths and ninths.
  thing* narrow = box(RECTANGLE, 1000, 1000, 1008, 1100, 1);
  made.pop_back();
  onPage(narrow);
  markPart(ge, p, 1, 0);
  markPart(ge, narrow, 1, 0);
  new_align(ge, kShrink, 0, 0);
  EXPECT_EQ(narrow->extent.right - narrow->extent.left, 8);
  markPart(ge, narrow, 1, 0);
  thing* big = rect(0, 0, 900, 900);
  markPart(ge, big, 1, 0);  // the only one marked
  markPart(ge, big, 1, 0);
  new_align(ge, kGrow, 0, 0);
  EXPECT_EQ(big->extent.right - big->extent.left, 1000);
  // Square to the height about the centre.
  new_align(ge, kHeightToWidth, 0, 0);
  EXPECT_EQ(big->extent.bottom - big->extent.top, 1000);
}

TEST_F(Align, RotationStopsAtAUserObject) {
  thing* first = rect(0, 0, 200, 100);
  thing* udo = rect(1000, 0, 1200, 100);
  thing* third = rect(2000, 0, 2200, 100);
  udo->flags[0] |= 0x01;
  GeTransform& x = ge->cvt.xform;
  x.flags = kXformRotate;
  x.rotA = 0, x.rotB = 1, x.rotD = 1;  // a quarter turn
  new_align(ge, kRotateBy, 0, 0);
  EXPECT_EQ(first->extent.right - first->extent.left, 100);
  EXPECT_NEAR(first->extent.bottom - first->extent.top, 200, 1);  // rounding half up
  EXPECT_EQ(udo->extent.right - udo->extent.left, 200);
  EXPECT_EQ(third->extent.right - third->extent.left, 200);
}

TEST_F(Align, ScaleCheckDropsAnOverflowingScale) {
  const int32_t wide[4] = {0, 0, 2000000000, 100};
  GeTransform& x = ge->cvt.xform;
  x.scaleNumX = 3, x.scaleDenX = 2, x.scaleNumY = 3, x.scaleDenY = 2;
  EXPECT_EQ(scaleCheck(ge, wide), 1);
  EXPECT_EQ(x.scaleNumX, 1);
  EXPECT_EQ(x.scaleDenX, 1);
  EXPECT_EQ(x.scaleNumY, 3);
  for (int code = 0; code <= 22; code++)
    EXPECT_EQ(needs_scale_check(ge, code), code == 12 || code == 13 || code == 20 || code == 21) << code;
}

}  // namespace
