// The status block and the formats: a document with formats, names, views, sheet
// names and settings saved and loaded back to the same document; hand-written
// status lines and their messages; attribute strings parsed back into formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "attrpool.h"
#include "attrstr.h"
#include "cellput.h"
#include "dumpread.h"
#include "dumpstatus.h"
#include "dumptext.h"
#include "dumpwrite.h"
#include "funcs.h"
#include "names.h"
#include "objtable.h"
#include "rowcol.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssutil.h"
#include "startup.h"
#include "views.h"
#include "zarray.h"

namespace {

// The views and formats of a document as the tests look at them.
struct StatusDoc : DumpDoc {
  ViewObj* view(const char* name, int sheet) {
    // GetView answers with a position in the views array, and that array holds object ids rather
    // than pointers, so the element has to go through ObjPtr. A negative position means there is
    // no such view and becomes nullptr, which is why callers assert on the result before reading
    // it.
    const int i = GetView(ctx, name, sheet);
    if (i < 0) return nullptr;
    return static_cast<ViewObj*>(ObjPtr(ctx, uint32_t(zReadArray(ctx, ctx->doc->views, nullptr, i, nullptr))));
  }
  // The attribute index of a complete format given as its file text.
  int format(const char* text) {
    // processAttrStr needs somewhere to store the kind, but the tests look only at the returned
    // index, so the kind is dropped.
    int kind = 0;
    return processAttrStr(ctx, text, 0, &kind);
  }
  std::string attrText(int index) {
    std::string out;
    ssGetDumpAttrStr(ctx, out, index);
    return out;
  }
};

// Hand-written documents are put between these two lines. The header is what makes a load count as
// one: the truncation test below gets status 0 as soon as it has been read in full, and a non-zero
// status for empty text.
const char* const kHead = "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n";
const char* const kTail = "*END SPREADSHEETS\n";

TEST(AttrStrings, ParseBackIntoTheSameText) {
  StatusDoc d;
  // Each string, read into a format and written again, is the same text.
  const char* const texts[] = {
      "(F2||) ", "(Sa||) ", "(Gf,3,VT||) ", "(CS0,4||) ", "(D5||) ", "(C2,VB|FG3|SH3FG5,T1FG7,R2) ",
      "(DN||T1,B5FG3,L2,R4) ", "P (F2||) ", "PI (T0||) ", "(DN|WTO|) ", "(DN|bg|) ", "(DN||SH1BG9) ",
  };
  // These strings are already in the form the writer produces, so one pass through parse and write
  // has to reproduce them exactly, down to the blank after the closing bracket.
  for (const char* t : texts) EXPECT_EQ(d.attrText(d.format(t)), t) << t;
  // A font section lands on the plain format's font: what it leaves out comes from
  // there, and the text written for the result reads back to itself.
  for (const char* t : {"(P4|B,I,U,P18,FG5,WT|) ", "(DN|D|) ", "(DN|TF0|) "}) {
    // The first pass may add items, so its result is not compared with the input. It becomes the
    // input of a second pass, which must change nothing. The last check takes three characters
    // from the first bar on, such as "|B," for the first string, to show that the font section
    // still starts with the item that was asked for.
    const std::string once = d.attrText(d.format(t));
    EXPECT_EQ(d.attrText(d.format(once.c_str())), once) << t;
    EXPECT_NE(once.find(std::string(t).substr(std::string(t).find('|'), 3)), std::string::npos) << once;
  }
}

// The dump's row and column formats: letters "A".."ZZ" (further letters unread),
// rows 1..32767, a new entry reported, an existing one left as it was.
TEST(RowColFormats, LoadTakesLettersRowsAndLeavesExistingEntries) {
  StatusDoc d;
  // Keys are zero-based columns: "ZZ" is 26*26+26-1 = 701 and "Bc" is 2*26+3-1 = 54. "AAA" stops
  // after "AA", giving 26+1-1 = 26. A lower-case letter is accepted in second place but not in
  // first. A null sheet name means the first sheet. The cases share one document, so each accepted
  // column has to be a different one.
  struct Case {
    const char* sheet;
    const char* col;
    int key;   // -1: nothing loaded
  } cols[] = {{"A", "ZZ", 701}, {"A", "AAA", 26}, {"A", "b", -1}, {"A", "Bc", 54}, {"A", "C", 2},
              {nullptr, "D", 3}, {"B", "E", 4}, {"A", "", -1}, {"A", "1", -1}};
  for (const Case& c : cols) {
    SCOPED_TRACE(c.col);
    RowColPosition pos;
    RowColFormat* e = LoadColFormat(d.ctx, c.sheet, c.col, "(F2||) ", &pos);
    if (c.key < 0) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pos.key, c.key);
    EXPECT_EQ(pos.entry, e);
    // The null sheet name has to be tested before its first character is read; it is expected on
    // sheet 0 together with "A".
    EXPECT_EQ(pos.sheet, c.sheet && c.sheet[0] == 'B' ? 1 : 0);
    EXPECT_EQ(d.attrText(e->attr), "(F2||) ");
  }
  // Each pair is the row number as the file has it and the zero-based key it should give. The
  // numbers 0 and 32768 lie just outside the range on either side and yield no entry, shown here
  // as -1.
  const int rows[][2] = {{1, 0}, {32767, 32766}, {0, -1}, {32768, -1}};
  for (const auto& r : rows) {
    RowColPosition pos;
    RowColFormat* e = LoadRowFormat(d.ctx, "A", r[0], "(Sa||) ", &pos);
    EXPECT_EQ(e ? pos.key : -1, r[1]) << r[0];
  }
  // A second load of the same column leaves its entry and reports nothing.
  RowColPosition again;
  // Column C got "(F2||) " from the table above. The call still returns the existing entry, so a
  // non-null result does not mean that something was added; only the position tells the two apart,
  // because its entry stays null.
  RowColFormat* e = LoadColFormat(d.ctx, "A", "C", "(Sa||) ", &again);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(d.attrText(e->attr), "(F2||) ");
  EXPECT_EQ(again.entry, nullptr);
}

