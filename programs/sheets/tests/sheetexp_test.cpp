// The export program: its scanners, number reader and formatter, style parser and
// helpers as tables of cases; the conversion loop over dumps written here; and
// sheetexp itself run on dumps that the spreadsheet's dump writer and sheetimp made,
// its delimited text and DIF read back by Gnumeric's ssconvert.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "attrpool.h"
#include "displaycalls.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "exploop.h"
#include "expnum.h"
#include "exptext.h"
#include "imputil.h"
#include "names.h"
#include "nettesting.h"
#include "ssconvert.h"
#include "sheetexp.h"
#include "strfl.h"

namespace {

using namespace expo;

std::string Bin() { return Program("sheetexp"); }
std::string Strfl() { return std::string("-X") + KV_STRFL; }

// The engine's dump of the document, as the spreadsheet saves it.
std::string engineDump(SSX* ctx, const std::string& path) {
  EXPECT_EQ(DumpPellum(ctx, 5.0, path.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0), 0);
  return ReadAll(path);
}

// ---- numbers ----------------------------------------------------------------------

TEST(ExportNumbers, ParseNumWorkedExamples) {
  const struct { const char* text; int ok; double value; int format, decimals; } cases[] = {
      {"1234", 1, 1234, 2, 0},        {"  -5 ", 1, -5, 2, 0},       {"- 5", 1, -5, 2, 0},
      {"1,234.50", 1, 1234.5, 6, 2},  {"1,2,3", 1, 123, 6, 0},      {"$1,234", 1, 1234, 5, 0},
      {"($12.5)", 1, -12.5, 5, 1},    {"12$", 1, 12, 5, 0},         {"(12.5)", 1, -12.5, 6, 1},
      {"12%", 1, 0.12, 7, 0},         {"1.5e3", 1, 1500, 4, 1},     {"1e-3", 1, 0.001, 4, 0},
      {"0.1234567891", 1, 0.1234567891, 2, 9},
      {"-0.50", 1, -0.5, 2, 2},       {"007.5", 1, 7.5, 2, 1},      {"5.", 1, 5, 2, 0},
      {".25", 1, 0.25, 2, 2},         {"-", 0, 0, 2, 0},            {"5-", 0, 0, 2, 0},
      {"12 %", 0, 0, 2, 0},           {"+5", 0, 0, 2, 0},           {"1.2.3", 0, 0, 2, 0},
      {"12 34", 0, 0, 2, 0},          {"abc", 0, 0, 2, 0},          {"", 0, 0, 2, 0},
      {"1e5.2", 0, 0, 2, 0},          {"1e400", 0, 0, 15, 0},       {"(12", 0, 0, 6, 0},
  };
  for (const auto& c : cases) {
    int format = -1, decimals = -1;
    double value = -1;
    EXPECT_EQ(ParseNum(0, c.text, &format, &decimals, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(value, c.value, 1e-12) << c.text;
      EXPECT_EQ(format, c.format) << c.text;
      EXPECT_EQ(decimals, c.decimals) << c.text;
    } else if (c.format == 15) {
      EXPECT_EQ(format, 15) << c.text;
    }
  }
  // Every double is a number, the largest and the denormal ones too; beyond the
  // range, either way, is none.
  const struct { const char* text; double value; } edges[] = {
      {"1e307", 1e307}, {"9.99e307", 9.99e307}, {"1.7976931348623157e308", 1.7976931348623157e308},
      {"-1e308", -1e308}, {"2.5e-310", 2.5e-310}, {"4.9e-324", 4.9e-324}, {"1e-307", 1e-307}};
  for (const auto& c : edges) {
    int format = -1, decimals = -1;
    double value = -1;
    ASSERT_EQ(ParseNum(0, c.text, &format, &decimals, &value), 1) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(format, 4) << c.text;
  }
  for (const char* text : {"1.8e308", "1e-400", "-2e999"}) {
    int format = -1, decimals = -1;
    double value = -1;
    EXPECT_EQ(ParseNum(0, text, &format, &decimals, &value), 0) << text;
    EXPECT_EQ(format, 15) << text;
  }
  // A long integer keeps its magnitude past the 61 digits taken.
  int format = 0, decimals = 0;
  double value = 0;
  ASSERT_EQ(ParseNum(0, std::string(70, '9').c_str(), &format, &decimals, &value), 1);
  EXPECT_NEAR(std::log10(value), 70, 1e-9);
  // A zero mantissa beyond the range is the number 0.
  ASSERT_EQ(ParseNum(0, "0.00e999", &format, &decimals, &value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(format, 6);
}

std::string shown(double v, int style, const char* currency = "$", int leading = 1, size_t size = 51) {
  char out[600];
  filtFmtNumber(v, style, out, size, '.', ',', currency, leading);
  return out;
}

TEST(ExportNumbers, DisplayFormattingWorkedExamples) {
  const struct { double v; int style; const char* text; } cases[] = {
      {1234.567, 0x302, "1234.57"}, {-0.004, 0x302, "-0.00"},  {0.125, 0x302, "0.13"},
      {1.5, 0x202, "1.5"},          {2, 0x202, "2"},            {2.7, 0x200, "3"},
      {0.1, 0x20F, "0.1"},          {2e12, 0x20F, "2e+12"},     {1e-9, 0x20F, "1e-09"},
      {0, 0x20F, "0"},              {1234567.891, 0x602, "1,234,567.89"}, {-1234.5, 0x602, "(1,234.50)"},
      {-1234.5, 0x502, "($1,234.50)"}, {0.256, 0x701, "25.6%"}, {1234.5, 0x402, "1.23e+03"},
      {45000, 0x804, ""},           {1, 0x100, ""},             {1, 0xF00, ""},
      {12345678901234567.0, 0x302, "12345678901234500.00"},   {2.5, 0x30F, "2.5"},
      {1e300, 0x302, ""},
  };
  for (const auto& c : cases) {
    if (c.v == 1e300) {
      // Beyond the integer conversion: "%.*f", 15 significant digits kept.
      const std::string t = shown(c.v, c.style, "$", 1, 600);
      EXPECT_EQ(t.substr(0, 16), "1000000000000000") << t;
      EXPECT_EQ(t.size(), 304u) << t;
      continue;
    }
    EXPECT_EQ(shown(c.v, c.style), c.text) << c.v << " " << std::hex << c.style;
  }
  EXPECT_EQ(shown(12, 0x502, "DM_", 0), "12.00DM ");
  EXPECT_EQ(shown(-1234.5, 0x502, " DM", 0), "(1,234.50 DM)");
  EXPECT_EQ(shown(12.5, 0x50F, "$", 1), "$12.5");
  // Cut to the output: size 20 gives 18 characters and "*".
  const std::string cut = shown(1234567890123.25, 0x609, "$", 1, 20);
  EXPECT_EQ(cut.size(), 19u);
  EXPECT_EQ(cut.back(), '*');
}

TEST(ExportNumbers, BasicFormKeepsFifteenDigits) {
  struct Case {
    double v;
    int d;
    const char* text;
  };
  // Up to 14 digits, or 15 with no decimals, stay as they are; more give way in the
  // decimals, then past the fifteenth digit.
  const Case cases[] = {{1234567.125, 2, "1234567,13"},
                        {123456789012345.0, 0, "123456789012345"},
                        {123456789012.345, 3, "123456789012,350"},
                        {1234567890123456.0, 0, "1234567890123450"},
                        {-0.5, 1, "-0,5"}};
  for (const Case& c : cases) {
    char out[EXPO_FORM_OUT];
    int length = 0;
    filt_do_basic(c.v, c.d, out, &length, ',');
    EXPECT_STREQ(out, c.text) << c.v;
    EXPECT_EQ(length, int(std::strlen(c.text))) << c.v;
  }
}

// The formatter writes the general and fixed styles straight from the integer and
// fraction digits, and the DIF writer takes the dump's own text when it is that
// form: both agree with the basic form, zeros stripped as each style strips them,
// on decimals of every length and magnitude the fast forms take.
TEST(ExportNumbers, DirectFixedFormsAgreeWithTheBasicForm) {
  auto basicForm = [](double v, int d, bool strip) {
    char out[EXPO_FORM_OUT];
    int length = 0;
    filt_do_basic(v, d, out, &length, '.');
    std::string s = out;
    if (strip && s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
  };
  std::mt19937_64 rng(57);
  for (int i = 0; i < 200000; ++i) {
    std::string text = rng() % 4 == 0 ? "-" : "";
    text += i % 5 == 0 ? "0" : std::to_string(rng() % (i % 2 ? 100000 : 10000000));
    if (const int decimals = int(rng() % 12)) {
      text += '.';
      const int zeros = i % 7 == 0 ? int(rng() % 10) : 0;
      for (int k = 0; k < decimals; ++k) text += char('0' + (k < zeros ? 0 : rng() % 10));
    }
    const double v = std::strtod(text.c_str(), nullptr), a = std::fabs(v);
    if (!(a > 1e11 || (a > 1e-305 && a <= 1e-8))) {
      ASSERT_EQ(shown(v, 0x20F), basicForm(v, 9, a < 1e11)) << text;
    }
    ASSERT_EQ(shown(v, 0x30F), basicForm(v, 9, true)) << text;
    ASSERT_EQ(shown(v, 0x302), basicForm(v, 2, false)) << text;
    ASSERT_EQ(shown(v, 0x200), basicForm(v, 0, false)) << text;
    if (plainDecimal(text.c_str()) && fixedFormIsText(text.c_str())) {
      ASSERT_EQ(shown(v, 0x20F), text);
      ASSERT_EQ(shown(v, 0x30F), text);
    }
  }
  // Texts that are not the form their value is written in.
  for (const char* text : {"1.50", "05", "-0", "0.00000001", "5.", "123456.5", "1.1234567891", "-0.0"})
    EXPECT_FALSE(plainDecimal(text) && fixedFormIsText(text)) << text;
  for (const char* text : {"0", "-12345.123456789", "0.0000001", "99999", "-0.5"})
    EXPECT_TRUE(plainDecimal(text) && fixedFormIsText(text)) << text;
}

// ---- scanners ---------------------------------------------------------------------

std::vector<std::string> logicalLines(const std::string& text, int lineLength = 80) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  std::vector<std::string> out;
  std::string line;
  while (filt_xfgets(line, f, lineLength)) out.push_back(line);
  std::fclose(f);
  return out;
}

TEST(ExportText, LineJoiningAndScanners) {
  const std::string s79(79, 'a'), s80(80, 'b');
  EXPECT_EQ(logicalLines(s79 + "\nnext\n"), (std::vector<std::string>{s79, "next"}));
  // The continuation's first character is the writers' blank.
  EXPECT_EQ(logicalLines(s80 + "\n cdef\nnext\n"), (std::vector<std::string>{s80 + "cdef", "next"}));
  EXPECT_EQ(logicalLines(s80 + "\n\nnext\n"), (std::vector<std::string>{s80, "next"}));
  EXPECT_EQ(logicalLines(s80 + "\n \n"), (std::vector<std::string>{s80}));
  const std::string breaks = "View Page Breaks: " + std::string(70, '1');
  EXPECT_EQ(logicalLines(breaks + "\nnext\n"), (std::vector<std::string>{breaks, "next"}));
  // Cut by the end of the file: the partly joined line is not delivered.
  EXPECT_EQ(logicalLines("first\n" + s80 + "\n " + std::string(79, 'c') + "\n"), (std::vector<std::string>{"first"}));
  // Any length: a line of 5,000 characters comes back whole.
  std::string folded = std::string(80, 'x') + "\n";
  for (int i = 0; i < 63; ++i) folded += " " + std::string(79, 'x') + "\n";
  folded += " xyz\n";
  ASSERT_EQ(logicalLines(folded).size(), 1u);
  EXPECT_EQ(logicalLines(folded)[0].size(), 80u + 63 * 79 + 3);
  // The file is read a block at a time: a line longer than a block, a line end on a
  // block's edge and a last line without its newline.
  const std::string edge(size_t(64) << 10, 'e'), longer(size_t(200) << 10, 'l');
  EXPECT_EQ(logicalLines(edge.substr(1) + "\n" + longer + "\nlast", 1 << 20),
            (std::vector<std::string>{edge.substr(1), longer, "last"}));

  std::string out;
  const char* src = "a\"b c\"d";
  EXPECT_EQ(copyText(out, src, " "), src + 7);
  EXPECT_EQ(out, "a\"b c\"d");
  src = "ab\\ cd";
  EXPECT_EQ(*copyText(out, src, " "), ' ');
  EXPECT_EQ(out, "ab");
  const char* newline = "x y\nz";
  EXPECT_EQ(copyText(out, newline, ""), newline + 3);
  EXPECT_EQ(out, "x y");
  EXPECT_STREQ(getStrVal("\"a\\\"b\" rest", out), " rest");
  EXPECT_EQ(out, "a\"b");
  EXPECT_EQ(getStrVal("\"open", out), nullptr);

  double n = 0;
  int format = 0;
  const char* stars = "***  x";
  EXPECT_EQ(countStars(stars, &n, &format), stars + 3);
  EXPECT_EQ(n, 3);
  const char* numeric = "12.5 rest";
  EXPECT_EQ(countStars(numeric, &n, &format), numeric);
  EXPECT_EQ(n, 12.5);
  EXPECT_EQ(format, 0x200);
  int extra = 0;
  EXPECT_EQ(ParseNumForFilter(0, "12%", &format, &extra, &n), 1);
  EXPECT_EQ(format, 0x700);

  const struct { const char* text; int sheet; } sheets[] = {{"A", 0}, {"B", 1}, {"Z", 25}, {"AA", 26},
                                                           {"BA", 52}, {"IV", 255}, {"ZZ", 701}, {"a", -1},
                                                           {"Ab", 0}, {"", -1}};
  for (const auto& c : sheets) EXPECT_EQ(Str2SheetNum(c.text), c.sheet) << c.text;
  EXPECT_EQ(char_in_list("abc", 'b'), 1);
  EXPECT_EQ(char_in_list("abc", 'd'), 0);
  EXPECT_EQ(IsCellLine("P (F2) A1: 1"), 1);
  EXPECT_EQ(IsCellLine("A1: 1 (x)"), 0);
}

// ---- styles -------------------------------------------------------------------------

TEST(ExportStyles, StyleTextsWorkedExamples) {
  const struct { const char* text; int style, kind, align, valign; } cases[] = {
      {"F2)", 0x302, 0, -1, -1},   {"Gf)", 0x20F, 0, -1, -1},  {"CO)", 0x600, 0, -1, -1},
      {"'F2)", 0x302, 201, -1, -1}, {"\")", 0xF00, 201, 0x20, -1}, {"^)", 0xF00, 201, 0x30, -1},
      {"')", 0xF00, 201, 0x10, -1}, {"P2,3)", 0x702, 0, 0x30, -1}, {"P2,3,VT)", 0x702, 0, 0x30, 1},
      {")", -1, 0, -1, -1},         {"D4)", 0x804, 0, -1, -1},    {"D15|B|)", 0x80F, 0, -1, -1},
      {"DN||)", 0xB00, 0, -1, -1},  {"'DN||)", 0xB00, 201, -1, -1}, {"GR)", 0x900, 0, -1, -1},
      {"Q5)", -1, 0, -1, -1},       {"F2", 0x302, 0, -1, -1},
  };
  for (const auto& c : cases) {
    ExpStyle s;
    const char* end = nullptr;
    EXPECT_EQ(filtParseStyle(c.text, &end, &s), c.style) << c.text;
    EXPECT_EQ(s.kind, c.kind) << c.text;
    EXPECT_EQ(s.align, c.align) << c.text;
    EXPECT_EQ(s.valign, c.valign) << c.text;
    EXPECT_EQ(*end, std::strchr(c.text, ')') ? ')' : '\0') << c.text;
  }
  ExpStyle s;
  const char* end = nullptr;
  EXPECT_EQ(filtParseStyle("G2|B,I,U,TF3,P12,FG5,WT|T,B2FG3)", &end, &s), 0x202);
  EXPECT_EQ(s.attrs, SS_bold_on | SS_italic_on | SS_underline_on | (3u << 24) | (12u << 19) | (5u << 28));
  EXPECT_EQ(sP_attrs, s.attrs);
  EXPECT_EQ(s.fontColor, 5);
  EXPECT_EQ(s.flags, 1);
  EXPECT_EQ(s.borders[0].style, 1);
  EXPECT_EQ(s.borders[0].thickness, 1);
  EXPECT_EQ(s.borders[0].color, 0);
  EXPECT_EQ(s.borders[1].style, 2);
  EXPECT_EQ(s.borders[1].thickness, 2);
  EXPECT_EQ(s.borders[1].color, 3);
  EXPECT_EQ(*end, ')');
  EXPECT_EQ(filtParseStyle("F|D|)", &end, &s), 0x300);
  EXPECT_EQ(s.attrs, SS_dbl_underline_on);
  EXPECT_EQ(s.flags, 3);
  BorderLine borders[4];
  uint8_t shading[3] = {};
  const char* part = "SH3FG2BG5,L)";
  EXPECT_EQ(filtGetBorders(part, borders, shading), part + 11);
  EXPECT_EQ(shading[0], 3);
  EXPECT_EQ(shading[1], 2);
  EXPECT_EQ(shading[2], 5);
  EXPECT_EQ(borders[2].style, 1);
  part = "SH2,R3fg)";
  BorderLine fresh[4];
  filtGetBorders(part, fresh, shading);
  EXPECT_EQ(shading[1], 0);
  EXPECT_EQ(shading[2], 1);
  EXPECT_EQ(fresh[3].style, 3);
  EXPECT_EQ(fresh[3].thickness, 3);
  const char* other = "X1)";
  EXPECT_EQ(filtGetBorders(other, fresh, shading), other);
}

TEST(ExportUtilities, ListsAndHelpers) {
  const int visible[] = {0, 1, 5};
  unsigned char hidden[704];
  ASSERT_EQ(GetHidFromVis(visible, hidden, 3, 16), 13);
  EXPECT_EQ(std::vector<int>(hidden, hidden + 4), (std::vector<int>{2, 3, 4, 6}));
  EXPECT_EQ(hidden[12], 15);
  EXPECT_EQ(GetHidFromVis(visible, hidden, 0, 256), 256);
  HeadShFormList.clear();
  PutShForm(3, "+A1", RangeCorner{1, 2, 0});
  PutShForm(3, "+B1", RangeCorner{4, 5, 0});
  ASSERT_NE(GetShForm(3), nullptr);
  EXPECT_EQ(GetShForm(3)->text, "+A1");
  EXPECT_EQ(GetShForm(3)->row, 2);
  EXPECT_EQ(GetShForm(4), nullptr);
  HeadShFormList.clear();
  const struct { int code, thickness; } thick[] = {{1, 1}, {4, 1}, {2, 2}, {3, 3}, {5, 3}, {6, 0}, {0, 0}};
  for (const auto& t : thick) EXPECT_EQ(get_BorderThickness(t.code), t.thickness) << t.code;
  RangeRecord r;
  r.first.sheetAbs = 0;
  MakeAbs(&r);
  EXPECT_EQ(r.first.colAbs + r.first.rowAbs + r.last.colAbs + r.last.rowAbs, 4);
  EXPECT_EQ(r.first.sheetAbs, 0);
  int values[] = {5, 1, 3};
  std::qsort(values, 3, sizeof(int), IntCompare);
  EXPECT_EQ(std::vector<int>(values, values + 3), (std::vector<int>{1, 3, 5}));
  buf[7] = 1;
  clear_buf();
  EXPECT_EQ(buf[7], 0);
}

// ---- the conversion loop ---------------------------------------------------------------

const char* const kHead = "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=7BIT\nSpreadsheet Dump Rev 4.00 Line Length 80\n";

// Runs the loop in this process for a target whose writer need not exist (the
// record rules only collect settings); the status it ended with.
int runLoop(const std::string& dump, int32_t target) {
  ResetExport();
  destSS = target;
  EXname = SYname = "/dev/null";  // the writers that exist write there
  FILE* f = fmemopen(const_cast<char*>(dump.data()), dump.size(), "r");
  int status = -1;
  try {
    RunConversionLoop(f);
  } catch (const SheetsExit& e) {
    status = e.code;
  }
  std::fclose(f);
  ResetExport();
  return status;
}

TEST(ExportLoop, DocumentRecordRules) {
  // Revision 3.11: widths before any view belong to sheet 0; other revisions wait.
  const std::string widths = "Column Widths: B:20 C:7 \n";
  ASSERT_EQ(runLoop("Spreadsheet Dump Rev 3.11 Line Length 80\n" + widths, DEST_WK1), 0);
  ASSERT_EQ(LastExportLoop().ColWids[0].size(), 2u);
  EXPECT_EQ(LastExportLoop().ColWids[0][1].column, 2);
  EXPECT_EQ(LastExportLoop().ColWids[0][1].width, 7);
  ASSERT_EQ(runLoop("Spreadsheet Dump Rev 4.00 Line Length 80\n" + widths, DEST_WK1), 0);
  EXPECT_TRUE(LastExportLoop().ColWids[0].empty());
  ASSERT_EQ(runLoop(std::string(kHead) + "View Start, Name: ~B:~\nView Column Widths: A:3 \nView End, Name: ~B:~\n",
                    DEST_WK3), 0);
  EXPECT_EQ(LastExportLoop().ColWids[1].size(), 1u);

  // Exact records: a trailing blank is another record.
  runLoop(std::string(kHead) + "Calculation Automatic \n", DEST_WK1);
  EXPECT_EQ(LastExportLoop().calcMode, 0);
  runLoop(std::string(kHead) + "Calculation Automatic\nCalculation Style R4\n", DEST_WK1);
  EXPECT_EQ(LastExportLoop().calcMode, 255);
  EXPECT_EQ(LastExportLoop().calcOrder, 'R');
  EXPECT_EQ(LastExportLoop().iterations, 4);
  runLoop(std::string(kHead) + "Calculation Automatic\nWindow Width: 1399\n", DEST_WK3);
  EXPECT_EQ(LastExportLoop().calcMode, 1);
  EXPECT_EQ(LastExportLoop().windowCols, 10);
  runLoop(std::string(kHead) + "Window Width: 1399\nTop Left: A:C4\nOpen Cell: B7\n", DEST_WK1);
  EXPECT_EQ(LastExportLoop().windowCols, 1);
  EXPECT_EQ(LastExportLoop().topLeftCol, 2);
  EXPECT_EQ(LastExportLoop().openRow, 6);
  // A protected first cell: the settings block before it knows of protection.
  runLoop(std::string(kHead) + "P A1: 5\nC7: 1\n", DEST_WK1);
  EXPECT_TRUE(LastExportLoop().protectionUsed);
  EXPECT_TRUE(LastExportLoop().settingsWritten);
  EXPECT_EQ(LastExportLoop().LastR, 7);
  EXPECT_EQ(LastExportLoop().LastC, 3);

  // A colour map of 300 lines keeps 253; names may hold blanks.
  std::string colours = "COLORMAP\nDeep  Red 1 0 255 255 64 1 \n";
  for (int i = 1; i < 300; ++i) colours += std::string(1, 'c').append(std::to_string(i)) + " " + std::to_string(i) + " 1 2 3 4 0\n";
  runLoop(std::string(kHead) + colours + "END COLORMAP\nTYPEFACE TABLE\nTimes \nEND TYPEFACE TABLE\n", DEST_WK1);
  ASSERT_EQ(LastExportLoop().colours.size(), 253u);
  EXPECT_EQ(LastExportLoop().colours[0].name, "Deep  Red");
  EXPECT_EQ(LastExportLoop().colours[0].value, 1u);
  EXPECT_EQ(LastExportLoop().colours[0].k, 64);
  EXPECT_EQ(LastExportLoop().colours[0].flag, 1);
  EXPECT_EQ(LastExportLoop().colours[252].name, "c252");
  ASSERT_EQ(LastExportLoop().typefaces.size(), 1u);
  EXPECT_EQ(LastExportLoop().typefaces[0], "Times");

  // Styles, symbols, names and visible columns.
  runLoop(std::string(kHead) + "Default Label Style \"\nDefault Number Style F2\nSymbols -DM- - - 2 0 44 46 0 12 10 "
          "0 1 2 B,FG3\nNamed Range, Name: .sales. Coordinate: A:A1..A:B3\nNamed Range, Name: .one. Coordinate: "
          "B2\nView Start, Name: ~A:~\nView Columns Visible: A-C\nView Title Column: F\nView End, Name: ~A:~\n",
          DEST_WK1);
  const ExportLoop& l = LastExportLoop();
  EXPECT_EQ(l.defaultLabelStyle, 0xF00);
  EXPECT_EQ(l.defaultNumberStyle, 0x302);
  EXPECT_EQ(l.labelAlign, 16);
  EXPECT_EQ(l.numberAlign, 32);
  EXPECT_EQ(l.defaultAttrs, SS_bold_on | (3u << 28) | (12u << 19));
  EXPECT_EQ(l.VisCols[0], (std::vector<int>{0, 1, 2, 5}));
}

TEST(ExportLoop, NamesAreCollectedForTheLotusAndExcelTargetsOnly) {
  const std::string dump = std::string(kHead) + "Named Range, Name: .sales. Coordinate: A:A1..A:B3\n";
  runLoop(dump, DEST_WK1);
  // ResetExport clears the lists after the run: look at them from inside.
  ResetExport();
  destSS = DEST_WK1;
  FILE* f = fmemopen(const_cast<char*>(dump.data()), dump.size(), "r");
  try {
    RunConversionLoop(f);
  } catch (const SheetsExit&) {
  }
  std::fclose(f);
  ASSERT_EQ(NamedRanges.size(), 1u);
  EXPECT_EQ(NamedRanges[0].name, "SALES");
  EXPECT_EQ(NamedRanges[0].range.last.row, 2);
  ResetExport();
}

// ---- the program ----------------------------------------------------------------------------

struct ExportRun {
  RunResult result;
  std::string out;   // the target
  std::string error; // the error file
};

ExportRun exportDump(TempDir& dir, const std::string& dump, std::vector<std::string> options, const char* target) {
  WriteFile(dir / "in.ks", dump);
  std::vector<std::string> argv = {Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks"};
  for (std::string& o : options) argv.push_back(o == "@" ? dir / target : o);
  ExportRun r;
  r.result = RunProgram(argv);
  r.out = ReadAll(dir / target);
  r.error = ReadAll(dir / "err");
  return r;
}

// The converters need no display: neither program may call into the toolkit or
// Xlib, whose libraries cost more to load than a small conversion takes. The
// compound-file library and GLib are opened only when a compound file is, so no
// call into them is bound at start-up either.
TEST(ExportProgram, ConvertersCallNoDisplayLibrary) {
  for (const std::string& program : {Program("sheetexp"), Program("sheetimp")}) {
    const RunResult r = RunProgram({"/usr/bin/nm", "-D", "--undefined-only", program});
    ASSERT_EQ(r.status, 0) << program << r.err;
    ASSERT_NE(r.out.find("fopen"), std::string::npos) << r.out;
    for (const std::string& name : DisplayLibraryCalls(r.out)) ADD_FAILURE() << program << " calls " << name;
  }
}

TEST(ExportProgram, CommandLineAndErrorFile) {
  TempDir dir;
  const std::string cells = std::string(kHead) + "A!A1: 1\nA!B1: 2\n";
  // -D 8 gives a tab; -D 59 after -l writes ';'-delimited text into the Lotus name.
  ExportRun r = exportDump(dir, cells, {"-D", "8", "-A", "@"}, "tab.txt");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.out, "1\t2\n");
  EXPECT_EQ(r.error, "0\n");
  r = exportDump(dir, cells, {"-l", "@", "-D", "59"}, "out.wk1");
  EXPECT_EQ(r.out, "1;2\n");
  r = exportDump(dir, cells, {"-V", "@"}, "out.csv");
  EXPECT_EQ(r.out, "1,2\n");
  // An unknown option.
  r = exportDump(dir, cells, {"-A", "@", "-Y"}, "u.txt");
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.error, "28684\nUnknown command-line option");
  // -x4 writes a BIFF4 worksheet, any other letter but 5 a BIFF3 one, -x5 a workbook.
  const struct { const char* option; std::string start; } excel[] = {
      {"-x4", std::string("\x09\x04\x06\x00", 4)}, {"-xZ", std::string("\x09\x02\x06\x00", 4)},
      {"-x5", "\xD0\xCF\x11\xE0"}};
  for (const auto& c : excel) {
    r = exportDump(dir, cells, {c.option + (dir / "out.xls")}, "out.xls");
    EXPECT_EQ(r.result.status, 0);
    EXPECT_EQ(r.error, "0\n") << c.option;
    EXPECT_EQ(r.out.substr(0, 4), c.start) << c.option;
  }

  // An unreadable dump: 27878 with its name, and an existing target stays as it was.
  WriteFile(dir / "keep.txt", "old contents\n");
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "missing.ks", "-A", dir / "keep.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadAll(dir / "err"), "27878\nCannot open the file " + (dir / "missing.ks"));
  EXPECT_EQ(ReadAll(dir / "keep.txt"), "old contents\n");
  // Without -E a failure says why on standard error and ends with status 1.
  run = RunProgram({Bin(), Strfl(), "-a", dir / "missing.ks", "-A", dir / "keep.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot open the file"), std::string::npos) << run.err;
  // -r3out is ignored: no target at all, which the usage says.
  run = RunProgram({Bin(), Strfl(), "-E", dir / "err3", "-a", dir / "in.ks", "-r3out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Usage: sheetexp -a<dump file> <target option>", 0), 0u) << run.err;
  EXPECT_EQ(access((dir / "err3").c_str(), F_OK), -1);
  run = RunProgram({Bin(), Strfl(), "-a", dir / "in.ks", "-A", dir / "no/such/dir.txt"});
  EXPECT_EQ(run.status, 255);
  // An error file that cannot be made: the status is the code's low byte.
  run = RunProgram({Bin(), Strfl(), "-E", dir / "no/err", "-a", dir / "missing.ks", "-A", dir / "keep.txt"});
  EXPECT_EQ(run.status, 27878 & 0xFF);
  // The spreadsheet gives no message file: the error file is still written.
  run = RunProgram({Bin(), "-E", dir / "err", "-a", dir / "missing.ks", "-A", dir / "keep.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadAll(dir / "err"), "27878\n...code 27878... " + (dir / "missing.ks"));
  EXPECT_NE(run.err.find("No kvstrfl"), std::string::npos);
}

TEST(ExportProgram, CellLinesAndTheirReports) {
  TempDir dir;
  const std::string dump = std::string(kHead) +
                           "A!B2: 7\nP (F2) A!A3: 5\nA1:5\nFormula: 0\n(F2 A4: 1\n(F2)A4: 1\n(F2) ZZZ4: 1\n"
                           "Top Left: A:A1\n(DN) A!C3; 12  +A3+7\nFormula: 3\n(DN) A!C4; 13  3\n";
  ExportRun r = exportDump(dir, dump, {"-L", "-A", "@"}, "cells.txt");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.out, "\t\n\t7\n5.00\t\t12\n\t\t13\n");
  const std::string& o = r.result.out;
  EXPECT_NE(o.find("Error: A cell separator is not followed by a blank,line=5,row=3,col=1\n"), std::string::npos) << o;
  EXPECT_NE(o.find("Error: A shared formula number 0,line=6,row=3,col=1\n"), std::string::npos) << o;
  EXPECT_NE(o.find("Error: A cell style is not closed by ')',line=7"), std::string::npos) << o;
  EXPECT_NE(o.find("Error: A cell style is not followed by a blank,line=8"), std::string::npos) << o;
  EXPECT_NE(o.find("Error: A cell address cannot be read,line=9"), std::string::npos) << o;
  // Without -L nothing is printed.
  r = exportDump(dir, dump, {"-A", "@"}, "quiet.txt");
  EXPECT_EQ(r.result.out, "");
  EXPECT_EQ(r.out, "\t\n\t7\n5.00\t\t12\n\t\t13\n");
}

// The dump writer marks hidden cells "I " and hidden protected ones "PI ": every
// such cell reaches the target; a prefix no writer makes is a line left out, and
// the error file says so.
TEST(ExportProgram, HiddenAndProtectedCellsAreWritten) {
  TempDir dir;
  EvalSheet s;
  s.put("A1", "5");
  s.put("B1", "words");
  s.put("C1", "7");
  s.put("D1", "=A1+C1");
  const struct { const char* a1; uint8_t settings; } marks[] = {{"A1", 0x10}, {"B1", 0x50}, {"C1", 0x40}, {"D1", 0x10}};
  for (const auto& m : marks) {
    AttrSet set{};
    set.settings = m.settings;
    set.given = ASET_VISIB | ASET_PROT;
    const Coord at = EvalSheet::at(m.a1);
    Rng r{at.row, at.row, at.col, 0, at.col, 0};
    ssSetRngAllAttrs(s.ctx, &r, &set);
  }
  s.recalc();
  const std::string dump = engineDump(s.ctx, dir / "hidden.ks");
  ASSERT_NE(dump.find("\nI ("), std::string::npos) << dump;
  ASSERT_NE(dump.find("\nPI ("), std::string::npos) << dump;
  RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "hidden.ks", "-V", dir / "out.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(dir / "err"), "0\n");
  EXPECT_EQ(ReadAll(dir / "out.csv"), "5,words,7,12\n");
  run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "hidden.ks", "-s", dir / "out.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string sylk = ReadAll(dir / "out.slk");
  EXPECT_NE(sylk.find("C;X1;Y1;K5\n"), std::string::npos) << sylk;
  EXPECT_NE(sylk.find("C;X2;Y1;K\"words\";P\n"), std::string::npos) << sylk;
  EXPECT_NE(sylk.find("C;X4;Y1;K12;ERC[-3]+RC[-1]\n"), std::string::npos) << sylk;

  // A prefix the writer never makes: the line is left out, and said to be.
  ExportRun r = exportDump(dir, std::string(kHead) + "A!A1: 1\nX (DN||) A!B1: 2\nPI (DN||) A!C1: 3\n", {"-V", "@"},
                           "odd.csv");
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.out, "1,,3\n");
  EXPECT_EQ(r.error, "27885\nDump lines were not converted: 1, the first on line 4 (row 1, column 1): "
                     "Unrecognised record on line 4");
  // Without an error file the run fails with the same text.
  WriteFile(dir / "odd.ks", std::string(kHead) + "X (DN||) A!B1: 2\n");
  run = RunProgram({Bin(), Strfl(), "-a", dir / "odd.ks", "-V", dir / "odd.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Dump lines were not converted: 1, the first on line 3"), std::string::npos) << run.err;
}

TEST(ExportProgram, DelimitedLayouts) {
  TempDir dir;
  const std::string abc = std::string(kHead) + "('DN) A!A1: a1\n('DN) A!B1: b1\n('DN) A!A2: a2\n";
  const struct { std::vector<std::string> options; std::string dump, text; } cases[] = {
      {{"-A", "@"}, abc, "a1\tb1\na2\n"},
      {{"-C", "-A", "@"}, abc, "a1\t\nb1\na2\n"},
      {{"-R", "-A", "@"}, abc, "a1\tb1\ta2\n"},
      {{"-A", "@"}, std::string(kHead) + "A!C4: 1\n", "\t\t\n\n\n\t\t1\n"},
      {{"-A", "@"}, std::string(kHead) + "A!A1: 1\nB!B1: 2\n", "1\t\n\t2\n"},
      {{"-g", "-U", "-A", "@"}, std::string(kHead) + "A!A1: 3.5\n", "3,5\n"},
      {{"-g", "-A", "@"}, std::string(kHead) + "A!A1: 3.5\n", "3.5\n"},
      {{"-Q", "-A", "@"}, std::string(kHead) + "(') A!A1: abc\n(F2) A!B1: abc\n", "\"abc\"\tabc\n"},
      {{"-T", "-A", "@"}, std::string(kHead) + "(') A!A1:   ab  \n(') A!B1:    \n", "ab\t \n"},
      {{"-A", "@"}, std::string(kHead) + "(B) A!A1: 1\n(B) A!B1: 0\n(GR) A!C1: ***\n", "TRUE\tFALSE\t***\n"},
      // Logical with its floating decimals; the general style with them keeps every
      // digit; a number longer than the form's room is written in its digits.
      {{"-A", "@"}, std::string(kHead) + "(Bf) A!A1: 1\n(Bf) A!B1; 0  =A:A1<0\n(Gf) A!C1: 1382.83472222222\n"
                                        "(Gf) A!D1: 1.7e+308\n(F2) A!E1: -1.7e+308\n(G) A!F1: 2.125\n",
       "TRUE\tFALSE\t1382.83472222222\t1.7e+308\t-1.7e+308\t2.13\n"},
      {{"-U", "-A", "@"}, std::string(kHead) + "(F2) A!A1: 1.25\n(DN) A!B1; \"x y\"  +\"x y\"\n", "1.25\tx y\n"},
      // The spreadsheet's placement code: 0 puts the currency first, 1 after.
      {{"-A", "@"}, std::string(kHead) + "Symbols -DM- - - 2 0 44 46 0 12 10 0 1 2 B\n(C2) A!A1: 1234.5\n",
       "DM1.234,50\n"},
      {{"-A", "@"}, std::string(kHead) + "Symbols -DM- - - 2 0 44 46 1 12 10 0 1 2 B\n(C2) A!A1: 1234.5\n",
       "1.234,50DM\n"},
      {{"-A", "@"}, std::string(kHead) + "Default Number Style F1\n(G2) A!A1: 1.25\nA!B1: 2\n", "1.3\t2.0\n"},
      {{"-A", "@"}, std::string(kHead) + "View, Name: ~Current~\nDefault Column Width 5\nEnd View, Name: ~Current~\n(\\) A!A1: ab\n", "ababa\n"},
      // A field holding the delimiter or a quote is quoted, its quotes doubled; a
      // text result keeps its quotes.
      {{"-V", "@"}, std::string(kHead) + "(') A!A1: a,b\n(') A!B1: say \"hi\"\n(CO2) A!C1: 1234.5\n"
                                        "(DN) A!D1; \"x\\\"y\"  +\"x\\\"y\"\n(DN) A!E1; \"ab\"  +\"ab\"\n",
       "\"a,b\",\"say \"\"hi\"\"\",\"1,234.50\",\"x\"\"y\",\"ab\"\n"},
      {{"-A", "@"}, std::string(kHead) + "(') A!A1: a,b\n(') A!B1: a\tb\n", "a,b\t\"a\tb\"\n"},
      {{"-Q", "-A", "@"}, std::string(kHead) + "(') A!A1: a\"b\n", "\"a\"\"b\"\n"},
      {{"-U", "-V", "@"}, std::string(kHead) + "(DN) A!A1; \"x,\\\"y\\\"\"  +\"x,\"&\"\\\"y\\\"\"\n",
       "\"x,\"\"y\"\"\"\n"},
      // Plain numbers in the digits that read back as the same value.
      {{"-U", "-V", "@"}, std::string(kHead) + "A!A1: 1234567.89\nA!B1: 0.1\nA!C1: 1.2345678901234567e+20\n"
                                              "A!D1: -2.5e-12\nA!E1: 3.1415926535897931\n",
       "1234567.89,0.1,1.2345678901234567e+20,-2.5e-12,3.141592653589793\n"},
  };
  for (const auto& c : cases) {
    ExportRun r = exportDump(dir, c.dump, c.options, "layout.txt");
    EXPECT_EQ(r.out, c.text) << c.dump;
  }
  // A line break cannot come through a dump line: the writer on its own.
  ResetExport();
  asciiFP = std::tmpfile();
  ASCIIputtext("two\nlines", 0);
  ASCIIputtext("\r", 0);
  std::rewind(asciiFP);
  char written[64] = "";
  written[std::fread(written, 1, sizeof written - 1, asciiFP)] = 0;
  std::fclose(asciiFP);
  asciiFP = nullptr;
  EXPECT_STREQ(written, "\"two\nlines\"\"\r\"");
}

// The items of a DIF file, one a line.
TEST(ExportProgram, DifWorkedExamples) {
  TempDir dir;
  const std::string dump = std::string(kHead) + "Bottom Right Corner A:C2\n"
                           "(') A!A1: NA\n(') A!B1: NAME\n(B) A!C1: 0\n(B,2) A!A2: 2\n(S2) A!B2: 1234.5\n"
                           "(F2,3) A!C2: 7\nB!A1: 9\n";
  ExportRun r = exportDump(dir, dump, {"-d", "@"}, "out.dif");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.out, "TABLE\n0,1\n\"" + (dir / "out.dif") + "\"\nVECTORS\n0,3\n\"\"\nTUPLES\n0,2\n\"\"\nDATA\n0,0\n\"\"\n"
                   "-1,0\nBOT\n0,0\nNA\n-3,0\nTL\n1,0\n\"NAME\"\n-3,0\nTL\n0,0\nV\n"
                   "-1,0\nBOT\n0,2\nV\n-3,0\nR\n0,1234.5\nV\n0,7\nV\n-1,0\nEOD\n");
  // The writer's logical and scientific kinds, called directly.
  RangeRecord a1, b1, c1, extent;
  filtPrsCell("A1", &a1);
  filtPrsCell("B1", &b1);
  filtPrsCell("C1", &c1);
  filtPrsCell("C1", &extent);
  DIFtitle((dir / "direct.dif").c_str());
  DIFputExtent(extent);
  DIFdata();
  DIFputval(0, a1, 0x100, 0, 0);
  DIFputval(2, b1, 0x100, 0, 0);
  DIFputval(1234.5, c1, 0x402, 0, 0x30);
  DIFdump();
  EXPECT_NE(ReadAll(dir / "direct.dif").find("BOT\n0,0\nFALSE\n0,1\nTRUE\n0,1.234500E+03\nV\n-1,0\nEOD\n"),
            std::string::npos) << ReadAll(dir / "direct.dif");
  // Numbers that the display form would round take the digits that read back.
  r = exportDump(dir, std::string(kHead) + "Bottom Right Corner A:C1\nA!A1: 1.2345678901234567e+20\n"
                                           "A!B1: 1234.5678901234\nA!C1: -2.5e-12\n", {"-d", "@"}, "digits.dif");
  EXPECT_NE(r.out.find("BOT\n0,1.2345678901234567E+20\nV\n0,1234.5678901234\nV\n0,-2.500000E-12\nV\n-1,0\nEOD\n"),
            std::string::npos) << r.out;
  // A sheet without cells has its data section all the same.
  r = exportDump(dir, std::string(kHead) + "Bottom Right Corner A:A1\n", {"-d", "@"}, "empty.dif");
  EXPECT_NE(r.out.find("\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n1,0\n\"\"\n-1,0\nEOD\n"), std::string::npos) << r.out;
  // Cells in any order take their places; a cell given again is written as given
  // last, an empty one leaves its place empty.
  r = exportDump(dir, std::string(kHead) + "Bottom Right Corner A:C2\nA!B2: 4\nA!A1: 1\nA!C1: 3\nA!A1: 7\n"
                                           "('DN) A!C1: \nA!A2: x\n", {"-d", "@"}, "order.dif");
  EXPECT_NE(r.out.find("BOT\n0,7\nV\n1,0\n\"\"\n1,0\n\"\"\n-1,0\nBOT\n1,0\n\"x\"\n0,4\nV\n1,0\n\"\"\n-1,0\nEOD\n"),
            std::string::npos) << r.out;
  // A cell outside the grid is reported and skipped; no corner: only the end item.
  r = exportDump(dir, std::string(kHead) + "A!A1: 1\n", {"-L", "-d", "@"}, "none.dif");
  EXPECT_NE(r.out.find("\"\"\n-1,0\nEOD\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("BOT"), std::string::npos);
  EXPECT_NE(r.result.out.find("Error: Cell outside"), std::string::npos) << r.result.out;
}

// A disk that fills up during the write (here a file-size limit, which gives the
// write the same short count) ends every target's run with 28680 and the system's
// text; the target is as it was, an old file whole and a new one not there, and no
// part of a file is left beside it.
TEST(ExportProgram, AFullDiskLeavesTheTargetAsItWas) {
  TempDir dir;
  std::string dump = std::string(kHead) + "Bottom Right Corner A:C2000\nView Start, Name: ~A:~\nView End, Name: ~A:~\n";
  for (int row = 1; row <= 2000; ++row)
    dump += "(DN||) A!A" + std::to_string(row) + ": " + std::to_string(row * 7.25) + "\n('||) A!B" +
            std::to_string(row) + ": a text of row " + std::to_string(row) + "\n";
  WriteFile(dir / "in.ks", dump);
  const std::string out = dir / "out", target = out + "/target";
  for (const char* option : {"-s", "-d", "-l", "-3", "-V", "-A", "-x5", "-x4", "-r2"}) {
    for (const bool old : {true, false}) {
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);
      if (old) WriteFile(target, "the old bytes");
      // The shell ignores the signal of a write past the limit, and so does the
      // program it starts: the write then fails as a full disk's does.
      RunResult r = RunProgram({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16 && exec \"$@\"", "sh", Bin(), Strfl(),
                                "-E", dir / "err", "-a", dir / "in.ks", option + target});
      EXPECT_EQ(r.status, 0) << option << r.err;
      EXPECT_EQ(ReadAll(dir / "err"), "28680\n" + target + ": File too large") << option;
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename());
      EXPECT_EQ(left, old ? std::vector<std::string>{"target"} : std::vector<std::string>{}) << option;
      if (old) {
        EXPECT_EQ(ReadAll(target), "the old bytes") << option;
      }
    }
    // Without the limit the same run writes the whole target.
    RunResult r = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option + target});
    EXPECT_EQ(r.status, 0) << option << r.err;
    EXPECT_EQ(ReadAll(dir / "err"), "0\n") << option;
    EXPECT_GT(ReadAll(target).size(), 16u * 1024) << option;
  }
}

