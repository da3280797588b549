// The Excel 5 workbook and the BIFF3/BIFF4 worksheet targets of sheetexp: the dump
// reader, the sheet model and the header and footer texts as tables of cases; the
// written records read back from the compound file; engine documents read back by
// Gnumeric's ssconvert, python3-xlrd and python3-olefile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "dumpwrite.h"
#include "evalsheet.h"
#include "names.h"
#include "nettesting.h"
#include "oleaccess.h"
#include "recbytes.h"
#include "sheetexp.h"
#include "ssconvert.h"
#include "stg.h"
#include "strfl.h"
#include "xl5fmt.h"
#include "xl5model.h"
#include "xlsform.h"
#include "xlsrec.h"
#include "xlswrite.h"

namespace {

using namespace expo;

std::string Bin() { return Program("sheetexp"); }
std::string Strfl() { return std::string("-X") + KV_STRFL; }

// A dump line as the dump writer folds it: 80 characters a physical line, each
// continuation after a blank.
std::string folded(const std::string& line) {
  std::string out = line.substr(0, 80);
  for (size_t at = 80; at < line.size(); at += 79) out += "\n " + line.substr(at, 79);
  return out + "\n";
}

// Reads the lines as a dump: records that read further lines take them from it.
// A record that is reported (an object left out) takes its text from the message file.
void readLines(const std::string& text) {
  KvStrflName = KV_STRFL;
  InitializeSSEXP();
  HeadShFormList.clear();
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  filtLinesStart(f);
  std::string line;
  while (NextDumpLine(f, line)) {
    if (IsCellLine(line.c_str())) DoCellLine(line);
    else DoNonCellLine(f, line);
  }
  std::fclose(f);
}

const char kViews[] = "View Start, Name: ~A:~\nView End, Name: ~A:~\nView Start, Name: ~B:~\nView End, Name: ~B:~\n";

TEST(Excel5Reader, DocumentRecords) {
  struct Case {
    const char* lines;
    std::function<int()> got;
    int want;
  } cases[] = {
      {"Calculation At Interval: 4000000\n", [] { return SSEXP.calcMode * 10000 + SSEXP.calcInterval; }, 30000},
      {"Calculation At Interval: 5000\n", [] { return SSEXP.calcInterval; }, 5},
      {"Calculation Style R\n", [] { return SSEXP.calcOrder * 10 + SSEXP.iterations; }, 11},
      {"Calculation Style C5\n", [] { return SSEXP.calcOrder * 10 + SSEXP.iterations; }, 25},
      {"Calculation Automatic \n", [] { return SSEXP.calcMode; }, 0},
      {"Calculation On Command\n", [] { return SSEXP.calcMode; }, 2},
      {"Default Number Style '\n", [] { return SSEXP.defaultNumberStyle; }, 0x0F00},
      {"Default Number Style F2\n", [] { return SSEXP.defaultNumberStyle; }, 0x0302},
      {"View Start, Name: ~A:~\nView Default Column Width 2\n", [] { return SSEXP.docColWidth; }, 4},
      {"View Start, Name: ~A:~\nView Default Column Width 300\n", [] { return SSEXP.docColWidth; }, 254},
      {"Symbols -$- - - 1 0 46 44 0 12 12 0 1 2 P12\nView Start, Name: ~A:~\nView Row Heights: 1:32968 2:201 3:9\n",
       [] { const ExpView* v = ExpGetView(0); return v->rowHeight(0) * 10000 + v->rowHeight(1) * 100 + v->rowHeight(2); },
       200 * 10000 + 12 * 100 + 9},
      {"View Start, Name: ~A:~\nView Title Row: 1\nView Title Row: 2\nView Title Row: 3\n",
       [] { return int(SSEXP.sheetRefs[0].titleRows); }, 3},
      {"View Start, Name: ~A:~\nView Title Row: 1\nView Title Row: 3\n", [] { return int(SSEXP.sheetRefs[0].titleRows); }, 0},
      {"View Start, Name: ~A:~\nView Title Row: 2\nView Title Row: 3\n", [] { return int(SSEXP.sheetRefs[0].titleRows); }, 0},
      {"View Start, Name: ~A:~\nView Title Column: A\nView Title Column: B\n",
       [] { return int(SSEXP.sheetRefs[0].titleCols); }, 2},
      // A named view's lines are left alone; widths without a view are skipped.
      {"View Column Widths: A:12\nView Start, Name: ~Mine~\nView Column Widths: A:12\n",
       [] { return SSEXP.viewCount; }, 0},
      {"View Start, Name: ~A:~\nView Column Widths: A:300 B:0 C:9\nView Columns Visible: C-D\n",
       [] { const ExpView* v = ExpGetView(0); return int(v->colWords[0] + v->colWords[1] * 1000) * 10 + (v->colWords[2] < 0); },
       (254 + 1000) * 10 + 1},
      {"COLORMAP\nWhite 0 0 0 0 0 0\nDark Red 1 0 255 255 155 0\nEND COLORMAP\nCOLORMAP\nBlack 0 0 0 0 255 0\n"
       "END COLORMAP\n",
       [] { return int(SSEXP.colours.size()) * 1000 + SSEXP.colours[1].r * 10 + SSEXP.whiteColour; }, 2000 + 1000},
      {"TYPEFACE TABLE\nTimes\nCourier\nEND TYPEFACE TABLE\n",
       [] { return int(SSEXP.typefaces.size()) * 10 + (SSEXP.typefaces[0] == "Times"); }, 21},
      {"View Start, Name: ~A:~\nView End, Name: ~A:~\nSHEETS TABLE\nSheet A ~Costs~\nSheet B ~Other~\nEND SHEETS TABLE\n",
       [] { return int(std::string(GetSheetName(0)) == "Costs") * 10 + (GetSheetName(1) == nullptr); }, 11},
      {"Named Range, Name: .total. Coordinate: A:B2..A:C4\nNamed Range, Name: .bad. Coordinate: xyz\n",
       [] { return int(SSEXP.names.size()) * 10 + (SSEXP.names[0].name == "TOTAL") + SSEXP.names[0].range.first.rowAbs; },
       12},
      {"PrintToFit:1  Wide:2  Tall: 3\nLandscape: 1\nPrint GridLines: 1\n",
       [] { return SSEXP.printFlags * 100 + SSEXP.fitWide * 10 + SSEXP.fitTall; }, 723},
  };
  for (const Case& c : cases) {
    readLines(c.lines);
    EXPECT_EQ(c.got(), c.want) << c.lines;
  }
  readLines("Top Corner A1 xoff = 1.5 yoff = 2\nTop Corner B7 xoff = 0 yoff = 0\n");
  EXPECT_EQ(SSEXP.notExported, "Object(s) at the following locations were not exported from Corvexware: A1, B7, ");
}

TEST(Excel5Reader, CellLines) {
  struct Case {
    const char* line;
    int kind;            // -1: no cell
    const char* value;
    const char* formula;
  } cases[] = {
      {"(DN||) A!A1: 12", XC_NUMBER, "12", nullptr},
      {"('DN||) A!A1: 12", XC_LABEL, "12", nullptr},
      // A date keeps its time of day, and counts the workbook's leap day of 1900.
      {"(D2||) A!A1: 36526.6", XC_NUMBER, "36527.6", nullptr},
      {"(D2||) A!A1: 59", XC_NUMBER, "59", nullptr},
      {"(D2||) A!A1: 0.5", XC_NUMBER, "0.5", nullptr},
      {"(DN||) A!B3; 7  +SUM(A1..A2)", XC_FORMULA, "7", "+SUM(A1..A2)"},
      {"(DN||) A!B3; ERR  +1/0", XC_FORMULA, "ERR", "+1/0"},
      {"(DN||) A!B3. 12.5  4", XC_SHARED, "12.5", "4"},
      {"(DN||) A!B3; \"ab  c\"  +\"ab  \"&\"c\"", XC_FORMULA_TEXT, "ab  c", "+\"ab  \"&\"c\""},
      {"(DN||) A!C1; 6  ~A:C1..A:C2~  +A1..A2*2", XC_ARRAY, "6", "+A1..A2*2"},
      // No two blanks, an unclosed quote: the line ends the value and the formula.
      {"(DN||) A!B3; 7", XC_FORMULA, "7", ""},
      {"(DN||) A!B3; \"abc", XC_FORMULA_TEXT, "abc", ""},
      {"(DN||) A!A16384: 1", XC_NUMBER, "1", nullptr},
      {"(DN||) A!A16385: 1", -1, nullptr, nullptr},
      {"(DN||) A!IW1: 1", -1, nullptr, nullptr},
      {"(DN|| A!A1: 1", -1, nullptr, nullptr},
      {"(DN||)A!A1: 1", -1, nullptr, nullptr},
      {"(DN||) C!A1: 1", -1, nullptr, nullptr},  // a sheet without a view
  };
  for (const Case& c : cases) {
    readLines(std::string(kViews) + c.line + "\n");
    RangeRecord r;
    const std::string text = c.line;
    const size_t bang = text.find('!');
    ASSERT_TRUE(filtPrsCell(text.substr(bang + 1, text.find_first_of(":;.", bang) - bang - 1).c_str(), &r)) << c.line;
    const ExpCell* cell = ExpGetCell(0, r.first.row, r.first.col);
    if (c.kind < 0) {
      EXPECT_EQ(cell, nullptr) << c.line;
      continue;
    }
    ASSERT_NE(cell, nullptr) << c.line;
    EXPECT_EQ(cell->kind, c.kind) << c.line;
    EXPECT_EQ(cell->value, c.value) << c.line;
    EXPECT_EQ(cell->hasFormula, c.formula != nullptr) << c.line;
    if (c.formula) {
      EXPECT_EQ(cell->formula, c.formula) << c.line;
    }
  }
  // Equal styles share their place in the style list; a protected cell is locked.
  readLines(std::string(kViews) + "(DN|B|) A!A1: 1\n(DN||) A!A2: 1\nP (DN|B|) A!A3: 1\n(DN|B|) A!A4: 1\n");
  EXPECT_EQ(ExpGetCell(0, 0, 0)->style, ExpGetCell(0, 3, 0)->style);
  EXPECT_NE(ExpGetCell(0, 0, 0)->style, ExpGetCell(0, 2, 0)->style);
  EXPECT_TRUE(SSEXP.protectionUsed);
  EXPECT_EQ(Xl5Doc.styles[size_t(ExpGetCell(0, 2, 0)->style)].flags >> 23, 1u);
  // Row lists make blank cells only when asked to.
  unsetenv("KV_PROCESS_BLANKS");
  readLines(std::string(kViews) + "Row List A !3: 1-2:1 \n");
  EXPECT_EQ(ExpGetCell(0, 2, 1), nullptr);
  setenv("KV_PROCESS_BLANKS", "1", 1);
  readLines(std::string(kViews) + "Attr Table Start\n<(DN||) >\n<(F2||) >\nAttr Table End\nRow List A !3: 1-2:2 \n");
  unsetenv("KV_PROCESS_BLANKS");
  ASSERT_NE(ExpGetCell(0, 2, 2), nullptr);
  EXPECT_EQ(ExpGetCell(0, 2, 2)->style, 1);
  EXPECT_EQ(ExpGetView(0)->rowCount, 1);
}

TEST(Excel5Reader, HeaderAndFooterTexts) {
  readLines("HlineCount 1\nHleftText 0\nHFTEXT :Page #p of #c\nHcentText 0\nHFTEXT :#s\nHrightText 0\nHFTEXT :#d12\n");
  EXPECT_EQ(SSEXP.header, "&LPage &P of &N&C&A&R&D");
  readLines("FlineCount 1\nFleftText 0\nHFTEXT :A & B\nFcentText 0\nHFTEXT :#x #t3 #n\nFrightText 0\nHFTEXT :#d5x\n");
  EXPECT_EQ(SSEXP.footer, "&LA && B&C#x &T &F&R&Dx");
  readLines("HlineCount 0\nHFTEXT :ignored\n");
  EXPECT_EQ(SSEXP.header, "");
  // Attributes with their sizes go to the text, without them to the attributes.
  std::string codes = "BP12U2", plain;
  getHFAttrs(codes, plain);
  EXPECT_EQ(codes, "&B&12&E");
  EXPECT_EQ(plain, "&B&E");
  // A text longer than a section holds is cut, never written past its room.
  readLines("HlineCount 1\nHleftText 0\n" + folded("HFTEXT :" + std::string(500, 'x')) +
            "HcentText 0\nHFTEXT :\nHrightText 0\nHFTEXT :\n");
  EXPECT_EQ(SSEXP.header, "&L" + std::string(157, 'x') + "&C&R");
}

TEST(Excel5Model, CrossSheetReferencesAndAddIns) {
  struct Case {
    const char* formula;
    std::vector<int> refSheets, referenced, addins;
  } cases[] = {
      {"+A1+B2", {}, {}, {}},
      {"+B:A1*2", {1}, {1}, {}},
      {"+SUM(B:A1..B:A3)", {1}, {1}, {}},
      {"+SUM(A:A1..C:A3)", {0, 2}, {0, 2}, {}},
      {"+SUM(C:A1..A3)", {2, 0}, {2}, {}},
      {"+\"B:A1\"&C:A1", {2}, {2}, {}},
      {"+PRICE(1,2)+EDATE(3,4)+YIELD", {}, {}, {6, 15}},
  };
  for (const Case& c : cases) {
    readLines(std::string(kViews) + "View Start, Name: ~C:~\nView End, Name: ~C:~\n");
    AddToExtRef(0, c.formula, 0);
    EXPECT_EQ(SSEXP.sheetRefs[0].refSheets, c.refSheets) << c.formula;
    EXPECT_EQ(SSEXP.referencedSheets, c.referenced) << c.formula;
    EXPECT_EQ(SSEXP.sheetRefs[0].addinFuncs, c.addins) << c.formula;
  }
  // A shared formula is analysed once a view, moved by the sheets between.
  readLines(std::string(kViews) + "(DN||) A!A1; 1  +B:A1\nFormula: 9\n(DN||) B!A1. 1  9\n(DN||) B!A2. 1  9\n");
  EXPECT_EQ(SSEXP.sheetRefs[1].refSheets, std::vector<int>{2});
  // The model's limits.
  EXPECT_EQ(CreateView(256), nullptr);
  EXPECT_EQ(CreateCell(0, 16384, 0), nullptr);
  EXPECT_EQ(CreateCell(0, 0, 256), nullptr);
  EXPECT_EQ(CreateCell(-1, 0, 0), nullptr);
}

// ---- the written workbook -----------------------------------------------------------

int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

std::string streamOf(const std::string& path, const char* name) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[16].func = reinterpret_cast<OleGenericFunc>(&StgCreateDocfile);
  table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
  LoadOleExportFuncsC(table);
  OleHandle* h = OpenOle(path.c_str(), 0, name);
  if (!h) return "";
  std::string data(OleGetStreamSize(h), '\0');
  const int got = ReadOle(h, uint32_t(data.size()), data.data());
  CloseStream(h);
  data.resize(size_t(std::max(got, 0)));
  return data;
}