// A document of every kind of content the status block carries.
void buildRichDocument(StatusDoc& a) {
  SSX* ctx = a.ctx;
  // The arguments are column, row and sheet, all zero-based, then the text as typed. The cells are
  // A1, B1 and C1 on the first sheet, A2 on the second and D5 on the third, and the SUM reaches
  // from the second sheet back into the first.
  a.typed(0, 0, 0, "12.5");
  a.typed(1, 0, 0, "label");
  a.typed(2, 0, 0, "=A1*2");
  a.typed(0, 1, 1, "=SUM(A:A1..A:A3)");
  a.typed(3, 4, 2, "other sheet");
  // A cell keeps its format as a 16-bit index into the attribute table, hence the cast from the
  // int that format() returns.
  a.cell(0, 0)->attr = uint16_t(a.format("P (F2,3|B,P18,FG5,WT|T1,B5FG3) "));
  a.cell(1, 0)->attr = uint16_t(a.format("(DN,VC|I|) "));
  // A formatted column and a formatted row with formatted empty cells.
  AddFormatToRowCol(ctx, 0, 0, 4, a.format("(C2||) "));
  AddFormatToRowCol(ctx, 0, 1, 9, a.format("(P0||) "));
  const int red = a.format("(DN|FG3|) ");
  // The two runs leave columns 3 to 9 of the row without an entry. That gap must survive the trip
  // as zeros, since the row's list is indexed by column.
  for (int c = 0; c <= 2; ++c) addCellToRowList(ctx, nullptr, 0, 9, c, red);
  for (int c = 10; c <= 12; ++c) addCellToRowList(ctx, nullptr, 0, 9, c, a.format("(S4||) "));
  ctx->doc->plates[1].name = ssTaskCopyText(ctx, "Sales");
  // Names.
  uint32_t n1 = NameGen(ctx, "totals", 1);
  // The fields of a Rng run row1, row2, col1, sheet1, col2, sheet2, so this block is A1..B3 on the
  // first sheet. Made absolute, it resolves to the same cells whichever cell uses the name.
  RRng r{};
  Rng block{0, 2, 0, 0, 1, 0};
  RngToRRng(ctx, &block, &r);
  absolutifyRRng(ctx, &r);
  RedefName(ctx, n1, &r);
  uint32_t n2 = NameGen(ctx, "above", 1);
  RRng rel{};
  // Here the parts not marked absolute are offsets from the cell that uses the name. Row -1 with
  // column 0 is the cell directly above, so used from row 5 it gives row 4. Only the sheets are
  // absolute.
  rel.rowA = rel.rowB = -1;
  rel.sheetAAbs = rel.sheetBAbs = 1;
  RedefName(ctx, n2, &rel);
  // The window's view with widths, heights and breaks, and a saved view.
  ViewObj* v = a.view("", 0);
  v->colWidths[1] = 20;
  v->colWidths[30] = 5;
  v->defColWidth = 12;
  SSSetRowHeight(ctx, ctx->curWin->view, 3, 30, 0);
  SSSetRowHeight(ctx, ctx->curWin->view, 7, 40, 1);
  zAppendId(ctx, a.view("", 0)->pageBreaks, 20);
  SaveView(ctx, 1, 1, "Summary", 1, 0);
  // Settings.
  SSDoc* d = ctx->doc;
  d->calcMode = 2;
  // The value is in milliseconds and has to lie between one second and an hour, or the reader
  // would not keep it; MessagesOfBadStatusLines shows 500 being refused.
  d->calcInterval = 7000;
  d->calcStyle = 1;
  d->iterations = 4;
  d->zoom = 150;
  // The flags are added to whatever the new document already has set, so the check after loading
  // masks out these two bits before comparing.
  d->page.flags |= PAGE_LANDSCAPE | PAGE_FIT;
  d->page.pagesWide = 2;
  d->page.pagesTall = 3;
  d->page.paper = 5;
  d->page.left = 750;
  ctx->docColWidth = 11;
  ctx->curWin->openCell = Coord{0, 2, 0};
  ctx->curWin->topLeft = Coord{0, 0, 0};
}

