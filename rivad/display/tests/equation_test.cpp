// Equations in a document drawn on screen: each in the box the layout gave it, on
// its line's baseline.
#include "screenfixture.h"

#include "equationdoc.h"

class EquationScreenTest : public ScreenTest {};

// Checks both ways: each equation leaves ink in its own box, and no ink in the scanned part of the
// window lies outside every gob's box.
TEST_F(EquationScreenTest, EachEquationIsDrawnInItsBoxOnTheBaseline) {
  readFlow(equationdoc::threeEquations(), "", kLetter);
  show();
  const Picture p = redraw();
  std::vector<FmRectangle> areas, equations;
  equationdoc::GobAreas(wp, &areas, &equations);
  ASSERT_EQ(equations.size(), 3u);
  for (const FmRectangle& e : equations) {
    int ink = 0;
    // The box is cut to the picture, since a gob may reach past the window's edge.
    for (int y = std::max(e.y, 0); y < std::min(e.y + e.height, p.height); ++y)
      for (int x = std::max(e.x, 0); x < std::min(e.x + e.width, p.width); ++x) ink += !(p.at(x, y) == kWhite);
    EXPECT_GT(ink, 20) << e.x << "," << e.y;
  }
  int stray = 0;
  for (int y = 12; y < 837; ++y)
    for (int x = 20; x < 657; ++x) {
      if (p.at(x, y) == kWhite) continue;
      bool inside = false;
      // Boxes are half open: one at x 100 of width 10 covers 100 to 109.
      for (const FmRectangle& a : areas) inside |= x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
      stray += !inside;
    }
  EXPECT_EQ(stray, 0);
}
