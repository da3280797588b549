// Table editing on read documents: text made into rows and back, rows split,
// merged, inserted and deleted, cells inserted, deleted, swapped and moved, and the
// settings of rows and cells; every result legal and written back the same.
#include <functional>
#include <string>
#include <vector>

#include "corefixture.h"
#include "editfixture.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnav.h"
#include "wpput.h"
#include "wptable.h"
#include "wputils.h"

namespace {

// The two margins leave 9360 of the page's 12240, which is the width a row gets when WpMakeRow is
// given 0: two cells of 9360 / 2 = 4680.
const std::string kSection = "<section pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440>\n";

// A paragraph is two beads, the TEXT and then its mark, so the tests reach the mark at the text's
// index plus one. The texts go between quotes as they are, so one holding a quote would end its
// string early.
std::string paras(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += "<text \"" + t + "\">\n<para \"Normal\">\n";
  return s;
}

// Rows of one text per cell, each cell with its paragraph mark.
std::string rows(const std::vector<std::vector<std::string>>& rs) {
  // A row of n cells comes to 1 + 3n beads: the ROW_START, then text, mark and CELL_END per cell.
  // With three cells the last CELL_END is at row + 9, an offset the tests count on. The
  // lastCellInRow item goes on the final cell alone.
  std::string s;
  for (const auto& r : rs) {
    s += "<row_start>\n";
    for (size_t i = 0; i < r.size(); ++i)
      s += "<text \"" + r[i] + "\">\n<para \"Normal\">\n" +
           (i + 1 == r.size() ? "<cell_end lastCellInRow>\n" : "<cell_end>\n");
  }
  return s;
}

// The paragraph after the table gives the tests a text outside the rows to find, and is why the
// expected flows end in "zPS".
std::string kEnd() { return paras({"z"}) + kSection; }

// The tests load a document, edit it by bead index and compare flow(), where "[" is a ROW_START,
// "|" a CELL_END, "]" the CELL_END flagged last, "P" a paragraph mark and "S" a section. An edit
// that adds or removes beads shifts the indexes after it, so positions are looked up again by text
// instead of being kept.
class TableTest : public CoreTest {
protected:
  EdCellEndBead* cell(int i) { return WpBead<EdCellEndBead>(wp, i); }
  // The CELL_ENDs of the flow in order.
  std::vector<int> cellEnds() {
    // Rows are not told apart: with a row of three cells before one of two, entries 0 to 2 are the
    // first row and 3 and 4 the second. The indexes hold until the next edit that adds or removes
    // beads.
    std::vector<int> out;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_CELL_END) out.push_back(i);
    return out;
  }
  int firstRow() { return EdSearchForBeadType(wp, wp->flowStart, ED_ROW_START); }
  // The first TEXT bead of the flow holding the text.
  int textBead(const std::string& t) {
    // The whole text must match, and the first match wins: once a row has been copied, "a" means
    // the cell of the earliest copy.
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && t == EdBeadText(WpBead<EdTextBead>(wp, i))) return i;
    // This marks the test failed without stopping it, so the caller goes on with index 0 and later
    // mismatches can stem from this one.
    ADD_FAILURE() << "no text " << t;
    return 0;
  }
  // The text that writtenTwice() returns is not needed here; the call is made for the writing and
  // reading back.
  void legalAndWritten() {
    EXPECT_EQ(problems(), "");
    writtenTwice();
  }
};

