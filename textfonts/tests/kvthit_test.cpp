// Hit testing over a paragraph laid out in the font map's Times: every character
// answers a click on its left half with its own index and on its right half with the
// next; clicks beside and below the lines, in turned text, and the index pairing
// between a tracked edit's snapshot and the changed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvtext.h"
#include "fontsuite.h"
#include "suitedirs.h"

namespace {

const std::string kText =
    "Hit testing maps a click to the character under it and the cursor goes before "
    "or after that character; this paragraph wraps over several lines of Times.";

class HitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(startTestFontLayer());
  }
  static void TearDownTestSuite() { FreeFontCache(); }
  void TearDown() override { dkvtext(&t_); }

  void layOut(const std::string& s, int width) {
    std::vector<uint16_t> w(s.begin(), s.end());
    ASSERT_EQ(insChars(&t_, w.data(), 0, int(w.size())), 1);
    Point pts[5] = {{0, 0}, {width, 0}, {width, 40000}, {0, 40000}, {0, 0}};
    path p{5, 0, pts, nullptr};
    TxOutline o{1, &p};
    kvtSetBounder(&t_, &o, 0, 0, 0, 0, nullptr, nullptr);
    char* err = kvtMeasuredText(&t_);
    ASSERT_EQ(err, nullptr) << err;
  }

  // Pen (before the glyph's offset) and line baseline of every character.
  struct Place {
    int penX, baseY;
  };
  std::vector<Place> places() const {
    std::vector<Place> out;
    int x = t_.pos.x, y = t_.pos.y;
    for (int i = 0; i < t_.length; i++) {
      const PerChar& r = t_.perChars[i];
      x += r.spacing.x + r.penShift.x;
      y += r.penShift.y;
      out.push_back({x, y});
      x += r.advanceVector.x;
    }
    return out;
  }

  Kvtext t_{};
};

}  // namespace

TEST_F(HitTest, LeftAndRightHalvesOfEveryCharacter) {
  layOut(kText, 2500);
  const auto at = places();
  int lines = 0, tested = 0;
  for (int i = 0; i < t_.length; i++) {
    const PerChar& r = t_.perChars[i];
    if (r.penShift.y != 0) lines++;
    const int left = r.corners[0], right = r.corners[2];
    // Characters whose ink leaves their advance, or that a neighbour's ink reaches,
    // have no half that belongs to them alone.
    const bool nextOverlaps = i + 1 < t_.length && t_.perChars[i + 1].penShift.y == 0 &&
                              t_.perChars[i + 1].corners[0] < 0;
    if (right - left < 8 || left < 0 || right > r.advance || nextOverlaps) continue;
    const int y = at[i].baseY - 10;
    SCOPED_TRACE("character " + std::to_string(i) + " '" + char(t_.chars[i]) + "'");
    EXPECT_EQ(indexAtPoint(&t_, {at[i].penX + left + (right - left) / 4, y}), i);
    EXPECT_EQ(indexAtPoint(&t_, {at[i].penX + left + 3 * (right - left) / 4, y}), i + 1);
    tested++;
  }
  EXPECT_GE(lines, 2);
  EXPECT_GT(tested, t_.length / 2);
}

TEST_F(HitTest, BesideAndBelowTheLines) {
  layOut(kText, 2500);
  const auto at = places();
  int second = -1, lastLine = 0;
  for (int i = 1; i < t_.length; i++)
    if (t_.perChars[i].penShift.y != 0) {
      if (second < 0) second = i;
      lastLine = i;
    }
  ASSERT_GT(second, 0);
  // Left of the first line (it starts at 0), and of a later line.
  EXPECT_EQ(indexAtPoint(&t_, {t_.pos.x - 200, at[0].baseY - 10}), 0);
  EXPECT_EQ(indexAtPoint(&t_, {t_.pos.x - 200, at[second].baseY - 10}), second + 1);
  // Far below the last line: on the last line, by x.
  const int k = lastLine + 1;
  const PerChar& r = t_.perChars[k];
  const int midLeft = at[k].penX + r.corners[0] + (r.corners[2] - r.corners[0]) / 4;
  EXPECT_EQ(indexAtPoint(&t_, {midLeft, at[k].baseY + 100000}), k);
  // Past the end of the last line.
  EXPECT_EQ(indexAtPoint(&t_, {100000, at[k].baseY + 100000}), t_.length);
}