TEST(Status, DocumentSavesAndLoadsToTheSameDocument) {
  StatusDoc a;
  buildRichDocument(a);
  const std::string first = keptDump(a.ctx);
  StatusDoc b;
  ASSERT_EQ(b.load(first), 0);
  // The message after << is evaluated only when the expectation fails, that is when there is at
  // least one error, so front() is not called on an empty list.
  EXPECT_TRUE(b.errors().empty()) << b.errors().front();
  // Formats of cells, columns, rows and formatted empty cells.
  EXPECT_EQ(b.attrText(b.cell(0, 0)->attr), "P (F2,3|B,P18,FG5,WT|T1,B5FG3) ");
  EXPECT_EQ(b.attrText(b.cell(1, 0)->attr), "(DN,VC|I|) ");
  EXPECT_EQ(b.cell(1, 0)->kind, SS_KIND_TEXT);
  const RowColFormat* col = ssGetRowColFormat(b.ctx, 0, 4, 0);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(b.attrText(col->attr), "(C2||) ");
  const RowColFormat* row = ssGetRowColFormat(b.ctx, 0, 9, 1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(b.attrText(row->attr), "(P0||) ");
  // The list is indexed by column and is only as long as it needs to be. Entry 12 is read below,
  // so a shorter list has to end the test here.
  ASSERT_GE(row->listCount, 13);
  EXPECT_EQ(b.attrText(row->list[1]), "(DN|FG3|) ");
  EXPECT_EQ(row->list[5], 0);
  EXPECT_EQ(b.attrText(row->list[12]), "(S4||) ");
  // Names, sheets, views and settings.
  ASSERT_NE(NameLookup(b.ctx, "totals"), 0u);
  Rng got{};
  const Coord base{5, 0, 0};
  // The base stands for the cell that uses the name, here row 5 of column A. It makes no
  // difference to "totals", which is absolute, but it decides where "above" points.
  ASSERT_TRUE(getRngFromNameId(b.ctx, NameLookup(b.ctx, "totals"), &got, &base));
  EXPECT_EQ(got.row2, 2);
  EXPECT_EQ(got.col2, 1);
  ASSERT_TRUE(getRngFromNameId(b.ctx, NameLookup(b.ctx, "above"), &got, &base));
  EXPECT_EQ(got.row1, 4);   // one row above the cell that uses it
  EXPECT_STREQ(b.ctx->doc->plates[1].name, "Sales");
  const ViewObj* v = b.view("", 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->colWidths[1], 20);
  EXPECT_EQ(v->colWidths[30], 5);
  EXPECT_EQ(v->defColWidth, 12);
  EXPECT_EQ(zSizeArray(b.ctx, v->rowHeights), 2);
  EXPECT_EQ(zSizeArray(b.ctx, v->pageBreaks), 1);
  EXPECT_NE(b.view("Summary", 0), nullptr);
  const SSDoc* d = b.ctx->doc;
  EXPECT_EQ(d->calcMode, 2);
  EXPECT_EQ(d->calcInterval, 7000);
  EXPECT_EQ(d->calcStyle, 1);
  EXPECT_EQ(d->iterations, 4);
  EXPECT_EQ(d->zoom, 150);
  EXPECT_EQ(d->page.flags & (PAGE_LANDSCAPE | PAGE_FIT), PAGE_LANDSCAPE | PAGE_FIT);
  EXPECT_EQ(d->page.pagesTall, 3);
  EXPECT_EQ(d->page.paper, 5);
  EXPECT_EQ(d->page.left, 750);
  EXPECT_EQ(b.ctx->docColWidth, 11);
  EXPECT_EQ(b.ctx->curWin->openCell.col, 2);
  // And the loaded document writes the same text again, apart from formula numbers,
  // which are the writing document's object ids.
  StatusDoc c;
  // The comparison starts with the second text because the first carries the ids of a document
  // filled by typing. Both b and c were filled by loading, and their texts must agree without any
  // renumbering.
  const std::string second = keptDump(b.ctx);
  ASSERT_EQ(c.load(second), 0);
  EXPECT_EQ(keptDump(c.ctx), second);
}

TEST(Status, HandWrittenFixtureRoundTripsByteForByte) {
  StatusDoc d;
  const std::string fixture = readFixture("status.ks");
  ASSERT_EQ(d.load(fixture), 0);
  EXPECT_TRUE(d.errors().empty()) << d.errors().front();
  // Byte for byte, formula numbers apart: they are the object ids of whichever
  // document writes, and the reader only needs them to match each other.
  EXPECT_EQ(renumbered(keptDump(d.ctx)), renumbered(fixture));
}

TEST(Status, MessagesOfBadStatusLines) {
  StatusDoc d;
  // The good lines among the bad ones matter as much: the last cell, the first hyperlink and the
  // window's end must still be read, which shows that a refused line does not stop the load. The
  // refused name has 31 characters, "A:Q" lacks a row, and the visible columns are given as digits
  // instead of letters.
  const std::string text = std::string(kHead) +
                           "Spreadsheet Dump Rev 5.00 Line Length 80\n"
                           "Calculation Style Q3\n"
                           "Top Left: nowhere\n"
                           "View Start, Name: ~A:~\n"
                           "View Rows Visible: x-y\n"
                           "View Columns Visible: 12\n"
                           "View End, Name: ~A:~\n"
                           "Named Range, Name: .waytoolongforanynameatallreally. Coordinate: A:A1\n"
                           "Named Range, Name: .fine. Coordinate: A:Q\n"
                           "Window Start: 5\n"
                           "Window Open Cell: A:C3\n"
                           "Window End: 5\n"
                           "Calculation At Interval: 500\n"
                           "Range Hyperlink Table Start\n"
                           "<A:A1> <http://example.com/>\n"
                           "<bad> <http://example.com/>\n"
                           "Range Hyperlink Table End\n"
                           "(DN||) A!A1: 5\n" +
                           kTail;
  ASSERT_EQ(d.load(text), 0);
  // A message is a fixed text followed by the whole offending line, and the messages come in the
  // order of the lines. The interval of 500 and window number 5 are passed over without one.
  const std::vector<std::string> want = {
      "Unknown calculation style: Calculation Style Q3",
      "Not a cell coordinate: Top Left: nowhere",
      "Not a row specification: View Rows Visible: x-y",
      "Not a column specification: View Columns Visible: 12",
      "Name too long: Named Range, Name: .waytoolongforanynameatallreally. Coordinate: A:A1",
      "Not a range: Named Range, Name: .fine. Coordinate: A:Q",
      "Not a range: <bad> <http://example.com/>",
  };
  EXPECT_EQ(d.errors(), want);
  // The errors go to the error log; none of them lands in a cell.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(d.cell(0, int(i) + 1), nullptr) << i;
  // The interval is kept only between one second and an hour; window 5 is ignored.
  EXPECT_EQ(d.ctx->doc->calcMode, 2);
  EXPECT_EQ(d.ctx->doc->calcInterval, 5000);
  EXPECT_EQ(zSizeArray(d.ctx, d.ctx->doc->hyperlinks), 1);
}

TEST(Status, NamesAreRepairedAsFilesNeed) {
  StatusDoc d;
  RRng r{};
  absolutifyRRng(d.ctx, &r);
  struct Case { const char* in; const char* out; };
  // A name made of digits gets letters on both sides, a blank becomes an underscore and a plus
  // sign becomes a "q". The reserved-looking "pi" is also extended at both ends.
  const Case cases[] = {{"12", "XXX12a"}, {"my name", "my_name"}, {"pi", "Xpi1"}, {"a+b", "aqb"}};
  for (const Case& c : cases) {
    const uint32_t id = ssCreateName(d.ctx, c.in, &r);
    ASSERT_NE(id, 0u) << c.in;
    EXPECT_STREQ(NamePtr(d.ctx, id)->text, c.out) << c.in;
  }
}

TEST(Status, RowListsRunFromTheLastColumn) {
  StatusDoc a;
  const int one = a.format("(F1||) "), two = a.format("(F2||) ");
  // Two stretches of columns with different formats and a gap between them. In the expected line a
  // run is written as first-last:format with zero-based columns, the gap gives no run, and row 4
  // appears as its file number 5.
  for (int c = 0; c <= 2; ++c) addCellToRowList(a.ctx, nullptr, 0, 4, c, one);
  for (int c = 10; c <= 12; ++c) addCellToRowList(a.ctx, nullptr, 0, 4, c, two);
  const std::string text = keptDump(a.ctx);
  EXPECT_NE(text.find("Row List A !5: 10-12:3 0-2:2 \n"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST(Status, OlderDateSerialsAndKeywordLinesThatLookLikeCells) {
  StatusDoc d;
  // The page width and the problem line have a colon after some words, much like a cell line, yet
  // must not become cells. The first sets a page field. The second adds its text, without the
  // leading word, to the error log.
  const std::string text = std::string(kHead) +
                           "Spreadsheet Dump Rev 4.50 Line Length 80\n"
                           "Page Width: 9000\n"
                           "Problem: a chart could not be converted\n"
                           "(D1||) A!A1: 60\n"
                           "(D1||) A!A2: 59\n"
                           "(F2||) A!A3: 60\n" +
                           kTail;
  ASSERT_EQ(d.load(text), 0);
  // Without "Date Numbers Standard" date serials after 59 move up by one.
  EXPECT_EQ(d.cell(0, 0)->value, 61);
  EXPECT_EQ(d.cell(0, 1)->value, 59);
  // The same number 60 under a number format stays as it is: the shift depends on the cell having
  // a date format, not on the value alone.
  EXPECT_EQ(d.cell(0, 2)->value, 60);
  EXPECT_EQ(d.ctx->doc->page.width, 9000);
  EXPECT_EQ(d.errors(), std::vector<std::string>{"a chart could not be converted"});
}

}  // namespace

namespace {

TEST(Status, NamesOfOtherDocumentsRoundTrip) {
  StatusDoc a;
  const uint32_t id = NameGen(a.ctx, "remote", 1);
  // Rows 2 to 4 and columns 1 to 3 of the first sheet, which the file writes as A:B3..A:D5.
  Rng r{2, 4, 1, 0, 3, 0};
  RRng rr{};
  RngToRRng(a.ctx, &r, &rr);
  absolutifyRRng(a.ctx, &rr);
  RedefName(a.ctx, id, &rr);
  NameObj* nm = NamePtr(a.ctx, id);
  // A document number, a source name and a path turn the plain name into a link, which is written
  // as a shadow name. The flag set below is what appears there as "UseExtAttrs: 1".
  nm->linkDoc = 7;
  nm->linkSource = strcopy(a.ctx, mkshared(a.ctx, "prices"));
  nm->linkPath = strcopy(a.ctx, mkshared(a.ctx, "/data/other.ks"));
  nm->flags |= NAME_F_SOURCE_FORMATS;
  // A reader extends the used area over the linked range.
  a.ctx->doc->maxRow = 4;
  // Row 4 and column 3 are the last ones of the linked range. With them set beforehand, the
  // writing document has the same used area as the one that reads the text back, and the two dumps
  // can be compared whole.
  a.ctx->doc->maxCol = 3;
  const std::string text = keptDump(a.ctx);
  EXPECT_NE(text.find("Num ExtLinks: 1\n*LINK /data/other.ks\n"), std::string::npos);
  const auto all = dumpLines(text);
  // The expected line is far longer than 80 characters, so it is looked up among the lines that
  // dumpLines gives instead of in the raw text.
  EXPECT_NE(std::find(all.begin(), all.end(),
                      "Shadow Name, Spreadsheet: ~/data/other.ks~ DocId: 7 Name: .prices. Alias: .remote. "
                      "Coordinate: A:B3..A:D5 UseExtAttrs: 1"),
            all.end());
  StatusDoc b;
  ASSERT_EQ(b.load(text), 0);
  const NameObj* got = NamePtr(b.ctx, NameLookup(b.ctx, "remote"));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->linkDoc, 7u);
  EXPECT_STREQ(StrText(b.ctx, got->linkSource), "prices");
  EXPECT_STREQ(StrText(b.ctx, got->linkPath), "/data/other.ks");
  EXPECT_EQ(renumbered(keptDump(b.ctx)), renumbered(text));
  // The messages of malformed shadow names.
  StatusDoc c;
  // Each of the three lines spoils one field only: a name of 32 letters, an alias of 32 letters
  // and a coordinate that is no range. The message therefore shows which check refused the line.
  const std::string bad = std::string(kHead) +
                          folded("Shadow Name, Spreadsheet: ~x.ks~ DocId: 1 Name: .abcdefghijabcdefghijabcdefghijab. "
                                 "Alias: .ok. Coordinate: A:A1 UseExtAttrs: 0") +
                          folded("Shadow Name, Spreadsheet: ~x.ks~ DocId: 1 Name: .ok. "
                                 "Alias: .abcdefghijabcdefghijabcdefghijab. Coordinate: A:A1 UseExtAttrs: 0") +
                          folded("Shadow Name, Spreadsheet: ~x.ks~ DocId: 1 Name: .ok. Alias: .ok. Coordinate: nowhere "
                                 "UseExtAttrs: 0") +
                          kTail;
  ASSERT_EQ(c.load(bad), 0);
  ASSERT_EQ(c.errors().size(), 3u);
  // rfind with position 0 can match only at the very start, so this tests the beginning of the
  // message and leaves the quoted line after it open. The size asserted above makes the three
  // indexes valid.
  EXPECT_EQ(c.errors()[0].rfind("Name too long: ", 0), 0u);
  EXPECT_EQ(c.errors()[1].rfind("Alias name too long: ", 0), 0u);
  EXPECT_EQ(c.errors()[2].rfind("Not a range: ", 0), 0u);
}

}  // namespace

namespace {

TEST(Status, RevisionThreeViewBlockOnlyInOldFiles) {
  const std::string block =
      "View, Name: ~Current~\n"
      "Default Column Width 14\n"
      "Column Widths: C:30 D:300 \n"
      "Row Heights: 3:20 4:250 \n"
      "Rows Visible: 1-50\n"
      "Propigate widths: 0\n"
      "End View, Name: ~Current~\n";
  // The same block is loaded under both revisions, so any difference in the resulting view comes
  // from the revision number alone.
  for (const char* rev : {"3.11", "5.00"}) {
    StatusDoc d;
    const std::string text = std::string(kHead) + "Spreadsheet Dump Rev " + rev + " Line Length 80\n" + block + kTail;
    ASSERT_EQ(d.load(text), 0);
    const ViewObj* v = d.view("", 0);
    ASSERT_NE(v, nullptr);
    // Under revision 5 the block has no effect: column C keeps 255, the value of a column without
    // a width of its own, and the default width is still the document's.
    if (std::string(rev) == "5.00") {
      EXPECT_EQ(v->colWidths[2], 255) << "a revision-5 file has the views themselves";
      EXPECT_EQ(v->defColWidth, d.ctx->docColWidth);
      continue;
    }
    EXPECT_EQ(v->defColWidth, 14);
    EXPECT_EQ(v->colWidths[2], 30);
    // The width 300 is cut to 254, one less than the 255 seen above for a column without a width,
    // so a very wide column cannot be mistaken for an unset one.
    EXPECT_EQ(v->colWidths[3], 254);   // clamped
    // A height above 200 is the default one, which the view does not list.
    ASSERT_EQ(zSizeArray(d.ctx, v->rowHeights), 1);
    EXPECT_EQ(static_cast<const RowHeightEntry*>(ReadArrayP(d.ctx, v->rowHeights, 0))->height, 20);
    EXPECT_EQ(v->nRowSpans, 1);
    // The spans lie in one flat array as pairs of first and last index, all row pairs first and
    // the column pairs right behind them. Rows 1-50 become 0 and 49 in the first pair, and with a
    // single row pair the column pair starts at index 2.
    EXPECT_EQ(v->spans[1], 49);
    EXPECT_EQ(v->nColSpans, 1);
    EXPECT_EQ(v->spans[3], SS_LAST_COL);   // no column spans read: all columns
    // The block's "Propigate widths: 0" clears this flag. The keyword is spelled this way in the
    // file and has to be matched as it stands.
    EXPECT_FALSE(v->dispFlags & VIEW_F_WIDTHS);
  }
}

}  // namespace

namespace {

TEST(Status, VisibleSpansOfAViewRoundTrip) {
  StatusDoc d;
  // The view's name carries its sheet letter in front, so "B:Parts" is looked up below as "Parts"
  // on sheet 1.
  const std::string text = std::string(kHead) +
                           "Spreadsheet Dump Rev 5.00 Line Length 80\n"
                           "View Start, Name: ~B:Parts~\n"
                           "View Rows Visible: 1-9\n"
                           "View Rows Visible: 20-30\n"
                           "View Columns Visible: C-F\n"
                           "View Page Breaks: 5 10 15 \n"
                           "View End, Name: ~B:Parts~\n" +
                           kTail;
  ASSERT_EQ(d.load(text), 0);
  const ViewObj* v = d.view("Parts", 1);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->nRowSpans, 2);
  ASSERT_EQ(v->nColSpans, 1);
  // With two row pairs the second one is at indexes 2 and 3, holding rows 20-30 as 19 and 29. The
  // columns now start at index 4, where C-F is 2 and 5. Code that reads the column pairs has to
  // step over two entries for each row span.
  EXPECT_EQ(v->spans[2], 19);
  EXPECT_EQ(v->spans[3], 29);
  EXPECT_EQ(v->spans[4], 2);
  EXPECT_EQ(v->spans[5], 5);
  const auto lines = dumpLines(keptDump(d.ctx));
  const auto at = std::find(lines.begin(), lines.end(), "View Start, Name: ~B:Parts~");
  ASSERT_NE(at, lines.end());
  // The writer has its own order: the page breaks come before the visible rows, although they were
  // read after the columns.
  const std::vector<std::string> want = {"View Page Breaks: 5 10 15 ", "View Rows Visible: 1-9",
                                         "View Rows Visible: 20-30", "View Columns Visible: C-F",
                                         "View End, Name: ~B:Parts~"};
  ASSERT_GE(lines.end() - at, 13);
  // The first eight lines of the block are skipped, counting its start line, and the next five are
  // compared. The assertion above makes sure that all thirteen exist.
  EXPECT_EQ(std::vector<std::string>(at + 8, at + 13), want);
}

}  // namespace

namespace {

// Title lists are kept sorted and without repeats, at most ten each (a further title is
// passed over), and written back columns first; the revision-3 block stops at row 9999.
TEST(Status, TitleRowsAndColumnsOfAView) {
  StatusDoc d;
  std::string body = "View Start, Name: ~A:~\n"
                     "View Title Column: D\n"
                     "View Title Column: B\n"
                     "View Title Column: D\n"
                     "View Title Row: 10001\n";
  // Row 10001 is already in the list, so it is full after the first nine of these, 12 down to 6.
  // Rows 8 and 11 come too late and are missing below, although both are smaller than some that
  // were kept: the order in the file decides, not the row number.
  for (const int row : {12, 3, 7, 1, 5, 9, 2, 4, 6, 8, 11}) body += "View Title Row: " + std::to_string(row) + "\n";
  body += "View End, Name: ~A:~\n";
  ASSERT_EQ(d.load(std::string(kHead) + "Spreadsheet Dump Rev 5.00 Line Length 80\n" + body + kTail), 0);
  const ViewObj* v = d.view("", 0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->nTitleCols, 2);
  EXPECT_EQ(v->titleCols[0], 1);
  EXPECT_EQ(v->titleCols[1], 3);
  ASSERT_EQ(v->nTitleRows, VIEW_TITLES);
  const std::vector<int32_t> rows(v->titleRows, v->titleRows + VIEW_TITLES);
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 8, 11, 10000}));

  const auto lines = dumpLines(keptDump(d.ctx));
  std::vector<std::string> current, rev3;
  for (const auto& line : lines) {
    // Both tests are anchored at the start of the line, which keeps the current block's "View
    // Title" lines apart from the plain "Title" lines of the revision-3 block.
    if (line.rfind("View Title ", 0) == 0) current.push_back(line);
    else if (line.rfind("Title ", 0) == 0) rev3.push_back(line);
  }
  std::vector<std::string> want = {"View Title Column: B", "View Title Column: D"};
  for (const int row : {1, 2, 3, 4, 5, 6, 7, 9, 12, 10001}) want.push_back("View Title Row: " + std::to_string(row));
  EXPECT_EQ(current, want);
  std::vector<std::string> want3;
  // The old block's lines are the current ones without the leading "View ", five characters. The
  // loop stops one short because the last title is row 10001, which lies past the old limit.
  for (size_t i = 0; i + 1 < want.size(); ++i) want3.push_back(want[i].substr(5));
  EXPECT_EQ(rev3, want3) << "the revision-3 block lists rows up to 9999 only";

  // A copy of the view carries lists of its own.
  const uint32_t source = uint32_t(zReadArray(d.ctx, d.ctx->doc->views, nullptr, GetView(d.ctx, "", 0), nullptr));
  const uint32_t copy = ssCopyView(d.ctx, source, 0);
  ASSERT_NE(copy, 0u);
  // Emptying the source's list after copying shows whether the copy depends on it; the copy must
  // still have all ten rows and both columns.
  static_cast<ViewObj*>(ObjPtr(d.ctx, source))->nTitleRows = 0;
  const auto* c = static_cast<const ViewObj*>(ObjPtr(d.ctx, copy));
  ASSERT_EQ(c->nTitleRows, VIEW_TITLES);
  EXPECT_EQ(c->titleRows[9], 10000);
  EXPECT_EQ(c->nTitleCols, 2);
  ssDelViewFromVID(d.ctx, copy);
}