TEST(ExportProgram, MalformedDumpsAreReportedAndSkipped) {
  TempDir dir;
  const std::string longText(20000, 'x');
  std::string folded = "('DN) A!A2: " + longText.substr(0, 68) + "\n";
  for (size_t at = 68; at < longText.size(); at += 79) folded.append(1, ' ').append(longText, at, 79).append(1, '\n');
  const struct { std::string dump; std::string text; const char* reported; } cases[] = {
      // The spreadsheet's named expressions are lines this program does not use.
      {std::string(kHead) + "Named Expression Table Start\nName: ~rate~ Coordinate: ~A:A1~ Formula: ~A:B1*2~\n"
                            "Named Expression Table End\nA!A1: 1\n",
       "1\n", nullptr},
      // A continued line cut by the end of the file is not delivered.
      {std::string(kHead) + "A!A1: 1\n('DN) A!B1: " + std::string(69, 'y') + "\n " + std::string(79, 'z') + "\n", "1\n",
       nullptr},
      // A folded text of 20,000 characters comes back whole.
      {std::string(kHead) + "A!A1: 1\n" + folded, "1\n" + longText + "\n", nullptr},
      {std::string(kHead) + "(F2|B,FG99999|SH99999FG999999,T9FG) A!A1: 1\n(\nP (\n(F2)\n() A!B1: 2\nA!C1;\n", "1.00\t2\n",
       "Error: A cell style is not closed by ')',line=4"},
      {std::string(kHead) + "A!!!!: 1\nA!: 1\n!A1: 2\n$$$1: 3\nA1. 2  \nB1; 3  ~A1..~\n", "2\t3\n",
       "Error: A cell address cannot be read,line=3"},
      {std::string(kHead) + "Bottom Right Corner AAAA1\nSymbols -$- - - x\nColumn Widths: :5 A:\nFormula: 99999999999\n"
                            "Named Range, Name: .a. Coordinate: Q\nCOLORMAP\n1 2 3\n\nEND COLORMAP\n(F2) A!A1: 1e999\n",
       "1e999\n", "Error: Range lists are not supported"},
  };
  for (const auto& c : cases) {
    ExportRun r = exportDump(dir, c.dump, {"-L", "-A", "@"}, "bad.txt");
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_EQ(r.out, c.text) << c.dump.substr(0, 200);
    if (c.reported) {
      EXPECT_NE(r.result.out.find(c.reported), std::string::npos) << r.result.out;
      // The lines left out are told in the error file too.
      EXPECT_EQ(r.error.rfind("27885\nDump lines were not converted: ", 0), 0u) << r.error;
    } else {
      EXPECT_EQ(r.error, "0\n");
    }
    r = exportDump(dir, c.dump, {"-d", "@"}, "bad.dif");
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_NE(r.out.find("-1,0\nEOD\n"), std::string::npos);
  }
}

