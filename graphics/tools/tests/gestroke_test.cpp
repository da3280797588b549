// Rubber bands on a device that records the exclusive-or lines and texts it is
// given: each tool's band at a drag, squares and rounded corners, curve bands, the
// read-outs in inches and centimetres, and bands and read-outs taken off again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gedevice.h"
#include "gestroke.h"
#include "toolsfixture.h"

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
bool operator<(const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

namespace {

std::vector<std::vector<Point>> lines;
std::vector<std::pair<Point, std::string>> texts;

class Bands : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    GeDevice device{};
    device.ppLine = [](GE*, void*, int n, const Point* p) { lines.emplace_back(p, p + n); };
    device.ppText = [](GE*, void*, int x, int y, const char* t, int n) { texts.push_back({{x, y}, {t, size_t(n)}}); };
    windowOn(device);
    lines.clear();
    texts.clear();
  }
  // The shell's drive of a drag: the press, motions through the points, the release.
  void drag(std::vector<Point> at) {
    ge->dragPoint = ge->prevPoint = at[0];
    echoStroke(ge, 1);
    for (size_t i = 1; i < at.size(); i++) {
      ge->prevPoint = ge->dragPoint;
      ge->dragPoint = at[i];
      echoStroke(ge, 2);
    }
    ge->prevPoint = ge->dragPoint;
    echoStroke(ge, 0);
  }
  // Every line drawn an even number of times: the screen is as it was.
  static bool allTakenOff() {
    std::map<std::vector<Point>, int> n;
    for (auto& l : lines) n[l]++;
    for (auto& [l, count] : n)
      if (count % 2) return false;
    std::map<std::pair<Point, std::string>, int> t;
    for (auto& x : texts) t[x]++;
    for (auto& [x, count] : t)
      if (count % 2) return false;
    return true;
  }
};

}  // namespace

TEST_F(Bands, ToolBandsAndWhoSeesTheMotions) {
  struct Case {
    int tool;
    bool constrain;
    int job, follows;
  } cases[] = {{2, false, kStkHVLine, 0}, {4, false, kStkRect, 0}, {4, true, kStkSquare, 0},
               {5, true, kStkCircle, 0},  {6, false, kStkPen, 1},  {8, false, kStkRoundedRect, 0},
               {9, true, kStkRegularSquarePoly, 0}, {10, false, kStkOneCurve, 0}, {1, false, kStkNone, 1},
               {20, false, kStkRect, 0}};
  for (const Case& c : cases) {
    ge->tool = c.tool;
    ge->aidFlags = c.constrain ? kAidConstrain : 0;
    resetStrokeHandler(ge);
    EXPECT_EQ(ge->strokeJob, c.job) << c.tool;
    EXPECT_EQ(echoStroke(ge, 2), c.follows) << "a motion reaches the tool of " << c.tool;
    EXPECT_EQ(echoStroke(ge, 1), 1);
  }
}