TEST(Status, HeadersAndFootersSection) {
  StatusDoc a;
  SSHdrsFtrs& hf = a.ctx->doc->hdrsFtrs;
  // Bit 2 is the even/odd switch, the only one of the three written as 1 below.
  hf.flags = 1 << 2;
  hf.pages[3].headerLines = 2;
  hf.pages[3].headerMargin = 400;
  hf.pages[0].footerLines = 1;
  const std::string text = keptDump(a.ctx);
  const auto lines = dumpLines(text);
  const auto at = std::find(lines.begin(), lines.end(), "Headers And Footers");
  ASSERT_NE(at, lines.end());
  // Record 4 comes first with page code 0; record 1 last with code 2.
  const std::vector<std::string> want = {
      "FirstPageSpecial :0", "LastPageSpecial :0", "EvenOddPage :1", "pageType 0", "Header Margin: 400",
      "Footer Margin: " + std::to_string(hf.pages[3].footerMargin), "HlineCount 2", "FlineCount 0", "pageType 2"};
  ASSERT_GE(lines.end() - at, 10);
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 10), want);
  StatusDoc b;
  ASSERT_EQ(b.load(text), 0);
  EXPECT_EQ(b.ctx->doc->hdrsFtrs.pages[3].headerLines, 2);
  EXPECT_EQ(b.ctx->doc->hdrsFtrs.pages[3].headerMargin, 400);
  EXPECT_EQ(b.ctx->doc->hdrsFtrs.pages[0].footerLines, 1);
  // Before revision 3.11 the odd pages' lines stood in the first record.
  StatusDoc c;
  ASSERT_EQ(c.load(std::string(kHead) + "Spreadsheet Dump Rev 3.10 Line Length 80\nHeaders And Footers\n"
                   "EvenOddPage :1\npageType 2\nHlineCount 2\nHleftText 1\nHFATTRS (B,P9|)\nHFTEXT :odd\n"
                   "Headers And Footers End\n" + kTail),
            0);
  EXPECT_EQ(c.ctx->doc->hdrsFtrs.pages[2].headerLines, 2);
  EXPECT_STREQ(c.ctx->doc->hdrsFtrs.pages[2].header[1][0].text, "odd");
  EXPECT_EQ(c.ctx->doc->hdrsFtrs.pages[0].headerLines, 0);
  EXPECT_EQ(c.ctx->doc->hdrsFtrs.pages[0].header[1][0].text, nullptr);
}

