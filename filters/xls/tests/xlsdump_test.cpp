// Cell and range texts, the dump-line folding and the small text helpers shared with
// the spreadsheet import program.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "lotstack.h"
#include "xlsdump.h"
#include "xlslist.h"

namespace {

// Captures what Aprintline writes for one text. The text goes in as a C string, so it would end at
// an embedded NUL.
std::string printed(const std::string& text) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  Aprintline(f, text.c_str());
  // open_memstream sets the buffer and size only on a flush or close, so the stream is closed
  // before they are read. The buffer then belongs to the caller, who frees it.
  std::fclose(f);
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

TEST(XlsDump, ColumnLettersAndCellTexts) {
  // Columns count from 0 and the letters have no zero digit: 26 one-letter and 676 two-letter
  // names cover 0 to 701, so 702 is the first with three. A negative column gives an empty text.
  const struct { int column; const char* letters; } cols[] = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""}};
  for (const auto& c : cols) {
    char out[8];
    getCol(c.column, out);
    EXPECT_STREQ(out, c.letters) << c.column;
  }
  char cell[32];
  // Sheet, column and row are each followed by their absolute flag, which puts a "$" before that
  // part. All three count from 0, so row 2 prints as 3.
  Cellrepr(0, 0, 1, 0, 2, 0, cell, '!');
  EXPECT_STREQ(cell, "A!B3");
  Cellrepr(1, 1, 27, 1, 0, 1, cell, ':');
  EXPECT_STREQ(cell, "$B:$AB$1");
  // Sheet -1 leaves out both the sheet letters and the separator.
  Cellrepr(-1, 0, 0, 0, 9, 1, cell, ':');
  EXPECT_STREQ(cell, "A$10");
  // The printed row is one more than the largest 32-bit int, so the addition has to be done in a
  // wider type.
  Cellrepr(0, 0, 0, 0, 2147483647, 0, cell, ':');
  EXPECT_STREQ(cell, "A:A2147483648");
  char range[64];
  // Two corners, each in Cellrepr's argument order, then the buffer and separator.
  Rangerepr(0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 4, 1, range, ':');
  EXPECT_STREQ(range, "A:$A$1..A:$C$5");
}

TEST(XlsDump, NumbersAndEscapes) {
  int16_t v = 0;
  EXPECT_TRUE(getint(&v, "123"));
  EXPECT_EQ(v, 123);
  EXPECT_TRUE(getint(&v, "-32768"));
  EXPECT_EQ(v, -32768);
  // Rejected are the empty text, trailing letters, a value past 32767, a sign without digits and a
  // leading blank.
  for (const char* bad : {"", "12a", "40000", "-", " 1"}) EXPECT_FALSE(getint(&v, bad)) << bad;
  char out[32];
  // The backslash is itself doubled, so that it can't be mistaken for the start of an escape such
  // as \e9.
  Encode_8bit_Chars("a\\\xe9", out);
  EXPECT_STREQ(out, "a\\\\\\e9");
  EXPECT_EQ(cmpstr("abcx", "abcy", 3), 0);
  EXPECT_NE(cmpstr("abcx", "abcy", 4), 0);
}

