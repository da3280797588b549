// Tables across pages: rows placed whole or cut at a page's foot, heading rows repeated at the top of every
// later page, heading rows that would stand alone moved on, the row height rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fmlookup.h"
#include "fmrowfit.h"
#include "pagefixture.h"
#include "wpbead.h"
#include "wpdelete.h"

namespace {

// A row of two 3000-mil cells.
std::string row(const std::string& a, const std::string& b, const std::string& attrs = "") {
  return "<row_start " + attrs + ">\n" + para(a) + "<cell_end width:3000>\n" + para(b) +
         "<cell_end width:3000 lastCellInRow>\n";
}

std::string rows(int n, const std::string& prefix = "r") {
  std::string s;
  for (int i = 0; i < n; ++i) s += row(prefix + std::to_string(i) + "a", prefix + std::to_string(i) + "b");
  return s;
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += para("line " + std::to_string(i));
  return s;
}

}  // namespace

class TableTest : public PageTest {
protected:
  // The rows whose cells stand in the page's flow rect, in order, each once however
  // many cells it has; repeated ones marked with a minus.
  std::vector<int> rowsOnPage(int p) const {
    std::vector<int> out;
    const FmRect* r = FmFirstFlowRect(wp, &wp->pages[p]);
    for (int u = 0; u < r->numURects; ++u) {
      const FmURect& c = r->urects[u];
      if (!FmURectIsCell(&c) || WpClassOf(wp, c.start.bead) != ED_ROW_START) continue;
      out.push_back(c.flags & FM_URECT_HEADING ? -c.start.bead : c.start.bead);
    }
    return out;
  }
  // A one-line paragraph's height, and how many such lines a page holds.
  int lineHeight() {
    readFlow(lines(1));
    format();
    relay();
    const int h = FmFirstFlowRect(wp, &wp->pages[0])->urects[0].lines[0].height;
    TearDown();
    SetUp();
    return h;
  }
  std::vector<int> rowBeads() const {
    std::vector<int> out;
    for (int b = wp->flowStart; b < wp->flowEnd; ++b)
      if (WpClassOf(wp, b) == ED_ROW_START) out.push_back(b);
    return out;
  }
};

TEST_F(TableTest, HeadingRowsRepeatOnEveryPageTheTableReaches) {
  readFlow(row("h1a", "h1b", "heading") + row("h2a", "h2b", "heading") + rows(150) + lines(2));
  format();
  relay();
  ASSERT_EQ(wp->numPages, 3);
  const std::vector<int> all = rowBeads();
  std::vector<int> data;
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const std::vector<int> on = rowsOnPage(p);
    ASSERT_GT(on.size(), 2u);
    // Both heading rows head the page: as themselves on page 1, repeated later.
    EXPECT_EQ(on[0], p == 0 ? all[0] : -all[0]);
    EXPECT_EQ(on[1], p == 0 ? all[1] : -all[1]);
    data.insert(data.end(), on.begin() + 2, on.end());
    // The cells of a row stand side by side and share the row's height.
    const FmRect* r = FmFirstFlowRect(wp, &wp->pages[p]);
    EXPECT_LE(r->urects[r->numURects - 1].y + r->urects[r->numURects - 1].height, r->y + r->height);
  }
  // Every data row once, in order, none split.
  EXPECT_EQ(data, std::vector<int>(all.begin() + 2, all.end()));
  const FmRect* r = FmFirstFlowRect(wp, &wp->pages[1]);
  EXPECT_EQ(r->start.bead, all[2 + (rowsOnPage(0).size() - 2)]);
  EXPECT_EQ(r->headingRowBead, all[0]);
  const FmURect& a = r->urects[0];
  const FmURect& b = r->urects[1];
  EXPECT_EQ(b.x, a.x + 3000);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.y, r->y);
}

TEST_F(TableTest, EditsInATableGiveTheLayoutOfAFreshStart) {
  withIncrementalSwitches([&](bool incremental) {
    readFlow(lines(10) + row("h1a", "h1b", "heading") + rows(120) + lines(5));
    format();
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      // Into a heading cell, then into data cells of page 2 and page 3.
      const int bead = step == 0 ? rowBeads()[0] + 1 : FmFirstFlowRect(wp, &wp->pages[step])->start.bead + 1;
      ASSERT_EQ(WpClassOf(wp, bead), ED_TEXT);
      typeAndCompare(bead, "a longer text that wraps in a cell of three thousand mils onto more lines", incremental);
    }
  });
}

