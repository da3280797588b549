// Snapping of the pointer: the grid's half-spacing rule, the guides taking the
// axis they snap from the grid, and sticky points on outlines, vertices and centres,
// never on hidden things or the thing being dragged.
#include <gtest/gtest.h>

#include "gesnap.h"
#include "toolsfixture.h"

namespace {

class Snap : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    ge->pageOriginX = ge->pageOriginY = 0;
    ge->cvt.gridSpacing = 250;
    ge->aidFlags = 0x08;
  }
  Point snapped(Point p) {
    ge->dragPoint = p;
    setPoint(ge);
    return ge->dragPoint;
  }
};

}  // namespace

TEST_F(Snap, GridGoesToTheNextLinePastHalfASpacing) {
  ge->stateFlags = 0x40;
  struct Case {
    int32_t x, want;
  } cases[] = {{376, 500}, {375, 250}, {250, 250}, {124, 0}, {126, 250}, {-126, -250}, {-124, 0}};
  for (const Case& c : cases) EXPECT_EQ(snapped({c.x, 250}).x, c.want) << c.x;
  // Not without the press's snapping bit, nor for a press that asks for none.
  ge->clickFlags = 0x08;
  EXPECT_EQ(snapped({376, 250}).x, 376);
  ge->clickFlags = 0;
  ge->aidFlags = 0;
  EXPECT_EQ(snapped({376, 250}).x, 376);
}

TEST_F(Snap, GuidesTakeTheirAxisFromTheGrid) {
  ge->stateFlags = 0x40;
  ge->aidFlags = 0x08 | 0x02;
  const int32_t gx = gr_get_x_guide(ge), gy = gr_get_y_guide(ge);
  // Within 180 units (twice the aperture) of the horizontal guide: y on it, x to the grid.
  const Point p = snapped({376, gy + 170});
  EXPECT_EQ(p.y, gy);
  EXPECT_EQ(p.x, 500);
  // A box's low edge wins over its middle, though the middle is nearer.
  const int32_t box[4] = {gx - 100, 0, gx + 150, 10};
  int32_t shift = 0;
  EXPECT_EQ(x_guided(ge, box, &shift), 1);
  EXPECT_EQ(shift, 100);
  const int32_t far[4] = {gx + 500, 0, gx + 900, 10};
  EXPECT_EQ(x_guided(ge, far, &shift), 0);
}

TEST_F(Snap, StickyPoints) {
  ge->stateFlags = 0x80;  // the aperture becomes half the grid: 125
  thing* hollow = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  thing* filled = onPage(box(RECTANGLE, 2000, 0, 3000, 1000, 5));
  thing* path = onPage(make(POLYLINE, {{5000, 0}, {6000, 0}, {6000, 1000}}));
  struct Case {
    const char* what;
    Point p, want;
  } cases[] = {
      {"onto the outline", {500, 60}, {500, 0}},
      {"onto an unfilled thing's centre", {540, 560}, {500, 500}},
      {"inside a filled thing: unchanged, even near its centre", {2540, 560}, {2540, 560}},
      {"onto a path's vertex before its segment", {5950, 60}, {6000, 0}},
      {"nothing near", {4000, 3000}, {4000, 3000}},
  };
  for (const Case& c : cases) {
    ge->stuckThing = nullptr;
    const Point got = snapped(c.p);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
  }
  EXPECT_EQ(ge->stuckThing, nullptr);
  // Hidden things and the thing being dragged never attract the pointer.
  hollow->flags[0] |= F0_HIDDEN;
  ge->downThing = path;
  for (Point p : {Point{500, 60}, Point{5950, 60}}) {
    ge->stuckThing = nullptr;
    EXPECT_EQ(snapped(p).y, 60);
  }
  (void)filled;
  ge->downThing = nullptr;
}
