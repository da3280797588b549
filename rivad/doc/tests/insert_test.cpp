// Typing, paragraph splits, breaks, sections and tables inserted into documents
// built through the model.
#include <gtest/gtest.h>

#include <cstring>

#include "editfixture.h"
#include "wpbead.h"
#include "wpinsert.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wppara.h"
#include "wpput.h"
#include "wpstyles.h"
#include "wpundo.h"

namespace {

class InsertTest : public EditTest {
protected:
  int at() const { return wp->flowStart + 1; }
  const char* textAt(int i) { return EdBeadText(WpBead<EdTextBead>(wp, i)); }
  const char* paraStyle(int i) { return WpBead<EdParagraphBead>(wp, i)->attrs->styleName; }
  // The scan stops before flowEnd, so beads outside the main flow are not counted.
  int count(int cls) {
    int n = 0;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i) n += WpClassOf(wp, i) == cls;
    return n;
  }
};

TEST_F(InsertTest, TypingJoinsTheTextBeforeAndMovesMarks) {
  const int t = at();
  addParagraph(t, "ab");
  wp->selStart = wp->selEnd = {t + 1, 0};  // offset 0 of the PARAGRAPH after "ab"
  WpInsertText(wp, "x");
  EXPECT_STREQ(textAt(t), "abx");
  EXPECT_EQ(wp->selStart.bead, t);
  EXPECT_EQ(wp->selStart.offset, 3);
  // After another PARAGRAPH a new TEXT bead with default attributes.
  const int p2 = t + 2;
  insert(p2, {bead(ED_PARAGRAPH)});
  // The bead before p2 is a PARAGRAPH, so there is no text to join.
  wp->selStart = wp->selEnd = {p2, 0};
  WpInsertText(wp, "new");
  EXPECT_EQ(WpClassOf(wp, p2), ED_TEXT);
  EXPECT_STREQ(textAt(p2), "new");
  EXPECT_EQ(WpBead<EdTextBead>(wp, p2)->attrs->text.textMask, 0);
  // Marks at or after the insertion move; one before stays.
  insert(t, {text("abcd")});
  WpAddNamedMark(wp, "two", t, 2);
  WpAddNamedMark(wp, "zero", t, 0);
  // Typing two characters at offset 1 moves the mark at 2 to 4 and leaves the one at 0.
  wp->selStart = wp->selEnd = {t, 1};
  WpInsertText(wp, "xy");
  EXPECT_STREQ(textAt(t), "axybcd");
  EXPECT_EQ(WpGetNamedMark(wp, "two")->loc.offset, 4);
  EXPECT_EQ(WpGetNamedMark(wp, "zero")->loc.offset, 0);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(InsertTest, SplittingAHeadingAtItsEndGivesTheNextStyle) {
  auto* heading = style("Heading", "Normal");
  heading->attrs->nextStyleName = WpStyleName(wp, "Body");
  WpInsertStyle(wp, heading, nullptr, false, false);
  WpInsertStyle(wp, style("Body", "Normal"), nullptr, false, false);
  struct Case {
    int offset;
    const char* first;
    const char* second;
    const char* texts;
  } cases[] = {{5, "Heading", "Body", "Title"}, {2, "Heading", "Heading", "Ti|tle"}};
  for (const Case& c : cases) {
    const int t = at();
    addParagraph(t, "Title", "Heading");
    wp->undoRecording = true;
    WpLoc after{};
    // Offset 5 is the length of "Title", and the place is given as offset 0 of the paragraph bead
    // behind it. No text follows the split there, which is what makes the new paragraph take the
    // next style. At offset 2 both halves remain headings.
    if (c.offset == 5)
      EdInsertParagraph(wp, {t + 1, 0}, &after);
    else
      EdInsertParagraph(wp, {t, c.offset}, &after);
    wp->undoRecording = false;
    const int p1 = WpFindParaBeadOfPara(wp, t);
    const int p2 = WpFindParaBeadOfPara(wp, p1 + 1);
    EXPECT_STREQ(paraStyle(p1), c.first) << c.offset;
    EXPECT_STREQ(paraStyle(p2), c.second) << c.offset;
    EXPECT_EQ(texts(t, p2), c.texts);
    EXPECT_EQ(after.bead, p1 + 1);
    // A split must leave no mark of this name behind.
    EXPECT_EQ(WpGetNamedMark(wp, "$$Hello, Sailor!!!$$"), nullptr);
    EXPECT_EQ(structureProblems(), "");
    // The split at the end leaves three beads, as its second paragraph has no text, and the split
    // at 2 leaves four. Counting up to p2 removes either.
    edDeleteSomeBeads(wp, t, p2 - t + 1);
  }
}

TEST_F(InsertTest, BreaksInCellsAndOverSelectedBreaks) {
  const int t = at();
  int end = insert(t, row({"a", "b"}));
  insert(end, {text("after"), bead(ED_PARAGRAPH)});
  wp->selStart = wp->selEnd = {t + 1, 0};
  wp->undoRecording = true;
  const int br = WpInsertColumnBreak(wp);
  // The cursor is in a cell, but the break goes to the first place behind the row and brings a
  // paragraph of its own, so the row stays whole.
  EXPECT_EQ(br, end);
  EXPECT_EQ(WpClassOf(wp, br), ED_COLUMN_BREAK);
  EXPECT_EQ(WpClassOf(wp, br + 1), ED_PARAGRAPH);
  EXPECT_FALSE(EdInTable(wp->beads[br]));
  EXPECT_EQ(lastUndoLabel(wp), "Insert Column Break");

  // A selected page break of kind 0 takes the new kind in place.
  auto* pb = static_cast<EdPageBreakBead*>(bead(ED_PAGE_BREAK));
  const int p = br + 2;
  insert(p, {pb});
  const int before = wp->numBeads;
  wp->selStart = {p, 0};
  wp->selEnd = {p, 1};
  EdPageBreakBead odd{};
  odd.kind = 1;
  EXPECT_EQ(WpInsertPageBreak(wp, &odd), p);
  // The same index and an unchanged count show that the selected break was altered and no second
  // one added.
  EXPECT_EQ(wp->numBeads, before);
  EXPECT_EQ(WpBead<EdPageBreakBead>(wp, p)->kind, 1);
  // A selected column break gives way to a page break.
  wp->selStart = {br, 0};
  wp->selEnd = {br, 1};
  EXPECT_EQ(WpInsertPageBreak(wp, &odd), br);
  EXPECT_EQ(WpClassOf(wp, br), ED_PAGE_BREAK);
  // Inside a text bead the break splits it.
  const int a = WpFindFirstBeadOfPara(wp, WpFindParaBeadOfPara(wp, p + 1));
  wp->selStart = wp->selEnd = {a, 2};
  const int cb = WpInsertColumnBreak(wp);
  EXPECT_EQ(texts(cb - 1, cb + 1), "af|ter");
  EXPECT_EQ(wp->selStart.bead, cb + 1);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(InsertTest, TablesOfRowsAndCells) {
  // The order matters: the first round needs a document without the "Cell" style, and the second
  // adds it. With the style there, the cells' paragraphs take it and its glossary entry puts a
  // field in each cell.
  for (bool withGlossary : {false, true}) {
    SCOPED_TRACE(withGlossary);
    if (withGlossary) {
      auto* cell = style("Cell", "Normal");
      cell->attrs->glossaryName = WpGlossaryName(wp, "CellText");
      WpInsertStyle(wp, cell, nullptr, false, false);
    }
    const int t = at();
    WpLoc loc{t, 0};
    // Cleared here so that the check below sees only what this insertion sets.
    wp->fieldsNeedEval = false;
    WpInsertTable(wp, 2, 3, 0, 1, 300, 10, 20, 30, 40, &loc);
    // The location comes back moved to the first bead inside the first cell, just behind the row
    // start.
    EXPECT_EQ(loc.bead, t + 1);
    EXPECT_EQ(count(ED_ROW_START), 2);
    EXPECT_EQ(count(ED_CELL_END), 6);
    // Six cells hold one paragraph each, and the one extra belongs to the skeleton.
    EXPECT_EQ(count(ED_PARAGRAPH), 6 + 1);
    EXPECT_EQ(count(ED_FIELD_START), withGlossary ? 6 : 0);
    EXPECT_EQ(wp->fieldsNeedEval, withGlossary);
    int cells = 0;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i) {
      if (WpClassOf(wp, i) != ED_CELL_END) continue;
      auto* ce = WpBead<EdCellEndBead>(wp, i);
      ++cells;
      // Cells are counted from 1, so in rows of three the flag belongs on cells 3 and 6 and on no
      // others.
      EXPECT_EQ(bool(ce->cellFlags & ED_CELL_LASTINROW), cells % 3 == 0) << cells;
      // A table width of 0 leads to 250 for each cell here, while the single cell of the later
      // table gets the 500 asked for.
      EXPECT_EQ(ce->attrs->width, 250);
      EXPECT_EQ(ce->attrs->bottomCellMargin, 40);
    }
    EXPECT_EQ(WpBead<EdRowStartBead>(wp, t)->height, 300);
    if (withGlossary) {
      // The field fills t + 1 to t + 5 as start, code, split, value and end, so the cell's
      // paragraph is at t + 6.
      EXPECT_STREQ(paraStyle(t + 6), "Cell");
      EXPECT_EQ(texts(t + 1, t + 6), "glossary \"CellText\"|--field--");
    }
    EXPECT_EQ(structureProblems(), "");
    const int last = wp->flowEnd - 3;  // the skeleton's paragraph and section follow
    edDeleteSomeBeads(wp, t, last - t + 1);
  }
  // A table after text in a paragraph starts a paragraph of its own.
  WpDeleteStyle(wp, "Cell", false, true);
  const int t = at();
  addParagraph(t, "lead");
  WpLoc loc{t, 2};
  // Offset 2 cuts "lead", and "le" gets a paragraph bead at t + 1 so that the row can start at t +
  // 2.
  WpInsertTable(wp, 1, 1, 500, 0, 0, 0, 0, 0, 0, &loc);
  EXPECT_EQ(texts(t, t + 1), "le");
  EXPECT_EQ(WpClassOf(wp, t + 1), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, t + 2), ED_ROW_START);
  EXPECT_EQ(loc.bead, t + 3);
  ASSERT_EQ(WpClassOf(wp, t + 4), ED_CELL_END);
  EXPECT_EQ(WpBead<EdCellEndBead>(wp, t + 4)->attrs->width, 500);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(InsertTest, SectionBeadsGoOutsideRows) {
  const int t = at();
  const int end = insert(t, row({"a"}));
  auto* s = static_cast<EdSectionBead*>(bead(ED_SECTION));
  s->columns = 1;
  WpLoc in{t + 1, 0};
  const int at = WpInsertSectionBead(wp, s, &in);
  // The place asked for is inside a cell. The section goes behind the row instead, with a
  // paragraph at end between the two, so its index is end + 1.
  EXPECT_EQ(at, end + 1);
  EXPECT_EQ(WpClassOf(wp, end), ED_PARAGRAPH);
  EXPECT_EQ(WpClassOf(wp, at), ED_SECTION);
  EXPECT_EQ(structureProblems(), "");
}

}  // namespace