TEST_F(TableTest, TextBecomesOneRowWithCellsAtEachSeparator) {
  // The cell width is the row width over the number of cells, as in 6000 / 3 = 2000. The margin is
  // no fixed share of it: widths of 2000 and 4680 both expect 250. In "a, b" the blank after the
  // comma must not reach the second cell.
  struct Case {
    std::string text;
    int32_t width;
    std::string shape;
    int32_t cellWidth;
    int16_t margin;
  };
  const std::vector<Case> cases = {
      {"a,b,c", 6000, "[aP|bP|cP]", 2000, 250},
      {"a, b", 6000, "[aP|bP]", 3000, 250},
      {"abc", 6000, "[abcP]", 6000, 500},
      {"1,2,3,4,5", 6000, "[1P|2P|3P|4P|5P]", 1200, 125},
      {"1,2,3,4,5,6,7,8,9", 9000, "[1P|2P|3P|4P|5P|6P|7P|8P|9P]", 1000, 75},
      // No width: the text width of the section, 12240 less two margins of 1440.
      {"a,b", 0, "[aP|bP]", 4680, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    load(doc(paras({"before", c.text, "after"}) + kSection));
    int t = textBead(c.text);
    // The range runs to offset 1 of the paragraph mark, so the mark goes into the row and none is
    // left between the row and "after". The next test leaves the mark out of the range.
    int row = WpMakeRow(wp, {{t, 0}, {t + 1, 1}}, ',', c.width);
    EXPECT_EQ(WpClassOf(wp, row), ED_ROW_START);
    EXPECT_EQ(flow(), "beforeP" + c.shape + "afterPS");
    for (int ce : cellEnds()) {
      EXPECT_EQ(cell(ce)->attrs->width, c.cellWidth);
      EXPECT_EQ(cell(ce)->attrs->leftCellMargin, c.margin);
      EXPECT_EQ(cell(ce)->attrs->rightCellMargin, c.margin);
    }
    // Paragraph indents go to 0, set locally, only when there is more than one cell.
    auto* p = WpBead<EdParagraphBead>(wp, cellEnds()[0] - 1);
    EXPECT_EQ(bool(p->attrs->para.paraMask & WP_PM_LEFTINDENT), cellEnds().size() > 1);
    // Every case loads its own document, so the undo list holds this one step and nothing of the
    // case before.
    EXPECT_EQ(undoStepsOf(wp), std::vector<std::string>{"make row"});
    legalAndWritten();
  }
}

TEST_F(TableTest, PartOfAParagraphBecomesARowEndedByACopyOfItsMark) {
  load(doc(paras({"keep x,y"}) + kSection));
  int t = textBead("keep x,y");
  // In "keep x,y" offset 5 is the "x" and 8 the end of the text. The mark lies outside the range,
  // so it stays behind the row as the lone "P" while the cells get marks of their own.
  WpMakeRow(wp, {{t, 5}, {t, 8}}, ',', 4000);
  EXPECT_EQ(flow(), "keep [xP|yP]PS");
  legalAndWritten();
}

TEST_F(TableTest, RowBecomesTextJoinedByTheSeparator) {
  for (const char* sep : {"; ", ""}) {
    SCOPED_TRACE(sep);
    load(doc(paras({"x"}) + rows({{"a", "b", "c"}}) + paras({"y"}) + kSection));
    // An index inside the row is enough to name it; here it is the text of the middle cell. The
    // marks of the first two cells give way to the separator and the last cell's mark ends the new
    // paragraph, so "; " makes "a; b; cP".
    WpRemoveRow(wp, textBead("b"), sep);
    EXPECT_EQ(flow(), std::string("xPa") + sep + "b" + sep + "cPyPS");
    EXPECT_EQ(undoStepsOf(wp), std::vector<std::string>{"remove row"});
    legalAndWritten();
  }
}

TEST_F(TableTest, SplitMergeInsertAndDeleteRows) {
  // The steps below share this document and build on each other's result, so moving or dropping
  // one changes what the later ones start from.
  load(doc(paras({"x"}) + rows({{"a", "b", "c"}}) + kEnd()));
  // Before the first cell or after the last: nothing.
  WpSplitRow(wp, textBead("a"), nullptr, true);
  // The last argument says on which side of the cell to split, true for before it. A split that
  // would leave a row without cells must change nothing and record no undo step.
  WpSplitRow(wp, textBead("c"), nullptr, false);
  EXPECT_EQ(flow(), "xP[aP|bP|cP]zPS");
  EXPECT_TRUE(undoStepsOf(wp).empty());
  WpSplitRow(wp, textBead("b"), nullptr, true);
  EXPECT_EQ(flow(), "xP[aP][bP|cP]zPS");
  legalAndWritten();
  // The merge takes the row holding the index together with the row after it, so the index has to
  // lie in the upper of the two.
  WpMergeRow(wp, textBead("a"));
  EXPECT_EQ(flow(), "xP[aP|bP|cP]zPS");
  legalAndWritten();

  // Copies of the row inserted after it, then in the middle of a paragraph.
  int row = firstRow();
  int end = row + 9;  // the row's last CELL_END
  WpRange r;
  // With no bead list, the count and the index after it name beads of the document to copy: 10
  // beads from the row start, which is 1 + 3 * 3. The range passed last receives the place of the
  // copy.
  WpInsertRows(wp, {row, 0}, nullptr, end - row + 1, row, false, &r);
  EXPECT_EQ(flow(), "xP[aP|bP|cP][aP|bP|cP]zPS");
  EXPECT_EQ(shape(r.start.bead, r.end.bead), "[aP|bP|cP]");
  row = firstRow();
  int z = textBead("z");
  // The end index from before the first insertion still fits, because that copy went in after the
  // first row and left its indexes alone. The count is therefore still 10.
  WpInsertRows(wp, {z, 0}, nullptr, end - row + 1, row, true, &r);
  EXPECT_EQ(flow(), "xP[aP|bP|cP][aP|bP|cP][aP|bP|cP]zPS");
  legalAndWritten();

  WpDeleteRow(wp, textBead("b"));
  EXPECT_EQ(flow(), "xP[aP|bP|cP][aP|bP|cP]zPS");
  // Deleting every cell from column 0 deletes the row.
  WpDeleteCells(wp, textBead("a"), 5);
  // The count of 5 is more than the three cells of the row; the surplus must not reach into the
  // row below.
  EXPECT_EQ(flow(), "xP[aP|bP|cP]zPS");
  legalAndWritten();
}

TEST_F(TableTest, CellsDeletedInsertedSwappedAndMovedKeepOneLastCell) {
  struct Case {
    const char* what;
    std::function<void()> op;
    std::string shape;
  };
  // The operations are lambdas because this table is built before the loop loads a document:
  // textBead() has to run on the document the case edits. The cell counts may run past the row (9
  // from "b" stops at "c") and the two sides of a swap may differ in size.
  const std::vector<Case> cases = {
      {"delete the last cell", [this] { WpDeleteCell(wp, textBead("c")); }, "[aP|bP]"},
      {"delete two middle cells", [this] { WpDeleteCells(wp, textBead("b"), 9); }, "[aP]"},
      {"swap 0 and 2", [this] { WpSwapCells(wp, textBead("a"), 1, textBead("c"), 1); }, "[cP|bP|aP]"},
      {"swap 0..1 and 2", [this] { WpSwapCells(wp, textBead("a"), 2, textBead("c"), 1); },
       "[cP|aP|bP]"},
      {"move 0 after 2", [this] { WpShiftCells(wp, textBead("a"), 1, textBead("c"), false); },
       "[bP|cP|aP]"},
      {"move 2 before 0", [this] { WpShiftCells(wp, textBead("c"), 1, textBead("a"), true); },
       "[cP|aP|bP]"},
      {"insert after the last",
       [this] {
         // The list is one complete cell, text, mark and CELL_END, ended by a null pointer that
         // tells WpInsertCells where to stop.
         EdBead* cells[] = {EDBeadAllocMbText(wp, "n"), EDBeadAlloc(wp, ED_PARAGRAPH), EDBeadAlloc(wp, ED_CELL_END), nullptr};
         WpRange r;
         WpInsertCells(wp, {textBead("c"), 0}, cells, 0, 0, false, &r);
         // The new CELL_END was allocated without the last-cell flag but shows as "]": the
         // insertion has to move the flag from "c" to the new cell, or the row would end too
         // early.
         EXPECT_EQ(shape(r.start.bead, r.end.bead), "nP]");
       },
       "[aP|bP|cP|nP]"},
      {"insert before the first",
       [this] {
         EdBead* cells[] = {EDBeadAllocMbText(wp, "n"), EDBeadAlloc(wp, ED_PARAGRAPH), EDBeadAlloc(wp, ED_CELL_END), nullptr};
         WpInsertCells(wp, {textBead("a"), 0}, cells, 0, 0, true, nullptr);
       },
       "[nP|aP|bP|cP]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(doc(rows({{"a", "b", "c"}}) + kEnd()));
    c.op();
    EXPECT_EQ(flow(), c.shape + "zPS");
    legalAndWritten();
  }
}

TEST_F(TableTest, SelectionMarkersGoAroundEachSelectedCellOrRow) {
  struct Case {
    int rowsFlag, cellArg;
    std::vector<std::string> ranges;
  };
  const std::vector<Case> cases = {
      {0, 0, {"bP", "cP", "eP", "fP"}},
      {0, 1, {"bP|", "cP]", "eP|", "fP]"}},
      {1, 0, {"bP|cP]", "eP|fP]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowsFlag << " " << c.cellArg);
    load(doc(rows({{"a", "b", "c"}, {"d", "e", "f"}}) + kEnd()));
    wp->selStart = {textBead("b"), 0};
    wp->selEnd = {textBead("f"), 1};
    // Taken as a plain run, "b" to "f" would include "d". The column count makes the selection a
    // block two columns wide over both rows, which is why "d" is in none of the expected ranges.
    wp->selColumns = 2;
    WpSetSelectionMarkers(wp, "m", c.rowsFlag, c.cellArg, false, false);
    std::vector<std::string> got;
    WpRange r;
    // The loop ends when no marker pair has the number k, so comparing the vectors also checks how
    // many pairs were set.
    for (int k = 0; WpGetSelectionMarkers(wp, "m", k, &r); ++k) got.push_back(shape(r.start.bead, r.end.bead));
    EXPECT_EQ(got, c.ranges);
    WpDeleteSelectionMarkers(wp, "m");
    EXPECT_EQ(problems(), "");
  }
}

TEST_F(TableTest, RowAndCellSettings) {
  // The rows differ in length on purpose: the second has no column 2, so a column setting has a
  // row to pass over.
  load(doc(rows({{"a", "b", "c"}, {"d", "e"}}) + kEnd()));
  int first = firstRow(), second = EdSearchForBeadType(wp, first + 1, ED_ROW_START);
  WpSetRowIndent(wp, first, wp->flowEnd, 720);
  EXPECT_TRUE(wp->rulerChanged[0] && wp->rulerChanged[1]);
  // The flags are cleared by hand so that the repeated call can be seen to leave them unset. That
  // call adds no undo step either: the list further down holds a single "Row Indent".
  wp->rulerChanged[0] = wp->rulerChanged[1] = false;
  WpSetRowIndent(wp, first, wp->flowEnd, 720);
  EXPECT_FALSE(wp->rulerChanged[0] || wp->rulerChanged[1]) << "nothing changed, nothing to refresh";
  EXPECT_EQ(WpBead<EdRowStartBead>(wp, second)->leftIndent, 720);
  WpSetTableColWidth(wp, first, wp->flowEnd, 2, 1234);
  EXPECT_TRUE(wp->rulerChanged[0] && wp->rulerChanged[1]);
  std::vector<int> ce = cellEnds();
  // Columns count from 0, so column 2 is the third cell of the first row. Entry 4 is the last cell
  // of the two-cell second row and must keep its width.
  EXPECT_EQ(cell(ce[2])->attrs->width, 1234);
  EXPECT_NE(cell(ce[4])->attrs->width, 1234);
  EXPECT_EQ(undoStepsOf(wp), (std::vector<std::string>{"Row Indent", "Cell Width"}));

  // Three selected cells, one of them locked already: one step changes two.
  wp->selStart = {textBead("a"), 0};
  wp->selEnd = {textBead("c"), 1};
  wp->selColumns = 3;
  auto* locked = static_cast<EdCellEndBead*>(edCopyBead(wp, cell(ce[1])));
  locked->cellFlags |= ED_CELL_LOCKED;
  edReplaceBead(wp, ce[1], locked);
  // Counted after the cell was locked by hand, so that whatever the replacement recorded stays out
  // of the comparison.
  size_t before = undoStepsOf(wp).size();
  WpLockCells(wp, true);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(cell(ce[k])->cellFlags & ED_CELL_LOCKED);
  EXPECT_FALSE(cell(ce[3])->cellFlags & ED_CELL_LOCKED);
  std::vector<std::string> steps = undoStepsOf(wp);
  ASSERT_EQ(steps.size(), before + 1);
  EXPECT_EQ(steps.back(), "Lock Cell");
  // With the three cells locked already there is nothing to change, so no empty step may appear.
  WpLockCells(wp, true);
  EXPECT_EQ(undoStepsOf(wp).size(), before + 1);

  WpSetCellIdPair(wp, "name", "next");
  WpSetCellExitMacro(wp, "OnExit");
  for (int k = 0; k < 3; ++k) {
    EXPECT_STREQ(cell(ce[k])->entryId, "name");
    EXPECT_STREQ(cell(ce[k])->nextId, "next");
    EXPECT_STREQ(cell(ce[k])->exitMacro, "OnExit");
  }
  // A next id alone changes only cells whose id differs from none: all of them here.
  WpSetCellNextId(wp, "other");
  EXPECT_STREQ(cell(ce[0])->nextId, "other");
  legalAndWritten();
}

TEST_F(TableTest, TextOfACellIsReplacedInFrontOfItsMark) {
  struct Case {
    const char* what;
    bool formMode;
    std::string text;
    std::string shape;
    bool inserted;
  };
  const std::vector<Case> cases = {
      {"form mode, upper case", true, "abc", "[ABCP|bP]zPS", true},
      {"upper case applies in form mode only", false, "abc", "[abcP|bP]zPS", true},
      {"no text empties the cell", true, "", "[P|bP]zPS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cell holds two texts, one bold and one not, to show that both are replaced and that an
    // attribute they do not share is dropped.
    load(doc("<row_start>\n<text \"old\" bold>\n<text \"er\">\n<para \"Normal\">\n<cell_end maxChars:3 case:2>\n" +
             paras({"b"}) + "<cell_end lastCellInRow>\n" + kEnd()));
    wp->formMode = c.formMode;
    int z = textBead("z");
    wp->selStart = wp->selEnd = {z, 1};
    int t = WpInsertTextInCell(wp, textBead("old"), c.text.c_str());
    EXPECT_EQ(flow(), c.shape);
    // The result is the index of the new TEXT, or 0 when none was made. Emptying the cell also
    // gives 0, so 0 does not mean that nothing changed.
    EXPECT_EQ(t != 0, c.inserted);
    // The new text takes the attributes the old text had in common: bold is not.
    if (t) {
      EXPECT_FALSE(WpBead<EdTextBead>(wp, t)->attrs->text.textMask & WP_TM_BOLD);
    }
    // The selection and form mode come back.
    EXPECT_EQ(wp->selStart.bead, textBead("z"));
    EXPECT_EQ(wp->selStart.offset, 1);
    EXPECT_EQ(wp->formMode, c.formMode);
    legalAndWritten();
  }
  load(doc(paras({"x"}) + kSection));
  // Outside a cell the call must return 0, both for a text in a plain paragraph and for index 0.
  EXPECT_EQ(WpInsertTextInCell(wp, textBead("x"), "y"), 0);
  EXPECT_EQ(WpInsertTextInCell(wp, 0, "y"), 0);
}

TEST_F(TableTest, ValueOfAnEntryFieldIsReplaced) {
  load(doc("<start_field fieldType:26>\n<text \"entry name -case 2\">\n<field_value>\n<text \"old\">\n<end_field>\n"
           "<para \"Normal\">\n" + kSection));
  // This runs before the insertions, which count on the -case 2 of the method text: in form mode
  // "new" is expected as "NEW".
  WpCompileAllFields(wp);
  int f = EdSearchForBeadType(wp, wp->flowStart, ED_FIELD_START);
  wp->formMode = true;
  int t = WpInsertTextInEntryField(wp, f, "new");
  ASSERT_GT(t, 0);
  EXPECT_EQ(flow(), "{entry name -case 2:NEW}PS");
  // An empty value takes the field's typing attributes.
  EXPECT_GT(WpInsertTextInEntryField(wp, f, "x"), 0);
  EXPECT_EQ(flow(), "{entry name -case 2:X}PS");
  EXPECT_EQ(WpInsertTextInEntryField(wp, f, ""), 0);
  EXPECT_EQ(flow(), "{entry name -case 2:}PS");
  // The field's beads are the start at f, the method text, the split and then the value, so a
  // value put into the emptied field lands at f + 3.
  EXPECT_EQ(WpInsertTextInEntryField(wp, f, "y"), f + 3);
  // The index must be that of the FIELD_START itself; the method text next to it is refused with
  // 0.
  EXPECT_EQ(WpInsertTextInEntryField(wp, f + 1, "y"), 0);
  legalAndWritten();
}

}  // namespace
