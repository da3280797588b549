// Frames: runs of paragraphs with equal frame attributes, their bounds, whether
// the selection touches them and the frame the selection shares.
#include "docfixture.h"
#include "wpnav.h"
#include "wppara.h"

namespace {

// Width 0 gives a plain paragraph. Any other width gives a framed one, and the width is also what
// tells one frame from the next, since neighbours with equal attributes count as one frame.
EdParagraphBead* framed(WPX* wp, int width) {
  auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  if (width) {
    p->attrs->frame.frameType = 2;
    p->attrs->frame.v.width = width;
  }
  return p;
}

}  // namespace

// Paragraphs: plain, framed A, framed A, framed B, plain.
class FrameDoc : public DocTest {
protected:
  // Each entry is the index of a paragraph's TEXT bead, with its PARAGRAPH bead one further on.
  int t[5] = {};
  void SetUp() override {
    DocTest::SetUp();
    int at = wp->flowStart + 1;
    const int widths[] = {0, 100, 100, 200, 0};
    for (int i = 0; i < 5; ++i) {
      t[i] = at;
      at = insert(at, {text("para"), framed(wp, widths[i])});
    }
  }
};

TEST_F(FrameDoc, BoundsRunOverTheParagraphsOfOneFrame) {
  struct Case {
    const char* what;
    int bead, result, first, last;
  } cases[] = {
      {"first paragraph of frame A", t[1], 1, t[1], t[2] + 1},
      {"second paragraph of frame A", t[2] + 1, 1, t[1], t[2] + 1},
      {"frame B alone", t[3], 1, t[3], t[3] + 1},
      {"a plain paragraph", t[0], 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that both bounds are set to 0 when the paragraph has no frame.
    int first = -1, last = -1;
    EXPECT_EQ(EdGetFrameBounds(wp, c.bead, &first, &last), c.result) << c.what;
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
  }
}

TEST_F(FrameDoc, TheSelectionTouchesAndSharesFrames) {
  wp->selStart = wp->selEnd = {t[2], 2};
  EXPECT_EQ(WpCursorInFrame(wp, t[1]), 1);
  EXPECT_EQ(WpCursorInFrame(wp, t[3]), 0);
  WpFrameAttrs fr{};
  ASSERT_EQ(WpFrameAttrsAtCursor(wp, &fr), 1);
  EXPECT_EQ(fr.width, 100);
  wp->selStart = {t[1], 0};
  EXPECT_EQ(WpFrameAttrsAtCursor(wp, &fr), 1);
  // The selection now runs from frame A into frame B, so there is no single frame to report.
  wp->selEnd = {t[3], 1};
  EXPECT_EQ(WpFrameAttrsAtCursor(wp, &fr), 0);
  wp->selStart = wp->selEnd = {t[4], 0};
  EXPECT_EQ(WpFrameAttrsAtCursor(wp, &fr), 0);
}

TEST_F(DocTest, AFrameGrowsToTheEndOfAFieldThatStartedInIt) {
  int at = wp->flowStart + 1;
  insert(at, {text("a"), framed(wp, 100), field(4), text("method"), bead(ED_FIELD_SPLIT), text("b"),
              framed(wp, 100), text("c"), bead(ED_FIELD_END), text("d"), framed(wp, 0)});
  int first = 0, last = 0;
  ASSERT_EQ(EdGetFrameBounds(wp, at, &first, &last), 1);
  EXPECT_EQ(first, at);
  // The paragraphs with equal frames end at at + 6, but the field that starts at at + 2 ends at at
  // + 8, inside the plain paragraph. The bounds stretch to that end so that they do not cut the
  // field in two.
  EXPECT_EQ(last, at + 8);
  EXPECT_EQ(WpClassOf(wp, last), ED_FIELD_END);
  EXPECT_EQ(structureProblems(), "");
}