struct Rec {
  int opcode;
  std::string data;
};
// The records of each substream of the workbook, the globals first.
std::vector<std::vector<Rec>> substreams(const std::string& book) {
  std::vector<std::vector<Rec>> out;
  for (size_t at = 0; at + 4 <= book.size();) {
    const int op = uint8_t(book[at]) | uint8_t(book[at + 1]) << 8;
    const size_t n = size_t(uint8_t(book[at + 2]) | uint8_t(book[at + 3]) << 8);
    if (op == 0x0809) out.emplace_back();
    if (!out.empty()) out.back().push_back(Rec{op, book.substr(at + 4, n)});
    at += 4 + n;
  }
  return out;
}

int count(const std::vector<Rec>& recs, int opcode) {
  int n = 0;
  for (const Rec& r : recs) n += r.opcode == opcode;
  return n;
}
const Rec* first(const std::vector<Rec>& recs, int opcode) {
  for (const Rec& r : recs)
    if (r.opcode == opcode) return &r;
  return nullptr;
}
int u16(const std::string& d, size_t at) { return uint8_t(d[at]) | uint8_t(d[at + 1]) << 8; }

struct Converted {
  RunResult run;
  std::string err, book;
};
Converted convert(TempDir& dir, const std::string& dump, const char* option = "-x5") {
  WriteFile(dir / "in.ks", dump);
  Converted c;
  c.run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", std::string(option) + (dir / "out.xls")});
  c.err = ReadAll(dir / "err");
  if (std::string(option) == "-x5") c.book = streamOf(dir / "out.xls", "Book");
  else c.book = ReadAll(dir / "out.xls");
  return c;
}

std::string rows(int sheet, int n, int firstRow = 1) {
  std::string s;
  const char letter = char('A' + sheet);
  for (int r = firstRow; r < firstRow + n; ++r) s += std::string("(DN||) ") + letter + "!A" + std::to_string(r) + ": " + std::to_string(r) + "\n";
  return s;
}

const char kHead[] = "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 5.00 Line Length 80\n";

