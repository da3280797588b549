// Locations, walks, selections, paragraph and section queries, and attribute
// resolution through style chains.
#include <cstring>

#include "docfixture.h"
#include "wpassert.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wptable.h"

TEST(Locations, CompareByBeadThenOffset) {
  struct Case {
    WpLoc a, b;
    bool less;
  } cases[] = {{{3, 5}, {4, 0}, true}, {{4, 0}, {4, 1}, true}, {{4, 1}, {4, 1}, false},
               {{5, 0}, {4, 9}, false}};
  // The offset decides only between locations in the same bead: {3, 5} comes before {4, 0}
  // although its offset is larger.
  for (const Case& c : cases) {
    EXPECT_EQ(WpLocLessThanLoc(nullptr, c.a, c.b), c.less);
    EXPECT_EQ(WpLocLessOrEqualToLoc(nullptr, c.a, c.b), c.less || WpLocEqualToLoc(nullptr, c.a, c.b));
  }
  // A range holds its start but not its end, so one whose start and end are equal holds nothing,
  // not even its own start.
  WpRange r{{4, 0}, {6, 2}};
  EXPECT_TRUE(WpLocInRange(nullptr, {4, 0}, r));
  EXPECT_FALSE(WpLocInRange(nullptr, {6, 2}, r));
  EXPECT_FALSE(WpLocInRange(nullptr, {4, 0}, {{4, 0}, {4, 0}}));
}

// Gives each test a field of five beads at the start of the main flow: START at fs, "method" at fs
// + 1, SPLIT at fs + 2, "value" at fs + 3 and END at fs + 4.
class FieldDoc : public DocTest {
protected:
  int fs = 0, split = 0, end = 0;
  void SetUp() override {
    DocTest::SetUp();
    fs = wp->flowStart + 1;
    insert(fs, {field(4), text("method"), bead(ED_FIELD_SPLIT), text("value"), bead(ED_FIELD_END)});
    split = fs + 2;
    end = fs + 4;
  }
};

TEST_F(FieldDoc, ReadingOrderShowsMethodOrValue) {
  // With methods hidden, the walk jumps from START over "method" to SPLIT and goes on into the
  // value. With showFieldMethods set it enters the method and jumps from SPLIT to END instead.
  // Walking backwards skips the same beads.
  EXPECT_EQ(WpNextVisibleBead(wp, fs), split);
  EXPECT_EQ(WpPrevVisibleBead(wp, split), fs);
  EXPECT_EQ(WpNextVisibleBead(wp, split), split + 1);
  wp->showFieldMethods = true;
  EXPECT_EQ(WpNextVisibleBead(wp, fs), fs + 1);
  EXPECT_EQ(WpNextVisibleBead(wp, split), end);
  EXPECT_EQ(WpPrevVisibleBead(wp, end), split);
  EXPECT_EQ(WpGetFieldSplit(wp, fs), split);
  EXPECT_EQ(WpGetFieldEnd(wp, fs), end);
  EXPECT_EQ(EdTrySearchForFootnoteRefField(wp, wp->flowStart), fs);
}

TEST_F(FieldDoc, FlowWalksStopAtFlowEnds) {
  for (int cls : {ED_FLOW_END, ED_DOCUMENT_END}) {
    int b = EdSearchForBeadType(wp, 1, cls);
    // The result 0 means there is no further bead in the flow. A style end does not stop the walk,
    // as the next check shows.
    EXPECT_EQ(WpNextBeadInFlow(wp, b), 0) << cls;
  }
  int styleEndBead = styleEnd();
  EXPECT_EQ(WpNextBeadInFlow(wp, styleEndBead), styleEndBead + 1);
  EXPECT_EQ(WpPrevBeadInFlow(wp, wp->flowStart), 0);
  // The search looks at the starting bead too, so a START at fs is found at fs itself.
  EXPECT_EQ(EdTrySearchForBeadType(wp, fs, ED_FIELD_START, 0), fs);
  EXPECT_EQ(EdTrySearchForBeadType(wp, fs + 1, ED_DOCUMENT_END, 0), wp->numBeads - 1);
  // One visible position from the last character of "value" is the FIELD_END.
  WpLoc loc{split + 1, 4};
  EXPECT_EQ(EdNextVisibleLoc(wp, &loc), 1);
  EXPECT_EQ(loc.bead, end);
  EXPECT_EQ(loc.offset, 0);
  WpLoc atEnd{wp->flowEnd, 0};
  EXPECT_EQ(EdNextVisibleLoc(wp, &atEnd), 0);
  // loc was moved by the call above, so this step back has to undo it exactly, returning to the
  // last character, offset 4.
  EXPECT_EQ(EdPrevVisibleLoc(wp, &loc), 1);
  EXPECT_EQ(loc.bead, split + 1);
  EXPECT_EQ(loc.offset, 4);
}