TEST(XlsDump, RecordNumbers) {
  // Bit 0 of an RK number means "divide by 100" and bit 1 "signed integer in the upper 30 bits";
  // without bit 1 those bits are the top of a double. So (12345 << 2) | 3 is 12345 / 100 = 123.45.
  const struct { uint32_t rk; double value; } rks[] = {
      {0x3FF00000u, 1.0}, {0x3FF00001u, 0.01}, {(123u << 2) | 2u, 123}, {(12345u << 2) | 3u, 123.45},
      {uint32_t(-5 * 4) | 2u, -5}};
  for (const auto& r : rks) {
    // Records are little-endian; shifting the bytes out keeps the test independent of the host's
    // byte order.
    const unsigned char b[4] = {uint8_t(r.rk), uint8_t(r.rk >> 8), uint8_t(r.rk >> 16), uint8_t(r.rk >> 24)};
    double v = 0;
    XLSRkToNum(b, &v);
    EXPECT_DOUBLE_EQ(v, r.value) << std::hex << r.rk;
  }
  const unsigned char half[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
  EXPECT_EQ(Xls2Ieee(half, 8), 0.5);
}

TEST(XlsDump, LinesFoldAtEightyColumns) {
  EXPECT_EQ(printed("A!A1: 5\n"), "A!A1: 5\n");
  // A line that lacks its newline gets one.
  EXPECT_EQ(printed(std::string(79, 'x')), std::string(79, 'x') + "\n");
  // Exactly the line length: the reader needs a continuation line to end it.
  EXPECT_EQ(printed(std::string(80, 'x')), std::string(80, 'x') + "\n \n");
  // The blank that starts a continuation counts towards the 80 columns, so 200 characters split
  // into 80, 79 and 41.
  const std::string long200(200, 'y');
  EXPECT_EQ(printed(long200), std::string(80, 'y') + "\n " + std::string(79, 'y') + "\n " +
                                  std::string(41, 'y') + "\n");
  // 8-bit characters and carets leave as 7-bit escapes.
  EXPECT_EQ(printed("caf\xe9 ^"), "caf^oj ^^\n");
}

TEST(XlsLists, KeepOrderAndFindEqualElements) {
  XlsList list;
  const char* names[] = {"alpha", "beta", "gamma"};
  for (const char* n : names) AddList(&list, n);
  // A separate array, so a match can only come from comparing the contents, not the addresses.
  char copy[] = "gamma";
  EXPECT_EQ(AddListIfUnique(&list, copy, -1), 2);
  EXPECT_EQ(ListLen(list), 3);
  EXPECT_EQ(AddListIfUnique(&list, "delta", -1), 3);
  // With a length of 4 only "beta" is compared, so the existing element's index comes back and
  // nothing is added; -1 compares whole strings.
  EXPECT_EQ(AddListIfUnique(&list, "betax", 4), 1);
  EXPECT_STREQ(static_cast<const char*>(ListElemByNumber(list, 1)), "beta");
  EXPECT_EQ(ListElemByNumber(list, 4), nullptr);
  DestroyList(&list);
  EXPECT_EQ(ListLen(list), 0);
  char encoded[16];
  Encode_8bit_Chars("\xE9", encoded);
  EXPECT_STREQ(encoded, "\\e9");
  char text[32];
  // The text becomes a\e9\~\E9\\, which is then decoded in place.
  std::snprintf(text, sizeof text, "a%s\\~\\E9\\\\", encoded);
  Decode_8bit_Chars(text);
  // Upper-case hex digits stay as they are.
  EXPECT_STREQ(text, "a\xE9~\\E9\\");
}

TEST(LotStack, OperandsAndNames) {
  // The operand stack is shared by the whole process, so operands left by an earlier test must be
  // cleared first.
  LotResetstk();
  LotPushopd("a");
  LotPushopd("b");
  std::string top;
  EXPECT_EQ(LotGetopd(&top, 0), 0);
  EXPECT_EQ(top, "b");
  EXPECT_EQ(LotGetopd(&top, 1), 0);
  EXPECT_EQ(top, "a");
  // Index 0 is the top. With two operands, index 2 is past the bottom and gives 14.
  EXPECT_EQ(LotGetopd(&top, 2), 14);
  // Popping more than the stack holds reports 14 but still empties it.
  EXPECT_EQ(LotPopopds(3), 14);
  EXPECT_EQ(LotStackDepth(), 0);
  LotInitlist();
  LotAddlist("sales", {0, 0, 1}, {4, 0, 2});
  LotCorner a, b;
  ASSERT_TRUE(LotGetNameRng("sales", &a, &b));
  EXPECT_EQ(b.row, 4);
  ASSERT_NE(LotScanlist({0, 0, 1}, {4, 0, 2}), nullptr);
  EXPECT_EQ(LotNmscan("costs"), nullptr);
}

TEST(XlsDump, ColumnWidthsAndCalculationStyle) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  Acolwidth3(f, 0, 9, 12);
  Acalcorder(f, 0, 0);
  // The iteration count is capped at 10, so 25 prints as R10, while 3 below stays 3.
  Acalcorder(f, 2, 25);
  Acalcorder(f, 1, 3);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, size),
            "Column Widths: A:12 B:12 C:12 D:12 E:12 F:12 G:12 H:12 \nColumn Widths: I:12 J:12 \n"
            "Calculation Style N\nCalculation Style R10\nCalculation Style C3\n");
  std::free(buffer);
}

}  // namespace