// Cells that grow on later pages, one after another with only the driver between:
// the rows moved on repeat their heading where they go.
TEST_F(TableTest, EditsInTurnInATableGiveTheLayoutOfAFreshStart) {
  const char* text = "a longer text that wraps in a cell of three thousand mils onto more lines";
  expectEditsInTurnAsFresh([&] { readFlow(lines(10) + row("h1a", "h1b", "heading") + rows(120) + lines(5)); },
                           {
                               {"a cell on page 2", [&](WPX* w) { typeOnPage(w, 1, text); }},
                               {"a cell on page 3", [&](WPX* w) { typeOnPage(w, 2, text); }},
                               {"a character on page 2", [](WPX* w) { typeOnPage(w, 1, "x"); }},
                           });
}

TEST_F(TableTest, HeadingRowsNeverStandAloneAtTheFootOfAPage) {
  // Lines fill page 1 but for about two rows: the heading row fits, its first data
  // row does not, so both go on to page 2.
  const int perPage = 12960 / lineHeight();
  struct Case {
    const char* name;
    int before;
    int rowsOnPage1;
  } cases[] = {
      {"heading and a data row fit", perPage - 2, 2},
      {"only the heading fits", perPage - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(lines(c.before) + row("h1a", "h1b", "heading") + rows(3) + lines(1));
    format();
    relay();
    EXPECT_EQ(int(rowsOnPage(0).size()), c.rowsOnPage1);
    ASSERT_EQ(wp->numPages, 2);
    const std::vector<int> on2 = rowsOnPage(1);
    ASSERT_FALSE(on2.empty());
    // The heading row itself, not a repetition, when the table starts on page 2.
    EXPECT_EQ(on2[0], c.rowsOnPage1 ? -rowBeads()[0] : rowBeads()[0]);
  }
}

TEST_F(TableTest, APageThatWouldHoldOnlyRepeatedHeadingsGoesWithoutThem) {
  // The second data row is almost a page high: after the repeated heading it does
  // not fit, alone it does.
  readFlow(row("h1a", "h1b", "heading") + row("d1a", "d1b") + row("tall a", "tall b", "height:12800") + rows(2, "x") +
           lines(1));
  format();
  relay();
  ASSERT_GE(wp->numPages, 3);
  const std::vector<int> all = rowBeads();
  EXPECT_EQ(rowsOnPage(0), (std::vector<int>{all[0], all[1]}));
  EXPECT_EQ(rowsOnPage(1), (std::vector<int>{all[2]}));
  EXPECT_EQ(rowsOnPage(2), (std::vector<int>{-all[0], all[3], all[4]}));
  EXPECT_TRUE(FmFirstFlowRect(wp, &wp->pages[1])->flags2 & FM_RECT2_NOHEADINGROWS);
  // Laid out again from its stored start, the page still goes without them.
  FmFormatPageRects(wp, &wp->pages[1]);
  EXPECT_EQ(rowsOnPage(1), (std::vector<int>{all[2]}));
}

TEST_F(TableTest, RowHeightRules) {
  readFlow(para("x"));
  format();
  relay();
  const int line = FmFirstFlowRect(wp, &wp->pages[0])->urects[0].lines[0].height;
  struct Case {
    const char* attrs;
    int lines;   // lines of text in the taller cell
    int height;  // the cells' height
  } cases[] = {
      {"", 3, 3 * line},                      // automatic: the tallest cell
      {"height:2000", 1, 2000},               // fixed
      {"height:100", 3, 100},                 // fixed, content taller: cut to the height
      {"minHeight:2000", 1, 2000},            // at least, content lower
      {"minHeight:300", 3, 3 * line},         // at least, content taller
      {"maxHeight:300", 3, 300},              // exact cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    TearDown();
    SetUp();
    std::string tall;
    for (int i = 0; i < c.lines; ++i) tall += para(std::string(1, 't').append(std::to_string(i)));
    readFlow("<row_start " + std::string(c.attrs) + ">\n" + para("a") + "<cell_end width:3000>\n" + tall +
             "<cell_end width:3000 lastCellInRow>\n" + para("after"));
    format();
    relay();
    const FmRect* r = FmFirstFlowRect(wp, &wp->pages[0]);
    ASSERT_GE(r->numURects, 3);
    EXPECT_TRUE(FmURectIsCell(&r->urects[0]));
    EXPECT_EQ(r->urects[0].height, c.height);
    EXPECT_EQ(r->urects[1].height, c.height);
    // What follows the table starts below the row.
    EXPECT_EQ(r->urects[2].y, r->urects[0].y + c.height);
  }
}

TEST_F(TableTest, WhereTwoCellsMeetTheStrongerBorderIsDrawn) {
  struct Case {
    const char* name;
    const char* right;  // the first cell's right border
    const char* left;   // the second cell's left border
    bool firstKeeps;    // the first cell's right border is the one drawn
  } cases[] = {
      {"the 20-mil border wins", "rightBorder:10:0:\"Black\"", "leftBorder:20:0:\"Black\"", false},
      {"thicker on the left", "rightBorder:20:0:\"Black\"", "leftBorder:10:0:\"Black\"", true},
      {"equal: the darker", "rightBorder:20:0:\"Black\"", "leftBorder:20:0:\"Grey\"", true},
      {"equal and as dark: the right one", "rightBorder:20:0:\"Black\"", "leftBorder:20:0:\"Black\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The first cell of two lines: its border line spans both, behind them.
    readFlow("<row_start>\n" + para("a") + para("a2") + "<cell_end width:3000 " + c.right + ">\n" + para("b") +
             "<cell_end width:3000 lastCellInRow " + c.left + ">\n" + para("after"),
             "<color \"Black\":0:0:0:255>\n<color \"Grey\":0:0:0:127>\n");
    format();
    // The layout check finds nothing wrong with the cells' border lines.
    relay();
    FmRect* r = FmFirstFlowRect(wp, &wp->pages[0]);
    int bordered = 0;
    for (int u = 0; u < r->numURects; ++u)
      bordered += r->urects[u].numLines > 0 && FmLineKindOf(&r->urects[u].lines[0]) == FM_BORDER_LINE;
    EXPECT_GE(bordered, 1);
    ASSERT_GE(r->numURects, 2);
    EXPECT_EQ(FmRightCellBorderGob(wp, &r->urects[0]) != nullptr, c.firstKeeps);
    EXPECT_EQ(FmLeftCellBorderGob(wp, &r->urects[1]) != nullptr, !c.firstKeeps);
  }
}

namespace {

// A row of two 3000-mil cells of the paragraphs "<name>0", "<name>1", ...
std::string tallRow(int a, int b) {
  std::string s = "<row_start>\n";
  for (int i = 0; i < a; ++i) s += para("a" + std::to_string(i));
  s += "<cell_end width:3000>\n";
  for (int i = 0; i < b; ++i) s += para("b" + std::to_string(i));
  return s + "<cell_end width:3000 lastCellInRow>\n";
}

}  // namespace

class SplitRowTest : public TableTest {
protected:
  // The texts the lines of the page's cells begin with, cell by cell, column by
  // column.
  std::vector<std::string> cellLines(int p) const {
    std::vector<std::string> out;
    const FmPage& page = wp->pages[p];
    for (int i = 0; i < page.numRects; ++i) {
      const FmRect& r = page.rects[i];
      for (int u = 0; FmRectKindOf(&r) == FM_FLOW_RECT && u < r.numURects; ++u) {
        const FmURect& c = r.urects[u];
        for (int l = 0; FmURectIsCell(&c) && l < c.numLines; ++l) {
          const FmLine& line = c.lines[l];
          // A row's first line starts at the row's bead.
          int b = line.start.bead;
          while (b < line.end.bead && WpClassOf(wp, b) == ED_ROW_START) ++b;
          if (FmLineKindOf(&line) == FM_TEXT_LINE && b < line.end.bead && WpClassOf(wp, b) == ED_TEXT)
            out.push_back(EdBeadText(WpBead<EdTextBead>(wp, b)));
        }
      }
    }
    return out;
  }
  // Where the text bead of the text starts.
  WpLoc textAt(const std::string& text) const {
    for (int b = wp->flowStart; b < wp->flowEnd; ++b)
      if (WpClassOf(wp, b) == ED_TEXT && text == EdBeadText(WpBead<EdTextBead>(wp, b))) return {b, 0};
    return {};
  }
  // Every paragraph of both cells once over the pages, in order, each cell's first
  // part on the page the row starts on.
  void expectEveryCellLineOnce(int a, int b, int firstPage) {
    std::vector<std::string> as, bs;
    for (int p = firstPage; p < wp->numPages; ++p)
      for (const std::string& t : cellLines(p))
        if (t[0] == 'a' || t[0] == 'b') (t[0] == 'a' ? as : bs).push_back(t);
    ASSERT_EQ(int(as.size()), a);
    ASSERT_EQ(int(bs.size()), b);
    for (int i = 0; i < a; ++i) EXPECT_EQ(as[i], "a" + std::to_string(i));
    for (int i = 0; i < b; ++i) EXPECT_EQ(bs[i], "b" + std::to_string(i));
  }
};

// A row taller than the room left on the page is cut there, as LibreOffice and Word
// cut it: what fits of each cell stays at the foot, the rest goes on in the same
// row, its cells side by side, at the top of the next page.
TEST_F(SplitRowTest, ARowTallerThanTheRoomLeftGoesOnOnTheNextPage) {
  const int line = lineHeight(), perPage = 12960 / line;
  readFlow(lines(perPage - 10) + tallRow(30, 15) + lines(1));
  format();
  relay();
  ASSERT_EQ(wp->numPages, 2);
  const std::vector<std::string> first = cellLines(0), next = cellLines(1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "a0");
  EXPECT_GE(first.size(), 2 * 8u);
  expectEveryCellLineOnce(30, 15, 0);
  // No room is left below the part that stays.
  const FmRect* r = FmFirstFlowRect(wp, &wp->pages[0]);
  const FmURect& foot = r->urects[r->numURects - 1];
  EXPECT_TRUE(FmURectIsCell(&foot));
  EXPECT_LT(r->y + r->height - (foot.y + foot.height), line);
  // The part that goes on: the row's two cells, where the first part's stand.
  const FmRect* r2 = FmFirstFlowRect(wp, &wp->pages[1]);
  ASSERT_GE(r2->numURects, 3);
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(r2->urects[k].flags & FM_URECT_RESUMED) << k;
    EXPECT_EQ(r2->urects[k].x, foot.x - 3000 + 3000 * k);
    EXPECT_EQ(r2->urects[k].height, r2->urects[0].height);
    EXPECT_EQ(r2->urects[k].y, r2->y);
  }
  EXPECT_EQ(r2->urects[2].y, r2->y + r2->urects[0].height);
  EXPECT_EQ(next[0][0], 'a');
  // The cursor finds each cell's lines on their page: the second cell's first part
  // stands on page 1, though it lies after where page 2 starts (the first cell's
  // rest).
  for (const auto& [text, page] : {std::pair<std::string, int>{"b2", 0}, {"a29", 1}, {"a1", 0}, {next.back(), 1}}) {
    SCOPED_TRACE(text);
    const WpLoc at = textAt(text);
    EXPECT_EQ(FmPageFromLocation(wp, at), page);
    const FmLine* l = FmLineFromLocation(wp, 0, at);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->urect->rect->page, &wp->pages[page]);
  }
}