TEST(Excel5Workbook, RowBlocksIndexDbcellAndPanes) {
  TempDir dir;
  const std::string views =
      "View Start, Name: ~A:~\nView Rows Visible: 1-16384\nView Columns Visible: A\nView Column Widths: A:12 B:10\n"
      "View Columns Visible: C-IV\nView End, Name: ~A:~\n"
      "View Start, Name: ~B:~\nView Rows Visible: 1-16384\nView Title Row: 1\nView Title Row: 2\nView Title Column: A\n"
      "View End, Name: ~B:~\n"
      "View Start, Name: ~C:~\nView Title Row: 1\nView End, Name: ~C:~\nView Start, Name: ~D:~\nView End, Name: ~D:~\n";
  Converted c = convert(dir, kHead + views + rows(0, 32) + rows(1, 33, 5));
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  ASSERT_EQ(c.err, "0\n");
  const auto subs = substreams(c.book);
  ASSERT_EQ(subs.size(), 5u);
  // Each BOUNDSHEET holds the offset of its sheet's BOF.
  size_t sheet = 1;
  for (const Rec& r : subs[0])
    if (r.opcode == 0x0085) {
      const size_t offset = size_t(u16(r.data, 0) | u16(r.data, 2) << 16);
      EXPECT_EQ(u16(c.book, offset), 0x0809);
      EXPECT_EQ(c.book.substr(offset + 4, 8), subs[sheet++][0].data);
    }
  EXPECT_EQ(sheet, 5u);
  struct Want {
    int rows, dbcells, indexEntries, firstRow, lastRow1, dimCols;
    std::vector<int> panes;  // the SELECTIONs' panes
    int window2;
  } wants[] = {{32, 1, 1, 0, 32, 1, {3}, 0x06BE},
               {33, 2, 2, 4, 37, 1, {3, 2, 1, 0}, 0x00BE},
               {0, 0, 0, 0, 0, 256, {3, 2}, 0x00BE},
               {0, 0, 0, 0, 0, 256, {3}, 0x00BE}};
  for (size_t s = 0; s < 4; ++s) {
    const std::vector<Rec>& recs = subs[s + 1];
    const Want& w = wants[s];
    EXPECT_EQ(count(recs, 0x0208), w.rows) << s;
    EXPECT_EQ(count(recs, 0x00D7), w.dbcells) << s;
    EXPECT_EQ(count(recs, 0x0200), 1) << s;
    const Rec* index = first(recs, 0x020B);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->data.size(), 12u + 4 * size_t(w.indexEntries)) << s;
    EXPECT_EQ(u16(index->data, 4), w.firstRow) << s;
    EXPECT_EQ(u16(index->data, 6), w.lastRow1) << s;
    // Every INDEX entry is the position of a DBCELL.
    for (size_t e = 12; e < index->data.size(); e += 4)
      EXPECT_EQ(u16(c.book, size_t(u16(index->data, e) | u16(index->data, e + 2) << 16)), 0x00D7) << s;
    const Rec* dim = first(recs, 0x0200);
    EXPECT_EQ(u16(dim->data, 0), w.firstRow) << s;
    EXPECT_EQ(u16(dim->data, 2), w.lastRow1) << s;
    EXPECT_EQ(u16(dim->data, 6), w.dimCols) << s;
    std::vector<int> panes;
    for (const Rec& r : recs)
      if (r.opcode == 0x001D) panes.push_back(uint8_t(r.data[0]));
    EXPECT_EQ(panes, w.panes) << s;
    EXPECT_EQ(u16(first(recs, 0x023E)->data, 0), w.window2) << s;
  }
  // Widths of visible columns; a column left out of the visible ones is hidden.
  std::vector<std::string> colinfo;
  for (const Rec& r : subs[1])
    if (r.opcode == 0x007D) colinfo.push_back(hex(r.data.substr(0, 10)));
  EXPECT_EQ(colinfo, (std::vector<std::string>{"00 00 00 00 00 0C 0F 00 00 00", "01 00 01 00 00 0A 0F 00 01 00"}));
  // The title rows and column freeze the pane.
  EXPECT_EQ(hex(first(subs[2], 0x0041)->data), "01 00 02 00 02 00 01 00 00 00");
  // The second sheet's second block holds one ROW; its DBCELL points back to it.
  const std::vector<Rec>& second = subs[2];
  int rowsAfterFirstDbcell = 0;
  bool seen = false;
  for (const Rec& r : second) {
    if (r.opcode == 0x00D7) seen = true;
    else if (seen && r.opcode == 0x0208) ++rowsAfterFirstDbcell;
  }
  EXPECT_EQ(rowsAfterFirstDbcell, 1);
}

TEST(Excel5Workbook, LabelsNotesNamesAndStreams) {
  TempDir dir;
  const std::string longText(300, 'L');
  Converted c = convert(dir, kHead + std::string("View Start, Name: ~A:~\nView End, Name: ~A:~\n"
                                                 "Named Range, Name: .total. Coordinate: A:B2..A:C4\n"
                                                 "Named Range, Name: .one. Coordinate: A:B2\n"
                                                 "Top Corner A:A1 xoff = 1 yoff = 1\n"
                                                 ) + folded("('DN||) A!A1: " + longText) + "(DN||) A!B1; 3  +FOO(1)\n");
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  const auto subs = substreams(c.book);
  ASSERT_EQ(subs.size(), 2u);
  std::vector<std::string> notes, labels, names;
  for (const Rec& r : subs[1]) {
    if (r.opcode == 0x001C) notes.push_back(r.data.substr(6));
    if (r.opcode == 0x0204) labels.push_back(r.data.substr(8));
  }
  for (const Rec& r : subs[0])
    if (r.opcode == 0x0018) names.push_back(hex(r.data.substr(14)));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "Object(s) at the following locations were not exported from Corvexware: A:A1, ");
  EXPECT_EQ(notes[1], longText);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], "WARNING: # of char's exceeded Excel's limit of 255. Imported text is in NOTE.");
  // A formula of a function Excel lacks keeps its value, never a text of itself.
  bool kept = false;
  for (const Rec& r : subs[1])
    if (r.opcode == 0x0203 && hex(r.data.substr(0, 4)) == "00 00 01 00") kept = r.data.substr(6) == std::string("\0\0\0\0\0\0\x08\x40", 8);
  EXPECT_TRUE(kept);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "54 4F 54 41 4C 3B FF FF 00 00 00 00 00 00 00 00 00 00 00 00 01 00 03 00 01 02",
                       "4F 4E 45 5A FF FF 00 00 00 00 00 00 00 00 00 00 00 00 01 00 01"}));
  EXPECT_EQ(hex(streamOf(dir / "out.xls", "\x01" "CompObj")),
            "01 00 FE FF 03 0A 00 00 FF FF FF FF 10 08 02 00 00 00 00 00 C0 00 00 00 00 00 00 46 1E 00 00 00 "
            "4D 69 63 72 6F 73 6F 66 74 20 45 78 63 65 6C 20 35 2E 30 20 57 6F 72 6B 73 68 65 65 74 00 06 00 "
            "00 00 42 69 66 66 35 00 0E 00 00 00 45 78 63 65 6C 2E 53 68 65 65 74 2E 35 00 00 00 00 00");
  EXPECT_EQ(hex(streamOf(dir / "out.xls", "\x05" "SummaryInformation")),
            "FE FF 00 00 03 0A 00 00 E0 85 9F F2 F9 4F 68 10 AB 91 08 00 2B 27 B3 D9 01 00 00 00 E0 85 9F F2 "
            "F9 4F 68 10 AB 91 08 00 2B 27 B3 D9 30 00 00 00 08 00 00 00 00 00 00 00");
  if (runTool({"/usr/bin/python3", "-c", "import olefile"}) != 0) GTEST_SKIP() << "no python3-olefile";
  const std::string script = "import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\nprint(sorted(o.listdir()), o.root.clsid)\n";
  WriteFile(dir / "ls.py", script);
  RunResult ls = RunProgram({"/usr/bin/python3", dir / "ls.py", dir / "out.xls"});
  EXPECT_EQ(ls.out, "[['\\x01CompObj'], ['\\x05SummaryInformation'], ['Book']] 00020810-0000-0000-C000-000000000046\n");
}

TEST(ExcelTargets, UnwritableTargetsAndLimits) {
  TempDir dir;
  WriteFile(dir / "in.ks", std::string(kHead) + "View Start, Name: ~A:~\nView End, Name: ~A:~\n(DN||) A!A1: 1\n");
  for (const char* option : {"-x5", "-x4", "-x3"}) {
    RunResult r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", std::string(option) + "/proc/nope.xls"});
    EXPECT_EQ(r.status, 255) << option;
    // The system's reason: no file can be made there.
    EXPECT_NE(r.err.find("/proc/nope.xls: No such file or directory"), std::string::npos) << option << r.err;
    // A device that takes no bytes fails the write of each, the compound file's too.
    r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", std::string(option) + "/dev/full"});
    EXPECT_EQ(ReadAll(dir / "err"), "28680\n/dev/full: No space left on device") << option;
  }
  // Bad input ends with a status, never a crash: a 60-deep formula keeps its value and
  // is named, a long line and an unclosed quote end at the end of their line.
  std::string deep = "+";
  for (int i = 0; i < 60; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 60; ++i) deep += ")";
  const std::string bad = std::string(kHead) + "View Start, Name: ~A:~\nView End, Name: ~A:~\n(DN||) A!A1; 1  " + deep +
                          "\n(DN||) A!A2; \"open\n" + folded("(DN||) A!A3: " + std::string(20000, 'z')) +
                          "(DN||) A!A4; 2\n";
  for (const char* option : {"-x5", "-x4", "-x3"}) {
    Converted c = convert(dir, bad, option);
    EXPECT_EQ(c.run.status, 0) << option << c.run.err;
    EXPECT_NE(c.err.find("The formula ((((("), std::string::npos) << option << c.err;
    EXPECT_EQ(c.book.find("(((((("), std::string::npos) << option;
  }
  // The worksheet holds the first sheet; cells past its columns and cells of the
  // second sheet are told.
  Converted c = convert(dir, std::string(kHead) + "(DN||) A!IW1: 1\n(DN||) A!A1: 2\n(DN||) B!A1: 3\n", "-x4");
  EXPECT_EQ(c.run.status, 0);
  EXPECT_EQ(c.err.rfind("27885\nDump lines were not converted: 2, the first on line 3", 0), 0u) << c.err;
}