// ---- round trips through ssconvert ------------------------------------------------------------


std::string field(const std::vector<std::vector<std::string>>& rows, size_t r, size_t c) {
  return r < rows.size() && c < rows[r].size() ? rows[r][c] : "";
}

bool sameNumber(const std::string& a, double b) {
  char* end = nullptr;
  const double v = std::strtod(a.c_str(), &end);
  return !a.empty() && *end == 0 && std::fabs(v - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

struct Expected {
  const char* a1;
  const char* entry;
  StyleRecord style;   // code 0: the cell keeps the document's
  const char* shown;   // as the spreadsheet displays it
};

// Numbers in every style, texts, booleans, an error, formulas, two sheets, a name.
const Expected kCells[] = {
    {"A1", "1234.567", {3, 2, 0, 0}, "1234.57"},  {"B1", "0.256", {7, 1, 0, 0}, "25.6%"},
    {"C1", "12.5", {5, 2, 0, 0}, "$12.50"},       {"D1", "123.456", {6, 1, 0, 0}, "123.5"},
    {"E1", "1234.5", {4, 2, 0, 0}, "1.23e+03"},   {"F1", "2.5", {2, 2, 0, 0}, "2.5"},
    {"G1", "1", {1, 0, 0, 0}, "TRUE"},            {"H1", "0", {1, 0, 0, 0}, "FALSE"},
    {"I1", "45000", {8, 4, 0, 0}, "45000"},       {"J1", "-7.25", {0, 0, 0, 0}, "-7.25"},
    {"A2", "hello world", {0, 0, 0, 0}, "hello world"},
    {"B2", "+\"ab\"&\"cd\"", {0, 0, 0, 0}, "abcd"},
    {"C2", "+1/0", {0, 0, 0, 0}, "ERR#DIV/0"},    {"D2", "+A1>1", {0, 0, 0, 0}, "1"},
    {"E2", "+SUM(total)*2", {0, 0, 0, 0}, "2469.134"}, {"F2", "TRUE", {0, 0, 0, 0}, "TRUE"},
    {"B:A1", "7", {0, 0, 0, 0}, "7"},             {"B:B2", "second", {0, 0, 0, 0}, "second"},
};

void buildDocument(EvalSheet& s) {
  for (const Expected& c : kCells) s.put(c.a1, c.entry);
  for (const Expected& c : kCells)
    if (c.style.code) ssSetCellStyle(s.ctx, const_cast<CellObj*>(s.cell(c.a1)), &c.style);
  const uint32_t name = NameGen(s.ctx, "total", 1);
  RRng r{};
  Rng block{0, 0, 0, 0, 0, 0};
  RngToRRng(s.ctx, &block, &r);
  absolutifyRRng(s.ctx, &r);
  RedefName(s.ctx, name, &r);
  s.recalc();
}

TEST(ExportGnumeric, EngineDumpsReadBackByGnumeric) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  EvalSheet s;
  buildDocument(s);
  const std::string dump = engineDump(s.ctx, dir / "doc.ks");
  ASSERT_NE(dump.find("Named Range, Name: .total."), std::string::npos);

  // Tab, ';' and ',' delimited: the cells as displayed, the second sheet on the
  // line after the first's last row.
  const std::string tab =
      "1234.57\t25.6%\t$12.50\t123.5\t1.23e+03\t2.5\tTRUE\tFALSE\t45000\t-7.25\n"
      "hello world\t\"abcd\"\t\"#DIV/0!\"\t1\t2469.134\tTRUE\n7\t\n\tsecond\n";  // a later column on a new row: both steps
  std::string semi = tab;
  for (char& c : semi)
    if (c == '\t') c = ';';
  RunResult run = RunProgram({Bin(), "-E", dir / "err", "-a", dir / "doc.ks", "-A", dir / "out.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(dir / "err"), "0\n");
  // The second sheet's cells follow a blank line, padded from column A.
  EXPECT_EQ(ReadAll(dir / "out.txt"), tab);
  run = RunProgram({Bin(), "-E", dir / "err", "-a", dir / "doc.ks", "-D", "59", "-A", dir / "semi.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(dir / "semi.txt"), semi);

  // ssconvert reads the CSV back: every cell as the engine shows it.
  run = RunProgram({Bin(), "-E", dir / "err", "-a", dir / "doc.ks", "-V", dir / "out.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto csv = csvOf(dir / "out.csv", dir / "back.csv");
  ASSERT_FALSE(csv.empty());
  int compared = 0;
  for (const Expected& c : kCells) {
    const Coord at = EvalSheet::at(c.a1);
    const size_t row = size_t(at.row) + (at.sheet == 1 ? 2 : 0);
    const std::string theirs = field(csv, row, size_t(at.col));
    ++compared;
    // ssconvert reads the displayed numbers back as numbers.
    std::string number = c.shown;
    const bool percent = !number.empty() && number.back() == '%';
    if (percent || (!number.empty() && number.back() == '$')) number.pop_back();
    if (!number.empty() && number.front() == '$') number.erase(0, 1);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end) / (percent ? 100 : 1);
    if (!number.empty() && *end == 0 && sameNumber(theirs, value)) continue;
    // An error result is the error.
    EXPECT_EQ(theirs, std::string(c.shown) == "ERR#DIV/0" ? "#DIV/0!" : c.shown) << c.a1;
  }
  EXPECT_EQ(compared, int(std::size(kCells)));

  // DIF: the first sheet's values, every number as the engine holds it; the
  // second sheet's two cells are told as left out (no message file: by code).
  run = RunProgram({Bin(), "-E", dir / "err", "-a", dir / "doc.ks", "-d", dir / "out.dif"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(dir / "err"), "27885\n...code 27885...: 2, the first on line 145 (row 1, column 1): ...code 28703...");
  const auto dif = csvOf(dir / "out.dif", dir / "dif.csv");
  ASSERT_FALSE(dif.empty());
  for (const Expected& c : kCells) {
    const Coord at = EvalSheet::at(c.a1);
    if (at.sheet != 0) continue;
    const std::string theirs = field(dif, size_t(at.row), size_t(at.col));
    const CellObj* cell = s.cell(c.a1);
    ASSERT_NE(cell, nullptr) << c.a1;
    if (cell->kind == SS_KIND_NUMBER || cell->kind == SS_KIND_FORM_NUM) {
      EXPECT_TRUE(sameNumber(theirs, cell->value)) << c.a1 << " " << theirs << " " << cell->value;
    } else if (std::string(c.shown).rfind("ERR#", 0) == 0) {
      // An error result is DIF's error item, which Gnumeric reads (as it reads its
      // own) as an empty cell.
      EXPECT_EQ(theirs, "") << c.a1;
    } else {
      EXPECT_EQ(theirs, c.shown) << c.a1;
    }
  }
  EXPECT_EQ(dif.size(), 2u);  // the first sheet only
}

// DIF holds a book's first sheet whole: the corner of a later sheet neither starts
// the table again nor narrows it. Gnumeric and sheetimp -d read back every cell.
TEST(ExportGnumeric, DifOfABookHoldsItsFirstSheetWhole) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  std::string dump = std::string(kHead) + "Bottom Right Corner A:D4\n";
  for (int row = 1; row <= 3; ++row)
    for (int col = 1; col <= 3; ++col)
      dump += "(Gf|TF1,P10,|) A!" + std::string(1, char('A' + col - 1)) + std::to_string(row) + ": " +
              std::to_string(row * 10 + col) + "\n";
  dump += "SHEETS TABLE\nSheet A: ~One~\nEND SHEETS TABLE\nBottom Right Corner B:B2\n(Gf|TF1,P10,|) B!A1: 99\n";
  ExportRun r = exportDump(dir, dump, {"-d", "@"}, "book.dif");
  // The second sheet's cell is the one left out, and is named.
  ASSERT_EQ(r.error, "27885\nDump lines were not converted: 1, the first on line 17 (row 1, column 1): "
                     "The cell B!A1 is on a sheet after the first, which the target does not hold: it is left out");
  EXPECT_EQ(r.out.find("VECTORS"), r.out.rfind("VECTORS")) << r.out;
  EXPECT_EQ(r.out.find("0,99\n"), std::string::npos) << r.out;
  const auto csv = csvOf(dir / "book.dif", dir / "back.csv");
  ASSERT_GE(csv.size(), 3u) << r.out;
  for (size_t row = 0; row < 3; ++row)
    for (size_t col = 0; col < 3; ++col) EXPECT_EQ(field(csv, row, col), std::to_string((row + 1) * 10 + col + 1));
  RunResult run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", "-d" + (dir / "book.dif")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string back = ReadAll(dir / "back.ks");
  for (const char* cell : {"A!A1: 11\n", "A!C1: 13\n", "A!B2: 22\n", "A!A3: 31\n", "A!C3: 33\n"})
    EXPECT_NE(back.find(cell), std::string::npos) << cell << back;
}

// A target of one sheet (SYLK, DIF, the WK1 and the older Excel worksheets) writes a
// book's first sheet whole and names each cell of a later sheet it leaves out: with
// an error file the run tells it there, without one it fails.
TEST(ExportGnumeric, OneSheetTargetsNameTheCellsOfTheSheetsTheyLeaveOut) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const std::string dump = std::string(kHead) +
                           "Bottom Right Corner B:B2\nSHEETS TABLE\nSheet A: ~One~\nSheet B: ~Other~\nEND SHEETS TABLE\n"
                           "A!A1: 11\nA!B1: 12\nA!A2: 21\nA!B2: 22\nB!A1: 99\nB!B2: 98\n";
  const struct {
    const char* option;
    const char* target;
  } targets[] = {{"-s", "out.slk"}, {"-d", "out.dif"}, {"-x4", "out.xls"}, {"-x3", "out.xls"}, {"-l", "out.wk1"}};
  for (const auto& t : targets) {
    SCOPED_TRACE(t.option);
    ExportRun r = exportDump(dir, dump, {t.option, "@"}, t.target);
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_EQ(r.error, "27885\nDump lines were not converted: 2, the first on line 12 (row 1, column 1): "
                       "The cell B!A1 is on a sheet after the first, which the target does not hold: it is left out");
    const auto csv = csvOf(dir / t.target, dir / "back.csv");
    EXPECT_EQ(csv.size(), 2u);
    for (size_t row = 0; row < 2; ++row)
      for (size_t col = 0; col < 2; ++col) EXPECT_EQ(field(csv, row, col), std::to_string((row + 1) * 10 + col + 1));
    for (const char* lost : {"99", "98"}) EXPECT_EQ(r.out.find(lost), std::string::npos) << lost;
    // Without an error file the loss ends the run with status 1, said on stderr.
    RunResult plain = RunProgram({Bin(), Strfl(), "-a", dir / "in.ks", t.option, dir / t.target});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("The cell B!A1 is on a sheet after the first"), std::string::npos) << plain.err;
  }
}

// The numbers of delimited text and DIF read back in Gnumeric as the values the
// cells hold, a logical one as TRUE or FALSE.
TEST(ExportGnumeric, DelimitedAndDifNumbersAndLogicalsReadBackAsTheCells) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const std::string dump = std::string(kHead) + "Bottom Right Corner A:H1\n"
                           "(Gf|TF1,P10,|) A!A1: 1382.83472222222\n(DN||) A!B1: 1382.83472222222\n"
                           "(Gf|TF1,P10,|) A!C1: 0.30000000000000004\n(F4|TF1,P10,|) A!D1: 1382.83472222222\n"
                           "(Bf|TF1,P10,|) A!E1; 1  =A:A1>0\n(Bf|TF1,P10,|) A!F1: 0\n"
                           "(Gf|TF1,P10,|) A!G1: 1.7e+308\n(F2|TF1,P10,|) A!H1: -1.7e+308\n";
  const std::vector<std::string> want = {"1382.83472222222", "1382.83472222222", "0.30000000000000004", "1382.8347",
                                         "TRUE", "FALSE", "1.7E+308", "-1.7E+308"};
  // DIF has no formats: the fixed one's value whole, the logical ones as numbers.
  std::vector<std::string> dif = want;
  dif[3] = "1382.83472222222";
  dif[4] = "1";
  dif[5] = "0";
  ExportRun d = exportDump(dir, dump, {"-d", "@"}, "out.dif");
  ASSERT_EQ(d.error, "0\n");
  EXPECT_EQ(csvOf(dir / "out.dif", dir / "dif.csv").at(0), dif) << d.out;
  ExportRun r = exportDump(dir, dump, {"-V", "@"}, "out.csv");
  ASSERT_EQ(r.error, "0\n");
  const auto csv = csvOf(dir / "out.csv", dir / "back.csv");
  ASSERT_EQ(csv.size(), 1u) << r.out;
  EXPECT_EQ(csv[0], want) << r.out;
}

// Plain numbers and DIF come back as the dump holds them, texts with the delimiter
// or quotes whole; an empty sheet's DIF is a DIF file.
TEST(ExportGnumeric, NumbersAndQuotedTextsReadBackExactly) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const double numbers[] = {1234567.89, 0.1, 1.2345678901234567e+20, 3.141592653589793, -2.5e-12, 1234.5678901234};
  std::string dump = std::string(kHead) + "Bottom Right Corner A:F2\n";
  for (size_t i = 0; i < std::size(numbers); ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "A!%c1: %.17g\n", char('A' + i), numbers[i]);
    dump += line;
  }
  dump += "(') A!A2: a,b\n(') A!B2: say \"hi\", then\n(DN) A!C2; \"x,\\\"y\\\"\"  +\"x,\"&\"\\\"y\\\"\"\n";
  const char* const texts[] = {"a,b", "say \"hi\", then", "x,\"y\""};
  const struct { std::vector<std::string> options; const char* target; } runs[] = {
      {{"-U", "-V", "@"}, "plain.csv"}, {{"-V", "@"}, "shown.csv"}, {{"-d", "@"}, "out.dif"}};
  for (const auto& run : runs) {
    ExportRun r = exportDump(dir, dump, run.options, run.target);
    ASSERT_EQ(r.error, "0\n") << run.target;
    const auto back = csvOf(dir / run.target, dir / "back.csv");
    ASSERT_EQ(back.size(), 2u) << run.target << "\n" << r.out;
    for (size_t i = 0; i < std::size(numbers) && std::string(run.target) != "shown.csv"; ++i)
      EXPECT_EQ(std::strtod(field(back, 0, i).c_str(), nullptr), numbers[i]) << run.target << " " << field(back, 0, i);
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(field(back, 1, i), texts[i]) << run.target;
  }
  ExportRun r = exportDump(dir, std::string(kHead) + "Bottom Right Corner A:A1\n", {"-d", "@"}, "empty.dif");
  EXPECT_EQ(runTool({"/usr/bin/ssconvert", dir / "empty.dif", dir / "empty.csv"}), 0) << r.out;
}

// The largest doubles and the denormal ones are numbers in every writer: Gnumeric
// reads the text and Lotus formats, xlrd the Excel ones, each as the same double.
TEST(ExportGnumeric, HugeAndDenormalNumbersStayNumbers) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  const double numbers[] = {1e300, 1e307, 9.99e307, 1e308, 1.7976931348623157e308, -1.7e308, 2.5e-310, 4.9e-324};
  std::string dump = std::string(kHead) + "Bottom Right Corner A:A8\n";
  for (size_t i = 0; i < std::size(numbers); ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "(Gf|TF1,P10,|) A!A%zu: %.17g\n", i + 1, numbers[i]);
    dump += line;
  }
  const bool xlrd = runTool({"/usr/bin/python3", "-c", "import xlrd"}) == 0;
  WriteFile(dir / "rd.py", "import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                           "for r in range(s.nrows): print(repr(s.cell(r, 0).value) if s.cell(r, 0).ctype == 2 else 'text')\n");
  for (const char* option : {"-s", "-l", "-3", "-d", "-x5", "-x4"}) {
    const bool excel = option[1] == 'x';
    if (excel && !xlrd) continue;
    ExportRun r = exportDump(dir, dump, {std::string(option) + (dir / "out")}, "out");
    ASSERT_EQ(r.error, "0\n") << option;
    std::vector<std::string> values;
    if (excel) {
      RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", dir / "out"});
      ASSERT_EQ(rd.status, 0) << rd.err;
      std::istringstream in(rd.out);
      for (std::string line; std::getline(in, line);) values.push_back(line);
    } else {
      const char* kind = option[1] == 's' ? "Gnumeric_sylk:sylk" : option[1] == 'd' ? "Gnumeric_dif:dif"
                                                                                  : "Gnumeric_lotus:lotus";
      ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-I", kind, dir / "out", dir / "back.csv"}), 0) << option;
      std::istringstream in(ReadAll(dir / "back.csv"));
      for (std::string line; std::getline(in, line);) values.push_back(line);
    }
    ASSERT_EQ(values.size(), std::size(numbers)) << option;
    for (size_t i = 0; i < std::size(numbers); ++i)
      EXPECT_EQ(std::strtod(values[i].c_str(), nullptr), numbers[i]) << option << " " << values[i];
  }
}