// Each page the row goes on to repeats the table's heading row above the row's
// part.
TEST_F(SplitRowTest, ARowTallerThanAPageGoesOnOverAsManyPagesAsItNeeds) {
  readFlow(lines(2) + row("h1a", "h1b", "heading") + tallRow(150, 2) + rows(2) + para("after"));
  format();
  relay();
  ASSERT_GE(wp->numPages, 3);
  expectEveryCellLineOnce(150, 2, 0);
  for (int p = 1; p < wp->numPages; ++p) {
    SCOPED_TRACE(p);
    const FmRect* r = FmFirstFlowRect(wp, &wp->pages[p]);
    ASSERT_GE(r->numURects, 4);
    EXPECT_TRUE(r->urects[0].flags & r->urects[1].flags & FM_URECT_HEADING);
    EXPECT_TRUE(r->urects[2].flags & r->urects[3].flags & FM_URECT_RESUMED);
    EXPECT_EQ(r->urects[2].y, r->urects[0].y + r->urects[0].height);
  }
}

// Edits in either part, with the layout brought up to date from what it was, give
// the layout of a fresh start: the cut moves with the text.
TEST_F(SplitRowTest, EditsInACutRowGiveTheLayoutOfAFreshStart) {
  const char* text = "a longer text that wraps in a cell of three thousand mils onto more lines";
  // The text bead of the text, in the instance the edit is given.
  const auto bead = [](WPX* w, const char* t) {
    for (int b = w->flowStart; b < w->flowEnd; ++b)
      if (WpClassOf(w, b) == ED_TEXT && !std::strcmp(t, EdBeadText(WpBead<EdTextBead>(w, b)))) return b;
    ADD_FAILURE() << t;
    return 0;
  };
  const auto typeAt = [&](WPX* w, const char* at, const char* t) {
    w->selStart = w->selEnd = {bead(w, at), 1};
    WpInsertText(w, t);
  };
  expectEditsInTurnAsFresh([&] { readFlow(lines(40) + tallRow(40, 20) + lines(5)); },
                           {
                               {"the page before the row", [&](WPX* w) { typeOnPage(w, 0, text); }},
                               {"the part that stays", [&](WPX* w) { typeAt(w, "b2", text); }},
                               {"the part that goes on", [&](WPX* w) { typeOnPage(w, 1, text); }},
                               {"a character on page 2", [](WPX* w) { typeOnPage(w, 1, "x"); }},
                               {"across the cut",
                                [&](WPX* w) {
                                  w->selStart = {bead(w, "a12"), 0};
                                  w->selEnd = {bead(w, "a30"), 0};
                                  WpDelete(w);
                                }},
                           });
  EXPECT_TRUE(FmFirstFlowRect(wp, &wp->pages[1])->urects[0].flags & FM_URECT_RESUMED);
}