TEST(ExcelWorksheet, Biff3And4Records) {
  TempDir dir;
  const std::string dump = std::string(kHead) +
                           "Bottom Right Corner A:C3\nView, Name: ~Current~\nRows Visible: 1-9999\nEnd View, Name: ~Current~\n"
                           "View Start, Name: ~A:~\nView Columns Visible: A-IV\nView End, Name: ~A:~\n"
                           "(DN||) A!A1: 1\n(B||) A!B1: 1\n(DN||) A!C1; 2  +FOO(1)\n(DN||) A!A3; 3  +A1+B1\n";
  std::map<std::string, std::vector<Rec>> got;
  for (const char* option : {"-x3", "-x4"}) {
    Converted c = convert(dir, dump, option);
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    ASSERT_EQ(c.err, "27885\nDump lines were not converted: 1, the first on line 12 (row 1, column 3): The formula "
                     "FOO(1) (FOO) has no form in the target: the cell keeps its value")
        << option;
    const std::string b = c.book;
    std::vector<Rec> recs;
    for (size_t at = 0; at + 4 <= b.size();) {
      const size_t n = size_t(u16(b, at + 2));
      recs.push_back(Rec{u16(b, at), b.substr(at + 4, n)});
      at += 4 + n;
    }
    got[option] = recs;
  }
  const std::vector<Rec>& b3 = got["-x3"];
  const std::vector<Rec>& b4 = got["-x4"];
  EXPECT_EQ(b3[0].opcode, 0x0209);
  EXPECT_EQ(b4[0].opcode, 0x0409);
  EXPECT_EQ(count(b3, 0x0243), 27 + 2);
  EXPECT_EQ(count(b4, 0x0443), 27 + 2);
  // BIFF4 moves the protection word's high byte to the alignment word.
  // XF 0 takes the default number style's format ("0.00", 2).
  EXPECT_EQ(hex(first(b3, 0x0243)->data), "00 02 F5 00 00 00 00 CE 00 00 00 00");
  EXPECT_EQ(hex(first(b4, 0x0443)->data), "00 02 05 00 20 00 00 CE 00 00 00 00");
  EXPECT_EQ(hex(b3[size_t(std::find_if(b3.begin(), b3.end(), [](const Rec& r) { return r.opcode == 0x0243; }) - b3.begin()) + 1].data),
            "00 01 F5 F4 00 00 00 CE 00 00 00 00");
  EXPECT_EQ(hex(b4[size_t(std::find_if(b4.begin(), b4.end(), [](const Rec& r) { return r.opcode == 0x0443; }) - b4.begin()) + 1].data),
            "00 01 05 00 20 FC 00 CE 00 00 00 00");
  // Format code 0x100 is the boolean "B": the value 1 is a BOOLERR.
  EXPECT_EQ(hex(first(b3, 0x0205)->data.substr(0, 4)), "00 00 01 00");
  EXPECT_EQ(first(b3, 0x0205)->data[6], 1);
  // The formula Excel cannot hold is its value 2.
  EXPECT_EQ(first(b3, 0x0204), nullptr);
  const auto kept = std::find_if(b3.begin(), b3.end(), [](const Rec& r) {
    return r.opcode == 0x0203 && hex(r.data.substr(0, 4)) == "00 00 02 00";
  });
  ASSERT_NE(kept, b3.end());
  EXPECT_EQ(hex(kept->data.substr(6)), "00 00 00 00 00 00 00 40");
  EXPECT_EQ(hex(first(b3, 0x0206)->data.substr(18)), "44 00 C0 00 44 00 C0 01 03");
  // BIFF4 formulas have their own opcode.
  EXPECT_EQ(count(b3, 0x0206), 1);
  EXPECT_EQ(count(b4, 0x0406), 1);
  EXPECT_EQ(count(b4, 0x0206), 0);
  // Visible default-width columns: one COLINFO, the run ending at column 255.
  EXPECT_EQ(count(b3, 0x007D), 1);
  EXPECT_EQ(hex(first(b3, 0x007D)->data.substr(0, 4)), "00 00 FF 00");
  // Rows 0 to 2 in one block, the empty row 1 among them.
  EXPECT_EQ(count(b3, 0x0208), 3);
  EXPECT_EQ(b3.back().opcode, 0x000A);
}

// ---- engine documents read back by outside readers -----------------------------------

struct Entry {
  const char* a1;
  const char* entry;
};
const Entry kBook[] = {
    {"B:A1", "21"},   {"B:A2", "+A:A1+A1"}, {"C:A1", "+SUM(A:A1..B:A1)"},
    {"A1", "1"},      {"A2", "2.5"},     {"A3", "-4"},           {"A4", "hello"},
    {"B1", "+SUM(A1..A3)"}, {"B2", "+MID(\"abcdef\",1,3)"}, {"B3", "+CHOOSE(1,10,20,30)"},
    {"B4", "+INDEX(A1..A3,0,1)"}, {"B5", "+A1>0"}, {"B6", "+1/0"}, {"B7", "+B:A1*2"},
    {"B8", "+STRING(A2,2,2)"}, {"B9", "+SUM(total)"}, {"B10", "+\"ab\"&\"cd\""},
};

bool sameNumber(const std::string& text, double value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == 0 && std::fabs(v - value) <= 1e-6 * std::max(1.0, std::fabs(value));
}

std::string engineDump(TempDir& dir, EvalSheet& s) {
  for (const Entry& e : kBook) s.put(e.a1, e.entry);
  s.put("A5", std::string(300, 'x').c_str());
  const uint32_t name = NameGen(s.ctx, "total", 1);
  RRng rr{};
  Rng block{0, 2, 0, 0, 0, 0};  // A1..A3
  RngToRRng(s.ctx, &block, &rr);
  absolutifyRRng(s.ctx, &rr);
  RedefName(s.ctx, name, &rr);
  s.recalc();
  EXPECT_EQ(DumpPellum(s.ctx, 5.0, (dir / "doc.ks").c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  return dir / "doc.ks";
}

TEST(ExcelReadersGnumeric, EngineBooksReadBackWithTheirValues) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  EvalSheet s;
  const std::string doc = engineDump(dir, s);
  for (const char* option : {"-x5", "-x4", "-x3"}) {
    RunResult run =
        RunProgram({Bin(), Strfl(), "-L", "-E", dir / "err", "-a", doc, std::string(option) + (dir / "out.xls")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The workbook moves the 300-character text of A5 into a note, and says so.
    if (std::string(option) == "-x5") {
      ASSERT_EQ(ReadAll(dir / "err"), "27885\nDump lines were not converted: 1, the first on line 142 (row 5, column 1): "
                                      "A text of 300 characters is longer than a cell holds: it is moved into the cell's note");
    } else {
      // The worksheet holds the first sheet: the second sheet's cells are left out,
      // and B7, which reaches no other sheet, keeps its value; each is named.
      ASSERT_EQ(ReadAll(dir / "err").rfind("27885\nDump lines were not converted: 4, the first on line 155 (row 1, column "
                                           "1): The cell B!A1 is on a sheet after the first",
                                           0),
                0u)
          << option << ReadAll(dir / "err");
      ASSERT_NE(run.out.find("The formula B:A1*2 has no form in the target: the cell keeps its value,line="),
                std::string::npos)
          << option << run.out;
    }
    ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", dir / "out.xls", dir / "back.csv"}), 0) << option;
    const auto csv = csvOf(dir / "back.csv", dir / "back2.csv");
    for (const Entry& e : kBook) {
      const std::string a1 = e.a1;
      if (a1[1] == ':') continue;  // other sheets: below
      const Coord at = EvalSheet::at(e.a1);
      const std::string theirs = size_t(at.row) < csv.size() && size_t(at.col) < csv[size_t(at.row)].size()
                                     ? csv[size_t(at.row)][size_t(at.col)]
                                     : "";
      const bool worksheet = std::string(option) != "-x5";
      if (a1 == "A4") EXPECT_EQ(theirs, "hello");
      else if (a1 == "B7" && worksheet)
        EXPECT_TRUE(sameNumber(theirs, 42)) << option << " " << theirs;  // the value kept
      else if (a1 == "B2") EXPECT_EQ(theirs, s.text(e.a1)) << option;
      else if (a1 == "B5") EXPECT_EQ(theirs, "TRUE") << option;
      else if (a1 == "B6") EXPECT_EQ(theirs, "#DIV/0!") << option;
      else if (a1 == "B8") EXPECT_EQ(theirs, s.text(e.a1)) << option;
      else if (a1 == "B10") EXPECT_EQ(theirs, "abcd") << option;
      else if (!s.cell(e.a1)) ADD_FAILURE() << a1 << " was not entered";
      else EXPECT_TRUE(sameNumber(theirs, s.cell(e.a1)->value)) << option << " " << a1 << " " << theirs;
    }
  }
}

// python3-xlrd reads every sheet of the workbook with its formatting: the values
// the engine computed, the number formats and the fonts of the styles.
TEST(ExcelReadersXlrd, EngineWorkbookSheetsValuesAndFormats) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  EvalSheet s;
  s.put("A6", "3");
  const std::string doc = engineDump(dir, s);
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", doc, "-x5" + (dir / "out.xls")});
  ASSERT_EQ(run.status, 0) << run.err;
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
            "for s in b.sheets():\n"
            "  for r in range(s.nrows):\n"
            "    for c in range(s.ncols):\n"
            "      x = s.cell(r, c)\n"
            "      if x.ctype == 0: continue\n"
            "      f = b.xf_list[x.xf_index]\n"
            "      print('%s!%s%d=%r|%s|%s' % (s.name, chr(65 + c), r + 1, x.value,\n"
            "            b.format_map[f.format_key].format_str, b.font_list[f.font_index].height))\n");
  RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
  ASSERT_EQ(rd.status, 0) << rd.err;
  for (const char* want : {"Sheet1!A1=1.0|", "Sheet1!A4='hello'|", "Sheet2!A1=21.0|", "Sheet2!A2=22.0|",
                           "Sheet3!A1=22.0|", "Sheet1!B1=-0.5|", "Sheet1!B10='abcd'|"})
    EXPECT_NE(rd.out.find(want), std::string::npos) << want << "\n" << rd.out;
  // The 300-character text is in its cell's note; the cell says so.
  EXPECT_NE(rd.out.find("Sheet1!A5=\"WARNING: # of char"), std::string::npos) << rd.out;
}

// Every cell of a dump reaches the workbook whatever the order of its lines: the
// import filter and sheetimp write a sheet's view after its cells, and a dump may
// hold no view at all.
TEST(ExcelReadersXlrd, CellsWhateverTheOrderOfTheViewLines) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  const std::string cells = "SHEETS TABLE\nSheet B ~Costs~\nEND SHEETS TABLE\n(DN||) A!A1: 1\n('DN||) A!B2: two\n(DN||) B!C3: 3\n";
  const std::string views =
      "View Start, Name: ~A:~\nView End, Name: ~A:~\nView Start, Name: ~B:~\nView End, Name: ~B:~\n";
  const struct {
    const char* order;
    std::string body;
  } dumps[] = {{"views first", views + cells}, {"views after", cells + views}, {"no views", cells}};
  TempDir dir;
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "b = xlrd.open_workbook(sys.argv[1])\n"
            "for s in b.sheets():\n"
            "  for r in range(s.nrows):\n"
            "    for c in range(s.ncols):\n"
            "      if s.cell(r, c).ctype: print('%s!%s%d=%r' % (s.name, chr(65 + c), r + 1, s.cell(r, c).value))\n");
  for (const auto& d : dumps) {
    Converted c = convert(dir, kHead + d.body);
    ASSERT_EQ(c.run.status, 0) << d.order << c.run.err;
    RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
    ASSERT_EQ(rd.status, 0) << d.order << rd.err;
    EXPECT_EQ(rd.out, "Sheet1!A1=1.0\nSheet1!B2='two'\nCosts!C3=3.0\n") << d.order;
  }
}