// A workbook that ssconvert writes as SYLK; sheetimp makes the dump.
const char* const kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet1</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name><gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>4</gnm:MaxRow>
<gnm:Styles><gnm:StyleRegion startCol="1" startRow="0" endCol="1" endRow="0"><gnm:Style Format="0.00"/></gnm:StyleRegion></gnm:Styles>
<gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="40">1.5</gnm:Cell>
<gnm:Cell Row="1" Col="0" ValueType="40">2</gnm:Cell>
<gnm:Cell Row="2" Col="0" ValueType="40">-3.25</gnm:Cell>
<gnm:Cell Row="0" Col="1">=A1*2+$A$2</gnm:Cell>
<gnm:Cell Row="1" Col="1">=SUM(A1:A3)</gnm:Cell>
<gnm:Cell Row="2" Col="1" ValueType="60">hello world</gnm:Cell>
<gnm:Cell Row="3" Col="0">=IF(A1&gt;1,A2,A3)</gnm:Cell>
<gnm:Cell Row="3" Col="2" ValueType="40">1000000</gnm:Cell>
<gnm:Cell Row="4" Col="3" ValueType="60">last</gnm:Cell>
</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>
)";

TEST(ExportGnumeric, SheetimpDumpsOfSsconvertSylkComeBackAsTheWorkbook) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "book.gnumeric", kWorkbook);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", dir / "book.gnumeric", dir / "book.slk"}), 0);
  const auto original = csvOf(dir / "book.gnumeric", dir / "book.csv");
  ASSERT_FALSE(original.empty());
  RunResult run = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "book.ks", "-s", dir / "book.slk"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* option : {"-V", "-d"}) {
    const std::string out = dir / (std::string("out") + (option[1] == 'V' ? ".csv" : ".dif"));
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "book.ks", option, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "err"), "0\n");
    const auto back = csvOf(out, dir / "back.csv");
    int compared = 0;
    for (size_t r = 0; r < original.size(); ++r)
      for (size_t c = 0; c < original[r].size(); ++c) {
        const std::string& want = original[r][c];
        if (want.empty()) continue;
        ++compared;
        const std::string got = field(back, r, c);
        char* end = nullptr;
        const double number = std::strtod(want.c_str(), &end);
        if (*end == 0) EXPECT_TRUE(sameNumber(got, number)) << option << " " << r << "," << c << ": " << got;
        else EXPECT_EQ(got, want) << option << " " << r << "," << c;
      }
    EXPECT_GE(compared, 9) << option;
  }
}