// A note whose reference stands in the part of a cut row that stays is placed
// below the reference's line, and the row is cut above the note.
TEST_F(SplitRowTest, ANoteOfThePartThatStaysGoesBelowItOnItsPage) {
  std::string row = "<row_start>\n";
  for (int i = 0; i < 40; ++i) {
    row += "<text \"a" + std::to_string(i) + "\">\n";
    if (i == 5) row += "<start_field fieldType:4 botPage footnote \"n1\">\n<field_value>\n<text \"1\">\n<end_field>\n";
    row += "<para \"Normal\">\n";
  }
  row += "<cell_end width:3000>\n" + para("b0") + "<cell_end width:3000 lastCellInRow>\n";
  readFlow(lines(40) + row + lines(3), "", "", "<start_footnote \"n1\">\n" + para("note text") + "<end_footnote>\n");
  format();
  relay();
  ASSERT_EQ(wp->numPages, 2);
  const FmPage& page = wp->pages[0];
  ASSERT_EQ(page.numFootnoteRects, 1);
  const FmRect& note = page.rects[0];
  EXPECT_NE(note.start.bead, note.end.bead);
  const FmRect* flow = FmFirstFlowRect(wp, &wp->pages[0]);
  EXPECT_LE(flow->y + flow->height, note.y);
  const std::vector<std::string> first = cellLines(0);
  ASSERT_GT(first.size(), 6u);
  EXPECT_EQ(first[5], "a5");
  expectEveryCellLineOnce(40, 1, 0);
}
// A row cut at a column's foot goes on at the top of the next column.
TEST_F(SplitRowTest, ARowCutAtAColumnsFootGoesOnInTheNextColumn) {
  std::string row = "<row_start>\n";
  for (int i = 0; i < 100; ++i) row += para("a" + std::to_string(i));
  row += "<cell_end width:2000>\n" + para("b0") + "<cell_end width:2000 lastCellInRow>\n";
  readFlow(lines(20) + row + lines(3), "",
           "<section next_page columns:2 gutterWidth:500 pageWidth:12240 pageHeight:15840 leftMargin:1440 "
           "rightMargin:1440 topMargin:1440 bottomMargin:1440>\n");
  format();
  relay();
  expectEveryCellLineOnce(100, 1, 0);
  const FmRect* second = FmFirstFlowRect(wp, &wp->pages[0]) + 1;
  ASSERT_EQ(second->column, 1);
  ASSERT_GE(second->numURects, 2);
  EXPECT_TRUE(second->urects[0].flags & FM_URECT_RESUMED);
  EXPECT_EQ(second->urects[0].x, second->x);
}