// A date comes back as the same day: the dump's serial dates leave out the leap day
// of 1900 that the workbook's count, unless the dump says it holds standard ones.
TEST(ExcelReadersXlrd, DatesKeepTheirDay) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "b = xlrd.open_workbook(sys.argv[1])\n"
            "s = b.sheet_by_index(0)\n"
            "for r in range(s.nrows):\n"
            "  v = s.cell(r, 0).value\n"
            "  print(xlrd.xldate_as_tuple(v, b.datemode)[:3] if v >= 61 else v)\n");
  const struct {
    const char* dump;
    const char* days;
  } cases[] = {
      {"(D6||) A!A1: 46082\n(D6||) A!A2: 59\n(D6||) A!A3: 61\n", "(2026, 3, 2)\n59.0\n(1900, 3, 2)\n"},
      {"Date Numbers Standard\n(D6||) A!A1: 46083\n", "(2026, 3, 2)\n"},
  };
  for (const auto& c : cases) {
    Converted out = convert(dir, kHead + std::string(c.dump));
    ASSERT_EQ(out.run.status, 0) << c.dump << out.run.err;
    RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
    ASSERT_EQ(rd.status, 0) << c.dump << rd.err;
    EXPECT_EQ(rd.out, c.days) << c.dump;
  }
}

// sheetimp reads the dates of every Excel writer back as the dump's days, which
// xlrd reads as the same days: the worksheets' cell formats and number formats
// make them dates there too.
TEST(ExcelReadersXlrd, DatesReadBackBySheetimp) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "b = xlrd.open_workbook(sys.argv[1], formatting_info=False)\n"
            "s = b.sheet_by_index(0)\n"
            "print(' '.join('%s:%r' % (xlrd.sheet.ctype_text[s.cell_type(r, 0)], s.cell_value(r, 0))"
            " for r in range(s.nrows)))\n");
  const char* const cells[] = {"A!A1: 46082", "A!A2: 59", "A!A3: 61", "A!A4: 45350.78125"};
  const std::string dump = std::string(kHead) + "(D6||) A!A1: 46082\n(D6||) A!A2: 59\n(D6||) A!A3: 61\n"
                                                "(D1||) A!A4: 45350.78125\n";
  for (const char* option : {"-x5", "-x4", "-x3"}) {
    Converted out = convert(dir, dump, option);
    ASSERT_EQ(out.run.status, 0) << option << out.run.err;
    RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
    ASSERT_EQ(rd.status, 0) << option << rd.err;
    EXPECT_EQ(rd.out, "xldate:46083.0 xldate:59.0 xldate:62.0 xldate:45351.78125\n") << option;
    RunResult imp = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", "-x" + (dir / "out.xls")});
    ASSERT_EQ(imp.status, 0) << option << imp.err;
    const std::string back = ReadAll(dir / "back.ks");
    for (const char* cell : cells)
      EXPECT_NE(back.find(std::string(cell) + "\n"), std::string::npos) << option << " " << cell << "\n" << back;
  }
}

// What a formula last gave and what a date holds reach the workbook as they are:
// a date's time of day, a date result as the same day as a date constant, an error
// result as the error, a text result as text, also in the copies of a shared
// formula (LibreOffice's filled column through sheetimp).
TEST(ExcelReadersXlrd, TimesOfDayErrorsAndTextResults) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
            "for r in range(s.nrows):\n"
            "  for c in range(s.ncols):\n"
            "    x = s.cell(r, c)\n"
            "    if x.ctype: print('%s%d %s:%r' % (chr(65 + c), r + 1, xlrd.sheet.ctype_text[x.ctype], x.value))\n");
  Converted c = convert(dir, std::string(kHead) +
                                 "(D1|TF1,P10,|) A!A1: 45350.78125\n(D1|TF1,P10,|) A!A2: 0.5\n"
                                 "(Gf|TF1,P10,|) A!A3; ERROR  =1/0\n(Gf|TF1,P10,|) A!A4; NA  =NA()\n"
                                 "(D1|TF1,P10,|) A!A5; 45380.78125  =A:A1+30\n"
                                 "(Bf|TF1,P10,|) A!A6; 1  =A:A3>0\n(Bf|TF1,P10,|) A!A7; 0  =A:A3<0\n");
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
  ASSERT_EQ(rd.status, 0) << rd.err;
  EXPECT_EQ(rd.out, "A1 xldate:45351.78125\nA2 xldate:0.5\nA3 error:36\nA4 error:42\nA5 xldate:45381.78125\n"
                    "A6 bool:1\nA7 bool:0\n");

  const std::string book = std::string(KV_SHEETS_DATA) + "/iftext.xls";
  RunResult theirs = RunProgram({"/usr/bin/python3", dir / "rd.py", book});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  ASSERT_NE(theirs.out.find("B8 text:'neg'"), std::string::npos) << theirs.out;
  RunResult imp = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "if.ks", "-x" + book});
  ASSERT_EQ(imp.status, 0) << imp.err;
  RunResult exp = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "if.ks", "-x5" + (dir / "if.xls")});
  ASSERT_EQ(exp.status, 0) << exp.err;
  EXPECT_EQ(ReadAll(dir / "err"), "0\n");
  rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "if.xls"});
  ASSERT_EQ(rd.status, 0) << rd.err;
  EXPECT_EQ(rd.out, theirs.out);
}

// A logical, a constant or a formula's value kept without its formula, is a logical
// in every Excel writer, and the empty text result the import writes as no value is
// an empty text (empty.xls's IF(A1>2,"x","") through sheetimp -x), where -x5 wrote
// the number 1 and all three the number 0.
TEST(ExcelReadersXlrd, LogicalsAndEmptyTextsKeepTheirKinds) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  RunResult run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks",
                              "-x" + std::string(KV_SHEETS_DATA) + "/empty.xls"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string dump = ReadAll(dir / "in.ks");
  ASSERT_NE(dump.find("A!B1;   =IF(A:A1>2,\"x\",\"\")"), std::string::npos) << dump;
  // A logical constant, and a logical formula of no form in the target.
  const size_t row2 = dump.find('\n', dump.find("A!D1;")) + 1;
  dump.insert(row2, "(Bf|TF1,P10,|) A!A2: 1\n(Bf|TF1,P10,|) A!B2; 0  =FOO(1)>2\n");
  WriteFile(dir / "in.ks", dump);
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
            "print(' '.join('%s:%r' % (xlrd.sheet.ctype_text[s.cell_type(r, c)], s.cell_value(r, c))"
            " for r in range(s.nrows) for c in range(s.ncols)))\n");
  for (const char* option : {"-x5", "-x4", "-x3"}) {
    SCOPED_TRACE(option);
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option + (dir / "out.xls")});
    ASSERT_EQ(run.status, 0) << run.err;
    RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
    ASSERT_EQ(rd.status, 0) << rd.err;
    EXPECT_EQ(rd.out, "number:1.0 text:'' bool:1 bool:1 bool:1 bool:0 empty:'' empty:''\n");
  }
}

// A workbook through sheetimp -x, then sheetexp -x5 to out.xls (its error file err).
void importThenX5(TempDir& dir, const std::string& book) {
  RunResult imp = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks", "-x" + book});
  ASSERT_EQ(imp.status, 0) << imp.err;
  RunResult exp = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", "-x5" + (dir / "out.xls")});
  ASSERT_EQ(exp.status, 0) << exp.err;
}

// Each error a formula gave keeps its own code through sheetimp and every Excel
// writer (LibreOffice's errs.xls: #DIV/0!, #VALUE!, #N/A, #NAME?, #NUM! and a
// number), as xlrd reads the original.
TEST(ExcelReadersXlrd, FormulaErrorsKeepTheirCodes) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
            "print(' '.join('%s:%r' % (xlrd.sheet.ctype_text[s.cell_type(r, 1)], s.cell_value(r, 1))"
            " for r in range(s.nrows)))\n");
  const std::string book = std::string(KV_SHEETS_DATA) + "/errs.xls";
  RunResult theirs = RunProgram({"/usr/bin/python3", dir / "rd.py", book});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  ASSERT_EQ(theirs.out, "error:7 error:15 error:42 error:7 error:15 error:29 error:36 number:4.0\n");
  RunResult imp = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks", "-x" + book});
  ASSERT_EQ(imp.status, 0) << imp.err;
  for (const char* option : {"-x5", "-x4", "-x3"}) {
    RunResult exp = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option + (dir / "out.xls")});
    ASSERT_EQ(exp.status, 0) << option << exp.err;
    RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out.xls"});
    ASSERT_EQ(rd.status, 0) << option << rd.err;
    EXPECT_EQ(rd.out, theirs.out) << option;
  }
}

