// Change bars from diff's listing of two versions written for comparison.
#include <gtest/gtest.h>

#include <fstream>

#include "commandoutput.h"
#include "editfixture.h"
#include "wpcompare.h"
#include "wpput.h"

namespace {

class Compare : public EditDirTest {
protected:
  void TearDown() override {
    WpInitialBeadOfLine(wp, false);
    EditDirTest::TearDown();
  }
  int stateOf(const char* text) {
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == ED_TEXT && std::string(EdBeadText(WpBead<EdTextBead>(wp, i))) == text)
        return (wp->beads[i]->flags & ED_CHANGE_MASK) >> ED_CHANGE_SHIFT;
    return -1;
  }
  // diff's listing of the old file against the new, as a file.
  std::string listing() {
    const std::string out = CommandOutput("diff " + path("old.wp") + " " + path("new.wp"));
    std::ofstream(path("listing")) << out;
    return out;
  }
};

TEST_F(Compare, PhrasesSplitAndNeighboursMerge) {
  insert(wp->flowStart + 1, {text("One, two. "), text("Three"), bead(ED_PARAGRAPH)});
  wp->selStart = wp->selEnd = {wp->flowStart + 2, 2};
  WpMergeSimilarTextBeads(wp);
  EXPECT_EQ(flowTexts(), "One, two. Three");
  EXPECT_EQ(wp->selStart.bead, wp->flowStart + 1);
  EXPECT_EQ(wp->selStart.offset, 12) << "the cursor keeps its character";
  WpBreakBeadsIntoPhrases(wp);
  EXPECT_EQ(flowTexts(), "One, |two. |Three");
}

// Lines inserted and changed in the new version get states 1 and 3, the bead
// after a deleted line state 2; removing clears them all.
TEST_F(Compare, ListingMarksTheBeadsOfItsLines) {
  wp->undoRecording = true;
  addParagraph(wp->flowStart + 1, "Keep this. Gamma three. Stay. Drop me. Last one.");
  ASSERT_EQ(WpChangeBarsWrite(wp, path("old.wp").c_str(), 2, false), 0);
  // The new version: a phrase added in front, one changed, one gone.
  const int first = wp->flowStart + 1;
  insert(first, {text("Added here. ")});
  for (int i = first; i < wp->flowEnd; ++i) {
    if (wp->beads[i]->beadClass != ED_TEXT) continue;
    std::string t = EdBeadText(WpBead<EdTextBead>(wp, i));
    if (t == "Gamma three. ") edReplaceBead(wp, i, text("Gamma four. "));
    if (t == "Drop me. ") edDeleteBead(wp, i);
  }
  ASSERT_EQ(WpChangeBarsWrite(wp, path("new.wp").c_str(), 2, false), 0);
  const std::string diff = listing();
  ASSERT_NE(diff.find('a'), std::string::npos) << diff;
  ASSERT_EQ(WpChangeBarsDisplay(wp, path("listing").c_str(), 1), 0);
  EXPECT_EQ(stateOf("Added here. "), WP_CHANGE_INSERTED) << diff;
  EXPECT_EQ(stateOf("Gamma four. "), WP_CHANGE_CHANGED) << diff;
  EXPECT_EQ(stateOf("Keep this. "), 0);
  EXPECT_EQ(stateOf("Last one."), WP_CHANGE_DELETED) << diff;
  EXPECT_EQ(WpBead<EdDocumentStartBead>(wp, 1)->changeBarPos, 1);
  EXPECT_EQ(wp->lineBeadTable, nullptr);
  WpChangeBarsRemove(wp);
  for (const char* t : {"Added here. ", "Gamma four. ", "Last one."}) EXPECT_EQ(stateOf(t), 0) << t;
  EXPECT_EQ(undoSteps().back(), "Remove Change Bars");
}

// Listings as rows: what is marked, and where reading stops.
TEST_F(Compare, ListingLinesAreReadWithBounds) {
  addParagraph(wp->flowStart + 1, "A one. B two. C three.");
  ASSERT_EQ(WpChangeBarsWrite(wp, path("doc.wp").c_str(), 2, false), 0);
  const WpLineBeadTable* map = wp->lineBeadTable;
  ASSERT_NE(map, nullptr);
  int lineA = 0;
  for (int l = 1; l <= map->lastLine; ++l)
    if (map->lines[l] && wp->beads[map->lines[l]]->beadClass == ED_TEXT &&
        std::string(EdBeadText(WpBead<EdTextBead>(wp, map->lines[l]))) == "A one. ")
      lineA = l;
  ASSERT_GT(lineA, 0);
  const std::string a = std::to_string(lineA), b = std::to_string(lineA + 1);
  const struct { std::string text; int stateA, stateB; } rows[] = {
      {"0a" + a + "\n> x\n", 1, 0},
      {"1c" + a + "," + b + "\n", 3, 3},
      {"junk\n" + std::string(5000, '9') + "a" + a + "\n", 0, 0},   // an over-long line is passed over
      {"999999999a999999999\n0a" + a + "\n", 0, 0},                   // beyond the map: reading stops
      {"12345678901a" + a + "\n", 0, 0},                              // too many digits
  };
  for (const auto& r : rows) {
    WpChangeBarsRemove(wp);
    ASSERT_EQ(WpChangeBarsWrite(wp, path("doc.wp").c_str(), 2, false), 0);
    std::ofstream(path("listing")) << r.text;
    ASSERT_EQ(WpChangeBarsDisplay(wp, path("listing").c_str(), 1), 0);
    EXPECT_EQ(stateOf("A one. "), r.stateA) << r.text.substr(0, 40);
    EXPECT_EQ(stateOf("B two. "), r.stateB) << r.text.substr(0, 40);
  }
  ASSERT_EQ(WpChangeBarsWrite(wp, path("doc.wp").c_str(), 2, false), 0);
  EXPECT_NE(WpChangeBarsDisplay(wp, path("missing").c_str(), 1), 0);
}

}  // namespace
