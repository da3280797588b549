// Coordinates, point lists, paths and tags of objects read from graphics text
// documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tokfixture.h"
#include "mlinpath.h"
#include "mlintok.h"

// Found by argument lookup for the point vectors compared below.
static bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

namespace {

// Holds the paths a test reads in the pair passed to mlInPath, so that TearDown releases them even
// when a failed ASSERT leaves the test body early.
class PathTest : public TokFixture {
 protected:
  // Point and control arrays go before the path array that refers to them, and the base class
  // comes last because gfree still needs ge. Pointers and counts are cleared since a test may call
  // this itself before gtest does, and the loops must then find nothing to free again.
  void TearDown() override {
    for (int i = 0; i < np; i++) {
      gfree(&ge, paths[i].pts);
      gfree(&ge, paths[i].ctl);
    }
    gfree(&ge, paths);
    paths = nullptr;
    np = 0;
    for (int i = 0; i < ge.tagCount; i++) {
      // The texts of a tag have no count; a null entry ends them.
      for (char** t = ge.tags[i].texts; *t; t++) gfree(&ge, *t);
      gfree(&ge, ge.tags[i].texts);
    }
    gfree(&ge, ge.tags);
    ge.tags = nullptr;
    ge.tagCount = 0;
    TokFixture::TearDown();
  }
  static std::vector<Point> points(const path& p) { return {p.pts, p.pts + p.npts}; }
  static std::vector<Point> controls(const path& p) { return {p.ctl, p.ctl + p.nctl}; }
  path* paths = nullptr;
  int32_t np = 0;
};

TEST_F(PathTest, CoordinatesAddBothOrigins) {
  ge.pageOriginX = 1000;
  ge.pageOriginY = 2000;
  st->originX = 10;
  st->originY = 20;
  readFrom("5 -7 SAME 3 SAME SAME 4.9 8 END ");
  int32_t x = 0, y = 0;
  ASSERT_EQ(mlInCoord(&ge, st, &x, &y, kCoordSame), 1);
  // 1000 + 10 + 5 for x, and 2000 + 20 - 7 for y below.
  EXPECT_EQ(x, 1015);
  EXPECT_EQ(y, 2013);
  ASSERT_EQ(mlInCoord(&ge, st, &x, &y, kCoordSame), 1);
  // SAME gives the marker alone, with no origin added to it, while y is still 2000 + 20 + 3.
  EXPECT_EQ(x, kCoordUnchanged);
  EXPECT_EQ(y, 2023);
  // Only one of the two may be SAME: the second is handed back.
  EXPECT_EQ(mlInCoord(&ge, st, &x, &y, kCoordSame), 0);
  // Takes the SAME that was handed back; otherwise the next pair would start at it instead of at
  // 4.9.
  EXPECT_EQ(mlInTok(&ge, st, 0), TK_KEYWORD);
  ASSERT_EQ(mlInCoord(&ge, st, &x, &y, kCoordNumbers), 1);
  // The fraction is dropped: 4.9 counts as 4, and 1000 + 10 + 4 is 1014.
  EXPECT_EQ(x, 1014);
  EXPECT_EQ(mlInCoord(&ge, st, &x, &y, kCoordList), 0);
  EXPECT_EQ(mlInTok(&ge, st, 0), TK_KEYWORD);
  EXPECT_STREQ(st->scratch, "END");
}

TEST_F(PathTest, PathsTakePointsAndControlsInEitherOrder) {
  struct Case {
    const char* text;
    int paths;
    std::vector<Point> pts, ctl;
    // Set when the controls do not fit the points or a point repeats its neighbour. Two points
    // make one segment, which takes two controls, so three controls set it.
    bool repair;
    // The word mlInPath leaves unread. A second PNTS right after the first gives up the path, adds
    // nothing to np and stays for the caller.
    const char* next;
  } cases[] = {
      {"PNTS 0 0 10 0 10 10 END ", 1, {{0, 0}, {10, 0}, {10, 10}}, {}, false, "END"},
      // Controls before points are counted against no points yet.
      {"CTLS 1 1 2 2 PNTS 0 0 5 5 END ", 1, {{0, 0}, {5, 5}}, {{1, 1}, {2, 2}}, true, "END"},
      {"PNTS 0 0 5 5 CTLS 1 1 2 2 3 3 END ", 1, {{0, 0}, {5, 5}}, {{1, 1}, {2, 2}, {3, 3}}, true, "END"},
      {"PNTS 1 1 1 1 5 5 END ", 1, {{1, 1}, {1, 1}, {5, 5}}, {}, true, "END"},
      {"PNTS 0 0 PNTS 5 5 ", 0, {}, {}, false, "PNTS"},
      {"POINTS 0 0 4 4 SAME ", 1, {{0, 0}, {4, 4}}, {}, false, "SAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs an empty path list and a cleared repair flag, or np and the flag would carry
    // over from the case before.
    TearDown();
    SetUp();
    readFrom(c.text);
    mlInPath(&ge, st, &paths, &np, 0);
    ASSERT_EQ(np, c.paths);
    if (np) {
      EXPECT_EQ(points(paths[0]), c.pts);
      EXPECT_EQ(controls(paths[0]), c.ctl);
    }
    EXPECT_EQ(cvtTest(st, kPathRepair), c.repair);
    mlInTok(&ge, st, 0);
    EXPECT_STREQ(st->scratch, c.next);
  }
}

TEST_F(PathTest, RepairDropsRepeatedPointsAndJoinsTheirCurves) {
  readFrom("PNTS 1 1 1 1 5 5 END PNTS 0 0 0 0 9 9 CTLS 1 1 2 2 3 3 4 4 END ");
  thing t{};
  mlInPath(&ge, st, &t.paths, &t.npaths, 0);
  // Takes the END that mlInPath left, so that the second call starts at its own PNTS.
  mlInTok(&ge, st, 0);
  mlInPath(&ge, st, &t.paths, &t.npaths, 0);
  ASSERT_EQ(t.npaths, 2);
  cvtRepairPath(&ge, st, &t);
  EXPECT_EQ(points(t.paths[0]), (std::vector<Point>{{1, 1}, {5, 5}}));
  EXPECT_EQ(points(t.paths[1]), (std::vector<Point>{{0, 0}, {9, 9}}));
  // The kept segment runs from the first control of the dropped one to the second
  // control of the last.
  EXPECT_EQ(controls(t.paths[1]), (std::vector<Point>{{1, 1}, {4, 4}}));
  // Hands the arrays to the fixture, whose TearDown frees them.
  paths = t.paths;
  np = t.npaths;
}

TEST_F(PathTest, CommentLinesBecomeOneTagEntry) {
  readFrom("# first\n# second\nRECTANGLE ");
  // Comment lines are gathered on the way to the next token, so a word has to follow them and be
  // read before mlCopyTags has anything to copy.
  mlInTok(&ge, st, 0);
  mlCopyTags(&ge, st);
  ASSERT_EQ(ge.tagCount, 1);
  EXPECT_STREQ(ge.tags[0].texts[0], " first");
  EXPECT_STREQ(ge.tags[0].texts[1], " second");
  EXPECT_EQ(ge.tags[0].texts[2], nullptr);
  EXPECT_TRUE(taIsSet(st->curAttrs, TA_TAG));
  // The attribute holds the index of the entry in ge.tags, here the first.
  EXPECT_EQ(st->curAttrs.w[TA_TAG], 0);
  EXPECT_EQ(st->commentCount, 0);
  mlCopyTags(&ge, st);  // nothing pending: no entry
  EXPECT_EQ(ge.tagCount, 1);
  EXPECT_TRUE(cvtTest(st, kSeenTags));
}

}  // namespace