TEST_F(FieldDoc, AFieldWithoutItsEndIsABrokenDocument) {
  EdFieldStartBead* f = WpBead<EdFieldStartBead>(wp, fs);
  EdSetFieldLevel(wp->beads[end], 5);  // the END no longer matches
  (void)f;
  EXPECT_THROW(WpGetFieldEnd(wp, fs), WpAssertion);
  // Level 1 is put back so that the field matches again before the fixture is torn down.
  EdSetFieldLevel(wp->beads[end], 1);
}

TEST_F(DocTest, FlowOfABead) {
  auto* body = static_cast<EdNamedStartBead*>(bead(ED_FOOTNOTE_START));
  std::strcpy(body->name, "n");
  int b = wp->flowEnd + 1;
  insert(b, {body, text("t"), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END), bead(ED_OBJECT)});
  EXPECT_EQ(WpStartOfFlow(wp, b + 1), b);
  // The object stands behind FOOTNOTE_END and so belongs to no flow, which is reported as 0.
  EXPECT_EQ(WpStartOfFlow(wp, b + 4), 0);
  EXPECT_EQ(WpStartOfFlow(wp, wp->flowStart + 1), wp->flowStart);
  EXPECT_EQ(EdFindFootnoteByName(wp, "n"), b);
  // Notes and headers are looked up separately, so the footnote's name finds no header.
  EXPECT_EQ(WpFindHdrFtrByName(wp, "n"), 0);
}

TEST_F(DocTest, ParagraphsAndSections) {
  int p0 = wp->flowStart + 1;  // the new document's one PARAGRAPH
  auto* marker = static_cast<EdMarkerBead*>(bead(ED_MARKER));
  marker->rangeExclude = 1;
  insert(p0 + 1, {bead(ED_PAGE_BREAK), marker, text("second"), bead(ED_PARAGRAPH), text("third"),
                  bead(ED_PARAGRAPH)});
  int t = p0 + 3;
  // The second paragraph begins at its text: neither the page break nor the marker with
  // rangeExclude set, both standing before it, counts as its first bead.
  EXPECT_EQ(WpFindFirstBeadOfPara(wp, t), t);
  EXPECT_EQ(WpBeadIsFirstOfPara(wp, t), 1);
  EXPECT_EQ(WpBeadIsFirstOfPara(wp, t + 1), 0);
  // Paragraph numbers count from 1 but EdGetNthParaBead counts from 0, so the same PARAGRAPH bead
  // is number 2 here and index 1 there.
  EXPECT_EQ(WpParaNumberOfLocation(wp, {t + 1, 0}), 2);
  EXPECT_EQ(EdGetNthParaBead(wp, 1), t + 1);
  int sect = EdSearchForBeadType(wp, 1, ED_SECTION);
  EXPECT_EQ(WpFindFirstBeadOfSection(wp, sect), wp->flowStart + 1);
  EXPECT_EQ(EdGetSectionOfBead(wp, t), sect);
  // The first query leaves the lower bound of the cached section at the bead asked about. The
  // query for p0, three beads earlier, then lowers it to p0.
  EXPECT_EQ(wp->sectionCacheLow, t);
  EXPECT_EQ(EdGetSectionOfBead(wp, p0), sect);
  EXPECT_EQ(wp->sectionCacheLow, p0);
}

// Adds a chain Child, Parent, Grand and a pair of styles that name each other as parents, and
// gives the top style a size of 12. Each value is set in one place, so a test can tell which style
// a resolved attribute came from.
class StyleDoc : public DocTest {
protected:
  void SetUp() override {
    DocTest::SetUp();
    WpStyleRec* top = WpBead<EdStyleBead>(wp, 3)->attrs;
    // The style's record may be shared through the pool, so a private copy is changed and then
    // pooled again.
    top = EdCopyPooled(wp, top);
    top->text.v.size = 12;
    top->text.textMask = WP_TM_SIZE;
    EdStyleBead* topBead = WpBead<EdStyleBead>(wp, 3);
    topBead->attrs = EdAddPooled(wp, top);
    EdStyleBead* grand = style("Grand", nullptr);
    grand->attrs->text.v.textFlags = WP_TF_ITALIC;
    grand->attrs->text.textMask = WP_TM_ITALIC;
    grand->attrs->para.v.level = 12;
    grand->attrs->para.paraMask = WP_PM_LEVEL;
    EdStyleBead* parent = style("Parent", "Grand");
    EdStyleBead* child = style("Child", "Parent");
    // Two styles whose parents name each other.
    EdStyleBead* loopA = style("LoopA", "LoopB");
    EdStyleBead* loopB = style("LoopB", "LoopA");
    loopB->attrs->text.v.face = WpFontName(wp, "Courier");
    loopB->attrs->text.textMask = WP_TM_FACE;
    insert(styleEnd(), {grand, parent, child, loopA, loopB});
  }
};