TEST(Status, HeaderAndFooterTextsAndAttributes) {
  StatusDoc a;
  // The colours have to be in the table before the load, because the attributes refer to them by
  // index: "White" is 0 and "Black" is 1. With only two entries, FG9 points beyond the table.
  for (const char* name : {"White", "Black"})
    ASSERT_TRUE(SSAddColorDefToTable(a.ctx, &a.ctx->doc->colorMap, name, 0, 0, 0, 0, 0, 0));
  // The underline kinds, and indexes outside the tables.
  ASSERT_EQ(a.load(std::string(kHead) + "Spreadsheet Dump Rev 4.3 Line Length 80\n"
                   "Headers And Footers\npageType 2\nHlineCount 3\nFlineCount 2\n"
                   "HleftText 0\nHFATTRS (U0,TF7,FG9|)\nHFTEXT :a: b\n"
                   "HcentText 0\nHFATTRS (U2,P11,FG0|)\nHFTEXT :c\n"
                   "HrightText 0\nHFATTRS (U3,B,I,ST,UWO|)\nHFTEXT :d\n"
                   "HleftText 1\nHFATTRS (U1|)\nHFTEXT :e\n"
                   "FleftText 2\nHFATTRS (B|)\nHFTEXT :past the lines\n"
                   "HFTEXT :no part selected\n"
                   "FrightText 1\nHFTEXT :no attributes\n"
                   "Headers And Footers End\n" + kTail),
            0);
  const SSHfPage& p = a.ctx->doc->hdrsFtrs.pages[0];
  const SSHfPart& l0 = p.header[0][0];
  EXPECT_STREQ(l0.text, "a: b");
  // The kinds 0, 1 and 3 are all kept as 1, and only kind 2 stays 2. A typeface beyond the table
  // becomes 0, and attributes that name no point size give 14.
  EXPECT_EQ(l0.underline, 1);
  EXPECT_EQ(l0.face, 0);
  EXPECT_EQ(l0.color, 1);      // beyond the table: "Black"
  EXPECT_EQ(l0.pointSize, 14);
  EXPECT_EQ(p.header[0][1].underline, 2);
  EXPECT_EQ(p.header[0][1].pointSize, 11);
  EXPECT_EQ(p.header[0][1].color, 0);
  const SSHfPart& r0 = p.header[0][2];
  EXPECT_EQ(r0.underline, 1);
  EXPECT_TRUE(r0.bold && r0.italic && r0.strike && r0.wordsOnly);
  EXPECT_EQ(p.header[1][0].underline, 1);
  EXPECT_STREQ(p.header[1][0].text, "e");
  EXPECT_STREQ(p.footer[1][2].text, "no attributes");
  for (const auto& line : p.footer)
    for (const SSHfPart& part : line)
      if (part.text) {
        EXPECT_STRNE(part.text, "past the lines");
      }
  // Written back in line and part order, attributes before each text.
  const auto lines = dumpLines(keptDump(a.ctx));
  const auto at = std::find(lines.begin(), lines.end(), "HleftText 0");
  ASSERT_NE(at, lines.end());
  // A part that had attributes is written with the complete set, including the size and colour
  // filled in on reading. The last part had none and is written with zeros, which shows that those
  // values come from the attribute line and not from the text.
  const std::vector<std::string> want = {
      "HleftText 0",  "HFATTRS (U1,P14,TF0,FG1|)",        "HFTEXT :a: b", "HcentText 0", "HFATTRS (U2,P11,TF0,FG0|)",
      "HFTEXT :c",    "HrightText 0", "HFATTRS (B,I,U1,ST,UWO,P14,TF0,FG1|)", "HFTEXT :d", "HleftText 1",
      "HFATTRS (U1,P14,TF0,FG1|)", "HFTEXT :e", "FrightText 1", "HFATTRS (P0,TF0,FG0|)", "HFTEXT :no attributes"};
  ASSERT_GE(lines.end() - at, long(want.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + long(want.size())), want);
}

}  // namespace