// Every error state of the evaluator is an error of each target, the nearest kind,
// never a number or a text (errwords.ks: ERR#ARGS, ERR#FAIL, ERR#DIV/0 and a PENDING
// formula over the #DIV/0! cell; below them an #N/A and a PENDING formula over it):
// a PENDING formula is the error it waits on, as Excel shows it. Each target is read
// back by a reader of its own: xlrd for the Excel writers, Gnumeric for SYLK and
// WK1, sheetimp for WK1 and WK3, the text itself for DIF and delimited text.
TEST(ExportGnumeric, ErrorStatesAreErrorsOfEveryTarget) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  if (runTool({"/usr/bin/python3", "-c", "import xlrd"}) != 0) GTEST_SKIP() << "no python3-xlrd";
  TempDir dir;
  std::string dump = ReadAll(std::string(KV_SHEETS_DATA) + "/errwords.ks");
  const std::string extra = "(Gf|TF1,P10,|) A!A5; NA  =NA()\n(Gf|TF1,P10,|) A!A6; PENDING  =A5*2\n";
  dump.insert(dump.find("SHEETS TABLE"), extra);
  dump.replace(dump.find("Bottom Right Corner A:A4"), 24, "Bottom Right Corner A:A6");
  WriteFile(dir / "in.ks", dump);
  WriteFile(dir / "rd.py",
            "import sys, xlrd\n"
            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
            "print(' '.join('%s:%r' % (xlrd.sheet.ctype_text[s.cell_type(r, 0)], s.cell_value(r, 0))"
            " for r in range(s.nrows)))\n");
  const std::string excel = "error:15 error:15 error:7 error:7 error:42 error:42\n";
  const std::string errors = "#VALUE! #VALUE! #DIV/0! #DIV/0! #N/A #N/A ";
  const std::string quoted = "\"#VALUE!\" \"#VALUE!\" \"#DIV/0!\" \"#DIV/0!\" \"#N/A\" \"#N/A\" ";
  const struct {
    const char* option;
    const char* file;
    std::string want;
  } targets[] = {
      {"-x5", "out.xls", excel},
      {"-x4", "out.xls", excel},
      {"-x3", "out.xls", excel},
      {"-s", "out.slk", errors},
      {"-V", "out.csv", quoted},
      {"-A", "out.txt", quoted},
      {"-V", "out.csv", errors},  // as Gnumeric reads the file
      // WK1 has ERR and NA, which Gnumeric shows as #VALUE! (and recalculates the
      // ones over no reference), sheetimp as the evaluator's error and NA.
      {"-l", "out.wk1", "#VALUE! #VALUE! #VALUE! #VALUE! #VALUE! #VALUE! "},
      {"-l", "out.wk1", "ERR#NUM ERR#NUM ERR#NUM ERR#NUM NA NA "},
      {"-3", "out.wk3", "ERROR ERROR ERROR ERROR NA NA "},
      {"-d", "out.dif", "ERROR ERROR ERROR ERROR NA NA "},
  };
  bool ownReader = false, csvRead = false;
  for (const auto& t : targets) {
    SCOPED_TRACE(t.option);
    const std::string option = t.option, out = dir / t.file;
    RunResult run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option + out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "err"), "0\n");
    std::string got;
    if (option[1] == 'x') {
      RunResult rd = RunProgram({"/usr/bin/python3", dir / "rd.py", out});
      ASSERT_EQ(rd.status, 0) << rd.err;
      got = rd.out;
    } else if ((option == "-V" && !csvRead) || option == "-A") {
      for (char c : ReadAll(out)) got += c == '\n' ? ' ' : c;
      if (option == "-V") csvRead = true;
    } else if (option == "-d") {
      // The value items of the data: "0,0" then the word.
      const std::string dif = ReadAll(out);
      for (size_t at = dif.find("BOT\n0,0\n"); at != std::string::npos; at = dif.find("BOT\n0,0\n", at + 1)) {
        const size_t word = at + 8;
        got += dif.substr(word, dif.find('\n', word) - word) + " ";
      }
    } else if (option == "-3" || (option == "-l" && ownReader)) {
      RunResult imp = RunProgram({Program("sheetimp"), "-z", Strfl(), "-a", dir / "back.ks", option + out});
      ASSERT_EQ(imp.status, 0) << imp.err;
      std::istringstream in(ReadAll(dir / "back.ks"));
      for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("; ");
        if (line.find(" A!A") != std::string::npos && at != std::string::npos)
          got += line.substr(at + 2, line.find("  ", at + 2) - at - 2) + " ";
      }
    } else {
      const auto csv = csvOf(out, dir / "back.csv");
      for (size_t r = 0; r < csv.size(); ++r) got += field(csv, r, 0) + " ";
    }
    if (option == "-l") ownReader = true;
    EXPECT_EQ(got, t.want);
  }
}