TEST_F(StyleDoc, TextResolvesThroughTheStyleChain) {
  auto* t = text("x");
  t->attrs->text.v.textFlags = WP_TF_BOLD;
  t->attrs->text.textMask = WP_TM_BOLD;
  auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  p->attrs->styleName = WpStyleName(wp, "Child");
  int at = wp->flowStart + 1;
  // The text takes its style from the PARAGRAPH bead that ends it, so p has to follow t.
  insert(at, {t, p});
  WpTextAttrs a{};
  uint32_t inherited = 0;
  WpResolveFlaggedTextAttrs(wp, &a, at, &inherited);
  // Bold comes from the text itself, italic from Grand, reached through Child and Parent.
  EXPECT_EQ(a.textFlags & (WP_TF_BOLD | WP_TF_ITALIC), WP_TF_BOLD | WP_TF_ITALIC);
  EXPECT_EQ(a.size, 12);  // from the top style, which no style of the chain names
  EXPECT_EQ(inherited, 0xFFFEu);
  WpParaAttrs pa{};
  WpResolveParaAttrs(wp, &pa, at + 1);
  // Grand asks for level 12, and the resolved level is held at 9.
  EXPECT_EQ(pa.level, 9);
}

TEST_F(StyleDoc, ALoopingChainStopsAtTheFirstStyleSeenTwice) {
  WpStyleInfo* info = WpGetStyleInfo(wp, WpStyleName(wp, "LoopA"));
  EXPECT_NE(info->styleBead, 0);
  // LoopA sets no face, so it comes from LoopB, its parent. The chain then leads back to LoopA and
  // ends there, and the size is still filled in from the top style.
  EXPECT_EQ(info->textAttrs.face, WpFontName(wp, "Courier"));
  EXPECT_EQ(info->textAttrs.size, 12);
  WpFrameAttrs fr;
  // No style in the loop sets a frame, so there is nothing to resolve and the result is 0.
  EXPECT_EQ(WpResolveFrameAttrs(wp, &fr, info->styleBead), 0);
}

TEST_F(StyleDoc, TheStyleCacheKeepsSixteenEntries) {
  const char* first = WpStyleName(wp, "cache0");
  // The names cache0 to cache16 belong to no style of the document, yet each lookup still makes an
  // entry. The seventeenth pushes out the oldest, cache0.
  for (int i = 0; i < 17; ++i) WpGetStyleInfo(wp, WpStyleName(wp, ("cache" + std::to_string(i)).c_str()));
  int n = 0;
  bool firstKept = false;
  for (WpStyleInfo* e = wp->styleCache; e; e = e->next, ++n) firstKept |= e->name == first;
  EXPECT_EQ(n, 16);
  EXPECT_FALSE(firstKept);
}

TEST_F(StyleDoc, SelectionAgreementAndMatching) {
  auto* a = text("a");
  auto* b = text("b");
  b->attrs->text.v.face = WpFontName(wp, "Helvetica");
  b->attrs->text.textMask = WP_TM_FACE;
  int at = wp->flowStart + 1;
  insert(at, {a, b, bead(ED_PARAGRAPH)});
  wp->selStart = {at, 0};
  wp->selEnd = {at + 1, 1};
  uint32_t agree = 0;
  WpTextAttrs out{};
  WpResolveSelectedFlaggedTextAttrs(wp, &agree, nullptr, &out);
  // Both texts resolve alike except for the face, which "b" alone sets to Helvetica.
  EXPECT_EQ(agree, WP_TM_ALL & ~WP_TM_FACE);
  EXPECT_EQ(WpSameTextAttrs(wp, at, at + 1), 0);

  uint32_t none = 0;
  // The mask is also an output: it starts at 0 and, with a set compared against itself, comes back
  // with every attribute marked as matching.
  EXPECT_TRUE(WpMatchTextAttrs(wp, &none, &out, &out));
  EXPECT_EQ(none, WP_TM_ALL);

  // A selection of page breaks only has nothing to agree on.
  insert(at, {bead(ED_PAGE_BREAK)});
  // The page break has taken index at and pushed the texts back, so this selection covers the
  // break alone.
  wp->selStart = {at, 0};
  wp->selEnd = {at, 1};
  WpResolveSelectedFlaggedTextAttrs(wp, &agree, nullptr, &out);
  EXPECT_EQ(agree, 0u);
  // out still held the result of the earlier selection, so it has to be cleared when nothing can
  // be resolved.
  EXPECT_EQ(out.size, 0);
}