namespace {

TEST(Status, RealTimeValuesWaitWithTheirDocument) {
  StatusDoc a;
  // The lambda takes the column before the row to match cell(), whereas a Coord starts with the
  // row.
  auto put = [&](int col, int row, int kind, double v, uint32_t content) {
    const Coord at{row, int16_t(col), SS_RT_SHEET};
    ASSERT_NE(PutCell(a.ctx, 2, &at, kind, v, content, 0, 0), 0u);
  };
  put(0, 0, SS_KIND_NUMBER, 3, 0);
  put(1, 0, SS_KIND_TEXT, 0, mkshared(a.ctx, "od \"feed\""));
  put(2, 0, SS_KIND_NA, 0, 0);
  put(0, 1, SS_KIND_NUMBER, -1, 0);   // a link that is gone: not written
  put(0, 2, SS_KIND_NUMBER, 2.5, 0);
  put(3, 2, SS_KIND_ERROR, 0, 0);
  EXPECT_EQ(keptDump(a.ctx).find("RT VALUES START"), std::string::npos);   // links start by themselves
  a.ctx->doc->calcFlags[1] |= CALC2_RT_NO_AUTO;
  const auto lines = dumpLines(keptDump(a.ctx));
  const auto at = std::find(lines.begin(), lines.end(), "RT VALUES START");
  ASSERT_NE(at, lines.end());
  // Rows are numbered afresh as they are written, starting at 2. Row 0 of the sheet becomes A2,
  // row 1 is left out because its first cell is -1, and row 2 follows directly as A3. Quotes
  // inside a text are escaped with a backslash.
  const std::vector<std::string> want = {"RtSheetStart:0", "A!A2: 3",      "A!B2: \"od \\\"feed\\\"\"", "A!C2: NA",
                                         "A!A3: 2.5",      "A!D3: ERROR", "RtSheetEnd:0",            "RT VALUES END"};
  ASSERT_GE(lines.end() - at, 9);
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 9), want);
  // Read back into the real-time sheet, row by row in the order written.
  StatusDoc b;
  ASSERT_EQ(b.load(keptDump(a.ctx)), 0);
  // After loading, the cells stand at the row numbers of the file, not at those of the first
  // document: the text put into row 0 is now in row 1.
  const CellObj* text = b.cell(1, 1, SS_RT_SHEET);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(StrText(b.ctx, text->content), "od \"feed\"");
  ASSERT_NE(b.cell(2, 1, SS_RT_SHEET), nullptr);
  EXPECT_EQ(b.cell(2, 1, SS_RT_SHEET)->kind, SS_KIND_NA);
  ASSERT_NE(b.cell(3, 2, SS_RT_SHEET), nullptr);
  EXPECT_EQ(b.cell(3, 2, SS_RT_SHEET)->kind, SS_KIND_ERROR);
  EXPECT_EQ(b.cell(0, 2, SS_RT_SHEET)->value, 2.5);
  EXPECT_TRUE(b.ctx->doc->calcFlags[1] & CALC2_RT_NO_AUTO);

  // The other switches are kept and also keep the section, whose rows only waiting
  // real-time links give.
  a.ctx->doc->calcFlags[1] &= uint8_t(~CALC2_RT_NO_AUTO);
  a.ctx->doc->calcFlags[1] |= CALC2_NO_AUTO_OD | CALC2_NO_AUTO_RT_INSERT;
  const auto other = dumpLines(keptDump(a.ctx));
  const auto section = std::find(other.begin(), other.end(), "RT VALUES START");
  ASSERT_GE(other.end() - section, 4);
  // The values are still in the sheet of the first document, but without the waiting flag only the
  // empty frame of the section is written.
  EXPECT_EQ(std::vector<std::string>(section + 1, section + 4),
            (std::vector<std::string>{"RtSheetStart:0", "RtSheetEnd:0", "RT VALUES END"}));
  for (const char* line : {"No Auto Start Rt: 0", "No Auto Link Update: 0", "No Auto Start OD: 1", "No Auto Start Rt Insert: 1"})
    EXPECT_NE(std::find(other.begin(), other.end(), line), other.end()) << line;
  StatusDoc c;
  ASSERT_EQ(c.load(keptDump(a.ctx)), 0);
  EXPECT_EQ(c.ctx->doc->calcFlags[1] & (CALC2_RT_NO_AUTO | CALC2_NO_LINK_UPDATE | CALC2_NO_AUTO_OD | CALC2_NO_AUTO_RT_INSERT),
            CALC2_NO_AUTO_OD | CALC2_NO_AUTO_RT_INSERT);
}

}  // namespace