// A text too long for a cell goes into a note of continued records, which xlrd and
// Gnumeric read whole (LibreOffice's l2100.xls: one text of 2,100 characters), and
// the error file says so.
TEST(ExcelReadersXlrd, LongTextsInContinuedNotes) {
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/l2100.xls";
  ASSERT_NO_FATAL_FAILURE(importThenX5(dir, book));
  EXPECT_EQ(ReadAll(dir / "err"), "27885\nDump lines were not converted: 1, the first on line 68 (row 1, column 1): "
                                  "A text of 2100 characters is longer than a cell holds: it is moved into the cell's note");
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "theirs = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell(0, 0).value\n"
            "ours = xlrd.open_workbook(sys.argv[2]).sheet_by_index(0)\n"
            "print(len(theirs), ours.cell_note_map[(0, 0)].text == theirs, ours.cell(1, 1).value)\n");
  RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", book, dir / "out.xls"});
  ASSERT_EQ(rd.status, 0) << rd.err;
  EXPECT_EQ(rd.out, "2100 True 5.0\n");
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  RunResult conv = RunProgram({"/usr/bin/ssconvert", dir / "out.xls", dir / "back.csv"});
  ASSERT_EQ(conv.status, 0) << conv.err;
  EXPECT_EQ(conv.err.find("Comment"), std::string::npos) << conv.err;
}

// book13.xls (LibreOffice, from book13-mk.py): twelve sheets and a summary of 3-D
// references. Gnumeric recalculates the summary's SUM(Sheet1:Sheet12!A1) as the
// original's 7812, its other references and its names too.
TEST(ExcelReadersGnumeric, ThreeDReferencesAcrossThirteenSheets) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/book13.xls";
  ASSERT_NO_FATAL_FAILURE(importThenX5(dir, book));
  RunResult conv = RunProgram({"/usr/bin/ssconvert", "--recalc", "-S", dir / "out.xls", dir / "back-%s.csv"});
  ASSERT_EQ(conv.status, 0) << conv.err;
  EXPECT_EQ(conv.err.find("externsheet"), std::string::npos) << conv.err;
  const auto summary = csvOf(dir / "back-Summary.csv", dir / "back2.csv");
  ASSERT_GE(summary.size(), 6u);
  EXPECT_EQ(summary[0], (std::vector<std::string>{"three-d", "502", "7812", "2210"}));
  EXPECT_EQ(summary[5][0], "300");  // Rate*100: the name of Sheet2!B2
}

// LibreOffice reads the three targets of the same engine book: the values of the
// first sheet's formulas and constants.
TEST(ExcelReadersLibreOffice, EngineBooksReadBackWithTheirValues) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "no LibreOffice";
  TempDir dir;
  EvalSheet s;
  const std::string doc = engineDump(dir, s);
  // LibreOffice takes the worksheets' name tokens, and BIFF3's function calls, for
  // errors that Gnumeric reads as written: those cells are left out there.
  const struct {
    const char* option;
    std::vector<const char*> cells;
  } targets[] = {{"-x5", {"A1", "A2", "A3", "B1", "B3", "B4", "B9"}},
                 {"-x4", {"A1", "A2", "A3", "B1", "B3", "B4"}},
                 {"-x3", {"A1", "A2", "A3"}}};
  for (const auto& t : targets) {
    const char* option = t.option;
    const std::string name = std::string("out") + (option + 1);
    RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", doc, option + (dir / (name + ".xls"))});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(runTool({"/usr/bin/soffice", "--headless", "-env:UserInstallation=file://" + (dir / "lo"), "--convert-to",
                       "csv", "--outdir", dir / "csv", dir / (name + ".xls")}),
              0);
    std::vector<std::vector<std::string>> csv;
    {
      std::istringstream in(ReadAll(dir / ("csv/" + name + ".csv")));
      for (std::string line; std::getline(in, line);) {
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, ',');) row.push_back(f);
        csv.push_back(row);
      }
    }
    for (const char* a1 : t.cells) {
      const Coord at = EvalSheet::at(a1);
      const std::string theirs = size_t(at.row) < csv.size() && size_t(at.col) < csv[size_t(at.row)].size()
                                     ? csv[size_t(at.row)][size_t(at.col)]
                                     : "";
      EXPECT_TRUE(sameNumber(theirs, s.cell(a1)->value)) << option << " " << a1 << " " << theirs;
    }
  }
}