TEST_F(DocTest, TagAloneDoesNotMakeTextDifferent) {
  auto* a = text("a");
  auto* b = text("b");
  a->attrs->text.v.tag = WpTagName(wp, "one");
  b->attrs->text.v.tag = WpTagName(wp, "two");
  a->attrs->text.textMask = b->attrs->text.textMask = WP_TM_TAG;
  int at = wp->flowStart + 1;
  insert(at, {a, b});
  EXPECT_EQ(WpSameTextAttrs(wp, at, at + 1), 1);
}

// Builds one table of three rows with 3, 1 and 4 cells; rows holds the index at which each row
// starts.
class TableDoc : public DocTest {
protected:
  std::vector<int> rows;
  void SetUp() override {
    DocTest::SetUp();
    int at = wp->flowStart + 1;
    for (auto cells : {std::vector<std::string>{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}}) {
      rows.push_back(at);
      at = insert(at, row(cells));
    }
  }
  // Cells count from 0, so cellText(rows[0], 1) is the bead of "b".
  int cellText(int row, int n) {
    int first, last;
    WpFindNthCellBeads(wp, row, n, &first, &last);
    return first;
  }
};

TEST_F(TableDoc, CellSelectionsAreVisitedByRowAndByCell) {
  wp->selStart = {cellText(rows[0], 1), 0};
  wp->selEnd = {cellText(rows[2], 2), 0};
  wp->selColumns = 2;
  // The selection runs from "b" to "g" and is two columns wide. Row "d" has one cell and none in
  // those columns, so the cells are b, c, f and g: four counted by cell, two counted by row.
  EXPECT_EQ(WpNumSelections(wp, 0), 4);
  EXPECT_EQ(WpNumSelections(wp, 1), 2);
  // cookie and column carry the position from one call to the next and must both start at 0.
  int cookie = 0, column = 0;
  WpRange r;
  std::vector<WpRange> got;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) got.push_back(r);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(WpLocEqualToLoc(wp, got[0].start, wp->selStart));
  EXPECT_EQ(got[0].end.bead, cellText(rows[0], 2) + 1);
  EXPECT_EQ(got[1].end.bead, cellText(rows[2], 2) + 1);
  // Index 2 counts from 0 through b, c, f, g and so gives "f"; index 4 lies past the last cell and
  // gives 0.
  ASSERT_EQ(WPGetSelectedCell(wp, 2, 1, &r), 1);
  EXPECT_EQ(r.start.bead, cellText(rows[2], 1));
  EXPECT_EQ(WPGetSelectedCell(wp, 4, 1, &r), 0);
}

TEST_F(DocTest, PlainSelectionsAndTheCursor) {
  wp->selStart = wp->selEnd = {6, 0};
  EXPECT_EQ(WpNumSelections(wp, 0), 1);
  int cookie = 0, column = 0;
  WpRange r;
  EXPECT_EQ(WpGetNextSelection(wp, &cookie, &column, &r), 1);
  EXPECT_EQ(WpGetNextSelection(wp, &cookie, &column, &r), 0);
  // After the call that returns 0, r starts at bead 0 and not at the cursor's bead 6.
  EXPECT_EQ(r.start.bead, 0);
  // The cursor at {6, 0} lies in a range that starts there but not in one that ends there.
  EXPECT_EQ(WpCursorInRange(wp, {6, 0}, {7, 0}), 1);
  EXPECT_EQ(WpCursorInRange(wp, {5, 0}, {6, 0}), 0);
  wp->selStart = {4, 0};
  EXPECT_EQ(WpCursorInRange(wp, {6, 0}, {7, 0}), 0);  // ends exactly at the start
  struct Case {
    int a, b;
    bool same;
  } cases[] = {{12, 14, true}, {9, 4, false}, {7, 7, true}, {9, 16, true}};
  for (const Case& c : cases) EXPECT_EQ(WpSelectSimilarPictypes(c.a, c.b), c.same);
}
