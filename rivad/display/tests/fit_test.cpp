// Screen text fitting: spreading a difference over spaces and letter pairs.
#include <cstring>
#include <numeric>
#include <vector>

#include "dscoords.h"
#include "dsfit.h"
#include "dsfonts.h"
#include "screenfixture.h"

// The remainder of the division goes to the last places. 10 over three spaces is 3, 3 and 4; -7
// over the four letter pairs is -1, then -2 three times. A pair's share is stored at its first
// letter, so a word's last letter gets 0.
TEST(DisplayFitting, DifferencesSpreadOverSpacesAndLetterPairs) {
  const struct {
    const char* name;
    const char* text;
    int total;
    bool white;                // over the spaces, else between letters
    std::vector<int> adjust;  // per character
  } cases[] = {
      {"q = 3, k = 2", "ab cd ef gh", 10, true, {0, 0, 3, 0, 0, 3, 0, 0, 4, 0, 0}},
      {"-3 over the spaces", "ab cd ef gh", -3, true, {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0}},
      {"-7 between letters", "ab cd ef gh", -7, false, {-1, 0, 0, -2, 0, 0, -2, 0, 0, -2, 0}},
      {"one word", "abcd", 5, false, {1, 2, 2, 0}},
      {"one letter stays whole", "a", 4, false, {0}},
  };
  for (const auto& c : cases) {
    const int n = int(std::strlen(c.text));
    std::vector<int> adjust(size_t(n), 0);
    if (c.white)
      DsDistributeOverWhite(adjust.data(), c.total, c.text, n, 3);
    else
      DsDistributeOverInterblack(adjust.data(), c.total, c.text, n);
    EXPECT_EQ(adjust, c.adjust) << c.name;
    // A single letter has no pair to take the difference, so its total is dropped and the sum is
    // not checked.
    if (n > 1) {
      EXPECT_EQ(std::accumulate(adjust.begin(), adjust.end(), 0), c.total) << c.name;
    }
  }
}

class FitTest : public ScreenTest {};

TEST_F(FitTest, SubRunsEndTheTextAtItsLayoutWidth) {
  readFlow(para("ab cd ef gh") + para("x"), "", kLetter);
  show();
  DsRedrawScreen(wp);
  FmGob* gob = nullptr;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind == FM_TEXT && g.text && std::strncmp(g.text, "ab cd", 5) == 0) gob = &g;
    return gob != nullptr;
  });
  ASSERT_NE(gob, nullptr);
  const int n = int(std::strlen(gob->text)), screen = DsWidthOfString(wp, gob->text, n, gob->attrDex);
  ASSERT_GT(screen, 0);
  // The layout width is set by hand to wider than, narrower than and equal to the measured screen
  // width.
  for (int delta : {10, -10, 0}) {
    SCOPED_TRACE(delta);
    auto* e = DsGobExtraOf(wp, gob);
    // Clears the runs of the redraw or of the previous round, so that the count checked below
    // comes from this call alone.
    e->numRuns = 0;
    gob->width = screen + delta;
    DsAdjustGobTextLayout(wp, gob, screen);
    if (delta == 0) {
      EXPECT_EQ(e->numRuns, 0);  // equal widths are never split
      continue;
    }
    // Fetched again from the gob, so that the check does not rest on a pointer taken before the
    // adjustment.
    e = static_cast<DsGobExtra*>(gob->dsPtr);
    ASSERT_GT(e->numRuns, 1);
    if (delta == 10) {
      EXPECT_EQ(e->numRuns, 4);  // one more than the three spaces
    }
    // The last run keeps its natural width; the difference is taken up by where it starts, so its
    // end must fall exactly on the layout width.
    const DsSubRun& last = DsGobRuns(e)[e->numRuns - 1];
    EXPECT_EQ(last.x + DsWidthOfString(wp, gob->text + last.first, last.length, gob->attrDex), gob->width);
    // Set by hand before measuring, as the widths below must follow the runs just made and not the
    // plain string.
    gob->gobFlags |= DS_GOB_FIT_DECIDED;
    EXPECT_EQ(DsGobCharsWidth(wp, gob, 0, n), gob->width);
    // Measures of some characters agree with the runs: the first two, then the rest.
    EXPECT_EQ(DsGobCharsWidth(wp, gob, 0, 2) + DsGobCharsWidth(wp, gob, 2, n - 2), gob->width);
  }
}

TEST_F(FitTest, FittedGobsEndTheirInkAtTheirLayoutEdge) {
  std::string flow;
  for (int i = 0; i < 8; ++i)
    flow += "<text \"Justified text of paragraph " + std::to_string(i) +
            " runs over several lines so that its words are spread to the full measure of the column.\">\n"
            "<para \"Normal\" justifyFull>\n";
  readFlow(flow, "", kLetter);
  show();
  const Picture p = redraw();
  int fitted = 0;
  EachCachedGob(wp, [&](FmGob& g) {
    const auto* e = static_cast<const DsGobExtra*>(g.dsPtr);
    // Only text that was split into runs is of interest; a paragraph's last line, for one, may not
    // be stretched.
    if (g.kind != FM_TEXT || !e || e->numRuns == 0) return false;
    ++fitted;
    const int n = int(std::strlen(g.text));
    // Trailing spaces leave no ink, so the edge is measured after the last visible character.
    int last = n;
    while (last > 0 && g.text[last - 1] == ' ') --last;
    int x, y;
    DsScreenPosOfGob(wp, &g, &x, &y);
    const int end = x + DsGobCharsWidth(wp, &g, 0, last);
    // Starting at -1 makes a gob without ink fail the check below.
    int rightmost = -1;
    for (int yy = y; yy < y + g.height; ++yy)
      for (int xx = x; xx < end; ++xx)
        if (!(p.at(xx, yy) == kWhite)) rightmost = std::max(rightmost, xx);
    // Three pixels are allowed for the blank a letter may have at its right side.
    EXPECT_GE(rightmost, end - 3) << g.text;
    return false;
  });
  // Without this the test would pass when no gob had been fitted at all.
  EXPECT_GT(fitted, 10);
}