// A note with no room below its reference, whose line stands in the part of a cut
// row that would stay, goes on with the line: the row is cut above it. Wherever
// the reference stands, every line of the row is laid out once, the note starts on
// its reference's page, and the first page's foot is left blank by a line at most.
TEST_F(SplitRowTest, ANoteWithNoRoomBelowItsReferenceGoesOnWithItsLine) {
  const int line = lineHeight();
  const auto read = [&](int k, int noteLines) {
    std::string row = "<row_start>\n", note;
    for (int i = 0; i < 40; ++i) {
      row += "<text \"a" + std::to_string(i) + "\">\n";
      if (i == k) row += "<start_field fieldType:4 botPage footnote \"n1\">\n<field_value>\n<text \"1\">\n<end_field>\n";
      row += "<para \"Normal\">\n";
    }
    row += "<cell_end width:3000>\n" + para("b0") + "<cell_end width:3000 lastCellInRow>\n";
    for (int n = 0; n < noteLines; ++n) note += para("note text " + std::to_string(n));
    readFlow(lines(40) + row + lines(3), "", "", "<start_footnote \"n1\">\n" + note + "<end_footnote>\n");
  };
  int wentOn = -1;  // the first reference that went on with its line
  for (const int noteLines : {1, 3}) {
    for (int k = 12; k < 22; ++k) {
      SCOPED_TRACE("note lines " + std::to_string(noteLines) + ", reference in a" + std::to_string(k));
      read(k, noteLines);
      format();
      relay();
      ASSERT_EQ(wp->numPages, 2);
      expectEveryCellLineOnce(40, 1, 0);
      const int refPage = FmPageFromLocation(wp, textAt("a" + std::to_string(k)));
      // The note starts on its reference's page (and may go on to the next).
      EXPECT_EQ(wp->pages[refPage].numFootnoteRects, 1);
      if (refPage == 1) {
        EXPECT_EQ(wp->pages[0].numFootnoteRects, 0);
      }
      const FmRect* r = FmFirstFlowRect(wp, &wp->pages[0]);
      const FmURect& foot = r->urects[r->numURects - 1];
      EXPECT_TRUE(FmURectIsCell(&foot));
      EXPECT_LE(r->y + r->height - (foot.y + foot.height), line + line / 2);
      if (wentOn < 0 && refPage == 1 && FmPageFromLocation(wp, textAt("a" + std::to_string(k - 1))) == 0) wentOn = k;
    }
  }
  // Edits before the row, in the part that goes on and of the line above the
  // reference give the layout of a fresh start.
  ASSERT_GE(wentOn, 0);
  const auto deleteLine = [&](WPX* w, const std::string& text) {
    for (int b = w->flowStart; b < w->flowEnd; ++b)
      if (WpClassOf(w, b) == ED_TEXT && text == EdBeadText(WpBead<EdTextBead>(w, b))) {
        w->selStart = {b, 0};
        w->selEnd = {b + 2, 0};
        WpDelete(w);
        return;
      }
    ADD_FAILURE() << text;
  };
  expectEditsInTurnAsFresh([&] { read(wentOn, 1); },
                           {
                               {"a line before the row",
                                [](WPX* w) {
                                  typeOnPage(w, 0, "a text long enough to wrap onto a second line across the "
                                                   "whole width of the page, which moves the row down a line");
                                }},
                               {"the part that goes on", [](WPX* w) { typeOnPage(w, 1, "x"); }},
                               {"the line above the reference",
                                [&](WPX* w) { deleteLine(w, "a" + std::to_string(wentOn - 1)); }},
                           });
}