// A date is one serial in every target of text, the one the workbooks count (with
// the leap day of 1900 the dump's serials leave out): the delimited texts wrote the
// dump's own, a day before SYLK's and DIF's (csv8.ks's 45350 for DIF's 45351).
TEST(ExportProgram, DatesAreOneSerialInEveryTextTarget) {
  TempDir dir;
  const std::string dump =
      std::string(kHead) + "Bottom Right Corner A:A4\n(D6||) A!A1: 45350\n(D6||) A!A2: 59\n(D6||) A!A3: 61\n(D1||) A!A4: 45350.75\n";
  const struct {
    const char* option;
    const char* file;
    const char* before;  // the text before each serial
  } targets[] = {{"-V", "out.csv", "\n"}, {"-A", "out.txt", "\n"}, {"-d", "out.dif", "\n0,"}, {"-s", "out.slk", ";K"}};
  for (const auto& t : targets) {
    SCOPED_TRACE(t.option);
    ExportRun r = exportDump(dir, dump, {t.option, "@"}, t.file);
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    const std::string out = "\n" + r.out;
    size_t at = 0;
    for (const char* serial : {"45351", "59", "62", "45351.75"}) {
      at = out.find(t.before + std::string(serial), at);
      EXPECT_NE(at, std::string::npos) << serial << "\n" << r.out;
      if (at == std::string::npos) break;
      ++at;
    }
  }
}