TEST_F(HitTest, PositionsOfIndicesAndTheCursor) {
  layOut(kText, 2500);
  const auto at = places();
  for (int i : {0, 5, 40}) {
    Point p;
    pointAtIndex(&t_, i, &p);
    EXPECT_EQ(p.x, at[i].penX + t_.perChars[i].offset.x);
    EXPECT_EQ(p.y, at[i].baseY + t_.perChars[i].offset.y);
  }
  int index = -1;
  Point p;
  EXPECT_EQ(getCursorIndexAndPos(&t_, &index, &p), 0);  // no edit started
  kvtStartEdit(&t_, nullptr, nullptr, nullptr);
  t_.edit.cursorIndex = 5;
  ASSERT_EQ(getCursorIndexAndPos(&t_, &index, &p), 1);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(p.x, at[5].penX + t_.perChars[5].offset.x);
}

TEST_F(HitTest, RotatedTextFindsTheNearestCharacter) {
  std::vector<uint16_t> w(kText.begin(), kText.begin() + 30);
  ASSERT_EQ(insChars(&t_, w.data(), 0, int(w.size())), 1);
  TextAttr q{};
  q.angle = 900000;
  kvtSetFieldTransform(&t_, &q, TA_ANGLE_BIT);
  char* err = kvtMeasuredText(&t_);
  ASSERT_EQ(err, nullptr) << err;
  ASSERT_LT(t_.perChars[0].advanceVector.y, 0);  // the text runs up the page
  Point pen = t_.pos;
  int tested = 0;
  for (int i = 0; i < t_.length; i++) {
    const PerChar& r = t_.perChars[i];
    pen.x += r.penShift.x + r.spacing.x;
    pen.y += r.penShift.y + r.spacing.y;
    const Point c{pen.x + r.offset.x + (r.corners[0] + r.corners[2] + r.corners[4] + r.corners[6]) / 4,
                  pen.y + r.offset.y + (r.corners[1] + r.corners[3] + r.corners[5] + r.corners[7]) / 4};
    pen.x += r.advanceVector.x;
    pen.y += r.advanceVector.y;
    if (r.advance < 40 || t_.chars[i] == ' ') continue;
    const int step = r.advance / 8;
    SCOPED_TRACE("character " + std::to_string(i));
    EXPECT_EQ(indexAtPoint(&t_, {c.x, c.y + step}), i);      // before it along the text
    EXPECT_EQ(indexAtPoint(&t_, {c.x, c.y - step}), i + 1);  // after it
    tested++;
  }
  EXPECT_GT(tested, 10);
  EXPECT_EQ(indexAtPoint(&t_, {pen.x, pen.y - 2000}), t_.length);
}

TEST_F(HitTest, OldAndNewIndicesAcrossAnEdit) {
  const std::string s = "abcdefgh";
  std::vector<uint16_t> w(s.begin(), s.end());
  ASSERT_EQ(insChars(&t_, w.data(), 0, int(w.size())), 1);
  char* err = kvtMeasuredText(&t_);
  ASSERT_EQ(err, nullptr) << err;
  EXPECT_EQ(getOldIndex(&t_, t_.oldText, 3), -1);  // no snapshot
  t_.edit.trackEdits = 1;
  ASSERT_EQ(delChars(&t_, 4, 1), 1);  // abcdfgh: the old 'e' is gone
  const uint16_t xy[2] = {'X', 'Y'};
  ASSERT_EQ(insChars(&t_, xy, 3, 2), 1);  // abcXYdfgh
  Kvtext* old = t_.oldText;
  ASSERT_NE(old, nullptr);
  const int s0 = t_.edit.editStart;
  ASSERT_EQ(s0, 3);  // the snapshot holds "defgh"
  // New index -> snapshot index, and back.
  struct Case {
    int newIndex, oldIndex;
  } const cases[] = {{0, -1}, {2, -1}, {3, -1}, {4, -1}, {5, 0}, {6, 2}, {8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("new index " + std::to_string(c.newIndex));
    EXPECT_EQ(getOldIndex(&t_, old, c.newIndex), c.oldIndex);
    if (c.oldIndex >= 0) {
      EXPECT_EQ(getNewIndex(&t_, old, c.oldIndex), c.newIndex);
    }
  }
  EXPECT_EQ(getNewIndex(&t_, old, 1), -1);  // the deleted 'e'
  EXPECT_EQ(getNewIndex(nullptr, old, 1), -1);
  // A later deletion with the snapshot there marks the characters it stood for:
  // deleting "Yd" (new 4..5) takes the old 'd' (0) and leaves 'f' (2) as it was.
  ASSERT_EQ(delChars(&t_, 4, 2), 1);  // abcXfgh
  EXPECT_TRUE(old->perChars[0].charFlags & kCharDeleted);
  EXPECT_FALSE(old->perChars[2].charFlags & kCharDeleted);
  EXPECT_EQ(getNewIndex(&t_, old, 0), -1);
  EXPECT_EQ(getNewIndex(&t_, old, 2), 4);
  for (int j = 0; j < old->length; j++) EXPECT_FALSE(old->perChars[j].lineFlags & kOldMark) << j;
  kvtClearOldText(&t_);
}