TEST_F(Bands, ShapesOfTheBands) {
  ge->tool = 4;
  resetStrokeHandler(ge);
  // No height yet: nothing; then the whole rectangle, and at the release it goes.
  ge->dragPoint = ge->prevPoint = {100, 100};
  echoStroke(ge, 1);
  ge->dragPoint = {200, 100};
  echoStroke(ge, 2);
  EXPECT_TRUE(lines.empty());
  ge->prevPoint = ge->dragPoint;
  ge->dragPoint = {200, 150};
  echoStroke(ge, 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (std::vector<Point>{{100, 100}, {200, 100}, {200, 150}, {100, 150}, {100, 100}}));
  // A square dragged 30 right and 10 up is 30 by 30, upwards.
  ge->aidFlags = kAidConstrain;
  resetStrokeHandler(ge);
  lines.clear();
  drag({{100, 100}, {130, 90}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<Point>{{100, 100}, {130, 100}, {130, 70}, {100, 70}, {100, 100}}));
  EXPECT_TRUE(allTakenOff());
  // Rounded corners: four curves of 26 points and the first again; under 4 units wide, square.
  ge->aidFlags = 0;
  ge->tool = 8;
  resetStrokeHandler(ge);
  lines.clear();
  // The press draws the band at no size (a plain frame on a point), the motion takes
  // it off and draws the real one, which the release takes off.
  drag({{0, 0}, {400, 200}});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].size(), 105u);
  lines.clear();
  drag({{0, 0}, {3, 200}});
  EXPECT_EQ(lines[2].size(), 5u);
  // The eight-sided polygon and the ellipse are closed.
  for (int tool : {9, 5}) {
    ge->tool = tool;
    resetStrokeHandler(ge);
    lines.clear();
    drag({{0, 0}, {400, 400}});
    ASSERT_FALSE(lines.empty());
    const std::vector<Point>& shape = lines.back();
    EXPECT_EQ(shape.front(), shape.back()) << tool;
    EXPECT_EQ(shape.size(), tool == 9 ? 9u : shape.size());
    EXPECT_TRUE(allTakenOff()) << tool;
  }
  // The freehand trail stays: one segment a motion that moved, none for one that did not.
  ge->tool = 6;
  resetStrokeHandler(ge);
  lines.clear();
  drag({{0, 0}, {10, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(lines, (std::vector<std::vector<Point>>{{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}));
  int32_t r[4] = {50, 50, 50, 30};
  gesquarify(ge, r);
  EXPECT_EQ(r[2], 70);
  EXPECT_EQ(r[3], 30);
}

TEST_F(Bands, CurveBands) {
  const Point seg[4] = {{0, 0}, {100, 0}, {200, 100}, {300, 100}};
  Point out[26];
  bezierToCurve(ge, seg, out);
  EXPECT_EQ(out[0], seg[0]);
  EXPECT_EQ(out[25], seg[3]);
  EXPECT_EQ(out[12].y < 50 && out[13].y > 50, true) << "the middle of a symmetric S";
  // The continuation to P: the joint's tangent parallels S0 to P; B's second control
  // three fifths of the way from P to its first.
  Point a[4], b[4];
  createLinkedBeziers(ge, {800, 600}, seg, a, b);
  EXPECT_EQ(a[2], (Point{140, -20}));
  EXPECT_EQ(b[1], (Point{460, 220}));
  EXPECT_EQ(b[2], (Point{596, 372}));
  EXPECT_EQ(b[3], (Point{800, 600}));
  // Four equal points draw a straight line; a segment draws both curves.
  ge->tool = 10;
  const Point same[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  setPrimStroke(ge, same);
  ge->dragPoint = {50, 50};
  echoStroke(ge, 1);
  EXPECT_EQ(lines, (std::vector<std::vector<Point>>{{{5, 5}, {50, 50}}}));
  setPrimStroke(ge, seg);
  lines.clear();
  echoStroke(ge, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].back(), (Point{50, 50}));
}

TEST_F(Bands, ReadOutsInInchesAndCentimetres) {
  struct Case {
    int grid, signs;
    int32_t x, y;
    const char* text;
  } cases[] = {{394, 0, -788, 394, "-2.000,1.000"}, {250, 1, 1500, -250, "+1.500,-0.250"},
               {394, 1, 591, 0, "+1.500,+0.000"},  {1000, 0, INT32_MIN, INT32_MAX, "-2147483.648,2147483.647"}};
  for (const Case& c : cases) {
    ge->cvt.gridSpacing = c.grid;
    char text[32];
    readOutNum(ge, c.signs, text, c.x, c.y);
    EXPECT_STREQ(text, c.text);
  }
  // A rectangle drag with read-outs: the size above the anchor, the position right of
  // the pointer, both taken off at the release.
  ge->cvt.gridSpacing = 250;
  ge->pageOriginX = ge->pageOriginY = 0;
  ge->textBoxPrefs |= 0x04;
  ge->tool = 4;
  resetStrokeHandler(ge);
  drag({{1000, 1000}, {2500, 750}});
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0].second, "2.500,0.750");
  EXPECT_EQ(texts[0].first, (Point{2500 + 3 * ge->pixelSizeX, 750}));
  EXPECT_EQ(texts[1].second, "+1.500,-0.250");
  EXPECT_EQ(ge->readOutShown, 0);
  EXPECT_TRUE(allTakenOff());
  // The angle of a rotation beside the pointer, the last one taken off at the release.
  texts.clear();
  for (int angle : {-455, 900, -5}) {
    ge->dragPoint = {100, 100};
    doRotOut(ge, 2, angle);
  }
  doRotOut(ge, 0, 0);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].second, "-45.5");
  EXPECT_EQ(texts[2].second, "90.0");
  EXPECT_EQ(texts[4].second, "-0.5");
  EXPECT_EQ(texts[2].first, (Point{100 + 10 * ge->pixelSizeX, 100 + 10 * ge->pixelSizeY}));
  EXPECT_TRUE(allTakenOff());
  // None in a presentation's outliner.
  ge->docKind = 2, ge->presView = 5;
  texts.clear();
  drag({{1000, 1000}, {2500, 750}});
  EXPECT_TRUE(texts.empty());
}