namespace {

// Like printed, but for any writer: the callback gets the stream, and the text is taken after the
// close.
std::string written(const std::function<void(FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  write(f);
  std::fclose(f);
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

TEST(XlsDump, SettingsWindowsObjectsAndHeaderLines) {
  const struct {
    std::function<void(FILE*)> write;
    // Null means the whole output is not compared, only its window line; an empty text is a real
    // expectation that nothing is written.
    const char* text;
  } cases[] = {
      {[](FILE* f) { Acolwidth(f, 0, 9, 7); },
       "View Column Widths: A:7 B:7 C:7 D:7 E:7 F:7 G:7 H:7 \nView Column Widths: I:7 J:7 \n"},
      {[](FILE* f) { Acolwidth(f, 0, 3, 0); }, ""},
      {[](FILE* f) { AWindowInfo(f, "A:B2", "A:", 9630, 4690, 0, 1); },
       "Window View: ~A:~\nWindow Open Cell: A:B2\nWindow Width mills: 9630\nWindow Height mills: 4690\n"
       "Window X Pos mills: 0\nWindow Y Pos mills: 1\n"},
      {[](FILE* f) { AWindowInfo(f, "A:A1", "Main", 1, 2, 3, 4); }, nullptr},
      {[](FILE* f) { AWindowNoGridAddr(f, 1), AWindowNoSheets(f, 0); },
       "Window No Grid Adrress: 0\nWindow No Sheets: 1\n"},
      {[](FILE* f) {
         // The widths come out ahead of the end-of-view line, the later one first, and endview
         // does not repeat them.
         savecolwidth(f, 0, 0, 5, 0);
         savecolwidth(f, 2, 2, 9, 0);
         endview3(f, "v");
         endview(f, "v");
       },
       "Column Widths: C:9 \nColumn Widths: A:5 \nEnd View, Name: ~v~\nView End, Name: ~v~\n"},
      {[](FILE* f) {
         // Twelve different values, so a field read from the wrong slot shows up: tCol, printed
         // first, is the fourth element.
         const int16_t rel[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
         RelRangeRec(f, "r", rel);
       },
       "Relative Named Range, Name: .r. tCol:4 tRow:1 tSheet:5 bCol:3 bRow:2 bSheet:9 tC\n"
       " olAbs:6 tRowAbs:7 tSheetAbs:8 bColAbs:10 bRowAbs:11 bSheetAbs:12\n"},
      {[](FILE* f) { Acalcmode(f, 0), Acalcmode(f, 1), Acalcorder(f, 2, 100); },
       "Calculation Automatic\nCalculation On Command\nCalculation Style R10\n"},
      {[](FILE* f) { APaperSize(f, 8500, 11000), APrintToFit(f, 1, 2, 3); },
       "Page Height: 11000\nPage Width: 8500\nPrintToFit:1  Wide:2  Tall:3\n"},
      {[](FILE* f) { AObj_Pos(f, 0, 0.5, 1, 0, 8, 0, 21, 0.25, 1), AObj_End(f, "chart"); },
       "Top Corner B:A2 xoff = 0.500000 yoff = 0.000000\nBot Corner B:I22 xoff = 0.000000 yoff = 0.250000\n"
       "\nGraphic Obj End: ~chart~\n"},
      {[](FILE* f) {
         // Only the centre part is filled in; the left and right ones show the defaults. The
         // colour 5 passed to AdumpHdrFtr appears as FG5 in all three.
         XlsHdrFtr r;
         r.header.resize(1);
         r.header[0].texts[1] = "Title";
         r.header[0].fonts[1] = XlsHdrFtrFont{1, 1, 1, 0, 0, 12, 2};
         EXPECT_EQ(AdumpHdrFtr(f, &r, 5), 1);
         // A null record returns 0 and adds nothing to the expected text.
         EXPECT_EQ(AdumpHdrFtr(f, nullptr, 5), 0);
       },
       "Headers And Footers\npageType 2\nHeader Margin: 0\nFooter Margin: 0\nHlineCount 1\nFlineCount 0\n"
       "HleftText 0\nHFATTRS (P12,TF0,FG5|)\nHFTEXT :\nHcentText 0\nHFATTRS (B,I,P12,TF2,FG5|)\nHFTEXT :Title\n"
       "HrightText 0\nHFATTRS (P12,TF0,FG5|)\nHFTEXT :\nHeaders And Footers End\n"},
  };
  for (const auto& c : cases) {
    const std::string out = written(c.write);
    // The window name "Main" has no colon and gains one, whereas "A:" above is written unchanged.
    if (c.text) EXPECT_EQ(out, c.text);
    else EXPECT_NE(out.find("Window View: ~Main:~\n"), std::string::npos) << out;
  }
  // Size 0 falls back to 10 points and a negative colour to 0.
  XlsHdrFtrFont plain;
  plain.size = 0;
  plain.underline = 1;
  plain.strikeout = 1;
  EXPECT_EQ(GetFontAttr(plain, -3), "(U1,ST,P10,TF0,FG0|)");
}

}  // namespace