// The suite's own Excel import filter reads the workbook back into a dump: values,
// formulas (a shared one moved to its cell), sheet names, titles and the header.
TEST(ExcelRoundTrip, WorkbookThroughTheImportFilter) {
  TempDir dir;
  Converted c = convert(dir, std::string(kHead) +
                                 "View Start, Name: ~A:~\nView Rows Visible: 1-16384\nView Title Row: 1\n"
                                 "View End, Name: ~A:~\nView Start, Name: ~B:~\nView End, Name: ~B:~\n"
                                 "SHEETS TABLE\nSheet A ~Costs~\nEND SHEETS TABLE\n"
                                 "HlineCount 1\nHleftText 0\nHFTEXT :Page #p & more\nHcentText 0\nHFTEXT :\n"
                                 "HrightText 0\nHFTEXT :\n"
                                 "(F2||) A!A1: 1234.5\n('DN||) A!B1: hello\n(DN||) A!C1; 1236.5  +A1+B:A1\nFormula: 7\n"
                                 "(DN||) A!C2. 2  7\n(DN||) B!A1: 2\n");
  ASSERT_EQ(c.run.status, 0) << c.run.err;
  RunResult run = RunProgram({Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY, dir / "out.xls", dir / "back.ks"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string back = ReadAll(dir / "back.ks");
  for (const char* want : {"A!A1: 1234.5\n", "A!B1: hello\n", "A!C1; 1236.5  =A:A1+B:A1\n", "A!C2; 2  =A:A2+B:A2\n",
                           "B!A1: 2\n", "Sheet A: ~Costs~", "View Title Row: 1\n", "HFTEXT :Page #p & more"})
    EXPECT_NE(back.find(want), std::string::npos) << want << "\n" << back;
}

}  // namespace

namespace {

// Column L of the first sheet (Data) of a workbook as Gnumeric recalculates it, or as
// it reads the values the workbook holds. The sheet is taken by its number: a
// worksheet file's one sheet has another name, and the file of an earlier book's
// sheet is gone first.
std::vector<std::string> recalculatedColumn(const std::string& book, const std::string& dir, size_t col,
                                            bool recalc = true) {
  std::vector<std::string> column;
  std::remove((dir + "/col-0.csv").c_str());
  std::vector<std::string> command = {"/usr/bin/ssconvert", "-S", book, dir + "/col-%n.csv"};
  if (recalc) command.insert(command.begin() + 1, "--recalc");
  if (runTool(command) != 0) return column;
  for (const auto& row : csvOf(dir + "/col-0.csv", dir + "/col2.csv")) column.push_back(row.size() > col ? row[col] : "");
  return column;
}

std::vector<std::string> recalculatedColumnL(const std::string& book, const std::string& dir, bool recalc = true) {
  return recalculatedColumn(book, dir, 11, recalc);
}

// The same text, or numbers equal to 12 digits (Gnumeric's own sums of the same
// formula differ in the last of them).
bool sameValue(const std::string& ours, const std::string& theirs) {
  char *end1 = nullptr, *end2 = nullptr;
  const double a = std::strtod(ours.c_str(), &end1), b = std::strtod(theirs.c_str(), &end2);
  if (ours.empty() || theirs.empty() || *end1 || *end2) return ours == theirs;
  return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

}  // namespace

// Workbooks of Excel formulas, one a row (formulas7.xls; rates.xls: PV, FV, PMT and
// NPER at rate 0, SUMPRODUCT of text comparisons of ranges, SIGN and TRUNC),
// imported by the filter, recalculated by the spreadsheet or not, and written by
// each Excel writer (and the SYLK writer): Gnumeric recalculates every formula the
// writers take from the dump to the value it gives the original workbook, and
// reads the recalculated values as Excel stored them. The filter's own forms for
// Excel's meaning (DATE's rolling months, YEAR, TEXT and DOLLAR pictures, FIND and
// SEARCH from 1, TRUNC, ISNA, ISERR and ISNONTEXT of any value, TIME, PROPER, AND
// over a range, the annuities at rate 0, nested MOD, INT and comparisons, COUNT and
// COUNTA over errors) go out as the Excel functions; nothing becomes a text. In
// counts.xls one-cell arrays over blanks, texts and LEN (IF without its else in SUM,
// AVERAGE, MIN, MAX and COUNT) recalculate as Excel's do.
TEST(ExcelRoundTrip, ImportedFormulasKeepTheirMeaningThroughEveryWriter) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  const struct {
    const char* book;
    int rows;
    std::vector<const char*> nested;  // calls in the dump, each naming its argument once
    std::vector<const char*> writers;
  } books[] = {
      {"formulas7.xls", 36,
       {"=XLMOD(XLMOD(XLMOD(XLMOD(XLMOD(A:C1,97),89),83),79),7)", "=XLINT(XLINT(XLINT(XLINT(XLINT(A:H2)))))",
        "=SUMPRODUCT((XLEQ(A:B1..A:B12,\"north\"))*A:C1..A:C12)"},
       {"-x5", "-x4", "-x3", "-s"}},
      {"rates.xls", 13,
       {"=XLPV(A:A1,XLNPER(A:A1,XLPMT(A:A1,A:A3,A:A5),A:A5),XLPMT(A:A1,A:A3,A:A5))",
        "=XLSIGN(XLSIGN(A:A4)-XLSIGN(A:A5))", "=XLTRUNC(XLPV(A:A2,A:A3,A:A4),A:A1+2)",
        "=SUMPRODUCT((XLEQ((XLEQ(A:B1..A:B6,\"x\")),(XLEQ(A:D1..A:D6,\"Y\"))))*1)"},
       {"-x5", "-x4", "-x3", "-s"}},
      {"counts.xls", 22,
       {"=XLCOUNT(A:E1..A:E3)", "=XLCOUNTA(A:E1..A:E4)", "=SUM(IF(ISNUMBER(A:A1..A:A6),A:A1..A:A6))",
        "=XLCOUNT(IF(A:A1..A:A6>0,A:A1..A:A6))"},
       {"-x5", "-x4", "-x3", "-s"}},
  };
  const std::string data = KV_SHEETS_DATA;
  for (const auto& b : books) {
    SCOPED_TRACE(b.book);
    TempDir dir;
    const std::string book = data + "/" + b.book;
    const bool formulas7 = b.book == std::string("formulas7.xls");
    RunResult run = RunProgram({Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY, book, dir / "f.ks"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The dump's lines unfolded: a continuation follows a line break and a blank.
    const std::string dump = std::regex_replace(ReadAll(dir / "f.ks"), std::regex("\n "), "");
    for (const char* call : b.nested) EXPECT_NE(dump.find(call), std::string::npos) << call;
    // Every cell recalculated, the book then left as the import set it.
    run = RunProgram({Program("kvhost"), "call", "-m", "libsheet", "-v", dir / "f.ks", "-save", dir / "rc.ks",
                      "SS_SET_CALC_OPTIONS@", data + "/tc0.kd", "+", "SS_SET_CALC_OPTIONS@", data + "/tc1.kd"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> original = recalculatedColumnL(book, dir.path);
    const std::vector<std::string> stored = recalculatedColumnL(book, dir.path, false);
    ASSERT_GE(original.size(), size_t(b.rows));
    ASSERT_GE(stored.size(), size_t(b.rows));
    // BIFF3 (-x3) numbers a function by one byte, where Gnumeric took the second byte
    // of a wider number for a token it did not know.
    for (const char* source : {"f.ks", "rc.ks"})
      for (const char* option : b.writers) {
        SCOPED_TRACE(std::string(source) + " " + option);
        const std::string out = dir / (std::string(option) == "-s" ? "out.slk" : "out.xls");
        run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / source, std::string(option) + out});
        ASSERT_EQ(run.status, 0) << run.err;
        // A target of one sheet names the 22 cells of formulas7's sheet "Other" it
        // leaves out, and the name Rate of one of them, first, and keeps the value of
        // INDIRECT("Other!A5"), which reaches no sheet there.
        if (formulas7 && std::string(option) != "-x5") {
          EXPECT_EQ(ReadAll(dir / "err").rfind("27885\nDump lines were not converted: 24, the first on line ", 0), 0u)
              << ReadAll(dir / "err");
          EXPECT_NE(ReadAll(dir / "err").find("The name Rate stands for cells of a sheet after the first"),
                    std::string::npos);
        } else {
          EXPECT_EQ(ReadAll(dir / "err"), "0\n");
        }
        const std::vector<std::string> back = recalculatedColumnL(out, dir.path);
        ASSERT_GE(back.size(), size_t(b.rows));
        for (int r = 1; r <= b.rows; ++r) {
          // Gnumeric gives #REF! for INDEX(E1:G6,0,3), Excel the column's sum 8.35,
          // which the written SUM(G1:G6) gives.
          if (formulas7 && r == 21) {
            EXPECT_NEAR(std::strtod(back[20].c_str(), nullptr), 8.35, 1e-12);
            continue;
          }
          EXPECT_TRUE(sameValue(back[size_t(r - 1)], original[size_t(r - 1)])) << "L" << r << " " << back[size_t(r - 1)];
        }
        // The values the spreadsheet computed are Excel's.
        if (std::string(source) != "rc.ks" || std::string(option) != "-x5") continue;
        const std::vector<std::string> values = recalculatedColumnL(dir / "out.xls", dir.path, false);
        ASSERT_GE(values.size(), size_t(b.rows));
        for (int r = 1; r <= b.rows; ++r)
          EXPECT_TRUE(sameValue(values[size_t(r - 1)], stored[size_t(r - 1)])) << "L" << r << " " << values[size_t(r - 1)];
      }
    // The text cells of rows 1-13 as Gnumeric read them before: none is left.
    EXPECT_EQ(ReadAll(dir / "out.xls").find("UNSUPPORTED"), std::string::npos);
    // Back from SYLK through sheetimp -s: COUNT and COUNTA keep Excel's meaning.
    if (b.book != std::string("counts.xls")) continue;
    run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "s.ks", "-s" + (dir / "out.slk")});
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunProgram({Program("kvhost"), "call", "-m", "libsheet", "-v", dir / "s.ks", "-save", dir / "src.ks",
                      "SS_SET_CALC_OPTIONS@", data + "/tc0.kd", "+", "SS_SET_CALC_OPTIONS@", data + "/tc1.kd"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string sylk = ReadAll(dir / "src.ks");
    for (const char* cell : {"A!L1; 1  +XLCOUNT(", "A!L2; 3  +XLCOUNTA(", "A!L3; 1  +XLCOUNT(", "A!L4; 4  +XLCOUNTA(",
                             "A!L5; 4  +XLCOUNT(", "A!L6; 5  +XLCOUNTA("})
      EXPECT_NE(sylk.find(cell), std::string::npos) << cell << "\n" << sylk;
  }
}

// Excel's intersections and unions of names and ranges (isect.xls, column G) through
// the import and each Excel writer: Gnumeric recalculates the written workbook to
// the values the original stores. An intersection is written as the range both
// cover, a union in SUM, COUNT, MAX or AVERAGE as its parts, the one in LARGE as its
// value; Gnumeric's own recalculation of the original gives #VALUE! for each union.
TEST(ExcelRoundTrip, IntersectionsAndUnionsKeepTheirValues) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const std::string book = std::string(KV_XLS_DATA) + "/isect.xls";
  RunResult run = RunProgram({Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY, book, dir / "i.ks"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto stored = csvOf(book, dir / "stored.csv");
  ASSERT_GE(stored.size(), 14u);
  for (const char* option : {"-x5", "-x4"}) {
    SCOPED_TRACE(option);
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "i.ks", std::string(option) + (dir / "out.xls")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "err"), "0\n");
    ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", dir / "out.xls", dir / "back.csv"}), 0);
    const auto back = csvOf(dir / "back.csv", dir / "back2.csv");
    ASSERT_GE(back.size(), 14u);
    for (size_t r = 0; r < 14; ++r) {
      ASSERT_GE(stored[r].size(), 7u);
      ASSERT_GE(back[r].size(), 7u) << "G" << r + 1;
      // No range in common: LibreOffice stores #REF!, Excel gives #NULL!.
      if (r == 6) EXPECT_EQ(back[r][6].substr(0, 1), "#");
      else EXPECT_NEAR(std::strtod(back[r][6].c_str(), nullptr), std::strtod(stored[r][6].c_str(), nullptr), 1e-9)
          << "G" << r + 1 << " " << stored[r][7] << ": " << back[r][6];
    }
  }
}

// Array formulas of one cell and of many (arr.xls) through the import and each
// Excel writer and the SYLK writer: an ARRAY record (in SYLK a matrix expression)
// holds each formula, and Gnumeric recalculates the written workbook to the values
// of the original.
TEST(ExcelRoundTrip, ArrayFormulasStayArrays) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/arr.xls";
  RunResult run = RunProgram({Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY, book, dir / "a.ks"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadAll(dir / "a.ks").find("~A:G1..A:G1~  =SUM(A:A1..A:A3*A:B1..A:B3)"), std::string::npos);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", book, dir / "original.csv"}), 0);
  for (const char* option : {"-x5", "-x4", "-s"}) {
    SCOPED_TRACE(option);
    const bool sylk = std::string(option) == "-s";
    const std::string out = dir / (sylk ? "out.slk" : "out.xls");
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "a.ks", std::string(option) + out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "err"), "0\n");
    if (sylk) {
      // Gnumeric's own workbook of what it read: each array formula with its extent.
      ASSERT_EQ(runTool({"/usr/bin/ssconvert", out, dir / "back.gnumeric"}), 0);
      ASSERT_EQ(runTool({"/bin/sh", "-c", "zcat " + (dir / "back.gnumeric") + " > " + (dir / "back.xml")}), 0);
      const std::string xml = ReadAll(dir / "back.xml");
      for (const char* extent : {"Row=\"0\" Col=\"2\" Rows=\"3\" Cols=\"1\"", "Row=\"0\" Col=\"6\" Rows=\"1\" Cols=\"1\"",
                                 "Row=\"2\" Col=\"3\" Rows=\"3\" Cols=\"3\""})
        EXPECT_NE(xml.find(extent), std::string::npos) << extent;
      int arrays = 0;
      for (size_t at = xml.find(" Rows=\""); at != std::string::npos; at = xml.find(" Rows=\"", at + 1)) ++arrays;
      EXPECT_EQ(arrays, 5);
      ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", out, dir / "back.csv"}), 0);
      EXPECT_EQ(ReadAll(dir / "back.csv"), ReadAll(dir / "original.csv"));
      continue;
    }
    const std::string stream = std::string(option) == "-x5" ? streamOf(out, "Book") : ReadAll(out);
    int arrays = 0;
    for (size_t at = 0; at + 4 <= stream.size(); at += 4 + size_t(u16(stream, at + 2))) arrays += u16(stream, at) == 0x0221;
    EXPECT_EQ(arrays, 5);
    ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", dir / "out.xls", dir / "back.csv"}), 0);
    EXPECT_EQ(ReadAll(dir / "back.csv"), ReadAll(dir / "original.csv"));
  }
}