namespace {

TEST(Status, DatabasesRoundTrip) {
  StatusDoc d;
  const std::string text = std::string(kHead) +
                           "Spreadsheet Dump Rev 5.00 Line Length 80\n"
                           "Database, Name: ~Stock~\n"
                           "Database Range: ~A:A1..A:D20~\n"
                           "Criteria Range: ~B:A1..B:D2~\n"
                           "Extract Range: ~C:A1~\n"
                           "Last Extract Range: ~~\n"
                           "End Database, Name: ~Stock~\n"
                           "Database, Name: ~Bad~\n"
                           "Database Range: ~nowhere~\n"
                           "Criteria Range: ~A:A1..A:A2 and more than thirty~\n"
                           "End Database, Name: ~Bad~\n" +
                           kTail;
  ASSERT_EQ(d.load(text), 0);
  // The second database counts too, although both of its ranges are refused: a bad range costs the
  // field and a message, not the record.
  ASSERT_EQ(zSizeArray(d.ctx, d.ctx->doc->databases), 2);
  const auto* db = static_cast<const SSDbRecord*>(
      ObjPtr(d.ctx, uint32_t(zReadArray(d.ctx, d.ctx->doc->databases, nullptr, 0, nullptr))));
  EXPECT_STREQ(db->name, "Stock");
  EXPECT_STREQ(db->range, "A:A1..A:D20");
  EXPECT_STREQ(db->extract, "C:A1");
  const std::vector<std::string> want = {"Not a range: Database Range: ~nowhere~",
                                         "Name too long: Criteria Range: ~A:A1..A:A2 and more than thirty~"};
  EXPECT_EQ(d.errors(), want);
  const auto lines = dumpLines(keptDump(d.ctx));
  const auto at = std::find(lines.begin(), lines.end(), "Database, Name: ~Stock~");
  // This also covers a missing start line, because the distance from the end to itself is 0 and
  // fails the comparison.
  ASSERT_GE(lines.end() - at, 6);
  const std::vector<std::string> block = {"Database, Name: ~Stock~",       "Database Range: ~A:A1..A:D20~",
                                          "Criteria Range: ~B:A1..B:D2~", "Extract Range: ~C:A1~",
                                          "Last Extract Range: ~~",       "End Database, Name: ~Stock~"};
  EXPECT_EQ(std::vector<std::string>(at, at + 6), block);
}

}  // namespace