// The error file names a report's cell by its row and column counted from 1, as the
// cell's name counts them, from every writer: C2 is row 2, column 3 (the formula
// writers counted from 0, the checks of the dump's lines from 1).
TEST(ExportProgram, ReportsCountRowsAndColumnsFromOne) {
  TempDir dir;
  const struct {
    const char* option;
    const char* cell;  // a line of C2 the target cannot take whole
  } targets[] = {{"-l", "+FOO(1)"}, {"-3", "+FOO(1)"}, {"-x5", "+FOO(1)"}, {"-x4", "+FOO(1)"}, {"-x3", "+FOO(1)"},
                 {"-s", "+B:A1"}};
  for (const auto& t : targets) {
    SCOPED_TRACE(t.option);
    const std::string dump = std::string(kHead) + "Bottom Right Corner B:C2\n(Gf||) A!A1: 1\n(Gf||) A!C2; 1  " + t.cell + "\n";
    ExportRun r = exportDump(dir, dump, {t.option, "@"}, "out");
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_NE(r.error.find("the first on line 5 (row 2, column 3): "), std::string::npos) << r.error;
  }
}


// A chart of the dump (LibreOffice's lochart.xls through the Excel filter) is one
// no target holds: every writer names it in the error file at its top corner, where
// each left it out without a word.
TEST(ExportProgram, GraphicObjectsLeftOutAreNamed) {
  TempDir dir;
  RunResult run = RunProgram({Program("kvhost"), "filter", "-nostatus", KV_KVXLS_LIBRARY,
                              std::string(KV_SHEETS_DATA) + "/lochart.xls", dir / "in.ks"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(ReadAll(dir / "in.ks").find("Graphic Obj Start: ~Chart 1~"), std::string::npos);
  for (const char* option : {"-x5", "-x4", "-x3", "-s", "-l", "-3", "-d", "-V", "-A"}) {
    SCOPED_TRACE(option);
    run = RunProgram({Bin(), Strfl(), "-E", dir / "err", "-a", dir / "in.ks", option + (dir / "out")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadAll(dir / "err").find("(row 3, column 2): The object Chart 1 at A!B3 is one no target of the program "
                                        "holds: it is left out"),
              std::string::npos)
        << ReadAll(dir / "err");
  }
}

}  // namespace