// sheets3d.xls (LibreOffice, from sheets3d-mk.py): formulas of the first sheet Data
// in column E over the sheets Jan, Feb and Mar, through sheetimp -x and each writer.
// The targets of one sheet (SYLK, WK1 and the Excel 4 and 3 worksheets) cannot hold
// a reference to another sheet, a 3-D range or a name of another sheet's cells:
// such a formula keeps its value, as Gnumeric reads it before and after its
// recalculation, and is named in the error file, where written as a reference of
// the one sheet it changed its value at the first recalculation (Jan!A1*2 200 -> 20).
// The names Rate and Amounts are left out and named; the workbook keeps them all.
TEST(ExcelRoundTrip, OneSheetTargetsKeepTheValuesOfFormulasOverOtherSheets) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/sheets3d.xls";
  RunResult run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks", "-x" + book});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> original = recalculatedColumn(book, dir.path, 4);
  ASSERT_EQ(original, (std::vector<std::string>{"200", "600", "5", "6", "222", "60", "two", "20", "three", "40", "20",
                                                "b", "3", "2", "360"}));
  // Rows over other sheets: each kept as its value by the targets of one sheet.
  const std::vector<int> beyond = {1, 2, 3, 4, 5, 11, 14, 15};
  const struct {
    const char* option;
    std::vector<int> rows;  // the rows compared (1-based)
  } writers[] = {
      {"-x5", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"-x4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"-x3", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      // Gnumeric reads a worksheet's relative reference to a cell above or to the
      // left, and the offsets of INDEX and CHOOSE, otherwise than written (row 9, 10, 12).
      {"-l", {1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15}},
      {"-s", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.option);
    const std::string option = w.option;
    const std::string out = dir / (option == "-s" ? "out.slk" : option == "-l" ? "out.wk1" : "out.xls");
    run = RunProgram({Bin(), Strfl(), "-L", "-E", dir / "err", "-a", dir / "in.ks", option + out});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string err = ReadAll(dir / "err");
    if (option == "-x5") {
      EXPECT_EQ(err, "0\n");
    } else {
      // The names first (the dump's third line), then each formula over other sheets
      // and each cell of a later sheet.
      EXPECT_EQ(err.rfind("27885\nDump lines were not converted: ", 0), 0u) << err;
      EXPECT_NE(err.find("the first on line 3 (row 0, column 0): The name Amounts stands for cells of a sheet after "
                         "the first, which the target does not hold: it is left out"),
                std::string::npos)
          << err;
      if (option != "-s") {
        // Every line reported is listed: the names, the formulas and the later cells.
        for (const char* said : {"The name Rate stands", "The formula B:A1*2 has no form",
                                 "The formula SUM(B:B2..D:B2) has no form", "The formula SUM(A:$A$1..A:$C$1)+D:B3 has no"})
          EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
        EXPECT_EQ(run.out.find("The formula SUM(A:$A$1..A:$C$1) has no"), std::string::npos) << run.out;
      }
    }
    const std::vector<std::string> back = recalculatedColumn(out, dir.path, 4);
    const std::vector<std::string> stored = recalculatedColumn(out, dir.path, 4, false);
    ASSERT_GE(back.size(), 15u);
    ASSERT_GE(stored.size(), 15u);
    for (int r : w.rows) EXPECT_EQ(back[size_t(r - 1)], original[size_t(r - 1)]) << "E" << r;
    for (int r : beyond) EXPECT_EQ(stored[size_t(r - 1)], original[size_t(r - 1)]) << "E" << r << " as stored";
  }

  // A dump's formulas that name a range: a name of the first sheet is the target's
  // own name (SYLK's NN, the worksheets' NAME) or its absolute reference (WK1), and
  // recalculates (its stored 0 becomes 3); a name of a later sheet keeps the
  // formula's value.
  WriteFile(dir / "names.ks", std::string(kHead) +
                                  "Named Range, Name: .Local. Coordinate: A:A1..A:B1\n"
                                  "Named Range, Name: .Rate. Coordinate: B:A4..B:A4\n"
                                  "(Gf||) A!A1: 1\n(Gf||) A!B1: 2\n(Gf||) A!C1; 5  =rate*10\n(Gf||) A!C2; 0  =SUM(local)\n"
                                  "(Gf||) B!A4: 0.5\n");
  for (const char* option : {"-s", "-l", "-x4", "-x3"}) {
    SCOPED_TRACE(option);
    const std::string out = dir / (option == std::string("-s") ? "n.slk" : option == std::string("-l") ? "n.wk1" : "n.xls");
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "names.ks", option + out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadAll(dir / "err").find("The name Rate stands for cells of a sheet after the first"), std::string::npos);
    const std::vector<std::string> back = recalculatedColumn(out, dir.path, 2);
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[0], "5");
    // Gnumeric's SYLK reader takes no NN record: the name is #NAME? there.
    if (option != std::string("-s")) {
      EXPECT_EQ(back[1], "3");
    } else {
      const std::string slk = ReadAll(out);
      EXPECT_NE(slk.find("NN;NLocal;ER1:1C1:2\n"), std::string::npos) << slk;
      EXPECT_EQ(slk.find("NN;NRate"), std::string::npos) << slk;
      EXPECT_NE(slk.find(";ESUM(local)"), std::string::npos) << slk;
    }
  }
}

// A function named in lower case, as sheetimp -s writes the formulas of a SYLK file
// (book.slk's if(A1>1,A2,A3)), is the function in every writer: Gnumeric
// recalculates each target to the spreadsheet's values, where the Excel writers
// kept the value and said "(if) has no form in the target", and SYLK wrote avg as
// it stood (#NAME?).
TEST(ExcelRoundTrip, FunctionNamesInAnyCase) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  RunResult run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "book.ks",
                              "-s" + std::string(KV_SHEETS_DATA) + "/book.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string dump = ReadAll(dir / "book.ks");
  ASSERT_NE(dump.find("A!A4; 2  +if(A1>1,A2,A3)"), std::string::npos) << dump;
  // Beside it, a renamed function and one of Excel's positions in lower case.
  dump.insert(dump.find("(Gf,|) A!A4"), "(Gf,|) A!C4; 6.5  +avg(A1..A3)*choose(1,1,3)\n");
  WriteFile(dir / "book.ks", dump);
  for (const char* option : {"-x5", "-x4", "-x3", "-s"}) {
    SCOPED_TRACE(option);
    const std::string out = dir / (option == std::string("-s") ? "out.slk" : "out.xls");
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "book.ks", option + out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "err"), "0\n");
    std::remove((dir / "col-0.csv").c_str());
    ASSERT_EQ(runTool({"/usr/bin/ssconvert", "--recalc", "-S", out, dir / "col-%n.csv"}), 0);
    const auto rows = csvOf(dir / "col-0.csv", dir / "col2.csv");
    ASSERT_GE(rows.size(), 4u);
    ASSERT_GE(rows[3].size(), 3u);
    EXPECT_EQ(rows[3][0], "2");
    EXPECT_EQ(rows[3][2], "6.5");
  }
}

// The range operator between two names (namesdemo.xls, Sheet3's SUM(rect1:rect2),
// 16383) is the range both span, through the Excel filter and sheetimp -x: the
// spreadsheet loads and recalculates the formula, where the dump held both ranges
// joined, which the loader refused ("Trouble with cell") and the cell kept as a constant.
TEST(ExcelRoundTrip, RangeOperatorBetweenNamesIsTheRangeBothSpan) {
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/namesdemo.xls";
  const std::string data = KV_SHEETS_DATA;
  const std::vector<std::vector<std::string>> imports = {
      {Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY, book, dir / "in.ks"},
      {Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks", "-x" + book}};
  for (const auto& import : imports) {
    SCOPED_TRACE(import[0]);
    RunResult run = RunProgram(import);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string dump = ReadAll(dir / "in.ks");
    EXPECT_NE(dump.find("C!A13; 16383  =SUM(C:$A$9..C:$F$11)\n"), std::string::npos) << dump;
    run = RunProgram({Program("kvhost"), "call", "-m", "libsheet", "-v", dir / "in.ks", "-save", dir / "rc.ks",
                      "SS_SET_CALC_OPTIONS@", data + "/tc0.kd", "+", "SS_SET_CALC_OPTIONS@", data + "/tc1.kd"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Trouble"), std::string::npos) << run.err;
    EXPECT_NE(ReadAll(dir / "rc.ks").find("C!A13; 16383  =SUM($A$9..$F$11)\n"), std::string::npos);
  }
}

// Merged cells, which the spreadsheet has none of, are named by the Excel filter and
// sheetimp -x as they write the cells one by one (merged.xls: A1:B1), where they
// were left out without a word.
TEST(ExcelRoundTrip, MergedCellsAreNamed) {
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/merged.xls";
  const std::string note = "NOTE:The merged cells A:A1..A:B1 are written as cells of their own.";
  RunResult run = RunProgram({Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY, book, dir / "in.ks"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
  EXPECT_NE(ReadAll(dir / "in.ks").find("A!A1: wide\n"), std::string::npos);
  run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "in.ks", "-x" + book});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE((run.out + run.err).find(note), std::string::npos) << run.out << run.err;
}