namespace {

TEST(Status, ColourMapKeepsWellFormedEntriesOnly) {
  // The six numbers are counted from the end of the line and whatever stands before them is the
  // name, so "Grey 95" may itself end in a number. They are the value, four colour bytes and the
  // flag. A line that breaks one of the limits is left out whole.
  std::string text = std::string(kHead) + "COLORMAP\n"
                     "Grey 95 15921906 0 0 0 13 0 \n"
                     "Blue 1 2 3 4 5\n"                     // five numbers: the name would be a number
                     "1 2 3 4 5 6\n"                        // no name
                     "Ink 1 2 3 4 256 0 \n"                 // black beyond a byte
                     "Ink 1 2 3 4 5 2 \n"                   // the flag is one bit
                     "Ink -1 2 3 4 5 0 \n"                  // the value is 31 bits
                     "Ink 99999999999 2 3 4 5 0 \n"         // too large for any field
                     "Ink 1 2 3 4 5x 0 \n"                  // not a number
                     "Navy  Blue   7 255 128 0 0 1  \n"      // inner blanks kept, trailing dropped
                     "END COLORMAP\n" + kTail;
  StatusDoc d;
  ASSERT_EQ(d.load(text), 0);
  const SSColorTable& t = d.ctx->doc->colorMap;
  ASSERT_EQ(t.count, 2);
  EXPECT_STREQ(t.entries[0].name, "Grey 95");
  EXPECT_EQ(t.entries[0].value, 15921906);
  EXPECT_EQ(t.entries[0].cmyk[3], 13);
  EXPECT_STREQ(t.entries[1].name, "Navy  Blue");
  EXPECT_EQ(t.entries[1].cmyk[0], 255);
  EXPECT_EQ(t.entries[1].cmyk[1], 128);
  EXPECT_EQ(t.entries[1].flag, 1);
  const std::vector<std::string> lines = dumpLines(keptDump(d.ctx));
  const auto map = std::find(lines.begin(), lines.end(), "COLORMAP");
  ASSERT_GE(lines.end() - map, 4);
  EXPECT_EQ(map[1], "Grey 95 15921906 0 0 0 13 0 ");
  EXPECT_EQ(map[2], "Navy  Blue 7 255 128 0 0 1 ");
  EXPECT_EQ(map[3], "END COLORMAP");
}

TEST(Status, ColourMapHoldsAtMost254Entries) {
  std::string text = std::string(kHead) + "COLORMAP\n";
  // Of the names C0 to C299 the first 254 are kept, so the last entry is C253 and the remaining
  // lines are ignored without failing the load.
  for (int i = 0; i < 300; ++i) text += std::string(1, 'C').append(std::to_string(i)) + " 0 1 2 3 4 0 \n";
  text += std::string("END COLORMAP\n") + kTail;
  StatusDoc d;
  ASSERT_EQ(d.load(text), 0);
  const SSColorTable& t = d.ctx->doc->colorMap;
  ASSERT_EQ(t.count, SS_MAX_COLORS);
  EXPECT_STREQ(t.entries[SS_MAX_COLORS - 1].name, "C253");
  // Adding to a full table returns the size of the table rather than a new position.
  EXPECT_EQ(SSAddColorDefToTable(d.ctx, &d.ctx->doc->colorMap, "More", 0, 0, 0, 0, 0, 0), SS_MAX_COLORS);
}

TEST(Status, HooksAndCallbacksAreKept) {
  const std::string longMacro(1100, 'm');
  // The blanks between the keyword, the event and the macro are skipped, while the rest of the
  // line, "save_it 1", is kept as the macro. The old keyword names no event, so its macro is filed
  // under "DEFAULT".
  const std::string text = std::string(kHead) +
                           "*HOOK   SAVE   save_it 1\n"
                           "*HOOK\n"                       // no event: nothing
                           "kelHook:old_style()\n"
                           "CR_CALLBACK: first second\n"   // one word is taken
                           "UI_LOAD_CELL_CALLBACK: \n"     // none
                           + kTail;
  StatusDoc d;
  ASSERT_EQ(d.load(text), 0);
  // This hook is added directly and not through the text. Its macro of 1100 characters is cut to
  // SS_HOOK_TEXT, and the call still reports success.
  ASSERT_TRUE(SSAddHook(d.ctx, "LONG", longMacro.c_str()));
  const SSHookList& h = d.ctx->doc->hooks;
  ASSERT_EQ(h.count, 3);
  EXPECT_STREQ(h.entries[0].event, "SAVE");
  EXPECT_STREQ(h.entries[0].macro, "save_it 1");
  EXPECT_STREQ(h.entries[1].event, "DEFAULT");
  EXPECT_STREQ(h.entries[1].macro, "old_style()");
  EXPECT_EQ(std::strlen(h.entries[2].macro), size_t(SS_HOOK_TEXT));
  EXPECT_STREQ(d.ctx->doc->crCallback, "first");
  EXPECT_EQ(d.ctx->doc->uiCellLoadCallback, nullptr);
  const std::vector<std::string> lines = dumpLines(keptDump(d.ctx));
  const auto save = std::find(lines.begin(), lines.end(), "*HOOK SAVE save_it 1");
  ASSERT_NE(save, lines.end());
  EXPECT_EQ(save[1], "*HOOK DEFAULT old_style()");
  EXPECT_EQ(save[2], "*HOOK LONG " + std::string(SS_HOOK_TEXT, 'm'));
  EXPECT_EQ(save[3], "CR_CALLBACK: first");
}

TEST(Status, TruncatedAnywhereTheLoadEndsCleanly) {
  const std::string fixture = readFixture("status.ks");
  const size_t header = fixture.find('\n') + 1;
  // Steps of 29 characters make the cut fall at changing places inside the lines, in the middle of
  // keywords and numbers as well as between them.
  for (size_t n = 0; n < fixture.size(); n += 29) {
    StatusDoc d;
    // For a cut inside the header line the status is left open, and the load only has to return.
    const int status = d.load(fixture.substr(0, n));
    // With the header line read, whatever was read before the cut stays.
    if (n >= header) {
      EXPECT_EQ(status, 0) << n;
    }
  }
  StatusDoc empty;
  EXPECT_NE(empty.load(""), 0);
}

}  // namespace

namespace {

TEST(Status, WindowRecordsRoundTrip) {
  StatusDoc a;
  ssInitWindow(a.ctx, 1);
  ssInitWindow(a.ctx, 2);
  a.ctx->curWin->noHeadings = 1;
  SSWin& third = a.ctx->wins[2];
  // wins[2] can be used only now that both calls above have added their windows. The values are
  // set on a window that is not the current one, so they can only travel in its own record.
  third.openCell = Coord{4, 3, 0};
  third.noTabs = 1;
  third.widthMils = 5000;
  third.yMils = 250;
  const std::string text = keptDump(a.ctx);
  // The misspelled keyword is part of the file format and must stay as it is, or existing files
  // would no longer be understood. The newline in front ties the match to the start of a line.
  EXPECT_NE(text.find("\nNo Grid Adrress: 1\n"), std::string::npos);
  StatusDoc b;
  ASSERT_EQ(b.load(text), 0);
  ASSERT_EQ(b.ctx->nWins, 3);
  EXPECT_EQ(b.ctx->curWin->noHeadings, 1);
  EXPECT_EQ(b.ctx->wins[2].openCell.row, 4);
  EXPECT_EQ(b.ctx->wins[2].widthMils, 5000);
  // There are no formulas in this document, so the two texts are compared directly, without
  // renumbering.
  EXPECT_EQ(keptDump(b.ctx), text);
}

TEST(Status, WindowNumbersGrowTheRecords) {
  // A record past the ones the document has grows the array to it; a number past the
  // fourth is no record. The plain "No Grid Adrress" sets the current window's flag.
  StatusDoc d;
  // Window numbers in the file start at 1, so record 3 fills wins[2].
  const std::string text = std::string(kHead) +
                           "Spreadsheet Dump Rev 5.00 Line Length 80\n"
                           "Window Start: 3\n"
                           "Window X Pos mills: 900\n"
                           "Window No Sheets: 1\n"
                           "Window End: 3\n"
                           "Window Start: 5\n"
                           "Window X Pos mills: 777\n"
                           "Window End: 5\n"
                           "No Grid Adrress: 1\n" + kTail;
  ASSERT_EQ(d.load(text), 0);
  ASSERT_EQ(d.ctx->nWins, 3);
  EXPECT_EQ(d.ctx->wins[2].xMils, 900);
  EXPECT_EQ(d.ctx->wins[2].noTabs, 1);
  // The second window exists only because the array grew past it, and it keeps its initial
  // position. Neither the 900 of record 3 nor the 777 of the ignored record 5 may show up here.
  EXPECT_EQ(d.ctx->wins[1].xMils, 0);
  EXPECT_EQ(d.ctx->curWin->noHeadings, 1);
}

}  // namespace
